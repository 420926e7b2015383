// Scene and detector setting tags: bytes -> record -> bytes through the
// decoder's readers and the encoder's writers, the default scene records,
// the single-precision scales, the camera block sizes, the limits of every
// list and the forms the writers normalise.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/foundation/trace_log_testing.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_encoder.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "common/share/vcd/config/config_tag_codecs.h"
#include "common/share/vcd/metadata/huffman/huffman_code.h"
#include "common/share/vcd/metadata/object_encoder.h"
#include "support/config_blob_builder.h"
#include "support/config_tag_testing.h"

namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;
using configtest::OneTag;
using configtest::TagCase;
using configtest::expectTagRoundTrip;
using configtest::expectWritersFailWhenShort;

// Big-endian payload bytes, field by field.
class P {
public:
    // Keeps the low eight bits, which lets u16 pass v >> 8 and then v without masking.
    P& u8(std::uint32_t v) {
        b_.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    P& u16(std::uint32_t v) { return u8(v >> 8).u8(v); }
    P& u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    P& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    P& fill(std::uint32_t n, std::uint8_t v) {
        b_.insert(b_.end(), n, v);
        return *this;
    }
    P& bytes(const Bytes& more) {
        b_.insert(b_.end(), more.begin(), more.end());
        return *this;
    }
    // Lets a finished chain stand wherever Bytes are expected, such as the payload of a TagCase.
    operator Bytes() const { return b_; }
    // For places where the conversion is not tried: the comparison of vectors in EXPECT_EQ is a
    // template and would not accept a P.
    Bytes take() const { return b_; }

private:
    Bytes b_;
};

// The tag re-encoded through its typed reader and writer, or empty.
Bytes transcode(std::uint16_t id, const Bytes& payload) {
    // An empty result stands for a tag that did not open, was refused or was not written. Callers
    // compare with expected bytes or check for empty, so such a failure shows there.
    OneTag t(id, payload);
    if (!t.opened()) return {};
    // The output can be longer than the input, as when missing camera pairs are added or a
    // histogram is coded anew, hence the extra room.
    Bytes out(payload.size() + 600, 0xEE);
    C_KIVConfigEncoder e(BitWriter(out.data(), static_cast<std::uint32_t>(out.size())));
    if (!e.begin(1) || transcodeKIVConfigTag(t.decoder(), e) != KIVConfigTranscode::Written) return {};
    const BitWriter w = e.getWriter();
    // Drops eight bytes in front of the payload: four written by begin and four for the head of
    // the tag.
    return Bytes(out.begin() + 8, out.begin() + w.byteLength());
}

// The default scene records of the version nodes: first-form tag 0 with a
// 33 x 26, a 20 x 16 and a 20 x 13 mask.
Bytes defaultScene(std::uint16_t height, std::uint32_t angleA, std::uint8_t columns, std::uint8_t rows,
                   std::uint8_t grid, std::uint32_t fullBytes, std::uint8_t last) {
    // The fixed part is 28 bytes: four 16-bit and five 32-bit fields. The two inverse scales are
    // the last of them, at offsets 20 and 24, and the mask follows.
    P p;
    p.u16(176).u16(height).u16(0).u16(50000).u32(angleA).u32(0).u32(0x00640000).u32(0x03E80000).u32(0x03E80000);
    p.u8(columns).u8(rows).fill(4, grid).fill(fullBytes, 0xFF);
    // 0 means that the grid fills its last byte, so there is no partial byte to add.
    if (last != 0) p.u8(last);
    return p;
}
// Written out because its four grid bytes differ, while defaultScene repeats one value. 33 x 26 =
// 858 blocks are 107 full bytes and two more bits, 0xC0.
const Bytes D15 = P().u16(176).u16(144).u16(0).u16(50000).u32(0x3FFFFFC0).u32(0).u32(0x00640000).u32(0x03E80000)
                      .u32(0x03E80000).u8(0x21).u8(0x1A).u8(5).u8(5).u8(5).u8(6).fill(107, 0xFF).u8(0xC0);
// 20 x 16 = 320 blocks fill exactly 40 bytes.
const Bytes D16 = defaultScene(144, 0x40000000, 20, 16, 8, 40, 0);
// 20 x 13 = 260 blocks are 32 full bytes and four more bits, 0xF0.
const Bytes D17 = defaultScene(120, 0x40000000, 20, 13, 8, 32, 0xF0);

// Tag 36: the fixed fields, the mask when flagged, then a camera block.
Bytes cameraBlock(std::uint16_t blockSize, std::uint8_t cameraFlags, bool pairA, bool pairB) {
    // The size is written as given and counts its own two bytes: 23 for the fixed part, 16 more
    // for the extension and 8 for each pair. The caller has to match it to the flags and pairs, or
    // mismatch it on purpose.
    P p;
    p.u16(blockSize).i32(-0x40000000).i32(0x1234).u32(0x00640000).u32(2952790).u32(2415919).u8(cameraFlags);
    if ((cameraFlags & 0x80) != 0) p.u32(0xAABBCCDD).i32(-1).i32(2).i32(-3);
    if (pairA) p.i32(10).i32(-20);
    if (pairB) p.i32(30).i32(-40);
    return p;
}
// Nine fixed bytes, then with flag 0x80 an eight-byte mask: six header bytes and two bytes for the
// 15 blocks of a 5 x 3 grid. The camera block therefore starts at offset 9 or 17.
Bytes scene36(std::uint8_t maskFlags, const Bytes& block) {
    P p;
    p.u16(704).u16(576).u16(10).u16(50000).u8(maskFlags);
    if ((maskFlags & 0x80) != 0) p.u8(5).u8(3).u8(16).u8(16).u8(0).u8(0).u8(0xA5).u8(0x80);
    return p.bytes(block);
}

Bytes points(std::initializer_list<std::int32_t> xy) {
    P p;
    for (std::int32_t v : xy) p.i32(v);
    return p;
}
// With 10 bytes per point a 16-bit weight follows the coordinates. Point 7 is (0, -231) with
// weight 22; the points before it have a negative x, so signs are covered as well.
Bytes manyPoints(std::uint32_t n, std::uint32_t perPoint) {
    P p;
    for (std::uint32_t i = 0; i < n; ++i) {
        // The cast comes before the subtraction, which keeps it signed for the first seven points.
        p.i32(static_cast<std::int32_t>(i * 1000) - 7000).i32(-static_cast<std::int32_t>(i) * 33);
        if (perPoint == 10) p.u16(i * 3 + 1);
    }
    return p;
}

// The byte in front of an area holds its point count minus 3 in the low bits and the exclusion
// flag in bit 7: 0x8D is an excluded area of 16 points. The second number sets how many points are
// really written and has to agree with it.
Bytes crowdAreas(std::initializer_list<std::pair<std::uint8_t, std::uint32_t>> areas) {
    P p;
    p.u8(static_cast<std::uint32_t>(areas.size()));
    for (auto [byte, n] : areas) {
        p.u8(byte);
        for (std::uint32_t i = 0; i < n; ++i) p.u16(i * 2048).u16(32767 - i);
    }
    return p;
}

// The products wrap at 256: with mul 3, element 86 is 258 and becomes 2.
std::vector<unsigned char> ramp(std::size_t n, int mul) {
    std::vector<unsigned char> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(i * mul);
    return v;
}

// The metadata stream's histogram sub-tag payloads for these values.
Bytes streamColourHistogram(const std::vector<unsigned char>& colour, const std::vector<unsigned char>& grey) {
    // The sizes are fixed at 128 colour and 16 grey values, so the vectors passed in must hold at
    // least that many.
    std::uint8_t c[128];
    std::uint8_t g[16];
    std::memcpy(c, colour.data(), 128);
    std::memcpy(g, grey.data(), 16);
    Bytes out(600);
    BitWriter w(out.data(), static_cast<std::uint32_t>(out.size()));
    // EXPECT and not ASSERT, because the fatal form needs a function that returns void.
    EXPECT_TRUE(encodeColorHistogram(w, c, g));
    out.resize(w.byteLength());
    return out;
}
Bytes streamHSVHistogram(const std::vector<unsigned char>& values) {
    std::uint8_t v[192];
    std::memcpy(v, values.data(), 192);
    Bytes out(800);
    BitWriter w(out.data(), static_cast<std::uint32_t>(out.size()));
    EXPECT_TRUE(encodeHSVHistogram(w, v));
    out.resize(w.byteLength());
    return out;
}

// Canonical payloads of every tag, at the limits of their lists.
std::vector<TagCase> canonicalCases() {
    // Canonical means that the writer gives back the same bytes: reserved bytes are 0, a tail has
    // at least one word set, and histograms use the code the encoder picks.
    const Bytes colour = streamColourHistogram(ramp(128, 3), ramp(16, 17));
    const Bytes hsv = streamHSVHistogram(ramp(192, 7));
    Bytes block254(254);
    // The size byte of tag 23 counts itself, so its largest value, 255, leaves 254 bytes of
    // content, and a payload of the single byte 1 has none.
    for (std::uint32_t i = 0; i < block254.size(); ++i) block254[i] = static_cast<std::uint8_t>(i * 5);
    return {
        {"0 D15", 0, D15},
        {"0 D16", 0, D16},
        {"0 D17", 0, D17},
        {"0 empty mask, odd inverses", 0,
         P().u16(1).u16(65535).u16(7).u16(8).i32(-1).i32(-2).u32(3).u32(1).u32(0xFFFFFFFF).u8(0).u8(0).fill(4, 9)},
        {"36 no mask, no extension", 36, scene36(0x00, cameraBlock(39, 0x00, true, true))},
        {"36 mask and extension", 36, scene36(0x80, cameraBlock(55, 0x80, true, true))},
        {"36 other flag bits", 36, scene36(0xFF, cameraBlock(55, 0xFF, true, true))},
        {"2 three points", 2, P().u16(7).u16(256).u8(1).u8(2).u8(3).u8(0).bytes(points({0, 0, 32767, 0, 0, -32768}))},
        {"2 sixteen points with tail", 2,
         P().u16(0xFFFF).u16(0xFFFF).u8(0xFF).u8(0xFF).u8(16).u8(0).bytes(manyPoints(16, 8)).u16(1).u16(2).u16(3)},
        {"2 tail without tailC", 2, P().u16(1).u16(2).u8(0).u8(0).u8(3).u8(0).bytes(manyPoints(3, 8)).u16(9).u16(0).u16(0)},
        {"20 two points", 20, P().u16(3).u16(512).u8(4).u8(2).u8(5).u8(0).bytes(points({1, 2, 3, 4}))},
        {"20 sixteen points with tail", 20,
         P().u16(3).u16(1).u8(4).u8(16).u8(5).u8(0).bytes(manyPoints(16, 8)).u16(0).u16(0).u16(1)},
        {"21 two points", 21, P().u16(9).u16(90).u8(1).u8(2).u8(3).u8(2).bytes(manyPoints(2, 10)).u8(0x77)},
        {"21 eight points with tail", 21,
         P().u16(9).u16(90).u8(1).u8(2).u8(3).u8(8).bytes(manyPoints(8, 10)).u8(0).u16(4).u16(5).u16(6)},
        {"10 ticks", 10, P().u16(4).u32(450000).u16(0xBEEF)},
        {"10 largest time", 10, P().u16(0xFFFF).u32(0xFFFFFFFF).u16(0xFFFF)},
        {"29", 29, P().u16(1).u16(2).u8(3).u8(4).u8(5).u8(6).u16(7).u16(8).u8(9).u8(10).u16(11)},
        {"55", 55, P().u16(0xFFFF).u16(2).u8(3).u8(4).u16(5).u16(0x8000)},
        {"38", 38, P().u16(6).u32(1).u32(2).u32(0xFFFFFFFF).u32(4).u32(5).bytes(Bytes(block254.begin(), block254.begin() + 64))},
        {"44", 44, P().u16(44).u32(0x12345678).u16(1).u16(2).u16(3)},
        {"56", 56, P().u16(56).u16(1).u16(2).u16(3).u16(4).u16(0xFFFF)},
        {"33", 33, P().u16(33).u8(1).u8(2).u8(3).u8(4).u32(0xCAFEF00D)},
        {"34 no areas", 34, {0}},
        {"34 three areas of 3 and 16 points", 34, crowdAreas({{0x00, 3}, {0x8D, 16}, {0x0D, 16}})},
        {"74 one excluded area", 74, crowdAreas({{0x84, 7}})},
        {"19", 19, P().u16(19).u16(2).u16(4).bytes(colour)},
        {"22", 22, P().u16(22).u16(0xFFFF).u16(0).bytes(hsv)},
        {"23 size only", 23, {1}},
        {"23 largest", 23, P().u8(255).bytes(block254)},
    };
}

TEST(ConfigSceneTags, BytesRecordBytes) {
    // This comparison needs the canonical forms; a payload with a filled reserved byte or a zero
    // tail is accepted as well but comes back changed.
    for (const TagCase& c : canonicalCases()) expectTagRoundTrip(c);
}

TEST(ConfigSceneTags, WritersFailWithoutMovingWhenShort) {
    for (const TagCase& c : canonicalCases()) expectWritersFailWhenShort(c);
}

TEST(ConfigSceneTags, DefaultScenes) {
    struct Case {
        const char* name;
        Bytes payload;
        std::uint16_t height;
        std::int32_t angleA;
        std::uint32_t focalScaleY;
        std::uint8_t columns, rows;
    };
    // The focal scale is side * 2^40 / inverse with the fraction dropped. 0x03E80000 is 65536000,
    // so a height of 144 gives 2415919 and a height of 120 gives 2013265 from 2013265.92.
    const Case cases[] = {
        {"D15", D15, 144, 0x3FFFFFC0, 2415919, 33, 26},
        {"D16", D16, 144, 0x40000000, 2415919, 20, 16},
        {"D17", D17, 120, 0x40000000, 2013265, 20, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneTag t(0, c.payload);
        SettingsObjectBasedKIV r{};
        ASSERT_TRUE(t.decoder().decodeSettingsObjectBasedKIV(r));
        EXPECT_EQ(r.width, 176);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(r.word0, 0);
        EXPECT_EQ(r.word1, 50000);
        EXPECT_EQ(r.angleA, c.angleA);
        EXPECT_EQ(r.angleB, 0);
        EXPECT_EQ(r.elevation, 0x00640000u);
        EXPECT_EQ(r.focalScaleX, 2952790u);
        EXPECT_EQ(r.focalScaleY, c.focalScaleY);
        // The first form has no flag byte on the wire; the reader sets the flag once the mask has
        // been read.
        EXPECT_EQ(r.maskFlags, 0x80);
        EXPECT_EQ(r.sensitivityMask.columns, c.columns);
        EXPECT_EQ(r.sensitivityMask.rows, c.rows);
        // For D15 n is 858, so the bits tested are the two corners of the grid and the first
        // padding bit.
        const std::uint32_t n = r.sensitivityMask.bitCount();
        EXPECT_TRUE(r.sensitivityMask.bit(0) && r.sensitivityMask.bit(n - 1));
        EXPECT_FALSE(r.sensitivityMask.bit(n));  // the padding is not kept
        EXPECT_EQ(t.decoder().getTagReader().bytesLeft(), 0u);
    }
}

// Values checked in single precision with Python (struct.pack('f') after
// every operation).
TEST(ConfigSceneTags, SinglePrecisionScales) {
    // 176 * 2^40 / 65536000 is 2952790.016, and the fraction is cut off.
    EXPECT_EQ(focalScaleFromInverse(176, 0x03E80000), 2952790u);
    EXPECT_EQ(focalScaleFromInverse(144, 0x03E80000), 2415919u);
    EXPECT_EQ(inverseFromFocalScale(176, 2952790), 0x03E80000u);
    // The exact quotient is about 65536002.8. Single-precision values of that size are 4 apart, so
    // it becomes 65536004, while the width's 65536000.4 falls back on the value it came from.
    EXPECT_EQ(inverseFromFocalScale(144, 2415919), 0x03E80004u);  // not the inverse it came from
    EXPECT_EQ(focalScaleFromInverse(0, 0x03E80000), 0u);
    // Out of the u32 range: saturated instead of undefined.
    EXPECT_EQ(focalScaleFromInverse(1, 1), 0xFFFFFFFFu);
    // 65535 * 2^40 is far beyond 32 bits, and converting such a float to an integer without a
    // limit is undefined in C++.
    EXPECT_EQ(focalScaleFromInverse(65535, 1), 0xFFFFFFFFu);
    EXPECT_EQ(inverseFromFocalScale(65535, 1), 0xFFFFFFFFu);

    // A scene whose focal scales were set here gets computed inverse
    // scales; the ones read are kept only while they give the focal scales.
    OneTag t(0, D15);
    SettingsObjectBasedKIV r{};
    ASSERT_TRUE(t.decoder().decodeSettingsObjectBasedKIV(r));
    auto inverses = [](const SettingsObjectBasedKIV& scene) {
        std::uint8_t out[200];
        BitWriter w(out, sizeof out);
        EXPECT_TRUE(encodeKIVConfigSettingsObjectBasedKIVFirstForm(w, scene));
        BitReader back(out, w.byteLength());
        // Four 16-bit and three 32-bit fields come first, 8 + 12 = 20 bytes, so the next two words
        // are the inverse scales.
        EXPECT_TRUE(back.skipBytes(20));
        std::uint32_t x = 0, y = 0;
        EXPECT_TRUE(back.readU32(x));
        EXPECT_TRUE(back.readU32(y));
        return std::pair{x, y};
    };
    // Both inverses read from D15 still give the focal scales in the record, so they go out
    // unchanged, although computing the second would give 0x03E80004.
    EXPECT_EQ(inverses(r), std::pair(0x03E80000u, 0x03E80000u));
    SettingsObjectBasedKIV fresh = r;
    // An inverse of 0 cannot give the focal scale, which forces the writer to compute both.
    fresh.inverseX = 0;
    fresh.inverseY = 0;
    EXPECT_EQ(inverses(fresh), std::pair(0x03E80000u, 0x03E80004u));
    // The stored inverse no longer gives the doubled scale, so the writer must drop it and compute
    // a new one.
    r.focalScaleY = 2415919 * 2;
    EXPECT_EQ(inverses(r).second, inverseFromFocalScale(144, 2415919 * 2));

    // A focal scale of 0, or one that gives an inverse of 0, is not written.
    std::uint8_t out[200];
    BitWriter w(out, sizeof out);
    fresh.focalScaleX = 0;
    EXPECT_FALSE(encodeKIVConfigSettingsObjectBasedKIVFirstForm(w, fresh));
    // The focal scale is valid again, which leaves the height of 0, and with it an inverse of 0,
    // as the reason for the second refusal.
    fresh.focalScaleX = 2952790;
    fresh.height = 0;
    EXPECT_FALSE(encodeKIVConfigSettingsObjectBasedKIVFirstForm(w, fresh));
    // Neither refused write may leave a partial scene behind.
    EXPECT_EQ(w.bytePosition(), 0u);
}

TEST(ConfigSceneTags, FirstFormWithoutInverse) {
    for (int zero : {0, 1}) {
        SCOPED_TRACE(zero);
        Bytes payload = D16;
        // Clears one inverse per pass, at offset 20 or 24, and leaves the other valid.
        for (int i = 0; i < 4; ++i) payload[20 + 4 * zero + i] = 0;  // inverseX or inverseY
        OneTag t(0, payload);
        SettingsObjectBasedKIV r{};
        // Marker values: they must survive, since no focal scale can be computed from an inverse
        // of 0.
        r.focalScaleX = 11;
        r.focalScaleY = 22;
        // This failure differs from the others: the reader returns false, yet the record is filled
        // and the payload used up. A caller must not take false to mean an untouched record.
        EXPECT_FALSE(t.decoder().decodeSettingsObjectBasedKIV(r));
        EXPECT_EQ(r.focalScaleX, 11u);
        EXPECT_EQ(r.focalScaleY, 22u);
        EXPECT_EQ(r.width, 176);  // the other fields and the mask are read
        EXPECT_EQ(r.maskFlags, 0x80);
        EXPECT_EQ(r.sensitivityMask.columns, 20);
        EXPECT_EQ(t.decoder().getTagReader().bytesLeft(), 0u);
    }
    // A mask that does not read leaves the result, the mask and its flag.
    const Bytes cut(D16.begin(), D16.end() - 1);
    // One mask byte is missing, 39 of 40. Here the scene still counts as read, whereas tag 36
    // refuses the whole scene when its mask fails.
    OneTag t(0, cut);
    SettingsObjectBasedKIV r{};
    r.sensitivityMask.columns = 3;
    ASSERT_TRUE(t.decoder().decodeSettingsObjectBasedKIV(r));
    EXPECT_EQ(r.maskFlags, 0);
    EXPECT_EQ(r.sensitivityMask.columns, 3);
    EXPECT_EQ(r.focalScaleX, 2952790u);
    // Fixed fields cut short change nothing.
    OneTag shortTag(0, Bytes(D16.begin(), D16.begin() + 27));
    // 27 of the 28 fixed bytes are present, so the last inverse is incomplete and the reader stays
    // where it was.
    SettingsObjectBasedKIV s{};
    EXPECT_FALSE(shortTag.decoder().decodeSettingsObjectBasedKIV(s));
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(shortTag.decoder().getTagReader().bytePosition(), 0u);
}

TEST(ConfigSceneTags, CameraBlockSizes) {
    struct Case {
        std::uint16_t blockSize;
        std::uint8_t cameraFlags;
        bool pairA, pairB;
    };
    // The announced size decides which pairs are read. Without the extension 31 covers the first
    // pair and 39 both; with it 47 and 55 do. A size of 30 or 54 is one byte short of the next
    // pair, which is then left out.
    const Case cases[] = {
        {23, 0x00, false, false}, {31, 0x00, true, false}, {39, 0x00, true, true}, {39, 0x80, false, false},
        {47, 0x80, true, false},  {55, 0x80, true, true},  {30, 0x00, false, false}, {54, 0x80, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockSize);
        OneTag t(36, scene36(0x00, cameraBlock(c.blockSize, c.cameraFlags, c.pairA, c.pairB)));
        SettingsObjectBasedKIV r{};
        // Markers for fields that a short block does not carry; the reader must leave them alone
        // and not clear them.
        r.pairA[0] = r.pairB[0] = 99;
        r.ext0 = 5;
        ASSERT_TRUE(t.decoder().decodeSettingsObjectBasedKIV(r));
        EXPECT_EQ(t.decoder().getTagReader().bytesLeft(), 0u);
        EXPECT_EQ(r.width, 704);
        EXPECT_EQ(r.word0, 10);
        EXPECT_EQ(r.angleA, -0x40000000);
        EXPECT_EQ(r.focalScaleY, 2415919u);
        EXPECT_EQ(r.ext0, c.cameraFlags != 0 ? 0xAABBCCDDu : 5u);
        EXPECT_EQ(r.pairA[0], c.pairA ? 10 : 99);
        EXPECT_EQ(r.pairB[0], c.pairB ? 30 : 99);
        // The second element was not marked, so it stays at the 0 of the fresh record when the
        // pair is missing.
        EXPECT_EQ(r.pairB[1], c.pairB ? -40 : 0);
        // Written with the whole block; read back, the record is the same.
        const Bytes again = transcode(36, scene36(0x00, cameraBlock(c.blockSize, c.cameraFlags, c.pairA, c.pairB)));
        ASSERT_FALSE(again.empty());
        // Without a mask the camera block starts at offset 9 with its size. The writer does not
        // repeat the size it read: a block of 23 goes out as 39, and one of 47 as 55.
        EXPECT_EQ(bigEndian::load16(again.data() + 9), c.cameraFlags != 0 ? 55 : 39);
        // The first write has brought the block into its full form, so a second pass may not
        // change it again.
        EXPECT_EQ(transcode(36, again), again);
    }
}

TEST(ConfigSceneTags, SceneFailuresAreLogged) {
    struct Case {
        const char* name;
        Bytes payload;
        const char* log;
    };
    Bytes badMask = scene36(0x80, cameraBlock(39, 0, true, true));
    // The mask starts behind the nine fixed bytes with columns and rows, and 64 x 64 = 4096 blocks
    // exceed the limit.
    badMask[9] = 64;  // 64 x 64 blocks: refused
    badMask[10] = 64;
    Bytes cutMask = scene36(0x80, {});
    // The scene ends with its mask, so this removes the second of the two bytes that hold the 15
    // mask bits.
    cutMask.pop_back();
    Bytes cutExtension = cameraBlock(39, 0x80, false, false);
    // The size says 39 and the flag announces the extension, but 38 bytes are there.
    cutExtension.pop_back();
    const Case cases[] = {
        {"mask refused", badMask, "SensitivityMask failed\n"},
        {"mask cut", cutMask, "SensitivityMask failed\n"},
        {"block cut", scene36(0x00, cameraBlock(39, 0, true, false)), "decodeKIVConfigCameraParameters2 failed\n"},
        {"extension cut", scene36(0x00, cutExtension), "decodeKIVConfigCameraParameters2 failed\n"},
        {"fixed fields cut", P().u16(704).u16(576).u16(10).u16(0), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared before capturing, so messages of an earlier case cannot match this
        // one. The last case, with too few fixed bytes, must leave the log empty.
        traceLogTest::reset();
        traceLogTest::capture();
        OneTag t(36, c.payload);
        SettingsObjectBasedKIV r{};
        // Marks the record: a scene that fails late, in its mask or camera block, must not have
        // stored the fixed fields read before it.
        r.width = 5;
        EXPECT_FALSE(t.decoder().decodeSettingsObjectBasedKIV(r));
        EXPECT_EQ(traceLogTest::captured(), c.log);
        EXPECT_EQ(r.width, 5);  // nothing of a refused scene is kept
        EXPECT_EQ(t.decoder().getTagReader().bytePosition(), 0u);
        traceLogTest::reset();
    }
}

TEST(ConfigSceneTags, ReadersRefuse) {
    Bytes cutHistogram = P().u16(19).u16(2).u16(4).bytes(streamColourHistogram(ramp(128, 3), ramp(16, 17)));
    cutHistogram.pop_back();
    Bytes hsvLead = P().u16(22).u16(0).u16(0).bytes(streamHSVHistogram(ramp(192, 1)));
    // Offset 6 is the first histogram byte, behind three 16-bit words. It has to be 0; the byte
    // after it names the code.
    hsvLead[6] = 1;
    // The lists with too many points carry all the points they announce, so the limit refuses them
    // and not a lack of bytes. For tag 10, seven bytes fit neither the six-byte form in seconds
    // nor the eight-byte form in ticks.
    const std::vector<TagCase> cases = {
        {"2 two points", 2, P().u16(1).u16(2).u8(0).u8(0).u8(2).u8(0).bytes(manyPoints(2, 8))},
        {"2 seventeen points", 2, P().u16(1).u16(2).u8(0).u8(0).u8(17).u8(0).bytes(manyPoints(17, 8))},
        {"2 255 points", 2, P().u16(1).u16(2).u8(0).u8(0).u8(255).u8(0).bytes(manyPoints(255, 8))},
        {"2 point cut", 2, P().u16(1).u16(2).u8(0).u8(0).u8(3).u8(0).bytes(manyPoints(2, 8)).u32(1)},
        {"2 tail cut", 2, P().u16(1).u16(2).u8(0).u8(0).u8(3).u8(0).bytes(manyPoints(3, 8)).u16(1).u8(2)},
        {"20 one point", 20, P().u16(1).u16(2).u8(0).u8(1).u8(0).u8(0).bytes(manyPoints(1, 8))},
        {"20 seventeen points", 20, P().u16(1).u16(2).u8(0).u8(17).u8(0).u8(0).bytes(manyPoints(17, 8))},
        {"20 255 points", 20, P().u16(1).u16(2).u8(0).u8(255).u8(0).u8(0).bytes(manyPoints(255, 8))},
        {"21 nine points", 21, P().u16(1).u16(2).u8(0).u8(0).u8(0).u8(9).bytes(manyPoints(9, 10))},
        {"21 255 points", 21, P().u16(1).u16(2).u8(0).u8(0).u8(0).u8(255).bytes(manyPoints(255, 10))},
        {"21 one point", 21, P().u16(1).u16(2).u8(0).u8(0).u8(0).u8(1).bytes(manyPoints(1, 10))},
        {"21 weight cut", 21, P().u16(1).u16(2).u8(0).u8(0).u8(0).u8(2).bytes(manyPoints(1, 10)).bytes(points({1, 2}))},
        {"10 seven bytes", 10, P().u16(1).u32(2).u8(3)},
        {"10 five bytes", 10, P().u16(1).u16(2).u8(3)},
        {"29 short", 29, Bytes(15, 1)},
        {"55 short", 55, Bytes(9, 1)},
        {"38 block short", 38, Bytes(85, 1)},
        {"44 short", 44, Bytes(11, 1)},
        {"56 short", 56, Bytes(11, 1)},
        {"33 short", 33, Bytes(9, 1)},
        {"34 four areas", 34, crowdAreas({{0, 3}, {0, 3}, {0, 3}, {0, 3}})},
        {"34 255 areas", 34, P().u8(255).fill(255 * 13, 0)},
        {"34 seventeen points", 34, crowdAreas({{0x0E, 17}})},
        {"74 point cut", 74, P().u8(1).u8(0).u16(1).u16(2).u16(3).u16(4).u16(5).take()},
        {"34 empty", 34, {}},
        {"19 histogram cut", 19, cutHistogram},
        {"19 no histogram", 19, P().u16(19).u16(2).u16(4)},
        {"22 lead byte 1", 22, hsvLead},
        {"23 size 0", 23, {0}},
        {"23 bytes cut", 23, {5, 1, 2, 3}},
        {"0 one byte", 0, {1}},
        {"36 empty", 36, {}},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        OneTag t(c.id, c.payload);
        // Without this a tag that did not open could be mistaken for one the reader refused.
        ASSERT_TRUE(t.opened());
        EXPECT_EQ(checkKIVConfigTag(t.decoder()), KIVConfigTagCheck::Refused);
    }
}

// Forms the readers accept and the writers write in their one form.
TEST(ConfigSceneTags, NormalisedForms) {
    // Each entry pairs a payload with the bytes expected after reading and writing it. 65535 s
    // would be 5898150000 ticks, more than 32 bits hold, so the time stops at 0xFFFFFFFF. An area
    // byte 0xE0 loses bits 6 and 5 and becomes 0x80.
    const std::vector<std::pair<TagCase, Bytes>> cases = {
        {{"10 seconds become ticks", 10, P().u16(4).u16(5).u16(6)}, P().u16(4).u32(450000).u16(6)},
        {{"10 seconds beyond the u32 ticks", 10, P().u16(4).u16(65535).u16(6)}, P().u16(4).u32(0xFFFFFFFF).u16(6)},
        {{"10 longer payload", 10, P().u16(4).u32(7).u16(6).u8(1)}, P().u16(4).u32(7).u16(6)},
        {{"2 reserved byte", 2, P().u16(1).u16(2).u8(3).u8(4).u8(3).u8(0xAA).bytes(manyPoints(3, 8))},
         P().u16(1).u16(2).u8(3).u8(4).u8(3).u8(0).bytes(manyPoints(3, 8))},
        {{"2 zero tail", 2, P().u16(1).u16(2).u8(3).u8(4).u8(3).u8(0).bytes(manyPoints(3, 8)).u16(0).u16(0).u16(0)},
         P().u16(1).u16(2).u8(3).u8(4).u8(3).u8(0).bytes(manyPoints(3, 8))},
        {{"2 bytes behind the tail", 2,
          P().u16(1).u16(2).u8(3).u8(4).u8(3).u8(0).bytes(manyPoints(3, 8)).u16(1).u16(2).u16(3).u8(9)},
         P().u16(1).u16(2).u8(3).u8(4).u8(3).u8(0).bytes(manyPoints(3, 8)).u16(1).u16(2).u16(3)},
        {{"20 reserved byte", 20, P().u16(1).u16(2).u8(3).u8(2).u8(4).u8(0xAA).bytes(manyPoints(2, 8))},
         P().u16(1).u16(2).u8(3).u8(2).u8(4).u8(0).bytes(manyPoints(2, 8))},
        {{"21 without last byte", 21, P().u16(1).u16(2).u8(3).u8(4).u8(5).u8(8).bytes(manyPoints(8, 10))},
         P().u16(1).u16(2).u8(3).u8(4).u8(5).u8(8).bytes(manyPoints(8, 10)).u8(0)},
        {{"34 bits 6 and 5", 34, crowdAreas({{0xE0, 3}})}, crowdAreas({{0x80, 3}})},
        // The pairs the block lacks are those of the fresh record.
        {{"36 short camera block", 36, scene36(0x80, cameraBlock(23, 0x00, false, false))},
         P().bytes(scene36(0x80, cameraBlock(39, 0x00, false, false))).fill(16, 0)},
    };
    for (const auto& [c, expected] : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(transcode(c.id, c.payload), expected);
    }
}

TEST(ConfigSceneTags, DetectorRecords) {
    // Tag 2: the points go to the working arrays too; times in ticks.
    OneTag area(2, P().u16(0x0102).u16(256).u8(7).u8(8).u8(3).u8(0).bytes(points({1, -1, 2, -2, 3, -3})));
    ImageArea a{};
    // Set beforehand to show that a payload without a tail clears the field and does not leave the
    // old value.
    a.tailB = 9;
    ASSERT_TRUE(area.decoder().decodeImageArea(a));
    EXPECT_EQ(a.id, 0x0102);
    EXPECT_EQ(a.time, 90000u);
    EXPECT_EQ(a.byteA, 7);
    EXPECT_EQ(a.byteB, 8);
    EXPECT_EQ(a.pointCount, 3);
    EXPECT_EQ(a.workingCount, 3);
    EXPECT_EQ(a.pointsY[2], -3);
    EXPECT_EQ(a.workingX[2], 3);
    EXPECT_EQ(a.tailB, 0);  // no tail: 0

    // Tag 20 keeps byteA and byteB apart whatever their wire order.
    OneTag line(20, P().u16(5).u16(1).u8(0xA0).u8(2).u8(0xB0).u8(0).bytes(points({10, 20, 30, 40})).u16(1).u16(2).u16(3));
    // Tag 20 has the point count between the two bytes, while tag 2 has it behind them. Different
    // values make a swap visible.
    LineSettings l{};
    ASSERT_TRUE(line.decoder().decodeLineSettings(l));
    EXPECT_EQ(l.byteA, 0xA0);
    EXPECT_EQ(l.byteB, 0xB0);
    EXPECT_EQ(l.time, 352u);
    EXPECT_EQ(l.workingY[1], 40);
    EXPECT_EQ(l.tailC, 3);

    // The payload ends behind the eighth point, so the last byte is missing; the reader accepts
    // this and must replace the marker 0x55 by 0.
    OneTag track(21, P().u16(5).u16(0).u8(1).u8(2).u8(3).u8(8).bytes(manyPoints(8, 10)));
    TrackSettings tr{};
    tr.lastByte = 0x55;
    ASSERT_TRUE(track.decoder().decodeTrackSettings(tr));
    EXPECT_EQ(tr.pointCount, 8);
    EXPECT_EQ(tr.lastByte, 0);
    EXPECT_EQ(tr.byteC, 3);
    EXPECT_EQ(tr.workingW[7], 22);

    // Tag 10: whole seconds or ticks.
    for (const Bytes& payload : {Bytes(P().u16(1).u16(5).u16(2)), Bytes(P().u16(1).u32(450000).u16(2))}) {
        // The length tells the forms apart: six bytes hold 5 s, which become 5 * 90000 = 450000
        // ticks, and eight bytes hold the ticks themselves. Both must give the same record.
        OneTag loiter(10, payload);
        LoiteringSettings s{};
        ASSERT_TRUE(loiter.decoder().decodeLoiteringSettings(s));
        EXPECT_EQ(s.time, 450000u);
        EXPECT_EQ(s.value, 2);
    }

    // Tag 29: the payload's bytes three to six are byteA, byteC, byteB, byteD.
    OneTag flow(29, P().u16(1).u16(2).u8(0xA).u8(0xC).u8(0xB).u8(0xD).u16(3).u16(4).u8(5).u8(6).u16(7));
    FlowDetector f{};
    ASSERT_TRUE(flow.decoder().decodeFlowDetector(f));
    EXPECT_EQ(f.byteA, 0xA);
    EXPECT_EQ(f.byteB, 0xB);
    EXPECT_EQ(f.byteC, 0xC);
    EXPECT_EQ(f.byteD, 0xD);
    EXPECT_EQ(f.word14, 7);

    // Tags 34 and 74 share a layout; the decoder tells which one it read.
    for (std::uint16_t id : {34, 74}) {
        SCOPED_TRACE(id);
        OneTag crowd(id, crowdAreas({{0x8D, 16}, {0x00, 3}}));
        CrowdDensityEstimatorSettings s{};
        // Starts with the wrong answer, so the test passes only if the reader sets the flag for
        // both ids.
        s.isTag34 = id != 34;
        ASSERT_TRUE(crowd.decoder().decodeCrowdDensityEstimatorSettings(s));
        EXPECT_EQ(s.isTag34, id == 34);
        EXPECT_EQ(s.areaCount, 2);
        // Bit 7 on the wire means excluded and the record stores the opposite: 0x8D gives 0 and
        // 0x00 gives 1.
        EXPECT_EQ(s.included[0], 0);
        EXPECT_EQ(s.pointCount[0], 16);
        EXPECT_EQ(s.x[0][15], 15 * 2048);
        EXPECT_EQ(s.included[1], 1);
        EXPECT_EQ(s.pointCount[1], 3);
    }

    OneTag hist(23, {3, 0xAB, 0xCD});
    HSVHistogramSettings h{};
    ASSERT_TRUE(hist.decoder().decodeTag23(h));
    // The size of 3 includes the size byte, so two content bytes follow.
    EXPECT_EQ(h.size, 3);
    EXPECT_EQ(h.bytes[1], 0xCD);
}

TEST(ConfigSceneTags, HistogramsAsTheStreamCodesThem) {
    const std::vector<unsigned char> colour = ramp(128, 3);
    const std::vector<unsigned char> grey = ramp(16, 17);
    OneTag t19(19, P().u16(19).u16(2).u16(4).bytes(streamColourHistogram(colour, grey)));
    KIVConfigTag19 c{};
    ASSERT_TRUE(t19.decoder().decodeTag19(c));
    EXPECT_EQ(Bytes(c.colour, c.colour + 128), Bytes(colour.begin(), colour.end()));
    EXPECT_EQ(Bytes(c.grey, c.grey + 16), Bytes(grey.begin(), grey.end()));
    EXPECT_EQ(t19.decoder().getTagReader().bytesLeft(), 0u);

    // Zeros are the one-bit code word 0 in code 1: 16 zero bytes per run of
    // 128; a histogram coded with another of the stream's codes reads too.
    Bytes zeros = P().u16(22).u16(0).u16(0).u8(0).u8(1).fill(24, 0);
    // 192 values of one bit each fill the 24 zero bytes behind the lead byte and the code number.
    OneTag t22(22, zeros);
    HSVDetectorSettings v{};
    // A value other than 0, since a histogram of zeros could not be told from one that was never
    // stored.
    v.hsv[0] = 9;
    ASSERT_TRUE(t22.decoder().decodeTag22(v));
    EXPECT_EQ(v.hsv[0], 0);
    std::vector<unsigned char> small(192, 3);
    Bytes code4 = P().u16(22).u16(0).u16(0).u8(0).u8(4).take();
    Bytes coded(200, 0);
    // The result is a length in bits, with 0 taken as failure; it is rounded up to whole bytes
    // below, because the payload must end with its last code word.
    const std::uint32_t bits = huffmanEncode(4, coded.data(), 200, small.data(), 192, 0);
    ASSERT_NE(bits, 0u);
    coded.resize((bits + 7) / 8);
    code4.insert(code4.end(), coded.begin(), coded.end());
    OneTag t22b(22, code4);
    ASSERT_TRUE(t22b.decoder().decodeTag22(v));
    EXPECT_EQ(v.hsv[191], 3);
    // Written again in code 1, to the same values.
    const Bytes again = transcode(22, code4);
    EXPECT_EQ(again, P().u16(22).u16(0).u16(0).bytes(streamHSVHistogram(small)).take());
}

TEST(ConfigSceneTags, WriterRules) {
    std::uint8_t out[600];
    // Runs one write on a new encoder and returns true if it was refused. begin takes four bytes,
    // so a position of 4 afterwards shows that neither a tag head nor part of a payload was left
    // behind.
    auto fails = [&](auto&& write) {
        BitWriter w(out, sizeof out);
        C_KIVConfigEncoder e(w);
        EXPECT_TRUE(e.begin(1));
        const bool ok = write(e);
        EXPECT_EQ(e.getWriter().bytePosition(), 4u);
        return !ok;
    };
    ImageArea a{};
    // An area needs 3 to 16 points, so the values next to both limits are tried, together with 0
    // and 255.
    for (std::uint8_t n : {0, 2, 17, 255}) {
        a.pointCount = n;
        EXPECT_TRUE(fails([&](C_KIVConfigEncoder& e) { return e.writeImageArea(a); })) << int{n};
    }
    LineSettings l{};
    // A line is content with two points, so 1 is the largest count below its range.
    for (std::uint8_t n : {0, 1, 17}) {
        l.pointCount = n;
        EXPECT_TRUE(fails([&](C_KIVConfigEncoder& e) { return e.writeLineSettings(l); })) << int{n};
    }
    TrackSettings t{};
    // Tracks stop at eight points, so 9 and 16 are refused here although areas and lines accept
    // them.
    for (std::uint8_t n : {1, 9, 16}) {
        t.pointCount = n;
        EXPECT_TRUE(fails([&](C_KIVConfigEncoder& e) { return e.writeTrackSettings(t); })) << int{n};
    }
    CrowdDensityEstimatorSettings c{};
    // One more than the three areas a record may have.
    c.areaCount = 4;
    EXPECT_TRUE(fails([&](C_KIVConfigEncoder& e) { return e.writeTag34(c); }));
    c.areaCount = 1;
    // The area count is valid now, so the refusal comes from the number of points in the first
    // area.
    for (std::uint8_t n : {0, 2, 17}) {
        c.pointCount[0] = n;
        EXPECT_TRUE(fails([&](C_KIVConfigEncoder& e) { return e.writeTag74(c); })) << int{n};
    }
    HSVHistogramSettings h{};
    // A size of 0 cannot be right, because the size byte counts itself.
    EXPECT_TRUE(fails([&](C_KIVConfigEncoder& e) { return e.writeTag23(h); }));
    SettingsObjectBasedKIV s{};
    s.width = 176;
    s.height = 144;
    s.focalScaleX = 2952790;
    // focalScaleY is still 0, and no inverse can be computed from it.
    EXPECT_TRUE(fails([&](C_KIVConfigEncoder& e) { return e.writeSettingsObjectBasedKIV(s); }));

    // The mask of tag 36 goes out only with its flag; tag 0 always has one.
    s.focalScaleY = 2415919;
    s.sensitivityMask.columns = 2;
    s.sensitivityMask.rows = 2;
    s.sensitivityMask.setBit(3, true);
    BitWriter w(out, sizeof out);
    C_KIVConfigEncoder e(w);
    ASSERT_TRUE(e.begin(1));
    ASSERT_TRUE(e.writeTag36(s));
    // 4 bytes from begin, 4 for the tag head, 9 fixed bytes and the camera block of 39. The mask
    // is in the record but not in the output, because its flag is clear.
    EXPECT_EQ(e.getWriter().byteLength(), 4u + 4 + 9 + 39);
    s.maskFlags = 0x80;
    ASSERT_TRUE(e.writeTag36(s));
    // The second tag is 7 bytes longer: six mask header bytes and one byte for the four blocks.
    EXPECT_EQ(e.getWriter().byteLength(), 4u + 2 * (4 + 9 + 39) + 7);
    ASSERT_TRUE(e.writeSettingsObjectBasedKIV(s));
    // Tag 0 adds its head of 4, the 28 fixed bytes and the same 7 mask bytes.
    EXPECT_EQ(e.getWriter().byteLength(), 4u + 2 * (4 + 9 + 39) + 7 + 4 + 28 + 7);
    // Bit 3, counted from the most significant end, is 0x10.
    EXPECT_EQ(out[e.getWriter().byteLength() - 1], 0x10);

    // A tail goes out when any of its words is set, not only tailC.
    a = ImageArea{};
    a.pointCount = 3;
    a.tailA = 5;
    ASSERT_TRUE(e.writeImageArea(a));
    // The tail is three 16-bit words at the end of the payload, so tailA starts six bytes before
    // the end and reads 0, 5.
    EXPECT_EQ(out[e.getWriter().byteLength() - 6], 0);
    EXPECT_EQ(out[e.getWriter().byteLength() - 5], 5);
}

// The decoder's readers check the id; the free readers read any payload.
TEST(ConfigSceneTags, ReadersCheckTheId) {
    // The payload is a valid one for tag 10, so the wrong id is the reason why
    // decodeLoiteringSettings refuses it.
    OneTag t(7, P().u16(4).u32(450000).u16(6));
    LoiteringSettings s{};
    EXPECT_FALSE(t.decoder().decodeLoiteringSettings(s));
    SettingsObjectBasedKIV scene{};
    EXPECT_FALSE(t.decoder().decodeSettingsObjectBasedKIV(scene));
    CrowdDensityEstimatorSettings crowd{};
    EXPECT_FALSE(t.decoder().decodeCrowdDensityEstimatorSettings(crowd));
    ImageArea a{};
    EXPECT_FALSE(t.decoder().decodeImageArea(a));
    // None of the four refused calls may use up payload, since the tag could still be meant for
    // another reader.
    EXPECT_EQ(t.decoder().getTagReader().bytePosition(), 0u);
    // Works on a separate reader over the same payload and calls the free function, which has no
    // id to compare and so accepts the bytes.
    BitReader r = t.decoder().getTagReader();
    ASSERT_TRUE(decodeKIVConfigLoiteringSettings(r, s));
    EXPECT_EQ(s.time, 450000u);

    // The ids of the scene and detector tags in these tests; one without a registered reader would
    // be named by the message.
    for (std::uint16_t id : {0, 2, 10, 19, 20, 21, 22, 23, 29, 33, 34, 36, 38, 44, 55, 56, 74}) {
        EXPECT_TRUE(hasKIVConfigTagReader(id)) << id;
    }
}

}  // namespace
