/*
 * Runs video analytics rules on a stream of RTP metadata packets and sends the packets on with the
 * results added. Each packet is stripped of generated tags, queued in the merger and decoded into
 * the world state, while the events raised on the way wait in a queue. The packet with the marker
 * closes the frame: the rules run, the waiting events are handed over, result tags are merged and
 * the queue is flushed. State bits are settled only then, so they are patched into the tags as
 * packets leave. With the rules switched off, packets keep the tags they came with.
 */
#include "common/share/rule_engine/live/rule_engine_wrapper.h"

#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/foundation/bit_writer.h"
#include "common/foundation/dump_writer.h"
#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/event_engine/event_engine.h"
#include "common/share/evtmgr/wrapper_events.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/live/rule_engine_manager.h"
#include "common/share/rule_engine/live/rtp_tags.h"
#include "common/share/rule_engine/live/rule_frame_tags.h"
#include "common/share/vcd/metadata/layer_tag_writers.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "common/share/vcd/world/world_state.h"

namespace {


void trace(const char* text) {
    if (traceLogEnabled()) traceLogPuts(text);
}

void traceFailed(std::uint32_t request) {
    if (traceLogEnabled(70)) traceLogPrintf("readConfigProperties %u FAILED\n", request);
}

// The task types offered by request 5.
constexpr std::uint8_t kTaskTypes[] = {
    5, 1,
    'O', 'b', 'j', 'e', 'c', 't', ' ', 'i', 'n', ' ', 'f', 'i', 'e', 'l', 'd', 0, 2,
    'C', 'r', 'o', 's', 's', 'i', 'n', 'g', ' ', 'l', 'i', 'n', 'e', 0, 6,
    'F', 'o', 'l', 'l', 'o', 'w', 'i', 'n', 'g', ' ', 'r', 'o', 'u', 't', 'e', 0, 40,
    'F', 'l', 'o', 'w', ' ', 'i', 'n', ' ', 'f', 'i', 'e', 'l', 'd', 0, 42,
    'M', 'o', 't', 'i', 'o', 'n', ' ', 'i', 'n', ' ', 'f', 'i', 'e', 'l', 'd', 0,
};
// One count byte, then five entries of an id byte and a NUL-terminated name: 1 + 17 + 15 + 17 + 15
// + 17 = 82. A new entry changes the count byte and this sum; request 5 copies and reports the
// table by its sizeof.
static_assert(sizeof kTaskTypes == 82);

// The first format that matches gives the name, so the order of the tests decides if several hold.
// Request 0 of readConfigProperties reports the same three formats as separate bits.
const char* algorithmName(const C_VCDWorldState& world) {
    if (world.isYraFormat()) return "Yra";
    if (world.isFlowFormat()) return "Flow";
    if (world.isMotionFormat()) return "Motion";
    return "Unknown";
}

}  // namespace

// A part that cannot be made stays a null pointer or a zero flag, which valid() gathers into one
// answer.
C_VCDRuleEngineWrapper::C_VCDRuleEngineWrapper(const Settings& settings)
    : line_(settings.line),
      eventQueueing_(settings.eventQueueing),
      objectMap_(settings.objectMap),
      faceMap_(settings.faceMap),
      hookContext_(settings.hookContext),
      transform_(settings.transform) {
    ruleEventCallback_.bind(this, &C_VCDRuleEngineWrapper::onRuleEvent);
    worldState_ = new WorldState();
    if (worldState_ != nullptr) {
        worldState_->bind(this, &C_VCDRuleEngineWrapper::queueEvent);
        worldState_->setLine(line_);
        // A map that is not wanted is asked for with 0 bits; a failure for either map makes the
        // wrapper invalid.
        mapsReady_ = worldState_->initMaps(objectMap_ != 0 ? C_VCDWorldState::objectBits : 0,
                                           faceMap_ != 0 ? C_VCDWorldState::faceBits : 0)
                         ? 1
                         : 0;
        worldState_->setTransform(transform_);
    }
    // Both tags start with zero bits as placeholders. endFrame merges them before the rules have
    // run, and patchPacket writes the final bits when the packet goes out.
    const std::uint8_t zero[2] = {0, 0};
    // Two bytes always fit the tag packets.
    (void)eventStateTag_.setTag(VCD_EventStateTag, zero, sizeof zero);
    (void)alarmFlagsTag_.setTag(2, zero, sizeof zero);
    // Built from the hash as it stands before any configuration, so that frames can carry a hash
    // tag from the start; configure() builds it again.
    hashTagReady_ = buildConfigHashTag(configHash_, hashTag_) ? 1 : 0;
    merger_ = createTracked<C_SimpleVCDTagpacketMerger>(__FILE__, __LINE__, static_cast<C_MergedPacketOutput*>(this));
    (void)init();  // traced; valid() tells
}

// The order follows who points to whom. The manager goes while the world state and the callback it
// was given still exist. The listener is unhooked before the event engine is destroyed, or the
// world state would be left with a dangling pointer. The world state outlives the event engine,
// which was built on pointers to it.
C_VCDRuleEngineWrapper::~C_VCDRuleEngineWrapper() {
    if (merger_ != nullptr) merger_->clear();
    destroyTracked(__FILE__, __LINE__, manager_);
    if (worldState_ != nullptr) worldState_->setEventListener(nullptr);
    destroyTracked(__FILE__, __LINE__, eventEngine_);
    delete worldState_;
    destroyTracked(__FILE__, __LINE__, merger_);
}

