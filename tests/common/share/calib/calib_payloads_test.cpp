// Calibration payloads: every form read from hand-built bytes into its
// record (field by field) and written back to the same bytes through the
// decoder and encoder; the limits with their log texts; refusals that leave
// record, reader and writer as they were; tag 0x1100's owned blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/calib/calib_payloads.h"
#include "common/share/calib/camera_calib_decoder.h"
#include "common/share/calib/camera_calib_encoder.h"
#include "calib_bytes.h"
#include "support/out_of_memory.h"

namespace {

using calibtest::build;
using calibtest::Bytes;

// Wraps one payload as a complete blob: 4 header bytes, a 4-byte tag header, the payload, then the
// 4 zero bytes of the end tag, so the blob is 12 bytes longer than its payload. The header bytes
// 0x11, 0xA0 and 0x22 must match what the round-trip test passes to writeHeader, because that test
// compares whole blobs.
Bytes blobWith(std::uint16_t id, const Bytes& payload) {
    return build().header(0x11, 0xA0, 0x22).tag(id, payload).endTag();
}

// A decoder on the only tag of a blob.
struct OnTag {
    // The decoder is given a reader over the member blob rather than over the argument, so the
    // bytes stay in place for as long as the decoder is used. The header read also steps onto the
    // first tag, which makes the payload under test the current tag at once.
    explicit OnTag(std::uint16_t id, const Bytes& payload) : blob(blobWith(id, payload)) {
        ok = decoder.calibDecoderReadHeader(BitReader(blob.data(), static_cast<std::uint32_t>(blob.size())));
    }
    Bytes blob;
    CameraCalibDecoder decoder;
    // Holds the result of the header read, since a constructor cannot return it; tests assert it
    // before they use the decoder.
    bool ok = false;
};

using Transcode = std::function<bool(CameraCalibDecoder&, C_CameraCalibEncoder&)>;

// Pairs a decoder method with an encoder method for the same record type R and hides R behind one
// signature, so that differing records fit in one table. The two need not carry the same number:
// decodeTag1020 is paired with writeTag1020 and also with writeTag1060.
template <typename R>
Transcode via(bool (CameraCalibDecoder::*decode)(R&), bool (C_CameraCalibEncoder::*encode)(const R&)) {
    return [=](CameraCalibDecoder& d, C_CameraCalibEncoder& e) {
        // A fresh zeroed record for each call, so nothing carries over between cases. The && means
        // that the encoder is not touched when the decode fails.
        R r{};
        return (d.*decode)(r) && (e.*encode)(r);
    };
}

// Tag 0x1041 shares the element list payload with 0x1040, but decodeTag1040 refuses its id. This
// stand-alone transcode therefore checks the id itself and runs the free reader function on the
// payload.
Transcode elementsB() {
    return [](CameraCalibDecoder& d, C_CameraCalibEncoder& e) {
        if (d.tagId() != calibTag::elementsB) return false;
        CalibElementList list{};
        // Reads through a local copy of the reader, so the decoder's own position in the payload
        // does not advance.
        BitReader r = d.tagReader();
        return readCalibElementList(r, list) && e.writeTag1041(list);
    };
}

// A 0x1020 payload with the three optional parts present: flags 0xE0 is 0x80 for points, 0x40 for
// k and 0x20 for the extra byte. The points are (100, 200), (101, 201) and (102, 202), x before y,
// which makes a swap or an index slip visible. In total 2 + 4 + 12 + 1 + 8 + 1 = 28 bytes.
Bytes dataPointsAll() {
    auto b = build().u8(7).u8(0xE0).u16(3).u16(0xBEEF);
    for (std::uint32_t i = 0; i < 3; ++i) b.u16(100 + i).u16(200 + i);
    b.u8(2).u32(0x01020304).u32(0xFFFFFFFF).u8(0x5A);
    return b;
}

// Both counts at their limits, 128 points and 16 k values, without the extra byte: 2 + 4 + 512 + 1
// + 64 = 583 bytes. y runs down from 0xFFFF while x runs up from 0, so the two columns differ in
// each point.
Bytes dataPointsLargest() {
    auto b = build().u8(0).u8(0xC0).u16(128).u16(1);
    for (std::uint32_t i = 0; i < 128; ++i) b.u16(i).u16(0xFFFF - i);
    b.u8(16);
    for (std::uint32_t i = 0; i < 16; ++i) b.u32(0x10000000u + i);
    return b;
}

// One element of each kind. An element is a kind byte, a size byte and that many bytes of u32
// words: x and y pairs, then a value where the kind has one. Kinds 1 to 3 have two pairs and a
// value (16 + 4 = 20), kind 4 has three pairs and no value (24), and kind 5 has three pairs and a
// value (28).
Bytes allElements() {
    return build()
        .u8(5)
        .u8(1).u8(20).u32(1).u32(2).u32(3).u32(4).u32(0x11)
        .u8(2).u8(20).u32(5).u32(6).u32(7).u32(8).u32(0x22)
        .u8(3).u8(20).u32(9).u32(10).u32(11).u32(12).u32(0xFFFFFFFF)
        .u8(4).u8(24).u32(13).u32(14).u32(15).u32(16).u32(17).u32(18)
        .u8(5).u8(28).u32(19).u32(20).u32(21).u32(22).u32(23).u32(24).u32(0x80000000);
}

// Three blocks, each a key, a length and that many bytes. The middle one is empty on purpose: it
// must survive the round trip although it has no bytes to store.
Bytes keyedBlocks() { return build().u8(3).u8(0x10).u8(3).bytes({1, 2, 3}).u8(0x20).u8(0).u8(0x30).u8(1).u8(0xFF); }

// One payload form. The id goes into the tag header and also selects the reader in the
// short-payload test; transcode reads the payload from a decoder and writes it through an encoder.
struct FormCase {
    const char* name;
    std::uint16_t id;
    Bytes payload;
    Transcode transcode;
};

// The table shared by the round-trip, no-room and short-payload tests. A new form added here runs
// through the three of them, and if its id is new it also needs a case in the short-payload
// switch. The 0x1000 entry has to stay first, because ReadValuesLandInTheirFields takes its
// payload by index 0.
std::vector<FormCase> formCases() {
    using D = CameraCalibDecoder;
    using E = C_CameraCalibEncoder;
    return {
        {"1000", 0x1000, build().u8(1).i32(-5).u8(2).i32(7).u8(3).i32(INT32_MAX), via(&D::decodeTag1000, &E::writeTag1000)},
        {"1001 system 0", 0x1001, build().u8(9).u8(0), via(&D::decodeTag1001, &E::writeTag1001)},
        {"1001 system 1", 0x1001, build().u8(9).u8(1).u32(1).u32(2).u32(0xFFFFFFFF), via(&D::decodeTag1001, &E::writeTag1001)},
        {"1001 system 2", 0x1001, build().u8(0).u8(2).u64(0x0102030405060708ull).u64(~0ull).u32(3), via(&D::decodeTag1001, &E::writeTag1001)},
        {"1002 model 0", 0x1002, build().u8(0).u8(4).u32(0xCAFE), via(&D::decodeTag1002, &E::writeTag1002)},
        {"1002 model 1", 0x1002, build().u8(1).u8(4).u32(5).u8(6).i32(-7).u8(8).i32(-9), via(&D::decodeTag1002, &E::writeTag1002)},
        {"1020 everything", 0x1020, dataPointsAll(), via(&D::decodeTag1020, &E::writeTag1020)},
        {"1020 largest", 0x1020, dataPointsLargest(), via(&D::decodeTag1020, &E::writeTag1020)},
        {"1020 nothing", 0x1020, build().u8(3).u8(0), via(&D::decodeTag1020, &E::writeTag1020)},
        {"1060 k only", 0x1060, build().u8(3).u8(0x40).u8(1).u32(9), via(&D::decodeTag1020, &E::writeTag1060)},
        {"1060 extra only", 0x1060, build().u8(3).u8(0x20).u8(0x77), via(&D::decodeTag1020, &E::writeTag1060)},
        {"1060 no points", 0x1060, build().u8(3).u8(0x80).u16(0).u16(0), via(&D::decodeTag1020, &E::writeTag1060)},
        {"1021", 0x1021, build().u8(1).u32(0x80000000).u32(2), via(&D::decodeTag1021, &E::writeTag1021)},
        {"1061", 0x1061, build().u8(2).u32(3).u32(4), via(&D::decodeTag1021, &E::writeTag1061)},
        {"1022", 0x1022, build().u8(5).i32(-1), via(&D::decodeTag1022, &E::writeTag1022)},
        {"1062", 0x1062, build().u8(6).i32(INT32_MIN), via(&D::decodeTag1022, &E::writeTag1062)},
        {"1023", 0x1023, build().u8(7).i32(-2).i32(3), via(&D::decodeTag1023, &E::writeTag1023)},
        {"1063", 0x1063, build().u8(8).i32(4).i32(-5), via(&D::decodeTag1063, &E::writeTag1063)},
        {"1040 every kind", 0x1040, allElements(), via(&D::decodeTag1040, &E::writeTag1040)},
        {"1040 empty", 0x1040, build().u8(0), via(&D::decodeTag1040, &E::writeTag1040)},
        {"1041 every kind", 0x1041, allElements(), elementsB()},
        {"1044", 0x1044, build().bytes({1, 2, 3, 4, 5, 0xFF}), via(&D::decodeTag1044, &E::writeTag1044)},
        {"1045 neither", 0x1045, build().u8(0x00), via(&D::decodeTag1045, &E::writeTag1045)},
        {"1045 a", 0x1045, build().u8(0x80).i32(-3), via(&D::decodeTag1045, &E::writeTag1045)},
        {"1045 b", 0x1045, build().u8(0x40).i32(4).i32(-5), via(&D::decodeTag1045, &E::writeTag1045)},
        {"1045 both", 0x1045, build().u8(0xC0).i32(1).i32(2).i32(3), via(&D::decodeTag1045, &E::writeTag1045)},
        {"1064", 0x1064, build().i32(-1).i32(1), via(&D::decodeTag1064, &E::writeTag1064)},
        {"1065", 0x1065, build().i32(0x12345678).i32(-0x12345678), via(&D::decodeTag1065, &E::writeTag1065)},
        {"1100", 0x1100, keyedBlocks(), via(&D::decodeTag1100, &E::writeTag1100)},
        {"1100 empty", 0x1100, build().u8(0), via(&D::decodeTag1100, &E::writeTag1100)},
    };
}

TEST(CalibPayloads, EveryFormReadsAndWritesBackTheSameBytes) {
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.name);
        OnTag on(c.id, c.payload);
        ASSERT_TRUE(on.ok);
        ASSERT_TRUE(on.decoder.hasTag());
        // Eight spare bytes let an encoder that writes too much finish, so the mistake shows up as
        // a difference in the comparison and not as a failed write.
        Bytes out(on.blob.size() + 8, 0xEE);
        C_CameraCalibEncoder e(BitWriter(out.data(), static_cast<std::uint32_t>(out.size())));
        // The flag arguments come in the order A, D, B, C, so these set A (0x80) and C (0x20),
        // which gives the 0xA0 that blobWith puts in the header.
        ASSERT_TRUE(e.writeHeader(0x11, 0x22, true, false, false, true));
        ASSERT_TRUE(c.transcode(on.decoder, e));
        ASSERT_TRUE(e.writeEndTag());
        // Cutting the buffer at the writer's position makes the comparison cover the length as
        // well as the contents.
        out.resize(e.writer().bytePosition());
        EXPECT_EQ(out, on.blob);
    }
}

