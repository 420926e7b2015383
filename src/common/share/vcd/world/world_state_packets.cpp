// The world state's stream path: RTP packets through the layer decoder,
// object and face records, frame start and end, ageing, alarm flags and
// the message clock.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "common/foundation/big_endian.h"
#include "common/foundation/trace_log.h"
#include "common/share/vcd/scene/block_map_labelling.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/layer_tag_readers.h"
#include "common/share/vcd/metadata/object_decoder.h"
#include "common/share/vcd/metadata/vcd_packet.h"
#include "common/share/vcd/world/world_state.h"

namespace {

// Two seconds: the reach of the message clock's reference.
constexpr std::uint32_t kClockReach = 180000;
// The clock runs at 90000 ticks a second, so this is one second.
constexpr std::uint32_t kJumpMessageAge = 90000;
// Sixty seconds of ticks. The type is signed because messageTime compares it with a signed
// difference, which keeps a backward step from looking like a long wait.
constexpr std::int32_t kMessageInterval = 5400000;
// Fifty-nine seconds, one less than the interval, so the message time moved on by this step still
// lies behind the stream time.
constexpr std::uint32_t kMessageStep = 5310000;
// A histogram with fewer counts than this is noise.
constexpr std::uint32_t kMinimumHistogramSum = 11;
// A face must exceed this value to become the best one; a quality of exactly 0x4000 is not enough.
constexpr std::uint32_t kBestFaceQuality = 0x4000;
// The class number of the subclass record that carries no subclass.
constexpr std::uint8_t kNoSubclass = 247;

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give a negative
// number.
std::int16_t clamp16(std::int64_t v) { return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32768, 32767)); }

// value x interval / duration, rounded half away from zero.
std::int16_t scaleMotion(std::int16_t value, std::uint32_t interval, std::uint32_t duration) {
    // Measured over the frame interval itself, as nearly always: the value.
    if (duration == 0 || duration == interval) return value;
    // Widened before multiplying, as a 16-bit value times a 32-bit interval does not fit 32 bits.
    const std::int64_t n = std::int64_t{value} * interval;
    // The 64-bit copy also keeps 2 * d from wrapping for long durations.
    const std::int64_t d = duration;
    // With value 5, interval 3600 and duration 7200, n is 18000 and (36000 + 7200) / 14400 gives
    // 3, the rounded 2.5. Division truncates toward zero, so negative values subtract d instead:
    // -5 gives -3.
    return clamp16(n >= 0 ? (2 * n + d) / (2 * d) : (2 * n - d) / (2 * d));
}

// The record holds its whole header: id and flags (and the extra id of an
// idle object), or id, kind and flags of an extension.
bool headerFits(const BitReader& payload, bool extension) {
    if (extension) return payload.size() >= 6;
    // Must come before the flags are read at byte 4, since a shorter record has no such byte.
    if (payload.size() < 5) return false;
    const std::uint8_t flags = payload.data()[4];
    return payload.size() >= ((flags & VCD_OBJECT_IDLE) != 0 ? 9u : 5u);
}

// Bit 0 present, the rest counts the updates.
std::uint8_t bumpState(std::uint8_t state) { return static_cast<std::uint8_t>((state | 1) + 2); }

// The differences of 16-bit edges reach 65535 and their product passes 32 bits, hence the 64-bit
// arithmetic.
std::int64_t faceBoxArea(const std::int16_t (&box)[4]) {
    return (std::int64_t{box[2]} - box[0]) * (std::int64_t{box[3]} - box[1]);
}

}  // namespace

// Takes over one reference to the packet: any packet that is not null is released at the end, even
// one of a class that is not processed.
void C_VCDWorldState::processVCDPacket(C_VCDPacket* packet) {
    if (packet == nullptr) return;
    // The class test is what makes the static_cast below valid; other packets fall through to the
    // release.
    if (packet->isA(C_RTPPacket_className)) {
        const auto* rtp = static_cast<const C_RTPPacket*>(packet);
        processRTPPacket(rtp->data(), rtp->length());
    }
    packet->dropReference();
}

// Runs one packet through the decoder and closes the frame if the packet carries the marker. The
// stream time is set before decoding because the tag handlers stamp points and events with
// currentTime_.
void C_VCDWorldState::processRTPPacket(const std::uint8_t* data, std::uint32_t length) {
    ++packets_;
    // The length test covers the fixed RTP header, from which the timestamp (bytes 4 to 7) and the
    // marker (byte 1) are read below.
    if (layerDecoder_ == nullptr || data == nullptr || length < C_RTPPacket::headerSize) return;
    const std::uint32_t timestamp = bigEndian::load32(data + 4);
    // Packets of one frame share a timestamp, so the time moves on once per frame. Setting it
    // again would make previousTime_ equal currentTime_ and turn the frame interval into 0.
    if (timestamp != currentTime_) setStreamTime(timestamp);
    layerDecoder_->decodePacket(data, length);
    readDecoderTags();
    layerDecoder_->finishPacket();
    // The top bit of the second RTP byte is the marker. It is looked at after the tags are
    // handled, so the frame's last packet still counts towards the frame it closes.
    if ((data[1] & 0x80) != 0) endOfFramePackets();
}

// Hands over the decoder's completed tags in order until none is left. Both the copying path and
// the in-place path end up here.
void C_VCDWorldState::readDecoderTags() {
    for (; layerDecoder_->hasTag(); layerDecoder_->nextTag()) {
        BitReader payload;
        layerDecoder_->getTagReader(payload);
        handleTag(layerDecoder_->getTagId(), payload);
    }
}

