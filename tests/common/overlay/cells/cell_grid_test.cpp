#include "common/overlay/cells/cell_grid.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/overlay/canvas/canvas.h"
#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "host/sg/testhost/recording_host.h"
#include "host/sg/testhost/scene_render.h"
#include "platform/gdiplus/image/image_testing.h"
#include "support/drawing.h"

namespace {

using Gdiplus::Rect;
using testsupport::exact;
using testsupport::failedProbes;

// '#' occupied, '.' empty.
std::vector<std::uint8_t> cellsOf(const std::vector<std::string>& rows, std::uint16_t stride) {
    std::vector<std::uint8_t> cells(rows.size() * stride, 0);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c) cells[r * stride + c] = rows[r][c] == '#' ? 1 : 0;
    return cells;
}

std::string labels(const std::vector<std::uint8_t>& cells, int columns, int rows, int stride) {
    std::string s;
    for (int r = 0; r < rows; ++r) {
        if (r > 0) s += "/";
        for (int c = 0; c < columns; ++c) s += static_cast<char>('0' + cells[r * stride + c]);
    }
    return s;
}

TEST(CellGrid, LabelsRegionsByMinimumSize) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::uint32_t minSize;
        std::string labels;
        bool small, any;
        std::vector<std::uint16_t> sizes;
    };
    const std::vector<Case> cases = {
        {"a 2-cell and a 4-cell region", {"##..", "....", ".###", "...#"}, 3, "7700/0000/0333/0003", true, true, {2, 4}},
        {"diagonal cells are regions of their own", {"#.", ".#"}, 2, "70/07", true, false, {1, 1}},
        {"through the upper neighbour only", {"...#", "####"}, 5, "0003/3333", false, true, {5}},
        {"no labels at size 1", {"#.", ".#"}, 1, "10/01", false, true, {}},
        {"no labels at size 0 and nothing set", {"..", ".."}, 0, "00/00", false, false, {}},
        {"a ring is one region", {"###", "#.#", "###"}, 3, "333/303/333", false, true, {8}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto columns = static_cast<std::uint16_t>(k.rows[0].size());
        const auto rows = static_cast<std::uint16_t>(k.rows.size());
        const std::uint16_t stride = 8;
        std::vector<std::uint8_t> cells = cellsOf(k.rows, stride);
        CellGrid grid(0xFFFF0000, 0, 0xFF999999, 0xFFFF0000);
        grid.setGeometry(0, 0, 4, 4, 0, 0);
        grid.setMinRegionSize(k.minSize);
        grid.setCells(columns, rows, stride, cells.data());
        EXPECT_EQ(labels(cells, columns, rows, stride), k.labels);
        EXPECT_EQ(grid.hasSmallRegion(), k.small);
        EXPECT_EQ(grid.hasRegion(), k.any);
        EXPECT_EQ(grid.regionSizes(), k.sizes);
    }
}

TEST(CellGrid, ColoursAndIntensities) {
    CellGrid grid(0xFFFF0000, 0x800000FF, 0, 0xFF00FF00);
    EXPECT_EQ(grid.colorATranslucent(), 0x3FFF0000u);
    EXPECT_EQ(grid.colorBTranslucent(), 0x3F0000FFu);
    EXPECT_EQ(grid.colorCTranslucent(), 0x3F00FF00u);
    grid.update(5, 0xFF112233, 0xFF445566, 0x11778899);
    EXPECT_EQ(grid.flags(), 5u);
    EXPECT_EQ(grid.colorCTranslucent(), 0x3F778899u);
    // B (1 - v/255) + A v/255 + 0.5 per channel.
    EXPECT_EQ(CellGrid::intensityColour(0xFFFF0000, 0xFF0000FF, 0), 0xFF0000FFu);
    EXPECT_EQ(CellGrid::intensityColour(0xFFFF0000, 0xFF0000FF, 255), 0xFFFF0000u);
    EXPECT_EQ(CellGrid::intensityColour(0xFFFF0000, 0xFF0000FF, 128), 0xFF80007Fu);
    EXPECT_EQ(CellGrid::intensityColour(0xFF646464, 0xFF000000, 51), 0xFF141414u);
}

