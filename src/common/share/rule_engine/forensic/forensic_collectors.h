#pragma once
// The collectors of a forensic search: they turn what a search finds into
// result records for the caller's C_ForensicSearchCbIfc.
//
// C_SearchVCDEventsFS listens to the event engine of a forensic rule-engine
// wrapper and reports object alarm states, event states and single events
// with their begin, duration and box; C_SearchTextEventsFS reports recorded
// texts that hold a search string; C_SearchAlarmTextEventsFS turns recorded
// alarm events with names into complete, single, begin and end records.
// Times are 90 kHz ticks of the recorded stream; results carry seconds and
// milliseconds. Nothing here allocates.

#include <cstdint>

#include "common/foundation/time64.h"
#include "common/share/event_engine/event_engine_records.h"
#include "common/share/vcd/metadata/layer_tag_records.h"

class I_VCDReadWorldState;

// An object alarm state, an event state (object id 0, the whole frame) or a
// single event.
struct C_FSObjectAlarmRecord {
    std::uint32_t seconds;       // begin / 90000
    std::uint16_t milliseconds;  // (begin % 90000) / 90
    std::uint8_t stateNumber;    // 1..16
    std::uint8_t detail;         // bit 7: a single event
    std::uint32_t durationMs;    // (end - begin) / 90, saturated
    std::uint32_t objectId;
    // 0..255 of the frame, widened by 2 on each side.
    std::uint8_t left, top, right, bottom;
};

// A recorded text that holds the search string.
struct C_FSTextEventRecord {
    static constexpr std::uint32_t maxText = 512;
    std::uint32_t seconds;
    std::uint16_t milliseconds;
    std::uint16_t length;      // at most maxText
    char text[maxText + 1];    // NUL-terminated
};

// A recorded alarm event: a complete alarm, a single event, or the begin or
// end of an alarm.
struct C_FSAlarmTextRecord {
    enum : std::uint8_t { COMPLETE = 0, SINGLE = 1, BEGIN = 2, END = 3 };
    static constexpr std::uint32_t nameUnits = VCD_ALARM_NAME_UNITS;
    std::uint32_t seconds;
    std::uint16_t milliseconds;
    std::uint8_t detail;               // the sub id of the alarm event
    std::uint8_t kind;
    std::uint32_t durationMs;          // COMPLETE only, else 0
    std::uint16_t name[nameUnits];     // UTF-16 units, NUL-terminated
    std::uint16_t nameLength;          // units before the NUL
    // Attributes of the record that named the alarm.
    std::uint8_t auxByte;
    std::uint8_t moreInfo;
};

// A status code of the search and its text.
struct C_FSStatusRecord {
    static constexpr std::uint32_t textSize = 64;
    std::uint8_t code;
    char text[textSize];  // NUL-terminated, at most 63 bytes
};

// The fixed status texts of the search, codes 0..10; "unknown status" for any
// other code.
const char* forensicStatusText(std::uint8_t code);
// The record of code with text (at most 63 of its length bytes, cut at a
// NUL); the fixed text of the code when text is null or empty.
void fillStatusRecord(C_FSStatusRecord& record, std::uint8_t code, const char* text = nullptr,
                      std::uint32_t length = 0);

// What the caller of a forensic search implements. Records are valid during
// the call only.
class C_ForensicSearchCbIfc {
public:
    virtual ~C_ForensicSearchCbIfc() = default;
    virtual void onObjectAlarm(const C_FSObjectAlarmRecord& record) = 0;
    virtual void onTextEvent(const C_FSTextEventRecord& record) = 0;
    // time: the begin of the record in stream ticks.
    virtual void onAlarmTextEvent(const C_FSAlarmTextRecord& record, Time64 time) = 0;
    virtual void onStatus(const C_FSStatusRecord& record) = 0;
    // The search time reached, in whole seconds.
    virtual void onProgress(std::uint32_t seconds) = 0;
};

class C_SearchEventsFSIfc {
public:
    virtual ~C_SearchEventsFSIfc() = default;
    [[nodiscard]] virtual bool Create() = 0;
};

