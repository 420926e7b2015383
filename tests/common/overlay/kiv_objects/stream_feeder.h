/*
 * Turns raw RTP packets into calls on a DisplayKIVObjects and its Canvas. packet() checks the
 * header, runs the ticks that are due, settles the frame and the canvas time, then hands the bytes
 * to dispatch(), which walks the decoded tags and calls the display entry for each handled kind.
 * Sequence number, tick clock, image size and crowd state carry over from call to call, so packets
 * must come in stream order. Display and canvas are held by reference and must outlive the feeder.
 */
#pragma once
// Feeds RTP metadata packets to an overlay display the way the plug-in
// does: the frame ends at a packet with the marker bit before its tags are
// read, a gap in the sequence numbers clears the history, the canvas takes
// each packet's time, the tags go to the display's feeders, and the 100 ms
// tick runs between the packets by stream time.

#include <cstdint>
#include <memory>
#include <vector>

#include "common/overlay/kiv_objects/display_kiv_objects.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/vcd_tags.h"

namespace overlaytest {

class StreamFeeder {
public:
    // In units of the 90 kHz stream clock: 9000 / 90000 = 0.1 s.
    static constexpr Time64 kTickTicks = 9000;
    // 270000 / 90000 = 3 s without a valid crowd tag before the crowd data is dropped.
    static constexpr Time64 kCrowdStale = 270000;

    // The decoder writes through a raw pointer into buffer_, so buffer_ must be declared before
    // decoder_ and must not be resized later.
    StreamFeeder(DisplayKIVObjects& display, Canvas& canvas)
        : display_(display), canvas_(canvas), buffer_(1 << 16),
          decoder_(BitWriter(buffer_.data(), static_cast<std::uint32_t>(buffer_.size()))),
          motion_(std::make_unique<VCDMotionMap>()), polar_(std::make_unique<VCDPolarMap>()) {}

    // One RTP packet; its time is its RTP time stamp.
    void packet(const std::uint8_t* bytes, std::uint32_t length) {
        // Needs the 12-byte fixed RTP header, version 2 and payload type 98. A refused packet
        // leaves before any state changes, so it cannot cause a sequence gap later.
        if (length < 12 || (bytes[0] & 0xC0) != 0x80 || (bytes[1] & 0x7F) != 98) return;
        const bool marker = (bytes[1] & 0x80) != 0;
        const auto sequence = static_cast<std::uint16_t>(bytes[2] << 8 | bytes[3]);
        const std::uint32_t rtp = static_cast<std::uint32_t>(bytes[4]) << 24 | bytes[5] << 16 | bytes[6] << 8 | bytes[7];
        if (!started_) {
            started_ = true;
            nextTick_ = rtp;
        }
        // Ticks come between the packets.
        while (nextTick_ <= rtp) {
            // With the first packet at T, one tick runs at T; a next packet at T + 20000 brings
            // those of T + 9000 and T + 18000 and leaves nextTick_ at T + 27000.
            display_.onMessage(Canvas::kFrameTick, 0, 0, Gdiplus::PointF());
            nextTick_ += kTickTicks;
        }
        // The cast makes 65535 + 1 wrap to 0.
        const auto expected = static_cast<std::uint16_t>(lastSequence_ + 1);
        lastSequence_ = expected;
        // Sequence number 0 is accepted after any other number.
        const bool gap = sequence != expected && sequence != 0;
        // Runs before setFrameTime(), so the frame is closed while the canvas still has the
        // previous packet's time.
        if (marker) display_.endFrame();
        canvas_.setFrameTime(rtp);
        if (gap) display_.clearHistory();
        lastSequence_ = sequence;
        // Must be set before dispatch(), which measures the age of the crowd data against it.
        time_ = rtp;
        dispatch(bytes, length);
    }

    Time64 time() const { return time_; }

private:
    void dispatch(const std::uint8_t* bytes, std::uint32_t length) {
        if (!decoder_.decodePacket(bytes, length)) return;
        for (; decoder_.hasTag(); decoder_.nextTag()) {
            BitReader tag;
            decoder_.getTagReader(tag);
            const std::uint8_t* data = tag.current();
            const std::uint32_t size = tag.bytesLeft();
            switch (decoder_.getTagId()) {
            case VCD_FrameInfoTag: {
                // Reset at each frame info, so that the sync info tag can tell whether a valid
                // crowd tag has come since.
                crowdValid_ = false;
                std::uint16_t skip = 0, width = 0, height = 0;
                if (decoder_.decodeFrameInfo(skip, width, height) && width != 0 && height != 0 &&
                    (width != width_ || height != height_)) {
                    width_ = width;
                    height_ = height;
                    (void)display_.setImageSize(width, height);
                }
                break;
            }
            case VCD_AlarmFlagsTag: {
                std::uint32_t flags = 0;
                if (decoder_.decodeAlarmFlags(flags)) display_.setStatusWord(flags);
                break;
            }
            case VCD_MotionMapTag:
                if (decoder_.decodeMotionMap(*motion_)) display_.setMotionMap(*motion_);
                break;
            case VCD_ObjectPropTag:
                display_.processObjectPacket(data, size);
                break;
            case VCD_ObjectExtensionTag:
                display_.processObjectExtension(data, size);
                break;
            case VCD_BlockTrackingMapPolarTag:
                *polar_ = VCDPolarMap{};
                polar_->magnitudeBits = 2;
                polar_->angleBits = 5;
                polar_->polarValue = 10;
                if (decoder_.decodeBlockTrackingMapPolar(*polar_)) display_.setBlockMap(*polar_);
                break;
            case VCD_CrowdDensityTag: {
                VCDCrowdDensity crowd{};
                crowdValid_ = decoder_.decodeCrowdDensity(crowd);
                if (crowdValid_) {
                    lastCrowd_ = time_;
                    display_.setCrowdDensity(crowd);
                }
                break;
            }
            case VCD_DomeInfoTag: {
                VCDDomeInfo dome{};
                if (decoder_.decodeDomeInfo(dome)) display_.setDomeState(dome);
                break;
            }
            case VCD_SyncInfoTag:
                // An age of exactly 270000 ticks still keeps the old crowd data; one tick more
                // replaces it with an empty one.
                if (!crowdValid_ && time_ - lastCrowd_ > kCrowdStale) display_.setCrowdDensity(VCDCrowdDensity{});
                break;
            case VCD_FaceObjectPropertiesTag:
                display_.processFacePacket(data, size);
                break;
            case VCD_FlameDetectionInfoTag:
            case VCD_SmokeDetectionInfoTag:
            case VCD_FlameDetectionInfo2Tag:
            case VCD_SmokeDetectionInfo2Tag:
                display_.takeFireBoxes(decoder_);
                break;
            default:
                break;
            }
        }
        (void)decoder_.finishPacket();
    }

    DisplayKIVObjects& display_;
    Canvas& canvas_;
    std::vector<std::uint8_t> buffer_;
    C_VCDLayerDecoder_RTP decoder_;
    std::unique_ptr<VCDMotionMap> motion_;
    std::unique_ptr<VCDPolarMap> polar_;
    // Makes 0 the first expected number.
    std::uint16_t lastSequence_ = 0xFFFF;
    bool started_ = false;
    Time64 nextTick_ = 0;
    Time64 time_ = 0;
    std::uint16_t width_ = 0;
    std::uint16_t height_ = 0;
    bool crowdValid_ = false;
    Time64 lastCrowd_ = 0;
};

}  // namespace overlaytest
