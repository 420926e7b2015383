#include "common/share/vcd/metadata/object_decoder.h"

#include "common/foundation/big_endian.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/metadata/huffman/huffman_code.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "common/foundation/vector_paths/vector_paths.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#if GUNWALE_VECTOR_PATHS
#include <immintrin.h>
#endif

namespace {

constexpr const char* kSource = "src/common/share/vcd/object_decoder";

// Reads a value of up to 32 bits whose meaning is a count or area; refused
// when it does not fit a signed 32-bit field.
[[nodiscard]] inline bool readNonNegative(BitReader& r, std::int32_t& out, std::uint32_t bits, std::uint32_t add) {
    std::uint32_t v;
    if (!r.readBits(v, bits)) return false;
    const std::uint64_t value = std::uint64_t{v} + add;
    if (value > INT32_MAX) return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

[[nodiscard]] inline bool readUnsigned(BitReader& r, std::int32_t& out, std::uint32_t bits) {
    std::uint32_t v;
    if (!r.readBits(v, bits)) return false;
    out = static_cast<std::int32_t>(v);  // at most 16 bits here
    return true;
}

// Fields that the caller has checked lie within the buffer of `size` bytes,
// read without a room check each. A field takes one load of the 8 bytes
// from its first byte on, or near the end of the buffer, like
// BitReader::readBits, of the 8 bytes that end with its last byte.
class CheckedBits {
public:
    CheckedBits(const std::uint8_t* data, std::uint32_t size, std::uint32_t bit) : data_(data), size_(size), bit_(bit) {}

    // 1 <= n <= 32.
    std::uint32_t take(std::uint32_t n) {
        // Where 8 bytes from the field's first byte on lie in the buffer,
        // one load from there.
        if (std::uint64_t{bit_ >> 3} + 8 <= size_) {
            const std::uint64_t ahead = bigEndian::load64(data_ + (bit_ >> 3)) << (bit_ & 7);
            bit_ += n;
            return static_cast<std::uint32_t>(ahead >> (64 - n));
        }
        bit_ += n;
        const std::uint32_t end = (bit_ + 7) >> 3;
        std::uint64_t bytes = 0;
        if (end >= 8) {
            bytes = bigEndian::load64(data_ + end - 8);
        } else {
            for (std::uint32_t i = 0; i < end; ++i) bytes = (bytes << 8) | data_[i];
        }
        return static_cast<std::uint32_t>((bytes >> (8 * end - bit_)) & ((std::uint64_t{1} << n) - 1));
    }
    std::uint32_t bit() const { return bit_; }

private:
    const std::uint8_t* data_;
    std::uint32_t size_;
    std::uint32_t bit_;
};

// The fields of a polygon header as sent, the area still less one.
struct PolygonHeaderFields {
    std::int32_t x0, y0, x1, y1, cx, cy, bx, by, sx, sy;
    std::uint32_t areaLessOne;
    std::uint32_t k, e;
};

// The field of N bits (1 <= N <= 32) at bit `At` of the 256 bits in w, the
// most significant bit of w[0] first.
template <std::uint32_t At, std::uint32_t N>
inline std::uint64_t headerField(const std::uint64_t (&w)[4]) {
    constexpr std::uint32_t word = At / 64, shift = At % 64;
    std::uint64_t v = w[word] << shift;
    if constexpr (shift + N > 64) v |= w[word + 1] >> (64 - shift);
    return v;  // the field in the top N bits
}
template <std::uint32_t At, std::uint32_t N>
inline std::int32_t unsignedField(const std::uint64_t (&w)[4]) {
    return static_cast<std::int32_t>(headerField<At, N>(w) >> (64 - N));
}
template <std::uint32_t At, std::uint32_t N>
inline std::int32_t signedField(const std::uint64_t (&w)[4]) {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(headerField<At, N>(w)) >> (64 - N));
}

// The header after its two width fields, for corner fields of A and
// relative fields of B bits: every field at a constant place.
template <std::uint32_t A, std::uint32_t B>
inline PolygonHeaderFields polygonHeaderOf(const std::uint64_t (&w)[4]) {
    constexpr std::uint32_t x0 = 4, x1 = x0 + 2 * A, bx = x1 + 4 * B, sx = bx + 2 * A, area = sx + 2 * B,
                            k = area + 2 * B;
    PolygonHeaderFields h;
    h.x0 = signedField<x0, A>(w);
    h.y0 = signedField<x0 + A, A>(w);
    h.x1 = unsignedField<x1, B>(w);
    h.y1 = unsignedField<x1 + B, B>(w);
    h.cx = unsignedField<x1 + 2 * B, B>(w);
    h.cy = unsignedField<x1 + 3 * B, B>(w);
    h.bx = signedField<bx, A>(w);
    h.by = signedField<bx + A, A>(w);
    h.sx = unsignedField<sx, B>(w);
    h.sy = unsignedField<sx + B, B>(w);
    h.areaLessOne = static_cast<std::uint32_t>(unsignedField<area, 2 * B>(w));
    h.k = static_cast<std::uint32_t>(unsignedField<k, 16>(w));
    h.e = static_cast<std::uint32_t>(unsignedField<k + 16, 4>(w));
    return h;
}

// By the two width fields, the top four bits of w[0]; each case inlined so
// that the fields stay in registers.
inline PolygonHeaderFields polygonHeaderOf(std::uint32_t widths, const std::uint64_t (&w)[4]) {
    switch (widths) {
        case 0: return polygonHeaderOf<4, 4>(w);
        case 1: return polygonHeaderOf<4, 8>(w);
        case 2: return polygonHeaderOf<4, 12>(w);
        case 3: return polygonHeaderOf<4, 16>(w);
        case 4: return polygonHeaderOf<8, 4>(w);
        case 5: return polygonHeaderOf<8, 8>(w);
        case 6: return polygonHeaderOf<8, 12>(w);
        case 7: return polygonHeaderOf<8, 16>(w);
        case 8: return polygonHeaderOf<12, 4>(w);
        case 9: return polygonHeaderOf<12, 8>(w);
        case 10: return polygonHeaderOf<12, 12>(w);
        case 11: return polygonHeaderOf<12, 16>(w);
        case 12: return polygonHeaderOf<16, 4>(w);
        case 13: return polygonHeaderOf<16, 8>(w);
        case 14: return polygonHeaderOf<16, 12>(w);
        default: return polygonHeaderOf<16, 16>(w);
    }
}

// The longest header, 216 bits, with the reader's bit offset in its first
// byte fits in this many bytes.
constexpr std::uint32_t kPolygonHeaderWindow = 32;

// The point list of a polygon: k pairs of signed n-bit deltas (1 <= n <= 16)
// from `bit` on, which the caller has checked lie in the buffer of `size`
// bytes. Every point that moves is stored; gives how many.
std::uint32_t readDeltaPoints(const std::uint8_t* data, std::uint32_t size, std::uint32_t bit, std::uint32_t n,
                              std::uint32_t k, C_VCDPolygonShape::Point p, C_VCDPolygonShape::Point* points) {
    const std::uint32_t pairBits = 2 * n;
    // The pairs whose first byte has 8 bytes in the buffer: one load from
    // there gives both deltas, their signs extended by arithmetic shifts.
    std::uint32_t ahead = 0;
    if (size >= 8) {
        const std::uint64_t limit = std::uint64_t{size - 7} * 8;  // first bits below it
        if (bit < limit) ahead = static_cast<std::uint32_t>(std::min<std::uint64_t>(k, (limit - bit + pairBits - 1) / pairBits));
    }
    const std::uint32_t low = 64 - n;
    std::uint32_t stored = 0;
    std::uint32_t i = 0;
    for (; i < ahead; ++i) {
        const std::uint64_t bytes = bigEndian::load64(data + (bit >> 3)) << (bit & 7);
        const std::int32_t dx = static_cast<std::int32_t>(static_cast<std::int64_t>(bytes) >> low);
        const std::int32_t dy = static_cast<std::int32_t>(static_cast<std::int64_t>(bytes << n) >> low);
        bit += pairBits;
        p.x += dx;
        p.y += dy;
        if ((dx | dy) != 0) points[stored++] = p;
    }
    CheckedBits rest(data, size, bit);
    for (; i < k; ++i) {
        const std::uint32_t pair = rest.take(pairBits);
        const std::int32_t dx = static_cast<std::int32_t>(pair << (32 - pairBits)) >> (32 - n);
        const std::int32_t dy = static_cast<std::int32_t>(pair << (32 - n)) >> (32 - n);
        p.x += dx;
        p.y += dy;
        if ((dx | dy) != 0) points[stored++] = p;
    }
    return stored;
}

#if GUNWALE_VECTOR_PATHS
GUNWALE_INTRINSICS_BEGIN
// readDeltaPoints eight pairs a step. The bytes of eight pairs come from one
// load of 64 bytes (zero past the end of the buffer; a step's pairs lie in
// its first 34). Each delta is a 32-bit half of a 64-bit lane, x the lower
// and y the upper one, filled by a byte permutation with the 4 bytes from
// the delta's first one on in big-endian order, then moved up by its bit
// offset in that byte and down again with its sign; the points are a prefix
// sum of the deltas, and the points that move are packed. A step moves on
// by 16n bits, whole bytes: where each delta lies in a step's bytes is the
// same for every step.
GUNWALE_AVX512 std::uint32_t readDeltaPointsVector(const std::uint8_t* data, std::uint32_t size, std::uint32_t bit,
                                                   std::uint32_t n, std::uint32_t k, C_VCDPolygonShape::Point p,
                                                   C_VCDPolygonShape::Point* points) {
    static_assert(sizeof(C_VCDPolygonShape::Point) == 8 && std::endian::native == std::endian::little);
    // Delta d of a step (x of pair d / 2 or y) starts at bit (bit & 7) + n * d.
    const __m512i at = _mm512_add_epi32(
        _mm512_mullo_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                           _mm512_set1_epi32(static_cast<int>(n))),
        _mm512_set1_epi32(static_cast<int>(bit & 7)));
    // Byte 0 of each 32-bit lane into all of its bytes.
    const __m512i firstByte = _mm512_set_epi8(60, 60, 60, 60, 56, 56, 56, 56, 52, 52, 52, 52, 48, 48, 48, 48, 44, 44, 44,
                                              44, 40, 40, 40, 40, 36, 36, 36, 36, 32, 32, 32, 32, 28, 28, 28, 28, 24, 24,
                                              24, 24, 20, 20, 20, 20, 16, 16, 16, 16, 12, 12, 12, 12, 8, 8, 8, 8, 4, 4, 4,
                                              4, 0, 0, 0, 0);
    const __m512i picks = _mm512_add_epi8(_mm512_set1_epi32(0x00010203),
                                          _mm512_permutexvar_epi8(firstByte, _mm512_srli_epi32(at, 3)));
    const __m512i deltaShift = _mm512_and_si512(at, _mm512_set1_epi32(7));
    const __m512i signShift = _mm512_set1_epi32(static_cast<int>(32 - n));
    const __m512i zero = _mm512_setzero_si512();
    const __m512i lastLane = _mm512_set1_epi64(7);
    std::int64_t start;
    std::memcpy(&start, &p, 8);
    __m512i last = _mm512_set1_epi64(start);
    std::uint32_t stored = 0;
    const std::uint8_t* from = data + (bit >> 3);
    const std::uint8_t* const end = data + size;
    // One step of `count` pairs (1..8) from bytes that lie in the buffer
    // where `present` says.
    auto step = [&](__mmask64 present, std::uint32_t count) GUNWALE_AVX512 {
        const __m512i bytes = _mm512_maskz_loadu_epi8(present, from);
        const __m512i raised = _mm512_sllv_epi32(_mm512_permutexvar_epi8(picks, bytes), deltaShift);
        const __mmask8 valid = static_cast<__mmask8>(_bzhi_u32(0xFF, count));
        __m512i sum = _mm512_maskz_srav_epi32(static_cast<__mmask16>(_bzhi_u32(0xFFFF, 2 * count)), raised, signShift);
        const __mmask8 moving = _mm512_test_epi64_mask(sum, sum);
        sum = _mm512_add_epi32(sum, _mm512_alignr_epi64(sum, zero, 7));
        sum = _mm512_add_epi32(sum, _mm512_alignr_epi64(sum, zero, 6));
        sum = _mm512_add_epi32(sum, _mm512_alignr_epi64(sum, zero, 4));
        const __m512i at8 = _mm512_add_epi32(sum, last);
        // The step's whole move onto the last point, off the chain of sums.
        last = _mm512_add_epi32(last, _mm512_permutexvar_epi64(lastLane, sum));
        if (moving == valid) {
            _mm512_mask_storeu_epi64(points + stored, valid, at8);
        } else {
            _mm512_mask_storeu_epi64(points + stored, static_cast<__mmask8>(_bzhi_u32(0xFF, _mm_popcnt_u32(moving))),
                                     _mm512_maskz_compress_epi64(moving, at8));
        }
        stored += static_cast<std::uint32_t>(_mm_popcnt_u32(moving));
        from += 2 * n;
    };
    std::uint32_t i = 0;
    // Whole steps with 64 bytes in the buffer. Their loads stay masked ones,
    // the mask hidden from the compiler: the bytes are often a sub-tag just
    // joined, still being stored, and there a plain load (which the
    // compiler would make of an all-ones mask) measured far slower.
    __mmask64 all = ~__mmask64{0};
    __asm__("" : "+r"(all));
    for (; i + 8 <= k && end - from >= 64; i += 8) step(all, 8);
    // The rest; the first pair of each step lies in the buffer.
    for (; i < k; i += 8) {
        step(_bzhi_u64(~std::uint64_t{0}, static_cast<std::uint32_t>(std::min<std::ptrdiff_t>(end - from, 64))),
             std::min<std::uint32_t>(k - i, 8));
    }
    return stored;
}
GUNWALE_INTRINSICS_END
#endif

}  // namespace

