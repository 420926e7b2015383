// The ROFO-zones page driven by clicks, typing and the editor's gestures:
// what it stores of a zone, its attributes and their controls, the quota,
// and the notifications that never store.
#include "common/wizard/dialog/rofo_zones/rofo_zones_page.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/ui/style/style.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "support/drawing.h"
#include "support/toolkit_dialog.h"
#include "support/zone_page_stage.h"

namespace {

using Gdiplus::PointF;
using plat::win32::testing::Input;
using testsupport::failedProbes;

class RofoZonesPageTest : public testsupport::ZonePageStage {
protected:
    // The page lists what the editor holds when it is shown, so tests that start with existing
    // zones create them before this call.
    StartAreaDialog& makePage() {
        page = new StartAreaDialog(&tabs, &model);
        showPage(*page);
        return *page;
    }
    const RofoZones& zones() { return model.record().tagFF11; }
    // Returns the item count followed by the bytes in use. Two items, 0x24 with four value bytes
    // and 0x11 with one, take 5 + 2 = 7 bytes, so the vector has 8 elements; bytes past the used
    // part are left out.
    std::vector<std::uint8_t> attributes(int i) {
        const RofoZoneRecord* r = zones().entries[i];
        std::vector<std::uint8_t> out{r->itemCount};
        out.insert(out.end(), r->items, r->items + ZoneAttributes::usedBytes(r->itemCount, r->items));
        return out;
    }
    // Selecting the whole text first makes the typing replace the old value. The box must be
    // enabled, so a zone has to be selected before this is called.
    void typeDistance(const std::u16string& value) {
        page->distance.SetFocus();
        page->distance.SetSel(0, -1);
        Input::type(value);
        testsupport::pumpThroughObjects();
    }

    StartAreaDialog* page = nullptr;
};

TEST_F(RofoZonesPageTest, AnAddedZoneIsStoredWithHorizontalAndZeroMetres) {
    StartAreaDialog& p = makePage();
    EXPECT_EQ(p.list.GetCount(), 0);
    // No row is selected in an empty list, and the property controls stay disabled because there
    // is no zone for them to edit.
    EXPECT_EQ(p.list.GetCurSel(), -1);
    EXPECT_FALSE(p.orientation.IsWindowEnabled());
    EXPECT_FALSE(p.distance.IsWindowEnabled());
    auto empty = shot(p.m_hWnd);
    testsupport::keepDrawing(empty.get(), "rofo_zones", "empty");

    click(centreOf(p.list.button));
    ASSERT_EQ(p.list.GetCount(), 1);
    EXPECT_EQ(p.list.GetCurSel(), 0);
    ASSERT_EQ(zones().count, 1);
    const RofoZoneRecord& r = *zones().entries[0];
    EXPECT_EQ(r.kind, 5);
    EXPECT_EQ(r.pointCountMinus3, 1);
    // The 50 x 50 square at the picture's centre.
    EXPECT_EQ(r.points[0].x, model.record().format.toUnitX(327));
    // Corner 0 at x 327 and corner 2 at y 313 lie 25 pixels either side of the centre: 327 + 25 =
    // 352 and 313 - 25 = 288.
    EXPECT_EQ(r.points[2].y, model.record().format.toUnitY(313));
    // Two items: 0x24, the distance, with four zero bytes, then 0x11, the orientation, with 0 for
    // horizontal.
    EXPECT_EQ(attributes(0), (std::vector<std::uint8_t>{2, 0x24, 0, 0, 0, 0, 0x11, 0}));
    EXPECT_TRUE(p.orientation.IsWindowEnabled());
    EXPECT_TRUE(p.distance.IsWindowEnabled());
    EXPECT_EQ(p.orientation.GetCurSel(), 0);
    EXPECT_FLOAT_EQ(p.distance.getFloat(), 0.0f);
    EXPECT_GT(changes(), 0);

    // The page shows the row where the empty page had none.
    auto one = shot(p.m_hWnd);
    testsupport::keepDrawing(one.get(), "rofo_zones", "one-zone");
    RECT list{};
    p.list.GetWindowRect(&list);
    RECT pageRect{};
    p.GetWindowRect(&pageRect);
    // Probes along the first row's text line.
    std::vector<testsupport::Probe> row;
    const std::uint32_t background = testsupport::argbOf(Style::colorRef(31));
    // The same 112 points are checked on both shots. They must all be background on the empty
    // page, so the failures on the second shot come from the new row.
    for (int x = list.left - pageRect.left + 8; x < list.left - pageRect.left + 120; x += 1)
        row.push_back(testsupport::exact(x, list.top - pageRect.top + 18, background));
    EXPECT_TRUE(failedProbes(empty.get(), row).empty());
    EXPECT_GT(failedProbes(one.get(), row).size(), 10u);
}

// The value is the distance times 65536, written with the high byte first. 1.5 gives 98304 =
// 0x00018000; -0.25 gives -16384, which is 0xFFFFC000 in two's complement.
TEST_F(RofoZonesPageTest, TypedDistancesAreStoredAsSixteenDotSixteen) {
    StartAreaDialog& p = makePage();
    click(centreOf(p.list.button));
    struct Case {
        const char16_t* typed;
        std::vector<std::uint8_t> block;
    };
    const Case cases[] = {{u"1.5", {2, 0x24, 0x00, 0x01, 0x80, 0x00, 0x11, 0}},
                          {u"-0.25", {2, 0x24, 0xFF, 0xFF, 0xC0, 0x00, 0x11, 0}}};
    for (const Case& c : cases) {
        typeDistance(c.typed);
        ASSERT_EQ(zones().count, 1);
        // The typed text is plain ASCII, so copying it unit by unit into a narrow string for the
        // failure message loses nothing.
        EXPECT_EQ(attributes(0), c.block) << std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed));
    }
}

