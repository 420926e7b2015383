#pragma once
// The one process-wide theme of the plug-in: 122 colours, 11 font slots,
// the style root folder, the screen scale and layout unit, the check-box
// and radio-button images and the dialog background brush. The variant
// (dark or light) follows the brightness of the background colour the host
// gives; a "style.xml" per variant overrides the built-in defaults.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/ui/style/style_colors.h"
#include "common/ui/style/style_file.h"
#include "platform/gdi/gdi.h"
#include "platform/win32/ui.h"

// A font slot: its description and the font object made from it on first
// use, owned by the slot.
struct StyleFont {
    StyleFontSpec spec;
    SIZE digitsExtent{0, 0};  // "0123456789" in this font, measured when the font is made
    HFONT font = nullptr;
    std::vector<HWND> windows;  // given the font object by Style::setWindowFont

    // Stores the three values, min 0, max 1000, and drops the font object.
    void set(float size, std::string family, int weight);
    // Empties the family and drops the font object.
    void reset();
    // Deletes the font object; the windows that still hold it are first
    // given the object of the current description.
    void dropFont();
    // The font object, made from the description when there is none.
    HFONT object();
    // Cell height: max(12, (int)(dpiScale x size + 0.99)).
    int height() const;
};

class Style {
public:
    // Slots of the fonts the code names.
    static constexpr int kDefaultFont = 0;
    static constexpr int kLabelFont = 1;
    static constexpr int kCaptionFont = 2;
    static constexpr int kTitleFont = 3;
    static constexpr int kIconFont = 4;
    static constexpr int kSmallIconFont = 5;
    static constexpr int kCodeFont = 7;
    // The bitmaps of loadBitmap.
    static constexpr int kCheckBoxBitmap = 1;
    static constexpr int kRadioButtonBitmap = 2;

    // root = installFolder + "/style"; the light defaults unless a
    // background was set; then the variant's "style/0/style.xml" (dark) or
    // "style/1/style.xml" (light). The file's result.
    [[nodiscard]] static bool load(const char* installFolder);
    // Applies a style file; false (nothing changed) when it is missing or
    // not well-formed.
    [[nodiscard]] static bool loadXml(const char* path);
    // Colour 31 = rgb, opaque; registers the icon font of the root folder;
    // writes the variant's default colours and fonts.
    static void setBackgroundColor(std::uint32_t rgb);
    static bool isDark();
    static bool initialized();
    // The screen's vertical dpi / 96 x 0.75, computed once.
    static float getDpiScale();
    // Layout unit, bitmap paths and the background brush from the current
    // scale, root and background.
    static void updateResources();

    static std::uint32_t color(int index);
    static COLORREF colorRef(int index);
    // Colour base + state while it is in the table, else colour base.
    static COLORREF stateColorRef(int base, int state);

    // The slot's font, made on first use; null for a slot out of range.
    static HFONT font(int slot);
    // Gives a window the slot's font (WM_SETFONT, redrawn). When the slot's
    // font object is replaced, a window still holding it gets the new one
    // before the old one is deleted.
    static void setWindowFont(HWND window, int slot);
    // Mean digit width of the slot's font (valid once it was made).
    static float fontDigitWidth(int slot);
    static StyleFont& fontSlot(int slot);
    // Cell height of a slot's font: max(12, (int)(dpiScale x size + 0.99)).
    static int fontHeight(int slot);

    // The image of a bitmap id scaled to a height, made once per id; null
    // for an id without image or an image that cannot be read.
    static HBITMAP loadBitmap(int id, int height);

    // The answer to a control-colour message: for edit (type 1) and list-box
    // (type 2) controls the text background becomes colour 31 and the text
    // colour 27, or 29 for a disabled window; every type gets the
    // background brush.
    static constexpr int kCtlColorEdit = 1;
    static constexpr int kCtlColorListBox = 2;
    static HBRUSH ctlColor(HDC dc, HWND window, int type);

    static HBRUSH backgroundBrush();
    static float layoutUnit();
    static const std::string& root();
    static const std::u16string& wideRoot();
    static std::u16string bitmapPath(int id);

    // Deletes the font objects. Called when the application ends.
    static void releaseFonts();
};
