// The No-ROFO-zones page: its records, the quota of 16, zones with the
// alternate style (left out of a changing list, still stored), and moves
// that store only when a converted coordinate changes.
#include "common/wizard/dialog/no_rofo_zones/no_rofo_zones_page.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/ui/style/style.h"
#include "support/drawing.h"
#include "support/toolkit_dialog.h"
#include "support/zone_page_stage.h"

namespace {

using Gdiplus::PointF;
using testsupport::failedProbes;

class NoRofoZonesPageTest : public testsupport::ZonePageStage {
protected:
    // The page is made with new and passed to showPage, so zones that the page should find must be
    // in the editor before this call.
    MaskStartAreaDialog& makePage() {
        page = new MaskStartAreaDialog(&tabs, &model);
        showPage(*page);
        return *page;
    }
    // Refers to the live record, so a call after an action shows what that action stored.
    const KIVConfigPolygonList& zones() { return model.record().tag89.polygons; }

    MaskStartAreaDialog* page = nullptr;
};

TEST_F(NoRofoZonesPageTest, AddedZonesAreStoredUpToTheQuota) {
    MaskStartAreaDialog& p = makePage();
    click(centreOf(p.list.button));
    ASSERT_EQ(zones().count, 1);
    // A new zone has four corners, so pointCountMinus3 is 4 - 3 = 1. points[4] is the first slot
    // past them and must read zero.
    const NoRofoZoneRecord& r = *zones().entries[0];
    EXPECT_EQ((std::vector<int>{r.flagA, r.flagB, r.flagC, r.pointCountMinus3, r.spare}),
              (std::vector<int>{0, 1, 0, 1, 0}));
    EXPECT_EQ(r.points[4].x, 0);
    auto one = shot(p.m_hWnd);
    testsupport::keepDrawing(one.get(), "no_rofo_zones", "one-zone");
    RECT list{};
    p.list.GetWindowRect(&list);
    RECT pageRect{};
    p.GetWindowRect(&pageRect);
    std::vector<testsupport::Probe> rows[2];
    const std::uint32_t background = testsupport::argbOf(Style::colorRef(31));
    // A probe expects plain list background, so a failed one marks something drawn. The rows are
    // sampled 18 and 54 pixels below the list's top; with one zone stored, the second must be
    // blank.
    for (int row = 0; row < 2; ++row)
        for (int x = list.left - pageRect.left + 8; x < list.left - pageRect.left + 120; ++x)
            rows[row].push_back(testsupport::exact(x, list.top - pageRect.top + 18 + 36 * row, background));
    EXPECT_GT(failedProbes(one.get(), rows[0]).size(), 10u);
    EXPECT_TRUE(failedProbes(one.get(), rows[1]).empty());

    // The click above already added one zone, so the loop starts at 1 and makes 15 more calls to
    // reach 16.
    for (int i = 1; i < MaskStartAreaDialog::kQuota; ++i) p.onAddZone();
    EXPECT_EQ(p.list.GetCount(), 16);
    EXPECT_EQ(zones().count, 16);
    EXPECT_FALSE(p.list.button.IsWindowEnabled());
    // Taken with the quota full, so the refused call below is shown to raise its message without
    // another store notice.
    const int before = changes();
    p.onAddZone();
    EXPECT_EQ(boxes, std::vector<std::u16string>{u"The maximum number for these items is already reached."});
    EXPECT_EQ(zones().count, 16);
    EXPECT_EQ(changes(), before);
}

TEST_F(NoRofoZonesPageTest, FlaggedZonesAreNotListedButStayStored) {
    GO_SensitivePolygon* plain = editor.addZoneObject(objectKind::kNoRofoZone, false);
    GO_SensitivePolygon* flagged = editor.addZoneObject(objectKind::kNoRofoZone, true);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(flagged, nullptr);
    const PointF a[] = {{10, 10}, {60, 10}, {60, 60}};
    const PointF b[] = {{100, 100}, {160, 100}, {160, 160}, {100, 160}};
    // The plain zone takes its index first and so gets 1, the id checked in the listing below.
    plain->assignFreeIndex(&editor);
    ASSERT_TRUE(plain->setPoints(a, 3));
    flagged->assignFreeIndex(&editor);
    ASSERT_TRUE(flagged->setPoints(b, 4));
    MaskStartAreaDialog& p = makePage();
    EXPECT_EQ(p.list.GetCount(), 1);
    EXPECT_EQ(p.listing().id(0), 1);
    // Storing writes both, the flagged one with its flag.
    p.changed(&editor);
    ASSERT_EQ(zones().count, 2);
    EXPECT_FALSE(zones().entries[0]->flagA);
    EXPECT_TRUE(zones().entries[1]->flagA);
    EXPECT_EQ(zones().entries[1]->pointCountMinus3, 1);
}

TEST_F(NoRofoZonesPageTest, AMoveStoresOnlyWhenAUnitChanges) {
    MaskStartAreaDialog& p = makePage();
    p.onAddZone();
    ASSERT_EQ(zones().count, 1);
    auto* zone = dynamic_cast<GO_SensitivePolygon*>(editor.findObject(1, objectKind::kNoRofoZone));
    ASSERT_NE(zone, nullptr);
    std::vector<PointF> points;
    for (int i = 0; i < zone->imageCount(); ++i) points.push_back(zone->imagePoint(i));
    struct Case {
        float dx;
        bool stored;
    };
    for (const Case& c : {Case{0.3f, false}, Case{1.0f, true}}) {
        const int before = changes();
        // Both cases start from the original corners, so the shifts do not add up. Coordinates are
        // rounded to whole pixels before conversion: from 327, a shift of 0.3 still gives 327
        // while 1.0 gives 328.
        std::vector<PointF> moved = points;
        moved[0].X += c.dx;
        ASSERT_TRUE(zone->setPoints(moved.data(), static_cast<int>(moved.size())));
        p.changed(&editor);
        EXPECT_EQ(changes(), before + (c.stored ? 1 : 0)) << c.dx;
    }
    // 1.5 is the stored shift of 1 plus the 0.5 that makes the cast round to the nearest pixel.
    EXPECT_EQ(zones().entries[0]->points[0].x, model.record().format.toUnitX(static_cast<int>(points[0].X + 1.5f)));
}

}  // namespace