const char* vcdObjectClassName(std::uint8_t objectClass) {
    static const char* const names[] = {"Other", "Person", "Head",         "Car",  "Group",
                                        "Bike",  "Truck",  "Small Object", "Face", "SOD"};
    return objectClass < 10 ? names[objectClass] : nullptr;
}

bool objectGlobalPosition(std::uint8_t flags, std::uint32_t x, std::uint32_t y, std::uint64_t latitude,
                          std::uint64_t longitude, VCDGlobalPosition& position) {
    position = VCDGlobalPosition{};
    if ((flags & 1) != 0) {
        position.x = static_cast<std::int32_t>(x) / 65536.0;
        position.y = static_cast<std::int32_t>(y) / 65536.0;
        return true;
    }
    if ((flags & 2) != 0) {
        constexpr double degrees = 180.0 / 2147483648.0;
        position.flags = VCDGlobalPosition::GEOGRAPHIC;
        position.x = static_cast<std::int32_t>(latitude >> 32) * degrees;
        position.y = static_cast<std::int32_t>(longitude >> 32) * degrees;
        return true;
    }
    return false;
}

void initVCDObjectProperties(VCDObjectProperties& record) {
    std::memset(record.codes, 0, sizeof record.codes);
    for (auto& p : record.points) p = C_VCDPolygonShape::Point{0, 0};
    initVCDObjectPropertiesCounts(record);
}

