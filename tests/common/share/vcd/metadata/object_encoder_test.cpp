#include "common/share/vcd/metadata/object_encoder.h"

#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/vcd/metadata/object_decoder.h"
#include "support/out_of_memory.h"
#include "shape_expectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Point = C_VCDPolygonShape::Point;

VCDObjectProperties polygon(const std::vector<Point>& points, std::uint32_t deltaBits = 0) {
    VCDObjectProperties p;
    initVCDObjectProperties(p);
    p.deltaBits = deltaBits;
    EXPECT_TRUE(p.begin(points[0].x, points[0].y));
    for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_TRUE(p.addPoint(points[i].x, points[i].y));
    }
    EXPECT_TRUE(p.close());
    return p;
}

const std::vector<Point> kRectangle{{40, 40}, {80, 40}, {80, 60}, {40, 60}};

// Reads one field of a polygon payload.
std::uint32_t field(BitReader& r, std::uint32_t n) {
    std::uint32_t v = 0;
    EXPECT_TRUE(r.readBits(v, n));
    return v;
}
std::int32_t signedField(BitReader& r, std::uint32_t n) {
    std::int32_t v = 0;
    EXPECT_TRUE(r.readSignedBits(v, n));
    return v;
}

TEST(ObjectEncoder, TheRectangleIsWrittenFieldByField) {
    VCDObjectProperties rect = polygon(kRectangle);
    ASSERT_EQ(rect.area, 800);
    ASSERT_EQ(rect.center.x, 60);
    ASSERT_EQ(rect.center.y, 50);
    ASSERT_EQ(rect.base.x, 60);
    ASSERT_EQ(rect.base.y, 60);

    Bytes buffer(64, 0xAA);
    BitWriter w(buffer.data(), 64);
    ASSERT_TRUE(encodeVCDShapePolygon(w, rect));
    EXPECT_EQ(w.byteLength(), 22u);  // 24 + 4 x 8 + 8 x 8 + 2 x 4 x 7 bits, no fill
    BitReader r(buffer.data(), 22);
    EXPECT_EQ(field(r, 2), 1u);  // o: 8-bit corner fields
    EXPECT_EQ(field(r, 2), 1u);  // t: 8-bit relative fields
    EXPECT_EQ(signedField(r, 8), 40);
    EXPECT_EQ(signedField(r, 8), 40);
    EXPECT_EQ(field(r, 8), 39u);  // width - 1
    EXPECT_EQ(field(r, 8), 19u);  // height - 1
    EXPECT_EQ(field(r, 8), 20u);  // centre relative
    EXPECT_EQ(field(r, 8), 10u);
    EXPECT_EQ(signedField(r, 8), 60);  // base absolute
    EXPECT_EQ(signedField(r, 8), 60);
    EXPECT_EQ(field(r, 8), 0u);  // start relative
    EXPECT_EQ(field(r, 8), 0u);
    EXPECT_EQ(field(r, 16), 799u);  // area - 1
    EXPECT_EQ(field(r, 16), 4u);
    EXPECT_EQ(field(r, 4), 6u);  // B - 1, B = 7
    const int deltas[4][2] = {{40, 0}, {0, 20}, {-40, 0}, {0, -20}};
    for (const auto& d : deltas) {
        EXPECT_EQ(signedField(r, 7), d[0]);
        EXPECT_EQ(signedField(r, 7), d[1]);
    }
    EXPECT_EQ(r.bitsLeft(), 0u);
}

