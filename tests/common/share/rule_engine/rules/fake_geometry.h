/*
 * Answers rule queries from plain public containers that a test fills before it runs a rule.
 * Objects and faces are walked in the order they were added, while most other answers are looked
 * up by index, by object id or by a pair of both, with 0 or false where there is no entry. Writes
 * go one way: setters append to call logs and do not change what the getters return. Queries not
 * overridden here keep the empty answers of GeometryStub.
 */
#pragma once
// A world state for rule tests: objects and faces held here, answers of
// detectors, states and flags set by the test, and a log of what the rules
// and states hand back (state results, counter values).

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "common/share/evtmgr/event_ifc.h"
#include "geometry_stub.h"

class FakeGeometry : public GeometryStub {
public:
    // Property values per attribute id (0 direction ... 14 relative width).
    struct Properties {
        float value[15] = {};
    };

    // The box is 20 wide and 40 high until the test changes it through the returned reference.
    // With current false the object can still be found and walked but is not reported as current.
    // Ids are not checked for duplicates; getObject then finds the one added first.
    C_VCDObjectState& addObject(std::uint32_t id, bool current = true) {
        C_VCDObjectState& o = objects.emplace_back();
        o.id = id;
        o.left = 10;
        o.top = 20;
        o.right = 30;
        o.bottom = 60;
        if (current) currentIds.insert(id);
        return o;
    }
    // A face is not entered in currentIds and getObject does not find it. The tables keyed by id
    // do not tell faces from objects, so a face with an object's id shares its properties and area
    // entries.
    C_VCDObjectState& addFace(std::uint32_t id, std::uint32_t owner) {
        C_VCDObjectState& f = faces.emplace_back();
        f.id = id;
        f.relatedId = owner;
        return f;
    }

    std::uint32_t currentTime() const override { return now; }

    C_VCDObjectState* getObject(std::uint32_t id) const override {
        for (const C_VCDObjectState& o : objects) {
            // The interface wants a mutable pointer from a const method, hence the cast; rules may
            // write to the object through it.
            if (o.id == id) return const_cast<C_VCDObjectState*>(&o);
        }
        return nullptr;
    }
    C_VCDObjectState* firstObject() const override { return at(objects, 0); }
    // For the last object the index is the list size, and for a null or foreign pointer one more;
    // at() turns both into null, so the walk ends.
    C_VCDObjectState* nextObject(const C_VCDObjectState* o) const override { return at(objects, indexOf(objects, o) + 1); }
    bool isObjectCurrent(const C_VCDObjectState* o) const override { return currentIds.count(o->id) != 0; }
    std::uint32_t objectId(const C_VCDObjectState* o) const override { return o->id; }
    C_VCDObjectState* firstFace() const override { return at(faces, 0); }
    C_VCDObjectState* nextFace(const C_VCDObjectState* f) const override { return at(faces, indexOf(faces, f) + 1); }

    std::uint32_t motionLevel(std::uint32_t i) const override { return valueOf(motion, i); }
    std::uint32_t flowLevel(std::uint32_t i) const override { return valueOf(flow, i); }
    std::uint32_t crowdAlarm(std::uint32_t i) const override { return valueOf(crowd, i); }
    // States count from 1, so state 3 reads bit 2, 0x4. The range test comes first because i - 1
    // would wrap for 0 and make the shift undefined.
    bool debouncedState(std::uint32_t i) const override { return i >= 1 && i <= 16 && ((simpleStates >> (i - 1)) & 1) != 0; }
    bool alarmFlag(std::uint32_t i) const override { return alarmFlags.count(i) != 0; }

    bool objectInsideArea(std::uint32_t i, const C_VCDObjectState* o) const override { return has(inside, i, o); }
    bool isLoitering(std::uint32_t i, const C_VCDObjectState* o) const override { return has(loitering, i, o); }
    bool isInGroup(std::uint32_t i, const C_VCDObjectState* o) const override { return has(groups, i, o); }
    // Zero-based, as the world state's own query.
    bool isSimilarToColour(std::uint32_t index, const C_VCDObjectState* o) const override {
        return has(similarColours, index, o);
    }
    bool objectDebouncedState(const C_VCDObjectState* o, std::uint32_t i) const override {
        // Reads the object's own alarmWord, with all 32 bits in use: state 32 is the top bit.
        return i >= 1 && i <= 32 && ((o->alarmWord >> (i - 1)) & 1) != 0;
    }

