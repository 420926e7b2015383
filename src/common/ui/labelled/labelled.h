#pragma once
// Labelled controls: a system control window with a caption above it and a
// thin line below, both painted by the control onto its parent while it
// paints its non-client area. ControlLayout holds the caption and measures
// the control in digit widths; ControlBase joins a window class with it and
// moves the focus on Tab and Shift+Tab.

#include <string>

#include "common/ui/layout/layout.h"
#include "platform/mfc/mfc.h"

namespace mui {

// Layout flags of the labelled controls.
inline constexpr unsigned kReadOnly = 0x1000;
inline constexpr unsigned kNoTabNavigation = 0x2000;
inline constexpr unsigned kNoLine = 0x4000;
inline constexpr unsigned kFrameOnly = 0x8000;

class ControlLayout : public LayoutInfo {
public:
    ControlLayout();

    // Flags 0, width 0, no children.
    void init();
    // Insets, width and colour from the caption, the width and the style.
    virtual void measure();
    // Stores the caption and repaints an existing window with erase.
    void setLabel(const std::u16string& text);
    // Paints caption, background and line on the parent; keepField skips
    // the background fill of the frame.
    void paintFrame(bool keepField);
    // Asks the system to recompute the window's frame (and so repaint it).
    void recomputeFrame();

    COLORREF background = 0;
    int widthChars = 0;
    std::u16string label;
    bool fontSet = false;
};

template <class T>
class ControlBase : public T, public ControlLayout {
public:
    ControlBase(const std::u16string& caption, unsigned layoutFlags, int width) {
        init();
        label = caption;
        flags = layoutFlags;
        widthChars = width;
        measure();
    }

    virtual bool isCreated() const { return this->m_hWnd != nullptr; }
    CWnd* getWindow() override { return this; }
    BOOL PreTranslateMessage(MSG* msg) override {
        if (handleTabKey(msg)) return TRUE;
        return T::PreTranslateMessage(msg);
    }
};

}  // namespace mui
