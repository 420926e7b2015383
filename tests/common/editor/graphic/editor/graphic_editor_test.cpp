// The graphic editor over a canvas and a configuration record: masks, draw
// order, selection notices, gestures, creation with quotas and placements,
// clipboard, deletion with the task question, and the script exchange.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/foundation/show_message_box.h"
#include "common/overlay/canvas/canvas.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "platform/mfc/mfc.h"
#include "platform/win32/base/message_box_testing.h"
#include "platform/win32/ui/menu_testing.h"
#include "support/drawing.h"
#include "support/plain_window.h"

namespace {

using Gdiplus::PointF;

// These are the Win32 message numbers for mouse move, left press, left release, left double click,
// right press, key down, character and menu command. The tests pass them straight to the editor's
// onMessage, so no real input or message loop is involved.
constexpr unsigned kMove = 0x0200;
constexpr unsigned kDown = 0x0201;
constexpr unsigned kUp = 0x0202;
constexpr unsigned kDouble = 0x0203;
constexpr unsigned kRight = 0x0204;
constexpr unsigned kKey = 0x0100;
constexpr unsigned kChar = 0x0102;
constexpr unsigned kCommand = 0x0111;

// A task-class algorithm id, and the man-overboard one with zones.
constexpr std::uint32_t kTaskClass = 0x00080F00u;
// With this id a rig's editor has a ship area quota of 1, while the task-class id gives 0;
// QuotasLimitCreation compares the two. Tests that create zones or calibration lines pass it to
// the rig.
constexpr std::uint32_t kMob = 0x000E0F02u;

// Plays the plug-in that the editor reports to. It owns the configuration record the editor works
// on and counts the notices, so a test can tell both that a change was announced and what the
// script looked like at that moment.
class Owner : public EditorOwner {
public:
    // The editor gets a plain pointer into this object. The record stays owned here, so an Owner
    // must outlive its use by an editor, or be taken off with setOwner first.
    ConfigDataBase* configuration() override { return config.get(); }
    void changed() override {
        // The script copy is overwritten with each notice, so it holds the text as of the last
        // one. A test that finds it equal to the current script has shown that the script was
        // written before that notice and not altered after it.
        ++changes;
        // What a plug-in stores when it is told.
        scriptWhenChanged = config->script.text();
    }
    void editChanged() override { ++edits; }
    HWND setupWindow() const override { return window; }
    int advancedMode() const override { return advanced; }

