// The task-script editor dialog driven as a user drives it: typed keys,
// mouse, the context menu and the file chooser answered by the test, with a
// set-up context and an owner editor of the test's own.
#include "common/evl/editor/rule_editor_dialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/evl/editor/rule_editor_link.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"
#include "common/ui/translation/translation_catalogue.h"
#include "platform/win32/base/message_box_testing.h"
#include "platform/win32/base/modules_testing.h"
#include "platform/win32/clipboard/clipboard.h"
#include "platform/win32/win32.h"
#include "platform/win32/file_dialog/file_dialog_testing.h"
#include "platform/win32/ui/geometry_testing.h"
#include "platform/win32/ui/input_testing.h"
#include "platform/win32/ui/menu_testing.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/drawing.h"
#include "support/temporary_folder.h"

namespace {

using namespace sci;
using plat::win32::testing::Input;
using plat::win32::testing::pumpUntilIdle;

// A script that checks without errors, one statement per line and 185 characters in all. The event
// names Field #1, so breaking the field statement produces a second error in the event. Several
// tests use offsets into this text, so changing a character means recounting them, along with the
// packed size of 144 bytes.
const char* const kScript =
    "Resolution := { Min(0, 0) Max(704, 576) };\n"
    "Field #1 := { Point(0, 480) Point(704, 480) Point(704, 576) Point(0, 576) };\n"
    "external Event #1 := { EnteredField #1 where HasClass(Person) };\n";

// Supplies the configuration the dialog edits and counts its apply() and accept() calls. A test
// changes limit directly, and the dialog asks for it again when it checks, so a change made after
// opening still counts.
class Context final : public RuleEditorContext {
public:
    Context() {
        config = std::make_unique<ConfigData>();
        config->format.width = 704;
        config->format.height = 576;
    }
    ConfigDataBase& configuration() override { return *config; }
    const kiv::DeviceRecord& deviceRecord() override { return device; }
    std::uint32_t maxScriptSize() override { return limit; }
    void apply() override { ++applied; }
    void accept() override { ++accepted; }

    std::unique_ptr<ConfigData> config;
    kiv::DeviceRecord device;
    std::uint32_t limit = 2000;
    int applied = 0;
    int accepted = 0;
};

// Plays two parts at once: the editor that owns the dialog and the rule engine that takes the
// compiled configuration. Its flags choose the answers, and its counters show which calls the
// dialog made.
class Owner final : public RuleEditorOwnerEditor, public RuleEngineHook {
public:
    void rebuildTaskObjects(const ScriptContent& model, int) override {
        ++rebuilt;
        lastGeometryCount = model.geometryCount;
    }
    // Closing the link ends the dialog, so the fixture's dialog pointer is stale after this call.
    // A test must clear it or open a new dialog before the pointer is used again.
    void closeScriptEditor() override {
        ++closed;
        link.close();
    }
    // With hasHook false the dialog finds no rule engine at all, which is a different case from an
    // engine that answers false in takeConfiguration().
    RuleEngineHook* ruleEngineHook() override { return hasHook ? this : nullptr; }
    bool takeConfiguration() override {
        ++taken;
        return hookAnswer;
    }

    RuleEditorLink link;
    bool hasHook = true;
    bool hookAnswer = true;
    int rebuilt = 0;
    int lastGeometryCount = -1;
    int closed = 0;
    int taken = 0;
};

// Sets up the style, the syntax checker and the editor component, then lets a test open the dialog
// through the owner's link and look into its members. Tests that close the dialog set the pointer
// to null, because TearDown calls into any dialog still recorded here.
class RuleEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        styleTesting::resetStyle();
        ASSERT_TRUE(Style::load(GUNWALE_SOURCE_DIR "/data"));
        Style::updateResources();
        ASSERT_TRUE(installSyntaxChecker());
        plat::sci::registerModule();
        // The context menu test expects Paste to be grayed, so text left on the clipboard by an
        // earlier test must be gone.
        plat::win32::clearClipboard();
    }
    void TearDown() override {
        // The window goes first and the pump then handles what is still queued, while the syntax
        // checker and the style the dialog works with are still installed.
        if (dialog != nullptr && dialog->m_hWnd != nullptr) dialog->DestroyWindow();
        pumpUntilIdle();
        (void)uninstallSyntaxChecker();
        // Also drops colours that a test loaded over the standard style with Style::loadXml.
        styleTesting::resetStyle();
    }
    // A dialog opened the way the graphic editor opens it.
    void open(const char* text = kScript) {
        // The link is given no text. The dialog takes it from the context's configuration, so the
        // script has to be parsed into it before opening.
        context.config->script.parse(text, false);
        ASSERT_TRUE(owner.link.open(&context, &owner, nullptr, 704, 576, 0));
        dialog = owner.link.dialog();
        pumpUntilIdle();
    }
    // Pane 1 is the editor and any other number the output. The call goes straight through the
    // function and handle the dialog keeps for that pane, so its result is there at once without
    // pumping messages.
    sptr_t send(int pane, UINT message, uptr_t wParam = 0, sptr_t lParam = 0) {
        return pane == 1 ? dialog->editorCall(dialog->editorHandle, message, wParam, lParam)
                         : dialog->outputCall(dialog->outputHandle, message, wParam, lParam);
    }
    std::string text(int pane) {
        // The reported length leaves out the terminating zero, but SCI_GETTEXT writes one and
        // counts it in the size it is given. Hence one extra byte here, removed again by
        // pop_back(); an empty pane makes a one-byte buffer and returns "".
        std::string buffer(static_cast<std::size_t>(send(pane, SCI_GETTEXTLENGTH)) + 1, '\0');
        send(pane, SCI_GETTEXT, buffer.size(), reinterpret_cast<sptr_t>(buffer.data()));
        buffer.pop_back();
        return buffer;
    }
    // The style byte of a character holds the style number in its low five bits (0x1F) and three
    // indicator flags in the upper ones (0xE0). An error squiggle shows up as 0x40, and 0 means
    // the character is unmarked.
    int indicatorsAt(std::size_t pos) { return static_cast<int>(send(1, SCI_GETSTYLEAT, pos)) & 0xE0; }
    // Types at a text offset through the keyboard.
    void typeAt(std::size_t pos, std::u16string_view keys) {
        // Going to a position also drops the selection, so the typed keys are inserted and replace
        // nothing.
        send(1, SCI_GOTOPOS, pos);
        SetFocus(dialog->editorWindow.hwnd);
        Input::type(keys);
        pumpUntilIdle();
    }
    // The point is passed by value, so the conversion changes only this copy and callers can pass
    // a literal.
    POINT screenOf(HWND window, POINT client) {
        ClientToScreen(window, &client);
        return client;
    }
    bool okEnabled() { return dialog->okButton.IsWindowEnabled() != FALSE; }

    // Members are built in this order and destroyed in reverse. The screen is there before
    // anything else and goes last, and the context outlives the owner, whose link was given its
    // address.
    plat::win32::testing::ScopedScreen screen{{1920, 1080}, {0, 0, 1920, 1080}, 96};
    Context context;
    Owner owner;
    // Not owned here: the link or the dialog itself ends its life.
    CRuleEditorDialog* dialog = nullptr;
};