TEST(CellGrid, InvalidatesChangedCellsAndTheArea) {
    // A canvas without an image keeps what is invalidated.
    Canvas canvas(nullptr, nullptr);
    canvas.setOutputSize(176, 144);
    CellGrid grid(0xFFFF0000, 0, 0, 0xFF999999);
    grid.attachCanvas(&canvas);
    grid.setGeometry(10, 20, 4, 4, 0, 0);
    std::vector<std::uint8_t> cells(5 * 5, 0);
    grid.setCells(5, 5, 5, cells.data());
    EXPECT_EQ(grid.right(), 30);
    EXPECT_EQ(grid.bottom(), 40);
    EXPECT_TRUE(canvas.dirty().Equals(Rect(10, 20, 21, 21)));

    // The same content: only the grid area.
    Canvas again(nullptr, nullptr);
    again.setOutputSize(176, 144);
    grid.attachCanvas(&again);
    std::vector<std::uint8_t> same = cells;
    grid.setCells(5, 5, 5, same.data());
    EXPECT_TRUE(again.dirty().Equals(Rect(10, 20, 21, 21)));

    // A changed last cell reaches 2.5 pixels past it.
    Canvas changed(nullptr, nullptr);
    changed.setOutputSize(176, 144);
    grid.attachCanvas(&changed);
    std::vector<std::uint8_t> next = cells;
    next[24] = 1;
    grid.setCells(5, 5, 5, next.data());
    EXPECT_TRUE(changed.dirty().Equals(Rect(10, 20, 22, 22)));

    // ... unless changed cells are not invalidated one by one.
    Canvas quiet(nullptr, nullptr);
    quiet.setOutputSize(176, 144);
    grid.attachCanvas(&quiet);
    grid.setNoCellInvalidate(true);
    std::vector<std::uint8_t> back = cells;
    grid.setCells(5, 5, 5, back.data());
    EXPECT_TRUE(quiet.dirty().Equals(Rect(10, 20, 21, 21)));

    // A square of cells, radius -1 counting as 0.
    for (int radius : {-1, 0, 1}) {
        Canvas square(nullptr, nullptr);
        square.setOutputSize(176, 144);
        grid.attachCanvas(&square);
        grid.invalidateCells(2, 2, radius);
        const int r = radius < 0 ? 0 : radius;
        const int n = 2 * r + 1;
        EXPECT_TRUE(square.dirty().Equals(Rect(10 + (2 - r) * 4, 20 + (2 - r) * 4, n * 4 + 2, n * 4 + 2))) << radius;
    }
    // Editing: whether a cell changed between empty and occupied.
    grid.attachCanvas(nullptr);
    EXPECT_TRUE(grid.paintSquare(1, 1, 1, 1));
    EXPECT_FALSE(grid.paintSquare(1, 1, 9, 0));
    EXPECT_TRUE(grid.fillRect(4, 4, 3, 3, 1));
    EXPECT_TRUE(grid.fillAll(0));
    EXPECT_FALSE(grid.fillAll(0));
}

// The overlay's part: a plane that owns the grid and draws it in the mode
// the canvas has.
class GridOwner : public GraphicPlane {
public:
    explicit GridOwner(CellGrid& grid) : grid_(grid) {}
    int draw(const Rect& dirty) override {
        if (graphics() != nullptr) {
            grid_.draw(dirty);
        } else if (canvas() != nullptr && canvas()->proxy() != nullptr) {
            grid_.render(dirty, *canvas()->proxy());
        }
        return 0;
    }
    int onMessage(unsigned message, unsigned wParam, int lParam, const Gdiplus::PointF& point) override {
        if (message == Canvas::kInstalled || message == Canvas::kBackgroundAttached) grid_.attachCanvas(canvas());
        return grid_.onMessage(message, wParam, lParam, point);
    }

private:
    CellGrid& grid_;
};

struct Pictures {
    std::unique_ptr<Gdiplus::Bitmap> gdiplus;
    std::unique_ptr<Gdiplus::Bitmap> builder;
    bool balanced = false;
};

