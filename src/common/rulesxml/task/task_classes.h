#pragma once
// The twenty task classes. Each embeds its elements (a task is one
// allocation) and registers them in the order of its element table.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/rulesxml/task/task.h"
#include "common/rulesxml/task/task_element.h"

namespace kiv {

// The elements of a task class, as "GL CODE" entries separated by ";":
// "P<kind>" plain, "I<mask>" identifier taking the highest free id,
// "I<mask>t" identifier preset to the task's index (masks: 1 states, 2
// kind-129 states, 4 events, 8 counters), "OC" object constraints, "SC"
// select colour, "SL" select class, "FC" flow constraints, "CD" crowd
// density, "LC" loitering condition, "VE" video error, "SI" simple (offset
// 50, scale -0.5), "HD" head detection, "FD" flow direction, "CF" counter
// flow, "CP" counter position, "CS" counter settings, "IR<kind>" idle or
// removed, "OA" occupancy alarm, "MC" motion constraints.
struct ClassTable {
    std::uint8_t type;
    const char* name;
    const char* elements;
};

class TableTask : public Task {
public:
    // text null: the committed template of the class.
    TableTask(const ClassTable& table, std::uint32_t* usedIds, std::uint8_t index, MemoryManager* manager, const char* text);
    ~TableTask() override;

    static constexpr std::size_t slotSize =
        std::max({sizeof(TaskElement), sizeof(ObjectConstraintsElement), sizeof(SelectColorElement), sizeof(SelectClassElement),
                  sizeof(FlowConstraintsElement), sizeof(CrowdDensityElement), sizeof(LoiteringConditionElement),
                  sizeof(VideoErrorElement), sizeof(SimpleElement), sizeof(HeadDetectionElement), sizeof(FlowDirectionElement),
                  sizeof(CounterFlowElement), sizeof(CounterPositionTaskElement), sizeof(CounterSettingsTaskElement),
                  sizeof(IdleRemovedElement), sizeof(OccupancyAlarmElement), sizeof(MotionConstraintsElement),
                  sizeof(EIDCreatorElement)});
    static constexpr std::size_t slotStride =
        (slotSize + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

private:
    template <typename T, typename... Args>
    T* place(Args&&... args);
    TaskElement* make(std::string_view code, std::uint32_t* usedIds, std::uint8_t index);

    alignas(std::max_align_t) unsigned char storage_[tableSize][slotStride];
    TaskElement* built_[tableSize] = {};
    int count_ = 0;
};

// The class table of a type; null for a type without a class.
const ClassTable* taskClassTable(std::uint8_t type);

#define GUNWALE_TASK_CLASSES(X)                                                                                  \
    X(1, ObjectInField) X(2, CrossingLines) X(3, Loitering) X(5, ConditionChange) X(6, FollowingRoute)          \
    X(7, Tampering) X(8, RemovedObject) X(9, IdleObject) X(10, EnteringField) X(11, LeavingField)               \
    X(13, SimilaritySearch) X(14, CrowdDetection) X(15, Counting) X(16, PeopleCounting) X(17, LineCounting)     \
    X(18, OccupancyCounting) X(40, FlowInField) X(41, CounterFlowInField) X(42, MotionInField)                  \
    X(43, MotionRegionDetector)

#define GUNWALE_DECLARE_TASK_CLASS(type, name)                                                                   \
    class name##Task final : public TableTask {                                                                 \
    public:                                                                                                     \
        name##Task(std::uint32_t* usedIds, std::uint8_t index, MemoryManager* manager, const char* text = nullptr) \
            : TableTask(*taskClassTable(type), usedIds, index, manager, text) {}                                \
    };
GUNWALE_TASK_CLASSES(GUNWALE_DECLARE_TASK_CLASS)
#undef GUNWALE_DECLARE_TASK_CLASS

}  // namespace kiv
