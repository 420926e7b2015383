/*
 * Runs a modeless script editor with two Scintilla panes, an editable script above and a read-only
 * message list below, parted by a draggable strip. Text changes in the editor pane arrive as
 * notices in WindowProc and start checkScript, whose parser calls back into the dialog to mark
 * errors and list them. A check without errors puts the model into the owner's configuration; OK
 * and Apply also hand it to the rule engine and remember the text that Cancel restores. Calls to
 * the owner can delete the dialog, so handlers hold a copy of alive_ and test it before touching
 * members again.
 */
#include "common/evl/editor/rule_editor_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/evl/script_geometry_writer.h"
#include "common/foundation/install_folder.h"
#include "common/foundation/show_message_box.h"
#include "common/foundation/tracked_memory.h"
#include "common/ui/style/style.h"
#include "common/ui/text_fit/text_fit.h"
#include "common/ui/translation/translation_catalogue.h"

namespace {

using namespace sci;

// Passed along with __LINE__ to the tracked allocations and the text check, to tell where the call
// was made.
constexpr const char* kSource = "src/common/evl/editor/rule_editor_dialog.cpp";

// Given to the lexer by applyStyles in language mode 1. The words are parted by blanks, so a piece
// that is followed by another must end in one, or the words at the join would run together.
constexpr const char* kKeywords =
    "Activity AggregationTime Appeared AspectRatio Barycenter BestFace Bicycle Bike BoundingBox BoxTruck Bus "
    "CameraMoved Car Certainty ColorHistogram Counter CounterFlow Coupe Covering CrossedLine CrowdDensityEstimator "
    "CrowdDensityField CT DebounceTime DetectedFlow DetectedGroup DetectedMotion DET Direction Disappered "
    "Disappeared Distance EnteredField EstimatedCrowdDensity Event Face FaceWidth Field FlowDetector FollowedRoute "
    "FootPoint GlobalChange GroupDetector GroupIncreased HadClass HadFace HasObjectSize HasAspectRatio HasClass "
    "HasColor HasDirection HasFace HasSubclass HasVelocity Hatchback Head HSV Idled ImageTooBlurry InsideField "
    "Intersection IsLoitering IsSame KeepMax LeftField Line Loitering Max MaxFaceWidth MaxGap Merged Min "
    "MinPercentage Mode MotionDetector Motorcycle NoClass ObjectHeight ObjectResolution ObjectSet ObjectSize "
    "ObjectState ObjectsInField ObjectsOnScreen ObjectsInState ObjectWidth OnChange OnClear OnSet Outlier PTZ "
    "Person Pickup Placed Point Radius Resolution RGB RefImageCheckFailed RelativeObjectHeight RelativeObjectSize "
    "RelativeObjectWidth Removed Sedan SemiTrailer SetRelation SignalLoss SignalTooBright SignalTooDark "
    "SignalTooNoisy Similarity SimilarToColor SimpleState Size SmoothingTime SOD Split Started Stopped SUV Taken TD "
    "Text Time TimeInterval TopLeft TriggerPoint Truck TwoWheeler Route UseCurrent UseHistory Van Vehicle Velocity "
    "Wraparound and before external false or select true where with within";

// Indicator bits of the style bytes: indicator 0 red underline, 1 squiggle.
constexpr int kIndicatorMask = 0xE0;
// The five bits the lexer may write. Together with kIndicatorMask they fill the style byte, so
// colouring and error marks can change without wiping each other.
constexpr int kLexerMask = 0x1F;
constexpr int kIndicator0 = 0x20;
constexpr int kIndicator1 = 0x40;

// The editor's colours in the style's table; slots a style file may leave
// empty take the colour named beside them.
struct EditorColour {
    int slot;
    int fallback;
};
constexpr EditorColour kTextBack{19, styleColor::kBody};
constexpr EditorColour kLineNumberFore{20, styleColor::kTextDisabled};
constexpr EditorColour kLineNumberBack{21, 33};
constexpr EditorColour kBraceBack{22, 35};
constexpr EditorColour kPageBack{23, styleColor::kBody};
constexpr EditorColour kSplitter{24, 32};
// These slots are read straight from the style table, with no fallback colour.
constexpr int kTextFore = 57;
constexpr int kComment = 69;
constexpr int kKeyword = 70;
constexpr int kNumber = 71;
constexpr int kString = 72;

// A table value of 0 counts as an empty slot and selects the fallback.
COLORREF colourOf(EditorColour c) {
    return Style::color(c.slot) != 0 ? Style::colorRef(c.slot) : Style::colorRef(c.fallback);
}

// The right and bottom edges are outside, so a point on the border of two adjoining rectangles
// belongs to one of them.
bool inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool isBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Cuts the text to capacity - 1 characters and terminates it; null gives an empty string.
void copyBounded(char* out, std::size_t capacity, const char* text) {
    std::snprintf(out, capacity, "%s", text != nullptr ? text : "");
}

}  // namespace

// ---- Window wrapper ---------------------------------------------------------------

void EditorWindow::destroy() {
    // The window may already have gone with its parent, hence the IsWindow test. The handle is
    // cleared in either case, so a second call does nothing.
    if (hwnd != nullptr && IsWindow(hwnd)) DestroyWindow(hwnd);
    hwnd = nullptr;
}

POINT EditorWindow::pointFrom(LPARAM lParam) {
    const auto packed = static_cast<std::uint64_t>(lParam);
    // The macros take each half as a signed 16-bit number, so points left of or above the origin
    // stay negative, as happens while dragging out of the window or on a second monitor.
    return {GET_X_LPARAM(packed), GET_Y_LPARAM(packed)};
}

RECT EditorWindow::clientRect() const {
    RECT r{};
    if (hwnd != nullptr) GetClientRect(hwnd, &r);
    return r;
}

RECT EditorWindow::windowRect() const {
    RECT r{};
    if (hwnd != nullptr) GetWindowRect(hwnd, &r);
    return r;
}

bool EditorWindow::hasFocus() const { return hwnd != nullptr && GetFocus() == hwnd; }

void EditorWindow::invalidate(const RECT* rect) const {
    // A null rect means the whole client area; the background is not erased first.
    if (hwnd != nullptr) InvalidateRect(hwnd, rect, FALSE);
}

