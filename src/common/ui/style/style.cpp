#include "common/ui/style/style.h"
#include "common/ui/style/style_testing.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "common/ui/style/style_lock.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/win32/win32.h"

namespace {

// The constructor's font slot: size 19, empty family, weight 400.
constexpr float kInitialFontSize = 19;

struct StyleState {
    bool initialized = false;
    float dpiScale = 0;
    std::uint32_t colors[kStyleColorCount] = {};
    std::string root;
    std::u16string wideRoot;
    StyleFont fonts[kStyleFontCount];
    float layoutUnit = 0;
    std::map<int, std::u16string> bitmapPaths;
    std::map<int, HBITMAP> bitmapCache;
    HBRUSH backgroundBrush = nullptr;
    std::set<std::string> registeredFonts;

    StyleState() { colors[styleColor::kBody] = 0xFFFFFFFF; }
};

StyleState& state() {
    static StyleState s;
    return s;
}

// Default fonts of setBackgroundColor; slot 6 keeps what it holds.
struct DefaultFont {
    int slot;
    float size;
    const char* family;
    int weight;
};
constexpr DefaultFont kDefaultFonts[] = {
    {0, 19, "Arial", 400},
    {1, 17.5f, "Arial", 400},
    {2, 17.5f, "Arial", 800},
    {3, 19, "Arial", 700},
    {4, 32, "Ostrel Icon KivPlugin", 400},
    {5, 26, "Ostrel Icon KivPlugin", 400},
    {7, 9, "Arial", 400},
    {8, 5, "", 400},
    {9, 2, "", 400},
    {10, 5, "", 400},
};

constexpr const char* kIconFontFile = "Ostrel-Icon.ttf";

COLORREF toColorRef(std::uint32_t argb) {
    return ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
}

bool endsWithSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

void dropBitmaps(StyleState& s) {
    for (auto& [id, bitmap] : s.bitmapCache) DeleteObject(bitmap);
    s.bitmapCache.clear();
}

// The image scaled to a height when it differs by more than a tenth; the
// result as a bitmap handle with transparent black behind it.
HBITMAP makeBitmap(const std::u16string& path, int height) {
    Gdiplus::Bitmap image(path.c_str());
    if (image.GetLastStatus() != Gdiplus::Ok || image.GetHeight() == 0) return nullptr;
    const double c = static_cast<double>(height) / image.GetHeight();
    HBITMAP handle = nullptr;
    if (c < 0.9 || c > 1.1) {
        const INT w = static_cast<INT>(image.GetWidth() * c + 0.5);
        const INT h = static_cast<INT>(height + 0.5);
        if (w <= 0 || h <= 0) return nullptr;
        Gdiplus::Bitmap scaled(w, h, Gdiplus::PixelFormat32bppARGB);
        if (scaled.GetLastStatus() != Gdiplus::Ok) return nullptr;
        Gdiplus::Graphics g(&scaled);
        if (g.DrawImage(&image, Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(w), static_cast<Gdiplus::REAL>(h))) !=
            Gdiplus::Ok)
            return nullptr;
        if (scaled.GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &handle) != Gdiplus::Ok) return nullptr;
    } else if (image.GetHBITMAP(Gdiplus::Color(0, 0, 0, 0), &handle) != Gdiplus::Ok) {
        return nullptr;
    }
    return handle;
}

}  // namespace

void StyleFont::dropFont() {
    HFONT old = font;
    font = nullptr;
    if (old == nullptr) return;
    std::erase_if(windows, [old](HWND w) {
        return !IsWindow(w) || reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0)) != old;
    });
    const std::vector<HWND> holders = windows;  // the windows' handlers may give fonts themselves
    for (HWND w : holders) SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(object()), TRUE);
    DeleteObject(old);
}

void StyleFont::set(float size, std::string family, int weight) {
    spec.size = size;
    spec.family = std::move(family);
    spec.weight = weight;
    spec.min = 0;
    spec.max = 1000;
    dropFont();
}

void StyleFont::reset() {
    spec.family.clear();
    dropFont();
}

int StyleFont::height() const { return std::max(12, static_cast<int>(Style::getDpiScale() * spec.size + 0.99f)); }

