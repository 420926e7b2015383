#include "common/share/vcd/geometry/geometric_primitive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(GeometricPrimitive, RescaleCoordinate) {
    struct Case {
        std::int32_t v, size, pixels;
    };
    const Case cases[] = {
        {32768, 704, 704}, {16384, 704, 352}, {0, 704, 0},         {-100, 704, -1},  // toward zero, not -2
        {-32768, 704, -703}, {1, 704, 0},    {23, 704, 0},          {24, 704, 1},
        {32768, 65535, 65535}, {INT32_MAX, 65535, INT32_MAX},       {INT32_MIN, 65535, INT32_MIN},
        // Exact halves: 256 x 704 / 32768 = 5.5 rounds up; 5.5 - 1/32768 does not.
        {256, 704, 6},         {255, 704, 5},                       {-256, 704, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " @" << c.size);
        EXPECT_EQ(rescaleCoordinate(c.v, c.size), c.pixels);
    }
}

TEST(GeometricPrimitive, FaceAreaLimits) {
    std::uint32_t lo = 0, hi = 0;
    rescaleFaceArea(176, 144, 100, 100, lo, hi);  // 25344 x 100 / 25600 = 99
    EXPECT_EQ(lo, 99u);
    EXPECT_EQ(hi, 99u);
    rescaleFaceArea(176, 144, 101, 101, lo, hi);  // 99.99: floor and ceil part
    EXPECT_EQ(lo, 99u);
    EXPECT_EQ(hi, 100u);
    rescaleFaceArea(65535, 65535, 0xFFFFFFFF, 0xFFFFFFFF, lo, hi);
    EXPECT_EQ(lo, 0xFFFFFFFFu);
    EXPECT_EQ(hi, 0xFFFFFFFFu);
}

// Records what it was asked and answers with a fixed result.
struct FakeTransform : PTZ_TransformIfc {
    bool valid = true;
    int prepares = 0;
    ptzPosition from, to;
    std::int32_t width = 0, height = 0;
    bool closed = false;
    std::uint32_t inCount = 0;

    bool prepare(std::int32_t w, std::int32_t h, const ptzPosition& f, const ptzPosition& t) override {
        ++prepares;
        width = w;
        height = h;
        from = f;
        to = t;
        return valid;
    }
    // Valid: every point shifted 10 pixels right; else no points.
    bool apply(const std::int32_t* xs, const std::int32_t* ys, std::uint32_t count, std::int32_t* outXs,
               std::int32_t* outYs, std::uint8_t& outCount, bool c) override {
        closed = c;
        inCount = count;
        if (!valid) {
            outCount = 0;
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            outXs[i] = rescaleCoordinate(xs[i], width) + 10;
            outYs[i] = rescaleCoordinate(ys[i], height);
        }
        outCount = static_cast<std::uint8_t>(count);
        return true;
    }
};

struct Geometry : testing::Test {
    C_VCDPolygonGeometry g;
    FakeTransform transform;
    const std::int32_t xs[3] = {0, 32768, 16384};
    const std::int32_t ys[3] = {0, 0, 32768};
    const ptzPosition drawnAt{1000, 200, 150, 0};
    const ptzPosition elsewhere{2000, 200, 150, 0};
};

TEST_F(Geometry, FirstRescaleAlwaysConverts) {
    ASSERT_TRUE(g.configure(xs, ys, 3, drawnAt));
    EXPECT_EQ(g.frameWidth, 32768);
    EXPECT_EQ(g.frameHeight, 32768);
    EXPECT_TRUE(g.rescale(704, 576, drawnAt, &transform, false, true));
    EXPECT_EQ(g.currentCount, 3u);
    EXPECT_EQ(g.currentX[1], 704);
    EXPECT_EQ(g.currentX[2], 352);
    EXPECT_EQ(g.currentY[2], 576);
    EXPECT_EQ(transform.prepares, 0);  // the camera is where the area was drawn
    // Nothing changed: nothing done, unless forced.
    EXPECT_FALSE(g.rescale(704, 576, drawnAt, &transform, false, true));
    EXPECT_TRUE(g.rescale(704, 576, drawnAt, &transform, true, true));
    EXPECT_TRUE(g.rescale(352, 288, drawnAt, &transform, false, true));
    EXPECT_EQ(g.currentX[1], 352);

    std::int32_t many[17] = {};
    EXPECT_FALSE(g.configure(many, many, 17, drawnAt));
    EXPECT_EQ(g.configuredCount, 3u);
}

