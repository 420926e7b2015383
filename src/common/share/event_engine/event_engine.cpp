/*
 * Passes events on to subscribers in two ways. Receivers that do not queue are called at once with
 * a record held in the engine, while queuing receivers get records of their own from two fixed
 * pools and keep them until release() brings them back through returnEvent and the visitor. KIV
 * events are queued as they arrive; present objects and the processed-all mark go out on the send
 * command. Per-subscriber masks choose the events, and summary filters built from them let the
 * engine skip work nobody asked for. Queued delivery needs initQueues first, and the profile in
 * use comes from newConfiguration.
 */
#include "common/share/event_engine/event_engine.h"

#include <cstring>
#include <new>

#include "common/foundation/big_endian.h"
#include "common/foundation/dump_writer.h"
#include "common/foundation/trace_log.h"
#include "common/share/evtmgr/wrapper_events.h"
#include "common/share/vcd/world/world_state.h"

namespace {

// Names for trace lines only; a type without a case, EVENT_FOURTH among them, reads UNKNOWN.
const char* typeName(std::uint32_t type) {
    switch (type) {
    case EVENT_PROCESSED_ALL: return "EVENT_PROCESSED_ALL";
    case EVENT_KIV: return "EVENT_KIV";
    case EVENT_OBJECT_PRESENT: return "EVENT_OBJECT_PRESENT";
    default: return "UNKNOWN";
    }
}

const char* yesNo(bool on) { return on ? "YES" : "NOP"; }
const char* trueFalse(bool on) { return on ? "TRUE" : "FALSE"; }

// Counter values go nowhere in this program.
void publishCounterValues(std::uint32_t, const std::uint8_t*, std::uint32_t) {}

// Bit 31 of a subscriber's mask asks for events whatever the profile. Profiles 1 to 16 use bits 0
// to 15, so the two never collide.
constexpr std::uint32_t kAnyProfileBit = 0x80000000u;
constexpr std::uint8_t kObjectIdle = 0x20;
constexpr std::uint8_t kObjectRemoved = 0x10;

// Pool 1 serves both record types, so its slots take the size of the larger one.
constexpr std::uint32_t frameRecordSize =
    sizeof(E_objectPresent_EE) > sizeof(E_processedAllEvents_EE) ? sizeof(E_objectPresent_EE)
                                                                 : sizeof(E_processedAllEvents_EE);

}  // namespace

// Hands the record back to the engine that made it; a record without an owner is left alone. The
// return destroys a pool record, so the receiver must not touch it afterwards.
void E_kivEvent_EE::release() {
    if (owner != nullptr) owner->returnEvent(this);
}
void E_processedAllEvents_EE::release() {
    if (owner != nullptr) owner->returnEvent(this);
}
void E_objectPresent_EE::release() {
    if (owner != nullptr) owner->returnEvent(this);
}

// The record's own type picks the pool here. Each index must match the one given to takeRecord
// where that type is built: 0 for KIV records, 1 for the other two. With a wrong index giveBack
// would refuse the record and its slot would stay taken.
void C_EventVisitor_EE::visit(E_kivEvent_EE& event) { owner_.giveBack(0, &event); }
void C_EventVisitor_EE::visit(E_processedAllEvents_EE& event) { owner_.giveBack(1, &event); }
void C_EventVisitor_EE::visit(E_objectPresent_EE& event) { owner_.giveBack(1, &event); }

// The visitor refers back to this engine, and pool records carry its address as their owner. The
// engine must therefore stay in place and outlive the records its receivers hold.
C_EventEngine_EE::C_EventEngine_EE(I_VCDReadWorldState* world, std::uint32_t line)
    : line_(line), visitor_(*this), world_(world) {}

bool C_EventEngine_EE::initQueues() {
    if (!pools_[0].init(sizeof(E_kivEvent_EE), kivPoolSize, alignof(E_kivEvent_EE))) {
        traceLogLine("ERROR m_allocLists[0].init eventSIze: %d\n", static_cast<int>(sizeof(E_kivEvent_EE)));
        return false;
    }
    if (!pools_[1].init(frameRecordSize, framePoolSize, alignof(E_objectPresent_EE))) {
        traceLogLine("ERROR m_allocLists[1].init eventSIze: %d\n", static_cast<int>(frameRecordSize));
        return false;
    }
    // The low-water marks start at the full count and can only sink from there; dump() prints them
    // to show how close each pool came to running dry.
    lowestFree_[0] = pools_[0].freeCount();
    lowestFree_[1] = pools_[1].freeCount();
    // Set last, so it stands only when both pools are ready.
    queueEvents_ = 1;
    return true;
}

