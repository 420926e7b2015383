/*
 * Turns motion maps and polar maps into bit streams and back, and copies block masks between grids
 * of different size. Both map kinds store their set cells as alternating runs in row-major order:
 * collectRuns gathers them for encoding, and readRun with CellRunWriter expands them again. Polar
 * maps add Huffman-coded angle and magnitude residuals, taken against a prediction from neighbours
 * visited earlier, so encoder and decoder must walk the cells in the same order. A coder must
 * already hold the map's size, for instance from decodeHeader or prepare, or decode and encode
 * refuse the map.
 */
#include "common/share/vcd/metadata/map_coder.h"

#include "common/share/vcd/metadata/huffman/huffman_code.h"
#include "common/share/vcd/metadata/map_tag_header.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Starting value of the minimum searches; it lies above the costs they compute, so the first
// candidate replaces it.
constexpr std::uint32_t kNoCost = 0xFFFFFFFFu;

// V = R - 1 in groups of G bits, least significant group first, each group
// followed by a continuation bit.
[[gnu::always_inline]] inline bool readRun(BitReader& r, std::uint32_t groupBits, std::uint32_t& run) {
    // With 2-bit groups a run of 6 has V = 5 (binary 101) and is stored as 01 1, 01 0: the low
    // group 01 with "more" set, then the next group 01. Reading gives 1 | 1 << 2 = 5, and the run
    // is 5 + 1 = 6.
    std::uint64_t value = 0;
    std::uint32_t shift = 0;
    for (;;) {
        // A group and its continuation bit in one read; near the end of the
        // data, one after the other, so that a failed read stops where it did.
        std::uint32_t group;
        bool more;
        std::uint32_t both;
        if (r.readBits(both, groupBits + 1)) {
            group = both >> 1;
            more = (both & 1) != 0;
        } else if (!r.readBits(group, groupBits) || !r.readBool(more)) {
            return false;
        }
        // Groups past bit 31 may only be zero padding. Refusing others keeps the shift below the
        // width of the 64-bit value and stops high bits from being lost unnoticed.
        if (shift < 32) value |= std::uint64_t{group} << shift;
        else if (group != 0) return false;
        shift += groupBits;
        // Later groups can only make the value larger, so it is refused as soon as it is too big.
        // This also guarantees that the cast and the + 1 below cannot overflow.
        if (value >= VCD_MAP_MAX_CELLS) return false;  // no run is that long
        if (!more) break;
    }
    run = static_cast<std::uint32_t>(value) + 1;
    return true;
}

// Number of groups writeRun emits for v. Zero still takes one group, since a run needs at least
// one continuation bit to end it; v = 5 has 3 bits and takes (3 + 2 - 1) / 2 = 2 groups of 2.
std::uint32_t groupCount(std::uint32_t v, std::uint32_t groupBits) {
    const std::uint32_t bits = static_cast<std::uint32_t>(std::bit_width(v));
    return bits == 0 ? 1 : (bits + groupBits - 1) / groupBits;
}

// Counterpart of readRun; v is the run length minus 1, as collectRuns stores it. The continuation
// bit is set on every group but the last.
[[nodiscard]] bool writeRun(BitWriter& w, std::uint32_t v, std::uint32_t groupBits) {
    const std::uint32_t groups = groupCount(v, groupBits);
    for (std::uint32_t g = 0; g < groups; ++g) {
        const std::uint32_t part = (v >> (g * groupBits)) & ((1u << groupBits) - 1);
        if (!w.putBits(part, groupBits) || !w.putBool(g + 1 < groups)) return false;
    }
    return true;
}

// Width from `lo` to `hi` with the least cost over the runs selected by
// step (every run, or every other one starting at `first`); the smaller
// width on a tie.
std::uint32_t cheapestWidth(const std::uint16_t* runs, std::uint32_t count, std::uint32_t first, std::uint32_t step,
                            std::uint32_t lo, std::uint32_t hi, std::uint32_t& cost) {
    // If step selects no run, each width costs 0 and lo is returned with cost 0. That happens for
    // the second width of a motion map that consists of a single run.
    std::uint32_t best = lo;
    cost = kNoCost;
    for (std::uint32_t w = lo; w <= hi; ++w) {
        std::uint32_t c = 0;
        // Each group costs w bits plus its continuation bit. A single stored value 5 costs 3 * 2 =
        // 6 bits at width 1, 2 * 3 = 6 at width 2 and 1 * 4 = 4 at width 3, so width 3 wins.
        for (std::uint32_t i = first; i < count; i += step) c += (w + 1) * groupCount(runs[i], w);
        if (c < cost) {
            cost = c;
            best = w;
        }
    }
    return best;
}

