#include "common/share/vcd/metadata/trajectory_coding.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/share/vcd/metadata/trajectory_format.h"
#include "common/share/vcd/metadata/trajectory_writer.h"
#include "trajectory_test_util.h"

namespace {

using Point = C_VCDTrajectoryControlPoint;
using FacePoint = C_VCDFaceTrajectoryControlPoint;

enum class Kind { T6, T66, T65 };

// Header fields; widths in the form the payload holds them.
struct Header {
    Kind kind = Kind::T6;
    std::uint32_t objectId = 0x01020304;
    std::uint32_t startTime = 1000;
    std::uint8_t flagByte = 0x01;
    std::uint8_t tolerance = 2;
    std::uint8_t motionPrecision = 4;
    std::uint32_t timeWidth = 1, skipWidth = 0;
    std::uint32_t initialPosition = 8, position = 1;
    std::uint32_t initialSize = 8, size = 1;
    std::uint32_t initialOffset = 8, offset = 1;
    std::uint32_t flagsWidth = 8;
    std::uint32_t sizeValue = 8;
    std::uint32_t initialScore = 8, score = 1;
};

PayloadBuilder header(const Header& h) {
    PayloadBuilder b;
    b.bits(h.objectId, 32).bits(h.startTime, 32).bits(h.flagByte, 8);
    b.bits(0, 5).bits(1, 1);  // timeScale 1
    b.bits(0, 4).bits(1, 1);  // coordScale 1
    b.bits(h.tolerance, 4);
    if (h.kind != Kind::T65 && (h.flagByte & 0x04) != 0) b.bits(h.motionPrecision, 3);
    b.bits(h.timeWidth - 1, 3).bits(h.skipWidth, 3);
    if ((h.flagByte & 0x03) != 0) b.bits(h.initialPosition - 1, 4).bits(h.position - 1, 3);
    if ((h.flagByte & 0x08) != 0) b.bits(h.initialSize - 1, 4).bits(h.size - 1, 3);
    if ((h.flagByte & 0x10) != 0) b.bits(h.initialOffset - 1, 4).bits(h.offset, 3);
    if ((h.flagByte & 0x20) != 0) b.bits(h.flagsWidth - 1, 3);
    if (h.kind == Kind::T66) b.bits(h.sizeValue - 1, 5);
    if (h.kind == Kind::T65) b.bits(h.initialScore - 1, 4).bits(h.score, 4);
    return b;
}

struct Read {
    bool ok;
    std::vector<Point> points;
};

Read read6(const std::vector<std::uint8_t>& bytes, bool legacy, C_VCDTrajectory* out = nullptr) {
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    BitReader r = readerOver(bytes);
    Read result{readTrajectory(r, t, legacy), pointsOf(t)};
    if (out != nullptr) {
        out->objectId = t.objectId;
        out->startTime = t.startTime;
        out->tolerance = t.tolerance;
        out->flag6 = t.flag6;
        out->flag7 = t.flag7;
        out->motionPrecision = t.motionPrecision;
    }
    return result;
}

Read read66(const std::vector<std::uint8_t>& bytes) {
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    BitReader r = readerOver(bytes);
    return {readTrajectory2(r, t), pointsOf(t)};
}

TEST(TrajectoryReader, HeaderAndFirstPointOnly) {
    Header h;
    h.flagByte = 0xC1;
    h.initialPosition = 5;
    const auto bytes = header(h).bits(0x1F, 5).bits(3, 5).bytes();
    C_VCDTrajectory fields;
    const Read plain = read6(bytes, false, &fields);
    ASSERT_TRUE(plain.ok);
    ASSERT_EQ(plain.points.size(), 1u);
    EXPECT_EQ(plain.points[0].time, 0u);
    EXPECT_EQ(plain.points[0].centerX, 31);  // unsigned without the legacy flag
    EXPECT_EQ(plain.points[0].centerY, 3);
    EXPECT_EQ(fields.objectId, 0x01020304u);
    EXPECT_EQ(fields.startTime, 1000u);
    EXPECT_EQ(fields.tolerance, 2);
    EXPECT_EQ(fields.flag6, 1);
    EXPECT_EQ(fields.flag7, 1);
    EXPECT_EQ(fields.motionPrecision, 4);
    const Read legacy = read6(bytes, true);
    ASSERT_EQ(legacy.points.size(), 1u);
    EXPECT_EQ(legacy.points[0].centerX, -1);
}

TEST(TrajectoryReader, ChunksJoinLeastSignificantFirst) {
    // Time difference 300 with time chunks of 4 bits: 0xC, 0x2, 0x1 in three
    // passes; the centre takes a 1-bit chunk in each pass (x: -1, y: 0).
    Header h;
    h.timeWidth = 4;
    h.initialPosition = 4;
    auto b = header(h).bits(1, 4).bits(2, 4);
    b.bits(0xC, 4).bit(1).bit(0).bit(1);
    b.bits(0x2, 4).bit(1).bit(0).bit(1);
    b.bits(0x1, 4).bit(1).bit(0).bit(0);
    // Then a point whose differences are all 0: one pass of 4 + 1 + 1 + 1 bits.
    // It lies in the last byte, so a byte of 1-bits follows (a point cut short).
    b.bits(0, 4).bit(0).bit(0).bit(0).bits(0xFF, 8);
    const Read r = read6(b.bytes(), false);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_EQ(r.points[1].time, 300u);
    EXPECT_EQ(r.points[1].centerX, 0);
    EXPECT_EQ(r.points[1].centerY, 2);
    EXPECT_EQ(r.points[2].time, 300u);
    EXPECT_EQ(r.points[2].centerX, 0);
}

TEST(TrajectoryReader, SkippedCountsAndFlags) {
    Header h;
    h.flagByte = 0x21;
    h.skipWidth = 3;
    h.initialPosition = 4;
    h.flagsWidth = 4;
    auto b = header(h).bits(0, 4).bits(0, 4).bits(0x9, 4);
    // skipped 13 = 0b1101: chunks 5 then 1; flags keep 9.
    b.bits(1, 1).bits(5, 3).bit(0).bit(0).bit(1);
    b.bits(0, 1).bits(1, 3).bit(0).bit(0).bit(0);
    b.bit(0);
    // skipped 0, flags change to 3.
    b.bits(1, 1).bits(0, 3).bit(0).bit(0).bit(0);
    b.bit(1).bits(3, 4);
    const Read r = read6(b.bytes(), false);
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_EQ(r.points[0].flags, 9);
    EXPECT_EQ(r.points[1].skipped, 13);
    EXPECT_EQ(r.points[1].flags, 9);
    EXPECT_EQ(r.points[1].time, 1u);
    EXPECT_EQ(r.points[2].skipped, 0);
    EXPECT_EQ(r.points[2].flags, 3);
}

TEST(TrajectoryReader, PointWithoutMotionKeepsThePreviousMotion) {
    Header h;
    h.flagByte = 0x05;
    h.motionPrecision = 2;
    h.initialPosition = 4;
    auto b = header(h).bits(1, 4).bits(1, 4);
    b.bit(1).bits(3, 4).bits(5, 4).bits(0xE, 4);  // motion (5, -2) in 4 bits
    b.bits(1, 3);                                  // motion chunks of 2 bits
    // No motion: time, centre, continuation.
    b.bit(0).bits(1, 1).bit(0).bit(0).bit(0);
    // Motion differences (+1, -1).
    b.bit(1).bits(1, 1).bit(0).bit(0).bits(1, 2).bits(3, 2).bit(0);
    C_VCDTrajectory fields;
    const Read r = read6(b.bytes(), false, &fields);
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_EQ(fields.motionPrecision, 2);
    EXPECT_EQ(r.points[0].hasMotion, 1);
    EXPECT_EQ(r.points[0].motionX, 5);
    EXPECT_EQ(r.points[0].motionY, -2);
    EXPECT_EQ(r.points[1].hasMotion, 0);
    EXPECT_EQ(r.points[1].motionX, 5);
    EXPECT_EQ(r.points[1].motionY, -2);
    EXPECT_EQ(r.points[2].motionX, 6);
    EXPECT_EQ(r.points[2].motionY, -3);
}

TEST(TrajectoryReader, BoxCompletionTable) {
    struct Case {
        const char* name;
        Kind kind;
        std::uint8_t flagByte;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> firstPoint;  // after the header
        std::int16_t centerX, centerY, left, top, right, bottom;
    };
    // Widths: position and size 8 bits, offsets 8 bits (signed).
    const Case cases[] = {
        {"tag 6 box from centre", Kind::T6, 0x19, {{10, 8}, {20, 8}, {6, 8}, {4, 8}, {0, 8}, {1, 8}},
         10, 20, 7, 17, 13, 21},
        {"tag 6 odd width left of zero", Kind::T6, 0x19, {{0, 8}, {0, 8}, {3, 8}, {5, 8}, {0, 8}, {0, 8}},
         0, 0, -2, -3, 1, 2},
        {"tag 65 odd width left of zero", Kind::T65, 0x19, {{0, 8}, {0, 8}, {3, 8}, {5, 8}, {0, 8}, {0, 8}},
         0, 0, -1, -2, 2, 3},
        {"tag 66 box from centre, doubled offset", Kind::T66, 0x19,
         {{10, 8}, {0, 8}, {0, 8}, {0, 8}, {7, 8}, {0, 8}, {3, 8}, {0, 8}}, 10, 0, 5, 0, 12, 0},
        {"tag 6 centre from box", Kind::T6, 0x1A, {{4, 8}, {6, 8}, {6, 8}, {4, 8}, {1, 8}, {0xFF, 8}},
         8, 7, 4, 6, 10, 10},
        {"tag 66 centre from box", Kind::T66, 0x1A, {{4, 8}, {6, 8}, {6, 8}, {4, 8}, {1, 8}, {0xFF, 8}},
         7, 7, 4, 6, 10, 10},
        {"tag 6 corner and size", Kind::T6, 0x0B, {{1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {6, 8}},
         1, 2, 3, 4, 8, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Header h;
        h.kind = c.kind;
        h.flagByte = c.flagByte;
        auto b = header(h);
        for (const auto& f : c.firstPoint) b.bits(f.first, f.second);
        if (c.kind == Kind::T66) b.bits(0, 8);                          // size
        if (c.kind == Kind::T65) b.bits(0, 31).bits(0, 8).bits(0, 8);  // label, score, confidence
        const auto bytes = b.bytes();
        Point p;
        if (c.kind == Kind::T65) {
            FacePointAllocator allocator;
            C_VCDFaceTrajectory t(&allocator);
            BitReader r = readerOver(bytes);
            ASSERT_TRUE(readFaceTrajectory(r, t));
            ASSERT_EQ(t.points.count, 1u);
            const FacePoint& f = t.points.head->value;
            p.centerX = f.centerX, p.centerY = f.centerY, p.left = f.left, p.top = f.top;
            p.right = f.right, p.bottom = f.bottom;
        } else {
            const Read r = c.kind == Kind::T6 ? read6(bytes, false) : read66(bytes);
            ASSERT_EQ(r.points.size(), 1u);
            p = r.points[0];
            if (c.kind == Kind::T6) {
                EXPECT_EQ(p.size, static_cast<std::uint32_t>((p.bottom - p.top) * (p.right - p.left)));
            }
        }
        EXPECT_EQ(p.centerX, c.centerX);
        EXPECT_EQ(p.centerY, c.centerY);
        EXPECT_EQ(p.left, c.left);
        EXPECT_EQ(p.top, c.top);
        EXPECT_EQ(p.right, c.right);
        EXPECT_EQ(p.bottom, c.bottom);
    }
}

TEST(TrajectoryReader, Tag66CodesBaseAndSize) {
    Header h;
    h.kind = Kind::T66;
    h.flagByte = 0x09;
    h.initialPosition = 6;
    h.sizeValue = 4;
    auto b = header(h);
    b.bits(0x3F, 6).bits(2, 6).bits(0x3E, 6).bits(4, 6);  // centre (-1, 2), base (-2, 4), signed
    b.bits(3, 8).bits(5, 8);                              // width, height
    b.bits(9, 4);                                         // size
    // Later: time 1; centre, base +1 each; size +20 = 0x14 in chunks 4, 1.
    b.bits(1, 1).bits(1, 1).bits(1, 1).bits(1, 1).bits(1, 1).bits(0, 1).bits(0, 1).bits(0x4, 4).bit(1);
    b.bits(0, 1).bits(0, 1).bits(0, 1).bits(0, 1).bits(0, 1).bits(0, 1).bits(0, 1).bits(0x1, 4).bit(0);
    const Read r = read66(b.bytes());
    ASSERT_EQ(r.points.size(), 2u);
    EXPECT_EQ(r.points[0].centerX, -1);
    EXPECT_EQ(r.points[0].baseX, -2);
    EXPECT_EQ(r.points[0].baseY, 4);
    EXPECT_EQ(r.points[0].size, 9u);
    EXPECT_EQ(r.points[0].right, 3);
    EXPECT_EQ(r.points[0].bottom, 5);
    // Two passes of 1-bit chunks: +1 is 0b01 over 2 bits.
    EXPECT_EQ(r.points[1].centerX, 0);
    EXPECT_EQ(r.points[1].baseY, 5);
    EXPECT_EQ(r.points[1].size, 29u);
}

TEST(TrajectoryReader, FaceLabelsAndScores) {
    Header h;
    h.kind = Kind::T65;
    h.initialPosition = 4;
    h.initialScore = 16;
    h.score = 4;
    auto b = header(h).bits(1, 4).bits(2, 4).bits(0x12345678, 31).bits(16000, 16).bits(20000, 16);
    // Score +3, confidence 0xFFFF (-1 as it wraps at 16 bits) in four 4-bit chunks.
    b.bits(1, 1).bits(0, 1).bits(0, 1).bits(3, 4).bits(0xF, 4).bit(1);
    for (int i = 0; i < 3; ++i) b.bits(0, 1).bits(0, 1).bits(0, 1).bits(0, 4).bits(0xF, 4).bit(i < 2);
    b.bit(0);  // label unchanged
    b.bits(1, 1).bits(0, 1).bits(0, 1).bits(0, 4).bits(0, 4).bit(0);
    b.bit(0);
    const auto bytes = b.bytes();
    FacePointAllocator allocator;
    C_VCDFaceTrajectory t(&allocator);
    BitReader r = readerOver(bytes);
    ASSERT_TRUE(readFaceTrajectory(r, t));
    const auto points = pointsOf(t);
    ASSERT_EQ(points.size(), 3u);
    for (const auto& p : points) EXPECT_EQ(p.label, 0x12345678u);
    EXPECT_EQ(points[1].score, 16003);
    EXPECT_EQ(points[1].confidence, 19999);
    EXPECT_EQ(points[2].time, 2u);
    EXPECT_EQ(points[2].score, 16003);
}

// A payload of several points made by our writer (tag 6, 66 or 65).
std::vector<std::uint8_t> samplePayload(Kind kind) {
    PointAllocator allocator;
    FacePointAllocator faceAllocator;
    C_VCDTrajectory t(&allocator);
    C_VCDFaceTrajectory face(&faceAllocator);
    t.objectId = face.objectId = 9;
    for (int i = 0; i < 12; ++i) {
        Point p;
        p.time = static_cast<std::uint32_t>(i * 3 + (i == 7 ? 200 : 0));
        p.left = static_cast<std::int16_t>(-5 + i * 7);
        p.top = static_cast<std::int16_t>(3 - i);
        p.right = static_cast<std::int16_t>(p.left + 10 + i);
        p.bottom = static_cast<std::int16_t>(p.top + 20);
        p.centerX = static_cast<std::int16_t>(p.left + 4);
        p.centerY = static_cast<std::int16_t>(p.top + 9);
        p.motionX = static_cast<std::int16_t>(i * 40 - 100);
        p.hasMotion = i % 3 != 1;
        p.skipped = static_cast<std::uint8_t>(i % 4);
        p.flags = static_cast<std::uint8_t>(i / 5);
        EXPECT_TRUE(t.points.push_back(p));
        FacePoint f;
        f.time = p.time;
        f.left = p.left, f.top = p.top, f.right = p.right, f.bottom = p.bottom;
        f.centerX = p.centerX, f.centerY = p.centerY;
        f.score = static_cast<std::uint16_t>(1000 * i);
        f.label = static_cast<std::uint32_t>(i / 4);
        EXPECT_TRUE(face.points.push_back(f));
    }
    std::vector<std::uint8_t> bytes(512);
    BitWriter w(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    EXPECT_TRUE(kind == Kind::T6    ? writeTrajectory(w, t)
                : kind == Kind::T66 ? writeTrajectory2(w, t)
                                    : writeFaceTrajectory(w, face));
    bytes.resize(w.byteLength());
    return bytes;
}

// Every prefix of a payload reads as a prefix of its points.
template <typename ReadAll>
void checkPrefixes(const std::vector<std::uint8_t>& bytes, ReadAll readAll) {
    const auto full = readAll(bytes);
    ASSERT_EQ(full.size(), 12u);
    std::size_t previous = 0;
    for (std::size_t n = 0; n <= bytes.size(); ++n) {
        SCOPED_TRACE(n);
        const auto points = readAll(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
        ASSERT_LE(points.size(), full.size());
        for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(points[i], full[i]);
        EXPECT_GE(points.size(), previous);
        previous = points.size();
        if (n <= 5) {
            EXPECT_EQ(points.size(), 0u);
        }
    }
}

TEST(TrajectoryReader, TruncatedPayloadKeepsOnlyWholePoints) {
    for (bool legacy : {false, true}) {
        checkPrefixes(samplePayload(Kind::T6), [&](const std::vector<std::uint8_t>& b) {
            const Read r = read6(b, legacy);
            EXPECT_TRUE(r.ok);
            return r.points;
        });
    }
    checkPrefixes(samplePayload(Kind::T66), [](const std::vector<std::uint8_t>& b) {
        const Read r = read66(b);
        EXPECT_TRUE(r.ok);
        return r.points;
    });
    checkPrefixes(samplePayload(Kind::T65), [](const std::vector<std::uint8_t>& b) {
        FacePointAllocator allocator;
        C_VCDFaceTrajectory t(&allocator);
        BitReader r = readerOver(b);
        EXPECT_TRUE(readFaceTrajectory(r, t));
        return pointsOf(t);
    });
}

TEST(TrajectoryReader, ExhaustedAllocatorFails) {
    const auto bytes = samplePayload(Kind::T66);
    for (long budget : {0L, 1L, 5L}) {
        SCOPED_TRACE(budget);
        PointAllocator allocator(budget);
        C_VCDTrajectory t(&allocator);
        BitReader r = readerOver(bytes);
        EXPECT_FALSE(readTrajectory2(r, t));
        EXPECT_EQ(t.points.count, static_cast<std::uint32_t>(budget));
    }
    C_VCDTrajectory none;
    BitReader r = readerOver(bytes);
    EXPECT_FALSE(readTrajectory2(r, none));
}

TEST(TrajectoryReader, ReadingResetsTheRecord) {
    Header h;
    h.initialPosition = 4;
    const auto bytes = header(h).bits(1, 4).bits(1, 4).bytes();
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    t.motionPrecision = 1;
    t.coordScale = 9;
    setPoints(t, std::vector<Point>(3));
    BitReader r = readerOver(bytes);
    ASSERT_TRUE(readTrajectory(r, t, false));
    EXPECT_EQ(t.points.count, 1u);
    EXPECT_EQ(t.motionPrecision, 4);
    EXPECT_EQ(t.coordScale, 1);
    EXPECT_EQ(allocator.inUse(), 1);
}

}  // namespace

namespace {

TEST(TrajectoryFormat, SignExtensionIsDefinedForEveryWidth) {
    struct Case {
        std::uint32_t value;
        std::uint64_t bits;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0, 0, 0},                             // a field of no bits
        {0xFFFFFFFFu, 0, 0},                   // has no bits to give
        {1, 1, 0xFFFFFFFFu},                   // -1 in one bit
        {0, 1, 0},
        {0x7F, 8, 0x7F},
        {0x80, 8, 0xFFFFFF80u},
        {0x1FF, 8, 0xFFFFFFFFu},               // bits above the field are not part of it
        {0x8000, 16, 0xFFFF8000u},
        {0x40000000, 31, 0xC0000000u},
        {0x80000000u, 32, 0x80000000u},
        {0x12345678, 64, 0x12345678},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.value << " in " << std::dec << c.bits << " bits");
        EXPECT_EQ(signExtendField(c.value, c.bits), c.expected);
    }
}

}  // namespace
