// Packets and bytes per second through RTP framing, reassembly and the tag
// walk, over packets built here: 1424-byte packets holding 1, 10 or 60 tags,
// a stream whose tags are cut into fragments over several packets, and the
// hand-built packets committed as fuzz seeds.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench_setup.h"
#include "common/foundation/big_endian.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds RTP packets in memory, or loads them from the fuzz corpus, and times the layer decoder
// over them. put32() writes big-endian words, from which rtpHeader() and putTag() assemble
// packets. run() replays a packet set through one decoder: decode a packet, walk its tags, then
// finish it before the next. The packet sets are function statics, so they are built once, outside
// the timed loop, even when a benchmark function is entered several times. The last benchmark
// skips run() and reads the frame information of a single packet repeatedly.
void put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The header word holds the continuation flag in bit 31, the more flag in bit 30, the id from bit
// 16 and the payload length in the low 16 bits. Id 6 with 1408 bytes and more to come is
// 0x40060580. The id must stay below 0x4000 and the length below 0x10000, or they spill into the
// neighbouring fields.
void putTag(Bytes& out, std::uint16_t id, std::uint32_t length, bool continuation, bool more) {
    put32(out, (continuation ? 0x80000000u : 0u) | (more ? 0x40000000u : 0u) | (std::uint32_t{id} << 16) | length);
    for (std::uint32_t i = 0; i < length; ++i) out.push_back(static_cast<std::uint8_t>(i * 13 + id));
}

// Twelve bytes: version 2 with no extension, payload type 98 with the marker clear, the sequence
// number, a timestamp of 3600 ticks per packet, and a constant SSRC so that all packets belong to
// one stream.
Bytes rtpHeader(std::uint16_t sequence) {
    Bytes out = {0x80, 98, static_cast<std::uint8_t>(sequence >> 8), static_cast<std::uint8_t>(sequence)};
    put32(out, sequence * 3600u);
    put32(out, 0x11223344);
    return out;
}

constexpr std::uint32_t kPacketSize = 1424;
constexpr int kPackets = 256;

// Packets of kPacketSize bytes, each holding `tags` equal tags.
std::vector<Bytes> packetsWithTags(int tags) {
    std::vector<Bytes> packets;
    // Shares the room after the RTP header equally and takes off each tag's 4-byte header: 1 tag
    // gets 1408 bytes, 10 get 137 and 60 get 19. Division rounds down, so 60 tags fill 1392 bytes.
    // More than 353 tags would make the unsigned subtraction wrap.
    const std::uint32_t payload = (kPacketSize - 12) / tags - 4;
    for (int p = 0; p < kPackets; ++p) {
        Bytes packet = rtpHeader(static_cast<std::uint16_t>(p));
        for (int t = 0; t < tags; ++t) putTag(packet, static_cast<std::uint16_t>(t % 80), payload, false, false);
        packets.push_back(packet);
    }
    return packets;
}

// 3000-byte tags cut into fragments of at most one packet each.
std::vector<Bytes> fragmentedPackets() {
    std::vector<Bytes> packets;
    const std::uint32_t room = kPacketSize - 12 - 4;
    std::uint16_t sequence = 0;
    // Each 3000-byte tag takes three packets, of 1408, 1408 and 184 bytes, so 85 tags make 255
    // packets.
    for (int tag = 0; tag < kPackets / 3; ++tag) {
        std::uint32_t left = 3000;
        bool first = true;
        while (left > 0) {
            const std::uint32_t n = left < room ? left : room;
            // The sequence number runs on across tags, so the set has no gaps that would look like
            // lost packets.
            Bytes packet = rtpHeader(sequence++);
            // The first fragment carries only the more flag, the middle one both flags and the
            // last only the continuation flag.
            putTag(packet, 6, n, !first, left > n);
            packets.push_back(packet);
            left -= n;
            first = false;
        }
    }
    return packets;
}

