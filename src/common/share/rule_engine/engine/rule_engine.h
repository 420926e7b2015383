#pragma once
// The rule engine of one compiled script. Create compiles the script text
// (a counting pass, then a build pass), turns the operator trees into a flat
// table of rules in one arena and indexes them by the event ids they listen
// to in 16 buckets. Every event that reaches processEvent goes to the rules
// of its bucket, last entry first; what a rule emits is copied into the
// internal queue and dispatched in turn, depth-first, before the next rule
// of the bucket sees the event. Events of the external rules (the root of
// every script event) also leave the engine through its single output
// sink. Nothing is allocated after Create.

#include <cstdint>

#include "common/share/evtmgr/event_ifc.h"
#include "common/share/rule_engine/rules/rule_states.h"
#include "common/share/rule_engine/rules/rules.h"
#include "common/share/vcd/metadata/ring_queue.h"

class C_MMgrRules;
class C_ParserActionRE;
class C_VCDGeometryComponentIfc;

class C_RuleEngineIfc : public C_SingleCBEventSource<C_EventSource>, public C_EventSink {
public:
    // 1 when the engine is ready, 0 on failure (after its messages). Called
    // once per engine; the error buffer (may be null) receives the
    // compiler's messages.
    [[nodiscard]] virtual int Create(const char* scriptText, std::uint32_t scriptLength, char* errorBuffer,
                                     int errorBufferSize,
                                     C_VCDGeometryComponentIfc* geometry) = 0;
    virtual void updateStates() = 0;
    virtual void updateCounters() = 0;
    virtual void resetRules() = 0;
};

class C_RuleEngine : public C_RuleEngineIfc {
public:
    static constexpr std::uint32_t bucketCount = 16;
    // Queue bytes reserved per rule: one analytics event behind its node head.
    static constexpr std::uint32_t queueBytesPerRule = 80;

    // The low four bits of the exclusive or of the id's four bytes.
    static constexpr std::uint32_t bucket(std::uint32_t id) {
        return (id ^ (id >> 8) ^ (id >> 16) ^ (id >> 24)) & 0xFu;
    }

    C_RuleEngine();
    C_RuleEngine(const C_RuleEngine&) = delete;
    C_RuleEngine& operator=(const C_RuleEngine&) = delete;
    ~C_RuleEngine() override;

    // The text need not be terminated; an empty (or null) text gives an
    // engine without rules. A script with any compiler error fails, whether
    // or not the error buffer holds its text.
    [[nodiscard]] int Create(const char* scriptText, std::uint32_t scriptLength, char* errorBuffer, int errorBufferSize,
                             C_VCDGeometryComponentIfc* geometry) override;
    // Dispatches one event; a null event is ignored.
    void processEvent(C_Event* event) override;
    // Clears the world state's per-state object counts, then evaluates
    // every state of the script.
    void updateStates() override;
    // The same; with sameFrame, the caller has given the world state nothing
    // since the last evaluation in this frame, and the object states whose
    // conditions hold for the frame take their answers of that evaluation.
    void updateStates(bool sameFrame);
    // Recomputes every counter and writes it to the world state.
    void updateCounters() override;
    // Every rule forgets the events it stored.
    void resetRules() override;

    // Appends a copy of an event a rule produced to the internal queue;
    // when there is no room the event is dropped with a message.
    void ProcessInternalEvent(C_Event* event);

    bool ready() const { return ready_; }
    std::uint32_t ruleCount() const { return ruleCount_; }
    C_Rule* rule(std::uint32_t i) const { return i < ruleCount_ ? ruleTable_[i] : nullptr; }
    // Entries [bucketBegin(k), bucketEnd(k)) of the hash table are bucket k.
    std::uint32_t bucketBegin(std::uint32_t k) const { return k == 0 || k >= bucketCount ? 0 : bucketEnds_[k - 1]; }
    std::uint32_t bucketEnd(std::uint32_t k) const { return k < bucketCount ? bucketEnds_[k] : 0; }
    C_Rule* hashEntry(std::uint32_t i) const { return i < bucketEnds_[bucketCount - 1] ? hashTable_[i].rule : nullptr; }
    const C_RingQueue<C_Event>& internalQueue() const { return queue_; }
    // The compiler that built the script: it holds the states and counters.
    C_ParserActionRE* compiler() const { return compiler_; }
    // The external object and simple states, bit n - 1 for state n.
    std::uint16_t externalObjectStates() const { return externalObjectStates_; }
    std::uint16_t externalSimpleStates() const { return externalSimpleStates_; }

private:
    int generateRules();
    int fail();
    void releaseRules();
    void dispatch(C_Event* event);
    void drainQueue();
    void sendOutput(C_Event* event) { send(event); }

    std::uint32_t ruleCount_ = 0;
    C_ParserActionRE* compiler_ = nullptr;
    C_MMgrRules* ruleArena_ = nullptr;
    C_Rule** ruleTable_ = nullptr;
    // A rule beside the ids it listens to (0 past its inputs), so that a
    // dispatch calls only the rules of the event's own id.
    struct HashEntry {
        C_Rule* rule;
        std::uint32_t input[2];
    };
    HashEntry* hashTable_ = nullptr;
    std::uint32_t hashCapacity_ = 0;
    std::uint32_t bucketEnds_[bucketCount] = {};
    C_DynamicRingQueue<C_Event> queue_;
    C_VCDGeometryComponentIfc* geometry_ = nullptr;
    C_SingleEventCallback<C_EventForwarder, C_RuleEngine> internalEventCallback_;
    C_SingleEventCallback<C_EventForwarder, C_RuleEngine> outputCallback_;
    // The object states among the first answerTables whose conditions hold
    // for the frame, bit i for state i, and their answers.
    static constexpr std::uint32_t answerTables = 32;
    std::uint32_t frameStates_ = 0;
    C_VCDWorldState* world_ = nullptr;  // the geometry when it is a world state
    C_StateAnswers answers_[answerTables];
    // Every state is an object state among frameStates_ that may rest: a
    // pass in the frame in which each of them rests, and the counts are as
    // the last pass left them (lastCounts_), leaves all as it is.
    bool allMayRest_ = false;
    std::uint8_t lastCounts_[32] = {};  // one per debounced object state
    std::uint16_t externalObjectStates_ = 0;
    std::uint16_t externalSimpleStates_ = 0;
    bool ready_ = false;
};

// The process-wide lock around the configuration of rule engines (world
// state, script unpacking and compilation); the standard library raises its
// system error when the lock fails.
void lockRuleEngines();
void unlockRuleEngines();
