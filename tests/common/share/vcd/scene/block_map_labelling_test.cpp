/*
 * Checks how connected components of a block map are labelled, filled and selected. A cell holds 0
 * when empty and 1 when active; labelling replaces the 1s in place with labels from 2 up and
 * returns the size of the largest component, while selecting marks cells with 129. One test
 * compares the results with components read from a data file, and the others build small maps in
 * code. The calls write into the map they are given, so the tests either hand over a fresh copy or
 * rely on the order of their calls.
 */
#include "common/share/vcd/scene/block_map_labelling.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/share/vcd/metadata/layer_tag_records.h"

namespace {

// Row and column give the component's first cell in scan order, which the test uses as the seed of
// its fill. Size counts its cells.
struct Component {
    std::uint32_t row, column, size;
    C_VCDBlockBox box;
};

struct ReferenceMap {
    std::string name;
    std::uint32_t width = 0, height = 0, largest = 0;
    // Holds the full grid at the fixed stride, not just width by height, so cells outside the map
    // can be compared too.
    std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(blockMapCells);
    std::vector<Component> components;
};

// data/block_map_labels.txt, written by block_map_labels.py with scipy.
std::vector<ReferenceMap> referenceMaps() {
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/block_map_labels.txt");
    std::vector<ReferenceMap> maps;
    std::string word;
    while (in >> word) {
        // A malformed file gives an empty list, as a missing one does. The caller asserts that the
        // list is not empty, so neither can pass with nothing compared.
        if (word != "map") return {};
        ReferenceMap m;
        std::uint32_t count = 0;
        in >> m.name >> m.width >> m.height >> count >> m.largest;
        for (std::uint32_t r = 0; r < blockMapStride; ++r) {
            std::string hex;
            in >> hex;
            for (std::uint32_t c = 0; c < blockMapStride; ++c) {
                // One hex digit packs four cells, the leftmost in the high bit. Column 5 lies in
                // digit 1 and is reached by a shift of 3 - 1 = 2.
                const int digit = std::stoi(hex.substr(c / 4, 1), nullptr, 16);
                m.cells[r * blockMapStride + c] = static_cast<std::uint8_t>((digit >> (3 - c % 4)) & 1);
            }
        }
        for (std::uint32_t k = 0; k < count; ++k) {
            Component c{};
            in >> c.row >> c.column >> c.size >> c.box.minColumn >> c.box.minRow >> c.box.maxColumn >> c.box.maxRow;
            m.components.push_back(c);
        }
        maps.push_back(std::move(m));
    }
    return maps;
}

TEST(BlockMapLabelling, AgreesWithAnIndependentFourConnectedLabelling) {
    const std::vector<ReferenceMap> maps = referenceMaps();
    ASSERT_FALSE(maps.empty());
    for (const ReferenceMap& m : maps) {
        SCOPED_TRACE(m.name);
        // Labelling overwrites the cells, so it gets a copy and m.cells stays as the reference.
        std::vector<std::uint8_t> cells = m.cells;
        const C_VCDBlockMapView view{cells.data(), m.width, m.height};
        EXPECT_EQ(labelComponents(view), m.largest);
        // Outside the map nothing changed.
        for (std::uint32_t r = 0; r < blockMapStride; ++r) {
            for (std::uint32_t c = 0; c < blockMapStride; ++c) {
                if (r < m.height && c < m.width) continue;
                ASSERT_EQ(cells[r * blockMapStride + c], m.cells[r * blockMapStride + c]) << r << "," << c;
            }
        }
        // Each component carries the label of its place in scan order, and
        // a fill from its first cell covers exactly its cells.
        for (std::size_t k = 0; k < m.components.size(); ++k) {
            const Component& c = m.components[k];
            ASSERT_EQ(cells[c.row * blockMapStride + c.column], 2 + k % 254) << k;
        }
        for (const Component& c : m.components) {
            C_VCDBlockBox box{};
            // Filling with 0 clears the component. Labels repeat after 254 components, but two
            // components never share a side, so a fill cannot run from one into another with the
            // same label.
            ASSERT_EQ(fillComponent(view, c.column, c.row, 0, &box), c.size) << c.row << "," << c.column;
            EXPECT_EQ(box.minColumn, c.box.minColumn);
            EXPECT_EQ(box.minRow, c.box.minRow);
            EXPECT_EQ(box.maxColumn, c.box.maxColumn);
            EXPECT_EQ(box.maxRow, c.box.maxRow);
        }
    }
}

TEST(BlockMapLabelling, LabelsWrapFrom255To2) {
    traceLogTest::reset();
    traceLogTest::capture();
    VCDMotionMap map{};
    map.width = 128;
    map.height = 128;
    // 300 isolated cells: every other cell of every other row, 64 a row.
    std::uint32_t placed = 0;
    // Rows 0, 2, 4 and 6 take 64 cells each, 256 in all; the other 44 go into row 8 and end at
    // column 86.
    for (std::uint32_t r = 0; placed < 300; r += 2) {
        for (std::uint32_t c = 0; c < 128 && placed < 300; c += 2, ++placed) map.cells[r][c] = 1;
    }
    EXPECT_EQ(labelComponents(blockMapView(map)), 1);
    EXPECT_EQ(traceLogTest::captured(), "label wrap detected\n");
    // The label is 2 plus the scan index modulo 254. Row 6 starts at index 192, so column 122 is
    // index 253 and gets 255; the last cell, index 299, gets 2 + 45 = 47.
    EXPECT_EQ(map.cells[0][0], 2);
    EXPECT_EQ(map.cells[6][122], 255);  // the 254th component
    EXPECT_EQ(map.cells[6][124], 2);    // the 255th
    EXPECT_EQ(map.cells[8][86], 47);    // the 300th
    traceLogTest::reset();
}

// Builds a map from text rows, '#' being active. The width is that of the longest row, and a
// shorter row leaves its remaining cells empty.
VCDMotionMap mapOf(std::initializer_list<const char*> rows) {
    VCDMotionMap map{};
    map.width = 0;
    map.height = 0;
    for (const char* row : rows) {
        for (std::uint32_t c = 0; row[c] != 0; ++c) {
            map.cells[map.height][c] = row[c] == '#' ? 1 : 0;
            map.width = std::max(map.width, c + 1);
        }
        ++map.height;
    }
    return map;
}

TEST(BlockMapLabelling, SelectionsMarkComponentsBySize) {
    // Three components: three cells at the top left, three down the right edge and a pair at the
    // bottom.
    const VCDMotionMap source = mapOf({
        "##..#",
        "#...#",
        "....#",
        "##...",
    });
    // Both bounds are inclusive: 3 to 3 selects the two components of three cells, and 4 to 9
    // selects nothing and returns false.
    struct Case {
        std::uint32_t minimum, maximum;
        bool any;
        const char* selected;  // '*' = 129 in out, row by row
    };
    const Case cases[] = {
        {3, 3, true,
         "**..*"
         "*...*"
         "....*"
         "....."},
        {2, 2, true,
         "....."
         "....."
         "....."
         "**..."},
        {1, 9, true,
         "**..*"
         "*...*"
         "....*"
         "**..."},
        {4, 9, false,
         "....."
         "....."
         "....."
         "....."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        VCDMotionMap map = source;
        VCDMotionMap out{};
        out.width = map.width;
        out.height = map.height;
        const C_VCDBlockMapView outView = blockMapView(out);
        EXPECT_EQ(selectComponentsBySize(blockMapView(map), c.minimum, c.maximum, &outView), c.any);
        for (std::uint32_t i = 0; i < 20; ++i) {
            EXPECT_EQ(out.cells[i / 5][i % 5], c.selected[i] == '*' ? 129 : 0) << i;
        }
        // The first call may have marked the map, so the call without an output map starts from
        // the source again and must return the same answer.
        map = source;
        EXPECT_EQ(selectComponentsBySize(blockMapView(map), c.minimum, c.maximum, nullptr), c.any);
    }
}

TEST(BlockMapLabelling, SelectAllMarksEveryActiveCellInBothMaps) {
    VCDMotionMap map = mapOf({"#.#", "..#"});
    map.cells[0][3] = 1;  // beyond the width
    VCDMotionMap out{};
    out.width = 3;
    out.height = 2;
    const C_VCDBlockMapView outView = blockMapView(out);
    EXPECT_TRUE(selectAll(blockMapView(map), &outView));
    EXPECT_EQ(map.cells[0][0], 129);
    EXPECT_EQ(map.cells[1][2], 129);
    EXPECT_EQ(map.cells[0][1], 0);
    EXPECT_EQ(map.cells[0][3], 1);
    EXPECT_EQ(out.cells[0][2], 129);
    EXPECT_EQ(out.cells[0][3], 0);
    // The first call turned the 1s inside the map into 129, so nothing active is left. The 1
    // beyond the width does not count.
    EXPECT_FALSE(selectAll(blockMapView(map), nullptr));
}

TEST(BlockMapLabelling, FillStartsOnlyInsideTheMap) {
    VCDMotionMap map = mapOf({"##", "#."});
    EXPECT_EQ(fillComponent(blockMapView(map), 2, 0, 7), 0);
    EXPECT_EQ(fillComponent(blockMapView(map), 0, 2, 7), 0);
    EXPECT_EQ(fillComponent(blockMapView(map), 0, 0, 1), 0);  // already that label
    // The grid goes on with empty cells past column 1 and row 1, so a count of 1 also shows that
    // the fill stops at the map's edge.
    EXPECT_EQ(fillComponent(blockMapView(map), 1, 1, 5), 1);  // a fill of the empty cell
    // The cell just filled with 5 touches two of these three but differs in value, so it is not
    // counted.
    EXPECT_EQ(fillComponent(blockMapView(map), 0, 0, 7), 3);
}

}  // namespace
