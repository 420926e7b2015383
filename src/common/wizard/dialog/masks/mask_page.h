#pragma once
// The "Kiv Masks" page: the masked image areas, kept in the configuration's
// Kiv-mask list, and for two algorithm families the sensitivity (0xB0C20000:
// the motion sensitivity) or the tracking parameters (0x80000: sensitivity,
// minimum tracking duration and distance). User-interface thread only.

#include <cstdint>

#include "common/ui/buttons/buttons.h"
#include "common/ui/labels/labels.h"
#include "common/ui/slider/slider.h"
#include "common/ui/valuebox/valuebox.h"
#include "common/wizard/dialog/zones/zone_page.h"

class InsensitiveAreaDialog : public ZoneListPage {
public:
    static constexpr int kHelpPage = 9;
    static constexpr std::uint32_t kToolMode = 16;
    static constexpr int kQuota = 16;
    static constexpr std::uint32_t kMotionFamily = 0xB0C20000u;
    static constexpr std::uint32_t kTrackingFamily = 0x00080000u;
    static constexpr std::uint16_t kMotionOption = 72;
    static constexpr std::uint16_t kTrackingOption = 27;
    // The tags the Kiv-mask list travels in: masking areas, block mask,
    // polygons.
    static constexpr std::uint16_t kMaskAreasOption = 77;
    static constexpr std::uint16_t kBlockMaskOption = 67;
    static constexpr std::uint16_t kMaskPolygonsOption = 68;
    // Durations in 1/150 s.
    static constexpr std::int32_t kDurationUnits = 150;
    static constexpr std::int32_t kMinDuration = 75;
    static constexpr std::int32_t kMaxDuration = 300;
    static constexpr std::int32_t kMinDistance = 16;
    static constexpr std::int32_t kMaxDistance = 32;

    // Busy until its dialog initialisation has run.
    InsensitiveAreaDialog(mui::TabControl* tabs, MainMenu* owner);

    BOOL OnInitDialog() override;
    // Escape: the editor's masks and the controls come back from the
    // configuration.
    void OnCancel() override;
    void OnOK() override {}

    virtual void onDurationEnabled();
    virtual void onDistanceEnabled();
    virtual void onDurationChanged();
    virtual void onDistanceChanged();
    virtual void onSliderScrolled(CWnd* source);
    virtual void reloadParameters();
    bool masksDiffer() { return zonesDiffer(); }
    void storeMasks() { storeZones(); }
    bool zonesDiffer() override;
    // Makes the dialog's window first when it has none.
    void onEditorChanged(void* sender) override;

    // The configuration's algorithm id without its low 16 bits.
    std::uint32_t family() const;

    mui::Title section;
    mui::CheckBox durationCheck;
    mui::Valuebox durationBox;
    mui::CheckBox distanceCheck;
    mui::Valuebox distanceBox;
    mui::Slider slider;

    // What the controls hold for the configuration.
    std::int32_t sensitivity = 0;
    bool durationEnabled = false;
    bool distanceEnabled = false;
    std::int32_t duration = -1;
    std::int32_t distance = -1;

protected:
    bool recordsDiffer(const zones::ZoneShapes& shapes) override;
    [[nodiscard]] bool replaceRecords(const zones::ZoneShapes& shapes) override;
    void storeMore() override;
    void reloadControls() override;
    void onShown() override { reloadParameters(); }

private:
    void handleDurationEnabled() { onDurationEnabled(); }
    void handleDistanceEnabled() { onDistanceEnabled(); }
    void handleDurationChanged() { onDurationChanged(); }
    void handleDistanceChanged() { onDistanceChanged(); }
    // The slider is no scroll bar: its window comes from the message.
    LRESULT handleScroll(WPARAM, LPARAM control) {
        onSliderScrolled(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(control)));
        return 0;
    }
    void storeIfDiffer();
    bool parametersDiffer() const;

    mui::Grid durationRow_;
    mui::Grid distanceRow_;
};
