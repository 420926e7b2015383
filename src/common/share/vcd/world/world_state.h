#pragma once
// The world state: the scene model that the analytics metadata builds frame
// by frame. It holds every tracked object and face with the per-object state
// of each configured detector, the frame's maps and words, the calibration,
// and the detectors themselves (copies in one primitive buffer), and answers
// the rule engine's and the display's queries. One large fixed-size object:
// nothing grows while it runs. Everything runs on the caller's thread.
//
// The event output (send, subscribe, unsubscribe) is left to the class that
// embeds it, for example C_SingleEventCallback<C_VCDWorldState, Owner>.
//
// Two feeds fill it: processVCDPacket (one RTP packet of the live stream at
// a time, world_state_packets.cpp) and the fill interface (beginFrame,
// records, endFrame: the replay of stored metadata). The configuration with
// its counters, event states and debounced states is in
// world_state_config.cpp.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "common/foundation/bit_writer.h"
#include "common/foundation/time64.h"
#include "common/share/evtmgr/event_ifc.h"
#include "common/share/evtmgr/kiv_types.h"
#include "common/share/vcd/detectors/colour_detector.h"
#include "common/share/vcd/scene/detector_ifc.h"
#include "common/share/vcd/detectors/emd_solver.h"
#include "common/share/vcd/metadata/layer_tag_records.h"
#include "common/share/vcd/metadata/object_records.h"
#include "common/share/vcd/world/map_dynamic.h"
#include "common/share/vcd/scene/object_state.h"
#include "common/share/vcd/scene/vcd_calibration.h"
#include "common/share/vcd/geometry/ptz_transform.h"
#include "common/share/vcd/metadata/ring_queue.h"
#include "common/share/vcd/metadata/small_id_list.h"
#include "common/share/vcd/scene/world_state_ifc.h"
#include "common/share/vcd/config/config_scene_tags.h"

class C_VCDLayerDecoder_RTP;
class C_KIVConfigDecoder;
class C_VCDObjectDecoder;
class C_VCDObjectExtensionDecoder;
class C_VCDFaceObjectDecoder;
class C_VCDHSVHistogramConversion;
class BitReader;
struct KIVConfig_CounterSettingsTag;

inline constexpr char C_EventConfig_className[] = "C_EventConfig";

// Told to the listener when the stream names its configuration.
class C_EventConfig : public C_Event {
public:
    C_EventConfig() = default;
    C_EventConfig(const C_EventConfig&) = default;
    C_EventConfig& operator=(const C_EventConfig&) = default;

    const char* className() const override { return C_EventConfig_className; }
    std::uint32_t objectSize() const override { return sizeof(C_EventConfig); }
    bool isA(const char* name) const override { return name == C_EventConfig_className || C_Event::isA(name); }
    C_Event* copyTo(void* memory) const override { return ::new (memory) C_EventConfig(*this); }

    std::uint32_t configurationId = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t profile = 0;
};
static_assert(sizeof(void*) != 8 || sizeof(C_EventConfig) == 40);

// What the display reads of one frame.
struct C_VCDSnapshot {
    static constexpr std::uint32_t maxRecords = 32;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t time;
    std::uint32_t objectCount;
    C_VCDObjectState objects[maxRecords];
    std::uint32_t faceCount;
    C_VCDObjectState faces[maxRecords];
    std::uint8_t motionMapPresent;
    VCDMotionMap motionMap;
    SmallIdList flames;
    SmallIdList smokes;
};

// One counter of the configuration (kept by the configuration's code).
struct C_VCDCounterRecord {
    std::uint16_t id;
    std::uint16_t eventId;  // the counted event's low 16 bits
    std::uint16_t second;
    std::uint32_t start;
    std::uint32_t limit;
    std::uint32_t range;  // limit - start when start < limit, else 0
    std::uint32_t current;
    std::uint32_t wraps;
    std::uint8_t notify;
    std::uint32_t mode;  // 1 wraps around, else saturates
    char16_t name[32];   // network byte order
    void* callbackTarget;
    void (*callback)(void* target, std::uint32_t id);
    std::uint32_t targetAdjustment;
    std::uint32_t spare;
};

// The counters and the message clock.
struct C_VCDCounterBlock {
    static constexpr std::uint32_t maxCounters = 32;
    C_VCDCounterRecord counters[maxCounters];
    std::uint8_t configured;
    std::uint32_t usedIds;  // bit id - 1
    std::uint8_t configuredCount;
    std::uint8_t configuredList[maxCounters];
    std::uint8_t notifyCount;
    std::uint8_t notifyList[maxCounters];
    std::uint8_t messageReady;
    std::uint8_t jump;
    std::uint8_t started;
    std::uint32_t referenceTime;
    std::uint32_t streamTime;
    std::uint32_t lastMessageTime;
};

