#pragma once
// The semantic actions of the task-script parser. The parser builds nothing
// itself: on every reduction it calls one or more of these operations, and
// what they return travels on its value stack to the operations of the
// enclosing rules. Node values are pointers of the implementation (null
// where a pass builds nothing); counts, codes and option values are ints.
// Every default does nothing and returns 0.

#include <cstddef>
#include <cstdint>

#include "common/evl/script_span.h"
#include "common/share/evtmgr/kiv_types.h"

// A number token: a non-negative or negative integer or a real; the parser
// adds the open bounds that "*" stands for.
struct ParserNumber {
    enum Kind : std::int32_t {
        kUnsigned = 1,
        kNegative = 2,
        kReal = 3,
        kOpenHigh = 19,
        kOpenLow = 20,
    };
    std::int32_t kind;
    union {
        std::int32_t integer;  // kUnsigned, kNegative
        float real;            // kReal
    };
};

// A tuple description of an event or state expression (the objects it binds).
struct C_EventTuple;

class C_ParserActionIfc {
public:
    virtual ~C_ParserActionIfc() = default;
    virtual void EmptyScriptDone() {}
    virtual void StatementDone(void* /*statements*/) {}
    virtual void SetStatementStart(const ScriptSpan& /*location*/) {}
    virtual void SetErrorLocation(const ScriptSpan& /*location*/) {}
    virtual void SyntaxError(const ScriptSpan& /*location*/) {}
    virtual void Reserved6() {}
    // The symbol of a lower-case word; null makes the word a WORD token.
    virtual const char* LookupIdentifier(const char* /*word*/) { return nullptr; }
    virtual void* DefinitionDone(void* /*statement*/) { return nullptr; }
    virtual void* RuleDone(void* /*statements*/, void* /*statement*/) { return nullptr; }
    virtual void* CreateOrCond(void* /*a*/, void* /*b*/) { return nullptr; }
    virtual void* CreateAndCond(void* /*a*/, void* /*b*/) { return nullptr; }
    virtual void* CreateNotCond(void* /*a*/) { return nullptr; }
    // A syntax error at the lookahead token ("syntax error", "memory exhausted").
    virtual void AbortParse(const ScriptSpan& /*location*/, const char* /*message*/) {}
    virtual void ReportError(const ScriptSpan& /*location*/, int /*unused*/, const char* /*text*/) {}
};

class C_ParserActionREIfc : public C_ParserActionIfc {
public:
    // Scanner calls: the quoted name of a task header (quotes included) and
    // the contents of a quoted string.
    virtual const char* SetTaskName(const char* /*quoted*/) { return nullptr; }
    virtual const char* SetCounterText(const char* /*text*/) { return nullptr; }
    virtual void BeginTask(const ScriptSpan& /*location*/, int /*type*/, int /*version*/, int /*id*/,
                           const char* /*name*/) {}
    virtual void EndTask(const ScriptSpan& /*location*/) {}
    virtual void SetTaskFlag() {}
    virtual void* GeometryStatementDone(void* /*detector*/) { return nullptr; }
    virtual void* AddGeometry(void* /*geometry*/) { return nullptr; }

