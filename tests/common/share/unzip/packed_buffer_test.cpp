/*
 * Checks unzipBuffer and zipBuffer, which work from memory to memory, against committed fixtures,
 * damaged input, tight destinations, null arguments and failing allocations. The length argument
 * carries the room in and the byte count out. The two differ on failure: zipBuffer leaves the
 * length as it was, while unzipBuffer reports what it managed to write, which may be 0. The
 * helpers unpack and pack wrap the calls, and unpack also captures the trace log, where a failure
 * appears only if zlib gave a message.
 */
#include "common/share/unzip/packed_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory_testing.h"
#include "support/out_of_memory.h"
#include "unzip_fixtures.h"

namespace {

using namespace unzip_fixtures;

struct Unpacked {
    int result;
    Bytes bytes;  // the destination's first `length` bytes
    std::string log;
};

// unzipBuffer into a destination of `capacity` bytes, with the trace log
// captured.
Unpacked unpack(const Bytes& source, std::uint32_t capacity) {
    traceLogTest::reset();
    traceLogTest::capture();
    // One guard byte lies behind the capacity; it must still be 0xee afterwards. It also keeps the
    // destination non-null when the capacity is 0.
    Bytes destination(capacity + 1, 0xee);
    std::uint32_t length = capacity;
    const int result = unzipBuffer(source.data(), static_cast<std::uint32_t>(source.size()), destination.data(), &length);
    // The log has to be read before the reset that ends the capture.
    const std::string log = traceLogTest::captured();
    traceLogTest::reset();
    EXPECT_LE(length, capacity);
    EXPECT_EQ(destination[capacity], 0xee) << "written beyond the capacity";
    destination.resize(length);
    return {result, destination, log};
}

// Returns an empty vector on failure. That cannot be mistaken for success, since even empty input
// packs to a header and a trailer.
Bytes pack(const Bytes& source, std::uint32_t capacity, int* result = nullptr) {
    Bytes destination(capacity);
    std::uint32_t length = capacity;
    const int r = zipBuffer(destination.data(), &length, source.data(), static_cast<std::uint32_t>(source.size()));
    if (result != nullptr) *result = r;
    if (r != 1) return {};
    destination.resize(length);
    return destination;
}

// Room for data that does not shrink: 40000 bytes get 40000 + 5000 + 64 = 45064, and empty input
// gets 64.
std::uint32_t room(const Bytes& plain) { return static_cast<std::uint32_t>(plain.size() + plain.size() / 8 + 64); }

TEST(UnzipBuffer, UnpacksWhatOtherPackersMade) {
    const Bytes script = readFixture("script.txt");
    const Bytes longText = longPattern(40000);
    struct Case {
        const char* fixture;
        // A reference, so the plain texts above must outlive the table.
        const Bytes& plain;
    };
    const Case cases[] = {
        {"script.python.gz", script},  {"script.name.gz", script},   {"script.comment.gz", script},
        {"script.extra.gz", script},   {"script.hcrc.gz", script},   {"script.all.gz", script},
        {"script.gzip9n.gz", script},  {"script.zipbuffer.gz", script}, {"long.python.gz", longText},
        {"long.zipbuffer.gz", longText},
    };
    // Other tests here pass 2000 as a literal for this fixture, so its size is pinned.
    ASSERT_EQ(script.size(), 2000u);
    for (const Case& c : cases) {
        // The destination is exactly as large as the output.
        const Unpacked u = unpack(readFixture(c.fixture), static_cast<std::uint32_t>(c.plain.size()));
        EXPECT_EQ(u.result, 1) << c.fixture;
        EXPECT_TRUE(u.bytes == c.plain) << c.fixture;
        EXPECT_EQ(u.log, "") << c.fixture;
    }
    // A capacity of 0 is enough when the member holds nothing.
    const Unpacked empty = unpack(readFixture("empty.zipbuffer.gz"), 0);
    EXPECT_EQ(empty.result, 1);
    EXPECT_TRUE(empty.bytes.empty());
}

TEST(UnzipBuffer, RefusesDamagedMembers) {
    const Bytes good = readFixture("script.python.gz");
    const Bytes script = readFixture("script.txt");
    // Flips the lowest bit of one byte in a copy. The trailer is the last 8 bytes, CRC first, so
    // size - 8 hits the CRC and size - 4 the length.
    auto flipped = [&](std::size_t at) {
        Bytes b = good;
        b[at] ^= 0x01;
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const char* log;
    };
    const Case cases[] = {
        {"wrong CRC", flipped(good.size() - 8), "UnzipGenIO: incorrect data check\n"},
        {"wrong length", flipped(good.size() - 4), "UnzipGenIO: incorrect length check\n"},
        {"cut in the deflate data", Bytes(good.begin(), good.begin() + 300), ""},
        {"cut in the header", Bytes(good.begin(), good.begin() + 6), ""},
        {"foreign data", bytesOf("Resolution := {};"), "UnzipGenIO: incorrect header check\n"},
        {"compress format", Bytes{31, 157, 144, 0}, ""},
        {"unknown flags", [&] { Bytes b = good; b[3] = 0x20; return b; }(), "UnzipGenIO: unknown header flags set\n"},
    };
    for (const Case& c : cases) {
        // Twice the size of the text, so that no case fails for lack of room.
        const Unpacked u = unpack(c.bytes, 4000);
        EXPECT_EQ(u.result, 0) << c.what;
        EXPECT_EQ(u.log, c.log) << c.what;
        // What was written is the start of the text.
        EXPECT_TRUE(std::equal(u.bytes.begin(), u.bytes.end(), script.begin())) << c.what;
    }
}

TEST(UnzipBuffer, DestinationLimits) {
    const Bytes packed = readFixture("long.python.gz");
    const Bytes plain = longPattern(40000);
    struct Case {
        std::uint32_t capacity;
        int result;
    };
    // Around the 32 KB window, whose contents go out in one piece.
    const Case cases[] = {{40000, 1}, {39999, 0}, {40001, 1}, {32768, 0}, {32767, 0}, {1, 0}, {0, 0}};
    for (const Case& c : cases) {
        const Unpacked u = unpack(packed, c.capacity);
        EXPECT_EQ(u.result, c.result) << c.capacity;
        const std::size_t expected = c.capacity < plain.size() ? c.capacity : plain.size();
        EXPECT_EQ(u.bytes.size(), expected) << c.capacity;
        EXPECT_TRUE(std::equal(u.bytes.begin(), u.bytes.end(), plain.begin())) << c.capacity;
        EXPECT_EQ(u.log, "") << c.capacity;
    }
}

TEST(UnzipBuffer, EmptySourceAndOnlyTheFirstMember) {
    // No source bytes at all count as an empty result, not as a damaged member.
    const Unpacked empty = unpack({}, 10);
    EXPECT_EQ(empty.result, 1);
    EXPECT_TRUE(empty.bytes.empty());

    // 100 bytes would hold the 27 of both members, so the second is left out by rule and not for
    // lack of room.
    const Unpacked two = unpack(readFixture("two_members.gz"), 100);
    EXPECT_EQ(two.result, 1);
    EXPECT_TRUE(two.bytes == bytesOf("first member\n"));
}

// With a usable length pointer, a refused call sets the length to 0, which is why it is restored
// between the calls.
TEST(UnzipBuffer, NullArguments) {
    const Bytes packed = readFixture("script.python.gz");
    const auto n = static_cast<std::uint32_t>(packed.size());
    std::uint8_t destination[16];
    std::uint32_t length = sizeof destination;
    EXPECT_EQ(unzipBuffer(packed.data(), n, destination, nullptr), 0);
    EXPECT_EQ(unzipBuffer(nullptr, n, destination, &length), 0);
    EXPECT_EQ(length, 0u);
    length = sizeof destination;
    EXPECT_EQ(unzipBuffer(packed.data(), n, nullptr, &length), 0);
    EXPECT_EQ(length, 0u);
    // Nothing to read and nowhere to write is no fault.
    length = 0;
    EXPECT_EQ(unzipBuffer(nullptr, 0, nullptr, &length), 1);
}

TEST(UnzipBuffer, AsksForAnAlignedWindow) {
    // The adapter first, then the window.
    trackedAllocHook::reset();
    // The index counts from 0, so 1 fails the second allocation, the window.
    trackedAllocHook::failOnce(1);
    const Unpacked u = unpack(readFixture("script.python.gz"), 2000);
    // Read before the reset. The failed request is the last one recorded, because unzipBuffer
    // gives up there.
    const trackedAllocHook::Call window = trackedAllocHook::lastAlloc();
    trackedAllocHook::reset();
    EXPECT_EQ(u.result, 0);
    EXPECT_TRUE(u.bytes.empty());
    EXPECT_EQ(window.size, 32768u);
    EXPECT_EQ(window.alignment, 32u);
}

TEST(ZipBuffer, GivesZlibsGzipMember) {
    struct Case {
        const char* fixture;
        Bytes plain;
    };
    const Case cases[] = {
        {"script.zipbuffer.gz", readFixture("script.txt")},
        {"long.zipbuffer.gz", longPattern(40000)},
        {"empty.zipbuffer.gz", {}},
    };
    for (const Case& c : cases) {
        // Compared byte for byte, so a change of compression settings or header fields shows up
        // even if the result would still unpack.
        const Bytes expected = readFixture(c.fixture);
        // Room for exactly the member, and more.
        for (std::uint32_t capacity : {static_cast<std::uint32_t>(expected.size()), room(c.plain)}) {
            int result = 0;
            const Bytes packed = pack(c.plain, capacity, &result);
            EXPECT_EQ(result, 1) << c.fixture << " " << capacity;
            EXPECT_TRUE(packed == expected) << c.fixture << " " << capacity;
        }
    }
}

TEST(ZipBuffer, FailureLeavesTheLength) {
    const Bytes script = readFixture("script.txt");
    const std::uint32_t packedSize = static_cast<std::uint32_t>(readFixture("script.zipbuffer.gz").size());
    // Far too small, one byte short, and nothing at all.
    for (std::uint32_t capacity : {10u, packedSize - 1, 0u}) {
        // The extra byte keeps data() non-null at capacity 0, so that case tests the room and not
        // the null check.
        std::vector<std::uint8_t> destination(capacity + 1);
        std::uint32_t length = capacity;
        EXPECT_EQ(zipBuffer(destination.data(), &length, script.data(), 2000), 0) << capacity;
        EXPECT_EQ(length, capacity);
    }
    std::uint8_t destination[64];
    std::uint32_t length = sizeof destination;
    EXPECT_EQ(zipBuffer(nullptr, &length, script.data(), 10), 0);
    EXPECT_EQ(zipBuffer(destination, nullptr, script.data(), 10), 0);
    EXPECT_EQ(zipBuffer(destination, &length, nullptr, 10), 0);
    // Still 64 after the refused calls, unlike unzipBuffer, which sets the length to 0.
    EXPECT_EQ(length, sizeof destination);
}

TEST(PackedBuffer, RoundTrip) {
    Bytes noise(70000);
    // A xorshift generator: the seed must not be 0, or every byte would be 0. The fixed seed gives
    // the same noise on each run.
    std::uint32_t x = 1;
    for (auto& b : noise) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    // Around the input pieces, the window, and data that does not shrink.
    for (std::size_t n : {0, 1, 2000, 4095, 4096, 4097, 32767, 32768, 32769, 70000}) {
        // Each size is tried with text that compresses and with noise that does not.
        for (const Bytes& source : {Bytes(longPattern(n)), Bytes(noise.begin(), noise.begin() + n)}) {
            const Bytes packed = pack(source, room(source));
            // Stops here because an empty result means that packing failed.
            ASSERT_FALSE(packed.empty()) << n;
            const Unpacked u = unpack(packed, static_cast<std::uint32_t>(n));
            EXPECT_EQ(u.result, 1) << n;
            EXPECT_TRUE(u.bytes == source) << n;
        }
    }
}

// Repeats each call under failing allocations. The first sweep leaves its finished member in
// packed, which the second one unpacks, so their order matters.
TEST(PackedBuffer, OutOfMemory) {
    for (const Bytes& source : {readFixture("script.txt"), longPattern(40000)}) {
        const std::uint32_t capacity = room(source);
        Bytes packed;
        std::uint64_t runs = 0;
        EXPECT_TRUE(oom::sweep(
            [&] {
                // Built anew in each run, so nothing written by a failed run reaches the next.
                Bytes destination(capacity);
                std::uint32_t length = capacity;
                const int result =
                    zipBuffer(destination.data(), &length, source.data(), static_cast<std::uint32_t>(source.size()));
                if (result != 1) {
                    EXPECT_EQ(length, capacity);
                    // False reports a run that was refused, true one that finished.
                    return false;
                }
                destination.resize(length);
                packed = destination;
                return true;
            },
            {}, &runs));
        // deflate's state, window and tables come from tracked memory.
        EXPECT_GT(runs, 1u);

        EXPECT_TRUE(oom::sweep(
            [&] {
                Bytes destination(source.size());
                std::uint32_t length = static_cast<std::uint32_t>(source.size());
                const int result =
                    unzipBuffer(packed.data(), static_cast<std::uint32_t>(packed.size()), destination.data(), &length);
                if (result == 0) {
                    // All memory is obtained before the first output: a failed run reports length
                    // 0, and the destination still has the zeros it was created with.
                    EXPECT_EQ(length, 0u);
                    EXPECT_TRUE(std::all_of(destination.begin(), destination.end(), [](std::uint8_t b) { return b == 0; }));
                    return false;
                }
                // The destination has exactly the size of the source, so comparing the vectors
                // checks both content and length.
                return destination == source;
            },
            {}, &runs));
        // The adapter, the window, the input buffer and inflate's state.
        EXPECT_GE(runs, 5u);
    }
}

}  // namespace
