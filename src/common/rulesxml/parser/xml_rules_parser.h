#pragma once
// The Rules XML parser object: loads a task script or a Rules XML document
// into its script model (the master copy of detectors and tasks), keeps the
// Rules document of that model, and applies the elements of a document to
// the model through the walk's handlers: detectors become geometry
// statements, tasks become task blocks rendered from their templates.

#include <cstdint>
#include <cstring>

#include <pugixml.hpp>

#include "common/evl/script_content.h"
#include "common/foundation/lock.h"
#include "common/foundation/smart_string.h"
#include "common/foundation/tracked_memory.h"
#include "common/rulesxml/format/rules_format.h"
#include "common/rulesxml/task/task.h"
#include "common/rulesxml/walk/xml_parser.h"
#include "common/share/vcd/colordb/color_convert.h"

class SyntaxCheckerCallback;

namespace kiv {

// Bump allocator over an inline array: no alignment, no reuse; release does
// nothing. Emptied only by empty().
template <std::uint32_t Size>
class StackBuffer final : public MemoryManager {
public:
    StackBuffer() = default;
    StackBuffer(const StackBuffer&) = delete;
    StackBuffer& operator=(const StackBuffer&) = delete;

    void* allocate(std::uint32_t size) override {
        if (size >= Size - used_) return nullptr;
        void* block = bytes_ + used_;
        used_ += size;
        return block;
    }
    void release(void*) override {}
    void empty() {
        used_ = 0;
        std::memset(bytes_, 0, Size);
    }
    std::uint32_t used() const { return used_; }

private:
    std::uint32_t used_ = 0;
    std::uint8_t bytes_[Size] = {};
};

inline constexpr std::uint32_t rulesBufferSize = 33000;
// The algorithm id that makes a device uncalibrated when it is taken as the
// default.
inline constexpr std::uint32_t uncalibratedAlgorithmId = 0xA0FA0;

struct DeviceRecord {
    std::uint32_t algorithmId = 0;  // the family in the upper 16 bits
    std::uint32_t defaultAlgorithmId = 0;
    std::uint8_t spare[4] = {};
    std::uint8_t calibrated = 1;
    std::uint8_t spare2[3] = {};
};
static_assert(sizeof(DeviceRecord) == 16);

// Byte 1 the number of offered task types, bytes 2 onwards their codes.
struct Capabilities {
    std::uint8_t bytes[36] = {};
    // At most 34 codes fit the record.
    std::uint8_t typeCount() const { return bytes[1] > 34 ? 34 : bytes[1]; }
    bool hasDefaultTask() const { return bytes[1] != 0; }
    std::uint8_t defaultTaskType() const { return bytes[2]; }
};

// Where a load failed: the walk's result, the handler's text and the line
// of the element that was being walked (0 when unknown).
struct RulesLoadError {
    std::int32_t code = -1;
    smart_string message;
    int line = 0;
};

class XmlRulesParser final : public XMLParser {
public:
    XmlRulesParser(std::int32_t width, std::int32_t height);
    XmlRulesParser();
    XmlRulesParser(const XmlRulesParser&) = delete;
    XmlRulesParser& operator=(const XmlRulesParser&) = delete;
    ~XmlRulesParser();

    // Loads a task script or a Rules XML document (a text that begins, after
    // blanks and an optional XML declaration, with a Rules start tag).
    // Returns whether the last task-script compile succeeded; a Rules
    // document whose walk fails gives false.
    [[nodiscard]] bool parse(const char* text, const DeviceRecord& device, SyntaxCheckerCallback* callback);
    // Kind 1 the script text, kind 2 the Rules document; otherwise empty.
    [[nodiscard]] bool getText(smart_string& out, int kind);
    bool getScriptModel(ScriptContent& out) const;
    bool setModel(const ScriptContent& model, const Capabilities& capabilities, const DeviceRecord& device);
    void reset();
    bool isScriptCompiled() const { return scriptCompiled_; }
    static const char* errorText(std::int32_t code);

