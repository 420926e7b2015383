#pragma once
// The base of the toolkit's dialogs and pages: a class-library dialog from a
// template, with a message table per instance, placement in its parent,
// vertical scrolling of tall content, the Enter key routed to the nearest
// default button, tooltips of toolkit controls and ids for controls made at
// run time.

#include <string>
#include <vector>

#include "common/ui/layout/layout.h"
#include "platform/mfc/mfc.h"

namespace mui {

// The toolkit's page template: a child without caption, 246 x 320 dialog
// units, Tahoma 8, no items.
inline constexpr UINT kPageTemplate = 1030;
// Its layout, for a template that adds items to it.
DialogTemplate pageTemplate();
// Registers it for the plug-in's instance (once).
void registerPageTemplate();

inline constexpr UINT kUserMessage = 0x8070;

// The tab control a page sits in, as the page sees it.
class TabControlLink {
public:
    // Whether the tab strip is shown.
    virtual bool visible() const = 0;
    virtual CWnd* tabWindow() = 0;

protected:
    ~TabControlLink() = default;
};

// What a tooltip hit test answers.
struct ToolHit {
    std::u16string text;
    RECT rect{};
    HWND owner = nullptr;
    UINT_PTR id = 0;
};

// A control whose parts are tools of their own. The answer is the tool id
// or -1; the text it puts into info->lpszText is allocated with std::malloc
// and belongs to the caller, which frees it with std::free.
class ToolHitSource {
public:
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const = 0;

protected:
    ~ToolHitSource() = default;
};

class Dialog : public CDialog, public LayoutHost {
public:
    Dialog(Dialog* parent, UINT templateId);
    Dialog(CWnd* window, UINT templateId);
    // A dialog whose window is made inside `parent` itself, whatever window
    // that is.
    struct ChildOf {};
    Dialog(ChildOf, CWnd* parent, UINT templateId);
    ~Dialog() override;

    virtual LRESULT onUserMessage(WPARAM wParam, LPARAM lParam);

    // Creates the window when there is none; true when it exists.
    bool create();
    // Without window a hide does nothing and anything else creates it first.
    void show(int command);
    RECT getClientRect() const;
    // Copies a table that ends with an all-zero entry (size in bytes) and
    // makes it this dialog's message table.
    void setMessageEntries(const AFX_MSGMAP_ENTRY* table, std::size_t bytes);
    void setMessageEntries(const std::vector<AFX_MSGMAP_ENTRY>& table) {
        setMessageEntries(table.data(), table.size() * sizeof(AFX_MSGMAP_ENTRY));
    }
    // The standard handlers: vertical scroll, mouse move, control colour,
    // help, kUserMessage.
    static std::vector<AFX_MSGMAP_ENTRY> standardEntries();
    int nextId() override;
    void setContentHeight(int height) override;
    void placeInParent();
    void arrangeButtons(const std::vector<LayoutInfo*>& buttons, int align);
    void onVScroll(UINT code, UINT position);
    void relayMouseMove(HWND child, POINT screen) override;
    // The tool under a client point: its id, or -1.
    INT_PTR toolHitTest(POINT point, ToolHit* hit) const;

    RECT layoutRect() const override { return rect; }
    CWnd* hostWindow() override { return this; }

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    const AFX_MSGMAP* GetMessageMap() const override;

    TabControlLink* tabControl = nullptr;
    Dialog* ownerDialog = nullptr;
    RECT rect{};
    SCROLLINFO scroll{};
    int nextControlId = 0xC000;
    // The tool the last relayed move was over (-1 none).
    INT_PTR currentTool = -1;

protected:
    void onVScrollEntry(UINT code, UINT position, CScrollBar*) { onVScroll(code, position); }
    void onMouseMoveEntry(UINT, CPoint point);
    HBRUSH onCtlColorEntry(CDC* dc, CWnd* wnd, UINT type);
    BOOL onHelpEntry(HELPINFO* info) { return CWnd::OnHelpInfo(info); }
    LRESULT onUserMessageEntry(WPARAM wParam, LPARAM lParam) { return onUserMessage(wParam, lParam); }

private:
    static const AFX_MSGMAP* baseMap();

    CWnd* parentWindow_ = nullptr;
    UINT templateId_ = 0;
    std::vector<AFX_MSGMAP_ENTRY> entries_;
    AFX_MSGMAP map_{};
};

// Destroys the module's tooltip state and the tooltip control.
void destroyToolTips();
// The thread's tooltip window, made at the first relayed move over a tool;
// null before.
HWND toolTipWindow();

}  // namespace mui
