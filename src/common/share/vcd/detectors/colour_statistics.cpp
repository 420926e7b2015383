/*
 * Computes summary figures over float series and rewrites colour histograms held as byte arrays.
 * Median and histogram sort a temporary tracked copy, so the series keeps its order and those
 * calls can fail for lack of memory; mean and deviation run through two double-precision templates
 * without allocating. The histogram functions that edit do so in place; cleaning and smoothing
 * take a local copy first, so that a refusal leaves the input alone and neighbours are read before
 * they change. Reduction and smoothing both end by folding the grey bins into sector 0.
 */
#include "common/share/vcd/detectors/colour_statistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/detectors/colour_list.h"

namespace {

constexpr const char* kSource = "src/common/share/vcd/colour_statistics";

// A sorted copy of n values, or null.
float* sortedCopy(const float* values, std::uint64_t n, int line) {
    auto* copy = static_cast<float*>(trackedAlloc(kSource, line, static_cast<std::size_t>(n) * sizeof(float),
                                                  alignof(float)));
    if (copy == nullptr) return nullptr;
    std::copy(values, values + n, copy);
    std::sort(copy, copy + n);
    return copy;
}

double meanOf(std::uint64_t n, auto value) {
    double s = 0;
    for (std::uint64_t i = 0; i < n; ++i) s += value(i);
    return s / static_cast<double>(n);
}

// Runs value twice over the indexes, so it must give the same answers both times. The divisor is
// n: 1 and 3 have mean 2 and deviation 1. A zero n would divide 0 by 0, hence the count_ tests in
// the callers.
double deviationOf(std::uint64_t n, auto value) {
    const double m = meanOf(n, value);
    double s = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        const double d = value(i) - m;
        s += d * d;
    }
    return std::sqrt(s / static_cast<double>(n));
}

}  // namespace

bool C_VCDFloatSeries::resize(std::uint64_t n) {
    if (n == count_) return true;
    if (n == 0) {
        release();
        return true;
    }
    if (n > std::numeric_limits<std::size_t>::max() / (3 * sizeof(float))) return false;
    auto* block = static_cast<float*>(
        trackedAlloc(kSource, __LINE__, static_cast<std::size_t>(n) * 3 * sizeof(float), alignof(float)));
    if (block == nullptr) return false;
    std::fill(block, block + 3 * n, 0.0f);
    // The old block goes only after the new one is allocated and zeroed, which keeps the series
    // intact on failure. Pointers taken earlier from first(), second() or third() dangle from here
    // on.
    release();
    count_ = n;
    first_ = block;
    second_ = block + n;
    third_ = block + 2 * n;
    return true;
}

void C_VCDFloatSeries::release() {
    // One free covers the three arrays, since second_ and third_ point into the block that starts
    // at first_.
    trackedFree(kSource, __LINE__, first_);
    count_ = 0;
    first_ = second_ = third_ = nullptr;
}

bool C_VCDFloatSeries::allFinite() const {
    for (std::uint64_t i = 0; i < 3 * count_; ++i) {
        if (std::isnan(first_[i])) return false;
    }
    return true;
}

bool C_VCDFloatSeries::histogram(std::uint32_t k, std::uint64_t* bins) const {
    if (k == 0) return false;
    float* sorted = nullptr;
    if (count_ != 0 && (sorted = sortedCopy(first_, count_, __LINE__)) == nullptr) return false;
    std::fill(bins, bins + k, std::uint64_t{0});
    const double step = 1.0 / k;
    double boundary = step;
    std::uint32_t bin = 0;
    // With k = 4 the sorted values 0.1, 0.2, 0.3, 0.6 give counts 2, 1, 1, 0: 0.3 passes 0.25 and
    // 0.6 passes 0.5. A value equal to the boundary stays in the lower bin.
    for (std::uint64_t i = 0; i < count_; ++i) {
        if (sorted[i] > boundary) {
            if (bin + 1 < k) ++bin;
            boundary += step;
        }
        ++bins[bin];
    }
    trackedFree(kSource, __LINE__, sorted);
    return true;
}

float C_VCDFloatSeries::maximum() const {
    if (count_ == 0) return 0;
    return *std::max_element(first_, first_ + count_);
}

