// The committed sample in the stored form against the live sample: both
// through a world state, the stored one through the unpacker, give the same
// people with the same lifetimes and track points.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/capture/capture_file.h"
#include "common/foundation/trace_log_testing.h"
#include "common/share/vcd/stored/unpacker.h"
#include "unpacker_testing.h"
#include "common/share/vcd/scene/world_state_fakes.h"

namespace {

const std::string kLive = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap";
const std::string kRecorded = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene-recorded.pcap";
// The stored tracks are thinned: a restored point may be a pixel off.
constexpr int kTolerance = 1;
constexpr std::uint8_t kObjectLayer = 3;

struct Seen {
    int x, y, x2, y2, left, top, right, bottom;
};
// Object id -> point time -> the point and box as the world state held them.
using Tracks = std::map<std::uint32_t, std::map<std::uint32_t, Seen>>;

// Records every object's newest point; called after each finished frame.
void snapshot(const C_VCDWorldState& ws, Tracks& tracks) {
    for (const C_VCDObjectState* o = ws.firstObject(); o != nullptr; o = ws.nextObject(o)) {
        if (!o->hasPoints()) continue;
        const C_VCDTrajectoryPoint& p = o->lastPoint();
        tracks[o->id][p.time] = Seen{p.x, p.y, p.x2, p.y2, o->left, o->top, o->right, o->bottom};
    }
}

std::vector<capture::RtpPacket> read(const std::string& path) {
    std::vector<capture::RtpPacket> packets;
    std::string error;
    EXPECT_TRUE(capture::readAllRtpPackets(path, {}, packets, error)) << error;
    return packets;
}

Tracks live() {
    Tracks tracks;
    World world;
    EXPECT_TRUE(world.ready());
    for (const auto& p : read(kLive)) {
        world.ws->processRTPPacket(p.bytes.data(), static_cast<std::uint32_t>(p.bytes.size()));
        if ((p.bytes[1] & 0x80) != 0) snapshot(*world.ws, tracks);
    }
    return tracks;
}

class WorldTarget final : public I_FSRuleEngineOperator {
public:
    explicit WorldTarget(C_VCDWorldState& ws) : ws_(ws) {}
    I_VCDFillWorldState* fillWorldState() override { return &ws_; }
    void processFrame() override { snapshot(ws_, tracks); }
    Tracks tracks;

private:
    C_VCDWorldState& ws_;
};

TEST(RecordedSample, UnpacksIntoThePeopleAndTracksOfTheLiveSample) {
    traceLogTest::reset();
    const Tracks expected = live();
    ASSERT_EQ(expected.size(), 4u);

    World world;
    ASSERT_TRUE(world.ready());
    WorldTarget target(*world.ws);
    C_KivTypes types = unpackertest::allTypes();
    unpackertest::UnpackerPtr unpacker(createVCDUnzipperWS(&types));
    ASSERT_NE(unpacker, nullptr);
    unpacker->setTarget(&target);
    std::map<std::uint8_t, int> layers;
    for (const auto& p : read(kRecorded)) {
        // A stream per layer: the low bits of the SSRC.
        const std::uint8_t layer = p.bytes[11] & 0x0F;
        ++layers[layer];
        if (layer != kObjectLayer) continue;
        BitReader reader(p.bytes.data(), static_cast<std::uint32_t>(p.bytes.size()));
        unpacker->processPacket(reader);
        EXPECT_EQ(unpacker->frameWidth(), 704);
        EXPECT_EQ(unpacker->frameHeight(), 576);
        unpacker->run();
    }
    unpacker->finish();
    EXPECT_EQ(unpacker->drops().total(), 0u);
    for (std::uint8_t layer : {3, 10, 12, 14, 15}) EXPECT_GT(layers[layer], 0) << int{layer};

    const Tracks& got = target.tracks;
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& [id, points] : expected) {
        SCOPED_TRACE(id);
        ASSERT_EQ(got.count(id), 1u);
        const auto& stored = got.at(id);
        // The same lifetime and a point in every frame of it.
        ASSERT_EQ(stored.size(), points.size());
        EXPECT_EQ(stored.begin()->first, points.begin()->first);
        EXPECT_EQ(stored.rbegin()->first, points.rbegin()->first);
        for (const auto& [time, want] : points) {
            auto it = stored.find(time);
            ASSERT_NE(it, stored.end()) << "frame at " << time;
            const Seen& s = it->second;
            const int a[8] = {want.x, want.y, want.x2, want.y2, want.left, want.top, want.right, want.bottom};
            const int b[8] = {s.x, s.y, s.x2, s.y2, s.left, s.top, s.right, s.bottom};
            for (int k = 0; k < 8; ++k) EXPECT_LE(std::abs(a[k] - b[k]), kTolerance) << "frame at " << time << " field " << k;
        }
    }
}

}  // namespace