void initVCDObjectPropertiesCounts(VCDObjectProperties& record) {
    record.codeCount = 0;
    record.deltaBits = 0;
    record.pointCount = 0;
    record.area = 0;
    record.center = {0, 0};
    record.start = {0, 0};
    record.last = {0, 0};
    record.base = {0, 0};
    record.box = {0xFFFF, 0xFFFF, 0, 0};
    record.areaSum = 0;
    record.sumX = 0;
    record.sumY = 0;
    record.valid = 1;
}

// --- shapes ---------------------------------------------------------------

bool decodeBoxShape(BitReader& r, VCDObjectProperties& shape, bool headerOnly) {
    std::uint32_t a, b;
    if (!r.readBits(a, 2) || !r.readBits(b, 2)) return false;
    const std::uint32_t pa = 4 * a + 4;
    const std::uint32_t pb = 4 * b + 4;
    std::int32_t x0, y0, x1, y1, cx, cy, sx, sy;
    if (!readUnsigned(r, x0, pa) || !readUnsigned(r, y0, pa) || !readUnsigned(r, x1, pb) ||
        !readUnsigned(r, y1, pb) || !readUnsigned(r, cx, pb) || !readUnsigned(r, cy, pb) ||
        !readUnsigned(r, sx, pb) || !readUnsigned(r, sy, pb)) {
        return false;
    }
    std::int32_t area;
    std::uint32_t codes;
    if (!readNonNegative(r, area, 2 * pb, 0) || !r.readBits(codes, 2 * pb)) return false;
    shape.box = {x0, y0, x0 + x1, y0 + y1};
    shape.center = {x0 + cx, y0 + cy};
    shape.start = {x0 + sx, y0 + sy};
    shape.base = {(x1 + 2 * x0) / 2, y0 + y1};
    shape.area = area;
    shape.pointCount = 0;
    if (codes >= VCD_SHAPE_MAX_CODES) {
        shape.codeCount = 0;
        return false;
    }
    shape.codeCount = codes;
    if (r.bitsLeft() < 3 * codes) return false;
    if (headerOnly) return true;

    BitWriter w(shape.codes, VCD_SHAPE_CODE_BYTES);
    for (std::uint32_t i = 0; i < codes; ++i) {
        std::uint32_t v;
        if (!r.readBits(v, 3)) return false;
        (void)w.putBits(v, 4);  // fewer than VCD_SHAPE_MAX_CODES codes fit
    }
    r.alignToByte();
    return true;
}