    // Geometries and detectors.
    virtual void* CreateLine(int /*id*/, int /*point*/, int /*points*/, int /*options*/) { return nullptr; }
    virtual void* CreateField(int /*id*/, int /*first*/, int /*second*/, int /*points*/, int /*options*/) {
        return nullptr;
    }
    virtual void* CreateRoute(int /*id*/, int /*points*/, int /*options*/) { return nullptr; }
    virtual void* CreateFlowDetector(int /*id*/) { return nullptr; }
    virtual void* CreateMotionDetector(int /*id*/) { return nullptr; }
    virtual void* CreateBestFaceDetector(int /*id*/) { return nullptr; }
    virtual void* CreateCrowdDensityEstimator(int /*id*/) { return nullptr; }
    virtual void* CreateFlowDetectorWithFlow(int /*id*/, const ParserNumber& /*counterFlow*/,
                                             const ParserNumber& /*halfWidth*/) {
        return nullptr;
    }
    virtual void* CreateLoitering(int /*id*/, int /*radius*/, std::uint32_t /*milliseconds*/) { return nullptr; }
    virtual void* CreateGroupDetector(int /*id*/, int /*radius*/, std::uint32_t /*milliseconds*/,
                                      std::uint32_t /*size*/) {
        return nullptr;
    }
    virtual void* CreateColorHistogram(int /*id*/, int /*colours*/, int /*options*/) { return nullptr; }
    virtual int AddLineOption(int /*options*/, int /*option*/) { return 0; }
    virtual int AddFieldOption(int /*options*/, int /*option*/) { return 0; }
    virtual int AddRouteOption(int /*options*/, int /*option*/) { return 0; }
    virtual int AddTimingOption(int /*option*/) { return 0; }
    virtual int SetWithClause(int /*options*/) { return 0; }
    virtual int BeginRoutePoints(int /*first*/, int /*second*/) { return 0; }
    virtual int AddRoutePoint(int /*points*/, int /*point*/) { return 0; }
    virtual int AddDistance(int /*point*/, float /*distance*/) { return 0; }
    virtual int BeginPointList(int /*point*/) { return 0; }
    virtual int AddPointToList(int /*points*/, int /*point*/) { return 0; }
    virtual int AddPoint(float /*x*/, float /*y*/) { return 0; }
    virtual int SetDebounceTime(std::uint32_t /*milliseconds*/) { return 0; }
    virtual int SetAggregationTime(std::uint32_t /*milliseconds*/) { return 0; }
    virtual int SetSmoothingTime(std::uint32_t /*milliseconds*/) { return 0; }
    virtual int SetObjectRelation(int /*code*/) { return 0; }
    virtual int SetObjectSet(int /*code*/) { return 0; }
    virtual int SetDirection(std::uint32_t /*degrees*/) { return 0; }
    virtual int SetDistance(float /*distance*/) { return 0; }
    virtual int SetMaxGap(std::uint32_t /*gap*/) { return 0; }
    virtual int SetMinPercentage(std::uint32_t /*percentage*/) { return 0; }
    virtual int SetFlowDirection(const ParserNumber& /*a*/, const ParserNumber& /*b*/) { return 0; }
    virtual int SetSecondFlowDirection(const ParserNumber& /*a*/, const ParserNumber& /*b*/) { return 0; }
    virtual int SetVelocityRange(const ParserNumber& /*low*/, const ParserNumber& /*high*/) { return 0; }
    virtual int SetActivityRange(const ParserNumber& /*low*/, const ParserNumber& /*high*/) { return 0; }
    virtual int SetSizeRange(const ParserNumber& /*low*/, const ParserNumber& /*high*/) { return 0; }
    virtual int SetMinConfidence(const ParserNumber& /*bound*/) { return 0; }
    virtual int SetMinScore(const ParserNumber& /*bound*/) { return 0; }
    virtual int SetFieldReference(int /*id*/) { return 0; }
    virtual int BeginCrowdDensityField(int /*id*/) { return 0; }
    virtual int AddSimilarityOption(int /*options*/, int /*option*/) { return 0; }
    virtual int SetColorSimilarity(int /*code*/, std::uint16_t /*hundredths*/) { return 0; }
    virtual int BeginColors(int /*colour*/) { return 0; }
    virtual int EndColors(int /*colours*/, int /*colour*/) { return 0; }
    virtual int AddColor(std::uint32_t /*h*/, std::uint32_t /*s*/, std::uint32_t /*v*/, std::uint32_t /*weight*/) {
        return 0;
    }