TEST(ObjectEncoder, ShapeRefusals) {
    traceLogTest::reset();
    traceLogTest::capture();
    Bytes buffer(256);
    {
        VCDObjectProperties fresh;
        initVCDObjectProperties(fresh);
        BitWriter w(buffer.data(), 256);
        EXPECT_FALSE(encodeVCDShapePolygon(w, fresh));
        EXPECT_EQ(w.bitPosition(), 0u);
        EXPECT_EQ(traceLogTest::captured(), "encodeVCDShapePolygon: Shape not valid\n");
    }
    {
        VCDObjectProperties rect = polygon(kRectangle);
        rect.base.x = 40000;  // the foot point would not fit the corner fields
        BitWriter w(buffer.data(), 256);
        EXPECT_FALSE(encodeVCDShapePolygon(w, rect));
    }
    {
        // 176 bits needed plus 8 for the fill: 183 bits of room are too few.
        VCDObjectProperties rect = polygon(kRectangle);
        BitWriter w(buffer.data(), 23);
        EXPECT_TRUE(w.skipBits(1));
        EXPECT_FALSE(encodeVCDShapePolygon(w, rect));
        EXPECT_NE(traceLogTest::captured().find("encodeVCDShapePolygon: Too big for buffer (183 < 184)\n"),
                  std::string::npos);
        BitWriter enough(buffer.data(), 23);
        EXPECT_TRUE(encodeVCDShapePolygon(enough, rect));
    }
    traceLogTest::reset();
}

// Writes a record with every writer, reads it back with the decoder.
struct Written {
    Bytes bytes;
    VCDObjectProperties current, first;
    std::uint8_t colour[128], grey[16], hsv[192];
    VCDGlobalPosition position;
};