// Makes just what is still missing, so a repeated call retries a part that failed and leaves the
// others alone. A part that is created but fails its own set-up is destroyed again and counts as
// missing.
bool C_VCDRuleEngineWrapper::init() {
    if (manager_ == nullptr) {
        manager_ = createTracked<C_VCDRuleEngineManager>(__FILE__, __LINE__, hookContext_);
        if (manager_ != nullptr && !manager_->create()) {
            destroyTracked(__FILE__, __LINE__, manager_);
            manager_ = nullptr;
        }
        if (manager_ == nullptr) trace("RuleEngine: RuleEngineManager could not be created!\n");
    }
    if (eventEngine_ == nullptr) {
        if (worldState_ != nullptr) {
            eventEngine_ = createTracked<C_EventEngineWrapper_EE>(
                __FILE__, __LINE__, static_cast<I_VCDReadWorldState*>(worldState_),
                static_cast<const I_KivTypes*>(worldState_), line_, std::uint32_t{eventQueueing_});
        }
        if (eventEngine_ != nullptr && !eventEngine_->init()) {
            destroyTracked(__FILE__, __LINE__, eventEngine_);
            eventEngine_ = nullptr;
        }
        if (eventEngine_ == nullptr) {
            trace("RuleEngine: eventEngine could not be created!\n");
        } else {
            // The world state cannot be null here, since the event engine is created only when
            // there is one.
            worldState_->setEventListener(eventEngine_);
        }
    }
    return manager_ != nullptr && eventEngine_ != nullptr;
}

// A loaded rule engine is not asked for: a wrapper without a configuration is valid and still
// passes packets on.
bool C_VCDRuleEngineWrapper::valid() const {
    return worldState_ != nullptr && worldState_->valid() && mapsReady_ != 0 && merger_ != nullptr &&
           manager_ != nullptr && eventEngine_ != nullptr;
}

// Switching the rules off leaves the engine in place, so this can turn true again without a new
// configuration.
bool C_VCDRuleEngineWrapper::rulesActive() const {
    return ruleEngineEnabled_ != 0 && manager_ != nullptr && manager_->ruleEngine() != nullptr;
}

C_VCDWorldState* C_VCDRuleEngineWrapper::world() const { return worldState_; }

C_VCDGeometryComponentIfc* C_VCDRuleEngineWrapper::geometryComponent() const { return worldState_; }

I_VCDReadWorldState* C_VCDRuleEngineWrapper::worldState() { return worldState_; }

bool C_VCDRuleEngineWrapper::getSnapshot(C_VCDSnapshot* target) {
    return worldState_ != nullptr && worldState_->getSnapshot(target);
}

// The pointer is stored and handed on, and nothing here deletes it, so the transform must live as
// long as it is in use.
void C_VCDRuleEngineWrapper::setHomoTransform(PTZ_TransformIfc* transform) {
    transform_ = transform;
    if (manager_ != nullptr && worldState_ != nullptr) worldState_->setTransform(transform);
}

void C_VCDRuleEngineWrapper::dropRuleEngine() {
    if (manager_ != nullptr) manager_->dropRuleEngine();
}

// Packets.

void C_VCDRuleEngineWrapper::processVCDPacket(C_VCDPacket* packet) {
    // The caller's reference passes to this method: each path below drops it or hands it to the
    // world state.
    if (packet == nullptr) return;
    if (!packet->isA(C_RTPPacket_className) || worldState_ == nullptr || merger_ == nullptr) {
        packet->dropReference();
        return;
    }
    auto* rtp = static_cast<C_RTPPacket*>(packet);
    if (rtp->length() < C_RTPPacket::headerSize) {
        packet->dropReference();  // not even a header: no marker to read
        return;
    }
    // The payload's start, the same before and after the strip (which only
    // shortens the packet down to it at most).
    std::uint32_t offset = 0;
    const bool payload = rtp->payloadOffset(offset);
    // Reading in place strips the packet during the same walk, so it is tried only with the rules
    // on and a payload found. Everything else takes the two-step path, which also deals with a
    // packet without a payload.
    if (ruleEngineEnabled_ != 0 && payload && worldState_->takesTagsInPlace(rtp->data(), rtp->length(), offset)) {
        processInPlace(*rtp, offset);
    } else {
        processStripped(*rtp, offset, payload);
    }
}