TEST_F(RofoZonesPageTest, VerticalReplacesTheOrientationInPlaceAndRecolours) {
    StartAreaDialog& p = makePage();
    click(centreOf(p.list.button));
    auto* zone = dynamic_cast<GO_SensitivePolygon*>(editor.findObject(1, objectKind::kRofoZone));
    ASSERT_NE(zone, nullptr);
    const std::uint32_t horizontal = zone->fillColor();
    const int before = changes();
    // SetCurSel does not send CBN_SELCHANGE by itself, so the notice a user's choice would cause
    // is sent by hand, with the control's tabOrder as its id.
    p.orientation.SetCurSel(1);
    p.SendMessage(WM_COMMAND, MAKEWPARAM(p.orientation.tabOrder, CBN_SELCHANGE), 0);
    // Only the last byte differs from a new zone's block: the item is overwritten where it stands,
    // not appended, and the count stays 2.
    EXPECT_EQ(attributes(0), (std::vector<std::uint8_t>{2, 0x24, 0, 0, 0, 0, 0x11, 1}));
    EXPECT_EQ(zone->sensitive, 1);
    EXPECT_NE(zone->fillColor(), horizontal);
    EXPECT_EQ(changes(), before + 1);
    // The same choice again: the configuration already holds it.
    p.SendMessage(WM_COMMAND, MAKEWPARAM(p.orientation.tabOrder, CBN_SELCHANGE), 0);
    EXPECT_EQ(changes(), before + 1);
}

TEST_F(RofoZonesPageTest, DrawnZonesKeepTheirPointCodes) {
    makePage();
    struct Case {
        int nodes;
        int code;
    };
    int stored = 0;
    // The code is the node count less 3: 16 gives 13 and the smallest outline, 3, gives 0. The
    // second outline is drawn 200 pixels lower, so it starts clear of the first.
    for (const Case& c : {Case{16, 13}, Case{3, 0}}) {
        std::vector<PointF> nodes;
        for (int i = 0; i < c.nodes; ++i)
            nodes.push_back(PointF(100.0f + 20.0f * i, i % 2 == 0 ? 100.0f + stored * 200 : 160.0f + stored * 200 + i));
        drawZone(nodes);
        ++stored;
        ASSERT_EQ(zones().count, stored) << c.nodes;
        EXPECT_EQ(zones().entries[stored - 1]->pointCountMinus3, c.code) << c.nodes;
    }
}

TEST_F(RofoZonesPageTest, TheSeventhZoneDisablesAddingAndAnEighthIsRefused) {
    StartAreaDialog& p = makePage();
    for (int i = 0; i < StartAreaDialog::kQuota; ++i) p.onAddZone();
    EXPECT_EQ(p.listing().count(), 7);
    EXPECT_FALSE(p.list.button.IsWindowEnabled());
    // Filling the quota is silent and just disables the button; the message comes with the call
    // that goes past it.
    EXPECT_TRUE(boxes.empty());
    const int before = changes();
    p.onAddZone();
    EXPECT_EQ(boxes, std::vector<std::u16string>{u"The maximum number for these items is already reached."});
    EXPECT_EQ(zones().count, 7);
    EXPECT_EQ(changes(), before);
}

TEST_F(RofoZonesPageTest, RemovingByTheGlyphEmptiesListAndConfiguration) {
    StartAreaDialog& p = makePage();
    click(centreOf(p.list.button));
    ASSERT_EQ(zones().count, 1);
    // The pointer is moved and the messages are pumped before the click, so the list has already
    // seen the pointer over the row's glyph when the button goes down.
    Input::moveTo(rowPoint(p.list, 0, true));
    testsupport::pumpThroughObjects();
    click(rowPoint(p.list, 0, true));
    EXPECT_EQ(p.list.GetCount(), 0);
    EXPECT_EQ(zones().count, 0);
    EXPECT_FALSE(p.orientation.IsWindowEnabled());
    EXPECT_TRUE(p.list.button.IsWindowEnabled());
}

