/*
 * Drives the compile of a task script and supplies the services, symbol table and number
 * conversions that the parser's callbacks use. Compile sets passState_ and calls Parse, which
 * hands this object to parseScript; AllocateTables then turns the counts of the first parse into
 * table sizes before the second parse fills them. Errors meet in SetError and reportOutOfMemory,
 * which move passState_ to kPassError, and Compile reads that state besides the parser's result.
 * Rule trees and services go with Release, while the state table, the arena and an owned error
 * buffer last until the destructor.
 */
#include "common/share/rule_engine/compiler/parser_action_re.h"

#include <cfloat>
#include <cstdio>
#include <cstring>

#include "common/evl/script_parser_lock.h"
#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/compiler/script_grammar.h"
#include "common/share/rule_engine/compiler/script_parser.h"
#include "common/share/vcd/scene/world_state_ifc.h"

namespace {

constexpr const char* kSource = "common/share/rule_engine/parser_action_re.cpp";

// The number of the latest passed-event expression, for the whole process:
// compilations are serialised by the parse lock.
std::uint32_t g_passedEvents = 0;

// Writes to the trace log only; the caller still has to record the failure or return it.
void logAllocationError(int line) {
    if (traceLogEnabled()) traceLogPrintf("memory allocation error in file %s and line %d\n", kSource, line);
}

// The line is passed in so that the log names the call site and not this template.
template <typename T>
T* newService(int line) {
    T* object = createTracked<T>(kSource, line);
    if (object == nullptr) logAllocationError(line);
    return object;
}

// Takes the pointer by reference and nulls it, so that a Release called by a user and the one in
// the destructor do not destroy the same object twice.
template <typename T>
void deleteService(T*& object) {
    destroyTracked(kSource, __LINE__, object);
    object = nullptr;
}

// Copies at most 192 characters, leaving out double quotes.
const char* copyUnquoted(char (&buffer)[C_ParserActionRE::textSize], const char* text) {
    std::memset(buffer, 0, sizeof buffer);
    if (text == nullptr) return buffer;
    std::size_t n = 0;
    // The bound counts stored characters, not those read, so quotes take up no room. The last byte
    // is never written here and keeps the zero from the memset as terminator.
    for (const char* p = text; *p != '\0' && n < sizeof buffer - 1; ++p) {
        if (*p != '"') buffer[n++] = *p;
    }
    return buffer;
}

// Rounds half up and truncates; the caller has checked the range.
std::uint32_t roundedUnsigned(double v) { return static_cast<std::uint32_t>(v + 0.5); }

}  // namespace

void C_DetectorSettingCollector::clear() {
    // Byte-wise zeroing holds only while the struct has plain members; one with a constructor of
    // its own would be overwritten. The lines below then set the fields whose default is not zero,
    // such as limitHigh, where the largest 32-bit value stands for no upper limit.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    flowHalfWidth[0] = 180.0f;
    velocityMax = 80.0f;
    activityMax = 100.0f;
    sizeMax = 100.0f;
    similarity = 8000;
    limitHigh = 0xFFFFFFFFu;
}

C_ParserActionRE* C_ParserActionRE::CreateInstance(std::uint32_t errorBufferSize, C_VCDGeometryComponentIfc* host) {
    C_ParserActionRE* compiler = createTracked<C_ParserActionRE>(kSource, __LINE__);
    if (compiler == nullptr) {
        logAllocationError(__LINE__);
        return nullptr;
    }
    // A size of 0 leaves buffer null and so fails the creation just like a refused allocation.
    char* buffer = errorBufferSize > 0 ? static_cast<char*>(trackedAlloc(kSource, __LINE__, errorBufferSize, 1)) : nullptr;
    if (buffer == nullptr) {
        logAllocationError(__LINE__);
        if (traceLogEnabled()) traceLogPrintf("Failed to allocate error buffer %d\n", static_cast<int>(errorBufferSize));
        DestroyInstance(compiler);
        return nullptr;
    }
    // The compiler takes the buffer over before Init runs, so that DestroyInstance after a failed
    // Init frees it too. When Init is called directly, ownsErrorBuffer_ stays 0 and the buffer
    // remains the caller's.
    compiler->errorBuffer_ = buffer;
    compiler->ownsErrorBuffer_ = 1;
    if (compiler->Init(buffer, errorBufferSize, host) == 0) {
        DestroyInstance(compiler);
        return nullptr;
    }
    return compiler;
}