// A writer with one byte too few for the tag fails and stays where it was.
TEST(CalibPayloads, EveryTagWriterFailsWholeWhenTheTagDoesNotFit) {
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.name);
        OnTag on(c.id, c.payload);
        ASSERT_TRUE(on.ok);
        // Room for the blob header, the tag header and the payload less one byte. The 0x1000 form
        // has 15 payload bytes, so the buffer has 22 where 23 are needed.
        Bytes out(4 + 4 + c.payload.size() - 1, 0xEE);
        C_CameraCalibEncoder e(BitWriter(out.data(), static_cast<std::uint32_t>(out.size())));
        ASSERT_TRUE(e.writeHeader(0, 0, false, false, false, false));
        // The round-trip test shows that these payloads decode, so the false here comes from the
        // encoder.
        EXPECT_FALSE(c.transcode(on.decoder, e));
        EXPECT_EQ(e.writer().bytePosition(), 4u);
        // These four bytes are where the id and length would go. Finding them untouched shows that
        // a tag header is not left behind for a payload that fails. Even a 1-byte payload gives a
        // buffer of 8 bytes, so the range exists.
        EXPECT_EQ(Bytes(out.begin() + 4, out.begin() + 8), Bytes(4, 0xEE)) << "no tag header written";
    }
}

