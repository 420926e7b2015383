#pragma once
// The task-script compiler: the parser's semantic actions that turn a script
// into rule-engine objects and world-state geometry components. A script is
// compiled in two passes over the same text. The counting pass checks ids,
// reports semantic errors through SetError, raises the presence flags and
// counts the rules, states, counters and arena bytes the script needs; the
// build pass, after AllocateTables, creates them: operator trees (tracked
// memory, one node at a time), condition and state nodes (the state arena,
// sized exactly by the counting pass), and one-tag configurations (version
// 123) per geometry, detector and counter, handed to the host's configure.
//
// In the counting pass node-valued actions return null, except value
// expressions, which return their value type (a small integer in the
// pointer) so that operand types can be compared.

#include <cstddef>
#include <cstdint>

#include "common/share/evtmgr/kiv_types.h"
#include "common/share/evtmgr/parser_error_msg.h"
#include "common/share/evtmgr/parser_string_mgr.h"
#include "common/share/evtmgr/symbol_table.h"
#include "common/share/rule_engine/compiler/event_tuple_info.h"
#include "common/share/rule_engine/rules/operator_tree.h"
#include "common/share/rule_engine/compiler/parser_action_ifc.h"
#include "common/share/rule_engine/rules/rule_arena.h"
#include "common/share/rule_engine/rules/rule_states.h"
#include "common/share/rule_engine/compiler/semantic_check_re.h"

class C_VCDGeometryComponentIfc;

// Symbol kinds of script definitions.
enum : std::int32_t {
    kSymLine = 7,
    kSymArea = 8,
    kSymLoitering = 9,
    kSymTrajectory = 10,
    kSymObjectState = 11,
    kSymFlow = 12,
    kSymCrowd = 13,
    kSymMotion = 14,
    kSymBestFace = 15,
    kSymSimpleState = 16,
    kSymEvent = 17,
    kSymColour = 18,
    kSymPassedEvent = 21,
    kSymGroup = 22,
};

// The settings of the geometry, detector or counter statement being read.
struct C_DetectorSettingCollector {
    static constexpr std::uint32_t maxPoints = 32;
    static constexpr std::uint32_t binCount = 192;

    std::uint16_t id;
    std::int32_t x[maxPoints];
    std::int32_t y[maxPoints];
    std::int32_t distance[maxPoints];
    std::uint32_t pointCount;  // points met, also beyond maxPoints
    std::int32_t debounce;     // 90 kHz ticks
    std::int32_t aggregation;
    std::int32_t smoothing;
    bool debounceGiven;
    bool aggregationGiven;
    bool smoothingGiven;
    std::int32_t relation;
    std::int32_t pointSet;
    std::uint8_t direction;
    std::uint8_t maxGap;
    std::uint8_t minPercentage;
    float flowCentre[2];
    float flowHalfWidth[2];
    float counterFlow;
    float velocityMin, velocityMax;
    float activityMin, activityMax;
    float sizeMin, sizeMax;
    float minConfidence, minScore;  // 1/32768
    std::uint16_t fieldReference;
    std::uint16_t crowdField;
    float pan, tilt, zoom;  // pan as 360 - p
    std::uint16_t radius;
    std::int32_t time;
    std::int32_t size;
    std::int32_t groupMode;
    std::uint8_t bins[binCount];
    std::uint16_t similarity;
    std::uint16_t outlier;

    // Counters.
    std::uint32_t counterKey;
    std::uint32_t limitLow;
    std::uint32_t limitHigh;
    std::uint32_t external;
    std::uint32_t counterMode;
    char text[64];

    void clear();
};

class C_ParserActionRE : public C_ParserActionREIfc, public C_KivTypes {
public:
    enum : std::int32_t {
        kPassError = 1,
        kPassCount = 2,
        kPassBuild = 3,
        kPassCheck = 4,
    };
    static constexpr std::uint32_t maxCounters = 32;
    static constexpr std::uint32_t textSize = 193;
    static constexpr std::uint32_t configurationVersion = 123;

    // A compiler with an error buffer of errorBufferSize bytes, Init done;
    // null (after its messages) when anything cannot be had.
    static C_ParserActionRE* CreateInstance(std::uint32_t errorBufferSize, C_VCDGeometryComponentIfc* host);
    static void DestroyInstance(C_ParserActionRE* compiler);

    C_ParserActionRE();
    C_ParserActionRE(const C_ParserActionRE&) = delete;
    C_ParserActionRE& operator=(const C_ParserActionRE&) = delete;
    ~C_ParserActionRE() override;

