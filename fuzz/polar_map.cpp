// Decodes arbitrary CompressedBlockTrackingMapPolar payloads (header, then
// u32 time and a coded map, repeated). Every map that decodes and whose
// active cells all have a magnitude is coded again and must read back to the
// same cells.
//
// The checks over the cells run without coverage tracing (the scan, which
// stays inside the record, without address checks too) and eight cells at a
// time: they see every cell of the largest map and would otherwise cost more
// than the coders.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/share/vcd/metadata/map_coder.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

struct State {
    C_VCDBlockTrackingMapPolarCoder decoder;
    C_VCDBlockTrackingMapPolarCoder encoder;
    C_VCDBlockTrackingMapPolarCoder again;
    VCDPolarMap map;
    VCDPolarMap copy;
    std::uint8_t buffer[80000];
};

struct CellVerdict {
    bool inside;     // every cell is 0, or active (bit 7) and inside the map
    bool canonical;  // every active cell has a magnitude (bits 5-6)
};

__attribute__((no_sanitize("coverage", "address"))) CellVerdict judgeCells(const VCDPolarMap& map) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    std::uint8_t column[VCD_MAP_MAX_SIDE];
    for (std::uint32_t c = 0; c < VCD_MAP_MAX_SIDE; ++c) column[c] = c < map.width ? 0xFF : 0;
    std::uint64_t wrong = 0;
    std::uint64_t bare = 0;
    const std::uint32_t rows = map.height < VCD_POLAR_MAP_ROWS ? map.height : VCD_POLAR_MAP_ROWS;
    for (std::uint32_t row = 0; row < rows; ++row) {
        for (std::uint32_t c = 0; c < VCD_MAP_MAX_SIDE; c += 8) {
            std::uint64_t cells, in;
            std::memcpy(&cells, &map.cells[row][c], 8);
            std::memcpy(&in, &column[c], 8);
            // Per byte, bit 7 of: the cell is active; any of bits 0-6 is
            // set; any of bits 5-6 is set. The sums stay within each byte.
            const std::uint64_t active = cells & 0x80 * ones;
            const std::uint64_t low = ((cells & 0x7F * ones) + 0x7F * ones) & 0x80 * ones;
            const std::uint64_t magnitude = ((cells & 0x60 * ones) + 0x60 * ones) & 0x80 * ones;
            wrong |= (cells & ~in) | (low & ~active & in);
            bare |= active & ~magnitude & in;
        }
    }
    // Below the map every cell is 0.
    for (std::uint32_t row = rows; row < VCD_POLAR_MAP_ROWS; ++row) {
        for (std::uint32_t c = 0; c < VCD_MAP_MAX_SIDE; c += 8) {
            std::uint64_t cells;
            std::memcpy(&cells, &map.cells[row][c], 8);
            wrong |= cells;
        }
    }
    return {wrong == 0, bare == 0};
}

__attribute__((no_sanitize("coverage"))) bool sameCells(const VCDPolarMap& a, const VCDPolarMap& b) {
    return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) return 0;
    static State* s = new State;
    BitReader r(data, static_cast<std::uint32_t>(size));
    if (!s->decoder.decodeHeader(r)) return 0;
    while (r.bytesLeft() > 0) {
        std::uint32_t time;
        if (!r.readU32(time)) break;
        s->map.width = s->decoder.width;
        s->map.height = s->decoder.height;
        if (!s->decoder.decode(r, s->map)) break;
        const CellVerdict verdict = judgeCells(s->map);
        check(verdict.inside);
        if (!verdict.canonical) continue;

        check(s->encoder.prepare(s->map) >= 0);
        BitWriter w(s->buffer, sizeof s->buffer);
        check(s->encoder.encode(w, s->map));
        BitReader back(s->buffer, w.byteLength());
        s->again.width = s->encoder.width;
        s->again.height = s->encoder.height;
        // The coder clears the cells itself; the header is all it needs.
        static_cast<VCDMapHeader&>(s->copy) = s->map;
        check(s->again.decode(back, s->copy));
        check(sameCells(s->copy, s->map));
        check(back.bytesLeft() == 0);
    }
    return 0;
}
