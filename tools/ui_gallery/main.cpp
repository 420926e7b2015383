// ui_gallery: shows the toolkit's controls in one dialog, styled from
// data/style and translated, and writes its screenshot.
//
//   ui_gallery --screenshot DIR [--data DIR] [--language CODE]

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "common/ui/style/style.h"
#include "common/ui/translation/translation_catalogue.h"
#include "gallery.h"
#include "platform/win32/ui/screen/screen_testing.h"
#include "platform/win32/ui/window_testing.h"

namespace {

// The caller picks the stream: stdout when help was asked for, stderr for a wrong command line.
void usage(std::FILE* out) {
    std::fputs("usage: ui_gallery --screenshot DIR [--data DIR] [--language CODE]\n"
               "Shows a gallery dialog of the toolkit's controls, styled from DATA/style and\n"
               "translated from DATA/translations (language \"de\" unless given), and writes\n"
               "its screenshot to DIR/ui_gallery.png.\n",
               out);
}

}  // namespace

// Returns 0 on success or help, 2 for a wrong command line and 1 when a later stage fails. The
// path of the picture goes to stdout only once the file is in place.
int main(int argc, char** argv) {
    std::string out, data = GUNWALE_DATA_DIR, language = "de";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        }
        // An option needs a following value, so "--data" as the last argument falls through to the
        // usage text and 2. A repeated option takes its last value.
        if ((a == "--screenshot" || a == "--data" || a == "--language") && i + 1 < argc) {
            (a == "--screenshot" ? out : a == "--data" ? data : language) = argv[++i];
            continue;
        }
        usage(stderr);
        return 2;
    }
    if (out.empty()) {
        usage(stderr);
        return 2;
    }
    // The output folder must already exist; it is checked before any window is made.
    struct stat st {};
    if (stat(out.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "ui_gallery: %s is no folder\n", out.c_str());
        return 1;
    }
    if (!Style::load(data.c_str())) {
        std::fprintf(stderr, "ui_gallery: cannot read the style of %s\n", data.c_str());
        return 1;
    }
    Style::updateResources();
    // Translations are loaded before the dialog is created, because the section builders fetch
    // their captions during OnInitDialog().
    loadTranslations((data + "/translations").c_str(), "gunwale_ui", language.c_str());

    registerGalleryTemplate();
    auto* gallery = new GalleryDialog();
    if (!gallery->create()) {
        std::fprintf(stderr, "ui_gallery: the gallery dialog cannot be made\n");
        return 1;
    }
    plat::win32::testing::pumpUntilIdle();
    plat::win32::testing::Screen::paintAll();
    // The labelled controls paint their frames onto the dialog: a frame
    // painted before the dialog's own first paint is gone, so all again.
    for (HWND c = ::GetWindow(gallery->m_hWnd, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT))
        ::SetWindowPos(c, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    plat::win32::testing::Screen::paintAll();
    // The screen over the gallery's area, so the open list shows too.
    plat::gdi::SurfaceRef shot;
    RECT area{};
    gallery->GetWindowRect(&area);
    if (auto screen = plat::win32::testing::Screen::snapshotScreen()) {
        // shot stays empty if the snapshot or the surface cannot be made, and written below then
        // becomes false. The window rectangle is in screen coordinates while the picture starts at
        // 0: with area.left 100, column 5 is read from screen column 105.
        shot = plat::gdi::createSurface(area.right - area.left, area.bottom - area.top, false);
        for (int y = 0; shot && y < area.bottom - area.top; ++y)
            for (int x = 0; x < area.right - area.left; ++x)
                plat::gdi::writePixel(shot.get(), x, y,
                                      plat::win32::testing::Screen::pixelAt(screen.get(), area.left + x, area.top + y));
    }
    const std::string path = out + "/ui_gallery.png";
    const std::string temporary = path + ".tmp";
    // The rename runs only after a complete write, so a failed write leaves an earlier picture of
    // that name untouched.
    const bool written = shot && plat::win32::testing::Screen::writePng(shot.get(), temporary) &&
                         std::rename(temporary.c_str(), path.c_str()) == 0;
    // The window goes before its object, and the fonts are released only after the controls are
    // gone.
    gallery->DestroyWindow();
    delete gallery;
    Style::releaseFonts();
    if (!written) {
        // Clears away a partly written or unrenamed temporary file; if none was created, this has
        // no effect.
        std::remove(temporary.c_str());
        std::fprintf(stderr, "ui_gallery: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("%s\n", path.c_str());
    return 0;
}