bool C_VCDWorldState::takesTagsInPlace(const std::uint8_t* data, std::uint32_t length, std::uint32_t offset) const {
    return layerDecoder_ != nullptr && layerDecoder_->takesInPlace(data, length, offset);
}

// In-place counterpart of the first half of processRTPPacket. It tests neither the decoder nor the
// length, so the caller must have a layer decoder and a full RTP header; takesTagsInPlace answers
// false without a decoder.
void C_VCDWorldState::beginPacketInPlace(const std::uint8_t* data) {
    ++packets_;
    const std::uint32_t timestamp = bigEndian::load32(data + 4);
    if (timestamp != currentTime_) setStreamTime(timestamp);
    layerDecoder_->startPacketInPlace(data);
}

// Second half of the in-place path: rest is the offset of the first byte not yet taken, and rest
// equal to length means nothing is left to append. Finishing the packet and testing the marker
// follow in the same order as in processRTPPacket.
void C_VCDWorldState::endPacketInPlace(const std::uint8_t* data, std::uint32_t length, std::uint32_t rest) {
    if (rest < length) {
        (void)layerDecoder_->appendRest(data + rest, length - rest);  // the walk below tells
        readDecoderTags();
    }
    layerDecoder_->finishPacket();
    if ((data[1] & 0x80) != 0) endOfFramePackets();
}

void C_VCDWorldState::setStreamTime(std::uint32_t time) {
    // The old time is kept so that currentTime_ - previousTime_ is the frame interval used to
    // scale motion and to fill a point's ticks.
    previousTime_ = currentTime_;
    currentTime_ = time;
    ++objectsStamp_;
    counters_.streamTime = time;
    // The first time seen starts the message clock. Placing lastMessageTime 180000 ticks back
    // means a pending jump, which needs more than 90000, can be reported at once. The subtraction
    // may wrap below zero, which the unsigned differences later undo.
    if (counters_.started == 0) {
        counters_.referenceTime = time;
        counters_.lastMessageTime = time - kClockReach;
        counters_.started = 1;
    }
    // Sent last, so a listener that reads the state back finds the new time and a started clock.
    notifyListener(C_VCDWorldStateListener::NEW_STREAM_TIME);
}