void run(benchmark::State& state, const std::vector<Bytes>& packets) {
    // Large enough for a joined 3000-byte tag, and declared before the decoder that writes into
    // it.
    std::vector<std::uint8_t> buffer(4000);
    BitWriter writer;
    writer.init(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    C_VCDLayerDecoder_RTP decoder(writer);
    std::uint64_t bytes = 0;
    std::uint64_t tags = 0;
    for (const Bytes& p : packets) bytes += p.size();
    for (auto _ : state) {
        for (const Bytes& p : packets) {
            decoder.decodePacket(p.data(), static_cast<std::uint32_t>(p.size()));
            // The tags are walked before finishPacket() closes the packet, the same order for
            // every set.
            while (decoder.hasTag()) {
                benchmark::DoNotOptimize(decoder.getTagData());
                ++tags;
                decoder.nextTag();
            }
            decoder.finishPacket();
        }
    }
    benchmark::DoNotOptimize(tags);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(packets.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["tags/packet"] =
        benchmark::Counter(static_cast<double>(tags) / static_cast<double>(state.iterations() * packets.size()));
}

void BM_TagWalk(benchmark::State& state) {
    static const std::vector<Bytes> one = packetsWithTags(1);
    static const std::vector<Bytes> ten = packetsWithTags(10);
    static const std::vector<Bytes> sixty = packetsWithTags(60);
    // An argument other than 1 or 10 selects the 60-tag set.
    run(state, state.range(0) == 1 ? one : state.range(0) == 10 ? ten : sixty);
}
BENCHMARK(BM_TagWalk)->Arg(1)->Arg(10)->Arg(60);

void BM_FragmentedTags(benchmark::State& state) {
    static const std::vector<Bytes> packets = fragmentedPackets();
    run(state, packets);
}
BENCHMARK(BM_FragmentedTags);

// The hand-built RTP packets of the committed fuzz seeds (one byte of buffer
// size, then packets with a u16 length prefix; bit 15 marks a bare payload,
// which is left out here).
std::vector<Bytes> corpusPackets() {
    std::vector<Bytes> packets;
    const std::filesystem::path folder = std::filesystem::path(GUNWALE_SOURCE_DIR) / "fuzz/corpus/layer_decoder";
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception; the caller then reports that no packets were found.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t at = 1;
        while (at + 2 <= file.size()) {
            const std::uint32_t prefix = bigEndian::load16(file.data() + at);
            // The low 15 bits are the length: 0x000C is a 12-byte packet to keep, while 0x800C is
            // skipped over by its 12 bytes. A length that runs past the end of the file ends that
            // file.
            const std::size_t length = prefix & 0x7FFF;
            at += 2;
            if (at + length > file.size()) break;
            if ((prefix & 0x8000) == 0) packets.emplace_back(file.begin() + at, file.begin() + at + length);
            at += length;
        }
    }
    return packets;
}

void BM_CommittedPackets(benchmark::State& state) {
    static const std::vector<Bytes> packets = corpusPackets();
    if (packets.empty()) {
        state.SkipWithError("no committed packets found");
        return;
    }
    run(state, packets);
}
BENCHMARK(BM_CommittedPackets);

void BM_FrameInfoRead(benchmark::State& state) {
    std::vector<std::uint8_t> buffer(4000);
    BitWriter writer;
    writer.init(buffer.data(), 4000);
    C_VCDLayerDecoder_RTP decoder(writer);
    Bytes packet = rtpHeader(1);
    // A whole tag with id 1 and 6 bytes of payload, which hold the big-endian 16-bit values 0, 176
    // and 144.
    put32(packet, (1u << 16) | 6);
    for (std::uint8_t b : {0, 0, 0, 176, 0, 144}) packet.push_back(b);
    // Decoded once before timing, so the loop measures decodeFrameInfo() alone.
    decoder.decodePacket(packet.data(), static_cast<std::uint32_t>(packet.size()));
    std::uint16_t skip, width, height;
    for (auto _ : state) {
        benchmark::DoNotOptimize(decoder.decodeFrameInfo(skip, width, height));
        benchmark::DoNotOptimize(width);
    }
}
BENCHMARK(BM_FrameInfoRead);

}  // namespace