TEST(ObjectEncoder, ObjectsReadBackAsTheyWereWritten) {
    std::mt19937 rng(2026);
    int written = 0;
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        // A star-shaped polygon of 3 to 99 corners, closed to up to 100 points.
        const int corners = 3 + static_cast<int>(rng() % 97);
        const int cx = static_cast<int>(rng() % 40000) - 20000, cy = static_cast<int>(rng() % 40000) - 20000;
        const double radius = 10 + rng() % 5000;
        std::vector<Point> pts;
        for (int i = 0; i < corners; ++i) {
            const double a = 2 * 3.141592653589793 * i / corners;
            const double r = radius * (0.5 + (rng() % 1000) / 2000.0);
            Point p{cx + static_cast<int>(std::lround(r * std::cos(a))), cy + static_cast<int>(std::lround(r * std::sin(a)))};
            if (pts.empty() || p.x != pts.back().x || p.y != pts.back().y) pts.push_back(p);
        }
        if (pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y) pts.pop_back();
        VCDObjectProperties shape = polygon(pts, trial % 3 == 0 ? 3 : 0);
        if (!shape.isValid()) continue;
        ++written;
        VCDObjectProperties firstShape = polygon({{-300, -20}, {10, -20}, {10, 10}, {-300, 10}});

        Written in{};
        for (int i = 0; i < 128; ++i) in.colour[i] = static_cast<std::uint8_t>(rng() % (trial % 2 ? 256 : 8));
        for (int i = 0; i < 16; ++i) in.grey[i] = static_cast<std::uint8_t>(rng());
        for (int i = 0; i < 192; ++i) in.hsv[i] = static_cast<std::uint8_t>(rng() % 40);
        in.position = VCDGlobalPosition{VCDGlobalPosition::GEOGRAPHIC | VCDGlobalPosition::HEIGHT |
                                            VCDGlobalPosition::HEIGHT_SPREAD | VCDGlobalPosition::SPREAD_AND_HEADING,
                                        static_cast<float>(static_cast<int>(rng() % 200000) - 100000) / 1024.0f,
                                        static_cast<float>(static_cast<int>(rng() % 300000) - 150000) / 1024.0f,
                                        static_cast<float>(static_cast<int>(rng() % 4000) - 2000) / 64.0f,
                                        static_cast<float>(rng() % 250) / 50.0f,
                                        static_cast<float>(rng() % 250) / 50.0f,
                                        static_cast<float>(rng() % 250) / 50.0f,
                                        static_cast<float>(rng() % 256) * 2.0f * 3.14159265f / 256.0f};

        Bytes buffer(4000, 0);
        C_VCDObjectEncoder enc(BitWriter(buffer.data(), 4000));
        ASSERT_TRUE(enc.beginObject(1000 + trial, VCD_OBJECT_IDLE, 77));
        ASSERT_TRUE(enc.putObjectMotion(static_cast<std::uint16_t>(-32), 48));
        ASSERT_TRUE(enc.putObjectStatistics(12, 13));
        ASSERT_TRUE(enc.putObjectSplitInfo(5));
        ASSERT_TRUE(enc.putObjectMergeInfo(6));
        ASSERT_TRUE(enc.putCurrentShape(shape));
        ASSERT_TRUE(enc.putFirstShape(firstShape, 0x12345678));
        BitWriter hist = enc.beginSubTagPayload();
        ASSERT_TRUE(encodeColorHistogram(hist, in.colour, in.grey));
        ASSERT_TRUE(enc.putSubTagFrom(VCD_ObjectColorHistogramTag, hist));
        hist = enc.beginSubTagPayload();
        ASSERT_TRUE(encodeHSVHistogram(hist, in.hsv));
        ASSERT_TRUE(enc.putSubTagFrom(VCD_ObjectHSVHistogramTag, hist));
        BitWriter pos = enc.beginSubTagPayload();
        ASSERT_TRUE(writeGlobalPosition(pos, in.position));
        ASSERT_TRUE(enc.putSubTagFrom(VCD_ObjectGlobalPositionTag, pos));
        const BitWriter done = enc.getWriter();

        C_VCDObjectDecoder dec;
        ASSERT_TRUE(dec.decode(buffer.data(), done.byteLength()));
        EXPECT_EQ(dec.getObjectId(), 1000u + trial);
        EXPECT_EQ(dec.getExtraId(), 77u);
        std::vector<std::uint8_t> seen;
        while (dec.hasSubTag()) {
            seen.push_back(dec.getSubTagId());
            switch (dec.getSubTagId()) {
                case VCD_ObjectMotionTag: {
                    std::int16_t dx, dy;
                    std::uint32_t duration;
                    EXPECT_TRUE(dec.decodeObjectMotion(dx, dy, duration));
                    EXPECT_EQ(dx, -32);
                    EXPECT_EQ(dy, 48);
                    EXPECT_EQ(duration, 0u);
                    break;
                }
                case VCD_ObjectStatisticsTag: {
                    std::uint16_t a, b;
                    EXPECT_TRUE(dec.decodeObjectStatistics(a, b));
                    EXPECT_EQ(b, 13);
                    break;
                }
                case VCD_ObjectSplitInfoTag: {
                    std::uint32_t v;
                    EXPECT_TRUE(dec.decodeObjectSplitInfo(v));
                    EXPECT_EQ(v, 5u);
                    break;
                }
                case VCD_ObjectMergeInfoTag: {
                    BitReader r;
                    std::uint32_t v = 0;
                    EXPECT_TRUE(dec.getSubTagReader(r) && r.readU32(v));
                    EXPECT_EQ(v, 6u);
                    break;
                }
                case VCD_ObjectCurrentPolygonShapeTag:
                case VCD_ObjectFirstPolygonShapeTag: {
                    const bool current = dec.getSubTagId() == VCD_ObjectCurrentPolygonShapeTag;
                    const VCDObjectProperties& want = current ? shape : firstShape;
                    VCDObjectProperties got;
                    initVCDObjectProperties(got);
                    std::uint32_t when = 0;
                    ASSERT_TRUE(current ? dec.decodeObjectCurrentShape(got) : dec.decodeObjectFirstShape(got, when));
                    if (!current) {
                        EXPECT_EQ(when, 0x12345678u);
                    }
                    expectSameShapeAndPoints(got, want);
                    EXPECT_TRUE(got.isValid());
                    break;
                }
                case VCD_ObjectColorHistogramTag: {
                    std::uint8_t colour[128], grey[16];
                    ASSERT_TRUE(dec.decodeObjectColorHistogram(colour, grey));
                    EXPECT_EQ(std::memcmp(colour, in.colour, 128), 0);
                    EXPECT_EQ(std::memcmp(grey, in.grey, 16), 0);
                    break;
                }
                case VCD_ObjectHSVHistogramTag: {
                    std::uint8_t hsv[192];
                    ASSERT_TRUE(dec.decodeObjectHSVHistogram(hsv));
                    EXPECT_EQ(std::memcmp(hsv, in.hsv, 192), 0);
                    break;
                }
                case VCD_ObjectGlobalPositionTag: {
                    VCDGlobalPosition p;
                    ASSERT_TRUE(dec.decodeObjectGlobalPosition(p));
                    EXPECT_EQ(p.flags, in.position.flags);
                    EXPECT_FLOAT_EQ(p.x, in.position.x);
                    EXPECT_FLOAT_EQ(p.y, in.position.y);
                    EXPECT_FLOAT_EQ(p.z, in.position.z);
                    EXPECT_NEAR(p.zSpread, in.position.zSpread, 0.02);
                    EXPECT_NEAR(p.spreadA, in.position.spreadA, 0.02);
                    EXPECT_NEAR(p.spreadB, in.position.spreadB, 0.02);
                    // The heading comes back as a signed byte angle.
                    const float twoPi = 2.0f * 3.14159265f;
                    float diff = std::fmod(p.heading - in.position.heading + 2 * twoPi, twoPi);
                    EXPECT_LT(std::min(diff, twoPi - diff), twoPi / 256.0f + 1e-4f);
                    break;
                }
                default:
                    ADD_FAILURE() << "unexpected sub-tag " << int(dec.getSubTagId());
            }
            dec.nextSubTag();
        }
        EXPECT_EQ(seen, (std::vector<std::uint8_t>{0, 1, 2, 3, 18, 19, 7, 8, 9}));
        EXPECT_EQ(dec.getErrorFlags(), std::uint32_t{0x4});  // only the end of the record
    }
    EXPECT_GT(written, 40);  // most random shapes lie within the coordinate range
}

