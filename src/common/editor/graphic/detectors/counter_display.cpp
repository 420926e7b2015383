/*
 * Shows a label with an optional number on the canvas, either as scene nodes or through GDI+.
 * layout() derives the font size and a four-cornered box from the canvas size and the label;
 * draw() runs it first and then places the text at the box's first corner. drag() moves those
 * corners directly, stores the new position for later layouts and reports it to the editor.
 */
#include "common/editor/graphic/detectors/counter_display.h"

#include <algorithm>
#include <new>
#include <string>

#include "common/editor/graphic/geometry/geometry.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"

using Gdiplus::PointF;

namespace {

constexpr int kCounterColour = 65;  // style colour without a style-file name
constexpr int kCounterFontSlot = 8;  // "OnscreenCounter"

}  // namespace

GO_CounterDisplay::GO_CounterDisplay(Canvas* canvas, int x, int y, std::int32_t id, const char* label)
    : GO_DetectorBase(0, true),
      label_(smart_wstring::fromUtf8(label)),
      family_(new (std::nothrow) Gdiplus::FontFamily(u"Arial")),
      x_(x),
      y_(y) {
    currentNode_ = -1;
    edgeEditing_ = 1;
    markerShape_ = kSquare;
    index = id;
    kind = objectKind::kCounterDisplay;
    canvas_ = canvas;
    // Comes last because it reads the canvas, label and position set before it.
    layout();
}

// The copy makes its own font family instead of sharing one. It takes over the cached width, so
// its layout() does nothing until the canvas width differs from that.
GO_CounterDisplay::GO_CounterDisplay(const GO_CounterDisplay& other)
    : GO_DetectorBase(other),
      label_(other.label_),
      family_(new (std::nothrow) Gdiplus::FontFamily(u"Arial")),
      value_(other.value_),
      fontSize_(other.fontSize_),
      minSize_(other.minSize_),
      maxSize_(other.maxSize_),
      x_(other.x_),
      y_(other.y_),
      cachedWidth_(other.cachedWidth_) {
    kind = other.kind;
}

// The font family and the label go with their members; a counter is not
// detached from its editor here.
GO_CounterDisplay::~GO_CounterDisplay() {
    // Cleared before the base destructor runs, which therefore finds no editor and index -1.
    editor_ = nullptr;
    index = -1;
}

GraphicObject* GO_CounterDisplay::clone() const { return new (std::nothrow) GO_CounterDisplay(*this); }

void GO_CounterDisplay::setLabel(const char* text) { label_ = smart_wstring::fromUtf8(text); }

std::u16string GO_CounterDisplay::text() const {
    std::u16string s(label_.c_str(), label_.length());
    // -1 means no number is shown. Other values print as unsigned: "Cars" with 7 gives "Cars 7",
    // and -2 would give 4294967294.
    if (value_ != -1) {
        s += u' ';
        for (char c : std::to_string(static_cast<std::uint32_t>(value_))) s += static_cast<char16_t>(c);
    }
    return s;
}

void GO_CounterDisplay::layout() {
    if (canvas_ == nullptr || canvas_->width() == cachedWidth_) return;
    cachedWidth_ = canvas_->width();
    const StyleFontSpec& spec = Style::fontSlot(kCounterFontSlot).spec;
    minSize_ = spec.min;
    maxSize_ = spec.max;
    // The font scales with the shorter side: a 1920 x 1080 canvas and a spec size of 3 give 32.4
    // pixels.
    fontSize_ = static_cast<float>(std::min(canvas_->width(), canvas_->height())) / 100.0f * spec.size;
    const float fs = fontSize_;
    const float n = static_cast<float>(label_.length());
    // Four characters at a font size of 30 give (8 + 8) * 30 / 3 = 160 pixels. Only the label
    // counts, so a changing value does not resize the box.
    const float w = static_cast<float>(static_cast<int>((2 * n + 8) * fs / 3));
    const float x = static_cast<float>(x_), y = static_cast<float>(y_);
    const PointF box[4] = {PointF(x, y), PointF(x + w, y), PointF(x + w, y + fs + 2), PointF(x, y + fs + 2)};
    (void)setPoints(box, 4);
}