    // Events, states and conditions.
    virtual void* EventStatementDone(void* /*event*/) { return nullptr; }
    virtual void* StateStatementDone(void* /*state*/) { return nullptr; }
    virtual void* CreateState(int /*kind*/, int /*id*/, void* /*condition*/, int /*external*/) { return nullptr; }
    virtual void* CreateEvent(int /*kind*/, int /*id*/, void* /*expression*/, int /*external*/) { return nullptr; }
    virtual void* CreateBasicEvent(int /*code*/, int /*id*/) { return nullptr; }
    virtual void* CreateSimpleEvent(int /*code*/) { return nullptr; }
    virtual void* CreateChangingState(int /*change*/, int /*kind*/, int /*id*/) { return nullptr; }
    virtual void* CreateBeforeExpr(void* /*first*/, std::uint32_t /*lower*/, std::uint32_t /*upper*/, int /*negated*/,
                                   void* /*second*/, void* /*where*/, void* /*select*/) {
        return nullptr;
    }
    virtual void* CreateOrExpr(void* /*a*/, void* /*b*/) { return nullptr; }
    virtual void* CreateWhereExpr(void* /*event*/, void* /*where*/, void* /*select*/) { return nullptr; }
    virtual const C_EventTuple* GetEventTupleInfo(int /*code*/) { return nullptr; }
    virtual const C_EventTuple* GetStateTupleInfo(int /*kind*/) { return nullptr; }
    virtual void SetTupleCount(int /*count*/) {}
    virtual void SetFirstTuple(const C_EventTuple* /*tuple*/) {}
    virtual void SetSecondTuple(const C_EventTuple* /*tuple*/) {}
    // side 0 (either tuple), 1 (first) or 2 (second).
    virtual void* ResolveAttribute(int /*side*/, const char* /*name*/) { return nullptr; }
    virtual void* CreateInsideFieldExpr(int /*id*/, void* /*attribute*/) { return nullptr; }
    virtual void* CreateDetectedFlow(int /*id*/) { return nullptr; }
    virtual void* CreateDetectedMotion(int /*id*/) { return nullptr; }
    virtual void* CreateEstimatedCrowdDensity(int /*id*/) { return nullptr; }
    virtual void* CreateLoiteringExpr(int /*id*/, void* /*attribute*/) { return nullptr; }
    virtual void* CreateGroupExpr(int /*id*/, void* /*attribute*/) { return nullptr; }
    virtual void* CreateSimilarToColor(int /*id*/, void* /*attribute*/) { return nullptr; }
    virtual void* CreateHasAttributeExpr(int /*property*/, void* /*attribute*/) { return nullptr; }
    virtual void* CreateHasClassExpr(int /*classes*/) { return nullptr; }
    virtual void* CreateHadClassExpr(int /*classes*/) { return nullptr; }
    virtual void* CreateHasSubclassRangeExpr(int /*classCode*/, void* /*range*/) { return nullptr; }
    virtual void* CreateHasSubclassValueExpr(int /*classCode*/, const ParserNumber& /*value*/) { return nullptr; }
    virtual void* CreateHasSubclassClassExpr(int /*classCode*/, int /*second*/) { return nullptr; }
    virtual void* CreateObjectStateExpr(int /*id*/, void* /*attribute*/) { return nullptr; }
    virtual void* CreateTamperState(int /*code*/) { return nullptr; }
    virtual void* CreateSimpleStateExpr(int /*id*/) { return nullptr; }
    virtual void* CreateConstantExpr(int /*value*/) { return nullptr; }
    virtual void* CreatePassedEventExpr(void* /*event*/, void* /*range*/) { return nullptr; }
    virtual void* CreateTriggerExpr(void* /*condition*/, void* /*range*/) { return nullptr; }
    virtual void* CreateWithinExpr(void* /*value*/, void* /*range*/) { return nullptr; }
    virtual void* CreateRange(ParserNumber /*low*/, ParserNumber /*high*/) { return nullptr; }
    virtual void* CreateAttributeExpr(int /*property*/, void* /*attribute*/) { return nullptr; }
    virtual void* CreateStateExpr(int /*code*/, int /*id*/) { return nullptr; }
    virtual void* CreateUnequalCond(void* /*a*/, void* /*b*/) { return nullptr; }
    virtual void* CreateEqualCond(void* /*a*/, void* /*b*/) { return nullptr; }
    virtual void* CreateConstantNode(const ParserNumber& /*number*/) { return nullptr; }
    virtual int SetPTZ(float /*pan*/, float /*tilt*/, float /*zoom*/) { return 0; }

