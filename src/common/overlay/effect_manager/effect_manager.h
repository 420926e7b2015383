#pragma once
// The display effects of one plug-in instance on a time line of stream
// time: segments sorted by start, each listing the effects active from its
// start up to the next segment's start. The manager owns every effect it
// accepts. Times compare on their low 51 bits; two effects are equal when
// type, level and ID are.
//
// The line stays bounded while the plug-in runs: equal neighbours are
// merged, and segments that ended more than an hour of stream time before
// the newest boundary are dropped with the effects no remaining segment
// can hold.

#include <cstdint>
#include <iosfwd>
#include <map>
#include <vector>

#include "common/foundation/time64.h"
#include "common/overlay/effects/effect.h"

class EffectManager {
public:
    struct Segment {
        std::vector<Effect*> effects;  // not owned
        Time64 start = 0;
    };

    // One hour of 90 kHz ticks.
    static constexpr Time64 kHorizon = 3600 * kTicksPerSecond;

    EffectManager() = default;
    ~EffectManager();
    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;

    // Takes ownership when true. hint: the result of an earlier findSegment
    // of the effect's end time, or negative. Refused when disabled, for
    // null, and when the effect does not end after it begins.
    [[nodiscard]] bool add(Effect* effect, int hint = -1);
    // Adds a clone unless the segment holding the effect's end time has an
    // equal one.
    bool addIfNew(const Effect& effect);
    void clear();
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    void setCurrentTime(Time64 t) { currentTime_ = t; }
    Time64 currentTime() const { return currentTime_; }

    // The number of segments whose start is not after t; the segment
    // holding t is the one before that index.
    int findSegment(Time64 t) const;
    const Segment* segmentAt(Time64 t) const;
    const Segment* currentSegment() const { return segmentAt(currentTime_); }
    // An equal effect in segment index - 1 (negative index: the segment of
    // the effect's end time).
    bool hasEqual(const Effect& effect, int index) const;
    bool changedSince(Time64 t) const;
    const EffectObjColor* colorEffectFor(std::uint32_t objectId) const;
    // The object's colour now: an active colour effect's colour and level;
    // style colour 81 with level 0 for an object whose colour effects have
    // ended; false for one that never had any.
    bool objectColor(std::uint32_t objectId, std::uint32_t* argb, std::uint8_t* level) const;
    // Bit eventID - 1 for every red (0xFFFF0000) colour effect of event 1 to
    // 15 at t (0: the current time).
    std::uint16_t alarmEventMask(Time64 t) const;
    void dump(std::ostream& out) const;

    // 4 + the records of every owned effect that can travel.
    unsigned serializedSize() const;
    // The records and the zero header that ends them; false when they do
    // not fit. Disabled: only the zero header.
    [[nodiscard]] bool serialize(std::uint8_t* buffer, unsigned capacity) const;
    // Adds the colour and counter records of such a stream, skipping other
    // types; true at the zero header, false at a short header or a body
    // longer than the rest. A record that is damaged or refused is dropped
    // without changing anything.
    bool addRecords(const std::uint8_t* data, unsigned size);

    const std::vector<Segment>& segments() const { return segments_; }
    std::size_t ownedCount() const { return effects_.size(); }

private:
    bool insert(Effect* effect, int hint);
    void prune();
    void removeEverywhere(const Effect* effect);

    std::vector<Segment> segments_;
    // The last colour effect added per object; null once that effect is
    // gone (the object still counts as coloured before).
    std::map<std::uint32_t, const EffectObjColor*> objectColors_;
    std::vector<Effect*> effects_;
    bool enabled_ = true;
    Time64 currentTime_ = 0;
};
