#include "common/share/vcd/scene/hsv_colour.h"

#include <algorithm>
#include <cmath>

#include "common/share/vcd/config/config_scene_tags.h"

namespace {

bool thresholdCountFits(std::uint32_t count) { return count >= 1 && count <= HSVThresholds::maxThresholds + 1u; }

}  // namespace

bool C_VCDHSVHistogramConversion::decodeSettings(const std::uint8_t* payload, std::uint32_t length) {
    BitReader reader(payload, length);
    HSVHistogramSettings settings{};
    if (!decodeKIVConfigHSVHistogramSettings(reader, settings)) return false;
    if (!thresholdCountFits(settings.size)) return false;
    HSVThresholds t;
    t.count = settings.size;
    std::fill(t.thresholds, t.thresholds + HSVThresholds::maxThresholds, std::uint8_t{0});
    std::copy(settings.bytes, settings.bytes + (t.count - 1), t.thresholds);
    thresholds_ = t;
    return true;
}

bool C_VCDHSVHistogramConversion::setThresholds(const HSVThresholds& thresholds) {
    if (!thresholdCountFits(thresholds.count)) return false;
    thresholds_ = thresholds;
    return true;
}

bool C_VCDHSVHistogramConversion::hsvToBin(std::int32_t hue, std::int32_t saturation, std::int32_t value,
                                           std::uint8_t& bin) const {
    if (hue < 0 || hue > 360 || saturation < 0 || saturation > 100 || value < 0 || value > 100) return false;
    const std::int32_t sector = ((hue + 15) / 30) % 12;
    const std::int32_t s = (saturation * 255 + 50) / 100;
    std::int32_t level = 0;
    for (std::int32_t i = 0; i < thresholds_.count - 1; ++i) {
        if (thresholds_.thresholds[i] > s) break;
        ++level;
    }
    level = std::min(level, 3);
    const std::int32_t valueLevel = std::min(value / 25, 3);
    bin = static_cast<std::uint8_t>(sector * 16 + level * 4 + valueLevel);
    return true;
}

bool C_VCDHSVHistogramConversion::binToHsv(std::uint32_t bin, std::int32_t& hue, std::int32_t& saturation,
                                           std::int32_t& value) const {
    if (bin >= hsvBinCount) return false;
    const std::int32_t l = static_cast<std::int32_t>((bin >> 2) & 3);
    const std::int32_t v = static_cast<std::int32_t>(bin & 3);
    hue = static_cast<std::int32_t>(bin / 16) * 30;
    if (l == 0) {
        saturation = 0;
    } else if (l >= thresholds_.count - 1) {
        // The top level; with fewer levels configured a bin above them has
        // no thresholds of its own and counts as the top one.
        saturation = 100;
    } else {
        saturation = (thresholds_.thresholds[l] * 20 + thresholds_.thresholds[l - 1] * 20 + 51) / 102;
    }
    if (v == 3) {
        value = 100;
    } else if (v == 0 && l == 0) {
        value = 0;
    } else {
        value = v * 25 + 12;
    }
    return true;
}

void rgbToHsv(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::int32_t& hue, std::int32_t& saturation,
              std::int32_t& value) {
    const std::int32_t R = r, G = g, B = b;
    const std::int32_t max = std::max({R, G, B});
    const std::int32_t min = std::min({R, G, B});
    const std::int32_t d = max - min;
    // Rounded half up from exact ratios: round(p / q) = (2p + q) / (2q) for
    // p, q >= 0.
    value = (200 * max + 255) / 510;  // max / 2.55
    if (d > 0 && max > 0) {
        saturation = (200 * d + max) / (2 * max);
        std::int32_t sixty;  // 60 x the sector position, in units of 1 / d
        if (max == R) {
            sixty = 60 * (G - B);
        } else if (max == G) {
            sixty = 60 * (B - R) + 120 * d;
        } else {
            sixty = 60 * (R - G) + 240 * d;
        }
        if (sixty < 0) sixty += 360 * d;
        hue = (2 * sixty + d) / (2 * d);
    } else {
        hue = 0;
        saturation = 0;
    }
}

std::uint8_t C_VCDHSVHistogramConversion::rgbToBin(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    std::int32_t h, s, v;
    rgbToHsv(r, g, b, h, s, v);
    std::uint8_t bin = 0;
    (void)hsvToBin(h, s, v, bin);  // always in range
    return bin;
}

bool C_VCDHSVHistogramConversion::binToRgb(std::uint32_t bin, bool weighted, std::uint8_t& r, std::uint8_t& g,
                                           std::uint8_t& b) const {
    std::int32_t hue, saturation, value;
    if (!binToHsv(bin, hue, saturation, value)) return false;
    const std::uint32_t v = bin & 3;
    const double s = saturation / 100.0;
    double brightness;
    if (!weighted) {
        brightness = (v + 1) * 0.25 - 0.125;
    } else {
        const double table[4] = {0.1875 * 0.8 + s * 0.2, 0.5 * 0.8 + s * 0.2, 0.75, 1.0};
        brightness = table[v];
    }
    double red, green, blue;
    if (s == 0.0) {
        red = green = blue = brightness;
    } else {
        // Six sectors, as the usual HSV to RGB rule computes them from a hue
        // in turns; hue 360 counts as 0.
        const double h = (hue % 360) / 360.0;
        const int i = static_cast<int>(h * 6.0);
        const double f = h * 6.0 - i;
        const double p = brightness * (1.0 - s);
        const double q = brightness * (1.0 - s * f);
        const double t = brightness * (1.0 - s * (1.0 - f));
        switch (i % 6) {
            case 0: red = brightness, green = t, blue = p; break;
            case 1: red = q, green = brightness, blue = p; break;
            case 2: red = p, green = brightness, blue = t; break;
            case 3: red = p, green = q, blue = brightness; break;
            case 4: red = t, green = p, blue = brightness; break;
            default: red = brightness, green = p, blue = q; break;
        }
    }
    r = static_cast<std::uint8_t>(red * 255.0);
    g = static_cast<std::uint8_t>(green * 255.0);
    b = static_cast<std::uint8_t>(blue * 255.0);
    return true;
}

float colorDistance(std::uint32_t a, std::uint32_t b) {
    if (a >= hsvBinCount || b >= hsvBinCount) return 1.0f;
    static const double radius[4] = {0.0, 3.0, 5.0, 7.0};
    const double degree = 3.14159265358979323846 / 180.0;
    auto position = [&](std::uint32_t bin, double& x, double& y) {
        const double r = radius[(bin >> 2) & 3];
        const double angle = 30.0 * static_cast<double>(bin / 16) * degree;
        x = r * std::sin(angle);
        y = r * std::cos(angle);
    };
    double ax, ay, bx, by;
    position(a, ax, ay);
    position(b, bx, by);
    const double dv = 2.0 * (static_cast<double>(a & 3) - static_cast<double>(b & 3));
    const double d = ((ax - bx) * (ax - bx) + (ay - by) * (ay - by) + dv * dv) / 232.0;
    return static_cast<float>(std::clamp(d, 0.0, 1.0));
}