    std::unique_ptr<ConfigDataBase> config = std::make_unique<ConfigDataBase>();
    int changes = 0;
    std::string scriptWhenChanged;
    int edits = 0;
    int advanced = 0;
    // Stays null in most tests. The deletion test sets a plain window here so that the task
    // question has a window to belong to.
    HWND window = nullptr;
};

// Counts the two notices a listener can get: a change, and being let go of. The pointer passed
// along is ignored, so these tests say nothing about it.
class Listener : public SimpleCallback {
public:
    void changed(void*) override { ++calls; }
    void released(void*) override { ++releases; }
    int calls = 0;
    int releases = 0;
};

// Records the selection notices.
class SelectionWindow : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The notice is recorded first and then still passed on to CWnd, so the subclassed window
        // goes on handling its messages in the usual way.
        if (message == GraphicEditorBase::kSelectionMessage) notices.push_back({wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<WPARAM, LPARAM>> notices;
};

// One editor installed in one canvas, with an owner that has a configuration of the wanted class
// and size. Tests that loop over cases build a new rig for each case, so masks, ids and selection
// do not carry over from one case to the next.
class Rig {
public:
    explicit Rig(std::uint32_t algorithm = kTaskClass, int width = 704, int height = 576) {
        // The record is filled and the canvas sized before the editor is connected, so the editor
        // finds the algorithm and the drawing size in place. The record's format and the canvas
        // get the same size; a test that changes one has to think of the other.
        owner.config->version = algorithm;
        owner.config->format.width = width;
        owner.config->format.height = height;
        canvas.setOutputSize(width, height);
        // Both display flags are switched on because the editable and tool masks depend on them:
        // with the items display off, ToolModesSetTheMasks expects both masks to be 0.
        canvas.setDisplayFlags(GraphicEditorBase::kItemsDisplay | GraphicEditorBase::kMaskDisplay);
        canvas.setPlane(1, &editor);
        editor.setOwner(&owner);
    }
    // The editor is a member declared after the canvas and is therefore destroyed before it.
    // Taking the plane out first keeps the canvas from holding a pointer to an editor that is
    // gone.
    ~Rig() { canvas.setPlane(1, nullptr); }

    // The meaning of wParam depends on the message: a virtual key, a control character, a command
    // id, or the modifier bits of a mouse message. The position is in picture pixels, and lParam
    // is always 0 here.
    void send(unsigned message, float x, float y, unsigned wParam = 0) {
        editor.onMessage(message, wParam, 0, PointF(x, y));
    }
    // A press and a release without a move before them. Tests that need the pointer to be at the
    // place first, such as those drawing polygons, send kMove themselves.
    void click(float x, float y) {
        send(kDown, x, y);
        send(kUp, x, y);
    }
    // A polygon drawn by presses, ended with a double click at the last one.
    void drawPolygon(const std::vector<PointF>& nodes) {
        for (const PointF& p : nodes) {
            send(kMove, p.X, p.Y);
            send(kDown, p.X, p.Y);
            send(kUp, p.X, p.Y);
        }
        // Windows reports a double click as press, release, double click, release. The loop has
        // already sent the first press and release at the last node, so only the second half is
        // added here.
        send(kDouble, nodes.back().X, nodes.back().Y);
        send(kUp, nodes.back().X, nodes.back().Y);
    }
    // Finds the one object of a kind. It returns null for none and also for two or more, so a
    // non-null result proves that the kind occurs exactly once, while a null result alone does not
    // prove that it is absent.
    GO_DetectorBase* only(int kind) {
        GO_DetectorBase* found = nullptr;
        int n = 0;
        for (GraphicObject* o = editor.objects(); o != nullptr; o = o->next()) {
            // The list can be walked as plain graphic objects, but the kind is a member of the
            // detector class, so objects that are not detectors are passed over.
            auto* d = dynamic_cast<GO_DetectorBase*>(o);
            if (d != nullptr && d->kind == kind) {
                found = d;
                ++n;
            }
        }
        return n == 1 ? found : nullptr;
    }
    std::string script() const { return owner.config->script.text(); }

    // The order of these members matters. They are destroyed from the last to the first, so the
    // editor goes while the canvas and the owner it points to still exist.
    Owner owner;
    Canvas canvas{nullptr, nullptr};
    GraphicEditor editor;
};

// Turns the outline into pairs of floats, which compare with ==, so a test can check in a single
// expectation that no node was moved, added or removed.
std::vector<std::pair<float, float>> imagePointsOf(const GO_Polygon& shape) {
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i < shape.imageCount(); ++i) out.emplace_back(shape.imagePoint(i).X, shape.imagePoint(i).Y);
    return out;
}

class GraphicEditorTest : public ::testing::Test {
protected:
    // The script parser needs its syntax checker and its allocator before a script is parsed. A
    // failed assertion here makes gtest skip the test body, so a missing allocator shows up as one
    // clear failure and not as a string of parse errors.
    void SetUp() override {
        installSyntaxChecker();
        ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    }
    void TearDown() override { uninstallSyntaxChecker(); }
};

TEST_F(GraphicEditorTest, NewEditorHasItsDefaultMasksAndKindBits) {
    GraphicEditor editor;
    // The masks are sums of the kind bits listed below. 0x27 is 0x01 + 0x02 + 0x04 + 0x20, the
    // kinds 2, 20, 21 and 38. The tool mode 0x87 has 0x80 in place of 0x20, and the drawn mask
    // 0x3F adds 0x08 and 0x10.
    EXPECT_EQ(editor.editableMask(), 0x27u);
    EXPECT_EQ(editor.toolMode(), 0x87u);
    EXPECT_EQ(editor.selectableMask(), 0x27u);
    EXPECT_EQ(editor.drawnMask(), 0x3Fu);
    EXPECT_TRUE(editor.updating());
    EXPECT_EQ(editor.trajectoryMenuId, 0x8116u);
    // Each known kind has one bit of its own, so a mask can hold several kinds. The last pair uses
    // a kind without a bit, which must give 0 and so never match a mask.
    const std::pair<int, unsigned> bits[] = {{2, 0x001},     {20, 0x002},     {21, 0x004},  {34, 0x008},
                                             {68, 0x010},    {38, 0x020},     {89, 0x040},  {0xFF11, 0x080},
                                             {88, 0x100},    {0xFF10, 0x200}, {0xFF0F, 0x400}, {7, 0}};
    for (const auto& [kind, bit] : bits) EXPECT_EQ(kindBit::of(kind), bit) << kind;
}

TEST_F(GraphicEditorTest, ToolModesSetTheMasks) {
    struct Case {
        unsigned flags;
        std::uint32_t mode;
        std::uint32_t drawn, editable, tool, selectable;
    };
    // In each row the selectable mask is the requested mode itself; the other three also depend on
    // the flags. In the first row, 0x27 with both displays on is drawn as 0x3F, because 0x08 and
    // 0x10 join it, while the tool mask loses 0x20 and becomes 0x07.
    const Case cases[] = {
        {0x300, 0x27, 0x3F, 0x27, 0x07, 0x27},
        {0x100, 0x27, 0x10, 0x00, 0x00, 0x27},  // items off, mask display on
        {0x000, 0x27, 0x00, 0x00, 0x00, 0x27},
        {0x000, 0x01, 0x01, 0x00, 0x00, 0x01},
        {0x300, 0x200, 0x600, 0x200, 0x200, 0x200},
        {0x300, 0x400, 0x400, 0x400, 0x000, 0x400},
        {0x300, 0x040, 0x040, 0x040, 0x040, 0x040},
        {0x200, 0x37, 0x2F, 0x27, 0x07, 0x37},  // mask display off drops the mask bit
    };
    for (const Case& c : cases) {
        Rig rig;
        // The flags are set before the mode, since the expected masks come from both. The same
        // mode 0x27 gives an editable mask of 0x27 with flags 0x300 and of 0 with flags 0x100.
        rig.canvas.setDisplayFlags(c.flags);
        rig.editor.setToolMode(c.mode);
        EXPECT_EQ(rig.editor.drawnMask(), c.drawn) << std::hex << c.flags << " " << c.mode;
        EXPECT_EQ(rig.editor.editableMask(), c.editable) << std::hex << c.flags << " " << c.mode;
        EXPECT_EQ(rig.editor.toolMode(), c.tool) << std::hex << c.flags << " " << c.mode;
        EXPECT_EQ(rig.editor.selectableMask(), c.selectable) << std::hex << c.flags << " " << c.mode;
    }
    // Switching "Items" on with the selectable mask 0x27.
    Rig rig;
    rig.canvas.setDisplayFlags(0x100);
    rig.editor.setToolMode(0x27);
    // The command must flip the display flag and also work out the masks again, with no further
    // setToolMode call. Before it the editable and tool masks are 0, as in the second row of the
    // table; after it they are 0x27 and 0x07.
    rig.send(kCommand, 10, 10, 0x8111);
    EXPECT_EQ(rig.canvas.displayFlags(), 0x300u);
    // Bit 0x10, the mask kind, is left out of this comparison. It follows the other display flag,
    // which was on all the time.
    EXPECT_EQ(rig.editor.drawnMask() & 0x2F, 0x2Fu);
    EXPECT_EQ(rig.editor.editableMask(), 0x27u);
    EXPECT_EQ(rig.editor.toolMode(), 0x07u);
}

TEST_F(GraphicEditorTest, CrowdFieldIsEditableThroughTheCounterBit) {
    Rig rig;
    // The object is built directly and not through one of the editor's create methods, so this
    // test looks at the editable rule alone. Declared after the rig, it is also destroyed before
    // the editor it was given.
    GO_CrowdLevelDetector crowd(&rig.editor);
    // Mode 0x20 holds the bit that the kind table gives to 38, and this is enough to make the
    // crowd object editable. Mode 0x01 must not be, so the rule is not satisfied by just any
    // active tool.
    rig.editor.setToolMode(0x20);
    EXPECT_TRUE(rig.editor.isEditable(&crowd));
    rig.editor.setToolMode(0x01);
    EXPECT_FALSE(rig.editor.isEditable(&crowd));
}

TEST_F(GraphicEditorTest, SelectionNoticesCarryKindAndIndex) {
    Rig rig(kMob);
    SelectionWindow window;
    ASSERT_TRUE(window.SubclassWindow(testsupport::createPlainWindow()));
    rig.editor.setSelectionWindow(&window);
    rig.editor.setToolMode(0x080);
    ASSERT_TRUE(rig.editor.createShipArea(objectKind::kRofoZone, true));
    ASSERT_TRUE(rig.editor.createShipArea(objectKind::kRofoZone, true));
    ASSERT_TRUE(rig.editor.createShipArea(objectKind::kRofoZone, true));
    auto* third = rig.editor.findObject(3, objectKind::kRofoZone);
    ASSERT_NE(third, nullptr);
    // The creations come before this point and may have sent notices of their own. With the list
    // emptied, the single notice counted below can only come from selectObject.
    window.notices.clear();
    ASSERT_TRUE(rig.editor.selectObject(objectKind::kRofoZone, 3));
    ASSERT_EQ(window.notices.size(), 1u);
    EXPECT_EQ(window.notices[0].first, 1u);
    // The low word is the position counted from 0, so the zone with id 3 gives 2. The high word,
    // 0x0011, stands for the kind.
    EXPECT_EQ(window.notices[0].second, 0x00110002);
    EXPECT_EQ(rig.editor.selectedId(0), 3);
    // Asking with kind 0 gives the id of the selected object whatever its kind. Asking for a kind
    // other than the selected one gives 0, which is not a valid id.
    EXPECT_EQ(rig.editor.selectedId(objectKind::kMask), 0);
    EXPECT_FALSE(rig.editor.selectObject(objectKind::kRofoZone, 9));
    // Id 0 means no object: the call clears the selection, reports success and still sends a
    // notice, with 0 as its second value. An id that does not exist, like 9 above, is a failure
    // instead.
    ASSERT_TRUE(rig.editor.selectObject(objectKind::kRofoZone, 0));
    EXPECT_EQ(window.notices.back().first, 1u);
    EXPECT_EQ(window.notices.back().second, 0);
    EXPECT_EQ(rig.editor.selected(), nullptr);
    // The editor has to forget the window before it is destroyed. UnsubclassWindow then hands the
    // plain handle back, so the CWnd object is no longer attached when that handle is destroyed.
    rig.editor.setSelectionWindow(nullptr);
    ::DestroyWindow(window.UnsubclassWindow());
}

TEST_F(GraphicEditorTest, ListsIdsOfAKindSortedWithinTheCapacity) {
    Rig rig;
    for (int i = 0; i < 3; ++i) ASSERT_NE(rig.editor.createField(), nullptr);
    // The array starts with nines so that written entries can be told from untouched ones. The
    // successful call below leaves 1, 2, 3, 0, which shows that the unused place is cleared as
    // well.
    int ids[4] = {9, 9, 9, 9};
    int capacity = 2;
    EXPECT_FALSE(rig.editor.listIdsOfKind(objectKind::kField, ids, capacity));
    // The capacity goes in as the room in the array and comes back as the number of ids, here 3.
    // It has to be set again before each call. With room for 2 and three fields the call fails
    // rather than giving a part of the list.
    capacity = 4;
    ASSERT_TRUE(rig.editor.listIdsOfKind(objectKind::kField, ids, capacity));
    EXPECT_EQ(capacity, 3);
    EXPECT_EQ((std::vector<int>(ids, ids + 4)), (std::vector<int>{1, 2, 3, 0}));
    // A gap in the indices is filled first.
    rig.editor.selectObject(objectKind::kField, 3);
    // 0x2E is the virtual key of Delete. It acts on the selected field only, so two of the three
    // remain for the bulk deletion that follows.
    rig.send(kKey, 0, 0, 0x2E);
    EXPECT_EQ(rig.editor.countOfKind(objectKind::kField), 2);
    rig.editor.deleteObjectsOfKind(objectKind::kField);
    EXPECT_EQ(rig.editor.objects(), nullptr);
}

TEST_F(GraphicEditorTest, DrawsNothingWithoutOwnerAndTheSelectionOnTop) {
    // A mask and a field overlapping: the field over the mask, unless the
    // mask is selected.
    auto picture = [](bool selectMask, bool withOwner) {
        // Each picture comes from a rig of its own, so the three differ only in the selection and
        // in whether there is an owner at the time of the redraw.
        Rig rig(kTaskClass, 176, 144);
        GO_SensitivePolygon* mask = rig.editor.addZoneObject(objectKind::kMask, true);
        const Gdiplus::Point square[4] = {rig.canvas.pixelsToNormalized(40, 40), rig.canvas.pixelsToNormalized(120, 40),
                                          rig.canvas.pixelsToNormalized(120, 110), rig.canvas.pixelsToNormalized(40, 110)};
        EXPECT_TRUE(mask->setStoredPoints(square, 4));
        GO_AreaDetector* field = rig.editor.createField();
        // The field is created after the mask, and the square around the mask was chosen so that
        // the two overlap in the middle of the picture.
        EXPECT_NE(field, nullptr);
        if (selectMask) rig.editor.selectOnly(mask);
        else rig.editor.clearSelection();
        // The owner is removed just for the redraw and given back afterwards, so the rig is taken
        // apart in the same state in all three cases.
        if (!withOwner) rig.editor.setOwner(nullptr);
        auto bitmap = std::make_unique<Gdiplus::Bitmap>(176, 144, Gdiplus::PixelFormat32bppARGB);
        // There is an image and no window, so the redraw goes into the bitmap only and the result
        // can be read back pixel by pixel.
        rig.canvas.attach(nullptr, bitmap.get(), nullptr);
        rig.canvas.invalidateAll();
        rig.canvas.redraw(true);
        rig.editor.setOwner(&rig.owner);
        // Taken off before the rig goes, whose last redraw would clear it.
        rig.canvas.attach(nullptr, nullptr, nullptr);
        return bitmap;
    };
    const auto none = picture(false, false);
    const auto fieldOnTop = picture(false, true);
    const auto maskOnTop = picture(true, true);
    testsupport::keepDrawing(*fieldOnTop, "graphic_editor", "field_on_top");
    testsupport::keepDrawing(*maskOnTop, "graphic_editor", "mask_on_top");
    // The centre of the field (88, 72) lies inside both.
    Gdiplus::Color blank;
    none->GetPixel(88, 72, &blank);
    Gdiplus::Color a;
    Gdiplus::Color b;
    fieldOnTop->GetPixel(88, 72, &a);
    maskOnTop->GetPixel(88, 72, &b);
    // Alpha 0 means that nothing at all was painted at this point. The colours of the two shapes
    // are not fixed here; it is enough that the top one changes with the selection.
    EXPECT_EQ(blank.GetAlpha(), 0);
    EXPECT_NE(a.GetValue(), b.GetValue());
    EXPECT_NE(a.GetValue(), blank.GetValue());
}

TEST_F(GraphicEditorTest, SmallMovesAreIgnoredAndLargerOnesDrag) {
    struct Case {
        int dx, dy;
        bool moved;
    };
    // The limit lies between 3 and 4 pixels. A move of 3 in both directions is still ignored, and
    // a move of 4 along one axis alone is enough, so the axes are not required to pass the limit
    // together.
    const Case cases[] = {{3, 3, false}, {-3, 2, false}, {4, 0, true}, {0, -4, true}};
    for (const Case& c : cases) {
        Rig rig;
        GO_AreaDetector* field = rig.editor.createField();
        ASSERT_NE(field, nullptr);
        const PointF centre = field->centroid();
        // The press lands on the centre of the field, inside its outline and away from its nodes,
        // so the drag moves the whole shape and the centroid shows it.
        rig.send(kDown, centre.X, centre.Y);
        rig.send(kMove, centre.X + c.dx, centre.Y + c.dy);
        EXPECT_EQ(rig.editor.state(), c.moved ? GraphicEditorBase::kDragging : GraphicEditorBase::kIdle) << c.dx;
        const PointF after = field->centroid();
        EXPECT_EQ(after.X != centre.X || after.Y != centre.Y, c.moved) << c.dx << "," << c.dy;
        rig.send(kUp, centre.X + c.dx, centre.Y + c.dy);
        // Only the button is checked after the release. The state is not idle at once:
        // EscapeDeletesOnlyAShapeBeingDrawn expects it still to be kDragging after the button came
        // up.
        EXPECT_FALSE(rig.editor.buttonDown());
    }
}

TEST_F(GraphicEditorTest, AFieldDrawnByPressesBecomesAStatement) {
    Rig rig;
    Listener listener;
    rig.editor.setHoverObject(&listener);
    rig.editor.setToolMode(0x01);
    // The tool mask also depends on the display flags, so it is checked before the drawing. If it
    // were 0 the failure would show here and not as a missing field further down.
    ASSERT_EQ(rig.editor.toolMode(), 0x01u);
    rig.drawPolygon({{100, 100}, {300, 100}, {300, 250}, {100, 250}});
    GO_DetectorBase* field = rig.only(objectKind::kField);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(rig.editor.state(), GraphicEditorBase::kIdle);
    // The double click leaves no extra node behind: four places were pressed and four nodes are
    // stored.
    EXPECT_EQ(field->storedCount(), 4);
    EXPECT_NE(rig.script().find("Field #1 := {"), std::string::npos) << rig.script();
    EXPECT_GT(listener.calls, 0);
    EXPECT_GT(rig.owner.changes, 0);
    // A null argument lets go of whichever listener is set. It has to happen before the test ends,
    // because the listener is declared after the rig and so dies first, leaving the editor with a
    // dangling pointer.
    rig.editor.clearHoverObject(nullptr);
    EXPECT_EQ(listener.releases, 1);
}

TEST_F(GraphicEditorTest, ClearingTheListenerLetsGoOnlyOfTheGivenOneOrAny) {
    struct Case {
        const char* what;
        bool clearOther;  // clear with another listener, else with the one given
        bool clearAny;    // clear with none
        bool kept;
    };
    const Case cases[] = {
        {"the stored one", false, false, false},
        {"none given", false, true, false},
        {"another one", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The listeners outlive the editor, which lets go of a kept one.
        Listener stored;
        Listener other;
        Rig rig;
        rig.editor.setHoverObject(&stored);
        // Clearing with none wins over clearing with another listener. A listener is told of its
        // release only if it was really dropped, so the stored one counts 0 when it is kept, and
        // the other one is never told anything.
        rig.editor.clearHoverObject(c.clearAny ? nullptr : c.clearOther ? &other : &stored);
        EXPECT_EQ(rig.editor.listener(), c.kept ? &stored : nullptr);
        EXPECT_EQ(stored.releases, c.kept ? 0 : 1);
        EXPECT_EQ(other.releases, 0);
        // A kept listener still hears of changes.
        ASSERT_NE(rig.editor.createField(), nullptr);
        // The creation is a change that a listener would hear of, so a count of 0 proves that the
        // listener is out of the editor and not just reported as missing.
        EXPECT_EQ(stored.calls > 0, c.kept);
    }
}

// A double click on a selected field deletes the node under it with Shift
// and inserts one on the edge without: either edit is told to the owner.
TEST_F(GraphicEditorTest, ANodeEditByDoubleClickIsToldToTheOwner) {
    struct Case {
        bool shift;
        PointF at;
        int nodes;
    };
    // The field is the 50 x 50 square (327, 263)-(377, 313).
    const Case cases[] = {{true, {327, 263}, 3}, {false, {352, 263}, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        Rig rig;
        GO_AreaDetector* field = rig.editor.createField();
        ASSERT_NE(field, nullptr);
        Listener listener;
        rig.editor.setHoverObject(&listener);
        // Creating the field has already told the owner, so the count is taken after it. Only
        // notices caused by the double click can make it grow.
        const int changes = rig.owner.changes;
        rig.send(kMove, c.at.X, c.at.Y);
        rig.click(c.at.X, c.at.Y);
        // 0x0004 is the Shift bit that Windows puts into wParam of mouse messages. The editor
        // takes Shift from the message here, so no key has to be held down.
        rig.send(kDouble, c.at.X, c.at.Y, c.shift ? 0x0004 : 0);
        rig.send(kUp, c.at.X, c.at.Y);
        EXPECT_EQ(field->storedCount(), c.nodes);
        EXPECT_GT(rig.owner.changes, changes);
        // This fails if the owner is told before the statement of the edited field is rewritten,
        // because the owner would then have stored the old outline.
        EXPECT_EQ(rig.owner.scriptWhenChanged, rig.script());
        EXPECT_GT(listener.calls, 0);
        rig.editor.clearHoverObject(nullptr);
    }
}

TEST_F(GraphicEditorTest, TheOwnerIsToldOfTheShapeTheDoubleClickFinished) {
    // The double click's first press adds a node at the last one, which the
    // double click takes away again: what the owner is last told of is the
    // shape without it.
    Rig rig;
    rig.editor.setToolMode(0x01);
    rig.drawPolygon({{100, 100}, {300, 100}, {300, 250}, {100, 250}});
    GO_DetectorBase* field = rig.only(objectKind::kField);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->storedCount(), 4);
    EXPECT_EQ(rig.owner.scriptWhenChanged, rig.script());
}

// A crossing outline loses its last node when its drawing ends, however it
// ends: the owner is told of the shape that stays, also when the pointer
// did not move after the last press.
TEST_F(GraphicEditorTest, TheOwnerIsToldOfTheShapeThatStaysWhenADrawingEnds) {
    enum class End { firstNode, doubleClick, rightClick };
    for (const End end : {End::firstNode, End::doubleClick, End::rightClick}) {
        SCOPED_TRACE(static_cast<int>(end));
        Rig rig;
        // With a listener set, only the end of the gesture tells the owner.
        Listener listener;
        rig.editor.setHoverObject(&listener);
        rig.editor.setToolMode(0x01);
        // The edge from (300, 100) to (100, 250) and the closing edge from (300, 250) to (100,
        // 100) cross at (200, 175). Without the last node a plain triangle is left, hence the
        // three nodes expected below.
        const PointF bowtie[] = {{100, 100}, {300, 100}, {100, 250}, {300, 250}};
        for (const PointF& p : bowtie) {
            rig.send(kMove, p.X, p.Y);
            rig.click(p.X, p.Y);
        }
        // The count is taken after the four presses, so the later comparison only sees notices
        // sent while the drawing is being ended.
        const int changes = rig.owner.changes;
        switch (end) {
        case End::firstNode:
            // (102, 102) is 2 pixels from the first node in each direction, near enough to count
            // as a press on it, which closes the outline.
            rig.send(kMove, 102, 102);
            rig.click(102, 102);
            break;
        case End::doubleClick:
            rig.send(kDouble, 300, 250);
            rig.send(kUp, 300, 250);
            break;
        case End::rightClick:
            rig.send(kRight, 300, 250);
            break;
        }
        auto* field = dynamic_cast<GO_Polygon*>(rig.only(objectKind::kField));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(rig.editor.state(), GraphicEditorBase::kIdle);
        EXPECT_EQ(field->storedCount(), 3);
        // The object and the script are checked apart from each other. Dropping the node in the
        // editor alone would leave four points in the statement, and the owner would store the
        // crossing outline.
        const ScriptGeometry* g = rig.owner.config->script.findGeometry(1, objectKind::kField);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->field.pointCount, 3) << rig.script();
        EXPECT_GT(rig.owner.changes, changes);
        EXPECT_EQ(rig.owner.scriptWhenChanged, rig.script());
        rig.editor.clearHoverObject(nullptr);
    }
}

// The one polygon of the single-area class over the middle of the picture.
void loadSingleArea(Rig& rig) {
    // parse returns 0 on success. A failed assertion only leaves this function, not the test that
    // called it, which is why the callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(rig.owner.config->script.parse("Resolution := { Min(-1, -1) Max(1, 1) };\n"
                                             "Field #1 := { Point(-0.5, -0.5) Point(0.5, -0.5) Point(0.5, 0.5) "
                                             "Point(-0.5, 0.5) };\n",
                                             false),
              0);
    // Parsing fills the script only; the objects of the editor are made from it by this call. The
    // script corners at -0.5 and 0.5 become 176 and 528 across, 144 and 432 down, on a 704 x 576
    // picture.
    rig.editor.rebuildTaskObjects(rig.owner.config->script, 0);
}

