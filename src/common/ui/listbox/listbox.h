#pragma once
// The toolkit's list of text rows: an owner-drawn system list box with a
// caption above it, a highlight of the row under the cursor, an action
// glyph at the right end of the selected row that the user clicks to act
// on that row, and a round action button below the rows. The list shrinks
// to its rows and the button follows the last row.

#include <string>

#include "common/ui/buttons/buttons.h"
#include "common/ui/dialog/dialog.h"
#include "common/ui/labels/labels.h"
#include "common/ui/layout/layout.h"
#include "platform/mfc/mfc.h"

namespace mui {

// The high word of the WM_COMMAND a click on the action zone sends.
inline constexpr WORD kListAction = 7;

class Listbox : public CListBox, public LayoutInfo, public ToolHitSource {
public:
    Listbox(unsigned layoutFlags, const std::u16string& caption, int rows, int width,
            const std::u16string& buttonToolTip);

    virtual bool isCreated() const { return m_hWnd != nullptr; }
    virtual void onLButtonDown(UINT keys, POINT point);

    CWnd* getWindow() override { return this; }
    void create(const RECT& rect, LayoutHost* parent) override;
    void place(const RECT& rect, LayoutHost* parent) override;

    int addString(const std::u16string& text);
    void clear();
    void setVisibleRows(int n);
    void relayout();

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* info) const override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    FramedIconButton button;
    Text label;
    int actionRow = -1;
    int hoverRow = -1;
    int rowHeight = 0;
    int count = 0;

private:
    bool readOnly() const { return (flags & 0x1000) != 0; }
    void onMouseMove(POINT point);
    void paintCaption();

    LayoutHost* host_ = nullptr;
};

}  // namespace mui
