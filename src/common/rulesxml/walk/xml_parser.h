#pragma once
// The walk of a Rules XML document: one call of a handler operation per
// element of the vocabulary, with a shared record that says which phase of
// the element is reported, its id and its value. Every handler of the base
// returns -1 (continue); any other result stops the walk and becomes its
// result. The walk only reads the document.

#include <cstdint>

#include <pugixml.hpp>

#include "common/foundation/smart_string.h"

namespace kiv {

struct WalkContext {
    // 4 on entering an element with children, 8 on leaving it; ORed with the
    // target flags on the target node. Value calls leave it as it was.
    std::uint32_t phase = 0;
    // 0 for a load or PUT, 1 for POST, 2 for DELETE.
    std::uint8_t targetFlags = 0;
    // The element's id on enter and leave, and a value element's own id
    // (empty when it has none).
    smart_string id;
    // The element's text on value calls; emptied before the enter and leave
    // calls of elements with an id.
    smart_string value;
    // Written by handlers: the text that explains a result other than -1.
    smart_string message;
    pugi::xml_node target;
    // The element (or choice item) of the current call.
    pugi::xml_node node;
};

inline constexpr std::uint32_t walkEnter = 4;
inline constexpr std::uint32_t walkLeave = 8;
inline constexpr std::int32_t walkContinue = -1;

// The handler operations in slot order.
#define GUNWALE_WALK_HANDLERS(X)                                                                                   \
    X(0, onAnalyticsEngineFlow) X(1, onAnalyticsEngineYra) X(2, onAnalyticsEngineMotion) X(3, onMaskMode)          \
    X(4, onMaskPosition) X(5, onColorHistogramColor) X(6, onColorHistogramPrecision) X(7, onColorRGB)             \
    X(8, onColorWeight) X(9, onConditionChangeFieldID) X(10, onConditionChangeTime) X(11, onCounterCounting)      \
    X(12, onCounterLineID) X(13, onCounterMaxValue) X(14, onCounterMaxValueAlarm) X(15, onCrossingLineLineID)     \
    X(16, onCrossingLineOrdered) X(17, onCrossingLineTimeSpan) X(18, onCrowdDetectionCrowdDensity)                 \
    X(19, onCrowdDetectionCrowdFieldID) X(20, onCrowdDetectionDelayMode) X(21, onCrowdDetectionTime)              \
    X(22, onCrowdFieldPosition) X(23, onCustomScript) X(24, onDetectorsCrowdField) X(25, onDetectorsField)        \
    X(26, onDetectorsLine) X(27, onDetectorsRoute) X(28, onDistanceEnabled) X(29, onDistanceMin)                  \
    X(30, onDurationEnabled) X(31, onDurationMin) X(32, onEnteringFieldFieldID) X(33, onFieldDebounceTime)        \
    X(34, onFieldPosition) X(35, onFieldTrigger) X(36, onFlowActive) X(37, onFlowActivity) X(38, onFlowDirection) \
    X(39, onFlowFieldID) X(40, onFlowMask) X(41, onFlowSpeed) X(42, onFlowTracking) X(43, onFollowingRouteRouteID) \
    X(44, onYraActive) X(45, onYraFaceDetection) X(46, onYraIdleRemovedObject) X(47, onYraMask)                   \
    X(48, onYraObjectTracking) X(49, onIdleObjectFieldID) X(50, onIdleObjectFilter)                               \
    X(51, onIdleRemovedObjectStatic) X(52, onIdleRemovedObjectTracked) X(53, onLeavingFieldFieldID)              \
    X(54, onLineDebounceTime) X(55, onLineDirection) X(56, onLinePosition) X(57, onLineTrigger)                   \
    X(58, onLoiteringFieldID) X(59, onLoiteringRadius) X(60, onLoiteringTime) X(61, onMetadataProfile)            \
    X(62, onMax) X(63, onMin) X(64, onMotionActive) X(65, onMotionFieldID) X(66, onMotionMask)                    \
    X(67, onMotionMinObjectSize) X(68, onMotionSensitivity) X(69, onObjectInFieldFieldID) X(70, onObjectProperty) \
    X(71, onObjectPropertyArea) X(72, onObjectPropertyAspectRatio) X(73, onObjectPropertyClass)                   \
    X(74, onObjectPropertyColorHistogram) X(75, onObjectPropertyDirection) X(76, onObjectPropertySpeed)           \
    X(77, onObjectTrackingMaxSize) X(78, onObjectTrackingMinSize) X(79, onObjectTrackingMode)                     \
    X(80, onObjectTrackingNoiseSuppression) X(81, onObjectTrackingSensitivity) X(82, onOccupancyAlarmThreshold)   \
    X(83, onOccupancyEnableAlarm) X(84, onOccupancyFieldID) X(85, onPositionX) X(86, onPositionY)                 \
    X(87, onRoutePositionWidth) X(88, onRoutePositionX) X(89, onRoutePositionY) X(90, onProfileAnalyticsEngine)   \
    X(91, onProfileName) X(92, onProfileRules) X(93, onRelativeSizeMax) X(94, onRelativeSizeMin)                  \
    X(95, onRemovedObjectFieldID) X(96, onRemovedObjectFilter) X(97, onRouteDirection) X(98, onRouteMaxGap)       \
    X(99, onRouteMinPatch) X(100, onRoutePosition) X(101, onRouteTrigger) X(102, onRulesDetectors)               \
    X(103, onRulesTask) X(104, onSizeMax) X(105, onSizeMin) X(106, onSpeedMax) X(107, onSpeedMin)                 \
    X(108, onStaticDebounceTime) X(109, onStaticEnabled) X(110, onStaticRelativeSize) X(111, onStaticSize)        \
    X(112, onTaskAlarm) X(113, onTaskConditionChange) X(114, onTaskCounter) X(115, onTaskCrossingLine)            \
    X(116, onTaskCrowdDetection) X(117, onTaskCustom) X(118, onTaskEnabled) X(119, onTaskEnteringField)           \
    X(120, onTaskFlow) X(121, onTaskFollowingRoute) X(122, onTaskIdleObject) X(123, onTaskLeavingField)           \
    X(124, onTaskLoitering) X(125, onTaskMotion) X(126, onTaskName) X(127, onTaskObjectInField)                   \
    X(128, onTaskOccupancy) X(129, onTaskRemovedObject) X(130, onTaskType) X(131, onTrackedDebounceTime)          \
    X(132, onTrackedEnabled) X(133, onTrackingDistance) X(134, onTrackingDuration) X(135, onTrackingSensitivity)  \
    X(136, onMetadata)

inline constexpr int walkHandlerCount = 137;

class ParserType {
protected:
    ~ParserType() = default;
};

class XMLParser : public ParserType {
public:
#define GUNWALE_DECLARE_HANDLER(slot, name) virtual std::int32_t name(WalkContext& context);
    GUNWALE_WALK_HANDLERS(GUNWALE_DECLARE_HANDLER)
#undef GUNWALE_DECLARE_HANDLER

    // The Rules element (whatever its name): the entry of loads and requests.
    [[nodiscard]] std::int32_t walkRules(pugi::xml_node rules, WalkContext& context);
    // A whole document in the profile envelope: 2 when its first child is not
    // a Metadata element.
    [[nodiscard]] std::int32_t walkDocument(pugi::xml_node document, WalkContext& context);
    [[nodiscard]] std::int32_t walkMetadata(pugi::xml_node metadata, WalkContext& context);

    // The handler of a slot; -1 for a slot outside 0..136.
    std::int32_t callHandler(int slot, WalkContext& context);
    // The name of a slot's handler ("onProfileRules"); null outside 0..136.
    static const char* handlerName(int slot);

protected:
    ~XMLParser() = default;

private:
    std::int32_t walkContainer(pugi::xml_node node, int walker, WalkContext& context);
    std::int32_t walkChildren(pugi::xml_node node, int walker, WalkContext& context);
    std::int32_t walkChoice(pugi::xml_node node, int slot, bool multiple, WalkContext& context);
};

// Whether an item's "selected" attribute selects it: present, not empty and
// not "false".
bool itemSelected(pugi::xml_node item);

}  // namespace kiv
