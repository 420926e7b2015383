#pragma once
// Two shapes compared field by field in the metadata tests.

#include "common/share/vcd/metadata/object_records.h"

#include <gtest/gtest.h>

#include <cstdint>

// The header fields: box, centre, base, start and area.
inline void expectSameShape(const VCDObjectProperties& read, const VCDObjectProperties& written) {
    EXPECT_EQ(read.box.x0, written.box.x0);
    EXPECT_EQ(read.box.y0, written.box.y0);
    EXPECT_EQ(read.box.x1, written.box.x1);
    EXPECT_EQ(read.box.y1, written.box.y1);
    EXPECT_EQ(read.center.x, written.center.x);
    EXPECT_EQ(read.center.y, written.center.y);
    EXPECT_EQ(read.base.x, written.base.x);
    EXPECT_EQ(read.base.y, written.base.y);
    EXPECT_EQ(read.start.x, written.start.x);
    EXPECT_EQ(read.start.y, written.start.y);
    EXPECT_EQ(read.area, written.area);
}

// The header fields and every point.
inline void expectSameShapeAndPoints(const VCDObjectProperties& read, const VCDObjectProperties& written) {
    expectSameShape(read, written);
    ASSERT_EQ(read.pointCount, written.pointCount);
    for (std::uint32_t i = 0; i < read.pointCount; ++i) {
        EXPECT_EQ(read.points[i].x, written.points[i].x) << i;
        EXPECT_EQ(read.points[i].y, written.points[i].y) << i;
    }
}