TEST_F(RuleEditorTest, OpensInTheRightThirdWithTitleButtonsAndStyledPanes) {
    open();
    RECT r{};
    dialog->GetWindowRect(&r);
    // On a screen of 1920 x 1080 the window is a third as wide (640) and two thirds as high (720),
    // set into the lower right corner: 1920 - 640 = 1280 and 1080 - 720 = 360.
    EXPECT_EQ(r.left, 1280);
    EXPECT_EQ(r.top, 360);
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 720);
    char16_t title[64] = {};
    dialog->GetWindowTextW(title, 64);
    EXPECT_EQ(std::u16string(title), u"Kiv Task Editor");
    EXPECT_EQ(dialog->GetDlgItem(IDOK), &dialog->okButton);
    EXPECT_EQ(dialog->GetDlgItem(IDCANCEL), &dialog->cancelButton);
    EXPECT_EQ(dialog->applyButton.getText(), u"Apply");
    EXPECT_TRUE(dialog->loaded);
    EXPECT_EQ(text(1), kScript);
    // "Resolution" is a keyword, "0" a number; the text is read-only only in the output pane.
    EXPECT_EQ(send(1, SCI_GETSTYLEAT, 0) & 0x1F, 5);
    // Offset 20 is the first 0 in "Resolution := { Min(0, 0)": the name fills 0 to 9, Min begins
    // at 16 and its bracket is at 19.
    EXPECT_EQ(send(1, SCI_GETSTYLEAT, 20) & 0x1F, 4);
    // Searching from the end skips whatever the parser wrote before the summary. The 185
    // characters of the script pack to 144 bytes.
    EXPECT_EQ(text(2).substr(text(2).rfind("1 geometry")), "1 geometry statement, scriptsize 144 bytes (compressed), ok.");
    // A read-only pane ignores the append, so the summary's full stop is still the last character.
    send(2, SCI_APPENDTEXT, 1, reinterpret_cast<sptr_t>("x"));
    EXPECT_EQ(text(2).back(), '.');
    // Ctrl+S and Ctrl+Shift+A are cleared: they add nothing and change nothing.
    const std::string before = text(1);
    SetFocus(dialog->editorWindow.hwnd);
    for (UINT vk : {UINT{'S'}, UINT{'A'}}) {
        Input::keyDown(VK_CONTROL);
        if (vk == 'A') Input::keyDown(VK_SHIFT);
        Input::key(vk);
        if (vk == 'A') Input::keyUp(VK_SHIFT);
        Input::keyUp(VK_CONTROL);
    }
    pumpUntilIdle();
    EXPECT_EQ(text(1), before);
    // Equal ends mean an empty selection, so Ctrl+Shift+A selected nothing. Comparing the text
    // alone would not show that.
    EXPECT_EQ(send(1, SCI_GETSELECTIONSTART), send(1, SCI_GETSELECTIONEND));
    // Enter reaches the editor pane as a key; elsewhere the toolkit's default-button rule takes it.
    MSG enter{dialog->editorWindow.hwnd, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    EXPECT_FALSE(dialog->PreTranslateMessage(&enter));
    enter.hwnd = dialog->outputWindow.hwnd;
    EXPECT_TRUE(dialog->PreTranslateMessage(&enter));
    typeAt(0, u"\r");
    // The carriage return typed as Enter arrives in the text as a single line feed.
    EXPECT_EQ(text(1), "\n" + before);
    plat::win32::testing::Screen::paintAll();
    auto shot = plat::win32::testing::Screen::snapshotWindow(dialog->m_hWnd, false);
    testsupport::keepDrawing(shot.get(), "evl_editor", "opened");
    // No mark in a script without errors; the splitter bar in its colour.
    for (int y = 10; y < 60; ++y)
        for (int x = 25; x < 400; ++x) ASSERT_NE(plat::win32::testing::Screen::pixelAt(shot.get(), x, y), 0xFFFF9600u);
    // The bar is 7 pixels high, so 3 below its top is the middle row. The style colour carries no
    // alpha, which is why it is made opaque before comparing it with a pixel.
    const RECT& bar = dialog->splitter;
    EXPECT_EQ(plat::win32::testing::Screen::pixelAt(shot.get(), (bar.left + bar.right) / 2, bar.top + 3),
              Style::color(32) | 0xFF000000u);
}

