#pragma once
// The layer's own records of windows, classes and thread queues. Not part
// of the layer's surface: only the layer's sources include it.

#include <cairo.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/win32/base/types.h"
#include "platform/win32/ui/message_queue.h"
#include "platform/win32/ui/window_class.h"

namespace plat::win32::detail {

// Case-insensitive names (ASCII letters folded), as class and property
// names are compared.
std::u16string foldName(std::u16string_view name);

struct WindowClass {
    std::u16string name;
    std::u16string folded;
    ATOM atom = 0;
    WNDCLASSEXW info{};  // lpszClassName points at name
    std::atomic<int> windows{0};  // windows of the class alive now
};

// Null for an atom or name that is not registered.
std::shared_ptr<WindowClass> findClass(LPCWSTR nameOrAtom);

// The part of the client area to paint, in client coordinates.
struct UpdateRegion {
    UpdateRegion();
    ~UpdateRegion();
    UpdateRegion(const UpdateRegion&) = delete;
    UpdateRegion& operator=(const UpdateRegion&) = delete;

    bool empty() const { return cairo_region_is_empty(region) != 0; }
    void clear();

    cairo_region_t* region;
    bool erase = false;
    bool frame = false;
    bool internal = false;  // RDW_INTERNALPAINT: one WM_PAINT even when empty
};

// A standard scroll bar of a window (SB_HORZ 0, SB_VERT 1).
struct ScrollBarState {
    int min = 0;
    int max = 0;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool disabled = false;
};

struct Window {
    HWND handle = nullptr;
    DWORD thread = 0;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC proc = nullptr;
    HWND parent = nullptr;  // children only
    HWND owner = nullptr;   // top-level windows only
    std::vector<HWND> children;  // z-order, topmost first
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    std::vector<unsigned char> extra;  // the class's cbWndExtra bytes
    std::u16string text;
    HFONT font = nullptr;
    // Window and client rectangles: screen coordinates for a top-level
    // window, the parent's client coordinates for a child.
    RECT rect{};
    RECT client{};
    std::vector<std::pair<std::u16string, HANDLE>> properties;  // folded names
    UpdateRegion update;
    bool destroying = false;
    bool noRedraw = false;  // WM_SETREDRAW FALSE
    bool hiddenWithOwner = false;  // shows again when its owner does
    bool byOwner = false;          // being shown or hidden with its owner
    std::array<ScrollBarState, 2> scroll{};
    // Top-level windows: the pixels of the window, frame included, made at
    // the first show and resized with the window.
    plat::gdi::SurfaceRef surface;
};

using WindowPtr = std::shared_ptr<Window>;

// Null for a handle that is not (or no longer) a window. Thread-safe.
WindowPtr findWindow(HWND hwnd);
// As findWindow, and only a window of the calling thread.
WindowPtr findOwnWindow(HWND hwnd);
bool isChildWindow(const Window& w);
// The top-level windows, topmost first (a copy). Thread-safe.
std::vector<HWND> topLevelWindows();
// Screen position of a window's client origin.
POINT clientOrigin(const Window& w);
// The default procedure's client area of a window rectangle for the style.
RECT clientOfStyle(const RECT& window, DWORD style);
SIZE screenSize();

// The calling thread's queue and per-thread state.
struct Hook {
    HHOOK handle;
    HOOKPROC proc;
};

// An injected event, converted to a message when retrieved.
struct RawInput {
    enum class Kind { move, press, release, wheel, keyDown, keyUp, character, closeBox, clock };
    Kind kind;
    POINT point{0, 0};  // screen
    int button = 0;     // 0 left, 1 right
    int delta = 0;      // wheel
    UINT code = 0;      // virtual key or character
    HWND hwnd = nullptr;  // closeBox
    WPARAM keys = 0;    // MK_* at injection
    DWORD time = 0;
};

// The thread's input state beyond focus and capture.
struct InputState {
    HWND active = nullptr;
    HWND trackLeave = nullptr;
    // The last left press that may start a double click.
    HWND clickWindow = nullptr;
    DWORD clickTime = 0;
    POINT clickPoint{0, 0};
    // A press on a non-client part in progress.
    HWND ncWindow = nullptr;
    LRESULT ncHit = 0;
    int ncScrollPart = 0;  // 0 arrow up, 1 arrow down, 2 page up, 3 page down, 5 thumb
    int ncGrab = 0;        // thumb drag: the press's offset into the thumb
    DWORD ncRepeatAt = 0;  // input time of a held arrow's next repeat
    POINT ncStart{0, 0};
    RECT ncRect{};  // window rectangle at the press, screen
    // The injected state.
    std::array<BYTE, 256> asyncKeys{};  // bit 0x80 down
    POINT position{0, 0};
    bool positionKnown = false;
};

struct Queue {
    DWORD thread = 0;
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<MSG> posted;
    std::uint64_t generation = 0;  // counts posts, to wake waiting readers
    bool quit = false;
    int quitCode = 0;
    // Used by the owning thread only.
    std::vector<Hook> hooks;  // newest first; guarded by mutex as well
    std::array<BYTE, 256> keys{};  // bit 0x80 down, bit 0x01 toggle
    HWND focus = nullptr;
    HWND capture = nullptr;
    std::deque<RawInput> raw;  // guarded by mutex
    InputState input;
    int depth = 0;  // procedure calls in progress on the thread
};

Queue& currentQueue();
// The queue of another thread, or null when it has none.
std::shared_ptr<Queue> queueOf(DWORD thread);

// How a message reached a procedure, for MessageSpy.
enum class Delivery { sent, posted };

// Calls the window's current procedure and reports the delivery to the
// spies of the window.
LRESULT callProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Delivery delivery);
void reportDelivery(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, Delivery delivery, int depth);

