#pragma once
// The toolkit's drop-down choice: a labelled system drop-down list whose
// closed field and rows the toolkit paints. The whole frame turns to the
// highlight colour while the cursor is over it or its list is open; the open
// list lies under the frame, as wide as it; the parent hears of every newly
// highlighted row while the list is open.

#include <cstdint>
#include <string>

#include "common/ui/labelled/labelled.h"
#include "platform/mfc/mfc.h"

namespace mui {

// The high word of the WM_COMMAND for a newly highlighted row.
inline constexpr WORD kComboHighlight = 11;

class Combobox : public ControlBase<CComboBox> {
public:
    Combobox(const std::u16string& caption = {}, unsigned layoutFlags = 0, int width = 0);

    void measure() override;
    void create(const RECT& rect, LayoutHost* parent) override;
    void place(const RECT& rect, LayoutHost* parent) override;

    int addString(const std::u16string& text);
    void setHot(bool hot);

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool hot = false;
    std::int64_t highlightedRow = -1;
    int minVisible = 10;

private:
    void paint();
};

}  // namespace mui
