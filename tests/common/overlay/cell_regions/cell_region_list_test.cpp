#include "common/overlay/cell_regions/cell_region_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr float kCellWidth = 4;
constexpr float kCellHeight = 3;
constexpr float kOriginX = 5;
constexpr float kOriginY = -7;

// '#' occupied, 'A' occupied with the alarm bit, '.' empty.
std::unique_ptr<VCDMotionMap> map(const std::vector<std::string>& rows) {
    auto m = std::make_unique<VCDMotionMap>();
    *m = VCDMotionMap{};
    m->width = rows.empty() ? 0 : static_cast<std::uint32_t>(rows[0].size());
    m->height = static_cast<std::uint32_t>(rows.size());
    m->extent1 = static_cast<std::uint32_t>(kCellWidth);
    m->extent2 = static_cast<std::uint32_t>(kCellHeight);
    m->extent3 = static_cast<std::uint32_t>(static_cast<std::int32_t>(kOriginX));
    m->extent4 = static_cast<std::uint32_t>(static_cast<std::int32_t>(kOriginY));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            m->cells[r][c] = rows[r][c] == 'A' ? 0x81 : rows[r][c] == '#' ? 1 : 0;
    return m;
}

// Shoelace area in cells.
double cellArea(const CellRegionList& list, int i) {
    const OutlinePoint* b = list.outlineBegin(i);
    const OutlinePoint* e = list.outlineEnd(i);
    double twice = 0;
    for (const OutlinePoint* p = b; p + 1 < e; ++p) twice += double(p->x) * p[1].y - double(p[1].x) * p->y;
    return std::abs(twice) / 2 / (kCellWidth * kCellHeight);
}

std::vector<std::pair<float, float>> points(const CellRegionList& list, int i) {
    std::vector<std::pair<float, float>> out;
    for (const OutlinePoint* p = list.outlineBegin(i); p != list.outlineEnd(i); ++p) out.emplace_back(p->x, p->y);
    return out;
}

TEST(CellRegionList, ANewRegionIsItsClosedRectangle) {
    CellRegionList list;
    list.build(*map({"..##", "...."}));
    ASSERT_EQ(list.count(), 1);
    using P = std::pair<float, float>;
    // Columns 2-3 of row 0: x 13..21, y -7..-4.
    EXPECT_EQ(points(list, 0), (std::vector<P>{{13, -7}, {21, -7}, {21, -4}, {13, -4}, {13, -7}}));
    EXPECT_EQ(list.alarm(0), 0);
    for (const OutlinePoint* p = list.outlineBegin(0); p != list.outlineEnd(0); ++p) {
        EXPECT_EQ(p->breakMark, 0u);
        EXPECT_EQ(p->reserved0, 0u);
    }
    EXPECT_EQ(list.bounds().x0, 13);
    EXPECT_EQ(list.bounds().y1, -4);
}

TEST(CellRegionList, MergesAndSplits) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<double> areas;  // per region, in cells
        std::vector<int> alarms;
    };
    const std::vector<Case> cases = {
        {"two runs above one run below become one region", {"#.#", "###"}, {5}, {0}},
        {"one run above two runs below", {"###", "#.#"}, {5}, {0}},
        {"a U that closes two rows down", {"###", "#.#", "#.."}, {6}, {0}},
        {"diagonal cells stay apart", {"#.", ".#"}, {1, 1}, {0, 0}},
        {"an empty row closes a region", {"##", "..", "##"}, {2, 2}, {0, 0}},
        {"through the upper neighbour only", {"..#", "###"}, {4}, {0}},
        {"three regions joined by one run", {"#.#.#", "#####"}, {8}, {0}},
        {"alarm bit of any cell", {"#.A", "###", "...", "##."}, {5, 2}, {0x80, 0}},
        {"a staircase", {"#...", "##..", ".##.", "..##"}, {7}, {0}},
        {"an empty map", {"...", "..."}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellRegionList list;
        list.build(*map(c.rows));
        ASSERT_EQ(list.count(), static_cast<int>(c.areas.size()));
        for (int i = 0; i < list.count(); ++i) {
            EXPECT_DOUBLE_EQ(cellArea(list, i), c.areas[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(list.alarm(i), c.alarms[static_cast<std::size_t>(i)]) << i;
            auto pts = points(list, i);
            EXPECT_EQ(pts.front(), pts.back());
        }
    }
    CellRegionList list;
    list.build(*map({"...", "..."}));
    EXPECT_EQ(list.bounds().x1, -1);
    list.build(*map({"#"}));
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

TEST(CellRegionList, OversizedHeaderIsCutTo128) {
    auto m = map({"#"});
    m->width = 5000;
    m->height = 5000;
    m->cells[127][127] = 1;
    CellRegionList list;
    list.build(*m);
    EXPECT_EQ(list.count(), 2);
}

// Random maps against scipy's 4-connected labelling (data/make_region_table.py).
TEST(CellRegionList, RandomMapsAgreeWithTheReferenceLabelling) {
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/region_table.txt");
    ASSERT_TRUE(in.good());
    std::string word;
    int maps = 0;
    while (in >> word) {
        ASSERT_EQ(word, "map");
        int cols, rows, seed;
        in >> cols >> rows >> seed;
        SCOPED_TRACE(seed);
        std::vector<std::string> cells(static_cast<std::size_t>(rows));
        for (auto& row : cells) in >> row;
        int n;
        in >> word >> n;
        CellRegionList list;
        list.build(*map(cells));
        ASSERT_EQ(list.count(), n);
        for (int i = 0; i < n; ++i) {
            int count, holes, alarm;
            in >> count >> holes >> alarm;
            EXPECT_EQ(list.alarm(i) != 0, alarm != 0) << i;
            if (holes == 0) {
                EXPECT_DOUBLE_EQ(cellArea(list, i), count) << i;
            }
        }
        ++maps;
    }
    EXPECT_EQ(maps, 8);
}

}  // namespace
