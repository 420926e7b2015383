// The text edits of the script model: each builds the new text in a work
// buffer and compiles it, which rebuilds the tables.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/evl/rules_xml_seam.h"
#include "common/evl/script_content.h"
#include "common/evl/script_geometry_writer.h"

namespace {

// Size of the stack buffer for one geometry statement. The writer cuts at 1023 characters plus
// terminator, and replaceGeometry relies on this number to recognise a statement that may have
// been cut.
constexpr std::uint32_t statementSize = 1024;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

RulesXmlApplierIfc* installedApplier = nullptr;

// A text being put together from pieces; too long a result is refused.
class Work {
public:
    // length_ never exceeds capacity - 1, so the subtraction cannot wrap, and one byte stays free
    // for the terminator. A piece that does not fit is left out whole, but a shorter piece put
    // later may still go in. The text is therefore usable only if overflow() is false after the
    // last put.
    bool put(const char* bytes, std::size_t n) {
        if (n > ScriptText::capacity - 1 - length_) {
            overflow_ = true;
            return false;
        }
        std::memcpy(text_ + length_, bytes, n);
        length_ += n;
        text_[length_] = '\0';
        return true;
    }
    bool put(const char* text) { return put(text, std::strlen(text)); }
    bool overflow() const { return overflow_; }
    const char* text() const { return text_; }

private:
    char text_[ScriptText::capacity] = {};
    std::size_t length_ = 0;
    bool overflow_ = false;
};

// The offset after the last non-blank character before offset start; 0
// when only blanks come before it.
std::int32_t cutBefore(const char* text, std::int32_t start) {
    // With the text "ab", a space, a line feed and a block at offset 4, the scan passes offsets 3
    // and 2, stops at the "b" at offset 1 and returns 2.
    std::int32_t i = start - 1;
    while (i >= 0 && isBlank(text[i])) --i;
    return i + 1;
}

// The end of the line that holds offset at (its line feed or carriage
// return, or the end of the text): a block's closing line goes on as a
// comment after "//@}".
std::int32_t lineEnd(const char* text, std::int32_t at, std::int32_t length) {
    while (at < length && text[at] != '\n' && text[at] != '\r') ++at;
    // The offset of the line break itself, not the one after it: a caller that copies the rest
    // from here keeps the break.
    return at;
}

}  // namespace

void setRulesXmlApplier(RulesXmlApplierIfc* applier) { installedApplier = applier; }

RulesXmlApplierIfc* rulesXmlApplier() { return installedApplier; }

// ---- Text ----------------------------------------------------------------------

int ScriptContent::appendText(const char* text) {
    // A null text counts as an empty one. The length scan stops at the capacity, so an overlong
    // text is not read to its end before it is refused.
    if (text == nullptr) text = "";
    const std::size_t n = strnlen(text, ScriptText::capacity);
    // What passes has at most capacity - 2 characters in total, so neither put into the work
    // buffer below can overflow and no check is needed after them.
    if (scriptText.length + n + 1 >= ScriptText::capacity) return -2;
    Work work;
    work.put(scriptText.text, scriptText.length);
    work.put(text, n);
    // Only format 1 is parsed. For other formats the bytes are joined on in place and the tables
    // stay as they are.
    if (scriptText.format != 1) {
        std::memcpy(scriptText.text + scriptText.length, text, n);
        scriptText.length = static_cast<std::uint16_t>(scriptText.length + n);
        scriptText.text[scriptText.length] = '\0';
        return 0;
    }
    return parse(work.text(), false);
}

// The text does not change. It is parsed again so that the tables are rebuilt with the new size
// already set.
void ScriptContent::setResolution(std::int32_t width, std::int32_t height) {
    resolution.setSize(width, height);
    Work work;
    work.put(scriptText.text, scriptText.length);
    parse(work.text(), false);
}

