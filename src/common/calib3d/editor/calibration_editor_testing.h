#pragma once
// Test seam of the calibration editor.

namespace calib3d::testing {
// The depth of fitWithRestarts shared by all editors; 0 outside a fit.
int restartDepth();
}  // namespace calib3d::testing
