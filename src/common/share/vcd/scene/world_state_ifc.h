#pragma once
// The three operation tables through which the rest of the system reaches
// the world state: the fill side (the stream path and the replay of stored
// metadata write frames through it), the read side (readers of the current
// frame) and the geometry components (rule conditions and the script
// compiler). Ids of detectors and counter names start at 1; an invalid id
// gives 0, false or null.

#include <cstdint>
#include <cstring>

#include "common/foundation/time64.h"
#include "common/share/evtmgr/event_ifc.h"
#include "common/share/evtmgr/kiv_types.h"
#include "common/share/vcd/geometry/geometric_primitive.h"
#include "common/share/vcd/metadata/layer_tag_records.h"
#include "common/share/vcd/scene/object_state.h"
#include "common/share/vcd/metadata/vcd_sink.h"

// A name record of a counter or task: text of at most 63 characters and
// two values (A: the id or task type, -1 when unused; B: the version).
struct C_VCDCounterName {
    static constexpr std::uint32_t textSize = 64;
    char text[textSize];
    std::uint32_t valueA;
    std::uint32_t valueB;
};
static_assert(sizeof(C_VCDCounterName) == 72);

// The world state's controller (the event-engine wrapper): it hears of
// changes by code and receives the configuration events.
class C_VCDWorldStateListener : public C_EventSink {
public:
    enum : std::uint32_t {
        NEW_CONFIGURATION = 3,
        NEW_STREAM_TIME = 4,
        TIME_SYNCHRONISED = 5,
    };
    virtual void worldStateCommand(std::uint32_t code) = 0;
};

class I_VCDFillWorldState {
public:
    virtual ~I_VCDFillWorldState() = default;
    virtual void beginFrame() = 0;
    virtual void endFrame() = 0;
    // The frame's maps and records, each marked present by the call.
    virtual VCDMotionMap* motionMapBuffer() = 0;
    // The frame's motion map becomes a copy of `map`, whose cells below its
    // height are all 0 (as a decoded map's are), and is marked present.
    virtual void copyMotionMap(const VCDMotionMap& map) {
        std::memcpy(static_cast<void*>(motionMapBuffer()), &map, sizeof map);
    }
    virtual VCDPolarMap* crowdMapBuffer() = 0;
    virtual VCDCrowdDensity* crowdRecord() = 0;
    // Null when the id is unknown and not to be created, or when full.
    virtual C_VCDObjectState* getOrCreateObject(std::uint32_t id, bool create) = 0;
    // A fresh slot, announced by its event; an id already held keeps its
    // record.
    virtual C_VCDObjectState* newObject(std::uint32_t id) = 0;
    // Created when absent.
    virtual C_VCDObjectState* getFace(std::uint32_t id) = 0;
    virtual C_VCDObjectState* newFace(std::uint32_t id) = 0;
    // Runs the primitives on the object: how many ran, -1 for an unknown id.
    virtual std::int32_t evaluateObject(std::uint32_t id) = 0;
    // The sync word and the fire alarm flags; marks sync info seen.
    virtual std::uint32_t* syncWord() = 0;
    virtual VCDDomeInfo* domeInfo() = 0;
    virtual void setFrameObjectCount(std::uint32_t count) = 0;
    virtual std::uint32_t* frameObjectCount() = 0;
    virtual void setFrameFaceCount(std::uint32_t count) = 0;
    virtual std::uint32_t* frameFaceCount() = 0;
    virtual std::uint32_t* currentTimeBuffer() = 0;
    virtual void setTime(std::uint32_t time, std::uint32_t syncStreamTime, Time64 syncTime) = 0;
    // A C_EventKIV through the world state's event output; a zero box of an
    // object event is replaced by the object's box.
    virtual void sendKivEvent(std::uint32_t time, std::uint32_t eventId, std::uint32_t objectId, std::uint32_t value,
                              const std::int32_t (&box)[4], std::uint8_t videoSource, std::uint32_t classWord) = 0;
    virtual std::uint8_t hasDetectors() const = 0;
};

