// The calibration blob's framing: header and flags, the tag walk with its
// end tag and cut-short tags, the id check of the tag readers, and the
// encoder's header, tag and payload-writer operations; a whole blob with
// every tag written, read and written again.
#include <gtest/gtest.h>

#include <string>

#include "common/foundation/trace_log_testing.h"
#include "common/share/calib/camera_calib_decoder.h"
#include "common/share/calib/camera_calib_encoder.h"
#include "calib_bytes.h"

namespace {

using calibtest::build;
using calibtest::Bytes;

// The reader is built on the vector's own storage, so the blob has to outlive the decoder that
// receives the reader. The tests therefore keep their blobs in named variables or tables.
BitReader readerOf(const Bytes& b) { return BitReader(b.data(), static_cast<std::uint32_t>(b.size())); }

// The remaining header bytes are present, so the version byte is what is refused. The log line
// prints both versions in hex without a prefix.
TEST(CameraCalibDecoder, RefusesAnotherVersionWithItsLogLine) {
    const Bytes blob = build().u8(0x81).u8(0).u8(0).u8(0);
    CameraCalibDecoder d;
    traceLogTest::reset();
    traceLogTest::capture();
    EXPECT_FALSE(d.calibDecoderReadHeader(readerOf(blob)));
    EXPECT_EQ(traceLogTest::captured(), "Wrong version 81 != 80\n");
    traceLogTest::reset();
}

// An expected header result. The id and length are compared only when the header reads; hasTag is
// compared in both cases.
struct HeaderCase {
    const char* name;
    Bytes blob;
    bool reads;
    bool hasTag;
    std::uint16_t id;
    std::uint16_t length;
};

// A readable header and a current tag are separate results: a blob that stops after its header, or
// has fewer than the 4 bytes of a tag header left, still reads. A first tag that announces 7 bytes
// with 6 present keeps its id but gets length 0 and is not current. A tag with an empty payload is
// current, so length 0 must not be taken to mean that there is no tag.
TEST(CameraCalibDecoder, HeaderAndFirstTag) {
    const HeaderCase cases[] = {
        {"empty", {}, false, false, 0, 0},
        {"3 header bytes", build().u8(0x80).u8(1).u8(0), false, false, 0, 0},
        {"exactly the header", build().header(1, 0, 2), true, false, 0, 0},
        {"header and 3 bytes", build().header(1, 0, 2).bytes({0x10, 0x00, 0x00}), true, false, 0, 0},
        {"end tag first", build().header(1, 0, 2).endTag(), true, false, 0, 0},
        {"first tag too long", build().header(1, 0, 2).u16(0x1044).u16(7).bytes(Bytes(6)), true, false, 0x1044, 0},
        {"empty first tag", build().header(1, 0, 2).u16(0x1044).u16(0), true, true, 0x1044, 0},
        {"first tag", build().header(1, 0, 2).tag(0x1064, Bytes(8)), true, true, 0x1064, 8},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        CameraCalibDecoder d;
        EXPECT_EQ(d.calibDecoderReadHeader(readerOf(c.blob)), c.reads);
        EXPECT_EQ(d.hasTag(), c.hasTag);
        if (!c.reads) continue;
        EXPECT_EQ(d.headerA(), 1);
        EXPECT_EQ(d.headerB(), 2);
        EXPECT_EQ(d.tagId(), c.id);
        EXPECT_EQ(d.tagLength(), c.length);
        // The payload reader always agrees with tagLength here, so it is empty when there is no
        // current tag.
        EXPECT_EQ(d.tagReader().size(), c.length);
    }
}

// The single-bit rows tie each flag to its own bit, and 0x07 shows that the low three bits set
// none of them. The header bytes on both sides, 0xAA and 0x55, would reveal a read from the wrong
// byte.
TEST(CameraCalibDecoder, FlagsAreTheFiveTopBitsOfTheThirdByte) {
    const struct {
        std::uint8_t byte;
        bool a, b, c, d, e;
    } cases[] = {
        {0x80, true, false, false, false, false}, {0x40, false, true, false, false, false},
        {0x20, false, false, true, false, false}, {0x10, false, false, false, true, false},
        {0x08, false, false, false, false, true}, {0x07, false, false, false, false, false},
        {0xFF, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        const Bytes blob = build().header(0xAA, c.byte, 0x55);
        CameraCalibDecoder d;
        ASSERT_TRUE(d.calibDecoderReadHeader(readerOf(blob)));
        EXPECT_EQ(d.flagA(), c.a);
        EXPECT_EQ(d.flagB(), c.b);
        EXPECT_EQ(d.flagC(), c.c);
        EXPECT_EQ(d.flagD(), c.d);
        EXPECT_EQ(d.flagE(), c.e);
        EXPECT_EQ(d.headerA(), 0xAA);
        EXPECT_EQ(d.headerB(), 0x55);
    }
}

TEST(CameraCalibDecoder, WalksTagsUpToTheEndTag) {
    // Tag 0x9999 has no decoder method, yet it is stepped over by its length like the others. The
    // 0x1065 tag behind the end tag is complete, so a walk that ran past the end would find it.
    const Bytes blob = build()
                           .header(0, 0, 0)
                           .tag(0x1064, Bytes(8))
                           .tag(0x9999, {1, 2, 3})
                           .tag(0x1044, Bytes(6))
                           .endTag()
                           .tag(0x1065, Bytes(8));
    CameraCalibDecoder d;
    ASSERT_TRUE(d.calibDecoderReadHeader(readerOf(blob)));
    EXPECT_EQ(d.tagId(), 0x1064);
    ASSERT_TRUE(d.nextTag());
    EXPECT_EQ(d.tagId(), 0x9999);
    EXPECT_EQ(d.tagLength(), 3);
    EXPECT_EQ(d.tagReader().data()[2], 3);
    ASSERT_TRUE(d.nextTag());
    EXPECT_EQ(d.tagId(), 0x1044);
    // Stops at the zero id and length although another tag follows.
    EXPECT_FALSE(d.nextTag());
    EXPECT_FALSE(d.hasTag()) << "the end tag is no current tag";
}

TEST(CameraCalibDecoder, ATagCutShortEndsTheWalk) {
    // The cut tag's payload holds what would parse as a tag header.
    const Bytes blob = build().header(0, 0, 0).tag(0x1064, Bytes(8)).u16(0x1044).u16(20).tag(0x1022, Bytes(5));
    CameraCalibDecoder d;
    ASSERT_TRUE(d.calibDecoderReadHeader(readerOf(blob)));
    EXPECT_FALSE(d.nextTag());
    EXPECT_FALSE(d.hasTag());
    EXPECT_EQ(d.tagLength(), 0);
    // Asked again, the walk must stay ended. Going on from behind the cut tag's header would
    // deliver the 0x1022 bytes of its payload as a tag.
    EXPECT_FALSE(d.nextTag());
    EXPECT_FALSE(d.hasTag());
}

// Running out of data ends the walk in the same way as an end tag, and the last tag can still be
// read before that.
TEST(CameraCalibDecoder, BlobWithoutEndTagEndsAtItsLastTag) {
    const Bytes blob = build().header(0, 0, 0).tag(0x1064, Bytes(8));
    CameraCalibDecoder d;
    ASSERT_TRUE(d.calibDecoderReadHeader(readerOf(blob)));
    EXPECT_TRUE(d.hasTag());
    EXPECT_FALSE(d.nextTag());
    EXPECT_FALSE(d.hasTag());
}

TEST(CameraCalibDecoder, ReaderOfAnotherTagReadsNothing) {
    const Bytes blob = build().header(0, 0, 0).tag(0x1044, {1, 2, 3, 4, 5, 6}).tag(0x1041, {0});
    CameraCalibDecoder d;
    ASSERT_TRUE(d.calibDecoderReadHeader(readerOf(blob)));
    CalibGuardedValues g{};
    // The id is checked before anything is read, so the payload is still whole for the matching
    // reader below.
    EXPECT_FALSE(d.decodeTag1045(g));
    EXPECT_EQ(d.tagReader().bitPosition(), 0u);
    CalibSixBytes six{};
    ASSERT_TRUE(d.decodeTag1044(six));
    EXPECT_EQ(six.bytes[5], 6);
    EXPECT_EQ(d.tagReader().bytesLeft(), 0u) << "a read consumes the payload";
    EXPECT_FALSE(d.decodeTag1044(six)) << "and cannot be repeated";
    ASSERT_TRUE(d.nextTag());
    // The payload of this tag, a single 0, is a valid empty list, so it is the id that makes
    // decodeTag1040 refuse.
    CalibElementList list{};
    EXPECT_FALSE(d.decodeTag1040(list)) << "0x1041 has no reader of its own";
}

// The columns follow the argument order of writeHeader, which is A, D, B, C and not the order of
// the bits. The second flag argument therefore gives 0x10 and the third 0x40. Reading the header
// back confirms that the decoder uses the same bits.
TEST(CameraCalibEncoder, HeaderArgumentsGoToTheirFlagBits) {
    const struct {
        bool a, d, b, c;
        std::uint8_t byte;
    } cases[] = {
        {true, false, false, false, 0x80}, {false, true, false, false, 0x10}, {false, false, true, false, 0x40},
        {false, false, false, true, 0x20}, {true, true, true, true, 0xF0},   {false, false, false, false, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        Bytes out(8, 0xEE);
        C_CameraCalibEncoder e(BitWriter(out.data(), 8));
        ASSERT_TRUE(e.writeHeader(0x12, 0x34, c.a, c.d, c.b, c.c));
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), Bytes({0x80, 0x12, c.byte, 0x34}));
        CameraCalibDecoder d;
        ASSERT_TRUE(d.calibDecoderReadHeader(BitReader(out.data(), 4)));
        EXPECT_EQ(d.flagA(), c.a);
        EXPECT_EQ(d.flagB(), c.b);
        EXPECT_EQ(d.flagC(), c.c);
        EXPECT_EQ(d.flagD(), c.d);
        // writeHeader has no argument for the fifth flag, so its bit stays 0 even with the other
        // four set.
        EXPECT_FALSE(d.flagE());
    }
}

// writeHeader goes back to the start of the buffer: after an end tag has moved the writer to 4,
// the position is again 4 and not 8. With room for 3 bytes it fails without moving.
TEST(CameraCalibEncoder, HeaderIsWrittenFromTheStart) {
    Bytes out(16, 0);
    C_CameraCalibEncoder e(BitWriter(out.data(), 16));
    ASSERT_TRUE(e.writeEndTag());
    ASSERT_TRUE(e.writeHeader(1, 2, false, false, false, false));
    EXPECT_EQ(e.writer().bytePosition(), 4u);
    C_CameraCalibEncoder small(BitWriter(out.data(), 3));
    EXPECT_FALSE(small.writeHeader(1, 2, false, false, false, false));
    EXPECT_EQ(small.writer().bytePosition(), 0u);
}

TEST(CameraCalibEncoder, PutTagAndPayloadWriter) {
    Bytes out(32, 0xEE);
    C_CameraCalibEncoder e(BitWriter(out.data(), 32));
    ASSERT_TRUE(e.writeHeader(0, 0, false, false, false, false));
    const std::uint8_t bytes[] = {9, 8, 7};
    ASSERT_TRUE(e.putTag(0x0102, bytes, 3));
    // Lets a caller write a payload in place before its length is known. The writer starts behind
    // the space for the next tag header: 4 header bytes and 4 + 3 bytes for the first tag make 11,
    // and 4 more make 15.
    BitWriter p = e.payloadWriter();
    EXPECT_EQ(p.data(), out.data() + 11 + 4);
    ASSERT_TRUE(p.putU16(0xABCD));
    ASSERT_TRUE(p.putU8(0x80));
    // The three bytes are already where they belong, so this call takes the length from the
    // position of p and puts the tag header in front of them. Nothing else may be written through
    // e in between, as it would land on the same bytes.
    ASSERT_TRUE(e.putTagFromWriter(0x0304, p));
    ASSERT_TRUE(e.writeEndTag());
    const Bytes expected = build().header(0, 0, 0).tag(0x0102, {9, 8, 7}).tag(0x0304, {0xAB, 0xCD, 0x80}).endTag();
    out.resize(e.writer().bytePosition());
    EXPECT_EQ(out, expected);

    // After the header 3 bytes are left, one too few for a tag header. The payload writer then has
    // no capacity, and even a tag without payload and the end tag are refused, with the position
    // unmoved.
    Bytes tiny(7, 0);
    C_CameraCalibEncoder t(BitWriter(tiny.data(), 7));
    ASSERT_TRUE(t.writeHeader(0, 0, false, false, false, false));
    EXPECT_EQ(t.payloadWriter().capacity(), 0u) << "no room for a tag header";
    EXPECT_FALSE(t.putTag(1, bytes, 0));
    EXPECT_FALSE(t.writeEndTag());
    EXPECT_EQ(t.writer().bytePosition(), 4u);
    // At this point e has used 22 of its 32 bytes, so the tag would fit; it is refused because its
    // size is 2 and its data pointer is null.
    EXPECT_FALSE(e.putTag(1, nullptr, 2));
}

TEST(CameraCalibEncoder, FreeTagHeaderWriterLeavesRoomForThePayload) {
    Bytes out(10, 0xEE);
    BitWriter w(out.data(), 10);
    ASSERT_TRUE(writeCalibTagHeader(w, 0x1044, 6));
    // The position moves past the payload as well, 4 + 6 = 10, while the payload bytes are left
    // for the caller to fill: the byte after the tag header is still 0xEE.
    EXPECT_EQ(w.bytePosition(), 10u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 5), Bytes({0x10, 0x44, 0x00, 0x06, 0xEE}));
    // One byte short for the payload, although the tag header alone would fit.
    BitWriter full(out.data(), 9);
    EXPECT_FALSE(writeCalibTagHeader(full, 0x1044, 6));
    EXPECT_EQ(full.bytePosition(), 0u);
}

