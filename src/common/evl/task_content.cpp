/*
 * Builds and parses the text of one task block. readBlock demands the full header form, while
 * readCompiledBlock needs just the opening mark and a line end; both pass the body's start to
 * readBody, which finds the closing mark, detects a disabled body and stores the result last.
 * write runs the other way. The setters keep name_ and body_ from breaking the block text.
 */
#include "common/evl/task_content.h"

#include <cstring>

namespace {

constexpr const char* headerPattern =
    "//@Task[ \t]+T:[0123456789]+[ \t]+V:[0123456789]+[ \t]+I:[0123456789]+[ \t]+\"[^\"]*\"[ \t]*{[\r\t]*\n";
constexpr const char* openingPattern = "^[ \r\t\n]*/\\*[ \r\t\n]*";
constexpr const char* nameBreakers = "\"\r\n";
constexpr std::uint32_t writeRoom = 1024;

bool isBlank(char c) {
    return c == ' ' || c == '\r' || c == '\t' || c == '\n';
}

bool holdsCommentEnd(const smart_string& text) {
    return text.find("*/") < text.length();
}

}  // namespace

// The constructors take their last two flags in opposite order: external then enabled here,
// enabled then external below. When cleaning runs out of memory the name is left empty.
TaskContent::TaskContent(std::uint8_t type, std::uint16_t version, std::uint8_t id, smart_string name, bool external,
                         bool enabled)
    : modified(true), type(type), id(id), version(version), external(external), enabled_(enabled),
      memory_(name.manager()) {
    if (!cleanName(name, name_)) name_ = smart_string();
}

TaskContent::TaskContent(const ScriptSpan& span, std::uint8_t type, std::uint16_t version, std::uint8_t id,
                         const smart_string& name, bool enabled, bool external)
    : modified(true), type(type), id(id), version(version), span(span), external(external), enabled_(enabled),
      memory_(name.manager()) {
    if (!cleanName(name, name_)) name_ = smart_string();
}

TaskContent::TaskContent(const TaskContent& other)
    : modified(other.modified), type(other.type), id(other.id), version(other.version), span(other.span),
      external(other.external), name_(other.name_), body_(other.body_), enabled_(other.enabled_),
      memory_(other.memory_) {}

TaskContent& TaskContent::operator=(const TaskContent& other) {
    if (this == &other) return *this;
    span = other.span;
    type = other.type;
    enabled_ = other.enabled_;
    version = other.version;
    id = other.id;
    name_ = other.name_;
    body_ = other.body_;
    modified = other.modified;
    external = other.external;
    return *this;
}

void TaskContent::reset() {
    span = ScriptSpan{};
    type = noType;
    id = 0;
    version = 0;
    enabled_ = true;
    external = false;
    modified = false;
}

void TaskContent::set(const ScriptSpan& newSpan, std::uint8_t newType, std::uint16_t newVersion, std::uint8_t newId,
                      const smart_string& name, bool newExternal, bool newEnabled) {
    span = newSpan;
    type = newType;
    version = newVersion;
    id = newId;
    external = newExternal;
    enabled_ = newEnabled;
    if (!cleanName(name, name_)) name_ = smart_string();
    // An empty body cannot hold a comment end, so enabled_ is set above without the check
    // setEnabled makes.
    body_ = smart_string();
    modified = true;
}

bool TaskContent::cleanName(const smart_string& name, smart_string& out) const {
    std::uint32_t length = name.length();
    std::uint32_t bad = name.findFirstOf(nameBreakers);
    if (bad >= length) {
        out = name;
        return true;
    }
    smart_string clean;
    clean.reserve(length, memory_);
    if (clean.capacity() < length) return false;
    const char* text = name.c_str();
    std::uint32_t from = 0;
    // Copies the runs between breakers: for a"b, to is 1 and a is appended, then from is 2, to is
    // clamped to 3 and b follows. Adjacent breakers give empty runs, which are skipped.
    while (from < length) {
        std::uint32_t to = name.findFirstOf(nameBreakers, from);
        if (to > length) to = length;
        if (to > from && !clean.append(text + from, to - from)) return false;
        from = to + 1;
    }
    out = static_cast<smart_string&&>(clean);
    return true;
}

bool TaskContent::setName(const smart_string& name) {
    smart_string clean;
    if (!cleanName(name, clean)) return false;
    // Compares the cleaned name, so a name that differs just by stripped characters leaves
    // modified alone.
    if (clean.compare(name_) != 0) {
        name_ = static_cast<smart_string&&>(clean);
        modified = true;
    }
    return true;
}

bool TaskContent::setEnabled(bool enabled) {
    // setBody applies the same rule from the other side, so a disabled task must be enabled before
    // it can take a body with a comment end.
    if (!enabled && holdsCommentEnd(body_)) return false;
    if (enabled != enabled_) modified = true;
    enabled_ = enabled;
    return true;
}