void C_ParserActionRE::DestroyInstance(C_ParserActionRE* compiler) { destroyTracked(kSource, __LINE__, compiler); }

// The counter reset takes the parse lock, so constructing a compiler waits for a parse that is
// running on another thread.
C_ParserActionRE::C_ParserActionRE() {
    collector_.clear();
    ResetPassedEventCounter();
}

C_ParserActionRE::~C_ParserActionRE() {
    // Must come before the error buffer is freed, because errorMsg_ was created over that buffer.
    // The state table is freed below as a bare array of pointers, without a walk over the states.
    Release();
    if (stateTable_ != nullptr) trackedFree(kSource, __LINE__, stateTable_);
    deleteService(stateArena_);
    if (ownsErrorBuffer_ != 0 && errorBuffer_ != nullptr) trackedFree(kSource, __LINE__, errorBuffer_);
}

// Not while another parse numbers its passed events.
void C_ParserActionRE::ResetPassedEventCounter() {
    lock::ScopedLock guard(scriptParserMutex());
    g_passedEvents = 0;
}

// Takes no lock itself and relies on being called from within a parse, which holds the mutex. The
// first call after a reset returns 1.
std::uint32_t C_ParserActionRE::NextPassedEvent() { return ++g_passedEvents; }

int C_ParserActionRE::Init(char* errorBuffer, std::uint32_t size, C_VCDGeometryComponentIfc* host) {
    errorBuffer_ = errorBuffer;
    // Made before the other services so that their failures can already leave a text in the
    // buffer. A failed Init undoes nothing: what was created stays in the members for the
    // destructor.
    errorMsg_ = createTracked<C_ParserErrorMsg>(kSource, __LINE__, errorBuffer, size);
    if (errorMsg_ == nullptr) {
        logAllocationError(__LINE__);
        reportOutOfMemory();
        return 0;
    }
    if ((stringMgr_ = newService<C_ParserStringMgr>(__LINE__)) == nullptr ||
        (tupleInfo_ = newService<C_EventTupleInfo>(__LINE__)) == nullptr ||
        (symTable_ = newService<C_SymTable>(__LINE__)) == nullptr ||
        (semanticCheck_ = newService<C_SemanticCheckRE>(__LINE__)) == nullptr) {
        reportOutOfMemory();
        return 0;
    }
    host_ = host;
    if (host_ != nullptr) {
        enterHostColours();
        // A host without a usable frame size is refused in SetResolution, and the 176 x 144
        // default stays.
        SetResolution(host_->frameWidth(), host_->frameHeight());
    }
    if (!C_ParserAllocEvl::s_CreatedOwnMalloc()) {
        if (traceLogEnabled()) traceLogPrintf("C_ParserAllocEvl::s_CreatedOwnMalloc() failed\n");
        reportOutOfMemory();
        return 0;
    }
    return 1;
}

void C_ParserActionRE::enterHostColours() {
    if (host_ == nullptr || symTable_ == nullptr) return;
    // An id outside 1 to 32 ends the walk, so a host that returns 0 first enters nothing. Colours
    // are entered as symbols so that requireDefined can find them like ids the script defines.
    for (std::uint32_t id = host_->firstColour(); id >= 1 && id <= 32; id = host_->nextColour(id)) {
        // The table was just cleared: the 32 colours fit.
        if (host_->isValidColour(id)) (void)symTable_->define(nullptr, static_cast<std::int32_t>(id), kSymColour);
    }
}