// Dispatches one tag by its id; unknown ids are ignored. Cases that decode directly use the local
// reader, while objects, faces and deletion lists get the untouched payload and make their own
// pass over it.
void C_VCDWorldState::handleTag(std::uint16_t id, const BitReader& payload) {
    const std::uint32_t length = payload.size();
    // The tag's reader, for the one case that runs.
    BitReader reader = payload;
    switch (id) {
    case VCD_FrameInfoTag: {
        std::uint16_t skip = 0, w = 0, h = 0;
        // A size with a zero side is ignored. A forced reconfigure stays pending until a usable
        // size arrives, even if that size equals the present one.
        if (decodeFrameInfo(reader, skip, w, h) && w != 0 && h != 0 &&
            (w != width_ || h != height_ || forceReconfigure_ != 0)) {
            if (traceLogEnabled()) traceLogPrintf("Reconfigure: %u x %u -> %u x %u\n ", width_, height_, w, h);
            setResolution(w, h);
            forceReconfigure_ = 0;
        }
        frameObjectCount_ = 0;
        frameFaceCount_ = 0;
        // Runs even when the frame info could not be decoded, since the tag itself marks the
        // frame's start. It comes after the resolution change because it rescales the primitives
        // with width_ and height_.
        beginFrame();
        break;
    }
    case VCD_AlarmFlagsTag: {
        alarmFlagsTagLength_ = length;
        std::uint32_t flags = 0;
        if (decodeAlarmFlags(reader, flags)) {
            // Tells endOfFramePackets that the frame brought its own flags; otherwise it would
            // apply 0 and switch them all off.
            alarmFlagsSeen_ = 1;
            applyAlarmFlags(currentTime_, flags);
        }
        break;
    }
    case VCD_MotionMapTag:
        // Set even if decoding fails, because the decoder may have written some cells that the
        // next beginFrame has to clear.
        motionMapPresent_ = 1;
        if (!decodeMotionMap(reader, motionMap_) && traceLogEnabled()) {
            traceLogPrintf("Cannot decode motion map tag\n");
        }
        // The decoder writes cells only below the height it has set.
        motionRowsWritten_ =
            std::max(motionRowsWritten_, std::min<std::uint32_t>(motionMap_.height, VCD_MAP_MAX_SIDE));
        break;
    case VCD_ObjectPropTag:
        // Counts each object tag of the frame, including those skipped below.
        ++frameObjectCount_;
        // Incremented before the comparison, so exactly maxFrameObjects records are processed and
        // the next one is the first to be skipped.
        if (++objectsSeen_ > maxFrameObjects) {
            if (traceLogEnabled()) traceLogPrintf("VCDWorldState: Too many objects skipping\n");
        } else {
            processObjectProperties(payload, false);
        }
        break;
    case VCD_EventStateTag:
        eventStateTagLength_ = length;
        break;
    case VCD_SyncInfoTag: {
        std::uint32_t streamTime = 0, high = 0, low = 0;
        if (decodeSyncInfo(reader, streamTime, high, low)) {
            // The cast to 64 bits binds before the shift, so the high word is not lost: high 1 and
            // low 2 give 0x100000002.
            setTime(currentTime_, streamTime, Time64{high} << 32 | low);
        }
        break;
    }
    case VCD_ObjectExtensionTag:
        // Extensions do not count themselves. Once the frame is over its limit they are dropped
        // too, as the object they belong to may have been skipped.
        if (objectsSeen_ > maxFrameObjects) {
            if (traceLogEnabled()) traceLogPrintf("VCDWorldState: Too many objects skipping\n");
        } else {
            processObjectProperties(payload, true);
        }
        break;
    case VCD_ConfigInfoTag: {
        std::uint8_t profile = 0;
        // Listeners hear of a profile when it changes, not with each tag that repeats it, and
        // profileId_ already holds the new value when they are called.
        if (decodeConfigInfo(reader, profile, nullptr) && profile != profileId_) {
            profileId_ = profile;
            notifyListener(C_VCDWorldStateListener::NEW_CONFIGURATION);
            if (traceLogEnabled()) traceLogPrintf("m_kavrelConfigProfileId %d \n", profile);
        }
        break;
    }
    case VCD_BlockTrackingMapPolarTag:
        // As with the motion map, presence is noted before the outcome of decoding is known. The
        // row count keeps the largest height of the frame, so a smaller second map does not hide
        // rows left by the first.
        crowdMapPresent_ = 1;
        if (!decodeBlockTrackingMapPolar(reader, crowdMap_) && traceLogEnabled()) {
            traceLogPrintf("Cannot decode block tracking map tag\n");
        }
        // The decoder writes cells only below the height it has set.
        crowdRowsWritten_ =
            std::max(crowdRowsWritten_, std::min<std::uint32_t>(crowdMap_.height, VCD_POLAR_MAP_ROWS));
        break;
    case VCD_CrowdDensityTag:
        if (!decodeCrowdDensity(reader, crowdRecord_) && traceLogEnabled()) {
            traceLogPrintf("Cannot decode crowd density tag\n");
        }
        break;
    case VCD_DomeInfoTag:
        if (!decodeDomeInfo(reader, domeInfo_) && traceLogEnabled()) {
            traceLogPrintf("Cannot decode dome info tag\n");
        }
        break;
    case VCD_FlameDetectionInfo2Tag:
        if (!decodeDetectionInfo2(reader, flames_) && traceLogEnabled()) {
            traceLogPrintf("Cannot decode VCD_FlameDetectionInfoTag2\n");
        }
        break;
    case VCD_SmokeDetectionInfo2Tag:
        if (!decodeDetectionInfo2(reader, smokes_) && traceLogEnabled()) {
            traceLogPrintf("Cannot decode VCD_SmokeDetectionInfoTag2\n");
        }
        break;
    case VCD_StatusFlagsTag: {
        VCDStatusFlags fire{};
        if (decodeStatusFlags(reader, fire)) {
            // The flag bytes arrive in big-endian order. The word lasts for one frame, as
            // beginFrame sets it back to 0.
            syncRecord_[1] = bigEndian::load32(fire.flags);
        } else if (traceLogEnabled()) {
            traceLogPrintf("Cannot decode FireAlarmFlags\n");
        }
        break;
    }
    case VCD_FaceObjectPropertiesTag:
        ++frameFaceCount_;
        // The face limit works like the object limit but has its own counter, so many objects do
        // not crowd out faces.
        if (++facesSeen_ > maxFrameFaces) {
            if (traceLogEnabled()) traceLogPrintf("VCDWorldState: Too many faces skipping\n");
        } else {
            processFaceObjectProperties(payload);
        }
        break;
    case VCD_DeletedObjectListTag:
        deleteObjects(payload, false);
        break;
    case VCD_DeletedFaceListTag:
        deleteObjects(payload, true);
        break;
    case VCD_KIVConfigTag: {
        std::uint32_t configId = 0;
        // A payload too short to hold an id counts as configuration 0, which also clears
        // isFaceConfig_.
        if (length < 4 || !reader.readU32(configId)) configId = 0;
        configurationId_ = configId;
        // True when the id shifted right by 16 bits equals 0xB: 0xB0012 qualifies, 0xC0000 does
        // not.
        isFaceConfig_ = configId >= 0xB0000 && configId <= 0xBFFFF ? 1 : 0;
        if (eventListener_ != nullptr) {
            // The event lives on this stack frame, so the pointer handed to the listener is valid
            // for the duration of the call.
            C_EventConfig event;
            event.time = currentTime_;
            event.startTime = currentTime_;
            event.configurationId = configId;
            event.width = width_;
            event.height = height_;
            event.profile = profileId_;
            eventListener_->processEvent(&event);
        }
        if (traceLogEnabled()) traceLogPrintf("WS::kavrelConfig: %08x \n", configId);
        break;
    }
    default:
        break;
    }
}

// The marker bit closes the frame of the stream path.
void C_VCDWorldState::endOfFramePackets() {
    // The peaks are taken before the counters are reset; the other way round they would record
    // zeros.
    maxPackets_ = std::max(maxPackets_, packets_);
    maxObjectsSeen_ = std::max(maxObjectsSeen_, objectsSeen_);
    maxFacesSeen_ = std::max(maxFacesSeen_, facesSeen_);
    packets_ = 0;
    objectsSeen_ = 0;
    facesSeen_ = 0;
    // Primitives are evaluated before ageing, so objects about to expire are still in the lists at
    // this point.
    evaluateFrame();
    // No flags tag means no alarm: bits that were on now send their off events through
    // applyAlarmFlags.
    if (alarmFlagsSeen_ == 0) applyAlarmFlags(currentTime_, 0);
    ageObjects(currentTime_);
    ageFaces(currentTime_);
    if (motionMapPresent_ != 0) labelComponents(blockMapView(motionMap_));
}

