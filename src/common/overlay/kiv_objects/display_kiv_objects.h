#pragma once
// The overlay display the plug-in puts on its canvas: a drawn DisplayVCD whose
// object packets take their colours from the effect manager, with the
// plug-in's call that sets the image size and gives the canvas back.

#include <cstdint>

#include "common/overlay/frame/display_frame.h"
#include "common/overlay/effect_manager/effect_manager.h"

// The set-up menu's advanced-mode value: not 0 adds the object id and crowd
// level entries to the object menu; negative adds the centre-point
// trajectories while base-point trajectories are shown.
class ObjectMenuSource {
public:
    virtual ~ObjectMenuSource() = default;
    virtual std::int32_t advancedMode() const = 0;
};

class DisplayKIVObjects : public DisplayVCDFrame {
public:
    // The menu id of the "Trajectories" entry after construction.
    static constexpr std::uint32_t kTrajectoriesCommand = 33044;
    static constexpr std::uint32_t kOutlinesCommand = 33037;
    static constexpr std::uint32_t kBoxesCommand = 33038;
    static constexpr std::uint32_t kBaryCenterCommand = 33041;
    static constexpr std::uint32_t kLastFlagCommand = 33044;
    static constexpr std::uint32_t kObjectIdsCommand = 33052;
    static constexpr std::uint32_t kCrowdLevelCommand = 33053;
    // The display flag that lets mouse input reach the planes.
    static constexpr unsigned kMouseFlag = 0x1000;
    // Frames a selected object's tip stays.
    static constexpr std::int32_t kSelectionFrames = 10;

    DisplayKIVObjects() = default;
    ~DisplayKIVObjects() override = default;

    // DisplayVCD's handling first; then, while the menu is enabled, the
    // object menu's commands, click selection and the context menu.
    int onMessage(unsigned message, unsigned wParam, int lParam, const Gdiplus::PointF& point) override;

    // DisplayVCD::setImageSize, then the canvas (null without one).
    Canvas* setImageSize(std::uint16_t width, std::uint16_t height);
    // An object packet (tag 4), in the effect colour of its object when the
    // effect manager has one; a packet that does not decode is ignored.
    void processObjectPacket(const std::uint8_t* packet, std::uint32_t length);

    // The plug-in's effect manager; null until the plug-in sets it.
    EffectManager* effectManager = nullptr;
    // The set-up menu whose advanced-mode value decides optional entries;
    // without one clicks select nothing.
    const ObjectMenuSource* menuSource = nullptr;
    // While false the object menu and click selection are inactive; set
    // from the mouse flag whenever the canvas's display flags change.
    bool menuEnabled = false;
    std::uint32_t trajectoryMenuId = kTrajectoriesCommand;

private:
    void showObjectMenu();
};