int C_ParserActionRE::AllocateTables() {
    // Any table or arena left from an earlier call makes this fail. Release keeps the state table
    // and the arena, so a compiler that has built states cannot take a second script.
    if (ruleTable_ != nullptr || stateTable_ != nullptr || stateArena_ != nullptr) return 0;
    // Counters have no allocated table: counterTable_ is a fixed array of 32, so the count is
    // checked instead.
    if (counterCount_ > maxCounters) {
        if (traceLogEnabled()) {
            traceLogPrintf("Error iNumCounterStates %d > MAX_COUNTER_ID\n", static_cast<int>(counterCount_));
        }
        return 0;
    }
    if (ruleCount_ > 0) {
        ruleTable_ = static_cast<C_Node**>(trackedAlloc(kSource, __LINE__, ruleCount_ * sizeof(C_Node*), 0));
        if (ruleTable_ == nullptr) {
            logAllocationError(__LINE__);
            reportOutOfMemory();
            return 0;
        }
        // Slots the build pass has not filled must read as null, which the searches over the
        // tables rely on.
        std::memset(static_cast<void*>(ruleTable_), 0, ruleCount_ * sizeof(C_Node*));
    }
    // The count becomes the capacity and starts again from 0, so that it can serve as the fill
    // level in the build pass. With 5 rules counted, the capacity is 5 and the count 0.
    ruleCapacity_ = ruleCount_;
    ruleCount_ = 0;
    if (arenaBytes_ != 0) {
        stateArena_ = createTracked<C_MMgrRuleStates>(kSource, __LINE__, arenaBytes_);
        if (stateArena_ == nullptr || stateArena_->allocate() == 0) {
            logAllocationError(__LINE__);
            reportOutOfMemory();
            return 0;
        }
    }
    if (stateCount_ > 0) {
        stateTable_ = static_cast<C_State**>(trackedAlloc(kSource, __LINE__, stateCount_ * sizeof(C_State*), 0));
        if (stateTable_ == nullptr) {
            logAllocationError(__LINE__);
            reportOutOfMemory();
            return 0;
        }
        std::memset(static_cast<void*>(stateTable_), 0, stateCount_ * sizeof(C_State*));
    }
    stateCapacity_ = stateCount_;
    stateCount_ = 0;
    counterCount_ = 0;
    return 1;
}

int C_ParserActionRE::Compile(const char* text, std::size_t length) {
    if (errorMsg_ == nullptr) return 0;
    passState_ = kPassCount;
    ResetPassedEventCounter();
    int result = Parse(text, length);
    // A parse can fail without any message, for example on a null text, where Parse returns 1. The
    // general code 1 then makes sure that a failure is reported, and the state test avoids a
    // second message.
    if (result != 0 && passState_ != kPassError) SetError(nullptr, 1);
    if (result != 0 || passState_ == kPassError) return 0;
    if (AllocateTables() == 0) return 0;
    passState_ = kPassBuild;
    // Lets the build pass number its passed events from 1 again, whatever the counting pass took.
    ResetPassedEventCounter();
    result = Parse(text, length);
    if (result != 0 && passState_ != kPassError) SetError(nullptr, 1);
    // A result of 0 is not enough: the parser may finish although an action called SetError, which
    // shows in passState_, or although success_ was cleared.
    return result == 0 && passState_ == kPassBuild && success_ != 0 ? 1 : 0;
}

C_Node* C_ParserActionRE::GetRule(int index) {
    // During the counting pass ruleCount_ can be above 0 while the table does not exist yet, so
    // both are tested.
    if (index < 0 || static_cast<std::uint32_t>(index) >= ruleCount_ || ruleTable_ == nullptr) {
        if (traceLogEnabled()) traceLogPrintf("Error out of range in file %s and line %d\n", kSource, __LINE__);
        return nullptr;
    }
    return ruleTable_[index];
}

C_State* C_ParserActionRE::GetState(int index) {
    if (index < 0 || static_cast<std::uint32_t>(index) >= stateCount_ || stateTable_ == nullptr) {
        if (traceLogEnabled()) traceLogPrintf("Error out of range in file %s and line %d\n", kSource, __LINE__);
        return nullptr;
    }
    return stateTable_[index];
}

