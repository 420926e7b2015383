/*
 * Implements the world state's read interface from public fields that a test sets directly, with
 * fixed neutral answers for the queries that have no field behind them. A test fills in the times,
 * names and counter bytes and adds objects through addObject, then passes the fake on as an
 * I_VCDReadWorldState. Nothing is cached, so a field changed between two calls shows in the next
 * answer. Object walks begin at firstObject and continue through nextObject until it returns null.
 */
#pragma once
// A world state reduced to what the event engine reads: times, the profile,
// the rule-engine flag, counter names and values, and a list of objects.

#include <cstring>
#include <deque>
#include <vector>

#include "common/share/vcd/scene/world_state_ifc.h"

class FakeReadWorld : public I_VCDReadWorldState {
public:
    Time64 timeBase = 0;
    std::uint32_t startTime = 0;
    std::uint32_t now = 0;
    std::uint16_t profile = 0;
    std::uint8_t ruleEngine = 0;
    // Counter numbers run from 1 to 16 and index this array directly, so slot 0 exists but
    // counterRecord does not hand it out.
    C_VCDCounterName names[17] = {};
    std::vector<std::uint8_t> counterBytes;
    std::deque<C_VCDObjectState> objects;

    // The deque keeps references to its elements valid when more are added at the end, so a test
    // may hold the returned object while adding others. A vector could move them.
    C_VCDObjectState& addObject(std::uint32_t id, std::uint8_t flags = 0) {
        objects.emplace_back();
        C_VCDObjectState& o = objects.back();
        // Fields that the test leaves alone are zero, including area, so a new object counts as
        // current.
        std::memset(static_cast<void*>(&o), 0, sizeof o);
        o.id = id;
        o.flags = flags;
        return o;
    }

    Time64 syncAbsoluteTime() const override { return timeBase; }
    std::uint32_t syncStreamTime() const override { return startTime; }
    std::uint32_t currentTime() const override { return now; }
    // The elapsed time is a 32-bit unsigned difference, so it survives a wrap of the stream clock:
    // start 4294967290 and now 10 give 16.
    Time64 absoluteTime() const override { return timeBase + (now - startTime); }
    std::uint32_t configurationId() const override { return 0; }
    std::uint16_t profileId() const override { return profile; }
    const C_VCDCounterName* counterRecord(std::uint32_t i) const override {
        return i >= 1 && i <= 16 ? &names[i] : nullptr;
    }
    std::uint32_t counterValueA(std::uint32_t) const override { return 0; }
    C_VCDObjectState* firstObject() const override {
        return objects.empty() ? nullptr : const_cast<C_VCDObjectState*>(&objects.front());
    }
    // Finds the object by address, not by id. The last object and a pointer from elsewhere both
    // end the walk with null. Writing i + 1 < size() keeps an empty deque from underflowing.
    C_VCDObjectState* nextObject(const C_VCDObjectState* object) const override {
        for (std::size_t i = 0; i + 1 < objects.size(); ++i) {
            if (&objects[i] == object) return const_cast<C_VCDObjectState*>(&objects[i + 1]);
        }
        return nullptr;
    }
    bool isValidObject(const C_VCDObjectState* object) const override { return object != nullptr; }
    // An object given a negative area is not current.
    bool isObjectCurrent(const C_VCDObjectState* object) const override { return object->area >= 0; }
    // size is the buffer's capacity on entry and the number of bytes written on return. If the
    // buffer is too small, both stay untouched.
    bool readCounterValues(std::uint8_t* buffer, std::uint32_t& size) override {
        if (counterBytes.size() > size) return false;
        std::memcpy(buffer, counterBytes.data(), counterBytes.size());
        size = static_cast<std::uint32_t>(counterBytes.size());
        return true;
    }
    std::uint16_t width() const override { return 704; }
    std::uint16_t height() const override { return 576; }
    C_VCDObjectState* getObject(std::uint32_t) const override { return nullptr; }
    bool nearestObject(std::int32_t, std::int32_t, std::uint32_t&) const override { return false; }
    bool objectAt(std::int32_t, std::int32_t, std::uint32_t&) const override { return false; }
    const VCDMotionMap* motionMap() const override { return nullptr; }
    const VCDPolarMap* crowdMap() const override { return nullptr; }
    std::uint8_t hasDetectors() const override { return 0; }
    std::uint32_t fireAlarmFlags(std::uint32_t& flags) const override { return flags = 0; }
    std::uint8_t trajectoryFlag() const override { return ruleEngine; }
};
