/*
 * Draws a grid of byte cells, through GDI+ in draw() or as scene nodes in render(), and
 * invalidates the canvas as cells change. setCells keeps the caller's array by pointer and copies
 * its values to previous_ to find changes; painting writes into that same array. labelRegions then
 * rewrites non-zero cells as large or small by the size of their connected region, and colourClass
 * turns the labels into colours. In intensity mode labelling is skipped and the values themselves
 * are mixed into colours. Nothing is drawn without cells and a positive cell size, and draw() also
 * needs a Graphics.
 */
#include "common/overlay/cells/cell_grid.h"

#include <algorithm>
#include <cmath>

#include "common/overlay/canvas/canvas.h"

using Gdiplus::PointF;
using Gdiplus::Rect;
using Gdiplus::RectF;

namespace {

// Replaces the alpha by 0x3F, about a quarter: 0xFF00FF00 becomes 0x3F00FF00. A colour of 0
// becomes 0x3F000000, which is no longer 0.
std::uint32_t translucent(std::uint32_t argb) { return (argb & 0x00FFFFFFu) | 0x3F000000u; }

// Which colour a labelled cell takes in region mode: 0 B, 1 A, 2 C.
int colourClass(std::uint8_t v) { return v == 0 ? 0 : v == CellGrid::kSmallCell ? 2 : 1; }

// Wraps the builder for render() and handles node references. Whatever fill, pen or quad returns
// must be released by the caller; null nodes are passed over on add and release.
class Nodes {
public:
    explicit Nodes(SG::Builder4& b) : b_(b) {}
    SG::Node* fill(std::uint32_t colour) {
        SG::Node* n = nullptr;
        b_.fillColour(&n, colour, nullptr);
        return n;
    }
    SG::Node* pen(std::uint32_t colour) {
        SG::Node* c = nullptr;
        b_.penColour(&c, colour, nullptr);
        SG::Node* p = nullptr;
        b_.penWidth(&p, 1.0f, c);
        release(c);
        return p;
    }
    SG::Node* quad(float x0, float y0, float x1, float y1, SG::Node* style) {
        // A strip needs this zigzag order. Going round the perimeter would make the two triangles
        // overlap and leave a quarter of the quad uncovered.
        const PointF pts[4] = {PointF(x0, y0), PointF(x1, y0), PointF(x0, y1), PointF(x1, y1)};
        SG::Node* q = nullptr;
        b_.triangleStrip(&q, pts, pts + 4, style);
        return q;
    }
    void addQuad(float x0, float y0, float x1, float y1, SG::Node* style) { addAndRelease(quad(x0, y0, x1, y1, style)); }
    void addLine(PointF a, PointF c, SG::Node* style) {
        SG::Node* l = nullptr;
        b_.line(&l, a, c, style);
        addAndRelease(l);
    }
    void addAndRelease(SG::Node* n) {
        if (n == nullptr) return;
        b_.add(n);
        n->release();
    }
    static void release(SG::Node* n) {
        if (n != nullptr) n->release();
    }
    SG::Builder4& builder() { return b_; }

private:
    SG::Builder4& b_;
};

}  // namespace

// The third argument is ignored. setColours is called because it also derives the translucent
// variants.
CellGrid::CellGrid(std::uint32_t colorA, std::uint32_t colorB, std::uint32_t, std::uint32_t colorC)
    : colorA_(colorA), colorB_(colorB), colorC_(colorC) {
    setColours(colorA, colorB, colorC);
}

CellGrid::~CellGrid() = default;

void CellGrid::setColours(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    colorA_ = a;
    colorB_ = b;
    colorC_ = c;
    colorATranslucent_ = translucent(a);
    colorBTranslucent_ = translucent(b);
    colorCTranslucent_ = translucent(c);
}

void CellGrid::update(std::uint32_t flags, std::uint32_t colorA, std::uint32_t colorB, std::uint32_t colorC) {
    flags_ = flags;
    setColours(colorA, colorB, colorC);
}

// Must run again when the origin, cell size or cell counts change, so setGeometry and setCells
// both call it. Origin 10 and 3 columns of 8 give right_ 34.
void CellGrid::updateExtent() {
    right_ = static_cast<int>(originX_ + columns_ * cellWidth_);
    bottom_ = static_cast<int>(originY_ + rows_ * cellHeight_);
}