// Every payload cut by its last byte is refused; the record keeps what it
// held and the payload reader is not moved.
TEST(CalibPayloads, EveryReaderRefusesAShortPayloadAndChangesNothing) {
    for (const FormCase& c : formCases()) {
        // The 1-byte payloads, such as the empty 0x1040 list, would have nothing left after the
        // cut, so the test starts at two bytes.
        if (c.payload.size() < 2) continue;
        SCOPED_TRACE(c.name);
        Bytes cut(c.payload.begin(), c.payload.end() - 1);
        const auto n = static_cast<std::uint32_t>(cut.size());
        // Set by whichever check runs. An id with no case in the switch leaves it false and fails
        // the test, so a new form cannot go unchecked unnoticed.
        bool any = false;
        // Runs a free reader function on the cut bytes, without a decoder, so that the position of
        // the reader it was given can be inspected afterwards.
        auto refuses = [&](auto read, auto& record) {
            // A fill of 0xAB in place of zeros makes a reader that clears the record before it
            // fails as visible as one that stores half of its fields. This is for plain records;
            // one that owns memory must not have its pointers overwritten like this.
            std::memset(static_cast<void*>(&record), 0xAB, sizeof record);
            Bytes before(reinterpret_cast<std::uint8_t*>(&record), reinterpret_cast<std::uint8_t*>(&record) + sizeof record);
            BitReader r(cut.data(), n);
            EXPECT_FALSE(read(r, record));
            EXPECT_EQ(r.bitPosition(), 0u);
            EXPECT_EQ(0, std::memcmp(before.data(), &record, sizeof record));
            any = true;
        };
        // Selects by id the reader function and record type that belong to the form; ids that
        // share a payload layout share a case.
        switch (c.id) {
            case 0x1000: { CalibKeyedTriple t; refuses(readCalibKeyedTriple, t); break; }
            case 0x1001: { CalibCoordinateSystem t; refuses(readCalibCoordinateSystem, t); break; }
            case 0x1002: { CalibSurroundingModel t; refuses(readCalibSurroundingModel, t); break; }
            case 0x1020:
            case 0x1060: { CalibDataPoints t; refuses(readCalibDataPoints, t); break; }
            case 0x1021:
            case 0x1061: { CalibKeyedU32Pair t; refuses(readCalibKeyedU32Pair, t); break; }
            case 0x1022:
            case 0x1062: { CalibKeyedValue t; refuses(readCalibKeyedValue, t); break; }
            case 0x1023:
            case 0x1063: { CalibKeyedI32Pair t; refuses(readCalibKeyedI32Pair, t); break; }
            case 0x1040:
            case 0x1041: { CalibElementList t; refuses(readCalibElementList, t); break; }
            case 0x1044: { CalibSixBytes t; refuses(readCalibSixBytes, t); break; }
            case 0x1045: { CalibGuardedValues t; refuses(readCalibGuardedValues, t); break; }
            case 0x1064:
            case 0x1065: { CalibValuePair t; refuses(readCalibValuePair, t); break; }
            // This record owns its blocks, so it cannot go through the byte fill in refuses. It
            // gets a real entry instead, and that entry must survive the failed read. The cut
            // takes the single byte of the third block of keyedBlocks(), so two blocks parse well
            // before the failure and must still not reach the record.
            case 0x1100: {
                CalibKeyedBlocks held;
                const std::uint8_t old[] = {9, 9};
                ASSERT_TRUE(held.setEntry(0, 0x42, old, 2));
                held.count = 1;
                BitReader r(cut.data(), n);
                EXPECT_FALSE(readCalibKeyedBlocks(r, held));
                EXPECT_EQ(r.bitPosition(), 0u);
                // An assert, because the lines below look into the first entry and its bytes.
                ASSERT_EQ(held.count, 1);
                EXPECT_EQ(held.entries[0].key, 0x42);
                EXPECT_EQ(Bytes(held.entries[0].bytes, held.entries[0].bytes + 2), Bytes({9, 9}));
                any = true;
                break;
            }
        }
        EXPECT_TRUE(any);
    }
}