    // A request on a "/Rules" path: "GET /Rules/Task/3/Name", PUT, POST or
    // DELETE with content; the reply is XML of the addressed elements or a
    // data element with an error.
    void request(smart_string& reply, const char* line, const char* content, bool indent);
    static smart_string errorReply(std::int32_t code);
    // "/Rules/Task/3/Name" is /Rules/Task[@id="3"]/Name.
    static smart_string pathToXPath(const char* line);
    static smart_string answerXPath(pugi::xml_node document, const char* expression, bool indent);
    // The node a request's content goes into (or, keepLast, its target);
    // a final number of the path comes back in id.
    static pugi::xml_node buildRequestNodes(pugi::xml_node parent, const char* line, smart_string& id, bool keepLast);
    static bool equalSelections(pugi::xml_node a, pugi::xml_node b, const char* expression);

    const ScriptContent& model() const { return *model_; }
    // The syntax-check callback of later compiles (null for none).
    void setCallback(SyntaxCheckerCallback* callback) { model_->callback = callback; }
    const DeviceRecord& device() const { return device_; }
    // How the last load of a Rules document ended.
    const RulesLoadError& loadError() const { return loadError_; }
    bool modelLoaded() const { return modelLoaded_; }
    pugi::xml_document& document() { return document_; }
    StackBuffer<rulesBufferSize>& allocator() { return allocator_; }

    // ---- Handlers --------------------------------------------------------------
    std::int32_t onProfileRules(WalkContext& c) override;
    std::int32_t onRulesDetectors(WalkContext& c) override;
    std::int32_t onRulesTask(WalkContext& c) override;
    std::int32_t onTaskName(WalkContext& c) override;
    std::int32_t onTaskEnabled(WalkContext& c) override;
    std::int32_t onTaskType(WalkContext& c) override;
    std::int32_t onTaskConditionChange(WalkContext& c) override;
    std::int32_t onTaskCounter(WalkContext& c) override;
    std::int32_t onTaskCrossingLine(WalkContext& c) override;
    std::int32_t onTaskCrowdDetection(WalkContext& c) override;
    std::int32_t onTaskEnteringField(WalkContext& c) override;
    std::int32_t onTaskFlow(WalkContext& c) override;
    std::int32_t onTaskFollowingRoute(WalkContext& c) override;
    std::int32_t onTaskIdleObject(WalkContext& c) override;
    std::int32_t onTaskLeavingField(WalkContext& c) override;
    std::int32_t onTaskLoitering(WalkContext& c) override;
    std::int32_t onTaskMotion(WalkContext& c) override;
    std::int32_t onTaskObjectInField(WalkContext& c) override;
    std::int32_t onTaskOccupancy(WalkContext& c) override;
    std::int32_t onTaskRemovedObject(WalkContext& c) override;
    std::int32_t onCustomScript(WalkContext& c) override;

    std::int32_t onDetectorsField(WalkContext& c) override;
    std::int32_t onDetectorsLine(WalkContext& c) override;
    std::int32_t onDetectorsRoute(WalkContext& c) override;
    std::int32_t onDetectorsCrowdField(WalkContext& c) override;
    std::int32_t onCrowdFieldPosition(WalkContext& c) override;
    std::int32_t onFieldPosition(WalkContext& c) override;
    std::int32_t onLinePosition(WalkContext& c) override;
    std::int32_t onRoutePosition(WalkContext& c) override;
    std::int32_t onPositionX(WalkContext& c) override;
    std::int32_t onPositionY(WalkContext& c) override;
    std::int32_t onRoutePositionX(WalkContext& c) override;
    std::int32_t onRoutePositionY(WalkContext& c) override;
    std::int32_t onRoutePositionWidth(WalkContext& c) override;
    std::int32_t onFieldDebounceTime(WalkContext& c) override;
    std::int32_t onLineDebounceTime(WalkContext& c) override;
    std::int32_t onLineDirection(WalkContext& c) override;
    std::int32_t onRouteDirection(WalkContext& c) override;
    std::int32_t onRouteMaxGap(WalkContext& c) override;
    std::int32_t onRouteMinPatch(WalkContext& c) override;
    std::int32_t onFieldTrigger(WalkContext& c) override;
    std::int32_t onLineTrigger(WalkContext& c) override;
    std::int32_t onRouteTrigger(WalkContext& c) override;

