#pragma once
// Injected input, as the tests and the host drive it. Each call appends raw
// events to the calling thread's raw input; they become window messages
// when retrieved, so a capture or focus set by an earlier handler holds.
// Every event advances the input clock by 1 ms.

#include <string_view>

#include "platform/win32/base/types.h"

namespace plat::win32::testing {

class Input {
public:
    enum class Button { left, right };

    // The cursor moves; WM_SETCURSOR and WM_MOUSEMOVE to the target.
    static void moveTo(POINT screen);
    // At the current (injected) position.
    static void press(Button button = Button::left);
    static void release(Button button = Button::left);
    static void click(POINT screen, Button button = Button::left);
    // Two left clicks: down, up, double click, up on a CS_DBLCLKS class.
    static void doubleClick(POINT screen);
    static void wheel(int delta);
    static void keyDown(UINT vk);
    static void keyUp(UINT vk);
    static void key(UINT vk);
    // Per character its key of the fixed map (Shift around shifted ones), or
    // a WM_CHAR alone for characters the map has not.
    static void type(std::u16string_view text);
    static void advanceTime(DWORD ms);
    // Where the injected events leave the cursor.
    static POINT cursorPos();
    // A click on the close box of a window: WM_SYSCOMMAND(SC_CLOSE) to it.
    static void closeBox(HWND hwnd);
};

}  // namespace plat::win32::testing