void EditorWindow::setCursor(int kind) {
    // The arrow stays for a kind that has no case below.
    LPCWSTR id = IDC_ARROW;
    switch (kind) {
        case textBeam: id = IDC_IBEAM; break;
        case upArrow: id = IDC_UPARROW; break;
        case wait: id = IDC_WAIT; break;
        case sizeWestEast: id = IDC_SIZEWE; break;
        case sizeNorthSouth: id = IDC_SIZENS; break;
        default: break;
    }
    SetCursor(LoadCursorW(nullptr, id));
}

void EditorWindow::setPosition(const RECT& rect) const {
    if (hwnd == nullptr) return;
    // Stacking order and activation are left alone, so a new layout does not take the focus from
    // the pane being typed in.
    SetWindowPos(hwnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Takes a rectangle in the client coordinates of the reference window, moves it to screen
// coordinates and pushes it back in at the left and top. The right and bottom screen edges are not
// limited.
void EditorWindow::setPopupPosition(const RECT& rect, HWND reference) const {
    POINT origin{0, 0};
    if (reference != nullptr) ClientToScreen(reference, &origin);
    RECT r{rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y};
    if (r.left < 0) {
        // The right edge moves before left is zeroed, to keep the width: left -30 and right 170
        // become 0 and 200.
        r.right -= r.left;
        r.left = 0;
    }
    if (r.top < 0) {
        r.bottom -= r.top;
        r.top = 0;
    }
    setPosition(r);
}

void EditorWindow::setText(const std::u16string& text) const {
    if (hwnd != nullptr) SetWindowTextW(hwnd, text.c_str());
}

void EditorWindow::show(bool shown) const {
    // Shown without activation, so the focus stays where it was.
    if (hwnd != nullptr) ShowWindow(hwnd, shown ? SW_SHOWNOACTIVATE : SW_HIDE);
}

// ---- Construction ----------------------------------------------------------------------

void registerRuleEditorTemplate() {
    // The static initialiser registers the template once, however often dialogs are constructed.
    static const bool done = [] {
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        t.cx = 304;
        t.cy = 297;
        t.fontFace = u"Tahoma";
        t.pointSize = 8;
        plat::win32::registerDialogTemplate(plat::win32::pluginInstance(), static_cast<WORD>(CRuleEditorDialog::templateId),
                                            t);
        return true;
    }();
    (void)done;
}

CRuleEditorDialog::CRuleEditorDialog(RuleEditorContext* context, CWnd* parent)
    : mui::Dialog(parent, templateId),
      okButton(tr("RuleEditor", u"OK")),
      cancelButton(tr("RuleEditor", u"Cancel")),
      applyButton(tr("RuleEditor", u"Apply")),
      model(32768, 32768, this),
      owner(context) {
    if (owner != nullptr) {
        // The assignment replaces the whole model, so the callback is pointed at this dialog again
        // afterwards.
        model = owner->configuration().script;
        model.callback = this;
    }
    // These are the same values as the ids in the message table of OnInitDialog.
    okButton.tabOrder = IDOK;
    cancelButton.tabOrder = IDCANCEL;
    applyButton.tabOrder = static_cast<int>(applyId);
    // The template has to be registered before create, which builds the window from it.
    registerRuleEditorTemplate();
    create();
}

// Clearing the alive flag first tells handlers still on the stack that the object is gone, and
// keeps PostNcDestroy, which runs inside DestroyWindow, from deleting it a second time.
CRuleEditorDialog::~CRuleEditorDialog() {
    *alive_ = false;
    if (m_hWnd != nullptr) {
        // Deleted with its window still there: the window goes without us.
        closing_ = true;
        // With no owner editor left, PostNcDestroy does not ask it to close the dialog that is
        // already being deleted.
        ownerEditor = nullptr;
        DestroyWindow();
    }
    // Comes last, since the window procedure of the panes lives in this library and must outlast
    // them.
    if (component_ != nullptr) FreeLibrary(component_);
}

// Sets up the window in a needed order: message table, library, panes, direct calls, styles, then
// layout. When the library or a pane fails, the dialog stays open without panes and loaded stays
// false.
BOOL CRuleEditorDialog::OnInitDialog() {
    const BOOL result = mui::Dialog::OnInitDialog();
    dialogWindow.hwnd = m_hWnd;

    // The lower two thirds of the work area's right third.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // In a work area of 1920 by 1040 this gives 640 by 693, set against the lower right corner.
    const int w = (work.right - work.left) / 3;
    const int h = (work.bottom - work.top) * 2 / 3;
    ::SetWindowPos(m_hWnd, nullptr, work.right - w, work.bottom - h, w, h,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);

    arrangeButtons({&okButton, &applyButton, &cancelButton}, 2);
    using ThisClass = CRuleEditorDialog;
    std::vector<AFX_MSGMAP_ENTRY> table{
        {WM_SIZE, 0, 0, 0, AfxSig_vwii, GUNWALE_PMSG(void (CWnd::*)(UINT, int, int), onSize)},
        {WM_SHOWWINDOW, 0, 0, 0, AfxSig_vbw, GUNWALE_PMSG(void (CWnd::*)(BOOL, UINT), onShowWindow)},
        {WM_CLOSE, 0, 0, 0, AfxSig_vv, GUNWALE_PMSG(void (CWnd::*)(), onClose)},
        {WM_COMMAND, BN_CLICKED, IDCANCEL, IDCANCEL, AfxSig_vv, GUNWALE_PMSG(void (CWnd::*)(), onCancel)},
        {WM_COMMAND, BN_CLICKED, IDOK, IDOK, AfxSig_vv, GUNWALE_PMSG(void (CWnd::*)(), onOk)},
        {WM_COMMAND, BN_CLICKED, applyId, applyId, AfxSig_vv, GUNWALE_PMSG(void (CWnd::*)(), onApply)},
    };
    // The dialog's own handlers stand before the standard entries, so they are found first; the
    // zero entry ends the table.
    for (const AFX_MSGMAP_ENTRY& e : standardEntries()) table.push_back(e);
    table.push_back({0, 0, 0, 0, AfxSig_end, nullptr});
    setMessageEntries(table);

    (void)textFitChecker().setTextChecked(m_hWnd, tr("RuleEditor", u"Kiv Task Editor"), "Kiv Task Editor", kSource,
                                          __LINE__);

    char path[1024];
    std::snprintf(path, sizeof path, "%s/SciLexer.dll", installFolder().c_str());
    // Loading the library registers the Scintilla window class, so this must precede the creation
    // of the panes.
    component_ = LoadLibraryA(path);
    if (component_ == nullptr) {
        showMessageBox(m_hWnd, smart_wstring::borrow(tr("RuleEditor", u"Error loading Kiv task editor.")),
                       smart_wstring::borrow(tr("RuleEditor", u"Error")), MB_OK);
        // Later calls still work without panes: editor and output return 0 and the window wrapper
        // skips null handles.
        return result;
    }
    constexpr DWORD paneStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    editorWindow.hwnd = CreateWindowExW(0, plat::sci::windowClassName, u"Editor", paneStyle | WS_TABSTOP, leftMargin,
                                        topMargin, 100, 100, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nextId())),
                                        plat::win32::pluginInstance(), nullptr);
    outputWindow.hwnd = CreateWindowExW(0, plat::sci::windowClassName, u"Output", paneStyle, leftMargin, topMargin,
                                        100, 100, m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nextId())),
                                        plat::win32::pluginInstance(), nullptr);
    // Both panes or none: one left alone would break the pairing that layout and checking rely on.
    if (editorWindow.hwnd == nullptr || outputWindow.hwnd == nullptr) {
        editorWindow.destroy();
        outputWindow.destroy();
        return result;
    }
    // The direct function with its pointer skips the message system, which matters for the many
    // small calls made per check. It must be called on the thread that owns the pane.
    editorCall = reinterpret_cast<SciFnDirect>(SendMessageW(editorWindow.hwnd, SCI_GETDIRECTFUNCTION, 0, 0));
    editorHandle = static_cast<sptr_t>(SendMessageW(editorWindow.hwnd, SCI_GETDIRECTPOINTER, 0, 0));
    outputCall = reinterpret_cast<SciFnDirect>(SendMessageW(outputWindow.hwnd, SCI_GETDIRECTFUNCTION, 0, 0));
    outputHandle = static_cast<sptr_t>(SendMessageW(outputWindow.hwnd, SCI_GETDIRECTPOINTER, 0, 0));
    setUpPanes();
    applyStyles();
    // Painting of the splitter strip starts from here on.
    loaded = true;
    layoutClient();
    return result;
}