namespace {

// decodePolygonShape, the header window loaded from `early` where its
// first `earlyLength` bytes hold the same bytes as the reader's buffer: the
// record's own first fragment of a joined sub-tag, long written, where the
// joined copy may still be being stored.
bool readPolygonShape(BitReader& r, VCDObjectProperties& shape, bool headerOnly, const std::uint8_t* early,
                      std::uint32_t earlyLength) {
    std::int32_t x0, y0, x1, y1, cx, cy, bx, by, sx, sy;
    std::int32_t area;
    std::uint32_t k, e;
    // Where the reader is to be left (after the header, or after the deltas
    // of a whole shape) and the bits after the header. A header read in one
    // window leaves the reader where it is until the way out.
    std::uint32_t end;
    std::uint64_t left;
    // The header's window: the next 32 bytes, or where fewer are left but
    // the whole header is there, those bytes followed by zeros.
    const std::uint32_t byte = r.bytePosition();
    const std::uint32_t bytesLeft = r.size() - byte;
    const std::uint8_t* q = nullptr;
    std::uint8_t padded[kPolygonHeaderWindow];
    if (bytesLeft >= kPolygonHeaderWindow) {
        q = byte + kPolygonHeaderWindow <= earlyLength ? early + byte : r.current();
    } else if (bytesLeft >= 2) {
        const std::uint32_t widths = (bigEndian::load16(r.current()) >> (12 - (r.bitPosition() & 7))) & 15;
        const std::uint32_t pa = 4 * (widths >> 2) + 4;
        const std::uint32_t pb = 4 * (widths & 3) + 4;
        if (r.bitsLeft() >= 4 + 4 * pa + 8 * pb + 20) {
            std::memset(padded, 0, sizeof padded);
            std::memcpy(padded, r.current(), bytesLeft);
            q = padded;
        }
    }
    if (q != nullptr) {
        // Four loads, moved up by the bits already read, and each field at
        // a constant place for its two widths.
        const std::uint32_t at = r.bitPosition();
        const std::uint64_t room = std::uint64_t{r.size()} * 8 - at;
        const std::uint32_t used = at & 7;
        std::uint64_t w[4] = {bigEndian::load64(q), bigEndian::load64(q + 8), bigEndian::load64(q + 16),
                              bigEndian::load64(q + 24)};
        w[0] = (w[0] << used) | ((w[1] >> 1) >> (63 - used));
        w[1] = (w[1] << used) | ((w[2] >> 1) >> (63 - used));
        w[2] = (w[2] << used) | ((w[3] >> 1) >> (63 - used));
        w[3] <<= used;  // the header ends before the bits this drops
        const std::uint32_t widths = static_cast<std::uint32_t>(w[0] >> 60);
        const PolygonHeaderFields h = polygonHeaderOf(widths, w);
        const std::uint32_t pa = 4 * (widths >> 2) + 4;
        const std::uint32_t pb = 4 * (widths & 3) + 4;
        x0 = h.x0;
        y0 = h.y0;
        x1 = h.x1;
        y1 = h.y1;
        cx = h.cx;
        cy = h.cy;
        bx = h.bx;
        by = h.by;
        sx = h.sx;
        sy = h.sy;
        const std::uint32_t areaEnd = 4 + 4 * pa + 8 * pb;
        const std::uint64_t areaValue = std::uint64_t{h.areaLessOne} + 1;
        if (areaValue > INT32_MAX) {
            (void)r.skipBits(areaEnd);  // within the window
            return false;
        }
        area = static_cast<std::int32_t>(areaValue);
        k = h.k;
        e = h.e;
        end = at + areaEnd + 20;
        left = room - (areaEnd + 20);
    } else {
        std::uint32_t a, b;
        if (!r.readBits(a, 2) || !r.readBits(b, 2)) return false;
        const std::uint32_t pa = 4 * a + 4;
        const std::uint32_t pb = 4 * b + 4;
        if (!r.readSignedBits(x0, pa) || !r.readSignedBits(y0, pa) || !readUnsigned(r, x1, pb) ||
            !readUnsigned(r, y1, pb) || !readUnsigned(r, cx, pb) || !readUnsigned(r, cy, pb) ||
            !r.readSignedBits(bx, pa) || !r.readSignedBits(by, pa) || !readUnsigned(r, sx, pb) ||
            !readUnsigned(r, sy, pb)) {
            return false;
        }
        // The area goes out as area - 1, like the box extents.
        if (!readNonNegative(r, area, 2 * pb, 1) || !r.readBits(k, 16) || !r.readBits(e, 4)) return false;
        end = r.bitPosition();
        left = r.bitsLeft();
    }
    auto leave = [&](bool result) {
        (void)r.skipBits(end - r.bitPosition());  // the bits up to there were checked
        return result;
    };
    shape.box = {x0, y0, x0 + x1 + 1, y0 + y1 + 1};
    shape.center = {x0 + cx, y0 + cy};
    // The start point is handed on from here, not read back from its two
    // halves just stored: one load of both would wait for the stores.
    const C_VCDPolygonShape::Point start{x0 + sx, y0 + sy};
    shape.start = start;
    shape.base = {bx, by};
    shape.area = area;
    const std::uint32_t n = e + 1;
    shape.deltaBits = n;
    shape.codeCount = 0;
    // A polygon holds at most 100 points; a header announcing more is refused.
    if (k > C_VCDPolygonShape::maxPoints) {
        shape.pointCount = 0;
        return leave(false);
    }
    shape.pointCount = k;
    if (left < 2ull * n * k) return leave(false);
    if (headerOnly) return leave(true);

    if (k > 0) {
        // The room for all 2k deltas was checked above.
#if GUNWALE_VECTOR_PATHS
        if (vcdVectorPaths::on()) {
            shape.pointCount = readDeltaPointsVector(r.data(), r.size(), end, n, k, start, shape.points);
        } else
#endif
        {
            shape.pointCount = readDeltaPoints(r.data(), r.size(), end, n, k, start, shape.points);
        }
        end += 2 * n * k;
        if (k < C_VCDPolygonShape::maxPoints) shape.points[k] = start;
    } else {
        const auto& bx0 = shape.box;
        shape.points[0] = {bx0.x0, bx0.y0};
        shape.points[1] = {bx0.x1, bx0.y0};
        shape.points[2] = {bx0.x1, bx0.y1};
        shape.points[3] = {bx0.x0, bx0.y1};
        shape.pointCount = 4;
    }
    (void)leave(true);
    r.alignToByte();
    return true;
}

}  // namespace

