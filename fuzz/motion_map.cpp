// Decodes arbitrary CompressedMotionMap payloads (header, then u32 time and
// a coded map, repeated). Every map that decodes is coded again and must
// read back to the same cells.
//
// The checks over the cells run without coverage tracing (the scan, which
// stays inside the record, without address checks too) and a word at a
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
    C_VCDMotionMapCoder decoder;
    C_VCDMotionMapCoder encoder;
    C_VCDMotionMapCoder again;
    VCDMotionMap map;
    VCDMotionMap copy;
    std::uint8_t buffer[40000];
};

// Cells are 0 or 1 inside the map and 0 outside it. Eight cells at a time,
// against a mask of the bits a cell of each column must not have.
__attribute__((no_sanitize("coverage", "address"))) bool cellsInside(const VCDMotionMap& map) {
    std::uint8_t mask[VCD_MAP_MAX_SIDE];
    for (std::uint32_t c = 0; c < VCD_MAP_MAX_SIDE; ++c) mask[c] = c < map.width ? 0xFE : 0xFF;
    std::uint64_t wrong = 0;
    for (std::uint32_t row = 0; row < VCD_MAP_MAX_SIDE; ++row) {
        for (std::uint32_t c = 0; c < VCD_MAP_MAX_SIDE; c += 8) {
            std::uint64_t cells, bits;
            std::memcpy(&cells, &map.cells[row][c], 8);
            std::memcpy(&bits, &mask[c], 8);
            wrong |= row < map.height ? cells & bits : cells;
        }
    }
    return wrong == 0;
}

__attribute__((no_sanitize("coverage"))) bool sameCells(const VCDMotionMap& a, const VCDMotionMap& b) {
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
        s->map.longTerm = 0;
        if (!s->decoder.decode(r, s->map)) break;
        check(cellsInside(s->map));

        check(s->encoder.prepare(s->map) >= 0);
        BitWriter w(s->buffer, sizeof s->buffer);
        check(s->encoder.encode(w, s->map));
        BitReader back(s->buffer, w.byteLength());
        s->again.width = s->encoder.width;
        s->again.height = s->encoder.height;
        // The coder clears the cells itself; the header is all it needs.
        static_cast<VCDMapHeader&>(s->copy) = s->map;
        s->copy.longTerm = s->map.longTerm;
        check(s->again.decode(back, s->copy));
        check(sameCells(s->copy, s->map));
        check(back.bytesLeft() == 0);
    }
    return 0;
}