sptr_t CRuleEditorDialog::editor(UINT message, uptr_t wParam, sptr_t lParam) {
    // Returns 0 when the pane does not exist, so callers need no test of their own.
    return editorCall != nullptr ? editorCall(editorHandle, message, wParam, lParam) : 0;
}

sptr_t CRuleEditorDialog::output(UINT message, uptr_t wParam, sptr_t lParam) {
    return outputCall != nullptr ? outputCall(outputHandle, message, wParam, lParam) : 0;
}

sptr_t CRuleEditorDialog::pane(int which, UINT message, uptr_t wParam, sptr_t lParam) {
    return which == editorPane ? editor(message, wParam, lParam) : output(message, wParam, lParam);
}

// Settings that do not depend on the language or the colours; those follow in applyStyles.
void CRuleEditorDialog::setUpPanes() {
    for (int p : {editorPane, outputPane}) {
        pane(p, SCI_SETHSCROLLBAR, 0);
        pane(p, SCI_SETWRAPMODE, 1);
        // 65001 is UTF-8, so positions and lengths exchanged with the panes count bytes, not
        // characters.
        pane(p, SCI_SETCODEPAGE, 65001);
        // Turns off Scintilla's built-in menu, because showContextMenu brings its own.
        pane(p, SCI_USEPOPUP, 0);
    }
    // Read-only applies to program calls as well, so appendOutput and clearOutput lift it for the
    // time of their change.
    output(SCI_SETREADONLY, 1);
    constexpr int ctrl = SCMOD_CTRL << 16;
    constexpr int ctrlKeys[] = {'Q', 'W', 'E', 'R', 'I', 'O', 'P', 'S', 'D', 'F', 'G', 'H',  'J',  'K',
                                'L', 0xD1, 'B', 'N', 'M', 0xBA, 0xBB, 0xE2};
    // Unbinds Scintilla's own commands for these Ctrl keys. The key sits in the low word and the
    // modifier in the high one: Q is 0x51 and becomes 0x20051.
    for (int key : ctrlKeys)
        editor(SCI_CLEARCMDKEY, static_cast<uptr_t>(key + ctrl));
    // The same for Ctrl+Shift with the 75 key codes from 0x30 to 0x7A.
    for (int key = 0x30; key <= 0x7A; ++key)
        editor(SCI_CLEARCMDKEY, static_cast<uptr_t>(key + ((SCMOD_CTRL | SCMOD_SHIFT) << 16)));
    // Style changes are left out on purpose: checkScript restyles the text, and a notice about
    // that would start the next check from within the first. The two "before" notices supply the
    // position of the edit.
    editor(SCI_SETMODEVENTMASK, SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT | SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
    output(SCI_SETMODEVENTMASK, 0);
    editor(SCI_STARTSTYLING, 0, sptr_t{kIndicatorMask});
    editor(SCI_INDICSETSTYLE, 0, sptr_t{INDIC_PLAIN});
    // Colours are stored as blue, green, red from the top: 0x0000FF is red and 0x0096FF is orange.
    editor(SCI_INDICSETFORE, 0, 0x0000FF);
    editor(SCI_INDICSETSTYLE, 1, sptr_t{INDIC_SQUIGGLE});
    editor(SCI_INDICSETFORE, 1, 0x0096FF);
    // The editor shows its number margin; the output pane hides that one and uses the second
    // margin as an indent of the same 25 pixels.
    editor(SCI_SETMARGINWIDTHN, 0, 25);
    editor(SCI_SETMARGINWIDTHN, 1, 0);
    output(SCI_SETMARGINWIDTHN, 0, 0);
    output(SCI_SETMARGINWIDTHN, 1, 25);
    editorWith(SCI_SETPROPERTY, reinterpret_cast<uptr_t>("fold"), "1");
}

// Can be repeated after a change of languageMode. The general settings come first, since the later
// calls override single styles.
void CRuleEditorDialog::applyStyles() {
    if (editorCall == nullptr) return;
    editorWith(SCI_SETLEXERLANGUAGE, 0, languageMode == 2 ? "xml" : "evl");
    if (languageMode == 1) editorWith(SCI_SETKEYWORDS, 0, kKeywords);
    // The bits needed depend on the lexer, so this follows the choice of the language.
    editor(SCI_SETSTYLEBITS, static_cast<uptr_t>(editor(SCI_GETSTYLEBITSNEEDED)));
    const StyleFontSpec& font = Style::fontSlot(Style::kCodeFont).spec;
    const COLORREF text = Style::colorRef(kTextFore);
    const COLORREF back = colourOf(kTextBack);
    // Gives every style the same font and colours, so a style without a rule of its own below
    // still fits the theme.
    for (int s = 0; s <= STYLE_MAX; ++s) {
        editorWith(SCI_STYLESETFONT, static_cast<uptr_t>(s), font.family.c_str());
        editor(SCI_STYLESETSIZE, static_cast<uptr_t>(s), static_cast<sptr_t>(font.size));
        editor(SCI_STYLESETFORE, static_cast<uptr_t>(s), static_cast<sptr_t>(text));
        editor(SCI_STYLESETBACK, static_cast<uptr_t>(s), static_cast<sptr_t>(back));
    }
    const auto fore = [this](int style, COLORREF c) { editor(SCI_STYLESETFORE, static_cast<uptr_t>(style), static_cast<sptr_t>(c)); };
    if (languageMode == 1) {
        for (int s : {1, 2, 3, 15}) fore(s, Style::colorRef(kComment));
        fore(4, Style::colorRef(kNumber));
        fore(5, Style::colorRef(kKeyword));
        for (int s : {6, 7}) fore(s, Style::colorRef(kString));
    } else {
        for (int s : {1, 3}) fore(s, Style::colorRef(kComment));
        fore(3, Style::colorRef(kNumber));
    }
    // Has to follow the loop above, which also covers the number margin's style.
    fore(STYLE_LINENUMBER, colourOf(kLineNumberFore));
    editor(SCI_STYLESETBACK, STYLE_LINENUMBER, static_cast<sptr_t>(colourOf(kLineNumberBack)));
    editor(SCI_STYLESETBACK, STYLE_BRACEBAD, static_cast<sptr_t>(colourOf(kBraceBack)));

    output(SCI_STYLESETFORE, 0, static_cast<sptr_t>(colourOf(kLineNumberFore)));
    output(SCI_STYLESETBACK, STYLE_LINENUMBER, static_cast<sptr_t>(colourOf(kLineNumberBack)));
    output(SCI_STYLESETBACK, 0, static_cast<sptr_t>(colourOf(kPageBack)));
    output(SCI_STYLESETBACK, STYLE_DEFAULT, static_cast<sptr_t>(colourOf(kPageBack)));
}

// ---- Layout and the splitter -----------------------------------------------------------

void CRuleEditorDialog::layoutClient() {
    const RECT c = getClientRect();
    layout(c.right - c.left, c.bottom - c.top);
}

// Splits the height between the panes and places buttons and splitter from the client size.
// outputHeight is the state that lasts between calls, so resizing the window lets the editor pane
// take up the difference.
void CRuleEditorDialog::layout(int width, int height) {
    // What the two panes share once margins and splitter are taken off.
    const int available = height - topMargin - bottomMargin - splitterHeight;
    // The minimum is applied before the cap, so in a very low window the editor's share takes
    // precedence over the output pane's 20 pixels. A size of zero, as for a minimised window,
    // skips the cap and keeps the height the user chose.
    outputHeight = std::max(outputHeight, 20);
    // The editor keeps 20 pixels.
    if (width > 0 && height > 0 && outputHeight > available - 20) outputHeight = available - 20;
    const RECT editorRect{leftMargin, topMargin, width - rightMargin, height - bottomMargin - splitterHeight - outputHeight};
    const RECT outputRect{leftMargin, height - bottomMargin - outputHeight, width - rightMargin, height - bottomMargin};
    editorWindow.setPosition(editorRect);
    outputWindow.setPosition(outputRect);
    const int y = height - 40;
    // Distances of the left edges from the right border. At a width of 640 the buttons start at
    // 290, 410 and 530, with 20 pixels between them.
    const std::pair<mui::Button*, int> buttons[] = {{&okButton, 350}, {&applyButton, 230}, {&cancelButton, 110}};
    for (const auto& [button, fromRight] : buttons) {
        // The rectangle is stored even for a button that has no window yet; only an existing one
        // is moved.
        button->rect = {width - fromRight, y, width - fromRight + 100, y + 28};
        if (button->isCreated()) button->MoveWindow(width - fromRight, y, 100, 28, TRUE);
    }
    // Fills the gap between the panes: its lower edge equals the top of the output pane.
    splitter = {leftMargin, editorRect.bottom, width - rightMargin, editorRect.bottom + splitterHeight};
    dialogWindow.invalidate(nullptr);
}

// Returns true when the message is finished and *result holds the answer; false lets WindowProc go
// on with its other handlers and the base class.
bool CRuleEditorDialog::splitterMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (message) {
        case WM_LBUTTONDOWN: {
            const POINT p = EditorWindow::pointFrom(lParam);
            // A click outside the strip is left to the base class.
            if (!inside(splitter, p)) return false;
            ::SetCapture(m_hWnd);
            // The drag is measured from its start, not from the previous move, so rounding and
            // limits do not add up.
            dragStartHeight = outputHeight;
            dragStartPoint = p;
            dragging = true;
            *result = 0;
            return true;
        }
        case WM_MOUSEMOVE: {
            if (!dragging) return false;
            const POINT p = EditorWindow::pointFrom(lParam);
            // Moving up enlarges the output pane: a start height of 100 at y 400 gives 130 at y
            // 370. The upper limit is applied by layout.
            outputHeight = std::max(20, dragStartHeight + dragStartPoint.y - p.y);
            layoutClient();
            // Repaints at once, so the strip keeps up with the mouse instead of waiting for the
            // queue to empty.
            UpdateWindow();
            return false;  // the base's handler runs as well
        }
        case WM_LBUTTONUP:
            if (!dragging) return false;
            // Cleared before the capture is released, since the release itself sends
            // WM_CAPTURECHANGED.
            dragging = false;
            ::ReleaseCapture();
            *result = 0;
            return true;
        // When another window takes the capture no button-up arrives, so the drag has to end here.
        case WM_CAPTURECHANGED: dragging = false; return false;
        case WM_SETCURSOR: {
            // The message also arrives for child windows under the cursor; these choose their own
            // cursor.
            if (reinterpret_cast<HWND>(wParam) != m_hWnd || dragging) return false;
            POINT p{};
            ::GetCursorPos(&p);
            ScreenToClient(&p);
            if (!inside(splitter, p)) return false;
            EditorWindow::setCursor(EditorWindow::sizeNorthSouth);
            *result = TRUE;
            return true;
        }
        case WM_GETMINMAXINFO: {
            auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
            // A minimum width of 400 keeps the leftmost button, which starts 350 pixels from the
            // right border, in view.
            if (info != nullptr) info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, 400);
            *result = 0;
            return true;
        }
        case WM_PAINT: {
            // BeginPaint and EndPaint run even when nothing is drawn, because they validate the
            // area; without them Windows would keep sending WM_PAINT.
            PAINTSTRUCT ps{};
            HDC dc = ::BeginPaint(m_hWnd, &ps);
            if (dc != nullptr && loaded) {
                HBRUSH brush = ::CreateSolidBrush(colourOf(kSplitter));
                ::FillRect(dc, &splitter, brush);
                ::DeleteObject(brush);
            }
            ::EndPaint(m_hWnd, &ps);
            *result = 0;
            return true;
        }
        default: return false;
    }
    (void)wParam;
}