    // Creates the services over the caller's error buffer, enters the host's
    // colour histograms and frame and makes sure the parser heap exists;
    // 0 on failure.
    [[nodiscard]] int Init(char* errorBuffer, std::uint32_t size, C_VCDGeometryComponentIfc* host);
    // Sizes the rule, state and counter tables and the state arena from the
    // counting pass; the counts start again from 0. 0 on failure.
    [[nodiscard]] int AllocateTables();
    // Both passes over text: the counting pass, the tables, the build pass.
    // 1 when the text parsed without any error and every component was made.
    [[nodiscard]] int Compile(const char* text, std::size_t length);

    C_Node* GetRule(int index);
    C_State* GetState(int index);
    // GetState for an index below stateCount(), inline where the table is there.
    C_State* stateAt(std::uint32_t index) {
        return stateTable_ != nullptr && index < stateCount_ ? stateTable_[index] : GetState(static_cast<int>(index));
    }
    C_CounterState* GetCounter(int index);
    std::uint32_t ruleCount() const { return ruleCount_; }
    std::uint32_t stateCount() const { return stateCount_; }
    std::uint32_t counterCount() const { return counterCount_; }
    std::uint32_t arenaBytes() const { return arenaBytes_; }
    C_State* FindState(std::uint32_t stateEventId) const;
    // Marks the rule tree of key as feeding a counter: 1 when found.
    int MarkCounterRule(std::uint32_t key);
    // The ids of the external object and simple states, bit n-1 for id n.
    void SetExternalStateMasks(std::uint16_t& objectStates, std::uint16_t& simpleStates) const;
    // Frees the rule trees, the rule table and the services; the states,
    // counters and their arena stay for the rule engine.
    void Release();

    std::int32_t passState() const { return passState_; }
    void setPassState(std::int32_t state) { passState_ = state; }
    int success() const { return success_; }
    // Memory ran out in a pass (the compiler's own or the scanner's and
    // parser's): the error text then says "out of memory", once.
    bool outOfMemory() const { return outOfMemory_; }
    virtual void reportOutOfMemory();
    // The process-wide number of the next passed-event expression.
    static void ResetPassedEventCounter();
    // Takes the next number (from 1 on).
    static std::uint32_t NextPassedEvent();
    std::uint32_t counterIdMask() const { return counterIdMask_; }
    const C_DetectorSettingCollector& collector() const { return collector_; }

    // Coordinate frame.
    virtual void SetResolution(std::int32_t width, std::int32_t height);

    // Core.
    const char* LookupIdentifier(const char* word) override;
    // Keeps the location for the line numbers of the messages that follow.
    void SetErrorLocation(const ScriptSpan& location) override { errorLine_ = location.startLine; }
    void AbortParse(const ScriptSpan& location, const char* message) override;
    void ReportError(const ScriptSpan& location, int unused, const char* text) override;
    const char* SetTaskName(const char* quoted) override;
    const char* SetCounterText(const char* text) override;
    void BeginTask(const ScriptSpan& location, int type, int version, int id, const char* name) override;
    void SetTaskFlag() override { taskFlag_ = 1; }
    int Parse(const char* text, std::size_t length) override;
    void SetError(const char* text, int code) override;
    const char* GetErrorMsg() override;
    bool IsPositiveInteger(const ParserNumber& number) override;
    std::uint8_t GetByte(const ParserNumber& number) override;
    std::uint32_t GetUnsigned(const ParserNumber& number) override;
    std::uint32_t GetMilliseconds(const ParserNumber& number) override;
    std::uint16_t GetHundredths(const ParserNumber& number) override;
    bool IsReal(const ParserNumber& number) override;
    float GetNumber(const ParserNumber& number) override;
    C_KivTypes* GetTypes() override { return this; }
    void EndResolution(int items) override;
    int SetResolutionMin(float x, float y) override;
    int SetResolutionMax(float x, float y) override;
    void GetResolutionMin(float& x, float& y) override;
    void GetResolutionMax(float& x, float& y) override;

