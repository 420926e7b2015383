#pragma once
// The compiler's error messages: numbered codes 0 to 20 with fixed texts,
// appended to a caller's buffer while it has room (a message that does not
// fit is cut at the buffer's end). Every call also logs the whole buffer.

#include <cstddef>
#include <cstdint>

class C_ParserErrorMsg {
public:
    static constexpr int maxCode = 20;

    // Records the buffer and fills it with zero bytes.
    C_ParserErrorMsg(char* buffer, std::uint32_t size);

    // The message of code with text for its '%s' and line for its line
    // number. A code outside 0..20, or a code whose message takes a text
    // when text is null, appends nothing (each with its log line); codes
    // without '%s' need no text.
    void SetErrorMsg(bool hasLocation, std::int32_t line, const char* text, int code);

    // A message outside the codes, appended as it stands (cut like the
    // others when the buffer is full).
    void append(const char* message);

    // Empties the buffer, so that the next message has all its room.
    void clear();

    const char* text() const { return buffer_ != nullptr ? buffer_ : ""; }
    bool empty() const { return buffer_ == nullptr || buffer_[0] == '\0'; }
    std::uint32_t size() const { return size_; }
    // The fixed format of a code, or null.
    static const char* format(int code);

private:
    char* buffer_;
    std::uint32_t size_;
    std::uint32_t used_ = 0;
};
