// The layer decoder's readers of the trajectory tags 6, 65 and 66.

#include "common/share/vcd/layer_decoder.h"
#include "common/share/vcd/trajectory_coding.h"

// tagReader goes first and a failure there skips the parse, so the trajectory is read only from a
// reader it has accepted. The format flag is passed on here alone; the other two readers take
// none.
bool C_VCDLayerDecoder::decodeTrajectory(C_VCDTrajectory& trajectory) const {
    BitReader reader;
    return tagReader(VCD_TrajectoryTag, reader) && readTrajectory(reader, trajectory, legacyFormat_);
}

bool C_VCDLayerDecoder::decodeFaceTrajectory(C_VCDFaceTrajectory& trajectory) const {
    BitReader reader;
    return tagReader(VCD_FaceTrajectoryTag, reader) && readFaceTrajectory(reader, trajectory);
}

bool C_VCDLayerDecoder::decodeTrajectory2(C_VCDTrajectory& trajectory) const {
    BitReader reader;
    return tagReader(VCD_Trajectory2Tag, reader) && readTrajectory2(reader, trajectory);
}
