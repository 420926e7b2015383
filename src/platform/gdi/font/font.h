#pragma once
// GDI font objects: a LOGFONTW resolved through the text engine into a face
// at an em size, behind an HFONT.

#include "platform/gdi/object/object.h"
#include "platform/gdi/text/text.h"
#include "platform/win32/base/types.h"

inline constexpr int LF_FACESIZE = 32;

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};

inline constexpr LONG FW_DONTCARE = 0;
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr LONG FW_EXTRABOLD = 800;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE FF_SWISS = 0x20;

// Null with ERROR_INVALID_PARAMETER for a null description; otherwise a
// font even when its family has no face (it then draws boxes).
HFONT CreateFontIndirectW(const LOGFONTW* description);
HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face);

namespace plat::gdi {

class FontObject final : public GdiObject {
public:
    explicit FontObject(const LOGFONTW& description);
    DWORD type() const override { return OBJ_FONT; }
    int describe(int size, void* out) const override;
    const LOGFONTW& description() const { return description_; }
    // The resolved face at the font's em size.
    const FontKey& key() const { return key_; }

private:
    LOGFONTW description_;
    FontKey key_;
};

// The font object of a live HFONT, or null.
const FontObject* fontOf(HFONT font);

}  // namespace plat::gdi