TEST_F(RuleEditorTest, AStyleFileSetsTheEditorsOwnColours) {
    testsupport::TemporaryFolder folder;
    const std::string path = folder.path() + "/style.xml";
    {
        // The stream lives in its own block so that the file is flushed and closed before
        // Style::loadXml reads it.
        std::ofstream out(path);
        out << "<style><color><background id=\"CodeText\">0x102030</background>"
               "<background id=\"CodeLineNumber\">0x405060</background><pen id=\"Splitter\">0x708090</pen>"
               "</color></style>";
    }
    // Loaded over the standard style from SetUp and before the dialog opens, so that the panes are
    // created with these colours.
    ASSERT_TRUE(Style::loadXml(path.c_str()));
    open();
    plat::win32::testing::Screen::paintAll();
    auto shot = plat::win32::testing::Screen::snapshotWindow(dialog->m_hWnd, false);
    RECT e = dialog->editorWindow.windowRect();
    dialog->ScreenToClient(&e);
    const RECT& bar = dialog->splitter;
    // The probes are in the dialog's client coordinates, hence the conversion of the pane's
    // rectangle above. 20 pixels above the pane's bottom is well below the three lines of script,
    // so no glyph covers the background there.
    const std::vector<testsupport::Probe> probes = {
        testsupport::exact(e.left + 300, e.bottom - 20, 0xFF102030),  // text background
        testsupport::exact(e.left + 3, e.bottom - 20, 0xFF405060),    // line-number margin
        testsupport::exact((bar.left + bar.right) / 2, bar.top + 3, 0xFF708090),
    };
    const auto failed = testsupport::failedProbes(shot.get(), probes);
    // The message is built only when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(failed.empty()) << failed.front();
    testsupport::keepDrawing(shot.get(), "evl_editor", "style_colours");
}

TEST_F(RuleEditorTest, LayoutOfAClientAreaAndTheSplitterDrag) {
    open();
    // With a client area of 600 x 500 the panes end at 450 and leave 10 pixels free at the right.
    // Going up from 450, the output takes 30 and the bar 7, so the editor ends at 450 - 30 - 7 =
    // 413. The buttons are 100 wide with gaps of 20, the last one ending at 590 like the panes.
    dialog->layout(600, 500);
    RECT e = dialog->editorWindow.windowRect(), o = dialog->outputWindow.windowRect();
    dialog->ScreenToClient(&e);
    dialog->ScreenToClient(&o);
    EXPECT_EQ(e.left, 0);
    EXPECT_EQ(e.top, 10);
    EXPECT_EQ(e.right, 590);
    EXPECT_EQ(e.bottom, 413);
    EXPECT_EQ(o.top, 420);
    EXPECT_EQ(o.bottom, 450);
    EXPECT_EQ(o.right, 590);
    const std::pair<mui::Button*, int> buttons[] = {{&dialog->okButton, 250}, {&dialog->applyButton, 370},
                                                   {&dialog->cancelButton, 490}};
    for (const auto& [button, x] : buttons) {
        RECT b{};
        button->GetWindowRect(&b);
        dialog->ScreenToClient(&b);
        EXPECT_EQ(b.left, x);
        EXPECT_EQ(b.top, 460);
        EXPECT_EQ(b.right - b.left, 100);
        EXPECT_EQ(b.bottom - b.top, 28);
    }
    EXPECT_EQ(dialog->splitter.top, 413);
    EXPECT_EQ(dialog->splitter.bottom, 420);

    // The client area made 600 x 500, then the bar dragged from y 416 to 300.
    RECT w{};
    dialog->GetWindowRect(&w);
    RECT frame{0, 0, 600, 500};
    // SetWindowPos takes the outer size. The frame of the dialog's own styles is added to 600 x
    // 500 here, and the assertion below confirms the client height that the drag positions rely
    // on.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(dialog->GetStyle()), FALSE, static_cast<DWORD>(dialog->GetExStyle()));
    dialog->SetWindowPos(nullptr, w.left, w.top, frame.right - frame.left, frame.bottom - frame.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(dialog->getClientRect().bottom, 500);
    Input::moveTo(screenOf(dialog->m_hWnd, {200, 416}));
    pumpUntilIdle();
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZENS));
    Input::press();
    Input::moveTo(screenOf(dialog->m_hWnd, {200, 300}));
    Input::release();
    pumpUntilIdle();
    // The bar moved up by 416 - 300 = 116 pixels, and the output grew by the same amount from its
    // 30 to 146.
    EXPECT_EQ(dialog->outputHeight, 146);
    o = dialog->outputWindow.windowRect();
    dialog->ScreenToClient(&o);
    EXPECT_EQ(o.top, 450 - 146);
    // Dragged far down the output keeps 20 pixels, far up the editor does.
    for (const auto& [y, height] : std::vector<std::pair<int, int>>{{490, 20}, {-300, 413}}) {
        // The bar is somewhere else after each drag, so its place is read again before it is
        // grabbed.
        Input::moveTo(screenOf(dialog->m_hWnd, {200, dialog->splitter.top + 2}));
        Input::press();
        Input::moveTo(screenOf(dialog->m_hWnd, {200, y}));
        Input::release();
        pumpUntilIdle();
        // At the upper stop the output is 413 high: the editor then ends at 450 - 413 - 7 = 30
        // and, starting at 10, keeps its 20 pixels.
        EXPECT_EQ(dialog->outputHeight, height) << y;
    }
    // Sizing keeps the window 400 pixels wide.
    dialog->GetWindowRect(&w);
    Input::moveTo({w.left + 1, (w.top + w.bottom) / 2});
    Input::press();
    // The left border is pulled to 100 pixels from the right edge. Without a minimum the window
    // would end up about 100 wide.
    Input::moveTo({w.right - 100, (w.top + w.bottom) / 2});
    Input::release();
    pumpUntilIdle();
    RECT after{};
    dialog->GetWindowRect(&after);
    EXPECT_EQ(after.right - after.left, 400);
}

