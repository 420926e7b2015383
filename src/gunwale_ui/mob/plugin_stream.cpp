// The metadata stream of one instance: the RTP packet entry with its header,
// sequence and time checks, the dispatch of the decoded tags to the overlay,
// the effect manager and the host, and the alarm mask and colouring.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/foundation/trace_log.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/metadata/vcd_packet.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "common/share/vcd/scene/world_state_ifc.h"
#include "common/ui/style/style.h"
#include "gunwale_ui/mob/mob_plugin.h"

namespace MOB {

namespace {

// Stream times are 51 bits wide and wrap, so they are compared through difference51() and moved
// through add51(), not with plain operators.
constexpr Time64 kMask51 = 0x7FFFFFFFFFFFFull;
// Bits 32 to 50. A time with any of them set is already absolute; one with none is taken as a bare
// 32-bit RTP value that still needs the sync pair.
constexpr Time64 kAbsoluteBits = 0x7FFFF00000000ull;
constexpr std::uint32_t kMaxRtpPacket = C_RTPPacket::capacity;
// Three seconds, as 90 ticks make a millisecond.
constexpr Time64 kCrowdStale = 270000;

// a - b on 51 bits, sign-extended.
std::int64_t difference51(Time64 a, Time64 b) {
    // Bit 50 serves as the sign: for a = 5 and b = 10 the masked result is 2^51 - 5, bit 50 is
    // set, and filling the upper bits gives -5. The answer is right while the two times lie less
    // than 2^50 ticks apart.
    const Time64 d = (a - b) & kMask51;
    return (d & (Time64{1} << 50)) != 0 ? static_cast<std::int64_t>(d | ~kMask51) : static_cast<std::int64_t>(d);
}

// A negative b wraps in the unsigned addition and the mask brings the sum back into 51 bits, so
// add51(100000, -90000) is 10000.
Time64 add51(Time64 a, std::int64_t b) { return (a + static_cast<Time64>(b)) & kMask51; }

std::uint16_t read16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
// Network byte order. Each byte is widened before its shift, because a high byte moved up by 24
// would not fit a signed int.
std::uint32_t read32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// With tell, the effect also goes to the other instances.
void addColourEffect(EffectManager& effects, int colourIndex, std::uint32_t objectId, std::uint32_t eventId,
                     Time64 begin, Time64 end, std::uint8_t level, Plugin* tell) {
    EffectObjColor effect;
    // The object and event come first, because the key handed to set() below is read back from the
    // effect.
    effect.setObject(objectId, eventId);
    // Equal effects are those of one object and event.
    effect.set(effect.key(), begin & kMask51, end & kMask51, level, Effect::kObjectColorCode);
    effect.setColor(Style::color(colourIndex));
    (void)effects.addIfNew(effect);
    // Sent whether or not the effect was new here, as the result of addIfNew() is dropped.
    if (tell != nullptr) tell->signalUpdateConfigTag(&effect);
}

// The current local time as the log lines give it.
const char* localTimeText(char* buffer, std::size_t size) { return formatTime64(time64NowLocal(), buffer, size); }

unsigned long long ticks(Time64 time) { return static_cast<unsigned long long>(time); }

// The name the trace gives a tag that the dispatch only traces; null for
// the others.
const char* traceOnlyTagName(std::uint16_t id) {
    // None of these ids has a case in dispatchTag(), so there they leave a trace line and nothing
    // else. An id that gains a case there should leave this list. The hash tag is read by
    // processKivData() instead.
    switch (id) {
    case VCD_LayerInfoTag: return "VCD_LayerInfoTag";
    case VCD_TrajectoryTag: return "VCD_TrajectoryTag";
    case VCD_TransparentDataTag: return "VCD_TransparentDataTag";
    case VCD_IgnoreTag: return "VCD_IgnoreTag";
    case VCD_AlarmChangesTag: return "VCD_AlarmChangesTag";
    case VCD_MergeListTag: return "VCD_MergeListTag";
    case VCD_SplitListTag: return "VCD_SplitListTag";
    case VCD_SystemEventTag: return "VCD_SystemEventTag";
    case VCD_ConfigInfoTag: return "VCD_KIVConfigInfoTag";
    case VCD_BlockTrackingMapTag: return "VCD_BlockTrackingMapTag";
    case VCD_AlarmEventTag: return "VCD_AlarmEventTag";
    case VCD_ConfigNameTag: return "VCD_KIVConfigNameTag";
    case VCD_ConfigHashTag: return "VCD_ConfigHashTag";
    default: return nullptr;
    }
}

}  // namespace

// Maps a 32-bit RTP time through the last sync pair, so the result is only as good as syncRtp_ and
// syncTime_. They are refreshed from absolute packet times or, without those, from the sync tag.
Time64 Plugin::rtpToAbsolute(std::uint32_t rtp) const { return rtpTimeToTime64(rtp, syncRtp_, syncTime_); }

// Accepts both forms of time, so callers can pass packetTime_ before or after its conversion; an
// absolute time is only masked.
Time64 Plugin::absolute(Time64 time) const {
    if ((time & kAbsoluteBits) != 0) return time & kMask51;
    return rtpToAbsolute(static_cast<std::uint32_t>(time));
}

void Plugin::enableRuleEngine(bool on) {
    // ruleEngineOff_ holds the opposite sense, so on differing from it means the engine is already
    // in the wanted state: on = true with ruleEngineOff_ = false returns here. The chain is thus
    // told of real changes only.
    if (on != ruleEngineOff_) return;
    if (log_->wants(0x02, 0x100)) log_->line("enableRuleEngine: %d", on ? 1 : 0);
    chain_.enableRuleEngine(on);
    ruleEngineOff_ = !on;
}

void Plugin::resetRuleEngine() {
    chain_.reset();
    {
        // The alarm queue has its own lock, held just for the clearing; objectEvents_ is outside
        // it.
        lock::ScopedLock guard(&alarmMutex_);
        alarmQueue_.clear();
    }
    objectEvents_.clear();
}

// Takes one RTP packet through its checks in order: header, repeat, sync pair, sequence gap,
// configuration hash, and then the raw view, a running search or the chain. payload has to point
// into the same buffer as packet, since the header length is checked against their distance.
void Plugin::processKivData(Time64 time, const unsigned char* payload, int payloadLength,
                            const unsigned char* packet) {
    // Held to the end of the call, so the tag handling and the host's alarm callback that run from
    // here run under mutex_.
    lock::ScopedLock guard(&mutex_);
    if (log_->tracing()) log_->traceLine(__FILE__, __LINE__, "processKivData %d start", payloadLength);
    if (!setPacketTime(time)) return;
    if (payload == nullptr || packet == nullptr || payloadLength < 0 || payload < packet) return;
    const std::size_t offset = static_cast<std::size_t>(payload - packet);
    // The fixed header has to lie in front of the payload before its bytes are read below.
    if (offset < C_RTPPacket::headerSize) return;

    const unsigned char first = packet[0];
    const unsigned char second = packet[1];
    const std::uint16_t sequence = read16(packet + 2);
    const std::uint32_t rtp = read32(packet + 4);
    if (log_->wants(0x40, 0x200)) log_->line("sequence number: %u", sequence);
    // The low four bits count the contributing sources, four bytes each: a first byte of 0x82 adds
    // 8 bytes to the fixed header.
    std::size_t headerLength = C_RTPPacket::headerSize + 4u * (first & 0x0F);
    const bool extension = (first & 0x10) != 0;
    if (extension) {
        // The extension header follows the contributing sources.
        if (offset < headerLength + 4) return;
        // The length field counts 32-bit words after the extension's own four bytes, hence the +
        // 1: a field of 3 adds 16 bytes.
        headerLength += 4u * (read16(packet + headerLength + 2) + 1u);
    }
    // Only RTP version 2 with payload type 98 (0x62) goes on; the mask takes the marker bit out of
    // the comparison.
    if ((first & 0xC0) != 0x80 || (second & 0x7F) != 0x62) return;
    // The header as computed must end exactly where the caller says the payload begins; otherwise
    // the tags would be read from the wrong place.
    if (headerLength != offset || headerLength > kMaxRtpPacket) {
        if (log_->wants(0x40, 0x200)) {
            log_->line("headerlength %zu does not match the payload offset %zu", headerLength, offset);
        }
        return;
    }
    const std::uint32_t packetLength = static_cast<std::uint32_t>(headerLength) + static_cast<std::uint32_t>(payloadLength);

    // Comes before the test for repeats, so a packet received twice is also dumped twice.
    if (streamDump_ != nullptr && streamDump_->isOpen()) (void)streamDump_->dumpPacket(packet, packetLength);
    if (log_->wants(0x08, 0x200)) {
        char text[40];
        log_->line("time: %s", formatTime64(time, text, sizeof text));
    }
    // A repeat of the last packet.
    if (haveLastRtp_ && sequence == lastSequence_ && rtp == lastRtp_) return;
    // An absolute packet time makes a fresh sync pair with this packet's RTP time: 19 high bits
    // and 32 low bits, together the 51 bits of a stream time. This has to happen before the tags
    // are handled, as their RTP times are converted with it.
    if ((packetTime_ & kAbsoluteBits) != 0) {
        syncRtp_ = rtp;
        syncTime_.high = static_cast<std::uint32_t>(packetTime_ >> 32) & 0x7FFFF;
        syncTime_.low = static_cast<std::uint32_t>(packetTime_);
    }
    if (log_->wants(0x40, 0x200)) log_->line("%sheaderlength: %zu", extension ? "extensionbit " : "", headerLength);
    // The cast makes the count wrap, so 65535 is followed by 0.
    const auto expected = static_cast<std::uint16_t>(lastSequence_ + 1);
    // Stored already here, so that the early return for an empty payload still moves the count on
    // by one. A packet that runs to the end stores its real number instead.
    lastSequence_ = expected;
    // With 7 as the last number, 9 is a gap because 8 was expected. A sequence number of 0 does
    // not count as one, nor does any jump while the host has an alarm callback.
    const bool gap = sequence != expected && sequence != 0 && alarmCallback_ == nullptr;
    const bool marker = (second & 0x80) != 0;

    // The frame a marker packet completed ends before the next frame's
    // first tags arrive.
    if (!searchInstance() && frameComplete_) {
        display_.endFrame();
        frameComplete_ = false;
    }
    canvas_.setFrameTime(streamTime_);
    effects_.setCurrentTime(streamTime_);

    // Looks ahead for the configuration hash so that the rule engine is switched before this
    // packet's tags are handled. The first hash tag that is long enough ends the walk; without one
    // the engine keeps its state.
    if (!searchInstance()) {
        const unsigned char* tag = payload;
        std::size_t left = static_cast<std::size_t>(payloadLength);
        while (left > 3) {
            // A tag header is four bytes: a 14-bit id, then a 12-bit body length. The bytes 01 02
            // 00 10 mean id 258 with a body of 16, so the next tag starts 20 bytes on.
            const unsigned id = (tag[0] & 0x3Fu) * 256u + tag[1];
            const std::size_t body = (tag[2] & 0x0Fu) * 256u + tag[3];
            // A body that would run past the payload ends the walk.
            if (4 + body > left) break;
            if (id == VCD_ConfigHashTag && body > kConfigHashBody) {
                std::uint8_t digest[16];
                // The digest starts at the second byte of the body, after the four header bytes.
                // The engine runs only if this digest differs from that of the record's script.
                std::memcpy(digest, tag + 5, sizeof digest);
                enableRuleEngine(!record_->scriptDigestEquals(digest));
                break;
            }
            tag += 4 + body;
            left -= 4 + body;
        }
    }

    if (editor_.rawDataView()) {
        C_SelfDestructingRTPPacket* copy = C_SelfDestructingRTPPacket::create();
        if (copy != nullptr) {
            // A failed copy is emptied rather than thrown away: processVCDPacket() then skips the
            // decoding but still drops the reference.
            if (!copy->assign(packet, packetLength)) (void)copy->setLength(0);
            processVCDPacket(copy);
        }
    } else {
        // An empty payload marks the end of the stream: the object events still open are reported
        // and a running search is closed. In the raw data view this does not happen.
        if (payloadLength == 0) {
            updateAlarmColouring(true);
            stopForensicSearch();
            return;
        }
        // After lost packets the state built from earlier ones no longer fits, so rule engine,
        // queued alarms, open object events, dome state and drawn history all start again.
        if (gap) {
            if (log_->wants(0x02, 0x100)) {
                log_->line("clear history, sequence numbers: %u+1 != %u", static_cast<unsigned>(expected - 1),
                           static_cast<unsigned>(sequence));
            }
            lastSlowTime_ = 0;
            domeState_ = VCDDomeInfo{};
            domeState_.domeState = 1;
            resetRuleEngine();
            if (!searchInstance()) display_.clearHistory();
            if (packetTime_ != 0) {
                // Made absolute first, because the effects are stored with absolute times and
                // would not match a bare RTP value.
                packetTime_ = absolute(packetTime_);
                if (log_->wants(0x02, 0x100)) {
                    char text[40];
                    log_->line("jump to timestamp: %s", formatTime64AsLocal(packetTime_, text, sizeof text));
                }
                effects_.setCurrentTime(packetTime_);
                // With no extra bits the mask comes from the effects alone, at the time just set.
                updateAlarmMask(0);
            } else if (!searchInstance()) {
                effects_.setCurrentTime(0);
                editor_.markAlarmedObjects(0, streamTime_);
            }
            alarmState_ = 0;
        }
        if (forensicSearch_ != nullptr) {
            // Each packet with the layers of its own tags.
            (void)forensicSearch_->processPacket(packet, packetLength, -1);
        } else {
            chain_.processKivData(packet, packetLength);
        }
    }
    if (modeFlags_ != 0 && marker) {
        if (log_->wants(0x20, 0x200)) log_->line("frame complete");
        refreshPausedFrame();
    }
    // Only noted here. The next packet ends the frame on the display before its own tags are
    // handled.
    if (marker) frameComplete_ = true;
    lastSequence_ = sequence;
    lastRtp_ = rtp;
    haveLastRtp_ = true;
    if (log_->tracing()) log_->trace(__FILE__, __LINE__, "processKivData", false);
}

// Consumes one reference to the packet, so a caller must not use it afterwards unless it holds
// another. Any return added between the null test and dropReference() would leak it.
void Plugin::processVCDPacket(C_VCDPacket* packet) {
    if (packet == nullptr) return;
    if (log_->tracing()) log_->trace(__FILE__, __LINE__, "processVCDPacket", true);
    if (alarmCallback_ == nullptr && log_->wants(0x20, 0x400)) effects_.dump(*log_->stream());
    if (packet->isA(C_RTPPacket_className)) {
        const auto* rtp = static_cast<const C_RTPPacket*>(packet);
        if (rtp->length() > 0 && decoder_.decodePacket(rtp->data(), rtp->length())) {
            for (; decoder_.hasTag(); decoder_.nextTag()) {
                // A search instance dispatches only the tag with counter 0; continue still moves
                // the decoder on through nextTag().
                if (searchInstance() && decoder_.getTagCounter() != 0) continue;
                dispatchTag();
            }
            (void)decoder_.finishPacket();
        }
        // Stands outside the decoding branch, so a marker packet that fails to decode still closes
        // its frame. Two bytes are needed because the marker is the top bit of the second.
        if (rtp->length() >= 2 && (rtp->data()[1] & 0x80) != 0) {
            updateAlarmMask(static_cast<std::uint16_t>(eventStateMask_));
            if ((modeFlags_ & kMouseFlag) != 0 || searchInstance()) updateAlarmColouring(false);
        }
    }
    packet->dropReference();
    if (log_->tracing()) log_->trace(__FILE__, __LINE__, "processVCDPacket", false);
}

// Handles the tag the decoder currently stands on. Most cases decode into a local value and pass
// it on only if that succeeds; a few hand the raw body to the display.
void Plugin::dispatchTag() {
    BitReader reader;
    decoder_.getTagReader(reader);
    const std::uint8_t* data = reader.current();
    const std::uint32_t size = reader.bytesLeft();
    if (const char* name = traceOnlyTagName(decoder_.getTagId()); name != nullptr && log_->tracing()) {
        log_->traceLine(__FILE__, __LINE__, "packet %s start", name);
    }
    switch (decoder_.getTagId()) {
    case VCD_FrameInfoTag: {
        // Cleared before the decoding, so even a damaged frame tag starts the frame without the
        // last one's event bits and crowd flag.
        eventStateMask_ = 0;
        crowdInfoValid_ = false;
        std::uint16_t skip = 0, width = 0, height = 0;
        if (!decoder_.decodeFrameInfo(skip, width, height)) break;
        frameSizeChanged(skip, width, height);
        break;
    }
    case VCD_AlarmFlagsTag: {
        std::uint32_t flags = 0;
        if (decoder_.decodeAlarmFlags(flags)) display_.setStatusWord(flags);
        break;
    }
    case VCD_MotionMapTag: {
        auto map = std::make_unique<VCDMotionMap>();
        if (decoder_.decodeMotionMap(*map)) display_.setMotionMap(*map);
        break;
    }
    case VCD_ObjectPropTag:
        // With an alarm callback set, object bodies are not passed to the display.
        if (alarmCallback_ == nullptr) display_.processObjectPacket(data, size);
        break;
    case VCD_EventStateTag: {
        std::uint32_t mask = 0;
        if (!decoder_.decodeEventState(mask)) break;
        eventStateMask_ = mask;
        if (log_->wants(0x20, 0x400)) {
            char now[64];
            log_->line("%s Mask: 0x%X", localTimeText(now, sizeof now), mask);
        }
        updateAlarmMask(static_cast<std::uint16_t>(mask));
        log_->trace(__FILE__, __LINE__, "VCD_EventStateTag", false);
        break;
    }
    case VCD_SyncInfoTag: {
        // With absolute packet times processKivData() has already set the sync pair, so the tag is
        // merely logged; otherwise the tag supplies it.
        if ((packetTime_ & kAbsoluteBits) != 0) {
            if (log_->wants(0x20, 0x400)) {
                char now[64];
                log_->line("time %s, syncrtp %u, syncutc %u %u", localTimeText(now, sizeof now), syncRtp_,
                           syncTime_.high, syncTime_.low);
            }
        } else {
            std::uint32_t rtp = 0, high = 0, low = 0;
            if (decoder_.decodeSyncInfo(rtp, high, low)) {
                syncRtp_ = rtp;
                syncTime_.high = high & 0x7FFFF;
                syncTime_.low = low;
                // Converted at once with the new pair, so the tags that follow in this packet see
                // an absolute time.
                packetTime_ = rtpToAbsolute(static_cast<std::uint32_t>(packetTime_));
            }
        }
        // An old crowd density is replaced by an empty one after more than three seconds without a
        // new one. The flag keeps a density received since the last frame tag from being wiped.
        if (!crowdInfoValid_ && difference51(packetTime_, lastCrowdTime_) > static_cast<std::int64_t>(kCrowdStale)) {
            const VCDCrowdDensity none{};
            display_.setCrowdDensity(none);
            editor_.showAlarmState(reinterpret_cast<const std::uint8_t*>(&none));
        }
        break;
    }
    case VCD_ObjectExtensionTag:
        // The walk over the extensions keeps nothing: only its trace is left.
        log_->trace(__FILE__, __LINE__, "updateObjectExtension", true);
        log_->trace(__FILE__, __LINE__, "updateObjectExtension", false);
        if (alarmCallback_ == nullptr) display_.processObjectExtension(data, size);
        break;
    case VCD_StdEvent1Tag: {
        std::uint32_t start = 0, eventId = 0, objectId = 0;
        // This event only has its low 16 id bits used, and it also colours the object; the second
        // kind below marks the editor's object instead and passes false.
        if (decoder_.decodeStdEvent1(start, eventId, objectId)) taskEvent(start, eventId & 0xFFFF, objectId, true);
        break;
    }
    case VCD_StdEvent2Tag: {
        std::uint32_t start = 0, eventId = 0, objectId = 0, extra = 0;
        if (decoder_.decodeStdEvent2(start, eventId, objectId, extra)) {
            editor_.markAlarmedById(static_cast<int>(eventId & 0xFFFF), streamTime_);
            taskEvent(start, eventId & 0xFFFF, objectId, false);
        }
        break;
    }
    case VCD_ObjectStateTag: {
        std::uint32_t objectId = 0;
        std::uint16_t mask = 0;
        if (!decoder_.decodeObjectState(objectId, mask)) break;
        if (log_->wants(0x08, 0x400)) log_->line(" oid:%u objState: %u state : %u", objectId, mask, mask);
        C_VCDGeometryComponentIfc* world = chain_.geometryComponent();
        if (world == nullptr) break;
        C_VCDObjectState* object = world->getObject(objectId);
        if (object == nullptr) break;
        const bool active = world->isObjectCurrent(object);
        const Time64 now = absolute(packetTime_);
        // Bit n stands for event n + 1, so a mask of 0x5 touches events 1 and 3. Each object and
        // event pair has one entry, which gathers the span until updateAlarmColouring() reports
        // it.
        for (std::uint32_t bit = 0; bit < 16; ++bit) {
            if ((mask & (1u << bit)) == 0) continue;
            auto [entry, inserted] = objectEvents_.try_emplace({objectId, bit + 1});
            if (inserted) {
                entry->second.start = now;
                entry->second.end = now;
            } else if (active) {
                // The end moves only while the object is current; for one that is not, the last
                // confirmed time stays.
                entry->second.end = now;
            }
            entry->second.seen = true;
        }
        break;
    }
    case VCD_BlockTrackingMapPolarTag: {
        auto map = std::make_unique<VCDPolarMap>();
        map->magnitudeBits = 2;
        map->angleBits = 5;
        map->polarValue = 10;
        if (decoder_.decodeBlockTrackingMapPolar(*map)) display_.setBlockMap(*map);
        break;
    }
    case VCD_CrowdDensityTag: {
        VCDCrowdDensity crowd{};
        crowdInfoValid_ = decoder_.decodeCrowdDensity(crowd);
        if (crowdInfoValid_) {
            // Read by the stale test in the sync tag's case, so it is moved only by a density that
            // decoded.
            lastCrowdTime_ = packetTime_;
            display_.setCrowdDensity(crowd);
            editor_.showAlarmState(reinterpret_cast<const std::uint8_t*>(&crowd));
        }
        break;
    }
    case VCD_DomeInfoTag:
        if (decoder_.decodeDomeInfo(domeState_)) {
            display_.setDomeState(domeState_);
            ptzPosition position;
            position.pan = domeState_.pan;
            position.tilt = domeState_.tilt;
            position.zoom = domeState_.zoom;
            editor_.setPtzPosition(position);
        }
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
    case VCD_KIVConfigTag: {
        // The configuration the camera runs: its labels name the object
        // that a dome follows.
        C_KIVConfigDecoder configuration;
        for (bool more = configuration.open(BitReader(data, size)); more; more = configuration.nextTag()) {
            CalibrationLabel label{};
            if (configuration.decodeKIVConfigTag54(label)) display_.setTrackingInfo(label);
        }
        break;
    }
    default:
        break;
    }
}

smart_string Plugin::taskName(std::uint32_t eventId, bool anyKind) const {
    TaskContent task;
    // getTask() returns 0 when the task exists; an unknown id gives an empty name.
    if (record_->script.getTask(static_cast<int>(eventId), task) != 0) return smart_string();
    static constexpr std::uint8_t kinds[] = {0, 2, 5, 6, 8, 9, 10, 11};
    // Unless anyKind is set, only the listed types give a name: a task of type 1 comes back empty,
    // one of type 2 does not.
    if (!anyKind && std::memchr(kinds, task.type, sizeof kinds) == nullptr) return smart_string();
    return task.name();
}

// Completes the shared alarmRecord_ and queues a copy. The task name is not set here, so a caller
// has to store it first or the alarm goes out with the previous one.
void Plugin::queueAlarm(Time64 packetTime, Time64 start, std::uint32_t eventId, std::uint32_t objectId,
                        const std::uint8_t* box) {
    // Without a box the old corner values stay in the record, so readers must look at hasBox
    // first.
    alarmRecord_.hasBox = box != nullptr;
    if (box != nullptr) {
        alarmRecord_.boxLeft = box[0];
        alarmRecord_.boxTop = box[1];
        alarmRecord_.boxRight = box[2];
        alarmRecord_.boxBottom = box[3];
    }
    alarmRecord_.packetTime = packetTime;
    alarmRecord_.startSeconds = static_cast<std::int32_t>(start / kSecond);
    // 90 ticks make a millisecond: a start of 225000 is 2500 ms, which leaves 500 here.
    alarmRecord_.startMilliseconds = static_cast<std::int32_t>((start / 90) % 1000);
    alarmRecord_.eventId = static_cast<std::uint8_t>(eventId);
    alarmRecord_.objectId = objectId;
    const std::int64_t span = difference51(packetTime, start);
    // A start later than the packet gives 0 rather than a huge unsigned number, and a very long
    // span stops at the 32-bit limit.
    alarmRecord_.durationMilliseconds =
        span <= 0 ? 0 : static_cast<std::uint32_t>(std::min<std::int64_t>(span / 90, 0xFFFFFFFFll));
    {
        lock::ScopedLock guard(&alarmMutex_);
        alarmQueue_.push(AlarmInfo(alarmRecord_));
    }
    // Called after the push and with alarmMutex_ released, so the alarm is already queued when the
    // host hears of it: once with the start and 1, then with the packet time and 0.
    if (alarmCallback_ != nullptr) {
        alarmCallback_(alarmUser_, start, 1);
        alarmCallback_(alarmUser_, packetTime, 0);
    }
}

void Plugin::taskEvent(std::uint32_t rtpStart, std::uint32_t eventId, std::uint32_t objectId, bool effects) {
    const Time64 start = rtpToAbsolute(rtpStart);
    const Time64 now = absolute(packetTime_);
    Plugin* tell = alarmCallback_ != nullptr ? this : nullptr;
    if (effects) {
        // An event older than one second is drawn in two parts. If now is start + 270000, the
        // first colour runs from start to start + 180000 and the alarm colour from there to start
        // + 360000. A younger event gets the alarm colour alone.
        if (difference51(now, start) > static_cast<std::int64_t>(kSecond)) {
            addColourEffect(effects_, kBeforeAlarmColour, objectId, eventId, start, add51(now, -90000), 1, tell);
            if (log_->wants(0x08, 0x400)) {
                log_->line("%llu - %llu before alarm oid:%u eid:%u", ticks(start), ticks(now), objectId, eventId);
            }
        }
        addColourEffect(effects_, kAlarmColour, objectId, eventId, add51(now, -90000), add51(now, 90000), 2, tell);
        if (log_->wants(0x08, 0x400)) {
            log_->line("%llu - %llu alarm oid:%u eid:%u", ticks(now), ticks(add51(now, 180000)), objectId, eventId);
        }
    }
    if (alarmCallback_ == nullptr) return;
    // Has to come before queueAlarm(), which copies the record.
    alarmRecord_.taskName = taskName(eventId, false);
    queueAlarm(now, start, eventId, objectId);
    if (log_->wants(0x08, 0x400)) {
        log_->line("%llu - %llu alarm line oid:%u eid:%u", ticks(start), ticks(alarmRecord_.packetTime), objectId,
                   eventId);
    }
}

void Plugin::stopForensicSearch() {
    // Does nothing without a search, so it can be called on every stream end. Clearing the pointer
    // afterwards sends later packets to the chain again.
    if (forensicSearch_ == nullptr) return;
    (void)forensicSearch_->endSearch();
    destroyForensicSearch(forensicSearch_);
    forensicSearch_ = nullptr;
}

void Plugin::onObjectAlarm(const C_FSObjectAlarmRecord& hit) {
    if (alarmCallback_ == nullptr) return;
    // The hit gives seconds and milliseconds; both are brought to ticks of 90 per millisecond, so
    // a duration of 1500 ms adds 135000 below.
    const Time64 start = (Time64{hit.seconds} * kSecond + Time64{hit.milliseconds} * 90) & kMask51;
    const Time64 end = add51(start, static_cast<std::int64_t>(hit.durationMs) * 90);
    // A single event of a task that counts or lingers carries no task name.
    TaskContent task;
    const bool known = record_->script.getTask(static_cast<int>(hit.stateNumber), task) == 0;
    // Tests the top bit of detail: 0x80 reads as -128 and means a single event, 0x7F does not.
    const bool single = static_cast<std::int8_t>(hit.detail) < 0;
    alarmRecord_.taskName = known && !((task.type == 1 || task.type == 3) && single) ? task.name() : smart_string();
    if (log_->wants(0x08, 0x400)) {
        log_->line("%llu - %llu alarm oid:%u eid:%u", static_cast<unsigned long long>(start),
                   static_cast<unsigned long long>(end), hit.objectId, static_cast<unsigned>(hit.stateNumber));
    }
    const std::uint8_t box[4] = {hit.left, hit.top, hit.right, hit.bottom};
    // The end takes the place of the packet time, so the duration worked out from the two is the
    // hit's own.
    queueAlarm(end, start, hit.stateNumber, hit.objectId, box);
}

void Plugin::updateAlarmMask(std::uint16_t extraBits) {
    if (searchInstance()) return;
    // Joins the caller's bits with those of the effects active at the current time; an event stays
    // marked while either source has it.
    const auto mask = static_cast<std::uint16_t>(extraBits | effects_.alarmEventMask(effects_.currentTime()));
    // The editor is told of changes only, which relies on alarmState_ holding the mask it was last
    // given.
    if (mask == alarmState_) return;
    if (log_->wants(0x08, 0x400)) {
        char now[64];
        log_->line("%s event mask: 0x%X", localTimeText(now, sizeof now), mask);
    }
    alarmState_ = mask;
    editor_.markAlarmedObjects(mask, streamTime_);
}

// Works in two steps: the first stores a new size where the record keeps it, the second rebuilds
// the display if frameFormatChanged_ is set.
void Plugin::frameSizeChanged(std::uint16_t skip, std::uint16_t width, std::uint16_t height) {
    if (width != 0 && height != 0) {
        // The scene settings or the resolution tag keep the analysis
        // resolution when the record has them.
        const auto keep = [&](std::uint16_t& storedWidth, std::uint16_t& storedHeight) {
            if (storedWidth == width && storedHeight == height) return;
            storedWidth = width;
            storedHeight = height;
            frameFormatChanged_ = true;
        };
        // Options 0 and 36 take precedence over 75. In these two cases a new size only raises the
        // flag; in the last one format, display and script take the size at once and the flag is
        // left alone.
        if (record_->getOption(0) || record_->getOption(36)) {
            keep(record_->sceneSettings.width, record_->sceneSettings.height);
        } else if (record_->getOption(75)) {
            keep(record_->frameResolution.width, record_->frameResolution.height);
        } else if (record_->format.width != width || record_->format.height != height) {
            record_->format.setFrameSize(width, height);
            (void)display_.setImageSize(width, height);
            record_->ensureScriptResolution();
            record_->script.setResolution(width, height);
        }
    }
    if (!frameFormatChanged_) return;
    // Taken back before the size is tested, so a pending change that meets a zero width or height
    // clears the history and is then used up.
    frameFormatChanged_ = false;
    if (log_->wants(0x08, 0x8800)) log_->line("Fskip:%u Fwidth:%u Fheight:%u", skip, width, height);
    display_.clearHistory();
    if (width == 0 || height == 0) return;
    record_->format.setFrameSize(width, height);
    record_->script.setResolution(width, height);
    (void)display_.setImageSize(width, height);
    // The editor's objects are drawn for the new size.
    (void)editor_.applyConfiguration();
}

// Closes the object events that have ended and reports each as an effect and, with a callback, as
// an alarm. With end set, all entries are closed.
void Plugin::updateAlarmColouring(bool end) {
    const Time64 now = absolute(packetTime_);
    C_VCDGeometryComponentIfc* world = chain_.geometryComponent();
    // No step in the loop header: an entry is either passed with ++it or erased, and erase()
    // supplies the next position.
    for (auto it = objectEvents_.begin(); it != objectEvents_.end();) {
        const auto [objectId, event] = it->first;
        ObjectEvent& entry = it->second;
        if (end) {
            entry.seen = false;
        } else {
            C_VCDObjectState* object = world != nullptr ? world->getObject(objectId) : nullptr;
            // An event is over when its object is gone, or when the object is current but the
            // event's end was not moved to this packet's time, meaning its bit was not set. If the
            // object exists but is not current, the entry stays open.
            if (object == nullptr || (world->isObjectCurrent(object) && entry.end != now)) entry.seen = false;
        }
        if (entry.seen) {
            ++it;
            continue;
        }
        if (log_->wants(0x08, 0x400)) {
            log_->line("%llu-%llu ObjectId %u State: %u EFFECT_COLOR_ALARM", ticks(entry.start), ticks(entry.end),
                       objectId, event);
        }
        // An entry whose end lies before its start is dropped without a report; equal times still
        // count.
        if (difference51(entry.end, entry.start) >= 0) {
            addColourEffect(effects_, kAlarmColour, objectId, event, entry.start, entry.end, 2,
                            alarmCallback_ != nullptr ? this : nullptr);
            if (alarmCallback_ != nullptr) {
                // Any task type may give its name here, unlike in taskEvent().
                alarmRecord_.taskName = taskName(event, true);
                queueAlarm(entry.end, entry.start, event, objectId);
            }
        }
        // Reported once.
        it = objectEvents_.erase(it);
    }
}

}  // namespace MOB
