/*
 * Gives sizes and advances in pixels by scaling a face's design units by em / unitsPerEm, and
 * converts GDI heights and GDI+ sizes into that em. Callers reach the measurer through
 * fontMeasurer(), which returns the FreeType one unless a ScopedFontMeasurer has put another in
 * place. The replacement is one atomic pointer for the whole process, so it affects every thread.
 */
#include "platform/gdi/text/font_measurer.h"
#include "platform/gdi/text/text_testing.h"

#include <atomic>

namespace plat::gdi {
namespace {

// Share of the em a face-less font gives its ascent.
constexpr float kBoxAscent = 0.8f;

class FreeTypeMeasurer : public FontMeasurer {
public:
    FontMetrics metrics(const FontKey& key) const override {
        FontMetrics m;
        if (key.face == nullptr) {
            // Without a face the cell is exactly the em: em 20 gives ascent 16, descent 4 and no
            // internal leading.
            m.ascent = key.em * kBoxAscent;
            m.descent = key.em - m.ascent;
            m.averageWidth = key.em / 2;
            return m;
        }
        const float scale = key.em / static_cast<float>(key.face->unitsPerEm());
        m.ascent = scale * static_cast<float>(key.face->winAscent());
        m.descent = scale * static_cast<float>(key.face->winDescent());
        // Must follow ascent and descent, which cellHeight() adds up. With 1000 units per em,
        // ascent 900, descent 300 and em 20, the cell is 24 and the leading 4.
        m.internalLeading = m.cellHeight() - key.em;
        m.averageWidth = scale * static_cast<float>(key.face->averageCharWidth());
        return m;
    }

    float advance(const FontKey& key, char32_t c) const override {
        if (key.face != nullptr && key.face->hasGlyph(c))
            return key.em * static_cast<float>(key.face->advanceUnits(c)) /
                   static_cast<float>(key.face->unitsPerEm());
        // The fallback font has its own units per em, so its advance is scaled by that and not by
        // the requested face's. If no font has the character, half an em stands in.
        if (const FacePtr other = fallbackFace(c, key.weight, key.italic))
            return key.em * static_cast<float>(other->advanceUnits(c)) / static_cast<float>(other->unitsPerEm());
        return key.em / 2;
    }
};

const FontMeasurer& freeTypeMeasurer() {
    static const FreeTypeMeasurer measurer;
    return measurer;
}

std::atomic<const FontMeasurer*>& current() {
    static std::atomic<const FontMeasurer*> measurer{nullptr};
    return measurer;
}

}  // namespace

const FontMeasurer& fontMeasurer() {
    const FontMeasurer* m = current().load(std::memory_order_acquire);
    // Null means no replacement, so the default measurer is built only when first needed.
    return m != nullptr ? *m : freeTypeMeasurer();
}

float emFromCellHeight(const FontFace* face, int height) {
    if (height < 0) return static_cast<float>(-height);
    const float cell = height == 0 ? 12.0f : static_cast<float>(height);
    if (face == nullptr || face->winAscent() + face->winDescent() <= 0) return cell;
    // Inverse of the cell computation in metrics: height 24 with 1000 units per em and a 900 + 300
    // cell gives em 24 * 1000 / 1200 = 20. The check above rules out dividing by zero.
    return cell * static_cast<float>(face->unitsPerEm()) / static_cast<float>(face->winAscent() + face->winDescent());
}

float emFromSize(float size, int unit, float dpi) {
    constexpr int kUnitPoint = 3;
    constexpr int kUnitInch = 4;
    constexpr int kUnitDocument = 5;
    constexpr int kUnitMillimeter = 6;
    switch (unit) {
        // A point is 1/72 inch, so 9 points at 96 dpi are 12 pixels.
        case kUnitPoint: return size * dpi / 72.0f;
        case kUnitInch: return size * dpi;
        case kUnitDocument: return size * dpi / 300.0f;
        case kUnitMillimeter: return size * dpi / 25.4f;
        default: return size;  // world, display and pixel: pixels here
    }
}

namespace testing {

// Stores the address only, so the measurer must outlive this scope. Nested scopes must end in
// reverse order, since each puts back what it found.
ScopedFontMeasurer::ScopedFontMeasurer(const FontMeasurer& measurer)
    : previous_(current().exchange(&measurer, std::memory_order_acq_rel)) {}

ScopedFontMeasurer::~ScopedFontMeasurer() { current().store(previous_, std::memory_order_release); }

}  // namespace testing
}  // namespace plat::gdi
