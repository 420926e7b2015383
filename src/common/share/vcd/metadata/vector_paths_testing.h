#pragma once
// Test seam: the decoders' vector paths switched off and on again, so that
// tests compare them with the portable paths on one machine.

namespace vcdVectorPaths {

// The processor runs the vector paths.
bool available();
// Switching on has no effect where they are not available.
void enable(bool on);

}  // namespace vcdVectorPaths
