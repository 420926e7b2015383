// Painting: update regions and their paints, erasing, non-client painting,
// CS_PARENTDC, visible regions, scrolling and the composited screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/gdiplus/gdiplus.h"
#include "platform/win32/base/last_error.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "support/drawing.h"

namespace {

using plat::win32::testing::pumpUntilIdle;
using plat::win32::testing::Screen;
using testsupport::exact;

// Pixels read back are 0xAARRGGBB, while fill takes a COLORREF with red in the low byte. RGB(255,
// 0, 0) is 0x0000FF as a number but must match kRed.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kGreen = 0xFF00FF00;

using PaintHandler = std::function<void(HWND, HDC, const PAINTSTRUCT&)>;

// Shared between the window procedure, which fills it, and the tests, which read it and install
// painters. The fixture replaces it with an empty one after each test.
struct Log {
    std::vector<std::pair<HWND, UINT>> messages;
    // A window without an entry here leaves WM_PAINT to DefWindowProcW, which validates the region
    // without adding to paints.
    std::map<HWND, PaintHandler> painters;
    std::vector<PAINTSTRUCT> paints;
};

Log& log() {
    static Log l;
    return l;
}

LRESULT proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logged on entry, so messages sent from inside another one follow it. The erase that
    // BeginPaint sends is therefore listed after its WM_PAINT.
    log().messages.emplace_back(hwnd, message);
    if (message == WM_PAINT && log().painters.contains(hwnd)) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // Copied after BeginPaint, so fErase already tells whether the erase was left undone. The
        // hdc in the copy is of no use once EndPaint has run.
        log().paints.push_back(ps);
        log().painters[hwnd](hwnd, dc, ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Classes: "PaintWhite" (white background), "PaintNone" (no background) and
// "PaintLabel" (CS_PARENTDC, no background).
void registerClasses() {
    // A class name can be registered only once per process, while the fixture is constructed for
    // each test. The static initialiser makes later calls do nothing.
    static const bool done = [] {
        struct Def {
            const char16_t* name;
            UINT style;
            HBRUSH brush;
        };
        const Def defs[] = {
            {u"PaintWhite", 0, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))},
            {u"PaintNone", 0, nullptr},
            {u"PaintLabel", CS_PARENTDC, nullptr},
        };
        for (const Def& d : defs) {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.style = d.style;
            wc.lpfnWndProc = proc;
            wc.hbrBackground = d.brush;
            wc.lpszClassName = d.name;
            RegisterClassExW(&wc);
        }
        return true;
    }();
    (void)done;
}

class Painting : public ::testing::Test {
protected:
    Painting() { registerClasses(); }
    ~Painting() override {
        // Newest first, so children go before their parents. The IsWindow check skips handles that
        // a test has already destroyed.
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
            if (IsWindow(*it)) DestroyWindow(*it);
        // Cleared last because the window procedure still logs messages while the windows are
        // being destroyed.
        log() = Log{};
    }
    // Takes edges, not a size, with right and bottom exclusive: {20, 60, 50, 80} makes a 30 x 20
    // window at (20, 60). A child's position is relative to its parent's client area, a popup's to
    // the screen.
    HWND make(const char16_t* cls, DWORD style, RECT r, HWND parent = nullptr, const char16_t* text = u"") {
        HWND h = CreateWindowExW(0, cls, text, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                                 nullptr, nullptr, nullptr);
        windows_.push_back(h);
        return h;
    }
    static std::size_t count(HWND h, UINT message) {
        std::size_t n = 0;
        for (const auto& [w, m] : log().messages) n += (w == h && m == message) ? 1 : 0;
        return n;
    }
    // Keeps arrival order and repeats and drops message numbers not asked for, so a test can
    // compare an order without listing unrelated messages.
    static std::vector<UINT> sequence(HWND h, std::initializer_list<UINT> only) {
        std::vector<UINT> out;
        for (const auto& [w, m] : log().messages)
            if (w == h && std::find(only.begin(), only.end(), m) != only.end()) out.push_back(m);
        return out;
    }
    std::vector<HWND> windows_;
};