void CRuleEditorDialog::onSize(UINT, int cx, int cy) {
    // The size passed with WM_SIZE is already that of the client area, as layout expects.
    layout(cx, cy);
    Default();
}

void CRuleEditorDialog::onShowWindow(BOOL, UINT) {
    layoutClient();
    Default();
}

// ---- Text ------------------------------------------------------------------------------

std::string CRuleEditorDialog::editorText() {
    std::string buffer(textBufferSize, '\0');
    const auto n = editor(SCI_GETTEXT, textBufferSize, reinterpret_cast<sptr_t>(buffer.data()));
    // Cuts the buffer to the length Scintilla reports; a negative answer gives an empty text.
    buffer.resize(static_cast<std::size_t>(std::max<sptr_t>(0, n)));
    return buffer;
}

void CRuleEditorDialog::setEditorText(const char* text) {
    // Scintilla replaces the text by a deletion and an insertion. The flag makes
    // handleNotification ignore the deletion, so the check runs once on the new text and not on
    // the emptied one. Null text empties the pane.
    settingText = true;
    editorWith(SCI_SETTEXT, 0, text != nullptr ? text : "");
    settingText = false;
}

void CRuleEditorDialog::appendOutput(const char* text, std::size_t length) {
    // Scintilla ignores changes to a read-only document, so the lock is opened for the append. The
    // length is passed, so the text needs no terminator.
    output(SCI_SETREADONLY, 0);
    output(SCI_APPENDTEXT, length, reinterpret_cast<sptr_t>(text));
    output(SCI_SETREADONLY, 1);
}

