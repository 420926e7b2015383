#pragma once
// The base of everything drawn on a canvas: a plane draws into a dirty
// rectangle (drawing coordinates) and receives window messages and canvas
// notifications with a point in drawing coordinates.

#include <memory>

#include "platform/gdiplus/gdiplus.h"

class Canvas;
class CMenu;

class GraphicPlane {
public:
    GraphicPlane();
    virtual ~GraphicPlane();
    GraphicPlane(const GraphicPlane&) = delete;
    GraphicPlane& operator=(const GraphicPlane&) = delete;

    // The base draws nothing; the canvas ignores the result.
    virtual int draw(const Gdiplus::Rect& dirty);
    // The base ignores the message; the canvas ignores the result.
    virtual int onMessage(unsigned message, unsigned wParam, int lParam, const Gdiplus::PointF& point);

    // Takes the canvas and its Graphics without being installed in a slot
    // (for planes that own other planes).
    void attachCanvas(Canvas* canvas);

    // Shows the popup menu at the cursor, owned by the canvas's window, with
    // the instance mutex released while it is open, and destroys it. False
    // when this plane or its canvas was destroyed while the menu was open:
    // the caller must then return at once without touching either.
    [[nodiscard]] bool showMenu(CMenu& menu);

    Canvas* canvas() const { return canvas_; }
    Gdiplus::Graphics* graphics() const { return graphics_; }

protected:
    Canvas* canvas_ = nullptr;
    Gdiplus::Graphics* graphics_ = nullptr;

private:
    friend class Canvas;
    // Cleared by the destructor; showMenu holds a copy across the menu.
    std::shared_ptr<bool> alive_;
};
