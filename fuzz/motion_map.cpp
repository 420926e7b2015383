// Decodes arbitrary CompressedMotionMap payloads (header, then u32 time and
// a coded map, repeated). Every map that decodes is coded again and must
// read back to the same cells.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/share/vcd/map_coder.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) return 0;
    static State* s = new State;
    std::vector<std::uint8_t> input(data, data + size);
    BitReader r(input.data(), static_cast<std::uint32_t>(input.size()));
    if (!s->decoder.decodeHeader(r)) return 0;
    while (r.bytesLeft() > 0) {
        std::uint32_t time;
        if (!r.readU32(time)) break;
        s->map.width = s->decoder.width;
        s->map.height = s->decoder.height;
        s->map.longTerm = 0;
        if (!s->decoder.decode(r, s->map)) break;
        for (std::uint32_t row = 0; row < VCD_MAP_MAX_SIDE; ++row)
            for (std::uint32_t c = 0; c < VCD_MAP_MAX_SIDE; ++c)
                check(s->map.cells[row][c] <= 1 && (s->map.cells[row][c] == 0 || (row < s->map.height && c < s->map.width)));

        check(s->encoder.prepare(s->map) >= 0);
        BitWriter w(s->buffer, sizeof s->buffer);
        check(s->encoder.encode(w, s->map));
        BitReader back(s->buffer, w.byteLength());
        s->again.width = s->encoder.width;
        s->again.height = s->encoder.height;
        std::memcpy(&s->copy, &s->map, sizeof s->map);
        check(s->again.decode(back, s->copy));
        check(std::memcmp(s->copy.cells, s->map.cells, sizeof s->map.cells) == 0);
        check(back.bytesLeft() == 0);
    }
    return 0;
}