void CRuleEditorDialog::clearOutput() {
    output(SCI_SETREADONLY, 0);
    output(SCI_SELECTALL);
    output(SCI_CLEAR);
    output(SCI_SETREADONLY, 1);
}

// Moves the caret behind the last character, which scrolls the newest message into view.
void CRuleEditorDialog::outputToEnd() { output(SCI_GOTOPOS, static_cast<uptr_t>(output(SCI_GETTEXTLENGTH))); }

// Writes only the three indicator bits, with value 0 removing the marks. It leaves the styling
// mask on those bits, so restoreStyling must follow.
void CRuleEditorDialog::styleIndicators(std::int32_t start, std::int32_t length, int value) {
    if (start < 0 || length <= 0) return;
    editor(SCI_STARTSTYLING, static_cast<uptr_t>(start), kIndicatorMask);
    editor(SCI_SETSTYLING, static_cast<uptr_t>(length), value);
}

void CRuleEditorDialog::restoreStyling() {
    // Gives the mask back to the lexer and keeps the styling position; otherwise the next
    // colouring would write to the indicator bits.
    editor(SCI_STARTSTYLING, static_cast<uptr_t>(editor(SCI_GETENDSTYLED)), kLexerMask);
}

void CRuleEditorDialog::setResolution(std::int32_t width, std::int32_t height) { model.resolution.setSize(width, height); }

// Loads a script through a parser and shows the text the parser gives back, not the text passed
// in. That text also becomes the one Cancel returns to. The check flag decides whether filling the
// pane starts a check.
void CRuleEditorDialog::setScriptText(const char* text, bool check) {
    if (owner == nullptr) return;
    ConfigDataBase& config = owner->configuration();
    auto* parser = createTracked<kiv::XmlRulesParser>(kSource, __LINE__, config.format.width, config.format.height);
    if (parser == nullptr) return;
    (void)parser->parse(text != nullptr ? text : "", owner->deviceRecord(), nullptr);
    model = config.script;
    model.callback = this;
    (void)parser->getText(appliedText, languageMode);
    destroyTracked(kSource, __LINE__, parser);
    applyStyles();
    // Holds for this one change of text; automatic checks are on again afterwards.
    autoCheck = check;
    setEditorText(appliedText.c_str());
    autoCheck = true;
}

void CRuleEditorDialog::scrollToLine(int n) {
    // Lets the view scroll beyond the last line, so a line near the end can also reach the top.
    editor(SCI_SETENDATLASTLINE, 0);
    // Scrolls by n lines from the present view, as this message counts relative to it.
    editor(SCI_LINESCROLL, 0, n);
}