TEST(ObjectEncoder, AHundredPointPolygonReadsBack) {
    std::vector<Point> pts;
    for (int i = 0; i < 100; ++i) {  // the first, 99 more and the closing copy
        const double a = 2 * 3.141592653589793 * i / 100;
        pts.push_back({1000 + static_cast<int>(std::lround(500 * std::cos(a))),
                       1000 + static_cast<int>(std::lround(500 * std::sin(a)))});
    }
    VCDObjectProperties shape = polygon(pts);
    ASSERT_EQ(shape.pointCount, 100u);
    Bytes buffer(2000);
    C_VCDObjectEncoder enc(BitWriter(buffer.data(), 2000));
    ASSERT_TRUE(enc.beginObject(1, 0, 0));
    ASSERT_TRUE(enc.putCurrentShape(shape));
    C_VCDObjectDecoder dec;
    ASSERT_TRUE(dec.decode(buffer.data(), enc.getWriter().byteLength()));
    VCDObjectProperties got;
    initVCDObjectProperties(got);
    ASSERT_TRUE(dec.decodeObjectCurrentShape(got));
    EXPECT_EQ(got.pointCount, 100u);
    EXPECT_EQ(got.points[99].x, pts[0].x);
}

TEST(ObjectEncoder, DeltaWidths) {
    Bytes buffer(256);
    auto readBack = [&](const VCDObjectProperties& shape) {
        BitWriter w(buffer.data(), 256);
        EXPECT_TRUE(encodeVCDShapePolygon(w, shape));
        BitReader r(buffer.data(), w.byteLength());
        VCDObjectProperties got;
        initVCDObjectProperties(got);
        EXPECT_TRUE(decodePolygonShape(r, got, false));
        return got;
    };
    // Too wide: written without points, read back as the box corners.
    VCDObjectProperties wide = readBack(polygon(kRectangle, 20));
    EXPECT_EQ(wide.pointCount, 4u);
    EXPECT_EQ(wide.deltaBits, 1u);
    EXPECT_EQ(wide.points[1].x, 80);
    EXPECT_EQ(wide.points[1].y, 40);
    // Too narrow for the deltas: widened so the points read back.
    VCDObjectProperties narrow = readBack(polygon(kRectangle, 3));
    EXPECT_EQ(narrow.deltaBits, 7u);
    EXPECT_EQ(narrow.points[0].x, 80);
    // Wider than needed is kept.
    EXPECT_EQ(readBack(polygon(kRectangle, 12)).deltaBits, 12u);
}