class C_SearchEventsFS : public C_SearchEventsFSIfc {
public:
    explicit C_SearchEventsFS(C_ForensicSearchCbIfc* callback) : callback_(callback) {}
    // False (traced) without a callback.
    [[nodiscard]] bool Create() override;
    C_ForensicSearchCbIfc* callback() const { return callback_; }

protected:
    // onProgress once per second of search time reached.
    void progress(Time64 time);

    C_ForensicSearchCbIfc* callback_;
    // The second last reported to onProgress, plus 1 (0: none yet).
    std::uint32_t progress_ = 0;
};

// The result collector of one forensic rule-engine wrapper: a not-queuing
// receiver of its event engine.
class C_SearchVCDEventsFS final : public C_SearchEventsFS, public I_Receiver_EE, public I_EventVisitor_EE {
public:
    static constexpr std::uint32_t eventStates = 16;
    static constexpr std::uint32_t maxAlarmStates = 64;
    static constexpr std::uint16_t defaultWidth = 176;
    static constexpr std::uint16_t defaultHeight = 144;
    // An alarm state whose object is gone or not current is kept this long
    // after its last renewal.
    static constexpr Time64 keepGone = 360000;

    struct EventState {
        Time64 begin;
        Time64 end;
        std::uint8_t on;
        std::uint8_t changed;
    };
    struct AlarmState {
        std::uint32_t objectId;
        std::uint8_t stateNumber;  // 1..16
        Time64 begin;
        Time64 end;
        std::int32_t box[4];  // left, top, right, bottom in frame pixels
        std::uint8_t detail;
        std::uint8_t active;
        std::uint8_t single;
    };

    C_SearchVCDEventsFS(C_ForensicSearchCbIfc* callback, I_EventEngineOperator* eventEngine,
                        const I_VCDReadWorldState* reader);
    ~C_SearchVCDEventsFS() override;
    C_SearchVCDEventsFS(const C_SearchVCDEventsFS&) = delete;
    C_SearchVCDEventsFS& operator=(const C_SearchVCDEventsFS&) = delete;

    // Subscribes to the event engine (not queuing); false (traced) without
    // callback or engine, or when the engine refuses.
    [[nodiscard]] bool Create() override;

    // Reports and removes every active alarm state, then every event state
    // that is on or changed.
    void reportPending();
    // A size of 0 keeps the old one (traced).
    void setFrameSize(std::uint16_t width, std::uint16_t height);
    // onStatus with the code and text (the fixed text of the code without
    // one).
    void reportStatus(std::uint8_t code, const char* text = nullptr, std::uint32_t length = 0);

    // I_Receiver_EE: every record goes to this visitor; none is kept.
    [[nodiscard]] bool receive(I_Event_EE* event) override;

    // I_EventVisitor_EE
    void visit(E_kivEvent_EE& event) override;
    void visit(E_alarmState_EE& event) override;
    void visit(E_eventState_EE& event) override;
    void visit(E_utcTimeStamp_EE& event) override;
    void visit(E_processedAllEvents_EE& event) override;

    // Read-outs.
    std::uint16_t frameWidth() const { return frameWidth_; }
    std::uint16_t frameHeight() const { return frameHeight_; }
    Time64 now() const { return now_; }
    std::uint32_t subscriptionId() const { return subscriptionId_; }
    std::uint32_t alarmStateCount() const { return alarmCount_; }
    const AlarmState& alarmState(std::uint32_t i) const { return alarms_[i]; }
    // n = 1..16.
    const EventState& eventState(std::uint32_t n) const { return states_[n - 1]; }

private:
    void reportAlarm(const AlarmState& alarm);
    void reportEventState(std::uint32_t n);
    void report(Time64 begin, Time64 end, std::uint8_t stateNumber, std::uint8_t detail, std::uint32_t objectId,
                const std::int32_t (&box)[4]);
    void removeAlarm(std::uint32_t i);
    void clearEventState(std::uint8_t stateNumber);

    I_EventEngineOperator* eventEngine_;
    const I_VCDReadWorldState* reader_;
    std::uint32_t subscriptionId_ = 0;
    std::uint16_t frameWidth_ = defaultWidth;
    std::uint16_t frameHeight_ = defaultHeight;
    EventState states_[eventStates] = {};
    AlarmState alarms_[maxAlarmStates] = {};
    std::uint32_t alarmCount_ = 0;
    Time64 now_ = 0;
    std::uint32_t reference_ = 0;
    Time64 base_ = 0;
};