TEST_F(RuleEditorTest, TypingAnErrorSquigglesItOnceTheCaretLeavesTheStatement) {
    open();
    // "Point(704, 480)" loses its comma's neighbour: "Point(704 480)" is a syntax error.
    const std::string script = kScript;
    // Despite its name this is the offset of the first 7 in "704, 480". The comma itself is three
    // further on, so selecting from comma + 3 to comma + 4 and clearing deletes exactly that one
    // character.
    const std::size_t comma = script.find("704, 480");
    send(1, SCI_SETSELECTIONSTART, comma + 3);
    send(1, SCI_SETSELECTIONEND, comma + 4);
    send(1, SCI_CLEAR);
    pumpUntilIdle();
    const std::size_t field = script.find("Field");
    // The edit is inside the statement: no squiggle yet, but the error is listed.
    EXPECT_EQ(indicatorsAt(field + 2), 0);
    std::string out = text(2);
    EXPECT_NE(out.find("syntax error"), std::string::npos) << out;
    // The field's error, and the event's reference to the field it lost.
    EXPECT_EQ(out.substr(out.size() - 9), "2 errors.");
    // OK is disabled by the error itself, even while the squiggle is still held back.
    EXPECT_FALSE(okEnabled());
    // A blank typed at the end of the text moves the edit position away.
    typeAt(text(1).size(), u" ");
    EXPECT_EQ(indicatorsAt(field + 2), 0x40);
    // Marks belong to single statements: the Resolution statement before the faulty one stays
    // clean.
    EXPECT_EQ(indicatorsAt(0), 0);
    // Two errors of one start append only the first message.
    dialog->checkScript(false);
    // Count and length are taken after a fresh check, so the differences below come only from the
    // two calls made by hand. Both report start 0; the second has another end but is still
    // dropped.
    const int errors = dialog->errorCount;
    const std::size_t length = text(2).size();
    dialog->onSyntaxError(0, 4, "first\n");
    dialog->onSyntaxError(0, 9, "second\n");
    EXPECT_EQ(dialog->errorCount, errors + 1);
    EXPECT_EQ(text(2).substr(length), "first\n");
    plat::win32::testing::Screen::paintAll();
    auto shot = plat::win32::testing::Screen::snapshotWindow(dialog->m_hWnd, false);
    testsupport::keepDrawing(shot.get(), "evl_editor", "squiggle");
    // The squiggle is drawn in orange under the field statement (line 2).
    bool orange = false;
    for (int y = 10; y < 80 && !orange; ++y)
        for (int x = 25; x < 300 && !orange; ++x)
            orange = plat::win32::testing::Screen::pixelAt(shot.get(), x, y) == 0xFFFF9600;
    EXPECT_TRUE(orange);
    // Mending the error clears the marks and enables OK.
    typeAt(comma + 3, u",");
    // Puts the edit position outside the field statement again, as the earlier blank did, so the
    // check looks at the mended statement with the caret elsewhere.
    typeAt(text(1).size(), u" ");
    EXPECT_EQ(indicatorsAt(field + 2), 0);
    EXPECT_TRUE(okEnabled());
    EXPECT_EQ(text(2).substr(text(2).size() - 3), "ok.");
}