// Returns the place index plus one, which leaves 0 free to mean failure. The first free place is
// reused: with places 0 and 2 taken, the newcomer gets place 1 and id 2. A receiver that does not
// queue is served from now on, without masks; a queuing one names its events through
// subscribeToEvents.
std::uint32_t C_EventEngine_EE::subscribeToEventEngine(I_Receiver_EE* receiver, std::uint32_t mode) {
    if (receiver == nullptr) {
        traceLogLine("EventEngine subscribeToEventEngine failed due to unknown receiver\n");
        return 0;
    }
    if (subscriberCount_ >= maxSubscribers) {
        traceLogLine("EventEngine subscribeToEventEngine failed due too many receivers\n");
        return 0;
    }
    std::uint32_t i = 0;
    while (i < maxSubscribers && places_[i].receiver != nullptr) ++i;
    // Reached only if the count and the places disagree, since the count has just shown room.
    if (i == maxSubscribers) {
        traceLogLine("EventEngine subscribeToEventEngine failed due to logic error\n");
        return 0;
    }
    places_[i] = Place{};
    places_[i].mode = mode;
    places_[i].receiver = receiver;
    ++subscriberCount_;
    updatePlaces();
    traceLogLine("EventEngine subscribeToEventEngine worked numSubscribers %d  new id: %x type %s\n",
          static_cast<int>(subscriberCount_), i + 1, mode == NOT_QUEUING ? "not queuing" : "queuing");
    return i + 1;
}

bool C_EventEngine_EE::unsubscribeFromEventEngine(std::uint32_t id) {
    // A free place is refused too: the count must not run below the places
    // in use.
    if (!placeInUse(id)) {
        traceLogLine("unsubscribeFromEventEngine id out of bounds - %u\n", id);
        return false;
    }
    // Clearing the place instead of closing the gap keeps the ids of the other subscribers valid.
    // Records the receiver still holds are not called back; they return through release().
    places_[id - 1] = Place{};
    --subscriberCount_;
    // Places first: the filter update walks up to highestPlace_, which this call recomputes.
    updatePlaces();
    updateGeneralFilter();
    traceLogLine("EventEngine unsubscribeFromEventEngine worked numSubscribers %d  deleted id: %x\n",
          static_cast<int>(subscriberCount_), id);
    return true;
}

// Takes one to four items of six bytes, each a big-endian u16 type and a u32 mask; size 12 means
// items at offsets 0 and 6. A type of 0 ends the list early. A mask replaces the one set before,
// so for a repeated type the last item counts, and types not listed keep theirs.
bool C_EventEngine_EE::subscribeToEvents(std::uint32_t id, const std::uint8_t* items, std::uint32_t size) {
    if (!placeInUse(id) || items == nullptr || (size != 6 && size != 12 && size != 18 && size != 24)) {
        traceLogLine("subscribeToEvents id out of bounds - %u\n", id);
        return false;
    }
    Place& place = places_[id - 1];
    for (std::uint32_t at = 0; at < size; at += 6) {
        const std::uint32_t type = bigEndian::load16(items + at);
        if (type == 0) break;
        const std::uint32_t payload = bigEndian::load32(items + at + 2);
        switch (type) {
        // The payload is not used for this type. All bits set passes both forms of the filter test
        // as well as the bit 0 test in sendProcessedAll.
        case EVENT_PROCESSED_ALL: place.processedAll = 0xFFFFFFFFu; break;
        case EVENT_KIV: place.kivMask = payload; break;
        case EVENT_OBJECT_PRESENT: place.objectPresentMask = payload; break;
        case EVENT_FOURTH: place.fourthMask = payload; break;
        default:
            traceLogLine("subscribeToEvents unknown event type - %u payload %d\n", type, static_cast<int>(payload));
            return false;
        }
        traceLogLine("subscribeToEvents type - %s payload %u\n", typeName(type), payload);
    }
    // Nothing is queued for a type whose summary filter is still 0, so a new mask takes effect
    // only after this call.
    updateGeneralFilter();
    traceLogLine("EventEngine subscribeToEvent worked with id: %x\n", id);
    return true;
}