class I_VCDReadWorldState {
public:
    virtual ~I_VCDReadWorldState() = default;
    virtual Time64 syncAbsoluteTime() const = 0;
    virtual std::uint32_t syncStreamTime() const = 0;
    virtual std::uint32_t currentTime() const = 0;
    // The sync time moved on by the stream time since the sync.
    virtual Time64 absoluteTime() const = 0;
    virtual std::uint32_t configurationId() const = 0;
    virtual std::uint16_t profileId() const = 0;
    virtual const C_VCDCounterName* counterRecord(std::uint32_t i) const = 0;
    virtual std::uint32_t counterValueA(std::uint32_t i) const = 0;
    virtual C_VCDObjectState* firstObject() const = 0;
    virtual C_VCDObjectState* nextObject(const C_VCDObjectState* object) const = 0;
    virtual bool isValidObject(const C_VCDObjectState* object) const = 0;
    // Its newest point is 0 to 499 ticks old.
    virtual bool isObjectCurrent(const C_VCDObjectState* object) const = 0;
    [[nodiscard]] virtual bool readCounterValues(std::uint8_t* buffer, std::uint32_t& size) = 0;
    virtual std::uint16_t width() const = 0;
    virtual std::uint16_t height() const = 0;
    virtual C_VCDObjectState* getObject(std::uint32_t id) const = 0;
    // Positions in 1/32768 of the frame.
    [[nodiscard]] virtual bool nearestObject(std::int32_t x, std::int32_t y, std::uint32_t& id) const = 0;
    [[nodiscard]] virtual bool objectAt(std::int32_t x, std::int32_t y, std::uint32_t& id) const = 0;
    virtual const VCDMotionMap* motionMap() const = 0;
    virtual const VCDPolarMap* crowdMap() const = 0;
    virtual std::uint8_t hasDetectors() const = 0;
    virtual std::uint32_t fireAlarmFlags(std::uint32_t& flags) const = 0;
    virtual std::uint8_t trajectoryFlag() const = 0;
};

