#include "common/share/rule_engine/forensic/forensic_collectors.h"

#include <cstring>

#include "common/foundation/trace_log.h"
#include "common/share/vcd/scene/world_state_ifc.h"
#include "platform/win32/win32.h"

namespace {

constexpr Time64 kTicksPerSecond = 90000;
constexpr Time64 kTicksPerMs = 90;

const char* const kStatusTexts[] = {
    "no error",
    "script too long",
    "internal error",
    "no rule selected",
    "rule engine configuration failed",
    "rule engine script wrong",
    "out of memory",
    "no meta data found",
    "meta data does not match rules",
    "forensic search module not created",
    "stored metadata dropped",
};

std::uint32_t seconds(Time64 t) { return static_cast<std::uint32_t>(t / kTicksPerSecond); }
std::uint16_t milliseconds(Time64 t) { return static_cast<std::uint16_t>((t % kTicksPerSecond) / kTicksPerMs); }
std::uint32_t durationMs(Time64 begin, Time64 end) {
    if (end <= begin) return 0;
    const Time64 ms = (end - begin) / kTicksPerMs;
    return ms > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ms);
}

// A stream time moved from its reference to the time base.
Time64 streamToUtc(Time64 base, std::uint32_t time, std::uint32_t reference) {
    const auto delta = static_cast<std::int32_t>(time - reference);
    return base + static_cast<Time64>(static_cast<std::int64_t>(delta));
}

// One box side scaled into 0..255 of the frame size.
std::uint8_t scaleSide(std::int32_t value, std::uint16_t size, std::int32_t widen) {
    std::int64_t v = value < 0 ? 0 : value;
    if (v > size) v = size;
    std::int64_t scaled = v * 255 / size + widen;
    if (scaled < 0) scaled = 0;
    if (scaled > 255) scaled = 255;
    return static_cast<std::uint8_t>(scaled);
}

std::uint32_t unitLength(const std::uint16_t* units, std::uint32_t capacity) {
    std::uint32_t n = 0;
    while (n < capacity && units[n] != 0) ++n;
    return n;
}

// UTF-16 units as UTF-8 (NUL-terminated; an unpaired surrogate becomes
// U+FFFD), or an empty text when they do not fit.
void utf16ToUtf8(const std::uint16_t* units, std::uint32_t count, char* out, std::uint32_t capacity) {
    const int n = count == 0 ? 0
                             : WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(units),
                                                   static_cast<int>(count), out, static_cast<int>(capacity - 1),
                                                   nullptr, nullptr);
    out[n > 0 ? n : 0] = '\0';
}

}  // namespace

const char* forensicStatusText(std::uint8_t code) {
    return code < sizeof kStatusTexts / sizeof kStatusTexts[0] ? kStatusTexts[code] : "unknown status";
}

void fillStatusRecord(C_FSStatusRecord& record, std::uint8_t code, const char* text, std::uint32_t length) {
    record.code = code;
    std::memset(record.text, 0, sizeof record.text);
    std::uint32_t n = 0;
    if (text != nullptr) {
        while (n < length && n < C_FSStatusRecord::textSize - 1 && text[n] != '\0') ++n;
    }
    if (n == 0) {
        text = forensicStatusText(code);
        n = static_cast<std::uint32_t>(std::strlen(text));
    }
    std::memcpy(record.text, text, n);
}

// C_SearchEventsFS

bool C_SearchEventsFS::Create() {
    if (callback_ == nullptr) {
        traceLogLine("SearchVCDEventsFS::Create FAILED due to missing cb\n");
        return false;
    }
    return true;
}

void C_SearchEventsFS::progress(Time64 time) {
    const std::uint32_t second = seconds(time);
    if (callback_ == nullptr || second + 1 == progress_) return;
    progress_ = second + 1;
    callback_->onProgress(second);
}

// C_SearchVCDEventsFS

C_SearchVCDEventsFS::C_SearchVCDEventsFS(C_ForensicSearchCbIfc* callback, I_EventEngineOperator* eventEngine,
                                         const I_VCDReadWorldState* reader)
    : C_SearchEventsFS(callback), eventEngine_(eventEngine), reader_(reader) {}

