/*
 * Checks region handles by the kind, bounding box and points they report after being combined,
 * reset and moved. Each region is created and deleted by the test that uses it.
 */
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"

namespace {

TEST(GdiRegion, CombineModesTable) {
    // a = (0,0)-(10,10), b = (5,5)-(15,15).
    struct Case {
        int mode;
        int kind;
        RECT box;
        POINT inside;
        POINT outside;
    };
    // The squares share (5,5)-(10,10), a plain rectangle, so RGN_AND is simple. The union, XOR and
    // difference are not rectangles, so a point such as (12, 2) can lie in the box of the union
    // yet outside the region. RGN_COPY takes a alone.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, {7, 7}, {2, 2}},
        {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, {12, 12}, {12, 2}},
        {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, {2, 2}, {7, 7}},
        {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, {2, 2}, {7, 7}},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, {9, 9}, {10, 10}},
    };
    for (const Case& c : cases) {
        HRGN a = CreateRectRgn(0, 0, 10, 10);
        HRGN b = CreateRectRgn(5, 5, 15, 15);
        HRGN out = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(out, a, b, c.mode), c.kind) << c.mode;
        RECT box;
        EXPECT_EQ(GetRgnBox(out, &box), c.kind);
        EXPECT_EQ(box.left, c.box.left) << c.mode;
        EXPECT_EQ(box.right, c.box.right) << c.mode;
        EXPECT_EQ(box.bottom, c.box.bottom) << c.mode;
        EXPECT_TRUE(PtInRegion(out, c.inside.x, c.inside.y)) << c.mode;
        EXPECT_FALSE(PtInRegion(out, c.outside.x, c.outside.y)) << c.mode;
        for (HRGN r : {a, b, out}) EXPECT_TRUE(DeleteObject(r));
    }
}

TEST(GdiRegion, EmptyOffsetAndBadHandles) {
    HRGN r = CreateRectRgn(10, 10, 5, 20);  // inverted: empty
    RECT box;
    EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
    EXPECT_TRUE(SetRectRgn(r, 0, 0, 4, 4));
    EXPECT_EQ(OffsetRgn(r, 10, 20), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(r, 10, 20));
    EXPECT_FALSE(PtInRegion(r, 14, 24));  // right and bottom are outside
    const RECT probe{13, 23, 30, 30};
    EXPECT_TRUE(RectInRegion(r, &probe));
    HRGN same = CreateRectRgn(10, 20, 14, 24);
    EXPECT_TRUE(EqualRgn(r, same));
    // RGN_AND needs two sources, so a null second one is an error; so is the unknown mode 9 below.
    EXPECT_EQ(CombineRgn(r, r, nullptr, RGN_AND), RGN_ERROR);
    EXPECT_EQ(CombineRgn(r, r, same, 9), RGN_ERROR);
    EXPECT_EQ(GetObjectType(r), OBJ_REGION);
    DeleteObject(r);
    DeleteObject(same);
}

}  // namespace