class C_VCDGeometryComponentIfc : public C_KIVConfigurable, public C_VCDSink {
public:
    // 1: decodeSettings, the configuration.
    virtual std::uint32_t currentTime() const = 0;
    virtual void clearFrameData() = 0;
    virtual C_VCDObjectState* getObject(std::uint32_t id) const = 0;
    virtual C_VCDObjectState* firstObject() const = 0;
    virtual C_VCDObjectState* nextObject(const C_VCDObjectState* object) const = 0;
    virtual bool isObjectCurrent(const C_VCDObjectState* object) const = 0;
    virtual C_VCDObjectState* findFace(std::uint32_t id) const = 0;
    virtual C_VCDObjectState* firstFace() const = 0;
    virtual C_VCDObjectState* nextFace(const C_VCDObjectState* face) const = 0;
    // 11
    virtual std::uint32_t firstArea() const = 0;
    virtual std::uint32_t nextArea(std::uint32_t i) const = 0;
    virtual bool isValidArea(std::uint32_t i) const = 0;
    virtual bool isInsideArea(std::uint32_t i, std::int32_t x, std::int32_t y) const = 0;
    virtual bool isBoxInsideArea(std::uint32_t i, const std::int32_t (&box)[4]) const = 0;
    virtual bool isBoxInsideAreaTopLeft(std::uint32_t i, const std::int32_t (&box)[4]) const = 0;
    virtual std::uint32_t firstColour() const = 0;
    virtual std::uint32_t nextColour(std::uint32_t i) const = 0;
    virtual bool isValidColour(std::uint32_t i) const = 0;
    virtual void setObjectAlarmEnable(std::int32_t mask) = 0;
    // 21
    virtual void setDebouncedState(std::uint32_t i, bool on, std::uint32_t onDelay, std::uint32_t offDelay) = 0;
    virtual bool debouncedState(std::uint32_t i) const = 0;
    virtual std::uint32_t firstMotion() const = 0;
    virtual std::uint32_t nextMotion(std::uint32_t i) const = 0;
    virtual bool isValidMotion(std::uint32_t i) const = 0;
    virtual std::uint32_t motionLevel(std::uint32_t i) const = 0;
    virtual const VCDMotionMap* motionMap() const = 0;
    virtual std::uint32_t firstFlow() const = 0;
    virtual std::uint32_t nextFlow(std::uint32_t i) const = 0;
    virtual bool isValidFlow(std::uint32_t i) const = 0;
    // 31
    virtual std::uint32_t flowLevel(std::uint32_t i) const = 0;
    [[nodiscard]] virtual bool flowDirections(std::uint32_t i, std::uint32_t* out, std::uint32_t count) const = 0;
    virtual bool areaSettingWord(std::uint32_t i, std::uint32_t& word) const = 0;
    virtual std::uint32_t firstCrowd() const = 0;
    virtual std::uint32_t nextCrowd(std::uint32_t i) const = 0;
    virtual bool isValidCrowd(std::uint32_t i) const = 0;
    virtual std::uint32_t crowdAlarm(std::uint32_t i) const = 0;
    virtual std::uint32_t crowdLevel(std::uint32_t i) const = 0;
    virtual void setDebouncedEnable(std::uint32_t mask) = 0;
    virtual std::uint32_t objectId(const C_VCDObjectState* object) const = 0;
    // 41
    virtual bool objectInArea(std::uint32_t i, const C_VCDObjectState* object) const = 0;
    virtual bool objectInsideArea(std::uint32_t i, const C_VCDObjectState* object) const = 0;
    virtual bool isLoitering(std::uint32_t i, const C_VCDObjectState* object) const = 0;
    virtual bool isInGroup(std::uint32_t i, const C_VCDObjectState* object) const = 0;
    virtual void setObjectDebouncedState(C_VCDObjectState* object, std::uint32_t i, bool on, std::uint32_t delay) = 0;
    virtual bool objectDebouncedState(const C_VCDObjectState* object, std::uint32_t i) const = 0;
    virtual bool previousObjectDebouncedState(const C_VCDObjectState* object, std::uint32_t i) const = 0;
    virtual float direction(const C_VCDObjectState* object) const = 0;
    virtual float speed(const C_VCDObjectState* object) const = 0;
    virtual float aspectRatio(const C_VCDObjectState* object) const = 0;
    // 51
    virtual float objectHeight(const C_VCDObjectState* object) const = 0;
    virtual float relativeArea(const C_VCDObjectState* object) const = 0;
    virtual float viewedAreaFirst(const C_VCDObjectState* object) const = 0;
    virtual float relativeHeight(const C_VCDObjectState* object) const = 0;
    virtual float viewedAreaSecond(const C_VCDObjectState* object) const = 0;
    virtual float relativeWidth(const C_VCDObjectState* object) const = 0;
    virtual float relativeSpeed(const C_VCDObjectState* object) const = 0;
    virtual float boxArea(const C_VCDObjectState* object) const = 0;
    virtual float classConfidence(const C_VCDObjectState* object) const = 0;
    virtual float headValue(const C_VCDObjectState* object) const = 0;
    // 61
    virtual float classValue(const C_VCDObjectState* object) const = 0;
    virtual std::uint32_t areaFlagWord(std::uint32_t i) const = 0;
    virtual std::uint32_t debouncedFrameCount(std::uint32_t i) const = 0;
    virtual bool colourFlag(std::uint32_t i, const C_VCDObjectState* object) const = 0;
    virtual const std::uint8_t* colourHistogram(const C_VCDObjectState* object) const = 0;
    [[nodiscard]] virtual bool hsvToBin(std::int32_t hue, std::int32_t saturation, std::int32_t value,
                                        std::uint8_t& bin) const = 0;
    [[nodiscard]] virtual bool binToHsv(std::uint32_t bin, std::int32_t& hue, std::int32_t& saturation,
                                        std::int32_t& value) const = 0;
    // index is zero-based: the colour detector with id index + 1.
    virtual bool isSimilarToColour(std::uint32_t index, const C_VCDObjectState* object) const = 0;
    virtual bool velocityValid(const C_VCDObjectState* object) const = 0;
    virtual bool hasVelocity(const C_VCDObjectState* object) const = 0;
    // 71
    virtual bool hasPoints(const C_VCDObjectState* object) const = 0;
    virtual bool hasViewedAreaFirst(const C_VCDObjectState* object) const = 0;
    virtual bool hasViewedAreaSecond(const C_VCDObjectState* object) const = 0;
    virtual bool hasViewedAreaThird(const C_VCDObjectState* object) const = 0;
    virtual bool hasColourHistogram(const C_VCDObjectState* object) const = 0;
    virtual bool hasHeadData(const C_VCDObjectState* object) const = 0;
    virtual bool hasClassData(const C_VCDObjectState* object) const = 0;
    virtual bool hasClassWithScore(const C_VCDObjectState* object, std::uint32_t value, std::uint32_t low,
                                   std::uint32_t high) const = 0;
    virtual bool hasClass(const C_VCDObjectState* object, std::uint32_t mask) const = 0;
    virtual bool hadClass(const C_VCDObjectState* object, std::uint32_t mask) const = 0;
    // 81
    virtual std::int32_t boxLeft(const C_VCDObjectState* object) const = 0;
    virtual std::int32_t boxRight(const C_VCDObjectState* object) const = 0;
    virtual std::int32_t boxTop(const C_VCDObjectState* object) const = 0;
    virtual std::int32_t boxBottom(const C_VCDObjectState* object) const = 0;
    virtual std::int32_t secondPointX(const C_VCDObjectState* object) const = 0;
    virtual std::int32_t secondPointY(const C_VCDObjectState* object) const = 0;
    virtual std::uint32_t updatedObjectCount() const = 0;
    virtual bool alarmFlag(std::uint32_t i) const = 0;
    virtual std::uint32_t counterNameValid(std::uint32_t i) const = 0;
    virtual std::uint32_t firstCounterName() const = 0;
    // 91
    virtual std::uint32_t nextCounterName(std::uint32_t i) const = 0;
    virtual std::uint32_t counterNameIndex(std::uint32_t i) const = 0;
    [[nodiscard]] virtual bool setCounterName(std::uint32_t i, const char* text) = 0;
    [[nodiscard]] virtual bool setCounterNameText(std::uint32_t i, const char* text, std::uint32_t length) = 0;
    virtual const char* counterName(std::uint32_t i) const = 0;
    virtual C_VCDCounterName* counterNameRecord(std::uint32_t i) = 0;
    [[nodiscard]] virtual bool setCounterValueA(std::uint32_t i, std::uint32_t value) = 0;
    [[nodiscard]] virtual bool setCounterValueASigned(std::uint32_t i, std::int32_t value) = 0;
    virtual std::uint32_t counterValueA(std::uint32_t i) const = 0;
    virtual std::int32_t counterValueASigned(std::uint32_t i) const = 0;
    // 101
    [[nodiscard]] virtual bool setCounterValueB(std::uint32_t i, std::uint32_t value) = 0;
    [[nodiscard]] virtual bool setCounterValueBSigned(std::uint32_t i, std::int32_t value) = 0;
    virtual std::uint32_t counterValueB(std::uint32_t i) const = 0;
    virtual std::int32_t counterValueBSigned(std::uint32_t i) const = 0;
    virtual std::uint32_t counterValue(std::uint32_t i) const = 0;
    [[nodiscard]] virtual bool setCounterValue(std::uint32_t i, std::uint32_t value) = 0;
    virtual void restartCounters() = 0;
    virtual void clearDebouncedFrameCounts() = 0;
    virtual std::uint16_t frameWidth() const = 0;
    virtual std::uint16_t frameHeight() const = 0;
    // 111
    virtual std::uint32_t areaSizeWord(std::uint32_t i) const = 0;
    // The debounce time of area i (90 kHz ticks); 0 when there is none.
    virtual std::uint32_t areaDebounce(std::uint32_t i) const = 0;
    // A copy of text when length is below 8000 bytes; null clears.
    [[nodiscard]] virtual bool setScript(const char* text, std::uint32_t length) = 0;
    virtual const char* script() const = 0;
    virtual std::int32_t perspectiveScale(std::int32_t x, std::int32_t y) const = 0;
    virtual std::int32_t verticalScale(std::int32_t x, std::int32_t y) const = 0;
    virtual void setRequiredTypes(const I_KivTypes& types) = 0;
    virtual void setTrajectoryFlag(std::uint8_t flag) = 0;
    virtual std::uint16_t configurationIdHigh() const = 0;
    virtual std::uint32_t configProfileId() const = 0;

