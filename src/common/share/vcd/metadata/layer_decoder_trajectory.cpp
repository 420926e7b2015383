// The layer decoder's readers of the trajectory tags 6, 65 and 66.

#include "common/share/vcd/metadata/layer_decoder.h"
#include "common/share/vcd/metadata/trajectory_coding.h"

// Passes on legacyFormat_, which the RTP decoder derives from the format id, so the id has to be
// set before this tag is read.
bool C_VCDLayerDecoder::decodeTrajectory(C_VCDTrajectory& trajectory) const {
    return readTag<readTrajectory, VCD_TrajectoryTag>(trajectory, legacyFormat_);
}

bool C_VCDLayerDecoder::decodeFaceTrajectory(C_VCDFaceTrajectory& trajectory) const {
    return readTag<readFaceTrajectory, VCD_FaceTrajectoryTag>(trajectory);
}

// Unlike decodeTrajectory, passes no legacy flag to its reader.
bool C_VCDLayerDecoder::decodeTrajectory2(C_VCDTrajectory& trajectory) const {
    return readTag<readTrajectory2, VCD_Trajectory2Tag>(trajectory);
}
