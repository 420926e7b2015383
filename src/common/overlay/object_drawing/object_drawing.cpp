/*
 * Draws one object record at a time, as box, outline, id and label, either straight into a GDI+
 * Graphics or as nodes in the builder's open group. drawObject and drawObjectNodes are the entry
 * points of the two forms: they draw the shape parts the display flags ask for, let
 * updateSelection decide whether a label is due, and then draw it. Both forms share the helpers
 * for box figures, border arrow, label position and class names. State lasting beyond one call,
 * such as the selection countdown, scratch points and cached nodes, lives in the DisplayVCD passed
 * in.
 */
#include "common/overlay/object_drawing/object_drawing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "common/overlay/scene_nodes/scene_nodes.h"
#include "common/overlay/trajectory_drawing/trajectory_drawing.h"
#include "common/ui/style/style.h"
#include "common/ui/translation/translation_catalogue.h"

namespace objectdrawing {

// The entries are ARGB with alpha 0x9F. Two lookups share the table: paletteIndex reaches entries
// 0 to 16, and classTextColour starts at entry 3, so the order matters to both.
const std::array<std::uint32_t, 25> kObjectPalette = {
    0x9F75000B, 0x9FB90276, 0x9F50237F, 0x9F005691, 0x9F008ECF, 0x9F40BEC4, 0x9F78BE20, 0x9F006249, 0x9FFCAF17,
    0x9F8B0158, 0x9F3C1A5F, 0x9F00406D, 0x9F006A9B, 0x9F00A8B0, 0x9F5A8E18, 0x9F004937, 0x9FBD8311, 0x9F5D013B,
    0x9F281240, 0x9F002B49, 0x9F004768, 0x9F005458, 0x9F3C5F10, 0x9F003125, 0x9F7E580C,
};

namespace {

using Gdiplus::PointF;
using overlaynodes::addAndRelease;
using overlaynodes::addTranslated;
using overlaynodes::drop;

// Style colour 65, the fill of the border arrow (at half alpha).
constexpr int kArrowColourIndex = 65;
// The step in x from one box of the scene-graph label to the next; the GDI+ label uses 10 for its
// icon and marker boxes.
constexpr float kLabelAdvance = 9.8f;
constexpr float kLabelLineWidth = 0.4f;

struct ClassName {
    std::uint8_t objectClass;
    int subclass;  // -1: any
    const char16_t* text;
    int slot;  // class-text node of the scene cache, -1: made per frame
};

// First match wins: a subclass entry before the class's "other" entry.
constexpr ClassName kClassNames[] = {
    {16, -1, u"Person", 0},     {32, -1, u"Vehicle", 1},    {33, 1, u"Bicycle", 2},
    {33, 2, u"Motorcycle", 3},  {33, -1, u"Two-wheeler", 4}, {34, 1, u"Coupé", 6},
    {34, 2, u"Sedan", 7},       {34, 3, u"Hatchback", 8},   {34, -1, u"Car", 5},
    {35, 1, u"SUV", 9},         {35, 2, u"Pickup", 10},     {35, 3, u"Van", 11},
    {35, 4, u"Box Truck", SceneCache::kEmptyClassText},     {35, 5, u"Bus", 15},
    {35, 6, u"Semi-trailer truck", 13},                     {35, -1, u"Truck", 14},
};

// Class 34 with subclass 2 gives Sedan, while 34 with subclass 9 falls through to Car. The result
// is null for a class outside the table, and callers then show the class as hex digits.
const ClassName* className(std::uint8_t objectClass, std::uint8_t subclass) {
    for (const ClassName& c : kClassNames) {
        if (c.objectClass == objectClass && (c.subclass < 0 || c.subclass == subclass)) return &c;
    }
    return nullptr;
}

// The class is the top byte of detectorInfo and the subclass the byte below it: 0x22020000 holds
// class 34 and subclass 2.
std::uint8_t classOf(const ObjectRecord& o) { return static_cast<std::uint8_t>(o.detectorInfo >> 24); }
std::uint8_t subclassOf(const ObjectRecord& o) { return static_cast<std::uint8_t>(o.detectorInfo >> 16); }

bool isSelected(const DisplayVCD& d, const ObjectRecord& o) {
    // The id alone is not enough: selectedObjectId keeps its value after the countdown has gone
    // negative.
    return d.selectionCountdown >= 0 && o.id == d.selectedObjectId;
}

std::u16string number(std::uint32_t value) {
    const std::string digits = std::to_string(value);
    // Decimal digits have the same codes in both character types, so copying them one by one is a
    // full conversion.
    return std::u16string(digits.begin(), digits.end());
}

// The shape box in drawing coordinates.
struct Box {
    float x0, y0, x1, y1;
};

Box scaledBox(const DisplayVCD& d, const ObjectRecord& o, bool truncate) {
    const C_VCDPolygonShape::Box& b = o.currentShape.box;
    Box r{b.x0 * d.scaleX, b.y0 * d.scaleY, b.x1 * d.scaleX, b.y1 * d.scaleY};
    // The GDI+ form works on whole pixels; the scene-graph form passes false and keeps the
    // fractions.
    if (truncate) r = {std::trunc(r.x0), std::trunc(r.y0), std::trunc(r.x1), std::trunc(r.y1)};
    return r;
}

// The closed box (5 points), or the diamond through the middles of its
// sides; integer middles for the GDI+ form.
int boxFigure(const Box& b, bool diamond, bool integerMiddles, PointF (&out)[5]) {
    if (!diamond) {
        out[0] = PointF(b.x0, b.y0);
        out[1] = PointF(b.x1, b.y0);
        out[2] = PointF(b.x1, b.y1);
        out[3] = PointF(b.x0, b.y1);
    } else {
        float mx = (b.x0 + b.x1) / 2;
        float my = (b.y0 + b.y1) / 2;
        if (integerMiddles) {
            // Integer halves keep the tips of the diamond on whole pixels: sides at 11 and 14 give
            // 12, not 12.5.
            mx = static_cast<float>((static_cast<int>(b.x0) + static_cast<int>(b.x1)) / 2);
            my = static_cast<float>((static_cast<int>(b.y0) + static_cast<int>(b.y1)) / 2);
        }
        out[0] = PointF(mx, b.y0);
        out[1] = PointF(b.x1, my);
        out[2] = PointF(mx, b.y1);
        out[3] = PointF(b.x0, my);
    }
    out[4] = out[0];
    return 5;
}

// The outline points of the shape: the chain code's corners (start, every
// change of direction, end) or the closed polygon, at most capacity.
int outlinePoints(const DisplayVCD& d, const VCDObjectProperties& s, PointF* out, int capacity) {
    // Steps count anticlockwise on the screen from 0, which is to the right; y grows downwards, so
    // step 2 is up. drawObjectOutline has the same tables, and the two must agree.
    static constexpr std::int8_t dx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static constexpr std::int8_t dy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    int n = 0;
    // The stored count is capped here, so the loop never reads more than VCD_SHAPE_MAX_CODES
    // codes.
    const std::uint32_t codes = std::min(s.codeCount, VCD_SHAPE_MAX_CODES);
    if (codes > 0) {
        std::int32_t x = s.start.x;
        std::int32_t y = s.start.y;
        out[n++] = PointF(x * d.scaleX, y * d.scaleY);
        for (std::uint32_t i = 0; i < codes; ++i) {
            const std::uint8_t step = s.code(i);
            // The position before a turn is the corner, so it is stored before the step is taken.
            // From (5,5), codes 0, 0, 2 at scale 1 give (5,5), (7,5) and (7,4).
            if (i > 0 && step != s.code(i - 1) && n < capacity) out[n++] = PointF(x * d.scaleX, y * d.scaleY);
            // A code of 8 or more has no direction and leaves the position as it is.
            if (step < 8) {
                x += dx[step];
                y += dy[step];
            }
        }
        if (n < capacity) out[n++] = PointF(x * d.scaleX, y * d.scaleY);
        if (n > 1) return n;
        n = 0;
    }
    const int vertices = static_cast<int>(std::min<std::uint32_t>(s.pointCount, C_VCDPolygonShape::maxPoints));
    for (int i = 0; i < vertices && n < capacity; ++i) {
        out[n++] = PointF(s.points[i].x * d.scaleX, s.points[i].y * d.scaleY);
    }
    // The polygon is closed by repeating its first point, unless it already ends there or the
    // buffer is full.
    if (n > 1 && n < capacity && (out[n - 1].X != out[0].X || out[n - 1].Y != out[0].Y)) out[n++] = out[0];
    return n;
}

// The arrow at the image border pointing at an object outside the picture.
bool borderArrow(const DisplayVCD& d, const ObjectRecord& o, PointF (&out)[8]) {
    C_VCDPolygonShape::FloatPoint arrow[8];
    if (!o.currentShape.connectorToBox(0, static_cast<float>(d.imageWidth), 0, static_cast<float>(d.imageHeight),
                                       arrow)) {
        return false;
    }
    for (int i = 0; i < 8; ++i) out[i] = PointF(arrow[i].x, arrow[i].y);
    return true;
}

// The mask keeps just the top bit of the alpha: 0xFF becomes 0x80, and an alpha below 0x80 becomes
// 0.
std::uint32_t arrowFill() { return Style::color(kArrowColourIndex) & 0x80FFFFFFu; }

// The label anchor (X, Y): from the record's own shape, or taken over from
// the previous frame's record of the object when this frame brought none,
// then smoothed.
void labelPosition(DisplayVCD& d, ObjectRecord& o, int anchorMode, int& x, int& y) {
    const bool ownShape = o.hasShape != 0 && o.currentShape.isValid();
    // A label at (0, 0) counts as not yet placed. The earlier position is taken over before
    // smoothLabel is called, and the anchor is read from the smoothed fields afterwards.
    if (o.labelX == 0 && o.labelY == 0 && !ownShape) {
        const ObjectRecord* before = d.previousObjects().find(o.id);
        if (before != nullptr && (before->labelX != 0 || before->labelY != 0)) {
            o.labelX = before->labelX;
            o.labelY = before->labelY;
        }
    }
    smoothLabel(o, anchorMode != 0, d.imageWidth);
    x = o.smoothX;
    y = o.smoothY;
}

// The four pens of a clickable shape: normal, its halo, selected and its halo.
void addClickable(DisplayVCD& d, const ObjectRecord& o, const PointF* points, int count, std::uint32_t colour,
                  float dash) {
    SG::Builder4& b = *d.builder;
    // The halo keeps red and green, sets the 0x66 bits of blue and takes alpha 0xAA: 0xFF204010
    // becomes 0xAA204076. The halo of the selected pen just has its alpha masked, so 0xFF becomes
    // 0xAA.
    const std::uint32_t selected = d.colour(DisplayVCD::kObjectSelectedPen);
    const std::uint32_t colours[4] = {colour, (colour & 0x00FFFF99u) | 0xAA000066u, selected,
                                      selected & 0xAAFFFFFFu};
    const float widths[4] = {0.3f, 0.9f, 0.3f, 0.9f};
    SG::Node* states[4] = {};
    for (int i = 0; i < 4; ++i) {
        SG::Node* style = overlaynodes::pen(b, colours[i], widths[i], dash);
        b.polyline(&states[i], points, points + count, style);
        drop(style);
    }
    // The hit area is the filled figure, in a group of its own, so the inside of the shape belongs
    // to it and not just the line.
    b.beginGroup();
    SG::Node* f = overlaynodes::fill(b, colour);
    SG::Node* area = nullptr;
    b.filledPolygon(&area, points, points + count, f);
    drop(f);
    addAndRelease(b, area);
    SG::Node* hit = nullptr;
    b.endGroup(&hit);
    // The tag is eight bytes with the high byte first: the click tag, then the object id. Id
    // 0x01020304 ends the tag with the bytes 1, 2, 3, 4, and whoever reads it must use the same
    // order.
    const std::uint8_t tag[8] = {
        static_cast<std::uint8_t>(kClickTag >> 24), static_cast<std::uint8_t>(kClickTag >> 16),
        static_cast<std::uint8_t>(kClickTag >> 8),  static_cast<std::uint8_t>(kClickTag),
        static_cast<std::uint8_t>(o.id >> 24),      static_cast<std::uint8_t>(o.id >> 16),
        static_cast<std::uint8_t>(o.id >> 8),       static_cast<std::uint8_t>(o.id),
    };
    SG::Node* node = nullptr;
    b.clickable(&node, 0, hit, states, states + 4, nullptr, 8, tag);
    drop(hit);
    for (SG::Node* s : states) drop(s);
    addAndRelease(b, node);
}

// A class-label box with its text, as the scene cache builds them.
SG::Node* classTextNode(DisplayVCD& d, const std::u16string& text) {
    SG::Builder4& b = *d.builder;
    const float w = SceneCache::textWidth(text.c_str());
    b.beginGroup();
    // The coordinates are relative to the label anchor, from 20 to 11 above it, so the finished
    // node can be moved to any label. The caller owns the group returned.
    const PointF box[4] = {PointF(0, -11), PointF(0, -20), PointF(w, -20), PointF(w, -11)};
    const PointF closed[5] = {box[0], box[1], box[2], box[3], box[0]};
    SG::Node* f = overlaynodes::fill(b, d.colour(DisplayVCD::kIconBackground));
    SG::Node* area = nullptr;
    b.filledPolygon(&area, box, box + 4, f);
    drop(f);
    addAndRelease(b, area);
    SG::Node* p = overlaynodes::pen(b, d.colour(DisplayVCD::kIconPen), kLabelLineWidth);
    SG::Node* outline = nullptr;
    b.polyline(&outline, closed, closed + 5, p);
    drop(p);
    addAndRelease(b, outline);
    overlaynodes::addText(b, 0.0f, -20.0f, d.colour(DisplayVCD::kIconForeground), text.c_str(), d.labelFont);
    SG::Node* group = nullptr;
    b.endGroup(&group);
    return group;
}

}  // namespace

std::u16string classLabelText(std::uint8_t objectClass, std::uint8_t subclass) {
    if (objectClass == 0) return {};
    if (const ClassName* c = className(objectClass, subclass)) return tr("Display", c->text);
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    // An unknown class is shown as two hex digits: 0x2A gives the text 2A.
    return std::u16string{kHex[objectClass >> 4], kHex[objectClass & 0xF]};
}

std::uint32_t classTextColour(std::uint8_t subclass) {
    // The table has 25 entries, so subclasses 0 to 21 get a colour of their own and higher ones
    // share that of subclass 0.
    const std::size_t i = 3u + subclass;
    return i < kObjectPalette.size() ? kObjectPalette[i] : kObjectPalette[3];
}

int paletteIndex(std::uint32_t detectorInfo) {
    // The upper half of detectorInfo is the number: 0x00050000 gives 5. Values above 16 give 0,
    // for which the GDI+ label writes no number.
    const std::uint32_t n = detectorInfo >> 16;
    return n > 16 ? 0 : static_cast<int>(n);
}

std::uint32_t outlineColour(const DisplayVCD& d, const ObjectRecord& o) {
    // In dome states 1 and 3 the object whose id is in trackingInfo is drawn in the selected
    // colour, even without flag 2.
    const bool followed = (d.domeStateCode == 1 || d.domeStateCode == 3) && o.id == d.trackingInfo.value;
    return (o.flags & 2) != 0 || followed ? d.colour(DisplayVCD::kObjectSelectedPen) : o.colour;
}

// The result tells the caller whether to draw the label. With no selection running it clears the
// object's mark and returns true. While another object is selected, one without latches and class
// gets false; one with any of them keeps its selected field as it was.
bool updateSelection(DisplayVCD& d, ObjectRecord& o) {
    if (d.selectionCountdown < 0) {
        o.selected = 0;
    } else if (o.id == d.selectedObjectId) {
        o.selected = 1;
    } else if (o.alarmLatch == 0 && o.extensionShapeLatch == 0 && o.objectClass == 0) {
        return false;
    }
    // The countdown is refreshed whenever a selected object passes here, so it runs down only when
    // that object is no longer drawn.
    if (o.selected != 0) d.selectionCountdown = kSelectionFrames;
    return true;
}

// --- GDI+ -------------------------------------------------------------------

void drawText(DisplayVCD& d, int x, int y, std::uint32_t argb, const std::u16string& text) {
    Gdiplus::Graphics* g = d.graphics();
    if (g == nullptr || d.labelFontGdi == nullptr) return;
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
    // A layout rectangle of zero size gives GDI+ no limit, so the text is neither wrapped nor cut.
    g->DrawString(text.c_str(), static_cast<INT>(text.size()), d.labelFontGdi.get(),
                  Gdiplus::RectF(static_cast<float>(x), static_cast<float>(y), 0, 0), &format, &brush);
}

void drawObject(DisplayVCD& d, const Gdiplus::Rect& dirty, ObjectRecord& o) {
    Gdiplus::Graphics* g = d.graphics();
    if (g == nullptr) return;
    const unsigned flags = d.displayFlags();
    // An object without a valid shape skips this block but may still get its label, at a position
    // kept from earlier.
    if (o.hasShape != 0 && o.currentShape.isValid()) {
        const Box b = scaledBox(d, o, true);
        // An object that misses the dirty rectangle leaves before updateSelection, so it does not
        // refresh the countdown either. Edges that merely touch still count as a hit.
        if (b.x1 < dirty.X || dirty.X + dirty.Width < b.x0 || b.y1 < dirty.Y || dirty.Y + dirty.Height < b.y0) {
            return;
        }
        if ((flags & kObjectBoundingBoxes) != 0) {
            const std::uint32_t c = (o.flags & 3) != 0 ? d.colour(DisplayVCD::kObjectSelectedPen) : o.colour;
            Gdiplus::Pen pen{Gdiplus::Color(c), 0.1f};
            PointF figure[5];
            boxFigure(b, (o.flags & 1) != 0, true, figure);
            g->DrawLines(&pen, figure, 5);
        }
        if ((flags & kObjectMarkers) != 0 && o.alarmLatch != 0) {
            Gdiplus::Pen pen{Gdiplus::Color(d.colour(DisplayVCD::kColour104a)), 0.1f};
            g->DrawLine(&pen, b.x0, b.y0, b.x1, b.y0);
            g->DrawLine(&pen, b.x1, b.y0, b.x1, b.y1);
            g->DrawLine(&pen, b.x1, b.y1, b.x0, b.y1);
            g->DrawLine(&pen, b.x0, b.y1, b.x0, b.y0);
            // A marked alarm object ends here in the GDI+ form: outline, id and label are not
            // drawn.
            return;
        }
        if ((flags & kObjectOutlines) != 0) drawObjectOutline(d, o);
        if (d.showObjectIds) {
            // The last three digits are shown, without leading zeros: 12345 gives 345 and 12005
            // gives 5.
            drawText(d, static_cast<int>(b.x0), static_cast<int>(b.y0), 0xFF000000u, number(o.id % 1000));
        }
    }
    if (!updateSelection(d, o)) return;
    drawObjectLabel(d, o, 0);
}

void drawObjectOutline(DisplayVCD& d, ObjectRecord& o) {
    Gdiplus::Graphics* g = d.graphics();
    if (g == nullptr) return;
    const std::uint32_t colour = outlineColour(d, o);
    Gdiplus::Pen pen{Gdiplus::Color(colour), 0.1f};
    // An object with a video source gets a dashed outline. The arrow is added only when
    // borderArrow finds a connector to the image box; the dashes do not depend on it.
    if (o.videoSource != 0) {
        PointF arrow[8];
        if (borderArrow(d, o, arrow)) {
            for (int i = 0; i < 8; ++i) {
                d.arrowPoints[i] = Gdiplus::Point(static_cast<INT>(arrow[i].X), static_cast<INT>(arrow[i].Y));
            }
            Gdiplus::SolidBrush fill{Gdiplus::Color(arrowFill())};
            g->FillPolygon(&fill, d.arrowPoints, 8);
            // A pen of its own: the shared flow pen keeps its colour and width.
            Gdiplus::Pen edge{Gdiplus::Color(colour), 0.1f};
            g->DrawPolygon(&edge, d.arrowPoints, 8);
        }
        const float u = trajectorydrawing::sizeUnit(d);
        // GDI+ counts dash lengths in pen widths, so the visible dash also depends on the 0.1
        // above.
        const float pattern[2] = {u, u};
        pen.SetDashPattern(pattern, 2);
    }
    const VCDObjectProperties& s = o.currentShape;
    if ((o.flags & 1) != 0) {
        PointF figure[5];
        boxFigure(scaledBox(d, o, true), true, true, figure);
        g->DrawLines(&pen, figure, 5);
        // Flag 1 replaces the real outline by the diamond of the box.
        return;
    }
    std::vector<PointF>& points = d.scratchPoints;
    const std::uint32_t codes = std::min(s.codeCount, VCD_SHAPE_MAX_CODES);
    if (codes > 0) {
        // The walk as one polyline of its steps.
        static constexpr std::int8_t dx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
        static constexpr std::int8_t dy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
        std::vector<PointF> walk;
        walk.reserve(codes + 1);
        std::int32_t x = s.start.x;
        std::int32_t y = s.start.y;
        walk.emplace_back(x * d.scaleX, y * d.scaleY);
        for (std::uint32_t i = 0; i < codes; ++i) {
            const std::uint8_t step = s.code(i);
            if (step < 8) {
                x += dx[step];
                y += dy[step];
            }
            // A point is added for each code, even one that does not move, so the line has codes +
            // 1 points and at least two.
            walk.emplace_back(x * d.scaleX, y * d.scaleY);
        }
        g->DrawLines(&pen, walk.data(), static_cast<INT>(walk.size()));
    }
    const std::uint32_t vertices = s.pointCount;
    // This is not an alternative to the walk above: a shape with both codes and vertices gets both
    // lines.
    if (vertices > 2) {
        const std::uint32_t n = std::min<std::uint32_t>(vertices, C_VCDPolygonShape::maxPoints);
        // The buffer is shared between objects and only grows here, so its size says nothing about
        // the current shape; n + 1 is the count to draw.
        if (points.size() < n + 1) points.resize(n + 1);
        const auto vertex = [&](std::uint32_t i) {
            const C_VCDPolygonShape::Point& p = s.points[i < C_VCDPolygonShape::maxPoints ? i : 0];
            return PointF(p.x * d.scaleX, p.y * d.scaleY);
        };
        // Starting at the last vertex closes the figure: four vertices are drawn as 3, 0, 1, 2, 3.
        points[0] = vertex(vertices - 1);
        for (std::uint32_t i = 0; i < n; ++i) points[i + 1] = vertex(i);
        g->DrawLines(&pen, points.data(), static_cast<INT>(n + 1));
    }
}

void drawObjectLabel(DisplayVCD& d, ObjectRecord& o, int anchorMode) {
    Gdiplus::Graphics* g = d.graphics();
    if (g == nullptr) return;
    const unsigned flags = d.displayFlags();
    // A selected object gets its label even when markers and icons are both switched off.
    if (o.selected == 0 && (flags & (kObjectMarkers | kObjectIcons)) == 0) return;
    int xi = 0;
    int yi = 0;
    labelPosition(d, o, anchorMode, xi, yi);
    const float X = static_cast<float>(xi);
    const float Y = static_cast<float>(yi);
    // R is the right edge of the label so far. Each box moves it on, and the frame drawn at the
    // end uses the final value, so the order of the blocks below matters.
    float R = X;
    const auto flag = [&](float right) {
        const PointF p[5] = {PointF(X, Y - 22), PointF(right, Y - 22), PointF(right, Y - 16), PointF(right, Y - 11),
                             PointF(X, Y - 11)};
        g->FillPolygon(d.iconBackBrush.get(), p, 5);
    };
    const bool icons = (flags & kObjectIcons) != 0;
    if (o.objectClass != 0 && o.objectClass != 10) {
        R = X + 10;
        // Class 9 fills its box with a palette colour further down, so it needs no background
        // here.
        if (o.objectClass != 9) flag(R);
        if (icons) {
            switch (o.objectClass) {
            case 1:
            case 3:
            case 4:
            case 5:
            case 6: {
                IconGlyphs& glyphs = d.iconGlyphs();
                // The glyphs draw into whatever Graphics was set last, and nothing without one, so
                // it is set before each use.
                glyphs.setGraphics(g);
                glyphs.drawGlyph(o.objectClass, X, Y);
                break;
            }
            case 7:
                g->DrawRectangle(&d.iconGlyphs().pen(0), Gdiplus::RectF(X + 1.975f, Y - 15.45f, 1.05f, 1.05f));
                break;
            case 9: {
                const int n = paletteIndex(o.detectorInfo);
                Gdiplus::SolidBrush box{Gdiplus::Color(kObjectPalette[static_cast<std::size_t>(n)])};
                const PointF p[5] = {PointF(X, Y - 22), PointF(R, Y - 22), PointF(R, Y - 16), PointF(R, Y - 11),
                                     PointF(X, Y - 11)};
                g->FillPolygon(&box, p, 5);
                if (n != 0 && d.labelFontGdi != nullptr) {
                    Gdiplus::StringFormat centred;
                    centred.SetAlignment(Gdiplus::StringAlignmentCenter);
                    centred.SetLineAlignment(Gdiplus::StringAlignmentCenter);
                    const std::u16string text = number(static_cast<std::uint32_t>(n));
                    g->DrawString(text.c_str(), static_cast<INT>(text.size()), d.labelFontGdi.get(),
                                  Gdiplus::RectF(X, Y - 20, 10, 10), &centred, d.iconBackBrush.get());
                }
                break;
            }
            default:
                break;
            }
        }
    } else if (o.objectClass == 10 && icons && d.labelFontGdi != nullptr) {
        const std::u16string text = classLabelText(classOf(o), subclassOf(o));
        Gdiplus::RectF bounds;
        g->MeasureString(text.c_str(), static_cast<INT>(text.size()), d.labelFontGdi.get(), PointF(0, 0), &bounds);
        // An empty text takes no width, so R stays at X and the label has no box for it.
        const float width = text.empty() ? 0.0f : bounds.Width;
        R = X + width;
        flag(R);
        Gdiplus::StringFormat centred;
        centred.SetAlignment(Gdiplus::StringAlignmentCenter);
        centred.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        Gdiplus::SolidBrush ink{Gdiplus::Color(classTextColour(subclassOf(o)))};
        g->DrawString(text.c_str(), static_cast<INT>(text.size()), d.labelFontGdi.get(),
                      Gdiplus::RectF(X, Y - 20, width, 10), &centred, &ink);
    }
    if ((flags & kObjectMarkers) != 0 && (o.alarmLatch != 0 || o.extensionShapeLatch != 0)) {
        R += 10;
        flag(R);
        // An ellipse for the head and the upper half of a second one for the shoulders make up a
        // person. Both latches give the same figure in this form.
        g->FillEllipse(d.iconForeBrush.get(), Gdiplus::RectF(R - 7, Y - 19, 4, 5));
        g->FillPie(d.iconForeBrush.get(), Gdiplus::RectF(R - 9, Y - 14, 8, 6), 180.0f, 180.0f);
    }
    PointF p2(R, Y - 16);
    if (isSelected(d, o)) {
        const PointF tip[3] = {PointF(R, Y - 22), PointF(R + 10, Y - 16), PointF(R, Y - 11)};
        g->FillPolygon(d.iconAccentBrush.get(), tip, 3);
        g->DrawPolygon(d.iconFramePen.get(), tip, 3);
        // The selected label has a tip to the right, so the outline goes out to R + 10. Otherwise
        // p2 lies on the right edge and does not show as a corner.
        p2 = PointF(R + 10, Y - 16);
    }
    // The last point, 1 above the anchor, draws the pole: the polygon closes from there straight
    // up the left side to the first point.
    const PointF outline[6] = {PointF(X, Y - 22), PointF(R, Y - 22), p2, PointF(R, Y - 11), PointF(X, Y - 11),
                               PointF(X, Y - 1)};
    g->DrawPolygon(d.iconFramePen.get(), outline, 6);
}

// --- Scene graph ------------------------------------------------------------

void addTextNode(DisplayVCD& d, float x, float y, std::uint32_t argb, const std::u16string& text,
                 const OverlayFont& font) {
    if (d.builder == nullptr) return;
    // A font of size 0 stands for the display's normal text font.
    overlaynodes::addText(*d.builder, x, y, argb, text.c_str(), font.size == 0 ? d.textFont : font);
}

void drawObjectNodes(DisplayVCD& d, ObjectRecord& o) {
    if (d.builder == nullptr) return;
    SG::Builder4& b = *d.builder;
    const unsigned flags = d.displayFlags();
    if (o.currentShape.isValid()) {
        const Box box = scaledBox(d, o, false);
        // A box without width or height is left out, since its figure would collapse to a line or
        // a point.
        if ((flags & kObjectBoundingBoxes) != 0 && box.x0 != box.x1 && box.y0 != box.y1) {
            const bool diamond = (o.flags & 1) != 0;
            const std::uint32_t colour =
                diamond && d.replayMode ? d.colour(DisplayVCD::kObjectSelectedPen) : o.colour;
            PointF figure[5];
            boxFigure(box, diamond, false, figure);
            // With the dome state at 0 the box is plain lines; in other states it becomes a
            // clickable node that carries the object id.
            if (d.domeStateCode == 0) {
                SG::Node* style = overlaynodes::pen(b, colour, 0.3f);
                overlaynodes::addLines(b, figure, 5, style);
                drop(style);
            } else {
                addClickable(d, o, figure, 5, colour, 0);
            }
        }
        if ((flags & kObjectMarkers) != 0 && o.alarmLatch != 0) {
            // An object with flag 0x40 keeps its own colour here. Unlike the GDI+ form, this one
            // goes on to outline, id and label.
            const std::uint32_t colour = (o.flags & 0x40) != 0 ? o.colour : d.colour(DisplayVCD::kColour104a);
            PointF figure[5];
            boxFigure(box, false, false, figure);
            SG::Node* style = overlaynodes::pen(b, colour, 0.3f);
            overlaynodes::addLines(b, figure, 5, style);
            drop(style);
            if (d.showObjectIds && o.classValue != 0) {
                addTextNode(d, box.x0, box.y0 + 8, colour, number(o.classValue), d.labelFont);
            }
        }
        if ((flags & kObjectOutlines) != 0) drawObjectOutlineNodes(d, o);
        // The trajectory is drawn from here only when objectPaths has no entry for the object.
        if ((flags & (trajectorydrawing::kBaryCenterTrajectories | trajectorydrawing::kTrajectories)) != 0 &&
            d.objectPaths.count(static_cast<std::int32_t>(o.id)) == 0) {
            trajectorydrawing::drawObjectTrajectoryNodes(d, o);
        }
        if (d.showObjectIds) {
            addTextNode(d, box.x0, box.y0, d.colour(DisplayVCD::kOnScreenLabelPen), number(o.id % 1000),
                        d.labelFont);
        }
    }
    if (!updateSelection(d, o)) return;
    drawObjectLabelNodes(d, o, 0);
}

void drawObjectOutlineNodes(DisplayVCD& d, ObjectRecord& o) {
    if (d.builder == nullptr) return;
    SG::Builder4& b = *d.builder;
    const std::uint32_t colour = outlineColour(d, o);
    float dash = 0;
    if (o.videoSource != 0) {
        PointF arrow[8];
        if (borderArrow(d, o, arrow)) {
            SG::Node* f = overlaynodes::fill(b, colour);
            SG::Node* style = nullptr;
            // The pen colour is chained onto the fill, so one polygon node carries both area and
            // edge. The arrow has the outline colour here, not the one from arrowFill.
            b.penColour(&style, colour, f);
            drop(f);
            SG::Node* node = nullptr;
            b.filledPolygon(&node, arrow, arrow + 8, style);
            drop(style);
            addAndRelease(b, node);
        }
        dash = trajectorydrawing::sizeUnit(d);
    }
    std::vector<PointF>& points = d.scratchPoints;
    // outlinePoints writes through a bare pointer, so the buffer must have room for the full
    // capacity before the call.
    if (points.size() < static_cast<std::size_t>(trajectorydrawing::kMaxPoints)) {
        points.resize(trajectorydrawing::kMaxPoints);
    }
    const int n = outlinePoints(d, o.currentShape, points.data(), trajectorydrawing::kMaxPoints);
    // A single point makes no line, so an empty or degenerate outline adds nothing more.
    if (n < 2) return;
    if (d.domeStateCode != 0) {
        // The clickable node draws the outline itself, so the plain lines below are skipped.
        addClickable(d, o, points.data(), n, colour, dash);
        return;
    }
    SG::Node* style = overlaynodes::pen(b, colour, trajectorydrawing::sceneLineWidth(d), dash);
    overlaynodes::addLines(b, points.data(), n, style);
    drop(style);
}

void drawObjectLabelNodes(DisplayVCD& d, ObjectRecord& o, int anchorMode) {
    if (d.builder == nullptr) return;
    SG::Builder4& b = *d.builder;
    SceneCache& cache = d.sceneCache();
    const unsigned flags = d.displayFlags();
    const bool icons = (flags & kObjectIcons) != 0;
    const bool markers = (flags & kObjectMarkers) != 0;
    int xi = 0;
    int yi = 0;
    labelPosition(d, o, anchorMode, xi, yi);
    const float X = static_cast<float>(xi);
    float Y = static_cast<float>(yi);
    float x = X;
    const std::uint8_t c = o.objectClass;
    // The boxes need 22 units above the anchor. Nearer the top, Y is moved down to 22, and all
    // that follows uses the new value. At Y = 15 a short line from 14 to 4 is drawn first; at Y =
    // 5 there is none.
    const auto pole = [&] {
        if (Y < 22) {
            if (Y > 12) {
                SG::Node* style = overlaynodes::pen(b, d.colour(DisplayVCD::kIconPen), kLabelLineWidth);
                SG::Node* line = nullptr;
                b.line(&line, PointF(X, Y - 1), PointF(X, Y - 11), style);
                drop(style);
                addAndRelease(b, line);
            }
            Y = 22;
        } else {
            addTranslated(b, cache.labelPole(), X, Y);
        }
    };
    // This has to run before any box is placed, because it may change Y.
    if ((icons && (c == 1 || (c >= 3 && c <= 6) || c > 8)) || (markers && o.extensionShapeLatch != 0)) pole();
    if (icons) {
        SG::Node* icon = nullptr;
        SG::Node* made = nullptr;
        if (c == 1) {
            // The person in its label box, as glyph 4 holds its group.
            icon = cache.personBox();
        } else if (c >= 3 && c <= 7) {
            icon = cache.glyph(c);
        } else if (c == 9) {
            icon = cache.paletteBox(paletteIndex(o.detectorInfo));
        } else if (c == 10) {
            const ClassName* name = className(classOf(o), subclassOf(o));
            if (name != nullptr) {
                icon = cache.classText(name->slot);
                // The text for this slot is made at its first use and stored in the cache, so
                // later frames find it there. The node is handed to setClassText and not released
                // here.
                if (icon == nullptr && name->slot == SceneCache::kEmptyClassText) {
                    cache.setClassText(name->slot, classTextNode(d, tr("Display", name->text)));
                    icon = cache.classText(name->slot);
                }
            } else {
                // A class without a name gets a node for this frame only. It is kept in made so
                // that it can be dropped after it has been added, while cached icons are not
                // dropped.
                made = classTextNode(d, classLabelText(classOf(o), subclassOf(o)));
                icon = made;
            }
        }
        if (icon != nullptr) {
            addTranslated(b, icon, x, Y);
            // The position moves on only when a box was added, so the next one closes up: boxes
            // stand at X, X + 9.8 and X + 19.6.
            x += kLabelAdvance;
        }
        drop(made);
    }
    if (markers) {
        // The alarm latch goes before the extension latch, so an object with both shows the person
        // marker.
        SG::Node* marker = o.alarmLatch != 0 ? cache.personMarker()
                           : o.extensionShapeLatch != 0 ? cache.eyeMarker()
                                                        : nullptr;
        if (marker != nullptr) {
            addTranslated(b, marker, x, Y);
            x += kLabelAdvance;
        }
    }
    if (isSelected(d, o)) {
        // Class 0 has no icon and so got no pole on that account; it is added here to tie the
        // selection box to the anchor.
        if (c == 0) addTranslated(b, cache.labelPole(), X, Y);
        addTranslated(b, cache.accentBox(), x, Y);
    }
}

}  // namespace objectdrawing