// The list holds bare big-endian u16 types, at most five, and a type of 0 ends it. The subscriber
// keeps its place and id even when no mask is left.
bool C_EventEngine_EE::unsubscribeFromEvents(std::uint32_t id, const std::uint8_t* types, std::uint32_t size) {
    if (!placeInUse(id)) {
        traceLogLine("unsubscribeFromEvents id out of bounds - %u\n", id);
        return false;
    }
    if (types == nullptr || size < 2 || size > 10) {
        traceLogLine("unsubscribeFromEvents id out of bounds - %u with size %d\n", id, static_cast<int>(size));
        return false;
    }
    Place& place = places_[id - 1];
    // An odd last byte is ignored: size 5 reads offsets 0 and 2 and stops.
    for (std::uint32_t at = 0; at + 2 <= size; at += 2) {
        const std::uint32_t type = bigEndian::load16(types + at);
        if (type == 0) break;
        switch (type) {
        case EVENT_PROCESSED_ALL: place.processedAll = 0; break;
        case EVENT_KIV: place.kivMask = 0; break;
        case EVENT_OBJECT_PRESENT: place.objectPresentMask = 0; break;
        case EVENT_FOURTH: place.fourthMask = 0; break;
        default:
            traceLogLine("unsubscribeFromEvents unknown event type - %u\n", type);
            return false;
        }
        traceLogLine("subscribeToEvents type - %s \n", typeName(type));
    }
    updateGeneralFilter();
    traceLogLine("EventEngine unsubscribeFromEvent worked with id: %x\n", id);
    return true;
}

// Rebuilds the summary from scratch, so it is right after additions and removals alike.
// highestPlace_ is one past the last place in use, which lets the delivery loops stop early:
// places 0 and 4 in use give 5, and the loops must still skip the empty ones between.
void C_EventEngine_EE::updatePlaces() {
    highestPlace_ = 0;
    hasDirect_ = 0;
    hasQueued_ = 0;
    for (std::uint32_t i = 0; i < maxSubscribers; ++i) {
        if (places_[i].receiver == nullptr) continue;
        highestPlace_ = i + 1;
        if (places_[i].mode == NOT_QUEUING) {
            hasDirect_ = 1;
        } else {
            hasQueued_ = 1;
        }
    }
}

// Works out, per event type, whether some queuing subscriber could want it. This is a coarse gate:
// the senders still test each subscriber's own mask. It must run again whenever a mask, a place or
// the trajectory flag changes.
void C_EventEngine_EE::updateGeneralFilter() {
    traceLogLine("EventEngine::updateGeneralFilter m_profileId %d\n", profileId_);
    filterProcessedAll_ = filterKiv_ = filterObjectPresent_ = filterFourth_ = 0;
    const bool ruleEngine = world_ != nullptr && world_->trajectoryFlag() != 0;
    // With the trajectory flag set, a bit for one of the 16 profiles opens the gate; without it,
    // only bit 31 does. Mask 0x00000004 thus counts in the first case, 0x80000000 in the second.
    const std::uint32_t a = ruleEngine ? 0xFFFFu : kAnyProfileBit;
    for (std::uint32_t i = 0; i < highestPlace_; ++i) {
        const Place& p = places_[i];
        if (p.receiver == nullptr || p.mode != QUEUING) continue;
        if ((a & p.processedAll) != 0) filterProcessedAll_ = 1;
        if ((a & p.kivMask) != 0) filterKiv_ = 1;
        if ((a & p.objectPresentMask) != 0) filterObjectPresent_ = 1;
        if ((a & p.fourthMask) != 0) filterFourth_ = 1;
    }
}

// Profile n is tested at bit n - 1: profile 3 matches mask 0x4. Profile 0 names no single profile,
// so one set bit among the low 16 is enough; the early return also keeps the shift count from
// going negative.
bool C_EventEngine_EE::profileMatches(std::uint32_t mask) const {
    if (profileId_ == 0) return (mask & 0xFFFFu) != 0;
    return ((mask >> (profileId_ - 1)) & 1u) != 0;
}

