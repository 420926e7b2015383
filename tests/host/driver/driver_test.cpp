/*
 * Plays input scripts against a small coloured window and checks which messages arrive, how boxes,
 * menus and file choosers are answered, and which pictures are written. The window's procedure
 * opens those dialogs itself and stores their results in one global record, which the fixture
 * empties before each test. A script is parsed first, then run by a driver that takes answers from
 * a queue and falls back to defaults when none is left. Picture tests read the PNG files back and
 * probe single pixels.
 */
#include "support/host/driver.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/win32/file_dialog.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/window_testing.h"
#include "platform/win32/win32.h"
#include "support/drawing.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

using pluginhost::Driver;
using testsupport::exact;

// What the test view did with the boxes, menus and file choosers it opened.
struct Opened {
    // Holds the button id that the message box returned, for example IDYES.
    std::vector<int> boxes;
    // Holds the chosen command id, or 0 when the menu was dismissed.
    std::vector<UINT> menus;
    std::vector<std::string> files;
};
// Global because a window procedure is a plain function and cannot reach the fixture.
Opened opened;

constexpr COLORREF kViewColour = RGB(0xC0, 0x20, 0x20);
constexpr COLORREF kPopupColour = RGB(0x20, 0x20, 0xC0);

// BeginPaint and EndPaint validate the window's dirty area; without them WM_PAINT would keep
// coming. The brush stays the caller's and has to be deleted here.
void fill(HWND window, COLORREF colour) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT all;
    GetClientRect(window, &all);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    EndPaint(window, &ps);
}

// A left press asks a question, a right press opens a menu, the O key a
// file chooser.
LRESULT viewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT: fill(window, kViewColour); return 0;
        // The box is modal, so its answer is stored before this message returns. The second press
        // of a double click arrives as WM_LBUTTONDBLCLK, which is not handled here, so a double
        // click asks once.
        case WM_LBUTTONDOWN: opened.boxes.push_back(MessageBoxW(window, u"Sure?", u"Question", MB_YESNO)); return 0;
        case WM_RBUTTONDOWN: {
            HMENU menu = CreatePopupMenu();
            HMENU more = CreatePopupMenu();
            AppendMenuW(menu, MF_STRING, 11, u"&First");
            AppendMenuW(more, MF_STRING, 12, u"Second");
            AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), u"More");
            // With TPM_RETURNCMD the call returns the chosen id itself instead of sending
            // WM_COMMAND. Destroying the outer menu also destroys the submenu attached to it.
            opened.menus.push_back(static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, window, nullptr)));
            DestroyMenu(menu);
            return 0;
        }
        case WM_KEYDOWN:
            // WM_KEYDOWN carries a virtual key code, which is the capital letter with or without
            // shift.
            if (wParam == 'O') {
                // The buffer starts empty so that no file name is proposed, and its length must
                // match nMaxFile.
                char16_t buffer[260] = {};
                OPENFILENAMEW ofn{};
                ofn.lStructSize = sizeof ofn;
                ofn.hwndOwner = window;
                ofn.lpstrFile = buffer;
                ofn.nMaxFile = 260;
                ofn.lpstrTitle = u"Open";
                opened.files.push_back(GetOpenFileNameW(&ofn) ? plat::utf16ToUtf8(buffer) : "(cancelled)");
            }
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Paints in a second colour so that the pictures can tell popup and view apart.
LRESULT popupProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        fill(window, kPopupColour);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Hands the name back so that a static initialiser can register the class and keep its name in one
// go.
LPCWSTR registerClass(LPCWSTR name, WNDPROC procedure) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // Without CS_DBLCLKS the second press of a double click would arrive as another WM_LBUTTONDOWN
    // and open a second box.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
    return name;
}

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        opened = {};
        // Static, so that the classes are registered once per process although SetUp() runs for
        // each test; registering the same name twice fails. The popup's variable exists for that
        // side effect alone, since openPopup() names the class by its text.
        static LPCWSTR viewClass = registerClass(u"DriverTestView", &viewProcedure);
        static LPCWSTR popupClass = registerClass(u"DriverTestPopup", &popupProcedure);
        (void)popupClass;
        // Away from the screen's origin, so that view and screen coordinates differ.
        view = CreateWindowExW(0, viewClass, u"", WS_POPUP | WS_VISIBLE, 100, 50, 40, 30, nullptr, nullptr, nullptr,
                               nullptr);
        ASSERT_NE(view, nullptr);
        // Key messages go to the window with the focus, so the key and type steps depend on this.
        SetFocus(view);
        plat::win32::testing::pumpUntilIdle();
        windows.view = view;
    }
    void TearDown() override {
        if (popup != nullptr) DestroyWindow(popup);
        DestroyWindow(view);
        plat::win32::testing::pumpUntilIdle();
    }
    // The popup covers 300 to 319 across and 200 to 209 down, clear of the view at 100 to 139 and
    // 50 to 79, so neither hides the other in a screen picture.
    void openPopup() {
        popup = CreateWindowExW(0, u"DriverTestPopup", u"", WS_POPUP | WS_VISIBLE, 300, 200, 20, 10, nullptr, nullptr,
                                nullptr, nullptr);
        ASSERT_NE(popup, nullptr);
    }
    // A line that does not parse fails the test here instead of quietly dropping out of the run.
    std::vector<pluginhost::ScriptStep> steps(const char* text) {
        const pluginhost::InputScript script = pluginhost::readInputScript(text);
        EXPECT_EQ(script.errors, std::vector<std::string>{});
        return script.steps;
    }

    HWND view = nullptr;
    HWND popup = nullptr;
    Driver::Windows windows;
};