C_SearchVCDEventsFS::~C_SearchVCDEventsFS() {
    if (subscriptionId_ != 0 && eventEngine_ != nullptr) {
        eventEngine_->subscription()->unsubscribeFromEventEngine(subscriptionId_);
    }
}

bool C_SearchVCDEventsFS::Create() {
    if (!C_SearchEventsFS::Create()) return false;
    if (subscriptionId_ != 0) return true;
    if (eventEngine_ == nullptr || eventEngine_->subscription() == nullptr) {
        traceLogLine("SearchVCDEventsFS::Create FAILED due to missing subscription\n");
        return false;
    }
    subscriptionId_ = eventEngine_->subscription()->subscribeToEventEngine(this, 1);
    if (subscriptionId_ == 0) {
        traceLogLine("SearchVCDEventsFS::Create FAILED since cannot subscripe\n");
        return false;
    }
    return true;
}

void C_SearchVCDEventsFS::setFrameSize(std::uint16_t width, std::uint16_t height) {
    if (width == 0) {
        traceLogLine("C_SearchVCDEventsFS: invalid width -> default width value: %u\n", static_cast<unsigned>(frameWidth_));
    } else {
        frameWidth_ = width;
    }
    if (height == 0) {
        traceLogLine("C_SearchVCDEventsFS: invalid height -> default height value: %u\n",
              static_cast<unsigned>(frameHeight_));
    } else {
        frameHeight_ = height;
    }
}

void C_SearchVCDEventsFS::reportStatus(std::uint8_t code, const char* text, std::uint32_t length) {
    if (callback_ == nullptr) return;
    C_FSStatusRecord record;
    fillStatusRecord(record, code, text, length);
    callback_->onStatus(record);
}

bool C_SearchVCDEventsFS::receive(I_Event_EE* event) {
    if (event != nullptr) event->accept(*this);
    return false;
}

void C_SearchVCDEventsFS::report(Time64 begin, Time64 end, std::uint8_t stateNumber, std::uint8_t detail,
                                 std::uint32_t objectId, const std::int32_t (&box)[4]) {
    if (callback_ == nullptr) return;
    C_FSObjectAlarmRecord record{};
    record.seconds = seconds(begin);
    record.milliseconds = milliseconds(begin);
    record.stateNumber = stateNumber;
    record.detail = detail;
    record.durationMs = durationMs(begin, end);
    record.objectId = objectId;
    record.left = scaleSide(box[0], frameWidth_, -2);
    record.top = scaleSide(box[1], frameHeight_, -2);
    record.right = scaleSide(box[2], frameWidth_, 2);
    record.bottom = scaleSide(box[3], frameHeight_, 2);
    callback_->onObjectAlarm(record);
}

void C_SearchVCDEventsFS::reportAlarm(const AlarmState& alarm) {
    const std::uint8_t detail = static_cast<std::uint8_t>(alarm.single != 0 ? alarm.detail | 0x80 : alarm.detail);
    report(alarm.begin, alarm.end, alarm.stateNumber, detail, alarm.objectId, alarm.box);
}

void C_SearchVCDEventsFS::reportEventState(std::uint32_t n) {
    const EventState& s = states_[n - 1];
    const std::int32_t frame[4] = {0, 0, frameWidth_, frameHeight_};
    report(s.begin, s.end, static_cast<std::uint8_t>(n), 0, 0, frame);
}

void C_SearchVCDEventsFS::removeAlarm(std::uint32_t i) {
    for (std::uint32_t k = i + 1; k < alarmCount_; ++k) alarms_[k - 1] = alarms_[k];
    --alarmCount_;
    alarms_[alarmCount_] = AlarmState{};
}

void C_SearchVCDEventsFS::clearEventState(std::uint8_t stateNumber) {
    if (stateNumber < 1 || stateNumber > eventStates) return;
    states_[stateNumber - 1].on = 0;
    states_[stateNumber - 1].changed = 0;
}

void C_SearchVCDEventsFS::reportPending() {
    while (alarmCount_ != 0) {
        if (alarms_[0].active != 0) {
            clearEventState(alarms_[0].stateNumber);
            reportAlarm(alarms_[0]);
        }
        removeAlarm(0);
    }
    for (std::uint32_t n = 1; n <= eventStates; ++n) {
        EventState& s = states_[n - 1];
        if (s.on == 0 && s.changed == 0) continue;
        reportEventState(n);
        s.on = 0;
        s.changed = 0;
    }
}

