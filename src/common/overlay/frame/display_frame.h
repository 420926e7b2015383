#pragma once
// The overlay plane as the canvas draws it: every repaint draws one frame
// of the latest metadata, with GDI+ into the canvas's Graphics within the
// dirty rectangle or, with a bound builder, as a scene shown for 21 s from
// the frame's time, its elements in a fixed order; and the display flags
// that the object menu toggles.

#include <array>
#include <cstdint>

#include "common/overlay/display/display_vcd.h"

class DisplayVCDFrame : public DisplayVCD {
public:
    // Menu commands 33036..33044 and the display flags they toggle.
    static constexpr unsigned kFirstFlagCommand = 33036;
    static const std::array<unsigned, 9> kDisplayFlagTable;
    static constexpr unsigned kMasks = 0x100;
    static constexpr unsigned kConfigurationShapes = 0x200;
    // A scene frame is shown this long from its frame time (21 s).
    static constexpr Time64 kSceneFrameTicks = 1890000;

    // With a builder the scene frame, else the GDI+ frame.
    int draw(const Gdiplus::Rect& dirty) override;
    void drawObject(const Gdiplus::Rect& dirty, ObjectRecord& record) override;
    void drawObjectLabel(ObjectRecord& record, int anchorMode) override;
    void blinkDomeIndicator(std::uint32_t counter) override;

    // Nothing without a canvas or for an empty dirty rectangle.
    void drawFrame(const Gdiplus::Rect& dirty);
    // Nothing without a canvas or a builder.
    void drawFrameNodes();

    // Sets or clears the flag of a menu command in the canvas's flag word;
    // nothing without a canvas or for a command outside the table.
    void setDisplayFlag(unsigned commandId, bool on);
    // False without a canvas or for a command outside the table.
    bool isDisplayFlagSet(unsigned commandId) const;

protected:
    // Called last in every frame of either back end; empty here.
    virtual void frameDrawn() {}

private:
    // A dome following one object: with state code 3 and a single object
    // in the table, that object is the one followed.
    void noteTrackedObject();
    void drawMarksAndPaths(SG::Builder4* builder);
};
