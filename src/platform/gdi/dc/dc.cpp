#include "platform/gdi/dc/dc.h"
#include "platform/gdi/dc/dc_testing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "platform/win32/base/last_error.h"
#include "platform/win32/base/text_conversion.h"

namespace plat::gdi {
namespace {

struct Screen {
    std::atomic<int> dpi{96};
    std::atomic<int> width{1920};
    std::atomic<int> height{1080};
};

Screen& screen() {
    static Screen s;
    return s;
}

class DcObject final : public GdiObject {
public:
    explicit DcObject(bool memory) : memory_(memory) {}
    DWORD type() const override { return memory_ ? OBJ_MEMDC : OBJ_DC; }
    int describe(int, void*) const override { return 0; }
    bool memory() const { return memory_; }
    DcState state;

private:
    bool memory_;
};

DcObject* dcOf(HDC dc) {
    GdiObject* object = objectOf(dc);
    if (object == nullptr || (object->type() != OBJ_DC && object->type() != OBJ_MEMDC)) return nullptr;
    return static_cast<DcObject*>(object);
}

HGDIOBJ makeStock(int index) {
    HGDIOBJ handle = nullptr;
    switch (index) {
        case WHITE_BRUSH: handle = makeBrush({BS_SOLID, 0xFFFFFF, 0}); break;
        case BLACK_BRUSH: handle = makeBrush({BS_SOLID, 0x000000, 0}); break;
        case NULL_BRUSH: handle = makeBrush({BS_NULL, 0, 0}); break;
        case WHITE_PEN: handle = makePen({PS_SOLID, {1, 0}, 0xFFFFFF}); break;
        case BLACK_PEN: handle = makePen({PS_SOLID, {1, 0}, 0x000000}); break;
        case NULL_PEN: handle = makePen({PS_NULL, {0, 0}, 0}); break;
        case DEFAULT_GUI_FONT:
            handle = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, u"Tahoma");
            break;
        default: return nullptr;
    }
    if (GdiObject* object = objectOf(handle)) object->markStock();
    return handle;
}

// The memory DCs' default 1 x 1 bitmap.
HBITMAP defaultBitmap() {
    static const HBITMAP bitmap = [] {
        HBITMAP b = createBitmapOver(createSurface(1, 1, true));
        if (GdiObject* object = objectOf(b)) object->markStock();
        return b;
    }();
    return bitmap;
}

void selectInto(HGDIOBJ& slot, HGDIOBJ object) {
    if (GdiObject* previous = objectOf(slot)) previous->deselect();
    slot = object;
    if (GdiObject* next = objectOf(object)) next->select();
}

HDC makeDc(bool memory) {
    std::unique_ptr<DcObject> object(new (std::nothrow) DcObject(memory));
    if (!object) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    DcObject* dc = object.get();
    HDC handle = static_cast<HDC>(registerObject(std::move(object)));
    if (handle == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HGDIOBJ font = nullptr, brush = nullptr, pen = nullptr, bitmap = nullptr;
    selectInto(font, GetStockObject(DEFAULT_GUI_FONT));
    selectInto(brush, GetStockObject(WHITE_BRUSH));
    selectInto(pen, GetStockObject(BLACK_PEN));
    if (memory) selectInto(bitmap, defaultBitmap());
    dc->state.font = static_cast<HFONT>(font);
    dc->state.brush = static_cast<HBRUSH>(brush);
    dc->state.pen = static_cast<HPEN>(pen);
    dc->state.bitmap = static_cast<HBITMAP>(bitmap);
    return handle;
}

BOOL destroyDc(HDC handle) {
    DcObject* dc = dcOf(handle);
    if (dc == nullptr) return FALSE;
    for (HGDIOBJ slot : {static_cast<HGDIOBJ>(dc->state.font), static_cast<HGDIOBJ>(dc->state.brush),
                         static_cast<HGDIOBJ>(dc->state.pen), static_cast<HGDIOBJ>(dc->state.bitmap)})
        if (GdiObject* object = objectOf(slot)) object->deselect();
    dc->state = DcState{};
    return DeleteObject(handle);
}

const FontKey* selectedFont(HDC dc) {
    const DcObject* object = dcOf(dc);
    if (object == nullptr) return nullptr;
    const FontObject* font = fontOf(object->state.font);
    return font != nullptr ? &font->key() : nullptr;
}

LONG whole(float v) { return static_cast<LONG>(std::floor(v + 0.5f)); }

}  // namespace

const DcState* dcState(HDC dc) {
    const DcObject* object = dcOf(dc);
    return object != nullptr ? &object->state : nullptr;
}

namespace testing {

ScopedScreen::ScopedScreen(int dpi, int width, int height)
    : dpi_(screen().dpi.exchange(dpi)), width_(screen().width.exchange(width)),
      height_(screen().height.exchange(height)) {}

ScopedScreen::~ScopedScreen() {
    screen().dpi = dpi_;
    screen().width = width_;
    screen().height = height_;
}

}  // namespace testing
}  // namespace plat::gdi

using namespace plat::gdi;

HGDIOBJ GetStockObject(int index) {
    static std::mutex mutex;
    static HGDIOBJ stock[DEFAULT_GUI_FONT + 1] = {};
    if (index < 0 || index > DEFAULT_GUI_FONT) return nullptr;
    std::lock_guard<std::mutex> guard(mutex);
    if (stock[index] == nullptr) stock[index] = makeStock(index);
    return stock[index];
}

