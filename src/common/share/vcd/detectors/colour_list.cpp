/*
 * Converts weighted colour lists between entries, hex text, histograms and packed 16-bit values.
 * Reading goes from fromText through colorEntryFromText to readHexDigits, and writing from toText
 * through putBinWeightText to assignText. Parsers fill their output only after the whole piece has
 * been checked, so a refused piece leaves it alone. Loops over a list stop at maxEntries as well
 * as at count, because count is a public byte that could exceed the array.
 */
#include "common/share/vcd/detectors/colour_list.h"

#include <cstring>

namespace {

const char hexDigits[] = "0123456789abcdef";

void putHexByte(char* out, std::uint8_t v) {
    out[0] = hexDigits[v >> 4];
    out[1] = hexDigits[v & 15];
}

// Built on first use and then shared, so updateRgb without a conversion does not construct one per
// call.
const C_VCDHSVHistogramConversion& defaultConversion() {
    static const C_VCDHSVHistogramConversion conversion;
    return conversion;
}

}  // namespace

bool readHexDigits(const char* text, std::uint32_t n, std::uint32_t& value) {
    std::uint32_t v = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const char c = text[i];
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
        // Each digit moves the earlier ones up four bits: "1f" gives 1, then 1 x 16 + 15 = 31.
        // More than 8 digits would push the first ones out of the 32-bit value.
        v = v << 4 | digit;
    }
    value = v;
    return true;
}

void C_VCDHSVColorList::clear() {
    count = 0;
    std::memset(entries, 0, sizeof entries);
}

void C_VCDHSVColorList::updateRgb(bool weighted) { updateRgb(weighted, defaultConversion()); }

void C_VCDHSVColorList::updateRgb(bool weighted, const C_VCDHSVHistogramConversion& conversion) {
    for (std::uint32_t i = 0; i < count && i < maxEntries; ++i) {
        C_VCDHSVColorEntry& e = entries[i];
        (void)conversion.binToRgb(e.bin, weighted, e.r, e.g, e.b);  // an unknown bin keeps its colour
    }
}

bool C_VCDHSVColorList::toText(smart_string& text, MemoryManager* manager) const {
    char buffer[maxTextLength + 1];
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < count && i < maxEntries; ++i) {
        // The pieces carry no terminator; the length n is what marks the end of the text for
        // assignText.
        putBinWeightText(buffer + n, entries[i].bin, entries[i].weight);
        n += 4;
    }
    return assignText(buffer, n, text, manager);
}

void putBinWeightText(char* out, std::uint8_t bin, std::uint8_t weight) {
    putHexByte(out, bin);
    putHexByte(out + 2, weight);
}

bool assignText(const char* buffer, std::uint32_t n, smart_string& text, MemoryManager* manager) {
    smart_string result = smart_string::fromText(buffer, n, manager);
    // A length other than n is taken as a failed copy. The result is built apart from text, so
    // text is replaced only on success.
    if (n != 0 && result.length() != n) return false;
    text = result;
    return true;
}

std::uint32_t C_VCDHSVColorList::fromText(const char* text) {
    return fromText(text, text == nullptr ? 0 : strnlen(text, maxTextLength));
}

std::uint32_t C_VCDHSVColorList::fromText(const char* text, std::size_t length) {
    clear();
    if (text == nullptr) return 0;
    // A trailing partial group is dropped: 7 characters make one group.
    const std::size_t groups = length / 4 < maxEntries ? length / 4 : maxEntries;
    for (std::size_t i = 0; i < groups; ++i) {
        C_VCDHSVColorEntry entry{};
        // A refused group still uses up its four characters, so later groups stay aligned.
        // "05ffzz100a20" gives bin 5 with weight 255 and bin 10 with weight 32, count 2.
        if (colorEntryFromText(text + 4 * i, entry)) entries[count++] = entry;
    }
    return count;
}

void C_VCDHSVColorList::toHistogram(std::uint8_t (&histogram)[hsvBinCount]) const {
    std::memset(histogram, 0, sizeof histogram);
    for (std::uint32_t i = 0; i < count && i < maxEntries; ++i) {
        const C_VCDHSVColorEntry& e = entries[i];
        // Entries of the same bin add up modulo 256: weights 200 and 100 leave 44.
        if (e.bin < hsvBinCount) histogram[e.bin] = static_cast<std::uint8_t>(histogram[e.bin] + e.weight);
    }
}

std::uint32_t C_VCDHSVColorList::toBinWeights(std::uint16_t (&values)[maxEntries]) const {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < count && i < maxEntries; ++i) {
        const C_VCDHSVColorEntry& e = entries[i];
        // Bin 10 with weight 32 becomes 2592. Skipped entries leave no gap, and values past the
        // returned count are not written.
        if (e.bin < hsvBinCount) values[n++] = static_cast<std::uint16_t>(e.bin << 8 | e.weight);
    }
    return n;
}

void colorEntryToText(const C_VCDHSVColorEntry& entry, char (&text)[5]) {
    putBinWeightText(text, entry.bin, entry.weight);
    text[4] = '\0';
}

bool colorEntryFromText(const char* text, C_VCDHSVColorEntry& entry) {
    if (text == nullptr) return false;
    std::uint32_t bin, weight;
    // Each digit is looked at only after the ones before it were digits, so
    // a shorter text is never read past its terminator.
    if (!readHexDigits(text, 2, bin) || !readHexDigits(text + 2, 2, weight)) return false;
    // "bf" (191) is the last bin accepted. Characters after the fourth are not examined, which
    // lets fromText point into the middle of a longer text.
    if (bin >= hsvBinCount) return false;
    entry.bin = static_cast<std::uint8_t>(bin);
    entry.weight = static_cast<std::uint8_t>(weight);
    return true;
}

void colorEntryToRgbText(const C_VCDHSVColorEntry& entry, char (&text)[7]) {
    putHexByte(text, entry.r);
    putHexByte(text + 2, entry.g);
    putHexByte(text + 4, entry.b);
    text[6] = '\0';
}

bool rgbFromText(const char* text, C_VCDHSVColorEntry& entry) {
    if (text == nullptr) return false;
    std::uint32_t rgb;
    // text[6] is read only once six digits have been found, so a shorter text is not overrun; a
    // seventh character makes the text invalid.
    if (!readHexDigits(text, 6, rgb) || text[6] != '\0') return false;
    entry.r = static_cast<std::uint8_t>(rgb >> 16);
    entry.g = static_cast<std::uint8_t>(rgb >> 8);
    entry.b = static_cast<std::uint8_t>(rgb);
    return true;
}