    bool hasClass(const C_VCDObjectState* o, std::uint32_t mask) const override {
        // An empty mask matches only an object without any class. With classMask 0x6, mask 0x2 is
        // true and mask 0 false.
        return (o->classMask == 0 && mask == 0) || (o->classMask & mask) != 0;
    }
    bool hadClass(const C_VCDObjectState* o, std::uint32_t mask) const override {
        return (o->classHistory == 0 && mask == 0) || (o->classHistory & mask) != 0;
    }
    bool hasSubclassInRange(const C_VCDObjectState* o, std::uint32_t value, std::uint32_t lowest,
                            std::uint32_t highest) const override {
        // Both ends count as inside; with lowest above highest nothing matches.
        return o->classValue == value && o->subclassValue >= lowest && o->subclassValue <= highest;
    }

    // Taken from a set of ids, while the presence queries below read fields of the object. Setting
    // a direction value alone does not make this true.
    bool hasDirection(const C_VCDObjectState* o) const override { return withDirection.count(o->id) != 0; }
    bool hasVelocity(const C_VCDObjectState* o) const override { return o->velocityPresent != 0; }
    bool hasViewedAreaFirst(const C_VCDObjectState* o) const override { return o->viewedAreaPresent[0] != 0; }
    bool hasViewedAreaSecond(const C_VCDObjectState* o) const override { return o->viewedAreaPresent[1] != 0; }
    bool hasGlobalPosition(const C_VCDObjectState* o) const override { return o->globalPositionPresent != 0; }
    std::int32_t boxLeft(const C_VCDObjectState* o) const override { return o->left; }
    std::int32_t boxRight(const C_VCDObjectState* o) const override { return o->right; }
    std::int32_t boxTop(const C_VCDObjectState* o) const override { return o->top; }
    std::int32_t boxBottom(const C_VCDObjectState* o) const override { return o->bottom; }

    float direction(const C_VCDObjectState* o) const override { return property(o, 0); }
    float speed(const C_VCDObjectState* o) const override { return property(o, 1); }
    float aspectRatio(const C_VCDObjectState* o) const override { return property(o, 2); }
    float objectHeight(const C_VCDObjectState* o) const override { return property(o, 3); }
    // The second viewed area has the lower attribute number, 4, and the first has 5.
    float viewedAreaSecond(const C_VCDObjectState* o) const override { return property(o, 4); }
    float viewedAreaFirst(const C_VCDObjectState* o) const override { return property(o, 5); }
    float globalPositionX(const C_VCDObjectState* o) const override { return property(o, 7); }
    float globalPositionY(const C_VCDObjectState* o) const override { return property(o, 8); }
    // A separate property, not worked out from the box: the default 20 by 40 box gives 0 until the
    // test sets a value.
    float boxArea(const C_VCDObjectState* o) const override { return property(o, 9); }
    float classConfidence(const C_VCDObjectState* o) const override { return property(o, 10); }
    float relativeArea(const C_VCDObjectState* o) const override { return property(o, 11); }
    float relativeSpeed(const C_VCDObjectState* o) const override { return property(o, 12); }
    float relativeHeight(const C_VCDObjectState* o) const override { return property(o, 13); }
    float relativeWidth(const C_VCDObjectState* o) const override { return property(o, 14); }

    std::uint32_t counterValue(std::uint32_t i) const override { return valueOf(counters, i); }
    // The write is only logged and reported as done. A later counterValue still gives what the
    // test put into counters.
    bool setCounterValue(std::uint32_t i, std::uint32_t value) override {
        counterWrites.emplace_back(i, value);
        return true;
    }
    // Counts are set by hand and are independent of the inside pairs and the object list, so a
    // test must keep them in step if its rule uses both.
    std::uint32_t objectsInArea(std::uint32_t i) const override { return valueOf(inAreaCounts, i); }
    std::uint32_t objectsInState(std::uint32_t i) const override { return valueOf(inStateCounts, i); }
    std::uint32_t objectsOnScreen() const override { return onScreen; }

