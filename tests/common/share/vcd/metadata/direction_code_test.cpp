/*
 * Checks the fixed-point cosine table and the conversions between a displacement in x and y and a
 * pair of direction code (0 to 31) and length class (0 to 3). The tests go from the table to
 * single vectors, back again through classifyVector, on to flow angles and last to whole maps.
 * Code 0 points to negative x, 8 to negative y, 16 to positive x and 24 to positive y, so one step
 * is 11.25 degrees. The way back needs a scale that lies between the lengths of the classes, which
 * is why the round trips use 12.
 */
#include "common/share/vcd/metadata/direction_code.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

TEST(DirectionCode, RotationTableIsTheRoundedCosine) {
    for (int k = 0; k < 32; ++k) {
        SCOPED_TRACE(k);
        // The table is shifted by half a turn: entry 16 is the cosine of 0 and entry 0 that of
        // -180 degrees. Rounding matters at entry 8, where the floating-point cosine is a tiny
        // number rather than 0.
        EXPECT_EQ(vcdRotationTable[k], std::lround(1024.0 * std::cos(2.0 * 3.14159265358979323846 * (k - 16) / 32.0)));
    }
    EXPECT_EQ(vcdRotationTable[16], 1024);
    EXPECT_EQ(vcdRotationTable[0], -1024);
    EXPECT_EQ(vcdRotationTable[8], 0);
}

TEST(DirectionCode, VectorsOfCodes) {
    struct Case {
        std::uint8_t code, lengthClass;
        std::int32_t dx, dy;
    };
    // Classes 0 to 3 stand for lengths 0, 8, 16 and 32. The last case shows the rounding: the
    // table entry for code 4 is -724, 32 * -724 / 1024 is -22.625, and the floor gives -23, not
    // -22.
    const Case cases[] = {
        {16, 3, 32, 0}, {24, 1, 0, 8}, {0, 3, -32, 0}, {8, 2, 0, -16}, {5, 0, 0, 0}, {4, 3, -23, -23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.code) << "/" << int(c.lengthClass));
        std::int32_t dx, dy;
        directionToVector(c.code, c.lengthClass, dx, dy);
        EXPECT_EQ(dx, c.dx);
        EXPECT_EQ(dy, c.dy);
    }
}

TEST(DirectionCode, CodesAndClassesSurviveTheRoundTripAtScale12) {
    for (std::uint8_t code = 0; code < 32; ++code) {
        for (std::uint8_t lengthClass = 1; lengthClass <= 3; ++lengthClass) {
            SCOPED_TRACE(testing::Message() << int(code) << "/" << int(lengthClass));
            std::int32_t dx, dy;
            directionToVector(code, lengthClass, dx, dy);
            const double length = std::hypot(dx, dy);
            // The floor takes less than 1 from either component, so the length can be off by up to
            // about 1.42.
            EXPECT_NEAR(length, 4 << lengthClass, 1.5);
            std::uint8_t c, k;
            // With scale 12, class 1 reaches up to 12 and class 3 starts above 5/3 of it, 20. The
            // lengths near 8, 16 and 32 stay clear of both borders.
            classifyVector(static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dy), 12, c, k);
            EXPECT_EQ(k, lengthClass);
            if (lengthClass > 1) {
                EXPECT_EQ(c, code);
            } else {
                // Length 8 is coarse: the floor of the table entry can tip
                // the angle into the next sector.
                EXPECT_LE(((c - code + 1) & 31), 2);
            }
        }
    }
}

