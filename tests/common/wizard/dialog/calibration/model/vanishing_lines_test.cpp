// The vanishing lines kept with a real graphic editor: the listed ids, the
// vanishing point object placed and removed, and the block written from
// and compared with the editor's lines.
#include <gtest/gtest.h>

#include <memory>

#include "common/overlay/canvas/canvas.h"
#include "common/wizard/dialog/calibration/model/vanishing_lines.h"
#include "support/mob_editor.h"

namespace {

using namespace calibration;
using Gdiplus::PointF;

// Runs VanishingLines against a live editor in which the tests draw lines with pixel coordinates.
// The order of calls matters: refresh takes over the ids of the editor's lines, placePoint works
// from those ids and creates, moves or deletes the point object, and store and differsFrom write
// or compare a CalibrationLines block. Deleting objects behind the list's back is how the tests
// reach the stale and shrunken cases. Positions in the block are fractions of the picture's sides,
// 32768 units to a side.
constexpr int kLine = objectKind::kCalibrationLine;
constexpr int kPoint = objectKind::kReferencePoint;

// An editor over a 704 x 576 man-overboard picture.
class VanishingLinesTest : public testing::Test, protected testsupport::MobEditor {
protected:
    // Returns null when the editor refuses another line or the points are not accepted, so callers
    // assert on the result. The points are converted first, because setStoredPoints takes
    // normalized units and not pixels.
    GO_LineDetector* line(PointF a, PointF b) {
        GO_LineDetector* l = editor.createDetector(kLine);
        if (l == nullptr) return nullptr;
        const Gdiplus::Point p[2] = {canvas.pointToNormalized(a), canvas.pointToNormalized(b)};
        if (!l->setStoredPoints(p, 2)) return nullptr;
        return l;
    }
    // The (-1, -1) for a missing point matches no position expected here, so a point that was
    // never placed fails the comparison instead of passing by chance.
    PointF point() const {
        const GO_DetectorBase* p = editor.findObject(1, kPoint);
        return p != nullptr && p->imageCount() > 0 ? p->imagePoint(0) : PointF(-1, -1);
    }
    const KavrelFormat& format() const { return owner.config.format; }