// a and b are only stored in geometry_; position and extent do not depend on them.
void CellGrid::setGeometry(int x, int y, int cellWidth, int cellHeight, int a, int b) {
    const int values[6] = {x, y, cellWidth, cellHeight, a, b};
    std::copy(values, values + 6, geometry_);
    originX_ = static_cast<float>(x);
    originY_ = static_cast<float>(y);
    cellWidth_ = static_cast<float>(cellWidth);
    cellHeight_ = static_cast<float>(cellHeight);
    updateExtent();
}

int CellGrid::onMessage(unsigned message, unsigned, int, const PointF&) {
    // Until one of these notifications or attachCanvas has supplied graphics_, draw() returns
    // without drawing.
    if ((message == Canvas::kInstalled || message == Canvas::kBackgroundAttached) && canvas_ != nullptr)
        graphics_ = canvas_->graphics();
    return 0;
}

void CellGrid::setCells(std::uint16_t columns, std::uint16_t rows, std::uint16_t stride, std::uint8_t* cells) {
    // Rejected input leaves the old grid in place. Accepted arrays must hold rows * stride bytes,
    // padding included, and stay valid while the grid uses them.
    if (cells == nullptr || stride < columns) return;
    const std::size_t size = static_cast<std::size_t>(rows) * stride;
    // With an unchanged shape only differing cells are copied, and padding beyond columns_ is not
    // compared. previous_ takes the values before labelRegions rewrites them, so it holds the
    // input and not the labels.
    if (hasPrevious_ && columns == columns_ && rows == rows_ && stride == stride_) {
        cells_ = cells;
        for (int r = 0; r < rows_; ++r) {
            for (int c = 0; c < columns_; ++c) {
                const std::size_t i = static_cast<std::size_t>(r) * stride_ + static_cast<std::size_t>(c);
                if (cells_[i] == previous_[i]) continue;
                previous_[i] = cells_[i];
                // The position is cut to an integer and the size padded so that fractional cells
                // are covered: width 7.5 at column 1 and origin 0 gives x 7 and width 10, which
                // spans 7.5 to 15.
                if (!noCellInvalidate_ && canvas_ != nullptr)
                    canvas_->invalidateRect(static_cast<int>(c * cellWidth_ + originX_),
                                            static_cast<int>(r * cellHeight_ + originY_),
                                            static_cast<int>(cellWidth_ + 2.5f), static_cast<int>(cellHeight_ + 2.5f));
            }
        }
    } else {
        cells_ = cells;
        previous_.assign(cells, cells + size);
        hasPrevious_ = true;
        // Room for the largest number of separate regions, a checkerboard: 3 x 3 cells hold at
        // most 5, and 3 * 4 / 2 + 1 gives 7.
        regionSizes_.assign(static_cast<std::size_t>(rows) * (columns + 1u) / 2u + 1u, 0);
        fillStack_.assign(static_cast<std::size_t>(rows) * columns, 0);
        columns_ = columns;
        rows_ = rows;
        stride_ = stride;
        updateExtent();
    }
    // Comes last, as it needs the new dimensions and overwrites the values compared above.
    labelRegions();
    invalidateArea();
}

// With a threshold above 1, cells that already carry labels can be judged afresh, because
// labelRegions first turns them back into 1.
void CellGrid::setMinRegionSize(std::uint32_t n) {
    minRegionSize_ = n;
    labelRegions();
    invalidateArea();
}

// Recolours the 4-connected region holding (col, row) without recursion and counts its cells. from
// and to must differ: a cell is recoloured as it is pushed, which keeps it from being pushed twice
// and the stack within one entry per cell.
void CellGrid::flood(int col, int row, std::uint8_t from, std::uint8_t to, std::uint32_t* count) {
    std::size_t top = 0;
    cell(col, row) = to;
    // Packed by columns_, not stride_: with 10 columns, (3, 2) is stored as 23, and 23 % 10 and 23
    // / 10 give 3 and 2 back.
    fillStack_[top++] = static_cast<std::uint32_t>(row * columns_ + col);
    std::uint32_t n = 1;
    while (top > 0) {
        const std::uint32_t at = fillStack_[top - 1];
        const int c = static_cast<int>(at % columns_);
        const int r = static_cast<int>(at / columns_);
        int nc = -1;
        int nr = -1;
        // Each pass takes one neighbour and leaves the current cell on the stack, to be looked at
        // again until it has none left.
        if (c + 1 < columns_ && cell(c + 1, r) == from) {
            nc = c + 1, nr = r;
        } else if (c > 0 && cell(c - 1, r) == from) {
            nc = c - 1, nr = r;
        } else if (r > 0 && cell(c, r - 1) == from) {
            nc = c, nr = r - 1;
        } else if (r + 1 < rows_ && cell(c, r + 1) == from) {
            nc = c, nr = r + 1;
        }
        if (nc < 0) {
            --top;
            continue;
        }
        cell(nc, nr) = to;
        fillStack_[top++] = static_cast<std::uint32_t>(nr * columns_ + nc);
        ++n;
    }
    if (count != nullptr) *count = n;
}

