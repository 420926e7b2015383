/*
 * Keeps owned effects on a line of time segments and answers what is active at a given time. add
 * hands an effect to insert, which cuts the line at its begin and end and lists it in between;
 * prune then merges and drops segments and frees old effects. Segments and objectColors_ only
 * borrow pointers from effects_, so whatever deletes an effect must also drop it from them.
 * serialize writes the owned effects in the order they were added, and addRecords feeds such bytes
 * back through add.
 */
#include "common/overlay/effect_manager/effect_manager.h"

#include <algorithm>
#include <new>
#include <ostream>

#include "common/ui/style/style.h"

namespace {

constexpr int kEndedColour = 81;

Time64 t51(Time64 t) { return t & kTime64TickMask; }

// Times, object and colour do not count: two colour effects with the same ID and level are equal
// even for different objects, and a segment lists only the first.
bool equalEffects(const Effect& a, const Effect& b) { return a.type == b.type && a.level == b.level && a.ID == b.ID; }

bool holdsEqual(const EffectManager::Segment& s, const Effect& e) {
    return std::any_of(s.effects.begin(), s.effects.end(), [&](const Effect* x) { return equalEffects(*x, e); });
}

const EffectObjColor* asColor(const Effect* e) {
    return e != nullptr && e->type == Effect::kObjectColorCode ? dynamic_cast<const EffectObjColor*>(e) : nullptr;
}

}  // namespace

EffectManager::~EffectManager() { clear(); }

void EffectManager::clear() {
    for (Effect* e : effects_) delete e;
    effects_.clear();
    segments_.clear();
    objectColors_.clear();
}

// upper_bound finds the first segment starting after t, and its index is the count. With starts 10
// and 20, t = 9 gives 0, 10 gives 1 and 20 gives 2.
int EffectManager::findSegment(Time64 t) const {
    const Time64 v = t51(t);
    auto it = std::upper_bound(segments_.begin(), segments_.end(), v,
                               [](Time64 value, const Segment& s) { return value < t51(s.start); });
    return static_cast<int>(it - segments_.begin());
}

const EffectManager::Segment* EffectManager::segmentAt(Time64 t) const {
    const int k = findSegment(t);
    return k > 0 ? &segments_[static_cast<std::size_t>(k - 1)] : nullptr;
}

bool EffectManager::hasEqual(const Effect& effect, int index) const {
    if (index < 0) index = findSegment(effect.endTime);
    if (index <= 0 || index > static_cast<int>(segments_.size())) return false;
    return holdsEqual(segments_[static_cast<std::size_t>(index - 1)], effect);
}

bool EffectManager::changedSince(Time64 t) const { return findSegment(currentTime_) != findSegment(t); }

// After true the caller must not touch the effect: prune may have freed it already if it ended
// over an hour before the newest boundary.
bool EffectManager::add(Effect* effect, int hint) {
    if (!enabled_ || effect == nullptr || t51(effect->beginTime) >= t51(effect->endTime)) return false;
    try {
        // Room is made first so that push_back cannot throw after insert has listed the effect.
        effects_.reserve(effects_.size() + 1);
        if (!insert(effect, hint)) return false;
        effects_.push_back(effect);
    } catch (const std::bad_alloc&) {
        // insert may have listed the effect in some segments before memory ran out, and the caller
        // still owns it, so those pointers must go.
        removeEverywhere(effect);
        return false;
    }
    // Recorded before prune, which nulls the entry if it frees this very effect.
    if (const EffectObjColor* c = asColor(effect)) objectColors_[c->objID] = c;
    prune();
    return true;
}

