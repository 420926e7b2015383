#pragma once
// Writers of the trajectory tags 6, 66 and 65: the payload that the readers
// of trajectory_coding.h read back into the same record. Each writer chooses
// its chunk widths from the record's differences, then writes header, first
// point and later points and pads the last byte with 1-bits.
//
// false, with the payload to be discarded, when the record cannot be written
// exactly (no points, more than kMaxTrajectoryPoints, a tolerance above 15, a
// motion precision above 7, a first point whose time is not 0) or the writer
// runs out of room.
//
// Like the camera's writers they give points without motion the previous
// point's motion (the first point motion 0) in the record itself.
// Tag 6 carries no base point and no size: its reader derives them.

#include "common/foundation/bit_writer.h"
#include "common/share/vcd/metadata/trajectory.h"

[[nodiscard]] bool writeTrajectory(BitWriter& writer, C_VCDTrajectory& record);
[[nodiscard]] bool writeTrajectory2(BitWriter& writer, C_VCDTrajectory& record);
[[nodiscard]] bool writeFaceTrajectory(BitWriter& writer, C_VCDFaceTrajectory& record);