void CellGrid::labelRegions() {
    // Labels would destroy the intensities, so none are written; the flags and regionCount_ keep
    // their earlier values.
    if (intensityMode_ || cells_ == nullptr) return;
    hasSmallRegion_ = false;
    hasRegion_ = false;
    regionCount_ = 0;
    // No region can be too small here, so the cells stay as they are and one non-zero cell settles
    // hasRegion_. regionCount_ stays 0, which makes regionSizes() empty.
    if (minRegionSize_ <= 1) {
        for (int r = 0; r < rows_ && !hasRegion_; ++r)
            for (int c = 0; c < columns_; ++c)
                if (cellAt(c, r) != 0) {
                    hasRegion_ = true;
                    break;
                }
        return;
    }
    // Drops old labels and painted values, so that adjoining cells with different values count as
    // one region.
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c)
            if (cell(c, r) != 0) cell(c, r) = 1;
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            if (cell(c, r) != 1) continue;
            std::uint32_t count = 0;
            // The size is known only after a full flood, so a region is first marked large and
            // flooded again if it falls short: with a minimum of 4, a region of 3 ends as
            // kSmallCell. Neither label may be 1, or the scan would take the region up again.
            flood(c, r, 1, kLargeCell, &count);
            if (count < minRegionSize_) {
                hasSmallRegion_ = true;
                flood(c, r, kLargeCell, kSmallCell, nullptr);
            } else {
                hasRegion_ = true;
            }
            if (regionCount_ < regionSizes_.size())
                regionSizes_[regionCount_++] = static_cast<std::uint16_t>(std::min<std::uint32_t>(count, 0xFFFF));
        }
    }
}

// regionSizes_ is allocated for the worst case; only its first regionCount_ entries belong to the
// last labelling.
std::vector<std::uint16_t> CellGrid::regionSizes() const {
    return std::vector<std::uint16_t>(regionSizes_.begin(), regionSizes_.begin() + regionCount_);
}

// Bounds are inclusive and clamped to the grid; a range wholly outside changes no cell and returns
// false. Invalidating is left to the callers.
bool CellGrid::setCellRange(int c0, int r0, int c1, int r1, std::uint8_t value) {
    if (cells_ == nullptr) return false;
    c0 = std::max(c0, 0);
    r0 = std::max(r0, 0);
    c1 = std::min(c1, columns_ - 1);
    r1 = std::min(r1, rows_ - 1);
    bool changed = false;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            std::uint8_t& v = cell(c, r);
            // Only a switch between empty and occupied counts, since labelling rewrites non-zero
            // values: painting 1 over kSmallCell is no change.
            if ((v != 0) != (value != 0)) changed = true;
            v = value;
            previous_[static_cast<std::size_t>(r) * stride_ + static_cast<std::size_t>(c)] = value;
        }
    }
    labelRegions();
    return changed;
}

bool CellGrid::fillAll(std::uint8_t value) {
    const bool changed = setCellRange(0, 0, columns_ - 1, rows_ - 1, value);
    invalidateArea();
    return changed;
}

bool CellGrid::fillRect(int col0, int row0, int col1, int row1, std::uint8_t value) {
    // The corners may come in any order, while setCellRange would treat a reversed range as empty.
    const bool changed = setCellRange(std::min(col0, col1), std::min(row0, row1), std::max(col0, col1),
                                      std::max(row0, row1), value);
    invalidateArea();
    return changed;
}

bool CellGrid::paintSquare(int col, int row, std::uint8_t value, int radius) {
    // A negative radius counts as 0. Radius 1 at column 5 covers columns 4 to 6.
    const int r = std::max(radius, 0);
    const bool changed = setCellRange(col - r, row - r, col + r, row + r, value);
    invalidateCells(col, row, radius);
    return changed;
}

