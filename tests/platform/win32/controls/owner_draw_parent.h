#pragma once
// A visible top-level parent at (100, 100) that records what its owner-drawn
// controls ask of it: WM_DRAWITEM calls (copied), WM_MEASUREITEM answers,
// WM_COMMAND and WM_NOTIFY codes in order, and WM_VKEYTOITEM answers.

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/controls.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/window_testing.h"

namespace testsupport {

struct DrawCall {
    UINT type, id, item, action, state;
    HWND window;
    RECT rect;
};

struct Notice {
    UINT message;  // WM_COMMAND or WM_NOTIFY
    UINT id;
    UINT code;
};

class OwnerDrawParent {
public:
    explicit OwnerDrawParent(int width = 300, int height = 200);
    ~OwnerDrawParent();

    HWND hwnd = nullptr;
    // The heights WM_MEASUREITEM answers, by itemID (-1 the combo field).
    UINT rowHeight = 20;
    UINT fieldHeight = 18;
    std::vector<MEASUREITEMSTRUCT> measured;
    std::vector<DrawCall> draws;
    std::vector<Notice> notices;
    // Called for each WM_COMMAND as it arrives (with its code).
    std::function<void(WORD code)> onCommand;
    LRESULT vkeyAnswer = -1;
    LRESULT selChangingAnswer = FALSE;

    std::vector<UINT> commandCodes() const;
    std::vector<UINT> notifyCodes() const;
    void clear() {
        draws.clear();
        notices.clear();
    }
    HWND child(LPCWSTR className, DWORD style, int x, int y, int w, int h, int id = 42);
};

}  // namespace testsupport
