#pragma once
// The "ROFO zones" page: the zones where a person can fall overboard, each
// with the orientation of its plane and its distance to the reference
// plane, kept in the configuration's ROFO-zone list. User-interface thread
// only.

#include <cstdint>

#include "common/ui/combobox/combobox.h"
#include "common/ui/labels/labels.h"
#include "common/ui/valuebox/valuebox.h"
#include "common/wizard/dialog/zones/zone_page.h"

class StartAreaDialog : public ZoneListPage {
public:
    static constexpr int kHelpPage = 14;
    static constexpr std::uint32_t kToolMode = 128;
    static constexpr int kQuota = 7;

    // Busy until its dialog initialisation has run.
    StartAreaDialog(mui::TabControl* tabs, MainMenu* owner);

    BOOL OnInitDialog() override;
    virtual void onOrientationChanged();
    virtual void onDistanceChanged();

    mui::Title properties;
    mui::Combobox orientation;
    mui::Valuebox distance;

protected:
    bool recordsDiffer(const zones::ZoneShapes& shapes) override;
    [[nodiscard]] bool replaceRecords(const zones::ZoneShapes& shapes) override;
    void enableForList(bool any) override;
    void zoneSelected(int id) override;

private:
    GO_SensitivePolygon* selectedZone() const;
    void enableProperties(bool on);
    void handleOrientation() { onOrientationChanged(); }
    void handleDistance() { onDistanceChanged(); }

    bool showing_ = false;
};