int ScriptContent::writeResolution() {
    // Statements of a text without a Resolution statement are in the
    // picture's frame: the statement written for them keeps that frame, so
    // that they stay where they are. Otherwise the model's frame is -1..1.
    const bool placed = !hasResolution() && std::any_of(geometries, geometries + geometryCount, [](const ScriptGeometry& g) {
        return g.type == geometryLine || g.type == geometryField || g.type == geometryRoute ||
               g.type == geometryCounterPosition;
    });
    // For a 1280 by 720 picture this gives Min(0, 0) Max(1280, 720), otherwise Min(-1, -1) Max(1,
    // 1). The frame must be set before the statement is printed from it.
    if (placed) {
        resolution.setMin(0, 0);
        resolution.setMax(resolution.width, resolution.height);
    } else {
        resolution.setMin(-1, -1);
        resolution.setMax(1, 1);
    }
    char statement[96];
    std::snprintf(statement, sizeof statement, "Resolution := { Min(%d, %d) Max(%d, %d) };\n", resolution.minX,
                  resolution.minY, resolution.maxX, resolution.maxY);
    Work work;
    // Without a statement the new one goes in front of the whole text; otherwise it takes the
    // place of the old one.
    if (!hasResolution()) {
        work.put(statement);
        work.put(scriptText.text, scriptText.length);
    } else {
        // Both offsets are clamped to the text, and end is never before start, so the lengths cast
        // to size_t below cannot be negative. The end offset is exclusive here, unlike that of a
        // geometry, whose last character it names.
        const std::int32_t start = std::min<std::int32_t>(std::max(resolutionSpan.startOffset, 0), scriptText.length);
        const std::int32_t end = std::min<std::int32_t>(std::max(resolutionSpan.endOffset, start), scriptText.length);
        work.put(scriptText.text, static_cast<std::size_t>(start));
        work.put(statement);
        work.put(scriptText.text + end, static_cast<std::size_t>(scriptText.length - end));
    }
    // When the result is too long the old text stays. The return value is 0 on every path, so it
    // does not tell whether the text changed.
    if (work.overflow()) return 0;
    parse(work.text(), false);
    return 0;
}

// ---- Positions ------------------------------------------------------------------

std::int32_t ScriptContent::insertPosition(int id) const {
    // A geometry that a task block defines goes with its block: it gives
    // no place to the others.
    const auto inTaskBlock = [this](const ScriptGeometry& g) {
        // The task table is used from index 1 to taskCount, the geometry table from index 0. A
        // block holds its start offset but not its end offset.
        for (int t = 1; t <= taskCount; ++t) {
            if (g.span.startOffset >= tasks[t].span.startOffset && g.span.startOffset < tasks[t].span.endOffset) return true;
        }
        return false;
    };
    std::int32_t position = resolutionSpan.endOffset;
    for (int g = 0; g < geometryCount; ++g) {
        // The span of a counter position is only its TopLeft clause, so a place behind it would
        // lie inside another statement.
        if (geometries[g].type == geometryCounterPosition || inTaskBlock(geometries[g])) continue;
        // The walk follows the table and stops at the first larger id. With ids 1, 3 and 5, a new
        // 4 goes behind 3. An equal id, possible with another type, is passed, so the new
        // statement follows it.
        if (geometries[g].id > id) break;
        position = geometries[g].span.endOffset + 1;
    }
    return position;
}