// Checks values field by field, which the round trip cannot do: a reader and a writer that swap
// the same two fields would still give back the same bytes. Several blocks read twice into one
// record to show that the second read replaces the whole of the first.
TEST(CalibPayloads, ReadValuesLandInTheirFields) {
    {
        OnTag on(0x1000, formCases()[0].payload);
        CalibKeyedTriple t{};
        ASSERT_TRUE(on.decoder.decodeTag1000(t));
        EXPECT_EQ(t.keyA, 1);
        EXPECT_EQ(t.valueA, -5);
        EXPECT_EQ(t.keyB, 2);
        EXPECT_EQ(t.valueB, 7);
        EXPECT_EQ(t.keyC, 3);
        EXPECT_EQ(t.valueC, INT32_MAX);
    }
    {
        OnTag on(0x1001, build().u8(0).u8(2).u64(0x0102030405060708ull).u64(~0ull).u32(3));
        CalibCoordinateSystem t{};
        ASSERT_TRUE(on.decoder.decodeTag1001(t));
        EXPECT_EQ(t.system, 2);
        EXPECT_EQ(t.a, 0x0102030405060708ull);
        EXPECT_EQ(t.b, ~0ull);
        EXPECT_EQ(t.c, 3u);
        // Read into the same t that still holds a system 2 result. The nonzero a from that read
        // must become 0, because system 1 has no such field in its payload.
        OnTag one(0x1001, build().u8(9).u8(1).u32(1).u32(2).u32(0xFFFFFFFF));
        ASSERT_TRUE(one.decoder.decodeTag1001(t));
        EXPECT_EQ(t.lead, 9);
        EXPECT_EQ(t.x, 1u);
        EXPECT_EQ(t.y, 2u);
        EXPECT_EQ(t.z, 0xFFFFFFFFu);
        EXPECT_EQ(t.a, 0u) << "fields outside the payload are 0";
    }
    {
        OnTag on(0x1002, build().u8(1).u8(4).u32(5).u8(6).i32(-7).u8(8).i32(-9));
        CalibSurroundingModel t{};
        ASSERT_TRUE(on.decoder.decodeTag1002(t));
        EXPECT_EQ(t.m1, 4);
        EXPECT_EQ(t.m4, 5u);
        EXPECT_EQ(t.m8, 6);
        EXPECT_EQ(t.m12, -7);
        EXPECT_EQ(t.m9, 8);
        EXPECT_EQ(t.m16, -9);
        // Model 0 has a shorter payload than model 1. The earlier read left m8 at 6 and m9 at 8,
        // and both must go back to 0.
        OnTag zero(0x1002, build().u8(0).u8(4).u32(0xCAFE));
        ASSERT_TRUE(zero.decoder.decodeTag1002(t));
        EXPECT_EQ(t.m4, 0xCAFEu);
        EXPECT_EQ(t.m8, 0);
        EXPECT_EQ(t.m9, 0);
    }
    {
        OnTag on(0x1020, dataPointsAll());
        CalibDataPoints t{};
        ASSERT_TRUE(on.decoder.decodeTag1020(t));
        EXPECT_EQ(t.lead, 7);
        EXPECT_TRUE(t.hasPoints && t.hasK && t.hasExtra);
        EXPECT_EQ(t.count, 3);
        EXPECT_EQ(t.word, 0xBEEF);
        EXPECT_EQ(t.x[2], 102);
        EXPECT_EQ(t.y[2], 202);
        EXPECT_EQ(t.kCount, 2);
        EXPECT_EQ(t.k[0], 0x01020304u);
        EXPECT_EQ(t.k[1], 0xFFFFFFFFu);
        EXPECT_EQ(t.extra, 0x5A);
        // The record comes from a read with three parts present, so the false flags checked below
        // show that the reader clears them and does not merely set those it finds.
        OnTag kOnly(0x1060, build().u8(3).u8(0x40).u8(1).u32(9));
        ASSERT_TRUE(kOnly.decoder.decodeTag1020(t));
        EXPECT_FALSE(t.hasPoints);
        EXPECT_TRUE(t.hasK);
        EXPECT_FALSE(t.hasExtra);
        EXPECT_EQ(t.k[0], 9u);
    }
    {
        CalibKeyedU32Pair p{};
        // decodeTag1021 also accepts tag 0x1061, and decodeTag1022 likewise accepts 0x1062; the
        // two ids of such a pair have the same layout.
        OnTag on(0x1061, build().u8(2).u32(3).u32(4));
        ASSERT_TRUE(on.decoder.decodeTag1021(p));
        EXPECT_EQ(p.key, 2);
        EXPECT_EQ(p.valueA, 3u);
        EXPECT_EQ(p.valueB, 4u);
        CalibKeyedValue v{};
        OnTag on2(0x1062, build().u8(6).i32(INT32_MIN));
        ASSERT_TRUE(on2.decoder.decodeTag1022(v));
        EXPECT_EQ(v.key, 6);
        EXPECT_EQ(v.value, INT32_MIN);
        CalibKeyedI32Pair q{};
        OnTag on3(0x1063, build().u8(8).i32(4).i32(-5));
        ASSERT_TRUE(on3.decoder.decodeTag1063(q));
        EXPECT_EQ(q.key, 8);
        EXPECT_EQ(q.valueA, 4);
        EXPECT_EQ(q.valueB, -5);
        CalibValuePair w{};
        OnTag on4(0x1065, build().i32(0x12345678).i32(-0x12345678));
        ASSERT_TRUE(on4.decoder.decodeTag1065(w));
        EXPECT_EQ(w.valueA, 0x12345678);
        EXPECT_EQ(w.valueB, -0x12345678);
    }
    {
        OnTag on(0x1040, allElements());
        CalibElementList t{};
        ASSERT_TRUE(on.decoder.decodeTag1040(t));
        ASSERT_EQ(t.count, 5);
        EXPECT_EQ(t.elements[0].kind, 1);
        // The words are stored pair by pair, x before y: from 1, 2, 3, 4 the second pair is x[1] =
        // 3 and y[1] = 4.
        EXPECT_EQ(t.elements[0].x[1], 3u);
        EXPECT_EQ(t.elements[0].y[1], 4u);
        EXPECT_EQ(t.elements[0].value, 0x11);
        // The word 0xFFFFFFFF is taken as a signed value, hence -1.
        EXPECT_EQ(t.elements[2].value, -1);
        EXPECT_EQ(t.elements[3].kind, 4);
        EXPECT_EQ(t.elements[3].x[2], 17u);
        EXPECT_EQ(t.elements[3].y[2], 18u);
        // The last two words of this element, 17 and 18, are its third pair, so value cannot come
        // from the payload and the reader supplies this constant.
        EXPECT_EQ(t.elements[3].value, 0x40000000) << "a kind-4 element carries no value of its own";
        EXPECT_EQ(t.elements[4].y[2], 24u);
        EXPECT_EQ(t.elements[4].value, INT32_MIN);
    }
    {
        // Flag 0x40 announces only the second group, so the two words go to bFirst and bSecond,
        // and a is left at 0.
        OnTag on(0x1045, build().u8(0x40).i32(4).i32(-5));
        CalibGuardedValues t{};
        ASSERT_TRUE(on.decoder.decodeTag1045(t));
        EXPECT_FALSE(t.hasA);
        EXPECT_TRUE(t.hasB);
        EXPECT_EQ(t.a, 0);
        EXPECT_EQ(t.bFirst, 4);
        EXPECT_EQ(t.bSecond, -5);
    }
    {
        OnTag on(0x1100, keyedBlocks());
        CalibKeyedBlocks t;
        ASSERT_TRUE(on.decoder.decodeTag1100(t));
        ASSERT_EQ(t.count, 3);
        EXPECT_EQ(t.entries[0].key, 0x10);
        EXPECT_EQ(Bytes(t.entries[0].bytes, t.entries[0].bytes + t.entries[0].n), Bytes({1, 2, 3}));
        EXPECT_EQ(t.entries[1].n, 0);
        // An empty block has a null pointer, so code that walks the entries must look at n before
        // it touches bytes.
        EXPECT_EQ(t.entries[1].bytes, nullptr);
        EXPECT_EQ(t.entries[2].key, 0x30);
        EXPECT_EQ(t.entries[2].bytes[0], 0xFF);
    }
}

