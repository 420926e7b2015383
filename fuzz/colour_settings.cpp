// The colour readers of outside input: the colour detector's settings
// (configuration tag 22) and the saturation thresholds (tag 23), and the
// colour and histogram texts of the Rules XML interface. Input: one byte
// choosing the reader, then its input.
//   0: tag 22 payload, then a distance of the last 32 bytes as (bin, weight)
//   1: tag 23 payload, then every bin and RGB colour through the conversion
//   2: colour list text, then its text form read back
//   3: histogram text, then its text form read back
//   4: detector settings as they are after decoding (id, similarity,
//      outlier, then up to 192 reference weights), then a distance as in 0
// The EMD of every distance is checked to move at most what it costs.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/foundation/big_endian.h"
#include "common/share/vcd/detectors/colour_detector.h"
#include "common/share/vcd/detectors/colour_list.h"
#include "common/share/vcd/detectors/colour_statistics.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

struct Shared {
    simplexEMD emd;
    C_VCDHSVDetector detector;
};

Shared& shared() {
    static Shared* s = new Shared;  // kept for every run
    return *s;
}

// Object histogram from up to 16 (bin, weight) pairs at the end of the input.
void histogramOf(const std::uint8_t* data, std::size_t size, std::uint8_t (&h)[hsvBinCount]) {
    std::memset(h, 0, sizeof h);
    const std::size_t n = size < 32 ? size : 32;
    for (std::size_t i = size - n; i + 1 < size; i += 2) h[data[i] % hsvBinCount] = data[i + 1];
}

void distanceOf(C_VCDHSVDetector& d, const std::uint8_t* data, std::size_t size) {
    std::uint8_t h[hsvBinCount];
    histogramOf(data, size, h);
    const std::uint32_t distance = d.distance(h);
    // Nothing moves further than the dearest cell: 65535 per unit of 32767.
    check(distance <= 65535u * 32767u || distance == d.threshold() + 1);
    std::uint8_t state[C_VCDHSVDetector::stateSize] = {};
    d.updateState(&h, 1, state);
    check(state[0] == 1 && state[1] == (d.threshold() >= distance ? 1 : 0));
}

void checkDetector(const C_VCDHSVDetector& d) {
    check(d.colourCount() <= C_VCDHSVDetector::maxColours);
    check(d.rowCount() <= C_VCDHSVDetector::maxRows);
    std::uint32_t sum = 0;
    for (std::uint32_t r = 0; r < d.rowCount(); ++r) sum += d.weight(r);
    check(d.rowCount() == 0 || sum <= 32767);
    check(d.threshold() <= 2147483648u);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096) return 0;
    const std::uint8_t mode = data[0] % 5;
    const std::uint8_t* in = data + 1;
    const std::size_t n = size - 1;
    Shared& s = shared();
    switch (mode) {
        case 0: {
            s.detector.setWorkArea(&s.emd);
            if (s.detector.decodeSettings(in, static_cast<std::uint32_t>(n))) {
                checkDetector(s.detector);
                distanceOf(s.detector, in, n);
            }
            break;
        }
        case 1: {
            C_VCDHSVHistogramConversion conversion;
            if (conversion.decodeSettings(in, static_cast<std::uint32_t>(n))) {
                check(conversion.thresholds().count >= 1 && conversion.thresholds().count <= 9);
                for (std::uint32_t bin = 0; bin < hsvBinCount; ++bin) {
                    std::int32_t h, sat, v;
                    check(conversion.binToHsv(bin, h, sat, v));
                    check(h >= 0 && h < 360 && sat >= 0 && sat <= 100 && v >= 0 && v <= 100);
                    std::uint8_t r, g, b;
                    check(conversion.binToRgb(bin, (bin & 1) != 0, r, g, b));
                    std::uint8_t back = 0;
                    check(conversion.hsvToBin(h, sat, v, back) && back < hsvBinCount);
                }
            }
            break;
        }
        case 2: {
            C_VCDHSVColorList list;
            const std::uint32_t count = list.fromText(reinterpret_cast<const char*>(in), n);
            check(count <= C_VCDHSVColorList::maxEntries && count == list.count);
            smart_string text;
            check(list.toText(text));
            C_VCDHSVColorList again;
            check(again.fromText(text.c_str()) == count);
            check(std::memcmp(again.entries, list.entries, sizeof list.entries) == 0);
            std::uint8_t h[hsvBinCount];
            list.toHistogram(h);
            std::uint16_t values[C_VCDHSVColorList::maxEntries];
            check(list.toBinWeights(values) == count);
            break;
        }
        case 3: {
            C_VCDByteHistogram h;
            histogramZero(h);
            histogramAddText(h, reinterpret_cast<const char*>(in), n);
            smart_string text;
            check(histogramToText(h, text));
            C_VCDByteHistogram again;
            histogramZero(again);
            histogramAddText(again, text.c_str(), text.length());
            check(std::memcmp(h, again, sizeof h) == 0);
            if (histogramNormalise(h)) check(histogramSum(h) == 255);
            histogramReduce(again);
            histogramSmooth(again);
            break;
        }
        default: {
            if (n < 6) break;
            std::uint8_t reference[hsvBinCount] = {};
            std::memcpy(reference, in + 6, n - 6 < hsvBinCount ? n - 6 : hsvBinCount);
            s.detector.setWorkArea(&s.emd);
            if (s.detector.configure(bigEndian::load16(in), bigEndian::load16(in + 2), bigEndian::load16(in + 4),
                                     reference)) {
                checkDetector(s.detector);
                distanceOf(s.detector, in, n);
            }
            break;
        }
    }
    return 0;
}