void GO_CounterDisplay::draw(Gdiplus::Graphics* graphics, SG::Builder4* builder, const ptzPosition*) {
    layout();
    // The code below reads image_[0] to image_[3], which are not there before a layout has set the
    // box.
    if (imageCount_ < 4) return;
    const std::u16string s = text();
    if (builder != nullptr) {
        if (state_ == kSelected) {
            SG::Node* brush = makeFill(*builder, 0x80000000u);
            SG::Node* box = nullptr;
            builder->filledPolygon(&box, image_, image_ + 4, brush);
            addNodeAndRelease(*builder, box);
            releaseNode(brush);
        }
        // The nodes form a chain: the maximum goes into the minimum, that into the size, and the
        // size into the text. The local references are released only after the last node that
        // needs them is built.
        SG::Node* maxNode = nullptr;
        builder->fontMax(&maxNode, maxSize_, nullptr);
        SG::Node* minNode = nullptr;
        builder->fontMin(&minNode, minSize_, maxNode);
        SG::Node* font = nullptr;
        builder->fontSize(&font, fontSize_, minNode);
        SG::Node* textNode = nullptr;
        builder->text(&textNode, s.c_str(), font);
        SG::Node* placed = nullptr;
        if (textNode != nullptr) builder->translate(&placed, image_[0], textNode);
        addNodeAndRelease(*builder, placed);
        releaseNode(textNode);
        releaseNode(font);
        releaseNode(minNode);
        releaseNode(maxNode);
        return;
    }
    if (graphics == nullptr) return;
    const std::uint32_t colour = Style::color(kCounterColour);
    if (state_ == kSelected && path_) {
        Gdiplus::Pen pen(Gdiplus::Color(colour), lineWidth_);
        graphics->DrawPath(&pen, path_.get());
    }
    Gdiplus::Font font(family_.get(), fontSize_, fontStyle_, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush brush{Gdiplus::Color(colour)};
    Gdiplus::StringFormat format(0);
    format.SetTrimming(Gdiplus::StringTrimmingWord);
    // The box gives only the width; the height is one font size, and text that does not fit is
    // trimmed at a word.
    const Gdiplus::RectF rect(image_[0].X, image_[0].Y, image_[1].X - image_[0].X, fontSize_);
    graphics->DrawString(reinterpret_cast<const WCHAR*>(s.c_str()), static_cast<INT>(s.size()), &font, rect, &format,
                         &brush);
}

void GO_CounterDisplay::drag(int dx, int dy) {
    invalidate();
    // Without a PTZ reference the step is shortened so that the box hangs at most kOverhang over
    // an edge. With box_.X at 10, dx goes no lower than -(10 + kOverhang).
    if (!hasPtzReference() && canvas_ != nullptr) {
        if (dx < 0) dx = std::max(dx, -(box_.X + kOverhang));
        if (dy < 0) dy = std::max(dy, -(box_.Y + kOverhang));
        if (box_.X + box_.Width + dx > canvas_->width() + kOverhang)
            dx = canvas_->width() + kOverhang - box_.X - box_.Width;
        if (box_.Y + box_.Height + dy > canvas_->height() + kOverhang)
            dy = canvas_->height() + kOverhang - box_.Y - box_.Height;
    }
    for (int i = 0; i < 4 && i < imageCount_; ++i)
        image_[i] = limited(PointF(image_[i].X + static_cast<float>(dx), image_[i].Y + static_cast<float>(dy)));
    // The slot after the last corner repeats the first and closes the outline, so it has to follow
    // each move.
    image_[imageCount_] = image_[0];
    // layout() rebuilds the box from x_ and y_, so without this the next change of canvas width
    // would undo the drag.
    x_ = truncSaturated(image_[0].X);
    y_ = truncSaturated(image_[0].Y);
    if (editor_ != nullptr) {
        ScriptGeometry r;
        r.type = geometryCounterPosition;
        r.id = r.componentId = static_cast<std::uint16_t>(scriptId());
        // The position is unsigned in the record: a box hanging over the
        // left or top edge is written at 0, never as a wrapped value.
        r.counter.topLeftX = static_cast<std::uint16_t>(std::clamp(x_, 0, 0xFFFF));
        r.counter.topLeftY = static_cast<std::uint16_t>(std::clamp(y_, 0, 0xFFFF));
        editor_->modifyTask(r);
    }
    // The path must match the moved corners before the second invalidate(); the first one, at the
    // top, was for the old place.
    rebuildPath();
    invalidate();
}
