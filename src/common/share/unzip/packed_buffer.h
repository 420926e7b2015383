#pragma once
// The packer and unpacker of gzip-packed buffers: one gzip member holding
// deflate data.

#include <cstdint>

#include "common/share/unzip/unzip_io_func.h"

// zlib's window bits for packing: a 2 KB window (11) in a gzip wrapper (+16).
inline constexpr int zipWindowBits = 16 + 11;
inline constexpr int zipMemoryLevel = 4;

// Unpacks the member in source into destination. *length gives the
// destination's capacity on entry and the number of bytes written on return,
// also after a failure (0 when nothing could be started). Non-zero on
// success. An empty source is success with no output; bytes after the first
// member are ignored.
[[nodiscard]] int unzipBuffer(const void* source, std::uint32_t sourceLength, void* destination, std::uint32_t* length);

// The same with input through a call-back. Non-zero on success.
[[nodiscard]] int unzipStream(UnzipReadFunc read, UnzipWriteFunc write, void* user);
[[nodiscard]] int unzipStreamByPointer(UnzipReadPointerFunc readPointer, UnzipWriteFunc write, void* user);

// Reads one member through the adapter: 1 on success, 0 on failure, whose
// reason goes to the trace log as "UnzipGenIO: <zlib's message>".
[[nodiscard]] int unzipWithIo(C_UnzipIoFunc& adapter);

// Packs sourceLength bytes into destination as one gzip member (default
// level, 2 KB window, memory level 4). *length gives the capacity on entry
// and the packed length after success. 1 on success; 0 on every failure,
// which leaves *length as it was.
[[nodiscard]] int zipBuffer(void* destination, std::uint32_t* length, const void* source, std::uint32_t sourceLength);