// The single-area class has one polygon, which a press on free space
// starts to draw again; a drawing that is cancelled or gives no usable shape
// leaves the polygon as it was, in the editor and in the script.
TEST_F(GraphicEditorTest, TheSingleAreaComesBackWhenItsRedrawingIsCancelledOrRejected) {
    enum class End { escape, doubleClick, rightClick };
    for (const End end : {End::escape, End::doubleClick, End::rightClick}) {
        SCOPED_TRACE(static_cast<int>(end));
        Rig rig(0x08000001u);
        ASSERT_NO_FATAL_FAILURE(loadSingleArea(rig));
        auto* area = dynamic_cast<GO_Polygon*>(rig.only(objectKind::kField));
        ASSERT_NE(area, nullptr);
        const std::string before = rig.script();
        rig.send(kMove, 20, 20);
        // (20, 20) lies outside the loaded polygon, whose upper left corner is at (176, 144). The
        // press therefore counts as one on free space and begins the new outline.
        rig.click(20, 20);
        ASSERT_EQ(rig.editor.state(), GraphicEditorBase::kDrawing);
        rig.send(kMove, 100, 20);
        switch (end) {
        case End::escape:
            rig.send(kKey, 0, 0, 0x1B);
            break;
        case End::doubleClick:
            // Two nodes only: no closed shape.
            rig.click(100, 20);
            rig.send(kDouble, 100, 20);
            rig.send(kUp, 100, 20);
            break;
        case End::rightClick:
            // Only the first node is fixed at this point and the second still follows the pointer,
            // so the outline ends with two nodes, too few to replace the polygon.
            rig.send(kRight, 100, 20);
            break;
        }
        EXPECT_EQ(rig.editor.state(), GraphicEditorBase::kIdle);
        // The very same object must come back, not a new one with the same corners, so pointers
        // held elsewhere to the single area stay valid through a cancelled redrawing.
        ASSERT_EQ(rig.only(objectKind::kField), area);
        const PointF corners[] = {{176, 144}, {528, 144}, {528, 432}, {176, 432}};
        ASSERT_EQ(area->storedCount(), 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(area->imagePoint(i).X, corners[i].X, 0.5) << i;
            EXPECT_NEAR(area->imagePoint(i).Y, corners[i].Y, 0.5) << i;
        }
        const ScriptGeometry* g = rig.owner.config->script.findGeometry(1, objectKind::kField);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->field.pointCount, 4) << rig.script();
        for (int i = 0; i < 4; ++i) {
            // The script must match the stored points exactly, while the pixel positions above are
            // allowed half a pixel, as they are computed from the stored points.
            EXPECT_EQ(g->field.x[i], area->storedPoint(i).X) << i;
            EXPECT_EQ(g->field.y[i], area->storedPoint(i).Y) << i;
        }
    }
}

// The outline of the given-up drawing is repainted away: the restore marks
// its place for the next repaint of a canvas with a window.
TEST_F(GraphicEditorTest, TheRestoredSingleAreaRepaintsWhereItsDrawingWas) {
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape);
        Rig rig(0x08000001u);
        ASSERT_NO_FATAL_FAILURE(loadSingleArea(rig));
        HWND window = testsupport::createPlainWindow();
        Gdiplus::Bitmap picture(704, 576, Gdiplus::PixelFormat32bppARGB);
        rig.canvas.attach(window, &picture, nullptr);
        rig.send(kMove, 20, 100);
        rig.click(20, 100);
        rig.send(kMove, 120, 100);
        ASSERT_EQ(rig.editor.state(), GraphicEditorBase::kDrawing);
        rig.canvas.redraw(true);  // the drawing as the operator saw it
        if (escape)
            rig.send(kKey, 0, 0, 0x1B);
        else
            rig.send(kRight, 120, 100);
        const Gdiplus::Rect& dirty = rig.canvas.dirty();
        // The given-up outline is the line from (20, 100) to (120, 100), and (60, 100) lies on it.
        // If that place were not marked, the old line would stay on the screen after the next
        // repaint.
        EXPECT_TRUE(dirty.Contains(60, 100)) << dirty.X << "," << dirty.Y << " " << dirty.Width << "x" << dirty.Height;
        // The window and the bitmap are locals that go before the rig does, so the canvas has to
        // let go of both first.
        rig.canvas.attach(nullptr, nullptr, nullptr);
        ::DestroyWindow(window);
    }
}

TEST_F(GraphicEditorTest, ShipAreaNodesSnapToTheEdges) {
    struct Case {
        float x, y;
        int sx, sy;
    };
    // 704 x 576: 40 px at the sides, 20 px at top and bottom.
    const Case cases[] = {{35, 300, 0, 300}, {674, 300, 704, 300}, {300, 15, 300, 0}, {300, 560, 300, 576},
                          {41, 300, 41, 300}};
    for (const Case& c : cases) {
        Rig rig(kMob);
        rig.editor.setToolMode(0x040);
        // The press fixes node 0 in the middle, away from the edges. Node 1 follows the pointer
        // from then on, so it is the one that shows the snapping, before any second press.
        rig.click(300, 300);
        ASSERT_EQ(rig.editor.state(), GraphicEditorBase::kDrawing);
        rig.send(kMove, c.x, c.y);
        auto* area = dynamic_cast<GO_Polygon*>(rig.only(objectKind::kShipArea));
        ASSERT_NE(area, nullptr);
        const PointF node = area->imagePoint(1);
        // Adding a half before the cast rounds to the nearest pixel, so a tiny error from the
        // conversion to stored units and back does not turn 704 into 703.
        EXPECT_EQ(static_cast<int>(node.X + 0.5f), c.sx) << c.x << "," << c.y;
        EXPECT_EQ(static_cast<int>(node.Y + 0.5f), c.sy) << c.x << "," << c.y;
    }
}

