/*
 * Serves zlib's allocations from tracked memory under one fixed source name and line numbers.
 */
#include "common/share/unzip/zlib_memory.h"

#include <cstddef>

#include "common/foundation/tracked_memory.h"

namespace {
constexpr const char* kSource = "src/common/share/zlib/zutil";
constexpr int kAllocLine = 313;
constexpr int kFreeLine = 327;
}

voidpf zlibAlloc(voidpf, uInt items, uInt size) {
    const std::size_t bytes = static_cast<std::size_t>(items) * size;
    // Dividing back reveals a wrapped product; testing size first avoids dividing by zero.
    if (size != 0 && bytes / size != items) return Z_NULL;
    return trackedAllocZeroed(kSource, kAllocLine, bytes, 8);
}

void zlibFree(voidpf, voidpf block) { trackedFree(kSource, kFreeLine, block); }