bool decodePolygonShape(BitReader& r, VCDObjectProperties& shape, bool headerOnly) {
    return readPolygonShape(r, shape, headerOnly, r.data(), r.size());
}

// --- histograms -----------------------------------------------------------

namespace {

// A run of `count` words after its code number, from the `size` bytes at
// `data` on: the bytes it takes (the code number's and the whole ones of
// the run), 0 on failure.
[[nodiscard]] inline std::uint32_t codedRunBytes(const std::uint8_t* data, std::uint32_t size, unsigned char* out,
                                                 std::uint32_t count) {
    if (size == 0) return 0;
    const std::uint8_t code = data[0];
    if (code < 1 || code > 4) return 0;
    const std::uint32_t bits = huffmanDecode(code, data + 1, size - 1, out, count, 0);
    const std::uint32_t bytes = (bits + 7) / 8;
    return bits != 0 && bytes <= size - 1 ? 1 + bytes : 0;
}

// The histogram payloads from `size` bytes at `data` on, a zero byte and
// their coded runs: the bytes they take, 0 on failure. The decoder reads
// its sub-tag's bytes through them, the public readers their reader's.
[[nodiscard]] std::uint32_t colorHistogramBytes(const std::uint8_t* data, std::uint32_t size,
                                                std::uint8_t (&colour)[128], std::uint8_t (&grey)[16]) {
    if (size == 0 || data[0] != 0) return 0;
    const std::uint32_t colourBytes = codedRunBytes(data + 1, size - 1, colour, 128);
    if (colourBytes == 0) return 0;
    const std::uint32_t greyBytes = codedRunBytes(data + 1 + colourBytes, size - 1 - colourBytes, grey, 16);
    return greyBytes == 0 ? 0 : 1 + colourBytes + greyBytes;
}

[[nodiscard]] std::uint32_t hsvHistogramBytes(const std::uint8_t* data, std::uint32_t size,
                                              std::uint8_t (&values)[192]) {
    if (size == 0 || data[0] != 0) return 0;
    const std::uint32_t bytes = codedRunBytes(data + 1, size - 1, values, 192);
    return bytes == 0 ? 0 : 1 + bytes;
}

}  // namespace

bool decodeColorHistogram(BitReader& r, std::uint8_t (&colour)[128], std::uint8_t (&grey)[16]) {
    const std::uint32_t bytes = colorHistogramBytes(r.current(), r.bytesLeft(), colour, grey);
    return bytes != 0 && r.skipBytes(bytes);
}

bool decodeHSVHistogram(BitReader& r, std::uint8_t (&values)[192]) {
    const std::uint32_t bytes = hsvHistogramBytes(r.current(), r.bytesLeft(), values);
    return bytes != 0 && r.skipBytes(bytes);
}

// --- the decoder ----------------------------------------------------------

C_VCDObjectDecoder::C_VCDObjectDecoder() { recordReader.clear(); }

C_VCDObjectDecoder::C_VCDObjectDecoder(const C_VCDObjectDecoder& other) : C_VCDObjectDecoderIfc(other) {
    *this = other;
}

C_VCDObjectDecoder& C_VCDObjectDecoder::operator=(const C_VCDObjectDecoder& other) {
    if (this == &other) return *this;
    objectId = other.objectId;
    objectFlags = other.objectFlags;
    extraId = other.extraId;
    subTagId = other.subTagId;
    subTagAvailable = other.subTagAvailable;
    errorFlags = other.errorFlags;
    recordReader = other.recordReader;
    walkAt = other.walkAt;
    walkEnd = other.walkEnd;
    subTagLength = other.subTagLength;
    subTagData = other.subTagData;
    subTagFirst = other.subTagFirst;
    subTagFirstLength = other.subTagFirstLength;
    if (other.subTagData == other.joined) {
        std::memcpy(joined, other.joined, other.subTagLength);
        subTagData = joined;
    }
    return *this;
}

bool C_VCDObjectDecoder::decode(const std::uint8_t* data, std::uint32_t length) {
    return decode(BitReader(data, length));
}

void C_VCDObjectDecoder::startRecord(const BitReader& reader) {
    // Field by field: the caller has often just built the reader, and one
    // wide copy of its fields would wait for those stores to finish.
    recordReader.init(reader.data(), reader.size());
    (void)recordReader.skipBytes(reader.bytePosition());
    (void)recordReader.skipBits(reader.bitPosition() & 7);
}

void C_VCDObjectDecoder::startWalk() {
    walkAt = recordReader.current();
    walkEnd = walkAt + recordReader.bytesLeft();
}

void C_VCDObjectDecoder::getReader(BitReader& out) const {
    out = recordReader;
    (void)out.skipBytes(static_cast<std::uint32_t>(walkAt - recordReader.current()));  // within the record
}

bool C_VCDObjectDecoder::decode(const BitReader& reader) {
    errorFlags = 0;
    subTagAvailable = false;
    extraId = 0;
    startRecord(reader);
    const bool header = decodeHeader();
    startWalk();
    if (!header) return false;
    return nextSubTag();
}

