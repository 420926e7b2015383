#include "common/share/rule_engine/engine/rule_engine.h"

#include <cstring>

#include "common/evl/script_parser_lock.h"
#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/rule_engine/engine/event_queue.h"
#include "common/share/rule_engine/rules/operator_tree.h"
#include "common/share/rule_engine/compiler/parser_action_re.h"
#include "common/share/rule_engine/rules/rule_arena.h"
#include "common/share/rule_engine/rules/rule_conditions.h"
#include "common/share/rule_engine/rules/rule_engine_lock.h"
#include "common/share/vcd/scene/world_state_ifc.h"
#include "common/share/vcd/world/world_state.h"

namespace {

constexpr const char* kSource = "common/share/rule_engine/rule_engine.cpp";

void logText(const char* text) {
    if (traceLogEnabled()) traceLogPuts(text);
}

void logAllocationError(int line) {
    if (traceLogEnabled()) traceLogPrintf("memory allocation error in file %s and line %d\n", kSource, line);
}

}  // namespace

C_RuleEngine::C_RuleEngine() {
    internalEventCallback_.bind(this, &C_RuleEngine::ProcessInternalEvent);
    outputCallback_.bind(this, &C_RuleEngine::sendOutput);
}

C_RuleEngine::~C_RuleEngine() {
    releaseRules();
    if (compiler_ != nullptr) C_ParserActionRE::DestroyInstance(compiler_);
}

void C_RuleEngine::releaseRules() {
    queue_.clear();
    if (ruleTable_ != nullptr) trackedFree(kSource, __LINE__, ruleTable_);
    ruleTable_ = nullptr;
    if (hashTable_ != nullptr) trackedFree(kSource, __LINE__, hashTable_);
    hashTable_ = nullptr;
    hashCapacity_ = 0;
    destroyTracked(kSource, __LINE__, ruleArena_);
    ruleArena_ = nullptr;
    ruleCount_ = 0;
    std::memset(bucketEnds_, 0, sizeof bucketEnds_);
}

// Leaves the engine as a new one (the queue keeps its buffer until the
// engine is deleted).
int C_RuleEngine::fail() {
    releaseRules();
    if (compiler_ != nullptr) C_ParserActionRE::DestroyInstance(compiler_);
    compiler_ = nullptr;
    geometry_ = nullptr;
    externalObjectStates_ = 0;
    externalSimpleStates_ = 0;
    frameStates_ = 0;
    world_ = nullptr;
    ready_ = false;
    return 0;
}

int C_RuleEngine::Create(const char* scriptText, std::uint32_t scriptLength, char* errorBuffer, int errorBufferSize,
                         C_VCDGeometryComponentIfc* geometry) {
    if (geometry == nullptr) {
        logText("Error \tC_RuleEngine: 'Create' geometry component is not defined!\n");
        return 0;
    }
    if (compiler_ != nullptr || ready_) {
        logText("Error \tC_RuleEngine: 'Create' the engine is already created!\n");
        return 0;
    }
    geometry_ = geometry;
    // Both passes under the parse lock, which a caller holding the rule
    // engines' lock takes second.
    lock::ScopedLock parsing(scriptParserMutex());
    compiler_ = createTracked<C_ParserActionRE>(kSource, __LINE__);
    if (compiler_ == nullptr) {
        logAllocationError(__LINE__);
        return fail();
    }
    C_ParserActionRE::ResetPassedEventCounter();
    const std::uint32_t bufferSize = errorBuffer != nullptr && errorBufferSize > 0 ? static_cast<std::uint32_t>(errorBufferSize) : 0;
    if (compiler_->Init(bufferSize != 0 ? errorBuffer : nullptr, bufferSize, geometry) == 0) return fail();

    // An empty script is a script without rules: it compiles like any other.
    static const char kEmptyScript[] = "";
    const char* text = scriptText != nullptr ? scriptText : kEmptyScript;
    const std::uint32_t length = scriptText != nullptr ? scriptLength : 0;

    logText("rule engine: parsing, syntax verification of the script\n");
    compiler_->setPassState(C_ParserActionRE::kPassCount);
    int result = compiler_->Parse(text, length);
    geometry_->setTrajectoryFlag(1);
    if (result != 0 && compiler_->passState() != C_ParserActionRE::kPassError) compiler_->SetError(nullptr, 1);
    if (compiler_->passState() == C_ParserActionRE::kPassError) {
        // Fails whether or not the messages found room in the buffer.
        const char* messages = compiler_->GetErrorMsg();
        if (messages != nullptr && messages[0] != '\0' && traceLogEnabled()) {
            traceLogPuts("\nrule_engine: print out errors and warnings of the script:\n");
            traceLogPuts(messages);
        }
        return fail();
    }
    if (compiler_->AllocateTables() == 0) return fail();

    C_ParserActionRE::ResetPassedEventCounter();
    compiler_->setPassState(C_ParserActionRE::kPassBuild);
    logText("rule engine: parsing, create RuleEngine\n");
    result = compiler_->Parse(text, length);
    geometry_->setRequiredTypes(*compiler_->GetTypes());
    if (result != 0 || compiler_->passState() != C_ParserActionRE::kPassBuild || compiler_->success() == 0) {
        return fail();
    }
    if (generateRules() == 0) return fail();
    world_ = dynamic_cast<C_VCDWorldState*>(geometry_);
    frameStates_ = 0;
    allMayRest_ = compiler_->stateCount() <= answerTables;
    for (std::uint32_t i = 0; i < compiler_->stateCount() && i < answerTables; ++i) {
        const C_State* state = compiler_->GetState(static_cast<int>(i));
        answers_[i].frame.clear();
        answers_[i].resting = false;
        answers_[i].mayRest = false;
        if (state != nullptr && state->isA(C_StateObject_className) && conditionHoldsForTheFrame(state->condition)) {
            frameStates_ |= 1u << i;
            (void)answers_[i].frame.build(state->condition, world_);  // else the tree is asked
            answers_[i].mayRest = true;
            for (std::uint32_t k = 0; k < compiler_->stateCount(); ++k) {
                const C_State* other = compiler_->GetState(static_cast<int>(k));
                if (k != i && other != nullptr && other->isA(C_StateObject_className) &&
                    other->stateNumber() == state->stateNumber()) {
                    answers_[i].mayRest = false;
                }
            }
        }
        allMayRest_ = allMayRest_ && (state == nullptr || answers_[i].mayRest);
    }

    logText("rule engine: parsing, was successful and start RuleEngine\n");
    compiler_->SetExternalStateMasks(externalObjectStates_, externalSimpleStates_);
    for (std::uint32_t i = 0; i < ruleCount_; ++i) ruleTable_[i]->print();
    compiler_->Release();
    (void)geometry_->setScript(text, length);  // a script too long to keep is traced
    ready_ = true;
    return 1;
}

