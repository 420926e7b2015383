#pragma once
// An action object for parser tests: every call is recorded with its
// arguments and what it returned. Nodes and counts come back as fresh serial
// numbers (nodes printed "n<k>", tuples "t<k>"), so a trace shows which
// value reached which call; each node also remembers its shape, the call
// that made it with the shapes of its arguments spelled out.

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/share/rule_engine/compiler/parser_action_ifc.h"

std::string describeSpan(const ScriptSpan& span);
std::string describeNumber(const ParserNumber& number);
std::string describeText(const char* text);

class RecordingActions : public C_ParserActionREIfc {
public:
    // Words that LookupIdentifier refuses (they scan as WORD).
    std::set<std::string> refused;
    std::vector<std::string> calls;

    // The recorded calls, one per line.
    std::string trace() const;
    // The shape of a node handed out by this object.
    std::string shape(const void* node) const;
    // The shape of the condition, expression or value passed in the latest
    // call of the given name, by argument index (from 0).
    std::string argumentShape(const std::string& name, std::size_t index) const;
    bool called(const std::string& name) const;

    const char* LookupIdentifier(const char* word) override;
    const char* SetTaskName(const char* quoted) override { return keep(call("SetTaskName", quoted), quoted); }
    const char* SetCounterText(const char* text) override { return keep(call("SetCounterText", text), text); }
    const C_EventTuple* GetEventTupleInfo(int code) override { return tuple(call("GetEventTupleInfo", code)); }
    const C_EventTuple* GetStateTupleInfo(int kind) override { return tuple(call("GetStateTupleInfo", kind)); }
    int Parse(const char* text, std::size_t length) override;
    const char* GetErrorMsg() override { record(call("GetErrorMsg")); return nullptr; }
    void GetResolutionMin(float&, float&) override { record(call("GetResolutionMin")); }
    void GetResolutionMax(float&, float&) override { record(call("GetResolutionMax")); }
    // Conversions as the compiler makes them, so that traces show values.
    bool IsPositiveInteger(const ParserNumber& number) override;
    std::uint8_t GetByte(const ParserNumber& number) override;
    std::uint32_t GetUnsigned(const ParserNumber& number) override;
    std::uint32_t GetMilliseconds(const ParserNumber& number) override;
    std::uint16_t GetHundredths(const ParserNumber& number) override;
    bool IsReal(const ParserNumber& number) override;
    float GetNumber(const ParserNumber& number) override;
    C_KivTypes* GetTypes() override { return &types_; }