void C_SearchVCDEventsFS::visit(E_utcTimeStamp_EE& event) {
    now_ = event.utcTime;
    reference_ = event.startTime;
    base_ = event.timeBase;
    progress(now_);
}

void C_SearchVCDEventsFS::visit(E_eventState_EE& event) {
    for (std::uint32_t i = 0; i < eventStates; ++i) {
        EventState& s = states_[i];
        const bool on = ((event.stateWord >> i) & 1u) != 0;
        if (on && s.on == 0) {
            s.begin = now_;
            s.end = now_;
            s.on = 1;
        } else if (on) {
            s.end = now_;
        } else if (s.on != 0) {
            s.on = 0;
            s.changed = 1;
        }
    }
}

void C_SearchVCDEventsFS::visit(E_alarmState_EE& event) {
    const std::uint32_t bits = event.objectAlarmFlags & event.alarmWord & 0xFFFFu;
    for (std::uint32_t d = 0; d < eventStates; ++d) {
        if (((bits >> d) & 1u) == 0) continue;
        const auto state = static_cast<std::uint8_t>(d + 1);
        AlarmState* found = nullptr;
        for (std::uint32_t i = 0; i < alarmCount_ && found == nullptr; ++i) {
            if (alarms_[i].objectId == event.objectId && alarms_[i].stateNumber == state) found = &alarms_[i];
        }
        if (found != nullptr) {
            found->end = now_;
            found->active = 1;
            continue;
        }
        if (alarmCount_ >= maxAlarmStates) {
            traceLogLine("Warning: no more object alarm states can be handled\n");
            continue;
        }
        AlarmState& a = alarms_[alarmCount_++];
        a.objectId = event.objectId;
        a.stateNumber = state;
        a.begin = now_;
        a.end = now_;
        for (std::uint32_t k = 0; k < 4; ++k) a.box[k] = static_cast<std::int32_t>(event.box[k]);
        a.detail = event.extra;
        a.active = 1;
        a.single = 0;
    }
}

void C_SearchVCDEventsFS::visit(E_kivEvent_EE& event) {
    if ((event.flags & 1u) == 0) return;
    const Time64 begin = streamToUtc(base_, event.time, reference_);
    std::int32_t box[4];
    for (std::uint32_t k = 0; k < 4; ++k) box[k] = static_cast<std::int32_t>(event.box[k]);
    report(begin, now_, static_cast<std::uint8_t>(event.eventId & 0xFFu), static_cast<std::uint8_t>(event.extra | 0x80),
           event.objectId, box);
}

void C_SearchVCDEventsFS::visit(E_processedAllEvents_EE&) {
    for (std::uint32_t i = 0; i < alarmCount_;) {
        AlarmState& a = alarms_[i];
        if (a.active == 0 || a.end >= now_) {
            ++i;
            continue;
        }
        clearEventState(a.stateNumber);
        const C_VCDObjectState* object = reader_ != nullptr ? reader_->getObject(a.objectId) : nullptr;
        const bool current = object != nullptr && reader_->isValidObject(object) && reader_->isObjectCurrent(object);
        if (current || now_ - a.end > keepGone) {
            reportAlarm(a);
            removeAlarm(i);
        } else {
            ++i;
        }
    }
    for (std::uint32_t n = 1; n <= eventStates; ++n) {
        if (states_[n - 1].changed == 0) continue;
        reportEventState(n);
        states_[n - 1].changed = 0;
    }
}

// C_SearchTextEventsFS

void C_SearchTextEventsFS::setSearchText(const char* text, std::uint32_t length) {
    std::memset(searchText_, 0, sizeof searchText_);
    searchLength_ = 0;
    if (text == nullptr) return;
    while (searchLength_ < length && searchLength_ < maxSearchText && text[searchLength_] != '\0') ++searchLength_;
    std::memcpy(searchText_, text, searchLength_);
}