    std::int32_t onConditionChangeFieldID(WalkContext& c) override;
    std::int32_t onCounterLineID(WalkContext& c) override;
    std::int32_t onCrossingLineLineID(WalkContext& c) override;
    std::int32_t onFollowingRouteRouteID(WalkContext& c) override;
    std::int32_t onEnteringFieldFieldID(WalkContext& c) override;
    std::int32_t onFlowFieldID(WalkContext& c) override;
    std::int32_t onIdleObjectFieldID(WalkContext& c) override;
    std::int32_t onLeavingFieldFieldID(WalkContext& c) override;
    std::int32_t onLoiteringFieldID(WalkContext& c) override;
    std::int32_t onMotionFieldID(WalkContext& c) override;
    std::int32_t onObjectInFieldFieldID(WalkContext& c) override;
    std::int32_t onOccupancyFieldID(WalkContext& c) override;
    std::int32_t onRemovedObjectFieldID(WalkContext& c) override;

    std::int32_t onCounterCounting(WalkContext& c) override;
    std::int32_t onCounterMaxValue(WalkContext& c) override;
    std::int32_t onCounterMaxValueAlarm(WalkContext& c) override;
    std::int32_t onCrossingLineOrdered(WalkContext& c) override;
    std::int32_t onCrossingLineTimeSpan(WalkContext& c) override;
    std::int32_t onCrowdDetectionCrowdDensity(WalkContext& c) override;
    std::int32_t onCrowdDetectionCrowdFieldID(WalkContext& c) override;
    std::int32_t onCrowdDetectionDelayMode(WalkContext& c) override;
    std::int32_t onCrowdDetectionTime(WalkContext& c) override;
    std::int32_t onLoiteringRadius(WalkContext& c) override;
    std::int32_t onLoiteringTime(WalkContext& c) override;
    std::int32_t onOccupancyAlarmThreshold(WalkContext& c) override;
    std::int32_t onOccupancyEnableAlarm(WalkContext& c) override;
    std::int32_t onIdleObjectFilter(WalkContext& c) override;
    std::int32_t onRemovedObjectFilter(WalkContext& c) override;
    std::int32_t onSpeedMin(WalkContext& c) override;
    std::int32_t onSpeedMax(WalkContext& c) override;
    std::int32_t onMin(WalkContext& c) override;
    std::int32_t onMax(WalkContext& c) override;
    std::int32_t onMotionMinObjectSize(WalkContext& c) override;

    // Ranges, object properties and colours.
    std::int32_t onConditionChangeTime(WalkContext& c) override;
    std::int32_t onFlowActivity(WalkContext& c) override;
    std::int32_t onFlowSpeed(WalkContext& c) override;
    std::int32_t onFlowDirection(WalkContext& c) override;
    std::int32_t onObjectPropertyArea(WalkContext& c) override;
    std::int32_t onObjectPropertyAspectRatio(WalkContext& c) override;
    std::int32_t onObjectPropertySpeed(WalkContext& c) override;
    std::int32_t onObjectPropertyDirection(WalkContext& c) override;
    std::int32_t onObjectProperty(WalkContext& c) override;
    std::int32_t onObjectPropertyClass(WalkContext& c) override;
    std::int32_t onObjectPropertyColorHistogram(WalkContext& c) override;
    std::int32_t onColorHistogramPrecision(WalkContext& c) override;
    std::int32_t onColorHistogramColor(WalkContext& c) override;
    std::int32_t onColorRGB(WalkContext& c) override;
    std::int32_t onColorWeight(WalkContext& c) override;

    // The names and labels of tasks and detectors.
    static TaskTypeName taskTypeInfo(std::uint32_t code);
    static const char* detectorPrefix(std::uint32_t type);
    // "Field" (2), "Line" (20), "Route" (21), "CrowdField" (34) followed by
    // the suffix; empty for other types.
    static smart_string detectorLabel(std::uint32_t type, const char* suffix);

    // Fills an empty Rules element with the annotated description of the
    // model; false (element left empty) for an algorithm id outside the
    // written families.
    bool writeRules(pugi::xml_node rules);
    // Whether the document carries a task's body as its Script rather than
    // as the settings of its template (the task's template, may be null).
    static bool bodyIsScript(std::uint8_t type, const Task* tpl);