HFONT StyleFont::object() {
    if (font != nullptr) return font;
    const std::u16string face = plat::utf8ToUtf16(spec.family);
    font = CreateFontW(height(), 0, 0, 0, spec.weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, FF_SWISS, face.c_str());
    if (font == nullptr) return nullptr;
    HDC screen = GetDC(nullptr);
    if (screen != nullptr) {
        HGDIOBJ previous = SelectObject(screen, font);
        if (!GetTextExtentPoint32W(screen, u"0123456789", 10, &digitsExtent)) digitsExtent = {0, 0};
        SelectObject(screen, previous);
        ReleaseDC(nullptr, screen);
    }
    return font;
}

bool Style::load(const char* installFolder) {
    lock::ScopedLock guard(&styleLock());
    StyleState& s = state();
    const std::string folder = installFolder != nullptr ? installFolder : "";
    s.root = folder + (endsWithSeparator(folder) ? "style" : "/style");
    if (!s.initialized) setBackgroundColor(0xFFFFFF);
    const std::string path =
        folder + (endsWithSeparator(folder) ? "" : "/") + (isDark() ? "style/0/style.xml" : "style/1/style.xml");
    return loadXml(path.c_str());
}

bool Style::loadXml(const char* path) {
    lock::ScopedLock guard(&styleLock());
    StyleState& s = state();
    StyleValues values;
    std::copy(std::begin(s.colors), std::end(s.colors), values.colors);
    for (int i = 0; i < kStyleFontCount; ++i) values.fonts[i] = s.fonts[i].spec;
    if (!readStyleFile(path, values)) return false;
    std::copy(std::begin(values.colors), std::end(values.colors), s.colors);
    for (int i = 0; i < kStyleFontCount; ++i) {
        if (!values.fontChanged[i]) continue;
        s.fonts[i].spec = values.fonts[i];
        s.fonts[i].dropFont();
    }
    return true;
}

void Style::setBackgroundColor(std::uint32_t rgb) {
    lock::ScopedLock guard(&styleLock());
    StyleState& s = state();
    s.initialized = true;
    const std::uint32_t background = rgb | 0xFF000000u;
    s.colors[styleColor::kBody] = background;
    if (!s.root.empty() && !endsWithSeparator(s.root)) s.root += '/';
    // The icon font is registered once per file; registration is never
    // undone.
    const std::string fontFile = s.root + kIconFontFile;
    if (s.registeredFonts.insert(fontFile).second) {
        const std::u16string wide = plat::utf8ToUtf16(fontFile);
        (void)AddFontResourceExW(wide.c_str(), FR_PRIVATE, nullptr);  // a missing font leaves boxes
    }
    const bool dark = isDark();
    for (int i = 0; i < kStyleColorCount; ++i) {
        const StyleColorDefault d = styleColorDefault(i, dark);
        if (d.kind == StyleColorDefault::kValue) s.colors[i] = d.argb;
        else if (d.kind == StyleColorDefault::kBackground) s.colors[i] = background;
    }
    for (const DefaultFont& f : kDefaultFonts) s.fonts[f.slot].set(f.size, f.family, f.weight);
}

bool Style::isDark() {
    const std::uint32_t c = state().colors[styleColor::kBody];
    const int sum = static_cast<int>((c >> 16) & 0xFF) + static_cast<int>((c >> 8) & 0xFF) + static_cast<int>(c & 0xFF);
    return sum / 3 < 128;
}

bool Style::initialized() { return state().initialized; }

float Style::getDpiScale() {
    StyleState& s = state();
    if (s.dpiScale == 0) {
        HDC screen = GetDC(nullptr);
        const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen != nullptr) ReleaseDC(nullptr, screen);
        s.dpiScale = static_cast<float>(dpi > 0 ? dpi : 96) / 96.0f * 0.75f;
    }
    return s.dpiScale;
}

