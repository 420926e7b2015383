#pragma once
// Numeric support of the colour image database: three parallel float series
// with their summary statistics, and operations on the 192-bin HSV byte
// histogram (sums, normalisation, reduction, smoothing, text form).

#include <cstddef>
#include <cstdint>

#include "common/foundation/smart_string.h"
#include "common/share/vcd/scene/hsv_colour.h"

// Three float arrays of n elements in one tracked block. The statistics of
// an empty series are 0.
class C_VCDFloatSeries {
public:
    C_VCDFloatSeries() = default;
    C_VCDFloatSeries(const C_VCDFloatSeries&) = delete;
    C_VCDFloatSeries& operator=(const C_VCDFloatSeries&) = delete;
    ~C_VCDFloatSeries() { release(); }

    // n = 0 releases; another n replaces the three arrays (zeroed); the same
    // n keeps them. False, the series as it was, when memory runs out.
    [[nodiscard]] bool resize(std::uint64_t n);
    void release();

    std::uint64_t count() const { return count_; }
    float* first() { return first_; }
    float* second() { return second_; }
    float* third() { return third_; }
    const float* first() const { return first_; }
    const float* second() const { return second_; }
    const float* third() const { return third_; }

    // No NaN in any of the three arrays.
    bool allFinite() const;
    // Counts of the first array's values in k bins of width 1/k over [0, 1]:
    // over the sorted values a running boundary starts at 1/k, and a value
    // above it moves on one bin (never past the last) and raises it by 1/k.
    // So a value moves at most one bin, and data with gaps or outside [0, 1]
    // is binned wrongly; the database's reports say so. False for k = 0 or
    // when the sorting copy cannot be had.
    [[nodiscard]] bool histogram(std::uint32_t k, std::uint64_t* bins) const;

    float maximum() const;
    float minimum() const;
    float mean() const;
    // Element n / 2 of a sorted copy; false when the copy cannot be had.
    [[nodiscard]] bool median(float& out) const;
    float standardDeviation() const;  // population

    // The same of first - third, maximum from 0 and minimum from 1.
    float differenceMaximum() const;
    float differenceMinimum() const;
    float differenceMean() const;
    [[nodiscard]] bool differenceMedian(float& out) const;
    float differenceStandardDeviation() const;

private:
    std::uint64_t count_ = 0;
    float* first_ = nullptr;
    float* second_ = nullptr;
    float* third_ = nullptr;
};

using C_VCDByteHistogram = std::uint8_t[hsvBinCount];

void histogramZero(C_VCDByteHistogram& h);
void histogramCopy(C_VCDByteHistogram& to, const C_VCDByteHistogram& from);
// Bin of hue sector 0..11, saturation level 0..3 and value level 0..3.
inline std::uint8_t& histogramBin(C_VCDByteHistogram& h, std::uint32_t sector, std::uint32_t saturation,
                                  std::uint32_t value) {
    return h[(sector % 12) * 16 + (saturation & 3) * 4 + (value & 3)];
}
std::uint32_t histogramSum(const C_VCDByteHistogram& h);
std::uint32_t histogramSumOfSquares(const C_VCDByteHistogram& h);
// Scaled to sum 255, the remainders carried from bin to bin; false (nothing
// changed) for an empty histogram.
[[nodiscard]] bool histogramNormalise(C_VCDByteHistogram& h);
// Values below 3 become 0, then histogramNormalise.
[[nodiscard]] bool histogramCleanAndNormalise(C_VCDByteHistogram& h);
// Each sector's coloured bins summed into its first largest one; the grey
// bins gathered into sector 0. Sums saturate at 255.
void histogramReduce(C_VCDByteHistogram& h);
// Each coloured bin becomes (6 x itself + its neighbours in hue (wrapping),
// coloured saturation level and value level) / 6, saturated at 255; the
// grey bins are gathered into sector 0.
void histogramSmooth(C_VCDByteHistogram& h);
// "%02x%02x" (bin, weight) per non-zero bin. False, text unchanged, when
// the text cannot be stored.
[[nodiscard]] bool histogramToText(const C_VCDByteHistogram& h, smart_string& text, MemoryManager* manager = nullptr);
// Adds the weight of each group of four hex digits (bin, weight) to its bin
// in byte arithmetic; groups that are not hex digits or name a bin of 192 or
// more are skipped. Returns the number of groups taken.
std::uint32_t histogramAddText(C_VCDByteHistogram& h, const char* text, std::size_t length);
