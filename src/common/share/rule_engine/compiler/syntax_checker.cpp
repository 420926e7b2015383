/*
 * Checks a task script while it is parsed and fills the ScriptContent model with the tasks and
 * geometries found. Points and options gather in per-statement members until a Create override
 * turns them into geometry_, which AddGeometry then stores in the model; those overrides also pass
 * the call on to C_ParserActionRE. Errors are written to message_ and either reported at once or
 * left pending until the range of the enclosing statement is known. statementReset ends each such
 * round, so whatever must outlive it is saved by its caller. At the end, a compiler object that
 * runs one checker per compilation is installed as the model's compiler, with a hook that frees
 * the parser heap.
 */
#include "common/share/rule_engine/compiler/syntax_checker.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/evl/script_content.h"
#include "common/evl/script_parser_lock.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/rules/rule_engine_lock.h"
#include "common/share/rule_engine/compiler/script_grammar.h"
#include "common/share/vcd/detectors/route_detector.h"

namespace {

constexpr const char* kSource = "common/share/rule_engine/syntax_checker.cpp";

// Option kinds of the statement being read.
enum ParamKind : int {
    // These tags go with the values in params_ and are matched by param and paramOr; they are not
    // the option codes of the grammar.
    kDirection = 1,
    kDebounce = 2,
    kMaxGap = 3,
    kMinPercentage = 4,
    kObjectSet = 6,
    kRelation = 7,
};

// AddPoint goes on counting beyond these limits, so the Create methods can tell a list that is too
// long from one that just fits.
constexpr int kLineMaxPoints = 16;
constexpr int kFieldMaxPoints = 16;
constexpr int kRouteMaxPoints = 8;
constexpr int kMaxTaskId = 16;

// The longest prefix of at most limit bytes that ends on a character
// boundary of UTF-8 text.
std::size_t cutUtf8(const char* text, std::size_t length, std::size_t limit) {
    if (length <= limit) return length;
    // text[n] is the first byte to be dropped. If it continues a character, the cut would split
    // that character, so n moves back to its first byte. With limit 30 and a two-byte character at
    // 29 and 30, the result is 29. Reading text[limit] stays inside the text because length is
    // greater here.
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

// The bytes of a name that are kept: all of it when it has at most 30
// characters (a byte 0x80..0xBF starts none) and fits the buffer, else its
// first 30 bytes, cut at a character's start.
std::size_t keptNameBytes(const char* text, std::size_t length) {
    // The strict comparison with nameBufferSize leaves a byte for the terminator, which the
    // callers provide by zeroing the buffer before they copy.
    if (utf8Characters(text, length) <= SyntaxChecker::maxNameCharacters && length < SyntaxChecker::nameBufferSize) return length;
    return cutUtf8(text, length, SyntaxChecker::maxNameBytes);
}

// Turns a value into rounded hundredths: 90.0 becomes 9000.5 and then 9000. The two tests keep v
// within what a cast to uint32 is defined for; the first is written as a negation so that NaN
// fails it and gives 0.
std::uint16_t code16(float value) {
    const float v = value * 100.0f + 0.5f;
    if (!(v > 0.0f)) return 0;
    if (v >= 4294967296.0f) return 0xFFFF;
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v));
}

// Adds a half and cuts off the fraction, so 7.6 becomes 8.1 and then 8. Values outside the int32
// range are pinned to its ends before the cast, which would be undefined for them; NaN ends up as
// INT32_MIN.
std::int32_t truncated(float v) {
    const float r = v + 0.5f;
    if (!(r > -2147483648.0f)) return INT32_MIN;
    if (!(r < 2147483648.0f)) return INT32_MAX;
    return static_cast<std::int32_t>(r);
}

}  // namespace

// ---- Construction -----------------------------------------------------------

SyntaxChecker::SyntaxChecker() : SyntaxChecker(nullptr, nullptr) {}

SyntaxChecker::SyntaxChecker(ScriptContent* model, SyntaxCheckerCallback* callback)
    : callback_(callback), model_(model) {
    geometry_.clear();
    // A constructor has no result to return, so a failed Init is kept in valid_, and Check later
    // reports it as lack of memory without parsing.
    valid_ = Init(errorBuffer_, sizeof errorBuffer_, nullptr) != 0;
    setPassState(kPassCheck);
    statementReset();
}

SyntaxChecker::~SyntaxChecker() = default;

// Must run before Check, because points are converted with the model's resolution at the moment
// they are read. The frame starts as the full picture, from 0,0 to width,height, until the script
// sets its own.
void SyntaxChecker::setScriptResolution(std::int32_t width, std::int32_t height) {
    SetResolution(width, height);
    if (model_ == nullptr) return;
    model_->resolution.setSize(width, height);
    model_->resolution.setMin(0, 0);
    model_->resolution.setMax(width, height);
}

// Returns 0 when the parse succeeded, the pass state is still kPassCheck and memory lasted, else
// 1. Semantic errors go to the callback but leave the pass state as it was, so an invalid id alone
// does not make the result 1 here, while a syntax error does through AbortParse.
int SyntaxChecker::Check(const char* text, std::size_t length, bool validateRoutes) {
    statementReset();
    // Set after the reset, because statementReset clears this flag too.
    validateRoutes_ = validateRoutes;
    if (!valid_) {
        reportOutOfMemory();
        return 1;
    }
    const int result = Parse(text, length);
    return result != 0 || passState() != kPassCheck || outOfMemory() ? 1 : 0;
}

// Forgets what was collected for one statement, an unsent message included. geometry_, ptz_, task_
// and the colour count are not touched here: the record is cleared by the methods that build or
// store it, and ptz_ keeps the values of the last SetPTZ.
void SyntaxChecker::statementReset() {
    validateRoutes_ = false;
    pointCount_ = 0;
    paramCount_ = 0;
    weightSum_ = 0;
    pending_ = false;
    message_[0] = '\0';
    errorLocation_ = ScriptSpan{};
    hasTopLeft_ = false;
}

// ---- Reporting ----------------------------------------------------------------

