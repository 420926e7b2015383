// Object records decoded per second: frames of 8 and 32 objects, each with
// a current and a first polygon shape, colour and HSV histograms, motion and
// class, every sub-tag read through the decoder's own call for it, one
// record after another (the world state reads them so, but skips the colour
// histogram and the first shape). The histograms' coded runs alone, as those
// records hold them, and the colour histograms whole (the colour run and the
// grey run after it). Also the compressed maps per second at three densities.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench_setup.h"
#include "common/share/vcd/metadata/huffman/huffman_code.h"
#include "common/share/vcd/metadata/map_coder.h"
#include "common/share/vcd/metadata/object_decoder.h"
#include "common/share/vcd/metadata/object_encoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a closed polygon by walking once round a random centre at equal angles with a random
// radius for each corner. Centres lie in 2000 to 21999 and radii in 300 to 999, so coordinates
// stay positive, from about 1001 to 22998.
VCDObjectProperties shapeOf(std::mt19937& rng, int corners) {
    VCDObjectProperties p;
    initVCDObjectProperties(p);
    const int cx = 2000 + static_cast<int>(rng() % 20000), cy = 2000 + static_cast<int>(rng() % 20000);
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * 3.141592653589793 * i / corners;
        const double r = 300 + rng() % 700;
        const int x = cx + static_cast<int>(r * std::cos(a)), y = cy + static_cast<int>(r * std::sin(a));
        // The first corner has to open the outline with begin(); later ones extend it, and close()
        // ends it after the loop.
        require(i == 0 ? p.begin(x, y) : p.addPoint(x, y));
    }
    require(p.close());
    return p;
}

// Encodes one complete record by appending its sub-tags in turn to one buffer, then cuts the
// buffer to the length used. Values are random but come from the caller's generator, so a fixed
// seed gives the same records.
Bytes objectRecord(std::mt19937& rng, std::uint32_t id) {
    Bytes buffer(4000);
    // The encoder writes straight into the vector's storage, so the vector must not be resized
    // until the last byte is in. The limit given here has to match the vector's size.
    C_VCDObjectEncoder enc(BitWriter(buffer.data(), 4000));
    require(enc.beginObject(id, 0, 0));
    require(enc.putObjectMotion(static_cast<std::uint16_t>(rng() % 64), static_cast<std::uint16_t>(rng() % 64)));
    const VCDObjectProperties current = shapeOf(rng, 60);
    const VCDObjectProperties first = shapeOf(rng, 20);
    require(enc.putCurrentShape(current));
    require(enc.putFirstShape(first, 1234));
    std::uint8_t colour[128], grey[16], hsv[192];
    // Narrow value ranges, colour below 24, grey below 64 and HSV below 16, set how long the coded
    // runs get; changing them changes the work the decoder is timed on.
    for (auto& v : colour) v = static_cast<std::uint8_t>(rng() % 24);
    for (auto& v : grey) v = static_cast<std::uint8_t>(rng() % 64);
    for (auto& v : hsv) v = static_cast<std::uint8_t>(rng() % 16);
    // A histogram's coded length depends on its values, so the payload is written first through a
    // writer taken from the encoder, and putSubTagFrom then completes the sub-tag from that
    // writer's position. A new writer is needed for each sub-tag.
    BitWriter w = enc.beginSubTagPayload();
    require(encodeColorHistogram(w, colour, grey));
    require(enc.putSubTagFrom(VCD_ObjectColorHistogramTag, w));
    w = enc.beginSubTagPayload();
    require(encodeHSVHistogram(w, hsv));
    require(enc.putSubTagFrom(VCD_ObjectHSVHistogramTag, w));
    const std::uint8_t cls[] = {6, 2, 80, 1};
    // The class sub-tag goes in as four ready-made bytes through a writer of its own, so the
    // record's final length must be read from this writer, after the write, and not from the
    // encoder.
    BitWriter out = enc.getWriter();
    require(out.putBytes(cls, 4));
    buffer.resize(out.byteLength());
    return buffer;
}