// The announced count and the number of elements present are separate arguments, so a payload can
// promise more than it holds. Each element is kind 1 with size 20 and takes 22 bytes with its two
// leading bytes.
Bytes elements(std::uint32_t count, std::uint32_t written) {
    auto b = build().u8(count);
    for (std::uint32_t i = 0; i < written; ++i) b.u8(1).u8(20).u32(i).u32(i).u32(i).u32(i).u32(i);
    return b;
}

// A payload with points and k values but no extra byte. Each point is written as a single u32, so
// its upper half is x and its lower half y: point 5 is x = 0, y = 5.
Bytes dataPoints(std::uint32_t count, std::uint32_t kCount) {
    auto b = build().u8(0).u8(0xC0).u16(count).u16(0);
    for (std::uint32_t i = 0; i < count; ++i) b.u32(i);
    b.u8(kCount);
    for (std::uint32_t i = 0; i < kCount; ++i) b.u32(i);
    return b;
}

// One payload with the expected result of the read and the exact log text, where an empty string
// stands for no output. The read function calls the decoder method that matches the id.
struct LimitCase {
    const char* name;
    std::uint16_t id;
    Bytes payload;
    bool reads;
    std::string log;
    std::function<bool(CameraCalibDecoder&)> read;
    std::uint32_t count = 0;  // entries kept, when the read succeeds
};