// Each case opens a new dialog, replaces its text, runs one check and compares the end of the
// output, the result and the accept() count. The cases differ in text size, device limit and
// whether an owner editor is set.
TEST_F(RuleEditorTest, SummaryTextsAndLimits) {
    struct Case {
        const char* script;
        std::uint32_t limit;
        bool withOwner;
        std::string ending;  // the summary's tail
    };
    // Exactly 16000 blanks. The case that uses them expects the error, so a text of 16000
    // characters is already too long.
    std::string big(16000, ' ');
    // A comment that packs to between 2000 and 3000 bytes.
    std::string noisy = "// ";
    // A fixed seed gives the same text on each run, and with it the same packed size. The unsigned
    // arithmetic wraps at 32 bits by definition.
    std::uint32_t seed = 7;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Yields the printable characters 0x21 to 0x7E, so no line break can end the comment
        // early. The first round, with seed 7, gives 52332 after the shift; 52332 % 94 is 68, and
        // 0x21 + 68 is 'e'. Text this irregular hardly packs.
        noisy += static_cast<char>(0x21 + (seed >> 16) % 94);
    }
    noisy += "\n";
    const std::string twoTasks =
        "Field #1 := { Point(0, 0) Point(10, 0) Point(10, 10) };\n"
        "Field #2 := { Point(0, 0) Point(20, 0) Point(20, 20) };\n"
        "//@Task T:1 V:0 I:1 \"A\" {\nexternal Event #1 := { EnteredField #1 };\n//@}\n"
        "//@Task T:1 V:0 I:2 \"B\" {\nexternal Event #2 := { EnteredField #2 };\n//@}\n";
    const Case cases[] = {
        {kScript, 2000, true, "1 geometry statement, scriptsize 144 bytes (compressed), ok."},
        {twoTasks.c_str(), 2000, true, "2 geometry statements, 2 tasks, scriptsize 139 bytes (compressed), ok."},
        // A device limit of 3000 counts as 2000.
        {noisy.c_str(), 3000, true, "Maximum compressed script size (2000 bytes) exceeded.\n1 error."},
        {twoTasks.c_str(), 100, true,
         "2 geometry statements, 2 tasks, scriptsize 139 bytes (compressed), Maximum compressed script size (100 bytes) exceeded.\n"
         "1 error."},
        // Without an owner editor there is no device limit.
        {twoTasks.c_str(), 100, false, "2 geometry statements, 2 tasks, scriptsize 139 bytes (compressed), ok."},
        {big.c_str(), 2000, true, "Maximum script size (16000 characters) exceeded.\n1 error."},
    };
    for (const Case& c : cases) {
        open(kScript);
        context.limit = c.limit;
        if (!c.withOwner) dialog->setOwnerEditor(nullptr);
        // Opening a dialog runs checks of its own that may accept the script, so only the
        // difference from this point on is compared.
        const int accepted = context.accepted;
        // Keeps the text change from starting a check of its own. The explicit call below is then
        // the only one, and accept() can be expected exactly once.
        dialog->autoCheck = false;
        send(1, SCI_SETTEXT, 0, reinterpret_cast<sptr_t>(c.script));
        dialog->autoCheck = true;
        const bool ok = dialog->checkScript(false);
        const std::string out = text(2);
        ASSERT_GE(out.size(), c.ending.size()) << out;
        EXPECT_EQ(out.substr(out.size() - c.ending.size()), c.ending) << c.limit;
        EXPECT_EQ(ok, c.ending.find("ok.") != std::string::npos);
        // A script is accepted only if its check succeeds and an owner editor is there. The case
        // without an owner ends in "ok." too, but leaves the count unchanged.
        EXPECT_EQ(context.accepted - accepted, c.withOwner && c.ending.find("ok.") != std::string::npos ? 1 : 0);
        // The owner's link closes the dialog here, which also works in the case where the dialog
        // itself no longer knows an owner.
        owner.closeScriptEditor();
        pumpUntilIdle();
    }
    // A long script is packed: the summary gives the packed size.
    std::string longScript;
    for (int i = 1; i <= 30; ++i)
        longScript += "Field #" + std::to_string(i) + " := { Point(0, 0) Point(100, 0) Point(100, 100) Point(0, 100) };\n";
    // The 30 statements are 2211 characters, more than the limit of 2000 that the last case left
    // in the context. The "ok." shows that the device limit is held against the packed size.
    open(longScript.c_str());
    EXPECT_NE(text(2).find(" bytes (compressed), ok."), std::string::npos) << text(2);
}

TEST_F(RuleEditorTest, OkApplyAndCancel) {
    open();
    const std::string script = kScript;
    // Apply: compiled, taken by the rule engine and applied; the dialog stays.
    typeAt(script.size(), u"// note\r");
    // Typing has already led to checks that rebuild the task objects, so the count is taken just
    // before Apply.
    const int rebuilt = owner.rebuilt;
    // SendMessageW returns only after the command has been handled, so its effects can be read
    // without pumping.
    SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(CRuleEditorDialog::applyId, BN_CLICKED), 0);
    EXPECT_EQ(owner.rebuilt, rebuilt + 1);
    EXPECT_EQ(owner.taken, 1);
    EXPECT_EQ(context.applied, 1);
    EXPECT_EQ(std::string(dialog->appliedText.c_str()), script + "// note\n");
    EXPECT_EQ(std::string(context.config->script.text()), script + "// note\n");
    // The parser's first line stands at the very start, so the earlier output was cleared before
    // this check.
    EXPECT_EQ(text(2).substr(0, 16), "Start parser...\n");
    // A rule engine that refuses: out of resources, OK disabled, nothing applied.
    owner.hookAnswer = false;
    SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // OK closes the dialog on success. This stops the test before it reads from a dialog that no
    // longer exists.
    ASSERT_NE(owner.link.dialog(), nullptr);
    EXPECT_EQ(text(2).substr(text(2).size() - 24), "error: out of resources.");
    EXPECT_FALSE(okEnabled());
    // Still the count from Apply: the context is not applied when the rule engine refuses.
    EXPECT_EQ(context.applied, 1);
    // An error keeps the dialog open on OK.
    owner.hookAnswer = true;
    typeAt(0, u"x");
    SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_NE(owner.link.dialog(), nullptr);
    EXPECT_NE(dialog->errorCount, 0);
    // Cancel goes back to the applied text and closes through the owner editor.
    SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_GT(owner.closed, 0);
    EXPECT_EQ(owner.link.dialog(), nullptr);
    // The dialog is gone, and TearDown would otherwise call into it.
    dialog = nullptr;
    pumpUntilIdle();
    // OK without errors closes it as well.
    open();
    SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(owner.link.dialog(), nullptr);
    EXPECT_EQ(context.applied, 2);
    dialog = nullptr;
    // Cancel without a rule-engine hook stays open with one error.
    open();
    owner.hasHook = false;
    SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_NE(owner.link.dialog(), nullptr);
    EXPECT_EQ(dialog->errorCount, 1);
    EXPECT_FALSE(okEnabled());
    // The close box closes through the owner editor.
    Input::closeBox(dialog->m_hWnd);
    pumpUntilIdle();
    EXPECT_EQ(owner.link.dialog(), nullptr);
    dialog = nullptr;
}

