#pragma once
// zlib's memory call-backs over tracked memory.

#include <zlib.h>

// items x size zero bytes, aligned to 8; null when the product overflows or
// memory runs out.
voidpf zlibAlloc(voidpf opaque, uInt items, uInt size);
void zlibFree(voidpf opaque, voidpf block);

// Points a fresh stream record's call-backs at the two above.
inline void useTrackedMemory(z_stream& stream) {
    stream.zalloc = zlibAlloc;
    stream.zfree = zlibFree;
    stream.opaque = Z_NULL;
}