// Takes the next message the filter lets through (see message_queue.h);
// WM_QUIT only with takeQuit. The thread's hooks see it first.
bool retrieveMessage(MSG* out, HWND filter, UINT filterMin, UINT filterMax, bool remove, bool takeQuit);

// Takes, translates and dispatches messages until none but WM_QUIT is
// left, at most limit of them; the number dispatched.
int dispatchPending(int limit);

// Called by DestroyWindow for the posted messages of a window being removed.
void dropPostedMessagesOf(HWND hwnd);

// The first window of the calling thread that should get WM_PAINT now and
// passes the retrieval filter (null: any window of the thread), or null.
HWND nextPaintWindow(HWND filter);

// The input clock in ms, stamped on posted messages.
DWORD inputTime();
void advanceInputTime(DWORD ms);

// ---- Input (input.cpp) -----------------------------------------------------------
// The character of a key in the fixed keyboard map, or 0.
char16_t keyCharacter(UINT vk, bool shift, bool control);
// Converts the oldest raw event; a message to deliver, or false when the
// event was consumed without one (or there was none).
bool convertRawInput(Queue& q, MSG* out);
// WM_MOUSELEAVE for a tracked window that was hidden or destroyed.
void checkMouseLeave(Queue& q);
// Forgets a window being destroyed in the thread's input state.
void forgetInputWindow(Queue& q, HWND hwnd);
// The parts of a window's scroll bar along its length, in screen
// coordinates: the bar from `start` to `end`, the thumb from `thumb` for
// `thumbLength` pixels.
struct ScrollGeometry {
    int start = 0;
    int end = 0;
    int thumb = 0;
    int thumbLength = 0;
};
ScrollGeometry scrollGeometry(const Window& w, int bar);
// The position for a thumb whose top (left) lies at `thumbStart`.
int scrollPositionAt(const Window& w, int bar, int thumbStart);
// DefWindowProcW's WM_NCHITTEST and WM_SETCURSOR.
LRESULT defaultHitTest(HWND hwnd, POINT screen);
LRESULT defaultSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam);

// Moves a window in its z-order list: HWND_TOP (and the topmost values) to
// the top, HWND_BOTTOM to the bottom, else just below `after`.
void restackWindow(HWND hwnd, HWND after);
// Moves a window to another parent's children (at the bottom) or, with a
// null parent, to the top of the top-level windows.
void reparent(const WindowPtr& w, HWND parent);

// ---- Painting (paint.cpp) --------------------------------------------------------
// Puts the window layer's side of window DCs in place (once is enough).
void installWindowSurfaces();
// Adds a region (client coordinates; null: the whole client area) to the
// window's update region, and to its visible descendants' (whose frames
// are then due too) when it has no WS_CLIPCHILDREN; frame marks the
// non-client area for WM_NCPAINT.
void invalidate(HWND hwnd, const cairo_region_t* region, bool erase, bool frame);
// The parent's client area a child covered, or nothing for a top-level
// window (the screen is composited).
void invalidateParentArea(const Window& w, const RECT& rectInParent);
// A top-level window's surface matches its size (contents kept from the
// top-left corner); nothing for children.
void ensureSurface(Window& w);
// Top-left corner of a window's window rectangle and of its client area on
// its top-level window's surface.
POINT windowOnSurface(const Window& w);
POINT clientOnSurface(const Window& w);
// The top-level window of a window (itself for a top-level one).
WindowPtr topLevelOf(const WindowPtr& w);
// Sends WM_NCPAINT when the frame flag is set (and clears it).
void paintFrameNow(HWND hwnd);
// The window and all its ancestors let it draw (visible, redraw on).
bool mayPaint(const Window& w);
// DefWindowProcW's painting: the frame, the background, the paint.
LRESULT defaultNcPaint(HWND hwnd);
LRESULT defaultEraseBackground(HWND hwnd, HDC dc);
void defaultPaint(HWND hwnd);

}  // namespace plat::win32::detail
