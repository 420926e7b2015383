#pragma once
// CRuleEditorDialog: the modeless task-script editor. An editing pane of the
// "Scintilla" component shows the script, a read-only pane below it the
// compiler's messages, a splitter bar lies between them and OK, Apply and
// Cancel along the bottom. Every edit checks the script: errors are marked in
// the text (an orange squiggle over the statement, a red underline at the
// exact place) and listed in the output pane with a summary. OK and Apply
// compile the script into the configuration, Cancel returns to the text last
// applied. A context menu offers the edit commands and task files "*.evl".
// The dialog deletes itself when its window is gone.

#include <cstdint>
#include <memory>
#include <string>

#include "common/evl/editor/rule_editor_owner.h"
#include "common/evl/script_content.h"
#include "common/foundation/smart_string.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "common/ui/buttons/buttons.h"
#include "common/ui/dialog/dialog.h"
#include "platform/scintilla/scintilla.h"

// The window-handle wrapper of the panes and the dialog.
class EditorWindow {
public:
    // Cursor kinds.
    enum Cursor { arrow = 0, textBeam = 1, arrowToo = 2, upArrow = 3, wait = 4, sizeWestEast = 5, sizeNorthSouth = 6 };

    EditorWindow() = default;
    explicit EditorWindow(HWND window) : hwnd(window) {}

    // Destroys the window and forgets it.
    void destroy();
    // The point of a mouse message's packed coordinates (signed).
    static POINT pointFrom(LPARAM lParam);
    // All zero without a window.
    RECT clientRect() const;
    RECT windowRect() const;
    bool hasFocus() const;
    // Without erasing; the whole window when rect is null.
    void invalidate(const RECT* rect = nullptr) const;
    static void setCursor(int kind);
    // Moves and sizes without activation or z-order change.
    void setPosition(const RECT& rect) const;
    // A popup at rect relative to the reference window's screen origin; a
    // negative left or top edge moves to 0, the size kept.
    void setPopupPosition(const RECT& rect, HWND reference) const;
    void setText(const std::u16string& text) const;
    // Shown without activation, or hidden.
    void show(bool shown) const;

    HWND hwnd = nullptr;
};

class CRuleEditorDialog : public mui::Dialog, public SyntaxCheckerCallback {
public:
    static constexpr UINT templateId = 10301;
    static constexpr UINT applyId = 0x3021;
    // Context-menu commands.
    static constexpr UINT cutId = 210;
    static constexpr UINT copyId = 211;
    static constexpr UINT deleteId = 212;
    static constexpr UINT undoId = 213;
    static constexpr UINT redoId = 214;
    static constexpr UINT pasteId = 215;
    static constexpr UINT saveAsId = 216;
    static constexpr UINT loadId = 217;
    static constexpr UINT deleteAllId = 218;
    static constexpr UINT selectAllId = 219;
    static constexpr int editorPane = 1;
    static constexpr int outputPane = 2;
    // Script sizes.
    static constexpr std::size_t textBufferSize = 32768;
    static constexpr std::int32_t maxCheckedLength = 16000;
    static constexpr std::uint32_t deviceLimitCap = 2000;
    static constexpr std::size_t fileNameSize = 260;
    static constexpr std::size_t messageSize = 1024;

    // Creates the buttons and the model (a copy of the context's
    // configuration model), then the window from template 10301. A context
    // may be null (the dialog then checks nothing).
    CRuleEditorDialog(RuleEditorContext* owner, CWnd* parent);
    ~CRuleEditorDialog() override;