// Bytes from the reader's current byte to its end and the bit offset in it.
void huffmanWindow(const BitReader& r, const std::uint8_t*& data, std::uint32_t& size, std::uint32_t& offset) {
    data = r.current();
    size = r.size() - r.bytePosition();
    offset = r.bitPosition() - 8 * r.bytePosition();
}

// A polar cell holds the angle in bits 0 to 4, the magnitude in bits 5 and 6 and, once decoded, an
// active flag in bit 7. 0xC5 is thus active with magnitude 2 and angle 5.
std::uint8_t magnitudeOf(std::uint8_t cell) { return static_cast<std::uint8_t>((cell >> 5) & 3); }
std::uint8_t angleOf(std::uint8_t cell) { return static_cast<std::uint8_t>(cell & 31); }

// |a - b| as a 5-bit signed difference (-16..15).
std::uint32_t circularDistance(std::uint32_t a, std::uint32_t b) {
    // Adding 16 before the mask and taking it off afterwards picks the shorter way round the
    // circle of 32 angles. For a = 1 and b = 31, (1 - 31 + 16) & 31 = 18, and 18 - 16 = 2.
    // Opposite angles give -16, hence distance 16.
    const int d = static_cast<int>(((a - b + 16) & 31)) - 16;
    return static_cast<std::uint32_t>(d < 0 ? -d : d);
}

// Writes runs of cells in row-major order over a map of the given width, the
// row and column kept as it goes; the cells between runs are left.
class CellRunWriter {
public:
    // Rows lie VCD_MAP_MAX_SIDE bytes apart whatever the width. The writer knows no height, so
    // callers must check each run against the cells left before passing it on.
    CellRunWriter(std::uint8_t (*cells)[VCD_MAP_MAX_SIDE], std::uint32_t width) : row_(cells[0]), width_(width) {}

    // Splits the run at row ends. The width must not be 0, or piece would stay 0 and the loop
    // would not end; the callers get here only while cells remain, which rules that out.
    void put(std::uint32_t n, std::uint8_t value) {
        while (n > 0) {
            const std::uint32_t piece = std::min(width_ - column_, n);
            fill(row_ + column_, piece, value);
            n -= piece;
            step(piece);
        }
    }
    void skip(std::uint32_t n) {
        column_ += n;
        while (column_ >= width_) {
            column_ -= width_;
            row_ += VCD_MAP_MAX_SIDE;
        }
    }

private:
    // Fewer than 8 cells as two stores that may overlap.
    static void fill(std::uint8_t* at, std::uint32_t n, std::uint8_t value) {
        // The value repeated in all four bytes, so a store of 2 or 4 bytes fills that many cells.
        // For n = 6 the two 4-byte stores cover cells 0 to 3 and 2 to 5, and nothing beyond the
        // run is touched.
        const std::uint32_t v = 0x01010101u * value;
        if (n >= 8) {
            std::memset(at, value, n);
        } else if (n >= 4) {
            std::memcpy(at, &v, 4);
            std::memcpy(at + n - 4, &v, 4);
        } else if (n >= 2) {
            std::memcpy(at, &v, 2);
            std::memcpy(at + n - 2, &v, 2);
        } else {
            *at = value;
        }
    }
    // put never passes a piece that crosses the row end, so testing for equality is enough here;
    // skip can cross several rows and needs its loop.
    void step(std::uint32_t piece) {
        column_ += piece;
        if (column_ == width_) {
            column_ = 0;
            row_ += VCD_MAP_MAX_SIDE;
        }
    }

    std::uint8_t* row_;
    const std::uint32_t width_;
    std::uint32_t column_ = 0;
};

// Takes a map's size and extents into the coder; false for a map larger than
// 128 x 128 or an extent beyond the 16-bit header field.
[[nodiscard]] bool takeMapHeader(VCDMapCoderRuns& c, const VCDMapHeader& map) {
    // Checked before anything is stored, so a refused map leaves the coder as it was.
    if (!mapSidesFit(map) || map.extent1 > 0xFFFF || map.extent2 > 0xFFFF || map.extent3 > 0xFFFF ||
        map.extent4 > 0xFFFF) {
        return false;
    }
    // Assigns only the header base; the coder's runs and other fields keep their values.
    static_cast<VCDMapHeader&>(c) = map;
    return true;
}

