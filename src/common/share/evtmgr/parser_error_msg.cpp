/*
 * Turns an error code into text and appends it to the caller's buffer. SetErrorMsg first checks
 * the code and the arguments its format needs, while append takes ready text; both cut by the same
 * rule. They share used_, the number of characters before the terminator, so successive messages
 * join into one text until clear.
 */
#include "common/share/evtmgr/parser_error_msg.h"

#include <cstdio>
#include <cstring>

#include "common/foundation/trace_log.h"

namespace {

// The index is the error code, so the order must stay. Where a format has both placeholders, '%s'
// comes before '%d', because SetErrorMsg passes the text first.
constexpr const char* kFormats[C_ParserErrorMsg::maxCode + 1] = {
    "syntax error: unexpected '%s' in line %d\n",
    "syntax error: before EOF\n",
    "syntax error: identifier '%s' is not well-defined in line %d\n",
    "syntax error: identifier '%s' is redefined in line %d\n",
    "syntax error: identifier '%s' is not defined in line %d\n",
    "syntax error: identifier '%s' is not within valid range in line %d\n",
    "syntax error: identifier '%s' is not an identifier of the correct action in line %d\n",
    "syntax error: number of %s is out of range in line %d\n",
    "syntax error: action '%s' has no error state in line %d\n",
    "syntax error: action '%s' has no state in line %d\n",
    "syntax error: identifier '%s' is too long in line %d\n",
    "syntax error: string '%s' is too long in line %d\n",
    "syntax error: attribute '%s' is wrong in line %d\n",
    "syntax error: action '%s' is not useable in that way in line %d\n",
    "syntax error: invalid value '%s' in line %d\n",
    "syntax error: empty interval in line %d\n",
    "syntax error: identifier '%s' is not defined as OperationMode in line %d\n",
    "syntax error: expected attribute of type OBJID in line %d\n",
    "syntax error: incompatible types in line %d!\n",
    "syntax error: value of %s is out of range in line %d\n",
    "syntax error: counter id is used twice in line %d\n",
};

// The arguments a code needs are read from its format, so no second table has to be kept in step.
// The code must already be in range.
bool takesText(int code) { return std::strstr(kFormats[code], "%s") != nullptr; }
bool takesLine(int code) { return std::strstr(kFormats[code], "%d") != nullptr; }

}  // namespace

C_ParserErrorMsg::C_ParserErrorMsg(char* buffer, std::uint32_t size) : buffer_(buffer), size_(size) {
    if (buffer_ != nullptr && size_ > 0) std::memset(buffer_, 0, size_);
}

const char* C_ParserErrorMsg::format(int code) { return code >= 0 && code <= maxCode ? kFormats[code] : nullptr; }

void C_ParserErrorMsg::SetErrorMsg(bool hasLocation, std::int32_t line, const char* text, int code) {
    if (code < 0 || code > maxCode) {
        if (traceLogEnabled()) {
            traceLogPrintf("Error C_ParserErrorMsg: 'SetErrorMsg' error type %u isn't defined!\n",
                           static_cast<unsigned>(code));
        }
        return;
    }
    // Code 1 has no placeholder and passes with neither a location nor a text; code 15 needs the
    // location only.
    if ((takesLine(code) && !hasLocation) || (takesText(code) && text == nullptr)) {
        if (traceLogEnabled()) {
            traceLogPrintf("SetErrorMsg(%u): Missing position %x and/or text %x\n", static_cast<unsigned>(code),
                           hasLocation ? 1u : 0u, text != nullptr ? 1u : 0u);
        }
        return;
    }
    // There must be room for at least one character besides the terminator. A full buffer skips
    // the write but still reaches the log call below.
    if (buffer_ != nullptr && size_ > 1 && used_ < size_ - 1) {
        char* at = buffer_ + used_;
        const std::size_t room = size_ - used_;
        int n;
        if (takesText(code)) {
            n = std::snprintf(at, room, kFormats[code], text, static_cast<int>(line));
        } else if (takesLine(code)) {
            n = std::snprintf(at, room, kFormats[code], static_cast<int>(line));
        } else {
            n = std::snprintf(at, room, "%s", kFormats[code]);
        }
        // snprintf returns the length of the uncut message, so a cut one advances used_ only by
        // the characters stored. With size 100 and 90 used, a 30-character message moves used_ to
        // 99, and later messages are dropped.
        if (n > 0) used_ += static_cast<std::uint32_t>(static_cast<std::size_t>(n) < room ? n : room - 1);
    }
    if (traceLogEnabled()) traceLogPrintf("SetErrorMsg: %s\n", buffer_ != nullptr ? buffer_ : "");
}

void C_ParserErrorMsg::clear() {
    if (buffer_ != nullptr && size_ > 0) std::memset(buffer_, 0, size_);
    used_ = 0;
}

void C_ParserErrorMsg::append(const char* message) {
    if (message == nullptr || buffer_ == nullptr || size_ <= 1 || used_ >= size_ - 1) return;
    const std::size_t room = size_ - used_;
    // Passing the message as an argument, not as the format, keeps a percent sign in it literal.
    const int n = std::snprintf(buffer_ + used_, room, "%s", message);
    if (n > 0) used_ += static_cast<std::uint32_t>(static_cast<std::size_t>(n) < room ? n : room - 1);
}