// Clears what belongs to a single frame and prepares the primitives for the new one. The maps are
// wiped with the presence flags and row counts of the previous frame, so these must be reset after
// the wipes and not before.
void C_VCDWorldState::beginFrame() {
    eventStateTagLength_ = 0;
    alarmFlagsTagLength_ = 0;
    alarmFlagsSeen_ = 0;
    clearDebouncedFrameCounts();
    if (crowdMapPresent_ != 0) {
        // Wiping just the rows that were written saves clearing the whole map: a height of 18
        // clears 18 * VCD_MAP_MAX_SIDE bytes.
        std::memset(crowdMap_.cells, 0, std::size_t{crowdRowsWritten_} * VCD_MAP_MAX_SIDE);
        std::memset(crowdMap_.alarmBits, 0, sizeof crowdMap_.alarmBits);
    }
    crowdRowsWritten_ = 0;
    if (motionMapPresent_ != 0) std::memset(motionMap_.cells, 0, std::size_t{motionRowsWritten_} * VCD_MAP_MAX_SIDE);
    motionRowsWritten_ = 0;
    syncRecord_[0] = 0;
    syncRecord_[1] = 0;
    crowdMapPresent_ = 0;
    syncInfoSeen_ = 0;
    motionMapPresent_ = 0;
    // Keeps the alarm word of the last frame for current objects before this frame's evaluation
    // can alter it.
    for (C_VCDObjectState* o = objects_.first(); o != nullptr; o = objects_.next(o)) {
        if (isObjectCurrent(o)) o->previousAlarmWord = o->alarmWord;
    }
    // The pose comes from the last dome info decoded. A dome info tag that follows the frame info
    // tag takes effect at the next frame start.
    ptzPosition camera;
    camera.pan = domeInfo_.pan;
    camera.tilt = domeInfo_.tilt;
    camera.zoom = domeInfo_.zoom;
    for (C_VCDGeometricPrimitive* p = primitives_.first(); p != nullptr; p = primitives_.next(p)) {
        p->rescale(width_, height_, camera, transform_, resolutionSet_ != 0);
    }
    // The flag has been passed to each primitive above, so it announces a new resolution for one
    // frame start.
    resolutionSet_ = 0;
    // A frame whose marker packet was lost must not count on into this one.
    maxObjectsSeen_ = std::max(maxObjectsSeen_, objectsSeen_);
    maxFacesSeen_ = std::max(maxFacesSeen_, facesSeen_);
    objectsSeen_ = 0;
    facesSeen_ = 0;
}

// Closes a frame whose objects were marked with pending updates, instead of being evaluated record
// by record as in the packet path. Each current object sends its events first and is evaluated
// afterwards; faces, frame evaluation and ageing follow.
void C_VCDWorldState::endFrame() {
    // With sync info the alarm flags come from the first sync word and are applied before the
    // object events. Without it they are set to 0 at the end, after ageing.
    if (syncInfoSeen_ != 0) applyAlarmFlags(currentTime_, syncRecord_[0]);
    for (C_VCDObjectState* o = objects_.first(); o != nullptr; o = objects_.next(o)) {
        if (!isObjectCurrent(o)) continue;
        sendFlagEvents(*o);
        if ((o->updateFlags & C_VCDObjectState::SPLIT_PENDING) != 0) sendObjectEvent(EVENT_OBJECT_SPLIT, *o, o->relatedId);
        if ((o->updateFlags & C_VCDObjectState::MERGE_PENDING) != 0) {
            sendObjectEvent(EVENT_OBJECT_MERGED, *o, o->relatedId);
        }
        if ((o->updateFlags & C_VCDObjectState::EVALUATE_PENDING) != 0) evaluateObject(o->id);
        // Clearing the pending bits keeps a split or merge from being sent again at the next frame
        // end.
        o->updateFlags = 0;
    }
    for (C_VCDObjectState* f = faces_.first(); f != nullptr; f = faces_.next(f)) {
        if (isObjectCurrent(f)) evaluateFace(*f);
    }
    evaluateFrame();
    ageObjects(currentTime_);
    ageFaces(currentTime_);
    if (syncInfoSeen_ == 0) applyAlarmFlags(currentTime_, 0);
    // The next time step is measured from this frame.
    previousTime_ = currentTime_;
}

void C_VCDWorldState::evaluateFrame() {
    // With detectors configured, alarm bits set earlier in the frame are dropped here, before the
    // primitives run.
    if (hasDetectors_ != 0 && crowdMapPresent_ != 0) std::memset(crowdMap_.alarmBits, 0, sizeof crowdMap_.alarmBits);
    for (C_VCDGeometricPrimitive* p = primitives_.first(); p != nullptr; p = primitives_.next(p)) p->evaluateFrame();
}

void C_VCDWorldState::sendObjectEvent(std::uint32_t eventId, const C_VCDObjectState& o, std::uint32_t value) {
    const std::int32_t box[4] = {o.left, o.top, o.right, o.bottom};
    sendKivEvent(currentTime_, eventId, o.id, value, box, o.videoSource, o.classMask);
}

// Turns the object's flags into events without remembering earlier frames, so a flag that stays
// set sends its events at each call. An idle object gives two events: the idle one and one telling
// whether it was split off.
void C_VCDWorldState::sendFlagEvents(const C_VCDObjectState& o) {
    if ((o.flags & VCD_OBJECT_IDLE) != 0) {
        sendObjectEvent(EVENT_OBJECT_IDLE, o, 0);
        sendObjectEvent((o.flags & VCD_OBJECT_SPLIT_OFF) != 0 ? EVENT_IDLE_SPLIT_OFF : EVENT_IDLE_NOT_SPLIT_OFF, o, 0);
    }
    if ((o.flags & VCD_OBJECT_REMOVED) != 0) {
        sendObjectEvent(EVENT_OBJECT_REMOVED, o, 0);
        // Track start wins over split off: an object with both flags sends the removed event and
        // the track start event, but not the split-off one.
        if ((o.flags & VCD_OBJECT_START_TRACK) != 0) {
            sendObjectEvent(EVENT_REMOVED_TRACK_START, o, 0);
        } else if ((o.flags & VCD_OBJECT_SPLIT_OFF) != 0) {
            sendObjectEvent(EVENT_REMOVED_SPLIT_OFF, o, 0);
        }
    }
}