// The runs (lengths minus 1) of set and unset cells in row-major order over
// the coder's width x height, the count of set cells, and the value of the
// first run. A map without cells has no runs.
template <typename IsSet>
void collectRuns(VCDMapCoderRuns& c, IsSet isSet, bool& firstValue) {
    // Runs continue across row ends. A 4 x 2 map with rows 0 0 1 1 and 1 0 0 0 has runs of 2, 3
    // and 3 cells, stored as 1, 2, 2, with activeCount 3 and firstValue false.
    c.runCount = 0;
    c.activeCount = 0;
    firstValue = false;
    const std::uint32_t width = c.width;
    const std::uint32_t total = width * c.height;
    if (total == 0) return;
    firstValue = isSet(0, 0);
    bool value = firstValue;
    std::uint32_t length = 0;
    for (std::uint32_t i = 0; i < total; ++i) {
        const bool set = isSet(i / width, i % width);
        if (set) ++c.activeCount;
        if (set != value) {
            // length is at least 1 here, because the first cell always equals the starting value
            // and is counted before a change can occur; the subtraction therefore cannot wrap.
            c.runs[c.runCount++] = static_cast<std::uint16_t>(length - 1);
            value = set;
            length = 0;
        }
        ++length;
    }
    // The last run has no change of value after it and must be stored separately. Without it the
    // decoder would run out of runs before it had covered the map.
    c.runs[c.runCount++] = static_cast<std::uint16_t>(length - 1);
}

}  // namespace

// --- motion maps ------------------------------------------------------------

bool C_VCDMotionMapCoder::decodeHeader(BitReader& r) {
    // Read into a local and copied only once the sides are accepted, so a failed read leaves the
    // coder's header unchanged, though the reader may have advanced.
    VCDMapHeader header;
    if (!readMapTagHeader(r, VCD_MAP_PRECISION_BITS, header)) return false;
    r.alignToByte();
    if (!checkMapSides(header, "CAnnot instantiate C_VCDMotionMapCoder(%u,%u,...)\n")) return false;
    static_cast<VCDMapHeader&>(*this) = header;
    return true;
}

bool C_VCDMotionMapCoder::encodeHeader(BitWriter& w) const {
    return writeMapTagHeader(w, VCD_MAP_PRECISION_BITS, *this) && w.padToByte(false);
}

// rowsSet is the number of leading rows that may hold old cells, and only those are cleared. Too
// small a value would leave stale cells standing, since unset runs are skipped and not written.
bool C_VCDMotionMapCoder::decode(BitReader& r, VCDMotionMap& map, std::uint32_t rowsSet) {
    // The whole record reads as 0 but for the map: readers may look past
    // width x height.
    std::memset(map.cells, 0, std::size_t{std::min(rowsSet, VCD_MAP_MAX_SIDE)} * VCD_MAP_MAX_SIDE);
    // The caller sets the map's width and height beforehand; they are compared with the coder's,
    // not filled in. The cells are cleared by now even if the map is refused.
    if (map.width != width || map.height != height || !mapSidesFit(*this)) return false;
    activeCount = 0;
    std::uint32_t a;
    if (!r.readBits(a, 3)) return false;
    map.extent1 = extent1;
    map.extent2 = extent2;
    map.extent3 = extent3;
    map.extent4 = extent4;
    // A first width of 0 marks a map without set cells, and nothing else follows it. The encoder's
    // widths start at 1, so the value is free for this.
    if (a == 0) {
        r.alignToByte();
        return true;
    }
    std::uint32_t b;
    bool value;
    if (!r.readBits(b, 3) || !r.readBool(value)) return false;
    const std::uint32_t total = std::uint32_t{width} * height;
    CellRunWriter cells(map.cells, width);
    std::uint32_t position = 0;
    std::uint32_t active = 0;
    bool ok = true;
    // The number of runs is not stored; reading ends when the runs cover the map exactly. Even
    // runs share the first cell's value and use width a, odd ones have the opposite value and use
    // width b.
    for (std::uint32_t k = 0; position < total; ++k) {
        std::uint32_t run;
        if (!readRun(r, (k % 2) == 0 ? a : b, run) || run > total - position) {
            ok = false;
            break;
        }
        if (value) {
            cells.put(run, 1);
            active += run;
        } else {
            cells.skip(run);
        }
        position += run;
        value = !value;
    }
    // Stored on failure too: after a bad run the map keeps the cells written so far, and
    // activeCount matches them.
    activeCount = active;
    if (!ok) return false;
    r.alignToByte();
    return true;
}