// OK and Apply check the whole text: every error is squiggled, also one
// reported without an exact place.
TEST_F(RuleEditorTest, ACompilingCheckSquigglesErrorsWithoutAnExactPlace) {
    open();
    // The syntax is correct, but the minimum lies above the maximum, so the error concerns the
    // statement's meaning and points to no single token.
    const std::string script = std::string("Resolution := { Min(10, 10) Max(0, 0) };\n") +
                               "Field #1 := { Point(0, 0) Point(10, 0) Point(10, 10) };\n";
    // With the automatic check off while the text is set, the marks found below come from the
    // check that Apply runs.
    dialog->autoCheck = false;
    send(1, SCI_SETTEXT, 0, reinterpret_cast<sptr_t>(script.c_str()));
    dialog->autoCheck = true;
    SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(CRuleEditorDialog::applyId, BN_CLICKED), 0);
    EXPECT_NE(text(2).find("Resolution invalid"), std::string::npos) << text(2);
    EXPECT_EQ(indicatorsAt(3), 0x40);
    EXPECT_EQ(indicatorsAt(script.find("Field") + 2), 0);
}

// Cancel returns the configuration to the applied text also when that text
// is empty, which sets no text to check.
TEST_F(RuleEditorTest, CancelToAnEmptyAppliedTextClosesAndEmptiesTheConfiguration) {
    // The empty text becomes the applied text, the one Cancel must return to.
    open("");
    ASSERT_EQ(text(1), "");
    // A valid edit goes into the configuration, a faulty one after it does not.
    const char* field = "Field #1 := { Point(0, 0) Point(10, 0) Point(10, 10) };\n";
    send(1, SCI_SETTEXT, 0, reinterpret_cast<sptr_t>(field));
    pumpUntilIdle();
    EXPECT_EQ(context.config->script.geometryCount, 1);
    // The x in front makes the script faulty. The configuration still holds the field from the
    // last good check, which is what Cancel has to clear.
    typeAt(0, u"x");
    EXPECT_NE(dialog->errorCount, 0);
    SendMessageW(dialog->m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    pumpUntilIdle();
    EXPECT_EQ(owner.link.dialog(), nullptr);
    EXPECT_EQ(context.config->script.geometryCount, 0);
    EXPECT_EQ(std::string(context.config->script.text()), "");
    if (owner.link.dialog() == nullptr) dialog = nullptr;
}

TEST_F(RuleEditorTest, ContextMenusAndTheirCommands) {
    open();
    plat::win32::testing::MenuLog log;
    // Editor pane, nothing selected, nothing to undo or paste.
    send(1, SCI_GOTOPOS, 3);
    {
        // Answering 0 picks none of the entries, so the menu is recorded and closes without
        // running a command. The responder lives only in this block, which lets the later menus be
        // answered differently.
        plat::win32::testing::ScopedMenuResponder responder(plat::win32::testing::chooseById(0));
        Input::click(screenOf(dialog->editorWindow.hwnd, {60, 8}), Input::Button::right);
        pumpUntilIdle();
    }
    ASSERT_EQ(log.entries().size(), 1u);
    const auto& editorMenu = log.entries()[0].request;
    EXPECT_EQ(plat::win32::testing::formatMenu(editorMenu.items),
              "Undo #213\nRedo #214 grayed\n-\nCut #210 grayed\nCopy #211 grayed\nPaste #215 grayed\n"
              "Delete #212 grayed\n-\nSave As... #216\nLoad... #217\n-\nSelect All #219\n");
    // The menu opens 4 pixels to the left of the click and at the same height.
    EXPECT_EQ(editorMenu.x, screenOf(dialog->editorWindow.hwnd, {60, 8}).x - 4);
    EXPECT_EQ(editorMenu.y, screenOf(dialog->editorWindow.hwnd, {60, 8}).y);
    EXPECT_TRUE(editorMenu.flags & TPM_RIGHTBUTTON);
    // Select All, then Copy, then Paste at the end through the menu.
    for (UINT id : {CRuleEditorDialog::selectAllId, CRuleEditorDialog::copyId}) {
        // Select All has to come before Copy, and the second right click must leave the selection
        // standing, or Copy would have nothing to take.
        plat::win32::testing::ScopedMenuResponder responder(plat::win32::testing::chooseById(id));
        Input::click(screenOf(dialog->editorWindow.hwnd, {60, 8}), Input::Button::right);
        pumpUntilIdle();
    }
    EXPECT_EQ(static_cast<std::size_t>(send(1, SCI_GETSELECTIONEND)), std::string(kScript).size());
    EXPECT_EQ(std::string(plat::utf16ToUtf8(*plat::win32::clipboardText())), kScript);
    // Output pane: Delete All empties it, Paste changes nothing.
    {
        plat::win32::testing::ScopedMenuResponder responder(plat::win32::testing::chooseById(0));
        Input::click(screenOf(dialog->outputWindow.hwnd, {40, 5}), Input::Button::right);
        pumpUntilIdle();
    }
    EXPECT_EQ(plat::win32::testing::formatMenu(log.entries().back().request.items),
              "Cut #210 grayed\nCopy #211 grayed\nDelete #212 grayed\n-\nDelete All #218\nSelect All #219\n");
    dialog->runEditCommand(2, CRuleEditorDialog::pasteId);
    EXPECT_NE(text(2), "");
    // Delete All works although the pane is read-only for the user.
    dialog->runEditCommand(2, CRuleEditorDialog::deleteAllId);
    EXPECT_EQ(text(2), "");
    EXPECT_EQ(send(2, SCI_GETTEXTLENGTH), 0);
    // Undo in the editor after a typed character.
    typeAt(0, u"z");
    EXPECT_EQ(text(1)[0], 'z');
    dialog->runEditCommand(1, CRuleEditorDialog::undoId);
    EXPECT_EQ(text(1), kScript);
    dialog->runEditCommand(1, CRuleEditorDialog::redoId);
    EXPECT_EQ(text(1)[0], 'z');
}

TEST_F(RuleEditorTest, TextsAreTranslated) {
    // Loaded before the dialog opens, because the title and the button texts are set while it is
    // created.
    loadTranslations(GUNWALE_SOURCE_DIR "/data/translations", "gunwale_ui", "de");
    open();
    char16_t title[64] = {};
    dialog->GetWindowTextW(title, 64);
    EXPECT_EQ(std::u16string(title), u"Kiv-Aufgabeneditor");
    EXPECT_EQ(dialog->applyButton.getText(), u"\u00DCbernehmen");
    plat::win32::testing::MenuLog log;
    Input::click(screenOf(dialog->outputWindow.hwnd, {40, 5}), Input::Button::right);
    pumpUntilIdle();
    ASSERT_EQ(log.entries().size(), 1u);
    // The expected text is UTF-8 written as bytes. The letter after each pair of escapes is no
    // hexadecimal digit, so the escape ends where it should.
    EXPECT_EQ(plat::win32::testing::formatMenu(log.entries()[0].request.items),
              "Ausschneiden #210 grayed\nKopieren #211 grayed\nL\xC3\xB6schen #212 grayed\n-\n"
              "Alles l\xC3\xB6schen #218\nAlles ausw\xC3\xA4hlen #219\n");
    // The translations outlive the dialog and TearDown does not remove them, so tests that expect
    // English texts depend on this call.
    clearTranslations();
}

TEST_F(RuleEditorTest, TaskFilesThroughTheChooser) {
    open();
    testsupport::TemporaryFolder folder;
    plat::win32::testing::FileChooserLog log;
    std::string answer;
    // The chooser captures answer by reference: assigning to it sets the next reply, and an empty
    // string stands for a cancelled chooser.
    plat::win32::testing::ScopedFileChooser chooser([&](const plat::win32::FileRequest&) {
        return answer.empty() ? std::optional<std::string>() : std::optional<std::string>(answer);
    });
    // Saved names: ".evl" appended unless the name ends in it exactly.
    const std::pair<std::string, std::string> names[] = {
        {"x", "x.evl"}, {"A.EVL", "A.EVL.evl"}, {"task.evl", "task.evl"}};
    // "A.EVL" gets a second extension because the ending is compared with regard to case.
    for (const auto& [name, written] : names) {
        answer = folder.path() + "/" + name;
        EXPECT_TRUE(dialog->saveTaskFileAs()) << name;
        std::ifstream in(folder.path() + "/" + written);
        std::stringstream s;
        s << in.rdbuf();
        EXPECT_EQ(s.str(), kScript) << name;
    }
    const auto& request = log.entries()[0].request;
    EXPECT_EQ(request.kind, plat::win32::FileRequest::Kind::save);
    EXPECT_EQ(request.flags, 0x8000Eu);
    EXPECT_EQ(request.title, u"Save As");
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].first, u"Kiv task files (*.evl)");
    EXPECT_EQ(request.filters[0].second, u"*.evl");
    EXPECT_EQ(request.owner, dialog->m_hWnd);
    // A name that leaves no room for the extension is not saved.
    answer = folder.path() + "/" + std::string(256 - folder.path().size(), 'n');
    // The path is 257 characters long whatever folder the test runs in: the folder's n, one slash
    // and 256 - n letters.
    EXPECT_FALSE(dialog->saveTaskFileAs());
    // Loading shows the file's first 32767 bytes and checks them; the applied text stays.
    const std::string path = folder.path() + "/big.evl";
    {
        std::ofstream out(path);
        out << std::string(40000, 'a');
    }
    answer = path;
    // Loading succeeds although the text then fails its check for length. The return value tells
    // only whether a file was read into the editor.
    ASSERT_TRUE(dialog->loadTaskFile());
    EXPECT_EQ(log.entries().back().request.flags, 0x8100Du);
    EXPECT_EQ(log.entries().back().request.title, u"Load");
    EXPECT_EQ(text(1), std::string(32767, 'a'));
    EXPECT_NE(text(2).find("Maximum script size (16000 characters) exceeded."), std::string::npos);
    // Cancel therefore still leads back to the script the dialog was opened with, not to the
    // loaded file.
    EXPECT_EQ(std::string(dialog->appliedText.c_str()), kScript);
    // The menu's Load... with a small file; a cancelled chooser changes nothing.
    {
        std::ofstream out(folder.path() + "/small.evl");
        out << kScript;
    }
    answer = folder.path() + "/small.evl";
    dialog->runEditCommand(1, CRuleEditorDialog::loadId);
    EXPECT_EQ(text(1), kScript);
    EXPECT_EQ(text(2).substr(text(2).size() - 3), "ok.");
    answer.clear();
    EXPECT_FALSE(dialog->loadTaskFile());
    EXPECT_EQ(text(1), kScript);
}

