#pragma once
// Readers of the trajectory tags: 6 Trajectory, 66 Trajectory2 and 65
// FaceTrajectory. Each is given a reader positioned at the payload and the
// caller's record, which it resets and fills; the record's list allocator
// supplies the points.
//
// A payload holds a header, a first point in absolute terms and later points
// as differences from the point before, cut into chunks of per-field widths
// and interleaved pass by pass.
//
// false only when the allocator gives no point; the points read so far stay
// and the caller clears them. A point cut short by the end of the data is
// dropped and reading ends with true.

#include "common/foundation/bit_reader.h"
#include "common/share/vcd/metadata/trajectory.h"

// legacyFormat: the first point's centre is signed (the layer decoder's flag).
[[nodiscard]] bool readTrajectory(BitReader& reader, C_VCDTrajectory& record, bool legacyFormat);
[[nodiscard]] bool readTrajectory2(BitReader& reader, C_VCDTrajectory& record);
[[nodiscard]] bool readFaceTrajectory(BitReader& reader, C_VCDFaceTrajectory& record);
