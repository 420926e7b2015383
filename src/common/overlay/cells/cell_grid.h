#pragma once
// A grid of one-byte cells drawn over the picture (the motion map): its
// connected regions are labelled, and the cells drawn with GDI+ or as
// scene-graph nodes. In region mode a labelled cell is 0 (empty), 3 (of a
// region of at least minRegionSize cells) or 7 (of a smaller region);
// before labelling any non-zero byte is occupied. In intensity mode the
// bytes are intensities 0..255 and nothing is labelled.

#include <cstdint>
#include <vector>

#include "common/overlay/canvas/graphic_plane.h"
#include "host/sg/sg.h"
#include "platform/gdiplus/gdiplus.h"

class CellGrid : public GraphicPlane {
public:
    // flags
    static constexpr std::uint32_t kFill = 1;         // fill cells (clear: cell lines)
    static constexpr std::uint32_t kShadeOutside = 2;  // the area outside the grid in colour B
    static constexpr std::uint32_t kDiagonalHatch = 4;  // hatch style 18 instead of 9
    static constexpr std::uint8_t kLargeCell = 3;
    static constexpr std::uint8_t kSmallCell = 7;

    // colorA occupied cells, colorB empty cells and the outside, colorC
    // cells of small regions; the third value is not used.
    CellGrid(std::uint32_t colorA, std::uint32_t colorB, std::uint32_t unused, std::uint32_t colorC);
    ~CellGrid() override;

    int draw(const Gdiplus::Rect& dirty) override;
    // Takes the canvas's Graphics again when installed or attached.
    int onMessage(unsigned message, unsigned wParam, int lParam, const Gdiplus::PointF& point) override;
    // The cells as nodes added to the builder's open group.
    virtual void render(const Gdiplus::Rect& dirty, SG::Builder4& builder);
    virtual void labelRegions();

    void update(std::uint32_t flags, std::uint32_t colorA, std::uint32_t colorB, std::uint32_t colorC);
    // Origin and cell size in drawing coordinates; a and b are kept only.
    // Signed, so that a grid left of or above the picture stays there.
    void setGeometry(int x, int y, int cellWidth, int cellHeight, int a, int b);
    // The caller's buffer, kept (not copied) and labelled in place; it must
    // outlive the grid's use of it. Changed cells are invalidated.
    void setCells(std::uint16_t columns, std::uint16_t rows, std::uint16_t stride, std::uint8_t* cells);
    void setMinRegionSize(std::uint32_t n);
    void setIntensityMode(bool on) { intensityMode_ = on; }
    void setNoCellInvalidate(bool on) { noCellInvalidate_ = on; }

    // Cell editing: set, relabel, invalidate; true when a cell changed
    // between empty and occupied.
    bool fillAll(std::uint8_t value);
    bool fillRect(int col0, int row0, int col1, int row1, std::uint8_t value);
    bool paintSquare(int col, int row, std::uint8_t value, int radius);
    void invalidateArea();
    void invalidateCells(int col, int row, int radius);

    bool hasSmallRegion() const { return hasSmallRegion_; }
    bool hasRegion() const { return hasRegion_; }
    // Cell counts of the regions in scan order of their first cell.
    std::vector<std::uint16_t> regionSizes() const;
    std::uint32_t flags() const { return flags_; }
    std::uint32_t colorA() const { return colorA_; }
    std::uint32_t colorB() const { return colorB_; }
    std::uint32_t colorC() const { return colorC_; }
    std::uint32_t colorATranslucent() const { return colorATranslucent_; }
    std::uint32_t colorBTranslucent() const { return colorBTranslucent_; }
    std::uint32_t colorCTranslucent() const { return colorCTranslucent_; }
    int right() const { return right_; }
    int bottom() const { return bottom_; }
    // The colour of an intensity cell: B (1 - v/255) + A v/255 + 0.5 per
    // channel, alpha of A.
    static std::uint32_t intensityColour(std::uint32_t a, std::uint32_t b, std::uint8_t v);

private:
    void setColours(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    void updateExtent();
    bool drawable() const;
    // The cells the rectangle touches: [c0, c1) x [r0, r1).
    void visibleCells(const Gdiplus::Rect& dirty, int& c0, int& c1, int& r0, int& r1) const;
    std::uint8_t& cell(int col, int row) { return cells_[row * stride_ + col]; }
    std::uint8_t cellAt(int col, int row) const { return cells_[row * stride_ + col]; }
    // Sets cells in [c0, c1] x [r0, r1] (clamped); whether one changed
    // between empty and occupied.
    bool setCellRange(int c0, int r0, int c1, int r1, std::uint8_t value);
    void flood(int col, int row, std::uint8_t from, std::uint8_t to, std::uint32_t* count);

    std::uint32_t colorA_;
    std::uint32_t colorB_;
    std::uint32_t colorC_;
    std::uint32_t flags_ = 0;
    std::uint32_t minRegionSize_ = 0;
    std::vector<std::uint16_t> regionSizes_;
    std::vector<std::uint32_t> fillStack_;
    std::uint32_t regionCount_ = 0;
    bool hasSmallRegion_ = false;
    bool hasRegion_ = false;
    float originX_ = 0;
    float originY_ = 0;
    float cellWidth_ = 0;
    float cellHeight_ = 0;
    int right_ = 0;
    int bottom_ = 0;
    int geometry_[6] = {};
    std::uint16_t columns_ = 0;
    std::uint16_t rows_ = 0;
    std::uint16_t stride_ = 0;
    bool intensityMode_ = false;
    bool noCellInvalidate_ = false;
    std::uint8_t* cells_ = nullptr;
    std::vector<std::uint8_t> previous_;
    bool hasPrevious_ = false;
    std::uint32_t colorATranslucent_ = 0;
    std::uint32_t colorBTranslucent_ = 0;
    std::uint32_t colorCTranslucent_ = 0;
};