HDC GetDC(HWND window) {
    if (window != nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return makeDc(false);
}

int ReleaseDC(HWND window, HDC dc) {
    (void)window;
    const DcObject* object = dcOf(dc);
    if (object == nullptr || object->memory()) return 0;
    return destroyDc(dc) ? 1 : 0;
}

HDC CreateCompatibleDC(HDC dc) {
    if (dc != nullptr && dcOf(dc) == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return makeDc(true);
}

BOOL DeleteDC(HDC dc) {
    const DcObject* object = dcOf(dc);
    if (object == nullptr || !object->memory()) return FALSE;
    return destroyDc(dc);
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
    DcObject* dc = dcOf(handle);
    GdiObject* selected = objectOf(object);
    if (dc == nullptr || selected == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ* slot = nullptr;
    HGDIOBJ font = dc->state.font, brush = dc->state.brush, pen = dc->state.pen, bitmap = dc->state.bitmap;
    switch (selected->type()) {
        case OBJ_FONT: slot = &font; break;
        case OBJ_BRUSH: slot = &brush; break;
        case OBJ_PEN: slot = &pen; break;
        case OBJ_BITMAP:
            // A bitmap is selected into one memory DC at a time.
            if (!dc->memory() || (selected->selections() > 0 && object != dc->state.bitmap && !selected->stock()))
                return nullptr;
            slot = &bitmap;
            break;
        default: return nullptr;
    }
    HGDIOBJ previous = *slot;
    if (previous != object) selectInto(*slot, object);
    dc->state.font = static_cast<HFONT>(font);
    dc->state.brush = static_cast<HBRUSH>(brush);
    dc->state.pen = static_cast<HPEN>(pen);
    dc->state.bitmap = static_cast<HBITMAP>(bitmap);
    return previous;
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
    const DcObject* dc = dcOf(handle);
    if (dc == nullptr) return nullptr;
    switch (type) {
        case OBJ_FONT: return dc->state.font;
        case OBJ_BRUSH: return dc->state.brush;
        case OBJ_PEN: return dc->state.pen;
        case OBJ_BITMAP: return dc->state.bitmap;
        default: return nullptr;
    }
}

COLORREF SetTextColor(HDC handle, COLORREF color) {
    DcObject* dc = dcOf(handle);
    if (dc == nullptr) return CLR_INVALID;
    return std::exchange(dc->state.textColor, color & 0x00FFFFFF);
}

COLORREF GetTextColor(HDC handle) {
    const DcObject* dc = dcOf(handle);
    return dc != nullptr ? dc->state.textColor : CLR_INVALID;
}

COLORREF SetBkColor(HDC handle, COLORREF color) {
    DcObject* dc = dcOf(handle);
    if (dc == nullptr) return CLR_INVALID;
    return std::exchange(dc->state.backgroundColor, color & 0x00FFFFFF);
}

COLORREF GetBkColor(HDC handle) {
    const DcObject* dc = dcOf(handle);
    return dc != nullptr ? dc->state.backgroundColor : CLR_INVALID;
}

int SetBkMode(HDC handle, int mode) {
    DcObject* dc = dcOf(handle);
    if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    return std::exchange(dc->state.backgroundMode, mode);
}

int GetBkMode(HDC handle) {
    const DcObject* dc = dcOf(handle);
    return dc != nullptr ? dc->state.backgroundMode : 0;
}

UINT SetTextAlign(HDC handle, UINT align) {
    DcObject* dc = dcOf(handle);
    if (dc == nullptr) return 0xFFFFFFFF;  // GDI_ERROR
    return std::exchange(dc->state.textAlign, align);
}

int GetDeviceCaps(HDC handle, int index) {
    if (dcOf(handle) == nullptr) return 0;
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY: return screen().dpi;
        case HORZRES: return screen().width;
        case VERTRES: return screen().height;
        case BITSPIXEL: return 32;
        case TECHNOLOGY: return DT_RASDISPLAY;
        default: return 0;
    }
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
    const FontKey* font = selectedFont(dc);
    if (font == nullptr || size == nullptr || count < 0 || (text == nullptr && count > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string_view view(text != nullptr ? text : u"", static_cast<std::size_t>(count));
    size->cx = whole(textWidth(*font, view, WidthRule::kGdi));
    size->cy = whole(fontMeasurer().metrics(*font).cellHeight());
    return TRUE;
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* out) {
    const FontKey* font = selectedFont(dc);
    if (font == nullptr || out == nullptr) return FALSE;
    const FontMetrics m = fontMeasurer().metrics(*font);
    TEXTMETRICW tm{};
    tm.tmHeight = whole(m.cellHeight());
    tm.tmAscent = whole(m.ascent);
    tm.tmDescent = tm.tmHeight - tm.tmAscent;
    tm.tmInternalLeading = whole(m.internalLeading);
    tm.tmAveCharWidth = whole(m.averageWidth);
    tm.tmMaxCharWidth = whole(fontMeasurer().advance(*font, U'W'));
    tm.tmWeight = font->weight;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = screen().dpi;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = font->italic ? 1 : 0;
    tm.tmPitchAndFamily = FF_SWISS;
    tm.tmCharSet = DEFAULT_CHARSET;
    *out = tm;
    return TRUE;
}

int GetTextFaceW(HDC handle, int count, LPWSTR buffer) {
    const DcObject* dc = dcOf(handle);
    const FontObject* font = dc != nullptr ? fontOf(dc->state.font) : nullptr;
    if (font == nullptr) return 0;
    const std::u16string face = font->key().face != nullptr ? plat::utf8ToUtf16(font->key().face->familyName())
                                                            : std::u16string(font->description().lfFaceName);
    const int needed = static_cast<int>(face.size()) + 1;
    if (buffer == nullptr) return needed;
    if (count <= 0) return 0;
    const int n = std::min(count - 1, static_cast<int>(face.size()));
    std::copy_n(face.data(), n, buffer);
    buffer[n] = 0;
    return n + 1;
}