TEST_F(GraphicEditorTest, RouteIsDrawnByPressesAndEndedByItsLastNodeOrARightClick) {
    for (const bool byRightClick : {false, true}) {
        Rig rig;
        rig.editor.setToolMode(0x04);
        // The first press creates the route with one fixed node and a second one that follows the
        // pointer, so the route is already in the object list while it is being drawn.
        rig.click(100, 300);
        ASSERT_EQ(rig.editor.state(), GraphicEditorBase::kRouteDrawing);
        auto* route = dynamic_cast<GO_TrajectoryDetector*>(rig.only(objectKind::kRoute));
        ASSERT_NE(route, nullptr);
        // Escape is swallowed while the route is drawn.
        rig.send(kKey, 0, 0, 0x1B);
        EXPECT_EQ(rig.editor.state(), GraphicEditorBase::kRouteDrawing);
        const PointF nodes[] = {{300, 300}, {500, 200}};
        for (const PointF& p : nodes) {
            rig.send(kMove, p.X, p.Y);
            rig.click(p.X, p.Y);
        }
        rig.send(kMove, 600, 250);
        if (byRightClick) {
            rig.send(kRight, 600, 250);
        } else {
            // Back within 8 px of the last fixed node.
            rig.send(kMove, 505, 206);
            rig.click(505, 206);
        }
        EXPECT_EQ(rig.editor.state(), GraphicEditorBase::kIdle) << byRightClick;
        // Three nodes are fixed by presses, at 100, 300 and 500 across. A right click also fixes
        // the one under the pointer, which makes four. A press at (505, 206), about 7.8 pixels
        // from the last fixed node, ends the route and drops the moving one.
        EXPECT_EQ(route->storedCount(), byRightClick ? 4 : 3) << byRightClick;
        EXPECT_NE(rig.script().find("Route #1"), std::string::npos) << rig.script();
        const ScriptGeometry* g = rig.owner.config->script.findGeometry(1, objectKind::kRoute);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->route.pointCount, byRightClick ? 4 : 3) << rig.script();
    }
}

TEST_F(GraphicEditorTest, QuotasLimitCreation) {
    Rig rig(kMob);
    struct Case {
        int kind;
        int quota;
    };
    // Taken from an empty editor, so the numbers are the full quotas. The later parts of the test
    // create objects and compare against them.
    EditorQuotas q = rig.editor.remainingQuota();
    EXPECT_EQ(q.pasteAllowed, 1);
    EXPECT_EQ(q.fields, 32);
    EXPECT_EQ(q.lines, 16);
    EXPECT_EQ(q.routes, 8);
    EXPECT_EQ(q.crowdFields, 3);
    EXPECT_EQ(q.masks, 16);
    EXPECT_EQ(q.shipArea, 1);
    EXPECT_EQ(q.noRofoZones, 16);
    EXPECT_EQ(q.rofoZones, 7);
    EXPECT_EQ(q.calibrationLines, 3);
    EXPECT_EQ(Rig().editor.remainingQuota().shipArea, 0);
    // Zones of the set-up pages stop at their quotas.
    const Case zones[] = {{objectKind::kRofoZone, 7}, {objectKind::kNoRofoZone, 16}, {objectKind::kMask, 16}};
    // One creation beyond the quota has to fail. The kinds are filled one after another in the
    // same editor, so a zone of one kind must not use up the quota of another.
    for (const Case& c : zones) {
        for (int i = 0; i < c.quota; ++i) ASSERT_TRUE(rig.editor.createShipArea(c.kind, false)) << c.kind << " " << i;
        EXPECT_FALSE(rig.editor.createShipArea(c.kind, false)) << c.kind;
    }
    // Calibration lines have a quota of their own, apart from the lines.
    for (int i = 0; i < 3; ++i) ASSERT_NE(rig.editor.createDetector(objectKind::kLine), nullptr);
    for (int i = 0; i < 3; ++i) ASSERT_NE(rig.editor.createDetector(objectKind::kCalibrationLine), nullptr);
    EXPECT_EQ(rig.editor.createDetector(objectKind::kCalibrationLine), nullptr);
    // 16 lines less the 3 created gives 13. The three calibration lines have not been taken off
    // this number.
    EXPECT_EQ(rig.editor.remainingQuota().lines, 13);
}

TEST_F(GraphicEditorTest, FieldQuotaGraysTheMenuAndStopsPastes) {
    Rig rig;
    for (int i = 0; i < 32; ++i) ASSERT_NE(rig.editor.createField(), nullptr) << i;
    EXPECT_EQ(rig.editor.createField(), nullptr);
    rig.editor.setToolMode(0x01);
    rig.editor.selectObject(objectKind::kField, 1);
    // 0x03 and 0x16 are the control characters Windows sends for Ctrl+C and Ctrl+V. The copy is
    // allowed with a full quota; it is the paste that must leave the count at 32.
    rig.send(kChar, 0, 0, 0x03);
    rig.send(kChar, 0, 0, 0x16);
    EXPECT_EQ(rig.editor.countOfKind(objectKind::kField), 32);
    rig.editor.clearSelection();
    rig.editor.setToolMode(0x27);
    HWND window = testsupport::createPlainWindow();
    rig.canvas.attach(window, nullptr, nullptr);
    plat::win32::testing::MenuLog log;
    // Choosing id 0 closes the menu without a command, so the test only looks at the menu. The
    // responder has to be in place before the right press that opens it.
    plat::win32::testing::ScopedMenuResponder dismiss(plat::win32::testing::chooseById(0));
    rig.send(kRight, 5, 5);
    ASSERT_EQ(log.entries().size(), 1u);
    const std::string menu = plat::win32::testing::formatMenu(log.entries()[0].request.items);
    // The numbers are the command ids in decimal: 33026 is 0x8102 and 33034 is 0x810A. Both
    // entries stay in the menu but cannot be chosen while the field quota is used up.
    EXPECT_NE(menu.find("Paste #33026 grayed"), std::string::npos) << menu;
    EXPECT_NE(menu.find("Create Field #33034 grayed"), std::string::npos) << menu;
    rig.canvas.attach(nullptr, nullptr, nullptr);
    ::DestroyWindow(window);
}

TEST_F(GraphicEditorTest, DefaultPlacementsOfLinesAndZones) {
    Rig rig(kMob);
    GO_LineDetector* first = rig.editor.createDetector(objectKind::kCalibrationLine);
    ASSERT_NE(first, nullptr);
    // The first line runs level through the middle, from an eighth to seven eighths of the width:
    // 704 / 8 = 88 and 704 - 88 = 616, at half the height.
    EXPECT_EQ(first->imagePoint(0).X, 88);
    EXPECT_EQ(first->imagePoint(0).Y, 288);
    EXPECT_EQ(first->imagePoint(1).X, 616);
    EXPECT_EQ(first->imagePoint(1).Y, 288);
    GO_LineDetector* second = rig.editor.createDetector(objectKind::kCalibrationLine);
    ASSERT_NE(second, nullptr);
    // The second line stands upright, 4 pixels to the right of the middle (352 + 4), so that it
    // crosses the first one and does not cover it.
    EXPECT_EQ(second->imagePoint(0).X, 356);
    EXPECT_EQ(second->imagePoint(0).Y, 73);
    EXPECT_EQ(second->imagePoint(1).X, 356);
    EXPECT_EQ(second->imagePoint(1).Y, 511);
    // A new rig is used so that the zones start from an empty editor. The second zone is set 4
    // pixels right and 4 down from the first, which keeps both visible and separately clickable.
    Rig zones(kMob);
    ASSERT_TRUE(zones.editor.createShipArea(objectKind::kRofoZone, true));
    ASSERT_TRUE(zones.editor.createShipArea(objectKind::kRofoZone, true));
    const PointF a = zones.editor.findObject(1, objectKind::kRofoZone)->centroid();
    const PointF b = zones.editor.findObject(2, objectKind::kRofoZone)->centroid();
    EXPECT_NEAR(a.X, 352, 0.01);
    EXPECT_NEAR(a.Y, 288, 0.01);
    EXPECT_NEAR(b.X, 356, 0.01);
    EXPECT_NEAR(b.Y, 292, 0.01);
}

TEST_F(GraphicEditorTest, FreeSpotOnASmallPictureDoesNotDivideByZero) {
    Rig rig(kTaskClass, 60, 40);
    ASSERT_NE(rig.editor.createField(), nullptr);
    // On a picture this small there is no room to search for another place. The asked point comes
    // back unchanged, although a field has already been created.
    const Gdiplus::Point spot = rig.editor.findFreeSpot(Gdiplus::Point(30, 20));
    EXPECT_EQ(spot.X, 30);
    EXPECT_EQ(spot.Y, 20);
}

TEST_F(GraphicEditorTest, PastesLandFiveAndTenPixelsAway) {
    Rig rig;
    GO_AreaDetector* field = rig.editor.createField();
    ASSERT_NE(field, nullptr);
    const PointF origin = field->centroid();
    // createField leaves the new field selected, so the copy needs no selection step. The
    // selection is also what Ctrl+X and Delete act on.
    rig.send(kChar, 0, 0, 0x03);
    // The counter is reached without an editor object. A copy sets it to 1, and each paste moves
    // the new shape by 5 pixels times the counter, so the two pastes below land at 5 and 10.
    EXPECT_EQ(GraphicEditorBase::pasteCounter(), 1);
    std::vector<PointF> centres;
    for (int i = 0; i < 2; ++i) {
        rig.send(kChar, 0, 0, 0x16);
        // A paste selects the new object, which is how the test gets hold of it. Checking that it
        // is not the original guards against measuring the wrong shape.
        auto* pasted = dynamic_cast<GO_AreaDetector*>(rig.editor.selected());
        ASSERT_NE(pasted, nullptr);
        ASSERT_NE(pasted, field);
        centres.push_back(pasted->centroid());
    }
    EXPECT_NEAR(centres[0].X - origin.X, 5, 0.01);
    EXPECT_NEAR(centres[0].Y - origin.Y, 5, 0.01);
    EXPECT_NEAR(centres[1].X - origin.X, 10, 0.01);
    EXPECT_NEAR(centres[1].Y - origin.Y, 10, 0.01);
    EXPECT_NE(rig.script().find("Field #3"), std::string::npos) << rig.script();
    // After a cut the first paste lands where the cut object was.
    rig.editor.selectObject(objectKind::kField, 1);
    // 0x18 is Ctrl+X. Unlike a copy it sets the next paste at distance 0, since the place of the
    // object is now empty.
    rig.send(kChar, 0, 0, 0x18);
    EXPECT_EQ(rig.editor.countOfKind(objectKind::kField), 2);
    // The blank after the number belongs to the search text, so that a field with a longer number
    // starting with 1 would not be found in its place. After the paste the same search must
    // succeed, because the freed id 1 is given out again.
    EXPECT_EQ(rig.script().find("Field #1 "), std::string::npos) << rig.script();
    rig.send(kChar, 0, 0, 0x16);
    auto* back = dynamic_cast<GO_AreaDetector*>(rig.editor.selected());
    ASSERT_NE(back, nullptr);
    EXPECT_NEAR(back->centroid().X, origin.X, 0.01);
    EXPECT_NEAR(back->centroid().Y, origin.Y, 0.01);
    EXPECT_NE(rig.script().find("Field #1 "), std::string::npos) << rig.script();
}

TEST_F(GraphicEditorTest, PasteWithoutCalibrationQuotaDoesNothing) {
    Rig rig(kMob);
    rig.editor.setToolMode(0x200);
    for (int i = 0; i < 3; ++i) ASSERT_NE(rig.editor.createDetector(objectKind::kCalibrationLine), nullptr);
    // The line created last is still selected, so the copy succeeds. The paste is then refused by
    // the quota alone, and the owner must not hear of a change that did not happen.
    rig.send(kChar, 0, 0, 0x03);
    const int changes = rig.owner.changes;
    rig.send(kChar, 0, 0, 0x16);
    EXPECT_EQ(rig.editor.countOfKind(objectKind::kCalibrationLine), 3);
    EXPECT_EQ(rig.owner.changes, changes);
}