bool C_VCDObjectDecoder::decodeHeader() {
    if (!recordReader.readU32(objectId) || !recordReader.readU8(objectFlags)) return false;
    if ((objectFlags & VCD_OBJECT_IDLE) != 0 && !recordReader.readU32(extraId)) return false;
    return true;
}

bool C_VCDObjectExtensionDecoder::decodeHeader() {
    objectFlags = 0;
    return recordReader.readU32(objectId) && recordReader.readU8(extensionKind) &&
           recordReader.readU8(extensionFlags);
}

bool C_VCDFaceObjectDecoder::decode(const BitReader& reader) {
    errorFlags = 0;
    subTagAvailable = false;
    extraId = 0;
    faceExtra = 0;
    startRecord(reader);
    const bool header = decodeHeader();
    startWalk();
    if (!header) return false;
    nextSubTag();
    return true;
}

bool C_VCDFaceObjectDecoder::decodeHeader() {
    if (!recordReader.readU32(objectId) || !recordReader.readU8(objectFlags)) return false;
    for (auto& v : faceBox)
        if (!recordReader.readU16(v)) return false;
    if (!recordReader.readU16(faceValue1) || !recordReader.readU16(faceValue2) || !recordReader.readU16(faceValue3))
        return false;
    if ((objectFlags & VCD_OBJECT_ALARM) != 0 && !recordReader.readU32(faceExtra)) return false;
    return true;
}

namespace {

// p moved on by `length` bytes, the length of a fragment. A full fragment,
// as all but the last of a sub-tag mostly are, moves it by a constant on a
// branch: the next header's load and the next copy's store then need not
// wait for this fragment's header.
template <typename Byte>
inline Byte* pastFragment(Byte* p, std::uint32_t length) {
    if (length == 63) [[likely]] {
        Byte* q = p + 63;
        __asm__("" : "+r"(q));  // kept apart from the other arm
        return q;
    }
    return p + length;
}

}  // namespace

template <bool checked>
inline int C_VCDObjectDecoder::openSubTag(const std::uint8_t* start, const std::uint8_t* end, std::uint32_t& length) {
    const std::uint32_t header = bigEndian::load16(start);
    length = header & 0x3F;
    if (checked && static_cast<std::uint32_t>(end - start - 2) < length) {
        errorFlags |= INCOMPLETE_INPUT;
        walkAt = start + 2;
        return 0;
    }
    if ((header & 0x80) != 0) {
        errorFlags |= CONTINUATION_ERROR;
        walkAt = start + 2 + length;
        return 0;
    }
    subTagId = static_cast<std::uint8_t>(header >> 8);
    subTagFirst = start + 2;
    subTagFirstLength = length;
    if ((header & 0x40) == 0) {
        // A sub-tag of one fragment stays where it is.
        subTagData = start + 2;
        subTagLength = length;
        subTagAvailable = true;
        walkAt = start + 2 + length;
        return 1;
    }
    return 2;
}

bool C_VCDObjectDecoder::nextSubTag() {
    subTagAvailable = false;
    // The record is walked from walkAt up to walkEnd; walkAt moves on by
    // what was taken, whatever the outcome.
    const std::uint8_t* const start = walkAt;
    const std::uint8_t* const end = walkEnd;
    // Here a header, a fragment and a copy of 64 bytes from it lie in the
    // record; further on, and near the end of the record, the checked walk.
    if (end - start < 2 + 64) [[unlikely]] return walkChecked(start, end);
    std::uint32_t length;
    const int opened = openSubTag<false>(start, end, length);
    if (opened != 2) return opened == 1;
    // The caller's bytes stay as they are: fragments are joined here, each
    // with one fixed copy of 64 bytes while the record has them and the
    // joined buffer room for them.
    const std::uint8_t* p = start + 2;
    subTagData = joined;
    std::memcpy(joined, p, 64);
    std::uint8_t* to = pastFragment(joined, length);
    p = pastFragment(p, length);
    const std::uint32_t continuation = (std::uint32_t{subTagId} << 8) | 0x80;
    std::uint8_t* const toLimit = joined + (maxJoinedSubTag - 64);
    while (end - p >= 2 + 64 && to <= toLimit) {
        const std::uint32_t next = bigEndian::load16(p);
        // A continuation of the same sub-tag: the flag set and the same id.
        if ((next & 0xFF80) != continuation) break;  // refused by the checked join
        length = next & 0x3F;
        std::memcpy(to, p + 2, 64);
        to = pastFragment(to, length);
        p = pastFragment(p + 2, length);
        if ((next & 0x40) == 0) {
            subTagLength = static_cast<std::uint32_t>(to - joined);
            subTagAvailable = true;
            walkAt = p;
            return true;
        }
    }
    return joinChecked(p, end, to, continuation);
}

bool C_VCDObjectDecoder::walkChecked(const std::uint8_t* start, const std::uint8_t* end) {
    if (end - start < 2) {
        errorFlags |= INCOMPLETE_INPUT;
        return false;
    }
    std::uint32_t length;
    const int opened = openSubTag<true>(start, end, length);
    if (opened != 2) return opened == 1;
    subTagData = joined;
    std::memcpy(joined, start + 2, length);
    return joinChecked(start + 2 + length, end, joined + length, (std::uint32_t{subTagId} << 8) | 0x80);
}

bool C_VCDObjectDecoder::joinChecked(const std::uint8_t* p, const std::uint8_t* end, std::uint8_t* to,
                                     std::uint32_t continuation) {
    auto finish = [&](bool result) {
        subTagLength = static_cast<std::uint32_t>(to - joined);
        subTagAvailable = result;
        walkAt = p;
        return result;
    };
    for (;;) {
        if (end - p < 2) {
            errorFlags |= INCOMPLETE_INPUT;
            return finish(false);
        }
        const std::uint32_t header = bigEndian::load16(p);
        p += 2;
        const std::uint32_t length = header & 0x3F;
        if (static_cast<std::uint32_t>(end - p) < length) {
            errorFlags |= INCOMPLETE_INPUT;
            return finish(false);
        }
        // A continuation of the same sub-tag: the flag set and the same id.
        if ((header & 0xFF80) != continuation) {
            errorFlags |= CONTINUATION_ERROR;
            return finish(false);
        }
        if (static_cast<std::uint32_t>(to - joined) + length > maxJoinedSubTag) {
            errorFlags |= BUFFER_LIMIT_REACHED;
            p += length;
            return finish(false);
        }
        std::memcpy(to, p, length);
        to += length;
        p += length;
        if ((header & 0x40) == 0) return finish(true);
    }
}