void CellGrid::invalidateArea() {
    if (canvas_ == nullptr) return;
    // One more than the extent, so that lines drawn on the right and bottom edges are included:
    // origin 10 and right_ 34 give width 25.
    canvas_->invalidateRect(static_cast<int>(originX_), static_cast<int>(originY_),
                            static_cast<int>(right_ - originX_ + 1), static_cast<int>(bottom_ - originY_ + 1));
}

void CellGrid::invalidateCells(int col, int row, int radius) {
    if (canvas_ == nullptr) return;
    const int r = std::max(radius, 0);
    const int n = 2 * r + 1;
    canvas_->invalidateRect(static_cast<int>((col - r) * cellWidth_ + originX_),
                            static_cast<int>((row - r) * cellHeight_ + originY_),
                            static_cast<int>(n * cellWidth_ + 2.5f), static_cast<int>(n * cellHeight_ + 2.5f));
}

// Mixes each channel from b at v = 0 to a at v = 255 and keeps a's alpha. Channels of 200 in a and
// 100 in b with v = 51 give t = 0.2 and a result of 120; the 0.5 rounds to nearest.
std::uint32_t CellGrid::intensityColour(std::uint32_t a, std::uint32_t b, std::uint8_t v) {
    const float t = v / 255.0f;
    std::uint32_t out = a & 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const float ca = static_cast<float>((a >> shift) & 0xFF);
        const float cb = static_cast<float>((b >> shift) & 0xFF);
        const auto mixed = static_cast<std::uint32_t>(std::min(255.0f, cb * (1 - t) + ca * t + 0.5f));
        out |= mixed << shift;
    }
    return out;
}

bool CellGrid::drawable() const {
    return cells_ != nullptr && columns_ > 0 && rows_ > 0 && std::isfinite(cellWidth_) && std::isfinite(cellHeight_) &&
           cellWidth_ > 0 && cellHeight_ > 0;
}

// The ranges are half-open and may be empty; cell sizes must be positive, which drawable() checks
// first. With origin 10, width 8 and a dirty span of 20 to 30, the quotients 1.25 and 2.5 give c0
// = 1 and c1 = 3. Clamping precedes the cast because a float beyond int's range must not be
// converted.
void CellGrid::visibleCells(const Rect& dirty, int& c0, int& c1, int& r0, int& r1) const {
    auto first = [](float v, float size, int count) {
        return static_cast<int>(std::clamp(std::floor(v / size), 0.0f, static_cast<float>(count)));
    };
    auto last = [](float v, float size, int count) {
        return static_cast<int>(std::clamp(std::ceil(v / size), 0.0f, static_cast<float>(count)));
    };
    c0 = first(static_cast<float>(dirty.X) - originX_, cellWidth_, columns_);
    c1 = last(static_cast<float>(dirty.X + dirty.Width) - originX_, cellWidth_, columns_);
    r0 = first(static_cast<float>(dirty.Y) - originY_, cellHeight_, rows_);
    r1 = last(static_cast<float>(dirty.Y + dirty.Height) - originY_, cellHeight_, rows_);
}