TEST_F(Geometry, MovedCameraMapsThroughTheTransform) {
    ASSERT_TRUE(g.configure(xs, ys, 3, drawnAt));
    EXPECT_TRUE(g.rescale(704, 576, elsewhere, &transform, false, false));
    EXPECT_EQ(transform.prepares, 1);
    EXPECT_EQ(transform.from.pan, 1000);
    EXPECT_EQ(transform.to.pan, 2000);
    EXPECT_EQ(transform.width, 704);
    EXPECT_FALSE(transform.closed);
    EXPECT_EQ(transform.inCount, 3u);
    EXPECT_EQ(g.currentX[0], 10);
    EXPECT_EQ(g.currentPosition.pan, 2000);
    EXPECT_FALSE(g.rescale(704, 576, elsewhere, &transform, false, false));
    EXPECT_EQ(transform.prepares, 1);
    // A new frame size at the same moved position is mapped again.
    EXPECT_TRUE(g.rescale(352, 288, elsewhere, &transform, false, true));
    EXPECT_EQ(transform.prepares, 2);
    EXPECT_EQ(g.currentX[1], 362);
    EXPECT_TRUE(transform.closed);
    // Back where it was drawn: the plain conversion.
    EXPECT_TRUE(g.rescale(352, 288, drawnAt, &transform, false, true));
    EXPECT_EQ(transform.prepares, 2);
    EXPECT_EQ(g.currentX[1], 352);
}

TEST_F(Geometry, NoHomographyLeavesNoPoints) {
    ASSERT_TRUE(g.configure(xs, ys, 3, drawnAt));
    transform.valid = false;
    EXPECT_TRUE(g.rescale(704, 576, elsewhere, &transform, false, true));
    EXPECT_EQ(g.currentCount, 0u);
}

TEST_F(Geometry, PositionsWithoutZoomOrTransformAreNotMapped) {
    struct Case {
        const char* name;
        ptzPosition drawn, camera;
        bool withTransform;
    };
    const Case cases[] = {
        {"camera zoom 0", drawnAt, ptzPosition{2000, 200, 0, 0}, true},
        {"drawn without a position", ptzPosition{}, elsewhere, true},
        {"no transform", drawnAt, elsewhere, false},
        {"only the fourth word differs", drawnAt, ptzPosition{1000, 200, 150, 9}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTransform t;
        ASSERT_TRUE(g.configure(xs, ys, 3, c.drawn));
        EXPECT_TRUE(g.rescale(704, 576, c.camera, c.withTransform ? &t : nullptr, false, true));
        EXPECT_EQ(t.prepares, 0);
        EXPECT_EQ(g.currentCount, 3u);
        EXPECT_EQ(g.currentX[1], 704);
    }
}

// The least detector: what the base gives.
inline constexpr char TestPrimitive_className[] = "TestPrimitive";
struct TestPrimitive : C_VCDGeometricPrimitive {
    int decoded = 0;
    bool decodeSettings(const std::uint8_t*, std::uint32_t length) override {
        decoded = static_cast<int>(length);
        return true;
    }
    const char* className() const override { return TestPrimitive_className; }
    std::uint32_t objectSize() const override { return sizeof(TestPrimitive); }
    bool isA(const char* name) const override {
        return name == TestPrimitive_className || C_VCDGeometricPrimitive::isA(name);
    }
    C_VCDGeometricPrimitive* copyTo(void* memory) const override { return ::new (memory) TestPrimitive(*this); }
};

TEST(GeometricPrimitive, BaseContract) {
    TestPrimitive p;
    EXPECT_TRUE(p.isA(TestPrimitive_className));
    EXPECT_TRUE(p.isA(C_VCDGeometricPrimitive_className));
    const std::string equalText = "C_VCDGeometricPrimitive";
    EXPECT_FALSE(p.isA(equalText.c_str()));
    EXPECT_FALSE(p.isA(nullptr));
    EXPECT_TRUE(p.handlesObjects());
    EXPECT_TRUE(p.handlesFaces());
    EXPECT_EQ(p.objectStateSize(), 0u);
    p.decodeSettings(nullptr, 5);
    alignas(TestPrimitive) unsigned char memory[sizeof(TestPrimitive)];
    C_VCDGeometricPrimitive* copy = p.copyTo(memory);
    EXPECT_EQ(static_cast<TestPrimitive*>(copy)->decoded, 5);
    EXPECT_STREQ(copy->className(), "TestPrimitive");
    copy->rescale(704, 576, ptzPosition{}, nullptr, false);
    copy->evaluateFrame();
    copy->~C_VCDGeometricPrimitive();
}

}  // namespace
