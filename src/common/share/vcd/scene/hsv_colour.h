#pragma once
// The HSV colour model of the object histograms: 192 bins of 12 hue sectors
// x 4 saturation levels x 4 value levels (bin = sector x 16 + saturation
// level x 4 + value level), the conversions between hue/saturation/value,
// RGB and bins, and the ground distance between two bins.

#include <cstdint>

inline constexpr std::uint32_t hsvBinCount = 192;

// Level count (1..9) and its count - 1 saturation thresholds on a 0..255
// scale.
struct HSVThresholds {
    static constexpr std::uint8_t maxThresholds = 8;
    std::uint8_t count = 4;
    std::uint8_t thresholds[maxThresholds] = {32, 64, 128};
};

class C_VCDHSVHistogramConversionIfc {
public:
    virtual ~C_VCDHSVHistogramConversionIfc() = default;
    [[nodiscard]] virtual bool decodeSettings(const std::uint8_t* payload, std::uint32_t length) = 0;
    [[nodiscard]] virtual bool setThresholds(const HSVThresholds& thresholds) = 0;
    [[nodiscard]] virtual bool hsvToBin(std::int32_t hue, std::int32_t saturation, std::int32_t value,
                                        std::uint8_t& bin) const = 0;
    [[nodiscard]] virtual bool binToHsv(std::uint32_t bin, std::int32_t& hue, std::int32_t& saturation,
                                        std::int32_t& value) const = 0;
};

class C_VCDHSVHistogramConversion : public C_VCDHSVHistogramConversionIfc {
public:
    // Tag 23: a count byte, then count - 1 threshold bytes. Counts outside
    // 1..9 are refused (the table holds 8 thresholds); a refused payload
    // leaves the thresholds as they were.
    [[nodiscard]] bool decodeSettings(const std::uint8_t* payload, std::uint32_t length) override;
    // The same limit on count.
    [[nodiscard]] bool setThresholds(const HSVThresholds& thresholds) override;
    // Hue 0..360, saturation and value 0..100; false (bin untouched) for an
    // argument out of range.
    [[nodiscard]] bool hsvToBin(std::int32_t hue, std::int32_t saturation, std::int32_t value,
                                std::uint8_t& bin) const override;
    // The representative colour of a bin; false (outputs untouched) above 191.
    [[nodiscard]] bool binToHsv(std::uint32_t bin, std::int32_t& hue, std::int32_t& saturation,
                                std::int32_t& value) const override;

    // Hue, saturation and value rounded half up from the exact ratios of the
    // bytes, then hsvToBin.
    std::uint8_t rgbToBin(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
    // Weighted: the brightness of the low value levels rises with the
    // saturation. False (outputs untouched) above bin 191.
    [[nodiscard]] bool binToRgb(std::uint32_t bin, bool weighted, std::uint8_t& r, std::uint8_t& g,
                                std::uint8_t& b) const;

    const HSVThresholds& thresholds() const { return thresholds_; }

private:
    HSVThresholds thresholds_;
};

// Exact hue (0..360), saturation and value (0..100) of an RGB colour, each
// rounded half up; grey and black give hue and saturation 0.
void rgbToHsv(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::int32_t& hue, std::int32_t& saturation,
              std::int32_t& value);

// Squared distance of the two bins' positions on the hue/saturation disc
// (radii 0, 3, 5, 7) and their value levels (step 2), over 232: 0..1. Bins
// above 191 give 1.
float colorDistance(std::uint32_t a, std::uint32_t b);