    // The model's picture size; nothing is compiled.
    void setResolution(std::int32_t width, std::int32_t height);
    // Shows a configuration's script; with autoCheck the new text is checked.
    void setScriptText(const char* text, bool autoCheck);
    // Scrolls the editor by n lines (past the last line allowed).
    void scrollToLine(int n);
    // Deletes a geometry statement and the blanks around it from the text.
    void deleteTextRange(const ScriptGeometry& geometry);
    // Checks the editor text; true when no error was counted.
    bool checkScript(bool compile);
    [[nodiscard]] bool loadTaskFile();
    [[nodiscard]] bool saveTaskFileAs();
    void runEditCommand(int pane, UINT id);
    void detachOwner();
    void setOwnerEditor(RuleEditorOwnerEditor* editor) { ownerEditor = editor; }

    // Writes a geometry statement at the model's insertion position.
    void insertGeometryText(const ScriptGeometry& geometry);
    // Rewrites a geometry statement in place.
    void replaceGeometryText(const ScriptGeometry& geometry);
    void appendText(int pane, const char* text);
    // Script mode again: styles, and the applied text shown.
    void setScriptMode();

    void onSyntaxError(std::int32_t start, std::int32_t end, const char* message) override;
    void onErrorDetail(std::int32_t start, std::int32_t end, const char* detail) override;

    // Places panes, buttons and splitter in a client area of that size.
    void layout(int width, int height);

    // Whether the dialog is going away (its window is gone).
    bool closing() const { return closing_; }

    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    mui::Button okButton;
    mui::Button cancelButton;
    mui::Button applyButton;
    EditorWindow editorWindow;
    EditorWindow outputWindow;
    EditorWindow dialogWindow;
    sci::SciFnDirect editorCall = nullptr;
    sci::sptr_t editorHandle = 0;
    sci::SciFnDirect outputCall = nullptr;
    sci::sptr_t outputHandle = 0;
    int menuPane = 0;
    smart_string appliedText;
    int languageMode = 1;
    bool autoCheck = true;
    bool settingText = false;
    RuleEditorOwnerEditor* ownerEditor = nullptr;
    std::int32_t editPosition = 0;
    std::int32_t detailStart = -1;
    std::int32_t detailEnd = -1;
    ScriptContent model;
    char detailText[messageSize] = {};
    char messageCopy[messageSize] = {};
    std::int32_t errorCount = 0;
    std::int32_t lastErrorStart = -1;
    RuleEditorContext* owner = nullptr;
    bool loaded = false;
    CMenu menu;
    RECT splitter{};
    int rightMargin = 10;
    int leftMargin = 0;
    int topMargin = 10;
    int bottomMargin = 50;
    int splitterHeight = 7;
    int outputHeight = 30;
    int dragStartHeight = 0;
    POINT dragStartPoint{};
    bool dragging = false;

private:
    sci::sptr_t editor(UINT message, sci::uptr_t wParam = 0, sci::sptr_t lParam = 0);
    sci::sptr_t editorWith(UINT message, sci::uptr_t wParam, const char* text) {
        return editor(message, wParam, reinterpret_cast<sci::sptr_t>(text));
    }
    sci::sptr_t output(UINT message, sci::uptr_t wParam = 0, sci::sptr_t lParam = 0);
    sci::sptr_t pane(int which, UINT message, sci::uptr_t wParam = 0, sci::sptr_t lParam = 0);
    void setUpPanes();
    void applyStyles();
    void layoutClient();
    // The editor text, at most 32767 characters.
    std::string editorText();
    void setEditorText(const char* text);
    void appendOutput(const char* text, std::size_t length);
    void clearOutput();
    void outputToEnd();
    void styleIndicators(std::int32_t start, std::int32_t length, int value);
    void restoreStyling();
    void showContextMenu(HWND pane, POINT screen);
    void handleNotification(const sci::SCNotification& n);
    // Splitter, size limit and painting; true when the message was taken.
    bool splitterMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    void closeAsOk(int result);

    void onSize(UINT type, int cx, int cy);
    void onShowWindow(BOOL show, UINT status);
    void onClose();
    void onOk();
    void onCancel();
    void onApply();

    HMODULE component_ = nullptr;
    bool closing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Registers template 10301 for the plug-in's instance (once).
void registerRuleEditorTemplate();
