#pragma once
// The compiler variant of the editors: it runs the semantic actions over a
// script without building anything, records what the script defines in a
// script model (geometries, tasks, the Resolution range, ids in use, which
// task uses which geometry) and reports every error with its place in the
// text. Its own checks (name lengths, colours, point and task counts, ids)
// come first; the compiler's checks run as well.
//
// Located messages start "[startLine,startColumn-endLine,endColumn]: ". An
// error is reported at once (onErrorDetail, onSyntaxError, statement reset)
// or left pending until its statement ends, so that each statement reports
// at most its last pending message.

#include <cstddef>
#include <cstdint>

#include "common/evl/script_compiler.h"
#include "common/evl/script_geometry.h"
#include "common/evl/script_span.h"
#include "common/evl/task_content.h"
#include "common/share/rule_engine/compiler/parser_action_re.h"

class ScriptContent;

class SyntaxCheckerCallback {
public:
    // An error of the statement between the two offsets, with its located
    // message.
    virtual void onSyntaxError(std::int32_t start, std::int32_t end, const char* message) = 0;
    // The exact place of the next or current error and an optional short
    // text (the offending value, or empty).
    virtual void onErrorDetail(std::int32_t start, std::int32_t end, const char* detail) = 0;

protected:
    ~SyntaxCheckerCallback() = default;
};

class SyntaxChecker : public C_ParserActionRE {
public:
    static constexpr std::uint32_t messageSize = 1024;
    static constexpr std::uint32_t maxPoints = 32;
    static constexpr std::uint32_t maxParams = 32;
    // Task names and counter texts: at most 30 characters (code points);
    // a longer one is cut to 30 bytes.
    static constexpr std::uint32_t maxNameBytes = 30;
    static constexpr std::uint32_t maxNameCharacters = 30;
    static constexpr std::uint32_t nameBufferSize = 4 * maxNameCharacters + 1;
    static constexpr int maxColours = 8;

    SyntaxChecker();
    SyntaxChecker(ScriptContent* model, SyntaxCheckerCallback* callback);
    ~SyntaxChecker() override;

    // False when the compiler's services or the parser heap could not be had.
    bool valid() const { return valid_; }
    // 1 when the parse was aborted (a syntax error or an unreadable text),
    // else 0. The caller serialises compilations (the parser lock).
    int Check(const char* text, std::size_t length, bool validateRoutes);

    // The picture size of the compiler; with a model, the model's resolution
    // gets that size, Min (0, 0) and Max (width, height).
    void setScriptResolution(std::int32_t width, std::int32_t height);

    // Start and end offset of the last error range reported.
    std::int32_t reportedStart() const { return reportedRange_[0]; }
    std::int32_t reportedEnd() const { return reportedRange_[1]; }

    // Core.
    void StatementDone(void* statements) override;
    void SetStatementStart(const ScriptSpan& location) override { statementLocation_ = location; }
    void SetErrorLocation(const ScriptSpan& location) override;
    void SyntaxError(const ScriptSpan& location) override;
    void* DefinitionDone(void* statement) override;
    void* RuleDone(void* statements, void* statement) override;
    void AbortParse(const ScriptSpan& location, const char* message) override;
    // Also told to the callback, once, as "out of memory" without a place.
    void reportOutOfMemory() override;
    const char* SetTaskName(const char* quoted) override;
    const char* SetCounterText(const char* text) override;
    void BeginTask(const ScriptSpan& location, int type, int version, int id, const char* name) override;
    void EndTask(const ScriptSpan& location) override;
    void* GeometryStatementDone(void* detector) override;
    void* AddGeometry(void* geometry) override;
    void SetError(const char* text, int code) override;
    void EndResolution(int items) override;
    int SetResolutionMin(float x, float y) override;
    int SetResolutionMax(float x, float y) override;

    // Geometries.
    void* CreateLine(int id, int point, int points, int options) override;
    void* CreateField(int id, int first, int second, int points, int options) override;
    void* CreateRoute(int id, int points, int options) override;
    void* CreateFlowDetector(int id) override;
    void* CreateFlowDetectorWithFlow(int id, const ParserNumber& counterFlow, const ParserNumber& halfWidth) override;
    void* CreateCrowdDensityEstimator(int id) override;
    void* CreateLoitering(int id, int radius, std::uint32_t milliseconds) override;
    void* CreateColorHistogram(int id, int colours, int options) override;
    int AddPoint(float x, float y) override;
    int AddDistance(int point, float distance) override;
    int SetDebounceTime(std::uint32_t milliseconds) override;
    int SetDirection(std::uint32_t degrees) override;
    int SetMaxGap(std::uint32_t gap) override;
    int SetMinPercentage(std::uint32_t percentage) override;
    int SetObjectSet(int code) override;
    int SetObjectRelation(int code) override;
    int SetFieldReference(int id) override;
    int BeginCrowdDensityField(int id) override;
    int SetColorSimilarity(int code, std::uint16_t hundredths) override;
    int BeginColors(int colour) override;
    int EndColors(int colours, int colour) override;
    int AddColor(std::uint32_t h, std::uint32_t s, std::uint32_t v, std::uint32_t weight) override;
    int SetPTZ(float pan, float tilt, float zoom) override;