// Cuts at end first, then walks back to begin, listing the effect in the segments between. With
// 0:{A}, 10:{} and B from 5 to 15, the line becomes 0:{A}, 5:{A,B}, 10:{B}, 15:{}.
bool EffectManager::insert(Effect* effect, int hint) {
    const Time64 begin = t51(effect->beginTime);
    const Time64 end = t51(effect->endTime);
    auto segment = [](Time64 start, std::vector<Effect*> list) {
        Segment s;
        s.start = start;
        s.effects = std::move(list);
        return s;
    };
    // A call inserts at most two segments, so nothing below reallocates the vector while s and
    // target point into it.
    segments_.reserve(segments_.size() + 3);
    if (segments_.empty()) {
        segments_.push_back(segment(begin, {effect}));
        segments_.push_back(segment(end, {}));
        return true;
    }
    // Only the range of hint is checked, so it must come from findSegment on this end time with
    // the line unchanged since.
    int k = hint >= 0 && hint <= static_cast<int>(segments_.size()) ? hint : findSegment(end);
    if (k == 0) {
        segments_.insert(segments_.begin(), segment(end, {}));
        segments_.insert(segments_.begin(), segment(begin, {effect}));
        return true;
    }
    int i = k - 1;
    // A boundary at end needs no cut. Otherwise the part from end on keeps a copy of the old list,
    // without the new effect.
    if (t51(segments_[static_cast<std::size_t>(i)].start) == end) {
        i = k - 2;
    } else {
        std::vector<Effect*> copy = segments_[static_cast<std::size_t>(i)].effects;
        segments_.insert(segments_.begin() + i + 1, segment(end, std::move(copy)));
    }
    for (; i >= 0; --i) {
        Segment& s = segments_[static_cast<std::size_t>(i)];
        if (begin >= t51(s.start)) {
            Segment* target = &s;
            if (begin != t51(s.start)) {
                std::vector<Effect*> copy = s.effects;
                segments_.insert(segments_.begin() + i + 1, segment(begin, std::move(copy)));
                target = &segments_[static_cast<std::size_t>(i + 1)];
            }
            if (!holdsEqual(*target, *effect)) target->effects.push_back(effect);
            return true;
        }
        if (!holdsEqual(s, *effect)) s.effects.push_back(effect);
    }
    segments_.insert(segments_.begin(), segment(begin, {effect}));
    return true;
}

void EffectManager::removeEverywhere(const Effect* effect) {
    for (Segment& s : segments_) std::erase(s.effects, effect);
}

void EffectManager::prune() {
    // Equal neighbours: the later one adds no boundary.
    std::size_t out = 0;
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        if (out > 0 && segments_[out - 1].effects == segments_[i].effects) continue;
        if (out != i) segments_[out] = std::move(segments_[i]);
        ++out;
    }
    segments_.resize(out);
    if (segments_.size() < 2) return;
    // Segment i ended at segment i + 1's start.
    const Time64 newest = t51(segments_.back().start);
    std::size_t drop = 0;
    while (drop + 1 < segments_.size() && t51(segments_[drop + 1].start) + kHorizon < newest) ++drop;
    if (drop == 0) return;
    segments_.erase(segments_.begin(), segments_.begin() + static_cast<std::ptrdiff_t>(drop));
    const Time64 first = t51(segments_.front().start);
    std::size_t kept = 0;
    for (Effect* e : effects_) {
        // An effect is not listed from its end on, so one that ended by the first remaining start
        // is in no segment and can be freed.
        if (t51(e->endTime) <= first) {
            // The key stays with a null value, which is how objectColor still knows the object was
            // coloured.
            for (auto& [id, colour] : objectColors_)
                if (colour == e) colour = nullptr;
            delete e;
        } else {
            effects_[kept++] = e;
        }
    }
    effects_.resize(kept);
}

bool EffectManager::addIfNew(const Effect& effect) {
    if (!enabled_) return false;
    const int k = findSegment(effect.endTime);
    if (!segments_.empty() && k > 0 && holdsEqual(segments_[static_cast<std::size_t>(k - 1)], effect)) return false;
    std::unique_ptr<Effect> copy = effect.clone();
    // The index is still valid as the hint, since nothing has touched the line; on refusal copy
    // frees the clone.
    if (!add(copy.get(), k)) return false;
    copy.release();
    return true;
}

