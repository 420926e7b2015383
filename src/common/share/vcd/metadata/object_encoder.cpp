#include "common/share/vcd/metadata/object_encoder.h"

#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/metadata/fragment_gaps.h"
#include "common/share/vcd/metadata/huffman/huffman_code.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

constexpr std::uint32_t kPiece = 63;

std::uint32_t lowBits(std::int64_t value, std::uint32_t n) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value) & ((std::uint64_t{1} << n) - 1));
}

// Extra hexadecimal digits beyond the first: 0 below 16, one more for each
// further 4 bits, at most 3 (the field is 2 bits wide).
std::uint32_t extraHexDigits(std::uint64_t v) {
    std::uint32_t digits = 0;
    while (v >= 16 && digits < 3) {
        v >>= 4;
        ++digits;
    }
    return digits;
}

std::uint8_t clampedByte(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<std::uint8_t>(v);
}

// trunc(v) when it lies in [lo, hi]; false otherwise (NaN included).
bool truncatedInRange(double v, double lo, double hi, std::int64_t& out) {
    const double t = std::trunc(v);
    if (!(t >= lo && t <= hi)) return false;
    out = static_cast<std::int64_t>(t);
    return true;
}

[[nodiscard]] bool encodeCodedRun(BitWriter& w, std::uint8_t code, const std::uint8_t* values, std::uint32_t count) {
    if (!w.putU8(code)) return false;
    const std::uint32_t bits = huffmanEncode(code, w.current(), w.bytesLeft(), values, count, 0);
    return bits != 0 && w.skipBytes((bits + 7) / 8);
}

}  // namespace

bool writeSubTagHeader(BitWriter& w, std::uint8_t id, std::uint32_t length, bool continuation, bool more) {
    if (length > kPiece || w.bytesLeft() < length + 2) return false;
    const std::uint32_t second = (continuation ? 0x80u : 0u) | (more ? 0x40u : 0u) | length;
    return w.putU8(id) && w.putU8(static_cast<std::uint8_t>(second));
}

bool C_VCDObjectEncoder::beginObject(std::uint32_t id, std::uint8_t flags, std::uint32_t extra) {
    if (!out.putU32(id) || !out.putU8(flags)) return false;
    return (flags & VCD_OBJECT_IDLE) == 0 || out.putU32(extra);
}

bool C_VCDObjectEncoder::beginFaceObject(std::uint32_t id, std::uint32_t extra, std::uint8_t flags,
                                         std::uint16_t value1, std::uint16_t value2, std::uint16_t value3,
                                         std::uint64_t box) {
    if (!out.putU32(id) || !out.putU8(flags)) return false;
    for (int i = 0; i < 4; ++i) {
        if (!out.putU16(static_cast<std::uint16_t>(box >> (16 * i)))) return false;
    }
    if (!out.putU16(value1) || !out.putU16(value2) || !out.putU16(value3)) return false;
    return (flags & VCD_OBJECT_ALARM) == 0 || out.putU32(extra);
}

bool C_VCDObjectEncoder::putSubTagFrom(std::uint8_t id, const BitWriter& w) {
    return putSubTag(id, w.data(), w.byteLength());
}

bool C_VCDObjectEncoder::putSubTag(std::uint8_t id, const std::uint8_t* data, std::uint32_t length) {
    if (length == 0) return true;
    const std::uint32_t pieces = (length + kPiece - 1) / kPiece;
    if (std::uint64_t{out.bytesLeft()} < std::uint64_t{length} + 2ull * pieces) return false;
    if (insertFragmentGaps(data, length, out.current() + 2, kPiece, 2) != 0) return false;
    std::uint32_t remaining = length;
    bool first = true;
    while (remaining > 0) {
        const std::uint32_t piece = std::min(remaining, kPiece);
        remaining -= piece;
        if (!writeSubTagHeader(out, id, piece, !first, remaining > 0) || !out.skipBytes(piece)) return false;
        first = false;
    }
    return true;
}

bool C_VCDObjectEncoder::putFourBytes(std::uint8_t id, std::uint32_t value) {
    return out.bytesLeft() >= 6 && writeSubTagHeader(out, id, 4, false, false) && out.putU32(value);
}

bool C_VCDObjectEncoder::putObjectMotion(std::uint16_t dx, std::uint16_t dy) {
    return putFourBytes(VCD_ObjectMotionTag, (std::uint32_t{dx} << 16) | dy);
}

bool C_VCDObjectEncoder::putObjectStatistics(std::uint16_t textureDeviation, std::uint16_t signalDeviation) {
    return putFourBytes(VCD_ObjectStatisticsTag, (std::uint32_t{textureDeviation} << 16) | signalDeviation);
}