std::int32_t ScriptContent::taskInsertPosition(int id) const {
    // Without blocks the new one goes behind the geometries; 256 makes insertPosition pass those
    // with ids up to that number.
    if (taskCount == 0) return insertPosition(256);
    // After a block means after its closing line, comment included.
    const std::int32_t length = scriptText.length;
    const auto closingLineEnd = [&](const TaskContent& task) {
        return lineEnd(scriptText.text, std::min<std::int32_t>(std::max(task.span.endOffset, 0), length), length);
    };
    // After the geometries, but never inside a block (a geometry may be
    // defined in one): then in front of that block.
    const auto afterGeometries = [&] {
        const std::int32_t position = insertPosition(256);
        for (int t = 1; t <= taskCount; ++t) {
            // A place at the start of a block is already in front of it and is kept; one further
            // in, up to the end offset, moves back to the start.
            if (position > tasks[t].span.startOffset && position <= tasks[t].span.endOffset) {
                return tasks[t].span.startOffset;
            }
        }
        return position;
    };
    for (int i = 1; i <= taskCount; ++i) {
        // Looks for the first block with a larger id and goes in front of it. With ids 1, 2 and 5,
        // a new 4 lands on the line after the closing line of block 2. The + 1 can go past the end
        // of the text, so the caller clamps the result.
        if (tasks[i].id <= id) continue;
        return i == 1 ? afterGeometries() : closingLineEnd(tasks[i - 1]) + 1;
    }
    // No larger id: the place is the end of the last closing line, before its line break.
    // insertTask puts a line feed in front of the block, which separates the two.
    return closingLineEnd(tasks[taskCount]);
}

// ---- Geometries -------------------------------------------------------------------

int ScriptContent::insertGeometry(const ScriptGeometry& record) {
    // This has to come first: it can put a statement into the text and parse it, which moves
    // offsets and rebuilds the tables that the checks and the position below use.
    if (resolution.isCustomRange() && !hasResolution()) writeResolution();
    if (record.id == 0) return 2;
    if (geometryCount >= maxGeometries) return 4;
    if (findGeometryIndex(record.id, record.type) >= 0) return 3;
    // A text that has reached editLimit is left as it is, with result 0.
    if (scriptText.length >= editLimit) return 0;
    std::int32_t position = std::min<std::int32_t>(std::max(insertPosition(record.id), 0), scriptText.length);
    char statement[statementSize];
    int written = 0;
    // Each case makes the statement start on its own line: at offset 0 it already does, at a line
    // feed the position moves past it, and elsewhere a line feed is put in front. The terminator
    // makes reading text[position] valid at the end of the text too.
    if (position == 0) {
        written = writeGeometryStatement(record, resolution, statement, sizeof statement);
    } else if (scriptText.text[position] == '\n') {
        ++position;
        written = writeGeometryStatement(record, resolution, statement, sizeof statement);
    } else {
        statement[0] = '\n';
        const int n = writeGeometryStatement(record, resolution, statement + 1, sizeof statement - 1);
        // Counts the leading line feed, so 40 characters become 41. A 0 stays 0, so that a record
        // without statement form ends in result 10 instead of adding an empty line.
        written = n == 0 ? 0 : n + 1;
    }
    if (written == 0) return 10;
    Work work;
    work.put(scriptText.text, static_cast<std::size_t>(position));
    work.put(statement, static_cast<std::size_t>(written));
    work.put("\n");
    work.put(scriptText.text + position, static_cast<std::size_t>(scriptText.length - position));
    if (work.overflow()) return 10;
    return parse(work.text(), false) == 0 ? 0 : 10;
}

int ScriptContent::replaceGeometry(int id, int type, const ScriptGeometry& record) {
    if (id <= 0) return 2;
    const int g = findGeometryIndex(id, type);
    if (g < 0) return 1;
    if (scriptText.length >= editLimit) return 0;
    char statement[statementSize];
    const int written = writeGeometryStatement(record, resolution, statement, sizeof statement);
    // The writer never reports more than 1023 characters, so 1023 may mean a cut statement; it is
    // not put into the script.
    if (written == 0 || written >= static_cast<int>(statementSize) - 1) return 0;
    const std::int32_t length = scriptText.length;
    const std::int32_t b = std::min<std::int32_t>(std::max(geometries[g].span.startOffset, 0), length);
    const std::int32_t e = std::min<std::int32_t>(geometries[g].span.endOffset, length - 1);
    // The end offset names the last character: a span of 10 to 49 holds 40. A statement of equal
    // length is written over the old one without a parse, since no other offset moves. The record
    // is taken over, but the span stays that of the table, as the caller's may differ.
    if (e >= b && written == e - b + 1) {
        std::memcpy(scriptText.text + b, statement, static_cast<std::size_t>(written));
        const ScriptSpan span = geometries[g].span;
        geometries[g] = record;
        geometries[g].span = span;
        return 0;
    }
    Work work;
    work.put(scriptText.text, static_cast<std::size_t>(b));
    // The span is empty after clamping: nothing is taken out, and the statement goes in at b
    // behind a space.
    if (e < b) work.put(" ");
    work.put(statement, static_cast<std::size_t>(written));
    const std::int32_t rest = e < b ? b : e + 1;
    work.put(scriptText.text + rest, static_cast<std::size_t>(length - rest));
    if (work.overflow()) return 0;
    parse(work.text(), false);
    return 0;
}

