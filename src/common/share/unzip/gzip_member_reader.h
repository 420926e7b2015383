#pragma once
// The gzip member reader (RFC 1952): parses header and trailer itself and
// hands the deflate data to zlib's call-back decoder, reading and writing
// through a C_UnzipIoFunc.

#include <zlib.h>

#include <cstdint>

#include "common/share/unzip/unzip_io_func.h"

// Input is taken in pieces of at most this many bytes.
inline constexpr std::uint32_t unzipInputPieceSize = 4096;
// The decoder's window (window bits 15).
inline constexpr std::uint32_t unzipWindowSize = 32768;
inline constexpr int unzipWindowBits = 15;

struct UnzipInput {
    UnzipInput(C_UnzipIoFunc& adapter, std::uint8_t* pieceBuffer);

    C_UnzipIoFunc* io;
    // The adapter when it holds a memory block (a C_UnzipIoFuncGen), else null.
    C_UnzipIoFuncGen* memory;
    std::uint8_t* buffer;  // unzipInputPieceSize bytes
    // The adapter answered a count it may not (beyond the piece, or without
    // a pointer); the input ended there.
    bool faulty = false;
};

struct UnzipOutput {
    explicit UnzipOutput(C_UnzipIoFunc& adapter) : io(&adapter) {}

    C_UnzipIoFunc* io;
    std::uint32_t crc = 0;    // CRC-32 of the current member's output
    std::uint32_t count = 0;  // its length modulo 2^32
};

// zlib's in and out functions over the two descriptors. unzipReadInput gives
// 0 at the end of input; unzipWriteOutput gives non-zero when the adapter
// does not take the whole piece.
unsigned unzipReadInput(void* input, z_const unsigned char** piece);
int unzipWriteOutput(void* output, unsigned char* piece, unsigned length);

// Reads one gzip member (or, with moreMembers, every member up to the end of
// input) through a stream set up by inflateBackInit. Empty input is success.
// Z_OK, Z_DATA_ERROR for a foreign or damaged member, Z_BUF_ERROR when the
// header is cut short or the output is refused, Z_ERRNO for bytes after a
// member that start no member (moreMembers), or zlib's code from the deflate
// data. An input that ends on a faulty answer of the adapter fails with
// Z_BUF_ERROR. stream.msg gives the reason where there is one.
int decodeGzipStream(z_stream& stream, UnzipInput& input, UnzipOutput& output, bool moreMembers);
