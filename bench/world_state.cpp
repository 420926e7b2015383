// Frames per second through the layer decoder and the world state: frames
// of 8 and of 32 moving objects (polygon shape, motion, class), one RTP
// packet per frame, into a world state with an area, a line and a counter.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench_setup.h"
#include "common/foundation/big_endian.h"
#include "common/share/vcd/metadata/object_encoder.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "common/share/vcd/world/world_state.h"

namespace {

using World = C_SingleCBEventSource<C_VCDWorldState>;
using Bytes = std::vector<std::uint8_t>;

// Keeps only the low 16 bits of v, high byte first; anything above them is dropped silently. put32
// relies on this when it passes its whole value for the low half.
void put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v >> 16);
    put16(b, v);
}
// Packs id and length into one 32-bit word, so the payload has to stay below 65536 bytes: a longer
// one would spill its length into the id bits.
void streamTag(Bytes& b, std::uint16_t id, const Bytes& payload) {
    put32(b, std::uint32_t{id} << 16 | static_cast<std::uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
}
void configTag(Bytes& b, std::uint16_t id, const Bytes& payload) {
    put16(b, id);
    put16(b, static_cast<std::uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
}

// Each call encodes into its own stack buffer and returns a copy of just the bytes written. The
// outline has five corners around (x, y) and reaches from x - 2 to x + 14 and down to y + 40.
Bytes objectRecord(std::uint32_t id, int x, int y) {
    std::uint8_t buffer[512];
    C_VCDObjectEncoder encoder(BitWriter(buffer, sizeof buffer));
    VCDObjectProperties shape;
    initVCDObjectProperties(shape);
    require(shape.begin(x, y));
    require(shape.addPoint(x + 12, y));
    require(shape.addPoint(x + 14, y + 20));
    require(shape.addPoint(x + 6, y + 40));
    require(shape.addPoint(x - 2, y + 20));
    // The outline is closed before the encoder gets it.
    require(shape.close());
    require(encoder.beginObject(id, 0, 0));
    require(encoder.putCurrentShape(shape));
    require(encoder.putObjectMotion(16, 8));
    const std::uint8_t objectClass[2] = {80, 1};
    require(encoder.putSubTag(6, objectClass, 2));
    const BitWriter out = encoder.getWriter();
    return Bytes(buffer, buffer + out.byteLength());
}

// 250 frames of `objects` people walking right, 3600 ticks apart.
std::vector<Bytes> makeFrames(int objects) {
    std::vector<Bytes> frames;
    for (int f = 0; f < 250; ++f) {
        // A 12-byte RTP header: version 2, marker bit with payload type 98, sequence number,
        // timestamp, SSRC. The timestamp therefore sits at offset 4, where the benchmark loop
        // overwrites it.
        Bytes p = {0x80, 0x80 | 98};
        put16(p, static_cast<std::uint32_t>(f + 1));
        put32(p, 3600u * static_cast<std::uint32_t>(f + 1));
        put32(p, 0x11223344);
        Bytes info;
        put16(info, 0);
        put16(info, 704);
        put16(info, 576);
        streamTag(p, VCD_FrameInfoTag, info);
        for (int o = 0; o < objects; ++o) {
            // Ids start at 1 and repeat in every frame, so an object keeps its id while it moves 2
            // to the right per frame: x goes from 20 to 518 over the 250 frames. With 32 objects
            // the last one has y = 536, and its lowest corner lands on 576.
            streamTag(p, VCD_ObjectPropTag, objectRecord(static_cast<std::uint32_t>(o + 1), 20 + f * 2 % 600, 40 + o * 16));
        }
        frames.push_back(std::move(p));
    }
    return frames;
}

Bytes configuration() {
    Bytes c;
    put32(c, 200);
    configTag(c, 75, {0x02, 0xC0, 0x02, 0x40});
    Bytes area;
    put16(area, 1);
    put16(area, 64);
    area.insert(area.end(), {0, 0, 4, 0});
    // Four x, y pairs, the corners of a square from 8192 to 24576 on both axes.
    for (std::uint32_t v : {8192u, 8192u, 24576u, 8192u, 24576u, 24576u, 8192u, 24576u}) put32(area, v);
    configTag(c, 2, area);
    Bytes line;
    put16(line, 2);
    put16(line, 0);
    line.insert(line.end(), {0, 2, 0, 0});
    for (std::uint32_t v : {16384u, 0u, 16384u, 32768u}) put32(line, v);
    configTag(c, 20, line);
    Bytes counter;
    put16(counter, 1);
    for (std::uint32_t v : {0x0001u, 0u, 1000u, 1u, 1u}) put32(counter, v);
    // Pads the payload with 64 filler bytes, 86 bytes in all.
    counter.resize(counter.size() + 64, 'c');
    configTag(c, 38, counter);
    put32(c, 0);
    return c;
}

void BM_WorldStateFrames(benchmark::State& state) {
    const std::vector<Bytes> frames = makeFrames(static_cast<int>(state.range(0)));
    std::unique_ptr<World> ws(new World());
    const Bytes c = configuration();
    // The maps are set up before the configuration is applied; the first step that fails ends the
    // benchmark before anything is timed.
    if (ws == nullptr || !ws->valid() || !ws->initMaps(10, 6) ||
        !ws->configure(c.data(), static_cast<std::uint32_t>(c.size()))) {
        state.SkipWithError("no world state");
        return;
    }
    std::size_t next = 0;
    std::uint32_t base = 0;
    for (auto _ : state) {
        // The timestamp is patched in place, so the timed loop copies no frame. The sequence
        // number stays as built and repeats with each pass.
        Bytes& p = const_cast<Bytes&>(frames[next]);
        // Times keep running forward over the repeated frames.
        const std::uint32_t t = base + 3600u * static_cast<std::uint32_t>(next + 1);
        bigEndian::store32(p.data() + 4, t);
        ws->processRTPPacket(p.data(), static_cast<std::uint32_t>(p.size()));
        if (++next == frames.size()) {
            next = 0;
            // Moves the base on by one whole pass: the last frame of the first pass has time
            // 900000, and the first of the second gets 900000 + 3600 = 903600.
            base += 3600u * static_cast<std::uint32_t>(frames.size());
        }
    }
    // One iteration is one frame, so the iteration rate is the frame rate.
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects/frame"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_WorldStateFrames)->Arg(8)->Arg(32);

}  // namespace
