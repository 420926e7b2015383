#pragma once
// The strip of tabs above the configuration pages: a system tab control that
// keeps one page dialog per tab, shows the page of the selected tab and
// hides the others, and paints its tabs in the style's colours. Its owner
// places it over the parent's top; the pages lie below it.

#include <string>
#include <vector>

#include "common/ui/dialog/dialog.h"
#include "platform/mfc/mfc.h"

namespace mui {

class TabControl : public CTabCtrl, public TabControlLink {
public:
    TabControl();

    void PreSubclassWindow() override;
    // Creates the window in the parent (null: its own parent) when there
    // is none, then covers the parent's top down to the pages' area.
    void place(CWnd* parent);
    void addTab(const std::u16string& title, Dialog* page);
    void insertTab(int index, const std::u16string& title, Dialog* page);
    // The first tab with this title: its page hidden and destroyed. False
    // when there is none.
    bool removeTab(const std::u16string& title);
    // The page of the index after selecting it; for an index outside the
    // pages the current page, nothing changed.
    Dialog* selectTab(int index);

    virtual void show(bool visible);
    virtual void switchPage(int oldIndex, int newIndex);
    virtual void onLButtonDown(UINT keys, POINT point);
    virtual void onLButtonUp(UINT keys, POINT point);

    bool visible() const override { return visible_; }
    CWnd* tabWindow() override { return this; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The title of a tab as the control gives it back (at most 98 units).
    std::u16string title(int index) const;
    // The page at a position; null for a position without page or beyond
    // the tabs (such reads do not grow the array).
    Dialog* pageAt(int index) const;

    std::vector<Dialog*> pages;
    bool visible_ = false;
    bool placeholder = false;
    RECT stripRect{};

private:
    void paint();
    Dialog*& pageSlot(int index);

    HWND movedArrows_ = nullptr;
};

}  // namespace mui