namespace {

// Any nonzero cell counts as set, while decode writes 1, so other nonzero values do not survive a
// round trip. The returned lambda refers to the map, which must outlive it.
auto motionCellSet(const VCDMotionMap& map) {
    return [&map](std::uint32_t row, std::uint32_t column) { return map.cells[row][column] != 0; };
}

}  // namespace

// Takes over the map's header and returns the size in bytes of what encode will write for it,
// without the header, or -1 if the map does not fit.
std::int32_t C_VCDMotionMapCoder::prepare(const VCDMotionMap& map) {
    if (!takeMapHeader(*this, map)) return -1;
    bool first;
    collectRuns(*this, motionCellSet(map), first);
    if (activeCount == 0) {
        groupBitsA = groupBitsB = 0;
        costA = costB = 0;
        return (3 + 7) / 8;
    }
    // Runs alternate in value, so those at even and at odd indices are costed apart and each kind
    // gets its own width. Widths 1 to 7 fit the 3-bit field.
    groupBitsA = static_cast<std::uint8_t>(cheapestWidth(runs, runCount, 0, 2, 1, 7, costA));
    groupBitsB = static_cast<std::uint8_t>(cheapestWidth(runs, runCount, 1, 2, 1, 7, costB));
    // The 14 is 3 + 3 + 1 bits for the two widths and the first value, plus 7 to round up. With
    // costA = 4 and costB = 0 there are 11 bits, and 18 / 8 gives 2 bytes.
    return static_cast<std::int32_t>((costA + costB + 14) / 8);
}

// Gathers runs and widths afresh from the map, so nothing but the coder's size has to be set
// beforehand.
bool C_VCDMotionMapCoder::encode(BitWriter& w, const VCDMotionMap& map) {
    if (map.width != width || map.height != height || !mapSidesFit(*this)) return false;
    bool first;
    collectRuns(*this, motionCellSet(map), first);
    if (activeCount == 0) return w.putBits(0, 3) && w.padToByte(false);
    std::uint32_t unused;
    groupBitsA = static_cast<std::uint8_t>(cheapestWidth(runs, runCount, 0, 2, 1, 7, unused));
    groupBitsB = static_cast<std::uint8_t>(cheapestWidth(runs, runCount, 1, 2, 1, 7, unused));
    if (!w.putBits(groupBitsA, 3) || !w.putBits(groupBitsB, 3) || !w.putBool(first)) return false;
    for (std::uint32_t k = 0; k < runCount; ++k) {
        if (!writeRun(w, runs[k], (k % 2) == 0 ? groupBitsA : groupBitsB)) return false;
    }
    return w.padToByte(false);
}

// --- polar maps -------------------------------------------------------------

bool C_VCDBlockTrackingMapPolarCoder::decodeHeader(BitReader& r) {
    VCDMapHeader header;
    std::uint32_t m, a, value;
    if (!readMapTagHeader(r, VCD_MAP_PRECISION_BITS, header) || !r.readBits(m, 4) || !r.readBits(a, 4) ||
        !r.readBits(value, 14))
        return false;
    r.alignToByte();
    if (!checkMapSides(header, "CAnnot instantiate C_VCDBlockTrackingMapPolarCoder(%u,%u,...)\n")) return false;
    static_cast<VCDMapHeader&>(*this) = header;
    magnitudeBits = static_cast<std::uint8_t>(m);
    angleBits = static_cast<std::uint8_t>(a);
    polarValue = static_cast<std::uint16_t>(value);
    return true;
}

bool C_VCDBlockTrackingMapPolarCoder::encodeHeader(BitWriter& w) const {
    return writeMapTagHeader(w, VCD_MAP_PRECISION_BITS, *this) && w.putBits(magnitudeBits & 0xFu, 4) && w.putBits(angleBits & 0xFu, 4) &&
           w.putBits(polarValue & 0x3FFFu, 14) && w.padToByte(false);
}

