#pragma once
// Fixtures for the unpacker of stored metadata: a fill interface that records
// what reaches it, a target around it, and builders of stored tags.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/foundation/bit_writer.h"
#include "common/share/vcd/metadata/list_allocator.h"
#include "common/share/vcd/metadata/trajectory.h"
#include "common/share/vcd/metadata/trajectory_writer.h"
#include "common/share/vcd/stored/unpacker.h"
#include "support/vcd_packet_builder.h"

namespace unpackertest {

using vcdtest::Bytes;

// One flushed frame as the world state saw it.
struct Frame {
    std::uint32_t time = 0;
    std::uint32_t syncClock = 0;
    Time64 syncUtc = 0;
    bool begun = false;  // beginFrame came before it
    std::uint32_t alarmWord = 0;
    bool alarmSet = false;
    std::uint32_t objectPoints = 0;
};

struct SentEvent {
    std::uint32_t time;
    std::uint32_t id;
    std::uint32_t objectId;
    std::uint32_t value;
    std::int32_t box[4];
};

class RecordingFill final : public I_VCDFillWorldState, public I_FSRuleEngineOperator {
public:
    RecordingFill() : motion_(std::make_unique<VCDMotionMap>()), polar_(std::make_unique<VCDPolarMap>()) {}

    // I_FSRuleEngineOperator
    I_VCDFillWorldState* fillWorldState() override { return this; }
    void processFrame() override { ++evaluated; }

    void beginFrame() override {
        begun_ = true;
        syncWord_[0] = syncWord_[1] = 0;
        syncSeen_ = false;
        objectCount_ = 0;
        faceCount_ = 0;
        motionSeen = polarSeen = false;
    }
    void endFrame() override {
        Frame f;
        f.time = time_;
        f.syncClock = syncClock_;
        f.syncUtc = syncUtc_;
        f.begun = begun_;
        f.alarmSet = syncSeen_;
        f.alarmWord = syncWord_[0];
        f.objectPoints = objectCount_;
        frames.push_back(f);
        begun_ = false;
    }
    VCDMotionMap* motionMapBuffer() override {
        motionSeen = true;
        return motion_.get();
    }
    VCDPolarMap* crowdMapBuffer() override {
        polarSeen = true;
        ++polarMaps;
        return polar_.get();
    }
    VCDCrowdDensity* crowdRecord() override { return &crowd; }
    C_VCDObjectState* getOrCreateObject(std::uint32_t id, bool create) override {
        auto it = objects.find(id);
        if (it != objects.end()) return it->second.get();
        if (!create || objects.size() >= objectLimit) return nullptr;
        auto o = std::make_unique<C_VCDObjectState>();
        std::memset(static_cast<void*>(o.get()), 0, sizeof *o);
        o->id = id;
        createdAt[id] = time_;
        return objects.emplace(id, std::move(o)).first->second.get();
    }
    C_VCDObjectState* newObject(std::uint32_t id) override { return getOrCreateObject(id, true); }
    C_VCDObjectState* getFace(std::uint32_t id) override {
        auto it = faces.find(id);
        if (it != faces.end()) return it->second.get();
        auto f = std::make_unique<C_VCDObjectState>();
        std::memset(static_cast<void*>(f.get()), 0, sizeof *f);
        f->id = id;
        return faces.emplace(id, std::move(f)).first->second.get();
    }
    C_VCDObjectState* newFace(std::uint32_t id) override { return getFace(id); }
    std::int32_t evaluateObject(std::uint32_t) override { return 0; }
    std::uint32_t* syncWord() override {
        syncSeen_ = true;
        return syncWord_;
    }
    VCDDomeInfo* domeInfo() override { return &dome; }
    void setFrameObjectCount(std::uint32_t count) override { objectCount_ = count; }
    std::uint32_t* frameObjectCount() override { return &objectCount_; }
    void setFrameFaceCount(std::uint32_t count) override { faceCount_ = count; }
    std::uint32_t* frameFaceCount() override { return &faceCount_; }
    std::uint32_t* currentTimeBuffer() override { return &time_; }
    void setTime(std::uint32_t time, std::uint32_t syncStreamTime, Time64 syncTime) override {
        time_ = time;
        syncClock_ = syncStreamTime;
        syncUtc_ = syncTime;
    }
    void sendKivEvent(std::uint32_t time, std::uint32_t eventId, std::uint32_t objectId, std::uint32_t value,
                      const std::int32_t (&box)[4], std::uint8_t, std::uint32_t) override {
        events.push_back(SentEvent{time, eventId, objectId, value, {box[0], box[1], box[2], box[3]}});
    }
    std::uint8_t hasDetectors() const override { return 0; }

    std::vector<std::uint32_t> frameTimes() const {
        std::vector<std::uint32_t> t;
        for (const Frame& f : frames) t.push_back(f.time);
        return t;
    }