// Removes a statement with the blank space around it but keeps one line break. Deleting "B;" from
// "A;", two blanks and "B;", an empty line and "C;" on separate lines leaves "A;" and "C;" on
// adjoining lines.
void CRuleEditorDialog::deleteTextRange(const ScriptGeometry& geometry) {
    const auto length = static_cast<std::int32_t>(editor(SCI_GETTEXTLENGTH));
    // Style 0 is required as well, so blanks that the lexer gave another style are not eaten.
    const auto blankOfStyle0 = [this](std::int32_t at) {
        return isBlank(static_cast<int>(editor(SCI_GETCHARAT, static_cast<uptr_t>(at)))) &&
               editor(SCI_GETSTYLEAT, static_cast<uptr_t>(at)) == 0;
    };
    std::int32_t start = std::clamp(geometry.span.startOffset, 0, length);
    while (start > 0 && blankOfStyle0(start - 1)) --start;
    // endOffset names the last character of the statement, so the end of the cut is one further.
    // Both ends are clamped, as the span may come from a longer text.
    std::int32_t end = std::clamp(geometry.span.endOffset + 1, 0, length);
    // Moves to the last line break in the blanks that follow, which itself stays; without a break
    // the blanks stay too.
    std::int32_t cut = end;
    for (std::int32_t at = end; at < length && blankOfStyle0(at); ++at)
        if (editor(SCI_GETCHARAT, static_cast<uptr_t>(at)) == '\n') cut = at;
    if (cut <= start) return;
    editor(SCI_SETSELECTIONSTART, static_cast<uptr_t>(start));
    editor(SCI_SETSELECTIONEND, static_cast<uptr_t>(cut));
    editor(SCI_CLEAR);
}

void CRuleEditorDialog::insertGeometryText(const ScriptGeometry& geometry) {
    char statement[messageSize];
    // The model tells where a geometry with this id belongs; a negative answer means the start of
    // the text.
    const int position = std::max(0, model.insertPosition(geometry.id));
    std::size_t used = 0;
    // Separates the statement from the text before it, which does not exist at position 0.
    if (position != 0) statement[used++] = '\n';
    used += static_cast<std::size_t>(
        writeGeometryStatement(geometry, model.resolution, statement + used, sizeof statement - used - 1));
    // One byte was held back above for this break. At the end of the text Scintilla returns 0
    // here, so the last statement also gets one.
    if (editor(SCI_GETCHARAT, static_cast<uptr_t>(position)) != '\n') statement[used++] = '\n';
    // An empty target makes the replacement a plain insertion and needs no selection.
    editor(SCI_SETTARGETSTART, static_cast<uptr_t>(position));
    editor(SCI_SETTARGETEND, static_cast<uptr_t>(position));
    editor(SCI_REPLACETARGET, used, reinterpret_cast<sptr_t>(statement));
}

void CRuleEditorDialog::replaceGeometryText(const ScriptGeometry& geometry) {
    char statement[messageSize];
    const int n = writeGeometryStatement(geometry, model.resolution, statement, sizeof statement);
    editor(SCI_SETTARGETSTART, static_cast<uptr_t>(std::max(0, geometry.span.startOffset)));
    // The span includes its last character: offsets 10 to 24 replace 15 bytes. The span must match
    // the text now in the pane.
    editor(SCI_SETTARGETEND, static_cast<uptr_t>(std::max(0, geometry.span.endOffset + 1)));
    editor(SCI_REPLACETARGET, static_cast<uptr_t>(n), reinterpret_cast<sptr_t>(statement));
}

void CRuleEditorDialog::appendText(int which, const char* text) {
    if (text == nullptr || (which != editorPane && which != outputPane)) return;
    // The output pane goes through appendOutput because it is read-only.
    if (which == outputPane) {
        appendOutput(text, std::strlen(text));
    } else {
        editor(SCI_APPENDTEXT, std::strlen(text), reinterpret_cast<sptr_t>(text));
    }
}

void CRuleEditorDialog::setScriptMode() {
    // The mode is set before the styles that depend on it. The pane then shows the last applied
    // text, so edits made since are dropped.
    languageMode = 1;
    applyStyles();
    setEditorText(appliedText.c_str());
}

// ---- Checking --------------------------------------------------------------------------

bool CRuleEditorDialog::checkScript(bool compile) {
    // Parses the pane's text, marks and lists the errors, and returns whether there were none.
    // With compile set it also hands the configuration to the rule engine. Without an owner there
    // is nothing to check against.
    if (owner == nullptr) return false;
    const std::string text = editorText();
    clearOutput();
    errorCount = 0;
    lastErrorStart = -1;
    // Forgets places from the previous check, which onSyntaxError would otherwise mark again.
    detailStart = detailEnd = -1;
    detailText[0] = '\0';
    messageCopy[0] = '\0';
    // Old marks are removed over the whole text first, since the parser reports faults but not the
    // places that have become correct.
    styleIndicators(0, static_cast<std::int32_t>(editor(SCI_GETTEXTLENGTH)), 0);
    restoreStyling();
    if (compile) {
        // With no edit position, errors are marked in full even in the statement typed last.
        editPosition = -1;
        appendOutput("Start parser...\n", 16);
    }
    std::string summary;
    char piece[128];
    ConfigDataBase& config = owner->configuration();
    // A text this long is not parsed, so the model keeps its earlier content.
    if (text.size() >= static_cast<std::size_t>(maxCheckedLength)) {
        ++errorCount;
        summary = "Maximum script size (16000 characters) exceeded.\n";
    } else {
        auto* parser = createTracked<kiv::XmlRulesParser>(kSource, __LINE__, config.format.width, config.format.height);
        bool ok = false;
        if (parser != nullptr) {
            // During this call the parser reports to onErrorDetail and onSyntaxError, which raise
            // errorCount.
            ok = parser->parse(text.c_str(), owner->deviceRecord(), this);
            // The model is fetched even after a failed parse, because the summary below counts its
            // statements.
            ok = parser->getScriptModel(model) && ok;
            destroyTracked(kSource, __LINE__, parser);
        }
        // A failure that came without a message still counts as one error, so it cannot end as
        // "ok".
        if (!ok && errorCount == 0) errorCount = 1;
        if (model.geometryCount == 1) summary += "1 geometry statement, ";
        else if (model.geometryCount > 1) summary += std::to_string(model.geometryCount) + " geometry statements, ";
        if (model.taskCount == 1) summary += "1 task, ";
        else if (model.taskCount > 1) summary += std::to_string(model.taskCount) + " tasks, ";
        const int plain = model.scriptSize(false);
        const int packed = model.scriptSize(true);
        int size = plain;
        // The smaller form counts: 900 plain and 400 packed bytes give 400. A negative packed size
        // means there is none, and the plain size is used.
        if (packed >= 0 && packed < plain) {
            size = packed;
            std::snprintf(piece, sizeof piece, "scriptsize %d bytes (compressed), ", packed);
        } else {
            std::snprintf(piece, sizeof piece, "scriptsize %d bytes, ", plain);
        }
        summary += piece;
        if (ownerEditor != nullptr) {
            // The smaller of the owner's limit and the fixed cap applies; a script of exactly that
            // size passes.
            const auto limit = static_cast<int>(std::min(owner->maxScriptSize(), deviceLimitCap));
            if (limit < size) {
                ++errorCount;
                std::snprintf(piece, sizeof piece, "Maximum compressed script size (%d bytes) exceeded.\n", limit);
                summary += piece;
            } else {
                owner->accept();
            }
        }
    }
    if (errorCount != 0) {
        summary += errorCount == 1 ? std::string("1 error.") : std::to_string(errorCount) + " errors.";
    } else {
        std::string ending = "ok.";
        if (ownerEditor != nullptr) {
            // Reached only without errors, so the configuration keeps the last correct script
            // while the user is typing.
            ownerEditor->rebuildTaskObjects(model, 0);
            config.script = model;
            if (compile) {
                RuleEngineHook* hook = ownerEditor->ruleEngineHook();
                if (hook != nullptr && hook->takeConfiguration()) {
                    // Becomes the text for Cancel only after the engine has taken the
                    // configuration.
                    appliedText = smart_string::fromText(text.c_str(), static_cast<std::uint32_t>(text.size()));
                } else {
                    ending = "error: out of resources.";
                    // Counted as an error, so the result is false and the OK button is disabled.
                    errorCount = 1;
                }
            }
        }
        summary += ending;
    }
    appendOutput(summary.c_str(), summary.size());
    outputToEnd();
    okButton.enable(errorCount == 0);
    return errorCount == 0;
}

