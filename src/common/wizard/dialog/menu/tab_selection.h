#pragma once
// What the set-up pages' popup window asks and tells its owner, in the
// owner's slot order. The owner's TabInfo part says where the popup goes.

class TabSelection {
public:
    // The window has closed; the owner no longer refers to it.
    virtual int popupClosed() = 0;
    // 1-based index of the newly selected tab; -1 when the window closes.
    virtual void selectTab(int index) = 0;
    // The window exists: the owner adds its pages as tabs.
    virtual void fillTabs() = 0;
    // The size of the page area in pixels.
    virtual void popupSize(int& width, int& height) const = 0;
    // Called on close before selectTab(-1).
    virtual void closing() {}

protected:
    ~TabSelection() = default;
};
