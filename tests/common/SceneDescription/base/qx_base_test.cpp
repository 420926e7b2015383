#include "common/SceneDescription/base/qx_image.h"
#include "common/SceneDescription/base/qx_log.h"
#include "common/SceneDescription/base/qx_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "support/qx_log_capture.h"

namespace {

using namespace QXUT;

using LogCapture = testsupport::QXLogCapture;

struct Counted {
    int* formatted;
};
std::ostream& operator<<(std::ostream& o, const Counted& c) {
    ++*c.formatted;
    return o << "x";
}

TEST(QXLog, WritesEnabledLevelsWithTheirPrefixesAndFormatsNothingElse) {
    LogCapture log(0x02 | 0x10);
    int formatted = 0;
    QXBA::qxError("e ", 1);
    QXBA::qxWarn("w ", Counted{&formatted});
    QXBA::qxInfo("i ", 2.5f);
    EXPECT_EQ(log.out.str(), "Error: e 1\nInfo: i 2.5\n");
    EXPECT_EQ(formatted, 0);
}

TEST(QXLog, NothingAtAllWithLevelBitsZero) {
    LogCapture log(0);
    int formatted = 0;
    QXBA::qxError(Counted{&formatted});
    QXBA::qxInfo(Counted{&formatted});
    EXPECT_EQ(log.out.str(), "");
    EXPECT_EQ(formatted, 0);
}

TEST(QXMath, SaturatingCasts) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(saturateRoundInt8(-0.5f), -1);
    EXPECT_EQ(saturateRoundUInt8(254.6f), 255);
    EXPECT_EQ(saturateRoundInt16(32767.0f), 32767);
    EXPECT_EQ(saturateRoundUInt16(-3.0f), 0);
    EXPECT_EQ(saturateRoundInt32(nan), INT32_MIN);
    EXPECT_EQ(saturateRoundUInt32(nan), 0u);
    EXPECT_EQ(saturateRoundUInt32(4294967296.0f), 4294967295u);
    EXPECT_EQ(saturateRoundInt32(3e9f), INT32_MAX);
    EXPECT_EQ(saturateRoundInt32(-3e9f), INT32_MIN);
    EXPECT_EQ(saturateRoundInt8(-200.f), -128);
    EXPECT_EQ(saturateRoundInt16(2.5f), 3);
    EXPECT_EQ(saturateRoundInt16(-2.5f), -3);
}

TEST(QXMath, TolerantComparisons) {
    EXPECT_TRUE(approxEqualF(0.5f, 0.5f + std::ldexp(1.0f, -24)));
    EXPECT_FALSE(approxEqualF(0.5f, 0.5f + std::ldexp(1.0f, -22)));
    EXPECT_TRUE(approxEqualF(1000.f, 1000.f + 0.00006f));
    EXPECT_TRUE(nearZeroF(1e-8f));
    EXPECT_FALSE(nearZeroF(2.0f * 1.1920929e-07f));
    EXPECT_TRUE(approxEqualD(1.0, 1.0 + 1e-17));
    EXPECT_EQ(clampInt(0, -5, 10), 0);
    EXPECT_EQ(clampFloat(0, 12, 10), 10);
}

TEST(QXMath, EulerRotationMatchesItsFactorsAndInvertsByTranspose) {
    QXMat33 r, t, p;
    rotationFromEulerAngles(r, 0.3, -0.7, 1.1);
    EXPECT_NEAR(r.m[2][0], -std::sin(-0.7), 1e-6);
    EXPECT_NEAR(r.m[0][0], std::cos(1.1) * std::cos(-0.7), 1e-6);
    transposeMat33(t, r);
    mulMat33(p, r, t);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(p.m[i][j], i == j ? 1 : 0, 1e-6);
    EXPECT_NEAR(detMat33(r), 1, 1e-6);
    QXMat33 inv;
    invMat33(inv, r);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(inv.m[i][j], t.m[i][j], 1e-6);
}