    // The coordinate frame.
    virtual void EndResolution(int /*items*/) {}
    virtual int BeginResolutionItems(int /*item*/) { return 0; }
    virtual int AddResolutionItem(int /*items*/, int /*item*/) { return 0; }
    virtual int SetResolutionMin(float /*x*/, float /*y*/) { return 0; }
    virtual int SetResolutionMax(float /*x*/, float /*y*/) { return 0; }
    virtual void GetResolutionMin(float& /*x*/, float& /*y*/) {}
    virtual void GetResolutionMax(float& /*x*/, float& /*y*/) {}

    // Counters.
    virtual void SetDefinitionLocation(const ScriptSpan& /*location*/) {}
    virtual void* SetCounterState(int /*id*/, void* /*event*/, int /*external*/) { return nullptr; }
    virtual void* CreateCounter(int /*id*/, void* /*value*/, int /*external*/) { return nullptr; }
    virtual void* CreateLimitOption(void* /*range*/) { return nullptr; }
    virtual void* CreateCounterExpr(int /*code*/, int /*id*/) { return nullptr; }
    virtual void* CreateAddNumExpr(void* /*a*/, void* /*b*/) { return nullptr; }
    virtual void* CreateSubtractNumExpr(void* /*a*/, void* /*b*/) { return nullptr; }
    virtual void* SetCounterMode(int /*mode*/) { return nullptr; }
    virtual void* CounterStatementDone(void* /*counter*/) { return nullptr; }
    virtual void* AddCounterOption(void* /*option*/) { return nullptr; }
    virtual void* AppendCounterOption(void* /*options*/, void* /*option*/) { return nullptr; }
    virtual void* SetTimeInterval(std::uint32_t /*interval*/) { return nullptr; }
    virtual int SetGroupMode(int /*mode*/) { return 0; }
    virtual void* AddCounterDisplay(void* /*display*/) { return nullptr; }
    virtual void* SetText(const char* /*text*/) { return nullptr; }
    virtual void* SetTopLeft(float /*x*/, float /*y*/) { return nullptr; }
    virtual void* SetRGB(std::uint8_t /*r*/, std::uint8_t /*g*/, std::uint8_t /*b*/) { return nullptr; }

    // Compiling a text of length bytes (it need not be terminated).
    virtual int Parse(const char* /*text*/, std::size_t /*length*/) { return 0; }
    virtual void SetError(const char* /*text*/, int /*code*/) {}
    virtual const char* GetErrorMsg() { return nullptr; }

    // Value conversions of number tokens.
    virtual bool IsPositiveInteger(const ParserNumber& /*number*/) { return false; }
    virtual std::uint8_t GetByte(const ParserNumber& /*number*/) { return 0; }
    virtual std::uint32_t GetUnsigned(const ParserNumber& /*number*/) { return 0; }
    virtual std::uint32_t GetMilliseconds(const ParserNumber& /*number*/) { return 0; }
    virtual std::uint16_t GetHundredths(const ParserNumber& /*number*/) { return 0; }
    virtual bool IsReal(const ParserNumber& /*number*/) { return false; }
    virtual float GetNumber(const ParserNumber& /*number*/) { return 0.0f; }

    // The presence flags the compiled script raises.
    virtual C_KivTypes* GetTypes() = 0;
};