C_CounterState* C_ParserActionRE::GetCounter(int index) {
    // The second bound protects the fixed array: in the counting pass counterCount_ may pass 32,
    // as AllocateTables checks it only afterwards.
    if (index < 0 || static_cast<std::uint32_t>(index) >= counterCount_ || index >= static_cast<int>(maxCounters)) {
        if (traceLogEnabled()) traceLogPrintf("Error out of range in file %s and line %d\n", kSource, __LINE__);
        return nullptr;
    }
    return counterTable_[index];
}

C_State* C_ParserActionRE::FindState(std::uint32_t stateEventId) const {
    for (std::uint32_t i = 0; i < stateCount_ && stateTable_ != nullptr; ++i) {
        if (stateTable_[i] != nullptr && stateTable_[i]->stateEventId == stateEventId) return stateTable_[i];
    }
    return nullptr;
}

int C_ParserActionRE::MarkCounterRule(std::uint32_t key) {
    for (std::uint32_t i = 0; i < ruleCount_ && ruleTable_ != nullptr; ++i) {
        // The cast gives null for an empty slot as well as for a root of another type, so both are
        // skipped. The search stops at the first match.
        auto* root = dynamic_cast<C_RootNode*>(ruleTable_[i]);
        if (root != nullptr && root->id == key) {
            root->secondFlag = 1;
            return 1;
        }
    }
    return 0;
}

void C_ParserActionRE::SetExternalStateMasks(std::uint16_t& objectStates, std::uint16_t& simpleStates) const {
    objectStates = 0;
    simpleStates = 0;
    for (std::uint32_t i = 0; i < stateCount_ && stateTable_ != nullptr; ++i) {
        const C_State* s = stateTable_[i];
        // An empty slot gets number 0 and drops out with the range test below, which keeps the
        // shift inside the 16-bit masks. State 5 sets bit 4, that is 0x10.
        const std::uint32_t n = s != nullptr ? s->stateNumber() : 0;
        if (n < 1 || n > 16) continue;
        if (s->isA(C_StateObjectExternal_className)) objectStates |= static_cast<std::uint16_t>(1u << (n - 1));
        if (s->isA(C_StateSimpleExternal_className)) simpleStates |= static_cast<std::uint16_t>(1u << (n - 1));
    }
}

// May be called early and runs again from the destructor. Afterwards errorMsg_ is null, so
// GetErrorMsg returns an empty text and Compile refuses: messages have to be read before.
void C_ParserActionRE::Release() {
    if (ruleTable_ != nullptr) {
        for (std::uint32_t i = 0; i < ruleCount_; ++i) deleteOperatorTree(ruleTable_[i]);
        trackedFree(kSource, __LINE__, ruleTable_);
        ruleTable_ = nullptr;
    }
    ruleCount_ = 0;
    ruleCapacity_ = 0;
    deleteService(errorMsg_);
    if (stringMgr_ != nullptr) stringMgr_->release();
    deleteService(stringMgr_);
    deleteService(tupleInfo_);
    deleteService(symTable_);
    deleteService(semanticCheck_);
}

// Sets only the upper corner of the frame; minX_ and minY_ keep their values. SetResolutionMin,
// SetResolutionMax and EndResolution in turn leave width_ and height_ as they were set here.
void C_ParserActionRE::SetResolution(std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) {
        if (traceLogEnabled()) traceLogPrintf("warning: frame %d x %d refused, the frame stays\n", width, height);
        return;
    }
    maxX_ = static_cast<float>(width);
    maxY_ = static_cast<float>(height);
    width_ = width;
    height_ = height;
}

// Takes any values; whether the frame has an extent is tested in EndResolution. It has to run
// before SetResolutionMax, which compares with the minimum.
int C_ParserActionRE::SetResolutionMin(float x, float y) {
    minX_ = x;
    minY_ = y;
    return 1;
}