// A calibration line has no statement in the task script (the calibration
// page stores it): its copy is pasted while the quota lasts.
TEST_F(GraphicEditorTest, ACalibrationLineIsPastedWithinItsQuota) {
    Rig rig(kMob);
    rig.editor.setToolMode(0x200);
    GO_LineDetector* line = rig.editor.createDetector(objectKind::kCalibrationLine);
    ASSERT_NE(line, nullptr);
    const PointF start = line->imagePoint(0);
    rig.send(kChar, 0, 0, 0x03);
    const int changes = rig.owner.changes;
    rig.send(kChar, 0, 0, 0x16);
    ASSERT_EQ(rig.editor.countOfKind(objectKind::kCalibrationLine), 2);
    auto* pasted = dynamic_cast<GO_LineDetector*>(rig.editor.selected());
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted, line);
    EXPECT_EQ(pasted->kind, objectKind::kCalibrationLine);
    // The copy gets the next free id and does not keep that of the original, so each calibration
    // line can be told apart.
    EXPECT_EQ(pasted->scriptId(), 2);
    EXPECT_NEAR(pasted->imagePoint(0).X, start.X + 5, 0.01);
    EXPECT_NEAR(pasted->imagePoint(0).Y, start.Y + 5, 0.01);
    EXPECT_GT(rig.owner.changes, changes);
    // The owner is told of the new line even though the task script stays empty. A missing
    // statement must not be taken for a refused paste.
    EXPECT_EQ(rig.script(), "");
}

// A zone copied on its page and pasted in another tool mode still stops at
// its own quota: its page stores no more than that.
TEST_F(GraphicEditorTest, APasteInAnotherToolModeKeepsThePastedKindsQuota) {
    // The cases with one place left, 15 masks and 6 zones, still gain the copy. They show that the
    // others are stopped by the quota and not by the change of the tool mode.
    const struct {
        int kind, before, after;
    } cases[] = {{objectKind::kMask, 15, 16}, {objectKind::kMask, 16, 16}, {objectKind::kNoRofoZone, 16, 16},
                 {objectKind::kRofoZone, 7, 7}, {objectKind::kRofoZone, 6, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.before);
        Rig rig(kMob);
        for (int i = 0; i < c.before; ++i) ASSERT_TRUE(rig.editor.createShipArea(c.kind, false));
        // The copy is made in the mode of the kind itself, where the zone can be selected. Only
        // then does the mode change to fields, whose own quota is still untouched and must not
        // decide.
        rig.editor.setToolMode(kindBit::of(c.kind));
        ASSERT_TRUE(rig.editor.selectObject(c.kind, 1));
        rig.send(kChar, 0, 0, 0x03);
        rig.editor.clearSelection();
        rig.editor.setToolMode(kindBit::kField);
        rig.send(kChar, 0, 0, 0x16);
        EXPECT_EQ(rig.editor.countOfKind(c.kind), c.after);
    }
}

// A field made and copied (Ctrl+C), nothing selected, the field tool on.
GO_AreaDetector* copyAFieldAndTakeTheFieldTool(Rig& rig) {
    GO_AreaDetector* original = rig.editor.createField();
    if (original == nullptr) return nullptr;
    rig.send(kChar, 0, 0, 0x03);
    // With the selection cleared, the next press on free space begins a new shape and does not act
    // on the copied field. The copy in the clipboard is not affected by this.
    rig.editor.clearSelection();
    rig.editor.setToolMode(0x01);
    return original;
}

// Ctrl+V while a field is being drawn ends that drawing first: the field is
// finished and written as it stays, and the pointer no longer drags the
// pasted copy.
TEST_F(GraphicEditorTest, APasteWhileDrawingEndsTheDrawingFirst) {
    Rig rig;
    GO_AreaDetector* original = copyAFieldAndTakeTheFieldTool(rig);
    ASSERT_NE(original, nullptr);
    const PointF nodes[] = {{100, 100}, {200, 100}, {200, 200}};
    for (const PointF& p : nodes) {
        rig.send(kMove, p.X, p.Y);
        rig.click(p.X, p.Y);
    }
    // The pointer holds a fourth node at (150, 250) that no press has fixed. It counts as part of
    // the shape when the paste ends the drawing.
    rig.send(kMove, 150, 250);
    auto* drawn = dynamic_cast<GO_AreaDetector*>(rig.editor.selected());
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(rig.editor.state(), GraphicEditorBase::kDrawing);
    rig.send(kChar, 0, 0, 0x16);
    EXPECT_EQ(rig.editor.state(), GraphicEditorBase::kIdle);
    auto* pasted = dynamic_cast<GO_AreaDetector*>(rig.editor.selected());
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted, drawn);
    ASSERT_NE(pasted, original);
    const PointF at = pasted->centroid();
    EXPECT_NEAR(at.X - original->centroid().X, 5, 0.01);
    // If the editor still took the drawing or a drag as running, this move would pull the pasted
    // copy along. Its centre has to stay where it was.
    rig.send(kMove, 400, 400);
    EXPECT_NEAR(pasted->centroid().X, at.X, 0.01);
    EXPECT_NEAR(pasted->centroid().Y, at.Y, 0.01);
    // The drawn field keeps the corner the pointer was at, in the script too.
    ASSERT_EQ(drawn->storedCount(), 4);
    EXPECT_NEAR(drawn->imagePoint(3).X, 150, 0.5);
    EXPECT_NEAR(drawn->imagePoint(3).Y, 250, 0.5);
    const ScriptGeometry* g = rig.owner.config->script.findGeometry(drawn->scriptId(), objectKind::kField);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->field.pointCount, 4) << rig.script();
    // The script writes three decimals of -1..1.
    for (int i = 0; i < 4; ++i) {
        // The stored range 0 to 32768 covers -1 to 1, so one step of 0.001 in the script is 32768
        // / 2000, about 16.4 stored units. Hence a difference of up to 17 is accepted.
        EXPECT_NEAR(g->field.x[i], drawn->storedPoint(i).X, 17) << i;
        EXPECT_NEAR(g->field.y[i], drawn->storedPoint(i).Y, 17) << i;
    }
}

// A zone picked in its page's list while another is being drawn: the
// drawing ends, and the pointer neither moves the picked zone nor adds
// nodes to it.
TEST_F(GraphicEditorTest, SelectingAListedZoneWhileDrawingEndsTheDrawing) {
    Rig rig(kMob);
    rig.editor.setToolMode(0x010);
    ASSERT_TRUE(rig.editor.createShipArea(objectKind::kMask, false));
    auto* listed = dynamic_cast<GO_Polygon*>(rig.only(objectKind::kMask));
    ASSERT_NE(listed, nullptr);
    // The corners are remembered before the drawing starts, so a later move or an added node shows
    // as a difference in the whole list.
    const auto corners = imagePointsOf(*listed);
    rig.editor.clearSelection();
    for (const PointF& p : {PointF(100, 100), PointF(200, 100)}) {
        rig.send(kMove, p.X, p.Y);
        rig.click(p.X, p.Y);
    }
    rig.send(kMove, 200, 200);
    ASSERT_EQ(rig.editor.state(), GraphicEditorBase::kDrawing);
    auto* drawn = dynamic_cast<GO_Polygon*>(rig.editor.selected());
    ASSERT_NE(drawn, nullptr);
    ASSERT_NE(drawn, listed);
    const int drawnNodes = drawn->storedCount();
    // The selection arrives from outside the gesture, as a page's list would send it, while a node
    // still hangs on the pointer. The drawing must be ended before the selection changes over to
    // the listed zone.
    ASSERT_TRUE(rig.editor.selectObject(objectKind::kMask, dynamic_cast<GO_DetectorBase*>(listed)->scriptId()));
    EXPECT_EQ(rig.editor.state(), GraphicEditorBase::kIdle);
    EXPECT_EQ(rig.editor.selected(), listed);
    rig.send(kMove, 150, 250);
    // A press and release follow the move, because a drawing that was not really ended would add a
    // node to the selected zone at this point.
    rig.click(150, 250);
    EXPECT_EQ(imagePointsOf(*listed), corners);
    EXPECT_EQ(drawn->storedCount(), drawnNodes);
}

// A press on free space whose new shape the owner refuses creates nothing,
// whatever the kind.
TEST_F(GraphicEditorTest, APressWhoseShapeIsRefusedCreatesNothing) {
    class Refusing : public Owner {
    public:
        // Only the question with the value 0, asked for a new geometry, is refused. Everything
        // else stays allowed, so the refusal is what stops the creation.
        bool allows(int what) override { return what != 0; }
    };
    struct Case {
        std::uint32_t mode;
        int kind;
    };
    for (const Case& c : {Case{0x001, objectKind::kField}, Case{0x002, objectKind::kLine},
                          Case{0x004, objectKind::kRoute}}) {
        SCOPED_TRACE(c.kind);
        Rig rig;
        Refusing owner;
        // This owner has a configuration of its own, which the rig did not fill in. It needs the
        // same class and size as the rig's for the press to be handled in the same way.
        owner.config->version = kTaskClass;
        owner.config->format.width = 704;
        owner.config->format.height = 576;
        rig.editor.setOwner(&owner);
        rig.editor.setToolMode(c.mode);
        rig.click(300, 300);
        // A shape that had been created after all would follow the pointer now. The move makes
        // sure that no half-made object or drawing state is left behind by the refused press.
        rig.send(kMove, 400, 300);
        EXPECT_EQ(rig.editor.countOfKind(c.kind), 0);
        EXPECT_EQ(rig.editor.state(), GraphicEditorBase::kIdle);
        EXPECT_EQ(rig.editor.selected(), nullptr);
        EXPECT_EQ(std::string(owner.config->script.text()), "");
        // The refusing owner is declared after the rig and dies before it, so the rig's own owner
        // has to be put back first.
        rig.editor.setOwner(&rig.owner);
        rig.editor.deleteObjectsOfKind(c.kind);
    }
}

// Escape deletes the shape being drawn; after or during a drag of a field
// it only ends the gesture: the field stays, in the script too.
TEST_F(GraphicEditorTest, EscapeDeletesOnlyAShapeBeingDrawn) {
    enum class When { whileDrawing, afterDrag, duringDrag };
    for (const When when : {When::whileDrawing, When::afterDrag, When::duringDrag}) {
        SCOPED_TRACE(static_cast<int>(when));
        Rig rig;
        GO_AreaDetector* field = nullptr;
        if (when == When::whileDrawing) {
            rig.editor.setToolMode(0x01);
            rig.click(100, 100);
            rig.send(kMove, 200, 100);
            ASSERT_EQ(rig.editor.state(), GraphicEditorBase::kDrawing);
        } else {
            field = rig.editor.createField();
            ASSERT_NE(field, nullptr);
            const PointF c = field->centroid();
            rig.send(kMove, c.X, c.Y);
            rig.send(kDown, c.X, c.Y);
            // 20 pixels are well over the 4 needed to start a drag, so the gesture has really
            // moved the field when Escape arrives.
            rig.send(kMove, c.X + 20, c.Y);
            if (when == When::afterDrag) rig.send(kUp, c.X + 20, c.Y);
            // The state is the same in both cases, with the button up or down. Escape therefore
            // cannot go by the state alone being busy: a drag keeps the field, and only kDrawing
            // deletes it.
            ASSERT_EQ(rig.editor.state(), GraphicEditorBase::kDragging);
        }
        rig.send(kKey, 0, 0, 0x1B);
        EXPECT_EQ(rig.editor.state(), GraphicEditorBase::kIdle);
        EXPECT_EQ(rig.editor.countOfKind(objectKind::kField), when == When::whileDrawing ? 0 : 1);
        EXPECT_EQ(rig.owner.config->script.findGeometry(1, objectKind::kField) != nullptr,
                  when != When::whileDrawing);
        // In the last case the button is still down when Escape ends the gesture. This sends the
        // release that would follow in real use.
        rig.send(kUp, 0, 0);
    }
}

