#include "common/ui/layout/layout.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"

namespace {

// A dialog side without a window: its rectangle, ids and the content
// heights it was told.
class Host : public mui::LayoutHost {
public:
    explicit Host(RECT r) : rect_(r) {}
    RECT layoutRect() const override { return rect_; }
    int nextId() override { return id_++; }
    void setContentHeight(int h) override { heights.push_back(h); }
    CWnd* hostWindow() override { return nullptr; }
    void relayMouseMove(HWND, POINT) override {}
    std::vector<int> heights;

private:
    RECT rect_;
    int id_ = 0xC000;
};

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        styleTesting::resetStyle();
        ASSERT_TRUE(Style::load(GUNWALE_SOURCE_DIR "/data"));
        Style::updateResources();
    }
    void TearDown() override { styleTesting::resetStyle(); }
};

// A node of a fixed size without margins.
struct Box : mui::LayoutInfo {
    Box(int w, int h, unsigned f = 0) {
        rect = {0, 0, w, h};
        margins = {};
        flags = f;
    }
};

TEST_F(LayoutTest, FreshNodeAtTheUnitOf96Dpi) {
    ASSERT_FLOAT_EQ(Style::layoutUnit(), 12.0f);
    mui::LayoutInfo node;
    EXPECT_EQ(node.getSize().cx, 36);
    EXPECT_EQ(node.getSize().cy, 36);
    EXPECT_EQ(node.margins.left, 6);
    EXPECT_EQ(node.margins.top, 6);
    EXPECT_EQ(node.margins.right, 6);
    EXPECT_EQ(node.margins.bottom, 6);
    EXPECT_EQ(node.insets.left, 0);
    EXPECT_EQ(node.flags, 0u);
}

TEST_F(LayoutTest, AlignmentInABoxByCallerOrOwnFlags) {
    struct Case {
        unsigned own, caller;
        int x1, x2, y1, y2;
    };
    // Box (0, 0, 201, 100); node 36 x 36 with margins 6: inner 6..195 x 6..94.
    const Case cases[] = {
        {0, 0, 82, 118, 32, 68},     // centre: (6 - 36 + 195) / 2 = 82, (6 - 36 + 94) / 2 = 32
        {2, 0, 159, 195, 32, 68},    // own right-alignment holds when the caller asks for centre
        {2, 1, 6, 42, 32, 68},       // the caller's start wins over the node's own end
        {0, 3, 6, 195, 32, 68},      // fill
        {0, 4, 82, 118, 6, 42},      // top
        {8, 0, 82, 118, 58, 94},     // own bottom
        {0, 0xC, 82, 118, 6, 94},    // fill vertically
    };
    for (const Case& c : cases) {
        mui::LayoutInfo node;
        node.flags = c.own;
        node.layout(c.caller, 0, 0, 201, 100, nullptr);
        EXPECT_EQ(node.rect.left, c.x1) << c.own << " " << c.caller;
        EXPECT_EQ(node.rect.right, c.x2) << c.own << " " << c.caller;
        EXPECT_EQ(node.rect.top, c.y1) << c.own << " " << c.caller;
        EXPECT_EQ(node.rect.bottom, c.y2) << c.own << " " << c.caller;
    }
    // Centring truncates toward zero when the node is wider than its box.
    Box wide(11, 4);
    wide.layout(0, -10, 0, 0, 4, nullptr);
    EXPECT_EQ(wide.rect.left, -10);  // (-10 - 11 + 0) / 2 = -10.5 -> -10
}