    VanishingLines lines;
};

TEST_F(VanishingLinesTest, RefreshListsTheEditorsLinesAndPoint) {
    // refresh reports a change against the last call, not whether anything is there: an empty
    // editor equals the initially empty list.
    EXPECT_FALSE(lines.refresh(editor));
    ASSERT_NE(line({0, 0}, {100, 100}), nullptr);
    ASSERT_NE(line({0, 100}, {100, 0}), nullptr);
    EXPECT_TRUE(lines.refresh(editor));
    EXPECT_EQ(lines.count(), 2);
    EXPECT_EQ(lines.id(0), 1);
    EXPECT_EQ(lines.id(1), 2);
    // An index past the count gives 0, which no listed line has, since the ids start at 1.
    EXPECT_EQ(lines.id(2), 0);
    EXPECT_FALSE(lines.vanishingPointPresent());
    EXPECT_FALSE(lines.refresh(editor));

    (void)editor.createPoint(kPoint);
    EXPECT_TRUE(lines.refresh(editor));  // only the point changed
    EXPECT_TRUE(lines.vanishingPointPresent());

    // The ids start again at 1 after the deletion, so the third new line gets id 3. The change is
    // noticed although ids 1 and 2 are in use as before.
    editor.deleteObjectsOfKind(kLine);
    ASSERT_NE(line({0, 0}, {10, 10}), nullptr);
    ASSERT_NE(line({0, 0}, {10, 20}), nullptr);
    ASSERT_NE(line({0, 0}, {10, 30}), nullptr);
    EXPECT_TRUE(lines.refresh(editor));
    EXPECT_EQ(lines.count(), 3);
    EXPECT_EQ(lines.id(2), 3);
    EXPECT_EQ(editor.createDetector(kLine), nullptr);  // the editor's quota of three
}

TEST_F(VanishingLinesTest, CrossingLinesPlaceAndStoreTheVanishingPoint) {
    ASSERT_NE(line({0, 0}, {100, 100}), nullptr);
    ASSERT_NE(line({0, 100}, {100, 0}), nullptr);
    (void)lines.refresh(editor);
    const VanishingOutcome out = lines.placePoint(editor);
    ASSERT_EQ(out.result, VanishingResult::placed);
    EXPECT_FLOAT_EQ(point().X, 50);
    EXPECT_FLOAT_EQ(point().Y, 50);

    CalibrationLines block{};
    block.presence = flag::kElevation;
    block.p7 = 65536;
    // The block has neither segments nor a vanishing point yet, so it differs before the first
    // store.
    EXPECT_TRUE(lines.differsFrom(editor, format(), block));
    // No refresh is needed between placePoint and store for the point to be written. The elevation
    // already in the block must come through untouched.
    lines.store(editor, format(), block);
    EXPECT_EQ(block.presence, flag::kElevation | flag::kVanishingPoint);
    EXPECT_EQ(block.p7, 65536u);
    EXPECT_EQ(block.p3a, 2327);
    EXPECT_EQ(block.p3b, 2844);
    ASSERT_EQ(block.segmentCount, 2);
    EXPECT_EQ(block.starts[0].x, 0);
    EXPECT_EQ(block.starts[0].y, 0);
    // 100 * 32768 / 704 = 4654.5 comes out as 4655 and 100 * 32768 / 576 = 5688.9 as 5689, so end
    // points are rounded, whereas toVanishingUnit truncates.
    EXPECT_EQ(block.ends[0].x, 4655);
    EXPECT_EQ(block.ends[0].y, 5689);
    EXPECT_EQ(block.starts[1].y, 5689);
    EXPECT_EQ(block.ends[1].x, 4655);
    EXPECT_FALSE(lines.differsFrom(editor, format(), block));

    // A moved end point, a moved vanishing point, a removed one: each differs.
    CalibrationLines moved = block;
    // The stored value was 0. A single unit counts as a difference; there is no tolerance.
    moved.ends[1].y = 1;
    EXPECT_TRUE(lines.differsFrom(editor, format(), moved));
    moved = block;
    moved.p3b += 1;
    EXPECT_TRUE(lines.differsFrom(editor, format(), moved));
    moved = block;
    moved.presence &= static_cast<std::uint8_t>(~flag::kVanishingPoint);
    EXPECT_TRUE(lines.differsFrom(editor, format(), moved));
}

TEST_F(VanishingLinesTest, RemovingTheSecondLineRemovesThePoint) {
    ASSERT_NE(line({0, 0}, {100, 100}), nullptr);
    ASSERT_NE(line({0, 100}, {100, 0}), nullptr);
    (void)lines.refresh(editor);
    ASSERT_EQ(lines.placePoint(editor).result, VanishingResult::placed);
    CalibrationLines block{};
    // Storing two lines and a point first gives the later store something to take away: it has to
    // clear the flag and lower the segment count, not just add.
    lines.store(editor, format(), block);

    editor.deleteObjectsOfKind(kLine);
    ASSERT_NE(line({0, 0}, {100, 100}), nullptr);
    EXPECT_TRUE(lines.refresh(editor));
    ASSERT_EQ(lines.count(), 1);
    // Too few lines is the outcome that deletes the point object; the other failures leave it
    // alone.
    EXPECT_EQ(lines.placePoint(editor).result, VanishingResult::tooFewLines);
    EXPECT_EQ(editor.findObject(1, kPoint), nullptr);
    (void)lines.refresh(editor);
    lines.store(editor, format(), block);
    EXPECT_EQ(block.presence & flag::kVanishingPoint, 0);
    EXPECT_EQ(block.segmentCount, 1);
}

// The point is put at (200, 100) by hand, away from the lines, so any attempt to move or remove it
// is visible.
TEST_F(VanishingLinesTest, FailuresLeaveThePointWhereItWas) {
    (void)editor.createPointAt(kPoint, PointF(200, 100));
    ASSERT_NE(line({0, 0}, {100, 0}), nullptr);
    ASSERT_NE(line({0, 50}, {100, 50}), nullptr);
    (void)lines.refresh(editor);
    const VanishingOutcome parallel = lines.placePoint(editor);
    EXPECT_EQ(parallel.result, VanishingResult::notComputed);
    EXPECT_EQ(std::u16string(parallel.message), kParallelText);
    EXPECT_FLOAT_EQ(point().X, 200);
    EXPECT_FLOAT_EQ(point().Y, 100);

    // A listed line the editor no longer has.
    editor.deleteObjectsOfKind(kLine);
    // Without a refresh the list still holds the ids of the deleted lines. That is reported as a
    // missing line and not as too few lines, and so the point is kept.
    const VanishingOutcome missing = lines.placePoint(editor);
    EXPECT_EQ(missing.result, VanishingResult::lineMissing);
    EXPECT_EQ(std::u16string(missing.message), kLineMissingText);
    EXPECT_FLOAT_EQ(point().X, 200);
}

TEST_F(VanishingLinesTest, StoredNodesAreClampedToTheImage) {
    GO_LineDetector* l = line({0, 0}, {100, 100});
    ASSERT_NE(l, nullptr);
    ASSERT_NE(line({0, 100}, {100, 0}), nullptr);
    // The editor accepts nodes outside the picture, so the limiting to 0 to 32768 has to show in
    // the block: -5000 becomes 0, 40000 becomes 32768, and 16384 passes unchanged.
    const Gdiplus::Point outside[2] = {Gdiplus::Point(-5000, 40000), Gdiplus::Point(16384, 16384)};
    ASSERT_TRUE(l->setStoredPoints(outside, 2));
    (void)lines.refresh(editor);
    CalibrationLines block{};
    lines.store(editor, format(), block);
    EXPECT_EQ(block.starts[0].x, 0);
    EXPECT_EQ(block.starts[0].y, 32768);
    EXPECT_EQ(block.ends[0].x, 16384);
    EXPECT_EQ(block.ends[0].y, 16384);
}

}  // namespace