// Ctrl+V before the new shape has a usable outline: the shape goes, and the
// paste still pastes what was copied.
TEST_F(GraphicEditorTest, APasteJustAfterADrawingStartedPastesTheCopy) {
    Rig rig;
    GO_AreaDetector* original = copyAFieldAndTakeTheFieldTool(rig);
    ASSERT_NE(original, nullptr);
    rig.click(100, 100);
    rig.send(kMove, 120, 100);
    ASSERT_EQ(rig.editor.state(), GraphicEditorBase::kDrawing);
    // Two fields here are the original and the one just begun; two fields after the paste are the
    // original and the copy. The count alone would not show the change, so the nodes and the place
    // of the selected one are checked too.
    ASSERT_EQ(rig.editor.countOfKind(objectKind::kField), 2);
    rig.send(kChar, 0, 0, 0x16);
    EXPECT_EQ(rig.editor.state(), GraphicEditorBase::kIdle);
    ASSERT_EQ(rig.editor.countOfKind(objectKind::kField), 2);
    auto* pasted = dynamic_cast<GO_AreaDetector*>(rig.editor.selected());
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted, original);
    // The given-up shape had two nodes at most, so four nodes prove that the paste used the copied
    // field. The clipboard is checked for the same reason, as ending the drawing must not replace
    // its content.
    EXPECT_EQ(pasted->storedCount(), 4);
    EXPECT_NEAR(pasted->centroid().X - original->centroid().X, 5, 0.01);
    EXPECT_EQ(dynamic_cast<GO_AreaDetector*>(rig.editor.clipboard())->storedCount(), 4);
}

TEST_F(GraphicEditorTest, RefusedPasteDropsTheCopy) {
    // The owner refuses every further geometry after the first.
    class Refusing : public Owner {
    public:
        // The first field is allowed so that there is something to copy. Setting the flag
        // afterwards turns away each later geometry.
        bool allows(int what) override { return what != 0 || !refuse; }
        bool refuse = false;
    };
    Rig rig;
    Refusing owner;
    owner.config->version = kTaskClass;
    owner.config->format.width = 704;
    owner.config->format.height = 576;
    rig.editor.setOwner(&owner);
    ASSERT_NE(rig.editor.createField(), nullptr);
    rig.send(kChar, 0, 0, 0x03);
    owner.refuse = true;
    rig.send(kChar, 0, 0, 0x16);
    // The copy made for the paste must be gone again after the refusal. One field in the list
    // means that it did not stay behind without a statement in the script.
    EXPECT_EQ(rig.editor.countOfKind(objectKind::kField), 1);
    EXPECT_EQ(rig.editor.createField(), nullptr);
    rig.editor.setOwner(&rig.owner);
    rig.editor.deleteObjectsOfKind(objectKind::kField);
}

// A geometry the script model refuses leaves the script as it was, also the
// Resolution statement a task-class script gets before its first geometry.
TEST_F(GraphicEditorTest, ARefusedGeometryLeavesTheScriptAsItWas) {
    for (const bool calibrationPress : {true, false}) {
        SCOPED_TRACE(calibrationPress);
        Rig rig(kMob);
        ASSERT_FALSE(rig.owner.config->script.hasResolution());
        const std::string before = rig.script();
        if (calibrationPress) {
            // A calibration line has no statement in the task script.
            rig.editor.setToolMode(0x200);
            // The press begins a line that the script model takes no statement for. The object is
            // created all the same, but the Resolution statement prepared for a first geometry
            // must not remain.
            rig.click(300, 300);
            ASSERT_EQ(rig.editor.countOfKind(objectKind::kCalibrationLine), 1);
        } else {
            ScriptGeometry record;
            record.type = objectKind::kField;
            record.field.pointCount = 3;
            // The record is left with id 0, which is not a valid id, so the model turns it down
            // even though its three points would do for a field.
            EXPECT_FALSE(rig.editor.addTask(record));  // id 0
        }
        EXPECT_EQ(rig.script(), before);
        EXPECT_FALSE(rig.owner.config->script.hasResolution());
        // The copy may give a null text when it is empty, and a std::string must not be built from
        // null, so null is treated as an empty text here.
        EXPECT_EQ(rig.editor.scriptCopy().text() == nullptr ? std::string() : rig.editor.scriptCopy().text(), before);
    }
}

TEST_F(GraphicEditorTest, DeletingAFieldUsedByTasksAsks) {
    const char* script =
        "Resolution := { Min(-1, -1) Max(1, 1) };\n"
        "Field #1 := { Point(-0.5, -0.5) Point(0.5, -0.5) Point(0.5, 0.5) };\n"
        "//@Task T:1 V:0 I:1 \"Gate\" {\nEvent #1 := EnteredField #1;\n//@}\n"
        "//@Task T:1 V:0 I:3 \"Yard\" {\nEvent #2 := EnteredField #1;\n//@}\n";
    struct Case {
        int answer;
        bool fieldLeft;
        bool tasksLeft;
    };
    // Yes deletes the field and both tasks, and No keeps all of them. The value 0 stands for a
    // question that was dismissed while open: the box still returns Yes, but the flag was reset,
    // and nothing may be deleted.
    const Case cases[] = {{IDYES, false, false}, {IDNO, true, true}, {0, true, true}};
    for (const Case& c : cases) {
        Rig rig;
        HWND window = testsupport::createPlainWindow();
        rig.owner.window = window;
        ASSERT_EQ(rig.owner.config->script.parse(script, false), 0) << rig.owner.config->script.text();
        rig.editor.rebuildTaskObjects(rig.owner.config->script, 0);
        ASSERT_NE(rig.only(objectKind::kField), nullptr);
        ASSERT_TRUE(rig.editor.selectObject(objectKind::kField, 1));
        Listener listener;
        rig.editor.setHoverObject(&listener);
        plat::win32::testing::MessageBoxLog log;
        plat::win32::testing::ScopedMessageBoxResponder answer([&](const plat::win32::MessageBoxRequest&) {
            // The reset happens while the question is open, before its answer reaches the editor.
            // The editor therefore has to look at the flag after the box returns and not rely on
            // the answer alone.
            if (c.answer == 0) resetMessageBoxFlag();
            return c.answer == 0 ? IDYES : c.answer;
        });
        // 0x8100 is the delete command of the menu. It goes through the same question as long as
        // tasks refer to the selected field.
        rig.send(kCommand, 0, 0, 0x8100);
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(log.entries()[0].request.text,
                  u"The selected item is used by the following tasks:\n\"Gate\"\n\"Yard\"\n\n\nDo you want to delete "
                  u"these tasks?");
        EXPECT_EQ(log.entries()[0].request.caption, u"Note");
        EXPECT_EQ(log.entries()[0].request.type, static_cast<UINT>(MB_YESNO));
        EXPECT_EQ(rig.only(objectKind::kField) != nullptr, c.fieldLeft) << c.answer;
        EXPECT_EQ(rig.script().find("Gate") != std::string::npos, c.tasksLeft) << rig.script();
        EXPECT_EQ(rig.editor.selected() != nullptr, c.fieldLeft) << c.answer;
        // The listener is told after No as well as after Yes. Only the dismissed question passes
        // in silence.
        EXPECT_EQ(listener.calls > 0, c.answer != 0) << c.answer;
        rig.editor.clearHoverObject(nullptr);
        ::DestroyWindow(window);
    }
}

TEST_F(GraphicEditorTest, CrowdModeKeepsCtrlXFromDeleting) {
    Rig rig;
    GO_AreaDetector* field = rig.editor.createField();
    ASSERT_NE(field, nullptr);
    Listener listener;
    rig.editor.setHoverObject(&listener);
    rig.editor.setToolMode(0x008);
    // The mode is changed first and the field selected afterwards, so the selection is certain to
    // exist when the key arrives. The field stays because of the mode, not because nothing was
    // selected.
    rig.editor.selectOnly(field);
    rig.send(kChar, 0, 0, 0x18);
    EXPECT_EQ(rig.editor.countOfKind(objectKind::kField), 1);
    // The listener was set after the field was created, so the exact counts hold: one notice for
    // Ctrl+X and a second for Escape, though neither changes an object.
    EXPECT_EQ(listener.calls, 1);
    rig.send(kKey, 0, 0, 0x1B);
    EXPECT_EQ(listener.calls, 2);
    rig.editor.clearHoverObject(&listener);
}

TEST_F(GraphicEditorTest, ScriptChangesRebuildTheObjects) {
    Rig rig;
    GO_AreaDetector* field = rig.editor.createField();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(rig.editor.createDetector(objectKind::kLine), nullptr);
    // A node drag rewrites only the field's statement.
    const std::string before = rig.script();
    rig.editor.selectOnly(field);
    const PointF corner = field->imagePoint(0);
    // The pointer is put on the first node before the press, so the press takes hold of that node
    // and not of the whole field.
    rig.send(kMove, corner.X, corner.Y);
    rig.send(kDown, corner.X, corner.Y);
    rig.send(kMove, corner.X - 20, corner.Y - 20);
    rig.send(kUp, corner.X - 20, corner.Y - 20);
    const std::string after = rig.script();
    EXPECT_NE(after, before);
    // Cuts out one statement, from its beginning to the end of its line. A statement that is
    // missing gives an empty text, so two missing ones would compare as equal.
    const auto lineOf = [](const std::string& s, const char* start) {
        const auto at = s.find(start);
        return at == std::string::npos ? std::string() : s.substr(at, s.find('\n', at) - at);
    };
    EXPECT_EQ(lineOf(after, "Line #1"), lineOf(before, "Line #1"));
    EXPECT_NE(lineOf(after, "Field #1"), lineOf(before, "Field #1"));
    // A compiled text that drops the field and moves the line.
    ScriptContent edited(rig.owner.config->script);
    ASSERT_EQ(edited.parse("Resolution := { Min(-1, -1) Max(1, 1) };\n"
                           "Line #1 := { Point(-0.5, 0.0) Point(0.5, 0.0) };\n",
                           false),
              0);
    GraphicObject* line = rig.editor.findObject(1, objectKind::kLine);
    rig.editor.rebuildTaskObjects(edited, 0);
    EXPECT_EQ(rig.editor.findObject(1, objectKind::kField), nullptr);
    // The line is matched by kind and id and keeps its object; only its points are replaced.
    // Pointers to it stay valid through a rebuild, while the field missing from the new text is
    // deleted.
    EXPECT_EQ(rig.editor.findObject(1, objectKind::kLine), line);
    auto* moved = dynamic_cast<GO_Polygon*>(line);
    // The script's -0.5 across and 0.0 down give 0.25 x 704 = 176 and 0.5 x 576 = 288 pixels.
    EXPECT_NEAR(moved->imagePoint(0).X, 176, 1);
    EXPECT_NEAR(moved->imagePoint(0).Y, 288, 1);
    // A new editor reports true here, as the first test shows. After a rebuild it must be false,
    // the sign that the update is over.
    EXPECT_FALSE(rig.editor.updating());
}