// Every receiver gets the same record, one after the other and within this call, so a change made
// by one is seen by the next. Masks are not consulted here.
void C_EventEngine_EE::deliverDirect(I_Event_EE* record) {
    for (std::uint32_t i = 0; i < highestPlace_; ++i) {
        const Place& p = places_[i];
        // A record of a direct delivery is not kept.
        if (p.receiver != nullptr && p.mode == NOT_QUEUING) (void)p.receiver->receive(record);
    }
}

void* C_EventEngine_EE::takeRecord(std::uint32_t pool) {
    // The allocation below does not check for an empty pool itself, so this test must come first.
    if (pools_[pool].freeCount() == 0) return nullptr;
    // This is raw memory: the caller has to construct a record in it before giveBack may destroy
    // it.
    void* record = pools_[pool].allocateUnchecked();
    if (record != nullptr && pools_[pool].freeCount() < lowestFree_[pool]) lowestFree_[pool] = pools_[pool].freeCount();
    return record;
}

void C_EventEngine_EE::giveBack(std::uint32_t pool, I_Event_EE* record) {
    // A pointer from elsewhere, or from the other pool, is ignored, so it cannot get into this
    // pool's free slots.
    if (!pools_[pool].owns(record)) return;
    // Destroy first, then free: once the slot is back in the pool it may be handed out again.
    record->~I_Event_EE();
    pools_[pool].free(record);
}

void C_EventEngine_EE::returnEvent(I_Event_EE* event) {
    if (event == nullptr) return;
    // Counts records that receivers hand back. Records refused on delivery go straight to giveBack
    // and are not included.
    ++returnedCount_;
    // The record is gone when this returns; it picks its pool through the visitor.
    event->accept(visitor_);
}

// Serves direct receivers first, then the queue. For the former the event is copied into the
// member record of its class, which the next event of that class overwrites, so a receiver must
// copy what it wants to keep. Each static_cast relies on the isA test just before it.
void C_EventEngine_EE::processEvent(C_Event* event) {
    if (event == nullptr) return;
    if (hasDirect_ != 0) {
        I_Event_EE* record = nullptr;
        if (event->isA(C_EventKIV_className)) {
            const auto& e = *static_cast<const C_EventKIV*>(event);
            kiv_.eventId = e.type;
            kiv_.startTime = e.startTime;
            kiv_.time = e.time;
            kiv_.objectId = e.objectId;
            // A negative coordinate would wrap in the unsigned field: -1 is stored as 0xFFFFFFFF.
            for (int i = 0; i < 4; ++i) kiv_.box[i] = static_cast<std::uint32_t>(e.box[i]);
            kiv_.flags = e.flags;
            kiv_.extra = e.objectFlags;
            record = &kiv_;
        } else if (event->isA(C_EventSystem_className)) {
            const auto& e = *static_cast<const C_EventSystem*>(event);
            system_.eventId = e.type;
            system_.startTime = e.startTime;
            system_.time = e.time;
            system_.value = e.value;
            record = &system_;
        } else if (event->isA(C_EventAlarmState_className)) {
            const auto& e = *static_cast<const C_EventAlarmState*>(event);
            alarmState_.objectAlarmFlags = e.objectAlarms;
            alarmState_.alarmWord = e.frameAlarms;
            alarmState_.objectId = e.objectId;
            for (int i = 0; i < 4; ++i) alarmState_.box[i] = static_cast<std::uint32_t>(e.box[i]);
            alarmState_.extra = static_cast<std::uint8_t>(e.extra);
            record = &alarmState_;
        } else if (event->isA(C_EventState_className)) {
            eventState_.stateWord = static_cast<const C_EventState*>(event)->value;
            record = &eventState_;
        } else if (event->isA(C_EventConfig_className)) {
            const auto& e = *static_cast<const C_EventConfig*>(event);
            config_.value = e.configurationId;
            config_.width = static_cast<std::uint16_t>(e.width);
            config_.height = static_cast<std::uint16_t>(e.height);
            config_.profile = static_cast<std::uint8_t>(e.profile);
            record = &config_;
        }
        // An event of a class not listed above leaves record null and reaches no direct receiver.
        if (record != nullptr) deliverDirect(record);
    }
    // KIV events are the only ones queued on arrival; the other queued types wait for
    // sendQueuedEvents.
    if (hasQueued_ != 0 && filterKiv_ != 0 && event->isA(C_EventKIV_className)) {
        sendEventQueued(*static_cast<const C_EventKIV*>(event));
    }
}