void C_VCDRuleEngineWrapper::processStripped(C_RTPPacket& packet, std::uint32_t offset, bool payload) {
    C_RTPPacket* rtp = &packet;
    TagScan scan;
    // With the rules off, or without a payload, the scan stays empty and the packet keeps its
    // tags. Otherwise the strip may shorten the packet down to offset, which is what the emptiness
    // test below looks for.
    if (ruleEngineEnabled_ != 0 && payload) {
        stripGeneratedTagsFrom(*rtp, offset, [&scan](const C_RTPTagView& tag) { scan.take(tag); });
    }
    lastTimestamp_ = rtp->timestamp();
    frameComplete_ = rtp->marker() ? 1 : 0;
    if (!payload || offset == rtp->length()) {
        dropEmptyPacket(packet);
    } else {
        // The merger needs its own reference before the world state takes ours, which may be the
        // last one. The size check comes before the decoding, so that the packet's contents are
        // read against the new resolution.
        merger_->append(rtp);
        checkFrameSize(rtp->data() + offset, rtp->length() - offset);
        worldState_->processVCDPacket(rtp);  // takes our reference; the queue holds its own
        // Without rules there is nothing to evaluate or add, so a packet with contents that ends
        // the frame just releases the queue.
        if (ruleEngineEnabled_ == 0) {
            if (frameComplete_ != 0) flush();
            return;
        }
        applyTagScan(scan);
    }
    if (frameComplete_ == 0) return;
    endFrame();
}

void C_VCDRuleEngineWrapper::processInPlace(C_RTPPacket& packet, std::uint32_t offset) {
    // As processVCDPacket, the world state reading each whole tag on the
    // walk that strips the packet: the packet is queued, its size checked
    // and the world state's packet begun at the first tag that stays, as
    // they would be after the walk; the tags the walk passes before it are
    // generated ones, which the world state does not read. From the first
    // fragment (or the end of the walk) on, the world state's decoder takes
    // the rest once the packet is stripped.
    lastTimestamp_ = packet.timestamp();
    frameComplete_ = packet.marker() ? 1 : 0;
    std::uint8_t* data = packet.data();
    TagScan scan;
    bool begun = false;
    std::uint32_t rest = 0;  // where the decoder takes over; 0 while tags are read in place
    const std::uint32_t stop = stripGeneratedTagsSeeing(packet, offset, [&](const C_RTPTagView& tag, bool generated) {
        if (generated) {
            // Tags lie behind the RTP header, so a real position is never 0 and 0 can mean "not
            // set". The first fragment fixes the position; later ones leave it alone.
            if (rest == 0 && (tag.header & (VCD_TAG_CONTINUATION | VCD_TAG_MORE)) != 0) {
                rest = static_cast<std::uint32_t>(tag.start - data);
            }
            return;
        }
        scan.take(tag);
        // The scan still sees the staying tags after a fragment, but the world state must not: the
        // decoder will read everything from rest on, and a tag taken here as well would be read
        // twice.
        if (rest != 0) return;
        if ((tag.header & (VCD_TAG_CONTINUATION | VCD_TAG_MORE)) != 0) {
            rest = static_cast<std::uint32_t>(tag.start - data);
            return;
        }
        // Queueing waits for the first whole tag that stays, so a packet made up of generated tags
        // never enters the merger.
        if (!begun) {
            begun = true;
            merger_->append(&packet);
            // checkFrameSize for this first tag, whole and within the packet.
            if (tag.start == data + offset && tag.id() == VCD_FrameInfoTag && tag.layer() == 0 && tag.length >= 6) {
                takeFrameSize(tag.payload);
            }
            worldState_->beginPacketInPlace(data);
        }
        worldState_->takeTag(tag.id(), tag.payload, tag.length);
    });
    if (offset == packet.length()) {
        dropEmptyPacket(packet);  // nothing stayed
    } else {
        if (begun) {
            // Tells the decoder where to go on. With the payload at 12 and one whole tag of 4 + 8
            // bytes in front of a fragment, rest is 24 and the bytes from 24 on are decoded; with
            // no fragment the decoder starts where the walk stopped.
            worldState_->endPacketInPlace(data, packet.length(), rest != 0 ? rest : stop);
            packet.dropReference();  // the queue holds its own
        } else {
            // Something stayed, but no whole tag came first, for example when the packet opens
            // with a fragment. Nothing has been read in place, so the packet takes the ordinary
            // way from its start.
            merger_->append(&packet);
            checkFrameSize(data + offset, packet.length() - offset);
            worldState_->processVCDPacket(&packet);  // takes our reference
        }
        applyTagScan(scan);
    }
    if (frameComplete_ != 0) endFrame();
}

void C_VCDRuleEngineWrapper::dropEmptyPacket(C_RTPPacket& packet) {
    // An empty packet is not queued, but one with the marker still goes to the world state, which
    // would otherwise miss the end of the frame.
    if (frameComplete_ != 0) {
        worldState_->processVCDPacket(&packet);  // takes the reference
    } else {
        packet.dropReference();
    }
}

// Looks at the payload's first tag and nothing behind it. The big-endian header holds the length
// in its low bits, the layer from bit 12 and the id from bit 16. The tag must fit: in a payload of
// 20 bytes, a length above 16 is refused.
void C_VCDRuleEngineWrapper::checkFrameSize(const std::uint8_t* payload, std::uint32_t length) {
    if (length < 4) return;
    const std::uint32_t header = bigEndian::load32(payload);
    const std::uint32_t tagLength = header & VCD_TAG_MAX_LENGTH;
    if (((header >> 16) & VCD_TAG_MAX_ID) != VCD_FrameInfoTag || ((header >> 12) & VCD_TAG_MAX_LAYER) != 0) return;
    if (tagLength < 6 || tagLength > length - 4) return;
    takeFrameSize(payload + 4);
}