class C_VCDWorldState : public I_VCDFillWorldState,
                        public I_VCDReadWorldState,
                        public C_VCDGeometryComponentIfc,
                        public C_EventForwarder,
                        public C_KivTypes {
public:
    static constexpr std::uint32_t maxObjects = 1024;
    static constexpr std::uint32_t maxFaces = 64;
    static constexpr std::uint32_t objectBits = 10;
    static constexpr std::uint32_t faceBits = 6;
    static constexpr std::uint32_t stateBlockSize = C_VCDGeometricPrimitive::stateBudget;
    static constexpr std::uint32_t primitiveBufferSize = 0x4f800;
    static constexpr std::uint32_t maxScript = 8000;
    static constexpr std::uint32_t storedTagsSize = 4000;
    static constexpr std::uint32_t layerBufferSize = 4000;
    static constexpr std::uint32_t counterNames = 16;
    // Detector ids run from 1 to these.
    static constexpr std::uint32_t maxAreas = 32;
    static constexpr std::uint32_t maxLoitering = 32;
    static constexpr std::uint32_t maxGroups = 8;
    static constexpr std::uint32_t maxColours = 32;
    static constexpr std::uint32_t maxFlows = 32;
    static constexpr std::uint32_t maxMotions = 32;
    static constexpr std::uint32_t maxCrowds = 16;
    static constexpr std::uint32_t maxBestFaces = 16;
    // Newest point at most this many ticks old: the object is current.
    static constexpr std::uint32_t currentLimit = 499;
    // The box of events that have no object: the whole frame.
    static constexpr std::int32_t wholeFrame[4] = {0, 0, 0x8000, 0x8000};
    // Events of the world state itself (detectors send their own).
    enum : std::uint32_t {
        EVENT_OBJECT_IDLE = 0x40000,            // object flag 0x20
        EVENT_IDLE_SPLIT_OFF = 0x130000,        // after it: flag 0x08 set
        EVENT_IDLE_NOT_SPLIT_OFF = 0x140000,    // after it: flag 0x08 clear
        EVENT_OBJECT_REMOVED = 0x50000,         // object flag 0x10
        EVENT_REMOVED_TRACK_START = 0x120000,   // after it: flag 0x04
        EVENT_REMOVED_SPLIT_OFF = 0x150000,     // after it: else flag 0x08
        EVENT_OBJECT_MERGED = 0x60000,          // value: the partner
        EVENT_OBJECT_SPLIT = 0x70000,           // value: the partner
        EVENT_OBJECT_CREATED = 0x90000,
        EVENT_OBJECT_DELETED = 0xA0000,
        EVENT_BEST_FACE = 0xB0000,              // value: the owning object
        EVENT_FACE_CREATED = 0xC0000,
        EVENT_OBJECT_STATE = 0x800000,          // + state 1..32
        EVENT_DEBOUNCED_STATE = 0x810000,       // + state 1..16
        EVENT_ALARM_FLAG = 0x860001,            // + bit 0..15; value: the bit
    };
    // Object and face tags taken per frame, and the age at which an entry
    // without new points is deleted.
    static constexpr std::uint32_t maxFrameObjects = 499;
    static constexpr std::uint32_t maxFrameFaces = 49;
    static constexpr std::uint32_t maxAge = 360000;
    // The counter readout needs this much room.
    static constexpr std::uint32_t counterValuesSize = 2028;

    // Builds the decoders, the primitive buffer and the snapshot buffers;
    // valid() tells whether all of them could be had. The maps have no
    // capacity until initMaps.
    C_VCDWorldState();
    ~C_VCDWorldState() override;
    C_VCDWorldState(const C_VCDWorldState&) = delete;
    C_VCDWorldState& operator=(const C_VCDWorldState&) = delete;

    // The whole object lives in tracked memory; a failed allocation gives a
    // null new-expression.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    bool valid() const { return valid_; }
    // 2^objectBits objects and 2^faceBits faces, at most 1024 and 64. False,
    // the maps as they were, when either cannot be had.
    [[nodiscard]] bool initMaps(std::uint32_t objectBits, std::uint32_t faceBits);

    // Forgets the configuration: detectors, tables, counters, name records,
    // stored tags, masks and ids (objects stay, with their alarm words and
    // debounce times cleared). The presence flags are cleared too.
    void reset() override;

    // Detectors, as the configuration adds them. A detector of the same
    // class with the same id replaces the one configured before in place;
    // otherwise the copy goes behind the others, refused (null) when the
    // state sizes would reach 2049 bytes, the buffer is full or the id is 0
    // or above the kind's limit. Each live object's and face's state block
    // gets the detector's slice initialised.
    C_VCDAreaDetectorIfc* addArea(const C_VCDAreaDetectorIfc& detector);
    C_VCDLineDetectorIfc* addLine(const C_VCDLineDetectorIfc& detector);
    C_VCDTrackDetectorIfc* addTrack(const C_VCDTrackDetectorIfc& detector);
    C_VCDGroupDetectorIfc* addGroup(const C_VCDGroupDetectorIfc& detector);
    C_VCDLoiteringDetectorIfc* addLoitering(const C_VCDLoiteringDetectorIfc& detector);
    C_VCDBestFaceDetectorIfc* addBestFace(const C_VCDBestFaceDetectorIfc& detector);
    C_VCDHSVDetector* addColour(const C_VCDHSVDetector& detector);
    C_VCDMotionDetectorIfc* addMotion(const C_VCDMotionDetectorIfc& detector);
    C_VCDFlowDetectorIfc* addFlow(const C_VCDFlowDetectorIfc& detector);
    C_VCDCrowdDetectorIfc* addCrowd(const C_VCDCrowdDetectorIfc& detector);
    // The queued detectors in order, and the bytes of state they take.
    const C_DynamicRingQueue<C_VCDGeometricPrimitive>& primitives() const { return primitives_; }
    std::uint32_t stateBytes() const { return stateBytes_; }
    const C_VCDMapDynamic<C_VCDObjectState>& objectMap() const { return objects_; }
    const C_VCDMapDynamic<C_VCDObjectState>& faceMap() const { return faces_; }
    // An object's or face's state block; null for a record of neither map.
    std::uint8_t* stateBlock(const C_VCDObjectState* record) const {
        const std::int32_t object = objects_.indexIfHeld(record);
        return object >= 0 ? extendedBlock(static_cast<std::uint32_t>(object)) : faceStateBlock(record);
    }

    // Frees an object's or face's entry; every detector is told first
    // (faceRemoved on its slice). False for an unknown id.
    bool releaseObject(std::uint32_t id);
    bool releaseFace(std::uint32_t id);

    // The display's copy of a frame: storeSnapshot after each packet,
    // getSnapshot from the display (triple-buffered).
    void storeSnapshot();
    [[nodiscard]] bool getSnapshot(C_VCDSnapshot* target);

    void setEventListener(C_VCDWorldStateListener* listener) { eventListener_ = listener; }
    C_VCDWorldStateListener* eventListener() const { return eventListener_; }
    void setTransform(PTZ_TransformIfc* transform);
    PTZ_TransformIfc* transform() const { return transform_; }
    void setResolution(std::uint16_t width, std::uint16_t height);
    void setHasDetectors(std::uint8_t value) { hasDetectors_ = value; }
    // Set by the rule-engine manager when a configuration held a script tag.
    void setScriptFlag(std::uint8_t value) { scriptFlag_ = value; }
    std::uint8_t scriptFlag() const { return scriptFlag_; }

    C_VCDCalibration& calibration() { return calibration_; }
    const C_VCDCalibration& calibration() const { return calibration_; }
    C_VCDHSVHistogramConversion* colourConversion() const { return colourConversion_; }
    SmallIdList& flameList() { return flames_; }
    SmallIdList& smokeList() { return smokes_; }
    std::uint32_t alarmFlags() const { return alarmFlags_; }
    std::int32_t objectAlarmEnable() const { return objectAlarmEnable_; }
    std::uint32_t debouncedEnable() const { return debouncedEnable_; }
    std::uint32_t debouncedStates() const { return debouncedStates_; }

    // Reads a configuration container and builds the detectors, counters
    // and frame geometry it holds (the same as decodeSettings). A detector
    // under an id already configured replaces the old one; a container
    // without the resolution tag keeps the resolution. False at the first
    // tag that fails, with what was built before it kept.
    [[nodiscard]] bool configure(const std::uint8_t* data, std::uint32_t length) { return decodeSettings(data,
                                 length); }

    // One whole RTP packet, header included: what processVCDPacket does with
    // the data of a C_RTPPacket.
    void processRTPPacket(const std::uint8_t* data, std::uint32_t length);

    // A packet whose tags the caller walks itself (the live wrapper, on the
    // walk that strips it), taking the place of processVCDPacket with the
    // same effects in the same order: takesTagsInPlace says whether the
    // packet, its payload at offset (as rtpPayloadOffset found it), may go
    // so (the decoder holds nothing of earlier packets and would take this
    // one's payload whole; no effect). Then
    // beginPacketInPlace does what comes before the first tag, takeTag
    // reads each whole tag (neither fragment bit) from the start of the
    // payload on, and endPacketInPlace takes the packet's bytes from rest
    // on (the first tag not read, if any) through the decoder and closes
    // the packet. The caller keeps its reference to the packet.
    bool takesTagsInPlace(const std::uint8_t* data, std::uint32_t length, std::uint32_t offset) const;
    void beginPacketInPlace(const std::uint8_t* data);
    void takeTag(std::uint16_t id, const std::uint8_t* payload, std::uint32_t length) {
        handleTag(id, BitReader(payload, length));
    }
    void endPacketInPlace(const std::uint8_t* data, std::uint32_t length, std::uint32_t rest);

    // Counters: every configured counter of this event (its low 16 bits)
    // advances.
    void countEvent(std::uint32_t eventId);
    // Counter id 1..32, null when not configured.
    const C_VCDCounterRecord* counter(std::uint32_t id) const;
    const C_VCDCounterBlock& counterBlock() const { return counters_; }

    // Event states 1..16 of an object, and the whole mask (both ORed into
    // the history).
    // What the rule-engine wrappers read and clear (world_state_rules.cpp).
    // An object's alarm bits that the object-alarm enable lets through, now
    // and over its whole life.
    std::uint32_t maskedObjectAlarms(const C_VCDObjectState* object) const {
        return object != nullptr ? object->alarmWord & static_cast<std::uint32_t>(objectAlarmEnable_) : 0;
    }
    std::uint32_t maskedObjectAlarms2(const C_VCDObjectState* object) const {
        return object != nullptr ? object->alarmHistory & static_cast<std::uint32_t>(objectAlarmEnable_) : 0;
    }
    std::uint32_t objectAlarmFlags(const C_VCDObjectState* object) const { return maskedObjectAlarms(object); }
    // The extra byte that the object's events carry.
    std::uint32_t objectExtraInfo(const C_VCDObjectState* object) const { return object->videoSource; }
    std::uint16_t objectEventState(const C_VCDObjectState* object) const { return object->eventStateMask; }
    std::uint16_t objectEventStateHistory(const C_VCDObjectState* object) const { return object->eventStateHistory; }
    void clearObjectEventState(C_VCDObjectState* object) { object->eventStateMask = 0; }
    void clearObjectEventStateHistory(C_VCDObjectState* object) { object->eventStateHistory = 0; }
    // The masked alarm bits of every current object, ORed.
    std::uint32_t collectObjectAlarms() const;
    // The debounced states that the debounced enable lets through.
    std::uint32_t getMaskedAlarms() const { return debouncedStates_ & debouncedEnable_; }
    // The configured counters in configuration order: index 0 .. count - 1.
    std::uint32_t counterCount() const { return counters_.configuredCount; }
    [[nodiscard]] bool getCounterValue(std::uint32_t index, std::uint8_t& id, std::uint32_t& value) const;
    // Counters are configured, so the rules' counters are evaluated.
    bool counterEvaluation() const { return counters_.configured != 0; }
    // A counter value changed (or an update was asked for) since the last
    // clearCounterMarks.
    bool countersChanged() const { return countersChanged_ != 0; }
    void requestCounterUpdate() { countersChanged_ = 1; }
    void clearCounterMarks() { countersChanged_ = 0; }
    // The format id of the camera's KIVConfig tag, and the algorithm an id
    // names.
    std::uint32_t formatId() const { return configurationId_; }
    static bool isYraFormatId(std::uint32_t id) { return (id >> 16) == 0x7 || (id >= 0xA0000 && id <= 0xBFFFF); }
    static bool isFlowFormatId(std::uint32_t id) { return (id >> 16) == 0x8; }
    static bool isMotionFormatId(std::uint32_t id) { return (id >> 16) == 0xB0C2; }
    bool isYraFormat() const { return isYraFormatId(configurationId_); }
    bool isFlowFormat() const { return isFlowFormatId(configurationId_); }
    bool isMotionFormat() const { return isMotionFormatId(configurationId_); }
    // The frame carried a polar (dense) flow map.
    bool denseFlow() const { return crowdMapPresent_ != 0; }
    void setLine(std::uint32_t line) { line_ = line; }
    std::uint32_t line() const { return line_; }
    // Each task the script registered: its id, type and version (one byte
    // each) and its 64-byte name; size in: the room, out: the bytes used.
    // False, nothing written, when they do not fit.
    [[nodiscard]] bool readConfigProperties(std::uint8_t* buffer, std::uint32_t& size) const;
    // A copy of the detector tags of the configuration; false when they do
    // not fit.
    [[nodiscard]] bool readPrimitiveDescription(std::uint8_t* buffer, std::uint32_t& size) const;
    // The state as text lines, through traceLogSprintf; the characters
    // written (a line that went to the open trace log counts as one).
    std::uint32_t dump(char* text, std::uint32_t capacity) const;

    void setEventState(C_VCDObjectState* object, std::uint32_t eventId, bool on);
    void setObjectEventStateMask(C_VCDObjectState* object, std::uint16_t mask);

    // The message clock of the notifying counters: a message becomes ready
    // (and the reference moves on) once more than two seconds passed since
    // the reference without one.
    void checkVcdTimeJump();
    // The time stamp of the next counter message (a multiple of 256, plus 1
    // right after a jump).
    std::uint32_t messageTime();
    bool isMessageTimeValid() const { return counters_.messageReady != 0; }

    // Payload lengths of the frame's EventState and AlarmFlags tags (0 when
    // absent).
    std::uint32_t eventStateTagLength() const { return eventStateTagLength_; }
    std::uint32_t alarmFlagsTagLength() const { return alarmFlagsTagLength_; }
    // RTP packets, object and face tags of the current frame, and the most
    // of each in any frame.
    std::uint32_t framePackets() const { return packets_; }
    std::uint32_t maxFramePackets() const { return maxPackets_; }
    std::uint32_t frameObjectTags() const { return objectsSeen_; }
    std::uint32_t maxFrameObjectTags() const { return maxObjectsSeen_; }
    std::uint32_t frameFaceTags() const { return facesSeen_; }
    std::uint32_t maxFrameFaceTags() const { return maxFacesSeen_; }
    std::uint32_t previousTime() const { return previousTime_; }
    // The tags of the detectors configured (4-byte header and payload each).
    const std::uint8_t* storedTags() const { return storedTags_; }
    std::uint32_t storedTagsLength() const { return storedTagWriter_.byteLength(); }
    const CrowdDensityEstimatorSettings& crowdAreas() const { return crowdAreas_; }

    // I_VCDFillWorldState
    void beginFrame() override;
    void endFrame() override;
    VCDMotionMap* motionMapBuffer() override;
    void copyMotionMap(const VCDMotionMap& map) override;
    VCDPolarMap* crowdMapBuffer() override;
    VCDCrowdDensity* crowdRecord() override { return &crowdRecord_; }
    C_VCDObjectState* getOrCreateObject(std::uint32_t id, bool create) override;
    C_VCDObjectState* newObject(std::uint32_t id) override;
    C_VCDObjectState* getFace(std::uint32_t id) override;
    C_VCDObjectState* newFace(std::uint32_t id) override;
    std::int32_t evaluateObject(std::uint32_t id) override;
    std::uint32_t* syncWord() override;
    VCDDomeInfo* domeInfo() override { return &domeInfo_; }
    void setFrameObjectCount(std::uint32_t count) override { frameObjectCount_ = count; }
    std::uint32_t* frameObjectCount() override { return &frameObjectCount_; }
    void setFrameFaceCount(std::uint32_t count) override { frameFaceCount_ = count; }
    std::uint32_t* frameFaceCount() override { return &frameFaceCount_; }
    std::uint32_t* currentTimeBuffer() override { return &currentTime_; }
    void setTime(std::uint32_t time, std::uint32_t syncStreamTime, Time64 syncTime) override;
    void sendKivEvent(std::uint32_t time, std::uint32_t eventId, std::uint32_t objectId, std::uint32_t value,
                      const std::int32_t (&box)[4], std::uint8_t videoSource, std::uint32_t classWord) override;
    std::uint8_t hasDetectors() const override { return hasDetectors_; }

    // I_VCDReadWorldState
    Time64 syncAbsoluteTime() const override { return syncAbsoluteTime_; }
    std::uint32_t syncStreamTime() const override { return syncStreamTime_; }
    std::uint32_t currentTime() const override { return currentTime_; }
    Time64 absoluteTime() const override;
    std::uint32_t configurationId() const override { return configurationId_; }
    std::uint16_t profileId() const override { return profileId_; }
    const C_VCDCounterName* counterRecord(std::uint32_t i) const override;
    std::uint32_t counterValueA(std::uint32_t i) const override;
    // Final and inline, as the object queries below: the loops over the
    // objects ask them of each one, every frame.
    C_VCDObjectState* firstObject() const final { return objects_.first(); }
    C_VCDObjectState* nextObject(const C_VCDObjectState* object) const final { return objects_.next(object); }
    bool isValidObject(const C_VCDObjectState* object) const final { return object != nullptr; }
    bool isObjectCurrent(const C_VCDObjectState* object) const final {
        if (object == nullptr) return false;
        const auto diff = static_cast<std::int32_t>(currentTime_ - object->lastPointTime());
        if (diff < 0) {
            traceObjectAhead(*object, diff);
            return false;
        }
        return static_cast<std::uint32_t>(diff) <= currentLimit;
    }
    [[nodiscard]] bool readCounterValues(std::uint8_t* buffer, std::uint32_t& size) override;
    std::uint16_t width() const override { return width_; }
    std::uint16_t height() const override { return height_; }
    C_VCDObjectState* getObject(std::uint32_t id) const final { return objects_.get(id); }
    [[nodiscard]] bool nearestObject(std::int32_t x, std::int32_t y, std::uint32_t& id) const override;
    [[nodiscard]] bool objectAt(std::int32_t x, std::int32_t y, std::uint32_t& id) const override;
    const VCDMotionMap* motionMap() const override { return &motionMap_; }
    const VCDPolarMap* crowdMap() const override { return &crowdMap_; }
    std::uint32_t fireAlarmFlags(std::uint32_t& flags) const override;
    std::uint8_t trajectoryFlag() const override { return trajectoryFlag_; }

    // C_VCDGeometryComponentIfc
    [[nodiscard]] bool decodeSettings(const std::uint8_t* data, std::uint32_t length) override;
    void processVCDPacket(C_VCDPacket* packet) override;
    void clearFrameData() override;
    C_VCDObjectState* findFace(std::uint32_t id) const override;
    C_VCDObjectState* firstFace() const override { return faces_.first(); }
    C_VCDObjectState* nextFace(const C_VCDObjectState* face) const override { return faces_.next(face); }
    std::uint32_t firstArea() const override { return nextArea(0); }
    std::uint32_t nextArea(std::uint32_t i) const override;
    bool isValidArea(std::uint32_t i) const override { return area(i) != nullptr; }
    bool isInsideArea(std::uint32_t i, std::int32_t x, std::int32_t y) const override;
    bool isBoxInsideArea(std::uint32_t i, const std::int32_t (&box)[4]) const override;
    bool isBoxInsideAreaTopLeft(std::uint32_t i, const std::int32_t (&box)[4]) const override;
    std::uint32_t firstColour() const override { return nextColour(0); }
    std::uint32_t nextColour(std::uint32_t i) const override;
    bool isValidColour(std::uint32_t i) const override { return colour(i) != nullptr; }
    void setObjectAlarmEnable(std::int32_t mask) override { objectAlarmEnable_ = mask; }
    void setDebouncedState(std::uint32_t i, bool on, std::uint32_t onDelay, std::uint32_t offDelay) override;
    bool debouncedState(std::uint32_t i) const override;
    std::uint32_t firstMotion() const override { return nextMotion(0); }
    std::uint32_t nextMotion(std::uint32_t i) const override;
    bool isValidMotion(std::uint32_t i) const override { return motion(i) != nullptr; }
    std::uint32_t motionLevel(std::uint32_t i) const override;
    std::uint32_t firstFlow() const override { return nextFlow(0); }
    std::uint32_t nextFlow(std::uint32_t i) const override;
    bool isValidFlow(std::uint32_t i) const override { return flow(i) != nullptr; }
    std::uint32_t flowLevel(std::uint32_t i) const override;
    [[nodiscard]] bool flowDirections(std::uint32_t i, std::uint32_t* out, std::uint32_t count) const override;
    bool areaSettingWord(std::uint32_t i, std::uint32_t& word) const override;
    std::uint32_t firstCrowd() const override { return nextCrowd(0); }
    std::uint32_t nextCrowd(std::uint32_t i) const override;
    bool isValidCrowd(std::uint32_t i) const override { return crowd(i) != nullptr; }
    std::uint32_t crowdAlarm(std::uint32_t i) const override;
    std::uint32_t crowdLevel(std::uint32_t i) const override;
    void setDebouncedEnable(std::uint32_t mask) override { debouncedEnable_ = mask; }
    std::uint32_t objectId(const C_VCDObjectState* object) const final { return object->id; }
    bool objectInArea(std::uint32_t i, const C_VCDObjectState* object) const override;
    // Inline: the rules' frame conditions ask it for every current object.
    bool objectInsideArea(std::uint32_t i, const C_VCDObjectState* object) const final {
        // The reported side, as the area's own events see it.
        return reportedInside(i, object);
    }
    bool isLoitering(std::uint32_t i, const C_VCDObjectState* object) const override;
    bool isInGroup(std::uint32_t i, const C_VCDObjectState* object) const override;
    // Inline: the rules' object states call it for every current object,
    // three times a frame.
    void setObjectDebouncedState(C_VCDObjectState* object, std::uint32_t i, bool on, std::uint32_t delay) final {
        if (object == nullptr || i < 1 || i > C_VCDObjectState::debouncedStates) return;
        const std::uint32_t bit = 1u << (i - 1);
        const bool output = (object->alarmWord & bit) != 0;
        std::uint32_t& start = object->debounceStart[i - 1];
        if (on) {
            const std::uint32_t now = object->lastPointTime();
            if (start == 0) start = now != 0 ? now : 0xFFFFFFFFu;
            if (!output && now - start < delay) return;
            std::uint8_t& count = debouncedFrameCounts_[i - 1];
            if (count != 0xFF) ++count;
        } else {
            start = 0;
        }
        if (on != output) toggleObjectDebouncedState(*object, i);
    }
    bool objectDebouncedState(const C_VCDObjectState* object, std::uint32_t i) const override;
    bool previousObjectDebouncedState(const C_VCDObjectState* object, std::uint32_t i) const override;
    float direction(const C_VCDObjectState* object) const override;
    float speed(const C_VCDObjectState* object) const override;
    float aspectRatio(const C_VCDObjectState* object) const override;
    float objectHeight(const C_VCDObjectState* object) const override;
    float relativeArea(const C_VCDObjectState* object) const override;
    float viewedAreaFirst(const C_VCDObjectState* object) const override;
    float relativeHeight(const C_VCDObjectState* object) const override;
    float viewedAreaSecond(const C_VCDObjectState* object) const override;
    float relativeWidth(const C_VCDObjectState* object) const override;
    float relativeSpeed(const C_VCDObjectState* object) const override;
    float boxArea(const C_VCDObjectState* object) const override;
    float classConfidence(const C_VCDObjectState* object) const override;
    float headValue(const C_VCDObjectState* object) const override;
    float classValue(const C_VCDObjectState* object) const override;
    std::uint32_t areaFlagWord(std::uint32_t i) const override;
    std::uint32_t debouncedFrameCount(std::uint32_t i) const override;
    bool colourFlag(std::uint32_t i, const C_VCDObjectState* object) const override;
    const std::uint8_t* colourHistogram(const C_VCDObjectState* object) const override {
        return object->colourHistogram;
    }
    [[nodiscard]] bool hsvToBin(std::int32_t hue, std::int32_t saturation, std::int32_t value,
                                std::uint8_t& bin) const override;
    [[nodiscard]] bool binToHsv(std::uint32_t bin, std::int32_t& hue, std::int32_t& saturation,
                                std::int32_t& value) const override;
    bool isSimilarToColour(std::uint32_t index, const C_VCDObjectState* object) const override;
    bool velocityValid(const C_VCDObjectState* object) const override { return object->velocityValid != 0; }
    bool hasVelocity(const C_VCDObjectState* object) const override {
        return object->velocityPresent != 0 || object->velocityValid != 0;
    }
    bool hasPoints(const C_VCDObjectState* object) const override { return object->hasPoints(); }
    bool hasViewedAreaFirst(const C_VCDObjectState* object) const override { return object->viewedAreaPresent[0] != 0; }
    bool hasViewedAreaSecond(const C_VCDObjectState* object) const override {
        return object->viewedAreaPresent[1] != 0;
    }
    bool hasViewedAreaThird(const C_VCDObjectState* object) const override { return object->viewedAreaPresent[2] != 0; }
    bool hasColourHistogram(const C_VCDObjectState* object) const override { return object->hasColourHistogram(); }
    bool hasHeadData(const C_VCDObjectState* object) const override { return (object->headState & 1) != 0; }
    bool hasClassData(const C_VCDObjectState* object) const override { return object->classPresent != 0; }
    bool hasClassWithScore(const C_VCDObjectState* object, std::uint32_t value, std::uint32_t low,
                           std::uint32_t high) const override;
    bool hasClass(const C_VCDObjectState* object, std::uint32_t mask) const final;
    bool hadClass(const C_VCDObjectState* object, std::uint32_t mask) const override;
    std::int32_t boxLeft(const C_VCDObjectState* object) const override { return object->left; }
    std::int32_t boxRight(const C_VCDObjectState* object) const override { return object->right; }
    std::int32_t boxTop(const C_VCDObjectState* object) const override { return object->top; }
    std::int32_t boxBottom(const C_VCDObjectState* object) const override { return object->bottom; }
    std::int32_t secondPointX(const C_VCDObjectState* object) const override;
    std::int32_t secondPointY(const C_VCDObjectState* object) const override;
    std::uint32_t updatedObjectCount() const override { return frameObjectCount_; }
    bool alarmFlag(std::uint32_t i) const override;
    std::uint32_t counterNameValid(std::uint32_t i) const override;
    std::uint32_t firstCounterName() const override { return nextCounterName(0); }
    std::uint32_t nextCounterName(std::uint32_t i) const override;
    std::uint32_t counterNameIndex(std::uint32_t i) const override { return i <= counterNames ? i : 0; }
    [[nodiscard]] bool setCounterName(std::uint32_t i, const char* text) override;
    [[nodiscard]] bool setCounterNameText(std::uint32_t i, const char* text, std::uint32_t length) override;
    const char* counterName(std::uint32_t i) const override;
    C_VCDCounterName* counterNameRecord(std::uint32_t i) override;
    [[nodiscard]] bool setCounterValueA(std::uint32_t i, std::uint32_t value) override;
    [[nodiscard]] bool setCounterValueASigned(std::uint32_t i, std::int32_t value) override;
    std::int32_t counterValueASigned(std::uint32_t i) const override;
    [[nodiscard]] bool setCounterValueB(std::uint32_t i, std::uint32_t value) override;
    [[nodiscard]] bool setCounterValueBSigned(std::uint32_t i, std::int32_t value) override;
    std::uint32_t counterValueB(std::uint32_t i) const override;
    std::int32_t counterValueBSigned(std::uint32_t i) const override;
    std::uint32_t counterValue(std::uint32_t i) const override;
    [[nodiscard]] bool setCounterValue(std::uint32_t i, std::uint32_t value) override;
    void restartCounters() override;
    // Inline: the rule engine clears them before each of a frame's state passes.
    void clearDebouncedFrameCounts() final {
        for (std::uint8_t& count : debouncedFrameCounts_) count = 0;
    }
    // The counts of all states at once.
    void copyDebouncedFrameCounts(std::uint8_t (&counts)[C_VCDObjectState::debouncedStates]) const {
        std::memcpy(counts, debouncedFrameCounts_, sizeof counts);
    }
    bool debouncedFrameCountsAre(const std::uint8_t (&counts)[C_VCDObjectState::debouncedStates]) const {
        return std::memcmp(counts, debouncedFrameCounts_, sizeof counts) == 0;
    }
    // What setObjectDebouncedState counted for state i, counted again n times.
    void addDebouncedFrameCount(std::uint32_t i, std::uint32_t n) {
        if (i < 1 || i > C_VCDObjectState::debouncedStates) return;
        std::uint8_t& count = debouncedFrameCounts_[i - 1];
        count = static_cast<std::uint8_t>(n < 0xFFu - count ? count + n : 0xFFu);
    }
    // Changes whenever what an object state's pass reads of the objects may
    // have changed, besides the debounced states the pass sets itself: the
    // objects held and their order, their trajectories, the time, a reset.
    std::uint32_t objectsStamp() const { return objectsStamp_; }
    std::uint16_t frameWidth() const override { return width_; }
    std::uint16_t frameHeight() const override { return height_; }
    std::uint32_t areaSizeWord(std::uint32_t i) const override;
    std::uint32_t areaDebounce(std::uint32_t i) const override;
    [[nodiscard]] bool setScript(const char* text, std::uint32_t length) override;
    const char* script() const override { return script_; }
    std::int32_t perspectiveScale(std::int32_t x, std::int32_t y) const override {
        return calibration_.perspectiveScale(x, y);
    }
    std::int32_t verticalScale(std::int32_t x, std::int32_t y) const override {
        return calibration_.verticalScale(x, y);
    }
    void setRequiredTypes(const I_KivTypes& types) override;
    void setTrajectoryFlag(std::uint8_t flag) override { trajectoryFlag_ = flag; }
    std::uint16_t configurationIdHigh() const override { return static_cast<std::uint16_t>(configurationId_ >> 16); }
    std::uint32_t configProfileId() const override { return configProfileId_; }
    std::uint32_t objectsInArea(std::uint32_t i) const override;
    std::uint32_t objectsOnScreen() const override;
    bool hasSubclassInRange(const C_VCDObjectState* object, std::uint32_t value, std::uint32_t lowest,
                            std::uint32_t highest) const final;
    bool hasDirection(const C_VCDObjectState* object) const override { return object->velocityValid != 0; }
    bool hasGlobalPosition(const C_VCDObjectState* object) const override { return object->globalPositionPresent != 0; }
    float globalPositionX(const C_VCDObjectState* object) const override;
    float globalPositionY(const C_VCDObjectState* object) const override;
    void markExternal(std::uint32_t id, std::uint32_t value) override;
    std::uint16_t externalObjectStates() const override { return externalObjectStates_; }
    std::uint16_t externalSimpleStates() const override { return externalSimpleStates_; }
    [[nodiscard]] bool registerTask(std::uint32_t id, std::uint32_t type, std::uint32_t version) override;
    [[nodiscard]] bool setTaskName(std::uint32_t id, const char* name) override { return setCounterName(id, name); }
    std::uint32_t objectsInState(std::uint32_t i) const override;

private:
    // The warning for an object whose last point lies ahead of the time.
    void traceObjectAhead(const C_VCDObjectState& object, std::int32_t diff) const;

    template <typename D>
    struct Slot {
        D* detector;
        std::uint32_t stateOffset;
    };

    // Queues (or replaces) a detector; its state offset comes back in
    // offset.
    template <typename D>
    D* addDetector(const D& detector, std::uint32_t id, std::uint32_t limit, Slot<D>* table);
    C_VCDGeometricPrimitive* pushPrimitive(const C_VCDGeometricPrimitive& primitive, std::uint32_t key,
                                           std::uint32_t& offset);
    void initialiseSlice(C_VCDGeometricPrimitive* primitive, std::uint32_t offset);
    C_VCDObjectState* createSlot(C_VCDMapDynamic<C_VCDObjectState>& map, std::uint32_t id, std::uint32_t classWord,
                                 std::uint32_t blockBase);
    [[nodiscard]] bool releaseSlot(C_VCDMapDynamic<C_VCDObjectState>& map, std::uint32_t id, std::uint32_t blockBase);
    C_VCDObjectState* getOrCreate(C_VCDMapDynamic<C_VCDObjectState>& map, std::uint32_t id, bool create, bool face);
    void notifyListener(std::uint32_t code);
    void clearTables();

    const C_VCDAreaDetectorIfc* area(std::uint32_t i) const {
        return i >= 1 && i <= maxAreas ? areas_[i].detector : nullptr;
    }
    const C_VCDHSVDetector* colour(std::uint32_t i) const {
        return i >= 1 && i <= maxColours ? colours_[i].detector : nullptr;
    }
    const C_VCDMotionDetectorIfc* motion(std::uint32_t i) const {
        return i >= 1 && i <= maxMotions ? motions_[i].detector : nullptr;
    }
    const C_VCDFlowDetectorIfc* flow(std::uint32_t i) const {
        return i >= 1 && i <= maxFlows ? flows_[i].detector : nullptr;
    }
    const C_VCDCrowdDetectorIfc* crowd(std::uint32_t i) const {
        return i >= 1 && i <= maxCrowds ? crowds_[i].detector : nullptr;
    }
    // The object's slice of detector `slot`, or null.
    template <typename D>
    const std::uint8_t* slice(const Slot<D>& slot, const C_VCDObjectState* object) const {
        if (slot.detector == nullptr || object == nullptr) return nullptr;
        const std::uint8_t* block = stateBlock(object);
        return block == nullptr ? nullptr : block + slot.stateOffset;
    }
    // The calibration's scales at the object's base point.
    std::int32_t baseX(const C_VCDObjectState* object) const;
    std::int32_t baseY(const C_VCDObjectState* object) const;
    C_VCDCounterName* nameRecord(std::uint32_t i) {
        return i >= 1 && i <= counterNames ? &counterNames_[i - 1] : nullptr;
    }
    const C_VCDCounterName* nameRecord(std::uint32_t i) const {
        return i >= 1 && i <= counterNames ? &counterNames_[i - 1] : nullptr;
    }
    void fillSnapshot(C_VCDSnapshot& snapshot);

    // The stream path (world_state_packets.cpp).
    void setStreamTime(std::uint32_t time);
    void handleTag(std::uint16_t id, const BitReader& payload);
    // The decoder's complete tags through handleTag.
    void readDecoderTags();
    void endOfFramePackets();
    void processObjectProperties(const BitReader& payload, bool extension);
    void processFaceObjectProperties(const BitReader& payload);
    void deleteObjects(const BitReader& payload, bool faces);
    void applyAlarmFlags(std::uint32_t time, std::uint32_t flags);
    void sendFlagEvents(const C_VCDObjectState& object);
    void evaluateFace(C_VCDObjectState& face);
    void evaluateFrame();
    void ageObjects(std::uint32_t time);
    void ageFaces(std::uint32_t time);
    void sendObjectEvent(std::uint32_t eventId, const C_VCDObjectState& object, std::uint32_t value);
    // The object's debounced state i changes: its alarm words and the event.
    void toggleObjectDebouncedState(C_VCDObjectState& object, std::uint32_t i);

    // The configuration (world_state_config.cpp).
    [[nodiscard]] bool configureTag(std::uint16_t id);
    [[nodiscard]] bool configureDetector(std::uint16_t id);
    bool configureCounter(const KIVConfig_CounterSettingsTag& settings);
    void storeTag();
    static void counterChanged(void* target, std::uint32_t id);
    void notifyCounterChange();
    void callCounterCallback(const C_VCDCounterRecord& counter);

    bool valid_ = false;
    C_DynamicRingQueue<C_VCDGeometricPrimitive> primitives_;
    std::uint32_t stateBytes_ = 0;  // objectStateSize summed over the queue
    std::int32_t objectAlarmEnable_ = -1;
    std::uint32_t configProfileId_ = 0;
    // A block is cleared when first handed out (extendedBlock), so that a
    // world state that sees few objects touches few of these pages.
    // Blocks lie two cache lines more than their size apart: at a stride of
    // 2048 bytes the same field of every object falls into the same few
    // cache sets, and a frame's walk over the objects evicts itself. (One
    // line more would equal the object records' stride.)
    static constexpr std::uint32_t blockStride = stateBlockSize + 128;
    std::uint8_t extendedState_[maxObjects + maxFaces][blockStride];
    mutable std::uint64_t clearedBlocks_[(maxObjects + maxFaces + 63) / 64] = {};
    // Every block reads as zeros until its slot first writes it.
    std::uint8_t* extendedBlock(std::uint32_t index) const {
        if ((clearedBlocks_[index / 64] >> (index % 64) & 1) == 0) return clearBlock(index);
        return const_cast<std::uint8_t*>(extendedState_[index]);
    }
    std::uint8_t* clearBlock(std::uint32_t index) const;
    std::uint8_t* faceStateBlock(const C_VCDObjectState* record) const;
    // The area's reported side of the object is inside.
    bool reportedInside(std::uint32_t i, const C_VCDObjectState* object) const {
        if (i < 1 || i > maxAreas) return false;
        const std::uint8_t* s = slice(areas_[i], object);
        return s != nullptr && s[C_VCDAreaDetectorIfc::reportedSideOffset] == 1;
    }

    Slot<C_VCDAreaDetectorIfc> areas_[maxAreas + 1] = {};
    Slot<C_VCDLoiteringDetectorIfc> loitering_[maxLoitering + 1] = {};
    Slot<C_VCDGroupDetectorIfc> groups_[maxGroups + 1] = {};
    Slot<C_VCDHSVDetector> colours_[maxColours + 1] = {};
    Slot<C_VCDFlowDetectorIfc> flows_[maxFlows + 1] = {};
    Slot<C_VCDMotionDetectorIfc> motions_[maxMotions + 1] = {};
    Slot<C_VCDCrowdDetectorIfc> crowds_[maxCrowds + 1] = {};
    Slot<C_VCDBestFaceDetectorIfc> bestFaces_[maxBestFaces + 1] = {};

    C_VCDCounterBlock counters_{};

    std::uint32_t eventStateTagLength_ = 0;
    std::uint32_t alarmFlagsTagLength_ = 0;
    std::uint32_t alarmFlags_ = 0;
    std::uint32_t debouncedStates_ = 0;
    std::uint32_t debouncedEnable_ = 0xFFFFFFFFu;
    std::uint32_t debouncedRequest_ = 0;
    std::uint32_t requestTimes_[16] = {};
    std::uint8_t debouncedFrameCounts_[C_VCDObjectState::debouncedStates] = {};

    C_VCDLayerDecoder_RTP* layerDecoder_ = nullptr;
    C_KIVConfigDecoder* configDecoder_ = nullptr;
    C_VCDObjectDecoder* objectDecoder_ = nullptr;
    // The shape an object or face record is decoded into.
    VCDObjectProperties shape_{};
    C_VCDObjectExtensionDecoder* extensionDecoder_ = nullptr;
    C_VCDFaceObjectDecoder* faceDecoder_ = nullptr;
    C_VCDHSVHistogramConversion* colourConversion_ = nullptr;
    std::uint8_t layerBuffer_[layerBufferSize] = {};
    simplexEMD emd_;

    C_VCDCalibration calibration_;
    C_VCDWorldStateListener* eventListener_ = nullptr;

    std::uint32_t packets_ = 0, maxPackets_ = 0;
    std::uint32_t objectsSeen_ = 0, maxObjectsSeen_ = 0;
    std::uint32_t facesSeen_ = 0, maxFacesSeen_ = 0;

    std::uint16_t width_ = 0;
    std::uint16_t height_ = 0;
    std::uint8_t resolutionSet_ = 0;
    std::uint8_t forceReconfigure_ = 0;

    std::uint8_t motionMapPresent_ = 0;
    VCDMotionMap motionMap_{};
    // The rows of motionMap_ from the top that may hold a cell other than 0;
    // the rest are 0.
    std::uint32_t motionRowsWritten_ = 0;
    std::uint8_t crowdMapPresent_ = 0;
    VCDPolarMap crowdMap_{};
    // The rows of crowdMap_'s cells from the top that may hold a cell other
    // than 0; the rest are 0.
    std::uint32_t crowdRowsWritten_ = 0;
    VCDCrowdDensity crowdRecord_{};
    std::uint32_t syncRecord_[2] = {};  // the sync word, the fire alarm flags
    SmallIdList flames_;
    SmallIdList smokes_;
    VCDDomeInfo domeInfo_{};
    CrowdDensityEstimatorSettings crowdAreas_{};
    std::uint8_t alarmFlagsSeen_ = 0;  // an AlarmFlags tag in the frame
    std::uint8_t countersChanged_ = 0;
    std::uint32_t line_ = 0;

    C_VCDMapDynamic<C_VCDObjectState> objects_;
    C_VCDMapDynamic<C_VCDObjectState> faces_;

    std::uint32_t previousTime_ = 0;
    std::uint32_t currentTime_ = 0;
    std::uint32_t objectsStamp_ = 0;  // objectsStamp
    std::uint32_t syncStreamTime_ = 0;
    Time64 syncAbsoluteTime_ = 0;
    std::uint8_t syncInfoSeen_ = 0;
    std::uint32_t lastSyncWord_ = 0;

    std::uint32_t frameObjectCount_ = 0;
    std::uint32_t frameFaceCount_ = 0;

    std::uint16_t profileId_ = 255;
    std::uint32_t configurationId_ = 0;
    std::uint8_t isFaceConfig_ = 0;
    std::uint8_t hasDetectors_ = 0;
    std::uint8_t scriptFlag_ = 0;
    std::uint8_t trajectoryFlag_ = 0;
    PTZ_TransformIfc* transform_ = nullptr;
    std::uint8_t storedTags_[storedTagsSize] = {};
    BitWriter storedTagWriter_;
    char script_[maxScript] = {};

    C_VCDCounterName counterNames_[counterNames] = {};
    std::uint16_t externalObjectStates_ = 0;
    std::uint16_t externalSimpleStates_ = 0;

    std::uint8_t snapshotStored_ = 0;
    std::uint8_t snapshotReady_ = 0;
    C_VCDSnapshot* snapshotWrite_ = nullptr;
    C_VCDSnapshot* snapshotRead_ = nullptr;
    C_VCDSnapshot* snapshotSpare_ = nullptr;
};