int CellGrid::draw(const Rect& dirty) {
    if (!drawable() || graphics_ == nullptr || Canvas::isEmpty(dirty)) return 0;
    Gdiplus::Graphics& g = *graphics_;
    g.SetCompositingMode(Gdiplus::CompositingModeSourceOver);
    const float dx0 = static_cast<float>(dirty.X);
    const float dy0 = static_cast<float>(dirty.Y);
    const float dx1 = static_cast<float>(dirty.X + dirty.Width);
    const float dy1 = static_cast<float>(dirty.Y + dirty.Height);
    if ((flags_ & kShadeOutside) != 0 && colorB_ != 0) {
        Gdiplus::SolidBrush shade{Gdiplus::Color(colorB_)};
        const float gx0 = originX_, gy0 = originY_;
        const float gx1 = static_cast<float>(right_), gy1 = static_cast<float>(bottom_);
        if (gy0 > dy0) g.FillRectangle(&shade, RectF(dx0, dy0, dx1 - dx0, std::min(gy0, dy1) - dy0));
        if (dy1 > gy1) g.FillRectangle(&shade, RectF(dx0, std::max(gy1, dy0), dx1 - dx0, dy1 - std::max(gy1, dy0)));
        // The side bands cover only the grid's height. The bands above and below already take the
        // full dirty width, and a translucent colour would be blended twice in the corners.
        const float my0 = std::max(dy0, gy0), my1 = std::min(dy1, gy1);
        if (my1 > my0) {
            if (gx0 > dx0) g.FillRectangle(&shade, RectF(dx0, my0, std::min(gx0, dx1) - dx0, my1 - my0));
            if (dx1 > gx1) g.FillRectangle(&shade, RectF(std::max(gx1, dx0), my0, dx1 - std::max(gx1, dx0), my1 - my0));
        }
    }
    int c0, c1, r0, r1;
    visibleCells(dirty, c0, c1, r0, r1);
    const float cw = cellWidth_, ch = cellHeight_;
    if ((flags_ & kFill) != 0 && intensityMode_) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(0)};
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c) {
                brush.SetColor(Gdiplus::Color(intensityColour(colorA_, colorB_, cellAt(c, r))));
                // The extra 0.5 makes neighbours overlap a little, so fractional cell edges leave
                // no gap.
                g.FillRectangle(&brush, RectF(c * cw + originX_, r * ch + originY_, cw + 0.5f, ch + 0.5f));
            }
    } else if ((flags_ & kFill) != 0) {
        const Gdiplus::HatchStyle style =
            (flags_ & kDiagonalHatch) != 0 ? Gdiplus::HatchStyleLightDownwardDiagonal : Gdiplus::HatchStyle25Percent;
        // Indexed by colourClass, so the order must stay B, A, C here and in brushes.
        const std::uint32_t colours[3] = {colorB_, colorA_, colorC_};
        Gdiplus::HatchBrush brushes[3] = {{style, Gdiplus::Color(colorB_)},
                                          {style, Gdiplus::Color(colorA_)},
                                          {style, Gdiplus::Color(colorC_)}};
        for (int r = r0; r < r1; ++r) {
            for (int c = c0; c < c1;) {
                // Neighbours are joined by class and not by value, so different non-zero values
                // can share one rectangle.
                const int k = colourClass(cellAt(c, r));
                int end = c + 1;
                while (end < c1 && colourClass(cellAt(end, r)) == k) ++end;
                if (colours[k] != 0)
                    g.FillRectangle(&brushes[k], RectF(c * cw + originX_, r * ch + originY_, (end - c) * cw, ch));
                c = end;
            }
        }
    } else {
        Gdiplus::Pen occupied(Gdiplus::Color(colorA_), 1.0f);
        Gdiplus::Pen empty(Gdiplus::Color(colorB_), 1.0f);
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c) {
                // Outlines tell only empty from occupied: small regions take colour A too, and a
                // colour of 0 leaves the cell out.
                const bool full = cellAt(c, r) != 0;
                if ((full ? colorA_ : colorB_) == 0) continue;
                Gdiplus::Pen* pen = full ? &occupied : &empty;
                const float x = c * cw + originX_, y = r * ch + originY_;
                g.DrawLine(pen, x, y, x + cw, y);
                g.DrawLine(pen, x + cw, y, x + cw, y + ch);
                g.DrawLine(pen, x + cw, y + ch, x, y + ch);
                g.DrawLine(pen, x, y + ch, x, y);
            }
    }
    return 0;
}

