/*
 * Runs hand-built gzip members through decodeGzipStream and compares the result code, zlib's
 * message and the output. The bytes go in as the adapter's memory block, pass through UnzipInput
 * to inflateBack and its window, and come out through UnzipOutput into a string. The tables cover
 * the header, the deflate data with its trailer, and what may follow a member. The last argument
 * of decode selects whether the reader goes on after the first member, which changes how a short
 * trailer and trailing bytes are judged.
 */
#include "common/share/unzip/gzip_member_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/share/unzip/zlib_memory.h"
#include "unzip_fixtures.h"

namespace {

using namespace unzip_fixtures;

// Holds copies, so it stays valid after the stream and buffers of decode are gone.
struct Outcome {
    int code;
    std::string message;  // empty when stream.msg is null
    std::string output;
    std::uint32_t crc;
    std::uint32_t count;
};

// Answers the full length, which tells the writer that everything was taken; a sink that takes
// less is not tried here.
std::int32_t collect(void* user, std::int32_t, const std::uint8_t* data, std::uint32_t length) {
    static_cast<std::string*>(user)->append(reinterpret_cast<const char*>(data), length);
    return static_cast<std::int32_t>(length);
}

// decodeGzipStream over the bytes as a memory block.
Outcome decode(const Bytes& bytes, bool moreMembers) {
    // Declared before the adapter, which keeps a pointer to it as the user argument of collect.
    std::string output;
    C_UnzipIoFuncGen adapter(collect, nullptr, nullptr, &output, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // inflateBack decodes into this window and hands it out as output, so it has to live until the
    // stream is ended.
    std::vector<std::uint8_t> window(unzipWindowSize);
    std::vector<std::uint8_t> buffer(unzipInputPieceSize);
    z_stream stream{};
    // The allocator must be set before inflateBackInit, which already allocates the inflate state
    // through it.
    useTrackedMemory(stream);
    // EXPECT rather than ASSERT, since gtest's fatal macros return without a value and would not
    // compile in a function that returns one.
    EXPECT_EQ(inflateBackInit(&stream, unzipWindowBits, window.data()), Z_OK);
    UnzipInput input(adapter, buffer.data());
    UnzipOutput output_(adapter);
    const int code = decodeGzipStream(stream, input, output_, moreMembers);
    // The message, CRC and count are read before inflateBackEnd releases the state.
    Outcome o{code, stream.msg != nullptr ? stream.msg : "", output, output_.crc, output_.count};
    inflateBackEnd(&stream);
    return o;
}

// A complete member for the text "first": the CRC-32 of its five bytes, then the length 5, both
// little endian.
const Bytes kFirst = gzipHeader() + storedBlock("first") + littleEndian32(0x9271ee57u) + littleEndian32(5);

TEST(DecodeGzipStream, RunningCrcAndCountOfTheOutput) {
    const Outcome o = decode(checkValueMember(), false);
    EXPECT_EQ(o.code, Z_OK);
    EXPECT_EQ(o.output, "123456789");
    EXPECT_EQ(o.crc, checkValueCrc);
    EXPECT_EQ(o.count, 9u);
}

TEST(DecodeGzipStream, HeaderChecks) {
    // The valid rest of a member, so that a case with a full header fails or passes by its header
    // alone.
    const Bytes body = storedBlock("123456789") + littleEndian32(checkValueCrc) + littleEndian32(9);
    struct Case {
        const char* what;
        Bytes bytes;
        int code;
        const char* message;
    };
    // Once both magic bytes are there, input that ends inside the header gives Z_BUF_ERROR; a lone
    // first byte is a wrong header and gives Z_DATA_ERROR. The compress format gives the same code
    // but no message. Flags 0x1e are 0x02 + 0x04 + 0x08 + 0x10, so that case carries an extra
    // field of 3 bytes, a name, a comment and a 2-byte header CRC, in that order. The oversized
    // extra field announces 16 bytes and has 3.
    const std::vector<Case> cases = {
        {"empty input", {}, Z_OK, ""},
        {"foreign first byte", bytesOf("PK\3\4"), Z_DATA_ERROR, "incorrect header check"},
        {"foreign second byte", Bytes{31, 140, 8, 0}, Z_DATA_ERROR, "incorrect header check"},
        {"compress format", Bytes{31, 157, 144, 0}, Z_DATA_ERROR, ""},
        {"end after the first byte", Bytes{31}, Z_DATA_ERROR, "incorrect header check"},
        {"method 7", gzipHeader(0, 7) + body, Z_DATA_ERROR, "unknown compression method"},
        {"flag bit 5", gzipHeader(0x20) + body, Z_DATA_ERROR, "unknown header flags set"},
        {"flag bit 6", gzipHeader(0x40) + body, Z_DATA_ERROR, "unknown header flags set"},
        {"flag bit 7", gzipHeader(0x80) + body, Z_DATA_ERROR, "unknown header flags set"},
        {"text flag", gzipHeader(0x01) + body, Z_OK, ""},
        {"end before the method", Bytes{31, 139}, Z_BUF_ERROR, ""},
        {"end before the flags", Bytes{31, 139, 8}, Z_BUF_ERROR, ""},
        {"end in the time", Bytes{31, 139, 8, 0, 1, 2}, Z_BUF_ERROR, ""},
        {"extra field longer than the input", gzipHeader(0x04) + Bytes{0x10, 0, 1, 2, 3}, Z_BUF_ERROR, ""},
        {"extra length cut", gzipHeader(0x04) + Bytes{0x10}, Z_BUF_ERROR, ""},
        {"name without its zero", gzipHeader(0x08) + bytesOf("name"), Z_BUF_ERROR, ""},
        {"comment without its zero", gzipHeader(0x10) + bytesOf("comment"), Z_BUF_ERROR, ""},
        {"header CRC cut", gzipHeader(0x02) + Bytes{0x12}, Z_BUF_ERROR, ""},
        {"every field", gzipHeader(0x1e) + Bytes{3, 0, 'a', 'b', 'c'} + bytesOf("n") + Bytes{0} + bytesOf("c") +
                            Bytes{0, 0xab, 0xcd} + body,
         Z_OK, ""},
        {"extra field of length 0", gzipHeader(0x04) + Bytes{0, 0} + body, Z_OK, ""},
    };
    for (const Case& c : cases) {
        const Outcome o = decode(c.bytes, false);
        EXPECT_EQ(o.code, c.code) << c.what;
        EXPECT_EQ(o.message, c.message) << c.what;
        // The failing cases all stop before any deflate data is decoded, and empty input succeeds
        // without output.
        EXPECT_EQ(o.output, c.code == Z_OK && !c.bytes.empty() ? "123456789" : "") << c.what;
    }
}

TEST(DecodeGzipStream, DeflateDataAndTrailer) {
    const Bytes data = gzipHeader() + storedBlock("123456789");
    const Bytes crc = littleEndian32(checkValueCrc);
    struct Case {
        const char* what;
        Bytes bytes;
        int code;
        const char* message;
    };
    // Byte 0x07 sets the final bit and block type 3, which deflate does not define. A stored block
    // repeats its length inverted, so 9 followed by 9 is refused. The CRC 0xCBF43926 is stored as
    // 26 39 F4 CB: a trailer cut after 26 39 matches as far as it goes, but 26 3a does not.
    const std::vector<Case> cases = {
        {"invalid block type", gzipHeader() + Bytes{0x07, 0, 0}, Z_DATA_ERROR, "invalid block type"},
        {"stored length check", gzipHeader() + Bytes{1, 9, 0, 9, 0}, Z_DATA_ERROR, "invalid stored block lengths"},
        {"deflate data cut", Bytes(data.begin(), data.end() - 3), Z_BUF_ERROR, ""},
        {"wrong CRC", data + littleEndian32(checkValueCrc ^ 0x100) + littleEndian32(9), Z_DATA_ERROR,
         "incorrect data check"},
        {"wrong length", data + crc + littleEndian32(10), Z_DATA_ERROR, "incorrect length check"},
        // A trailer cut short: what is there must match.
        {"no trailer", data, Z_OK, ""},
        {"CRC only", data + crc, Z_OK, ""},
        {"CRC and half the length", data + crc + Bytes{9, 0}, Z_OK, ""},
        {"half a CRC", data + Bytes{0x26, 0x39}, Z_OK, ""},
        {"half a wrong CRC", data + Bytes{0x26, 0x3a}, Z_DATA_ERROR, "incorrect data check"},
        {"CRC and a wrong half length", data + crc + Bytes{8, 0}, Z_DATA_ERROR, "incorrect length check"},
        {"bytes after the member are ignored", checkValueMember() + bytesOf("garbage"), Z_OK, ""},
        {"a second member is ignored", checkValueMember() + kFirst, Z_OK, ""},
    };
    for (const Case& c : cases) {
        const Outcome o = decode(c.bytes, false);
        EXPECT_EQ(o.code, c.code) << c.what;
        EXPECT_EQ(o.message, c.message) << c.what;
        // Failures are not compared by output, because a wrong trailer is found only after the
        // text has been written.
        if (c.code == Z_OK) {
            EXPECT_EQ(o.output, "123456789") << c.what;
        }
    }
}

// In this mode a cut trailer gives Z_BUF_ERROR, where the single-member mode accepts it, and bytes
// that do not start another member give Z_ERRNO. Output already written stays in each case.
TEST(DecodeGzipStream, MoreMembers) {
    const Bytes first = kFirst;
    const Bytes second = checkValueMember();
    struct Case {
        const char* what;
        Bytes bytes;
        int code;
        const char* message;
        const char* output;
    };
    // Cutting 4 bytes from the end drops the length field; cutting 8 drops the whole trailer,
    // which the wrong-CRC case replaces with CRC 1 and the right length 9.
    const std::vector<Case> cases = {
        {"one member", first, Z_OK, "", "first"},
        {"two members", first + second, Z_OK, "", "first123456789"},
        {"three members", second + first + second, Z_OK, "", "123456789first123456789"},
        {"garbage after a member", first + bytesOf("xy"), Z_ERRNO, "incorrect header check", "first"},
        {"compress header after a member", first + Bytes{31, 157}, Z_ERRNO, "incorrect header check", "first"},
        {"one magic byte after a member", first + Bytes{31}, Z_ERRNO, "incorrect header check", "first"},
        {"trailer cut short", Bytes(first.begin(), first.end() - 1), Z_BUF_ERROR, "", "first"},
        {"second trailer cut short", first + Bytes(second.begin(), second.end() - 4), Z_BUF_ERROR, "",
         "first123456789"},
        {"second member with a wrong CRC", first + Bytes(second.begin(), second.end() - 8) + littleEndian32(1) +
                                               littleEndian32(9),
         Z_DATA_ERROR, "incorrect data check", "first123456789"},
        {"second member cut in its header", first + Bytes{31, 139, 8}, Z_BUF_ERROR, "", "first"},
    };
    for (const Case& c : cases) {
        const Outcome o = decode(c.bytes, true);
        EXPECT_EQ(o.code, c.code) << c.what;
        EXPECT_EQ(o.message, c.message) << c.what;
        EXPECT_EQ(o.output, c.output) << c.what;
    }
}

TEST(DecodeGzipStream, CommittedMembersInMoreMembersMode) {
    const Outcome o = decode(readFixture("two_members.gz"), true);
    EXPECT_EQ(o.code, Z_OK);
    EXPECT_EQ(o.output, "first member\nsecond member\n");
    // The count starts again with each member: 14 is the length of "second member\n" alone, not
    // the 27 bytes of both.
    EXPECT_EQ(o.count, 14u);
}

}  // namespace