// Reports recorded texts that hold the search text.
class C_SearchTextEventsFS final : public C_SearchEventsFS {
public:
    static constexpr std::uint32_t maxSearchText = 99;

    explicit C_SearchTextEventsFS(C_ForensicSearchCbIfc* callback) : C_SearchEventsFS(callback) {}

    // At most 99 bytes, cut at a NUL.
    void setSearchText(const char* text, std::uint32_t length);
    const char* searchTextValue() const { return searchText_; }
    void setTimeBase(std::uint32_t streamTime, Time64 utc);
    // text: length bytes, a terminating NUL not needed (a trailing NUL does
    // not count). Reported when the search text occurs in it and a time
    // base is known.
    void searchText(std::uint32_t time, const char* text, std::uint32_t length);

private:
    char searchText_[maxSearchText + 1] = {};
    std::uint32_t searchLength_ = 0;
    std::uint32_t reference_ = 0;
    std::uint32_t utcHigh_ = 0;
    std::uint32_t utcLow_ = 0;
};

// Turns recorded alarm events into alarm records: begin, end, complete and
// single. Of an AlarmEvent record, isState is the state byte (0: a single
// event; 1: a state that the flag opens and its absence closes; other
// values give both edges at once), stateValue the flag, subId the detail
// byte.
class C_SearchAlarmTextEventsFS final : public C_SearchEventsFS {
public:
    static constexpr std::uint32_t maxPending = 256;
    static constexpr std::uint32_t maxEventId = 255;
    static constexpr std::uint32_t maxRequestText = 99;

    struct AlarmSlot {
        Time64 begin;
        Time64 end;
        std::uint8_t open;
        std::uint8_t detail;
        std::uint8_t auxByte;
        std::uint8_t moreInfo;
        std::uint16_t name[VCD_ALARM_NAME_UNITS];  // NUL-terminated; empty: a free slot
    };

    explicit C_SearchAlarmTextEventsFS(C_ForensicSearchCbIfc* callback) : C_SearchEventsFS(callback) {}

    // Bit 0 of the first byte: report begins and ends; bits 1 and 2 and the
    // text from the third byte on are kept. Fewer than 2 bytes: the
    // defaults (edges reported).
    void setRequest(const std::uint8_t* data, std::uint32_t length);
    // The stream time and UTC of the frame's sync information; records
    // added from now on are processed at once.
    void setSync(std::uint32_t streamTime, Time64 utc);
    // Processed at once after a sync, else kept until processPending (at
    // most 256 records; later ones are lost with a warning).
    void addAlarmEvent(const VCDAlarmEvent& record);
    // Processes the kept records in order and waits for the next sync.
    void processPending();
    // End of the search: every open alarm ends at the last frame searched
    // (its stream time, timed by the last sync), or at the last event time
    // when that is later.
    void closeOpenAlarms(std::uint32_t lastFrameTime);

    // Read-outs.
    [[nodiscard]] bool reportEdges() const { return reportEdges_ != 0; }
    std::uint8_t requestFlags() const { return requestFlags_; }
    const char* requestText() const { return requestText_; }
    bool synced() const { return synced_ != 0; }
    std::uint32_t pendingCount() const { return pendingCount_; }
    Time64 lastEventTime() const { return lastEventTime_; }
    const AlarmSlot& slot(std::uint32_t id) const { return slots_[id]; }

private:
    void process(const VCDAlarmEvent& record);
    void report(std::uint32_t id, std::uint8_t kind, Time64 begin, Time64 end);
    void open(AlarmSlot& slot, Time64 time);
    void close(std::uint32_t id, std::uint8_t kind, Time64 time);

    std::uint8_t reportEdges_ = 1;
    std::uint8_t requestFlags_ = 0;  // bits 1 and 2 of the request
    char requestText_[maxRequestText + 1] = {};
    VCDAlarmEvent pending_[maxPending] = {};
    std::uint32_t pendingCount_ = 0;
    std::uint32_t syncStreamTime_ = 0;
    Time64 syncUtc_ = 0;
    std::uint8_t synced_ = 0;
    Time64 lastEventTime_ = 0;
    AlarmSlot slots_[maxEventId + 1] = {};
};