// Sends one event for each of the low 16 flags that changed, with the new state as its value.
// Going from 5 to 6 changes bits 0 and 1: flag 0 sends 0, flag 1 sends 1, and flag 2, still on,
// sends nothing. The upper bits are stored but send no event.
void C_VCDWorldState::applyAlarmFlags(std::uint32_t time, std::uint32_t flags) {
    if (flags == alarmFlags_) return;
    const std::uint32_t changed = (flags ^ alarmFlags_) & 0xFFFFu;
    // Stored before the events go out, so a nested call with the same flags returns at once.
    alarmFlags_ = flags;
    for (std::uint32_t i = 0; i < 16; ++i) {
        if (((changed >> i) & 1) != 0) sendKivEvent(time, EVENT_ALARM_FLAG + i, 0, (flags >> i) & 1, wholeFrame, 0, 0);
    }
}

namespace {

// What an object or face sub-tag gives the record and its new point.
struct PointBuilder {
    C_VCDTrajectoryPoint point{};
    // Set once a shape has placed the point. Objects without it get no new point; faces ignore it,
    // as their box already supplies a position.
    bool decoded = false;
};

void takeShape(C_VCDObjectState& o, const VCDObjectProperties& shape, PointBuilder& pb) {
    o.left = shape.box.x0;
    o.top = shape.box.y0;
    o.right = shape.box.x1;
    o.bottom = shape.box.y1;
    o.area = shape.area;
    std::uint32_t n = 0;
    // The outline is the start point followed by the decoded points, so 5 points give 6 entries.
    // What does not fit in maxShapePoints is cut off, and a shape without points leaves the
    // outline empty.
    if (shape.pointCount != 0) {
        o.shape[n++] = shape.start;
        for (std::uint32_t i = 0; i < shape.pointCount && n < C_VCDObjectState::maxShapePoints; ++i) {
            o.shape[n++] = shape.points[i];
        }
    }
    o.shapeCount = n;
    pb.point.x = clamp16(shape.center.x);
    pb.point.y = clamp16(shape.center.y);
    pb.point.x2 = clamp16(shape.base.x);
    pb.point.y2 = clamp16(shape.base.y);
    pb.decoded = true;
}

// The sub-tags objects and faces share. False for one it does not know.
// shape is the world state's scratch record for the shapes.
bool commonSubTag(C_VCDObjectDecoder& decoder, C_VCDObjectState& o, PointBuilder& pb, std::uint32_t interval,
                  VCDObjectProperties& shape) {
    // A known sub-tag returns true even when it cannot be decoded: it is used up, and the values
    // held from earlier records stay in place.
    switch (decoder.getSubTagId()) {
    case VCD_ObjectMotionTag: {
        std::int16_t dx = 0, dy = 0;
        std::uint32_t duration = 0;
        if (decoder.decodeObjectMotion(dx, dy, duration)) {
            // The motion was measured over its own duration and is converted to the present frame
            // interval, so that it matches the point's ticks.
            pb.point.dx = scaleMotion(dx, interval, duration);
            pb.point.dy = scaleMotion(dy, interval, duration);
            // Tested before the new point is pushed: an object's first point has no predecessor,
            // so its motion is stored but not marked valid.
            pb.point.motionValid = o.hasPoints() ? 1 : 0;
        }
        return true;
    }
    case VCD_ObjectCurrentShapeTag:
    case VCD_ObjectCurrentPolygonShapeTag: {
        // The decoder and takeShape read no more codes and points than it
        // wrote.
        initVCDObjectPropertiesCounts(shape);
        if (decoder.decodeObjectCurrentShape(shape)) takeShape(o, shape, pb);
        return true;
    }
    case VCD_ObjectHSVHistogramTag: {
        std::uint8_t values[hsvBinCount] = {};
        if (decoder.decodeObjectHSVHistogram(values)) {
            std::uint32_t sum = 0;
            for (std::uint8_t v : values) sum += v;
            // A sum of 10 or less keeps the previous histogram and leaves the update count alone;
            // 11 is the first sum accepted.
            if (sum >= kMinimumHistogramSum) {
                std::memcpy(o.colourHistogram, values, sizeof values);
                o.colourState = bumpState(o.colourState);
            }
        }
        return true;
    }
    case VCD_ObjectGreyHistogramTag: {
        // Head data: the first value, and the largest seen.
        std::uint8_t values[16] = {};
        if (decoder.decodeObjectGreyHistogram(values)) {
            o.headValue = values[0];
            o.maxHeadValue = std::max(o.maxHeadValue, o.headValue);
            o.headState = bumpState(o.headState);
        }
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

// Applies one object record, or an extension that adds to an object already known. The sub-tags
// update the slot and build a trajectory point; the events, the point and the evaluation follow
// once they have all been read.
void C_VCDWorldState::processObjectProperties(const BitReader& payload, bool extension) {
    C_VCDObjectDecoder* decoder = extension ? extensionDecoder_ : objectDecoder_;
    // A record of a header alone is still an update; decode says false for
    // it.
    if (decoder == nullptr || (!decoder->decode(payload) && !headerFits(payload, extension))) return;
    const std::uint32_t id = decoder->getObjectId();
    C_VCDObjectState* o = objects_.get(id);
    bool created = false;
    if (o == nullptr) {
        // An extension cannot create an object, as it has no basic record to start from.
        if (extension) {
            if (traceLogEnabled()) traceLogPrintf("WARNING: object extension assigned to non-existing object!\n");
            return;
        }
        o = objects_.capacity() != 0 ? createSlot(objects_, id, 0, 0) : nullptr;
        if (o == nullptr) {
            if (traceLogEnabled()) {
                traceLogPrintf(
                    "C_VCDWorldState::processObjectProperties could not find free object for objectID %u place!\n", id);
            }
            return;
        }
        created = true;
    }
    // Unsigned subtraction stays right when the timestamp wraps: 0x00000100 minus 0xFFFFFF00 is
    // 512.
    const std::uint32_t interval = currentTime_ - previousTime_;
    // These values hold for one record, so a new basic record withdraws them. An extension leaves
    // them standing because it completes the same object.
    if (!extension) {
        o->velocityPresent = 0;
        std::fill(std::begin(o->viewedAreaPresent), std::end(o->viewedAreaPresent), std::uint8_t{0});
        o->globalPositionPresent = 0;
    }
    PointBuilder pb;
    pb.point.time = currentTime_;
    pb.point.ticks = static_cast<std::int32_t>(interval);
    for (; decoder->hasSubTag(); decoder->nextSubTag()) {
        // The continue still runs nextSubTag through the loop header, so a shared sub-tag is
        // stepped over once.
        if (commonSubTag(*decoder, *o, pb, interval, shape_)) continue;
        switch (decoder->getSubTagId()) {
        case VCD_ObjectSplitInfoTag:
        case VCD_ObjectMergeInfoTag: {
            BitReader r;
            std::uint32_t partner = 0;
            if (decoder->getSubTagReader(r) && r.readU32(partner)) {
                o->relatedId = partner;
                // Split and merge have the same payload, a 32-bit partner id, and differ in the
                // event they send.
                const bool split = decoder->getSubTagId() == VCD_ObjectSplitInfoTag;
                sendObjectEvent(split ? EVENT_OBJECT_SPLIT : EVENT_OBJECT_MERGED, *o, partner);
            }
            break;
        }
        case VCD_ObjectClassTag: {
            std::uint8_t certainty = 0, objectClass = 0;
            if (decoder->decodeObjectClass(certainty, objectClass)) {
                o->classValue = objectClass;
                o->classConfidence = certainty;
                o->classPresent = 1;
                // Class 0, and numbers beyond the mask, keep the bit.
                if (objectClass >= 1 && objectClass <= 32) o->classMask = 1u << (objectClass - 1);
                // classMask holds the current class and classHistory collects all bits seen. From
                // an empty history, class 1 and then class 3 give mask 4 and history 5.
                o->classHistory |= o->classMask;
            }
            break;
        }
        case VCD_ObjectSubTag20: {
            VCDObjectSubTag20 record;
            if (decoder->decodeObjectSubTag20(record)) {
                // Decoding the record is not enough: the position counts as present if it could
                // also be converted.
                o->globalPositionPresent = objectGlobalPosition(record, o->globalPosition) ? 1 : 0;
            } else if (traceLogEnabled()) {
                traceLogPrintf("Could not decode global position\n");
            }
            break;
        }
        case VCD_ObjectMetricMotionTag:
            if (decoder->decodeObjectVelocity(o->velocity)) {
                o->velocityPresent = 1;
            } else if (traceLogEnabled()) {
                traceLogPrintf("Could not decode object property velocity\n");
            }
            break;
        case VCD_ObjectMetricSizeTag: {
            VCDViewedArea area{};
            if (decoder->decodeObjectViewedArea(area)) {
                o->viewedArea[0] = area.metricSize;
                o->viewedAreaPresent[0] = 1;
                // Width and height are stored whether or not they were sent, so readers must check
                // the matching present flag first.
                o->viewedArea[1] = area.metricWidth;
                o->viewedAreaPresent[1] = area.hasWidth ? 1 : 0;
                o->viewedArea[2] = area.metricHeight;
                o->viewedAreaPresent[2] = area.hasHeight ? 1 : 0;
            } else if (traceLogEnabled()) {
                traceLogPrintf("Could not decode object property viewed area\n");
            }
            break;
        }
        case VCD_ObjectVideoSourceTag: {
            bool flag1 = false, flag2 = false;
            if (decoder->decodeObjectVideoSource(o->videoSource, flag1, flag2)) {
                // Packs the two flags into bits 0 and 1, so both set gives 3.
                o->videoSourceFlags = static_cast<std::uint8_t>((flag1 ? 1 : 0) | (flag2 ? 2 : 0));
            } else if (traceLogEnabled()) {
                traceLogPrintf("Could not decode object video source\n");
            }
            break;
        }
        case VCD_ObjectDetectorInfoTag: {
            std::uint32_t subclass = 0, certainty = 0;
            std::uint8_t objectClass = 0;
            // Class numbers whose bit would pass the mask are ignored.
            if (decoder->decodeObjectDetectorInfo(subclass, objectClass, certainty) && objectClass != kNoSubclass &&
                objectClass < 24) {
                o->subclassValue = static_cast<std::uint16_t>(subclass);
                o->classValue = objectClass;
                o->detectorValue = certainty;
                // Detector classes start at bit 8: class 2 sets bit 10, or 0x400, and class 23,
                // the highest accepted, sets bit 31.
                o->classMask = 1u << (objectClass + 8);
                o->classHistory |= o->classMask;
            }
            break;
        }
        default:
            break;
        }
    }
    // Held back until the sub-tags are read, so the event carries the box, source and class of the
    // object's first record and not those of an empty slot.
    if (created) sendObjectEvent(EVENT_OBJECT_CREATED, *o, 0);
    if (!extension) {
        // The basic record alone sets the flags and sends their events; an extension would
        // otherwise send them twice in a frame.
        o->flags = decoder->getObjectFlags();
        sendFlagEvents(*o);
    }
    // Without a shape there is no position to add or evaluate. Ageing goes by the last point's
    // time, so such records do not keep an object alive.
    if (!pb.decoded) return;
    // A second record in one frame is traced but still adds its point.
    if (o->hasPoints() && o->lastPointTime() == currentTime_ && traceLogEnabled()) {
        traceLogPrintf("WARNING: object %u occurs twice within single frame! %u\n", id, currentTime_);
    }
    o->pushTrajectoryPoint(pb.point);
    ++objectsStamp_;
    evaluateObject(id);
}

// Applies one face record. Unlike an object record it must decode fully, and each accepted one
// adds a point and is evaluated, with or without a shape.
void C_VCDWorldState::processFaceObjectProperties(const BitReader& payload) {
    C_VCDFaceObjectDecoder* decoder = faceDecoder_;
    if (decoder == nullptr || !decoder->decode(payload)) {
        if (traceLogEnabled()) traceLogPrintf("Could initialize face, VCD packet corrupt\n");
        return;
    }
    const std::uint32_t id = decoder->getObjectId();
    C_VCDObjectState* f = faces_.get(id);
    if (f == nullptr) {
        f = faces_.capacity() != 0 ? createSlot(faces_, id, C_VCDObjectState::faceClass, maxObjects) : nullptr;
        if (f == nullptr) {
            if (traceLogEnabled()) {
                traceLogPrintf(
                    "C_VCDWorldState::processFaceObjectProperties could not find free face for faceID %u place!\n",
                    id);
            }
            return;
        }
    }
    f->flags = decoder->getObjectFlags();
    // A reference into the decoder and not a copy, so it must be used before the decoder takes its
    // next record.
    const std::uint16_t(&box)[4] = decoder->getFaceBox();
    for (int i = 0; i < 4; ++i) f->faceBox[i] = static_cast<std::int16_t>(box[i]);
    f->left = box[0];
    f->top = box[1];
    f->right = box[2];
    f->bottom = box[3];
    f->area = decoder->getFaceValue1();
    f->faceScore = decoder->getFaceValue2();
    f->faceQuality = decoder->getFaceValue3();
    // The extra value is taken over for alarm records only; otherwise the face keeps the related
    // id it had.
    if ((f->flags & VCD_OBJECT_ALARM) != 0) f->relatedId = decoder->getFaceExtra();
    // A new best face needs a score and an area no smaller than the old ones, plus sufficient
    // quality. A score of 60 does not replace 50 if the box is smaller. Equal values do replace,
    // so the later of two equal faces wins.
    if (f->faceScore >= f->bestScore && faceBoxArea(f->faceBox) >= faceBoxArea(f->bestBox) &&
        f->faceQuality > kBestFaceQuality) {
        std::copy(std::begin(f->faceBox), std::end(f->faceBox), f->bestBox);
        f->bestScore = f->faceScore;
        f->bestOwner = f->relatedId;
        // Kept because the best face is reported when the face expires, with this time and not the
        // time of expiry.
        f->bestFaceTime = currentTime_;
        f->hasBest = 1;
    }
    const std::uint32_t interval = currentTime_ - previousTime_;
    PointBuilder pb;
    pb.point.time = currentTime_;
    pb.point.ticks = static_cast<std::int32_t>(interval);
    // Without a shape the face's box places the point.
    pb.point.x = clamp16((std::int32_t{box[0]} + box[2]) / 2);
    pb.point.y = clamp16((std::int32_t{box[1]} + box[3]) / 2);
    // The second point is the middle of the lower edge: the box 100, 50, 200, 150 gives the point
    // 150, 100 and the second point 150, 150.
    pb.point.x2 = pb.point.x;
    pb.point.y2 = clamp16(box[3]);
    // A shape sub-tag replaces both the box edges and the default point set above. Sub-tags that
    // commonSubTag does not know are passed over.
    for (; decoder->hasSubTag(); decoder->nextSubTag()) commonSubTag(*decoder, *f, pb, interval, shape_);
    if (f->hasPoints() && f->lastPointTime() == currentTime_ && traceLogEnabled()) {
        traceLogPrintf("WARNING: object occurs twice within single frame!\n");
    }
    f->pushTrajectoryPoint(pb.point);
    evaluateFace(*f);
}

// Offers the face to each primitive that handles faces, along with that primitive's part of the
// face's state block. Without a block nothing is evaluated.
void C_VCDWorldState::evaluateFace(C_VCDObjectState& face) {
    std::uint8_t* block = stateBlock(&face);
    if (block == nullptr) return;
    std::uint32_t offset = 0;
    for (C_VCDGeometricPrimitive* p = primitives_.first(); p != nullptr; p = primitives_.next(p)) {
        if (p->handlesFaces()) p->updateFace(face, block + offset, static_cast<C_EventForwarder*>(this));
        // Advances for primitives that skip faces too, since the parts lie in list order. With
        // sizes 16, 8 and 32, the third primitive's part starts at 24 whether or not the second
        // was called.
        offset += p->objectStateSize();
    }
}

// The payload is a run of 32-bit ids. Unknown ids are skipped, and up to 3 bytes left at the end
// are ignored.
void C_VCDWorldState::deleteObjects(const BitReader& payload, bool faces) {
    BitReader r = payload;
    std::uint32_t id = 0;
    while (r.bytesLeft() >= 4 && r.readU32(id)) {
        if (faces) {
            if (faces_.get(id) == nullptr) continue;
            if (traceLogEnabled()) traceLogPrintf("Deleting face %u\n", id);
            releaseFace(id);
        } else {
            const C_VCDObjectState* o = objects_.get(id);
            if (o == nullptr) continue;
            if (traceLogEnabled()) traceLogPrintf("Deleting object %u\n", id);
            // Must precede the release, as the event is filled from the object's slot.
            sendObjectEvent(EVENT_OBJECT_DELETED, *o, 0);
            releaseObject(id);
        }
    }
}

void C_VCDWorldState::ageObjects(std::uint32_t time) {
    for (C_VCDObjectState* o = objects_.first(); o != nullptr;) {
        // Fetched before the object may be released, because its slot can no longer lead to the
        // next one afterwards.
        C_VCDObjectState* next = objects_.next(o);
        const std::uint32_t last = o->lastPointTime();
        // The signed difference survives a timestamp wrap and shows an object dated later than the
        // present time as negative.
        const auto diff = static_cast<std::int32_t>(time - last);
        bool remove = false;
        if (diff < 0) {
            if (traceLogEnabled()) {
                traceLogPrintf("WARNING: time diff negative: %d of object %u (current time: %u object time: %u)\n",
                               diff, o->id, time, last);
            }
            // An object dated ahead of the stream is removed at once; after a backward time jump
            // it would otherwise linger until the time caught up.
            remove = true;
        } else if (static_cast<std::uint32_t>(diff) > maxAge) {
            // An age of exactly maxAge is still kept.
            if (traceLogEnabled()) traceLogPrintf("%u Deleting object %u time diff %u\n", time, o->id, diff);
            remove = true;
        }
        if (remove) {
            sendObjectEvent(EVENT_OBJECT_DELETED, *o, 0);
            releaseObject(o->id);
        }
        o = next;
    }
}

// Follows the same rules as ageObjects, but an expiring face sends its best view instead of a
// deletion event, and sends nothing if no view qualified.
void C_VCDWorldState::ageFaces(std::uint32_t time) {
    for (C_VCDObjectState* f = faces_.first(); f != nullptr;) {
        C_VCDObjectState* next = faces_.next(f);
        const std::uint32_t last = f->lastPointTime();
        const auto diff = static_cast<std::int32_t>(time - last);
        bool remove = false;
        if (diff < 0) {
            if (traceLogEnabled()) {
                traceLogPrintf(
                    "WARNING: time diff negative: %d of face object %u (current time: %u face object time: %u)\n",
                    diff, f->id, time, last);
            }
            remove = true;
        } else if (static_cast<std::uint32_t>(diff) > maxAge) {
            if (traceLogEnabled()) traceLogPrintf("Deleting face object %u time diff %u\n", f->id, diff);
            remove = true;
        }
        if (remove) {
            if (f->hasBest != 0) {
                if (traceLogEnabled()) {
                    traceLogPrintf("Send best face event object id %u face id %u score %u\n", f->bestOwner, f->id,
                                   f->bestScore);
                }
                const std::int32_t box[4] = {f->bestBox[0], f->bestBox[1], f->bestBox[2], f->bestBox[3]};
                // Time, box and owner are those saved with the best view; video source and class
                // are the face's present ones.
                sendKivEvent(f->bestFaceTime, EVENT_BEST_FACE, f->id, f->bestOwner, box, f->videoSource, f->classMask);
            }
            releaseFace(f->id);
        }
        f = next;
    }
}

// The message clock.

void C_VCDWorldState::checkVcdTimeJump() {
    // Does nothing until a notification has been counted, nor while an earlier message is still
    // waiting to be taken.
    if (counters_.notifyCount == 0 || counters_.messageReady != 0) return;
    const std::uint32_t d = counters_.streamTime - counters_.referenceTime;
    if (static_cast<std::int32_t>(d) < 0 && traceLogEnabled()) {
        traceLogPrintf("Timejump (VCD) diff < 0 %d\n", static_cast<std::int32_t>(d));
    }
    // The comparison is unsigned, so a backward jump triggers as well: stream time 1000 against
    // reference 2000 gives 4294966296. Going forward, exactly 180000 does not trigger yet.
    if (d > kClockReach) {
        counters_.messageReady = 1;
        counters_.referenceTime = counters_.streamTime;
    }
}

// Gives the time to put in a message, with the low 8 bits cleared. It also moves the clock's own
// state on, so calling it is not a plain read.
std::uint32_t C_VCDWorldState::messageTime() {
    const std::uint32_t now = counters_.streamTime;
    const std::uint32_t d = now - counters_.lastMessageTime;
    if (counters_.jump != 0) {
        if (static_cast<std::int32_t>(d) < 0 && traceLogEnabled()) {
            traceLogPrintf("Timejump (Message) diff < 0 %d\n", static_cast<std::int32_t>(d));
        }
        // Unsigned again, so time running backwards passes this test too. A jump less than a
        // second or so after the last message stays pending, and the call returns the plain
        // rounded time.
        if (d > kJumpMessageAge) {
            counters_.lastMessageTime = now;
            counters_.jump = 0;
            // The added 1 sets a jump result apart from ordinary ones, whose low byte is 0:
            // 0x12345 gives 0x12301 instead of 0x12300.
            return (now & ~0xFFu) + 1;
        }
    } else if (static_cast<std::int32_t>(d) > kMessageInterval) {
        // Moves on by the fixed step and not to the present time. From 0, a stream time of 5400001
        // sets 5310000 and returns 5309952 after rounding down to a multiple of 256.
        counters_.lastMessageTime += kMessageStep;
        return counters_.lastMessageTime & ~0xFFu;
    }
    return now & ~0xFFu;
}