bool C_VCDObjectEncoder::putObjectSplitInfo(std::uint32_t partner) {
    return putFourBytes(VCD_ObjectSplitInfoTag, partner);
}

bool C_VCDObjectEncoder::putObjectMergeInfo(std::uint32_t partner) {
    return putFourBytes(VCD_ObjectMergeInfoTag, partner);
}

BitWriter C_VCDObjectEncoder::beginSubTagPayload() const {
    BitWriter w = out;
    (void)w.skipBytes(2);  // without room for the header nothing fits behind it
    w.rebase();
    return w;
}

bool C_VCDObjectEncoder::putCurrentShape(const VCDObjectProperties& shape) {
    BitWriter w = beginSubTagPayload();
    return encodeVCDShapePolygon(w, shape) && putSubTagFrom(VCD_ObjectCurrentPolygonShapeTag, w);
}

bool C_VCDObjectEncoder::putFirstShape(const VCDObjectProperties& shape, std::uint32_t firstOccurrence) {
    BitWriter w = beginSubTagPayload();
    return w.putU32(firstOccurrence) && encodeVCDShapePolygon(w, shape) &&
           putSubTagFrom(VCD_ObjectFirstPolygonShapeTag, w);
}

bool C_VCDObjectEncoder::putColorHistogram() {
    if (traceLogEnabled()) traceLogPuts("C_VCDObjectEncoder::putColorHistogram obsolete function\n");
    return false;
}

namespace {
constexpr const char* kEncoderSource = "src/common/share/vcd/VCDEncoder";
constexpr int kEncoderLine = 488;
}  // namespace

C_VCDObjectEncoder* createVCDObjectEncoder(const BitWriter& writer) {
    return createTracked<C_VCDObjectEncoder>(kEncoderSource, kEncoderLine, writer);
}

void destroyVCDObjectEncoder(C_VCDObjectEncoder* encoder) {
    destroyTracked(kEncoderSource, kEncoderLine, encoder);
}

bool encodeVCDShapePolygon(BitWriter& w, const VCDObjectProperties& shape) {
    // The foot point shares the 16-bit signed field of the corners.
    const bool baseFits = shape.base.x >= -32767 && shape.base.x <= 32767 && shape.base.y >= -32767 &&
                          shape.base.y <= 32767;
    if (!shape.isValid() || !baseFits) {
        if (traceLogEnabled()) traceLogPuts("encodeVCDShapePolygon: Shape not valid\n");
        return false;
    }
    const auto& box = shape.box;
    // The signed fields (the low corner and the foot point) must hold every
    // corner, not only the high one.
    auto magnitude = [](std::int32_t v) { return static_cast<std::uint32_t>(v < 0 ? -std::int64_t{v} : v); };
    const std::uint64_t corners = magnitude(box.x0) | magnitude(box.y0) | magnitude(box.x1) | magnitude(box.y1) |
                                  magnitude(shape.base.x) | magnitude(shape.base.y);
    const std::uint32_t o = extraHexDigits(2 * corners);
    const std::uint32_t d = 4 * o + 4;
    const std::uint32_t extent =
        static_cast<std::uint32_t>(box.x1 - box.x0) | static_cast<std::uint32_t>(box.y1 - box.y0);
    const std::uint32_t t = extraHexDigits(extent);
    const std::uint32_t a = 4 * t + 4;

    std::uint32_t n = std::min(shape.pointCount, C_VCDPolygonShape::maxPoints);
    std::uint32_t magnitudes = 0;
    C_VCDPolygonShape::Point previous = shape.start;
    for (std::uint32_t j = 0; j < n; ++j) {
        const std::int64_t dx = std::int64_t{shape.points[j].x} - previous.x;
        const std::int64_t dy = std::int64_t{shape.points[j].y} - previous.y;
        magnitudes |= static_cast<std::uint32_t>(std::min<std::int64_t>(std::llabs(dx), 0x7FFFFFFF)) |
                      static_cast<std::uint32_t>(std::min<std::int64_t>(std::llabs(dy), 0x7FFFFFFF));
        previous = shape.points[j];
    }
    // The deltas must fit the width: a requested width that is too narrow
    // would be read back as other points.
    std::uint32_t b = n == 0 ? 1 : 1 + static_cast<std::uint32_t>(std::bit_width(magnitudes));
    if (shape.deltaBits != 0) b = std::max(b, shape.deltaBits);
    if (b > 16) {
        n = 0;
        b = 1;
    }

    const std::uint32_t needed = 2 * n * b + 4 * d + 8 * a + 32;
    if (w.bitsLeft() < needed) {
        if (traceLogEnabled()) {
            traceLogPrintf("encodeVCDShapePolygon: Too big for buffer (%u < %u)\n", w.bitsLeft(), needed);
        }
        return false;
    }
    w.putBitsUnchecked(o, 2);
    w.putBitsUnchecked(t, 2);
    w.putBitsUnchecked(lowBits(box.x0, d), d);
    w.putBitsUnchecked(lowBits(box.y0, d), d);
    w.putBitsUnchecked(lowBits(std::int64_t{box.x1} - box.x0 - 1, a), a);
    w.putBitsUnchecked(lowBits(std::int64_t{box.y1} - box.y0 - 1, a), a);
    w.putBitsUnchecked(lowBits(std::int64_t{shape.center.x} - box.x0, a), a);
    w.putBitsUnchecked(lowBits(std::int64_t{shape.center.y} - box.y0, a), a);
    w.putBitsUnchecked(lowBits(shape.base.x, d), d);
    w.putBitsUnchecked(lowBits(shape.base.y, d), d);
    w.putBitsUnchecked(lowBits(std::int64_t{shape.start.x} - box.x0, a), a);
    w.putBitsUnchecked(lowBits(std::int64_t{shape.start.y} - box.y0, a), a);
    w.putBitsUnchecked(lowBits(std::int64_t{shape.area} - 1, 2 * a), 2 * a);
    w.putBitsUnchecked(n, 16);
    w.putBitsUnchecked(b - 1, 4);
    previous = shape.start;
    for (std::uint32_t j = 0; j < n; ++j) {
        w.putBitsUnchecked(lowBits(std::int64_t{shape.points[j].x} - previous.x, b), b);
        w.putBitsUnchecked(lowBits(std::int64_t{shape.points[j].y} - previous.y, b), b);
        previous = shape.points[j];
    }
    return w.padToByte(true);  // the buffer ends on a byte: the padding fits
}

