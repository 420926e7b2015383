/*
 * Turns a LOGFONTW into a registered font object, with its face, em size, weight and slant worked
 * out once at construction. CreateFontW packs its arguments into a LOGFONTW and goes on to
 * CreateFontIndirectW, which builds the object and hands it to the handle table. From then on
 * fontOf finds it by handle, and GetObjectW reads the stored description back through describe.
 */
#include "platform/gdi/font/font.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/win32/base/last_error.h"

namespace plat::gdi {

// The face has to be resolved before the em size, which is computed with it. A weight of
// FW_DONTCARE is looked up as 400, while description_ keeps the 0 that was given.
FontObject::FontObject(const LOGFONTW& description) : description_(description) {
    // Ends the name for the string view below, which reads up to a zero, in case all 32 units were
    // filled.
    description_.lfFaceName[LF_FACESIZE - 1] = 0;
    const int weight = description_.lfWeight == FW_DONTCARE ? FW_NORMAL : static_cast<int>(description_.lfWeight);
    const bool italic = description_.lfItalic != 0;
    key_.face = resolveFace(std::u16string_view(description_.lfFaceName), weight, italic);
    key_.em = emFromCellHeight(key_.face.get(), static_cast<int>(description_.lfHeight));
    key_.weight = weight;
    key_.italic = italic;
}

int FontObject::describe(int size, void* out) const {
    if (out == nullptr) return static_cast<int>(sizeof(LOGFONTW));
    if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
    std::memcpy(out, &description_, sizeof(LOGFONTW));
    return static_cast<int>(sizeof(LOGFONTW));
}

const FontObject* fontOf(HFONT font) { return objectAs<FontObject>(font, OBJ_FONT); }

}  // namespace plat::gdi

HFONT CreateFontIndirectW(const LOGFONTW* description) {
    if (description == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::unique_ptr<plat::gdi::FontObject> object(new (std::nothrow) plat::gdi::FontObject(*description));
    if (!object) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return static_cast<HFONT>(plat::gdi::registerObject(std::move(object)));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Compared with 0 before narrowing: a flag of 256 cast straight to BYTE would become 0.
    lf.lfItalic = static_cast<BYTE>(italic != 0);
    lf.lfUnderline = static_cast<BYTE>(underline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face != nullptr) {
        std::size_t n = 0;
        // Stops after 31 units so that the last one keeps its zero from lf{}; a 40-unit name is
        // cut to its first 31.
        while (n + 1 < LF_FACESIZE && face[n] != 0) {
            lf.lfFaceName[n] = face[n];
            ++n;
        }
    }
    return CreateFontIndirectW(&lf);
}
