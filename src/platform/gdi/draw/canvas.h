#pragma once
// The cairo context a GDI call draws through: the DC's surface, clipped to
// the DC's clip, in the DC's logical coordinates, without antialiasing.
// Only the drawing sources include it.

#include <cairo.h>

#include "platform/gdi/dc/dc.h"

namespace plat::gdi {

class Canvas {
public:
    explicit Canvas(HDC dc);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The DC is live.
    bool valid() const { return state_ != nullptr; }
    // There is something to draw on (false for the screen DC or an empty
    // clip; drawing then does nothing).
    bool drawable() const { return cr_ != nullptr; }
    cairo_t* cr() const { return cr_; }
    const DcState& state() const { return *state_; }
    const DcDevice& device() const { return device_; }

    void setColor(COLORREF color);
    // Makes the brush the source; false when it paints nothing (a null
    // brush or no brush).
    bool setBrush(HBRUSH brush);
    // Fills the pixels of a logical rectangle with the current source.
    void fillBox(int left, int top, int right, int bottom);

private:
    const DcState* state_ = nullptr;
    DcDevice device_;
    cairo_t* cr_ = nullptr;
};

inline double red(COLORREF c) { return (c & 0xFF) / 255.0; }
inline double green(COLORREF c) { return ((c >> 8) & 0xFF) / 255.0; }
inline double blue(COLORREF c) { return ((c >> 16) & 0xFF) / 255.0; }

// Whether a GDI hatch style sets the pixel (x, y) of its 8 x 8 pattern.
bool gdiHatchSet(int style, int x, int y);

}  // namespace plat::gdi
