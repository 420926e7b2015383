#pragma once
// Test seams of the text engine: a measurer that gives every character the
// same advance, and a family pinned to a font file.

#include "platform/gdi/text/font_measurer.h"

#include <string>
#include <string_view>

namespace plat::gdi::testing {

// Every character has the same advance; the cell is ascent + descent and
// the internal leading cell - em.
class FixedAdvanceMeasurer : public FontMeasurer {
public:
    FixedAdvanceMeasurer(float advance, float ascent, float descent)
        : advance_(advance), ascent_(ascent), descent_(descent) {}
    FontMetrics metrics(const FontKey& key) const override {
        return {ascent_, descent_, ascent_ + descent_ - key.em, advance_};
    }
    float advance(const FontKey&, char32_t) const override { return advance_; }

private:
    float advance_;
    float ascent_;
    float descent_;
};

// Puts a measurer in place for the life of the object.
class ScopedFontMeasurer {
public:
    explicit ScopedFontMeasurer(const FontMeasurer& measurer);
    ~ScopedFontMeasurer();
    ScopedFontMeasurer(const ScopedFontMeasurer&) = delete;
    ScopedFontMeasurer& operator=(const ScopedFontMeasurer&) = delete;

private:
    const FontMeasurer* previous_;
};

// Resolves a family to a font file for the life of the object.
class ScopedFontFile {
public:
    ScopedFontFile(std::string_view family, std::string file);
    ~ScopedFontFile();
    ScopedFontFile(const ScopedFontFile&) = delete;
    ScopedFontFile& operator=(const ScopedFontFile&) = delete;

private:
    std::string family_;
    std::string previous_;
};

}  // namespace plat::gdi::testing