// An empty task file inserts no text, yet it is checked like any other.
TEST_F(RuleEditorTest, LoadingAnEmptyTaskFileChecksIt) {
    open();
    testsupport::TemporaryFolder folder;
    const std::string path = folder.path() + "/empty.evl";
    { std::ofstream out(path); }
    plat::win32::testing::ScopedFileChooser chooser(
        [&](const plat::win32::FileRequest&) { return std::optional<std::string>(path); });
    // The error disables OK first, so finding it enabled afterwards proves that loading the empty
    // file really ran a check.
    typeAt(0, u"x");
    ASSERT_FALSE(okEnabled());
    ASSERT_TRUE(dialog->loadTaskFile());
    EXPECT_EQ(text(1), "");
    EXPECT_EQ(text(2).substr(text(2).size() - 3), "ok.") << text(2);
    EXPECT_TRUE(okEnabled());
    EXPECT_EQ(context.config->script.geometryCount, 0);
}

TEST_F(RuleEditorTest, MissingComponentShowsTheErrorAndTheLinkDestroysTheDialog) {
    plat::win32::testing::MessageBoxLog boxes;
    plat::win32::testing::setModuleAvailable(u"SciLexer.dll", false);
    context.config->script.parse(kScript, false);
    EXPECT_FALSE(owner.link.open(&context, &owner, nullptr, 704, 576, 0));
    // Restored before the assertions, since a failing ASSERT would leave the test and later tests
    // need the component.
    plat::win32::testing::setModuleAvailable(u"SciLexer.dll", true);
    EXPECT_EQ(owner.link.dialog(), nullptr);
    ASSERT_EQ(boxes.entries().size(), 1u);
    EXPECT_EQ(boxes.entries()[0].request.caption, u"Error");
    EXPECT_EQ(boxes.entries()[0].request.text, u"Error loading Kiv task editor.");
    pumpUntilIdle();
}