void C_EventEngine_EE::sendEventQueued(const C_Event& event) {
    // The cast is unchecked, so the caller must pass a KIV event, as processEvent does after its
    // isA test.
    const auto& e = static_cast<const C_EventKIV&>(event);
    for (std::uint32_t i = 0; i < highestPlace_; ++i) {
        const Place& p = places_[i];
        if (p.receiver == nullptr || p.mode != QUEUING || !profileMatches(p.kivMask)) continue;
        // Each receiver gets a record of its own, because each gives it back at its own time. If
        // the pool runs dry, this receiver and those in later places miss the event.
        void* memory = takeRecord(0);
        if (memory == nullptr) {
            traceLogLine("ERROR sendEventQueued failed due to missing memory!\n");
            return;
        }
        auto* record = ::new (memory) E_kivEvent_EE(this);
        record->eventId = e.type;
        record->time = e.time;
        record->startTime = e.startTime;
        record->objectId = e.objectId;
        record->profileId = profileId_;
        record->extra = e.objectFlags;
        record->classWord = e.classMask;
        // Only the low byte of the type selects the name: type 0x105 looks up record 5. Without a
        // world or a name, the field stays as constructed.
        const C_VCDCounterName* name = world_ != nullptr ? world_->counterRecord(e.type & 0xFFu) : nullptr;
        if (name != nullptr) std::memcpy(record->name, name->text, sizeof record->name);
        // True means the receiver now holds the record and may already have released it, so it
        // must not be used below. False leaves it with the engine, which frees it at once.
        if (p.receiver->receive(record)) {
            ++sentCount_;
        } else {
            giveBack(0, record);
        }
    }
}

void C_EventEngine_EE::sendQueuedEvents() {
    // Direct receivers get the processed-all mark whether or not their masks ask for it.
    if (hasDirect_ != 0) deliverDirect(&processedAll_);
    if (hasQueued_ == 0) return;
    // Records handed back went to their pools at once (returnEvent).
    if (filterObjectPresent_ != 0) (void)sendPresentObjects();  // a record short of memory is traced
    // Sent after the objects, so a queuing receiver finds the mark behind them. It is tried even
    // if the objects ran short of memory.
    if (filterProcessedAll_ != 0) sendProcessedAll();
}

// Queues one record per current object and interested receiver, so 10 objects and 2 receivers take
// up to 20 slots of pool 1, which the processed-all records share. Returns false only when that
// pool is empty, and the remaining objects are then dropped; having no world counts as success.
bool C_EventEngine_EE::sendPresentObjects() {
    if (world_ == nullptr) return true;
    for (C_VCDObjectState* o = world_->firstObject(); o != nullptr; o = world_->nextObject(o)) {
        if (!world_->isObjectCurrent(o)) continue;
        const bool idle = (o->flags & kObjectIdle) != 0;
        const bool removed = (o->flags & kObjectRemoved) != 0;
        if (idle || removed) {
            traceLogLine("bSendPresentObjects  obj - idle: %s, removed %s\n", yesNo(idle), yesNo(removed));
            continue;
        }
        for (std::uint32_t i = 0; i < highestPlace_; ++i) {
            const Place& p = places_[i];
            if (p.receiver == nullptr || p.mode != QUEUING) continue;
            // Bit 31 counts only while no rule engine is set. With profile 3 and mask 0x80000000
            // the object is sent in that case; once the rule engine is set, bit 2 is tested
            // instead and the object is skipped.
            const bool everyProfile = ruleEngineSet_ == 0 && (p.objectPresentMask & kAnyProfileBit) != 0;
            if (!everyProfile) {
                // Profile 0 matches no single profile bit here, and the shift below would get a
                // count of -1.
                if (profileId_ == 0) continue;
                if (((p.objectPresentMask >> (profileId_ - 1)) & 1u) == 0) {
                    traceLogLine("!bSendPresentObjects \n");
                    continue;
                }
            }
            void* memory = takeRecord(1);
            if (memory == nullptr) {
                traceLogLine("ERROR sendEventQueued failed due to missing memory! - EVENT_OBJECT_PRESENT_EE\n");
                return false;
            }
            auto* record = ::new (memory) E_objectPresent_EE(this);
            record->profileId = profileId_;
            // This is the time last stored by takeCurrentTime or timeStamp, not read anew, so all
            // records of one pass carry the same value.
            record->time = currentTime_;
            record->objectId = o->id;
            // Without points there is no last point to read; x and y then stay as constructed.
            if (o->hasPoints()) {
                record->x = static_cast<std::uint16_t>(o->lastPoint().x);
                record->y = static_cast<std::uint16_t>(o->lastPoint().y);
            }
            record->left = static_cast<std::uint16_t>(o->left);
            record->top = static_cast<std::uint16_t>(o->top);
            record->right = static_cast<std::uint16_t>(o->right);
            record->bottom = static_cast<std::uint16_t>(o->bottom);
            record->extra = o->videoSource;
            record->classWord = o->classMask;
            if (p.receiver->receive(record)) {
                ++sentCount_;
            } else {
                giveBack(1, record);
            }
        }
    }
    return true;
}