void Style::updateResources() {
    StyleState& s = state();
    s.layoutUnit = 16.0f * getDpiScale();
    s.wideRoot = plat::utf8ToUtf16(s.root);  // the folder name is UTF-8, as for the icon font
    const bool dark = isDark();
    // A root loaded again after the first background colour has no closing
    // separator.
    const std::u16string folder = s.wideRoot + (endsWithSeparator(s.root) || s.root.empty() ? u"" : u"/");
    s.bitmapPaths[kCheckBoxBitmap] = folder + (dark ? u"0/checkbox.bmp" : u"1/checkbox.png");
    s.bitmapPaths[kRadioButtonBitmap] = folder + (dark ? u"0/radiobutton.bmp" : u"1/radiobutton.bmp");
    // The images of the other variant must not stay.
    dropBitmaps(s);
    if (s.backgroundBrush != nullptr) DeleteObject(s.backgroundBrush);
    s.backgroundBrush = CreateSolidBrush(colorRef(styleColor::kBody));
}

std::uint32_t Style::color(int index) {
    return index >= 0 && index < kStyleColorCount ? state().colors[index] : 0;
}

COLORREF Style::colorRef(int index) { return toColorRef(color(index)); }

COLORREF Style::stateColorRef(int base, int stateIndex) {
    const int index = stateIndex >= 0 && base + stateIndex < kStyleColorCount ? base + stateIndex : base;
    return colorRef(index);
}

StyleFont& Style::fontSlot(int slot) { return state().fonts[std::clamp(slot, 0, kStyleFontCount - 1)]; }

int Style::fontHeight(int slot) { return fontSlot(slot).height(); }

HFONT Style::font(int slot) {
    if (slot < 0 || slot >= kStyleFontCount) return nullptr;
    return state().fonts[slot].object();
}

void Style::setWindowFont(HWND window, int slot) {
    if (slot < 0 || slot >= kStyleFontCount) return;
    StyleFont& f = state().fonts[slot];
    HFONT object = f.object();
    std::erase_if(f.windows, [](HWND w) { return !IsWindow(w); });
    if (std::find(f.windows.begin(), f.windows.end(), window) == f.windows.end()) f.windows.push_back(window);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(object), TRUE);
}

float Style::fontDigitWidth(int slot) { return static_cast<float>(fontSlot(slot).digitsExtent.cx) / 10.0f; }

HBITMAP Style::loadBitmap(int id, int height) {
    if (id < 0) return nullptr;
    StyleState& s = state();
    const auto path = s.bitmapPaths.find(id);
    if (path == s.bitmapPaths.end()) return nullptr;
    if (const auto cached = s.bitmapCache.find(id); cached != s.bitmapCache.end()) return cached->second;
    HBITMAP bitmap = makeBitmap(path->second, height);
    if (bitmap == nullptr) {
        s.bitmapPaths.erase(path);  // not tried again
        return nullptr;
    }
    s.bitmapCache[id] = bitmap;
    return bitmap;
}

HBRUSH Style::ctlColor(HDC dc, HWND window, int type) {
    if (type == kCtlColorEdit || type == kCtlColorListBox) {
        SetBkColor(dc, colorRef(styleColor::kBody));
        SetTextColor(dc, IsWindowEnabled(window) ? colorRef(styleColor::kText) : colorRef(styleColor::kTextDisabled));
    }
    return state().backgroundBrush;
}

HBRUSH Style::backgroundBrush() { return state().backgroundBrush; }
float Style::layoutUnit() { return state().layoutUnit; }
const std::string& Style::root() { return state().root; }
const std::u16string& Style::wideRoot() { return state().wideRoot; }

std::u16string Style::bitmapPath(int id) {
    const auto& paths = state().bitmapPaths;
    const auto it = paths.find(id);
    return it != paths.end() ? it->second : std::u16string();
}

void Style::releaseFonts() {
    StyleState& s = state();
    if (!s.initialized) return;
    for (StyleFont& f : s.fonts) {
        f.windows.clear();  // the application ends: no new objects for them
        f.dropFont();
    }
}

namespace styleTesting {

void resetStyle() {
    lock::ScopedLock guard(&styleLock());
    StyleState& s = state();
    for (StyleFont& f : s.fonts) {
        f.windows.clear();
        f.dropFont();
    }
    dropBitmaps(s);
    if (s.backgroundBrush != nullptr) DeleteObject(s.backgroundBrush);
    std::set<std::string> registered = std::move(s.registeredFonts);
    s = StyleState{};
    s.registeredFonts = std::move(registered);  // fonts stay registered for the process
    for (StyleFont& f : s.fonts) f.spec = StyleFontSpec{kInitialFontSize, 0, 1000, "", 400};
}

}  // namespace styleTesting