    void EmptyScriptDone() override { record(call("EmptyScriptDone")); }
    void StatementDone(void* statements) override { record(call("StatementDone", statements)); }
    void SetStatementStart(const ScriptSpan& location) override { record(call("SetStatementStart", location)); }
    void SetErrorLocation(const ScriptSpan& location) override { record(call("SetErrorLocation", location)); }
    void SyntaxError(const ScriptSpan& location) override { record(call("SyntaxError", location)); }
    void Reserved6() override { record(call("Reserved6")); }
    void* DefinitionDone(void* statement) override { return node(call("DefinitionDone", statement)); }
    void* RuleDone(void* statements, void* statement) override { return node(call("RuleDone", statements, statement)); }
    void* CreateOrCond(void* a, void* b) override { return node(call("CreateOrCond", a, b)); }
    void* CreateAndCond(void* a, void* b) override { return node(call("CreateAndCond", a, b)); }
    void* CreateNotCond(void* a) override { return node(call("CreateNotCond", a)); }
    void AbortParse(const ScriptSpan& location, const char* message) override { record(call("AbortParse", location, message)); }
    void ReportError(const ScriptSpan& location, int unused, const char* text) override { record(call("ReportError", location, unused, text)); }
    void BeginTask(const ScriptSpan& location, int type, int version, int id, const char* name) override { record(call("BeginTask", location, type, version, id, name)); }
    void EndTask(const ScriptSpan& location) override { record(call("EndTask", location)); }
    void SetTaskFlag() override { record(call("SetTaskFlag")); }
    void* GeometryStatementDone(void* detector) override { return node(call("GeometryStatementDone", detector)); }
    void* AddGeometry(void* geometry) override { return node(call("AddGeometry", geometry)); }
    void* CreateLine(int id, int point, int points, int options) override { return node(call("CreateLine", id, point, points, options)); }
    void* CreateField(int id, int first, int second, int points, int options) override { return node(call("CreateField", id, first, second, points, options)); }
    void* CreateRoute(int id, int points, int options) override { return node(call("CreateRoute", id, points, options)); }
    void* CreateFlowDetector(int id) override { return node(call("CreateFlowDetector", id)); }
    void* CreateMotionDetector(int id) override { return node(call("CreateMotionDetector", id)); }
    void* CreateBestFaceDetector(int id) override { return node(call("CreateBestFaceDetector", id)); }
    void* CreateCrowdDensityEstimator(int id) override { return node(call("CreateCrowdDensityEstimator", id)); }
    void* CreateFlowDetectorWithFlow(int id, const ParserNumber& counterFlow, const ParserNumber& halfWidth) override { return node(call("CreateFlowDetectorWithFlow", id, counterFlow, halfWidth)); }
    void* CreateLoitering(int id, int radius, std::uint32_t milliseconds) override { return node(call("CreateLoitering", id, radius, milliseconds)); }
    void* CreateGroupDetector(int id, int radius, std::uint32_t milliseconds, std::uint32_t size) override { return node(call("CreateGroupDetector", id, radius, milliseconds, size)); }
    void* CreateColorHistogram(int id, int colours, int options) override { return node(call("CreateColorHistogram", id, colours, options)); }
    int AddLineOption(int options, int option) override { return value(call("AddLineOption", options, option)); }
    int AddFieldOption(int options, int option) override { return value(call("AddFieldOption", options, option)); }
    int AddRouteOption(int options, int option) override { return value(call("AddRouteOption", options, option)); }
    int AddTimingOption(int option) override { return value(call("AddTimingOption", option)); }
    int SetWithClause(int options) override { return value(call("SetWithClause", options)); }
    int BeginRoutePoints(int first, int second) override { return value(call("BeginRoutePoints", first, second)); }
    int AddRoutePoint(int points, int point) override { return value(call("AddRoutePoint", points, point)); }
    int AddDistance(int point, float distance) override { return value(call("AddDistance", point, distance)); }
    int BeginPointList(int point) override { return value(call("BeginPointList", point)); }
    int AddPointToList(int points, int point) override { return value(call("AddPointToList", points, point)); }
    int AddPoint(float x, float y) override { return value(call("AddPoint", x, y)); }
    int SetDebounceTime(std::uint32_t milliseconds) override { return value(call("SetDebounceTime", milliseconds)); }
    int SetAggregationTime(std::uint32_t milliseconds) override { return value(call("SetAggregationTime", milliseconds)); }
    int SetSmoothingTime(std::uint32_t milliseconds) override { return value(call("SetSmoothingTime", milliseconds)); }
    int SetObjectRelation(int code) override { return value(call("SetObjectRelation", code)); }
    int SetObjectSet(int code) override { return value(call("SetObjectSet", code)); }
    int SetDirection(std::uint32_t degrees) override { return value(call("SetDirection", degrees)); }
    int SetDistance(float distance) override { return value(call("SetDistance", distance)); }
    int SetMaxGap(std::uint32_t gap) override { return value(call("SetMaxGap", gap)); }
    int SetMinPercentage(std::uint32_t percentage) override { return value(call("SetMinPercentage", percentage)); }
    int SetFlowDirection(const ParserNumber& a, const ParserNumber& b) override { return value(call("SetFlowDirection", a, b)); }
    int SetSecondFlowDirection(const ParserNumber& a, const ParserNumber& b) override { return value(call("SetSecondFlowDirection", a, b)); }
    int SetVelocityRange(const ParserNumber& low, const ParserNumber& high) override { return value(call("SetVelocityRange", low, high)); }
    int SetActivityRange(const ParserNumber& low, const ParserNumber& high) override { return value(call("SetActivityRange", low, high)); }
    int SetSizeRange(const ParserNumber& low, const ParserNumber& high) override { return value(call("SetSizeRange", low, high)); }
    int SetMinConfidence(const ParserNumber& bound) override { return value(call("SetMinConfidence", bound)); }
    int SetMinScore(const ParserNumber& bound) override { return value(call("SetMinScore", bound)); }
    int SetFieldReference(int id) override { return value(call("SetFieldReference", id)); }
    int BeginCrowdDensityField(int id) override { return value(call("BeginCrowdDensityField", id)); }
    int AddSimilarityOption(int options, int option) override { return value(call("AddSimilarityOption", options, option)); }
    int SetColorSimilarity(int code, std::uint16_t hundredths) override { return value(call("SetColorSimilarity", code, hundredths)); }
    int BeginColors(int colour) override { return value(call("BeginColors", colour)); }
    int EndColors(int colours, int colour) override { return value(call("EndColors", colours, colour)); }
    int AddColor(std::uint32_t h, std::uint32_t s, std::uint32_t v, std::uint32_t weight) override { return value(call("AddColor", h, s, v, weight)); }
    void* EventStatementDone(void* event) override { return node(call("EventStatementDone", event)); }
    void* StateStatementDone(void* state) override { return node(call("StateStatementDone", state)); }
    void* CreateState(int kind, int id, void* condition, int external) override { return node(call("CreateState", kind, id, condition, external)); }
    void* CreateEvent(int kind, int id, void* expression, int external) override { return node(call("CreateEvent", kind, id, expression, external)); }
    void* CreateBasicEvent(int code, int id) override { return node(call("CreateBasicEvent", code, id)); }
    void* CreateSimpleEvent(int code) override { return node(call("CreateSimpleEvent", code)); }
    void* CreateChangingState(int change, int kind, int id) override { return node(call("CreateChangingState", change, kind, id)); }
    void* CreateBeforeExpr(void* first, std::uint32_t lower, std::uint32_t upper, int negated, void* second, void* where, void* select) override { return node(call("CreateBeforeExpr", first, lower, upper, negated, second, where, select)); }
    void* CreateOrExpr(void* a, void* b) override { return node(call("CreateOrExpr", a, b)); }
    void* CreateWhereExpr(void* event, void* where, void* select) override { return node(call("CreateWhereExpr", event, where, select)); }
    void SetTupleCount(int count) override { record(call("SetTupleCount", count)); }
    void SetFirstTuple(const C_EventTuple* tuple) override { record(call("SetFirstTuple", tuple)); }
    void SetSecondTuple(const C_EventTuple* tuple) override { record(call("SetSecondTuple", tuple)); }
    void* ResolveAttribute(int side, const char* name) override { return node(call("ResolveAttribute", side, name)); }
    void* CreateInsideFieldExpr(int id, void* attribute) override { return node(call("CreateInsideFieldExpr", id, attribute)); }
    void* CreateDetectedFlow(int id) override { return node(call("CreateDetectedFlow", id)); }
    void* CreateDetectedMotion(int id) override { return node(call("CreateDetectedMotion", id)); }
    void* CreateEstimatedCrowdDensity(int id) override { return node(call("CreateEstimatedCrowdDensity", id)); }
    void* CreateLoiteringExpr(int id, void* attribute) override { return node(call("CreateLoiteringExpr", id, attribute)); }
    void* CreateGroupExpr(int id, void* attribute) override { return node(call("CreateGroupExpr", id, attribute)); }
    void* CreateSimilarToColor(int id, void* attribute) override { return node(call("CreateSimilarToColor", id, attribute)); }
    void* CreateHasAttributeExpr(int property, void* attribute) override { return node(call("CreateHasAttributeExpr", property, attribute)); }
    void* CreateHasClassExpr(int classes) override { return node(call("CreateHasClassExpr", classes)); }
    void* CreateHadClassExpr(int classes) override { return node(call("CreateHadClassExpr", classes)); }
    void* CreateHasSubclassRangeExpr(int classCode, void* range) override { return node(call("CreateHasSubclassRangeExpr", classCode, range)); }
    void* CreateHasSubclassValueExpr(int classCode, const ParserNumber& value) override { return node(call("CreateHasSubclassValueExpr", classCode, value)); }
    void* CreateHasSubclassClassExpr(int classCode, int second) override { return node(call("CreateHasSubclassClassExpr", classCode, second)); }
    void* CreateObjectStateExpr(int id, void* attribute) override { return node(call("CreateObjectStateExpr", id, attribute)); }
    void* CreateTamperState(int code) override { return node(call("CreateTamperState", code)); }
    void* CreateSimpleStateExpr(int id) override { return node(call("CreateSimpleStateExpr", id)); }
    void* CreateConstantExpr(int value) override { return node(call("CreateConstantExpr", value)); }
    void* CreatePassedEventExpr(void* event, void* range) override { return node(call("CreatePassedEventExpr", event, range)); }
    void* CreateTriggerExpr(void* condition, void* range) override { return node(call("CreateTriggerExpr", condition, range)); }
    void* CreateWithinExpr(void* value, void* range) override { return node(call("CreateWithinExpr", value, range)); }
    void* CreateRange(ParserNumber low, ParserNumber high) override { return node(call("CreateRange", low, high)); }
    void* CreateAttributeExpr(int property, void* attribute) override { return node(call("CreateAttributeExpr", property, attribute)); }
    void* CreateStateExpr(int code, int id) override { return node(call("CreateStateExpr", code, id)); }
    void* CreateUnequalCond(void* a, void* b) override { return node(call("CreateUnequalCond", a, b)); }
    void* CreateEqualCond(void* a, void* b) override { return node(call("CreateEqualCond", a, b)); }
    void* CreateConstantNode(const ParserNumber& number) override { return node(call("CreateConstantNode", number)); }
    int SetPTZ(float pan, float tilt, float zoom) override { return value(call("SetPTZ", pan, tilt, zoom)); }
    void EndResolution(int items) override { record(call("EndResolution", items)); }
    int BeginResolutionItems(int item) override { return value(call("BeginResolutionItems", item)); }
    int AddResolutionItem(int items, int item) override { return value(call("AddResolutionItem", items, item)); }
    int SetResolutionMin(float x, float y) override { return value(call("SetResolutionMin", x, y)); }
    int SetResolutionMax(float x, float y) override { return value(call("SetResolutionMax", x, y)); }
    void SetDefinitionLocation(const ScriptSpan& location) override { record(call("SetDefinitionLocation", location)); }
    void* SetCounterState(int id, void* event, int external) override { return node(call("SetCounterState", id, event, external)); }
    void* CreateCounter(int id, void* value, int external) override { return node(call("CreateCounter", id, value, external)); }
    void* CreateLimitOption(void* range) override { return node(call("CreateLimitOption", range)); }
    void* CreateCounterExpr(int code, int id) override { return node(call("CreateCounterExpr", code, id)); }
    void* CreateAddNumExpr(void* a, void* b) override { return node(call("CreateAddNumExpr", a, b)); }
    void* CreateSubtractNumExpr(void* a, void* b) override { return node(call("CreateSubtractNumExpr", a, b)); }
    void* SetCounterMode(int mode) override { return node(call("SetCounterMode", mode)); }
    void* CounterStatementDone(void* counter) override { return node(call("CounterStatementDone", counter)); }
    void* AddCounterOption(void* option) override { return node(call("AddCounterOption", option)); }
    void* AppendCounterOption(void* options, void* option) override { return node(call("AppendCounterOption", options, option)); }
    void* SetTimeInterval(std::uint32_t interval) override { return node(call("SetTimeInterval", interval)); }
    int SetGroupMode(int mode) override { return value(call("SetGroupMode", mode)); }
    void* AddCounterDisplay(void* display) override { return node(call("AddCounterDisplay", display)); }
    void* SetText(const char* text) override { return node(call("SetText", text)); }
    void* SetTopLeft(float x, float y) override { return node(call("SetTopLeft", x, y)); }
    void* SetRGB(std::uint8_t r, std::uint8_t g, std::uint8_t b) override { return node(call("SetRGB", r, g, b)); }
    void SetError(const char* text, int code) override { record(call("SetError", text, code)); }

private:
    struct Call {
        std::string name;
        std::string trace;
        std::string shape;
        std::vector<std::string> argumentShapes;
    };