// The grid drawn on a 176 x 144 space shown on a 704 x 576 image, both ways.
Pictures drawBothWays(std::uint32_t flags, bool intensity, const std::vector<std::uint8_t>& source, int columns,
                      int rows, std::uint32_t minSize) {
    Pictures out;
    {
        std::vector<std::uint8_t> cells = source;
        CellGrid grid(0xFFFF0000, 0xFF0000FF, 0, 0xFF00FF00);
        grid.update(flags, 0xFFFF0000, 0xFF0000FF, 0xFF00FF00);
        grid.setIntensityMode(intensity);
        grid.setGeometry(16, 12, 8, 6, 0, 0);
        grid.setMinRegionSize(minSize);
        GridOwner owner(grid);
        Canvas canvas(nullptr, nullptr);
        canvas.setOutputSize(176, 144);
        canvas.setPlane(0, &owner);
        grid.setCells(static_cast<std::uint16_t>(columns), static_cast<std::uint16_t>(rows),
                      static_cast<std::uint16_t>(columns), cells.data());
        out.gdiplus = std::make_unique<Gdiplus::Bitmap>(704, 576, Gdiplus::PixelFormat32bppARGB);
        canvas.attach(nullptr, out.gdiplus.get(), nullptr);
    }
    {
        std::vector<std::uint8_t> cells = source;
        sgtest::RecordingHost host;
        host.offerAll();
        SGBuilderProxy proxy;
        if (!proxy.bind(&host)) return out;
        CellGrid grid(0xFFFF0000, 0xFF0000FF, 0, 0xFF00FF00);
        grid.update(flags, 0xFFFF0000, 0xFF0000FF, 0xFF00FF00);
        grid.setIntensityMode(intensity);
        grid.setGeometry(16, 12, 8, 6, 0, 0);
        grid.setMinRegionSize(minSize);
        GridOwner owner(grid);
        Canvas canvas(nullptr, nullptr);
        canvas.setProxy(&proxy);
        canvas.setOutputSize(176, 144);
        canvas.setPlane(0, &owner);
        grid.setCells(static_cast<std::uint16_t>(columns), static_cast<std::uint16_t>(rows),
                      static_cast<std::uint16_t>(columns), cells.data());
        canvas.redraw(true);
        out.builder = sgtest::renderScene(host, 0, 704, 576);
        out.balanced = host.balanced() && host.errors().empty();
    }
    return out;
}

// Device pixel at the centre of cell (c, r): cells of 8 x 6 from (16, 12),
// 4 device pixels per unit.
int cx(int c) { return (16 + c * 8 + 4) * 4; }
int cy(int r) { return (12 + r * 6 + 3) * 4; }

TEST(CellGrid, IntensityCellsAreTheSameBothWays) {
    std::vector<std::uint8_t> cells = {0, 64, 128, 255, 255, 128, 64, 0, 10, 20, 30, 40};
    Pictures p = drawBothWays(CellGrid::kFill | CellGrid::kShadeOutside, true, cells, 4, 3, 0);
    ASSERT_NE(p.builder, nullptr);
    EXPECT_TRUE(p.balanced);
    testsupport::keepDrawing(*p.gdiplus, "cells", "intensity_gdiplus");
    testsupport::keepDrawing(*p.builder, "cells", "intensity_builder");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const std::uint32_t want = CellGrid::intensityColour(0xFFFF0000, 0xFF0000FF, cells[r * 4 + c]);
            EXPECT_EQ(failedProbes(*p.gdiplus, {exact(cx(c), cy(r), want)}), std::vector<std::string>{});
            EXPECT_EQ(plat::gdi::testing::pixelAt(*p.builder, cx(c), cy(r)), want) << c << "," << r;
        }
    // Outside the grid: colour B in both.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{20, 20}, {600, 500}, {cx(1), 20}, {20, cy(1)}}) {
        EXPECT_EQ(plat::gdi::testing::pixelAt(*p.gdiplus, x, y), 0xFF0000FFu) << x << "," << y;
        EXPECT_EQ(plat::gdi::testing::pixelAt(*p.builder, x, y), 0xFF0000FFu) << x << "," << y;
    }
}

