/*
 * Gives the geometry interface a full set of bodies, so that a test fake overrides a handful of
 * queries and inherits the rest. No state is held: arguments are ignored, pointers are not
 * followed, and a value passed to a setter cannot be read back. Because the bodies are marked
 * override, a changed signature in the interface stops the build here and does not leave a fake
 * with a method nobody calls. A fake that overrides one query of a related group should look at
 * the others, as they go on answering empty.
 */
#pragma once
// A geometry component that answers nothing: every query gives 0, false or
// null and every setter does nothing. Test fakes derive from it and answer
// what their tests ask.

#include <cstdint>

#include "common/share/vcd/scene/world_state_ifc.h"

class GeometryStub : public C_VCDGeometryComponentIfc {
public:
    // The bytes are neither read nor kept, so a null pointer is fine. Callers that test the result
    // see a failure.
    bool decodeSettings(const std::uint8_t*, std::uint32_t) override { return false; }
    void processVCDPacket(C_VCDPacket*) override {}
    // Braces value-initialise whatever type is returned: 0, false or 0.0f. Time stands still at 0,
    // so a delay measured with it does not run out unless a fake moves the clock.
    std::uint32_t currentTime() const override { return {}; }
    void clearFrameData() override {}
    C_VCDObjectState* getObject(std::uint32_t) const override { return nullptr; }
    // The walk over objects ends before its first step. The next query does not look at its
    // argument, so even a pointer made up by a test is harmless.
    C_VCDObjectState* firstObject() const override { return nullptr; }
    C_VCDObjectState* nextObject(const C_VCDObjectState*) const override { return nullptr; }
    bool isObjectCurrent(const C_VCDObjectState*) const override { return {}; }
    // FakeGeometry overrides the face walk below but not this lookup, which therefore gives null
    // there too, even for faces that were added.
    C_VCDObjectState* findFace(std::uint32_t) const override { return nullptr; }
    C_VCDObjectState* firstFace() const override { return nullptr; }
    C_VCDObjectState* nextFace(const C_VCDObjectState*) const override { return nullptr; }
    // First and next both give 0 and the validity query gives false, so a loop ends at once
    // whether it stops at index 0 or tests the index. Colours, motion, flow and crowd follow the
    // same pattern.
    std::uint32_t firstArea() const override { return {}; }
    std::uint32_t nextArea(std::uint32_t) const override { return {}; }
    bool isValidArea(std::uint32_t) const override { return {}; }
    bool isInsideArea(std::uint32_t, std::int32_t, std::int32_t) const override { return {}; }
    // The parameter is a reference to an array of exactly four values. An override in a fake has
    // to repeat that type, as a plain pointer would be a different signature.
    bool isBoxInsideArea(std::uint32_t, const std::int32_t (&)[4]) const override { return {}; }
    bool isBoxInsideAreaTopLeft(std::uint32_t, const std::int32_t (&)[4]) const override { return {}; }
    std::uint32_t firstColour() const override { return {}; }
    std::uint32_t nextColour(std::uint32_t) const override { return {}; }
    bool isValidColour(std::uint32_t) const override { return {}; }
    void setObjectAlarmEnable(std::int32_t) override {}
    // Nothing is remembered: after setting state 3 the query below still gives false. A fake that
    // wants a round trip has to override both.
    void setDebouncedState(std::uint32_t, bool, std::uint32_t, std::uint32_t) override {}
    bool debouncedState(std::uint32_t) const override { return {}; }
    std::uint32_t firstMotion() const override { return {}; }
    std::uint32_t nextMotion(std::uint32_t) const override { return {}; }
    bool isValidMotion(std::uint32_t) const override { return {}; }
    std::uint32_t motionLevel(std::uint32_t) const override { return {}; }
    // Null and not an empty map, so code under test has to check before it reads cells.
    const VCDMotionMap* motionMap() const override { return nullptr; }
    std::uint32_t firstFlow() const override { return {}; }
    std::uint32_t nextFlow(std::uint32_t) const override { return {}; }
    bool isValidFlow(std::uint32_t) const override { return {}; }
    std::uint32_t flowLevel(std::uint32_t) const override { return {}; }
    // The direction array is left as it was. A caller that ignores the false result reads its own
    // old contents.
    bool flowDirections(std::uint32_t, std::uint32_t*, std::uint32_t) const override { return {}; }
    // The output reference is not written either, so a variable without an initial value stays
    // that way.
    bool areaSettingWord(std::uint32_t, std::uint32_t&) const override { return {}; }
    std::uint32_t firstCrowd() const override { return {}; }
    std::uint32_t nextCrowd(std::uint32_t) const override { return {}; }
    bool isValidCrowd(std::uint32_t) const override { return {}; }
    std::uint32_t crowdAlarm(std::uint32_t) const override { return {}; }
    std::uint32_t crowdLevel(std::uint32_t) const override { return {}; }
    void setDebouncedEnable(std::uint32_t) override {}
    std::uint32_t objectId(const C_VCDObjectState*) const override { return {}; }
    bool objectInArea(std::uint32_t, const C_VCDObjectState*) const override { return {}; }
    bool objectInsideArea(std::uint32_t, const C_VCDObjectState*) const override { return {}; }
    bool isLoitering(std::uint32_t, const C_VCDObjectState*) const override { return {}; }
    bool isInGroup(std::uint32_t, const C_VCDObjectState*) const override { return {}; }
    // The write is dropped, and both the present and the previous state read false, so no change
    // of state can be seen between them.
    void setObjectDebouncedState(C_VCDObjectState*, std::uint32_t, bool, std::uint32_t) override {}
    bool objectDebouncedState(const C_VCDObjectState*, std::uint32_t) const override { return {}; }
    bool previousObjectDebouncedState(const C_VCDObjectState*, std::uint32_t) const override { return {}; }
    // Zero is also a possible measured value. What marks these numbers as absent is the presence
    // queries further down, which give false for the same objects.
    float direction(const C_VCDObjectState*) const override { return {}; }
    float speed(const C_VCDObjectState*) const override { return {}; }
    float aspectRatio(const C_VCDObjectState*) const override { return {}; }
    float objectHeight(const C_VCDObjectState*) const override { return {}; }
    float relativeArea(const C_VCDObjectState*) const override { return {}; }
    float viewedAreaFirst(const C_VCDObjectState*) const override { return {}; }
    float relativeHeight(const C_VCDObjectState*) const override { return {}; }
    float viewedAreaSecond(const C_VCDObjectState*) const override { return {}; }
    float relativeWidth(const C_VCDObjectState*) const override { return {}; }
    float relativeSpeed(const C_VCDObjectState*) const override { return {}; }
    float boxArea(const C_VCDObjectState*) const override { return {}; }
    float classConfidence(const C_VCDObjectState*) const override { return {}; }
    float headValue(const C_VCDObjectState*) const override { return {}; }
    float classValue(const C_VCDObjectState*) const override { return {}; }
    std::uint32_t areaFlagWord(std::uint32_t) const override { return {}; }
    std::uint32_t debouncedFrameCount(std::uint32_t) const override { return {}; }
    bool colourFlag(std::uint32_t, const C_VCDObjectState*) const override { return {}; }
    // Agrees with hasColourHistogram, which is false: a caller that asks first never gets to this
    // null pointer.
    const std::uint8_t* colourHistogram(const C_VCDObjectState*) const override { return nullptr; }
    // Neither conversion writes its outputs, so converting a colour to a bin and back leaves all
    // the caller's variables unchanged.
    bool hsvToBin(std::int32_t, std::int32_t, std::int32_t, std::uint8_t&) const override { return {}; }
    bool binToHsv(std::uint32_t, std::int32_t&, std::int32_t&, std::int32_t&) const override { return {}; }
    bool isSimilarToColour(std::uint32_t, const C_VCDObjectState*) const override { return {}; }
    bool velocityValid(const C_VCDObjectState*) const override { return {}; }
    bool hasVelocity(const C_VCDObjectState*) const override { return {}; }
    bool hasPoints(const C_VCDObjectState*) const override { return {}; }
    bool hasViewedAreaFirst(const C_VCDObjectState*) const override { return {}; }
    bool hasViewedAreaSecond(const C_VCDObjectState*) const override { return {}; }
    bool hasViewedAreaThird(const C_VCDObjectState*) const override { return {}; }
    bool hasColourHistogram(const C_VCDObjectState*) const override { return {}; }
    bool hasHeadData(const C_VCDObjectState*) const override { return {}; }
    bool hasClassData(const C_VCDObjectState*) const override { return {}; }
    bool hasClassWithScore(const C_VCDObjectState*, std::uint32_t, std::uint32_t, std::uint32_t) const override { return {}; }
    // False for an empty mask as well. FakeGeometry differs there: it gives true when the object
    // has no class and the mask is 0.
    bool hasClass(const C_VCDObjectState*, std::uint32_t) const override { return {}; }
    bool hadClass(const C_VCDObjectState*, std::uint32_t) const override { return {}; }
    // All four edges are 0, a box without width or height. Code that divides by either needs a
    // fake with real edges.
    std::int32_t boxLeft(const C_VCDObjectState*) const override { return {}; }
    std::int32_t boxRight(const C_VCDObjectState*) const override { return {}; }
    std::int32_t boxTop(const C_VCDObjectState*) const override { return {}; }
    std::int32_t boxBottom(const C_VCDObjectState*) const override { return {}; }
    std::int32_t secondPointX(const C_VCDObjectState*) const override { return {}; }
    std::int32_t secondPointY(const C_VCDObjectState*) const override { return {}; }
    std::uint32_t updatedObjectCount() const override { return {}; }
    bool alarmFlag(std::uint32_t) const override { return {}; }
    std::uint32_t counterNameValid(std::uint32_t) const override { return {}; }
    std::uint32_t firstCounterName() const override { return {}; }
    std::uint32_t nextCounterName(std::uint32_t) const override { return {}; }
    std::uint32_t counterNameIndex(std::uint32_t) const override { return {}; }
    // Names are refused with false and the query below gives null, not an empty string, so the
    // result must be tested before it is used as text.
    bool setCounterName(std::uint32_t, const char*) override { return {}; }
    bool setCounterNameText(std::uint32_t, const char*, std::uint32_t) override { return {}; }
    const char* counterName(std::uint32_t) const override { return nullptr; }
    C_VCDCounterName* counterNameRecord(std::uint32_t) override { return nullptr; }
    // Writes to the A, B and plain counters all return false, and their reads give 0, signed or
    // not. FakeGeometry replaces the plain pair only, so rules that use A or B still meet these.
    bool setCounterValueA(std::uint32_t, std::uint32_t) override { return {}; }
    bool setCounterValueASigned(std::uint32_t, std::int32_t) override { return {}; }
    std::uint32_t counterValueA(std::uint32_t) const override { return {}; }
    std::int32_t counterValueASigned(std::uint32_t) const override { return {}; }
    bool setCounterValueB(std::uint32_t, std::uint32_t) override { return {}; }
    bool setCounterValueBSigned(std::uint32_t, std::int32_t) override { return {}; }
    std::uint32_t counterValueB(std::uint32_t) const override { return {}; }
    std::int32_t counterValueBSigned(std::uint32_t) const override { return {}; }
    std::uint32_t counterValue(std::uint32_t) const override { return {}; }
    bool setCounterValue(std::uint32_t, std::uint32_t) override { return {}; }
    void restartCounters() override {}
    void clearDebouncedFrameCounts() override {}
    // The frame is 0 by 0. A test of code that scales by the frame size must override both, or it
    // divides by zero.
    std::uint16_t frameWidth() const override { return {}; }
    std::uint16_t frameHeight() const override { return {}; }
    std::uint32_t areaSizeWord(std::uint32_t) const override { return {}; }
    std::uint32_t areaDebounce(std::uint32_t) const override { return {}; }
    // The text is not stored, so script() stays null after the call.
    bool setScript(const char*, std::uint32_t) override { return {}; }
    const char* script() const override { return nullptr; }
    // A scale of 0 turns any product with it into 0, whatever the position asked for.
    std::int32_t perspectiveScale(std::int32_t, std::int32_t) const override { return {}; }
    std::int32_t verticalScale(std::int32_t, std::int32_t) const override { return {}; }
    void setRequiredTypes(const I_KivTypes&) override {}
    void setTrajectoryFlag(std::uint8_t) override {}
    std::uint16_t configurationIdHigh() const override { return {}; }
    std::uint32_t configProfileId() const override { return {}; }
    // The object counts stay 0 even when a derived class supplies objects, since nothing here
    // counts the walk.
    std::uint32_t objectsInArea(std::uint32_t) const override { return {}; }
    std::uint32_t objectsOnScreen() const override { return {}; }
    bool hasSubclassInRange(const C_VCDObjectState*, std::uint32_t, std::uint32_t, std::uint32_t) const override { return {}; }
    bool hasDirection(const C_VCDObjectState*) const override { return {}; }
    bool hasGlobalPosition(const C_VCDObjectState*) const override { return {}; }
    float globalPositionX(const C_VCDObjectState*) const override { return {}; }
    float globalPositionY(const C_VCDObjectState*) const override { return {}; }
    // Not recorded, so the two words of external states below stay 0 after it.
    void markExternal(std::uint32_t, std::uint32_t) override {}
    std::uint16_t externalObjectStates() const override { return {}; }
    std::uint16_t externalSimpleStates() const override { return {}; }
    // Registration and naming both report false, so code that stops at a refused task goes no
    // further with this stub.
    bool registerTask(std::uint32_t, std::uint32_t, std::uint32_t) override { return {}; }
    bool setTaskName(std::uint32_t, const char*) override { return {}; }
    std::uint32_t objectsInState(std::uint32_t) const override { return {}; }
};