    std::vector<Frame> frames;
    std::vector<SentEvent> events;
    std::map<std::uint32_t, std::unique_ptr<C_VCDObjectState>> objects;
    std::map<std::uint32_t, std::unique_ptr<C_VCDObjectState>> faces;
    // The time the world state had when each object was made: the time its
    // creation event carries.
    std::map<std::uint32_t, std::uint32_t> createdAt;
    std::size_t objectLimit = 1000;
    VCDCrowdDensity crowd{};
    VCDDomeInfo dome{};
    bool motionSeen = false;
    bool polarSeen = false;
    int polarMaps = 0;
    int evaluated = 0;

private:
    std::unique_ptr<VCDMotionMap> motion_;
    std::unique_ptr<VCDPolarMap> polar_;
    bool begun_ = false;
    std::uint32_t syncWord_[2] = {0, 0};
    bool syncSeen_ = false;
    std::uint32_t objectCount_ = 0;
    std::uint32_t faceCount_ = 0;
    std::uint32_t time_ = 0;
    std::uint32_t syncClock_ = 0;
    Time64 syncUtc_ = 0;
};

inline C_KivTypes allTypes() {
    C_KivTypes t;
    for (auto f : {&C_KivTypes::Flags::yra, &C_KivTypes::Flags::flow, &C_KivTypes::Flags::motion,
                   &C_KivTypes::Flags::hsvHistogramm, &C_KivTypes::Flags::crowdData, &C_KivTypes::Flags::faceData,
                   &C_KivTypes::Flags::headData, &C_KivTypes::Flags::classData, &C_KivTypes::Flags::subClassData,
                   &C_KivTypes::Flags::areaData, &C_KivTypes::Flags::velocityData, &C_KivTypes::Flags::globalPosData})
        t.flags.*f = 1;
    return t;
}

inline void put32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// Alarm changes: (time, bit) entries.
inline Bytes alarmChanges(const std::vector<std::pair<std::uint32_t, std::uint8_t>>& entries) {
    Bytes b;
    for (const auto& [time, bit] : entries) {
        put32(b, time);
        b.push_back(bit);
    }
    return b;
}

inline Bytes partnerList(std::uint32_t time, std::uint32_t object, const std::vector<std::uint32_t>& partners) {
    Bytes b;
    put32(b, time);
    put32(b, object);
    for (std::uint32_t p : partners) put32(b, p);
    return b;
}

inline Bytes syncInfo(std::uint32_t clock, Time64 utc) {
    Bytes b;
    put32(b, clock);
    put32(b, static_cast<std::uint32_t>(utc >> 32));
    put32(b, static_cast<std::uint32_t>(utc));
    return b;
}

// One point of a track: absolute time and position.
struct TrackPoint {
    std::uint32_t time;
    std::int16_t x;
    std::int16_t y;
};

// A second-form track of the points (the first at its start time), boxes
// of 20 x 40 around them.
inline Bytes trajectory2(std::uint32_t objectId, const std::vector<TrackPoint>& points, bool skipFirst = false,
                         bool lastWithoutObject = false) {
    C_VCDDynamicListAllocator<C_VCDTrajectoryControlPoint> allocator;
    C_VCDTrajectory record(&allocator);
    record.objectId = objectId;
    record.timeScale = 1;
    record.startTime = points.front().time;
    record.flag7 = skipFirst ? 1 : 0;
    record.flag6 = lastWithoutObject ? 1 : 0;
    for (const TrackPoint& p : points) {
        C_VCDTrajectoryControlPoint c{};
        c.centerX = c.baseX = p.x;
        c.centerY = c.baseY = p.y;
        c.left = static_cast<std::int16_t>(p.x - 10);
        c.right = static_cast<std::int16_t>(p.x + 10);
        c.top = static_cast<std::int16_t>(p.y - 20);
        c.bottom = static_cast<std::int16_t>(p.y + 20);
        c.time = p.time - points.front().time;
        c.size = boxArea(c.left, c.top, c.right, c.bottom);
        EXPECT_TRUE(record.points.push_back(c));
    }
    std::vector<std::uint8_t> out(4000);
    BitWriter writer(out.data(), static_cast<std::uint32_t>(out.size()));
    const bool ok = writeTrajectory2(writer, record);
    record.reset();
    if (!ok) return {};
    out.resize((writer.bitPosition() + 7) / 8);
    return out;
}

// RTP packets of the stored form.
class Stream {
public:
    // Tags of one packet; marker closes the group.
    Bytes packet(const std::vector<std::pair<std::uint16_t, Bytes>>& tags, bool marker, std::uint8_t layer = 3) {
        vcdtest::RtpHeader h;
        h.marker = marker;
        h.sequence = sequence_++;
        h.timestamp = timestamp_;
        vcdtest::PacketBuilder b(h);
        for (const auto& [id, payload] : tags) b.tag(id, payload, layer);
        return b.bytes();
    }
    void setSequence(std::uint16_t s) { sequence_ = s; }

private:
    std::uint16_t sequence_ = 1;
    std::uint32_t timestamp_ = 1000;
};

inline void feed(C_VCDUnzipperIfc& unpacker, const Bytes& packet) {
    BitReader reader(packet.data(), static_cast<std::uint32_t>(packet.size()));
    unpacker.processPacket(reader);
}

struct UnpackerDeleter {
    void operator()(C_VCDUnzipperWS* u) const { destroyVCDUnzipperWS(u); }
};
using UnpackerPtr = std::unique_ptr<C_VCDUnzipperWS, UnpackerDeleter>;

}  // namespace unpackertest
