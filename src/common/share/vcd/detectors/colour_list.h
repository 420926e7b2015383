#pragma once
// A list of up to 20 weighted colours, each with its histogram bin and RGB,
// and its text forms: four lower-case hex digits per entry (bin, weight),
// six per RGB colour. The Rules XML interface and the colour database read
// and write colours this way.

#include <cstddef>
#include <cstdint>

#include "common/foundation/smart_string.h"
#include "common/share/vcd/scene/hsv_colour.h"

struct C_VCDHSVColorEntry {
    std::uint8_t weight;
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    std::uint8_t bin;
};
static_assert(sizeof(C_VCDHSVColorEntry) == 5);

class C_VCDHSVColorList {
public:
    static constexpr std::uint32_t maxEntries = 20;
    static constexpr std::uint32_t maxTextLength = maxEntries * 4;

    // Count 0 and every entry zeroed.
    void clear();
    // R, G and B of every entry from its bin, through the given conversion
    // or one with the default thresholds.
    void updateRgb(bool weighted);
    void updateRgb(bool weighted, const C_VCDHSVHistogramConversion& conversion);
    // "%02hhx%02hhx" (bin, weight) per entry. False, text unchanged, when
    // the text cannot be stored.
    [[nodiscard]] bool toText(smart_string& text, MemoryManager* manager = nullptr) const;
    // Entries from groups of four hex digits, bin then weight, at most 20
    // (80 characters; the rest is ignored). Groups that are not four hex
    // digits, or that name a bin of 192 or more, are refused and skipped.
    // The list is cleared first; returns the count.
    std::uint32_t fromText(const char* text);
    std::uint32_t fromText(const char* text, std::size_t length);
    // Zeroes the histogram, then adds each weight to its bin (byte
    // arithmetic); entries of bin 192 or more are ignored.
    void toHistogram(std::uint8_t (&histogram)[hsvBinCount]) const;
    // bin x 256 + weight per entry of a bin below 192; returns how many.
    std::uint32_t toBinWeights(std::uint16_t (&values)[maxEntries]) const;

    std::uint8_t count = 0;
    C_VCDHSVColorEntry entries[maxEntries] = {};
};

// Four hex digits (bin, weight) and a terminator.
void colorEntryToText(const C_VCDHSVColorEntry& entry, char (&text)[5]);
// The four digits of one bin and its weight at out (no terminator).
void putBinWeightText(char* out, std::uint8_t bin, std::uint8_t weight);
// text = the n characters of buffer, in manager when it is not null; false,
// with text unchanged, when the copy cannot be had.
[[nodiscard]] bool assignText(const char* buffer, std::uint32_t n, smart_string& text, MemoryManager* manager);
// Exactly four hex digits, the bin below 192; false, entry unchanged,
// otherwise. RGB is left as it was.
[[nodiscard]] bool colorEntryFromText(const char* text, C_VCDHSVColorEntry& entry);
// R, G, B as six lower-case hex digits and a terminator.
void colorEntryToRgbText(const C_VCDHSVColorEntry& entry, char (&text)[7]);
// Exactly six hex digits; false, entry unchanged, otherwise.
[[nodiscard]] bool rgbFromText(const char* text, C_VCDHSVColorEntry& entry);

// The names the rule engine's side uses for the last two.
inline void rgbToHexText(const C_VCDHSVColorEntry& entry, char (&text)[7]) { colorEntryToRgbText(entry, text); }
[[nodiscard]] inline bool hexTextToRgb(C_VCDHSVColorEntry& entry, const char* text) { return rgbFromText(text, entry); }

// Sort order of heavier first: true when the left entry's first byte (its
// weight) is greater.
inline bool byteGreater(const C_VCDHSVColorEntry& left, const C_VCDHSVColorEntry& right) {
    return left.weight > right.weight;
}

// Reads n hex digits (either case) into value; false unless all are digits.
[[nodiscard]] bool readHexDigits(const char* text, std::uint32_t n, std::uint32_t& value);