// A flag clause added in the task script to a shape that exists is taken
// over by its object, so that moving the shape afterwards keeps it.
TEST_F(GraphicEditorTest, AFlagAddedInTheScriptStaysThroughTheNextMove) {
    struct Case {
        const char* before;
        const char* after;
        const char* clause;
        int kind;
    };
    const Case cases[] = {
        {"Line #1 := { Point(-0.5, 0.0) Point(0.5, 0.0) DebounceTime(0.10) Direction(1) };",
         "Line #1 := { Point(-0.5, 0.0) Point(0.5, 0.0) DebounceTime(0.10) Direction(1) TriggerPoint(FootPoint) };",
         "TriggerPoint(FootPoint)", objectKind::kLine},
        {"Field #1 := { Point(-0.5, -0.5) Point(0.5, -0.5) Point(0.5, 0.5) DebounceTime(0.50) };",
         "Field #1 := { Point(-0.5, -0.5) Point(0.5, -0.5) Point(0.5, 0.5) DebounceTime(0.50) ObjectSet(FootPoint) };",
         "ObjectSet(FootPoint)", objectKind::kField},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Rig rig;
        const std::string resolution = "Resolution := { Min(-1, -1) Max(1, 1) };\n";
        ASSERT_EQ(rig.owner.config->script.parse((resolution + c.before + "\n").c_str(), false), 0);
        rig.editor.rebuildTaskObjects(rig.owner.config->script, 0);
        auto* shape = dynamic_cast<GO_Polygon*>(rig.only(c.kind));
        ASSERT_NE(shape, nullptr);
        // What the task-script editor does after a compile.
        ScriptContent edited(rig.owner.config->script);
        ASSERT_EQ(edited.parse((resolution + c.after + "\n").c_str(), false), 0);
        // The objects are rebuilt from the edited copy before that copy becomes the owner's
        // script. The object has to take over the new clause at this step, since the next move
        // writes the statement from the object.
        rig.editor.rebuildTaskObjects(edited, 0);
        rig.owner.config->script = edited;
        ASSERT_NE(rig.script().find(c.clause), std::string::npos);
        const std::string unmoved = rig.script();
        rig.editor.selectOnly(shape);
        const PointF p = shape->centroid();
        rig.send(kMove, p.X, p.Y);
        rig.send(kDown, p.X, p.Y);
        rig.send(kMove, p.X + 20, p.Y + 20);
        rig.send(kUp, p.X + 20, p.Y + 20);
        // Shows that the move really rewrote the statement. Without this check, a drag that did
        // nothing would leave the clause in place and let the test pass.
        EXPECT_NE(rig.script(), unmoved);
        EXPECT_NE(rig.script().find(c.clause), std::string::npos) << rig.script();
    }
}

// Counter 1 labelled "In:" at (100, 50). The record's TopLeft is in image
// pixels, as the script model and the box's own drag write it.
ScriptGeometry counterAt100And50() {
    ScriptGeometry r;
    r.type = objectKind::kCounterDisplay;
    r.id = 1;
    r.counter.topLeftX = 100;
    r.counter.topLeftY = 50;
    // Three characters are copied without a closing null; the rest of the text stays as the new
    // record holds it. The longer label used later overwrites all three.
    std::memcpy(r.counter.text, "In:", 3);
    return r;
}

TEST_F(GraphicEditorTest, CounterBoxIsSizedFromTheLabelAndAThirtiethOfTheWidth) {
    Rig rig;
    ScriptGeometry r = counterAt100And50();
    GO_CounterDisplay* counter = rig.editor.addCounterObject(r);
    ASSERT_NE(counter, nullptr);
    ASSERT_GE(counter->storedCount(), 1);
    EXPECT_NEAR(counter->imagePoint(0).X, 100, 0.5);
    EXPECT_NEAR(counter->imagePoint(0).Y, 50, 0.5);
    r.counter.topLeftX = 176;
    r.counter.topLeftY = 144;
    std::memcpy(r.counter.text, "Count:", 6);
    // The record is matched to the existing box by its id. Position and label change in the same
    // call, so the size has to be computed from the new label.
    rig.editor.updateCounterObject(r);
    // u = 704 / 30 = 23: width (2 x 6 + 8) x 23 / 3 = 153, height 25.
    ASSERT_EQ(counter->storedCount(), 4);
    EXPECT_NEAR(counter->imagePoint(0).X, 176, 0.5);
    EXPECT_NEAR(counter->imagePoint(0).Y, 144, 0.5);
    // Both divisions drop the fraction: 704 / 30 gives 23, and 20 x 23 / 3 gives 153. Computed
    // with fractions the width would be about 156, outside the half pixel allowed.
    EXPECT_NEAR(counter->imagePoint(2).X, 176 + 153, 0.5);
    EXPECT_NEAR(counter->imagePoint(2).Y, 144 + 25, 0.5);
}

TEST_F(GraphicEditorTest, ACounterMovedByTheScriptStaysThereWhenThePictureChangesSize) {
    Rig rig;
    ScriptGeometry r = counterAt100And50();
    GO_CounterDisplay* counter = rig.editor.addCounterObject(r);
    ASSERT_NE(counter, nullptr);
    r.counter.topLeftX = 300;
    r.counter.topLeftY = 200;
    rig.editor.updateCounterObject(r);
    EXPECT_EQ(counter->x(), 300);
    EXPECT_EQ(counter->y(), 200);
    // A new picture size lays the box out again at its position.
    rig.canvas.setOutputSize(640, 480);
    // The draw call is what notices the new picture size and lays out the box again; the arguments
    // are not needed for that. The position is in pixels and is not scaled: scaling 300 from 704
    // to 640 would give about 273.
    counter->draw(nullptr, nullptr, nullptr);
    ASSERT_EQ(counter->imageCount(), 4);
    EXPECT_NEAR(counter->imagePoint(0).X, 300, 0.5);
    EXPECT_NEAR(counter->imagePoint(0).Y, 200, 0.5);
}

TEST_F(GraphicEditorTest, AnUpdatedRouteTakesTheRecordsPtzPosition) {
    Rig rig;
    ScriptGeometry r;
    r.type = objectKind::kRoute;
    r.id = 1;
    r.route.pointCount = 2;
    r.route.x[0] = 4000;
    r.route.y[0] = 4000;
    r.route.x[1] = 20000;
    r.route.y[1] = 20000;
    GO_TrajectoryDetector* route = rig.editor.addRouteObject(r);
    ASSERT_NE(route, nullptr);
    // A record whose position is left empty gives the route no reference. The update below adds
    // one, so the test also covers the change from none to some.
    EXPECT_FALSE(route->hasPtzReference());
    r.route.routePtz.panCode = 9000;
    r.route.routePtz.tilt = 4500;
    r.route.routePtz.zoom = 100;
    rig.editor.updateRouteObject(r);
    ASSERT_TRUE(route->hasPtzReference());
    // The script counts the pan the other way round, with 36000 as the full turn: 36000 - 9000 =
    // 27000. Tilt and zoom are taken as they are.
    EXPECT_EQ(route->storedPtz().pan, 27000);
    EXPECT_EQ(route->storedPtz().tilt, 4500);
    EXPECT_EQ(route->storedPtz().zoom, 100);
}

TEST_F(GraphicEditorTest, FieldsAndRoutesChangedInTheScriptReplaceTheirPtzPosition) {
    const std::int32_t xs[4] = {8000, 16000, 16000, 8000};
    const std::int32_t ys[4] = {8000, 8000, 16000, 16000};
    struct Case {
        std::uint16_t kind;
        int nodes;
    };
    for (const Case& c : {Case{objectKind::kField, 4}, Case{objectKind::kRoute, 2}}) {
        SCOPED_TRACE(c.kind);
        Rig rig;
        ptzPosition camera;
        camera.pan = 500;
        camera.zoom = 200;
        // The camera position is given to the editor before the object is added, so that a wrong
        // use of the current position instead of the one in the record would show as 500 instead
        // of 0.
        rig.editor.setPtzPosition(camera);
        ScriptGeometry r;
        r.type = c.kind;
        r.id = 1;
        ScriptPtz* ptz = nullptr;
        std::int32_t* x = nullptr;
        std::int32_t* y = nullptr;
        if (c.kind == objectKind::kField) {
            r.field.pointCount = 4;
            ptz = &r.field.ptz;
            x = r.field.x;
            y = r.field.y;
        } else {
            // x, y and ptz point into the record itself, so the steps below can be written once
            // for both kinds and still change what the update call is given. The route uses the
            // first two of the four nodes.
            r.route.pointCount = 2;
            r.route.distance[0] = r.route.distance[1] = 964;
            ptz = &r.route.routePtz;
            x = r.route.x;
            y = r.route.y;
        }
        std::copy(xs, xs + c.nodes, x);
        std::copy(ys, ys + c.nodes, y);
        *ptz = ScriptPtz{36000, 0, 100};  // drawn at pan 0
        GO_DetectorBase* o = c.kind == objectKind::kField ? static_cast<GO_DetectorBase*>(rig.editor.addFieldObject(r))
                                                          : rig.editor.addRouteObject(r);
        ASSERT_NE(o, nullptr);
        o->draw(nullptr, nullptr, &camera);
        EXPECT_EQ(o->storedPtz().pan, 0);
        // The script moves the shape and says it was drawn at the camera's
        // position: the nodes are shown as given.
        x[0] = 4000;
        *ptz = ScriptPtz{36000 - 500, 0, 200};
        if (c.kind == objectKind::kField) {
            rig.editor.updateFieldObject(r);
        } else {
            rig.editor.updateRouteObject(r);
        }
        // The code 36000 - 500 turns back into a pan of 500. Field and route must replace the
        // position they were created with, or the new nodes would be shown shifted as if drawn at
        // pan 0.
        EXPECT_EQ(o->storedPtz().pan, 500);
        EXPECT_EQ(o->storedPtz().zoom, 200);
        o->draw(nullptr, nullptr, &camera);
        const PointF shown = rig.canvas.normalizedToPixels(Gdiplus::Point(4000, 8000));
        // The camera stands where the shape is said to have been drawn, so there is no shift, and
        // the first node must appear just where its stored point falls on the canvas.
        EXPECT_NEAR(o->imagePoint(0).X, shown.X, 0.5);
        EXPECT_NEAR(o->imagePoint(0).Y, shown.Y, 0.5);
        // Without a position in the record the current one is taken.
        ptzPosition turned = camera;
        turned.pan = 700;
        // The editor's current position is moved to a pan of 700, a value that occurs nowhere in
        // the record, so it can only come from the editor when the record has all zeros.
        rig.editor.setPtzPosition(turned);
        *ptz = ScriptPtz{0, 0, 0};
        if (c.kind == objectKind::kField) {
            rig.editor.updateFieldObject(r);
        } else {
            rig.editor.updateRouteObject(r);
        }
        EXPECT_EQ(o->storedPtz().pan, 700);
    }
}

TEST_F(GraphicEditorTest, AlarmsHighlightAndCountDownWithTheTicks) {
    Rig rig;
    GO_AreaDetector* field = rig.editor.createField();
    ASSERT_NE(field, nullptr);
    rig.editor.markAlarmedById(1, 1000);
    // 1000 + 180000 gives the end time, with a countdown of 2. The second alarm below gives 5000 +
    // 270000 with a countdown of 3, which is 90000 for each step in both cases.
    EXPECT_EQ(field->alarmEnd, 181000u);
    EXPECT_EQ(field->alarmCountdown, 2);
    // Six ticks take the countdown down by one, here from 2 to 1. The 18 ticks at the end of the
    // test are three such steps and bring 3 down to 0.
    for (int i = 0; i < 6; ++i) rig.send(GraphicEditorBase::kFrameTick, 0, 0);
    EXPECT_EQ(field->alarmCountdown, 1);
    // The second way of marking goes by the tasks that use the object, so the field needs a bit in
    // common with the mask passed in. The alarm value is reset so that the 1 found later must come
    // from this call.
    field->taskMask = 0x4;
    field->alarm = 0;
    rig.editor.markAlarmedObjects(0x4, 5000);
    EXPECT_EQ(field->alarm, 1);
    EXPECT_EQ(field->alarmEnd, 275000u);
    EXPECT_EQ(field->alarmCountdown, 3);
    for (int i = 0; i < 18; ++i) rig.send(GraphicEditorBase::kFrameTick, 0, 0);
    EXPECT_EQ(field->alarmCountdown, 0);
}