// Every tag the encoder has, written into one blob, read back tag by tag
// and written again: the same bytes.
TEST(CameraCalibCodec, WholeBlobRoundTrip) {
    // The record lists its three keys first and then its three values, whereas the payload
    // alternates key and value.
    CalibKeyedTriple t1000{1, 2, 3, -1, -2, -3};
    CalibCoordinateSystem t1001{};
    t1001.system = 2;
    t1001.a = 1ull << 40;
    t1001.b = 2;
    t1001.c = 3;
    CalibSurroundingModel t1002{1, 2, 3, 4, 5, -6, -7};
    CalibDataPoints points{};
    points.hasPoints = points.hasK = points.hasExtra = true;
    points.count = 2;
    points.x[1] = 5;
    points.kCount = 1;
    points.k[0] = 7;
    points.extra = 9;
    CalibKeyedU32Pair u32Pair{1, 2, 3};
    CalibKeyedValue value{4, -5};
    CalibKeyedI32Pair i32Pair{6, -7, 8};
    CalibElementList list{};
    list.count = 2;
    // A kind 4 element has no value in its payload, so the record is given the constant for that
    // kind.
    list.elements[0] = CalibElement{4, {1, 2, 3}, {4, 5, 6}, CalibElement::kind4Value};
    list.elements[1] = CalibElement{5, {1, 2, 3}, {4, 5, 6}, 77};
    CalibSixBytes six{{1, 2, 3, 4, 5, 6}};
    CalibGuardedValues guarded{true, true, 1, 2, 3};
    CalibValuePair pair{-1, 1};
    CalibKeyedBlocks blocks;
    const std::uint8_t b[] = {1, 2};
    ASSERT_TRUE(blocks.setEntry(0, 5, b, 2));
    blocks.count = 1;

    Bytes out(2048, 0);
    C_CameraCalibEncoder e(BitWriter(out.data(), static_cast<std::uint32_t>(out.size())));
    ASSERT_TRUE(e.writeHeader(7, 8, true, true, false, false));
    ASSERT_TRUE(e.writeTag1000(t1000) && e.writeTag1001(t1001) && e.writeTag1002(t1002));
    // One record goes out under two ids, here and in the paired calls below, since the payload
    // layouts are the same.
    ASSERT_TRUE(e.writeTag1020(points) && e.writeTag1060(points));
    ASSERT_TRUE(e.writeTag1021(u32Pair) && e.writeTag1061(u32Pair));
    ASSERT_TRUE(e.writeTag1022(value) && e.writeTag1062(value));
    ASSERT_TRUE(e.writeTag1023(i32Pair) && e.writeTag1063(i32Pair));
    ASSERT_TRUE(e.writeTag1040(list) && e.writeTag1041(list) && e.writeTag1044(six) && e.writeTag1045(guarded));
    ASSERT_TRUE(e.writeTag1064(pair) && e.writeTag1065(pair) && e.writeTag1100(blocks));
    ASSERT_TRUE(e.writeEndTag());
    out.resize(e.writer().bytePosition());

    CameraCalibDecoder d;
    ASSERT_TRUE(d.calibDecoderReadHeader(readerOf(out)));
    EXPECT_TRUE(d.flagA() && d.flagD() && !d.flagB() && !d.flagC());
    // The same size as the first blob, so a second pass that produces more bytes runs out of room
    // and fails.
    Bytes again(out.size(), 0);
    C_CameraCalibEncoder e2(BitWriter(again.data(), static_cast<std::uint32_t>(again.size())));
    ASSERT_TRUE(e2.writeHeader(d.headerA(), d.headerB(), d.flagA(), d.flagD(), d.flagB(), d.flagC()));
    int tags = 0;
    // The counter goes up after each visited tag, including the last one, where nextTag returns
    // false; it therefore ends as the number of tags seen.
    for (bool more = d.hasTag(); more; more = d.nextTag(), ++tags) {
        SCOPED_TRACE(d.tagId());
        bool ok = false;
        switch (d.tagId()) {
            case 0x1000: { CalibKeyedTriple r; ok = d.decodeTag1000(r) && e2.writeTag1000(r); EXPECT_EQ(r.valueC, -3); break; }
            case 0x1001: { CalibCoordinateSystem r; ok = d.decodeTag1001(r) && e2.writeTag1001(r); EXPECT_EQ(r.a, 1ull << 40); break; }
            case 0x1002: { CalibSurroundingModel r; ok = d.decodeTag1002(r) && e2.writeTag1002(r); EXPECT_EQ(r.m16, -7); break; }
            case 0x1020: { CalibDataPoints r; ok = d.decodeTag1020(r) && e2.writeTag1020(r); EXPECT_EQ(r.x[1], 5); break; }
            // Read with decodeTag1020 but written with writeTag1060. The record does not carry the
            // id, so the choice of writer is what preserves it.
            case 0x1060: { CalibDataPoints r; ok = d.decodeTag1020(r) && e2.writeTag1060(r); EXPECT_EQ(r.extra, 9); break; }
            case 0x1021: { CalibKeyedU32Pair r; ok = d.decodeTag1021(r) && e2.writeTag1021(r); break; }
            case 0x1061: { CalibKeyedU32Pair r; ok = d.decodeTag1021(r) && e2.writeTag1061(r); break; }
            case 0x1022: { CalibKeyedValue r; ok = d.decodeTag1022(r) && e2.writeTag1022(r); break; }
            case 0x1062: { CalibKeyedValue r; ok = d.decodeTag1022(r) && e2.writeTag1062(r); break; }
            case 0x1023: { CalibKeyedI32Pair r; ok = d.decodeTag1023(r) && e2.writeTag1023(r); break; }
            case 0x1063: { CalibKeyedI32Pair r; ok = d.decodeTag1063(r) && e2.writeTag1063(r); break; }
            case 0x1040: { CalibElementList r; ok = d.decodeTag1040(r) && e2.writeTag1040(r); EXPECT_EQ(r.elements[1].value, 77); break; }
            // This id has no decoder method, so the payload is read from a copy of the tag reader
            // with the free function.
            case 0x1041: { CalibElementList r; BitReader p = d.tagReader(); ok = readCalibElementList(p, r) && e2.writeTag1041(r); break; }
            case 0x1044: { CalibSixBytes r; ok = d.decodeTag1044(r) && e2.writeTag1044(r); break; }
            case 0x1045: { CalibGuardedValues r; ok = d.decodeTag1045(r) && e2.writeTag1045(r); EXPECT_EQ(r.bSecond, 3); break; }
            case 0x1064: { CalibValuePair r; ok = d.decodeTag1064(r) && e2.writeTag1064(r); break; }
            case 0x1065: { CalibValuePair r; ok = d.decodeTag1065(r) && e2.writeTag1065(r); break; }
            case 0x1100: { CalibKeyedBlocks r; ok = d.decodeTag1100(r) && e2.writeTag1100(r); break; }
            // Leaves ok false, so a tag that the switch does not know fails the test.
            default: break;
        }
        EXPECT_TRUE(ok);
    }
    // One for each writeTag call above. Without this check, a walk that ended early would be
    // reported only as a difference in bytes.
    EXPECT_EQ(tags, 18);
    ASSERT_TRUE(e2.writeEndTag());
    again.resize(e2.writer().bytePosition());
    EXPECT_EQ(again, out);
}

}  // namespace
