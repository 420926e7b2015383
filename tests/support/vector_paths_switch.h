#pragma once
// The vector paths of the decoders and the dump switched on or off for a
// scope. Switching on where the processor lacks them leaves the portable
// paths on.

#include "common/foundation/vector_paths/vector_paths.h"
#include "common/foundation/vector_paths/vector_paths_testing.h"

class VectorPaths {
public:
    explicit VectorPaths(bool on) : was_(vcdVectorPaths::enabled()) { vcdVectorPaths::enable(on); }
    ~VectorPaths() { vcdVectorPaths::enable(was_); }
    VectorPaths(const VectorPaths&) = delete;
    VectorPaths& operator=(const VectorPaths&) = delete;

private:
    bool was_;
};

// The AVX-512 paths alone switched on or off for a scope (under VectorPaths).
class Avx512Paths {
public:
    explicit Avx512Paths(bool on) : was_(vcdVectorPaths::avx512Enabled()) { vcdVectorPaths::enableAvx512(on); }
    ~Avx512Paths() { vcdVectorPaths::enableAvx512(was_); }
    Avx512Paths(const Avx512Paths&) = delete;
    Avx512Paths& operator=(const Avx512Paths&) = delete;

private:
    bool was_;
};
