#pragma once
// gunwale host --calib: the 3D calibration editor over the sample scene's
// picture in a window of its own, driven by an input script, and the camera
// the fit places.

#include <cstdio>

// Whether the arguments ask for the calibration editor.
bool wantsCalibHost(int argc, char** argv);
void calibHostUsage(std::FILE* out);
// The exit code: 0, 2 for bad arguments (with the usage), 1 with one line.
int runCalibHost(int argc, char** argv);