    std::string text(int v) const { return std::to_string(v); }
    std::string text(unsigned v) const { return std::to_string(v); }
    std::string text(std::size_t v) const { return std::to_string(v); }
    std::string text(float v) const;
    std::string text(const char* v) const { return describeText(v); }
    std::string text(const void* v) const;
    std::string text(const C_EventTuple* v) const;
    std::string text(const ScriptSpan& v) const { return describeSpan(v); }
    std::string text(const ParserNumber& v) const { return describeNumber(v); }
    std::string shapeText(void* v) const { return v == nullptr ? "null" : shape(v); }
    template <typename T>
    std::string shapeText(const T& v) const {
        return text(v);
    }

    template <typename... Args>
    Call call(const char* name, const Args&... args) {
        Call c{name, std::string(name) + "(", std::string(name) + "(", {}};
        [[maybe_unused]] bool first = true;
        (append(c, first, args), ...);
        c.trace += ")";
        c.shape += ")";
        return c;
    }
    template <typename T>
    void append(Call& c, bool& first, const T& arg) {
        if (!first) {
            c.trace += ", ";
            c.shape += ", ";
        }
        first = false;
        c.trace += text(arg);
        const std::string s = shapeText(arg);
        c.shape += s;
        c.argumentShapes.push_back(s);
    }

    void record(const Call& c, const std::string& result = "");
    void* node(const Call& c);
    int value(const Call& c);
    const char* keep(const Call& c, const char* text);
    const C_EventTuple* tuple(const Call& c);
    std::uintptr_t next() { return ++serial_; }

    std::uintptr_t serial_ = 999;
    std::map<std::uintptr_t, std::string> shapes_;
    std::map<std::string, std::vector<std::string>> lastArguments_;
    std::set<std::string> symbols_;
    std::deque<std::string> texts_;
    C_KivTypes types_;
};
