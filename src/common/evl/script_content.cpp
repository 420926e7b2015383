/*
 * Keeps a script text together with the tables derived from it. parse stores the text, empties the
 * tables through reset and hands the model to the installed Rules XML applier or script compiler,
 * which is to fill them. In a compiler run, beginTask selects a task entry, markGeometryUse counts
 * references against it and endTask closes it. Between runs, the use bookkeeping adds pending
 * counts to the compiled ones and adjusts the edited task's mask bits. Exports write the text
 * without the tables, so importScript sends the text it read back through parse.
 */
#include "common/evl/script_content.h"

#include <cstring>

#include "common/evl/rules_xml_seam.h"
#include "common/evl/script_compiler.h"
#include "common/evl/script_parser_lock.h"
#include "common/foundation/big_endian.h"
#include "common/foundation/trace_log.h"
#include "common/share/unzip/packed_buffer.h"

namespace {

constexpr const char* rulesPattern = "^[ \t\n\r]*<Rules>";
// Plain records hold at most this many characters and the zero byte.
constexpr std::uint32_t plainLimit = PackedScript::dataSize - 1;
// Longest text the model compiles.
constexpr std::uint32_t textLimit = ScriptText::capacity - 2;
// Room for the packed stream when only its size is wanted.
constexpr std::uint32_t sizingRoom = 16380;

// Id 1 is the top bit, 0x80000000, and id 32 is bit 0, the reverse of the task masks, where task 1
// is bit 0. Callers must keep id within 1..32, since another value gives an invalid shift count.
std::uint32_t bitOfId(int id) {
    return 1u << (32 - id);
}

}  // namespace

// With ids 1 and 2 taken (mask 0xC0000000), the upward search gives 3 and the downward one 32.
int findFreeBit(std::uint32_t mask, bool lowest) {
    if (lowest) {
        for (int id = 1; id <= 32; ++id) {
            if ((mask & bitOfId(id)) == 0) return id;
        }
    } else {
        for (int id = 32; id >= 1; --id) {
            if ((mask & bitOfId(id)) == 0) return id;
        }
    }
    return 0;
}

// ---- Construction and copy --------------------------------------------------

ScriptContent::ScriptContent(std::int32_t width, std::int32_t height) : ScriptContent(width, height, nullptr) {}

ScriptContent::ScriptContent(std::int32_t width, std::int32_t height, SyntaxCheckerCallback* checkerCallback)
    : callback(checkerCallback) {
    resolution.setSize(width, height);
    reset();
}

// The delegated constructor leaves editTask at 0, so the assignment takes the masks over without
// recomputing them.
ScriptContent::ScriptContent(const ScriptContent& other)
    : ScriptContent(other.resolution.width, other.resolution.height, nullptr) {
    *this = other;
}

ScriptContent::~ScriptContent() {
    reset();
}

ScriptContent& ScriptContent::operator=(const ScriptContent& other) {
    if (this == &other) return *this;
    std::memcpy(usedIds, other.usedIds, sizeof usedIds);
    resolution = other.resolution;
    geometryCount = other.geometryCount;
    taskCount = other.taskCount;
    compileTaskIndex = other.compileTaskIndex;
    for (int i = 0; i <= taskCount && i <= maxTasks; ++i) tasks[i] = other.tasks[i];
    scriptText.format = other.scriptText.format;
    scriptText.languageLevel = other.scriptText.languageLevel;
    scriptText.length = other.scriptText.length;
    std::memcpy(scriptText.text, other.scriptText.text, other.scriptText.length + 1u);
    // Records are copied as raw bytes, so ScriptGeometry must stay a type for which that is valid.
    std::memcpy(static_cast<void*>(geometries), other.geometries, sizeof geometries);
    std::memcpy(taskUse, other.taskUse, sizeof taskUse);
    std::memcpy(outsideUse, other.outsideUse, sizeof outsideUse);
    resolutionSpan = other.resolutionSpan;
    std::memcpy(taskMasks, other.taskMasks, sizeof taskMasks);
    // The edited task's bits follow this model's own pending uses.
    if (editTask >= 1 && editTask <= maxTasks) {
        // Runs last because it needs the copied geometries and counts: 2 compiled uses with a
        // pending -2 give 0 and clear the bit, whatever the source's mask said.
        for (int g = 0; g < geometryCount; ++g) {
            setTaskBit(g, editTask, pendingCount(geometries[g]) + taskUse[g][editTask - 1] > 0);
        }
    }
    return *this;
}

