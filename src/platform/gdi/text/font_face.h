#pragma once
// Font faces of the text engine: a family request resolved to a FreeType
// face (private fonts first, then our substitution table, then fontconfig),
// with the design metrics that GDI and GDI+ sizes and line heights derive
// from. Faces are cached and shared; a face lives while anyone holds it.

#include "platform/win32/base/types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

typedef struct _cairo_font_face cairo_font_face_t;

inline constexpr DWORD FR_PRIVATE = 0x10;
inline constexpr DWORD FR_NOT_ENUM = 0x20;

// Adds the faces of a font file for this process: their family names
// resolve at once. Gives the number of faces added, 0 when the file cannot
// be read as a font. Never undone.
int AddFontResourceExW(LPCWSTR path, DWORD flags, PVOID reserved);
// Accepted; private fonts stay for the life of the process.
BOOL RemoveFontResourceExW(LPCWSTR path, DWORD flags, PVOID reserved);

namespace plat::gdi {

inline constexpr int kFontWeightNormal = 400;
inline constexpr int kFontWeightBold = 700;

class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // The family name of the face as the font file gives it (UTF-8).
    const std::string& familyName() const { return family_; }
    const std::string& file() const { return file_; }
    int weight() const { return weight_; }
    bool italic() const { return italic_; }

    // Design units.
    int unitsPerEm() const { return unitsPerEm_; }
    int winAscent() const { return winAscent_; }
    int winDescent() const { return winDescent_; }
    int averageCharWidth() const { return averageWidth_; }

    bool hasGlyph(char32_t c) const;
    // The face's glyph of c, 0 without one.
    unsigned glyphIndex(char32_t c) const;
    // Advance of c in design units, hinting off; 0 without a glyph.
    int advanceUnits(char32_t c) const;

    // The face for cairo's FreeType backend (owned by this face).
    cairo_font_face_t* cairoFace() const;

    struct Impl;
    explicit FontFace(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
    std::string family_;
    std::string file_;
    int weight_ = kFontWeightNormal;
    bool italic_ = false;
    int unitsPerEm_ = 2048;
    int winAscent_ = 0;
    int winDescent_ = 0;
    int averageWidth_ = 0;
};

using FacePtr = std::shared_ptr<const FontFace>;

// The face for a family (UTF-8; empty means the system's default face),
// weight (400 normal, 700 bold, ...) and slant; null when the family has no
// face: a family our table reserves to a private font that was not added,
// or no font at all.
[[nodiscard]] FacePtr resolveFace(std::string_view family, int weight, bool italic);
[[nodiscard]] FacePtr resolveFace(std::u16string_view family, int weight, bool italic);
// The end of a loaded library: the cached faces are let go and, when no face
// is held any more, the FreeType library ends. A later request starts again.
void releaseTextEngine();

// A face that has a glyph for c, for characters the requested face lacks;
// null when no font of the system has one.
[[nodiscard]] FacePtr fallbackFace(char32_t c, int weight, bool italic);

}  // namespace plat::gdi
