#pragma once
// Test doubles around the world state: a concrete world state with one
// event sink, a recording sink and listener, and detectors of every kind
// whose answers and state handling the tests set.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "common/share/vcd/scene/detector_ifc.h"
#include "common/share/vcd/world/world_state.h"

using TestWorldState = C_SingleCBEventSource<C_VCDWorldState>;

struct EventRecorder : C_EventSink {
    std::vector<C_EventKIV> events;
    void processEvent(C_Event* event) override {
        if (event->isA(C_EventKIV_className)) events.push_back(*static_cast<C_EventKIV*>(event));
    }
};

struct ListenerRecorder : C_VCDWorldStateListener {
    std::vector<std::uint32_t> codes;
    void worldStateCommand(std::uint32_t code) override { codes.push_back(code); }
    void processEvent(C_Event*) override {}
};

// What every fake detector does: a settable id and state size, a slice
// filled with `pattern` on reset, and a log of the slices it was handed.
struct FakeBehaviour {
    std::uint16_t id = 1;
    std::uint32_t stateSize = 0;
    std::uint8_t pattern = 0xA5;
    std::uint32_t value = 0;  // the answer of the kind's queries
    std::vector<std::uint8_t*>* updates = nullptr;
    std::vector<std::uint8_t*>* removals = nullptr;
};

// Self is the most derived fake, which copyTo copies.
template <typename Ifc, const char* Name, typename Self>
class FakeDetector : public Ifc {
public:
    explicit FakeDetector(FakeBehaviour b = {}) : b_(b) {}
    FakeDetector(const FakeDetector&) = default;

    bool decodeSettings(const std::uint8_t*, std::uint32_t) override { return true; }
    const char* className() const override { return Name; }
    std::uint32_t objectSize() const override { return sizeof(Self); }
    bool isA(const char* name) const override { return name == Name || C_VCDGeometricPrimitive::isA(name); }
    std::uint16_t detectorId() const override { return b_.id; }
    std::uint32_t objectStateSize() const override { return b_.stateSize; }
    void resetObjectState(std::uint8_t* state) override { std::memset(state, b_.pattern, b_.stateSize); }
    void updateObject(C_VCDObjectState&, std::uint8_t* state, C_EventSink*) override {
        if (b_.updates != nullptr) b_.updates->push_back(state);
    }
    void faceRemoved(std::uint8_t* state) override {
        if (b_.removals != nullptr) b_.removals->push_back(state);
    }
    C_VCDGeometricPrimitive* copyTo(void* memory) const override {
        return ::new (memory) Self(static_cast<const Self&>(*this));
    }

    FakeBehaviour b_;
};

inline constexpr char kFakeAreaName[] = "FakeArea";
inline constexpr char kFakeLineName[] = "FakeLine";
inline constexpr char kFakeGroupName[] = "FakeGroup";
inline constexpr char kFakeLoiteringName[] = "FakeLoitering";
inline constexpr char kFakeMotionName[] = "FakeMotion";
inline constexpr char kFakeFlowName[] = "FakeFlow";
inline constexpr char kFakeCrowdName[] = "FakeCrowd";
inline constexpr char kFakeBestFaceName[] = "FakeBestFace";

class FakeArea : public FakeDetector<C_VCDAreaDetectorIfc, kFakeAreaName, FakeArea> {
public:
    using FakeDetector::FakeDetector;
    const C_VCDPolygonGeometry& geometry() const override { return polygon; }
    bool boxInside(const std::int32_t (&box)[4], bool topLeft) const override {
        return static_cast<std::uint32_t>(topLeft ? box[0] : box[2]) == b_.value;
    }
    std::uint32_t settingWord() const override { return b_.value + 1; }
    std::uint32_t flagWord() const override { return b_.value + 2; }
    std::uint32_t sizeWord() const override { return b_.value + 3; }
    std::uint32_t insideCount() const override { return b_.value + 4; }
    std::uint32_t debounce() const override { return b_.value + 5; }
    C_VCDPolygonGeometry polygon;
};

class FakeLine : public FakeDetector<C_VCDLineDetectorIfc, kFakeLineName, FakeLine> {
public:
    using FakeDetector::FakeDetector;
};
class FakeBestFace : public FakeDetector<C_VCDBestFaceDetectorIfc, kFakeBestFaceName, FakeBestFace> {
public:
    using FakeDetector::FakeDetector;
};

// State: the group start time in the slice's first word.
class FakeGroup : public FakeDetector<C_VCDGroupDetectorIfc, kFakeGroupName, FakeGroup> {
public:
    using FakeDetector::FakeDetector;
    std::uint32_t groupStartTime(const std::uint8_t* state) const override {
        std::uint32_t t;
        std::memcpy(&t, state, 4);
        return t;
    }
};

// State: the loitering start time in the slice's first word.
class FakeLoitering : public FakeDetector<C_VCDLoiteringDetectorIfc, kFakeLoiteringName, FakeLoitering> {
public:
    using FakeDetector::FakeDetector;
    std::uint32_t loiteringStartTime(const std::uint8_t* state) const override {
        std::uint32_t t;
        std::memcpy(&t, state, 4);
        return t;
    }
    void loiteringBox(const std::uint8_t*, std::int32_t (&box)[4]) const override {
        box[0] = 1;
        box[1] = 2;
        box[2] = 3;
        box[3] = 4;
    }
};

class FakeMotion : public FakeDetector<C_VCDMotionDetectorIfc, kFakeMotionName, FakeMotion> {
public:
    using FakeDetector::FakeDetector;
    std::uint32_t level() const override { return b_.value; }
};

class FakeFlow : public FakeDetector<C_VCDFlowDetectorIfc, kFakeFlowName, FakeFlow> {
public:
    using FakeDetector::FakeDetector;
    std::uint32_t level() const override { return b_.value; }
    void directionWords(std::uint32_t (&words)[directionWordCount]) const override {
        for (std::uint32_t i = 0; i < directionWordCount; ++i) words[i] = b_.value * 10 + i;
    }
};

class FakeCrowd : public FakeDetector<C_VCDCrowdDetectorIfc, kFakeCrowdName, FakeCrowd> {
public:
    using FakeDetector::FakeDetector;
    std::uint32_t alarm() const override { return b_.value; }
    std::uint32_t crowdLevel() const override { return b_.value + 50; }
};

// A world state sized as the rule-engine wrappers size it, its events
// recorded.
struct World {
    std::unique_ptr<TestWorldState> ws{new TestWorldState()};
    EventRecorder events;

    World() {
        if (ws != nullptr && ws->valid() && ws->initMaps(10, 6)) {
            EXPECT_TRUE(ws->subscribe(&events));
        }
    }
    bool ready() const { return ws != nullptr && ws->valid() && ws->primitives().capacity() != 0; }

    // An object with one trajectory point at `time`, at (x, y) with base
    // point (x2, y2).
    C_VCDObjectState* objectAt(std::uint32_t id, std::uint32_t time, std::int16_t x = 10, std::int16_t y = 20,
                               std::int16_t x2 = 10, std::int16_t y2 = 30) {
        C_VCDObjectState* o = ws->getOrCreateObject(id, true);
        if (o == nullptr) return nullptr;
        C_VCDTrajectoryPoint p{};
        p.time = time;
        p.x = x;
        p.y = y;
        p.x2 = x2;
        p.y2 = y2;
        o->pushTrajectoryPoint(p);
        return o;
    }
};
