#pragma once
// The rule-engine wrapper of a forensic search. The unpacker of stored
// metadata writes frames into the wrapper's world state; at the end of each
// frame the wrapper lets the rule engine run and publishes the alarm states
// and the frame's event-state word as events through its event engine,
// where the search's collector listens.
//
// C_VCDRuleEngineWrapperWS owns the world state, the rule-engine manager and
// the event engine; C_FSRuleEngineWrapper is the search's handle on one of
// them with its collector. Both live in tracked memory: new gives null when
// memory runs out.
//
// The world state is the event engine's listener: the time the unpacker
// sets for each frame (setTime) reaches the engine as a time stamp, which
// gives the collector the frame's stream time before the frame is
// evaluated.

#include <cstddef>
#include <cstdint>

#include "common/foundation/dump_writer.h"
#include "common/share/event_engine/event_engine.h"
#include "common/share/evtmgr/event_ifc.h"
#include "common/share/rule_engine/engine/event_queue.h"
#include "common/share/rule_engine/forensic/forensic_collectors.h"
#include "common/share/vcd/stored/unpacker.h"
#include "common/share/vcd/world/world_state.h"

class C_VCDRuleEngineManager;

class I_VCDWorldStateOperator {
public:
    virtual ~I_VCDWorldStateOperator() = default;
    [[nodiscard]] virtual bool create() = 0;
    // A failure's text goes to errorText (NUL-terminated, cut to
    // errorCapacity; may be null).
    [[nodiscard]] virtual bool configure(const std::uint8_t* config, std::uint32_t length, char* errorText = nullptr,
                                         std::uint32_t errorCapacity = 0) = 0;
    virtual C_VCDWorldState* worldState() = 0;
    virtual I_VCDReadWorldState* reader() = 0;
    virtual I_EventEngineOperator* eventEngine() = 0;
    virtual const C_KivTypes* types() = 0;
    virtual bool processFrame() = 0;
    virtual std::uint32_t alarmWord() = 0;
    virtual void reset() = 0;
    virtual std::uint32_t dump(char* text, std::uint32_t capacity) = 0;
};

class C_VCDRuleEngineWrapperWS final : public I_VCDWorldStateOperator,
                                       public I_Receiver_EE,
                                       public I_EventVisitor_EE {
public:
    static constexpr std::uint32_t objectMapBits = 10;  // 1024 objects
    static constexpr std::uint32_t faceMapBits = 6;     // 64 faces

    // A created wrapper, or null (traced) when it cannot be had.
    static C_VCDRuleEngineWrapperWS* make(std::uint8_t objectMap, std::uint8_t faceMap);

    C_VCDRuleEngineWrapperWS(std::uint8_t objectMap, std::uint8_t faceMap);
    ~C_VCDRuleEngineWrapperWS() override;
    C_VCDRuleEngineWrapperWS(const C_VCDRuleEngineWrapperWS&) = delete;
    C_VCDRuleEngineWrapperWS& operator=(const C_VCDRuleEngineWrapperWS&) = delete;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Makes the manager and the event engine, sizes the maps and wires the
    // world state to the engine; false (traced) when any of it fails.
    [[nodiscard]] bool create() override;
    [[nodiscard]] bool configure(const std::uint8_t* config, std::uint32_t length, char* errorText = nullptr,
                                 std::uint32_t errorCapacity = 0) override;
    C_VCDWorldState* worldState() override { return &worldState_; }
    I_VCDReadWorldState* reader() override { return &worldState_; }
    I_EventEngineOperator* eventEngine() override { return eventEngine_; }
    const C_KivTypes* types() override { return &worldState_; }
    // The end of a frame: the rules run, alarm states and the event-state
    // word go to the event engine, which then delivers. Always true.
    bool processFrame() override;
    // The event-state word with the alarm flags reversed into the top half.
    std::uint32_t alarmWord() override;
    // Clears the per-frame state and the rules' state; the configuration
    // stays.
    void reset() override;
    // The world state's dump; the wrapper's own lines go to noTraceOutput
    // and add nothing.
    std::uint32_t dump(char* text, std::uint32_t capacity) override;
    // The wrapper's own lines (configuration id, whether a manager and a
    // rule engine exist) through formatter.
    std::uint32_t dumpStatus(char* text, std::uint32_t capacity, DumpWriter::Formatter formatter) const;

    // I_Receiver_EE, I_EventVisitor_EE: every record is visited, nothing
    // done.
    [[nodiscard]] bool receive(I_Event_EE* event) override;

    // The rule engine's output.
    void onForensicRuleEvent(C_Event* event);
    // The world state's own events, kept until the frame ends.
    void queueEvent(C_Event* event);

    C_VCDRuleEngineManager* manager() const { return manager_; }
    C_EventEngineWrapper_EE* eventEngineWrapper() const { return eventEngine_; }
    std::uint32_t eventStateFlags() const { return eventStateFlags_; }
    const C_EventQueue& eventQueue() const { return eventQueue_; }

private:
    void sendAlarmState(const C_VCDObjectState& object, std::uint32_t objectAlarms, std::uint32_t frameAlarms,
                        std::uint32_t extra);

    C_VCDRuleEngineManager* manager_ = nullptr;
    C_EventEngineWrapper_EE* eventEngine_ = nullptr;
    C_SingleEventCallback<C_EventForwarder, C_VCDRuleEngineWrapperWS> ruleEventCallback_;
    C_SingleEventCallback<C_VCDWorldState, C_VCDRuleEngineWrapperWS> worldState_;
    C_EventQueue eventQueue_;
    std::uint32_t eventStateFlags_ = 0;
    std::uint8_t objectMap_;
    std::uint8_t faceMap_;
};

// The forensic search's handle on one wrapper and its collector; the
// unpacker's target.
class C_FSRuleEngineWrapper final : public I_FSRuleEngineOperator {
public:
    C_FSRuleEngineWrapper(C_ForensicSearchCbIfc* callback, std::uint8_t objectMap, std::uint8_t faceMap);
    virtual ~C_FSRuleEngineWrapper();
    C_FSRuleEngineWrapper(const C_FSRuleEngineWrapper&) = delete;
    C_FSRuleEngineWrapper& operator=(const C_FSRuleEngineWrapper&) = delete;

    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // Makes the wrapper and the collector; false (traced) when either
    // cannot be had.
    [[nodiscard]] bool create();
    // The wrapper's configuration; on success the collector reports what
    // is pending and takes the world state's frame size.
    [[nodiscard]] bool configure(const std::uint8_t* config, std::uint32_t length, char* errorText = nullptr,
                                 std::uint32_t errorCapacity = 0);
    C_VCDWorldState* worldState();
    I_VCDReadWorldState* reader();
    const C_KivTypes* types();
    // I_FSRuleEngineOperator
    I_VCDFillWorldState* fillWorldState() override;
    void processFrame() override;
    // The wrapper's reset, then the collector reports what is pending.
    void reset();
    // onStatus of the callback with the code and text (the fixed text of
    // the code without one).
    void reportStatus(std::uint8_t code, const char* text = nullptr, std::uint32_t length = 0);

    C_ForensicSearchCbIfc* callback() const { return callback_; }
    C_VCDRuleEngineWrapperWS* wrapperWS() const { return wrapperWS_; }
    C_SearchVCDEventsFS* collector() const { return collector_; }

private:
    C_ForensicSearchCbIfc* callback_;
    C_VCDRuleEngineWrapperWS* wrapperWS_ = nullptr;
    C_SearchVCDEventsFS* collector_ = nullptr;
    std::uint8_t objectMap_;
    std::uint8_t faceMap_;
};