// Text, picture size and pendingUse are left alone. editTask drops to 0, so use changes are
// refused until resetGeometryUse names a task again.
void ScriptContent::reset() {
    geometryCount = 0;
    taskCount = 0;
    compileTaskIndex = 0;
    resolutionSpan = ScriptSpan{};
    tasks[0].set(ScriptSpan{}, 0, 0, outsideTaskId, smart_string(), false, true);
    editTask = 0;
    std::memset(taskMasks, 0, sizeof taskMasks);
    std::memset(taskUse, 0, sizeof taskUse);
    std::memset(outsideUse, 0, sizeof outsideUse);
    std::memset(usedIds, 0, sizeof usedIds);
}

// ---- Text --------------------------------------------------------------------

int ScriptContent::copyText(char* buffer, std::uint32_t capacity) const {
    std::uint32_t bytes = scriptText.length + 1u;
    if (buffer == nullptr || bytes >= capacity) return -1;
    std::memcpy(buffer, scriptText.text, bytes);
    return static_cast<int>(bytes);
}

int ScriptContent::parse(const char* text, bool validateRoutes) {
    if (text == nullptr) text = "";
    std::uint32_t length = static_cast<std::uint32_t>(strnlen(text, ScriptText::capacity));
    // Checked before anything is written, so a refused text leaves the model as it was.
    if (length + 1 >= ScriptText::capacity) return -2;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    bool rules = smart_string::borrow(text).matchPattern(rulesPattern, start, end);
    // Set from the text on each parse, so it replaces the format importScript took from the
    // record. A text without a leading Rules tag, the empty one included, counts as a task script.
    scriptText.format = rules ? 2 : 1;
    // importScript passes this very buffer, so source and destination can be the same memory,
    // which memcpy does not allow.
    std::memmove(scriptText.text, text, length);
    scriptText.text[length] = 0;
    scriptText.length = static_cast<std::uint16_t>(length);

    // Emptied before the format is looked at, so a text that is then refused stays stored with
    // empty tables.
    reset();
    if (scriptText.format != 1) {
        RulesXmlApplierIfc* applier = rulesXmlApplier();
        if (applier != nullptr) return applier->applyRulesXml(*this) == 0 ? 0 : 1;
        if (traceLogEnabled()) traceLogPuts(rulesXmlRefusedText);
        return 1;
    }
    ScriptCompilerIfc* compiler = scriptCompiler();
    if (compiler == nullptr) return 1;
    // Only a Resolution statement in the text makes the range custom.
    resolution.setMin(0, 0);
    resolution.setMax(resolution.width, resolution.height);
    // Held until compileScript returns, so compilations started here run one after another.
    lock::ScopedLock guard(scriptParserMutex());
    return compiler->compileScript(*this, validateRoutes);
}

void ScriptContent::clear() {
    scriptText.length = 0;
    scriptText.text[0] = 0;
    reset();
}

// ---- Geometries ------------------------------------------------------------

int ScriptContent::findGeometryIndex(int id, int type) const {
    if (id <= 0) return -1;
    for (int g = 0; g < geometryCount; ++g) {
        if (geometries[g].id == id && geometries[g].type == type) return g;
    }
    return -1;
}

const ScriptGeometry* ScriptContent::geometryAt(int index) const {
    return index >= 0 && index < geometryCount ? &geometries[index] : nullptr;
}

const ScriptGeometry* ScriptContent::findGeometry(int id, int type) const {
    int g = findGeometryIndex(id, type);
    return g < 0 ? nullptr : &geometries[g];
}

int ScriptContent::copyGeometry(int id, int type, ScriptGeometry& out) const {
    if (id <= 0) return 2;
    int g = findGeometryIndex(id, type);
    if (g < 0) return 1;
    out = geometries[g];
    return 0;
}

std::uint32_t ScriptContent::geometryTaskMask(int id, int type) const {
    int g = findGeometryIndex(id, type);
    return g < 0 ? 0 : taskMasks[g];
}

