#pragma once
// The overlay display the plug-in puts on its canvas: a drawn DisplayVCD whose
// object packets take their colours from the effect manager, with the
// plug-in's call that sets the image size and gives the canvas back.

#include <cstdint>

#include "common/overlay/frame/display_frame.h"
#include "common/overlay/effect_manager/effect_manager.h"

class DisplayKIVObjects : public DisplayVCDFrame {
public:
    // The menu id of the "Trajectories" entry after construction.
    static constexpr std::uint32_t kTrajectoriesCommand = 33044;

    DisplayKIVObjects() = default;
    ~DisplayKIVObjects() override = default;

    // DisplayVCD::setImageSize, then the canvas (null without one).
    Canvas* setImageSize(std::uint16_t width, std::uint16_t height);
    // An object packet (tag 4), in the effect colour of its object when the
    // effect manager has one; a packet that does not decode is ignored.
    void processObjectPacket(const std::uint8_t* packet, std::uint32_t length);

    // The plug-in's effect manager; null until the plug-in sets it.
    EffectManager* effectManager = nullptr;
    // While false the object menu and click selection are inactive.
    bool menuEnabled = false;
    std::uint32_t trajectoryMenuId = kTrajectoriesCommand;
};