// Called by the parser during a check. An error in the statement being typed is shown more mildly
// than one elsewhere, so half-written text is not covered with marks.
void CRuleEditorDialog::onSyntaxError(std::int32_t start, std::int32_t end, const char* message) {
    // editPosition -1 (a full check) and detailStart -1 (no exact place) name no place.
    const bool editing = editPosition >= 0 && ((editPosition >= start && editPosition <= end) ||
                                               (detailStart >= 0 && editPosition >= detailStart && editPosition <= detailEnd));
    if (editing) {
        styleIndicators(start, end - start, 0);
        // While typing, the exact place is underlined only when it ends before the caret. With the
        // caret at 20, a detail from 12 to 15 is marked, one from 18 to 25 is not.
        if (detailStart >= 0 && detailEnd < editPosition) styleIndicators(detailStart, detailEnd - detailStart, kIndicator0);
    } else {
        styleIndicators(start, end - start, kIndicator1);
        if (detailStart >= 0) styleIndicators(detailStart, detailEnd - detailStart, kIndicator0);
    }
    restoreStyling();
    // Several reports with the same start are listed and counted once; their marks have been set
    // above all the same.
    if (message == nullptr || message[0] == '\0' || start == lastErrorStart) return;
    copyBounded(messageCopy, sizeof messageCopy, message);
    appendOutput(messageCopy, std::strlen(messageCopy));
    outputToEnd();
    ++errorCount;
    lastErrorStart = start;
}

void CRuleEditorDialog::onErrorDetail(std::int32_t start, std::int32_t end, const char* detail) {
    // Only stores the place; onSyntaxError draws it, so the detail has to arrive before its error.
    detailStart = start;
    detailEnd = end;
    copyBounded(detailText, sizeof detailText, detail);
}

// ---- Buttons and closing -----------------------------------------------------------------

void CRuleEditorDialog::closeAsOk(int result) {
    // With an owner editor that side closes the dialog, else it ends itself. The object may be
    // gone on return, so callers touch no members afterwards.
    if (ownerEditor != nullptr) {
        ownerEditor->closeScriptEditor();
    } else {
        EndDialog(result);
    }
}

void CRuleEditorDialog::onOk() {
    // A copy on the stack keeps the flag readable after the owner has deleted the dialog.
    const std::shared_ptr<bool> alive = alive_;
    const bool ok = checkScript(true);
    if (ok && owner != nullptr) owner->apply();
    // The flag is tested first, since errorCount is a member. With errors the dialog stays open.
    if (!*alive || errorCount != 0) return;
    closeAsOk(IDOK);
}

void CRuleEditorDialog::onApply() {
    // Apply leaves the dialog open, whatever the result.
    if (checkScript(true) && owner != nullptr) owner->apply();
}

// Goes back to the last applied text, checks it and gives it to the engine again before closing.
// When one of these steps fails, the dialog stays open.
void CRuleEditorDialog::onCancel() {
    const std::shared_ptr<bool> alive = alive_;
    // The insertion below has to start a check, whose errorCount is read further down.
    autoCheck = true;
    settingText = true;
    editorWith(SCI_SETTEXT, 0, appliedText.c_str());
    settingText = false;
    if (!*alive) return;
    // An empty text inserts nothing, so no notice has checked it.
    if (appliedText.c_str()[0] == '\0') (void)checkScript(false);
    if (!*alive) return;
    (void)model.parse(appliedText.c_str(), true);
    if (!*alive || errorCount != 0) return;
    if (ownerEditor != nullptr) {
        RuleEngineHook* hook = ownerEditor->ruleEngineHook();
        // No hook, or a hook that refuses, counts as an error and keeps the dialog open with OK
        // disabled.
        if (hook == nullptr || !hook->takeConfiguration()) {
            if (!*alive) return;
            errorCount = 1;
            okButton.enable(false);
            return;
        }
        if (!*alive) return;
    }
    closeAsOk(IDCANCEL);
}

void CRuleEditorDialog::onClose() {
    // Unlike Cancel, closing by the title bar neither restores the applied text nor checks it.
    if (ownerEditor != nullptr) {
        ownerEditor->closeScriptEditor();
    } else {
        DestroyWindow();
    }
}

void CRuleEditorDialog::detachOwner() {
    // From here on checks return false and WindowProc passes no pane notices or menu commands on.
    owner = nullptr;
    ownerEditor = nullptr;
}

