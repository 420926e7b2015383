// The scene tree: message dispatch, hover lookup, painting order,
// selection, removal, masks, pixel scale and screen invalidation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/calib3d/scene/view.h"
#include "common/overlay/canvas/canvas.h"
#include "platform/win32/ui.h"

using calib3d::Matrix4;
using calib3d::Vec2;

namespace {

// Records the messages and paintings it receives in a shared log.
class Probe : public O3D {
public:
    // The log is held by reference, so it has to outlive the probe. Several probes share one log,
    // which is what makes their relative order visible. The takes value is the fixed answer an
    // active probe gives.
    Probe(std::string name, std::vector<std::string>& log, bool takes = false)
        : name_(std::move(name)), log_(log), takes_(takes) {}
    // Like the elements, an inactive probe refuses every message itself.
    bool handleMessage(unsigned message, unsigned, const Vec2&) override {
        // The refusal is logged too, so a test can see that the parent still offers messages to an
        // inactive child and leaves the refusing to it.
        if (hasFlag(kInactive)) {
            log_.push_back(name_ + ":refused");
            return false;
        }
        // Anything that is not a mouse move is logged as down, so a test that sends button-up
        // messages would need a further case here.
        log_.push_back(name_ + (message == WM_MOUSEMOVE ? ":move" : ":down"));
        return takes_;
    }
    void paint(const Matrix4&) override { log_.push_back(name_ + ":paint"); }

private:
    std::string name_;
    std::vector<std::string>& log_;
    bool takes_;
};

using Log = std::vector<std::string>;

TEST(SceneTree, DispatchOffersSelectedChildrenFirstAndLastAddedFirst) {
    Log log;
    O3D root;
    Probe* a = new Probe("a", log);
    Probe* b = new Probe("b", log, true);
    Probe* c = new Probe("c", log);
    Probe* d = new Probe("d", log, true);
    for (O3D* n : {static_cast<O3D*>(a), static_cast<O3D*>(b), static_cast<O3D*>(c), static_cast<O3D*>(d)})
        root.addChild(n);
    // Selecting comes after addChild because the parent keeps track of its selected child; on a
    // loose node there would be no parent to record it.
    a->setSelected(true);
    // setFlags replaces the whole flag word, so the old flags are read and combined to keep them.
    d->setFlags(d->flags() | O3D::kInactive);

    EXPECT_TRUE(root.handleMessage(WM_LBUTTONDOWN, MK_LBUTTON, Vec2(1, 1)));
    // a was added first but is offered the click first because it is selected. The others follow
    // from the last added, and a is not asked a second time.
    EXPECT_EQ(log, (Log{"a:down", "d:refused", "c:down", "b:down"}));  // inactive d refuses, b ends it

    log.clear();
    EXPECT_TRUE(root.handleMessage(WM_MOUSEMOVE, 0, Vec2(1, 1)));
    // The log has the same order as for the click. b takes the move but is the last in line here,
    // so this case cannot show whether a hover move stops; the next tree does.
    EXPECT_EQ(log, (Log{"a:move", "d:refused", "c:move", "b:move"}));

    // A hover move goes on past a child that took it; a drag move does not.
    Log hoverLog;
    O3D other;
    other.addChild(new Probe("x", hoverLog));
    other.addChild(new Probe("y", hoverLog, true));
    other.addChild(new Probe("z", hoverLog, true));
    // The result is true although x, the last one asked, refuses: one taker among the children is
    // enough.
    EXPECT_TRUE(other.handleMessage(WM_MOUSEMOVE, 0, Vec2(1, 1)));
    EXPECT_EQ(hoverLog, (Log{"z:move", "y:move", "x:move"}));
    hoverLog.clear();
    // MK_LBUTTON in the second argument makes this move a drag. z takes it, so y and x hear
    // nothing.
    EXPECT_TRUE(other.handleMessage(WM_MOUSEMOVE, MK_LBUTTON, Vec2(1, 1)));
    EXPECT_EQ(hoverLog, (Log{"z:move"}));
    hoverLog.clear();
    O3D empty;
    EXPECT_FALSE(empty.handleMessage(WM_LBUTTONDOWN, 1, Vec2(1, 1)));
}

TEST(SceneTree, PaintingPutsTheSelectedChildOnTop) {
    Log log;
    O3D root;
    Probe* a = new Probe("a", log);
    root.addChild(a);
    root.addChild(new Probe("b", log));
    root.addChild(new Probe("c", log));
    a->setSelected(true);
    root.paint(identityMatrix());
    // Unselected children are painted in the order they were added and the selected one last.
    // Clicks are offered the other way round (a, c, b), so what is painted on top is also asked
    // first.
    EXPECT_EQ(log, (Log{"b:paint", "c:paint", "a:paint"}));
}

TEST(SceneTree, HoverLookupPrefersSelectedChildren) {
    O3D root;
    O3D* a = new O3D();
    O3D* b = new O3D();
    O3D* bChild = new O3D();
    root.addChild(a);
    root.addChild(b);
    b->addChild(bChild);
    EXPECT_EQ(root.findChild(nullptr), nullptr);
    a->setHovered(true);
    EXPECT_EQ(root.findChild(nullptr), a);
    // a keeps its hover flag, since hovering clears the flag of siblings and bChild has another
    // parent. Two nodes are now hovered, and the selection of b decides which is found, though b
    // itself is not hovered.
    bChild->setHovered(true);
    b->setSelected(true);
    EXPECT_EQ(root.findChild(nullptr), bChild);
    root.setHovered(true);  // no parent: only the flag
    b->setSelected(false);
    // bChild is still hovered, but without the selection of b the lookup finds a. The flag on
    // root, where the search starts, does not make root the answer.
    EXPECT_EQ(root.findChild(nullptr), a);
}

TEST(SceneTree, SelectionHoverAndRemoval) {
    O3D root;
    O3D* a = new O3D();
    O3D* b = new O3D();
    root.addChild(a);
    root.addChild(b);
    a->setSelected(true);
    EXPECT_EQ(root.selectedChild(), a);
    // Selection is exclusive among siblings: selecting b clears the flag on a as well as moving
    // the parent's pointer. Hovering below works alike.
    b->setSelected(true);
    EXPECT_FALSE(a->hasFlag(O3D::kSelected));
    EXPECT_EQ(root.selectedChild(), b);
    b->setSelected(false);
    EXPECT_EQ(root.selectedChild(), nullptr);
    a->setHovered(true);
    b->setHovered(true);
    EXPECT_FALSE(a->hasFlag(O3D::kHovered));
    EXPECT_EQ(root.hoveredChild(), b);

    // A removed child no longer is the hovered or selected one.
    b->setSelected(true);
    // b is hovered and selected at this point, so both of the parent's pointers have to be
    // cleared. Removal only detaches the node; the test still owns b and deletes it itself.
    EXPECT_TRUE(root.removeChild(b));
    EXPECT_EQ(root.hoveredChild(), nullptr);
    EXPECT_EQ(root.selectedChild(), nullptr);
    EXPECT_EQ(root.childCount(), 1u);
    EXPECT_FALSE(root.removeChild(b));
    EXPECT_EQ(b->parent(), &root);  // kept for a later paste
    // b still names root as its parent although it is no longer in the list. Deleting it must
    // leave the remaining child alone, hence the count of 1 afterwards.
    delete b;
    EXPECT_EQ(root.childCount(), 1u);

    // A deleted child leaves its parent's list and pointers.
    a->setSelected(true);
    // Unlike b, a is still in the list and selected when it is deleted, so root would be left with
    // dangling pointers if the child did not unlink itself.
    delete a;
    EXPECT_EQ(root.childCount(), 0u);
    EXPECT_EQ(root.selectedChild(), nullptr);
}

TEST(SceneTree, SendToBack) {
    O3D loose;
    // Without a parent sendToBack has no list to reorder and returns false, but it still clears
    // the selected flag.
    loose.setFlags(O3D::kSelected);
    EXPECT_FALSE(loose.sendToBack());
    EXPECT_FALSE(loose.hasFlag(O3D::kSelected));

    V3D view;
    O3D* a = new O3D();
    O3D* b = new O3D();
    view.addChild(a);
    view.addChild(b);
    b->setSelected(true);
    EXPECT_TRUE(b->sendToBack());
    // The front of the list is painted first and asked last. The selection has to go as well,
    // because a selected child would be painted on top wherever it stands in the list.
    EXPECT_EQ(view.children().front(), b);
    EXPECT_FALSE(b->hasFlag(O3D::kSelected));
    EXPECT_EQ(view.selectedChild(), nullptr);
    EXPECT_EQ(b->view(), &view);
}

TEST(SceneTree, VisibleAndActiveMasks) {
    O3D root;
    O3D* line = new O3D();
    line->setKind(O3D::kKindCalibrationLine);
    O3D* chosen = new O3D();
    chosen->setKind(O3D::kKindCalibrationLine);
    O3D* measuring = new O3D();
    measuring->setKind(O3D::kKindMeasuringLine);
    O3D* horizon = new O3D();
    horizon->setKind(O3D::kKindHorizon);
    horizon->setFlags(O3D::kHidden);
    O3D* cube = new O3D();
    cube->setKind(O3D::kKindCube);
    // The cube hangs one level lower, under the selected node, which shows that the masks go down
    // the whole tree.
    chosen->addChild(cube);
    for (O3D* n : {line, chosen, measuring, horizon}) root.addChild(n);
    chosen->setSelected(true);

    // Each kind is one bit of the mask: 24 = 8 + 16 = (1 << 3) + (1 << 4).
    root.applyVisibleMask(24);  // kinds 3 and 4
    EXPECT_FALSE(line->hasFlag(O3D::kHidden));
    EXPECT_FALSE(chosen->hasFlag(O3D::kHidden));
    EXPECT_TRUE(measuring->hasFlag(O3D::kHidden));
    // The cube is hidden although its parent stays visible: each node is judged by its own kind.
    EXPECT_TRUE(cube->hasFlag(O3D::kHidden));
    EXPECT_TRUE(root.hasFlag(O3D::kHidden));  // kind 0 not in the mask
    EXPECT_TRUE(horizon->hasFlag(O3D::kHidden));

    // Only the selected node of each level keeps its visibility; the
    // horizon keeps its state whatever the mask.
    root.applyVisibleMask(O3D::kOnlySelected | 0xFF);
    // 0xFF admits the kinds 0 to 7, so line is hidden here for not being selected and not for its
    // kind.
    EXPECT_TRUE(line->hasFlag(O3D::kHidden));
    EXPECT_FALSE(chosen->hasFlag(O3D::kHidden));
    EXPECT_TRUE(measuring->hasFlag(O3D::kHidden));
    EXPECT_TRUE(horizon->hasFlag(O3D::kHidden));
    // The horizon was hidden until now, which a mask could also have caused. Made visible first,
    // it shows under the empty mask that its state really is left alone.
    horizon->setFlags(0);
    root.applyVisibleMask(0);
    EXPECT_FALSE(horizon->hasFlag(O3D::kHidden));

    root.applyActiveMask(O3D::kOnlySelected | 0xFF);
    EXPECT_TRUE(line->hasFlag(O3D::kInactive));
    EXPECT_FALSE(chosen->hasFlag(O3D::kInactive));
    EXPECT_TRUE(horizon->hasFlag(O3D::kInactive));  // activity spares no kind
    // Without kOnlySelected the same kinds become active again, so applying a mask clears the flag
    // as well as setting it.
    root.applyActiveMask(0xFF);
    EXPECT_FALSE(horizon->hasFlag(O3D::kInactive));
    EXPECT_FALSE(line->hasFlag(O3D::kInactive));
}

TEST(SceneTree, CloneInvalidateAndDefaults) {
    O3D node;
    EXPECT_EQ(node.lineWidth(), 1.0f);
    EXPECT_EQ(node.colour(), 0xFF000000u);
    EXPECT_EQ(node.size(), 0.0f);
    EXPECT_EQ(node.query(), 0);
    EXPECT_FALSE(node.moveBy(Vec2(1, 1)));
    EXPECT_FALSE(node.moveTo(1, 1));
    node.setMode(3);
    node.setKind(O3D::kKindCube);
    node.setColour(0xFF112233u);
    node.setPosition({1, 2, 3});
    node.setFixedParameter(4, true);
    Matrix4 m = identityMatrix();
    m.m[3] = 5.0f;
    node.setLocalMatrix(m);
    O3D* child = new O3D();
    node.addChild(child);
    child->setModelValid(true);
    // A value other than 0 is stored first so that the reset by invalidateModel can be seen. The
    // call is made on the parent and has to reach the child.
    child->cameraMatrix().m[15] = 1.0f;
    node.invalidateModel();
    EXPECT_FALSE(child->modelValid());
    EXPECT_EQ(child->cameraMatrix().m[15], 0.0f);

    // The caller owns the clone. It takes over the settings but not the children, so its child
    // count is 0 while node still has one.
    O3D* copy = node.clone();
    EXPECT_EQ(copy->mode(), 3);
    EXPECT_EQ(copy->kind(), O3D::kKindCube);
    EXPECT_EQ(copy->colour(), 0xFF112233u);
    EXPECT_EQ(copy->position().z, 3.0f);
    EXPECT_EQ(copy->localMatrix().m[3], 5.0f);
    EXPECT_TRUE(copy->fixedParameter(4));
    EXPECT_EQ(copy->childCount(), 0u);
    delete copy;
    node.setSize(3.0f);
    EXPECT_EQ(node.sizeSquared(), 9.0f);
    EXPECT_TRUE(node.deleteChildren());
    EXPECT_EQ(node.childCount(), 0u);
}

TEST(SceneTree, PixelScaleFollowsTheCanvas) {
    struct Case {
        int width, height;
        float scale;
    };
    for (const Case& c : {Case{176, 144, 1.0f}, Case{352, 288, 2.0f}, Case{704, 576, 4.0f}}) {
        Canvas canvas(nullptr, nullptr);
        canvas.setOutputSize(c.width, c.height);
        V3D view;
        // The plane is set before the children are added, because a child takes its pixel scale on
        // joining the view. The scale is the size against 176 x 144: 704 / 176 = 4.
        canvas.setPlane(1, &view);
        O3D* child = new O3D();
        view.addChild(child);
        EXPECT_FLOAT_EQ(child->pixelScale(), c.scale);
        O3D* kept = new O3D();
        // Added this way the node stays at the default scale 1 until updatePixelScale is called.
        view.addChildKeepScale(kept);
        EXPECT_EQ(kept->pixelScale(), 1.0f);
        kept->updatePixelScale();
        EXPECT_FLOAT_EQ(kept->pixelScale(), c.scale);
        EXPECT_EQ(child->view(), &view);
        // The view is declared after the canvas and so destroyed before it; clearing the plane
        // keeps the canvas from holding a dead view.
        canvas.setPlane(1, nullptr);
    }
    V3D alone;
    O3D* child = new O3D();
    alone.addChild(child);
    // With no canvas behind the view, or no view at all as for the orphan below, the scale falls
    // back to 1.
    EXPECT_EQ(child->pixelScale(), 1.0f);
    O3D root;
    O3D* orphan = new O3D();
    root.addChild(orphan);
    EXPECT_EQ(orphan->pixelScale(), 1.0f);
    EXPECT_EQ(orphan->view(), nullptr);
}

TEST(SceneTree, InvalidateScreenGrowsThePaintedBoxes) {
    Canvas canvas(nullptr, nullptr);
    canvas.setOutputSize(176, 144);
    V3D view;
    canvas.setPlane(1, &view);
    O3D* a = new O3D();
    O3D* b = new O3D();
    view.addChild(a);
    view.addChild(b);
    a->setScreenBox(Gdiplus::Rect(10, 20, 30, 40));
    view.invalidateScreen(&canvas);
    // The box grows by 6 px on each side: 10 - 6 = 4, 20 - 6 = 14, 30 + 12 = 42 and 40 + 12 = 52.
    // b has no box yet and adds nothing.
    EXPECT_EQ(canvas.dirty().X, 4);
    EXPECT_EQ(canvas.dirty().Y, 14);
    EXPECT_EQ(canvas.dirty().Width, 42);
    EXPECT_EQ(canvas.dirty().Height, 52);
    b->setScreenBox(Gdiplus::Rect(100, 100, 10, 0));
    // Called without an argument, the view finds the canvas it is a plane of.
    view.invalidateScreen();
    EXPECT_EQ(canvas.dirty().X, 4);
    // The dirty area is the union of both grown boxes: the right edge is 110 + 6 and the left
    // stays 4. The box of height 0 still counts and reaches down to 100 + 6.
    EXPECT_EQ(canvas.dirty().Width, 110 + 6 - 4);
    EXPECT_EQ(canvas.dirty().Height, 100 + 6 - 14);
    canvas.setPlane(1, nullptr);
}

TEST(SceneTree, PlaneCoordinates) {
    V3D view;
    view.setDistance(10.0f);
    O3D* node = new O3D();
    view.addChild(node);
    // Camera x and y of the identity rotation: the plane frame itself.
    calib3d::Vec3 st = node->planeCoordinates(Gdiplus::Point(3, 4), {0, 0, 0}, {1, 0, 0}, {0, 2, 0});
    // The result is measured in lengths of the two axis vectors: 3 / 1 = 3 and 4 / 2 = 2.
    EXPECT_FLOAT_EQ(st.x, 3.0f);
    EXPECT_FLOAT_EQ(st.y, 2.0f);
    st = node->planeCoordinates(Gdiplus::Point(3, 4), {0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    // Parallel axes span no plane, so both coordinates get the marker value 99999 in place of a
    // division by 0.
    EXPECT_EQ(st.x, 99999.0f);
    EXPECT_EQ(st.y, 99999.0f);
}

}  // namespace
