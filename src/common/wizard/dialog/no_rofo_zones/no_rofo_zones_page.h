#pragma once
// The "No-ROFO zones" page: the zones where people can not fall overboard
// (solid walls, water), kept in the polygon list of the configuration's
// ship area. User-interface thread only.

#include <cstdint>

#include "common/wizard/dialog/zones/zone_page.h"

class MaskStartAreaDialog : public ZoneListPage {
public:
    static constexpr int kHelpPage = 15;
    static constexpr std::uint32_t kToolMode = 256;
    static constexpr int kQuota = 16;

    // Busy until its dialog initialisation has run.
    MaskStartAreaDialog(mui::TabControl* tabs, MainMenu* owner);

    BOOL OnInitDialog() override;

protected:
    bool recordsDiffer(const zones::ZoneShapes& shapes) override;
    [[nodiscard]] bool replaceRecords(const zones::ZoneShapes& shapes) override;
};