TEST(ObjectEncoder, PutSubTagCutsPiecesOf63Bytes) {
    Bytes payload(130);
    std::iota(payload.begin(), payload.end(), 0);
    Bytes buffer(200, 0xEE);
    C_VCDObjectEncoder enc(BitWriter(buffer.data(), 136));
    ASSERT_TRUE(enc.putSubTag(9, payload.data(), 130));
    EXPECT_EQ(enc.getWriter().byteLength(), 136u);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(buffer[1], 0x40 | 63);
    EXPECT_EQ(buffer[65], 9);
    EXPECT_EQ(buffer[66], 0x80 | 0x40 | 63);
    EXPECT_EQ(buffer[130], 9);
    EXPECT_EQ(buffer[131], 0x80 | 4);
    EXPECT_EQ(buffer[2], 0);
    EXPECT_EQ(buffer[67], 63);
    EXPECT_EQ(buffer[135], 129);
    EXPECT_EQ(buffer[136], 0xEE);

    Bytes small(200, 0xEE);
    C_VCDObjectEncoder tight(BitWriter(small.data(), 135));
    EXPECT_FALSE(tight.putSubTag(9, payload.data(), 130));
    EXPECT_EQ(tight.getWriter().byteLength(), 0u);
    EXPECT_EQ(small, Bytes(200, 0xEE));
    EXPECT_TRUE(tight.putSubTag(9, payload.data(), 0));
    EXPECT_EQ(tight.getWriter().byteLength(), 0u);
}

TEST(ObjectEncoder, HeadersAndFixedSubTags) {
    Bytes buffer(64);
    C_VCDObjectEncoder idle(BitWriter(buffer.data(), 64));
    EXPECT_TRUE(idle.beginObject(1, 0x20, 2));
    EXPECT_EQ(idle.getWriter().byteLength(), 9u);
    C_VCDObjectEncoder plain(BitWriter(buffer.data(), 64));
    EXPECT_TRUE(plain.beginObject(1, 0, 2));
    EXPECT_EQ(plain.getWriter().byteLength(), 5u);
    EXPECT_TRUE(plain.isValid());

    // The four-byte sub-tags need six bytes.
    C_VCDObjectEncoder five(BitWriter(buffer.data(), 5));
    EXPECT_FALSE(five.putObjectMotion(1, 2));
    EXPECT_FALSE(five.putObjectStatistics(1, 2));
    EXPECT_FALSE(five.putObjectSplitInfo(1));
    EXPECT_FALSE(five.putObjectMergeInfo(1));
    EXPECT_EQ(five.getWriter().byteLength(), 0u);
    C_VCDObjectEncoder six(BitWriter(buffer.data(), 6));
    EXPECT_TRUE(six.putObjectMergeInfo(0x01020304));
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(buffer[1], 4);
    EXPECT_EQ(buffer[5], 4);

    Bytes face(64);
    C_VCDObjectEncoder f(BitWriter(face.data(), 64));
    ASSERT_TRUE(f.beginFaceObject(0x55, 0x66, 0x40, 7, 8, 9, 0x0004000300020001ull));
    C_VCDFaceObjectDecoder fd;
    ASSERT_TRUE(fd.decode(face.data(), f.getWriter().byteLength()));
    EXPECT_EQ(fd.getObjectId(), 0x55u);
    EXPECT_EQ(fd.getFaceBox()[0], 1);
    EXPECT_EQ(fd.getFaceBox()[3], 4);
    EXPECT_EQ(fd.getFaceValue2(), 8);
    EXPECT_EQ(fd.getFaceExtra(), 0x66u);

    traceLogTest::reset();
    traceLogTest::capture();
    EXPECT_FALSE(plain.putColorHistogram());
    EXPECT_EQ(traceLogTest::captured(), "C_VCDObjectEncoder::putColorHistogram obsolete function\n");
    traceLogTest::reset();
}