// On each axis, 0 or a value equal to the minimum means "keep the old maximum". With a minimum of
// (0, 0) and a maximum of (176, 144), the call (0, 288) gives (176, 288). A maximum below the
// minimum is stored here and refused in EndResolution.
int C_ParserActionRE::SetResolutionMax(float x, float y) {
    if (x != 0.0f && x != minX_) maxX_ = x;
    if (y != 0.0f && y != minY_) maxY_ = y;
    return 1;
}

void C_ParserActionRE::EndResolution(int) {
    // A frame without extent would divide by zero in every conversion.
    if (minX_ < maxX_ && minY_ < maxY_) return;
    // Goes back to the frame at the start of this parse, not to the one just before the statement,
    // so that the rest of the parse does not convert with the refused frame.
    minX_ = savedFrame_[0];
    minY_ = savedFrame_[1];
    maxX_ = savedFrame_[2];
    maxY_ = savedFrame_[3];
    SetError("Resolution", 14);
}

void C_ParserActionRE::GetResolutionMin(float& x, float& y) {
    x = minX_;
    y = minY_;
}

void C_ParserActionRE::GetResolutionMax(float& x, float& y) {
    x = maxX_;
    y = maxY_;
}

const char* C_ParserActionRE::LookupIdentifier(const char* word) {
    if (word == nullptr || stringMgr_ == nullptr) return nullptr;
    // Names may have up to 31 characters; one of 32 is refused with code 10.
    if (std::strlen(word) >= 32) {
        SetError(word, 10);
        return nullptr;
    }
    const char* stored = stringMgr_->intern(word);
    if (stored == nullptr && stringMgr_->allocationFailed()) reportOutOfMemory();
    return stored;
}

// The lookahead token's own text names a syntax error; there is none at
// the end of the text. A parser or scanner out of memory is no syntax error.
void C_ParserActionRE::AbortParse(const ScriptSpan& location, const char* message) {
    // The statement being read is given up, so its half-collected settings must not reach a later
    // one.
    collector_.clear();
    const char* lookahead = scriptLookaheadText();
    if (lookahead == nullptr || (message != nullptr && std::strcmp(message, "memory exhausted") == 0)) {
        reportOutOfMemory();
        return;
    }
    ReportError(location, 0, lookahead);
}

void C_ParserActionRE::reportOutOfMemory() {
    success_ = 0;
    // The state is set before the early return, so each call ends the pass, while the text is
    // written only once. It uses append because SetError holds its messages back once outOfMemory_
    // is set.
    passState_ = kPassError;
    if (outOfMemory_) return;
    outOfMemory_ = true;
    if (errorMsg_ != nullptr) errorMsg_->append("out of memory\n");
}

void C_ParserActionRE::ReportError(const ScriptSpan&, int, const char* text) {
    const bool empty = text == nullptr || text[0] == '\0';
    // Code 0 goes with the offending text, code 1 with none. The location argument is not used,
    // since SetError finds the line itself.
    SetError(empty ? nullptr : text, empty ? 1 : 0);
}

// The result points into taskName_, so the next call overwrites it.
const char* C_ParserActionRE::SetTaskName(const char* quoted) { return copyUnquoted(taskName_, quoted); }

const char* C_ParserActionRE::SetCounterText(const char* text) { return copyUnquoted(counterText_, text); }

void C_ParserActionRE::BeginTask(const ScriptSpan&, int type, int version, int id, const char* name) {
    // The host hears of tasks only in the build pass, so a script refused while counting registers
    // none.
    if (!building_ || host_ == nullptr) return;
    // A task id without a record in the host (above 16) is not kept.
    (void)host_->registerTask(static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(type),
                        static_cast<std::uint32_t>(version));
    (void)host_->setTaskName(static_cast<std::uint32_t>(id), name != nullptr ? name : "");
}

