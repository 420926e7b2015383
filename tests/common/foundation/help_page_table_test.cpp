/*
 * Builds help page tables from 32-bit ids and compares their full contents with expected maps. A
 * helper turns a table into an ordinary map by asking for one id after another, so a single
 * equality check covers missing, extra and wrong pages. The tests go from single builds to
 * repeated builds on one table, then to a custom page and ids out of range.
 */
#include "common/foundation/help_page_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Pages = std::map<std::int32_t, std::u16string>;

Pages contents(const HelpPageTable& table) {
    Pages pages;
    // Goes one id past either end, so a find that answers for -1 or idCount would add an entry and
    // break the comparison.
    for (std::int32_t id = -1; id <= HelpPageMap::idCount; ++id) {
        if (const smart_wstring* file = table.pages.find(id)) pages[id] = std::u16string(file->c_str(), file->length());
    }
    // Catches entries the table counts but the scan could not reach.
    EXPECT_EQ(pages.size(), table.pages.size());
    return pages;
}

const Pages kMob = {
    {4, u"Introduction.html"},          {5, u"Configuring_MOB.html"},
    {13, u"Step1_ship_area_tab.html"},  {2, u"Step2_calibration_tab.html"},
    {14, u"Step3_ROFO_zones_tab.html"}, {12, u"Step4_verify_tab.html"},
    {15, u"Step5_no-ROFO_zones_tab.html"}, {9, u"Step6_KIV_masks_tab.html"},
};

TEST(HelpPageTable, FamiliesAndTheirPages) {
    const Pages yra = {
        {0, u"Basics_Tasks_YRA_OMU.html"}, {1, u"Configuring_tasks_general.html"},
        {4, u"Statistics.html"},          {9, u"Sensitive_area.html"},
        {2, u"Calibrating_with_calibration_elements.html"}, {3, u"Global_settings.html"},
        {6, u"Crowd_fields.html"},        {10, u"Idle_removed_parameters.html"},
        {7, u"Tracking.html"},            {8, u"Statistics.html"},
    };
    const Pages flow = {
        {0, u"Basics_Tasks_YRA_Flow.html"}, {4, u"Statistics_Flow.html"},
        {6, u"Crowd_filelds_Flow.html"},    {1, u"Configuring_tasks_general_Flow.html"},
        {9, u"Sensitive_area_Flow.html"},
    };
    const Pages motion = {
        {0, u"Basics_Tasks_Motion.html"},            {4, u"Metadata_inspection_Motion.html"},
        {1, u"Configuring_tasks_general_Motion.html"}, {9, u"Sensitive_area_Motion.html"},
    };
    struct Case {
        std::uint32_t id;
        const Pages* pages;
    };
    // The low half of the id makes no difference here: 0x000E0F02 and 0x000EFFFF share the upper
    // half 0x000E and give the same pages. An id without a family, such as 0x00050000, leaves the
    // table empty.
    const Case cases[] = {
        {0x00070003, &yra}, {0x000A0001, &yra},   {0x00080000, &flow}, {0xB0C20508, &motion},
        {0x000E0F02, &kMob}, {0x000EFFFF, &kMob}, {0x00050000, nullptr}, {0x00000000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        HelpPageTable table;
        table.build(c.id);
        EXPECT_EQ(contents(table), c.pages != nullptr ? *c.pages : Pages{});
        EXPECT_EQ(table.page, 0);
    }
}

TEST(HelpPageTable, LaterBuildsAddAndOverwrite) {
    HelpPageTable table;
    table.build(0x000E0F02);
    EXPECT_EQ(contents(table), kMob);
    // Ids 4 and 9 are in both families and take the later page, while 0, 1 and 6 are new. The
    // eight earlier pages thus grow to eleven.
    table.build(0x00080000);
    Pages expected = kMob;
    expected[0] = u"Basics_Tasks_YRA_Flow.html";
    expected[1] = u"Configuring_tasks_general_Flow.html";
    expected[4] = u"Statistics_Flow.html";
    expected[6] = u"Crowd_filelds_Flow.html";
    expected[9] = u"Sensitive_area_Flow.html";
    EXPECT_EQ(contents(table), expected);
    // An id without a family must not clear what earlier builds put in.
    table.build(0x00050000);
    EXPECT_EQ(contents(table), expected);
}

TEST(HelpPageTable, CustomPage) {
    HelpPageTable table;
    table.build(0x000E0F02);
    table.setCustomPage(smart_wstring::fromUtf8("My_page.html"));
    EXPECT_EQ(table.page, 11);
    ASSERT_NE(table.pages.find(11), nullptr);
    EXPECT_EQ(std::u16string(table.pages.find(11)->c_str()), u"My_page.html");
    // Eight pages from the build plus the custom one under id 11, which this family leaves free.
    EXPECT_EQ(table.pages.size(), 9u);
    EXPECT_FALSE(table.pages.set(16, smart_wstring()));
    EXPECT_FALSE(table.pages.set(-1, smart_wstring()));
    EXPECT_EQ(table.pages.find(16), nullptr);
}

}  // namespace