// Ids may repeat between types, so other types are skipped: with 1, 2 and 4 in use for this type
// the result is 3.
int ScriptContent::nextFreeGeometryId(int type) const {
    std::uint32_t used = 0;
    for (int g = 0; g < geometryCount; ++g) {
        int id = geometries[g].id;
        if (geometries[g].type == type && id >= 1 && id <= 32) used |= 1u << (id - 1);
    }
    for (int id = 1; id <= 32; ++id) {
        if ((used & 1u << (id - 1)) == 0) return id;
    }
    return 33;
}

int ScriptContent::compareGeometries(const ScriptContent& other, GeometryDiff& out) const {
    bool sizeChanged =
        other.resolution.width != resolution.width || other.resolution.height != resolution.height;
    bool found[maxGeometries] = {};
    out.count = geometryCount;
    // Each old geometry starts as removed and is reclassified when other holds it too. Old A and B
    // against new B (edited) and C give removed, changed, added, with count 3.
    for (int j = 0; j < geometryCount; ++j) {
        out.status[j] = GeometryDiff::removed;
        out.records[j] = geometries[j];
    }
    for (int g = 0; g < other.geometryCount; ++g) {
        const ScriptGeometry& theirs = other.geometries[g];
        int j = findGeometryIndex(theirs.id, theirs.type);
        if (j >= 0 && !found[j]) {
            found[j] = true;
            if (!sizeChanged && sameGeometry(geometries[j], theirs) && taskMasks[j] == other.taskMasks[g]) {
                out.status[j] = GeometryDiff::unchanged;
            } else {
                out.status[j] = GeometryDiff::changed;
                out.records[j] = theirs;
            }
        } else if (out.count < GeometryDiff::capacity) {
            out.status[out.count] = GeometryDiff::added;
            out.records[out.count] = theirs;
            ++out.count;
        }
    }
    return 0;
}

// ---- Tasks -------------------------------------------------------------------

int ScriptContent::getTask(int id, TaskContent& out) const {
    out.reset();
    if (id <= 0) return 7;
    for (int i = 1; i <= taskCount; ++i) {
        if (tasks[i].id == id) {
            out = tasks[i];
            return 0;
        }
    }
    return 6;
}

// The bound is maxTasks, not taskCount, so an index past the last task still yields an entry, but
// one that no current task fills.
TaskContent& ScriptContent::taskAt(int index) {
    return index >= 0 && index < maxTasks ? tasks[index + 1] : tasks[0];
}

const TaskContent& ScriptContent::taskAt(int index) const {
    return index >= 0 && index < maxTasks ? tasks[index + 1] : tasks[0];
}

// ---- Use bookkeeping -------------------------------------------------------

std::int32_t ScriptContent::pendingCount(const ScriptGeometry& g) const {
    return pendingUse.count(g.type, g.id);
}

// taskId must be 1..16: task 3 is bit 2 (value 4), while 17 would hit the bit for references
// outside tasks.
void ScriptContent::setTaskBit(int geometry, int taskId, bool on) {
    std::uint32_t bit = 1u << (taskId - 1);
    taskMasks[geometry] = on ? taskMasks[geometry] | bit : taskMasks[geometry] & ~bit;
}

void ScriptContent::resetGeometryUse(int taskId) {
    pendingUse.clear();
    editTask = taskId >= 1 && taskId <= maxTasks ? static_cast<std::uint8_t>(taskId) : 0;
}

void ScriptContent::clearGeometryUse() {
    pendingUse.clear();
    editTask = 0;
}

// The pending use is counted even when the geometry is not in the table, so false can also follow
// a recorded use. True means that pending and compiled uses add up to more than 0 and the edited
// task's bit is set.
bool ScriptContent::addGeometryUse(int id, int type) {
    // The range check comes before the 16-bit casts, which would turn id 65537 into id 1.
    if (editTask == 0 || id <= 0 || id > 0xFFFF || type < 0 || type > 0xFFFF) return false;
    if (!pendingUse.add(static_cast<std::uint16_t>(type), static_cast<std::uint16_t>(id), 1)) return false;
    int g = findGeometryIndex(id, type);
    if (g < 0 || pendingCount(geometries[g]) + taskUse[g][editTask - 1] <= 0) return false;
    setTaskBit(g, editTask, true);
    return true;
}