// Right and bottom are exclusive, as in FillRect. What is really drawn depends on the clipping of
// the DC, which many tests probe by filling more than they expect to see.
void fill(HDC dc, RECT r, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Variadic because the probes are separated by commas. The failed probes are printed, so one run
// shows all wrong pixels of a surface, and the do-while makes the macro a single statement.
#define EXPECT_PIXELS(surface, ...)                                                                    \
    do {                                                                                               \
        const std::vector<std::string> failed = testsupport::failedProbes(surface, {__VA_ARGS__});     \
        EXPECT_TRUE(failed.empty()) << ::testing::PrintToString(failed);                               \
    } while (0)

TEST_F(Painting, OnePaintPerUpdateRegion) {
    HWND w = make(u"PaintWhite", WS_POPUP | WS_VISIBLE, {10, 10, 110, 90});
    // An empty painter is still needed: without an entry the paint would go to the default
    // procedure and log().paints would stay empty.
    log().painters[w] = [](HWND, HDC, const PAINTSTRUCT&) {};
    pumpUntilIdle();
    // The first show: the frame, then one paint that erases first.
    EXPECT_EQ(sequence(w, {WM_NCPAINT, WM_PAINT, WM_ERASEBKGND}),
              (std::vector<UINT>{WM_NCPAINT, WM_PAINT, WM_ERASEBKGND}));
    ASSERT_EQ(log().paints.size(), 1u);
    EXPECT_FALSE(log().paints[0].fErase);  // the class brush erased
    EXPECT_EQ(log().paints[0].rcPaint.right, 100);
    plat::gdi::SurfaceRef shot = Screen::snapshotWindow(w, false);
    EXPECT_PIXELS(shot.get(), exact(0, 0, kWhite), exact(99, 79, kWhite));

    // Two invalidations, one paint of their union, no erase asked.
    log().messages.clear();
    log().paints.clear();
    const RECT a{5, 5, 10, 10}, b{30, 40, 35, 45};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    EXPECT_EQ(pumpUntilIdle(), 1);
    ASSERT_EQ(log().paints.size(), 1u);
    // The paint rectangle is the bounding box of both areas, (5, 5) to (35, 45), although most of
    // that box was never invalidated.
    EXPECT_EQ(log().paints[0].rcPaint.left, 5);
    EXPECT_EQ(log().paints[0].rcPaint.bottom, 45);
    EXPECT_EQ(count(w, WM_ERASEBKGND), 0u);
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
    EXPECT_EQ(pumpUntilIdle(), 0);

    // The paint DC draws only inside the update region.
    log().painters[w] = [](HWND, HDC dc, const PAINTSTRUCT&) { fill(dc, {0, 0, 100, 80}, RGB(255, 0, 0)); };
    const RECT c{20, 20, 30, 30};
    InvalidateRect(w, &c, FALSE);
    // Sends the paint at once, without the queue, so no pump is needed before the snapshot.
    UpdateWindow(w);
    shot = Screen::snapshotWindow(w, false);
    // The painter fills the whole client area, yet only 20 to 29 in each direction turns red. (30,
    // 30) is already outside, because the region's right and bottom are exclusive.
    EXPECT_PIXELS(shot.get(), exact(20, 20, kRed), exact(29, 29, kRed), exact(30, 30, kWhite), exact(0, 0, kWhite));
}

TEST_F(Painting, RedrawWindowNowPaintsOrOnlyErases) {
    HWND w = make(u"PaintWhite", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
    log().painters[w] = [](HWND, HDC, const PAINTSTRUCT&) {};
    pumpUntilIdle();
    HDC dc = GetDC(w);
    // Red drawn outside a paint makes the later erase visible, as the class background would
    // otherwise be white on white.
    fill(dc, {0, 0, 50, 50}, RGB(255, 0, 0));
    ReleaseDC(w, dc);
    log().messages.clear();
    const RECT part{0, 0, 10, 10};
    // RDW_ERASENOW sends the erase at once but leaves the paint pending, so the update region must
    // survive this call.
    RedrawWindow(w, &part, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ERASENOW);
    EXPECT_EQ(count(w, WM_ERASEBKGND), 1u);
    EXPECT_EQ(count(w, WM_PAINT), 0u);
    EXPECT_TRUE(GetUpdateRect(w, nullptr, FALSE));  // still to be painted
    plat::gdi::SurfaceRef shot = Screen::snapshotWindow(w, false);
    EXPECT_PIXELS(shot.get(), exact(9, 9, kWhite), exact(10, 10, kRed));  // erased inside the region only
    // Delivers the pending paint. The background was already erased for this region, so the erase
    // count stays at 1.
    RedrawWindow(w, nullptr, nullptr, RDW_UPDATENOW);
    EXPECT_EQ(count(w, WM_PAINT), 1u);
    EXPECT_EQ(count(w, WM_ERASEBKGND), 1u);  // not again
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
    // RDW_FRAME adds the non-client paint, and with no RDW_ERASE the flags ask for no new erase.
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    EXPECT_EQ(count(w, WM_NCPAINT), 1u);
    EXPECT_EQ(count(w, WM_PAINT), 2u);
}

TEST_F(Painting, LabelOfACsParentDcChildLandsOnTheParent) {
    HWND parent = make(u"PaintWhite", WS_POPUP | WS_VISIBLE, {0, 0, 200, 100});
    HWND label = make(u"PaintLabel", WS_CHILD | WS_VISIBLE, {20, 20, 50, 40}, parent);
    HWND plain = make(u"PaintNone", WS_CHILD | WS_VISIBLE, {20, 60, 50, 80}, parent);
    // Each child paints itself blue and a "label" red to its right, outside
    // its own 30 x 20 client area.
    PaintHandler paint = [](HWND, HDC dc, const PAINTSTRUCT&) {
        fill(dc, {0, 0, 30, 20}, RGB(0, 0, 255));
        fill(dc, {35, 0, 80, 20}, RGB(255, 0, 0));
    };
    log().painters[label] = paint;
    log().painters[plain] = paint;
    pumpUntilIdle();
    plat::gdi::SurfaceRef shot = Screen::snapshotWindow(parent, false);
    // Label's red runs from 35 to 80 in its own coordinates. Its origin is at x 20, so the parent
    // shows it from 55 to 99, and (100, 21) stays white. The plain child draws the same but is cut
    // off at its own edge, x 50.
    EXPECT_PIXELS(shot.get(), exact(25, 25, kBlue), exact(56, 21, kRed), exact(99, 39, kRed), exact(100, 21, kWhite),
                  exact(25, 65, kBlue), exact(56, 61, kWhite));
    testsupport::keepDrawing(shot.get(), "win32", "parent_dc_label");
}

TEST_F(Painting, InvalidatingAParentWithoutClipChildrenReachesItsChildren) {
    struct Case {
        DWORD parentStyle;
        UINT flags;  // RedrawWindow; 0: InvalidateRect with erase
        bool childInvalid;
    };
    // Without WS_CLIPCHILDREN the parent's invalidation reaches the child, with it the child is
    // spared. The RDW_ALLCHILDREN and RDW_NOCHILDREN flags override either default, as the last
    // two rows show.
    const Case cases[] = {
        {0, 0, true},
        {WS_CLIPCHILDREN, 0, false},
        {WS_CLIPCHILDREN, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN, true},
        {0, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN, false},
    };
    for (const Case& c : cases) {
        HWND parent = make(u"PaintWhite", WS_POPUP | WS_VISIBLE | c.parentStyle, {0, 0, 200, 100});
        HWND child = make(u"PaintNone", WS_CHILD | WS_VISIBLE, {50, 20, 90, 60}, parent);
        pumpUntilIdle();
        const RECT part{0, 0, 60, 30};  // covers the child's (0, 0)-(10, 10)
        if (c.flags == 0) {
            InvalidateRect(parent, &part, TRUE);
        } else {
            RedrawWindow(parent, &part, nullptr, c.flags);
        }
        RECT r{};
        EXPECT_EQ(GetUpdateRect(child, &r, FALSE) != FALSE, c.childInvalid) << c.parentStyle << " " << c.flags;
        if (c.childInvalid) {
            EXPECT_EQ(r.left, 0);
            EXPECT_EQ(r.right, 10);
            EXPECT_EQ(r.bottom, 10);
            log().messages.clear();
            pumpUntilIdle();
            // The child's class has no background brush, but the erase message is sent all the
            // same; the brush matters only to the default handling of it.
            EXPECT_EQ(count(child, WM_ERASEBKGND), 1u);  // with the parent's erase
        }
        // Destroying a visible child invalidates where it was.
        pumpUntilIdle();
        // The pump before this emptied the parent's region, so the rectangle found afterwards can
        // come only from the child's old place, (50, 20) to (90, 60).
        DestroyWindow(child);
        EXPECT_TRUE(GetUpdateRect(parent, &r, FALSE));
        EXPECT_EQ(r.left, 50);
        EXPECT_EQ(r.bottom, 60);
        // Each case makes its own pair, and destroying it here keeps a window of an earlier case
        // from adding messages to the next one.
        DestroyWindow(parent);
    }
}

TEST_F(Painting, ClipChildrenAndClipSiblingsShapeTheVisibleRegion) {
    HWND parent = make(u"PaintWhite", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, {0, 0, 100, 100});
    HWND below = make(u"PaintWhite", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, {10, 10, 60, 60}, parent);
    HWND above = make(u"PaintWhite", WS_CHILD | WS_VISIBLE, {40, 40, 90, 90}, parent);
    // The two children overlap from 40 to 60 in both directions. Raising this one explicitly
    // settles who owns the overlap, whatever order creation gave.
    SetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    pumpUntilIdle();
    HDC dc = GetDC(parent);
    fill(dc, {0, 0, 100, 100}, RGB(255, 0, 0));
    ReleaseDC(parent, dc);
    dc = GetDC(below);
    fill(dc, {0, 0, 50, 50}, RGB(0, 0, 255));
    ReleaseDC(below, dc);
    plat::gdi::SurfaceRef shot = Screen::snapshotWindow(parent, false);
    // The parent's red skips both children, so (85, 85) stays white. The lower child's blue skips
    // the overlap, so (45, 45) keeps the white of the upper one.
    EXPECT_PIXELS(shot.get(), exact(5, 5, kRed), exact(15, 15, kBlue), exact(45, 45, kWhite), exact(85, 85, kWhite),
                  exact(95, 95, kRed));
}

TEST_F(Painting, GetDCExFlagsClipWhateverTheStyles) {
    // No clipping styles anywhere: the flags alone clip.
    HWND parent = make(u"PaintWhite", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    HWND below = make(u"PaintWhite", WS_CHILD | WS_VISIBLE, {10, 10, 60, 60}, parent);
    HWND above = make(u"PaintWhite", WS_CHILD | WS_VISIBLE, {40, 40, 90, 90}, parent);
    SetWindowPos(above, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    pumpUntilIdle();
    struct Case {
        HWND window;
        DWORD flags;
        // Probes are in parent coordinates even when the DC belongs to the child, whose origin is
        // at (10, 10).
        std::vector<testsupport::Probe> probes;  // parent client coordinates
    };
    // The fill is 55 x 55 from the DC's origin. On the parent it ends at 55; on the lower child it
    // would end at 65 but is cut at the child's edge, 60. With DCX_PARENTCLIP that edge no longer
    // limits it, so (62, 62) turns red while (75, 75) lies beyond the fill.
    const Case cases[] = {
        {parent, 0, {exact(5, 5, kRed), exact(20, 20, kRed), exact(50, 50, kRed), exact(95, 95, kWhite)}},
        {parent, DCX_CLIPCHILDREN, {exact(5, 5, kRed), exact(20, 20, kWhite), exact(50, 50, kWhite)}},
        {below, 0, {exact(15, 15, kRed), exact(45, 45, kRed), exact(5, 5, kWhite)}},
        {below, DCX_CLIPSIBLINGS, {exact(15, 15, kRed), exact(45, 45, kWhite)}},
        // The parent's area, drawn at the child's origin.
        {below, DCX_PARENTCLIP, {exact(5, 5, kWhite), exact(15, 15, kRed), exact(62, 62, kRed), exact(75, 75, kWhite)}},
        {below, DCX_WINDOW | DCX_CACHE, {exact(10, 10, kRed), exact(59, 59, kRed), exact(60, 60, kWhite)}},
    };
    for (const Case& c : cases) {
        // Each case leaves red behind, so all three windows are filled white through their own DCs
        // before the next one draws.
        for (HWND h : {parent, below, above}) {
            HDC clean = GetDC(h);
            fill(clean, {0, 0, 100, 100}, RGB(255, 255, 255));
            ReleaseDC(h, clean);
        }
        HDC dc = GetDCEx(c.window, nullptr, c.flags);
        ASSERT_NE(dc, nullptr);
        fill(dc, {0, 0, 55, 55}, RGB(255, 0, 0));
        ReleaseDC(c.window, dc);
        plat::gdi::SurfaceRef shot = Screen::snapshotWindow(parent, false);
        const std::vector<std::string> failed = testsupport::failedProbes(shot.get(), c.probes);
        EXPECT_TRUE(failed.empty()) << c.flags << " " << ::testing::PrintToString(failed);
    }
}

TEST_F(Painting, InternalPaintAsksForOnePaintWithNothingToPaint) {
    HWND w = make(u"PaintWhite", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50});
    log().painters[w] = [](HWND, HDC, const PAINTSTRUCT&) {};
    pumpUntilIdle();
    log().paints.clear();
    // Asks for a WM_PAINT without invalidating anything, which is why the update rectangle is
    // empty while the pump still finds one message.
    RedrawWindow(w, nullptr, nullptr, RDW_INTERNALPAINT);
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
    EXPECT_EQ(pumpUntilIdle(), 1);
    ASSERT_EQ(log().paints.size(), 1u);
    EXPECT_EQ(log().paints[0].rcPaint.right, 0);  // an empty paint
    EXPECT_EQ(pumpUntilIdle(), 0);
    // Taken back before it was served.
    RedrawWindow(w, nullptr, nullptr, RDW_INTERNALPAINT);
    // RDW_VALIDATE alone does not affect a pending internal paint; RDW_NOINTERNALPAINT is the flag
    // that withdraws it.
    RedrawWindow(w, nullptr, nullptr, RDW_VALIDATE | RDW_NOINTERNALPAINT);
    EXPECT_EQ(pumpUntilIdle(), 0);
}

TEST_F(Painting, FramesAreDrawnBeforeTheClientAreaAndOnTheWindowDc) {
    HWND w = make(u"PaintWhite", WS_POPUP | WS_VISIBLE | WS_CAPTION, {0, 0, 160, 80}, nullptr, u"Title");
    pumpUntilIdle();
    // With true the snapshot covers the whole window, so (0, 0) is the corner of the frame and not
    // of the client area.
    plat::gdi::SurfaceRef shot = Screen::snapshotWindow(w, true);
    const std::uint32_t caption = 0xFF000000u | 0x99B4D1;  // COLOR_ACTIVECAPTION
    EXPECT_PIXELS(shot.get(), exact(0, 0, 0xFF646464), exact(150, 10, caption), exact(80, 60, kWhite));
    // The window DC reaches the frame, the client DC does not.
    HDC dc = GetWindowDC(w);
    fill(dc, {0, 0, 4, 4}, RGB(0, 255, 0));
    ReleaseDC(w, dc);
    dc = GetDC(w);
    // Negative client coordinates lie on the frame, above and to the left of the client area. The
    // client DC clips them, so (2, 25) keeps its frame colour.
    fill(dc, {-10, -10, 0, 0}, RGB(0, 0, 255));
    ReleaseDC(w, dc);
    shot = Screen::snapshotWindow(w, true);
    EXPECT_PIXELS(shot.get(), exact(1, 1, kGreen), exact(2, 25, 0xFFF0F0F0));
    // The caption is repainted after a new title.
    log().messages.clear();
    SetWindowTextW(w, u"Another");
    pumpUntilIdle();
    // A new title touches only the caption, so the frame is painted again and the client area gets
    // no paint.
    EXPECT_EQ(count(w, WM_NCPAINT), 1u);
    EXPECT_EQ(count(w, WM_PAINT), 0u);
}

TEST_F(Painting, GraphicsOnAWindowDcDrawsAtTheClientOriginInsideTheClient) {
    // The border sets the parent's client origin apart from its window origin, so an offset error
    // in either would shift the probed edges.
    HWND parent = make(u"PaintWhite", WS_POPUP | WS_VISIBLE | WS_BORDER, {0, 0, 100, 100});
    HWND child = make(u"PaintNone", WS_CHILD | WS_VISIBLE, {20, 20, 50, 40}, parent);
    pumpUntilIdle();
    HDC dc = GetDC(child);
    ASSERT_NE(dc, nullptr);
    {
        // The inner scope destroys the Graphics object before the DC it draws on is released.
        Gdiplus::Graphics g(dc);
        Gdiplus::SolidBrush blue(Gdiplus::Color(255, 0, 0, 255));
        // Reaches past the child on all sides. Only its 30 x 20 client area may change, which is x
        // 20 to 49 and y 20 to 39 in the parent.
        EXPECT_EQ(g.FillRectangle(&blue, -10, -10, 200, 200), Gdiplus::Ok);
    }
    ReleaseDC(child, dc);
    plat::gdi::SurfaceRef shot = Screen::snapshotWindow(parent, false);
    EXPECT_PIXELS(shot.get(), exact(20, 20, kBlue), exact(49, 39, kBlue), exact(50, 39, kWhite), exact(19, 20, kWhite));
    // Reset first, so the error code checked below must have been set by the failing GetDC.
    SetLastError(0);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x7FFF0000)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Painting, ScrollWindowMovesPixelsAndChildren) {
    HWND w = make(u"PaintNone", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    HWND child = make(u"PaintNone", WS_CHILD | WS_VISIBLE, {10, 60, 30, 80}, w);
    pumpUntilIdle();
    HDC dc = GetDC(w);
    // The class has no background brush, so the two bands are not erased again. Their border at y
    // 50 serves as the mark that the scroll must move to y 40.
    fill(dc, {0, 0, 100, 50}, RGB(255, 0, 0));
    fill(dc, {0, 50, 100, 100}, RGB(0, 0, 255));
    ReleaseDC(w, dc);
    ASSERT_TRUE(ScrollWindow(w, 0, -10, nullptr, nullptr));
    plat::gdi::SurfaceRef shot = Screen::snapshotWindow(w, false);
    EXPECT_PIXELS(shot.get(), exact(50, 39, kRed), exact(50, 40, kBlue), exact(50, 89, kBlue));
    RECT r{};
    GetWindowRect(child, &r);
    EXPECT_EQ(r.top, 50);
    ASSERT_TRUE(GetUpdateRect(w, &r, FALSE));
    // Moving the content up by 10 uncovers the rows from 90 to 100, and only that strip is left to
    // be painted.
    EXPECT_EQ(r.top, 90);
    EXPECT_EQ(r.bottom, 100);
    EXPECT_EQ(r.right, 100);
    // ScrollWindowEx without SW_INVALIDATE reports the strip and leaves it.
    ValidateRect(w, nullptr);
    RECT strip{};
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    // The return value is the kind of the uncovered region. A shift of 5 to the right uncovers a
    // single strip, x 0 to 5, given back both as a region and as its bounding box.
    EXPECT_EQ(ScrollWindowEx(w, 5, 0, nullptr, nullptr, uncovered, &strip, 0), SIMPLEREGION);
    EXPECT_EQ(strip.right, 5);
    EXPECT_TRUE(PtInRegion(uncovered, 0, 50));
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 10);  // children stay without SW_SCROLLCHILDREN
    DeleteObject(uncovered);
    // ScrollWindow moves them even with a scroll rectangle.
    const RECT band{0, 0, 100, 50};
    // The band ends at y 50, exactly where the child now begins, so the child lies outside it and
    // still moves down to 55.
    ScrollWindow(w, 0, 5, &band, nullptr);
    GetWindowRect(child, &r);
    EXPECT_EQ(r.top, 55);
}

TEST_F(Painting, TheScreenCompositesTopLevelWindowsBottomFirst) {
    HWND back = make(u"PaintNone", WS_POPUP | WS_VISIBLE, {10, 10, 60, 60});
    HWND front = make(u"PaintNone", WS_POPUP | WS_VISIBLE, {40, 40, 90, 90});
    pumpUntilIdle();
    for (auto [h, color] : {std::pair{back, RGB(255, 0, 0)}, std::pair{front, RGB(0, 0, 255)}}) {
        HDC dc = GetDC(h);
        fill(dc, {0, 0, 50, 50}, color);
        ReleaseDC(h, dc);
    }
    plat::gdi::SurfaceRef screen = Screen::snapshotScreen();
    ASSERT_TRUE(screen);
    EXPECT_EQ(plat::gdi::surfaceWidth(screen.get()), 1920);
    // The windows overlap from 40 to 60, so (45, 45) tells which one is on top. (0, 0) and (95,
    // 95) are covered by neither and show the screen's background.
    EXPECT_PIXELS(screen.get(), exact(0, 0, Screen::kBackground), exact(15, 15, kRed), exact(45, 45, kBlue),
                  exact(85, 85, kBlue), exact(95, 95, Screen::kBackground));
    SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    screen = Screen::snapshotScreen();
    EXPECT_PIXELS(screen.get(), exact(45, 45, kRed), exact(85, 85, kBlue));
    ShowWindow(back, SW_HIDE);
    screen = Screen::snapshotScreen();
    EXPECT_PIXELS(screen.get(), exact(15, 15, Screen::kBackground));
    // The front window's pixels come back without any repaint: being covered by the raised window
    // did not destroy what it had drawn.
    EXPECT_EQ(Screen::pixelAt(screen.get(), 45, 45), kBlue);
    const std::string path = testsupport::keepDrawing(screen.get(), "win32", "screen");
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(std::filesystem::exists(path));
    // Resizing keeps what was drawn.
    MoveWindow(front, 40, 40, 80, 80, FALSE);
    EXPECT_EQ(Screen::pixelAt(Screen::snapshotWindow(front, false).get(), 10, 10), kBlue);
    EXPECT_EQ(Screen::paintAll(), 0);
    InvalidateRect(front, nullptr, FALSE);
    // The returned number is the count of paints carried out, here one for the single invalidated
    // window.
    EXPECT_EQ(Screen::paintAll(), 1);
}

}  // namespace