bool TaskContent::setBody(const smart_string& text) {
    if (!enabled_ && holdsCommentEnd(text)) return false;
    body_ = text;
    modified = false;
    return true;
}

bool TaskContent::setBody(const char* bytes, std::uint32_t length) {
    smart_string text = smart_string::fromText(bytes, length, memory_);
    if (text.length() != length) return false;
    return setBody(text);
}

void TaskContent::setEnd(const ScriptSpan& end) {
    span.endOffset = end.endOffset;
    span.endLine = end.endLine;
    span.endColumn = end.endColumn;
}

smart_string TaskContent::write() {
    smart_string block;
    block.reserve(writeRoom, memory_);
    if (block.capacity() < writeRoom) return {};
    // The first failed append stops the chain, and rendered_ then keeps its earlier text. Each
    // count must match its literal. modified stays as it is, even after a successful write.
    bool ok = block.appendFormat("//@Task T:%u V:%u I:%u \"", static_cast<unsigned>(type),
                                 static_cast<unsigned>(version), static_cast<unsigned>(id)) &&
              block.append(name_.c_str(), name_.length()) && block.append("\" {\n", 4) &&
              (enabled_ || block.append("/*\n", 3)) && block.append(body_.c_str(), body_.length()) &&
              (enabled_ || block.append("\n*/", 3)) && block.append("\n//@}", 5);
    if (!ok) return {};
    rendered_ = block;
    return block;
}

int TaskContent::readBlock(const char* bytes, std::uint32_t length) {
    if (length == 0 || bytes == nullptr) return 0;
    smart_string text = smart_string::fromText(bytes, length, memory_);
    if (text.length() != length) return -1;
    rendered_ = text;

    std::uint32_t start = 0;
    std::uint32_t end = 0;
    if (!text.matchPattern(headerPattern, start, end)) return 0;
    return readBody(text, end);
}

int TaskContent::readCompiledBlock(const char* bytes, std::uint32_t length) {
    if (length == 0 || bytes == nullptr) return 0;
    smart_string text = smart_string::fromText(bytes, length, memory_);
    if (text.length() != length) return -1;
    rendered_ = text;
    if (text.find("//@Task") != 0) return 0;
    const std::uint32_t lineEnd = text.find("\n");
    if (lineEnd >= length) return 0;
    // The mark is 7 characters long, so the body starts at 8 or later and readBody can step back 2
    // without wrapping.
    return readBody(text, lineEnd + 1);
}

int TaskContent::readBody(const smart_string& text, std::uint32_t bodyStart) {
    const std::uint32_t length = text.length();
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // The first closing mark ends the block, wherever on a line it stands. Both callers start the
    // body just after a newline, so no match can begin in the two characters before it, and
    // closing - bodyStart cannot wrap.
    std::uint32_t closing = text.find("//@}", bodyStart - 2);
    if (closing >= length) return 0;

    // The body is disabled when it is one block comment: it opens with "/*"
    // and its first "*/" is the last thing in it but blanks.
    const char* t = text.c_str();
    bool disabled = false;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    start = bodyStart;
    end = closing;
    if (closing > bodyStart && text.matchPattern(openingPattern, start, end) && end != 0) {
        std::uint32_t open = end;
        std::uint32_t last = closing;
        while (last > open && isBlank(t[last - 1])) --last;
        // The first comment end past the opening must also be the last text in the body: a
        // comment, then code, then another comment stays enabled. The length test keeps the
        // opening's own star from serving as part of the end.
        if (last >= open + 2 && t[last - 2] == '*' && t[last - 1] == '/' && text.find("*/", open) == last - 2) {
            // Blanks inside both ends of the comment are dropped: from newline, x, newline just x
            // is left. An all-blank comment gives c equal to open and an empty body.
            std::uint32_t c = last - 2;
            while (c > open && isBlank(t[c - 1])) --c;
            disabled = true;
            from = open;
            to = c;
        }
    }
    smart_string newBody;
    if (disabled) {
        newBody = smart_string::fromText(t + from, to - from, memory_);
        if (newBody.length() != to - from) return -1;
    } else {
        // An enabled body is taken byte for byte, including the line break before the closing
        // mark.
        newBody = smart_string::fromText(t + bodyStart, closing - bodyStart, memory_);
        if (newBody.length() != closing - bodyStart) return -1;
    }
    // Stored after the last step that can fail, so a result of 0 or -1 leaves body_ and enabled_
    // alone; rendered_ has already been replaced by then.
    body_ = static_cast<smart_string&&>(newBody);
    enabled_ = !disabled;
    modified = false;
    return 1;
}

TaskContent* TaskContent::clone() const {
    // enabled_ precedes external to match the span constructor, which sets modified whatever this
    // task holds.
    return createTracked<TaskContent>("src/common/evl/task_content", __LINE__, span, type, version, id, name_, enabled_, external);
}