    // Geometries and detectors.
    void* CreateLine(int id, int point, int points, int options) override;
    void* CreateField(int id, int first, int second, int points, int options) override;
    void* CreateRoute(int id, int points, int options) override;
    void* CreateFlowDetector(int id) override;
    void* CreateMotionDetector(int id) override;
    void* CreateBestFaceDetector(int id) override;
    void* CreateCrowdDensityEstimator(int id) override;
    void* CreateFlowDetectorWithFlow(int id, const ParserNumber& counterFlow, const ParserNumber& halfWidth) override;
    void* CreateLoitering(int id, int radius, std::uint32_t milliseconds) override;
    void* CreateGroupDetector(int id, int radius, std::uint32_t milliseconds, std::uint32_t size) override;
    void* CreateColorHistogram(int id, int colours, int options) override;
    int BeginRoutePoints(int, int) override { return 2; }
    int AddRoutePoint(int points, int point) override { return points + point; }
    int AddDistance(int point, float distance) override;
    int BeginPointList(int) override { return 1; }
    int AddPointToList(int points, int point) override { return points + point; }
    int AddPoint(float x, float y) override;
    int SetDebounceTime(std::uint32_t milliseconds) override;
    int SetAggregationTime(std::uint32_t milliseconds) override;
    int SetSmoothingTime(std::uint32_t milliseconds) override;
    int SetObjectRelation(int code) override;
    int SetObjectSet(int code) override;
    int SetDirection(std::uint32_t degrees) override;
    int SetMaxGap(std::uint32_t gap) override;
    int SetMinPercentage(std::uint32_t percentage) override;
    int SetFlowDirection(const ParserNumber& a, const ParserNumber& b) override;
    int SetSecondFlowDirection(const ParserNumber& a, const ParserNumber& b) override;
    int SetVelocityRange(const ParserNumber& low, const ParserNumber& high) override;
    int SetActivityRange(const ParserNumber& low, const ParserNumber& high) override;
    int SetSizeRange(const ParserNumber& low, const ParserNumber& high) override;
    int SetMinConfidence(const ParserNumber& bound) override;
    int SetMinScore(const ParserNumber& bound) override;
    int SetFieldReference(int id) override;
    int BeginCrowdDensityField(int id) override;
    int SetColorSimilarity(int code, std::uint16_t hundredths) override;
    int AddColor(std::uint32_t h, std::uint32_t s, std::uint32_t v, std::uint32_t weight) override;
    int SetPTZ(float pan, float tilt, float zoom) override;
    int SetGroupMode(int mode) override;

    // Events, states and conditions.
    void* CreateState(int kind, int id, void* condition, int external) override;
    void* CreateEvent(int kind, int id, void* expression, int external) override;
    void* CreateBasicEvent(int code, int id) override;
    void* CreateSimpleEvent(int code) override;
    void* CreateChangingState(int change, int kind, int id) override;
    void* CreateBeforeExpr(void* first, std::uint32_t lower, std::uint32_t upper, int negated, void* second,
                           void* where, void* select) override;
    void* CreateOrExpr(void* a, void* b) override;
    void* CreateWhereExpr(void* event, void* where, void* select) override;
    const C_EventTuple* GetEventTupleInfo(int code) override;
    const C_EventTuple* GetStateTupleInfo(int kind) override;
    void SetTupleCount(int count) override;
    void SetFirstTuple(const C_EventTuple* tuple) override;
    void SetSecondTuple(const C_EventTuple* tuple) override;
    void* ResolveAttribute(int side, const char* name) override;
    void* CreateInsideFieldExpr(int id, void* attribute) override;
    void* CreateDetectedFlow(int id) override;
    void* CreateDetectedMotion(int id) override;
    void* CreateEstimatedCrowdDensity(int id) override;
    void* CreateLoiteringExpr(int id, void* attribute) override;
    void* CreateGroupExpr(int id, void* attribute) override;
    void* CreateSimilarToColor(int id, void* attribute) override;
    void* CreateHasAttributeExpr(int property, void* attribute) override;
    void* CreateHasClassExpr(int classes) override;
    void* CreateHadClassExpr(int classes) override;
    void* CreateHasSubclassRangeExpr(int classCode, void* range) override;
    void* CreateHasSubclassValueExpr(int classCode, const ParserNumber& value) override;
    void* CreateHasSubclassClassExpr(int classCode, int second) override;
    void* CreateObjectStateExpr(int id, void* attribute) override;
    void* CreateTamperState(int code) override;
    void* CreateSimpleStateExpr(int id) override;
    void* CreateConstantExpr(int value) override;
    void* CreatePassedEventExpr(void* event, void* range) override;
    void* CreateTriggerExpr(void* condition, void* range) override;
    void* CreateWithinExpr(void* value, void* range) override;
    void* CreateRange(ParserNumber low, ParserNumber high) override;
    void* CreateAttributeExpr(int property, void* attribute) override;
    void* CreateStateExpr(int code, int id) override;
    void* CreateUnequalCond(void* a, void* b) override;
    void* CreateEqualCond(void* a, void* b) override;
    void* CreateConstantNode(const ParserNumber& number) override;
    void* CreateOrCond(void* a, void* b) override;
    void* CreateAndCond(void* a, void* b) override;
    void* CreateNotCond(void* a) override;