void C_SearchTextEventsFS::setTimeBase(std::uint32_t streamTime, Time64 utc) {
    reference_ = streamTime;
    utcHigh_ = static_cast<std::uint32_t>(utc >> 32);
    utcLow_ = static_cast<std::uint32_t>(utc);
}

void C_SearchTextEventsFS::searchText(std::uint32_t time, const char* text, std::uint32_t length) {
    if (text == nullptr) return;
    while (length != 0 && text[length - 1] == '\0') --length;
    if (length == 0) return;
    bool found = searchLength_ == 0;
    for (std::uint32_t i = 0; !found && i + searchLength_ <= length; ++i) {
        found = std::memcmp(text + i, searchText_, searchLength_) == 0;
    }
    if (!found || (reference_ == 0 && utcHigh_ == 0 && utcLow_ == 0) || callback_ == nullptr) return;
    const Time64 utc = Time64{utcHigh_} << 32 | utcLow_;
    const Time64 at = streamToUtc(utc, time, reference_);
    C_FSTextEventRecord record;
    record.seconds = seconds(at);
    record.milliseconds = milliseconds(at);
    record.length = static_cast<std::uint16_t>(length < C_FSTextEventRecord::maxText ? length
                                                                                        : C_FSTextEventRecord::maxText);
    std::memcpy(record.text, text, record.length);
    record.text[record.length] = '\0';
    callback_->onTextEvent(record);
}

// C_SearchAlarmTextEventsFS

void C_SearchAlarmTextEventsFS::setRequest(const std::uint8_t* data, std::uint32_t length) {
    reportEdges_ = 1;
    requestFlags_ = 0;
    std::memset(requestText_, 0, sizeof requestText_);
    if (data == nullptr || length < 2) return;
    reportEdges_ = data[0] & 1u;
    requestFlags_ = static_cast<std::uint8_t>(data[0] & 6u);
    const std::uint32_t n = length - 2 < maxRequestText ? length - 2 : maxRequestText;
    std::memcpy(requestText_, data + 2, n);
}

void C_SearchAlarmTextEventsFS::setSync(std::uint32_t streamTime, Time64 utc) {
    syncStreamTime_ = streamTime;
    syncUtc_ = utc;
    synced_ = 1;
    if (lastEventTime_ != 0) progress(lastEventTime_);
}

void C_SearchAlarmTextEventsFS::addAlarmEvent(const VCDAlarmEvent& record) {
    if (pendingCount_ >= maxPending) traceLogLine("Warning: vector length exceeds max reserved items %u\n", maxPending);
    if (synced_ != 0) {
        process(record);
    } else if (pendingCount_ < maxPending) {
        pending_[pendingCount_++] = record;
    }
}

void C_SearchAlarmTextEventsFS::processPending() {
    for (std::uint32_t i = 0; i < pendingCount_; ++i) process(pending_[i]);
    pendingCount_ = 0;
    synced_ = 0;
}

void C_SearchAlarmTextEventsFS::closeOpenAlarms(std::uint32_t lastFrameTime) {
    // An alarm still standing lasts as long as the recording searched.
    const Time64 frame = streamToUtc(syncUtc_, lastFrameTime, syncStreamTime_);
    const Time64 end = frame > lastEventTime_ ? frame : lastEventTime_;
    for (std::uint32_t id = 0; id <= maxEventId; ++id) {
        if (slots_[id].open != 0) close(id, reportEdges_ != 0 ? C_FSAlarmTextRecord::END : C_FSAlarmTextRecord::COMPLETE,
                                        end);
    }
}

void C_SearchAlarmTextEventsFS::report(std::uint32_t id, std::uint8_t kind, Time64 begin, Time64 end) {
    if (callback_ == nullptr) return;
    const AlarmSlot& s = slots_[id];
    C_FSAlarmTextRecord record{};
    const Time64 at = kind == C_FSAlarmTextRecord::END ? end : begin;
    record.seconds = seconds(at);
    record.milliseconds = milliseconds(at);
    record.detail = s.detail;
    record.kind = kind;
    record.durationMs = kind == C_FSAlarmTextRecord::COMPLETE ? durationMs(begin, end) : 0;
    record.nameLength = static_cast<std::uint16_t>(unitLength(s.name, VCD_ALARM_NAME_UNITS - 1));
    std::memcpy(record.name, s.name, record.nameLength * sizeof(std::uint16_t));
    record.auxByte = s.auxByte;
    record.moreInfo = s.moreInfo;
    callback_->onAlarmTextEvent(record, at);
}