// Uses only the three cells above and the one to the left, which row-major decoding has already
// finished. Cells of magnitude 0 do not count; if none counts, the defaults are returned. The
// magnitude is the mean rounded down, so 3, 2, 2 give 2.
void C_VCDBlockTrackingMapPolarCoder::predict(const VCDPolarMap& map, std::uint32_t row, std::uint32_t column,
                                              std::uint8_t defaultAngle, std::uint8_t defaultMagnitude,
                                              std::uint8_t& angle, std::uint8_t& magnitude) {
    std::uint8_t neighbours[4];
    std::uint32_t n = 0;
    auto take = [&](std::uint32_t r, std::uint32_t c) {
        const std::uint8_t cell = map.cells[r][c];
        if (magnitudeOf(cell) != 0) neighbours[n++] = cell;
    };
    if (row > 0) {
        if (column > 0) take(row - 1, column - 1);
        take(row - 1, column);
        if (column + 1 < map.width) take(row - 1, column + 1);
    }
    if (column > 0) take(row, column - 1);
    if (n == 0) {
        angle = defaultAngle;
        magnitude = defaultMagnitude;
        return;
    }
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < n; ++i) sum += magnitudeOf(neighbours[i]);
    magnitude = static_cast<std::uint8_t>(sum / n);
    std::uint32_t bestCost = kNoCost;
    std::uint8_t best = 0;
    // Picks the neighbour angle with the least total circular distance to the others, and the
    // smaller angle on a tie. For 30, 31 and 2 the sums are 5, 4 and 7, so 31 is chosen; a plain
    // average would land on the far side of the circle.
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t candidate = angleOf(neighbours[i]);
        std::uint32_t cost = 0;
        for (std::uint32_t j = 0; j < n; ++j) cost += circularDistance(candidate, angleOf(neighbours[j]));
        if (cost < bestCost || (cost == bestCost && candidate < best)) {
            bestCost = cost;
            best = candidate;
        }
    }
    angle = best;
}

// Marks active cells with 0x80 and leaves the others alone, so the caller must have cleared the
// map. The reader is left unaligned behind the last run, because the defaults and residuals follow
// directly.
bool decodePolarMapRuns(BitReader& r, C_VCDBlockTrackingMapPolarCoder& coder, VCDPolarMap& map) {
    coder.activeCount = 0;
    // The coder's size may have been set by its owner rather than by
    // decodeHeader; the cells beyond 128 x 128 are not there.
    if (!mapSidesFit(coder)) return false;
    std::uint32_t l;
    if (!r.readBits(l, 3)) return false;
    map.extent1 = coder.extent1;
    map.extent2 = coder.extent2;
    map.extent3 = coder.extent3;
    map.extent4 = coder.extent4;
    map.magnitudeBits = coder.magnitudeBits;
    map.angleBits = coder.angleBits;
    map.polarValue = coder.polarValue;
    if (l == 0) return true;
    bool value;
    if (!r.readBool(value)) return false;
    const std::uint32_t width = coder.width;
    const std::uint32_t total = width * coder.height;
    CellRunWriter cells(map.cells, width);
    std::uint32_t position = 0;
    std::uint32_t active = 0;
    bool ok = true;
    while (position < total) {
        std::uint32_t run;
        // The stored 1 to 7 stand for group widths 2 to 8; 0 has already been taken as "no active
        // cells".
        if (!readRun(r, l + 1, run) || run > total - position) {
            ok = false;
            break;
        }
        if (value) {
            cells.put(run, 0x80);
            active += run;
        } else {
            cells.skip(run);
        }
        position += run;
        value = !value;
    }
    coder.activeCount = active;
    return ok;
}

