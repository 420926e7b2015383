#pragma once
// Metrics and advances of a face at a size, through a replaceable measurer:
// the default asks FreeType (hinting off); tests put a fixed-advance one in
// its place (text_testing.h), and all layout measures through it.

#include "platform/gdi/text/font_face.h"

namespace plat::gdi {

// A face at an em size in pixels.
struct FontKey {
    FacePtr face;  // null: the family has no face (glyphs draw as boxes)
    float em = 0;
    int weight = kFontWeightNormal;
    bool italic = false;
};

// In pixels.
struct FontMetrics {
    float ascent = 0;
    float descent = 0;
    float internalLeading = 0;
    float averageWidth = 0;
    float cellHeight() const { return ascent + descent; }
};

class FontMeasurer {
public:
    virtual ~FontMeasurer() = default;
    virtual FontMetrics metrics(const FontKey& key) const = 0;
    virtual float advance(const FontKey& key, char32_t c) const = 0;
};

// The measurer in use.
const FontMeasurer& fontMeasurer();

// Em size of a GDI font height: h > 0 is the cell height, h < 0 the em
// height, 0 a 12-pixel cell.
float emFromCellHeight(const FontFace* face, int height);

// Em size of a GDI+ font size in a unit (2 pixel, 3 point, 0 world = pixel).
float emFromSize(float size, int unit, float dpi);

}  // namespace plat::gdi
