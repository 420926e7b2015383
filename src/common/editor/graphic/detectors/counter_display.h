#pragma once
// The on-screen box of a counting task: its label and current value at a
// top-left position the operator drags; the box is sized from the label and
// the picture.

#include <cstdint>
#include <memory>
#include <string>

#include "common/editor/graphic/detectors/detector_base.h"
#include "common/foundation/smart_wstring.h"

class GO_CounterDisplay : public GO_DetectorBase {
public:
    // How far a box may leave the image on each side.
    static constexpr int kOverhang = 12;

    GO_CounterDisplay(Canvas* canvas, int x, int y, std::int32_t id, const char* label);
    GO_CounterDisplay(const GO_CounterDisplay& other);
    ~GO_CounterDisplay() override;

    void setLabel(const char* text);
    void setValue(std::int32_t value) { value_ = value; }
    std::int32_t value() const { return value_; }
    const smart_wstring& label() const { return label_; }
    // The label, and with a value other than -1 a space and the value.
    std::u16string text() const;
    // Sizes the box from the style's "OnscreenCounter" font and the canvas;
    // nothing without a canvas or when its width did not change.
    void layout();
    float fontSize() const { return fontSize_; }
    float minSize() const { return minSize_; }
    float maxSize() const { return maxSize_; }
    int x() const { return x_; }
    int y() const { return y_; }
    // The top-left corner the layout places the box at.
    void setPosition(int x, int y) {
        x_ = x;
        y_ = y;
    }

    void draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition* ptz) override;
    void drag(int dx, int dy) override;
    void hover(const Gdiplus::PointF&) override {}
    unsigned editCapabilities(int, int) override { return 0; }
    GraphicObject* clone() const override;

private:
    smart_wstring label_;
    std::unique_ptr<Gdiplus::FontFamily> family_;
    std::int32_t fontStyle_ = 0;
    std::int32_t value_ = -1;
    float fontSize_ = 8.0f;
    float minSize_ = 0;
    float maxSize_ = 1000.0f;
    int x_ = 0;
    int y_ = 0;
    int cachedWidth_ = 0;
};
