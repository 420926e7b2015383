// One metadata frame of 32 moving objects into the overlay: the object
// packets into a table, then the trajectory histories updated from it.
#include "common/overlay/objects/object_table.h"
#include "common/overlay/trajectories/trajectory_history.h"
#include "common/share/vcd/metadata/object_encoder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kObjects = 32;
constexpr ObjectColours kColours{0xFF00FF00, 0xFFFF0000, 0xFF0000FF};

// Encodes one object as a closed rectangle 12 wide and 30 high with a corner at (x, y). The &&
// chain skips the remaining steps after the first failure, and the result is then an empty vector.
std::vector<std::uint8_t> objectPacket(std::uint32_t id, std::int32_t x, std::int32_t y) {
    VCDObjectProperties shape;
    initVCDObjectProperties(shape);
    bool ok = shape.begin(x, y) && shape.addPoint(x + 12, y) && shape.addPoint(x + 12, y + 30) &&
              shape.addPoint(x, y + 30) && shape.close();
    std::vector<std::uint8_t> buffer(1024, 0);
    C_VCDObjectEncoder enc(BitWriter(buffer.data(), 1024));
    ok = ok && enc.beginObject(id, 0, 0) && enc.putCurrentShape(shape);
    const std::uint8_t classTag[] = {90, 16};
    ok = ok && enc.putSubTag(VCD_ObjectClassTag, classTag, 2);
    if (!ok) {
        return {};
    }
    // The caller passes the vector's size as the packet length, so the zero bytes behind the
    // encoded data are cut off.
    buffer.resize(enc.getWriter().byteLength());
    return buffer;
}

// Ids start at 1, and the objects stand in rows of eight. With frame 2, i = 10 gives column 2, row
// 1: x = 2 * 80 + 6 = 166, y = 120 + 2 = 122.
std::vector<std::vector<std::uint8_t>> framePackets(int frame) {
    std::vector<std::vector<std::uint8_t>> packets;
    for (std::uint32_t i = 0; i < kObjects; ++i) {
        packets.push_back(objectPacket(i + 1, static_cast<std::int32_t>((i % 8) * 80 + frame * 3),
                                       static_cast<std::int32_t>((i / 8) * 120 + frame)));
    }
    return packets;
}

void BM_FeedFrameOf32Objects(benchmark::State& state) {
    std::vector<std::vector<std::vector<std::uint8_t>>> frames;
    for (int f = 0; f < 16; ++f) {
        frames.push_back(framePackets(f));
    }
    // The tables take turns, so the previous frame's table stays filled while the next one is
    // built.
    ObjectTable tables[2];
    ObjectPaths paths;
    TrajectoryHistories histories;
    Time64 time = 0;
    std::size_t frame = 0;
    for (auto _ : state) {
        ObjectTable& table = tables[frame % 2];
        table.clear();
        // The 16 prepared frames repeat: positions jump back after the last one while time keeps
        // rising.
        for (const auto& packet : frames[frame % frames.size()]) {
            processObjects(table, paths, packet.data(), static_cast<std::uint32_t>(packet.size()), 0, 0, kColours,
                           time);
        }
        histories.update(table, time);
        if (table.total() != kObjects) {
            state.SkipWithError("an object packet did not decode");
            break;
        }
        time += 3600;
        ++frame;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kObjects);
}
BENCHMARK(BM_FeedFrameOf32Objects);

}  // namespace