void C_SearchAlarmTextEventsFS::open(AlarmSlot& slot, Time64 time) {
    slot.begin = time;
    slot.end = time;
    slot.open = 1;
}

// Reports the alarm up to time and leaves it closed.
void C_SearchAlarmTextEventsFS::close(std::uint32_t id, std::uint8_t kind, Time64 time) {
    AlarmSlot& s = slots_[id];
    s.end = time;
    report(id, kind, s.begin, s.end);
    s.open = 0;
}

void C_SearchAlarmTextEventsFS::process(const VCDAlarmEvent& record) {
    const std::uint32_t id = record.alarmId;
    if (id > maxEventId) {
        traceLogLine("Alarm event id exceeds max %u > %u\n", id, maxEventId);
        return;
    }
    AlarmSlot& s = slots_[id];
    const Time64 t = streamToUtc(syncUtc_, record.timestamp, syncStreamTime_);
    const std::uint32_t units = unitLength(record.name, VCD_ALARM_NAME_UNITS - 1);
    const std::uint32_t slotUnits = unitLength(s.name, VCD_ALARM_NAME_UNITS - 1);
    auto takeName = [&]() {
        std::memset(s.name, 0, sizeof s.name);
        std::memcpy(s.name, record.name, units * sizeof(std::uint16_t));
        s.auxByte = record.auxByte;
        s.moreInfo = record.moreInfo;
    };
    if (slotUnits == 0) {
        if (units != 0) {
            takeName();
        } else {
            traceLogLine("Missing alarm event name\n");
        }
    } else if (units != 0 &&
               (units != slotUnits || std::memcmp(s.name, record.name, units * sizeof(std::uint16_t)) != 0)) {
        if (traceLogEnabled()) {
            char before[4 * VCD_ALARM_NAME_UNITS];
            char after[4 * VCD_ALARM_NAME_UNITS];
            utf16ToUtf8(s.name, slotUnits, before, sizeof before);
            utf16ToUtf8(record.name, units, after, sizeof after);
            traceLogLine("Name of event id %u changed %s -> %s\n", id, before, after);
        }
        if (s.open != 0 && reportEdges_ != 0) close(id, C_FSAlarmTextRecord::END, t);
        takeName();
    }
    s.detail = record.subId;
    lastEventTime_ = t;

    if (record.deleted != 0) {
        if (s.open != 0) close(id, reportEdges_ != 0 ? C_FSAlarmTextRecord::END : C_FSAlarmTextRecord::COMPLETE, t);
        s = AlarmSlot{};
        return;
    }
    const std::uint8_t state = record.isState;
    if (state == 0) {
        s.begin = t;
        s.end = t;
        s.open = 0;
        report(id, reportEdges_ != 0 ? C_FSAlarmTextRecord::SINGLE : C_FSAlarmTextRecord::COMPLETE, t, t);
        return;
    }
    const bool flag = record.stateValue != 0;
    if (reportEdges_ != 0) {
        if (state == 1 && flag) {
            open(s, t);
            report(id, C_FSAlarmTextRecord::BEGIN, t, t);
        } else if (state == 1) {
            close(id, C_FSAlarmTextRecord::END, t);
        } else if (flag) {
            close(id, C_FSAlarmTextRecord::END, t);
            open(s, t);
            report(id, C_FSAlarmTextRecord::BEGIN, t, t);
        } else {
            open(s, t);
            report(id, C_FSAlarmTextRecord::BEGIN, t, t);
            close(id, C_FSAlarmTextRecord::END, t);
        }
        return;
    }
    if (s.open != 0) {
        close(id, C_FSAlarmTextRecord::COMPLETE, t);
        if ((state & 1u) == 0) open(s, t);
        return;
    }
    open(s, t);
    if (state > 1) close(id, C_FSAlarmTextRecord::COMPLETE, t);
    if ((state & 1u) != 0) open(s, t);
}