TEST_F(LayoutTest, GridColumnsFromWeightsOrEqual) {
    struct Case {
        int width;
        std::vector<float> weights;  // empty: the equal constructor with three children
        std::vector<std::pair<int, int>> boxes;
    };
    const Case cases[] = {
        {200, {30, 0}, {{0, 60}, {60, 200}}},
        {100, {}, {{0, 33}, {33, 66}, {66, 99}}},
        {100, {20, 0, 30}, {{0, 20}, {20, 70}, {70, 100}}},       // the last zero takes the rest
        {100, {0, 0, 100}, {{0, 0}, {0, 0}, {0, 100}}},           // other zeros stay empty
        {90, {1, 2}, {{0, 30}, {30, 90}}},                        // without a zero the weights are only normalised
    };
    for (const Case& c : cases) {
        Host host({0, 0, c.width, 40});
        std::deque<Box> boxes;
        std::vector<mui::LayoutInfo*> children;
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            boxes.emplace_back(10, 20);
            children.push_back(&boxes.back());
        }
        if (c.weights.empty()) {
            mui::Grid grid(&host, mui::kAlignFill, children);
            EXPECT_EQ(grid.columns, 3);
        } else {
            mui::Grid grid;
            grid.setup(&host, mui::kAlignFill, children, c.weights);
        }
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].rect.left, c.boxes[i].first) << c.width << " column " << i;
            EXPECT_EQ(boxes[i].rect.right, c.boxes[i].second) << c.width << " column " << i;
        }
    }
}

TEST_F(LayoutTest, GridRowHeightSizeAndEmptyGrids) {
    Host host({0, 10, 100, 200});
    Box a(10, 20), b(10, 30);
    b.margins = {0, 2, 0, 3};
    mui::Grid grid(&host, mui::kAlignFill | mui::kTop, {&a, &b});
    EXPECT_EQ(grid.rect.top, 10);
    EXPECT_EQ(grid.rect.bottom, 10 + 2 + 30 + 3);
    // The union of the children's rectangles (b sits 2 below the row top).
    EXPECT_EQ(grid.getSize().cx, 100);
    EXPECT_EQ(grid.getSize().cy, 30 + 2 + 0);

    mui::Grid none;
    none.setup(&host, 0, {&a}, {});  // no weights: 0 columns, nothing placed
    EXPECT_EQ(none.columns, 0);
    EXPECT_EQ(a.rect.left, 0);
    mui::Grid childless(&host, 0, {});
    EXPECT_EQ(childless.getSize().cx, 100);
    EXPECT_EQ(childless.getSize().cy, 0);
}

TEST_F(LayoutTest, FlowStacksChildrenAndReportsTheContentHeight) {
    Host host({0, 0, 300, 500});
    mui::VFlow flow(&host, 0, {});
    // The flow's own margins of half a unit.
    EXPECT_EQ(flow.rect.left, 6);
    EXPECT_EQ(flow.rect.top, 6);
    mui::LayoutInfo first, second;
    second.margins.top = 10;
    flow.add({&first, &second});
    // First: box top 6, its own top margin inside the box.
    EXPECT_EQ(first.rect.top, 12);
    EXPECT_EQ(first.rect.bottom, 12 + 36);
    // Second: box from the first's bottom plus its bottom margin.
    EXPECT_EQ(second.rect.top, 48 + 6 + 10);
    EXPECT_EQ(host.heights, (std::vector<int>{6 + 36 + 6, 54 + 36 + 6}));
    EXPECT_EQ(flow.rect.bottom, 54 + 36);
    EXPECT_EQ(first.parent, &flow);
    EXPECT_EQ(first.next, &second);
    EXPECT_EQ(second.prev, &first);
    EXPECT_EQ(flow.firstChild, &first);
    EXPECT_EQ(flow.last, &second);

    // A grid inside a flow grows the flow by each child's height.
    const int before = flow.rect.bottom;
    Box cell(10, 20);
    mui::Grid row;
    row.parent = &flow;
    row.setup(&host, 0, {&cell}, {0});
    EXPECT_EQ(flow.rect.bottom, before + 20);
}

TEST_F(LayoutTest, ArrangePlacesChildrenOneBelowTheOther) {
    Host host({0, 0, 200, 400});
    Box a(50, 20), b(50, 30);
    a.margins.bottom = 4;
    mui::LayoutManager manager(&host, 0, {&a, &b}, nullptr);
    manager.arrange();
    EXPECT_EQ(a.rect.top, 6);
    EXPECT_EQ(b.rect.top, 6 + 20 + 4);
    // Appending a chain takes every node after it.
    mui::LayoutInfo root, x, y;
    x.next = &y;
    root.appendChild(&x);
    EXPECT_EQ(y.parent, &root);
}

}  // namespace
