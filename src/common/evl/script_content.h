#pragma once
// The model of one task script: its text (the master copy), the geometries
// and tasks the last compilation recorded, the coordinate system of its
// Resolution statement and which task uses which geometry. The tables are
// rebuilt from the text by every compilation through the recording
// operations below; only the graphic editor's use bookkeeping changes them
// in between.
//
// Result codes: 0 done; 1 geometry not found, or not compiled; 2 geometry id
// 0 or negative; 3 geometry exists; 4 40 geometries exist; 6 task not found,
// or an inverted task span; 7 task id 0 or negative; 9 16 tasks exist, or a
// text too long; -1 import or size computation failed; -2 text too long.

#include <cstdint>

#include "common/evl/geometry_diff.h"
#include "common/evl/geometry_use_map.h"
#include "common/evl/packed_script.h"
#include "common/evl/script_geometry.h"
#include "common/evl/script_resolution.h"
#include "common/evl/script_span.h"
#include "common/evl/script_text.h"
#include "common/evl/task_content.h"

class SyntaxCheckerCallback;

// Kinds of definition ids, as flags of findFreeId and indexes of usedIds.
enum ScriptIdKind : std::uint32_t {
    idKindStates = 0x01,
    idKindStates129 = 0x02,
    idKindEvents = 0x04,
    idKindCounters = 0x08,
    idKindLoitering = 0x10,
    idKindColourHistograms = 0x20,
};
enum ScriptIdMask : int {
    usedStates = 0,
    usedStates129 = 1,
    usedEvents = 2,
    usedLoitering = 3,
    usedCounters = 4,
    usedColourHistograms = 5,
};

// First id 1..32 whose bit (32 - id) is clear, upwards from 1 when lowest,
// downwards from 32 otherwise; 0 when none.
int findFreeBit(std::uint32_t mask, bool lowest);

class ScriptContent {
public:
    static constexpr int maxGeometries = 40;
    static constexpr int maxTasks = 16;
    // Text length from which an edit leaves the text alone.
    static constexpr std::uint32_t editLimit = ScriptText::capacity - 1;
    // The task id of the scratch entry, used for references outside tasks.
    static constexpr std::uint8_t outsideTaskId = 17;
    // Mask bit of references outside every task block.
    static constexpr std::uint32_t outsideTaskBit = 1u << 16;

    ScriptContent(std::int32_t width, std::int32_t height);
    ScriptContent(std::int32_t width, std::int32_t height, SyntaxCheckerCallback* callback);
    ScriptContent(const ScriptContent& other);
    ~ScriptContent();
    // A value copy (not the pending uses, callback or editTask); with an
    // editTask set, the target's bits for it are recomputed from its own
    // pending uses.
    ScriptContent& operator=(const ScriptContent& other);

    // ---- Text ---------------------------------------------------------------
    const char* text() const { return scriptText.text; }
    // Copies text and terminator; the bytes copied (length + 1), -1 when
    // length + 1 >= capacity.
    int copyText(char* buffer, std::uint32_t capacity) const;
    bool hasResolution() const { return resolutionSpan.startOffset != resolutionSpan.endOffset; }
    // Stores the text and compiles it: 0 compiled, 1 not compiled (Rules XML
    // or no compiler or aborted), -2 too long (nothing changed).
    int parse(const char* text, bool validateRoutes);
    // Empties the text and the tables; format and level stay.
    void clear();
    // Appends text (-2, nothing changed, when the result would not fit)
    // and compiles a task script again: the append result plus the
    // compile result.
    int appendText(const char* text);
    // A new picture size, then the text compiled again.
    void setResolution(std::int32_t width, std::int32_t height);
    // Writes (or replaces) the statement Resolution := { Min(-1, -1)
    // Max(1, 1) }; and compiles; 0.
    int writeResolution();

    // ---- Text edits (each compiles the whole text again) ----------------------
    // Offset at which a geometry statement with this id goes: after the
    // Resolution statement and every geometry with an id up to id (counter
    // positions left out). insertPosition(256) is where tasks begin.
    std::int32_t insertPosition(int id) const;
    // Offset at which a task block with this id goes.
    std::int32_t taskInsertPosition(int id) const;
    // 0; 2 id 0; 3 exists; 4 40 geometries; 10 nothing written or the text
    // did not compile. A text of 16383 characters or more is left alone (0).
    int insertGeometry(const ScriptGeometry& record);
    // 0; 2 id <= 0; 1 not found. A statement of the same length is written
    // in place without compiling.
    int replaceGeometry(int id, int type, const ScriptGeometry& record);
    // 0; 2 id <= 0 (or index outside the table); 1 not found.
    int removeGeometry(int id, int type);
    int removeGeometryAt(int index);
    // Last first; 0.
    int removeGeometriesOfType(int type);
    int removeAllGeometries();
    // 0; 7 id 0; 8 exists; 9 16 tasks.
    int insertTask(TaskContent& task);
    // 0; 7 id <= 0; 6 not found.
    int replaceTask(int id, TaskContent& task);
    // 0; 7 id < 1; 6 not found.
    int removeTask(int id);
    // 0; 6 when the text is too long to edit.
    int removeAllTasks();
    // Every disabled task enabled and written back; the first non-zero
    // result, else 0.
    int enableAllTasks();
    // The tables emptied for a new compilation; the text stays.
    void reset();