TEST(DirectionCode, Classification) {
    struct Case {
        const char* name;
        std::int16_t dx, dy;
        std::int32_t scale;
        std::uint8_t code, lengthClass;
    };
    // The border cases pin which side a length equal to the scale falls on: 12 is still class 1,
    // 13 is class 2. For the longest vectors the sum of squares is 2 to the 31, one more than a
    // signed 32-bit integer holds.
    const Case cases[] = {
        {"no motion", 0, 0, 12, 0, 0},
        {"straight up", 0, -5, 12, 8, 1},
        {"straight down", 0, 30, 12, 24, 3},
        {"right, just above the scale", 13, 0, 12, 16, 2},
        {"right, at the scale", 12, 0, 12, 16, 1},
        {"right, above 5/3 of the scale", 21, 0, 12, 16, 3},
        {"left is sector 0, not 32", -7, 0, 12, 0, 1},
        {"a long vector keeps its class", 256, 0, 12, 16, 3},
        {"the longest vectors", -32768, -32768, 12, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t code, lengthClass;
        classifyVector(c.dx, c.dy, c.scale, code, lengthClass);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(lengthClass, c.lengthClass);
    }
    EXPECT_EQ(vectorToDirection(-1, 0), 0);
    EXPECT_EQ(vectorToDirection(1, 1), 20);
}

TEST(DirectionCode, SectorOfAFlowAngle) {
    struct Case {
        std::int32_t angle;
        std::uint8_t sector;
    };
    // (-((angle + 4) >> 3) - 16) mod 32, never negative.
    const Case cases[] = {{0, 16}, {3, 16}, {4, 15}, {8, 15}, {124, 0}, {128, 0}, {136, 31}, {252, 16}, {255, 16}, {-5, 17},
                          {-13, 18}};
    // Sectors are 8 angle units wide, and the added 4 centres them: 3 still gives 16, 4 gives 15.
    // For 136 the sum 140 >> 3 is 17, and -33 mod 32 is 31. Negative angles rely on a shift that
    // rounds down: -5 gives -1 >> 3 = -1 and so 17.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(directionSectorOfAngle(c.angle), c.sector);
    }
    for (std::int32_t a = -1024; a < 1024; ++a) ASSERT_LT(directionSectorOfAngle(a), 32);
    EXPECT_EQ(sectorsOfTolerance(0), 0);
    EXPECT_EQ(sectorsOfTolerance(4), 1);
    EXPECT_EQ(sectorsOfTolerance(124), 16);
}

TEST(DirectionCode, WholeMapsConvertBothWays) {
    auto vectors = std::make_unique<VCDBlockTrackingMap>();
    std::memset(vectors.get(), 0, sizeof *vectors);
    vectors->width = 20;
    vectors->height = 16;
    for (std::uint32_t r = 0; r < 16; ++r) {
        for (std::uint32_t c = 0; c < 20; ++c) {
            std::int32_t dx, dy;
            const std::uint8_t lengthClass = static_cast<std::uint8_t>((r + c) % 3 == 0 ? 0 : 1 + (r + c) % 3);
            // Moving cells get class 2 or 3. Class 1 is left out because its direction may come
            // back one sector off, which the exact comparison below would not allow.
            directionToVector(static_cast<std::uint8_t>((r * 20 + c) % 32), lengthClass, dx, dy);
            vectors->dx[r][c] = static_cast<std::int16_t>(dx);
            vectors->dy[r][c] = static_cast<std::int16_t>(dy);
            vectors->active[r][c] = (r + c) % 3 == 0;
        }
    }
    auto flow = std::make_unique<VCDFlowMap>();
    polarMapToFlowMap(*vectors, 12, *flow);
    EXPECT_EQ(flow->width, 20u);
    EXPECT_EQ(flow->presence[0][2], 0x0F);  // columns 16..19
    EXPECT_EQ(flow->presence[0][3], 0x00);
    EXPECT_EQ(flow->presence[16][0], 0x00);
    // A cell holds the active flag in bit 7, the length class in bits 5 and 6 and the sector
    // below. This cell was made with code 3, but a zero vector has no direction, so its sector
    // comes back as 0.
    EXPECT_EQ(flow->cells[0][3], 0x80 | 0 << 5 | 0);  // no motion
    EXPECT_EQ(flow->cells[0][2], 3 << 5 | 2);

    auto back = std::make_unique<VCDBlockTrackingMap>();
    // The fill pattern shows that the conversion writes the whole target itself, including cells
    // outside 20 x 16 such as the one checked last.
    std::memset(back.get(), 0xCC, sizeof *back);
    flowMapToPolarMap(*flow, *back);
    EXPECT_EQ(back->width, 20u);
    for (std::uint32_t r = 0; r < 16; ++r) {
        for (std::uint32_t c = 0; c < 20; ++c) {
            SCOPED_TRACE(testing::Message() << r << "," << c);
            const bool moving = (r + c) % 3 != 0;
            EXPECT_EQ(back->dx[r][c], moving ? vectors->dx[r][c] : 0);
            EXPECT_EQ(back->dy[r][c], moving ? vectors->dy[r][c] : 0);
            EXPECT_EQ(back->active[r][c], vectors->active[r][c]);
        }
    }
    EXPECT_EQ(back->dx[20][20], 0);
}

}  // namespace