bool ScriptContent::removeGeometryUse(int id, int type) {
    if (editTask == 0 || id <= 0 || id > 0xFFFF || type < 0 || type > 0xFFFF) return false;
    if (!pendingUse.add(static_cast<std::uint16_t>(type), static_cast<std::uint16_t>(id), -1)) return false;
    int g = findGeometryIndex(id, type);
    // The bit goes when the sum is exactly 0: with 2 compiled uses and nothing pending, the first
    // removal leaves 1 and returns false, the second leaves 0 and returns true.
    if (g < 0 || pendingCount(geometries[g]) + taskUse[g][editTask - 1] != 0) return false;
    setTaskBit(g, editTask, false);
    return true;
}

// ---- Ids ---------------------------------------------------------------------

void ScriptContent::clearUsedIds() {
    std::memset(usedIds, 0, sizeof usedIds);
}

int ScriptContent::findFreeId(std::uint32_t kinds, bool lowest) const {
    std::uint32_t mask = 0;
    // Flags and indexes differ in order (counters are flag 0x08 but index 4, loitering 0x10 but
    // index 3), so each flag is mapped by name. With kinds 0 the mask stays empty and the result
    // is 1 or 32.
    if (kinds & idKindStates) mask |= usedIds[usedStates];
    if (kinds & idKindStates129) mask |= usedIds[usedStates129];
    if (kinds & idKindEvents) mask |= usedIds[usedEvents];
    if (kinds & idKindLoitering) mask |= usedIds[usedLoitering];
    if (kinds & idKindCounters) mask |= usedIds[usedCounters];
    if (kinds & idKindColourHistograms) mask |= usedIds[usedColourHistograms];
    return findFreeBit(mask, lowest);
}

void ScriptContent::markUsedId(int mask, int id) {
    if (mask < 0 || mask >= 6 || id < 1 || id > 32) return;
    usedIds[mask] |= bitOfId(id);
}

// ---- Packed form -----------------------------------------------------------

void ScriptContent::exportScript(PackedScript& out, bool compress) const {
    std::memset(&out, 0, sizeof out);
    std::uint32_t length = scriptText.length;
    if (!compress && length <= plainLimit) {
        out.format = scriptText.format;
        out.languageLevel = scriptText.languageLevel;
        out.size = static_cast<std::uint16_t>(length);
        std::memcpy(out.data, scriptText.text, length + 1);
        return;
    }
    std::uint32_t count = length + 1;
    // The count includes the zero byte: 2999 characters store 3000, the bytes 0x0B and 0xB8.
    bigEndian::store16(out.data, static_cast<std::uint16_t>(count));
    std::uint32_t packed = PackedScript::dataSize - 2;
    if (zipBuffer(out.data + 2, &packed, scriptText.text, count) != 1 || packed + 2 > PackedScript::dataSize) {
        // The count already stands in data, so a failure has to wipe the whole record.
        std::memset(&out, 0, sizeof out);
        return;
    }
    out.format = scriptText.format;
    out.languageLevel = scriptText.languageLevel;
    out.compressed = 1;
    out.size = static_cast<std::uint16_t>(packed + 2);
}

// Packs into a buffer larger than the record's, so the result can exceed 2000 for a script that
// exportScript could not store. The plain size leaves out the zero byte; the packed one includes
// the 2 count bytes.
int ScriptContent::scriptSize(bool compressed) const {
    if (!compressed) return scriptText.length;
    std::uint8_t room[sizingRoom];
    std::uint32_t packed = sizingRoom;
    if (zipBuffer(room, &packed, scriptText.text, scriptText.length + 1u) != 1) return -1;
    return static_cast<int>(packed + 2);
}

void ScriptContent::exportFitting(PackedScript& out) const {
    if (scriptText.length < PackedScript::dataSize) {
        exportScript(out, false);
        return;
    }
    exportScript(out, true);
    // Stricter than exportScript, which accepts a size of exactly 2000; here 1999 is the largest
    // packed size kept.
    if (out.size >= PackedScript::dataSize) std::memset(&out, 0, sizeof out);
}

void ScriptContent::exportCompressedFitting(PackedScript& out) const {
    // A text of 0 or 1 character is stored plain; from 2 characters on it is packed, even if it
    // would fit plain.
    if (scriptText.length < 2) {
        exportScript(out, false);
        return;
    }
    exportScript(out, true);
    if (out.size >= PackedScript::dataSize) std::memset(&out, 0, sizeof out);
}