    struct ObjectStateCall {
        std::uint32_t objectId, state;
        bool on;
        std::uint32_t delay;
        bool operator==(const ObjectStateCall&) const = default;
    };
    struct SimpleStateCall {
        std::uint32_t state;
        bool on;
        std::uint32_t setDelay, clearDelay;
        bool operator==(const SimpleStateCall&) const = default;
    };
    // The object is logged by id, not by pointer, and its alarmWord stays as it was.
    void setObjectDebouncedState(C_VCDObjectState* o, std::uint32_t i, bool on, std::uint32_t delay) override {
        objectStateCalls.push_back({o->id, i, on, delay});
    }
    void setDebouncedState(std::uint32_t i, bool on, std::uint32_t setDelay, std::uint32_t clearDelay) override {
        simpleStateCalls.push_back({i, on, setDelay, clearDelay});
    }

    std::uint32_t now = 0;
    // A deque keeps the references from addObject valid when more objects are added at the end; a
    // vector could move them.
    std::deque<C_VCDObjectState> objects;
    std::deque<C_VCDObjectState> faces;
    std::set<std::uint32_t> currentIds;
    std::set<std::uint32_t> withDirection;
    std::map<std::uint32_t, Properties> properties;  // by object id
    std::map<std::uint32_t, std::uint32_t> motion, flow, crowd, counters, inAreaCounts, inStateCounts;
    std::uint32_t simpleStates = 0;  // bit n - 1 for state n
    std::set<std::uint32_t> alarmFlags;
    // (index, object id) pairs.
    std::set<std::pair<std::uint32_t, std::uint32_t>> inside, loitering, groups, similarColours;
    std::uint32_t onScreen = 0;

    std::vector<ObjectStateCall> objectStateCalls;
    std::vector<SimpleStateCall> simpleStateCalls;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> counterWrites;

private:
    static C_VCDObjectState* at(const std::deque<C_VCDObjectState>& list, std::size_t i) {
        return i < list.size() ? const_cast<C_VCDObjectState*>(&list[i]) : nullptr;
    }
    static std::size_t indexOf(const std::deque<C_VCDObjectState>& list, const C_VCDObjectState* o) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (&list[i] == o) return i;
        }
        // The size stands for "not found", which is out of range for at().
        return list.size();
    }
    static std::uint32_t valueOf(const std::map<std::uint32_t, std::uint32_t>& m, std::uint32_t i) {
        auto it = m.find(i);
        return it != m.end() ? it->second : 0;
    }
    static bool has(const std::set<std::pair<std::uint32_t, std::uint32_t>>& s, std::uint32_t i,
                    const C_VCDObjectState* o) {
        return s.count({i, o->id}) != 0;
    }
    float property(const C_VCDObjectState* o, int attribute) const {
        // find, unlike operator[], adds no entry and so works in a const method.
        auto it = properties.find(o->id);
        return it != properties.end() ? it->second.value[attribute] : 0.0f;
    }
};

// Collects copies of the analytics events sent to it.
struct EventLog : C_EventSink {
    std::vector<C_EventKIV> events;
    std::vector<std::uint32_t> ids;  // of every event, analytics or not
    void processEvent(C_Event* event) override {
        // The id is logged before the class test, so ids can be longer than events and the two
        // cannot be matched by index.
        ids.push_back(event->type);
        // The isA test guards the static_cast, which checks nothing itself. The event is copied,
        // so the log does not depend on how long the sender keeps it.
        if (event->isA(C_EventKIV_className)) events.push_back(*static_cast<C_EventKIV*>(event));
    }
};

// Start time and time are the same here; a test that needs them apart sets startTime afterwards.
// The optional second argument ends up in value.
inline C_EventKIV kivEvent(std::uint32_t id, std::uint32_t time, std::uint32_t objectId, std::uint32_t second = 0) {
    C_EventKIV e;
    e.type = id;
    e.time = time;
    e.startTime = time;
    e.objectId = objectId;
    e.value = second;
    return e;
}
