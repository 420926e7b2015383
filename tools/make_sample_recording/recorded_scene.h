#pragma once
// The scene as the recorder stores it: a group a second on each layer,
// people as whole tracks with their property histories, alarm changes, the
// motion maps, the alarm events and their texts, and the configuration once
// at the start.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "common/capture/capture_file.h"
#include "common/foundation/time64.h"
// Shared with the tests, which have no library of their own for it.
#include "../../tests/support/stored_recording_writer.h"

namespace mobscene {

// One person in one frame, in the values the live stream carries.
struct RecordedPerson {
    std::uint32_t id = 0;
    storedrec::TrackPoint point;  // centroid, foot point and box of the shape
    std::uint8_t certainty = 0;
    std::uint16_t speed = 0;      // 1/64 m/s
    std::uint16_t size[3] = {};   // area in 1/100 m2, width and height in cm
};

class RecordedScene {
public:
    // Frames per group: one second.
    static constexpr int kGroupFrames = 25;
    // Pixels a thinned track point may be off.
    static constexpr float kTolerance = 1.0f;

    // Packets are captured at the end of their group, counted in seconds
    // from firstSecond.
    RecordedScene(capture::CaptureWriter& capture, std::int64_t firstSecond)
        : capture_(capture), firstSecond_(firstSecond) {}

    // One frame; the motion map only on the frames that carry one. Frames
    // come in order from 0.
    [[nodiscard]] bool frame(int index, std::uint32_t rtpTime, Time64 utc, const std::vector<RecordedPerson>& people,
                             std::uint32_t alarmFlags, const VCDMotionMap* motion);
    // Writes the open groups.
    [[nodiscard]] bool finish();
    const char* error() const { return error_; }

private:
    class Sink final : public VCDPacketSink {
    public:
        void receivePacket(const std::uint8_t* bytes, std::uint32_t length) override {
            packets.emplace_back(bytes, bytes + length);
        }
        std::vector<std::vector<std::uint8_t>> packets;
    };
    [[nodiscard]] bool fail(const char* what) {
        error_ = what;
        return false;
    }
    [[nodiscard]] bool writeGroup();

    capture::CaptureWriter& capture_;
    std::int64_t firstSecond_;
    Sink sink_;
    storedrec::Writer writer_{sink_};
    // The open group.
    int groupFirst_ = -1;
    int lastIndex_ = 0;
    std::uint32_t groupTime_ = 0;
    Time64 groupUtc_ = 0;
    std::map<std::uint32_t, std::vector<storedrec::TrackPoint>> points_;
    std::map<std::uint32_t, std::vector<storedrec::Property>> properties_;
    std::vector<storedrec::AlarmWord> alarmWords_;
    std::vector<storedrec::AlarmEvent> alarmEvents_;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> texts_;
    std::vector<std::pair<std::uint32_t, std::unique_ptr<VCDMotionMap>>> maps_;
    // Last values written per person, so that histories hold changes only.
    struct Last {
        std::uint8_t certainty;
        std::uint16_t speed;
        std::uint16_t size[3];
    };
    std::map<std::uint32_t, Last> last_;
    std::uint32_t previousAlarms_ = 0;
    bool configured_ = false;
    const char* error_ = "";
};

}  // namespace mobscene