namespace {

// The magnitude predict() gives: the mean of the counting neighbours'.
std::uint8_t predictMagnitude(const VCDPolarMap& map, std::uint32_t row, std::uint32_t column,
                              std::uint8_t defaultMagnitude) {
    std::uint32_t sum = 0;
    std::uint32_t n = 0;
    auto take = [&](std::uint32_t r, std::uint32_t c) {
        const std::uint32_t magnitude = magnitudeOf(map.cells[r][c]);
        sum += magnitude;
        // Zero magnitudes add nothing to the sum, so only the count has to leave them out.
        n += magnitude != 0 ? 1 : 0;
    };
    if (row > 0) {
        if (column > 0) take(row - 1, column - 1);
        take(row - 1, column);
        if (column + 1 < map.width) take(row - 1, column + 1);
    }
    if (column > 0) take(row, column - 1);
    // sum / n for sum <= 3n by a reciprocal of 256ths: exact for n = 1, 2
    // and 4, and for n = 3 up to sum 9.
    static constexpr std::uint16_t kReciprocals[5] = {0, 256, 128, 86, 64};
    // For three neighbours with sum 8 this is 8 * 86 = 688, and 688 >> 8 = 2, as 8 / 3 rounds
    // down. With n = 0 the table entry is 0 and the default is returned instead.
    const std::uint32_t mean = (sum * kReciprocals[n]) >> 8;
    return n == 0 ? defaultMagnitude : static_cast<std::uint8_t>(mean);
}

}  // namespace

bool C_VCDBlockTrackingMapPolarCoder::decode(BitReader& r, VCDPolarMap& map, std::uint32_t rowsSet) {
    return decodeMap<true>(r, map, rowsSet);
}

// The angle residuals are still decoded, since only their length tells where the magnitude
// residuals begin; the angle bits of the cells stay 0.
bool C_VCDBlockTrackingMapPolarCoder::decodeMagnitudes(BitReader& r, VCDPolarMap& map, std::uint32_t rowsSet) {
    return decodeMap<false>(r, map, rowsSet);
}

template <bool Angles>
bool C_VCDBlockTrackingMapPolarCoder::decodeMap(BitReader& r, VCDPolarMap& map, std::uint32_t rowsSet) {
    // The whole record reads as 0 but for the map: readers may look past
    // width x height.
    std::memset(map.cells, 0, std::size_t{std::min(rowsSet, VCD_POLAR_MAP_ROWS)} * VCD_MAP_MAX_SIDE);
    if (map.width != width || map.height != height || !mapSidesFit(*this)) return false;
    if (!decodePolarMapRuns(r, *this, map)) return false;
    if (activeCount > 0) {
        std::uint32_t a, m;
        if (!r.readBits(a, 5) || !r.readBits(m, 2)) return false;
        defaultAngle = static_cast<std::uint8_t>(a);
        defaultMagnitude = static_cast<std::uint8_t>(m);
        const std::uint8_t* data;
        std::uint32_t size, offset;
        huffmanWindow(r, data, size, offset);
        // One residual per active cell, so the counts come from the runs just read. A result of 0
        // bits means failure.
        const std::uint32_t angleBitsUsed = huffmanDecode(3, data, size, angleResiduals, activeCount, offset);
        if (angleBitsUsed == 0 || !r.skipBits(angleBitsUsed)) return false;
        // The angle codes may have ended inside a byte, so the window has to be taken again from
        // the new position.
        huffmanWindow(r, data, size, offset);
        const std::uint32_t magnitudeBitsUsed = huffmanDecode(4, data, size, magnitudeResiduals, activeCount, offset);
        if (magnitudeBitsUsed == 0 || !r.skipBits(magnitudeBitsUsed)) return false;

        // The active cells in row-major order, found eight at a time: the
        // top bit of each byte of a word, its lowest byte the first cell.
        static_assert(std::endian::native == std::endian::little);
        const std::uint32_t rows = height;
        const std::uint32_t columns = width;
        const std::uint8_t angle0 = defaultAngle;
        const std::uint8_t magnitude0 = defaultMagnitude;
        std::uint32_t k = 0;
        for (std::uint32_t row = 0; row < rows; ++row) {
            std::uint8_t* cells = map.cells[row];
            for (std::uint32_t column = 0; column < columns; column += 8) {
                std::uint64_t word;
                std::memcpy(&word, cells + column, 8);  // within the row's 128 cells
                std::uint64_t active = word & 0x8080808080808080ULL;
                // Keeps bytes beyond the width from consuming residuals: with width 10 and column
                // 8, two cells remain and the mask is 0xFFFF. A full group skips this, as a shift
                // by 64 is undefined.
                if (columns - column < 8) active &= (std::uint64_t{1} << (8 * (columns - column))) - 1;
                for (; active != 0; active &= active - 1) {
                    // The flag of cell i sits at bit 8 * i + 7, so dividing by 8 gives i; bit 15
                    // belongs to the second cell.
                    const std::uint32_t at = column + static_cast<std::uint32_t>(std::countr_zero(active)) / 8;
                    if constexpr (Angles) {
                        std::uint8_t pa, pm;
                        predict(map, row, at, angle0, magnitude0, pa, pm);
                        // Reverses the residual formed in prepare, modulo 32. Prediction 31 and
                        // angle 2 give the residual 31 - 2 - 16 = 13, and 31 - 13 - 16 = 2 again;
                        // an exact prediction has residual 16.
                        const std::uint32_t angle = (pa - angleResiduals[k] - 16u) & 31u;
                        // Prediction 2 and magnitude 3 give residual 1, and 2 - 1 + 2 = 3 again.
                        // The mask keeps an out-of-range residual from spilling into the active
                        // flag.
                        const std::uint32_t magnitude = (pm - magnitudeResiduals[k] + 2u) & 3u;
                        cells[at] = static_cast<std::uint8_t>(0x80 | magnitude << 5 | angle);
                    } else {
                        const std::uint8_t pm = predictMagnitude(map, row, at, magnitude0);
                        const std::uint32_t magnitude = (pm - magnitudeResiduals[k] + 2u) & 3u;
                        cells[at] = static_cast<std::uint8_t>(0x80 | magnitude << 5);
                    }
                    ++k;
                }
            }
        }
    }
    r.alignToByte();
    return true;
}