int C_RuleEngine::generateRules() {
    const std::uint32_t trees = compiler_->ruleCount();
    if (trees > 0) {
        logText("rule engine: generate rules\n");
        std::uint32_t bytes = 0;
        std::uint32_t reserved = 0;
        for (std::uint32_t i = 0; i < trees; ++i) {
            const C_Node* tree = compiler_->GetRule(static_cast<int>(i));
            if (tree == nullptr) continue;
            bytes += tree->memorySize();
            reserved += tree->ruleCount();
        }
        ruleArena_ = createTracked<C_MMgrRules>(kSource, __LINE__, bytes);
        if (ruleArena_ == nullptr) {
            logAllocationError(__LINE__);
            releaseRules();
            return 0;
        }
        const std::uint32_t tableEntries = reserved > 0 ? reserved : 1;
        ruleTable_ = static_cast<C_Rule**>(trackedAlloc(kSource, __LINE__, tableEntries * sizeof(C_Rule*), 0));
        if (ruleTable_ == nullptr) {
            logAllocationError(__LINE__);
            releaseRules();
            return 0;
        }
        if (queue_.capacity() == 0 && !queue_.allocate(reserved * queueBytesPerRule)) {
            logAllocationError(__LINE__);
            releaseRules();
            return 0;
        }
        if (ruleArena_->allocate(&internalEventCallback_, &outputCallback_) == 0) {
            releaseRules();
            return 0;
        }
        if (traceLogEnabled()) {
            traceLogPrintf("rule engine: memory allocation size of rules %d byte\n", static_cast<int>(bytes));
        }
        std::memset(static_cast<void*>(ruleTable_), 0, tableEntries * sizeof(C_Rule*));
        // Each tree stops at the table's capacity, so the table never holds
        // more than was reserved.
        std::uint32_t generated = 0;
        for (std::uint32_t i = 0; i < trees; ++i) {
            C_Node* tree = compiler_->GetRule(static_cast<int>(i));
            if (tree != nullptr) tree->generate(ruleTable_, generated, reserved, ruleArena_);
        }
        if (generated < reserved && traceLogEnabled()) {
            traceLogPrintf("rule engine: only %d of %d rules generated!\n", static_cast<int>(generated),
                           static_cast<int>(reserved));
        }
        ruleCount_ = generated;
        for (std::uint32_t i = ruleCount_; i-- > 0;) {
            if (ruleTable_[i] != nullptr) continue;
            logText("rule engine: found emtpy rule!\n");
            --ruleCount_;
            ruleTable_[i] = ruleTable_[ruleCount_];
            ruleTable_[ruleCount_] = nullptr;
        }
        logText("rule engine: generate rules was successful\n");
    }

    logText("rule engine: create hash table\n");
    std::memset(bucketEnds_, 0, sizeof bucketEnds_);
    hashCapacity_ = 2 * ruleCount_;
    const std::size_t hashBytes = hashCapacity_ > 0 ? hashCapacity_ * sizeof(HashEntry) : 1;
    hashTable_ = static_cast<HashEntry*>(trackedAlloc(kSource, __LINE__, hashBytes, alignof(HashEntry)));
    if (hashTable_ == nullptr) {
        logAllocationError(__LINE__);
        releaseRules();
        return 0;
    }
    std::uint32_t length = 0;
    for (std::uint32_t k = 0; k < bucketCount; ++k) {
        for (std::uint32_t r = 0; r < ruleCount_; ++r) {
            C_Rule* rule = ruleTable_[r];
            bool listens = false;
            for (std::uint32_t input = 0; input < 2 && !listens; ++input) {
                const std::uint32_t id = rule->inputId(input);
                if (id == 0) break;
                listens = bucket(id) == k;
            }
            if (!listens) continue;
            if (length >= hashCapacity_) {
                logText("rule engine: HashTableSize not large enough!\n");
                releaseRules();
                return 0;
            }
            hashTable_[length++] = HashEntry{rule, {rule->inputId(0), rule->inputId(0) != 0 ? rule->inputId(1) : 0}};
        }
        // An empty bucket ends where the one before it ends.
        bucketEnds_[k] = length;
    }
    return 1;
}

