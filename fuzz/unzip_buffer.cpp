// Unpacks arbitrary bytes as a packed buffer, once as one member and once
// member after member; then packs the same bytes, which must unpack to
// themselves.

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/share/unzip/gzip_member_reader.h"
#include "common/share/unzip/packed_buffer.h"
#include "common/share/unzip/zlib_memory.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

constexpr std::uint32_t kCapacity = 1 << 16;

struct Sink {
    std::uint32_t written = 0;
};

// Takes only what still fits and reports that amount, so written never passes kCapacity and the
// subtraction cannot wrap. With 65000 bytes counted and 1000 offered, it accepts 536.
std::int32_t count(void* user, std::int32_t, const std::uint8_t*, std::uint32_t length) {
    Sink& sink = *static_cast<Sink*>(user);
    std::uint32_t n = kCapacity - sink.written;
    if (n > length) n = length;
    sink.written += n;
    return static_cast<std::int32_t>(n);
}

void decodeMembers(const std::uint8_t* data, std::uint32_t size) {
    static std::vector<std::uint8_t> window(unzipWindowSize);
    static std::vector<std::uint8_t> buffer(unzipInputPieceSize);
    Sink sink;
    C_UnzipIoFuncGen adapter(count, nullptr, nullptr, &sink, data, size);
    z_stream stream{};
    // inflateBackInit allocates through the stream's allocator fields, so they have to be set
    // before it.
    useTrackedMemory(stream);
    check(inflateBackInit(&stream, unzipWindowBits, window.data()) == Z_OK);
    UnzipInput input(adapter, buffer.data());
    UnzipOutput output(adapter);
    const int result = decodeGzipStream(stream, input, output, true);
    // Errors are negative and fine for arbitrary bytes; the positive codes, such as Z_STREAM_END,
    // must not come out as the final result.
    check(result <= Z_OK);
    check(sink.written <= kCapacity);
    inflateBackEnd(&stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kCapacity) return 0;
    const auto n = static_cast<std::uint32_t>(size);
    static std::vector<std::uint8_t> out(kCapacity + 1);
    static std::vector<std::uint8_t> packed(kCapacity + kCapacity / 8 + 64);

    // Guard byte just past the room given to unzipBuffer; a write beyond kCapacity would change
    // it.
    out[kCapacity] = 0x5a;
    std::uint32_t length = kCapacity;
    const int result = unzipBuffer(data, n, out.data(), &length);
    check(length <= kCapacity && out[kCapacity] == 0x5a);
    // A result of 0 is accepted for non-empty input only.
    check(result != 0 || size > 0);
    decodeMembers(data, n);

    std::uint32_t packedLength = static_cast<std::uint32_t>(packed.size());
    check(zipBuffer(packed.data(), &packedLength, data, n) == 1);
    // length carries the room in and the unpacked size out, so it is set again before the second
    // call.
    length = kCapacity;
    check(unzipBuffer(packed.data(), packedLength, out.data(), &length) == 1);
    check(length == n && std::memcmp(out.data(), data, size) == 0);
    return 0;
}
