/*
 * Draws the parts of an overlay frame that belong to the whole picture, in pairs: one function
 * paints with GDI+, its partner adds nodes through the display's builder. Both take metadata,
 * colours and scale factors from the DisplayVCD, and the partners may differ in line width,
 * rounding and the cases they skip. The dome indicator also writes state back: the pen index that
 * blinking and repainting share, and the phase that keeps its pulse steady from frame to frame.
 * Nodes created here are released after use, while shapes from the scene cache are only borrowed.
 */
#include "common/overlay/frame_elements/frame_elements.h"

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/overlay/object_drawing/object_drawing.h"
#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "common/overlay/scene_nodes/scene_nodes.h"
#include "common/share/vcd/metadata/direction_code.h"

namespace frameelements {

namespace {

using Gdiplus::PointF;
using overlaynodes::addAndRelease;
using overlaynodes::addTranslated;
using overlaynodes::drop;

constexpr float kRegionWidth = 0.3f;
constexpr float kFaceWidthGdi = 0.1f;
constexpr float kFaceWidthNodes = 1.0f;
constexpr float kStripWidthGdi = 0.1f;
constexpr float kStripWidthNodes = 0.5f;
constexpr float kFireWidthGdi = 0.3f;
constexpr float kFireWidthNodes = 0.6f;
// One step of the 5-bit direction code: 360 / 32 = 11.25 degrees, so code 8 turns an arrow by 90.
constexpr float kArrowStep = 11.25f;

// The comparisons are strict, so rectangles that merely share an edge count as touching: a right
// edge at 10 touches a left edge at 10, but not one at 11. The status strips need this, since
// their first bar lies exactly on the right edge.
bool touches(const Gdiplus::Rect& a, const Gdiplus::Rect& b) {
    return !(a.X + a.Width < b.X || b.X + b.Width < a.X || a.Y + a.Height < b.Y || b.Y + b.Height < a.Y);
}

// Caps the received count, so that loops over the levels stop at VCD_MAX_CROWD_LEVELS whatever the
// metadata says.
int crowdCount(const DisplayVCD& d) {
    return std::min<int>(d.crowdDensity.count, static_cast<int>(VCD_MAX_CROWD_LEVELS));
}

std::uint32_t regionColour(const DisplayVCD& d, std::uint8_t alarm) {
    return alarm != 0 ? d.colour(DisplayVCD::kAlarmPen) : d.colour(DisplayVCD::kMotionForeground);
}

// Alarm bits are packed eight columns to a byte, lowest bit first: column 10 is bit 2 of byte 1.
bool cellAlarm(const VCDPolarMap& m, std::uint32_t r, std::uint32_t c) {
    return (m.alarmBits[r][c / 8] & (1u << (c % 8))) != 0;
}

// Block-map columns and rows the cell arrays hold.
std::uint32_t mapColumns(const VCDPolarMap& m) { return std::min<std::uint32_t>(m.width, VCD_MAP_MAX_SIDE); }
std::uint32_t mapRows(const VCDPolarMap& m) { return std::min<std::uint32_t>(m.height, VCD_POLAR_MAP_ROWS); }

void faceBoxOf(const DisplayVCD& d, const FaceBox& f, float& x0, float& y0, float& x1, float& y1) {
    x0 = f.left * d.scaleX;
    y0 = f.top * d.scaleY;
    x1 = f.right * d.scaleX;
    y1 = f.bottom * d.scaleY;
}

// Decimal digits are ASCII, so widening them one by one gives valid UTF-16.
std::u16string number(std::uint32_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The first corner is repeated as the fifth point to close the outline. The style still belongs to
// the caller, which may use one pen for many boxes.
void addClosedBox(SG::Builder4& b, float x0, float y0, float x1, float y1, SG::Node* style) {
    const PointF p[5] = {PointF(x0, y0), PointF(x1, y0), PointF(x1, y1), PointF(x0, y1), PointF(x0, y0)};
    overlaynodes::addLines(b, p, 5, style);
}

// The strips as (rectangle, bits, bar count).
struct Strip {
    // Points into the display, so a Strip must not outlive it. Bit k of the bits decides the
    // colour of bar k, and the bar count says how many low bits are shown.
    const Gdiplus::Rect* rect;
    std::uint32_t bits;
    int bars;
};

// Callers set indicatorPenIndex first, as it selects the outline pen here. The fill comes before
// the outline, which would otherwise be half covered.
void fillIndicator(DisplayVCD& d) {
    Gdiplus::Graphics* g = d.graphics();
    if (g == nullptr) return;
    SceneCache& cache = d.sceneCache();
    g->FillPath(&cache.alarmAreaBrush(), &cache.ptzIndicatorPath());
    g->DrawPath(d.indicatorPenIndex == 0 ? &cache.auxPen1() : &cache.auxPen2(), &cache.ptzIndicatorPath());
}

}  // namespace

std::u16string crowdLevelText(int i, std::uint8_t level) {
    // Level 255 in entry 16 gives "Crowd level 16: 255%", 20 characters, which fits with room to
    // spare; snprintf would cut a longer text rather than overrun.
    char buffer[30];
    std::snprintf(buffer, sizeof buffer, "Crowd level %d: %d%%", i + 1, static_cast<int>(level));
    return std::u16string(buffer, buffer + std::strlen(buffer));
}

// Builds the arrow from the cell centre against the vector (dx, dy), a third of its length. The
// shaft is 1 wide, the head 4 wide and 2 long. For centre (100, 50) and vector (30, 0), L is 30,
// the head starts at x = 92 and the tip is at (90, 50).
bool flowArrowPolygon(float cx, float cy, std::int32_t dx, std::int32_t dy, PointF (&out)[7]) {
    // A zero vector has no direction and would make the divisions by L below divide by zero.
    if (dx == 0 && dy == 0) return false;
    // The factors are turned to float before multiplying, so large components cannot overflow an
    // integer.
    const float L = std::sqrt(static_cast<float>(dx) * dx + static_cast<float>(dy) * dy);
    const float ux = -dx / L;
    const float uy = -dy / L;
    // Half of the unit normal: one step to each side gives the shaft's edges, four steps the
    // corners of the head.
    const float nx = -uy / 2;
    const float ny = ux / 2;
    const float ex = cx + (L / 3 - 2) * ux;
    const float ey = cy + (L / 3 - 2) * uy;
    const float tx = cx + (L / 3) * ux;
    const float ty = cy + (L / 3) * uy;
    out[0] = PointF(cx - nx, cy - ny);
    out[1] = PointF(ex - nx, ey - ny);
    out[2] = PointF(ex - 4 * nx, ey - 4 * ny);
    out[3] = PointF(tx, ty);
    out[4] = PointF(ex + 4 * nx, ey + 4 * ny);
    out[5] = PointF(ex + nx, ey + ny);
    out[6] = PointF(cx + nx, cy + ny);
    return true;
}

// --- Crowd levels -----------------------------------------------------------

void drawCrowdLevels(DisplayVCD& d) {
    if (!d.showCrowdLevel) return;
    for (int i = 0; i < crowdCount(d); ++i) {
        // Lines are 10 apart from y = 25, so the third entry (i = 2) stands at y = 45.
        objectdrawing::drawText(d, 4, 25 + 10 * i, d.colour(DisplayVCD::kOnScreenLabelPen),
                                crowdLevelText(i, d.crowdDensity.levels[i]));
    }
}

void drawCrowdLevelNodes(DisplayVCD& d) {
    if (!d.showCrowdLevel || d.builder == nullptr) return;
    for (int i = 0; i < crowdCount(d); ++i) {
        objectdrawing::addTextNode(d, 4.0f, static_cast<float>(25 + 10 * i), d.colour(DisplayVCD::kOnScreenLabelPen),
                                   crowdLevelText(i, d.crowdDensity.levels[i]), d.textFont);
    }
}

// --- Region outlines ----------------------------------------------------------

void drawRegionOutlines(DisplayVCD& d) {
    Gdiplus::Graphics* g = d.graphics();
    if (g == nullptr) return;
    for (int i = 0; i < d.cellRegions.count(); ++i) {
        Gdiplus::Pen pen{Gdiplus::Color(regionColour(d, d.cellRegions.alarm(i))), kRegionWidth};
        const OutlinePoint* begin = d.cellRegions.outlineBegin(i);
        const OutlinePoint* end = d.cellRegions.outlineEnd(i);
        // Starting at the second point makes an empty or one-point outline draw nothing. A break
        // mark on a point cuts the line that leaves it: with points A, B, C, D and a mark on B,
        // only A-B and C-D are drawn.
        for (const OutlinePoint* p = begin + 1; p < end; ++p) {
            if ((p - 1)->breakMark != 0) continue;
            g->DrawLine(&pen, (p - 1)->x, (p - 1)->y, p->x, p->y);
        }
    }
}

void drawRegionOutlineNodes(DisplayVCD& d) {
    if (d.builder == nullptr || !d.gridHasContent) return;
    SG::Builder4& b = *d.builder;
    // This back end renders the grid here, over the whole image; in the GDI+ frame the grid is
    // drawn by drawFrame() before the outlines.
    d.grid.render(Gdiplus::Rect(0, 0, d.imageWidth, d.imageHeight), b);
    for (int i = 0; i < d.cellRegions.count(); ++i) {
        // The points are handed over as a raw byte range, so the memory layout of OutlinePoint is
        // part of what regionOutline() receives and cannot be changed on this side alone.
        const auto* begin = reinterpret_cast<const std::uint8_t*>(d.cellRegions.outlineBegin(i));
        const auto* end = reinterpret_cast<const std::uint8_t*>(d.cellRegions.outlineEnd(i));
        SG::Node* node = nullptr;
        b.regionOutline(&node, begin, end, d.cellRegions.alarm(i));
        addAndRelease(b, node);
    }
}

// --- Face boxes ----------------------------------------------------------------

void drawFaceBoxes(DisplayVCD& d) {
    Gdiplus::Graphics* g = d.graphics();
    if (g == nullptr) return;
    Gdiplus::Pen pen{Gdiplus::Color(d.colour(DisplayVCD::kColour104a)), kFaceWidthGdi};
    for (const auto& [id, face] : d.faceBoxes) {
        float x0, y0, x1, y1;
        faceBoxOf(d, face, x0, y0, x1, y1);
        g->DrawLine(&pen, x0, y0, x1, y0);
        g->DrawLine(&pen, x0, y0, x0, y1);
        g->DrawLine(&pen, x1, y0, x1, y1);
        g->DrawLine(&pen, x0, y1, x1, y1);
    }
}

void drawFaceBoxNodes(DisplayVCD& d) {
    if (d.builder == nullptr) return;
    SG::Builder4& b = *d.builder;
    const std::uint32_t colour = d.colour(DisplayVCD::kColour104a);
    for (const auto& [id, face] : d.faceBoxes) {
        float x0, y0, x1, y1;
        faceBoxOf(d, face, x0, y0, x1, y1);
        // A box without width or height gets neither outline nor labels here.
        if (x0 == x1 || y0 == y1) continue;
        SG::Node* style = overlaynodes::pen(b, colour, kFaceWidthNodes);
        addClosedBox(b, x0, y0, x1, y1, style);
        drop(style);
        // Object id 0 stands for no object, so such a face gets no numbers. Otherwise the id goes
        // 8 below the top edge and the value 16 below it.
        if (d.showObjectIds && face.objectId != 0) {
            objectdrawing::addTextNode(d, x0, y0 + 8, colour, number(face.objectId), d.labelFont);
            objectdrawing::addTextNode(d, x0, y0 + 16, colour, number(face.value), d.labelFont);
        }
    }
}

// --- Flow arrows ---------------------------------------------------------------

void drawFlowArrows(DisplayVCD& d) {
    Gdiplus::Graphics* g = d.graphics();
    if (g == nullptr) return;
    const VCDPolarMap& m = d.blockMap;
    const std::int32_t cw = static_cast<std::int32_t>(m.extent1);
    const std::int32_t ch = static_cast<std::int32_t>(m.extent2);
    // The origin is taken as signed, so the grid may begin left of or above the picture.
    const std::int32_t ox = static_cast<std::int32_t>(m.extent3);
    const std::int32_t oy = static_cast<std::int32_t>(m.extent4);
    const std::uint32_t normal = d.colour(DisplayVCD::kFlowForeground);
    d.flowBrush->SetColor(Gdiplus::Color(normal));
    for (std::uint32_t r = 0; r < mapRows(m); ++r) {
        for (std::uint32_t c = 0; c < mapColumns(m); ++c) {
            // Bit 7 marks a cell with flow, bits 5 and 6 hold the length code and bits 0 to 4 the
            // direction. 0xC8 therefore means flow, length 2, direction 8.
            const std::uint8_t cell = m.cells[r][c];
            if ((cell & 0x80) == 0) continue;
            std::int32_t dx = 0;
            std::int32_t dy = 0;
            directionToVector(cell & 0x1F, (cell >> 5) & 3, dx, dy);
            // Centre in unscaled units: column 2 with cell width 16 and origin 4 gives 2 * 16 + 4
            // + 8 = 44. The half cell is an integer division, so a width of 15 adds 7.
            const float cx = static_cast<float>(static_cast<std::int32_t>(c) * cw + ox + cw / 2);
            const float cy = static_cast<float>(static_cast<std::int32_t>(r) * ch + oy + ch / 2);
            PointF arrow[7];
            if (!flowArrowPolygon(cx, cy, dx, dy, arrow)) continue;
            // The finished polygon is scaled, not just its centre, so the arrow's size and shape
            // follow the picture's scale.
            for (PointF& p : arrow) p = PointF(p.X * d.scaleX, p.Y * d.scaleY);
            // One brush serves normal and alarmed cells, so its colour has to be set again for
            // each arrow.
            d.flowBrush->SetColor(Gdiplus::Color(cellAlarm(m, r, c) ? d.colour(DisplayVCD::kAlarmPen) : normal));
            g->FillPolygon(d.flowBrush.get(), arrow, 7);
            g->DrawPolygon(d.flowPen.get(), arrow, 7);
        }
    }
}

void drawFlowArrowNodes(DisplayVCD& d) {
    if (d.builder == nullptr) return;
    SG::Builder4& b = *d.builder;
    const VCDPolarMap& m = d.blockMap;
    const float cw = static_cast<float>(m.extent1);
    const float ch = static_cast<float>(m.extent2);
    // The cast through a signed integer keeps a negative origin negative; a direct conversion of
    // an unsigned value would give a huge positive one.
    const float ox = static_cast<float>(static_cast<std::int32_t>(m.extent3));
    const float oy = static_cast<float>(static_cast<std::int32_t>(m.extent4));
    for (std::uint32_t r = 0; r < mapRows(m); ++r) {
        for (std::uint32_t c = 0; c < mapColumns(m); ++c) {
            const std::uint8_t cell = m.cells[r][c];
            if ((cell & 0x80) == 0) continue;
            const int length = (cell >> 5) & 3;
            if (length == 0) continue;
            // The cache has one shape per length and alarm state, and the direction comes from the
            // rotation below. The shape is borrowed, so only the placed node is released.
            SG::Node* arrow = d.sceneCache().flowArrow(length, cellAlarm(m, r, c));
            if (arrow == nullptr) continue;
            // Only the centre is scaled here; the cached shape keeps its own size. Half a cell is
            // exact in float: a width of 15 adds 7.5.
            const PointF centre((c * cw + ox + cw / 2) * d.scaleX, (r * ch + oy + ch / 2) * d.scaleY);
            SG::Node* placed = nullptr;
            b.rotateTranslate(&placed, (cell & 0x1F) * kArrowStep, centre, arrow);
            addAndRelease(b, placed);
        }
    }
}

// --- Status strips -----------------------------------------------------------

void drawStatusStrips(DisplayVCD& d, const Gdiplus::Rect& dirty) {
    Gdiplus::Graphics* g = d.graphics();
    if (g == nullptr || (d.displayFlags() & kStatusStrips) == 0) return;
    Gdiplus::Pen set{Gdiplus::Color(d.colour(DisplayVCD::kAlarmPen)), kStripWidthGdi};
    Gdiplus::Pen clear{Gdiplus::Color(d.colour(DisplayVCD::kActivePen)), kStripWidthGdi};
    const Strip strips[2] = {{&d.stripRectSmall, d.statusBits, 5}, {&d.stripRectLarge, d.statusWord, 16}};
    for (const Strip& s : strips) {
        const Gdiplus::Rect& r = *s.rect;
        if (!touches(r, dirty)) continue;
        for (int k = 0; k < s.bars; ++k) {
            // Bars run leftwards from the right edge, 2 apart, with bit 0 rightmost. For X = 10
            // and Width = 32, bit 0 is drawn at x = 42 and bit 15 at x = 12.
            const float x = static_cast<float>(r.X + r.Width - 2 * k);
            g->DrawLine(((s.bits >> k) & 1) != 0 ? &set : &clear, x, static_cast<float>(r.Y), x,
                        static_cast<float>(r.Y + r.Height));
        }
    }
}

void drawStatusStripNodes(DisplayVCD& d) {
    if (d.builder == nullptr || (d.displayFlags() & kStatusStrips) == 0) return;
    SG::Builder4& b = *d.builder;
    const Strip strips[2] = {{&d.stripRectSmall, d.statusBits, 5}, {&d.stripRectLarge, d.statusWord, 16}};
    for (const Strip& s : strips) {
        const Gdiplus::Rect& r = *s.rect;
        if (r.Height == 0) continue;
        // Two bars are built at x = 0, one for clear and one for set bits. The loop then places
        // them as often as needed, using the bit value as the index.
        SG::Node* bars[2] = {};
        const std::uint32_t colours[2] = {d.colour(DisplayVCD::kActivePen), d.colour(DisplayVCD::kAlarmPen)};
        for (int i = 0; i < 2; ++i) {
            SG::Node* style = overlaynodes::pen(b, colours[i], kStripWidthNodes);
            b.line(&bars[i], PointF(0, static_cast<float>(r.Y)), PointF(0, static_cast<float>(r.Y + r.Height)),
                   style);
            drop(style);
        }
        for (int k = 0; k < s.bars; ++k) {
            addTranslated(b, bars[(s.bits >> k) & 1], static_cast<float>(r.X + r.Width - 2 * k), 0);
        }
        // The shared bars may be released only after the last placement.
        drop(bars[0]);
        drop(bars[1]);
    }
}

// --- Flame and smoke boxes -----------------------------------------------------

void drawFireBoxes(DisplayVCD& d) {
    Gdiplus::Graphics* g = d.graphics();
    if (g == nullptr) return;
    const struct {
        const SmallIdList* list;
        DisplayVCD::ColourIndex colour;
    } lists[2] = {{&d.flameBoxes, DisplayVCD::kFlamePen}, {&d.smokeBoxes[d.currentTable & 1], DisplayVCD::kSmokePen}};
    for (const auto& l : lists) {
        Gdiplus::Pen pen{Gdiplus::Color(d.colour(l.colour)), kFireWidthGdi};
        for (std::uint32_t i = 0; i < l.list->count(); ++i) {
            const VCDBox& box = (*l.list)[i];
            // DrawRectangle takes a size, not a second corner: x0 = 10 and x1 = 50 give a width of
            // 40.
            g->DrawRectangle(&pen, static_cast<INT>(box.x0), static_cast<INT>(box.y0),
                             static_cast<INT>(box.x1) - box.x0, static_cast<INT>(box.y1) - box.y0);
        }
    }
}

void drawFireBoxNodes(DisplayVCD& d) {
    if (d.builder == nullptr) return;
    SG::Builder4& b = *d.builder;
    const struct {
        const SmallIdList* list;
        DisplayVCD::ColourIndex colour;
    } lists[2] = {{&d.flameBoxes, DisplayVCD::kFlamePen}, {&d.smokeBoxes[d.currentTable & 1], DisplayVCD::kSmokePen}};
    for (const auto& l : lists) {
        // Skipping an empty list avoids creating a pen node that nothing would use.
        if (l.list->empty()) continue;
        SG::Node* style = overlaynodes::pen(b, d.colour(l.colour), kFireWidthNodes);
        for (std::uint32_t i = 0; i < l.list->count(); ++i) {
            const VCDBox& box = (*l.list)[i];
            addClosedBox(b, box.x0, box.y0, box.x1, box.y1, style);
        }
        drop(style);
    }
}

// --- Dome indicator -------------------------------------------------------------

void drawDomeIndicator(DisplayVCD& d) {
    const int code = d.domeStateCode;
    if (code == 0 || code == 5) return;
    // Codes 1 and 3 blink, and blinkDomeIndicator() chooses their pen. A repaint must leave that
    // pen alone, or it would disturb the rhythm.
    if (code != 1 && code != 3) d.indicatorPenIndex = code == 4 ? 1 : 0;
    fillIndicator(d);
}

void blinkDomeIndicator(DisplayVCD& d, std::uint32_t counter) {
    const int code = d.domeStateCode;
    if (code == 0 || code == 5) return;
    if (code == 1) {
        // The pen changes every 20 counts: 20 to 39 give pen 1, 40 to 59 pen 0. Code 3 changes
        // every 7 counts and so blinks faster. A counter of 0 redraws with the current pen.
        if (counter != 0) d.indicatorPenIndex = (counter / 20) & 1;
    } else if (code == 3) {
        if (counter != 0) d.indicatorPenIndex = (counter / 7) & 1;
    } else {
        d.indicatorPenIndex = code == 4 ? 1 : 0;
    }
    fillIndicator(d);
}

void drawDomeIndicatorNodes(DisplayVCD& d) {
    if (d.builder == nullptr || !d.replayMode) return;
    const int code = d.domeStateCode;
    if (code == 0 || code == 5) return;
    // A state exactly 450000 ticks old is still shown; one tick more clears it together with its
    // phase, so that a later state starts afresh.
    if (d.frameTime - d.domeStateTime > kDomeStateLife) {
        d.domeStateCode = 0;
        d.domeFlagBit5 = false;
        d.domeStateTime = 0;
        d.indicatorPhaseBase = 0;
        d.indicatorPhaseFlags[0] = d.indicatorPhaseFlags[1] = 0;
        return;
    }
    SG::Builder4& b = *d.builder;
    SceneCache& cache = d.sceneCache();
    const float x = d.imageWidth * 0.5f;
    const float y = 5.0f;
    const auto show = [&](int slot) { addTranslated(b, cache.domeIndicator(slot), x, y); };
    if (d.staticIndicator) {
        show(code == 3 ? 0 : code == 2 ? 1 : code == 4 ? 3 : 2);
        return;
    }
    if (code == 2) {
        // Clearing both flags makes the next pulsing state fix its phase anew.
        d.indicatorPhaseFlags[0] = d.indicatorPhaseFlags[1] = 0;
        show(1);
        return;
    }
    if (code == 4) {
        show(0);
        return;
    }
    if (code != 1 && code != 3) {
        show(3);
        return;
    }
    const int self = code == 1 ? 0 : 1;
    const Time64 p = code == 1 ? kPulsePeriodTracking : kPulsePeriodSearching;
    // On entry to a pulsing state the base is moved so that a step begins exactly at this frame,
    // while the count of whole steps is kept. With base 100000, frame time 147000 and period
    // 15000, 47000 / 15000 = 3, so the base becomes 147000 - 45000 = 102000. Clearing the other
    // state's flag makes a change back do the same.
    if (d.indicatorPhaseFlags[self] == 0) {
        const std::uint32_t since = static_cast<std::uint32_t>(d.frameTime - d.indicatorPhaseBase);
        d.indicatorPhaseBase = d.frameTime - p * (since / p);
        d.indicatorPhaseFlags[self] = 1;
        d.indicatorPhaseFlags[1 - self] = 0;
    }
    // Frames that fall within one step get the same step and start time, so repeated frames do not
    // restart the pulse. With base 102000, a frame at 170000 gives 68000 / 15000 = 4 and a start
    // of 162000.
    const Time64 s = static_cast<std::uint32_t>(d.frameTime - d.indicatorPhaseBase) / p;
    const int step = static_cast<int>(s % 12);
    const Time64 t = d.indicatorPhaseBase + s * p;
    // Each node is visible for one period, directly after the one before it, so the pulse runs on
    // without new frames: 36 * 15000 = 540000 ticks (6 s) for code 1, and 2 s for code 3.
    for (int i = 0; i < kPulseNodes; ++i) {
        SG::Node* placed = nullptr;
        // The twelve pulse shapes occupy cache slots 4 to 15, and the remainder wraps the sequence
        // back to slot 4.
        SG::Node* shape = cache.domeIndicator(4 + (step + i) % 12);
        if (shape == nullptr) continue;
        b.translate(&placed, PointF(x, y), shape);
        if (placed == nullptr) continue;
        SG::Node* window = nullptr;
        b.timeWindow(&window, t + static_cast<Time64>(i) * p, t + static_cast<Time64>(i + 1) * p, placed);
        placed->release();
        addAndRelease(b, window);
    }
}

}  // namespace frameelements