    // Counters.
    void* SetCounterState(int id, void* event, int external) override;
    void* CreateCounter(int id, void* value, int external) override;
    void* CreateLimitOption(void* range) override;
    void* CreateCounterExpr(int code, int id) override;
    void* CreateAddNumExpr(void* a, void* b) override;
    void* CreateSubtractNumExpr(void* a, void* b) override;
    void* SetCounterMode(int mode) override;
    void* SetText(const char* text) override;

protected:
    bool building() const { return building_; }
    // The checks below report a failure through SetError, which ends the
    // compile; their results serve the actions that go on differently.
    // Id range and duplicate tests of a definition, then its entry; false
    // (after SetError) when the id is refused.
    bool defineId(int id, std::int32_t kind, int limit = 32);
    // The id is defined with kind, else SetError(id, 4).
    bool requireDefined(int id, std::int32_t kind);
    void raise(std::uint8_t C_KivTypes::Flags::*flag) { flags.*flag = 1; }
    void setErrorNumber(int value, int code);

    template <typename T, typename... Args>
    T* makeNode(Args&&... args);
    void noteOutOfMemory(int line);
    C_Node* addNode(C_Node* node, C_Node* a, C_Node* b = nullptr);
    void addRule(C_Node* root);

    // Geometry helpers.
    std::int32_t convertX(float x) const;
    std::int32_t convertY(float y) const;
    std::int32_t convertDistance(float d) const;
    bool checkTicks(std::uint32_t milliseconds, const char* option);
    // The counting pass of a geometry or detector statement: defines id as
    // kind (ids 1 to limit), then count(defined) raises the statement's presence flags and
    // checks its own limits, and the collected options go. True there (the
    // action is done); false in the build pass, which builds the component.
    template <typename Count>
    [[nodiscard]] bool countingPass(int id, std::int32_t kind, Count count, int limit = 32);
    // Encodes one tag through write(encoder) into a configuration of its
    // own and hands it to the host; false (after the message, with the
    // success flag cleared) when that fails. The collector is cleared.
    template <typename Write>
    bool configureHost(const char* kindText, int id, Write write);
    void* defaultObject(void* attribute);
    bool objectCheck(void* attribute);
    void* objectCondition(int id, std::int32_t kind, void* attribute, int which);
    void* stateCondition(int id, std::int32_t kind, int which);
    void* typedPair(void* a, void* b, int which);
    bool configureCounter(int id, std::uint32_t key, int external);
    // Counting pass: what the world state would refuse of the statement
    // being read, reported at it.
    void checkRouteTrack();
    void checkCrowdSettings();
    void enterHostColours();
    bool enterSymbol(std::int32_t id, std::int32_t kind);
    static void* typeValue(std::uint32_t type) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(type)); }
    static std::uint32_t typeOf(void* value) {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value));
    }

    std::int32_t passState_ = kPassCount;
    bool building_ = false;
    int success_ = 1;
    bool outOfMemory_ = false;
    std::uint32_t arenaBytes_ = 0;
    std::uint32_t stateCount_ = 0;
    std::uint32_t counterCount_ = 0;
    std::uint32_t ruleCount_ = 0;
    std::uint32_t ruleCapacity_ = 0;
    std::uint32_t stateCapacity_ = 0;
    C_DetectorSettingCollector collector_{};
    C_Node** ruleTable_ = nullptr;
    C_State** stateTable_ = nullptr;
    C_CounterState* counterTable_[maxCounters] = {};
    std::uint32_t counterIdMask_ = 0;
    std::uint32_t nextInternalId_ = kIntermediateEventBase;
    C_MMgrRuleStates* stateArena_ = nullptr;
    C_ParserErrorMsg* errorMsg_ = nullptr;
    C_VCDGeometryComponentIfc* host_ = nullptr;
    C_ParserStringMgr* stringMgr_ = nullptr;
    C_EventTupleInfo* tupleInfo_ = nullptr;
    C_SymTable* symTable_ = nullptr;
    C_SemanticCheckRE* semanticCheck_ = nullptr;
    bool symbolsFull_ = false;
    char taskName_[textSize] = {};
    char counterText_[textSize] = {};
    float minX_ = 0, minY_ = 0, maxX_ = 176, maxY_ = 144;
    float savedFrame_[4] = {0, 0, 176, 144};
    std::int32_t width_ = 176, height_ = 144;
    char* errorBuffer_ = nullptr;
    std::uint8_t ownsErrorBuffer_ = 0;
    std::uint8_t taskFlag_ = 0;
    static constexpr std::uint32_t rangeSlots = 16;
    C_TypedRange ranges_[rangeSlots] = {};
    std::uint32_t nextRange_ = 0;
    std::int32_t errorLine_ = 0;
    const char* text_ = nullptr;
    std::size_t textLength_ = 0;
};