    // Internal steps, public for the request layer and the tests.
    bool refreshDocument();
    // False when a task of id 0 finds no free id 1..16.
    [[nodiscard]] bool recreateTask();
    // -1 when the model holds the task as written; 1 for a task without id,
    // 6 when the model could not store it (its text would be too long).
    std::int32_t commitTask();
    void addDefaultTask();
    std::int32_t applyDefaultTaskType();
    C_VCDHSVColorEntry& colourEntry(std::uint32_t index);
    TaskContent& task() { return task_; }
    Task* taskTemplate() const { return template_; }
    const smart_string& createdId() const { return createdId_; }

private:
    enum Gathered { gX, gY, gWidth, gMin, gMax, gPrecision, gPropertyId, gatheredCount };
    struct RangeDescriptor {
        char key;
        const char* defaultMin;
        const char* defaultMax;
        double lower;
        double upper;
        bool ordered;
    };

    void construct();
    void nameTemplate();
    void writeTask(pugi::xml_node rules, const TaskContent& t, const std::uint8_t (*references)[33],
                   const smart_string* ranges);
    void finishLoad();
    std::int32_t fail(WalkContext& c, std::int32_t code, const char* text);
    std::int32_t weightsFit(WalkContext& c);
    void clearGathered();
    bool hasGathered(int g) const { return !gathered_[g].empty(); }
    std::int32_t detectorEnter(WalkContext& c, std::uint16_t type);
    std::int32_t detectorLeave(WalkContext& c);
    std::int32_t detector(WalkContext& c, std::uint16_t type);
    std::int32_t position(WalkContext& c, int minimum, int maximum);
    std::int32_t trigger(WalkContext& c);
    std::int32_t direction(WalkContext& c, std::uint8_t& out, const char* error);
    std::int32_t reference(WalkContext& c, std::uint16_t type, std::uint32_t group);
    std::int32_t kindEnter(WalkContext& c);
    TaskElement* element(std::uint32_t kind) const;
    TaskElement* element(std::uint32_t group, char letter) const;
    std::int32_t setKey(WalkContext& c, std::uint32_t kind, const char* key, const char* value, const char* error6);
    TaskElement* propertyElement(std::uint32_t kind, bool& skip) const;
    std::int32_t applyRange(WalkContext& c, TaskElement* e, const RangeDescriptor& d);
    std::int32_t range(WalkContext& c, std::uint32_t kind, const RangeDescriptor& d);
    std::int32_t propertyRange(WalkContext& c, const RangeDescriptor& d);
    void resetRange(TaskElement* e, const RangeDescriptor& d);
    std::int32_t directionFilter(WalkContext& c, TaskElement* e, const RangeDescriptor& one,
                                 const RangeDescriptor& two, bool flow);
    void removeTasksOfMask(std::uint32_t mask);
    int pointCount() const;
    void setPoint(int index, std::int32_t x, std::int32_t y);
    std::int32_t pointX(int index) const;
    std::int32_t pointY(int index) const;

    StackBuffer<rulesBufferSize> allocator_;
    lock::MutexI* mutex_ = nullptr;
    ScriptContent* model_ = nullptr;
    // Scratch copy for recreateTask.
    ScriptContent* copy_ = nullptr;
    DeviceRecord device_;
    Capabilities capabilities_;
    bool documentStale_ = false;
    bool modelLoaded_ = false;
    bool scriptCompiled_ = false;
    std::uint8_t classSet_[5] = {};
    smart_string gathered_[gatheredCount];
    ScriptGeometry geometry_;
    TaskContent task_;
    std::uint32_t usedIds_[6] = {};
    ColorConvert colours_;
    C_VCDHSVColorEntry colour_ = {};
    // The current Color element gave an RGB value or a weight.
    bool colourGiven_ = false;
    std::uint32_t detectorMask_ = 0;
    bool detectorMaskTaken_ = false;
    pugi::xml_document document_;
    Task* template_ = nullptr;
    smart_string createdId_;
    // The task's body stays as it is on leave instead of being rendered
    // from the template.
    bool keepBody_ = false;
    RulesLoadError loadError_;
};

// Whether a text is a Rules XML document: after blanks and an optional XML
// declaration (and the blanks after it) it starts with "<Rules" followed by
// a blank or ">".
bool isRulesDocument(const char* text);

}  // namespace kiv
