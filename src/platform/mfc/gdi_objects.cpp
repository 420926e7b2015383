/*
 * Wraps GDI handles in C++ objects. Creation calls pass the new handle through take, which
 * attaches it and so makes the object its owner until DeleteObject, Detach or the destructor.
 * FromHandle goes the other way, to a borrowed wrapper kept in the handle maps' temporaryObjects.
 * A borrowed wrapper must be detached before it is destroyed, because the shared destructor
 * deletes whatever handle is still held.
 */
#include "platform/mfc/gdi_objects.h"

#include <cmath>
#include <memory>

#include "platform/mfc/cdc.h"
#include "platform/mfc/handle_maps.h"

namespace {

// The temporary wrapper of a handle for a class; one per handle, replaced
// when asked for as another class.
template <class T>
T* temporaryFor(HGDIOBJ object) {
    if (object == nullptr) return nullptr;
    auto& temporaries = plat::mfc::detail::handleMaps().temporaryObjects;
    std::unique_ptr<CGdiObject>& wrapper = temporaries[object];
    // A wrapper made as CFont also serves a request for CGdiObject, but one made as plain
    // CGdiObject fails the cast to CFont and is replaced.
    if (auto* typed = dynamic_cast<T*>(wrapper.get())) return typed;
    // The assignment below destroys the old wrapper, so pointers handed out earlier for the other
    // class end here.
    if (wrapper != nullptr) wrapper->Detach();
    auto made = std::make_unique<T>();
    made->m_hObject = object;
    T* out = made.get();
    wrapper = std::move(made);
    return out;
}

BOOL take(CGdiObject& target, HGDIOBJ object) {
    if (object == nullptr) return FALSE;
    // Attach refuses when the target already holds a handle: the new one is deleted, the old one
    // stays and the caller gets FALSE. Call DeleteObject first to reuse an object.
    if (!target.Attach(object)) {
        ::DeleteObject(object);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

CGdiObject::~CGdiObject() { DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ object) {
    if (m_hObject != nullptr || object == nullptr) return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject() {
    if (m_hObject == nullptr) return FALSE;
    // Detach clears the member before the handle goes, so the destructor cannot delete it a second
    // time.
    return ::DeleteObject(Detach());
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ object) { return temporaryFor<CGdiObject>(object); }

BOOL CFont::CreateFontIndirectW(const LOGFONTW* description) { return take(*this, ::CreateFontIndirectW(description)); }

BOOL CFont::CreateFontW(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                        BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                        BYTE quality, BYTE pitchAndFamily, LPCWSTR face) {
    return take(*this, ::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                                     charSet, outPrecision, clipPrecision, quality, pitchAndFamily, face));
}

BOOL CFont::CreatePointFont(int pointSize, LPCWSTR face, CDC* dc) {
    LOGFONTW description{};
    const int dpi = dc != nullptr && dc->m_hDC != nullptr ? dc->GetDeviceCaps(LOGPIXELSY) : plat::gdi::screenDpi();
    // 720 is 72 points per inch times ten: 90 (9 points) at 96 dpi gives 12, stored as -12. The
    // minus sign asks for character height, not cell height.
    description.lfHeight = -static_cast<LONG>(std::lround(pointSize * dpi / 720.0));
    if (face != nullptr) {
        // At most 31 characters are copied, so the zeroed last element of lfFaceName still ends
        // the string.
        for (int i = 0; i < 31 && face[i] != 0; ++i) description.lfFaceName[i] = face[i];
    }
    return CreateFontIndirectW(&description);
}

int CFont::GetLogFont(LOGFONTW* out) const { return ::GetObjectW(m_hObject, sizeof(LOGFONTW), out); }
CFont* CFont::FromHandle(HFONT font) { return temporaryFor<CFont>(font); }

BOOL CBrush::CreateSolidBrush(COLORREF color) { return take(*this, ::CreateSolidBrush(color)); }
BOOL CBrush::CreateHatchBrush(int style, COLORREF color) { return take(*this, ::CreateHatchBrush(style, color)); }
CBrush* CBrush::FromHandle(HBRUSH brush) { return temporaryFor<CBrush>(brush); }

BOOL CPen::CreatePen(int style, int width, COLORREF color) { return take(*this, ::CreatePen(style, width, color)); }
CPen* CPen::FromHandle(HPEN pen) { return temporaryFor<CPen>(pen); }

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return take(*this, ::CreateCompatibleBitmap(dc != nullptr ? dc->m_hDC : nullptr, width, height));
}
int CBitmap::GetBitmap(BITMAP* out) const { return ::GetObjectW(m_hObject, sizeof(BITMAP), out); }
CBitmap* CBitmap::FromHandle(HBITMAP bitmap) { return temporaryFor<CBitmap>(bitmap); }

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom) {
    return take(*this, ::CreateRectRgn(left, top, right, bottom));
}
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    return ::CombineRgn(static_cast<HRGN>(m_hObject), a != nullptr ? HRGN(*a) : nullptr,
                        b != nullptr ? HRGN(*b) : nullptr, mode);
}
CRgn* CRgn::FromHandle(HRGN region) { return temporaryFor<CRgn>(region); }