float C_VCDFloatSeries::minimum() const {
    if (count_ == 0) return 0;
    return *std::min_element(first_, first_ + count_);
}

float C_VCDFloatSeries::mean() const {
    if (count_ == 0) return 0;
    return static_cast<float>(meanOf(count_, [&](std::uint64_t i) { return double{first_[i]}; }));
}

bool C_VCDFloatSeries::median(float& out) const {
    out = 0;
    if (count_ == 0) return true;
    float* sorted = sortedCopy(first_, count_, __LINE__);
    if (sorted == nullptr) return false;
    // An even count takes the upper middle element, with no averaging: 1, 2, 3, 4 gives 3.
    out = sorted[count_ / 2];
    trackedFree(kSource, __LINE__, sorted);
    return true;
}

float C_VCDFloatSeries::standardDeviation() const {
    if (count_ == 0) return 0;
    return static_cast<float>(deviationOf(count_, [&](std::uint64_t i) { return double{first_[i]}; }));
}

float C_VCDFloatSeries::differenceMaximum() const {
    float m = 0;
    for (std::uint64_t i = 0; i < count_; ++i) m = std::max(m, first_[i] - third_[i]);
    return m;
}

float C_VCDFloatSeries::differenceMinimum() const {
    // Without this test an empty series would return the start value 1.
    if (count_ == 0) return 0;
    float m = 1;
    for (std::uint64_t i = 0; i < count_; ++i) m = std::min(m, first_[i] - third_[i]);
    return m;
}

float C_VCDFloatSeries::differenceMean() const {
    if (count_ == 0) return 0;
    return static_cast<float>(meanOf(count_, [&](std::uint64_t i) { return double{first_[i] - third_[i]}; }));
}

bool C_VCDFloatSeries::differenceMedian(float& out) const {
    out = 0;
    if (count_ == 0) return true;
    auto* d = static_cast<float*>(trackedAlloc(kSource, __LINE__, static_cast<std::size_t>(count_) * sizeof(float),
                                               alignof(float)));
    if (d == nullptr) return false;
    // The median is of the paired differences, not the difference of two medians: first 1, 5, 9
    // and third 0, 4, 1 give 1, 1, 8 and so 1, where the medians 5 and 1 would give 4.
    for (std::uint64_t i = 0; i < count_; ++i) d[i] = first_[i] - third_[i];
    std::sort(d, d + count_);
    out = d[count_ / 2];
    trackedFree(kSource, __LINE__, d);
    return true;
}

float C_VCDFloatSeries::differenceStandardDeviation() const {
    if (count_ == 0) return 0;
    return static_cast<float>(deviationOf(count_, [&](std::uint64_t i) { return double{first_[i] - third_[i]}; }));
}

void histogramZero(C_VCDByteHistogram& h) { std::memset(h, 0, sizeof h); }

void histogramCopy(C_VCDByteHistogram& to, const C_VCDByteHistogram& from) { std::memmove(to, from, sizeof to); }

std::uint32_t histogramSum(const C_VCDByteHistogram& h) {
    std::uint32_t s = 0;
    for (std::uint8_t v : h) s += v;
    return s;
}

std::uint32_t histogramSumOfSquares(const C_VCDByteHistogram& h) {
    std::uint32_t s = 0;
    for (std::uint8_t v : h) s += std::uint32_t{v} * v;
    return s;
}

bool histogramNormalise(C_VCDByteHistogram& h) {
    const std::uint32_t sum = histogramSum(h);
    if (sum == 0) return false;
    std::uint32_t rest = 0;
    // Both rest and p % sum are below sum, so one carry per bin is enough, and a zero bin stays
    // zero. Bins 1 and 1 become 127 with rest 1, then 128 with rest 0: total 255.
    for (std::uint8_t& v : h) {
        const std::uint32_t p = std::uint32_t{v} * 255;
        std::uint32_t e = p / sum;
        rest += p % sum;
        if (rest >= sum) {
            ++e;
            rest -= sum;
        }
        v = static_cast<std::uint8_t>(e);
    }
    return true;
}