void C_EventEngine_EE::sendProcessedAll() {
    for (std::uint32_t i = 0; i < highestPlace_; ++i) {
        const Place& p = places_[i];
        // processedAll is set to all ones or to 0 by the subscribe calls, so testing one bit is
        // enough.
        if (p.receiver == nullptr || p.mode != QUEUING || (p.processedAll & 1u) == 0) continue;
        void* memory = takeRecord(1);
        if (memory == nullptr) {
            traceLogLine("ERROR sendEventQueued failed due to missing memory! - EVENT_PROCESSED_ALL\n");
            return;
        }
        auto* record = ::new (memory) E_processedAllEvents_EE(this);
        if (p.receiver->receive(record)) {
            ++sentCount_;
        } else {
            giveBack(1, record);
        }
    }
}

void C_EventEngine_EE::counterValues() {
    // Goes in as the room in the buffer and comes back as the bytes filled in.
    std::uint32_t size = E_counterValues_EE::capacity;
    const bool read = world_ != nullptr && world_->readCounterValues(counterValues_.values, size);
    // Without a world, after a failed read or with a size beyond the buffer, the length becomes 0,
    // so old values are not passed on as new ones.
    counterValues_.length = read && size <= E_counterValues_EE::capacity ? size : 0;
    publishCounterValues(line_, counterValues_.values, counterValues_.length);
}

void C_EventEngine_EE::newConfiguration() {
    if (world_ != nullptr) {
        const std::uint32_t profile = world_->profileId();
        // Masks have bits for 16 profiles, so a higher number falls back to 0: 16 stays 16, 17
        // becomes 0.
        profileId_ = static_cast<std::uint8_t>(profile > 16 ? 0 : profile);
        ruleEngineSet_ = world_->trajectoryFlag() != 0 ? 1 : 0;
    }
    traceLogLine("eventNewConfig - profileId %d  bRuleEngineSet %s\n", profileId_, trueFalse(ruleEngineSet_ != 0));
    // Needed because the trajectory flag, which decides the mask bits that open the filters, may
    // have changed with the configuration.
    updateGeneralFilter();
}

void C_EventEngine_EE::takeCurrentTime() {
    if (world_ != nullptr) currentTime_ = world_->currentTime();
}

void C_EventEngine_EE::timeStamp() {
    if (world_ == nullptr) return;
    currentTime_ = world_->currentTime();
    startTime_ = world_->syncStreamTime();
    timeBase_ = world_->syncAbsoluteTime();
    // The signed difference allows for a current time before the start: 1000 against 1200 gives
    // -200. Widening it to 64 bits with its sign makes the addition below take 200 off the base; a
    // plain unsigned value would add about four billion.
    const auto elapsed = static_cast<std::int32_t>(currentTime_ - startTime_);
    utcTime_ = timeBase_ + static_cast<std::uint64_t>(static_cast<std::int64_t>(elapsed));
    // The times above are stored even when there is no direct receiver to tell.
    if (hasDirect_ == 0) return;
    timeStamp_.utcTime = utcTime_;
    timeStamp_.startTime = startTime_;
    timeStamp_.timeBase = timeBase_;
    deliverDirect(&timeStamp_);
}