    // Events, states and conditions.
    void* CreateState(int kind, int id, void* condition, int external) override;
    void* CreateEvent(int kind, int id, void* expression, int external) override;
    void* CreateBasicEvent(int code, int id) override;
    void* CreateInsideFieldExpr(int id, void* attribute) override;
    void* CreateSimilarToColor(int id, void* attribute) override;
    void* CreateHasAttributeExpr(int property, void* attribute) override;
    void* CreateStateExpr(int code, int id) override;

    // Counters.
    void SetDefinitionLocation(const ScriptSpan& location) override;
    void* SetCounterState(int id, void* event, int external) override;
    void* CreateCounter(int id, void* value, int external) override;
    void* SetTopLeft(float x, float y) override;

private:
    struct Param {
        int kind;
        std::int32_t value;
    };

    void statementReset();
    void clearCompilerText();
    void placeError();
    // Message = located prefix of span + the formatted text (cut to fit).
    void locate(const ScriptSpan& span, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void unlocated(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void reportNow(std::int32_t start, std::int32_t end);
    void reportNow(const ScriptSpan& range) { reportNow(range.startOffset, range.endOffset); }
    void leavePending(const char* detail);
    void reportPendingAt(const ScriptSpan& range);
    [[nodiscard]] bool checkId(int id);
    std::int32_t param(int kind, std::int32_t otherwise) const;
    std::int32_t paramOr(int kind) const;
    void setPtz(ScriptPtz& ptz) const;
    void addRecord(ScriptGeometry& record, const ScriptSpan& range);
    void addCounterPosition(int id);
    bool routeBuilds() const;
    // Span of the n bytes before the scanner's position, with lines and
    // columns counted in the text.
    ScriptSpan tokenSpan(std::size_t bytes) const;
    std::int32_t storedX(float x) const;
    std::int32_t storedY(float y) const;

    SyntaxCheckerCallback* callback_ = nullptr;
    ScriptContent* model_ = nullptr;
    bool valid_ = false;
    ScriptSpan statementLocation_;
    ScriptSpan errorLocation_;
    std::int32_t reportedRange_[2] = {};
    std::int32_t pointX_[maxPoints] = {};
    std::int32_t pointY_[maxPoints] = {};
    std::uint16_t distance_[maxPoints] = {};
    std::int32_t pointCount_ = 0;
    Param params_[maxParams] = {};
    std::int32_t paramCount_ = 0;
    float ptzFloats_[3] = {};
    ScriptPtz ptz_{};
    bool pending_ = false;
    bool aborting_ = false;
    bool parserError_ = false;
    bool hasTopLeft_ = false;
    char message_[messageSize] = {};
    char nameBuffer_[nameBufferSize] = {};
    char textBuffer_[nameBufferSize] = {};
    TaskContent task_;
    bool inTask_ = false;
    // A task block could not be recorded whole: the check fails.
    ScriptGeometry geometry_;
    int colourCount_ = 0;
    std::uint32_t weightSum_ = 0;
    bool validateRoutes_ = false;
    // Compiler error text already handed on.
    char errorBuffer_[messageSize] = {};
};

// The rule of two value kinds that meet in an expression: exactly one of
// kind 5 gives 0, both 5 give 5, otherwise the higher-ranked of the list 19,
// 20, 1, 2, 3, 0 maps to 3, 3, 1, 2, 3, 0.
int promoteValueKinds(int a, int b);
// Whether segment a-b of the polygon (32 x values, then 32 y values) meets
// segment c-d; touching and collinear overlaps meet.
bool segmentsIntersect(const std::int32_t* points, int a, int b, int c, int d);

// The checker as the script model's compiler, and the release of the
// process-wide parser state: install puts both into the model's seams
// (true when they were not there yet), uninstall takes them out (true when
// they were there).
bool installSyntaxChecker();
bool uninstallSyntaxChecker();
bool syntaxCheckerInstalled();