bool histogramCleanAndNormalise(C_VCDByteHistogram& h) {
    C_VCDByteHistogram cleaned;
    for (std::uint32_t i = 0; i < hsvBinCount; ++i) cleaned[i] = h[i] < 3 ? 0 : h[i];
    // Cleaning can empty the histogram, for instance when its bins hold only 1s and 2s; h is then
    // still untouched.
    if (!histogramNormalise(cleaned)) return false;
    histogramCopy(h, cleaned);
    return true;
}

namespace {

std::uint8_t saturatedByte(std::uint32_t v) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 255)); }

void gatherGrey(C_VCDByteHistogram& h) {
    // Sector 0 is the target; including it would double its bin and then clear it.
    for (std::uint32_t sector = 1; sector < 12; ++sector) {
        for (std::uint32_t value = 0; value < 4; ++value) {
            std::uint8_t& grey = histogramBin(h, sector, 0, value);
            std::uint8_t& target = histogramBin(h, 0, 0, value);
            target = saturatedByte(std::uint32_t{target} + grey);
            grey = 0;
        }
    }
}

}  // namespace

void histogramReduce(C_VCDByteHistogram& h) {
    for (std::uint32_t sector = 0; sector < 12; ++sector) {
        std::uint8_t* coloured = h + sector * 16 + 4;  // saturation levels 1..3
        std::uint32_t sum = 0;
        std::uint32_t largest = 0;
        for (std::uint32_t i = 0; i < 12; ++i) {
            sum += coloured[i];
            // The comparison is strict, so a tie keeps the lower bin. Sum and position must both
            // be known before the bins are cleared.
            if (coloured[i] > coloured[largest]) largest = i;
        }
        for (std::uint32_t i = 0; i < 12; ++i) coloured[i] = 0;
        coloured[largest] = saturatedByte(sum);
    }
    gatherGrey(h);
}

void histogramSmooth(C_VCDByteHistogram& h) {
    C_VCDByteHistogram before;
    histogramCopy(before, h);
    for (std::uint32_t sector = 0; sector < 12; ++sector) {
        for (std::uint32_t sat = 1; sat < 4; ++sat) {
            for (std::uint32_t value = 0; value < 4; ++value) {
                // An isolated 60 stays 60 (360 / 6) and puts 10 into each coloured neighbour, so
                // the histogram's total can grow.
                std::uint32_t s = 6u * histogramBin(before, sector, sat, value);
                // Adding 11 steps back one sector without going below zero: sector 0 reads sector
                // 11.
                s += histogramBin(before, (sector + 11) % 12, sat, value);
                s += histogramBin(before, (sector + 1) % 12, sat, value);
                // Level 1 takes no lower neighbour because level 0 is grey.
                if (sat > 1) s += histogramBin(before, sector, sat - 1, value);
                if (sat < 3) s += histogramBin(before, sector, sat + 1, value);
                if (value > 0) s += histogramBin(before, sector, sat, value - 1);
                if (value < 3) s += histogramBin(before, sector, sat, value + 1);
                histogramBin(h, sector, sat, value) = saturatedByte(s / 6);
            }
        }
    }
    gatherGrey(h);
}

bool histogramToText(const C_VCDByteHistogram& h, smart_string& text, MemoryManager* manager) {
    char buffer[hsvBinCount * 4];
    std::uint32_t n = 0;
    for (std::uint32_t bin = 0; bin < hsvBinCount; ++bin) {
        if (h[bin] == 0) continue;
        putBinWeightText(buffer + n, static_cast<std::uint8_t>(bin), h[bin]);
        n += 4;
    }
    return assignText(buffer, n, text, manager);
}

std::uint32_t histogramAddText(C_VCDByteHistogram& h, const char* text, std::size_t length) {
    if (text == nullptr) return 0;
    std::uint32_t taken = 0;
    // One to three characters left over at the end are ignored: length 10 gives groups at 0 and 4.
    for (std::size_t at = 0; at + 4 <= length; at += 4) {
        C_VCDHSVColorEntry entry{};
        if (!colorEntryFromText(text + at, entry)) continue;
        // The sum wraps instead of saturating: 250 + 10 leaves 4. h is not cleared first, so
        // successive texts accumulate.
        h[entry.bin] = static_cast<std::uint8_t>(h[entry.bin] + entry.weight);
        ++taken;
    }
    return taken;
}
