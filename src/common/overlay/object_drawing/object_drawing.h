#pragma once
// The overlay's drawing of one tracked object: its box or diamond, its
// outline with the arrow at the image border for an object outside the
// picture, its number and its label flag (icon, class text or colour index,
// marker glyph, selection tip), with GDI+ into the display's Graphics or as
// scene nodes through the display's builder. Drawing keeps the record's
// selection state and the display's selection countdown up to date.

#include <array>
#include <cstdint>
#include <string>

#include "common/overlay/display/display_vcd.h"

namespace objectdrawing {

// Display flags.
constexpr unsigned kObjectOutlines = 0x1;
constexpr unsigned kObjectBoundingBoxes = 0x2;
constexpr unsigned kObjectMarkers = 0x20;
constexpr unsigned kObjectIcons = 0x40;
// Frames a drawn selected object keeps the selection alive.
constexpr std::int32_t kSelectionFrames = 10;
// The first bytes of a clickable object node's tag; the object id follows
// in network byte order.
constexpr std::uint32_t kClickTag = 0x0B2D0831;

// The label palette, alpha 0x9F.
extern const std::array<std::uint32_t, 25> kObjectPalette;

// The label text of a class and subclass (translated in context "Display"):
// the class names, two upper-case hexadecimal digits for other classes,
// empty for class 0.
std::u16string classLabelText(std::uint8_t objectClass, std::uint8_t subclass);
// The text colour of a class label: palette entry 3 + subclass, entry 3
// for subclasses beyond the palette.
std::uint32_t classTextColour(std::uint8_t subclass);
// The palette index of a colour-index label (upper 16 bits of detectorInfo;
// above 16 counts as 0).
int paletteIndex(std::uint32_t detectorInfo);

// GDI+: the object within the dirty rectangle {x, y, w, h}.
void drawObject(DisplayVCD& display, const Gdiplus::Rect& dirty, ObjectRecord& object);
// GDI+: the outline, the diamond and the off-screen arrow.
void drawObjectOutline(DisplayVCD& display, ObjectRecord& object);
// GDI+: the label flag; a non-zero anchorMode puts the label on its anchor
// at once (a click), 0 moves it there smoothly (drawing).
void drawObjectLabel(DisplayVCD& display, ObjectRecord& object, int anchorMode);
// GDI+: a text at (x, y) in the label font.
void drawText(DisplayVCD& display, int x, int y, std::uint32_t argb, const std::u16string& text);

// Scene graph: the object, its trajectory and its label.
void drawObjectNodes(DisplayVCD& display, ObjectRecord& object);
void drawObjectOutlineNodes(DisplayVCD& display, ObjectRecord& object);
void drawObjectLabelNodes(DisplayVCD& display, ObjectRecord& object, int anchorMode);
// Scene graph: a text at (x, y); a font of size 0 is the display's text font.
void addTextNode(DisplayVCD& display, float x, float y, std::uint32_t argb, const std::u16string& text,
                 const OverlayFont& font);

// The colour the outline is drawn in: the selected colour for flag bit 1 or
// for the object a dome follows, else the object's colour.
std::uint32_t outlineColour(const DisplayVCD& display, const ObjectRecord& object);
// The selection step of a drawn object: false when the object has nothing
// more to draw (no selection of it, no latch and no class).
[[nodiscard]] bool updateSelection(DisplayVCD& display, ObjectRecord& object);

}  // namespace objectdrawing