// Keeps the order of arrival, so front() is the first message of that kind.
std::vector<LPARAM> parametersOf(const plat::win32::testing::MessageSpy& spy, UINT message) {
    std::vector<LPARAM> out;
    for (const auto& entry : spy.entries()) {
        if (entry.message == message) out.push_back(entry.lParam);
    }
    return out;
}

// Packs a point the way mouse messages do: at(7, 8) is 0x00080007. The mask keeps a negative x
// from spilling into the y half.
LPARAM at(int x, int y) { return static_cast<LPARAM>((y << 16) | (x & 0xFFFF)); }

TEST_F(DriverTest, InputArrivesAtTheViewAtTheScriptsCoordinates) {
    plat::win32::testing::MessageSpy spy(view);
    Driver driver(windows, {});
    std::string error;
    ASSERT_TRUE(driver.run(steps("move 5 6\npress 7 8 right\nrelease 9 10 right\ndouble 3 4\n"
                                 "wheel 240\nkeydown shift\nkey a\nkeyup shift\ntype hi\ntick 3\n"),
                           &error))
        << error;
    EXPECT_EQ(parametersOf(spy, WM_RBUTTONDOWN), std::vector<LPARAM>{at(7, 8)});
    EXPECT_EQ(parametersOf(spy, WM_RBUTTONUP), std::vector<LPARAM>{at(9, 10)});
    EXPECT_EQ(parametersOf(spy, WM_LBUTTONDOWN), std::vector<LPARAM>{at(3, 4)});
    EXPECT_EQ(parametersOf(spy, WM_LBUTTONDBLCLK), std::vector<LPARAM>{at(3, 4)});
    const std::vector<LPARAM> moves = parametersOf(spy, WM_MOUSEMOVE);
    ASSERT_FALSE(moves.empty());
    // Later steps may move the mouse too, so just the first move is compared.
    EXPECT_EQ(moves.front(), at(5, 6));
    std::u16string typed;
    std::vector<WPARAM> keys;
    int ticks = 0;
    int wheels = 0;
    for (const auto& entry : spy.entries()) {
        if (entry.message == WM_CHAR) typed += static_cast<char16_t>(entry.wParam);
        if (entry.message == WM_KEYDOWN) keys.push_back(entry.wParam);
        // Each tick of the script reaches the view as a WM_COMMAND with this id, so "tick 3" must
        // be seen three times.
        if (entry.message == WM_COMMAND && entry.wParam == 0x8011) ++ticks;
        if (entry.message == WM_MOUSEWHEEL) {
            ++wheels;
            // The wheel distance is the signed high word of wParam, hence the cast to short. A
            // delta of 240, two standard notches, arrives as one message.
            EXPECT_EQ(static_cast<short>(entry.wParam >> 16), 240);
        }
    }
    // The "a" was pressed while shift was held down and gives "A"; shift is up again before "hi"
    // is typed.
    EXPECT_EQ(typed, u"Ahi");
    // Shift and A account for two key presses; the other two show that typed letters come with
    // WM_KEYDOWN as well as WM_CHAR.
    ASSERT_GE(keys.size(), 4u);
    EXPECT_EQ(keys[0], VK_SHIFT);
    EXPECT_EQ(keys[1], static_cast<WPARAM>('A'));
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(wheels, 1);
    // The double click's first press asked; the right press opened the
    // menu; both got the defaults.
    EXPECT_EQ(opened.boxes, std::vector<int>{IDNO});
    EXPECT_EQ(opened.menus, std::vector<UINT>{0});
}