TEST(CellGrid, CellLinesAreTheSameBothWays) {
    std::vector<std::uint8_t> cells = {1, 0, 0, 1, 1, 0};
    Pictures p = drawBothWays(0, false, cells, 3, 2, 0);
    ASSERT_NE(p.builder, nullptr);
    EXPECT_TRUE(p.balanced);
    testsupport::keepDrawing(*p.gdiplus, "cells", "lines_gdiplus");
    testsupport::keepDrawing(*p.builder, "cells", "lines_builder");
    // Left edge of cell (0, 0) is red, the middle of cell (1, 0) is clear,
    // the left edge of cell (1, 0)... is where cell 0's red right edge lies.
    const std::vector<std::pair<int, int>> at = {{16 * 4, cy(0)},     {cx(1), cy(0)},     {cx(0), 12 * 4},
                                                 {(16 + 16) * 4, cy(0)}, {cx(2), (12 + 6) * 4}, {cx(1), cy(1)},
                                                 {300, 300}};
    for (auto [x, y] : at)
        EXPECT_EQ(plat::gdi::testing::pixelAt(*p.gdiplus, x, y), plat::gdi::testing::pixelAt(*p.builder, x, y))
            << x << "," << y;
    EXPECT_EQ(failedProbes(*p.gdiplus, {testsupport::covered(16 * 4, cy(0)), exact(cx(1), cy(1), 0),
                                        exact(300, 300, 0)}),
              std::vector<std::string>{});
}

TEST(CellGrid, RegionCellsAreHatchedOrTranslucent) {
    // A small region (1 cell) and a large one (3 cells), the rest empty.
    std::vector<std::uint8_t> cells = {1, 0, 1, 1, 0, 0, 0, 1};
    for (std::uint32_t hatch : {0u, CellGrid::kDiagonalHatch}) {
        SCOPED_TRACE(hatch);
        Pictures p = drawBothWays(CellGrid::kFill | hatch, false, cells, 4, 2, 2);
        ASSERT_NE(p.builder, nullptr);
        EXPECT_TRUE(p.balanced);
        testsupport::keepDrawing(*p.gdiplus, "cells", hatch != 0 ? "regions18_gdiplus" : "regions9_gdiplus");
        testsupport::keepDrawing(*p.builder, "cells", "regions_builder");
        // GDI+: the hatch pattern of the cell's colour over clear pixels.
        auto count = [&](int c, int r, std::uint32_t argb) {
            int n = 0;
            for (int y = cy(r) - 8; y < cy(r) + 8; ++y)
                for (int x = cx(c) - 8; x < cx(c) + 8; ++x)
                    if (plat::gdi::testing::pixelAt(*p.gdiplus, x, y) == argb) ++n;
            return n;
        };
        const int hatched = 64;  // a quarter of 16 x 16 pixels, in either style
        EXPECT_EQ(count(0, 0, 0xFF00FF00), hatched);  // small: colour C
        EXPECT_EQ(count(2, 0, 0xFFFF0000), hatched);  // large: colour A
        EXPECT_EQ(count(1, 0, 0xFF0000FF), hatched);  // empty: colour B
        EXPECT_EQ(count(2, 0, 0), 256 - hatched);
        // Builder: translucent runs (probed away from the strips' diagonals).
        auto at = [&](int c, int r) { return plat::gdi::testing::pixelAt(*p.builder, cx(c) - 8, cy(r) - 8); };
        EXPECT_EQ(at(0, 0), 0x3F00FF00u);
        EXPECT_EQ(at(2, 0), 0x3FFF0000u);
        EXPECT_EQ(at(1, 0), 0x3F0000FFu);
    }
}

TEST(CellGrid, NothingDrawnWithoutCellsOrWithAnEmptyRectangle) {
    CellGrid grid(0xFFFF0000, 0xFF0000FF, 0, 0xFF00FF00);
    grid.update(CellGrid::kFill | CellGrid::kShadeOutside, 0xFFFF0000, 0xFF0000FF, 0xFF00FF00);
    Gdiplus::Bitmap image(64, 64, Gdiplus::PixelFormat32bppARGB);
    Canvas canvas(nullptr, nullptr);
    canvas.setOutputSize(64, 64);
    GridOwner owner(grid);
    canvas.setPlane(0, &owner);
    canvas.attach(nullptr, &image, nullptr);
    EXPECT_EQ(plat::gdi::testing::pixelAt(image, 10, 10), 0u);  // no cells
    std::vector<std::uint8_t> cells(4, 1);
    grid.setGeometry(0, 0, 0, 0, 0, 0);  // zero cell size
    grid.setCells(2, 2, 2, cells.data());
    EXPECT_EQ(plat::gdi::testing::pixelAt(image, 10, 10), 0u);
    EXPECT_EQ(grid.draw(Canvas::emptyRect()), 0);
}

}  // namespace