void SyntaxChecker::locate(const ScriptSpan& span, const char* format, ...) {
    int n = std::snprintf(message_, sizeof message_, "[%d,%d-%d,%d]: ", span.startLine, span.startColumn,
                          span.endLine, span.endColumn);
    if (n < 0) n = 0;
    // snprintf returns the length it would have needed, which can exceed the buffer. The limit
    // keeps the second write inside message_ with at least one byte left. For the place 3,5 to
    // 3,12 the prefix is "[3,5-3,12]: ", so used is 12 and the text follows from there.
    const std::size_t used = std::min<std::size_t>(static_cast<std::size_t>(n), sizeof message_ - 1);
    va_list args;
    va_start(args, format);
    std::vsnprintf(message_ + used, sizeof message_ - used, format, args);
    va_end(args);
}

// For messages without a place in front; it overwrites message_ from its start, while the callback
// still gets offsets separately.
void SyntaxChecker::unlocated(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(message_, sizeof message_, format, args);
    va_end(args);
}

// An error before the statement has named a place of its own lies in the
// construct being read: the latest reduction, or the token just scanned.
void SyntaxChecker::placeError() {
    if (errorLocation_ == ScriptSpan{}) errorLocation_ = scriptLocationMirror();
}

// The compiler appends its texts to one buffer; each is taken into one
// message, and the buffer is emptied so that it never fills up.
void SyntaxChecker::clearCompilerText() {
    if (errorMsg_ != nullptr) errorMsg_->clear();
}

// For errors whose range is already known. The detail goes out before the message, and the closing
// reset drops pending_, so the end of the statement does not report the same error again.
void SyntaxChecker::reportNow(std::int32_t start, std::int32_t end) {
    if (callback_ != nullptr) {
        callback_->onErrorDetail(errorLocation_.startOffset, errorLocation_.endOffset, "");
        callback_->onSyntaxError(start, end, message_);
    }
    reportedRange_[0] = start;
    reportedRange_[1] = end;
    statementReset();
}

// Sends the detail now but holds message_ back, since the enclosing statement has not been read to
// its end. reportPendingAt delivers it later with the statement's range. A further error in the
// same statement overwrites message_, so the last message is the one delivered.
void SyntaxChecker::leavePending(const char* detail) {
    if (callback_ != nullptr) {
        callback_->onErrorDetail(errorLocation_.startOffset, errorLocation_.endOffset, detail != nullptr ? detail : "");
    }
    reportedRange_[0] = errorLocation_.startOffset;
    reportedRange_[1] = errorLocation_.endOffset;
    pending_ = true;
}

// Resets only when something was pending. Callers that need a fresh state in either case call
// statementReset themselves afterwards.
void SyntaxChecker::reportPendingAt(const ScriptSpan& range) {
    if (!pending_) return;
    if (callback_ != nullptr) callback_->onSyntaxError(range.startOffset, range.endOffset, message_);
    statementReset();
}

void SyntaxChecker::SetErrorLocation(const ScriptSpan& location) {
    C_ParserActionRE::SetErrorLocation(location);
    errorLocation_ = location;
}

void SyntaxChecker::SetError(const char* text, int code) {
    // The pass state is read before the base call, which may change it, so that kPassCheck can be
    // put back below while a state that was already different stays.
    const std::int32_t pass = passState();
    C_ParserActionRE::SetError(text, code);
    // Semantic errors do not end the check; only an abort does.
    if (pass == kPassCheck && !outOfMemory()) setPassState(kPassCheck);
    // During AbortParse and EndResolution the compiler's text is not turned into a message here.
    // After an abort it stays in the buffer, where SyntaxError picks it up.
    if (aborting_ || outOfMemory()) return;
    placeError();
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    locate(errorLocation_, "%s", GetErrorMsg());
    clearCompilerText();
    leavePending(text);
}

// The order matters. A SetError inside the base call would put kPassCheck back, so kPassError is
// set after it. The reset clears errorLocation_, so the location is set last. parserError_ then
// tells SyntaxError that there is one error to report.
void SyntaxChecker::AbortParse(const ScriptSpan& location, const char* message) {
    aborting_ = true;
    C_ParserActionRE::AbortParse(location, message);
    aborting_ = false;
    parserError_ = true;
    setPassState(kPassError);
    statementReset();
    SetErrorLocation(location);
}

void SyntaxChecker::reportOutOfMemory() {
    // Read before the base call, so that the callback hears of the lack of memory once, however
    // many allocations fail after it.
    const bool first = !outOfMemory();
    C_ParserActionRE::reportOutOfMemory();
    if (first && callback_ != nullptr) callback_->onSyntaxError(0, 0, "out of memory\n");
}

void SyntaxChecker::SyntaxError(const ScriptSpan& location) {
    C_ParserActionRE::SyntaxError(location);
    // After the scanner or parser ran out of memory the recovery reports
    // nothing more.
    if (outOfMemory()) {
        statementReset();
        return;
    }
    // The parser's recovery reduces its error rules once per skipped
    // token; each parser error is reported once.
    if (!parserError_) {
        statementReset();
        return;
    }
    parserError_ = false;
    if (location.startLine == location.endLine) {
        locate(location, "syntax error in line %d\n", location.startLine);
    } else {
        locate(location, "syntax error in lines %d to %d\n", location.startLine, location.endLine);
    }
    // Whatever the compiler wrote since its buffer was last emptied is appended behind the line
    // numbers, cut to the room left in message_.
    const std::size_t used = std::strlen(message_);
    std::snprintf(message_ + used, sizeof message_ - used, "%s", GetErrorMsg());
    clearCompilerText();
    // When the skipped range starts with the offending token, the detail moves to what follows the
    // token. With the token at 10 to 14 and the skipped range at 10 to 30, errorLocation_ becomes
    // 14 to 30.
    if (location.startOffset == errorLocation_.startOffset && location.endOffset > errorLocation_.endOffset) {
        errorLocation_.startOffset = errorLocation_.endOffset;
        errorLocation_.startLine = errorLocation_.endLine;
        errorLocation_.startColumn = errorLocation_.endColumn;
        errorLocation_.endOffset = location.endOffset;
        errorLocation_.endLine = location.endLine;
        errorLocation_.endColumn = location.endColumn;
    }
    // The detail is the skipped range if that lies within errorLocation_, otherwise errorLocation_
    // itself. A range of 5 to 40 around a token at 20 to 24 gives 20 to 24 as detail, while the
    // message still goes out with 5 to 40.
    const bool inside =
        location.startOffset >= errorLocation_.startOffset && location.endOffset <= errorLocation_.endOffset;
    // This may refer to errorLocation_, so it has to be used before the statementReset at the end
    // clears that member.
    const ScriptSpan& detail = inside ? location : errorLocation_;
    reportedRange_[0] = detail.startOffset;
    reportedRange_[1] = detail.endOffset;
    pending_ = true;
    if (callback_ != nullptr) {
        callback_->onErrorDetail(detail.startOffset, detail.endOffset, "");
        callback_->onSyntaxError(location.startOffset, location.endOffset, message_);
    }
    statementReset();
}