// Opens three boxes, four menus and three file choosers with fewer answers than that, so the last
// of each kind gets the default. Boxes get yes, cancel, nothing; menus get More/Second, #11,
// First, nothing; choosers get a path, a dash, nothing.
TEST_F(DriverTest, EachResponderAnswersFromTheScriptThenWithItsDefault) {
    std::FILE* transcript = std::tmpfile();
    ASSERT_NE(transcript, nullptr);
    Driver::Options options;
    options.transcript = transcript;
    {
        Driver driver(windows, options);
        // Answers of the answers file come before those of the script.
        const pluginhost::InputScript answers = pluginhost::readAnswers("box yes\nmenu More/Second\nfile /tmp/one.txt\n");
        // Queued before run(), which puts these answers ahead of the ones in the script.
        driver.queueAnswers(answers.steps);
        std::string error;
        ASSERT_TRUE(driver.run(steps("box cancel\nmenu #11\nfile -\nmenu First\n"
                                     // Apart in time: no double clicks.
                                     "click 1 1\nwait 1000\nclick 1 1\nwait 1000\nclick 1 1\nwait 1000\n"
                                     "click 1 1 right\nwait 1000\nclick 1 1 right\nwait 1000\n"
                                     "click 1 1 right\nwait 1000\nclick 1 1 right\n"
                                     "key o\nkey o\nkey o\n"),
                               &error))
            << error;
        EXPECT_EQ(opened.boxes, (std::vector<int>{IDYES, IDNO, IDNO}));  // cancel is no button of a yes/no box
        // More/Second is found in the submenu as 12. "First" matches the item labelled "&First",
        // so the ampersand does not count in a script.
        EXPECT_EQ(opened.menus, (std::vector<UINT>{12, 11, 11, 0}));
        EXPECT_EQ(opened.files, (std::vector<std::string>{"/tmp/one.txt", "(cancelled)", "(cancelled)"}));
        // The transcript records the answer given, so the second box reads "cancel" although the
        // call returned IDNO. The note "(no answer left)" tells a default from a scripted
        // dismissal.
        const std::vector<std::string> expected = {
            "box \"Question\" \"Sure?\": yes",
            "box \"Question\" \"Sure?\": cancel",
            "box \"Question\" \"Sure?\": no (no answer left)",
            "menu: 12",
            "menu: 11",
            "menu: 11",
            "menu: dismissed (no answer left)",
            "file \"Open\": /tmp/one.txt",
            "file \"Open\": cancelled",
            "file \"Open\": cancelled (no answer left)",
        };
        EXPECT_EQ(driver.transcript(), expected);
        EXPECT_TRUE(driver.unusedAnswers().empty());
        std::string written;
        // A stream that was written to has to be repositioned before it can be read.
        std::rewind(transcript);
        char line[256];
        while (std::fgets(line, sizeof line, transcript) != nullptr) written += line;
        std::string joined;
        for (const std::string& l : expected) joined += l + "\n";
        EXPECT_EQ(written, joined);
    }
    // Closed after the inner block, since the driver writes to this stream while it lives.
    std::fclose(transcript);
    // Ended with the driver: the defaults answer again.
    SendMessageW(view, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(opened.boxes.back(), IDNO);
}

// Nothing in this script opens a dialog, so all three answers stay queued. The run still succeeds,
// and the leftovers are reported through unusedAnswers() alone.
TEST_F(DriverTest, AnswersNotTakenAreLeftOver) {
    Driver driver(windows, {});
    std::string error;
    ASSERT_TRUE(driver.run(steps("box ok\nfile /x\nmenu -\n"), &error));
    EXPECT_EQ(driver.unusedAnswers().size(), 3u);
    EXPECT_TRUE(driver.transcript().empty());
}

// A COLORREF has red in its lowest byte, while ARGB has it above green and blue, so the two ends
// are swapped: RGB(0xC0, 0x20, 0x20) is 0x002020C0 and becomes 0xFFC02020.
std::uint32_t argbOf(COLORREF c) {
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

plat::gdi::SurfaceRef readBack(const std::string& path) {
    const std::string bytes = testsupport::readFile(path);
    plat::gdi::PngImage png = plat::gdi::readPng(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(png.result, plat::gdi::PngReadResult::Ok) << path;
    return png.surface;
}

// A set, because the order in which a directory is listed is not fixed.
std::set<std::string> filesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

TEST_F(DriverTest, PicturesOfTheScreenViewPopupAndImageFollowEachStep) {
    testsupport::TemporaryFolder folder;
    Gdiplus::Bitmap image(8, 6, Gdiplus::PixelFormat32bppARGB);
    {
        // The inner block ends the drawing object before the driver reads the bitmap.
        Gdiplus::Graphics g(&image);
        Gdiplus::SolidBrush green(Gdiplus::Color(255, 0, 200, 0));
        g.FillRectangle(&green, 0, 0, 8, 6);
    }
    windows.image = &image;
    Driver::Options options;
    options.screenshotFolder = folder.path();
    Driver driver(windows, options);
    std::string error;
    ASSERT_TRUE(driver.run(steps("move 1 1\nbox ok\n"), &error)) << error;
    EXPECT_EQ(filesIn(folder.path()),
              (std::set<std::string>{"line-1-screen.png", "line-1-view.png", "line-1-image.png"}));
    openPopup();
    // The popup was never named to the driver, which finds it among the open windows by itself.
    ASSERT_EQ(driver.popup(), popup);
    ASSERT_TRUE(driver.run(steps("screenshot shot\n"), &error)) << error;
    EXPECT_EQ(filesIn(folder.path()),
              (std::set<std::string>{"line-1-screen.png", "line-1-view.png", "line-1-image.png", "shot-screen.png",
                                     "shot-view.png", "shot-popup.png", "shot-image.png"}));
    const plat::gdi::SurfaceRef screen = readBack(folder / "shot-screen.png");
    // Probes opposite corners of the 40 by 30 view at 100, 50, then one pixel beyond its left and
    // right edges, where the screen's background must show.
    EXPECT_EQ(testsupport::failedProbes(screen.get(), {exact(100, 50, argbOf(kViewColour)),
                                                       exact(139, 79, argbOf(kViewColour)),
                                                       exact(305, 205, argbOf(kPopupColour)),
                                                       exact(99, 50, 0xFF404040), exact(140, 79, 0xFF404040)}),
              std::vector<std::string>{});
    const plat::gdi::SurfaceRef shown = readBack(folder / "shot-view.png");
    EXPECT_EQ(cairo_image_surface_get_width(shown.get()), 40);
    EXPECT_EQ(cairo_image_surface_get_height(shown.get()), 30);
    EXPECT_EQ(testsupport::failedProbes(shown.get(), {exact(0, 0, argbOf(kViewColour))}), std::vector<std::string>{});
    const plat::gdi::SurfaceRef popped = readBack(folder / "shot-popup.png");
    EXPECT_EQ(cairo_image_surface_get_width(popped.get()), 20);
    EXPECT_EQ(testsupport::failedProbes(popped.get(), {exact(19, 9, argbOf(kPopupColour))}), std::vector<std::string>{});
    const plat::gdi::SurfaceRef kept = readBack(folder / "shot-image.png");
    // The image was filled with green 200, which is 0xC8.
    EXPECT_EQ(testsupport::failedProbes(kept.get(), {exact(7, 5, 0xFF00C800)}), std::vector<std::string>{});
}

TEST_F(DriverTest, ThePopupPictureShowsADropDownListOpenOverIt) {
    // A drop-down list (a tool window) open over the popup's right half is
    // not the popup; the popup's picture shows the list over it.
    testsupport::TemporaryFolder folder;
    openPopup();
    // The list starts at 310, 205, which is 10, 5 inside the 20 by 10 popup. Pixel 9, 4 therefore
    // still shows the popup and pixel 10, 5 the list, which is painted in the view's colour
    // because it uses the view's class.
    HWND list = CreateWindowExW(WS_EX_TOOLWINDOW, u"DriverTestView", u"", WS_POPUP | WS_VISIBLE, 310, 205, 20, 20,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    Driver::Options options;
    options.screenshotFolder = folder.path();
    Driver driver(windows, options);
    // The list is the newer window, yet the tool window style keeps it from being taken for the
    // popup.
    EXPECT_EQ(driver.popup(), popup);
    std::string error;
    ASSERT_TRUE(driver.run(steps("screenshot open\n"), &error)) << error;
    const plat::gdi::SurfaceRef popped = readBack(folder / "open-popup.png");
    EXPECT_EQ(cairo_image_surface_get_width(popped.get()), 20);
    EXPECT_EQ(cairo_image_surface_get_height(popped.get()), 10);
    EXPECT_EQ(testsupport::failedProbes(popped.get(), {exact(2, 2, argbOf(kPopupColour)), exact(9, 4, argbOf(kPopupColour)),
                                                       exact(10, 5, argbOf(kViewColour)),
                                                       exact(19, 9, argbOf(kViewColour))}),
              std::vector<std::string>{});
    DestroyWindow(list);
    EXPECT_EQ(driver.popup(), popup);
}

TEST_F(DriverTest, APictureThatCannotBeWrittenStopsTheRunAtItsLine) {
    testsupport::TemporaryFolder folder;
    const std::string script = folder.write("line-2-screen.png", "move 1 1\nmove 2 2\n");
    Driver::Options options;
    options.screenshotFolder = folder.path();
    options.inputs = {script};
    Driver driver(windows, options);
    std::string error;
    EXPECT_FALSE(driver.run(steps("move 1 1\nmove 2 2\nmove 3 3\n"), &error));
    EXPECT_EQ(error, "line 2: cannot write " + folder / "line-2-screen.png" + ": it is an input");
    EXPECT_EQ(testsupport::readFile(script), "move 1 1\nmove 2 2\n");
    EXPECT_EQ(filesIn(folder.path()).count("line-3-screen.png"), 0u);
    Driver::Options nowhere;
    // The driver does not create the folder; the first picture fails instead.
    nowhere.screenshotFolder = folder / "missing";
    Driver lost(windows, nowhere);
    EXPECT_FALSE(lost.run(steps("screenshot a\n"), &error));
    EXPECT_EQ(error, "line 1: cannot write " + folder / "missing/a-screen.png");
}

TEST_F(DriverTest, FilesAreReadCheckedAndRun) {
    testsupport::TemporaryFolder folder;
    const std::string good = folder.write("good.txt", "# apart from the last run's click\nwait 1000\nclick 2 2\n");
    const std::string bad = folder.write("bad.txt", "click 1 1\n\nclack 1 1\nmove 1\n");
    const std::string answers = folder.write("answers.txt", "box yes\n");
    const std::string wrongAnswers = folder.write("wrong.txt", "box yes\nclick 1 1\n");
    const std::string pictures = folder.makeFolder("pictures");
    struct Case {
        pluginhost::DriverFiles files;
        bool ok;
        std::string error;
    };
    const Case cases[] = {
        {{good, answers, pictures}, true, ""},
        {{good, "", ""}, true, ""},
        {{bad, "", ""}, false, bad + ": line 3: unknown step \"clack\" (and 1 more)"},
        {{good, wrongAnswers, ""}, false, wrongAnswers + ": line 2: \"click\" is no answer (box, menu or file)"},
        {{folder / "none.txt", "", ""}, false, folder / "none.txt" + ": cannot read it"},
        {{pictures, "", ""}, false, pictures + ": cannot read it"},
        {{good, "", folder / "none"}, false, folder / "none" + " is not a folder"},
    };
    // Faults in any of the files are found before input is sent, so a failing case must leave the
    // view without a single box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.input + " " + c.files.answers + " " + c.files.screenshotFolder);
        opened = {};
        std::string error;
        EXPECT_EQ(pluginhost::driveFromFiles(c.files, windows, nullptr, &error), c.ok);
        EXPECT_EQ(error, c.error);
        if (c.ok) {
            // The same click is answered yes with the answers file and gets the default no without
            // it.
            EXPECT_EQ(opened.boxes, std::vector<int>{c.files.answers.empty() ? IDNO : IDYES});
        } else {
            EXPECT_TRUE(opened.boxes.empty());
        }
    }
    EXPECT_EQ(filesIn(pictures), (std::set<std::string>{"line-2-screen.png", "line-2-view.png", "line-3-screen.png",
                                                        "line-3-view.png"}));
}

}  // namespace