// Reads bytes 2 to 5, so callers must have checked for a tag of at least 6 bytes. A zero width or
// height is ignored and the old size stays.
void C_VCDRuleEngineWrapper::takeFrameSize(const std::uint8_t* frameInfo) {
    const std::uint16_t width = bigEndian::load16(frameInfo + 2);
    const std::uint16_t height = bigEndian::load16(frameInfo + 4);
    if (width == 0 || height == 0) return;
    if (width != worldState_->width() || height != worldState_->height()) resizeFrame(width, height);
}

void C_VCDRuleEngineWrapper::resizeFrame(std::uint16_t width, std::uint16_t height) {
    const std::uint16_t oldWidth = worldState_->width();
    const std::uint16_t oldHeight = worldState_->height();
    if (traceLogEnabled(70)) {
        traceLogPrintf("WARNING: width (%u != %u) or height (%u != %u)\n ", unsigned{oldWidth}, unsigned{width},
                       unsigned{oldHeight}, unsigned{height});
    }
    // The new size must be in the world state before the rebuild, because reconfigure() sets the
    // rules up against that world state.
    worldState_->setResolution(width, height);
    // Every change recompiles the script, so a stream that alternates sizes
    // recompiles on every frame.
    if (manager_ != nullptr && !manager_->reconfigure(lastError_, sizeof lastError_) && configured_ != 0) {
        // Traced for the first failure only; rulesLost_ then stays set until the next configure(),
        // so a stream that keeps changing size does not repeat the message. Without an earlier
        // successful configuration there were no rules to lose, and nothing is reported.
        if (rulesLost_ == 0) {
            trace("RuleEngine: the configuration could not be rebuilt for the new frame size, the rules are lost\n");
        }
        rulesLost_ = 1;
    }
}

void C_VCDRuleEngineWrapper::applyTagScan(const TagScan& scan) {
    // With an engine loaded the event bits are its own result: the stream's bits are ignored and a
    // frame start clears the word. Without one the stream's bits are kept, replaced at a frame
    // start and ORed after it: 0x1 at the start and 0x4 in a later packet give 0x5.
    if (manager_ != nullptr && manager_->ruleEngine() != nullptr) {
        if (scan.config) configAppended_ = 1;
        if (scan.frameStart) eventStateFlags_ = 0;
    } else if (scan.frameStart) {
        eventStateFlags_ = scan.eventState;
    } else {
        eventStateFlags_ |= scan.eventState;
    }
}

// The order here is the contract of a frame: placeholders, rules, waiting events, result tags,
// then the flush. An empty packet with the marker leads here with the rules off too, so the rule
// steps stand behind active.
void C_VCDRuleEngineWrapper::endFrame() {
    const bool active = rulesActive();
    if (active) {
        // A tag of 2 bytes already in the stream serves as the placeholder; adding ours would give
        // the frame two of them.
        if (worldState_->eventStateTagLength() != 2) merge(eventStateTag_);
        if (worldState_->alarmFlagsTagLength() != 2) merge(alarmFlagsTag_);
        manager_->updateStates();
        manager_->updateCounters();
        // This second pass sees what updateCounters() changed. The argument says that no new input
        // arrived in between.
        manager_->updateStates(true);
    }
    // Events raised while the frame was being decoded reach the rules only now, with the whole
    // frame in the world state. The queue is drained even without an engine, so that old events do
    // not spill into the next frame.
    eventQueue_.drain([this](C_Event* event) {
        if (manager_ != nullptr) manager_->processEvent(event);
    });
    if (active) {
        // The events just handled may have changed counters and states, so both are evaluated
        // again before the alarm bits are collected. Collecting earlier would miss alarms caused
        // by these events.
        if (worldState_->counterEvaluation()) manager_->updateCounters();
        manager_->updateStates(true);
        eventStateFlags_ |= worldState_->collectObjectAlarms() | worldState_->getMaskedAlarms();
        appendFrameTags();
    }
    // Sent with or without active rules. The state goes in before the command that releases the
    // event engine's queued events.
    C_EventState state(alarmWord());
    sendToEventEngine(&state);
    if (eventEngine_ != nullptr) eventEngine_->command(I_EventEngineOperator::SEND_QUEUED_EVENTS, 0);
    if (storeSnapshots_ != 0) worldState_->storeSnapshot();
    if (configAppended_ != 0) appendConfiguration();
    if (hashTagReady_ != 0) merge(hashTag_);
    // Must stay last: tags merged after this would miss the frame, and the packets leaving now are
    // patched with the bits collected above.
    flush();
}

void C_VCDRuleEngineWrapper::appendConfiguration() {
    if (traceLogEnabled(105)) traceLogPuts("RuleEngine: Config appended\n");
    if (manager_ != nullptr) {
        C_VCDTagPacket2048& config = manager_->configurationTag();
        if (merge(config)) {
            if (traceLogEnabled(105)) {
                const std::uint8_t* p = config.data() + C_VCDTagPacket::tagHeaderSize;
                traceLogPrintf("RE config (size %u): %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x\n",
                               config.length() - C_VCDTagPacket::tagHeaderSize, p[0], p[1], p[2], p[3], p[4], p[5],
                               p[6], p[7], p[8], p[9]);
            }
            // Notes the timestamp of the last frame that carried the configuration; a failed merge
            // leaves the old one, and reset() sets it to 0.
            config.time = lastTimestamp_;
        }
    }
    configAppended_ = 0;
}