void BM_ObjectsPerFrame(benchmark::State& state) {
    std::mt19937 rng(1);
    std::vector<Bytes> frame;
    // Records are encoded here, outside the timed loop, with ids starting at 1.
    for (int i = 0; i < state.range(0); ++i) frame.push_back(objectRecord(rng, static_cast<std::uint32_t>(i + 1)));
    auto shape = std::make_unique<VCDObjectProperties>();
    std::uint8_t colour[128], grey[16], hsv[192];
    std::int16_t dx, dy;
    std::uint32_t duration, when;
    std::uint8_t certainty, cls;
    std::int64_t objects = 0;
    for (auto _ : state) {
        for (const Bytes& record : frame) {
            // Each record gets a fresh decoder, so its set-up is part of the time per object.
            C_VCDObjectDecoder d;
            benchmark::DoNotOptimize(d.decode(record.data(), static_cast<std::uint32_t>(record.size())));
            // Walks the record's sub-tags: the id selects the matching decode call, and
            // nextSubTag() moves on. That step sits outside the switch so that an id with no case
            // is passed over too and the loop still ends.
            while (d.hasSubTag()) {
                switch (d.getSubTagId()) {
                    case VCD_ObjectMotionTag: benchmark::DoNotOptimize(d.decodeObjectMotion(dx, dy, duration)); break;
                    case VCD_ObjectCurrentPolygonShapeTag: benchmark::DoNotOptimize(d.decodeObjectCurrentShape(*shape)); break;
                    // Reuses the object that received the current shape, so no second large shape
                    // is needed; only the cost of decoding matters here, not keeping both results.
                    case VCD_ObjectFirstPolygonShapeTag: benchmark::DoNotOptimize(d.decodeObjectFirstShape(*shape, when)); break;
                    case VCD_ObjectColorHistogramTag: benchmark::DoNotOptimize(d.decodeObjectColorHistogram(colour, grey)); break;
                    case VCD_ObjectHSVHistogramTag: benchmark::DoNotOptimize(d.decodeObjectHSVHistogram(hsv)); break;
                    case VCD_ObjectClassTag: benchmark::DoNotOptimize(d.decodeObjectClass(certainty, cls)); break;
                    default: break;
                }
                d.nextSubTag();
            }
            // Reads a result from the shape and from the HSV histogram, which keeps the decoded
            // output in use.
            benchmark::DoNotOptimize(shape->area);
            benchmark::DoNotOptimize(hsv[0]);
        }
        // A whole frame is added per iteration, so the rate counts objects and can be compared
        // between frames of 8 and 32.
        objects += state.range(0);
    }
    state.SetItemsProcessed(objects);
    state.counters["objects/s"] = benchmark::Counter(static_cast<double>(objects), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ObjectsPerFrame)->Arg(8)->Arg(32);

// The runs of 64 objects' histograms as their sub-tags hold them: 128 colour
// values (with the grey run after them in the same payload) and 192 HSV
// values, all with code 1. The words decoded per second: it moves with the
// Huffman decoder alone, without the rest of the record around it.
void BM_HistogramRuns(benchmark::State& state) {
    std::mt19937 rng(4);
    // One payload and the number of values to decode from it. The count cannot be taken from the
    // size, since a colour payload holds grey data after its run.
    struct Run {
        Bytes bytes;
        std::uint32_t count;
    };
    std::vector<Run> runs;
    for (int i = 0; i < 64; ++i) {
        for (const std::uint32_t count : {128u, 192u}) {
            std::uint8_t values[192];
            // The same ranges as objectRecord() uses: below 24 for the 128 colour values, below 16
            // for the 192 HSV values.
            for (std::uint32_t v = 0; v < count; ++v) values[v] = static_cast<std::uint8_t>(rng() % (count == 128 ? 24 : 16));
            Bytes bytes(400);
            // The encoder returns a length in bits, rounded up here to bytes: 1001 bits take 126.
            // A result of 0 stays 0, since 7 / 8 is 0, so the check below still catches a failed
            // encode.
            std::uint32_t size = (huffmanEncode(1, bytes.data(), 400, values, count, 0) + 7) / 8;
            require(size != 0);
            if (count == 128) {
                std::uint8_t grey[16];
                for (auto& v : grey) v = static_cast<std::uint8_t>(rng() % 64);
                // One byte naming the code of the grey run sits between the two runs, and must
                // agree with the code passed below. With a colour run of 60 bytes, byte 60 holds
                // the 2 and grey starts at 61; 85 grey bits take 11 bytes, giving 72 in all.
                bytes[size] = 2;
                const std::uint32_t greyBits = huffmanEncode(2, bytes.data() + size + 1, 100, grey, 16, 0);
                require(greyBits != 0);
                size += 1 + (greyBits + 7) / 8;
            }
            // Cut to the used size because that size is later passed to the decoder as its input
            // limit.
            bytes.resize(size);
            runs.push_back({std::move(bytes), count});
        }
    }
    unsigned char out[192];
    std::int64_t words = 0;
    for (auto _ : state) {
        for (const Run& run : runs) {
            // Stops after run.count values, so the grey bytes behind a colour run are in the input
            // but are not decoded or counted.
            benchmark::DoNotOptimize(huffmanDecode(1, run.bytes.data(), static_cast<std::uint32_t>(run.bytes.size()), out,
                                                   run.count, 0));
            // All runs decode into the same array; this makes each run's writes count as seen
            // before the next one replaces them.
            benchmark::ClobberMemory();
            // One iteration adds 64 * (128 + 192) = 20480 words.
            words += run.count;
        }
    }
    state.SetItemsProcessed(words);
}
BENCHMARK(BM_HistogramRuns);

// The colour histograms of 64 objects as their sub-tags hold them: 128
// colour values with code 1 and the 16 grey values after them with code 2.
// The histograms decoded per second.
void BM_ColourHistograms(benchmark::State& state) {
    std::mt19937 rng(5);
    std::vector<Bytes> payloads;
    for (int i = 0; i < 64; ++i) {
        std::uint8_t colour[128], grey[16];
        for (auto& v : colour) v = static_cast<std::uint8_t>(rng() % 24);
        for (auto& v : grey) v = static_cast<std::uint8_t>(rng() % 64);
        Bytes bytes(400);
        BitWriter w(bytes.data(), 400);
        require(encodeColorHistogram(w, colour, grey));
        // The writer points into this vector, so its length is read before the vector is cut and
        // moved away; the writer is not used after that.
        bytes.resize(w.byteLength());
        payloads.push_back(std::move(bytes));
    }
    std::uint8_t colour[128], grey[16];
    std::int64_t histograms = 0;
    for (auto _ : state) {
        for (const Bytes& payload : payloads) {
            // A reader keeps its position, so every payload needs a new one to start at its first
            // byte.
            BitReader r(payload.data(), static_cast<std::uint32_t>(payload.size()));
            benchmark::DoNotOptimize(decodeColorHistogram(r, colour, grey));
            benchmark::ClobberMemory();
        }
        // Must equal the number of payloads built above, or the rate is off.
        histograms += 64;
    }
    state.SetItemsProcessed(histograms);
}
BENCHMARK(BM_ColourHistograms);

void BM_PolarMapDecode(benchmark::State& state) {
    std::mt19937 rng(2);
    auto map = std::make_unique<VCDPolarMap>();
    // Clears the whole map first, because the loop below writes only the cells that are set. Width
    // and height therefore have to be assigned after it.
    std::memset(map.get(), 0, sizeof *map);
    map->width = 128;
    map->height = 72;
    // The argument is a percentage: 5, 30 or 90 gives a chance of 0.05, 0.3 or 0.9 for each cell.
    std::bernoulli_distribution set(static_cast<double>(state.range(0)) / 100.0);
    // A set cell has bit 7, 1 to 3 in bits 5 and 6, and a low part that changes slowly down the
    // map: row 20 gives 20 / 8 = 2 plus 0 to 2. The largest is 8 + 2 = 10, so the mask of 31 cuts
    // nothing off at this height.
    for (std::uint32_t r = 0; r < 72; ++r)
        for (std::uint32_t c = 0; c < 128; ++c)
            if (set(rng)) map->cells[r][c] = static_cast<std::uint8_t>(0x80 | (1 + rng() % 3) << 5 | ((r / 8 + rng() % 3) & 31));
    auto coder = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
    Bytes buffer(60000);
    BitWriter w(buffer.data(), 60000);
    // prepare() is given the same map just before it is encoded, and the same coder object then
    // does the decoding.
    coder->prepare(*map);
    require(coder->encode(w, *map));
    auto out = std::make_unique<VCDPolarMap>();
    std::int64_t maps = 0;
    for (auto _ : state) {
        // Starts over at the first byte on every pass and is limited to the bytes written, not to
        // the 60000 of the buffer.
        BitReader r(buffer.data(), w.byteLength());
        // The output's size is set again before every decode, to the size of the map that was
        // encoded.
        out->width = 128;
        out->height = 72;
        benchmark::DoNotOptimize(coder->decode(r, *out));
        ++maps;
    }
    state.counters["maps/s"] = benchmark::Counter(static_cast<double>(maps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PolarMapDecode)->Arg(5)->Arg(30)->Arg(90);

void BM_MotionMapDecode(benchmark::State& state) {
    std::mt19937 rng(3);
    auto map = std::make_unique<VCDMotionMap>();
    std::memset(map.get(), 0, sizeof *map);
    map->width = 128;
    map->height = 128;
    std::bernoulli_distribution set(static_cast<double>(state.range(0)) / 100.0);
    // Assigns every cell of the array, so unlike the polar map above nothing here relies on the
    // earlier clearing.
    for (auto& row : map->cells)
        for (auto& cell : row) cell = set(rng) ? 1 : 0;
    auto coder = std::make_unique<C_VCDMotionMapCoder>();
    Bytes buffer(60000);
    BitWriter w(buffer.data(), 60000);
    // The same sequence as for the polar map: prepare, encode once untimed, then decode the one
    // result repeatedly.
    coder->prepare(*map);
    require(coder->encode(w, *map));
    auto out = std::make_unique<VCDMotionMap>();
    std::int64_t maps = 0;
    for (auto _ : state) {
        // The limit comes from the writer, which must stay alive and unchanged through the loop.
        BitReader r(buffer.data(), w.byteLength());
        out->width = 128;
        out->height = 128;
        benchmark::DoNotOptimize(coder->decode(r, *out));
        ++maps;
    }
    state.counters["maps/s"] = benchmark::Counter(static_cast<double>(maps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MotionMapDecode)->Arg(5)->Arg(30)->Arg(90);

}  // namespace