TEST(ObjectEncoder, HistogramRoom) {
    std::uint8_t hsv[192] = {};
    Bytes two(2, 0xEE);
    BitWriter w(two.data(), 2);
    EXPECT_FALSE(encodeHSVHistogram(w, hsv));
    EXPECT_EQ(two[0], 0);
    EXPECT_EQ(two[1], 1);
    std::uint8_t colour[128] = {}, grey[16] = {};
    Bytes buffer(200);
    BitWriter c(buffer.data(), 200);
    ASSERT_TRUE(encodeColorHistogram(c, colour, grey));
    // 128 one-bit zeros in code 1, 16 two-bit zeros in code 2.
    EXPECT_EQ(c.byteLength(), 2u + 16 + 1 + 4);
    EXPECT_EQ(buffer[18], 2);
}

TEST(ObjectEncoder, GlobalPositionRefusesValuesThatDoNotFit) {
    struct Case {
        const char* name;
        VCDGlobalPosition p;
        bool ok;
    };
    const Case cases[] = {
        {"longitude within 128 degrees", {VCDGlobalPosition::GEOGRAPHIC, 127.9f, 10.0f, 0, 0, 0, 0, 0}, true},
        {"longitude beyond 128 degrees", {VCDGlobalPosition::GEOGRAPHIC, 170.0f, 10.0f, 0, 0, 0, 0, 0}, false},
        {"negative beyond the field", {VCDGlobalPosition::GEOGRAPHIC, -129.0f, 10.0f, 0, 0, 0, 0, 0}, false},
        {"y beyond 256 degrees", {VCDGlobalPosition::GEOGRAPHIC, 1.0f, 300.0f, 0, 0, 0, 0, 0}, false},
        {"metres", {0, 16000000.0f, -30000000.0f, 0, 0, 0, 0, 0}, true},
        {"height beyond 22 bits", {VCDGlobalPosition::HEIGHT, 1.0f, 1.0f, 40000.0f, 0, 0, 0, 0}, false},
        {"not a number", {0, std::nanf(""), 1.0f, 0, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes buffer(32);
        BitWriter w(buffer.data(), 32);
        EXPECT_EQ(writeGlobalPosition(w, c.p), c.ok);
    }
    // Every refused write is reported: no room for the height bits.
    Bytes buffer(32);
    BitWriter w(buffer.data(), 8);
    EXPECT_FALSE(writeGlobalPosition(w, {VCDGlobalPosition::HEIGHT, 1.0f, 1.0f, 2.0f, 0, 0, 0, 0}));
    // Eleven bytes of position, spread bit and height, then three.
    BitWriter h(buffer.data(), 13);
    EXPECT_FALSE(writeGlobalPosition(h, {VCDGlobalPosition::SPREAD_AND_HEADING, 1.0f, 1.0f, 0, 0, 1, 1, 1}));
    BitWriter fits(buffer.data(), 14);
    EXPECT_TRUE(writeGlobalPosition(fits, {VCDGlobalPosition::SPREAD_AND_HEADING, 1.0f, 1.0f, 0, 0, 1, 1, 1}));
}

TEST(ObjectEncoder, FactoryUsesTheEncoderLabel) {
    trackedAllocHook::reset();
    Bytes buffer(16);
    C_VCDObjectEncoder* e = createVCDObjectEncoder(BitWriter(buffer.data(), 16));
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(trackedAllocHook::lastAlloc().source, "src/common/share/vcd/VCDEncoder");
    EXPECT_EQ(trackedAllocHook::lastAlloc().line, 488);
    EXPECT_TRUE(e->beginObject(3, 0, 0));
    EXPECT_EQ(buffer[3], 3);
    destroyVCDObjectEncoder(e);
    EXPECT_EQ(trackedAllocHook::counts().frees, 1u);
    {
        TrackedAllocFailure fail;
        EXPECT_EQ(createVCDObjectEncoder(BitWriter(buffer.data(), 16)), nullptr);
    }
    EXPECT_TRUE(oom::sweep([&] {
        C_VCDObjectEncoder* made = createVCDObjectEncoder(BitWriter(buffer.data(), 16));
        const bool ok = made != nullptr && made->beginObject(4, 0, 0);
        destroyVCDObjectEncoder(made);
        return ok;
    }));
    trackedAllocHook::reset();
}

}  // namespace
