// Unpacking a recorded hour of stored metadata (synthesised here): 25 frames
// a second, 20 tracks of one second each per group, alarm changes every
// few seconds and a property history per track, half of them packed.
// Reports recorded seconds per wall second and items per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_setup.h"
#include "common/foundation/bit_writer.h"
#include "common/share/unzip/packed_buffer.h"
#include "common/share/vcd/metadata/trajectory_writer.h"
#include "common/share/vcd/stored/unpacker.h"
#include "../tests/common/share/vcd/stored/unpacker_fill_stub.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the most significant byte first: 3600 (0x0E10) becomes 00 00 0E 10. The shift count is
// signed so that the loop can end below zero.
void put32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

constexpr std::uint32_t kTick = 3600;  // one frame at 25 per second

// Encodes one second of one object as 25 points whose times are the frame indexes 0 to 24, with
// the tick length in timeScale. The seed shifts the path, and the remainders keep the centre
// within 100 to 599 across and 100 to 399 down. Seed 20 at i = 5 gives the centre (255, 330) and
// the box 245 to 265 by 300 to 360.
Bytes track(std::uint32_t id, std::uint32_t start, std::uint32_t seed) {
    C_VCDDynamicListAllocator<C_VCDTrajectoryControlPoint> allocator;
    C_VCDTrajectory record(&allocator);
    record.objectId = id;
    record.timeScale = kTick;
    record.startTime = start;
    for (std::uint32_t i = 0; i < 25; ++i) {
        C_VCDTrajectoryControlPoint c{};
        c.centerX = c.baseX = static_cast<std::int16_t>(100 + (seed * 7 + i * 3) % 500);
        c.centerY = c.baseY = static_cast<std::int16_t>(100 + (seed * 11 + i * 2) % 300);
        c.left = static_cast<std::int16_t>(c.centerX - 10);
        c.right = static_cast<std::int16_t>(c.centerX + 10);
        c.top = static_cast<std::int16_t>(c.centerY - 30);
        c.bottom = static_cast<std::int16_t>(c.centerY + 30);
        c.time = i;
        c.size = boxArea(c.left, c.top, c.right, c.bottom);
        require(record.points.push_back(c));
    }
    Bytes out(4000);
    BitWriter w(out.data(), 4000);
    require(writeTrajectory2(w, record));
    record.reset();
    // Rounds a partly filled last byte up: 4001 bits take 501 bytes.
    out.resize((w.bitPosition() + 7) / 8);
    return out;
}

// The packets of one recorded hour.
const std::vector<Bytes>& hour() {
    static const std::vector<Bytes> packets = [] {
        std::vector<Bytes> out;
        std::uint16_t sequence = 0;
        Bytes body;
        // Puts a 12-byte RTP header before the collected tags and empties the body for the next
        // packet. The 16-bit sequence number goes up by one per packet and wraps to 0 after 65535.
        auto flush = [&](bool marker) {
            Bytes p = {0x80, static_cast<std::uint8_t>((marker ? 0x80 : 0) | 98),
                       static_cast<std::uint8_t>(sequence >> 8), static_cast<std::uint8_t>(sequence), 0, 0, 0, 0,
                       1, 2, 3, 4};
            ++sequence;
            p.insert(p.end(), body.begin(), body.end());
            out.push_back(std::move(p));
            body.clear();
        };
        auto tag = [&](std::uint16_t id, const Bytes& payload) {
            // Closes the packet first if the tag and its 4-byte header would take the body past
            // 1400 bytes, so a tag is never split across packets. The marker stays off because the
            // second is not finished.
            if (body.size() + payload.size() + 4 > 1400) flush(false);
            // The id fills the upper 16 bits and the payload length, without this header, the
            // lower 12, so a payload must stay below 4096 bytes. Id 19 with 100 bytes gives
            // 0x00133064.
            put32(body, (std::uint32_t{id} << 16) | (3u << 12) | static_cast<std::uint32_t>(payload.size()));
            body.insert(body.end(), payload.begin(), payload.end());
        };
        for (std::uint32_t second = 0; second < 3600; ++second) {
            // Each second spans 90000 units, which is 25 frames of kTick. The last start is
            // 324,000,000, well within 32 bits.
            const std::uint32_t start = 90000 + second * 90000;
            Bytes sync;
            put32(sync, start);
            put32(sync, 0x1F);
            put32(sync, 0x10000000 + second * 90000);
            tag(VCD_SyncInfoTag, sync);
            for (std::uint32_t t = 0; t < 20; ++t) {
                // The 20 ids are replaced every 30 seconds: second 65 with t = 3 gives 1 + 2 * 20
                // + 3 = 44.
                const std::uint32_t id = 1 + (second / 30) * 20 + t;
                tag(VCD_Trajectory2Tag, track(id, start, second * 20 + t));
                Bytes history;
                put32(history, id);
                put32(history, start);
                for (std::uint32_t r = 0; r < 5; ++r) {
                    const Bytes record = {6, 2, static_cast<std::uint8_t>(100 + r), 2, 200, 22, 2, 0,
                                          static_cast<std::uint8_t>(r), 40};
                    history.insert(history.end(), record.begin(), record.end());
                }
                if (t % 2 == 0) {
                    tag(VCD_PropertyHistoryTag, history);
                } else {
                    Bytes packed(1024);
                    // Goes in as the capacity of packed and comes back as the packed length, to
                    // which the buffer is then cut.
                    std::uint32_t length = 1024;
                    require(zipBuffer(packed.data(), &length, history.data(), static_cast<std::uint32_t>(history.size())));
                    packed.resize(length);
                    tag(19, packed);
                }
            }
            if (second % 5 == 0) {
                Bytes alarm;
                put32(alarm, start + 45000);
                // Only every fifth second gets here, so the values run 0, 2, 1 and repeat.
                alarm.push_back(static_cast<std::uint8_t>(second % 3));
                tag(VCD_AlarmChangesTag, alarm);
            }
            // Ends the second with the marker set, so no packet mixes tags of two seconds.
            flush(true);
        }
        return out;
    }();
    return packets;
}

void BM_UnpackRecordedHour(benchmark::State& state) {
    // Fetched before the loop, so building the packets is not timed.
    const std::vector<Bytes>& packets = hour();
    C_KivTypes types;
    types.flags.yra = types.flags.classData = types.flags.velocityData = 1;
    C_VCDUnzipperWS* unpacker = createVCDUnzipperWS(&types);
    UnpackerFillStub fill(true);
    unpacker->setTarget(&fill);
    std::uint64_t bytes = 0;
    for (const Bytes& p : packets) bytes += p.size();
    for (auto _ : state) {
        for (const Bytes& p : packets) {
            BitReader reader(p.data(), static_cast<std::uint32_t>(p.size()));
            unpacker->processPacket(reader);
            unpacker->run();
        }
        unpacker->finish();
        // The next iteration replays the same packets, with sequence numbers and times starting
        // over, so the unpacker is finished and then reset first.
        unpacker->reset();
    }
    // Each iteration stands for 3600 recorded seconds, whatever the number of packets.
    state.counters["recorded_s_per_s"] =
        benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["packets_per_s"] = benchmark::Counter(
        static_cast<double>(packets.size()) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
    state.counters["dropped"] = unpacker->drops().total();
    destroyVCDUnzipperWS(unpacker);
}
BENCHMARK(BM_UnpackRecordedHour)->Unit(benchmark::kMillisecond);

}  // namespace