// Follows the same bands, cell ranges and modes as draw() but works without graphics_. It does not
// read kDiagonalHatch.
void CellGrid::render(const Rect& dirty, SG::Builder4& builder) {
    if (!drawable() || Canvas::isEmpty(dirty)) return;
    Nodes nodes(builder);
    const float dx0 = static_cast<float>(dirty.X);
    const float dy0 = static_cast<float>(dirty.Y);
    const float dx1 = static_cast<float>(dirty.X + dirty.Width);
    const float dy1 = static_cast<float>(dirty.Y + dirty.Height);
    if ((flags_ & kShadeOutside) != 0 && colorB_ != 0) {
        SG::Node* shade = nodes.fill(colorB_);
        const float gx0 = originX_, gy0 = originY_;
        const float gx1 = static_cast<float>(right_), gy1 = static_cast<float>(bottom_);
        if (gy0 > dy0) nodes.addQuad(dx0, dy0, dx1, std::min(gy0, dy1), shade);
        if (dy1 > gy1) nodes.addQuad(dx0, std::max(gy1, dy0), dx1, dy1, shade);
        const float my0 = std::max(dy0, gy0), my1 = std::min(dy1, gy1);
        if (my1 > my0) {
            if (gx0 > dx0) nodes.addQuad(dx0, my0, std::min(gx0, dx1), my1, shade);
            if (dx1 > gx1) nodes.addQuad(std::max(gx1, dx0), my0, dx1, my1, shade);
        }
        Nodes::release(shade);
    }
    int c0, c1, r0, r1;
    visibleCells(dirty, c0, c1, r0, r1);
    const float cw = cellWidth_, ch = cellHeight_;
    if ((flags_ & kFill) != 0 && intensityMode_) {
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c) {
                SG::Node* fill = nodes.fill(intensityColour(colorA_, colorB_, cellAt(c, r)));
                const float x = c * cw + originX_, y = r * ch + originY_;
                nodes.addQuad(x, y, x + cw + 0.5f, y + ch + 0.5f, fill);
                Nodes::release(fill);
            }
    } else if ((flags_ & kFill) != 0) {
        const std::uint32_t solid[3] = {colorB_, colorA_, colorC_};
        const std::uint32_t see[3] = {colorBTranslucent_, colorATranslucent_, colorCTranslucent_};
        const SG::ARGB pattern[3] = {0x7F000000u, 0x7F000000u, colorA_};
        SG::Node* fills[3] = {nodes.fill(see[0]), nodes.fill(see[1]), nodes.fill(see[2])};
        SG::Node* borders[3] = {nullptr, nodes.pen(solid[1]), nodes.pen(solid[2])};
        for (int r = r0; r < r1; ++r) {
            for (int c = c0; c < c1;) {
                const int k = colourClass(cellAt(c, r));
                int end = c + 1;
                while (end < c1 && colourClass(cellAt(end, r)) == k) ++end;
                // Tested on the solid colour, because the translucent form of 0 is not 0.
                if (solid[k] != 0) {
                    const float x0 = c * cw + originX_, y0 = r * ch + originY_;
                    const float x1 = end * cw + originX_, y1 = y0 + ch;
                    SG::Node* quad = nodes.quad(x0, y0, x1, y1, fills[k]);
                    SG::Node* hatched = nullptr;
                    // Only the pattern node is added to the builder; the quad serves as its input
                    // and is released afterwards.
                    if (quad != nullptr) builder.pattern(&hatched, 0.5f, pattern, quad);
                    nodes.addAndRelease(hatched);
                    Nodes::release(quad);
                    // Empty cells have no border pen. For the others the border goes round the
                    // whole run, not round each cell.
                    if (borders[k] != nullptr) {
                        nodes.addLine(PointF(x0, y0), PointF(x1, y0), borders[k]);
                        nodes.addLine(PointF(x1, y0), PointF(x1, y1), borders[k]);
                        nodes.addLine(PointF(x1, y1), PointF(x0, y1), borders[k]);
                        nodes.addLine(PointF(x0, y1), PointF(x0, y0), borders[k]);
                    }
                }
                c = end;
            }
        }
        // The styles are shared by all runs, so they are released only after the loops.
        for (SG::Node* n : fills) Nodes::release(n);
        for (SG::Node* n : borders) Nodes::release(n);
    } else {
        // A colour of 0 gives a null pen, and the loop skips the cells that would use it.
        SG::Node* pens[2] = {colorB_ != 0 ? nodes.pen(colorB_) : nullptr, colorA_ != 0 ? nodes.pen(colorA_) : nullptr};
        for (int r = r0; r < r1; ++r)
            for (int c = c0; c < c1; ++c) {
                SG::Node* pen = pens[cellAt(c, r) != 0 ? 1 : 0];
                if (pen == nullptr) continue;
                const float x = c * cw + originX_, y = r * ch + originY_;
                nodes.addLine(PointF(x, y), PointF(x + cw, y), pen);
                nodes.addLine(PointF(x + cw, y), PointF(x + cw, y + ch), pen);
                nodes.addLine(PointF(x + cw, y + ch), PointF(x, y + ch), pen);
                nodes.addLine(PointF(x, y + ch), PointF(x, y), pen);
            }
        for (SG::Node* n : pens) Nodes::release(n);
    }
}
