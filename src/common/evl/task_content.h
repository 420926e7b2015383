#pragma once
// One "//@Task" block of a task script: its header values, its name, its
// body and whether the body is switched off by a block comment.
//
// Block text, byte for byte:
//   //@Task T:<type> V:<version> I:<id> "<name>" {\n
//   /*\n              (disabled only)
//   <body>
//   \n*/              (disabled only)
//   \n//@}
//
// A name never holds '"', CR or LF (they would end the header early), and a
// disabled body never holds "*/" (it would end the comment early): the
// setters strip the first and refuse the second.

#include <cstdint>

#include "common/evl/script_span.h"
#include "common/foundation/smart_string.h"

class TaskContent {
public:
    static constexpr std::uint8_t noType = 255;

    TaskContent() = default;
    // The name's memory manager becomes the task's.
    TaskContent(std::uint8_t type, std::uint16_t version, std::uint8_t id, smart_string name, bool external,
                bool enabled);
    TaskContent(const ScriptSpan& span, std::uint8_t type, std::uint16_t version, std::uint8_t id,
                const smart_string& name, bool enabled, bool external);
    // Every field including the memory manager; rendered stays empty.
    TaskContent(const TaskContent& other);
    // Span, type, enabled, version, id, name, body, modified and external;
    // not rendered, not the memory manager.
    TaskContent& operator=(const TaskContent& other);
    virtual ~TaskContent() = default;

    // Header fields to their defaults; name and body stay.
    void reset();
    // Header fields and name; the body is emptied; modified.
    void set(const ScriptSpan& span, std::uint8_t type, std::uint16_t version, std::uint8_t id,
             const smart_string& name, bool external, bool enabled);
    // Marks the task modified when the (cleaned) name differs. False only
    // when memory ran out (nothing changed).
    [[nodiscard]] bool setName(const smart_string& name);
    // False, and nothing changed, when a body holding "*/" would be disabled.
    [[nodiscard]] bool setEnabled(bool enabled);
    // Replaces the body and clears modified. False, and nothing changed, on
    // a disabled task whose new body holds "*/", or when memory ran out.
    [[nodiscard]] bool setBody(const smart_string& text);
    [[nodiscard]] bool setBody(const char* bytes, std::uint32_t length);
    // Takes the end offset, line and column.
    void setEnd(const ScriptSpan& end);

    // The block text, also kept as rendered; empty when memory ran out.
    smart_string write();
    // Finds the header's form, the closing line and the body in the bytes
    // (the header values come from the compiler, not from here). False for
    // an empty text, no valid header or no closing line.
    [[nodiscard]] bool read(const char* bytes, std::uint32_t length) { return readBlock(bytes, length) == 1; }
    // read, telling the two failures apart: 1 read, 0 not a block, -1 out
    // of memory (body and enabled state are then unchanged).
    int readBlock(const char* bytes, std::uint32_t length);
    // readBlock for a block whose header the compiler has taken: the header
    // may have another form than the written one (its fields in another
    // order or without blanks, text after the brace); the body begins
    // after the header line.
    int readCompiledBlock(const char* bytes, std::uint32_t length);

    // A new task in tracked memory (destroyTracked frees it) with this
    // header and name, an empty body, modified; null when memory ran out.
    virtual TaskContent* clone() const;

    const smart_string& name() const { return name_; }
    const smart_string& body() const { return body_; }
    const smart_string& rendered() const { return rendered_; }
    bool isEnabled() const { return enabled_; }
    MemoryManager* memory() const { return memory_; }

    bool modified = false;
    std::uint8_t type = noType;
    std::uint8_t id = 0;
    std::uint16_t version = 0;
    ScriptSpan span;
    // Set by the checker when the block defines an external event or state.
    bool external = false;

private:
    // The name without '"', CR and LF, in the task's memory; false when
    // memory ran out.
    [[nodiscard]] bool cleanName(const smart_string& name, smart_string& out) const;
    // Steps of read from the first character of the body on.
    int readBody(const smart_string& text, std::uint32_t bodyStart);

    smart_string name_;
    smart_string body_;
    smart_string rendered_;
    bool enabled_ = true;
    MemoryManager* memory_ = nullptr;
};
