#pragma once
// The decoders' vector paths switched on or off for a scope. Switching on
// where the processor lacks them leaves the portable paths on.

#include "common/share/vcd/metadata/vector_paths.h"
#include "common/share/vcd/metadata/vector_paths_testing.h"

class VectorPaths {
public:
    explicit VectorPaths(bool on) : was_(vcdVectorPaths::on()) { vcdVectorPaths::enable(on); }
    ~VectorPaths() { vcdVectorPaths::enable(was_); }
    VectorPaths(const VectorPaths&) = delete;
    VectorPaths& operator=(const VectorPaths&) = delete;

private:
    bool was_;
};
