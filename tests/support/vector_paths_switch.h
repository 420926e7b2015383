#pragma once
// The vector paths of the decoders and the dump switched on or off for a
// scope. Switching on where the processor lacks them leaves the portable
// paths on.

#include "common/foundation/vector_paths/vector_paths.h"
#include "common/foundation/vector_paths/vector_paths_testing.h"

template <bool (*isOn)(), void (*turn)(bool)>
class PathSwitch {
public:
    explicit PathSwitch(bool on) : was_(isOn()) { turn(on); }
    ~PathSwitch() { turn(was_); }
    PathSwitch(const PathSwitch&) = delete;
    PathSwitch& operator=(const PathSwitch&) = delete;

private:
    bool was_;
};

// All vector paths.
using VectorPaths = PathSwitch<vcdVectorPaths::enabled, vcdVectorPaths::enable>;
// The AVX-512 paths alone (under VectorPaths).
using Avx512Paths = PathSwitch<vcdVectorPaths::avx512Enabled, vcdVectorPaths::enableAvx512>;
