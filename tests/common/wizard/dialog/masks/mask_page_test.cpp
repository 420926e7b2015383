// The Kiv-mask page in the man-overboard family (masks only) and in the two
// families with parameters: the check boxes that keep one limit, the
// duration's units and clamps, the slider, and Escape.
#include "common/wizard/dialog/masks/mask_page.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/ui/input_testing.h"
#include "support/drawing.h"
#include "support/toolkit_dialog.h"
#include "support/zone_page_stage.h"

namespace {

using Gdiplus::PointF;
using plat::win32::testing::Input;

// Drives a real InsensitiveAreaDialog with clicks, typed keys and window messages, then reads the
// configuration record behind its model. The algorithm and the tag values have to be in the record
// before the page is made, because they decide which controls exist and what these show. After
// input the message queue is pumped, so that the record is read once the page has reacted. The
// shared stage supplies the tabs, the model, the editor and the count of reported changes.
constexpr std::uint32_t kTracking = 0x00080F00u;
constexpr std::uint32_t kMotion = 0xB0C20F00u;

class MaskPageTest : public testsupport::ZonePageStage {
protected:
    // The page must be shown, not just constructed: the constructor creates no window, and the
    // control handles the tests look at would be null.
    InsensitiveAreaDialog& makePage() {
        page = new InsensitiveAreaDialog(&tabs, &model);
        showPage(*page);
        return *page;
    }
    ConfigData& config() { return model.record(); }
    // The arguments are in stored units, 150 to a second for the duration, and are written without
    // any clamping, so a test can put out-of-range values in the record. Both limits start
    // switched on.
    void tracking(std::uint16_t duration, std::uint16_t distance) {
        setAlgorithm(kTracking);
        TrackingParameters& t = config().tag27;
        t = TrackingParameters{2, true, duration, true, distance};
        config().setOption(InsensitiveAreaDialog::kTrackingOption, true);
    }
    // Selecting the whole text makes the typing replace the old value instead of adding to it. The
    // focus then moves to the list, so the box has lost it by the time the caller reads the
    // record.
    void typeDuration(const std::u16string& value) {
        page->durationBox.SetFocus();
        page->durationBox.SetSel(0, -1);
        Input::type(value);
        testsupport::pumpThroughObjects();
        page->list.SetFocus();
        testsupport::pumpThroughObjects();
    }