void SyntaxChecker::StatementDone(void* statements) {
    (void)statements;
    // Just the offsets are filled in, since reportPendingAt passes nothing else on.
    ScriptSpan range;
    range.startOffset = geometry_.span.startOffset;
    range.endOffset = geometry_.span.endOffset;
    reportPendingAt(range);
    statementReset();
}

void* SyntaxChecker::DefinitionDone(void*) {
    reportPendingAt(statementLocation_);
    // Needed although reportPendingAt resets as well: without a pending error it returns early,
    // and the points and options of this definition would run into the next one.
    statementReset();
    return nullptr;
}

void* SyntaxChecker::RuleDone(void*, void*) {
    reportPendingAt(statementLocation_);
    statementReset();
    return nullptr;
}

// ---- Names ----------------------------------------------------------------------

ScriptSpan SyntaxChecker::tokenSpan(std::size_t bytes) const {
    ScriptSpan span;
    const ScriptSpan& here = scriptLocationMirror();
    span.endOffset = here.endOffset;
    span.startOffset = here.endOffset - static_cast<std::int32_t>(bytes);
    if (span.startOffset < 0) span.startOffset = 0;
    std::int32_t line = 1;
    std::int32_t lineStart = 0;
    for (std::int32_t i = 0; i < span.endOffset && text_ != nullptr && static_cast<std::size_t>(i) < textLength_; ++i) {
        if (i == span.startOffset) {
            span.startLine = line;
            span.startColumn = i - lineStart + 1;
        }
        if (text_[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    // Still zero when the loop did not pass startOffset: for an empty token, without a text, or
    // when the start lies beyond the text. The position reached by the loop is used then.
    if (span.startLine == 0) {
        span.startLine = line;
        span.startColumn = span.startOffset - lineStart + 1;
    }
    span.endLine = line;
    span.endColumn = span.endOffset - lineStart + 1;
    return span;
}

// The result points into nameBuffer_, so it holds until the next call overwrites it. A null
// argument gives an empty name. A name that is too long is reported but still returned in its
// shortened form, so the parse can go on.
const char* SyntaxChecker::SetTaskName(const char* quoted) {
    std::memset(nameBuffer_, 0, sizeof nameBuffer_);
    if (quoted == nullptr) return nameBuffer_;
    const std::size_t length = std::strlen(quoted);
    const char* content = quoted;
    std::size_t bytes = length;
    if (bytes >= 1 && content[0] == '"') {
        ++content;
        --bytes;
    }
    // The length is tested again because the opening quote may have been the whole text; a lone
    // quote gives an empty name.
    if (bytes >= 1 && content[bytes - 1] == '"') --bytes;
    const std::size_t kept = keptNameBytes(content, bytes);
    std::memcpy(nameBuffer_, content, kept);
    if (kept == bytes) return nameBuffer_;
    // The name without its quotes.
    ScriptSpan span = tokenSpan(length);
    // tokenSpan covered the quotes as well. A token of 42 bytes ending at offset 50 spans 8 to 50,
    // and the name inside it 9 to 49.
    span.startOffset += 1;
    span.startColumn += 1;
    span.endOffset -= 1;
    span.endColumn -= 1;
    // The name is read in the middle of a construct whose error place may already be set.
    // statementReset would lose it, so it is kept here and put back after the report.
    const ScriptSpan saved = errorLocation_;
    errorLocation_ = span;
    locate(span, "Task name is too long (max. %d characters).\n", static_cast<int>(maxNameBytes));
    if (callback_ != nullptr) callback_->onErrorDetail(span.startOffset, span.endOffset, quoted);
    if (callback_ != nullptr) callback_->onSyntaxError(span.startOffset, span.endOffset, message_);
    reportedRange_[0] = span.startOffset;
    reportedRange_[1] = span.endOffset;
    statementReset();
    errorLocation_ = saved;
    return nameBuffer_;
}

const char* SyntaxChecker::SetCounterText(const char* text) {
    // Both copies rely on this zeroing for their terminators: textBuffer_ takes the kept name, and
    // the record's field may hold a shorter piece of it.
    std::memset(textBuffer_, 0, sizeof textBuffer_);
    std::memset(geometry_.counter.text, 0, sizeof geometry_.counter.text);
    if (text == nullptr) return textBuffer_;
    const std::size_t length = std::strlen(text);
    const std::size_t kept = keptNameBytes(text, length);
    std::memcpy(textBuffer_, text, kept);
    // The record keeps what fits its text, with a terminator.
    std::memcpy(geometry_.counter.text, text, cutUtf8(text, kept, sizeof geometry_.counter.text - 1));
    if (kept != length) {
        const ScriptSpan span = tokenSpan(length);
        const ScriptSpan saved = errorLocation_;
        errorLocation_ = span;
        locate(span, "Counter Text() is too long (max. %d characters).\n", static_cast<int>(maxNameBytes));
        if (callback_ != nullptr) callback_->onErrorDetail(span.startOffset, span.endOffset, text);
        if (callback_ != nullptr) callback_->onSyntaxError(span.startOffset, span.endOffset, message_);
        reportedRange_[0] = span.startOffset;
        reportedRange_[1] = span.endOffset;
        // The counter's position read before the text stays its record.
        const bool topLeft = hasTopLeft_;
        statementReset();
        hasTopLeft_ = topLeft;
        errorLocation_ = saved;
    }
    // The base class gets the shortened text, the same one the caller receives.
    C_ParserActionRE::SetCounterText(textBuffer_);
    return textBuffer_;
}

// ---- Tasks ------------------------------------------------------------------------

void SyntaxChecker::BeginTask(const ScriptSpan& location, int type, int version, int id, const char* name) {
    if (name == nullptr || model_ == nullptr) return;
    // With a refused id inTask_ is not set, so the matching EndTask does nothing and external
    // states or events leave task_ alone.
    if (id < 1 || id > kMaxTaskId) {
        errorLocation_ = location;
        locate(location, "invalid task id.\n");
        reportNow(location);
        return;
    }
    task_.set(location, static_cast<std::uint8_t>(type), static_cast<std::uint16_t>(version),
              static_cast<std::uint8_t>(id), smart_string::borrow(name), false, true);
    // Set even when the model has no room for another task, so that EndTask still runs and can
    // report the excess with the range of the whole task.
    inTask_ = true;
    if (model_->taskCount < ScriptContent::maxTasks) model_->beginTask(task_);
}

void SyntaxChecker::EndTask(const ScriptSpan& location) {
    if (model_ == nullptr || !inTask_) return;
    task_.setEnd(location);
    if (model_->taskCount >= ScriptContent::maxTasks) {
        errorLocation_ = task_.span;
        locate(task_.span, "Too many tasks (max. %d)\n", ScriptContent::maxTasks);
        reportNow(task_.span);
        model_->compileTaskIndex = 0;
    } else if (model_->endTask(task_) < 0) {
        if (traceLogEnabled()) traceLogPrintf("memory allocation error in file %s and line %d\n", kSource, __LINE__);
        reportOutOfMemory();
    }
    inTask_ = false;
}

// ---- Geometry statements -----------------------------------------------------------

void* SyntaxChecker::GeometryStatementDone(void*) {
    // Closes a statement without storing its record, unlike AddGeometry; a pending message goes
    // out with the statement's range.
    if (pending_) {
        reportPendingAt(statementLocation_);
    } else {
        geometry_.span = statementLocation_;
    }
    geometry_.clear();
    return nullptr;
}

// Stores a finished record and turns the model's refusals into messages. The range is known by
// now, so they are reported at once. Without a model there is nothing to store and no error.
void SyntaxChecker::addRecord(ScriptGeometry& record, const ScriptSpan& range) {
    const int result = model_ != nullptr ? model_->addGeometry(record) : 0;
    const char* text = nullptr;
    if (result == 2) text = "invalid id.\n";
    if (result == 4) text = "maximum number of geometry objects exceeded.";
    if (result == 3) text = "id exists.";
    if (text != nullptr) {
        locate(errorLocation_, "%s", text);
        reportNow(range);
    }
}

void* SyntaxChecker::AddGeometry(void*) {
    // Type 0 means that no Create method has filled the record. A pending error keeps the record
    // out of the model and stays pending, to be reported when the enclosing construct ends.
    if (!pending_ && geometry_.type != 0) {
        geometry_.span = statementLocation_;
        addRecord(geometry_, statementLocation_);
    }
    geometry_.clear();
    return nullptr;
}

// Records keep ids in 16 bits, so 65536 would turn into 0 if it were let through. The error is
// left pending; callers skip the record but still call the base class, so the parser gets its
// usual result.
bool SyntaxChecker::checkId(int id) {
    if (id >= 1 && id <= 0xFFFF) return true;
    locate(errorLocation_, "invalid id.\n");
    leavePending(nullptr);
    return false;
}

// When an option is given more than once, the last one counts; paramOr below joins the bits
// instead. Values 1 and 4 of one kind give 4 here and 5 there.
std::int32_t SyntaxChecker::param(int kind, std::int32_t otherwise) const {
    std::int32_t value = otherwise;
    for (int i = 0; i < paramCount_; ++i) {
        if (params_[i].kind == kind) value = params_[i].value;
    }
    return value;
}

std::int32_t SyntaxChecker::paramOr(int kind) const {
    std::int32_t value = 0;
    for (int i = 0; i < paramCount_; ++i) {
        if (params_[i].kind == kind) value |= params_[i].value;
    }
    return value;
}

void SyntaxChecker::setPtz(ScriptPtz& ptz) const { ptz = ptz_; }

// Without a model there is no frame to scale by, so the script's own number is rounded.
std::int32_t SyntaxChecker::storedX(float x) const {
    return model_ != nullptr ? model_->resolution.xToStored(x) : truncated(x);
}

std::int32_t SyntaxChecker::storedY(float y) const {
    return model_ != nullptr ? model_->resolution.yToStored(y) : truncated(y);
}

void* SyntaxChecker::CreateLine(int id, int point, int points, int options) {
    if (checkId(id)) {
        // The minimum keeps the copy loop within pointX_ and pointY_, since pointCount_ can be
        // greater than the number of points stored.
        int count = std::min<int>(pointCount_, static_cast<int>(maxPoints));
        if (count < 2 || count > kLineMaxPoints) {
            statementReset();
        } else {
            const int level = model_ != nullptr ? model_->scriptText.languageLevel : 0;
            // Up to this language level, and without a model, where level is 0, a line keeps just
            // its first two points: a line of five points is stored with a count of 2.
            if (level <= 260) count = 2;
            geometry_.clear();
            geometry_.type = geometryLine;
            geometry_.id = static_cast<std::uint16_t>(id);
            geometry_.componentId = geometry_.id;
            geometry_.line.pointCount = static_cast<std::uint8_t>(count);
            geometry_.line.pointCountCopy = static_cast<std::uint8_t>(count);
            for (int i = 0; i < count; ++i) {
                geometry_.line.x[i] = pointX_[i];
                geometry_.line.y[i] = pointY_[i];
            }
            setPtz(geometry_.line.ptz);
            geometry_.debounceMs = static_cast<std::uint32_t>(param(kDebounce, 0));
            geometry_.line.direction = static_cast<std::uint8_t>(param(kDirection, 0));
            geometry_.line.flags = static_cast<std::uint8_t>(param(kObjectSet, 0));
        }
    }
    return C_ParserActionRE::CreateLine(id, point, points, options);
}

void* SyntaxChecker::CreateField(int id, int first, int second, int points, int options) {
    if (checkId(id)) {
        const int count = std::min<int>(pointCount_, static_cast<int>(maxPoints));
        if (count < 3 || count > kFieldMaxPoints) {
            statementReset();
        } else {
            geometry_.clear();
            geometry_.type = geometryField;
            geometry_.id = static_cast<std::uint16_t>(id);
            geometry_.componentId = geometry_.id;
            geometry_.debounceMs = static_cast<std::uint32_t>(param(kDebounce, 0));
            geometry_.field.pointCount = static_cast<std::uint8_t>(count);
            for (int i = 0; i < count; ++i) {
                geometry_.field.x[i] = pointX_[i];
                geometry_.field.y[i] = pointY_[i];
            }
            setPtz(geometry_.field.ptz);
            // Several object sets may apply to one field, so their bits are joined, together with
            // those of the relation. Lines and routes take the last object set instead.
            geometry_.field.objectSetFlags = static_cast<std::uint8_t>(paramOr(kObjectSet) | paramOr(kRelation));
            geometry_.field.spare = 0;
        }
    }
    return C_ParserActionRE::CreateField(id, first, second, points, options);
}

// Tries the recorded route on a temporary detector and keeps nothing but the verdict. CreateRoute
// has limited the count to 8 before, which the fixed arrays depend on.
bool SyntaxChecker::routeBuilds() const {
    C_VCDTrackDetector track;
    C_VCDRoutePoint points[kRouteMaxPoints];
    std::uint16_t widths[kRouteMaxPoints];
    const int count = geometry_.route.pointCount;
    for (int i = 0; i < count; ++i) {
        points[i] = {geometry_.route.x[i], geometry_.route.y[i]};
        widths[i] = geometry_.route.distance[i];
    }
    return track.setRoute(points, widths, static_cast<std::uint32_t>(count));
}

void* SyntaxChecker::CreateRoute(int id, int points, int options) {
    void* result = C_ParserActionRE::CreateRoute(id, points, options);
    if (checkId(id)) {
        const int count = pointCount_;
        if (count < 2 || count > kRouteMaxPoints) {
            // The reset has to come first, because it would empty message_ and clear pending_
            // again if it followed the two calls below.
            statementReset();
            unlocated("Too many points defined (maximum number of points: %d).\n", kRouteMaxPoints);
            leavePending(nullptr);
        } else {
            geometry_.clear();
            geometry_.type = geometryRoute;
            geometry_.id = static_cast<std::uint16_t>(id);
            geometry_.componentId = geometry_.id;
            geometry_.route.pointCount = static_cast<std::uint8_t>(count);
            for (int i = 0; i < count; ++i) {
                geometry_.route.x[i] = pointX_[i];
                geometry_.route.y[i] = pointY_[i];
                geometry_.route.distance[i] = distance_[i];
            }
            setPtz(geometry_.route.routePtz);
            geometry_.route.direction = static_cast<std::uint8_t>(param(kDirection, 0));
            geometry_.debounceMs = static_cast<std::uint32_t>(param(kDebounce, 0));
            geometry_.route.maxGap = static_cast<std::uint8_t>(param(kMaxGap, 0));
            geometry_.route.minPercentage = static_cast<std::uint8_t>(param(kMinPercentage, 0));
            geometry_.route.flags = static_cast<std::uint8_t>(param(kObjectSet, 0));
            // The record is complete by now, but the pending error makes AddGeometry leave it out
            // of the model.
            if (validateRoutes_ && !routeBuilds()) {
                unlocated("Invalid route!\n");
                leavePending(nullptr);
            }
        }
    }
    return result;
}

void* SyntaxChecker::CreateFlowDetector(int id) {
    if (checkId(id)) {
        geometry_.clear();
        geometry_.type = geometryFlow;
        geometry_.id = static_cast<std::uint16_t>(id);
    }
    return C_ParserActionRE::CreateFlowDetector(id);
}

void* SyntaxChecker::CreateFlowDetectorWithFlow(int id, const ParserNumber& counterFlow, const ParserNumber& halfWidth) {
    if (checkId(id)) {
        geometry_.clear();
        geometry_.type = geometryFlow;
        geometry_.id = static_cast<std::uint16_t>(id);
    }
    // The two flow values go to the base class alone; the record holds no more than type and id.
    return C_ParserActionRE::CreateFlowDetectorWithFlow(id, counterFlow, halfWidth);
}

void* SyntaxChecker::CreateCrowdDensityEstimator(int id) {
    if (checkId(id)) {
        geometry_.clear();
        geometry_.type = geometryCrowdField;
        geometry_.id = static_cast<std::uint16_t>(id);
    }
    return C_ParserActionRE::CreateCrowdDensityEstimator(id);
}

void* SyntaxChecker::CreateLoitering(int id, int radius, std::uint32_t milliseconds) {
    if (checkId(id)) {
        geometry_.clear();
        // The same type that addCounterPosition gives its records. Radius and time are not
        // recorded, and the id is marked in the model as used.
        geometry_.type = geometryCounterPosition;
        geometry_.id = static_cast<std::uint16_t>(id);
        if (model_ != nullptr) model_->markUsedId(usedLoitering, id);
    }
    return C_ParserActionRE::CreateLoitering(id, radius, milliseconds);
}

void* SyntaxChecker::CreateColorHistogram(int id, int colours, int options) {
    if (model_ != nullptr) {
        // Raises the level to at least 16 and does not lower it: 12 becomes 16, 300 stays.
        // CreateSimilarToColor and CreateHasAttributeExpr do the same.
        if (model_->scriptText.languageLevel < 16) model_->scriptText.languageLevel = 16;
        model_->markUsedId(usedColourHistograms, id);
    }
    return C_ParserActionRE::CreateColorHistogram(id, colours, options);
}

// ---- Points and options ----------------------------------------------------------

int SyntaxChecker::AddPoint(float x, float y) {
    // Storing stops at maxPoints but counting goes on, so a route of nine points arrives in
    // CreateRoute with a count of 9 and is refused instead of being cut short. The distance starts
    // at 0 for points that get none of their own.
    if (pointCount_ < static_cast<std::int32_t>(maxPoints)) {
        pointX_[pointCount_] = storedX(x);
        pointY_[pointCount_] = storedY(y);
        distance_[pointCount_] = 0;
    }
    // Stops at the largest value, as a signed overflow would be undefined.
    if (pointCount_ < INT32_MAX) ++pointCount_;
    return C_ParserActionRE::AddPoint(x, y);
}

int SyntaxChecker::AddDistance(int point, float distance) {
    // Without a model there is no frame to convert with, so the stored distance stays at the 0
    // AddPoint gave it.
    if (model_ == nullptr) return C_ParserActionRE::AddDistance(point, distance);
    const ScriptResolution& r = model_->resolution;
    const float limit = static_cast<float>(r.maxX - r.minX);
    // A distance is at most as wide as the frame: with x from 0 to 640, 900 becomes 640. The base
    // class gets the limited value too.
    if (distance > limit) distance = limit;
    if (pointCount_ >= 1 && pointCount_ <= static_cast<std::int32_t>(maxPoints)) {
        // A length is converted as if it were the x position that far from the left edge. It
        // belongs to the point added last, hence the index pointCount_ - 1, and it must fit 16
        // bits.
        const std::int32_t stored = r.xToStored(static_cast<float>(r.minX) + distance);
        distance_[pointCount_ - 1] = static_cast<std::uint16_t>(std::clamp<std::int32_t>(stored, 0, 0xFFFF));
    }
    return C_ParserActionRE::AddDistance(point, distance);
}

// Appends one option for param and paramOr to find. Options beyond maxParams are left out of the
// record without a message, though the base class still receives them. The do-while wrapper makes
// the macro a single statement.
#define SYNTAX_CHECKER_PARAM(kindValue, value)                                        \
    do {                                                                             \
        if (paramCount_ < static_cast<std::int32_t>(maxParams)) {                    \
            params_[paramCount_++] = Param{(kindValue), static_cast<std::int32_t>(value)}; \
        }                                                                            \
    } while (0)

int SyntaxChecker::SetDebounceTime(std::uint32_t milliseconds) {
    SYNTAX_CHECKER_PARAM(kDebounce, milliseconds);
    return C_ParserActionRE::SetDebounceTime(milliseconds);
}

int SyntaxChecker::SetDirection(std::uint32_t degrees) {
    SYNTAX_CHECKER_PARAM(kDirection, degrees);
    return C_ParserActionRE::SetDirection(degrees);
}

int SyntaxChecker::SetMaxGap(std::uint32_t gap) {
    SYNTAX_CHECKER_PARAM(kMaxGap, gap);
    return C_ParserActionRE::SetMaxGap(gap);
}

int SyntaxChecker::SetMinPercentage(std::uint32_t percentage) {
    SYNTAX_CHECKER_PARAM(kMinPercentage, percentage);
    return C_ParserActionRE::SetMinPercentage(percentage);
}

int SyntaxChecker::SetObjectSet(int code) {
    SYNTAX_CHECKER_PARAM(kObjectSet, code);
    return C_ParserActionRE::SetObjectSet(code);
}

int SyntaxChecker::SetObjectRelation(int code) {
    SYNTAX_CHECKER_PARAM(kRelation, code);
    return C_ParserActionRE::SetObjectRelation(code);
}

#undef SYNTAX_CHECKER_PARAM

int SyntaxChecker::SetPTZ(float pan, float tilt, float zoom) {
    ptzFloats_[0] = pan;
    ptzFloats_[1] = tilt;
    ptzFloats_[2] = zoom;
    // Pan is stored in the opposite sense of rotation: 90 degrees become 270, stored as 27000. The
    // record methods copy ptz_, so this has to be read before the geometry it belongs to is
    // created.
    ptz_.panCode = code16(360.0f - pan);
    ptz_.tilt = code16(tilt);
    ptz_.zoom = code16(zoom);
    return C_ParserActionRE::SetPTZ(pan, tilt, zoom);
}

int SyntaxChecker::SetFieldReference(int id) {
    if (model_ != nullptr) model_->markGeometryUse(id, geometryField);
    return C_ParserActionRE::SetFieldReference(id);
}

int SyntaxChecker::BeginCrowdDensityField(int id) {
    if (model_ != nullptr) {
        // The field is named inside another statement, so it gets a record of its own and
        // geometry_ stays as that statement has left it.
        ScriptGeometry record;
        record.type = geometryCrowdField;
        record.id = static_cast<std::uint16_t>(id);
        record.componentId = record.id;
        // The record has no text of its own, so its range is empty, with the same start and end;
        // an insert position of 0 would give -1 and is raised to 0.
        const std::int32_t at = std::max<std::int32_t>(model_->insertPosition(1) - 1, 0);
        record.span.startOffset = at;
        record.span.endOffset = at;
        const int result = model_->addGeometry(record);
        const char* text = nullptr;
        // The id itself is tested too, because the record keeps 16 bits of it: 65537 would look
        // like a valid 1. An id that already exists, result 3, gets no message here, unlike in
        // addRecord.
        if (result == 2 || id < 1 || id > 0xFFFF) text = "invalid id.\n";
        if (result == 4) text = "maximum number of geometry objects exceeded.";
        if (text != nullptr) {
            // The clause itself: the statement around it is not read yet.
            errorLocation_ = scriptLocationMirror();
            locate(errorLocation_, "%s", text);
            reportNow(errorLocation_);
        }
        model_->markGeometryUse(id, geometryCrowdField);
    }
    return C_ParserActionRE::BeginCrowdDensityField(id);
}

// ---- Colours --------------------------------------------------------------------------

int SyntaxChecker::SetColorSimilarity(int code, std::uint16_t hundredths) {
    const int result = C_ParserActionRE::SetColorSimilarity(code, hundredths);
    // The value comes in hundredths, so 10000 stands for 100 and 10001 is the first one refused.
    // The detail handed over is the number in hundredths.
    if ((code == 321 || code == 322) && hundredths > 10000) {
        char value[16];
        std::snprintf(value, sizeof value, "%d", static_cast<int>(hundredths));
        locate(errorLocation_, "%s", code == 321 ? "similarity not within 0-100\n" : "outlier value not within 0-100\n");
        leavePending(value);
    }
    return result;
}

int SyntaxChecker::BeginColors(int colour) {
    // Starts at 1 because the first colour is already read when the list begins; EndColors then
    // adds one per call.
    colourCount_ = 1;
    return C_ParserActionRE::BeginColors(colour);
}

int SyntaxChecker::EndColors(int colours, int colour) {
    const int result = C_ParserActionRE::EndColors(colours, colour);
    ++colourCount_;
    if (colourCount_ > maxColours) {
        locate(errorLocation_, "too many colors defined (max. %d)!", maxColours);
        // The colour limit is tested first, so a list that breaks both rules is reported for its
        // length, not for its weights.
        leavePending(nullptr);
    } else if (weightSum_ > 255) {
        locate(errorLocation_, "sum of weights (%u) in histogram not within 0-255\n", weightSum_);
        leavePending(nullptr);
    }
    return result;
}

int SyntaxChecker::AddColor(std::uint32_t h, std::uint32_t s, std::uint32_t v, std::uint32_t weight) {
    // Without a world state the colour bins are not known: the values are
    // checked here alone.
    int result = 1;
    if (host_ != nullptr) {
        result = C_ParserActionRE::AddColor(h, s, v, weight);
    } else {
        flags.yra = flags.hsvHistogramm = 1;
    }
    // Stops at the largest value instead of wrapping, so huge weights cannot bring the sum back
    // under the limit of 255 that EndColors tests.
    weightSum_ = weightSum_ > 0xFFFFFFFFu - weight ? 0xFFFFFFFFu : weightSum_ + weight;
    const auto fail = [this](const char* format, std::uint32_t value) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
        locate(errorLocation_, format, static_cast<int>(value));
        leavePending(text);
    };
    // The tests do not exclude one another. A hue of 400 with a saturation of 150 sends two
    // details, but the saturation text replaces the hue text and is the one left pending.
    if (h > 360) fail("hue value %d not within 0-360\n", h);
    if (s > 100) fail("saturation value %d not within 0-100\n", s);
    if (weight >= 256) fail("weight %d not within 0-255\n", weight);
    if (v > 100) fail("gray value %d not within 0-100\n", v);
    return result;
}

// ---- Events, states and conditions ------------------------------------------------

void* SyntaxChecker::CreateState(int kind, int id, void* condition, int external) {
    // An external state marks the task around it as external and enabled, as an external event
    // does in CreateEvent. task_ is handed to the model again in EndTask, so the change still gets
    // there. Outside a task there is nothing to mark.
    if (inTask_ && external != 0) {
        task_.external = true;
        (void)task_.setEnabled(true);
    }
    // States of kind 129 have their own list of used ids, so the same number may appear in both
    // lists.
    if (model_ != nullptr) model_->markUsedId(kind == 129 ? usedStates129 : usedStates, id);
    return C_ParserActionRE::CreateState(kind, id, condition, external);
}

void* SyntaxChecker::CreateEvent(int kind, int id, void* expression, int external) {
    if (inTask_ && external != 0) {
        task_.external = true;
        (void)task_.setEnabled(true);
    }
    if (model_ != nullptr) model_->markUsedId(usedEvents, id);
    return C_ParserActionRE::CreateEvent(kind, id, expression, external);
}

void* SyntaxChecker::CreateBasicEvent(int code, int id) {
    if (model_ != nullptr) {
        // These codes tell which type of geometry the id refers to; with other codes the model is
        // not told of a use.
        if (code == 8) model_->markGeometryUse(id, geometryLine);
        if (code == 16 || code == 17) model_->markGeometryUse(id, geometryField);
        if (code == 32) model_->markGeometryUse(id, geometryRoute);
    }
    return C_ParserActionRE::CreateBasicEvent(code, id);
}

void* SyntaxChecker::CreateInsideFieldExpr(int id, void* attribute) {
    if (model_ != nullptr) model_->markGeometryUse(id, geometryField);
    return C_ParserActionRE::CreateInsideFieldExpr(id, attribute);
}

void* SyntaxChecker::CreateSimilarToColor(int id, void* attribute) {
    if (model_ != nullptr && model_->scriptText.languageLevel < 16) model_->scriptText.languageLevel = 16;
    return C_ParserActionRE::CreateSimilarToColor(id, attribute);
}

void* SyntaxChecker::CreateHasAttributeExpr(int property, void* attribute) {
    if (model_ != nullptr && model_->scriptText.languageLevel < 16) model_->scriptText.languageLevel = 16;
    return C_ParserActionRE::CreateHasAttributeExpr(property, attribute);
}

void* SyntaxChecker::CreateStateExpr(int code, int id) {
    if (model_ != nullptr && code == 132) model_->markGeometryUse(id, geometryField);
    return C_ParserActionRE::CreateStateExpr(code, id);
}

// ---- Resolution ---------------------------------------------------------------------

void SyntaxChecker::EndResolution(int items) {
    if (model_ != nullptr) {
        const ScriptResolution& r = model_->resolution;
        // Tested here and not in the two setters, because minimum and maximum arrive one after the
        // other and the frame may be empty in between.
        if (r.minX < r.maxX && r.minY < r.maxY) {
            model_->setResolutionSpan(statementLocation_);
        } else {
            locate(statementLocation_, "Resolution invalid\n");
            if (callback_ != nullptr) {
                callback_->onSyntaxError(statementLocation_.startOffset, statementLocation_.endOffset, message_);
            }
            statementReset();
            // The model keeps its default frame, as the compiler does.
            model_->resolution.setMin(0, 0);
            model_->resolution.setMax(r.width, r.height);
        }
    }
    // The compiler's own refusal of an empty frame is the message above.
    aborting_ = true;
    C_ParserActionRE::EndResolution(items);
    aborting_ = false;
    clearCompilerText();
}

int SyntaxChecker::SetResolutionMin(float x, float y) {
    // Takes effect at once, so points read after this are converted with the new frame while those
    // already stored keep their values.
    if (model_ != nullptr) model_->resolution.setMin(truncateToInt32(x), truncateToInt32(y));
    return C_ParserActionRE::SetResolutionMin(x, y);
}

int SyntaxChecker::SetResolutionMax(float x, float y) {
    if (model_ != nullptr) model_->resolution.setMax(truncateToInt32(x), truncateToInt32(y));
    return C_ParserActionRE::SetResolutionMax(x, y);
}

// ---- Counters ---------------------------------------------------------------------------

void SyntaxChecker::SetDefinitionLocation(const ScriptSpan& location) {
    const ScriptSpan zero{};
    // A place that is already set stays, such as the one SetTopLeft took. The end is moved back by
    // one: 10 to 25 becomes 10 to 24.
    if (geometry_.span == zero) {
        geometry_.span = location;
        geometry_.span.endOffset -= 1;
    }
}

void* SyntaxChecker::SetTopLeft(float x, float y) {
    if (model_ != nullptr) {
        // Kept in pixels, whereas the points of lines, fields and routes go through storedX and
        // storedY.
        geometry_.counter.topLeftX = static_cast<std::uint16_t>(model_->resolution.xToPixel(x));
        geometry_.counter.topLeftY = static_cast<std::uint16_t>(model_->resolution.yToPixel(y));
    } else {
        geometry_.counter.topLeftX = static_cast<std::uint16_t>(truncated(x));
        geometry_.counter.topLeftY = static_cast<std::uint16_t>(truncated(y));
    }
    geometry_.span = errorLocation_;
    geometry_.span.endOffset -= 1;
    hasTopLeft_ = true;
    return nullptr;
}

// Ends a counter, with or without a position on the picture. Its id is marked as used in both
// cases, but a record is stored only if SetTopLeft was read, no error is pending and the id fits
// 16 bits.
void SyntaxChecker::addCounterPosition(int id) {
    if (model_ != nullptr) model_->markUsedId(usedCounters, id);
    if (hasTopLeft_ && !pending_ && id >= 1 && id <= 0xFFFF) {
        // No clear before this: the position and the text were already written into geometry_ by
        // SetTopLeft and SetCounterText.
        geometry_.type = geometryCounterPosition;
        geometry_.id = static_cast<std::uint16_t>(id);
        geometry_.componentId = geometry_.id;
        // The counter statement is not complete yet: its range so far.
        addRecord(geometry_, scriptLocationMirror());
    }
    // Done on every path, so that a text or position does not carry over to the next statement.
    geometry_.clear();
    hasTopLeft_ = false;
}

void* SyntaxChecker::SetCounterState(int id, void* event, int external) {
    void* result = C_ParserActionRE::SetCounterState(id, event, external);
    addCounterPosition(id);
    return result;
}

void* SyntaxChecker::CreateCounter(int id, void* value, int external) {
    void* result = C_ParserActionRE::CreateCounter(id, value, external);
    addCounterPosition(id);
    return result;
}

// ---- Utilities ----------------------------------------------------------------------------

int promoteValueKinds(int a, int b) {
    // Kind 5 goes with itself alone; paired with another kind it gives 0.
    if ((a == 5) != (b == 5)) return 0;
    if (a == 5) return 5;
    // The kind further right in order wins, and result gives the kind for its place. Kinds 1 and 3
    // have places 2 and 4 and give 3; 19 and 20 have places 0 and 1 and also give 3; 0 wins over
    // the others in the list. A kind not listed counts like 19.
    static constexpr int order[] = {19, 20, 1, 2, 3, 0};
    static constexpr int result[] = {3, 3, 1, 2, 3, 0};
    const auto rank = [](int kind) {
        for (int i = 0; i < 6; ++i) {
            if (order[i] == kind) return i;
        }
        return 0;
    };
    return result[std::max(rank(a), rank(b))];
}

bool segmentsIntersect(const std::int32_t* points, int a, int b, int c, int d) {
    // The sign tells on which side of the line from o to p the point q lies. The array holds x
    // values from 0 and y values from 32, so indexes must stay below 32. Widening to 64 bits first
    // keeps the differences from overflowing.
    const auto cross = [points](int o, int p, int q) {
        const std::int64_t ux = static_cast<std::int64_t>(points[p]) - points[o];
        const std::int64_t uy = static_cast<std::int64_t>(points[32 + p]) - points[32 + o];
        const std::int64_t vx = static_cast<std::int64_t>(points[q]) - points[o];
        const std::int64_t vy = static_cast<std::int64_t>(points[32 + q]) - points[32 + o];
        return ux * vy - uy * vx;
    };
    // A zero, a point exactly on the line, is on neither side, so segments that merely touch count
    // as intersecting.
    const auto sameSide = [](std::int64_t u, std::int64_t v) { return (u > 0 && v > 0) || (u < 0 && v < 0); };
    // The segments meet if each one's ends are not both on the same side of the other. From 0,0 to
    // 4,4 and from 0,4 to 4,0, the first pair gives 16 and -16, the second -16 and 16, so the
    // result is true.
    if (sameSide(cross(a, b, c), cross(a, b, d))) return false;
    return !sameSide(cross(c, d, a), cross(c, d, b));
}

// ---- The model's compiler ------------------------------------------------------------------

namespace {

// Runs one fresh checker per compilation, so no state is carried from one script to the next. If
// the checker cannot be created, the model's callback is told directly and the result is 1, as for
// a failed check.
class CheckingCompiler final : public ScriptCompilerIfc {
public:
    int compileScript(ScriptContent& model, bool validateRoutes) override {
        SyntaxChecker* checker = createTracked<SyntaxChecker>(kSource, __LINE__, &model, model.callback);
        if (checker == nullptr) {
            if (model.callback != nullptr) model.callback->onSyntaxError(0, 0, "out of memory\n");
            return 1;
        }
        checker->setScriptResolution(model.resolution.width, model.resolution.height);
        const int result = checker->Check(model.scriptText.text, model.scriptText.length, validateRoutes);
        checker->Release();
        destroyTracked(kSource, __LINE__, checker);
        return result;
    }
};

// There is one instance, and its address is what syntaxCheckerInstalled compares with the current
// compiler.
CheckingCompiler& checkingCompiler() {
    static CheckingCompiler compiler;
    return compiler;
}

// The heap goes while no parse can use it: under the rule engines' lock and
// then the parse lock, in that order as everywhere. The rule engines' lock
// itself goes with the last instance, when no chain can be waiting on it.
void releaseParserState(bool last) {
    {
        std::lock_guard<std::mutex> engines(ruleEngineLock());
        lock::ScopedLock parser(scriptParserMutex());
        C_ParserAllocEvl::s_DeleteOwnMalloc();
    }
    // Both guards have ended with the block above; the lock must not be held while it is
    // destroyed.
    if (last) ruleEngineLockObject().destroy();
}

}  // namespace

bool syntaxCheckerInstalled() { return scriptCompiler() == &checkingCompiler(); }

// True when the checker was not the compiler before. The compiler and the release hook are set in
// either case.
bool installSyntaxChecker() {
    const bool now = !syntaxCheckerInstalled();
    setScriptCompiler(&checkingCompiler());
    setScriptParserReleaseHook(releaseParserState);
    return now;
}

bool uninstallSyntaxChecker() {
    const bool was = syntaxCheckerInstalled();
    // A different compiler set in the meantime keeps its place, and the hook is then left alone as
    // well.
    if (was) {
        setScriptCompiler(nullptr);
        setScriptParserReleaseHook(nullptr);
    }
    return was;
}