TEST_F(GraphicEditorTest, ZoneActivityParse) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint8_t count;
        std::uint8_t value;
    };
    // The high half of an entry's first byte is its type, the low half the number of value bytes
    // after it. In the second row 0x22 skips two bytes, and 0x11 is then type 1 with one value, 0.
    // Without value bytes the result is 1.
    const Case cases[] = {
        {{0x10}, 1, 1},                    // type 1 without value bytes
        {{0x22, 9, 9, 0x11, 0}, 2, 0},     // type 1 with the value 0
        {{0x21, 5, 0x12, 3, 7}, 2, 7},     // its last value byte
        {{0x21, 5}, 1, 0},                 // none of type 1 within the count
        {{0x10}, 0, 0},
    };
    for (const Case& c : cases) {
        // The parser works on a block of 64 bytes, so each case is copied into a zeroed one. The
        // count, not the zeros, has to stop it after the last entry.
        std::uint8_t items[64] = {};
        std::copy(c.bytes.begin(), c.bytes.end(), items);
        EXPECT_EQ(zoneActivity(c.count, items), c.value);
    }
    // Entries that reach past the 64 bytes.
    std::uint8_t items[64] = {};
    // 0x2F is type 2 with 15 value bytes, 16 bytes in all, so four entries fill the 64 bytes
    // exactly. A fifth would begin past the end, and the result is then 255 instead of a value.
    for (int i = 0; i < 4; ++i) items[i * 16] = 0x2F;
    EXPECT_EQ(zoneActivity(4, items), 0);  // the fourth ends on the last byte
    EXPECT_EQ(zoneActivity(5, items), 255);
    items[48] = 0x10;  // the fourth of type 1, after three others
    EXPECT_EQ(zoneActivity(4, items), 1);

    std::uint8_t skip[64] = {};
    for (int i = 0; i < 64; ++i) skip[i] = 0x00;
    // Entries of 0x00 are one byte each, so 64 of them fit and the 65th does not. The limit has to
    // be checked for the first byte of an entry as well as for its values.
    EXPECT_EQ(zoneActivity(65, skip), 255);
}

TEST_F(GraphicEditorTest, LoadingTheConfigurationTellsNobody) {
    Rig rig(kMob);
    Listener listener;
    rig.editor.setHoverObject(&listener);
    ConfigDataBase& c = *rig.owner.config;
    c.tag89.flag0 = true;
    // The record stores the number of points less three, so 1 stands for the four corners copied
    // below.
    c.tag89.pointCountMinus3 = 1;
    const KIVConfigPoint outline[4] = {{1000, 1000}, {30000, 1000}, {30000, 30000}, {1000, 30000}};
    std::copy(outline, outline + 4, c.tag89.points);
    c.tagFF10.segmentCount = 200;  // more than the record holds
    c.tagFF10.starts[0] = {1000, 16000};
    c.tagFF10.ends[0] = {31000, 16000};
    c.tagFF10.presence = 0x08;
    c.tagFF10.p3a = 16384;
    c.tagFF10.p3b = 16384;
    ASSERT_TRUE(rig.editor.applyConfiguration());
    // Applying the same record twice must replace the objects and not add to them. The counts
    // below stay at one ship area, three lines and one reference point.
    ASSERT_TRUE(rig.editor.applyConfiguration());
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(rig.editor.countOfKind(objectKind::kShipArea), 1);
    // The record claims 200 segments, but the lines stop at their quota of 3.
    EXPECT_EQ(rig.editor.countOfKind(objectKind::kCalibrationLine), 3);
    EXPECT_EQ(rig.editor.countOfKind(objectKind::kReferencePoint), 1);
    rig.editor.clearHoverObject(nullptr);
}

// Objects built while the drawing space still had another size (before the
// frame size was known) are built again for the canvas's size when the
// editor is installed or the canvas gets its image; at the same size the
// objects and the selection stay.
TEST_F(GraphicEditorTest, ObjectsFollowTheDrawingSizeWhenTheEditorIsInstalled) {
    struct Case {
        const char* what;
        bool configured;
        bool byImage;
    };
    const Case cases[] = {
        {"installed again", true, false},
        {"image attached", true, true},
        {"never configured", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(kMob, 176, 144);
        ConfigDataBase& config = *rig.owner.config;
        config.tag89.flag0 = true;
        config.tag89.pointCountMinus3 = 1;
        const KIVConfigPoint outline[4] = {{16384, 0}, {32768, 0}, {32768, 16384}, {16384, 16384}};
        std::copy(outline, outline + 4, config.tag89.points);
        if (c.configured) {
            ASSERT_TRUE(rig.editor.applyConfiguration());
            auto* area = dynamic_cast<GO_Polygon*>(rig.only(objectKind::kShipArea));
            ASSERT_NE(area, nullptr);
            // In the record 32768 is the full width, so the third corner lies at 176 on the small
            // picture. This fixes the starting point for the change of size that follows.
            EXPECT_FLOAT_EQ(area->imagePoint(2).X, 176);
            rig.editor.selectOnly(area);
            // Installing the editor again is also what rebuilds the objects after a change of
            // size. With the size unchanged it must do nothing, because a rebuild would lose the
            // selected object.
            rig.canvas.setPlane(1, &rig.editor);
            EXPECT_EQ(rig.editor.selected(), area) << "the same size keeps the objects";
        }
        rig.canvas.setOutputSize(704, 576);
        Gdiplus::Bitmap image(704, 576, Gdiplus::PixelFormat32bppARGB);
        const Gdiplus::Rect whole(0, 0, 704, 576);
        if (c.byImage)
            rig.canvas.attach(nullptr, &image, &whole);
        else
            rig.canvas.setPlane(1, &rig.editor);
        auto* area = dynamic_cast<GO_Polygon*>(rig.only(objectKind::kShipArea));
        if (!c.configured) {
            EXPECT_EQ(area, nullptr);
            // Installing an editor that never had a configuration applied must not build objects
            // from the record. In this case the image was not attached, so there is nothing to
            // take off.
            continue;
        }
        ASSERT_NE(area, nullptr);
        // The stored 16384 is half of the range, which gives 352 across and 288 down on the new
        // picture. Objects merely kept would still have the corners for 176 x 144.
        const PointF expected[4] = {{352, 0}, {704, 0}, {704, 288}, {352, 288}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(area->imagePoint(i).X, expected[i].X) << i;
            EXPECT_FLOAT_EQ(area->imagePoint(i).Y, expected[i].Y) << i;
        }
        rig.canvas.attach(nullptr, nullptr, nullptr);
    }
}

// The script's shapes keep their stored points through a change of the
// drawing size and are shown for the new size.
TEST_F(GraphicEditorTest, ScriptShapesFollowTheDrawingSize) {
    Rig rig(kTaskClass, 176, 144);
    ASSERT_NE(rig.editor.createField(), nullptr);
    ASSERT_NE(rig.editor.createDetector(objectKind::kLine), nullptr);
    ASSERT_TRUE(rig.editor.createRouteAt(40, 40));
    // The route was begun at (40, 40). This press fixes a node at (40, 100), and the right click
    // at the same place ends the drawing.
    rig.send(kMove, 40, 100);
    rig.send(kDown, 40, 100);
    rig.send(kRight, 40, 100);
    // Needed before the change of size: the test above shows that an editor without an applied
    // configuration does not rebuild its objects.
    ASSERT_TRUE(rig.editor.applyConfiguration());
    rig.canvas.setOutputSize(704, 576);
    rig.canvas.setPlane(1, &rig.editor);
    for (int kind : {objectKind::kField, objectKind::kLine, objectKind::kRoute}) {
        SCOPED_TRACE(kind);
        auto* shape = dynamic_cast<GO_Polygon*>(rig.only(kind));
        ASSERT_NE(shape, nullptr);
        ASSERT_GE(shape->imageCount(), 2);
        for (int i = 0; i < shape->imageCount(); ++i) {
            // The expected pixels are computed from the stored point with the canvas's new size,
            // so the check covers both halves of the rule: stored points kept, shown points
            // followed.
            const PointF want = rig.canvas.normalizedToPixels(shape->storedPoint(i));
            EXPECT_NEAR(shape->imagePoint(i).X, want.X, 0.5) << i;
            EXPECT_NEAR(shape->imagePoint(i).Y, want.Y, 0.5) << i;
        }
    }
    // The route's corridor goes with it.
    auto* route = dynamic_cast<GO_TrajectoryDetector*>(rig.only(objectKind::kRoute));
    ASSERT_NE(route, nullptr);
    ASSERT_NE(route->corridor(), nullptr);
    // The picture grows four times in height, so the node at 100 moves to 400 and the corridor
    // around it has to reach beyond that. A corridor left from the 144 pixel picture would end far
    // above.
    EXPECT_GT(route->corridor()->boundingBox().Y + route->corridor()->boundingBox().Height, 4 * 100);
}

// A node being dragged when the drawing size changes goes on following the
// pointer at the new size.
TEST_F(GraphicEditorTest, ADragGoesOnWhereThePointerIsAfterTheDrawingSizeChanges) {
    Rig rig;
    GO_AreaDetector* field = rig.editor.createField();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(rig.editor.applyConfiguration());
    rig.editor.selectOnly(field);
    const PointF corner = field->imagePoint(0);  // (327, 263)
    rig.send(kMove, corner.X, corner.Y);
    rig.send(kDown, corner.X, corner.Y);
    rig.send(kMove, corner.X - 21, corner.Y - 21);
    ASSERT_NEAR(field->imagePoint(0).X, corner.X - 21, 0.5);
    // Half the size; the pointer stays on the same place of the picture and
    // then moves 10 pixels on.
    rig.owner.config->format.width = 352;
    // The record and the canvas are both set to the new size, as the rig does at the start.
    // Installing the editor again then rebuilds the shapes while the button is still down.
    rig.owner.config->format.height = 288;
    rig.canvas.setOutputSize(352, 288);
    rig.canvas.setPlane(1, &rig.editor);
    // The node stood at (306, 242), which is (153, 121) at half the size. Ten pixels on, the
    // pointer is at (163, 131), and the node has to be there too, not offset by the distance
    // measured at the old size.
    const PointF at((corner.X - 21) / 2 + 10, (corner.Y - 21) / 2 + 10);
    rig.send(kMove, at.X, at.Y);
    rig.send(kUp, at.X, at.Y);
    EXPECT_NEAR(field->imagePoint(0).X, at.X, 1.5);
    EXPECT_NEAR(field->imagePoint(0).Y, at.Y, 1.5);
}

// The camera's block sensitivity mask is drawn under the objects until the
// mask page marks it outdated.
TEST_F(GraphicEditorTest, AnOutdatedSensitivityMaskIsNotDrawn) {
    // Stands in for the plane with the sensitivity mask and paints nothing. It only counts how
    // often the editor asks it to draw.
    class CountingPlane : public GraphicPlane {
    public:
        int draw(const Gdiplus::Rect&) override {
            ++draws;
            return 0;
        }
        int draws = 0;
    };
    Rig rig(kMob);
    CountingPlane mask;
    // The mask is the second of the two planes; the first is left out. The editor gets a plain
    // pointer, so the plane must be taken off again before it goes, which is before the rig does.
    rig.editor.setAlternatePlanes(nullptr, &mask);
    (void)rig.editor.draw(Gdiplus::Rect(0, 0, 704, 576));
    EXPECT_EQ(mask.draws, 1);
    rig.owner.config->sensitivityMaskOutdated = 1;
    (void)rig.editor.draw(Gdiplus::Rect(0, 0, 704, 576));
    // The count stays at 1, so the second draw call left the plane alone. The editor has to read
    // the flag at each draw, since nothing else tells it that the record changed.
    EXPECT_EQ(mask.draws, 1);
    rig.editor.setAlternatePlanes(nullptr, nullptr);
}

}  // namespace