// The last call for the window. The panes went with it as children, so their handles and direct
// functions are merely dropped.
void CRuleEditorDialog::PostNcDestroy() {
    closing_ = true;
    owner = nullptr;
    editorWindow.hwnd = nullptr;
    outputWindow.hwnd = nullptr;
    editorCall = outputCall = nullptr;
    // The pointer is cleared before the call, so a nested close finds no owner editor to call
    // again.
    if (RuleEditorOwnerEditor* e = std::exchange(ownerEditor, nullptr)) e->closeScriptEditor();
    // The flag is false when the destructor started this; otherwise the dialog deletes itself and
    // must therefore come from new.
    if (*alive_) delete this;
}

// ---- Window procedure --------------------------------------------------------------------

void CRuleEditorDialog::handleNotification(const SCNotification& n) {
    if (n.nmhdr.hwndFrom != editorWindow.hwnd) return;
    if (n.nmhdr.code == SCN_CHARADDED) {
        // Moves the edit position past the typed character. A ';' typed at 20 gives 22, beyond a
        // statement that ends at 21, so its errors are now marked in full; a blank moves it by
        // one.
        if (n.ch == ';') editPosition += 2;
        else if (n.ch == ' ' || n.ch == '\t' || n.ch == '\n') editPosition += 1;
        if (autoCheck) (void)checkScript(false);
    } else if (n.nmhdr.code == SCN_MODIFIED) {
        if (n.modificationType & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) {
            // The text has not changed yet at this notice, so only the position is kept for the
            // check that follows the change.
            editPosition = static_cast<std::int32_t>(n.position);
        } else if (autoCheck && !((n.modificationType & SC_MOD_DELETETEXT) && settingText)) {
            (void)checkScript(false);
        }
    }
}

void CRuleEditorDialog::showContextMenu(HWND window, POINT screen) {
    // Remembers the pane, because the chosen command arrives later without naming it. Other
    // windows get no menu.
    if (window == editorWindow.hwnd) menuPane = editorPane;
    else if (window == outputWindow.hwnd) menuPane = outputPane;
    else return;
    // The menu is a member that outlives the call, so the previous one is released before a new
    // one is built.
    menu.DestroyMenu();
    if (!menu.CreatePopupMenu()) return;
    const auto item = [this](UINT id, const char16_t* text, bool enabled) {
        menu.AppendMenuW(MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), id, tr("RuleEditor", text));
    };
    // Equal ends mean an empty selection, which greys Cut, Copy and Delete.
    const bool selection = pane(menuPane, SCI_GETSELECTIONSTART) != pane(menuPane, SCI_GETSELECTIONEND);
    if (menuPane == editorPane) {
        item(undoId, u"Undo", editor(SCI_CANUNDO) != 0);
        item(redoId, u"Redo", editor(SCI_CANREDO) != 0);
        menu.AppendMenuW(MF_SEPARATOR);
        item(cutId, u"Cut", selection);
        item(copyId, u"Copy", selection);
        item(pasteId, u"Paste", editor(SCI_CANPASTE) != 0);
        item(deleteId, u"Delete", selection);
        menu.AppendMenuW(MF_SEPARATOR);
        item(saveAsId, u"Save As...", true);
        item(loadId, u"Load...", true);
        menu.AppendMenuW(MF_SEPARATOR);
        item(selectAllId, u"Select All", true);
    } else {
        item(cutId, u"Cut", selection);
        item(copyId, u"Copy", selection);
        item(deleteId, u"Delete", selection);
        menu.AppendMenuW(MF_SEPARATOR);
        item(deleteAllId, u"Delete All", true);
        item(selectAllId, u"Select All", true);
    }
    // The choice comes back to this dialog as WM_COMMAND, which WindowProc hands to
    // runEditCommand.
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, screen.x - 4, screen.y, this);
}

void CRuleEditorDialog::runEditCommand(int which, UINT id) {
    if (which != editorPane && which != outputPane) return;
    switch (id) {
        case cutId: pane(which, SCI_CUT); break;
        case copyId: pane(which, SCI_COPY); break;
        case deleteId: pane(which, SCI_CLEAR); break;
        case undoId: pane(which, SCI_UNDO); break;
        case redoId: pane(which, SCI_REDO); break;
        case pasteId: pane(which, SCI_PASTE); break;
        case saveAsId: (void)saveTaskFileAs(); break;
        case loadId: (void)loadTaskFile(); break;
        case deleteAllId:
            pane(which, SCI_SELECTALL);
            // The output pane is read-only and would ignore the clearing, so the lock is lifted
            // around it.
            if (which == outputPane) output(SCI_SETREADONLY, 0);
            pane(which, SCI_CLEAR);
            if (which == outputPane) output(SCI_SETREADONLY, 1);
            break;
        case selectAllId: pane(which, SCI_SELECTALL); break;
        default: break;
    }
}

LRESULT CRuleEditorDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Taken before any handler runs, since notices and commands can end in the owner deleting the
    // dialog.
    const std::shared_ptr<bool> alive = alive_;
    LRESULT result = 0;
    // The splitter comes first and can finish a message, which then reaches neither the panes'
    // handlers nor the base class.
    if (splitterMessage(message, wParam, lParam, &result)) return result;
    if (owner != nullptr) {
        if (message == WM_NOTIFY && lParam != 0) {
            handleNotification(*reinterpret_cast<const SCNotification*>(lParam));
        } else if (message == WM_CONTEXTMENU) {
            showContextMenu(reinterpret_cast<HWND>(wParam), EditorWindow::pointFrom(lParam));
        } else if (message == WM_COMMAND && lParam == 0 && LOWORD(wParam) >= cutId && LOWORD(wParam) <= selectAllId) {
            // A zero lParam marks a menu command as opposed to one from a control. New menu ids
            // must lie between cutId and selectAllId to get here.
            runEditCommand(menuPane, LOWORD(wParam));
        }
        // After a deletion the base class must not be called on this object.
        if (!*alive) return 0;
    }
    return mui::Dialog::WindowProc(message, wParam, lParam);
}

BOOL CRuleEditorDialog::PreTranslateMessage(MSG* msg) {
    // Enter types a line break in the editor pane; the default-button rule
    // of the toolkit's dialogs would swallow it.
    if (msg != nullptr && msg->wParam == VK_RETURN && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
        editorWindow.hwnd != nullptr && msg->hwnd == editorWindow.hwnd)
        return FALSE;
    return mui::Dialog::PreTranslateMessage(msg);
}