bool C_VCDObjectDecoder::getSubTagReader(BitReader& out) const {
    if (!subTagAvailable) {
        out.clear();
        return false;
    }
    out.init(subTagData, subTagLength);
    return true;
}

inline bool C_VCDObjectDecoder::subTag(std::uint8_t id, BitReader& out) const {
    if (!subTagAvailable || subTagId != id) return false;
    out.init(subTagData, subTagLength);
    return true;
}

inline bool C_VCDObjectDecoder::subTag(std::uint8_t id1, std::uint8_t id2, BitReader& out) const {
    if (!subTagAvailable || (subTagId != id1 && subTagId != id2)) return false;
    out.init(subTagData, subTagLength);
    return true;
}

bool C_VCDObjectDecoder::decodeObjectMotion(std::int16_t& dx, std::int16_t& dy, std::uint32_t& duration) {
    BitReader r;
    std::uint16_t x, y;
    if (!subTag(VCD_ObjectMotionTag, r) || !r.readU16(x) || !r.readU16(y)) return false;
    dx = static_cast<std::int16_t>(x);
    dy = static_cast<std::int16_t>(y);
    std::uint16_t d;
    duration = r.readU16(d) ? std::uint32_t{d} * 600 : 0;
    return true;
}

bool C_VCDObjectDecoder::decodeObjectMotionShort(std::int16_t& dx, std::int16_t& dy) {
    BitReader r;
    std::uint16_t x, y;
    if (!subTag(VCD_ObjectMotionTag, r) || !r.readU16(x) || !r.readU16(y)) return false;
    dx = static_cast<std::int16_t>(x);
    dy = static_cast<std::int16_t>(y);
    return true;
}

bool C_VCDObjectDecoder::decodeObjectStatistics(std::uint16_t& textureDeviation, std::uint16_t& signalDeviation) {
    BitReader r;
    return subTag(VCD_ObjectStatisticsTag, r) && r.readU16(textureDeviation) && r.readU16(signalDeviation);
}

bool C_VCDObjectDecoder::decodeObjectSplitInfo(std::uint32_t& partner) {
    BitReader r;
    return subTag(VCD_ObjectSplitInfoTag, r) && r.readU32(partner);
}

bool C_VCDObjectDecoder::decodeObjectSplitInfo(std::uint32_t* partner) {
    std::uint32_t value;
    if (!decodeObjectSplitInfo(value)) return false;
    if (partner != nullptr) *partner = value;
    return true;
}

bool C_VCDObjectDecoder::decodeShape(std::uint8_t boxId, std::uint8_t polygonId, std::uint32_t* firstOccurrence,
                                     VCDObjectProperties& shape, bool headerOnly) const {
    BitReader r;
    if (!subTag(boxId, polygonId, r)) return false;
    if (firstOccurrence != nullptr && !r.readU32(*firstOccurrence)) return false;
    return subTagId == boxId ? decodeBoxShape(r, shape, headerOnly)
                             : readPolygonShape(r, shape, headerOnly, subTagFirst, subTagFirstLength);
}

bool C_VCDObjectDecoder::decodeObjectCurrentShape(VCDObjectProperties& shape) {
    return decodeShape(VCD_ObjectCurrentShapeTag, VCD_ObjectCurrentPolygonShapeTag, nullptr, shape, false);
}

bool C_VCDObjectDecoder::decodeObjectCurrentShapeHeader(VCDObjectProperties& shape) {
    return decodeShape(VCD_ObjectCurrentShapeTag, VCD_ObjectCurrentPolygonShapeTag, nullptr, shape, true);
}

bool C_VCDObjectDecoder::decodeObjectFirstShape(VCDObjectProperties& shape, std::uint32_t& firstOccurrence) {
    return decodeShape(VCD_ObjectFirstShapeTag, VCD_ObjectFirstPolygonShapeTag, &firstOccurrence, shape, false);
}

bool C_VCDObjectDecoder::decodeObjectFirstShapeHeader(VCDObjectProperties& shape, std::uint32_t& firstOccurrence) {
    return decodeShape(VCD_ObjectFirstShapeTag, VCD_ObjectFirstPolygonShapeTag, &firstOccurrence, shape, true);
}

// The histogram readers straight from the sub-tag's bytes, without a reader.
bool C_VCDObjectDecoder::decodeObjectColorHistogram(std::uint8_t (&colour)[128], std::uint8_t (&grey)[16]) {
    return subTagAvailable && subTagId == VCD_ObjectColorHistogramTag &&
           colorHistogramBytes(subTagData, subTagLength, colour, grey) != 0;
}

bool C_VCDObjectDecoder::decodeObjectHSVHistogram(std::uint8_t (&values)[192]) {
    return subTagAvailable && subTagId == VCD_ObjectHSVHistogramTag &&
           hsvHistogramBytes(subTagData, subTagLength, values) != 0;
}

bool C_VCDObjectDecoder::decodeObjectClass(std::uint8_t& certainty, std::uint8_t& objectClass) {
    BitReader r;
    return subTag(VCD_ObjectClassTag, r) && r.readU8(certainty) && r.readU8(objectClass);
}

bool C_VCDObjectDecoder::decodeObjectDetectorInfo(std::uint32_t& detectorId, std::uint8_t& detectorType,
                                                  std::uint32_t& detectorCertainty) {
    BitReader r;
    return subTag(VCD_ObjectDetectorInfoTag, r) && r.readU32(detectorId) && r.readU8(detectorType) &&
           r.readU32(detectorCertainty);
}