bool encodeColorHistogram(BitWriter& w, const std::uint8_t (&colour)[128], const std::uint8_t (&grey)[16]) {
    return w.putU8(0) && encodeCodedRun(w, 1, colour, 128) && encodeCodedRun(w, 2, grey, 16);
}

bool encodeHSVHistogram(BitWriter& w, const std::uint8_t (&values)[192]) {
    return w.putU8(0) && encodeCodedRun(w, 1, values, 192);
}

bool writeGlobalPosition(BitWriter& w, const VCDGlobalPosition& p) {
    const bool geographic = (p.flags & VCDGlobalPosition::GEOGRAPHIC) != 0;
    const double scale = geographic ? 8388608.0 : 64.0;
    // Values that do not fit their fields are refused, never wrapped.
    std::int64_t x, y;
    if (!truncatedInRange(double{p.x} * scale, -1073741824.0, 1073741823.0, x) ||
        !truncatedInRange(double{p.y} * scale, -2147483648.0, 2147483647.0, y)) {
        return false;
    }
    if (!w.putBool(geographic) || !w.putBits(lowBits(x, 31), 31) || !w.putBits(lowBits(y, 32), 32)) return false;
    // The spread bit and the height follow the height bit always (a height
    // of 0 when there is none); the spread byte only with its bit.
    const bool height = (p.flags & VCDGlobalPosition::HEIGHT) != 0;
    const bool spread = (p.flags & VCDGlobalPosition::HEIGHT_SPREAD) != 0;
    std::int64_t z = 0;
    if (height && !truncatedInRange(double{p.z} * 64.0, -2097152.0, 2097151.0, z)) return false;
    if (!w.putBool(height) || !w.putBool(spread) || !w.putBits(lowBits(z, 22), 22)) return false;
    if (spread && !w.putBits(clampedByte(p.zSpread * 50.0f), 8)) return false;
    if (!w.padToByte(false)) return false;
    if ((p.flags & VCDGlobalPosition::SPREAD_AND_HEADING) != 0) {
        if (!std::isfinite(p.heading)) return false;
        const double twoPi = 2.0 * 3.14159265358979323846;
        const double h = double{p.heading} - twoPi * std::floor(double{p.heading} / twoPi);
        const std::uint8_t heading = static_cast<std::uint8_t>(static_cast<std::uint32_t>(h * 40.743664) & 0xFF);
        if (!w.putU8(clampedByte(p.spreadA * 50.0f)) || !w.putU8(clampedByte(p.spreadB * 50.0f)) ||
            !w.putU8(heading)) {
            return false;
        }
    }
    return true;
}
