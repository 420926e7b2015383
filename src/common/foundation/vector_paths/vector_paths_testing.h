#pragma once
// Test seam: the vector paths switched off and on again, so that
// tests compare them with the portable paths on one machine.

namespace vcdVectorPaths {

// The processor runs the AVX-512 paths.
bool available();
// The paths are switched on (the processor may still lack them).
bool enabled();
// Switching on has no effect where the processor lacks a path.
void enable(bool on);
// The AVX-512 paths alone, under enable(): off, a path that has a narrower
// vector form takes that.
bool avx512Enabled();
void enableAvx512(bool on);

}  // namespace vcdVectorPaths