int ScriptContent::removeGeometry(int id, int type) {
    if (id <= 0) return 2;
    const int g = findGeometryIndex(id, type);
    if (g < 0) return 1;
    return removeGeometryAt(g);
}

int ScriptContent::removeGeometryAt(int index) {
    if (index < 0 || index >= geometryCount) return 2;
    const ScriptSpan span = geometries[index].span;
    // A crowd-density field is a clause of its estimator, not a statement.
    if (geometries[index].type == geometryCrowdField && span.startOffset == span.endOffset) return 0;
    const std::int32_t length = scriptText.length;
    // These checks keep both lengths below from going negative. Removing 10 to 49 from 100
    // characters keeps 0 to 9 and 50 to 99. The result is shorter than the text, so it cannot
    // overflow.
    if (length >= static_cast<std::int32_t>(editLimit) || span.endOffset >= length || span.startOffset < 0 ||
        span.startOffset > span.endOffset) {
        return 0;
    }
    Work work;
    work.put(scriptText.text, static_cast<std::size_t>(span.startOffset));
    work.put(scriptText.text + span.endOffset + 1, static_cast<std::size_t>(length - span.endOffset - 1));
    parse(work.text(), false);
    return 0;
}

int ScriptContent::removeGeometriesOfType(int type) {
    // Goes backwards because each removal parses the text and rebuilds the table. The count can
    // drop by more than one, hence the second test of g before the entry is read.
    for (int g = geometryCount - 1; g >= 0; --g) {
        if (g < geometryCount && geometries[g].type == type) removeGeometryAt(g);
    }
    return 0;
}

int ScriptContent::removeAllGeometries() {
    for (int g = geometryCount - 1; g >= 0; --g) {
        // The table may have shrunk during the last removal, as in removeGeometriesOfType.
        if (g < geometryCount) removeGeometryAt(g);
    }
    return 0;
}

// ---- Tasks --------------------------------------------------------------------------

int ScriptContent::insertTask(TaskContent& task) {
    if (task.id == 0) return 7;
    if (taskCount >= maxTasks) return 9;
    for (int i = 1; i <= taskCount; ++i) {
        if (tasks[i].id == task.id) return 8;
    }
    if (scriptText.length >= editLimit) return 0;
    const std::int32_t position =
        std::min<std::int32_t>(std::max(taskInsertPosition(task.id), 0), scriptText.length);
    const smart_string block = task.write();
    Work work;
    work.put(scriptText.text, static_cast<std::size_t>(position));
    work.put("\n");
    work.put(block.c_str(), block.length());
    // The rest of the text must not join the block's last line. At the end of a closing line the
    // break already there serves; at the start of a line with text one is added.
    const char next = scriptText.text[position];
    if (next != '\0' && next != '\n' && next != '\r') work.put("\n");
    work.put(scriptText.text + position, static_cast<std::size_t>(scriptText.length - position));
    if (work.overflow()) return 0;
    parse(work.text(), false);
    return 0;
}