int ScriptContent::importScript(const PackedScript& in) {
    scriptText.format = in.format;
    scriptText.languageLevel = in.languageLevel;
    // Emptied first, so a record that matches neither branch below is parsed as an empty text.
    scriptText.length = 0;
    scriptText.text[0] = 0;
    std::uint32_t size = in.size;
    if (in.compressed == 0 && size <= plainLimit) {
        std::memcpy(scriptText.text, in.data, size);
        scriptText.text[size] = 0;
    } else if (in.compressed == 1 && size >= 2 && size <= PackedScript::dataSize &&
               (in.data[0] != 0 || in.data[1] != 0)) {
        // Room on the way in, unpacked byte count on the way out. The size check above keeps size
        // - 2 from wrapping, and the count stored in the record is tested only for being non-zero.
        std::uint32_t unpacked = ScriptText::capacity;
        if (unzipBuffer(in.data + 2, size - 2, scriptText.text, &unpacked) == 0) {
            scriptText.text[0] = 0;
        } else {
            // Leaves place for the zero byte and keeps the length within what parse accepts.
            if (unpacked > textLimit) unpacked = textLimit;
            scriptText.text[unpacked] = 0;
        }
    }
    scriptText.length = static_cast<std::uint16_t>(strnlen(scriptText.text, ScriptText::capacity));
    return parse(scriptText.text, false);
}

// ---- Recording ---------------------------------------------------------------

int ScriptContent::addGeometry(const ScriptGeometry& record) {
    if (record.id == 0) return 2;
    if (geometryCount >= maxGeometries) return 4;
    if (findGeometryIndex(record.id, record.type) >= 0) return 3;
    geometries[geometryCount++] = record;
    return 0;
}

void ScriptContent::markGeometryUse(int id, int type) {
    if (type == 0) return;
    if (compileTaskIndex < 0 || compileTaskIndex > maxTasks) compileTaskIndex = 0;
    int g = findGeometryIndex(id, type);
    if (g < 0) return;
    if (compileTaskIndex == 0) {
        if (outsideUse[g] < INT32_MAX) ++outsideUse[g];
        taskMasks[g] |= outsideTaskBit;
        return;
    }
    // A block with an id outside 1..16 is refused by the checker; its
    // references count nowhere.
    int t = tasks[compileTaskIndex].id;
    if (t < 1 || t > maxTasks) return;
    // Counted under the task's id, not its position: a first block with id 7 uses column 6.
    std::int8_t& uses = taskUse[g][t - 1];
    if (uses < 127) ++uses;
    // A pending removal for the edited task holds the bit back: with pending -1 the first
    // reference gives 0 and the second sets the bit.
    std::int32_t pending = editTask == t ? pendingCount(geometries[g]) : 0;
    if (uses + pending > 0) setTaskBit(g, t, true);
}

// Fills the entry after the last task but leaves taskCount alone, so getTask does not find the
// task until endTask. markGeometryUse reads the id stored here, so this must run before the
// block's references are marked.
int ScriptContent::beginTask(const TaskContent& task) {
    if (taskCount >= maxTasks) return 9;
    compileTaskIndex = taskCount + 1;
    tasks[compileTaskIndex] = task;
    return 0;
}

int ScriptContent::endTask(const TaskContent& task) {
    if (scriptText.length >= editLimit || taskCount >= maxTasks) {
        compileTaskIndex = 0;
        return 9;
    }
    // Raised before the checks below, so results 6 and -1 leave the task in the table.
    ++taskCount;
    TaskContent& entry = tasks[taskCount];
    entry = task;
    std::int32_t start = task.span.startOffset;
    std::int32_t end = task.span.endOffset;
    if (end < start) return 6;
    std::int32_t length = scriptText.length;
    if (start < 0) start = 0;
    // endOffset is inclusive and is cut to the text: start 10, end 19 and length 15 give 14 - 10 +
    // 1 = 5 bytes; a start at or past the text's end gives 0.
    std::int32_t bytes = start < length ? (end < length ? end : length - 1) - start + 1 : 0;
    compileTaskIndex = 0;
    if (bytes <= 0) return 0;
    const char* block = scriptText.text + start;
    int read = entry.readBlock(block, static_cast<std::uint32_t>(bytes));
    // A 0 from readBlock passes the same bytes on to readCompiledBlock; a negative result from
    // either ends in -1.
    if (read == 0) read = entry.readCompiledBlock(block, static_cast<std::uint32_t>(bytes));
    if (read < 0) return -1;
    return 0;
}