void C_VCDRuleEngineWrapper::appendFrameTags() {
    for (C_VCDObjectState* o = worldState_->firstObject(); worldState_->isValidObject(o);
         o = worldState_->nextObject(o)) {
        const std::uint32_t alarms = worldState_->maskedObjectAlarms(o);
        // Objects without a masked alarm get no tag, so a quiet frame does not grow.
        if (alarms == 0) continue;
        C_VCDTagPacket128 tag;
        if (buildObjectStateTag(worldState_->objectId(o), alarms, tag)) merge(tag);
    }
    worldState_->checkVcdTimeJump();
    if (worldState_->countersChanged()) appendCounterTag();
    // Cleared after the tag has been built, so that a change is reported once and an unchanged
    // counter does not bring the tag back in the next frame.
    worldState_->clearCounterMarks();
}

void C_VCDRuleEngineWrapper::appendCounterTag() {
    std::uint8_t ids[C_VCDCounterBlock::maxCounters];
    std::uint32_t values[C_VCDCounterBlock::maxCounters];
    std::uint32_t n = 0;
    const std::uint32_t count = worldState_->counterCount();
    for (std::uint32_t i = 0; i < count && n < C_VCDCounterBlock::maxCounters; ++i) {
        // n advances only on success, so the slot of an unreadable counter is used again: of three
        // counters with the second unreadable, the first and third end up in slots 0 and 1. The
        // bound on n keeps both arrays from overflowing.
        if (worldState_->getCounterValue(i, ids[n], values[n])) ++n;
    }
    C_VCDTagPacket256 tag;
    if (buildCounterTag(ids, values, n, tag)) merge(tag);
}

void C_VCDRuleEngineWrapper::flush() {
    if (merger_ != nullptr) merger_->flush();
}

void C_VCDRuleEngineWrapper::emitPacket(C_RTPPacket* packet) {
    // Without active rules the packet leaves with its own sequence number and tags.
    if (rulesActive()) patchPacket(*packet);
    sendPacket(packet);
    // The mark describes the packet being sent, so it is valid only during sendPacket().
    handingOutPlain_ = 0;
}

void C_VCDRuleEngineWrapper::patchPacket(C_RTPPacket& packet) {
    // Numbers are given out at sending, because empty packets have been dropped and the incoming
    // numbers may have gaps. The cast keeps 16 bits, so 65535 is followed by 0.
    packet.setSequenceNumber(static_cast<std::uint16_t>(sequenceCounter_));
    ++sequenceCounter_;
    // The state tags on the same walk: they are neither of the others.
    const StateTagPatch stateTags(eventStateFlags_, worldState_->alarmFlags());
    // For handingOutPlainTags: the tag headers ORed, and whether a rule
    // event (SystemEvent 16 or StdEvent1 17) is among them.
    std::uint32_t headers = 0;
    bool ruleEvent = false;
    const std::uint32_t end = forEachRtpTag(packet, [&](const C_RTPTagView& tag) {
        headers |= tag.header;
        // One look at the id: most tags are none of these.
        switch (tag.id()) {
        case VCD_ObjectPropTag:
            patchObjectProp(tag.payload, tag.length, (tag.header & VCD_TAG_CONTINUATION) != 0);
            // An id still short of its flag byte waits for the next fragment.
            if ((tag.header & VCD_TAG_MORE) == 0) objectIdBytes_ = 0;
            return true;
        case VCD_EventStateTag:
        case VCD_AlarmFlagsTag:
            stateTags(tag);
            break;
        case VCD_SystemEventTag:
        case VCD_StdEvent1Tag:
            ruleEvent = true;
            break;
        case VCD_BlockTrackingMapPolarTag:
            // A map split over packets is left as it came, since patching needs the whole payload
            // in one piece.
            if ((tag.header & (VCD_TAG_CONTINUATION | VCD_TAG_MORE)) == 0) patchFlowMap(tag.payload, tag.length);
            break;
        default:
            break;
        }
        // Another tag in between ends a split object tag, so a half-read id is not completed with
        // bytes that belong elsewhere.
        objectIdBytes_ = 0;
        return true;
    });
    // The fragment test covers all headers of the packet. A walk that stops short of the packet's
    // end also rules the mark out, as the tags behind that point were not seen.
    const bool whole = (headers & (VCD_TAG_CONTINUATION | VCD_TAG_MORE)) == 0;
    handingOutPlain_ = whole && !ruleEvent && end == packet.length() ? 1 : 0;  // end is 0 for a damaged header
}