int ScriptContent::replaceTask(int id, TaskContent& task) {
    if (id <= 0) return 7;
    int index = 0;
    for (int i = 1; i <= taskCount; ++i) {
        if (tasks[i].id == id) {
            index = i;
            break;
        }
    }
    if (index == 0) return 6;
    if (scriptText.length >= editLimit) return 0;
    const std::int32_t length = scriptText.length;
    const std::int32_t start = std::min<std::int32_t>(std::max(tasks[index].span.startOffset, 0), length);
    const std::int32_t end = std::min<std::int32_t>(std::max(tasks[index].span.endOffset, start), length);
    const smart_string block = task.write();
    // The blanks before the old block are dropped and one line feed takes their place, so repeated
    // replacing does not pile up empty lines. A block with only blanks before it starts the text.
    const std::int32_t keep = cutBefore(scriptText.text, start);
    Work work;
    work.put(scriptText.text, static_cast<std::size_t>(keep));
    if (keep > 0) work.put("\n");
    work.put(block.c_str(), block.length());
    // Copying goes on at the end of the span, not at the end of the line, so whatever followed the
    // old block on its closing line now follows the new one.
    work.put(scriptText.text + end, static_cast<std::size_t>(length - end));
    if (work.overflow()) return 0;
    parse(work.text(), false);
    return 0;
}

int ScriptContent::removeTask(int id) {
    if (id < 1) return 7;
    int index = 0;
    for (int i = 1; i <= taskCount; ++i) {
        if (tasks[i].id == id) {
            index = i;
            break;
        }
    }
    if (index == 0) return 6;
    if (scriptText.length >= editLimit) return 0;
    const std::int32_t length = scriptText.length;
    const std::int32_t start = std::min<std::int32_t>(std::max(tasks[index].span.startOffset, 0), length);
    // Unlike replaceTask, this cuts to the end of the closing line, so its comment goes with the
    // block. The line break after it stays and keeps the text before and after the block on
    // separate lines.
    const std::int32_t end =
        lineEnd(scriptText.text, std::min<std::int32_t>(std::max(tasks[index].span.endOffset, start), length), length);
    const std::int32_t keep = cutBefore(scriptText.text, start);
    Work work;
    work.put(scriptText.text, static_cast<std::size_t>(keep));
    work.put(scriptText.text + end, static_cast<std::size_t>(length - end));
    parse(work.text(), false);
    return 0;
}

int ScriptContent::removeAllTasks() {
    if (taskCount == 0) return 0;
    // Finds the smallest start and the largest end, without relying on the order of the table, and
    // cuts that range with a single parse. Whatever stands between the blocks goes with them.
    std::int32_t first = tasks[1].span.startOffset;
    std::int32_t last = tasks[1].span.endOffset;
    for (int i = 2; i <= taskCount; ++i) {
        first = std::min(first, tasks[i].span.startOffset);
        last = std::max(last, tasks[i].span.endOffset);
    }
    // Here a text at editLimit gives 6, not 0 as in the other edits.
    if (scriptText.length >= editLimit) return 6;
    const std::int32_t length = scriptText.length;
    first = std::min<std::int32_t>(std::max(first, 0), length);
    last = lineEnd(scriptText.text, std::min<std::int32_t>(std::max(last, first), length), length);
    const std::int32_t keep = cutBefore(scriptText.text, first);
    Work work;
    work.put(scriptText.text, static_cast<std::size_t>(keep));
    work.put(scriptText.text + last, static_cast<std::size_t>(length - last));
    parse(work.text(), false);
    return 0;
}

int ScriptContent::enableAllTasks() {
    for (int i = 1; i <= taskCount; ++i) {
        if (tasks[i].isEnabled()) continue;
        // Works on a copy because replaceTask parses the text, which rebuilds the table that the
        // entry belongs to. On a failure the loop ends, and the tasks enabled before it stay
        // enabled.
        TaskContent task(tasks[i]);
        if (!task.setEnabled(true)) return 6;
        const int result = replaceTask(task.id, task);
        if (result != 0) return result;
    }
    return 0;
}