    InsensitiveAreaDialog* page = nullptr;
};

TEST_F(MaskPageTest, TheManOverboardFamilyHasMasksOnly) {
    // Copied before the page exists, so that a write to the tracking tag by this family would
    // show.
    const TrackingParameters before = config().tag27;
    InsensitiveAreaDialog& p = makePage();
    // A null handle means the control was never created, not that it is hidden.
    EXPECT_EQ(p.section.m_hWnd, nullptr);
    EXPECT_EQ(p.slider.m_hWnd, nullptr);
    EXPECT_EQ(p.durationBox.m_hWnd, nullptr);
    click(centreOf(p.list.button));
    ASSERT_EQ(config().sensitiveArea.polygons.count, 1);
    EXPECT_TRUE(config().sensitiveArea.polygons.entries[0]->flagB);
    EXPECT_FALSE(config().getOption(InsensitiveAreaDialog::kTrackingOption));
    EXPECT_FALSE(config().getOption(InsensitiveAreaDialog::kMotionOption));
    EXPECT_EQ(config().tag27.byte0, before.byte0);
    EXPECT_EQ(config().sensitivityMaskOutdated, 1);
    // The record had no masking tag: the masks go out as the polygon list.
    EXPECT_TRUE(config().getOption(InsensitiveAreaDialog::kMaskPolygonsOption));
    EXPECT_TRUE(config().sensitiveArea.usePolygons);
    auto s = shot(p.m_hWnd);
    testsupport::keepDrawing(s.get(), "masks", "man-overboard");
}

TEST_F(MaskPageTest, AMaskListIsStoredIntoARecordWithoutMaskTag) {
    ASSERT_FALSE(config().getOption(KIVConfigTagId::MaskingAreas));
    InsensitiveAreaDialog& p = makePage();
    click(centreOf(p.list.button));
    ASSERT_EQ(config().sensitiveArea.polygons.count, 1);
    ASSERT_TRUE(config().store());
    // Some spare bytes are allotted and the buffer is then cut to the length getConfiguration
    // returns, so the reader is not handed trailing zeros.
    std::vector<std::uint8_t> blob(config().configurationSize() + 16);
    blob.resize(config().getConfiguration(blob.data(), static_cast<std::uint32_t>(blob.size())));
    // A second, empty record reads the bytes, so the count of 1 can come from nowhere but the
    // written configuration.
    ConfigDataBase back;
    ASSERT_TRUE(back.setSplitConfiguration(blob.data(), static_cast<std::uint32_t>(blob.size())));
    ASSERT_TRUE(back.loadIfNeeded());
    EXPECT_EQ(back.sensitiveArea.polygons.count, 1);
}

// At least one of the two limits has to stay on. Clearing the duration therefore disables the
// distance check box while it is still checked, and its flag in the record stays set.
TEST_F(MaskPageTest, ClearingOneLimitLocksTheOther) {
    tracking(150, 20);
    InsensitiveAreaDialog& p = makePage();
    ASSERT_NE(p.durationCheck.m_hWnd, nullptr);
    EXPECT_TRUE(p.durationCheck.isChecked());
    EXPECT_TRUE(p.distanceCheck.IsWindowEnabled());
    auto both = shot(p.m_hWnd);
    testsupport::keepDrawing(both.get(), "masks", "tracking");
    click(centreOf(p.durationCheck));
    EXPECT_FALSE(p.durationCheck.isChecked());
    EXPECT_FALSE(p.durationBox.IsWindowEnabled());
    EXPECT_FALSE(p.distanceCheck.IsWindowEnabled());
    EXPECT_TRUE(p.distanceCheck.isChecked());
    EXPECT_FALSE(config().tag27.flagA);
    EXPECT_TRUE(config().tag27.flagB);
    // The check box's painting follows it.
    auto cleared = shot(p.m_hWnd);
    testsupport::keepDrawing(cleared.get(), "masks", "tracking-duration-cleared");
    // Both rectangles are in screen coordinates; subtracting the page's corner gives positions
    // within the page's picture.
    RECT box{};
    p.durationCheck.GetWindowRect(&box);
    RECT pageRect{};
    p.GetWindowRect(&pageRect);
    std::vector<testsupport::Probe> mark;
    for (int x = box.left - pageRect.left; x < box.right - pageRect.left; ++x)
        for (int y = box.top - pageRect.top; y < box.bottom - pageRect.top; ++y) mark.push_back(testsupport::exact(x, y, 0));
    // Every pixel of the check box is probed in the pictures taken before and after the click. The
    // same misses in both would mean that the state changed but the drawing did not.
    EXPECT_NE(testsupport::failedProbes(both.get(), mark), testsupport::failedProbes(cleared.get(), mark));
}

// Entries are limited to 75 to 300 units, that is 0.5 to 2 seconds. Typing 3 would be 450 and
// becomes 300; typing 0.1 would be 15 and becomes 75. The box is rewritten with the limited value,
// so it agrees with the record.
TEST_F(MaskPageTest, DurationsAreHeldInUnitsOf150PerSecond) {
    tracking(150, 20);
    InsensitiveAreaDialog& p = makePage();
    struct Case {
        const char16_t* typed;
        std::uint16_t stored;
        float shown;
    };
    for (const Case& c : {Case{u"3", 300, 2.0f}, Case{u"0.1", 75, 0.5f}, Case{u"1.0", 150, 1.0f}}) {
        typeDuration(c.typed);
        EXPECT_EQ(config().tag27.valueA, c.stored);
        EXPECT_FLOAT_EQ(p.durationBox.getFloat(), c.shown);
    }
    EXPECT_TRUE(config().getOption(InsensitiveAreaDialog::kTrackingOption));
}

TEST_F(MaskPageTest, AReloadClampsTheConfigurationsValues) {
    tracking(500, 40);
    InsensitiveAreaDialog& p = makePage();
    EXPECT_EQ(config().tag27.valueA, 300);
    EXPECT_EQ(config().tag27.valueB, 32);
    EXPECT_FLOAT_EQ(p.durationBox.getFloat(), 2.0f);
    EXPECT_EQ(p.distanceBox.getInt(), 32);
    // Limiting values on load writes to the record but is not reported as a change, unlike an edit
    // by the user.
    EXPECT_EQ(changes(), 0);
}

TEST_F(MaskPageTest, TheSliderSetsTheMotionSensitivity) {
    setAlgorithm(kMotion);
    InsensitiveAreaDialog& p = makePage();
    ASSERT_NE(p.slider.m_hWnd, nullptr);
    EXPECT_EQ(p.list.GetCount(), 0);
    p.slider.setValue(40);
    // The value was set from code, so the scroll message is sent by hand. Its LPARAM names the
    // control it comes from, and the page uses that to tell its slider from other senders.
    p.SendMessage(WM_HSCROLL, 0, reinterpret_cast<LPARAM>(p.slider.m_hWnd));
    EXPECT_EQ(config().tag72, 40);
    EXPECT_TRUE(config().getOption(InsensitiveAreaDialog::kMotionOption));
    // A scroll message of another window changes nothing.
    p.slider.setValue(70);
    p.SendMessage(WM_HSCROLL, 0, reinterpret_cast<LPARAM>(p.list.m_hWnd));
    // The slider already stands at 70, so the unchanged 40 proves that it was not read for the
    // list's message.
    EXPECT_EQ(config().tag72, 40);
}

TEST_F(MaskPageTest, EscapeDropsAMaskThatWasNeverStored) {
    InsensitiveAreaDialog& p = makePage();
    // This mask goes through the page and reaches the record, which makes it the one that has to
    // survive Escape.
    p.onAddZone();
    ASSERT_EQ(config().sensitiveArea.polygons.count, 1);
    // A mask the editor made while the page was not told.
    GO_SensitivePolygon* drawn = editor.addZoneObject(objectKind::kMask, false);
    ASSERT_NE(drawn, nullptr);
    drawn->assignFreeIndex(&editor);
    const PointF nodes[] = {{10, 10}, {60, 10}, {60, 60}};
    ASSERT_TRUE(drawn->setPoints(nodes, 3));
    // The editor now has two masks and the record one; Escape is expected to bring the editor back
    // to what the record holds.
    EXPECT_EQ(editor.countOfKind(objectKind::kMask), 2);
    p.SetFocus();
    Input::key(VK_ESCAPE);
    testsupport::pumpThroughObjects();
    EXPECT_EQ(editor.countOfKind(objectKind::kMask), 1);
    EXPECT_EQ(p.list.GetCount(), 1);
    EXPECT_EQ(config().sensitiveArea.polygons.count, 1);
    // Escape must not close the page, although it commonly cancels a dialog.
    EXPECT_NE(p.m_hWnd, nullptr);
}

TEST_F(MaskPageTest, ANoticeBeforeTheWindowExistsMakesIt) {
    page = new InsensitiveAreaDialog(&tabs, &model);
    ASSERT_EQ(page->m_hWnd, nullptr);
    // A notice can arrive before the page was ever shown, so the handler creates the window
    // itself. The busy counter must be back at 0 afterwards, and the filling of the controls must
    // not count as a change.
    page->changed(&editor);
    ASSERT_NE(page->m_hWnd, nullptr);
    EXPECT_EQ(page->busy, 0);
    EXPECT_EQ(changes(), 0);
    page->DestroyWindow();
}

}  // namespace