void C_RuleEngine::processEvent(C_Event* event) {
    if (event != nullptr) dispatch(event);
}

void C_RuleEngine::dispatch(C_Event* event) {
    const std::uint32_t k = bucket(event->type);
    const std::uint32_t begin = bucketBegin(k);
    const std::uint32_t type = event->type;
    for (std::uint32_t i = bucketEnds_[k]; i > begin; --i) {
        // Every rule ignores an event of an id it does not listen to; the
        // queue is drained after each rule all the same.
        const HashEntry& entry = hashTable_[i - 1];
        if (type == entry.input[0] || type == entry.input[1]) entry.rule->process(event);
        if (queue_.firstNode() != nullptr) drainQueue();
    }
}

// Each queued event is taken out before it is dispatched, so a nested drain
// sees only what the dispatch itself produced and every drain ends.
void C_RuleEngine::drainQueue() {
    C_EventSlot slot;
    while (C_Event* event = queue_.takeFirst(slot.bytes, C_EventSlot::size)) {
        dispatch(event);
        event->~C_Event();
    }
}

void C_RuleEngine::ProcessInternalEvent(C_Event* event) {
    if (event == nullptr) return;
    // An event larger than the slot a drain copies it into could never be
    // taken out again: it counts as not fitting.
    const std::uint32_t size = event->objectSize();
    if (size > C_EventSlot::size || queue_.pushSized(*event, size) == nullptr) {
        logText("ERROR in ProcessInternalEvent : queue is full!\n");
    }
}

void C_RuleEngine::updateStates() { updateStates(false); }

static_assert(C_VCDObjectState::debouncedStates == 32);

void C_RuleEngine::updateStates(bool sameFrame) {
    if (compiler_ == nullptr || geometry_ == nullptr) return;
    if (sameFrame && allMayRest_ && world_ != nullptr && world_->debouncedFrameCountsAre(lastCounts_)) {
        bool rest = true;
        for (std::uint32_t i = 0; i < compiler_->stateCount() && rest; ++i) {
            const C_State* state = compiler_->stateAt(i);
            rest = state == nullptr || answers_[i].rests(*state, *world_);
        }
        if (rest) return;
    }
    if (world_ != nullptr) world_->clearDebouncedFrameCounts();
    else geometry_->clearDebouncedFrameCounts();
    for (std::uint32_t i = 0; i < compiler_->stateCount(); ++i) {
        C_State* state = compiler_->stateAt(i);
        if (state == nullptr) continue;
        if (i < answerTables && (frameStates_ >> i & 1) != 0) {
            auto* objectState = static_cast<C_StateObject*>(state);
            if (world_ != nullptr) objectState->evaluate(*world_, answers_[i], sameFrame);
            else objectState->evaluate(*geometry_, answers_[i], sameFrame);
        } else {
            state->evaluate(geometry_);
        }
    }
    if (world_ != nullptr) world_->copyDebouncedFrameCounts(lastCounts_);
}

void C_RuleEngine::updateCounters() {
    if (compiler_ == nullptr || geometry_ == nullptr) return;
    for (std::uint32_t i = 0; i < compiler_->counterCount(); ++i) {
        C_CounterState* counter = compiler_->GetCounter(static_cast<int>(i));
        if (counter != nullptr) counter->ProcessCounter(geometry_);
    }
}

void C_RuleEngine::resetRules() {
    for (std::uint32_t i = 0; i < ruleCount_; ++i) ruleTable_[i]->reset();
}

void lockRuleEngines() { ruleEngineLock().lock(); }

void unlockRuleEngines() { ruleEngineLock().unlock(); }