bool C_VCDObjectDecoder::decodeObjectGlobalPosition(VCDGlobalPosition& p) {
    BitReader r;
    if (!subTag(VCD_ObjectGlobalPositionTag, r)) return false;
    p = VCDGlobalPosition{};
    bool geographic;
    std::int32_t x, y;
    if (!r.readBool(geographic) || !r.readSignedBits(x, 31) || !r.readSignedBits(y, 32)) return false;
    const float scale = geographic ? 1.0f / 8388608.0f : 1.0f / 64.0f;
    p.flags = geographic ? VCDGlobalPosition::GEOGRAPHIC : 0;
    p.x = static_cast<float>(x) * scale;
    p.y = static_cast<float>(y) * scale;

    // The height bit, the spread bit and the height are always sent; the
    // spread byte only with its bit.
    bool height, spread;
    std::int32_t z;
    if (!r.readBool(height) || !r.readBool(spread) || !r.readSignedBits(z, 22)) return false;
    if (height) p.flags |= VCDGlobalPosition::HEIGHT;
    p.z = static_cast<float>(z) / 64.0f;
    if (spread) {
        std::uint32_t s;
        if (!r.readBits(s, 8)) return false;
        p.flags |= VCDGlobalPosition::HEIGHT_SPREAD;
        p.zSpread = static_cast<float>(s) / 50.0f;
    }
    r.alignToByte();
    if (r.bytesLeft() > 2) {
        std::uint8_t a = 0, b = 0, c = 0;
        (void)(r.readU8(a) && r.readU8(b) && r.readU8(c));  // 3 bytes are left
        p.spreadA = static_cast<float>(a) / 50.0f;
        p.spreadB = static_cast<float>(b) / 50.0f;
        p.heading = static_cast<float>(static_cast<std::int8_t>(c)) * (2.0f * 3.14159265358979f) / 256.0f;
        p.flags |= VCDGlobalPosition::SPREAD_AND_HEADING;
    }
    return true;
}

bool C_VCDObjectDecoder::decodeObjectSubTag20(VCDObjectSubTag20& record) {
    BitReader r;
    if (!subTag(VCD_ObjectSubTag20, r)) return false;
    record = VCDObjectSubTag20{};
    bool f1, f2;
    if (!r.readBool(f1) || !r.readBool(f2)) return false;
    record.flags = static_cast<std::uint8_t>((f1 ? 1 : 0) | (f2 ? 2 : 0));
    r.alignToByte();
    if (f1 && (!r.readU32(record.value1) || !r.readU32(record.value2) || !r.readU32(record.value3))) return false;
    if (f2 && (!r.readU64(record.value4) || !r.readU64(record.value5) || !r.readU32(record.value6))) return false;
    return true;
}

bool C_VCDObjectDecoder::decodeObjectGreyHistogram(std::uint8_t (&values)[16]) {
    BitReader r;
    return subTag(VCD_ObjectGreyHistogramTag, r) && r.readBytes(values, 16);
}

bool C_VCDObjectDecoder::decodeObjectVelocity(std::uint16_t& speed) {
    BitReader r;
    return subTag(VCD_ObjectMetricMotionTag, r) && r.readU16(speed);
}

bool C_VCDObjectDecoder::decodeObjectViewedArea(VCDViewedArea& area) {
    BitReader r;
    if (!subTag(VCD_ObjectMetricSizeTag, r)) return false;
    area = VCDViewedArea{};
    if (!r.readU16(area.metricSize)) return false;
    area.hasWidth = r.readU16(area.metricWidth);
    area.hasHeight = area.hasWidth && r.readU16(area.metricHeight);
    return true;
}

bool C_VCDObjectDecoder::decodeObjectVideoSource(std::uint8_t& videoSource, bool& flag1, bool& flag2) {
    BitReader r;
    return subTag(VCD_ObjectVideoSourceTag, r) && r.readU8(videoSource) && r.readBool(flag1) && r.readBool(flag2);
}

bool C_VCDObjectDecoder::decodeObjectVideoSourceId(std::uint8_t& videoSource) {
    BitReader r;
    return subTag(VCD_ObjectVideoSourceTag, r) && r.readU8(videoSource);
}

bool C_VCDObjectDecoder::decodeObjectPath(VCDObjectPath& path) {
    BitReader r;
    if (!subTag(VCD_ObjectPathTag, r)) return false;
    path.clear();
    std::uint32_t a, e, k;
    std::int32_t x, y;
    if (!r.readU32(path.timestampStart) || !r.readBits(a, 2) || !r.readBits(e, 4) || !r.skipBits(2) ||
        !r.readSignedBits(x, 4 * a + 4) || !r.readSignedBits(y, 4 * a + 4) || !r.readBits(k, 16)) {
        return false;
    }
    // K + 1 points in 32 bits (K = 0xFFFF must not wrap), at most 50 kept.
    const std::uint32_t count = std::min<std::uint32_t>(k + 1, VCDObjectPath::maxPoints);
    path.points[0] = {x, y};
    for (std::uint32_t i = 1; i < count; ++i) {
        std::int32_t dx, dy;
        if (!r.readSignedBits(dx, e + 1) || !r.readSignedBits(dy, e + 1)) return false;
        x += dx;
        y += dy;
        path.points[i] = {x, y};
    }
    path.count = static_cast<std::uint16_t>(count);
    return true;
}

// --- factories ------------------------------------------------------------

C_VCDObjectDecoder* createVCDObjectDecoder() { return createTracked<C_VCDObjectDecoder>(kSource, __LINE__); }

C_VCDObjectExtensionDecoder* createVCDObjectExtensionDecoder() {
    return createTracked<C_VCDObjectExtensionDecoder>(kSource, __LINE__);
}

void destroyVCDObjectDecoder(C_VCDObjectDecoder* decoder) {
    destroyTracked(kSource, __LINE__, decoder);
}