TEST_F(RofoZonesPageTest, NotificationsOfThePageItselfNeverStore) {
    // The editor holds a zone the configuration does not.
    ASSERT_TRUE(editor.createShipArea(objectKind::kRofoZone, false));
    StartAreaDialog& p = makePage();
    // Showing the page lists the editor's zone but writes nothing: the list has one entry while
    // the record has none.
    EXPECT_EQ(p.listing().count(), 1);
    EXPECT_EQ(zones().count, 0);
    EXPECT_EQ(changes(), 0);
    p.changed(&p);
    EXPECT_EQ(zones().count, 0);
    // The guard must be back at zero after a notification; left raised, it would keep later
    // notices from being stored.
    EXPECT_EQ(p.busy, 0);
    // The editor's own notice does.
    p.changed(&editor);
    EXPECT_EQ(zones().count, 1);
    EXPECT_EQ(changes(), 1);
    // Hidden: deselected and no longer observing.
    p.activate(false);
    // Hiding the page must also drop the selection and the listener, or the editor would go on
    // notifying a page that is not shown.
    EXPECT_EQ(editor.selectedId(objectKind::kRofoZone), 0);
    EXPECT_EQ(p.attachedEditor(), nullptr);
    EXPECT_NE(editor.listener(), static_cast<SimpleCallback*>(&p));
}

TEST_F(RofoZonesPageTest, ShowingADistanceDoesNotRoundIt) {
    // 1.5 m and 1/65536 m, vertical: the box shows 1.50.
    ASSERT_TRUE(editor.createShipArea(objectKind::kRofoZone, false));
    auto* zone = dynamic_cast<GO_SensitivePolygon*>(editor.findObject(1, objectKind::kRofoZone));
    ASSERT_NE(zone, nullptr);
    // The block works on the zone's own fields, so values set here are what the page reads when it
    // is shown.
    ZoneAttributes block(zone->zoneFlag, zone->zoneData);
    ASSERT_TRUE(block.set(zoneAttribute::kDistance, 98305, 4));
    ASSERT_TRUE(block.set(zoneAttribute::kOrientation, 1, 1));
    StartAreaDialog& p = makePage();
    EXPECT_EQ(p.list.GetCurSel(), 0);
    EXPECT_FLOAT_EQ(p.distance.getFloat(), 1.5f);
    EXPECT_EQ(p.orientation.GetCurSel(), 1);
    // 98305 is 1.5 * 65536 + 1. If the page wrote the displayed 1.50 back, this would read 98304.
    EXPECT_EQ(block.value(zoneAttribute::kDistance), 98305u);
}

// The darkest pixel of a box's caption band (above its field) on the
// page's shot: the caption colour of an enabled box (28) when it is drawn.
template <class Box>
std::uint32_t captionInk(cairo_surface_t* shot, CWnd& page, Box& box) {
    RECT field{};
    box.GetWindowRect(&field);
    POINT top{field.left, field.top};
    // box.rect is in the page's coordinates but GetWindowRect gives screen ones, so the field's
    // corner is converted before it bounds the caption band.
    page.ScreenToClient(&top);
    // Starts at white, which is also the result when the band holds nothing darker, as with a
    // caption that was not drawn.
    std::uint32_t darkest = 0xFFFFFFFF;
    const auto sum = [](std::uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    for (int y = box.rect.top; y < top.y; ++y) {
        for (int x = box.rect.left; x < box.rect.right; ++x) {
            const std::uint32_t c = plat::win32::testing::Screen::pixelAt(shot, x, y);
            // A zero pixel is fully transparent, not black ink. Its channel sum is 0, so without
            // this test it would win as the darkest.
            if (c != 0 && sum(c) < sum(darkest)) darkest = c;
        }
    }
    return darkest;
}

TEST_F(RofoZonesPageTest, ThePropertiesKeepTheirCaptionsWhenThePageIsShownAgain) {
    StartAreaDialog& p = makePage();
    click(centreOf(p.list.button));
    ASSERT_TRUE(p.distance.IsWindowEnabled());
    const std::uint32_t ink = testsupport::argbOf(Style::colorRef(28));
    // The temporary surface lives to the end of the full expression, long enough for captionInk to
    // read it.
    EXPECT_EQ(captionInk(shot(p.m_hWnd).get(), p, p.distance), ink);
    // Another tab, then this one again, as the tab dialog switches them.
    p.activate(false);
    p.ShowWindow(SW_HIDE);
    p.ShowWindow(SW_SHOW);
    p.activate(true);
    const plat::gdi::SurfaceRef again = shot(p.m_hWnd);
    testsupport::keepDrawing(again.get(), "rofo_zones", "shown-again");
    EXPECT_TRUE(p.distance.IsWindowEnabled());
    EXPECT_EQ(captionInk(again.get(), p, p.distance), ink);
    // Both properties are checked after the switch, since a caption could be lost on one box and
    // kept on the other.
    EXPECT_EQ(captionInk(again.get(), p, p.orientation), ink);
}

}  // namespace
