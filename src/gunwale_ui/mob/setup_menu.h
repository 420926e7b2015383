#pragma once
// What the plug-in's options ask of the set-up menu: page selection and
// names, the page states, the background image, the search modes, the help
// path, the language and the flags the host switches.

#include <string>

#include "gunwale_ui/plugin/tab_info.h"
#include "platform/win32/ui.h"

class SetupMenuIfc {
public:
    // The open state of the menu (its pages are shown).
    static constexpr int kOpen = 2;
    static constexpr int kPageCount = 6;

    virtual ~SetupMenuIfc() = default;

    virtual void setImageUrl(const std::string& path) = 0;
    virtual void selectPage(int page) = 0;
    virtual void setPageStateApply() = 0;
    virtual void setPageStateNormal() = 0;
    virtual void applyOnClose() = 0;
    // The name of page 0..kPageCount-1 (UTF-8), empty for none.
    virtual std::string pageName(int page) const = 0;
    virtual int currentPage() const = 0;
    virtual int openState() const = 0;
    virtual int searchModeCount() const = 0;
    // The name of search mode 1..searchModeCount() (UTF-8).
    virtual std::string searchModeName(int mode) const = 0;
    virtual std::string helpPath() const = 0;
    virtual std::string folder() const = 0;
    virtual std::string moduleName() const = 0;
    // Keeps the language and sets the algorithm again, so that every text
    // is rebuilt.
    virtual void setLanguage(const std::string& language) = 0;
    // Closes the set-up window: the popup, or the pages in a host's panel.
    virtual void closeSetup() = 0;
    // The window that hosts the pages (null: none); a window gets them made
    // inside it.
    virtual void setParentWindow(HWND window) = 0;
    // Whether the set-up window is a child of the window.
    virtual bool hostedBy(HWND window) const = 0;

    TabInfo popupPosition;
    bool configMode = false;
    bool pagesQueried = false;
};