int C_ParserActionRE::Parse(const char* text, std::size_t length) {
    // Every parse, whoever runs it; callers that span several parses hold
    // the lock already (it is re-entrant).
    lock::ScopedLock guard(scriptParserMutex());
    if (symTable_ == nullptr) return 1;
    // Both passes define the same ids, so the table must start empty or the build pass would meet
    // its own definitions as duplicates. Clearing also drops the host's colours, which are
    // therefore entered again.
    symTable_->clear();
    symbolsFull_ = false;
    enterHostColours();
    counterIdMask_ = 0;
    collector_.clear();
    // Taken once per parse: SetError changes passState_ in the middle of a parse, but building_
    // keeps telling the remaining actions which pass they are in.
    building_ = passState_ == kPassBuild;
    // SetError reports the larger of two lines, so a value left from an earlier parse would give
    // errors near the top of the script too high a line.
    errorLine_ = 0;
    savedFrame_[0] = minX_;
    savedFrame_[1] = minY_;
    savedFrame_[2] = maxX_;
    savedFrame_[3] = maxY_;
    if (text == nullptr) return 1;
    text_ = text;
    textLength_ = length;
    const int result = parseScript(*this, text, length);
    // Result 2 is the parser's own lack of memory, which is kept apart from the syntax errors
    // under result 1.
    if (result == 2) reportOutOfMemory();
    // The text belongs to the caller and is only borrowed for the duration of the parse.
    text_ = nullptr;
    textLength_ = 0;
    return result;
}

void C_ParserActionRE::SetError(const char* text, int code) {
    // The statement's reduction may start on the line before it (an empty
    // rule takes the end of the previous token); an id's location is later.
    std::int32_t line = scriptLocationMirror().startLine;
    if (errorLine_ > line) line = errorLine_;
    // Once memory ran out, what follows may be its echo: only that is said.
    if (errorMsg_ != nullptr && !outOfMemory_) errorMsg_->SetErrorMsg(true, line, text, code);
    // Set even when the message was held back. success_ is not touched here, so code that checks
    // for errors has to look at passState_ as well.
    passState_ = kPassError;
}

void C_ParserActionRE::setErrorNumber(int value, int code) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    SetError(text, code);
}

const char* C_ParserActionRE::GetErrorMsg() { return errorMsg_ != nullptr ? errorMsg_->text() : ""; }

// Tests the range first, then duplicates, then enters the id, so a refused id never reaches the
// table. Id 33 with limit 32 reports "33 (1-32)" under code 5; an id already taken reports code 3.
bool C_ParserActionRE::defineId(int id, std::int32_t kind, int limit) {
    if (id < 1 || id > limit) {
        char text[32];
        std::snprintf(text, sizeof text, "%d (1-%d)", id, limit);
        SetError(text, 5);
        return false;
    }
    if (symTable_ == nullptr) return false;
    if (semanticCheck_ != nullptr && semanticCheck_->isTaken(*symTable_, id, kind)) {
        setErrorNumber(id, 3);
        return false;
    }
    return enterSymbol(id, kind);
}

bool C_ParserActionRE::enterSymbol(std::int32_t id, std::int32_t kind) {
    // After the first "identifiers" error later definitions fail silently, so a full table gives
    // one message per parse. Parse resets the flag.
    if (symTable_ == nullptr || symbolsFull_) return false;
    if (!symTable_->define(nullptr, id, kind)) {
        // Once full, later definitions could no longer be told from
        // duplicates: the script is refused.
        symbolsFull_ = true;
        SetError("identifiers", 7);
        return false;
    }
    return true;
}

// The table holds only the host's colours and what this parse has defined so far, so a script has
// to define an id before it uses it.
bool C_ParserActionRE::requireDefined(int id, std::int32_t kind) {
    if (symTable_ != nullptr && symTable_->contains(id, kind)) return true;
    setErrorNumber(id, 4);
    return false;
}

// Looks at the kind alone, not at the value.
bool C_ParserActionRE::IsPositiveInteger(const ParserNumber& number) { return number.kind == ParserNumber::kUnsigned; }

bool C_ParserActionRE::IsReal(const ParserNumber& number) { return number.kind == ParserNumber::kReal; }