// Fills the runs, defaults and residuals that encode writes, and returns the body's size in bytes
// without the header, or -1 if the map does not fit.
std::int32_t C_VCDBlockTrackingMapPolarCoder::prepare(const VCDPolarMap& map) {
    if (!takeMapHeader(*this, map)) return -1;
    magnitudeBits = map.magnitudeBits;
    angleBits = map.angleBits;
    polarValue = map.polarValue;

    // Runs of the active flag.
    collectRuns(
        *this, [&map](std::uint32_t row, std::uint32_t column) { return magnitudeOf(map.cells[row][column]) != 0; },
        firstActive);
    if (activeCount == 0) {
        runBits = 0;
        runCost = 0;
        return 1;
    }
    // The search covers widths 2 to 8 and the width is stored less 1, so that 0 stays free for a
    // map without active cells.
    runBits = static_cast<std::uint8_t>(cheapestWidth(runs, runCount, 0, 1, 2, 8, runCost) - 1);

    // Defaults from the cells that are predicted from them: active cells
    // without an active neighbour.
    std::uint32_t histogramAngle[32] = {};
    std::uint32_t histogramMagnitude[3] = {};
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            const std::uint8_t cell = map.cells[row][column];
            if (magnitudeOf(cell) == 0) continue;
            std::uint8_t pa, pm;
            // Zero defaults serve as a marker: predict returns magnitude 0 only when no neighbour
            // counts.
            predict(map, row, column, 0, 0, pa, pm);
            if (pm != 0) continue;  // has a counting neighbour (their mean is at least 1)
            ++histogramAngle[angleOf(cell)];
            ++histogramMagnitude[magnitudeOf(cell) - 1];
        }
    }
    // Code lengths of the symbols used below: angles 0..31, magnitudes 0..5.
    std::uint32_t angleLength[32];
    for (std::uint32_t k = 0; k < 32; ++k) angleLength[k] = huffmanCodeLength(3, static_cast<unsigned char>(k));
    std::uint32_t magnitudeLength[6];
    for (std::uint32_t m = 0; m < 6; ++m) magnitudeLength[m] = huffmanCodeLength(4, static_cast<unsigned char>(m));

    // The searches start from the first candidate's cost.
    std::uint32_t bestCost = kNoCost;
    for (std::uint32_t j = 0; j < 32; ++j) {
        std::uint32_t cost = 0;
        // (j + 48 - k) % 32 is the residual that angle k gets under default j, with 48 keeping the
        // operand positive. For j = 0 and k = 31 it is 17, the same as (0 - 31 - 16) & 31.
        for (std::uint32_t k = 0; k < 32; ++k) cost += histogramAngle[k] * angleLength[(j + 48 - k) % 32];
        if (cost < bestCost) {
            bestCost = cost;
            defaultAngle = static_cast<std::uint8_t>(j);
        }
    }
    bestCost = kNoCost;
    for (std::uint32_t j = 0; j < 3; ++j) {
        std::uint32_t cost = 0;
        for (std::uint32_t m = 0; m < 3; ++m) cost += histogramMagnitude[m] * magnitudeLength[m - j + 3];
        if (cost < bestCost) {
            bestCost = cost;
            defaultMagnitude = static_cast<std::uint8_t>(j + 1);
        }
    }

    // Residuals, in the order the decoder visits the cells.
    std::uint32_t residualBits = 0;
    // Needs the final defaults, so it cannot be merged with the histogram pass above.
    std::uint32_t k = 0;
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            const std::uint8_t cell = map.cells[row][column];
            if (magnitudeOf(cell) == 0) continue;
            std::uint8_t pa, pm;
            predict(map, row, column, defaultAngle, defaultMagnitude, pa, pm);
            angleResiduals[k] = static_cast<std::uint8_t>((pa - angleOf(cell) - 16u) & 31u);
            magnitudeResiduals[k] = static_cast<std::uint8_t>(pm - magnitudeOf(cell) + 2);
            residualBits += angleLength[angleResiduals[k]] + magnitudeLength[magnitudeResiduals[k]];
            ++k;
        }
    }
    // The 18 is 3 + 1 + 5 + 2 bits for width, first value and defaults, plus 7 to round up. With
    // 16 bits of runs and residuals there are 27 bits, and 34 / 8 gives 4 bytes.
    return static_cast<std::int32_t>((runCost + residualBits + 18) / 8);
}

