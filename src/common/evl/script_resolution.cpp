/*
 * Converts positions and lengths between script coordinates, stored units, pixels and the -1..1
 * scale. The setters fill the size, bounds and decimals; a stored or pixel conversion then packs
 * one axis into an Axis, asks rangedMode whether the bounds apply, and hands both to a shared
 * helper, so x and y follow the same formulas. The normalised conversions use width or height
 * alone and ignore the bounds.
 */
#include "common/evl/script_resolution.h"

#include <bit>
#include <cmath>

std::int32_t truncateToInt32(float v) {
    if (std::isnan(v)) return 0;
    // A float cannot hold INT32_MAX; the next one up is 2^31, already too large for the cast,
    // hence >= here.
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

namespace {

// Conversions stay defined where a zero-sized frame divides by zero.
std::int32_t toInt(float v) { return truncateToInt32(v); }

float f(std::int32_t v) {
    return static_cast<float>(v);
}

}  // namespace

void ScriptResolution::setSize(std::int32_t w, std::int32_t h) {
    width = w;
    height = h;
    std::int32_t least = w < h ? w : h;
    // A 176 by 144 picture has least 144, 8 bits long, so k is 32 / 10 = 3 and decimals 1000; a
    // zero or negative side gives decimals 1.
    int bits = least > 0 ? std::bit_width(static_cast<std::uint32_t>(least)) : 0;
    // 10^9 is the largest power of ten a 32-bit field holds.
    int k = 4 * bits / 10;
    if (k > 9) k = 9;
    std::int32_t d = 1;
    for (int i = 0; i < k; ++i) d *= 10;
    decimals = d;
}

void ScriptResolution::setMin(std::int32_t x, std::int32_t y) {
    minX = x;
    minY = y;
}

void ScriptResolution::setMax(std::int32_t x, std::int32_t y) {
    maxX = x;
    maxY = y;
}

void ScriptResolution::setSize(std::uint32_t packed) {
    setSize(static_cast<std::int32_t>(packed & 0xFFFF), static_cast<std::int32_t>(packed >> 16));
}

void ScriptResolution::setMin(std::uint32_t packed) {
    // The int16 cast restores the sign before widening: a low half of 0xFFFF is -1, where setSize
    // reads 65535.
    setMin(static_cast<std::int16_t>(packed & 0xFFFF), static_cast<std::int16_t>(packed >> 16));
}

void ScriptResolution::setMax(std::uint32_t packed) {
    setMax(static_cast<std::int16_t>(packed & 0xFFFF), static_cast<std::int16_t>(packed >> 16));
}

bool ScriptResolution::isCustomRange() const {
    return width != maxX || height != maxY || minX != 0 || minY != 0;
}

bool ScriptResolution::isRanged() const {
    // A new object has all bounds 0, so it counts as custom but not ranged, and the conversions
    // use their plain formulas.
    return !(minX == maxX && minY == maxY) && !(width == 0 && height == 0);
}

bool ScriptResolution::isValidRange() const {
    return minX < maxX && minY < maxY;
}

namespace {

struct Axis {
    float min;
    float max;
    float size;
    float range;
};

std::int32_t toStored(const Axis& a, bool ranged, float x) {
    // With bounds -100..100 and range 32768, x = 0 gives 100 * 32768 / 200 = 16384.
    if (ranged) return toInt((x - a.min) * a.range / (a.max - a.min) + 0.5f);
    return toInt(x * a.range / a.size + 0.5f);
}

std::int32_t toPixel(const Axis& a, bool ranged, float x) {
    if (ranged) return toInt((x - a.min) * a.size / (a.max - a.min) + 0.5f);
    return toInt(x);
}

float plainFromStored(const Axis& a, float decimals, std::int32_t v) {
    // The added term is half a script unit: stored 16384 on a 176 wide axis with decimals 1000
    // gives (88000 + 500) / 1000 = 88.5, which the plain branch of toPixel truncates to 88.
    return std::trunc(f(v) * a.size * decimals / a.range + std::trunc(decimals / 2.0f)) / decimals;
}

float lengthOf(const Axis& a, bool ranged, float decimals, std::int32_t v) {
    // A length has no origin, so min is left out; fromStored adds it after the rounding.
    if (ranged) return std::trunc(f(v) * (a.max - a.min) * decimals / a.range + 0.5f) / decimals;
    return plainFromStored(a, decimals, v);
}

float fromStored(const Axis& a, bool ranged, float decimals, std::int32_t v) {
    if (ranged) return lengthOf(a, true, decimals, v) + a.min;
    return plainFromStored(a, decimals, v);
}

float fromPixel(const Axis& a, bool ranged, float decimals, std::int32_t v) {
    if (ranged) return std::trunc(f(v) * (a.max - a.min) * decimals / a.size + 0.5f) / decimals + a.min;
    return f(v);
}

}  // namespace

namespace {

Axis xAxis(const ScriptResolution& r) {
    return Axis{f(r.minX), f(r.maxX), f(r.width), f(r.rangeX)};
}

Axis yAxis(const ScriptResolution& r) {
    return Axis{f(r.minY), f(r.maxY), f(r.height), f(r.rangeY)};
}

bool rangedMode(const ScriptResolution& r) {
    return r.isCustomRange() && r.isRanged();
}

}  // namespace

std::int32_t ScriptResolution::xToStored(float x) const {
    return toStored(xAxis(*this), rangedMode(*this), x);
}

std::int32_t ScriptResolution::yToStored(float y) const {
    return toStored(yAxis(*this), rangedMode(*this), y);
}

std::int32_t ScriptResolution::xToPixel(float x) const {
    return toPixel(xAxis(*this), rangedMode(*this), x);
}

std::int32_t ScriptResolution::yToPixel(float y) const {
    return toPixel(yAxis(*this), rangedMode(*this), y);
}

float ScriptResolution::xFromStored(std::int32_t a) const {
    return fromStored(xAxis(*this), rangedMode(*this), f(decimals), a);
}

float ScriptResolution::yFromStored(std::int32_t a) const {
    return fromStored(yAxis(*this), rangedMode(*this), f(decimals), a);
}

float ScriptResolution::lengthFromStored(std::int32_t a) const {
    return lengthOf(xAxis(*this), rangedMode(*this), f(decimals), a);
}

float ScriptResolution::xFromPixel(std::int32_t a) const {
    return fromPixel(xAxis(*this), rangedMode(*this), f(decimals), a);
}

float ScriptResolution::yFromPixel(std::int32_t a) const {
    return fromPixel(yAxis(*this), rangedMode(*this), f(decimals), a);
}

float ScriptResolution::lengthToNormalized(float a) const {
    return 2.0f * a / f(width);
}

float ScriptResolution::xToNormalized(float a) const {
    return a / (f(width) / 2.0f) - 1.0f;
}

float ScriptResolution::yToNormalized(float a) const {
    return a / (f(height) / 2.0f) - 1.0f;
}

std::int32_t ScriptResolution::lengthFromNormalized(float x) const {
    return toInt(f(width) * x / 2.0f + 0.5f);
}

std::int32_t ScriptResolution::xFromNormalized(float x) const {
    // The 0.5 is added before halving and counts as a quarter pixel: at width 176, x = 0 gives
    // 176.5 / 2 = 88.25, truncated to 88.
    return toInt((f(width) * (x + 1.0f) + 0.5f) / 2.0f);
}

std::int32_t ScriptResolution::yFromNormalized(float y) const {
    return toInt((f(height) * (y + 1.0f) + 0.5f) / 2.0f);
}