std::uint32_t C_EventEngine_EE::dump(char* buffer, std::uint32_t size) const {
    DumpWriter out(buffer, size, &formatToBufferV);
    std::uint32_t ids = 0;
    for (std::uint32_t i = 0; i < maxSubscribers; ++i) {
        // Bit i stands for id i + 1: places 0 and 2 in use print as 5, meaning ids 1 and 3.
        if (places_[i].receiver != nullptr) ids |= 1u << i;
    }
    out.line("    eventEngine\n");
    out.line("      num subscribers           : %d\n", static_cast<int>(subscriberCount_));
    out.line("      line                      : %d\n", static_cast<int>(line_));
    out.line("      max index                 : %d\n", static_cast<int>(highestPlace_));
    out.line("      subscriber ids            : %x\n", ids);
    out.line("      profileId                 : %d\n", profileId_);
    out.line("      bRuleEngineSet            : %s\n", trueFalse(ruleEngineSet_ != 0));
    out.line("      queueEvents               : %s\n", trueFalse(queueEvents_ != 0));
    out.line("      num sendEvents            : %u\n", sentCount_);
    out.line("      SendQueuedEvents         :\n");
    out.line("\t      ProcessAll             : %s\n", trueFalse(filterProcessedAll_ != 0));
    out.line("\t      KivEvent               : %s\n", trueFalse(filterKiv_ != 0));
    out.line("\t      ObjectPresent          : %s\n", trueFalse(filterObjectPresent_ != 0));
    out.line("      Payload Subscribers         :\n");
    for (std::uint32_t i = 0; i < maxSubscribers; ++i) {
        const Place& p = places_[i];
        if (p.receiver == nullptr) continue;
        out.line("      Subscriber with id         :%d\n", static_cast<int>(i + 1));
        out.line("\t      ProcessAll             : %s\n", trueFalse(p.processedAll != 0));
        out.line("\t      KivEvent               : %s\n", trueFalse(p.kivMask != 0));
        out.line("\t      ObjectPresent          : %s\n", trueFalse(p.objectPresentMask != 0));
    }
    // Shows how many records receivers have handed back, not how many slots are free; those follow
    // in the next two lines.
    out.line("      num cntUnusedBuf          : %d\n", static_cast<int>(returnedCount_));
    out.line("      num remainBuf1  %d  min   : %d\n", static_cast<int>(pools_[0].freeCount()),
             static_cast<int>(lowestFree_[0]));
    out.line("      num remainBuf2  %d  min   : %d\n", static_cast<int>(pools_[1].freeCount()),
             static_cast<int>(lowestFree_[1]));
    return out.used();
}

C_EventEngineWrapper_EE::C_EventEngineWrapper_EE(I_VCDReadWorldState* world, const I_KivTypes* types,
                                                 std::uint32_t line, std::uint32_t queueMode)
    : engine_(world, line), world_(world), types_(types), queueMode_(queueMode) {}

C_EventEngineWrapper_EE::~C_EventEngineWrapper_EE() = default;

// Must succeed before queuing receivers can be served. Queue mode 0 sets up no pools, which leaves
// direct delivery.
bool C_EventEngineWrapper_EE::init() {
    if (world_ == nullptr) return false;
    return queueMode_ == 0 || engine_.initQueues();
}

void C_EventEngineWrapper_EE::processEvent(C_Event* event) { engine_.processEvent(event); }

// Maps command numbers to engine calls; the second argument is ignored and an unknown command is
// only traced. Since queued object records use the stored time, a time command should come before
// SEND_QUEUED_EVENTS.
void C_EventEngineWrapper_EE::command(std::uint32_t type, std::uint32_t) {
    switch (type) {
    case I_EventEngineOperator::SEND_QUEUED_EVENTS: engine_.sendQueuedEvents(); break;
    case I_EventEngineOperator::COUNTER_VALUES: engine_.counterValues(); break;
    case I_EventEngineOperator::NEW_CONFIGURATION: engine_.newConfiguration(); break;
    case I_EventEngineOperator::TAKE_CURRENT_TIME: engine_.takeCurrentTime(); break;
    case I_EventEngineOperator::TIME_STAMP: engine_.timeStamp(); break;
    default: traceLogLine("ERROR processEvent\n"); break;
    }
}