void C_VCDRuleEngineWrapper::patchObjectProp(std::uint8_t* payload, std::uint32_t length, bool continuation) {
    // objectIdBytes_: 0 nothing pending, else 1 + the id bytes seen so far.
    if (!continuation && length > 4) {
        // The id and its flag byte in this tag, as they mostly are.
        objectId_ = bigEndian::load32(payload);
        applyObjectFlags(payload[4]);
        objectIdBytes_ = 0;
        objectId_ = 0;
        return;
    }
    // A new tag starts the id afresh, whatever an unfinished one left behind.
    if (!continuation) {
        objectIdBytes_ = 1;
        objectId_ = 0;
    } else if (objectIdBytes_ == 0) {
        return;  // the id and its flag byte were handled in an earlier fragment
    }
    std::uint32_t i = 0;
    // The count and the partial id survive from packet to packet. If a first fragment ends after
    // the id bytes 00 00 01, the count is 4; a next fragment starting 02 05 completes the id
    // 0x102, and its second byte is the flag byte. A fragment that ends right after the id leaves
    // the count at 5, and the flag byte is the first one of the next.
    for (; objectIdBytes_ < 5 && i < length; ++i, ++objectIdBytes_) objectId_ = (objectId_ << 8) | payload[i];
    if (objectIdBytes_ == 5 && i < length) {
        applyObjectFlags(payload[i]);
        objectIdBytes_ = 0;
        objectId_ = 0;
    }
}

// Needs the complete id in objectId_. The two top bits are replaced and the low six kept: 0xC5 for
// an object with just a current alarm becomes 0x05, then 0x45. For an unknown object both bits end
// up cleared.
void C_VCDRuleEngineWrapper::applyObjectFlags(std::uint8_t& flags) {
    flags = static_cast<std::uint8_t>(flags & 0x3F);
    C_VCDObjectState* object = worldState_->getObject(objectId_);
    if (object == nullptr) return;
    if (worldState_->maskedObjectAlarms(object) != 0 || worldState_->objectEventState(object) != 0) {
        flags = static_cast<std::uint8_t>(flags | 0x40);
        // The mark set by onRuleEvent is used up here, so an event shows in one object tag; a
        // masked alarm that lasts sets the bit again.
        worldState_->clearObjectEventState(object);
    }
    if (worldState_->maskedObjectAlarms2(object) != 0 || worldState_->objectEventStateHistory(object) != 0) {
        flags = static_cast<std::uint8_t>(flags | 0x80);
        worldState_->clearObjectEventStateHistory(object);
    }
}

void C_VCDRuleEngineWrapper::patchFlowMap(std::uint8_t* payload, std::uint32_t length) {
    // The payload is the map the world state decoded from it: mostly only
    // the alarm bits need setting.
    const VCDPolarMap* decoded = worldState_->crowdMap();
    if (decoded != nullptr && patchBlockTrackingMapPolarAlarms(payload, length, *decoded)) return;
    std::uint8_t scratch[C_RTPPacket::capacity] = {};  // the writer keeps the bits it does not write
    BitWriter writer(scratch, sizeof scratch);
    const VCDPolarMap* map = worldState_->crowdMap();
    // The new map replaces the old bytes in place, so it must have exactly the same length: the
    // tag's header and the tags behind it do not move. Another length is traced and not copied.
    if (map != nullptr && encodeBlockTrackingMapPolar(writer, *map) && writer.byteLength() == length) {
        std::memcpy(payload, scratch, length);
        return;
    }
    trace("RuleEngineWrapper: Failed to encode flow map\n");
}

// Events.

void C_VCDRuleEngineWrapper::queueEvent(C_Event* event) {
    // The observer comes before the switch below, so it gets the world's events with the rules off
    // too.
    if (event != nullptr && worldEventObserver_ != nullptr) worldEventObserver_->processEvent(event);
    // While the rules are off no rule takes the world's events, then or later.
    if (ruleEngineEnabled_ == 0) return;
    if (event != nullptr && !eventQueue_.queueEvent(*event)) {
        trace("RuleEngineWrapper: event queue full, event dropped\n");
    }
}

void C_VCDRuleEngineWrapper::enableRuleEngine(bool on) {
    ruleEngineEnabled_ = on ? 1 : 0;
    // Events left waiting would otherwise fire in the first frame after the rules are switched on
    // again.
    if (!on) eventQueue_.reset();
}

void C_VCDRuleEngineWrapper::processEvent(C_Event* event) {
    if (event == nullptr || ruleEngineEnabled_ == 0) return;
    // Between frames an event goes straight to the rules. In the middle of one it waits for
    // endFrame, so that the rules do not judge it against a half-read frame.
    if (frameComplete_ != 0) {
        if (manager_ != nullptr) manager_->processEvent(event);
    } else if (!eventQueue_.queueEvent(*event)) {
        trace("RuleEngineWrapper: event queue full, event dropped\n");
    }
}

void C_VCDRuleEngineWrapper::sendToEventEngine(C_Event* event) {
    if (eventEngine_ != nullptr) eventEngine_->processEvent(event);
}

