#pragma once
// The toolkit's slider: a horizontal or vertical track with a filled part up
// to the value and a round thumb, drawn anti-aliased and double-buffered on
// a system push button. Dragging the thumb changes the value in steps and
// tells the parent with WM_HSCROLL (WM_VSCROLL when vertical). Slider is the
// labelled form.

#include "common/ui/labelled/labelled.h"
#include "platform/mfc/mfc.h"

namespace controls {

// Draws into a bitmap of the rectangle and copies it to the paint DC when
// it goes.
class CMemDC : public CDC {
public:
    CMemDC(CDC* paintDc, const RECT& rect);
    ~CMemDC() override;
    CMemDC(const CMemDC&) = delete;
    CMemDC& operator=(const CMemDC&) = delete;

private:
    CDC* target_;
    RECT rect_;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

}  // namespace controls

namespace mui {

class CSlider : public CButton {
public:
    CSlider() = default;

    // Clamped into the range; repaints without erase when it changed. No
    // notification.
    void setValue(float x);
    void setStep(float s);
    void clampValue();
    void snapToStep();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    unsigned wheelLatch = 0;
    float min = 0;
    float max = 100;
    float value = 0;
    float step = 1;
    float trackStart = 0;
    float trackEnd = 0;
    bool vertical = false;
    float thumbRadius = 0;
    int thumbActive = 0;

protected:
    // The handlers the labelled form changes.
    virtual void onMouseMove(UINT keys, POINT point);
    virtual bool handlesEnable() const { return true; }
    void paint();
    void computeTrack();
    float scale() const;
    float thumbCentre() const;
    void invalidate(bool erase);
    void requestLeave();
};

class Slider : public ControlBase<CSlider> {
public:
    explicit Slider(const std::u16string& caption = {}, unsigned layoutFlags = 0x4003, int width = 0)
        : ControlBase<CSlider>(caption, layoutFlags, width) {}

    void create(const RECT& rect, LayoutHost* parent) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void onMouseMove(UINT keys, POINT point) override;
    bool handlesEnable() const override { return false; }
};

}  // namespace mui