TEST(CalibPayloads, LimitsAndTheirLogTexts) {
    // For reads that succeed: besides the result it checks that 16 elements are kept, also when 17
    // or 255 were announced.
    auto list = [](CameraCalibDecoder& d) {
        CalibElementList t{};
        return d.decodeTag1040(t) && t.count == 16;
    };
    auto points = [](CameraCalibDecoder& d) {
        CalibDataPoints t{};
        return d.decodeTag1020(t);
    };
    auto system = [](CameraCalibDecoder& d) {
        CalibCoordinateSystem t{};
        return d.decodeTag1001(t);
    };
    auto model = [](CameraCalibDecoder& d) {
        CalibSurroundingModel t{};
        return d.decodeTag1002(t);
    };
    // The same decode without the count check, for payloads that must be refused, so a false can
    // only mean that the reader itself said no.
    auto element = [](CameraCalibDecoder& d) {
        CalibElementList t{};
        return d.decodeTag1040(t);
    };
    // Too many elements is a warning and the first 16 are kept, while too many points or k values
    // is an error. 255 announced elements read well with 16 present, so those beyond the limit
    // need not exist; 17 announced with 15 present fails silently. An element's size must equal
    // the size of its kind even when the bytes are there. The 65535-point payload has no points at
    // all, which shows that the limit is tested before the length.
    const LimitCase cases[] = {
        {"17 elements keep 16", 0x1040, elements(17, 17), true,
         "Warning: Number of elements 17 exceeds max number 16 -> skip elements\n", list},
        {"255 elements, 16 present", 0x1040, elements(255, 16), true,
         "Warning: Number of elements 255 exceeds max number 16 -> skip elements\n", list},
        {"16 elements", 0x1040, elements(16, 16), true, "", list},
        {"17 announced, 15 present", 0x1040, elements(17, 15), false, "", element},
        {"kind 4 declared 28", 0x1040, build().u8(1).u8(4).u8(28).bytes(Bytes(28)), false, "", element},
        {"kind 1 declared 24", 0x1040, build().u8(1).u8(1).u8(24).bytes(Bytes(24)), false, "", element},
        {"kind 0", 0x1040, build().u8(1).u8(0).u8(20).bytes(Bytes(20)), false, "", element},
        {"kind 6", 0x1040, build().u8(1).u8(6).u8(28).bytes(Bytes(28)), false, "", element},
        {"128 data points", 0x1020, dataPoints(128, 16), true, "", points},
        {"129 data points", 0x1020, dataPoints(129, 0), false, "Too many data points 129 > 128\n", points},
        {"65535 data points", 0x1060, build().u8(0).u8(0x80).u16(0xFFFF).u16(0), false,
         "Too many data points 65535 > 128\n", points},
        {"17 k parameters", 0x1020, dataPoints(1, 17), false, "Too many k parameter 17 > 16\n", points},
        {"coordinate system 3", 0x1001, build().u8(0).u8(3).bytes(Bytes(12)), false, "Unknown coordinate system 3\n", system},
        {"coordinate system 255", 0x1001, build().u8(0).u8(255), false, "Unknown coordinate system 255\n", system},
        {"surrounding model 2", 0x1002, build().u8(2).bytes(Bytes(16)), false, "Unsupported surrounding model 2\n", model},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        OnTag on(c.id, c.payload);
        ASSERT_TRUE(on.ok);
        traceLogTest::reset();
        // Capturing starts after OnTag has read the header, so the compared text comes from the
        // payload read alone.
        traceLogTest::capture();
        EXPECT_EQ(c.read(on.decoder), c.reads);
        EXPECT_EQ(traceLogTest::captured(), c.log);
        traceLogTest::reset();
    }
}