TEST_F(RuleEditorTest, DeleteTextRangeTakesTheStatementAndItsBlanks) {
    open("Field #1 := { Point(0, 0) Point(10, 0) Point(10, 10) };\n\n"
         "Field #2 := { Point(0, 0) Point(20, 0) Point(20, 20) };\n// end\n");
    // The first argument is the id and the second the type, so this looks for the field with id 2;
    // further down, 3 and 20 find the line.
    const ScriptGeometry* second = dialog->model.findGeometry(2, 2);
    ASSERT_NE(second, nullptr);
    dialog->deleteTextRange(*second);
    // Of the three line feeds around the statement one is left: the blank line and the statement's
    // own line end go with it.
    EXPECT_EQ(text(1), "Field #1 := { Point(0, 0) Point(10, 0) Point(10, 10) };\n// end\n");
    // Scrolling by lines past the end is allowed.
    dialog->scrollToLine(5);
    // A statement written at the model's place for its id, then rewritten in place.
    dialog->checkScript(false);
    ScriptGeometry line;
    line.type = 20;
    line.id = 3;
    line.componentId = 3;
    line.line.pointCount = 2;
    line.line.x[1] = 16384;
    line.line.y[1] = 16384;
    // The place is worked out from the model, which is why the script is checked again after the
    // deletion: the model must match the text being edited.
    dialog->insertGeometryText(line);
    const std::string inserted = text(1);
    const std::size_t at = inserted.find("Line #3 := {");
    ASSERT_NE(at, std::string::npos) << inserted;
    EXPECT_GT(at, inserted.find("Field #1"));
    EXPECT_LT(at, inserted.find("// end"));
    // Inserting runs a check as well, and it brings the new line into the model, where it is
    // looked up next.
    EXPECT_EQ(text(2).substr(text(2).size() - 3), "ok.");
    const ScriptGeometry* written = dialog->model.findGeometry(3, 20);
    ASSERT_NE(written, nullptr);
    // Works on a copy, because rewriting the text can lead to a new check that rebuilds the model
    // behind the pointer.
    ScriptGeometry moved = *written;
    moved.line.x[1] = 8192;
    dialog->replaceGeometryText(moved);
    // The statement begins at the same offset as before and the search after it finds no second
    // one, so it was replaced and not added again.
    EXPECT_EQ(text(1).find("Line #3 := {"), at);
    EXPECT_EQ(text(1).find("Line #3", at + 1), std::string::npos);
    // Appending to a pane and back to the applied text.
    dialog->appendText(2, "note\n");
    EXPECT_EQ(text(2).substr(text(2).size() - 5), "note\n");
    dialog->setScriptMode();
    EXPECT_EQ(text(1), std::string(dialog->appliedText.c_str()));
}

TEST_F(RuleEditorTest, WithoutAnOwnerEditorOkEndsTheDialog) {
    context.config->script.parse(kScript, false);
    // Made without the link and kept in a local variable: the dialog deletes itself when its
    // window is destroyed, and TearDown must not touch it.
    auto* d = new CRuleEditorDialog(&context, nullptr);
    ASSERT_TRUE(d->loaded);
    d->setScriptText(kScript, true);
    // The handle is saved first because the dialog object is gone once OK has been handled, while
    // IsWindow can still be asked about the handle.
    HWND window = d->m_hWnd;
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    pumpUntilIdle();
    EXPECT_FALSE(IsWindow(window));
    // Without an owner editor there is no rule engine to ask, yet the configuration is applied.
    EXPECT_EQ(context.applied, 1);
}

TEST_F(RuleEditorTest, NoOwnerChecksNothing) {
    context.config->script.parse(kScript, false);
    dialog = new CRuleEditorDialog(&context, nullptr);
    ASSERT_TRUE(dialog->loaded);
    dialog->setScriptText(kScript, true);
    // From here on the dialog has no context to check against: checks return false and leave the
    // output as it is.
    dialog->detachOwner();
    EXPECT_FALSE(dialog->checkScript(true));
    const std::string out = text(2);
    typeAt(0, u"x");
    EXPECT_EQ(text(2), out);
    dialog->setScriptText("Field", true);
    // The call with "Field" had no effect on the detached dialog; otherwise the text would begin
    // with F instead of the typed x.
    EXPECT_EQ(text(1)[0], 'x');
    // Without an owner editor the close box destroys the window; the dialog deletes itself.
    Input::closeBox(dialog->m_hWnd);
    pumpUntilIdle();
    dialog = nullptr;
}

}  // namespace