bool C_VCDBlockTrackingMapPolarCoder::encode(BitWriter& w, const VCDPolarMap& map) {
    // Must come before prepare, which would overwrite the coder's size with the map's.
    if (map.width != width || map.height != height || !mapSidesFit(*this)) return false;
    if (prepare(map) < 0) return false;
    if (activeCount == 0) return w.putBits(0, 3) && w.padToByte(false);
    if (!w.putBits(runBits, 3) || !w.putBool(firstActive)) return false;
    for (std::uint32_t k = 0; k < runCount; ++k)
        if (!writeRun(w, runs[k], runBits + 1u)) return false;
    if (!w.putBits(defaultAngle, 5) || !w.putBits(defaultMagnitude, 2)) return false;
    // Angles first, then magnitudes, as decodeMap reads them. Offset and room are worked out anew
    // in each pass, since the second block starts at the bit where the first ended.
    for (int pass = 0; pass < 2; ++pass) {
        const std::uint32_t offset = w.bitPosition() - 8 * w.bytePosition();
        const std::uint32_t room = w.capacity() - w.bytePosition();
        const std::uint32_t bits = pass == 0 ? huffmanEncode(3, w.current(), room, angleResiduals, activeCount, offset)
                                             : huffmanEncode(4, w.current(), room, magnitudeResiduals, activeCount, offset);
        if (bits == 0 || !w.skipBits(bits)) return false;
    }
    return w.padToByte(false);
}

// --- block masks --------------------------------------------------------------

bool regridBlockMask(std::span<const std::uint8_t> source, std::span<std::uint8_t> target) {
    if (source.size() < 6 || target.size() < 6) return false;
    const std::uint32_t sourceColumns = source[0], sourceRows = source[1];
    const std::uint32_t columns = target[0], rows = target[1];
    // Partial bytes count in full: 10 x 3 blocks need 30 bits, so 4 bytes and the header make 10.
    if (6 + (sourceColumns * sourceRows + 7) / 8 > source.size() || 6 + (columns * rows + 7) / 8 > target.size()) {
        return false;
    }
    const std::uint8_t* from = source.data() + 6;
    std::uint8_t* to = target.data() + 6;
    for (std::uint32_t i = 0; i < rows; ++i) {
        for (std::uint32_t j = 0; j < columns; ++j) {
            // Blocks outside the source grid are set in the target.
            bool set = true;
            if (j < sourceColumns && i < sourceRows) {
                const std::uint32_t index = i * sourceColumns + j;
                set = (from[index / 8] >> (7 - index % 8)) & 1;
            }
            // The index is computed again because the two grids may differ in columns. Index 10 is
            // byte 1 with mask 0x80 >> 2 = 0x20.
            const std::uint32_t index = i * columns + j;
            const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (index % 8));
            to[index / 8] = static_cast<std::uint8_t>(set ? to[index / 8] | mask : to[index / 8] & ~mask);
        }
    }
    return true;
}