// Open ends become the largest finite floats, so they act as limits in ordinary comparisons.
// Integers above 16777216 may lose their last digit: 16777217 becomes 16777216.
float C_ParserActionRE::GetNumber(const ParserNumber& number) {
    switch (number.kind) {
    case ParserNumber::kUnsigned:
    case ParserNumber::kNegative: return static_cast<float>(number.integer);
    case ParserNumber::kReal: return number.real;
    case ParserNumber::kOpenLow: return -FLT_MAX;
    case ParserNumber::kOpenHigh: return FLT_MAX;
    default: return 0.0f;
    }
}

// Rounds reals half up, 2.5 to 3. Negative and too large values give 0xFFFFFFFF, the same result
// as an open upper end; an open lower end gives 0.
std::uint32_t C_ParserActionRE::GetUnsigned(const ParserNumber& number) {
    switch (number.kind) {
    case ParserNumber::kUnsigned: return static_cast<std::uint32_t>(number.integer);
    case ParserNumber::kReal:
        if (number.real >= 0.0f && static_cast<double>(number.real) <= 4294967295.0) {
            // The sum is formed in double because float lacks the digits: there, 8388609 + 0.5
            // would already come out as 8388610.
            const double v = static_cast<double>(number.real) + 0.5;
            return v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
        }
        return 0xFFFFFFFFu;
    case ParserNumber::kOpenLow: return 0;
    default: return 0xFFFFFFFFu;
    }
}

std::uint32_t C_ParserActionRE::GetMilliseconds(const ParserNumber& number) {
    switch (number.kind) {
    case ParserNumber::kUnsigned:
        // 4294967 seconds give 4294967000, which still fits 32 bits; one second more would wrap
        // around. Reals keep their fraction, so 1.5 becomes 1500.
        return number.integer >= 0 && number.integer <= 4294967 ? static_cast<std::uint32_t>(number.integer) * 1000u
                                                                : 0xFFFFFFFFu;
    case ParserNumber::kReal:
        if (number.real >= 0.0f && static_cast<double>(number.real) <= 4294967.295) {
            return roundedUnsigned(static_cast<double>(number.real) * 1000.0);
        }
        return 0xFFFFFFFFu;
    case ParserNumber::kOpenLow: return 0;
    default: return 0xFFFFFFFFu;
    }
}

// 655 gives 65500, and 656 would no longer fit 16 bits. Rounding matters for reals: 0.29 is stored
// slightly too low as a float, so its product is just under 29 and truncation alone would give 28.
std::uint16_t C_ParserActionRE::GetHundredths(const ParserNumber& number) {
    switch (number.kind) {
    case ParserNumber::kUnsigned:
        return number.integer >= 0 && number.integer <= 655 ? static_cast<std::uint16_t>(number.integer * 100) : 0xFFFF;
    case ParserNumber::kReal:
        if (number.real >= 0.0f && static_cast<double>(number.real) <= 655.35) {
            return static_cast<std::uint16_t>(roundedUnsigned(static_cast<double>(number.real) * 100.0));
        }
        return 0xFFFF;
    case ParserNumber::kOpenLow: return 0;
    default: return 0xFFFF;
    }
}

// Reals are rounded, 12.4 to 12 and 254.6 to 255. The value 255 is also the result for negative
// input and for an open upper end, so a caller cannot tell these apart.
std::uint8_t C_ParserActionRE::GetByte(const ParserNumber& number) {
    switch (number.kind) {
    // An integer above 255 is as invalid as a real one.
    case ParserNumber::kUnsigned:
        return number.integer >= 0 && number.integer <= 255 ? static_cast<std::uint8_t>(number.integer) : 255;
    case ParserNumber::kReal:
        if (number.real >= 0.0f && number.real <= 255.0f) {
            const std::uint32_t v = roundedUnsigned(static_cast<double>(number.real));
            return static_cast<std::uint8_t>(v > 255 ? 255 : v);
        }
        return 255;
    case ParserNumber::kOpenLow: return 0;
    default: return 255;
    }
}
