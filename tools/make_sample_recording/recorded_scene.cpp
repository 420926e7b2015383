/*
 * Turns per-frame observations into groups of up to kGroupFrames frames and writes each group as
 * captured UDP packets. frame() only collects: it adds points, changed properties, alarm changes
 * and motion maps to the open group, and closes the group when a later frame no longer fits.
 * writeGroup() then sends the collected data layer by layer through writer_, whose packets gather
 * in sink_ and go to capture_ at the end. The last group has no following frame to close it, so
 * finish() must be called after the last one. What was last seen of persons and alarms outlives a
 * group, so a new group does not repeat unchanged values.
 */
#include "recorded_scene.h"

#include <cstring>

#include "common/share/vcd/config/config_encoder.h"
#include "common/share/vcd/config/config_tag_ids.h"
#include "mob_scene.h"

namespace mobscene {

namespace {

// RTP ticks (90 kHz) between two frames; 25 frames a second give 3600. writeGroup() hands it to
// every track as its time scale.
constexpr std::uint32_t kTicksPerFrame = 90000 / kFramesPerSecond;
// A configuration version of the object analytics.
constexpr std::uint32_t kConfigVersion = 0x000A0F08;

// Widens each byte to one 16-bit unit, without a terminator. The cast to an unsigned byte keeps
// values above 127 from being sign-extended where char is signed: 0xE9 stays 0x00E9 instead of
// becoming 0xFFE9.
std::vector<std::uint16_t> units(const char* text) {
    std::vector<std::uint16_t> out;
    for (const char* c = text; *c != '\0'; ++c) out.push_back(static_cast<std::uint8_t>(*c));
    return out;
}

const char* alarmName(std::uint8_t bit) {
    return bit == 0 ? "man overboard" : bit == 1 ? "rail crossing" : "alarm";
}

}  // namespace

bool RecordedScene::frame(int index, std::uint32_t rtpTime, Time64 utc, const std::vector<RecordedPerson>& people,
                          std::uint32_t alarmFlags, const VCDMotionMap* motion) {
    // The check comes before the frame is stored, so the frame that does not fit opens the next
    // group: with groupFirst_ 0, frame 25 writes frames 0 to 24 and then starts its own group. If
    // that write fails, the new frame is not recorded.
    if (groupFirst_ >= 0 && index - groupFirst_ >= kGroupFrames && !writeGroup()) return false;
    if (groupFirst_ < 0) {
        groupFirst_ = index;
        groupTime_ = rtpTime;
        groupUtc_ = utc;
    }
    lastIndex_ = index;
    for (const RecordedPerson& p : people) {
        points_[p.id].push_back(p.point);
        // This creates an entry even when nothing changed, which is why writeGroup() tests for an
        // empty history.
        std::vector<storedrec::Property>& history = properties_[p.id];
        auto known = last_.find(p.id);
        const bool first = known == last_.end();
        const Last now{p.certainty, p.speed, {p.size[0], p.size[1], p.size[2]}};
        // A person's first appearance records all three properties; later only the differing ones
        // are added. If the speed goes from 64 to 300 and the rest stays, only a velocity entry
        // follows, high byte first: 1, 44.
        if (first || known->second.certainty != now.certainty)
            history.push_back({rtpTime, kStoredClassProperty, {p.certainty, 1}});
        if (first || known->second.speed != now.speed)
            history.push_back({rtpTime, kStoredVelocityProperty,
                               {static_cast<std::uint8_t>(p.speed >> 8), static_cast<std::uint8_t>(p.speed)}});
        if (first || std::memcmp(known->second.size, now.size, sizeof now.size) != 0) {
            storedrec::Bytes size;
            for (std::uint16_t v : p.size) {
                size.push_back(static_cast<std::uint8_t>(v >> 8));
                size.push_back(static_cast<std::uint8_t>(v));
            }
            history.push_back({rtpTime, kStoredViewedAreaProperty, size});
        }
        last_[p.id] = now;
    }
    // The exclusive or leaves just the bits that changed. From 01 to 11 it gives 10: one alarm
    // word holding the full new state 11, and one event and one text for bit 1, raised.
    const std::uint32_t toggled = alarmFlags ^ previousAlarms_;
    if (toggled != 0) alarmWords_.push_back({rtpTime, alarmFlags});
    for (std::uint8_t bit = 0; bit < 32; ++bit) {
        if (((toggled >> bit) & 1) == 0) continue;
        const bool raised = ((alarmFlags >> bit) & 1) != 0;
        storedrec::AlarmEvent event;
        event.time = rtpTime;
        // Alarm ids start at 1, so bit 0 becomes id 1 and bit 31 id 32.
        event.alarmId = static_cast<std::uint16_t>(bit + 1);
        event.isState = true;
        event.stateValue = raised;
        event.name = units(alarmName(bit));
        alarmEvents_.push_back(event);
        std::string text = std::string(alarmName(bit)) + (raised ? " alarm raised" : " alarm cleared");
        texts_.emplace_back(rtpTime, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    previousAlarms_ = alarmFlags;
    // The group is written on a later call, so it needs its own copy of the caller's map. The copy
    // is bytewise and would not duplicate anything the map pointed to.
    if (motion != nullptr) {
        auto copy = std::make_unique<VCDMotionMap>();
        std::memcpy(static_cast<void*>(copy.get()), motion, sizeof *motion);
        maps_.emplace_back(rtpTime, std::move(copy));
    }
    return true;
}

// Succeeds without writing when no group is open; otherwise the last group may be shorter than
// kGroupFrames.
bool RecordedScene::finish() { return groupFirst_ < 0 || writeGroup(); }

// Writes the open group and resets the collected state. A failure returns at once through fail(),
// with the collected data and queued packets still in place.
bool RecordedScene::writeGroup() {
    using namespace storedrec;
    if (!configured_) {
        std::uint8_t blob[64];
        C_KIVConfigEncoder config{BitWriter(blob, sizeof blob)};
        const std::uint8_t resolution[4] = {static_cast<std::uint8_t>(kWidth >> 8), static_cast<std::uint8_t>(kWidth),
                                            static_cast<std::uint8_t>(kHeight >> 8), static_cast<std::uint8_t>(kHeight)};
        if (!config.begin(kConfigVersion) || !config.putTagCopy(KIVConfigTagId::FrameResolution, resolution, 4) ||
            !config.finish()) {
            return fail("configuration");
        }
        // Only the encoded bytes are passed on, not the whole 64-byte buffer.
        const std::uint32_t length = config.getWriter().byteLength();
        if (!writer_.beginGroup(kConfigLayer, groupTime_) || !writer_.putConfiguration(Bytes(blob, blob + length)) ||
            !writer_.endGroup(kConfigLayer)) {
            return fail("configuration layer");
        }
        configured_ = true;
    }

    if (!writer_.beginGroup(kObjectLayer, groupTime_) || !writer_.putFrameInfo(kObjectLayer, kWidth, kHeight) ||
        !writer_.putSyncInfo(kObjectLayer, groupTime_, groupUtc_)) {
        return fail("object group");
    }
    for (auto& [id, points] : points_) {
        Track track;
        track.objectId = id;
        track.timeScale = kTicksPerFrame;
        track.tolerance = kTolerance;
        track.points = points;
        if (!writer_.putTrack(track)) return fail("track");
        if (!properties_[id].empty() && !writer_.putPropertyHistory(id, properties_[id])) {
            return fail("property history");
        }
    }
    if (!alarmWords_.empty() && !writer_.putAlarmWords(alarmWords_)) return fail("alarm changes");
    if (!writer_.endGroup(kObjectLayer)) return fail("object group");

    if (!maps_.empty()) {
        // The entries borrow pointers from maps_, so maps_ may be cleared only after
        // putMotionMaps() has returned.
        std::vector<MotionMapEntry> entries;
        for (const auto& [time, map] : maps_) entries.push_back({time, map.get()});
        if (!writer_.beginGroup(kMotionLayer, groupTime_) || !writer_.putFrameInfo(kMotionLayer, kWidth, kHeight) ||
            !writer_.putSyncInfo(kMotionLayer, groupTime_, groupUtc_) || !writer_.putMotionMaps(entries) ||
            !writer_.endGroup(kMotionLayer)) {
            return fail("motion group");
        }
    }
    if (!alarmEvents_.empty()) {
        if (!writer_.beginGroup(kAlarmLayer, groupTime_) || !writer_.putSyncInfo(kAlarmLayer, groupTime_, groupUtc_))
            return fail("alarm group");
        for (const AlarmEvent& e : alarmEvents_)
            if (!writer_.putAlarmEvent(e)) return fail("alarm event");
        if (!writer_.endGroup(kAlarmLayer)) return fail("alarm group");
    }
    if (!texts_.empty()) {
        if (!writer_.beginGroup(kTextLayer, groupTime_) || !writer_.putSyncInfo(kTextLayer, groupTime_, groupUtc_))
            return fail("text group");
        for (const auto& [time, text] : texts_)
            if (!writer_.putText(time, text)) return fail("text");
        if (!writer_.endGroup(kTextLayer)) return fail("text group");
    }

    // Captured as the group's last frame ends.
    const int end = lastIndex_ + 1;
    // A group of frames 0 to 24 has end 25 and is stamped firstSecond_ + 1 with 0 microseconds;
    // one ending at frame 29 gets firstSecond_ + 1 and 200000. The 40000 per frame fits 25 frames
    // a second and must change with kFramesPerSecond.
    const std::int64_t seconds = firstSecond_ + end / kFramesPerSecond;
    std::int32_t microseconds = (end % kFramesPerSecond) * 40000;
    for (const auto& packet : sink_.packets) {
        if (!capture_.writeUdp(seconds, microseconds, capture::UdpEndpoints{}, packet)) return fail("capture write");
        microseconds += 250;
    }
    sink_.packets.clear();
    // Marks the group as closed, so that the next frame sets new group times. last_,
    // previousAlarms_ and configured_ are left alone on purpose: clearing them would repeat
    // properties, alarm changes and the configuration.
    groupFirst_ = -1;
    points_.clear();
    properties_.clear();
    alarmWords_.clear();
    alarmEvents_.clear();
    texts_.clear();
    maps_.clear();
    return true;
}

}  // namespace mobscene