void C_VCDRuleEngineWrapper::onRuleEvent(C_Event* event) {
    if (event == nullptr || event->flags == 0 || worldState_ == nullptr || merger_ == nullptr) return;
    const bool kiv = event->isA(C_EventKIV_className);
    // Bit 2 of flags asks for counting and bit 1 for output. An event with flags 2 is counted and
    // goes no further, one with flags 3 is counted and sent.
    if (kiv && (event->flags & 2) != 0) worldState_->countEvent(event->type & 0xFFFF);
    if ((event->flags & 1) == 0) return;
    if (const std::uint32_t bit = ruleEventStateBit(event->type); bit != 0) {
        eventStateFlags_ |= bit;
        if (kiv) {
            C_VCDObjectState* object = worldState_->getObject(static_cast<C_EventKIV*>(event)->objectId);
            // Marks the object, so that applyObjectFlags sets its flag bit when the object's tag
            // is patched on the way out.
            if (object != nullptr) worldState_->setEventState(object, event->type & 0xFFFF, true);
        }
    }
    C_VCDTagPacket128 tag;
    // An event without a tag form is not passed to the event engine either, but the state bits set
    // above remain.
    if (!buildRuleEventTag(*event, tag)) return;
    if (kiv) sendToEventEngine(event);
    merge(tag);
}

std::uint32_t C_VCDRuleEngineWrapper::alarmWord() const {
    const std::uint32_t flags = worldState_ != nullptr ? worldState_->alarmFlags() : 0;
    return composeAlarmWord(eventStateFlags_, flags, rulesActive());
}

// Configuration.

bool C_VCDRuleEngineWrapper::configure(const std::uint8_t* config, std::int32_t length) {
    // Emptied first, so that a text found later belongs to this call or to a rebuild after it.
    lastError_[0] = '\0';
    // This also stops negative lengths before the cast to unsigned turns them into huge ones.
    if (config == nullptr || length < 4) return false;
    if (worldState_ == nullptr) return false;
    const auto size = static_cast<std::uint32_t>(length);
    // A version word of 0 stands for the current version; the caller's bytes
    // stay as they are, so that case works on a copy.
    std::uint8_t* copy = nullptr;
    const std::uint8_t* used = config;
    if (bigEndian::load32(config) == 0) {
        copy = static_cast<std::uint8_t*>(trackedAlloc(__FILE__, __LINE__, size, 1));
        if (copy == nullptr) {
            std::strcpy(lastError_, "not enough memory for the configuration\n");
            return false;
        }
        std::memcpy(copy, config, size);
        bigEndian::store32(copy, versionWord);
        used = copy;
    }
    (void)worldState_->setScript(nullptr, 0);  // clearing cannot fail
    worldState_->setScriptFlag(1);
    const bool ok = manager_ != nullptr &&
                    manager_->configure(used, length, worldState_, &ruleEventCallback_, lastError_, sizeof lastError_);
    configured_ = ok ? 1 : 0;
    // A new configuration starts over, so the next failed rebuild is traced again.
    rulesLost_ = 0;
    // The hash and the event below follow the configuration handed in, even if it was refused.
    scriptTagDigest(used, size, configHash_);
    hashTagReady_ = buildConfigHashTag(configHash_, hashTag_) ? 1 : 0;
    C_EventConfig event;
    // Read from used, so a caller's version word of 0 is reported as the current version. The size
    // is read after the manager has run, since configuring may change it.
    event.configurationId = bigEndian::load32(used);
    event.width = worldState_->width();
    event.height = worldState_->height();
    sendToEventEngine(&event);
    // used may point into the copy, so it is freed only after the digest and the event have read
    // it.
    trackedFree(__FILE__, __LINE__, copy);
    return ok;
}