const EffectObjColor* EffectManager::colorEffectFor(std::uint32_t objectId) const {
    const Segment* s = currentSegment();
    if (s == nullptr) return nullptr;
    for (const Effect* e : s->effects) {
        const EffectObjColor* c = dynamic_cast<const EffectObjColor*>(e);
        if (c != nullptr && c->objID == objectId) return c;
    }
    return nullptr;
}

bool EffectManager::objectColor(std::uint32_t objectId, std::uint32_t* argb, std::uint8_t* level) const {
    if (!enabled_) return false;
    bool result = false;
    auto set = [&](std::uint32_t colour, std::uint8_t lvl) {
        if (argb != nullptr) *argb = colour;
        if (level != nullptr) *level = lvl;
    };
    if (objectColors_.count(objectId) != 0) {
        set(Style::color(kEndedColour), 0);
        result = true;
    }
    if (const Segment* s = currentSegment()) {
        for (const Effect* e : s->effects) {
            const EffectObjColor* c = asColor(e);
            if (c != nullptr && c->objID == objectId) {
                set(c->color, c->level);
                return true;
            }
        }
    }
    return result;
}

std::uint16_t EffectManager::alarmEventMask(Time64 t) const {
    if (!enabled_) return 0;
    const Segment* s = segmentAt(t == 0 ? currentTime_ : t);
    if (s == nullptr) return 0;
    std::uint16_t mask = 0;
    for (const Effect* e : s->effects) {
        const EffectObjColor* c = dynamic_cast<const EffectObjColor*>(e);
        // The range test keeps the shift valid: event 1 sets 0x0001, event 15 sets 0x4000, and
        // event 0 would wrap.
        if (c != nullptr && c->color == 0xFFFF0000u && c->eventID >= 1 && c->eventID <= 15)
            mask = static_cast<std::uint16_t>(mask | (1u << (c->eventID - 1)));
    }
    return mask;
}

void EffectManager::dump(std::ostream& out) const {
    if (!enabled_) out << "EffectManager disabled\n";
    for (const Segment& s : segments_) {
        out << "Timestamp: ";
        printEffectTime(out, s.start) << "\n";
        for (const Effect* e : s.effects) {
            out << "\t";
            e->print(out) << "\n";
        }
    }
}

// One colour and one counter record need 4 + 39 + 35 = 78 bytes. The code test must match the one
// in serialize.
unsigned EffectManager::serializedSize() const {
    unsigned size = 4;
    for (const Effect* e : effects_)
        if (e->classCode() != Effect::kNoCode) size += 4u + e->bodySize();
    return size;
}

bool EffectManager::serialize(std::uint8_t* buffer, unsigned capacity) const {
    if (buffer == nullptr) return false;
    unsigned at = 0;
    if (enabled_) {
        for (const Effect* e : effects_) {
            if (e->classCode() == Effect::kNoCode) continue;
            const unsigned n = e->encode(buffer + at, capacity - at);
            if (n == 0) return false;
            at += n;
        }
    }
    // encode never writes past the capacity it gets, so at stays within capacity and the
    // subtraction cannot wrap.
    if (capacity - at < 4) return false;
    for (int i = 0; i < 4; ++i) buffer[at + static_cast<unsigned>(i)] = 0;
    return true;
}

bool EffectManager::addRecords(const std::uint8_t* data, unsigned size) {
    if (data == nullptr) return false;
    unsigned at = 0;
    for (;;) {
        if (size - at < 4) return false;
        const std::uint16_t code = static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
        const unsigned bodyLength = static_cast<unsigned>(data[at + 2] << 8 | data[at + 3]);
        if (code == 0 && bodyLength == 0) return true;
        // This check keeps at within size, so the next size - at cannot wrap. Records added before
        // a false return stay added.
        if (size - at - 4 < bodyLength) return false;
        if (code == Effect::kObjectColorCode || code == Effect::kCounterCode) {
            int length = static_cast<int>(4 + bodyLength);
            std::unique_ptr<Effect> effect = decodeEffect(data + at, &length);
            if (effect != nullptr && add(effect.get())) effect.release();
        }
        at += 4 + bodyLength;
    }
}