    // What the compiler and the rule engine ask besides.
    // Objects inside area i in the current frame; current objects.
    virtual std::uint32_t objectsInArea(std::uint32_t i) const = 0;
    virtual std::uint32_t objectsOnScreen() const = 0;
    // Class value equal and the 16-bit subclass in [lowest, highest].
    virtual bool hasSubclassInRange(const C_VCDObjectState* object, std::uint32_t value, std::uint32_t lowest,
                                    std::uint32_t highest) const = 0;
    virtual bool hasDirection(const C_VCDObjectState* object) const = 0;
    virtual bool hasGlobalPosition(const C_VCDObjectState* object) const = 0;
    virtual float globalPositionX(const C_VCDObjectState* object) const = 0;
    virtual float globalPositionY(const C_VCDObjectState* object) const = 0;
    // Id 1..16: 1 external event, 2 external simple state; other ids and
    // values are ignored.
    virtual void markExternal(std::uint32_t id, std::uint32_t value) = 0;
    virtual std::uint16_t externalObjectStates() const = 0;
    virtual std::uint16_t externalSimpleStates() const = 0;
    // Task records 1..16 are the counter name records: type as value A,
    // version as value B, and the name.
    [[nodiscard]] virtual bool registerTask(std::uint32_t id, std::uint32_t type, std::uint32_t version) = 0;
    [[nodiscard]] virtual bool setTaskName(std::uint32_t id, const char* name) = 0;
    // Objects in per-object debounced state i during this pass (0..255).
    virtual std::uint32_t objectsInState(std::uint32_t i) const = 0;
};