// Twelve entries of 4 bytes each, of which ten are kept without an error. The last two remain in
// the payload: 2 * 4 = 8 bytes left.
TEST(CalibPayloads, KeyedBlocksKeepTenEntriesAndLeaveTheRestUnread) {
    auto b = build().u8(12);
    for (std::uint32_t i = 0; i < 12; ++i) b.u8(i).u8(2).u8(i).u8(0xF0 + i);
    OnTag on(0x1100, b);
    CalibKeyedBlocks t;
    ASSERT_TRUE(on.decoder.decodeTag1100(t));
    ASSERT_EQ(t.count, 10);
    EXPECT_EQ(t.entries[9].key, 9);
    EXPECT_EQ(t.entries[9].bytes[1], 0xF9);
    EXPECT_EQ(on.decoder.tagReader().bytesLeft(), 8u) << "entries 10 and 11 stay unread";
}

TEST(CalibPayloads, ReadingKeyedBlocksAgainReplacesTheBlocks) {
    OnTag first(0x1100, keyedBlocks());
    OnTag second(0x1100, build().u8(1).u8(0x77).u8(1).u8(0x66));
    // Counting begins after both blobs have been built and ends after the scope below closes, so
    // that the destructor of t is included.
    trackedAllocHook::reset();
    {
        CalibKeyedBlocks t;
        ASSERT_TRUE(first.decoder.decodeTag1100(t));
        ASSERT_TRUE(second.decoder.decodeTag1100(t));
        ASSERT_EQ(t.count, 1);
        EXPECT_EQ(t.entries[0].key, 0x77);
        EXPECT_EQ(t.entries[1].bytes, nullptr);
    }
    const trackedAllocHook::Counts counts = trackedAllocHook::counts();
    // The first read allocates for its two blocks that have bytes, the second for its one; the
    // empty block needs no memory. Equal frees show that the replaced blocks were released as well
    // as the last one.
    EXPECT_EQ(counts.allocations, 3u);
    EXPECT_EQ(counts.frees, 3u);
}

