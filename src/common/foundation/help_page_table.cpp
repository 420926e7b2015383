#include "common/foundation/help_page_table.h"

#include <bit>

namespace {

struct Entry {
    std::int32_t id;
    const char16_t* file;
};

// The files are constants: the table holds Borrowed strings over them.
constexpr Entry kYraPages[] = {
    {0, u"Basics_Tasks_YRA_OMU.html"},
    {1, u"Configuring_tasks_general.html"},
    {4, u"Statistics.html"},
    {9, u"Sensitive_area.html"},
    {2, u"Calibrating_with_calibration_elements.html"},
    {3, u"Global_settings.html"},
    {6, u"Crowd_fields.html"},
    {10, u"Idle_removed_parameters.html"},
    {7, u"Tracking.html"},
    {8, u"Statistics.html"},
};

constexpr Entry kFlowPages[] = {
    {0, u"Basics_Tasks_YRA_Flow.html"},
    {4, u"Statistics_Flow.html"},
    {6, u"Crowd_filelds_Flow.html"},
    {1, u"Configuring_tasks_general_Flow.html"},
    {9, u"Sensitive_area_Flow.html"},
};

constexpr Entry kMotionPages[] = {
    {0, u"Basics_Tasks_Motion.html"},
    {4, u"Metadata_inspection_Motion.html"},
    {1, u"Configuring_tasks_general_Motion.html"},
    {9, u"Sensitive_area_Motion.html"},
};

constexpr Entry kMobPages[] = {
    {4, u"Introduction.html"},
    {5, u"Configuring_MOB.html"},
    {13, u"Step1_ship_area_tab.html"},
    {2, u"Step2_calibration_tab.html"},
    {14, u"Step3_ROFO_zones_tab.html"},
    {12, u"Step4_verify_tab.html"},
    {15, u"Step5_no-ROFO_zones_tab.html"},
    {9, u"Step6_KIV_masks_tab.html"},
};

template <std::size_t N>
void add(HelpPageMap& pages, const Entry (&entries)[N]) {
    for (const Entry& e : entries) (void)pages.set(e.id, smart_wstring::borrow(e.file));  // ids of the tables
}

}  // namespace

const smart_wstring* HelpPageMap::find(std::int32_t id) const {
    if (id < 0 || id >= idCount || (present_ & (1u << id)) == 0) return nullptr;
    return &files_[static_cast<std::size_t>(id)];
}

bool HelpPageMap::set(std::int32_t id, const smart_wstring& file) {
    if (id < 0 || id >= idCount) return false;
    files_[static_cast<std::size_t>(id)] = file;
    present_ = static_cast<std::uint16_t>(present_ | (1u << id));
    return true;
}

std::uint32_t HelpPageMap::size() const { return static_cast<std::uint32_t>(std::popcount(present_)); }

void HelpPageTable::build(std::uint32_t algorithmId) {
    switch (algorithmId & 0xFFFF0000u) {
        case 0x00070000u:
        case 0x000A0000u: add(pages, kYraPages); break;
        case 0x00080000u: add(pages, kFlowPages); break;
        case 0xB0C20000u: add(pages, kMotionPages); break;
        case 0x000E0000u: add(pages, kMobPages); break;
        default: break;
    }
}

void HelpPageTable::setCustomPage(const smart_wstring& file) {
    page = HelpPageCustom;
    (void)pages.set(HelpPageCustom, file);
}