bool C_VCDRuleEngineWrapper::readConfigProperties(std::uint8_t* buffer, std::uint32_t& size) {
    // The buffer works both ways: its first four bytes hold the request number and the answer is
    // written over them. size comes in as the room available and goes out as the length of the
    // answer.
    if (buffer == nullptr || size < 4) {
        if (traceLogEnabled()) {
            traceLogPrintf("VCDRuleEngineWrapper::readConfigProperties failed - size %d\n", static_cast<int>(size));
        }
        return false;
    }
    const std::uint32_t request = bigEndian::load32(buffer);
    if (worldState_ == nullptr) {
        traceFailed(request);
        return false;
    }
    switch (request) {
    case 0: {
        constexpr std::uint32_t needed = 4 + 16 * (2 + C_VCDCounterName::textSize);
        // Room for all 16 entries is demanded even if fewer exist, so the loop can write without
        // checking.
        if (size < needed) {
            if (traceLogEnabled()) {
                traceLogPrintf("VCDRuleEngineWrapper::readYraTaskNames failed because of size %d\n",
                               static_cast<int>(size));
            }
            traceFailed(request);
            return false;
        }
        std::uint32_t kind = 0;
        if (worldState_->isYraFormat()) kind |= 1;
        if (worldState_->isFlowFormat()) kind |= 2;
        if (worldState_->isMotionFormat()) kind |= 4;
        std::uint32_t at = 4;
        std::uint32_t count = 0;
        for (std::uint32_t i = 1; i <= 16; ++i) {
            const C_VCDCounterName* record = worldState_->counterRecord(i);
            const std::uint32_t id = worldState_->counterValueA(i);
            // Records count from 1. One that is missing or has an id of all ones is left out, so
            // the entries stand without gaps and each carries its own number.
            if (record == nullptr || id == 0xFFFFFFFFu) continue;
            buffer[at] = static_cast<std::uint8_t>(i);
            buffer[at + 1] = static_cast<std::uint8_t>(id);
            std::memcpy(buffer + at + 2, record->text, C_VCDCounterName::textSize);
            at += 2 + C_VCDCounterName::textSize;
            ++count;
        }
        // The head is written last, when the count is known: format bits in the first two bytes,
        // number of entries in the next two. Two entries give a size of 4 + 2 * (2 + textSize).
        bigEndian::store16(buffer, kind);
        bigEndian::store16(buffer + 2, count);
        size = at;
        return true;
    }
    case 1:
        if (!worldState_->readCounterValues(buffer, size)) {
            traceFailed(request);
            return false;
        }
        return true;
    case 2:
        worldState_->requestCounterUpdate();
        // There is nothing to read back: the request only triggers the update, so the answer is
        // empty.
        size = 0;
        return true;
    case 3:
        // The check for 4 bytes at the top already covers this answer.
        bigEndian::store16(buffer, worldState_->width());
        bigEndian::store16(buffer + 2, worldState_->height());
        size = 4;
        return true;
    case 4:
        if (!worldState_->readConfigProperties(buffer, size)) {
            traceFailed(request);
            return false;
        }
        return true;
    case 5:
        if (size < sizeof kTaskTypes) {
            traceFailed(request);
            return false;
        }
        std::memcpy(buffer, kTaskTypes, sizeof kTaskTypes);
        size = sizeof kTaskTypes;
        return true;
    case 6:
        if (!worldState_->readPrimitiveDescription(buffer, size)) {
            trace("VCDRuleEngineWrapper::readConfigProperties - cannot read geometric primitive\n");
            return false;
        }
        return true;
    case 7: {
        if (size < 8) {
            traceFailed(request);
            return false;
        }
        const std::uint16_t words[4] = {3, 2, 20, 21};
        for (std::uint32_t i = 0; i < 4; ++i) bigEndian::store16(buffer + 2 * i, words[i]);
        size = 8;
        return true;
    }
    default:
        if (traceLogEnabled()) traceLogPrintf("VCDRuleEngineWrapper::readConfigProperties - false tag %x\n", request);
        return false;
    }
}

// Works with parts missing, which show as default values. The nested dumps are appended only while
// more than one byte is left, and the result counts what was written.
std::uint32_t C_VCDRuleEngineWrapper::dump(char* text, std::uint32_t capacity) {
    DumpWriter out(text, capacity);
    const C_VCDWorldState* world = worldState_;
    out.line("    kavrelID        [%x]\n", versionWord);
    out.line("    profileId       [%d]\n", world != nullptr ? int{world->profileId()} : 0);
    out.line("    kavrelConfig    [%08x]\n", world != nullptr ? world->formatId() : 0u);
    out.line("    algoType        %s\n", world != nullptr ? algorithmName(*world) : "Unknown");
    out.line("    denseFlow       %s\n", world != nullptr && world->denseFlow() ? "TRUE" : "FALSE");
    out.line("    ruleEngine      [%s]\n",
             manager_ != nullptr && manager_->ruleEngine() != nullptr ? "enabled" : "disabled");
    out.line("    eventEngine     [%s]\n", eventEngine_ != nullptr ? "enabled" : "disabled");
    out.line("    packetsInQueue  %d\n", merger_ != nullptr ? static_cast<int>(merger_->queued()) : 0);
    out.line("    packetsInPool   %d (%d)\n", merger_ != nullptr ? static_cast<int>(merger_->freeCount()) : 0,
             static_cast<int>(C_SimpleVCDTagpacketMerger::poolSize));
    out.line("    line            %d\n", static_cast<int>(line_));
    if (world != nullptr && out.remaining() > 1) out.advance(world->dump(out.position(), out.remaining()));
    if (eventEngine_ != nullptr && out.remaining() > 1) {
        out.advance(eventEngine_->dump(out.position(), out.remaining()));
    }
    if (out.remaining() > 1) out.advance(C_ParserAllocEvl::s_PrintStatistics(out.position(), out.remaining()));
    return out.used();
}

// Resets.

void C_VCDRuleEngineWrapper::clearFrame() {
    // Drops what belongs to frames in progress and keeps the configuration and the sequence
    // counter. The waiting events go too, or they would reach rules that have just been reset.
    eventStateFlags_ = 0;
    eventQueue_.reset();
    if (manager_ != nullptr) manager_->resetRules();
    if (worldState_ != nullptr) worldState_->clearFrameData();
    if (merger_ != nullptr) merger_->clear();
    // The queued packets are gone, so an id begun in one of them must not be completed by the next
    // packet.
    objectIdBytes_ = 0;
    objectId_ = 0;
}

// Sequence numbers run on, so the receiver sees no jump.
void C_VCDRuleEngineWrapper::resetState() { clearFrame(); }

// Also starts the numbering at 0 again and forgets when the configuration was last sent; the
// configuration itself stays.
void C_VCDRuleEngineWrapper::reset() {
    clearFrame();
    sequenceCounter_ = 0;
    if (manager_ != nullptr) manager_->configurationTag().time = 0;
}
