/*
 * Unpacks one gzip member through an I/O adapter and packs a buffer into one, with zlib drawing
 * its working memory from tracked memory. The three unzip entry points differ only in the adapter
 * they build: a memory block with a bounded destination, a copying read call-back or a pointer
 * call-back. They meet in unzipWithIo, which owns the window, the input piece and the zlib stream
 * for one run. Packing needs no adapter and runs as a single deflate call.
 */
#include "common/share/unzip/packed_buffer.h"

#include <zlib.h>

#include <cstring>

#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/unzip/gzip_member_reader.h"
#include "common/share/unzip/zlib_memory.h"

namespace {

constexpr const char* kSource = "src/common/share/unzip/packed_buffer";
constexpr std::size_t kWindowAlignment = 32;

void logFailure(const char* message) {
    if (message != nullptr && traceLogEnabled()) traceLogPrintf("UnzipGenIO: %s\n", message);
}

// The destination of unzipBuffer: takes what fits, refuses the rest.
struct Destination {
    std::uint8_t* bytes;
    std::uint32_t capacity;
    // Stays at or below capacity, so capacity - written cannot wrap.
    std::uint32_t written;
};

// A short count tells the decoder that the output was refused, which ends the run as a failure.
// With capacity 40000 and 32768 bytes written, a piece of 10000 has 7232 bytes copied and 7232
// answered.
std::int32_t copyIntoDestination(void* user, std::int32_t, const std::uint8_t* data, std::uint32_t length) {
    Destination& d = *static_cast<Destination*>(user);
    std::uint32_t n = d.capacity - d.written;
    if (n > length) n = length;
    // A piece is at most the window, so the count fits the answer.
    if (n > 0) std::memcpy(d.bytes + d.written, data, n);
    d.written += n;
    return static_cast<std::int32_t>(n);
}

}  // namespace

int unzipWithIo(C_UnzipIoFunc& adapter) {
    auto* window = static_cast<unsigned char*>(trackedAlloc(kSource, __LINE__, unzipWindowSize, kWindowAlignment));
    if (window == nullptr) return 0;
    auto* buffer = static_cast<std::uint8_t*>(trackedAlloc(kSource, __LINE__, unzipInputPieceSize, 0));
    if (buffer == nullptr) {
        trackedFree(kSource, __LINE__, window);
        return 0;
    }
    z_stream stream{};
    // Must come before inflateBackInit, which allocates the decoder's state through these
    // call-backs.
    useTrackedMemory(stream);
    UnzipInput input(adapter, buffer);
    UnzipOutput output(adapter);
    int result = inflateBackInit(&stream, unzipWindowBits, window);
    if (result == Z_OK) {
        result = decodeGzipStream(stream, input, output, false);
        if (result != Z_OK) logFailure(stream.msg);
        inflateBackEnd(&stream);
    } else {
        logFailure(stream.msg != Z_NULL ? stream.msg : zError(result));
    }
    // The stream keeps a pointer to the window, so both blocks are released only after
    // inflateBackEnd.
    trackedFree(kSource, __LINE__, buffer);
    trackedFree(kSource, __LINE__, window);
    return result == Z_OK ? 1 : 0;
}

int unzipBuffer(const void* source, std::uint32_t sourceLength, void* destination, std::uint32_t* length) {
    if (length == nullptr) return 0;
    // The capacity is saved before *length is zeroed, so every early return below reports 0 bytes
    // written.
    Destination d{static_cast<std::uint8_t*>(destination), *length, 0};
    *length = 0;
    if ((source == nullptr && sourceLength > 0) || (destination == nullptr && d.capacity > 0)) return 0;
    // With both read call-backs null, the adapter falls through to the memory block, and source is
    // read in place.
    auto* adapter = createTracked<C_UnzipIoFuncGen>(kSource, __LINE__, copyIntoDestination, nullptr, nullptr, &d,
                                                     static_cast<const std::uint8_t*>(source), sourceLength);
    if (adapter == nullptr) return 0;
    const int result = unzipWithIo(*adapter);
    destroyTracked(kSource, __LINE__, adapter);
    *length = d.written;
    return result;
}

int unzipStream(UnzipReadFunc read, UnzipWriteFunc write, void* user) {
    C_UnzipIoFuncGen adapter(write, read, nullptr, user);
    return unzipWithIo(adapter);
}

int unzipStreamByPointer(UnzipReadPointerFunc readPointer, UnzipWriteFunc write, void* user) {
    C_UnzipIoFuncGen adapter(write, nullptr, readPointer, user);
    return unzipWithIo(adapter);
}

int zipBuffer(void* destination, std::uint32_t* length, const void* source, std::uint32_t sourceLength) {
    if (destination == nullptr || length == nullptr || (source == nullptr && sourceLength > 0)) return 0;
    z_stream stream{};
    useTrackedMemory(stream);
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, zipWindowBits, zipMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        return 0;
    }
    stream.next_in = static_cast<z_const Bytef*>(const_cast<void*>(source));
    stream.avail_in = sourceLength;
    stream.next_out = static_cast<Bytef*>(destination);
    stream.avail_out = *length;
    // All input and all output space are given at once, so anything but Z_STREAM_END means that
    // the member did not fit or deflate failed.
    const int result = deflate(&stream, Z_FINISH);
    const uLong packed = stream.total_out;
    // deflateEnd stands first in the condition, so the state is released even when deflate did not
    // finish.
    if (deflateEnd(&stream) != Z_OK || result != Z_STREAM_END) return 0;
    *length = static_cast<std::uint32_t>(packed);
    return 1;
}