    // ---- Geometries -----------------------------------------------------------
    const ScriptGeometry* geometryAt(int index) const;
    const ScriptGeometry* findGeometry(int id, int type) const;
    int copyGeometry(int id, int type, ScriptGeometry& out) const;
    // The geometry's task mask; 0 when not found.
    std::uint32_t geometryTaskMask(int id, int type) const;
    // Smallest id 1..32 free for the type; 33 when none.
    int nextFreeGeometryId(int type) const;
    // The changes of other against this model; 0.
    int compareGeometries(const ScriptContent& other, GeometryDiff& out) const;

    // ---- Tasks -----------------------------------------------------------------
    int getTask(int id, TaskContent& out) const;
    // tasks[index + 1] for index 0..15, the scratch entry otherwise.
    TaskContent& taskAt(int index);
    const TaskContent& taskAt(int index) const;

    // ---- Use bookkeeping of the graphic editor ----------------------------------
    // Empties the pending uses and edits the task (1..16; another id edits
    // none).
    void resetGeometryUse(int taskId);
    void clearGeometryUse();
    [[nodiscard]] bool addGeometryUse(int id, int type);
    [[nodiscard]] bool removeGeometryUse(int id, int type);

    // ---- Ids for new definitions ------------------------------------------------
    void clearUsedIds();
    // Free in the union of the masks that the ScriptIdKind flags select.
    int findFreeId(std::uint32_t kinds, bool lowest) const;
    // Records id 1..32 (others are ignored) in usedIds[mask].
    void markUsedId(int mask, int id);

    // ---- Packed form -------------------------------------------------------------
    // A text of 2000 characters or more is always packed; a packed text
    // that does not fit leaves the record all zero.
    void exportScript(PackedScript& out, bool compress) const;
    // Text length, or packed length + 2; -1 when packing failed.
    int scriptSize(bool compressed) const;
    void exportFitting(PackedScript& out) const;
    void exportCompressedFitting(PackedScript& out) const;
    // Takes the text (an unreadable record leaves it empty) and compiles it;
    // the compile result.
    int importScript(const PackedScript& in);

    // ---- Recording, while the compiler runs ---------------------------------------
    int addGeometry(const ScriptGeometry& record);
    void markGeometryUse(int id, int type);
    // 0; 9 when 16 tasks exist.
    int beginTask(const TaskContent& task);
    // 0; 9 when 16 tasks exist or the text is too long; 6 for an inverted
    // span; -1 when the block's body could not be stored (out of memory).
    int endTask(const TaskContent& task);
    void setResolutionSpan(const ScriptSpan& span) { resolutionSpan = span; }

    // ---- Data -------------------------------------------------------------------------
    // Ids in use per kind: id n is bit (32 - n) of usedIds[ScriptIdMask].
    std::uint32_t usedIds[6] = {};
    ScriptResolution resolution;
    std::int32_t geometryCount = 0;
    std::int32_t taskCount = 0;
    // Entry of tasks whose block is being compiled; 0 outside a task.
    std::int32_t compileTaskIndex = 0;
    // Start offset equal to end offset: the text has no Resolution statement.
    ScriptSpan resolutionSpan;
    ScriptGeometry geometries[maxGeometries];
    // Per geometry: bit (t - 1) when task t uses it, bit 16 when the script
    // uses it outside every task block.
    std::uint32_t taskMasks[maxGeometries] = {};
    // Per geometry and task id 1..16 (index id - 1): references counted by
    // the last compilation.
    std::int8_t taskUse[maxGeometries][maxTasks] = {};
    // Per geometry: references outside every task block.
    std::int32_t outsideUse[maxGeometries] = {};
    // Task the graphic editor edits; 0 = none.
    std::uint8_t editTask = 0;
    GeometryUseMap pendingUse;
    // Entry 0 is scratch; 1..taskCount are the tasks in text order.
    TaskContent tasks[maxTasks + 1];
    ScriptText scriptText;
    SyntaxCheckerCallback* callback = nullptr;

private:
    int findGeometryIndex(int id, int type) const;
    void setTaskBit(int geometry, int taskId, bool on);
    std::int32_t pendingCount(const ScriptGeometry& g) const;
};