TEST(QXImage, ResizeToTheSameByteCountKeepsTheMemory) {
    QXImageView b;
    ASSERT_TRUE(QXIM::createImageBuffer(b, 20, 10, 0, "test : line 1"));
    std::uint8_t* data = b.data;
    ASSERT_TRUE(QXIM::resizeImageBuffer(b, 10, 20, "test : line 2"));
    EXPECT_EQ(b.data, data);
    EXPECT_EQ(b.width, 10);
    EXPECT_EQ(b.stride, 10);
    EXPECT_EQ(b.height, 20);
    QXIM::releaseImageBuffer(b);
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.width, 0);
}

// Reference nearest neighbour: row = floor(i sh / dh), column likewise.
void expectNearest(const std::vector<std::uint8_t>& src, int sw, int sh, const QXImageView& dst) {
    for (int i = 0; i < dst.height; ++i)
        for (int j = 0; j < dst.width; ++j)
            ASSERT_EQ(dst.data[i * dst.stride + j], src[(i * sh / dst.height) * sw + j * sw / dst.width]) << i << "," << j;
}

TEST(QXScaler, SmallDestinationsAreNearestNeighbourAndLargeOnesSplitIntoQuadrants) {
    std::vector<std::uint8_t> src(1024 * 768);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = std::uint8_t(i * 7 + i / 1024);
    QXImageView s{src.data(), 1024, 768, 1024};
    std::vector<std::uint8_t> d(640 * 480);
    QXImageView v{d.data(), 640, 480, 640};
    QXIM::scaleNearestNeighbor(s, v);
    // Four 320x240 pieces, each the nearest neighbour of its 512x384 source quadrant.
    for (int q = 0; q < 4; ++q) {
        int sx = (q % 2) * 512, sy = (q / 2) * 384, dx = (q % 2) * 320, dy = (q / 2) * 240;
        for (int i = 0; i < 240; i += 7)
            for (int j = 0; j < 320; j += 5)
                ASSERT_EQ(d[(dy + i) * 640 + dx + j], src[(sy + i * 384 / 240) * 1024 + sx + j * 512 / 320]);
    }
    std::vector<std::uint8_t> small(100 * 60), out(35 * 50);
    for (std::size_t i = 0; i < small.size(); ++i) small[i] = std::uint8_t(i * 13);
    QXImageView a{small.data(), 100, 60, 100}, b{out.data(), 35, 50, 35};
    QXIM::scaleNearestNeighbor(a, b);
    expectNearest(small, 100, 60, b);
}

TEST(QXScaler, OddSourceQuadrantsShareTheMiddle) {
    std::vector<std::uint8_t> src(25);
    for (int i = 0; i < 25; ++i) src[i] = std::uint8_t(i);
    std::vector<std::uint8_t> dst(600 * 4);
    QXImageView s{src.data(), 5, 5, 5}, d{dst.data(), 600, 4, 600};
    QXIM::scaleNearestNeighbor(s, d);
    // Quadrant (300, 2) reads the 3x3 source quadrant at (2, 2): its first pixel is source (2, 2).
    EXPECT_EQ(dst[2 * 600 + 300], src[2 * 5 + 2]);
    EXPECT_EQ(dst[0], src[0]);
    EXPECT_EQ(dst[299], src[2]);  // column 299 of 300 over 3 columns
}

TEST(QXScaler, SameSizeCopiesAcrossStrides) {
    std::vector<std::uint8_t> src(8 * 5), dst(11 * 5, 0xEE);
    for (std::size_t i = 0; i < src.size(); ++i) src[i] = std::uint8_t(i);
    QXImageView s{src.data(), 6, 5, 8}, d{dst.data(), 6, 5, 11};
    QXIM::scaleNearestNeighbor(s, d);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) EXPECT_EQ(dst[y * 11 + x], src[y * 8 + x]);
        EXPECT_EQ(dst[y * 11 + 6], 0xEE);
    }
}

}  // namespace
