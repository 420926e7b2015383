#include "common/share/vcd/metadata/trajectory_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "common/share/vcd/metadata/trajectory_coding.h"
#include "trajectory_test_util.h"

namespace {

using Point = C_VCDTrajectoryControlPoint;
using FacePoint = C_VCDFaceTrajectoryControlPoint;
using Bytes = std::vector<std::uint8_t>;

enum class Kind { T6, T66, T65 };

bool write(Kind kind, C_VCDTrajectory& t, Bytes& out, std::uint32_t capacity = 1 << 16) {
    out.assign(capacity, 0);
    BitWriter w(out.data(), capacity);
    const bool ok = kind == Kind::T6 ? writeTrajectory(w, t) : writeTrajectory2(w, t);
    out.resize(w.byteLength());
    return ok;
}

bool write(C_VCDFaceTrajectory& t, Bytes& out, std::uint32_t capacity = 1 << 16) {
    out.assign(capacity, 0);
    BitWriter w(out.data(), capacity);
    const bool ok = writeFaceTrajectory(w, t);
    out.resize(w.byteLength());
    return ok;
}

std::uint32_t headerBits(const Bytes& bytes, std::uint32_t position, std::uint32_t n) {
    BitReader r = readerOver(bytes);
    std::uint32_t v = 0;
    EXPECT_TRUE(r.skipBits(position));
    EXPECT_TRUE(r.readBits(v, n));
    return v;
}

Point boxPoint(std::uint32_t time, std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom,
               std::int16_t centerX, std::int16_t centerY) {
    Point p;
    p.time = time;
    p.left = left;
    p.top = top;
    p.right = right;
    p.bottom = bottom;
    p.centerX = centerX;
    p.centerY = centerY;
    p.size = boxArea(left, top, right, bottom);
    return p;
}

TEST(TrajectoryWriter, RefusesWhatCannotBeWrittenExactly) {
    struct Case {
        const char* name;
        std::vector<Point> points;
        std::uint16_t tolerance;
        std::uint8_t motionPrecision;
    };
    Point moving;
    moving.hasMotion = 1;
    Point late;
    late.time = 3;
    const Case cases[] = {
        {"no points", {}, 1, 4},
        {"tolerance 16", {Point{}}, 16, 4},
        {"first time not 0", {late}, 1, 4},
        {"motion precision 8", {moving}, 1, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PointAllocator allocator;
        C_VCDTrajectory t(&allocator);
        setPoints(t, c.points);
        t.tolerance = c.tolerance;
        t.motionPrecision = c.motionPrecision;
        Bytes out;
        EXPECT_FALSE(write(Kind::T6, t, out));
        EXPECT_FALSE(write(Kind::T66, t, out));
    }
    FacePointAllocator faceAllocator;
    C_VCDFaceTrajectory face(&faceAllocator);
    Bytes out;
    EXPECT_FALSE(write(face, out));
    EXPECT_TRUE(face.points.push_back(FacePoint{}));
    face.tolerance = 16;
    EXPECT_FALSE(write(face, out));
    face.tolerance = 15;
    EXPECT_TRUE(write(face, out));
    // A precision above 7 matters only when motion is written.
    PointAllocator allocator;
    C_VCDTrajectory still(&allocator);
    EXPECT_TRUE(still.points.push_back(Point{}));
    still.motionPrecision = 9;
    EXPECT_TRUE(write(Kind::T6, still, out));
}

TEST(TrajectoryWriter, RefusesMoreThan65535Points) {
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    for (std::uint32_t i = 0; i <= kMaxTrajectoryPoints; ++i) {
        Point p;
        p.time = i;
        EXPECT_TRUE(t.points.push_back(p));
    }
    Bytes out;
    EXPECT_FALSE(write(Kind::T6, t, out, 1 << 20));
    t.points.pop_front();
    t.points.head->value.time = 0;
    EXPECT_TRUE(write(Kind::T6, t, out, 1 << 20));
}

TEST(TrajectoryWriter, OnePointIsHeaderAndFirstPointPaddedWithOnes) {
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    EXPECT_TRUE(t.points.push_back(boxPoint(0, 1, 2, 5, 6, 3, 4)));
    Bytes out;
    ASSERT_TRUE(write(Kind::T6, t, out));
    // Header 117 bits; first point: centre 4 + 4, size 3 + 3, offset 1 + 1,
    // flags 8; then 3 pad bits.
    ASSERT_EQ(out.size(), 18u);
    EXPECT_EQ(out.back() & 0x07, 0x07);
    C_VCDTrajectory back(&allocator);
    BitReader r = readerOver(out);
    ASSERT_TRUE(readTrajectory(r, back, false));
    ASSERT_EQ(back.points.count, 1u);
    EXPECT_EQ(back.points.head->value, t.points.head->value);
}

TEST(TrajectoryWriter, PointBitsAndTimeWidth) {
    struct Case {
        const char* name;
        int movingPoint;  // -1: none
        std::uint8_t flag6;
        std::uint8_t flagByte;
    };
    const Case cases[] = {
        {"no motion", -1, 0, 0x39},
        {"motion on a later point", 3, 0, 0x3D},
        {"motion on the first point", 0, 1, 0x7D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PointAllocator allocator;
        C_VCDTrajectory t(&allocator);
        t.flag6 = c.flag6;
        // 8 later points 5 ticks apart: bit length 3 for all of them.
        for (int i = 0; i < 9; ++i) {
            Point p = boxPoint(static_cast<std::uint32_t>(5 * i), 10, 10, 20, 20, 15, 15);
            p.hasMotion = i == c.movingPoint;
            p.motionX = p.hasMotion ? 3 : 0;
            EXPECT_TRUE(t.points.push_back(p));
        }
        Bytes out;
        ASSERT_TRUE(write(Kind::T66, t, out));
        EXPECT_EQ(out[8], c.flagByte);
        const std::uint32_t timeWidthAt = 87 + ((c.flagByte & 0x04) != 0 ? 3 : 0);
        EXPECT_EQ(headerBits(out, timeWidthAt, 3) + 1, 3u);
    }
}

// The offset chunk width is chosen on the single form of the offset, also
// for tag 66, which codes the doubled form (in more passes where needed).
TEST(TrajectoryWriter, OffsetWidthIsChosenOnTheSingleForm) {
    for (Kind kind : {Kind::T6, Kind::T66}) {
        SCOPED_TRACE(kind == Kind::T6 ? "tag 6" : "tag 66");
        PointAllocator allocator;
        C_VCDTrajectory t(&allocator);
        // The centre steps between the middle of the box and one right of it.
        for (int i = 0; i < 9; ++i) {
            Point p = boxPoint(static_cast<std::uint32_t>(i), 10, 10, 20, 20, static_cast<std::int16_t>(15 + i % 2), 15);
            p.baseX = p.centerX;
            p.baseY = 20;
            EXPECT_TRUE(t.points.push_back(p));
        }
        const auto written = pointsOf(t);
        Bytes out;
        ASSERT_TRUE(write(kind, t, out));
        ASSERT_EQ(out[8], 0x39);
        EXPECT_EQ(headerBits(out, 111, 3), 2u);
        C_VCDTrajectory back(&allocator);
        BitReader r = readerOver(out);
        ASSERT_TRUE(kind == Kind::T6 ? readTrajectory(r, back, false) : readTrajectory2(r, back));
        auto expected = written;
        if (kind == Kind::T6)
            for (auto& p : expected) p.baseX = p.baseY = 0;
        EXPECT_EQ(pointsOf(back), expected);
    }
}

TEST(TrajectoryWriter, FullBufferFails) {
    PointAllocator allocator;
    C_VCDTrajectory t(&allocator);
    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(t.points.push_back(boxPoint(static_cast<std::uint32_t>(i * 7), 0, 0, 10, 10, 5, 5)));
    }
    Bytes out;
    ASSERT_TRUE(write(Kind::T6, t, out));
    const auto needed = static_cast<std::uint32_t>(out.size());
    for (std::uint32_t capacity = 0; capacity < needed; ++capacity) {
        SCOPED_TRACE(capacity);
        EXPECT_FALSE(write(Kind::T6, t, out, capacity));
    }
    EXPECT_TRUE(write(Kind::T6, t, out, needed));
}

// Boxes left of or above zero with odd extents: the tag 6 reader moves such
// a corner down by one, so the writer picks offsets that undo it, or codes
// the corner itself where no offset can.
TEST(TrajectoryWriter, NegativeBoxesReadBackExactly) {
    struct Case {
        std::int16_t left, top, right, bottom, centerX, centerY;
        bool cornerForm;
    };
    const Case cases[] = {
        {-1, -1, 2, 2, 0, 0, true},
        {-1, 5, 4, 9, 1, 7, true},
        {-3, -7, 0, -2, -2, -5, false},
        {-30, -40, -11, -1, -20, -20, false},
        {-2, -2, 1, 1, 0, 0, false},
        {4, 6, 9, 11, 6, 8, false},
        {-32768, -32768, 32767, 32767, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.left << "," << c.top << " " << c.right << "," << c.bottom);
        PointAllocator allocator;
        C_VCDTrajectory t(&allocator);
        EXPECT_TRUE(t.points.push_back(boxPoint(0, 0, 0, 4, 4, 2, 2)));
        EXPECT_TRUE(t.points.push_back(boxPoint(1, c.left, c.top, c.right, c.bottom, c.centerX, c.centerY)));
        const auto written = pointsOf(t);
        Bytes out;
        ASSERT_TRUE(write(Kind::T6, t, out));
        EXPECT_EQ((out[8] & 0x02) != 0, c.cornerForm);
        for (bool legacy : {false, true}) {
            C_VCDTrajectory back(&allocator);
            BitReader r = readerOver(out);
            ASSERT_TRUE(readTrajectory(r, back, legacy));
            EXPECT_EQ(pointsOf(back), written);
        }
    }
}

// Seeded random trajectories through writer and reader, every kind.
class RandomTrajectory {
public:
    explicit RandomTrajectory(std::uint32_t seed) : rng_(seed) {}

    std::uint32_t below(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng_); }
    std::int16_t coordinate() {
        switch (below(8)) {
        case 0: return static_cast<std::int16_t>(below(65536));
        case 1: return static_cast<std::int16_t>(static_cast<int>(below(64)) - 32);
        default: return static_cast<std::int16_t>(static_cast<int>(below(6000)) - 3000);
        }
    }
    std::int16_t near(std::int16_t v) {
        return below(10) == 0 ? coordinate() : static_cast<std::int16_t>(v + static_cast<int>(below(41)) - 20);
    }
    std::uint32_t timeStep() {
        switch (below(10)) {
        case 0: return below(0xFFFFFFFFu);
        case 1: return 0;
        default: return below(300);
        }
    }

    template <typename Record>
    void header(Record& t) {
        t.objectId = below(0xFFFFFFFFu);
        t.startTime = below(0xFFFFFFFFu);
        const std::uint32_t scales[] = {1, 90, 3600, 0, below(0xFFFFFFFFu) + 1};
        t.timeScale = scales[below(5)];
        t.coordScale = static_cast<std::uint16_t>(below(65536));
        t.tolerance = static_cast<std::uint16_t>(below(16));
        t.flag6 = static_cast<std::uint8_t>(below(2));
        t.flag7 = static_cast<std::uint8_t>(below(2));
    }

    // A point near the previous one (or anywhere, now and then).
    template <typename P>
    void box(P& p, const P& prev, bool first) {
        p.left = first ? coordinate() : near(prev.left);
        p.top = first ? coordinate() : near(prev.top);
        p.right = static_cast<std::int16_t>(p.left + static_cast<int>(below(200)) - (below(8) == 0 ? 150 : 0));
        p.bottom = static_cast<std::int16_t>(p.top + static_cast<int>(below(200)));
        p.centerX = static_cast<std::int16_t>((p.left + p.right) / 2 + static_cast<int>(below(7)) - 3);
        p.centerY = static_cast<std::int16_t>((p.top + p.bottom) / 2 + static_cast<int>(below(7)) - 3);
        p.time = first ? 0 : prev.time + timeStep();
        // The first point's count has no meaning and is not coded.
        p.skipped = static_cast<std::uint8_t>(below(4) == 0 && !first ? below(256) : 0);
        p.flags = static_cast<std::uint8_t>(below(5) == 0 ? below(256) : prev.flags);
    }

    void fill(C_VCDTrajectory& t, bool motion) {
        header(t);
        t.motionPrecision = static_cast<std::uint8_t>(below(8));
        const std::uint32_t n = 1 + below(60);
        Point prev;
        for (std::uint32_t i = 0; i < n; ++i) {
            Point p;
            box(p, prev, i == 0);
            p.baseX = near(p.centerX);
            p.baseY = near(p.bottom);
            p.hasMotion = motion && below(3) != 0;
            p.motionX = static_cast<std::int16_t>(below(3) == 0 ? coordinate() : near(prev.motionX));
            p.motionY = static_cast<std::int16_t>(near(prev.motionY));
            p.size = below(4) == 0 ? below(0xFFFFFFFFu) : prev.size + below(5000);
            EXPECT_TRUE(t.points.push_back(p));
            prev = p;
        }
    }

    void fill(C_VCDFaceTrajectory& t) {
        header(t);
        const std::uint32_t n = 1 + below(60);
        FacePoint prev;
        for (std::uint32_t i = 0; i < n; ++i) {
            FacePoint p;
            box(p, prev, i == 0);
            p.score = static_cast<std::uint16_t>(below(3) == 0 ? below(65536) : prev.score + below(50));
            p.confidence = static_cast<std::uint16_t>(below(65536));
            p.label = below(4) == 0 || i == 0 ? below(0x80000000u) : prev.label;
            EXPECT_TRUE(t.points.push_back(p));
            prev = p;
        }
    }

private:
    std::mt19937 rng_;
};

template <typename Record>
void expectSameHeader(const Record& a, const Record& b) {
    EXPECT_EQ(a.objectId, b.objectId);
    EXPECT_EQ(a.startTime, b.startTime);
    EXPECT_EQ(a.timeScale, b.timeScale);
    EXPECT_EQ(a.coordScale, b.coordScale);
    EXPECT_EQ(a.tolerance, b.tolerance);
    EXPECT_EQ(a.flag6, b.flag6);
    EXPECT_EQ(a.flag7, b.flag7);
}

TEST(TrajectoryWriter, RandomTrajectoriesReadBackExactly) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        RandomTrajectory random(seed);
        const Kind kind = seed % 3 == 0 ? Kind::T66 : Kind::T6;
        if (seed % 3 == 2) {
            FacePointAllocator allocator;
            C_VCDFaceTrajectory t(&allocator), back(&allocator);
            random.fill(t);
            Bytes out;
            ASSERT_TRUE(write(t, out));
            BitReader r = readerOver(out);
            ASSERT_TRUE(readFaceTrajectory(r, back));
            expectSameHeader(back, t);
            ASSERT_EQ(pointsOf(back), pointsOf(t));
            continue;
        }
        PointAllocator allocator;
        C_VCDTrajectory t(&allocator);
        random.fill(t, seed % 5 != 0);
        Bytes out;
        ASSERT_TRUE(write(kind, t, out));
        // The writer gave points without motion the previous motion.
        auto expected = pointsOf(t);
        const bool anyMotion = std::any_of(expected.begin(), expected.end(), [](const Point& p) { return p.hasMotion; });
        if (kind == Kind::T6) {
            for (auto& p : expected) {
                p.baseX = p.baseY = 0;
                p.size = boxArea(p.left, p.top, p.right, p.bottom);
            }
        }
        for (bool legacy : {false, true}) {
            C_VCDTrajectory back(&allocator);
            BitReader r = readerOver(out);
            ASSERT_TRUE(kind == Kind::T6 ? readTrajectory(r, back, legacy) : readTrajectory2(r, back));
            expectSameHeader(back, t);
            EXPECT_EQ(back.motionPrecision, anyMotion ? t.motionPrecision : 4);
            ASSERT_EQ(pointsOf(back), expected);
            if (kind == Kind::T66) break;
        }
    }
}

}  // namespace