TEST(CalibPayloads, KeyedBlocksReadUnderMemoryFailures) {
    auto b = build().u8(4);
    for (std::uint32_t i = 0; i < 4; ++i) b.u8(i).u8(3).bytes({1, 2, 3});
    // Built outside the lambda, so its own allocations do not take part in the failures being
    // tried.
    const Bytes payload = b;
    // The lambda can be run again from the start: it builds its record and reader anew, reports
    // false when an allocation has failed, and true when the four blocks were read.
    EXPECT_TRUE(oom::sweep([&] {
        CalibKeyedBlocks held;
        const std::uint8_t old[] = {5};
        // This allocation can fail as well, before there is anything to check.
        if (!held.setEntry(0, 0x42, old, 1)) return false;
        held.count = 1;
        BitReader r(payload.data(), static_cast<std::uint32_t>(payload.size()));
        // The old entry must outlive a failure at whichever block it happens, so the new blocks
        // may replace it only after the last one has been stored.
        if (!readCalibKeyedBlocks(r, held)) {
            EXPECT_EQ(held.count, 1);
            EXPECT_EQ(held.entries[0].key, 0x42);
            EXPECT_EQ(r.bitPosition(), 0u);
            return false;
        }
        return held.count == 4 && held.entries[3].bytes[2] == 3;
    }));
}

// A record the format cannot hold, built and written by the lambda, with the log text the refusal
// must give.
struct WriteLimitCase {
    const char* name;
    std::function<bool(BitWriter&)> write;
    std::string log;
};

TEST(CalibPayloads, WritersRefuseRecordsOutsideTheFormat) {
    // The texts are compared exactly, and the writer's line for too many k values differs from the
    // reader's ("paramters" against "parameter"), so the expected string cannot be shared with the
    // table of read limits. The eleven empty keyed blocks would take 1 + 11 * 2 = 23 bytes and fit
    // the 64-byte buffer, so it is their count that is refused.
    const WriteLimitCase cases[] = {
        {"129 data points",
         [](BitWriter& w) {
             CalibDataPoints t{};
             t.hasPoints = true;
             t.count = 129;
             return writeCalibDataPoints(w, t);
         },
         "Too many data points 129 > 128\n"},
        {"17 k parameters",
         [](BitWriter& w) {
             CalibDataPoints t{};
             t.hasK = true;
             t.kCount = 17;
             return writeCalibDataPoints(w, t);
         },
         "Too many k paramters 17 > 16\n"},
        {"coordinate system 3",
         [](BitWriter& w) {
             CalibCoordinateSystem t{};
             t.system = 3;
             return writeCalibCoordinateSystem(w, t);
         },
         "Unknown coordinate system 3\n"},
        {"surrounding model 2",
         [](BitWriter& w) {
             CalibSurroundingModel t{};
             t.model = 2;
             return writeCalibSurroundingModel(w, t);
         },
         "Unsupported surrounding model 2\n"},
        {"17 elements",
         [](BitWriter& w) {
             CalibElementList t{};
             // Gives the elements a valid kind, so that the count is what is wrong with the
             // record.
             for (CalibElement& e : t.elements) e.kind = 1;
             t.count = 17;
             return writeCalibElementList(w, t);
         },
         ""},
        {"element kind 0",
         [](BitWriter& w) {
             CalibElementList t{};
             t.count = 1;
             return writeCalibElementList(w, t);
         },
         ""},
        {"11 keyed blocks",
         [](BitWriter& w) {
             CalibKeyedBlocks t;
             t.count = 11;
             return writeCalibKeyedBlocks(w, t);
         },
         ""},
        {"keyed block without its bytes",
         [](BitWriter& w) {
             CalibKeyedBlocks t;
             t.count = 1;
             // Claims three bytes while the pointer is still null; the writer has to notice this
             // before it copies.
             t.entries[0].n = 3;
             return writeCalibKeyedBlocks(w, t);
         },
         ""},
    };
    for (const WriteLimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out(64, 0);
        BitWriter w(out.data(), static_cast<std::uint32_t>(out.size()));
        traceLogTest::reset();
        traceLogTest::capture();
        EXPECT_FALSE(c.write(w));
        EXPECT_EQ(traceLogTest::captured(), c.log);
        traceLogTest::reset();
        // A refusal must not leave the start of a payload in the output, so the position is
        // compared in bits.
        EXPECT_EQ(w.bitPosition(), 0u);
    }
}

// The writer derives the size byte from the kind, as CalibElement has no size to fill in here. The
// size leaves out the kind and size bytes themselves: a kind 5 element has size 28 and moves the
// writer by 30, which the 40-byte buffer can hold.
TEST(CalibPayloads, ElementWriterGivesEachKindItsSize) {
    const struct {
        std::uint8_t kind;
        std::uint8_t size;
    } kinds[] = {{1, 20}, {2, 20}, {3, 20}, {4, 24}, {5, 28}};
    for (const auto& k : kinds) {
        CalibElement e{};
        e.kind = k.kind;
        e.value = 0x01020304;
        Bytes out(40, 0);
        BitWriter w(out.data(), static_cast<std::uint32_t>(out.size()));
        ASSERT_TRUE(writeCalibElement(w, e));
        EXPECT_EQ(w.bytePosition(), 2u + k.size);
        EXPECT_EQ(out[1], k.size);
    }
}

}  // namespace
