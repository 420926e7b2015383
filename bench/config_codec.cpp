// Tags and bytes per second through the configuration codec over one
// 2028-byte configuration of small tags: the bare walk, the walk with every
// tag read by its typed reader, and the same tags written by the typed
// writers.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_encoder.h"
#include "common/share/vcd/config/config_tag_codecs.h"

namespace {

constexpr std::uint32_t kConfigurationSize = 2028;

struct Records {
    KIVConfigTriple triple{100, 200, 300};
    KIVConfigTag9 tag9{0xC0, 0x14, 0, 1, 2, true};
    KIVConfigTag13 tag13{1, 0};
    KIVConfigTag24 tag24{0x0C, 0x11};
    TrackingParameters tag27{2, true, 25, false, 100};
    OptionFlags tag31 = OptionFlags::defaults();
    CalibrationElement element{5, {1, 2}, {3, 4}, {5, 6}, 0x40000000};
    // These are addresses inside this very object. A copied Records still points at the element of
    // its source, so the source has to outlive the copy; BM_ConfigEncode copies from the static
    // fixture, which does.
    CalibrationElement* elementList[2] = {&element, &element};
    CalibrationElements tag32{0x12, 0x02, 2, elementList};
    KIVConfigTag43 tag43{8, 4, {1, 2, 3, 4}};
    KIVConfig_FrameResolutionTag tag75{352, 288};
    KIVConfigTag79 tag79{true, 2, 0x1234, 7};
    KIVConfigTag90 tag90{0xC3, 1};
    Script script{};

    Records() {
        tag31.setFlag(4, true);
        script.language = 1;
        // The whole text is filled because writeConfiguration picks the length later; whatever
        // length it picks, the bytes are defined.
        std::memset(script.text, 'x', sizeof script.text);
    }
};

// One round of small tags.
bool writeRound(C_KIVConfigEncoder& e, const Records& r) {
    // Fourteen writes, chained so that the first refusal ends the round and returns false. Fixture
    // relies on that result to notice that the buffer is full.
    return e.writeTag3(r.triple) && e.writeTag9(r.tag9) && e.writeTag13(r.tag13) && e.writeTag24(r.tag24) &&
           e.writeTag27(r.tag27) && e.writeTag31(r.tag31) && e.writeTag32(r.tag32) && e.writeTag35(1) &&
           e.writeTag43(r.tag43) && e.writeFrameResolution(r.tag75) && e.writeTag79(r.tag79) && e.writeTag90(r.tag90) &&
           e.writeTag0110(r.tag90) && e.writeTag63(5);
}

// Rounds of small tags, then a script that fills the configuration to
// exactly 2028 bytes with its end tag.
bool writeConfiguration(C_KIVConfigEncoder& e, Records& r, int rounds) {
    if (!e.begin(0x000E0F02)) return false;
    for (int i = 0; i < rounds; ++i) {
        if (!writeRound(e, r)) return false;
    }
    const std::uint32_t used = e.getWriter().bytePosition();
    // Twelve bytes are needed besides the script's text. Checking this first keeps the unsigned
    // subtraction below from wrapping round when the rounds have used up nearly everything.
    if (used + 4 + 4 + 4 > kConfigurationSize) return false;
    // With 1500 bytes used the text gets 2028 - 1500 - 12 = 516 bytes. The length is stored in the
    // caller's record, which is why r is not const.
    r.script.length = static_cast<std::uint16_t>(kConfigurationSize - used - 4 - 4 - 4);
    // The final comparison confirms the arithmetic: a configuration that ends short of 2028 bytes,
    // or beyond them, counts as a failure.
    return e.encodeScript(r.script) && e.finish() && e.getWriter().byteLength() == kConfigurationSize;
}

// The configuration that the benchmarks share, with the records and the number of rounds that
// produced it, so that the encoder can repeat it byte for byte.
struct Fixture {
    Records records;
    int rounds = 0;
    int tags = 0;
    // The parentheses select the constructor that takes a size; in braces the number would be
    // taken as an element.
    std::vector<std::uint8_t> blob = std::vector<std::uint8_t>(kConfigurationSize);

    Fixture() {
        // As many rounds as leave room for a script of at most 2000 bytes.
        std::vector<std::uint8_t> scratch(kConfigurationSize);
        // Tries one round more each time, from the start of the scratch buffer, until a
        // configuration no longer fits. rounds is then the last number that worked.
        while (true) {
            C_KIVConfigEncoder e(BitWriter(scratch.data(), kConfigurationSize));
            if (!writeConfiguration(e, records, rounds + 1)) break;
            ++rounds;
        }
        C_KIVConfigEncoder e(BitWriter(blob.data(), kConfigurationSize));
        // Written again with the number that worked, since the failed try left scratch incomplete.
        // This also sets the script length anew for that number, and only then can it be held
        // against the limit.
        if (!writeConfiguration(e, records, rounds) || records.script.length > Script::maxText) std::abort();
        C_KIVConfigDecoder d;
        // Counted by the decoder's own walk, so the script tag is included. BM_ConfigDecode
        // measures its reads against this number.
        for (d.open(BitReader(blob.data(), kConfigurationSize)); d.hasTag(); d.nextTag()) ++tags;
    }
};

// Built at the first call and then shared. Benchmarks call it ahead of their timed loop, so the
// search for the number of rounds is not measured.
const Fixture& fixture() {
    static const Fixture f;
    return f;
}

// Both counters are totals that the library divides by the elapsed time. A thousand iterations
// make 2.028 MB, with a megabyte taken as 10^6 bytes.
void report(benchmark::State& state, int tags) {
    state.counters["tags"] = benchmark::Counter(static_cast<double>(tags) * static_cast<double>(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["MB"] = benchmark::Counter(
        static_cast<double>(kConfigurationSize) * static_cast<double>(state.iterations()) / 1e6,
        benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(kConfigurationSize) * state.iterations());
}

void BM_ConfigWalk(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        C_KIVConfigDecoder d;
        int n = 0;
        for (d.open(BitReader(f.blob.data(), kConfigurationSize)); d.hasTag(); d.nextTag()) ++n;
        benchmark::DoNotOptimize(n);
    }
    report(state, f.tags);
}
BENCHMARK(BM_ConfigWalk);

void BM_ConfigDecode(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        C_KIVConfigDecoder d;
        int read = 0;
        for (d.open(BitReader(f.blob.data(), kConfigurationSize)); d.hasTag(); d.nextTag()) {
            // The check runs the typed reader on the tag where the decoder stands; a result other
            // than Read leaves the count short of f.tags.
            read += checkKIVConfigTag(d) == KIVConfigTagCheck::Read ? 1 : 0;
        }
        if (read != f.tags) state.SkipWithError("a tag was not read");
        benchmark::DoNotOptimize(read);
    }
    report(state, f.tags);
}
BENCHMARK(BM_ConfigDecode);

void BM_ConfigEncode(benchmark::State& state) {
    // A copy, because writeConfiguration stores the script length in the records and the shared
    // fixture is const.
    Fixture f = fixture();
    std::vector<std::uint8_t> out(kConfigurationSize);
    for (auto _ : state) {
        C_KIVConfigEncoder e(BitWriter(out.data(), kConfigurationSize));
        if (!writeConfiguration(e, f.records, f.rounds)) state.SkipWithError("the configuration did not fit");
        benchmark::DoNotOptimize(out.data());
    }
    // Compares the output of the last iteration with the fixture's bytes, outside the timed loop.
    if (out != f.blob) state.SkipWithError("the encoder wrote other bytes");
    report(state, f.tags);
}
BENCHMARK(BM_ConfigEncode);

}  // namespace
