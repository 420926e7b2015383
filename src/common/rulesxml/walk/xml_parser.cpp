/*
 * Walks a pugixml tree of a metadata document and calls one numbered handler for each element that
 * the tables know. walkContainer brackets a container with an enter and a leave call, walkChildren
 * matches the child elements against the container's table row, and walkChoice reports selected
 * items. All handlers receive the same WalkContext, which is overwritten between calls, so what a
 * handler needs later it must keep itself. Any result other than walkContinue ends the walk at
 * once and is passed up unchanged to the caller.
 */
#include "common/rulesxml/walk/xml_parser.h"

#include <cstring>

namespace kiv {

// The handler list is expanded three times, for the definitions, the dispatch and the names, so
// one entry in the list keeps all three in step. The handlers defined here ignore the context and
// let the walk go on.
#define GUNWALE_DEFINE_HANDLER(slot, name) \
    std::int32_t XMLParser::name(WalkContext&) { return walkContinue; }
GUNWALE_WALK_HANDLERS(GUNWALE_DEFINE_HANDLER)
#undef GUNWALE_DEFINE_HANDLER

std::int32_t XMLParser::callHandler(int slot, WalkContext& context) {
    // A slot without a handler, such as the -1 in the wScriptKind row, falls to the default and
    // the walk continues.
    switch (slot) {
#define GUNWALE_CALL_HANDLER(slot, name) \
    case slot: return name(context);
        GUNWALE_WALK_HANDLERS(GUNWALE_CALL_HANDLER)
#undef GUNWALE_CALL_HANDLER
    default: return walkContinue;
    }
}

// Gives the handler's identifier as text, or null for a slot that is not in the list.
const char* XMLParser::handlerName(int slot) {
    switch (slot) {
#define GUNWALE_NAME_HANDLER(slot, name) \
    case slot: return #name;
        GUNWALE_WALK_HANDLERS(GUNWALE_NAME_HANDLER)
#undef GUNWALE_NAME_HANDLER
    default: return nullptr;
    }
}

namespace {

// These values index the walkers table, so a new walker goes at the same place in both, before
// walkerCount.
enum Walker : int {
    wMetadata, wProfile, wAnalyticsEngine, wMotionSettings, wFlowSettings, wYraSettings, wMaskChildren, wTracking,
    wDuration, wDistance, wObjectTracking, wIdleRemovedObject, wTracked, wStatic, wRelativeSize, wSize, wRules,
    wDetectors, wField, wLine, wRoute, wRoutePosition, wCrowdField, wPointXY, wTask, wObjectInField, wCrossingLine,
    wLoitering, wConditionChange, wFollowingRoute, wRemovedObject, wIdleObject, wEnteringField, wLeavingField,
    wCrowdDetection, wCounter, wOccupancy, wCustom, wFlowTask, wFlowSpeed, wMotionTask, wObjectPropertyChildren,
    wColorHistogram, wColor, wMinMax, wScriptKind, walkerCount
};

enum class Kind : std::uint8_t {
    // A leaf: one call with the element's own text and id.
    value,
    // A choice in which at most one item may be selected; a second selected item ends the walk
    // with 3.
    single,
    // A choice in which each selected item gets a call of its own.
    multiple,
    // A container with a walker of its own.
    walk,
    // A container with an id walked by its parent: its own operation's enter
    // and leave calls around its children walker.
    inlined,
};

// One known child element of a container. The slot is -1 for a walk entry, whose walker has its
// own slot, and the walker is -1 for the leaf and choice kinds.
struct Child {
    const char* name;
    Kind kind;
    int slot;
    int walker;
};

struct WalkerSpec {
    // Own operation, -1 for a children walker.
    int slot;
    // Whether enter and leave also read the id attribute and check the element against the
    // context's target.
    bool identity;
    // A null name ends the list early. The wTask row fills all 24 places, so another kind of task
    // needs a larger array.
    Child children[24];
};

constexpr Child value(const char* name, int slot) { return {name, Kind::value, slot, -1}; }
constexpr Child single(const char* name, int slot) { return {name, Kind::single, slot, -1}; }
constexpr Child multiple(const char* name, int slot) { return {name, Kind::multiple, slot, -1}; }
constexpr Child walk(const char* name, int walker) { return {name, Kind::walk, -1, walker}; }
// Lets several parents share one children walker under different slots. Min and Max arrive as 63
// and 62 for a TimeSpan as well as for an Area, so their handlers can tell the range only from the
// enter call that came before, 17 or 71.
constexpr Child inlined(const char* name, int slot, int walker) { return {name, Kind::inlined, slot, walker}; }

constexpr Child objectProperty = inlined("ObjectProperty", 70, wObjectPropertyChildren);

// Rows stand in the order of the Walker enum, which indexes them. A Field with one Position gives
// the calls 25 enter, 34 enter, 85 for X, 86 for Y, 34 leave and 25 leave. The wScriptKind row has
// no slot, so the Script of a Tampering element arrives as a plain call of 23 between the enter
// and leave of its Task.
const WalkerSpec walkers[walkerCount] = {
    /* wMetadata */ {136, false, {walk("Profile", wProfile)}},
    /* wProfile */ {61, true, {value("Name", 91), walk("AnalyticsEngine", wAnalyticsEngine), walk("Rules", wRules)}},
    /* wAnalyticsEngine */
    {90, false, {walk("Motion", wMotionSettings), walk("Flow", wFlowSettings), walk("YRA", wYraSettings)}},
    /* wMotionSettings */ {2, false, {value("Active", 64), inlined("Mask", 66, wMaskChildren), value("Sensitivity", 68)}},
    /* wFlowSettings */ {0, false, {value("Active", 36), inlined("Mask", 40, wMaskChildren), walk("Tracking", wTracking)}},
    /* wYraSettings */
    {1, false,
     {value("Active", 44), inlined("Mask", 47, wMaskChildren), walk("ObjectTracking", wObjectTracking),
      walk("IdleRemovedObject", wIdleRemovedObject), value("FaceDetection", 45)}},
    /* wMaskChildren */ {-1, false, {inlined("Position", 4, wPointXY), single("Mode", 3)}},
    /* wTracking */ {42, false, {value("Sensitivity", 135), walk("Duration", wDuration), walk("Distance", wDistance)}},
    /* wDuration */ {134, false, {value("Enabled", 30), value("Min", 31)}},
    /* wDistance */ {133, false, {value("Enabled", 28), value("Min", 29)}},
    /* wObjectTracking */
    {48, false,
     {single("Mode", 79), value("NoiseSuppression", 80), value("MinSize", 78), value("MaxSize", 77),
      value("Sensitivity", 81)}},
    /* wIdleRemovedObject */ {46, false, {walk("Tracked", wTracked), walk("Static", wStatic)}},
    /* wTracked */ {52, false, {value("Enabled", 132), value("DebounceTime", 131)}},
    /* wStatic */
    {51, false,
     {value("Enabled", 109), value("DebounceTime", 108), walk("RelativeSize", wRelativeSize), walk("Size", wSize)}},
    /* wRelativeSize */ {110, false, {value("Min", 94), value("Max", 93)}},
    /* wSize */ {111, false, {value("Min", 105), value("Max", 104)}},
    /* wRules */ {92, false, {walk("Detectors", wDetectors), walk("Task", wTask)}},
    /* wDetectors */
    {102, false, {walk("Field", wField), walk("Line", wLine), walk("Route", wRoute), walk("CrowdField", wCrowdField)}},
    /* wField */ {25, true, {inlined("Position", 34, wPointXY), value("DebounceTime", 33), single("Trigger", 35)}},
    /* wLine */
    {26, true,
     {inlined("Position", 56, wPointXY), value("DebounceTime", 54), single("Direction", 55), single("Trigger", 57)}},
    /* wRoute */
    {27, true,
     {walk("Position", wRoutePosition), single("Direction", 97), value("MaxGap", 98), value("MinPatch", 99),
      single("Trigger", 101)}},
    /* wRoutePosition */ {100, true, {value("X", 88), value("Y", 89), value("Width", 87)}},
    /* wCrowdField */ {24, true, {inlined("Position", 22, wPointXY)}},
    /* wPointXY */ {-1, false, {value("X", 85), value("Y", 86)}},
    /* wTask */
    {103, true,
     {value("Name", 126), value("Enabled", 118), value("Alarm", 112), single("Type", 130),
      walk("ObjectInField", wObjectInField), walk("CrossingLine", wCrossingLine), walk("Loitering", wLoitering),
      walk("ConditionChange", wConditionChange), walk("FollowingRoute", wFollowingRoute),
      walk("RemovedObject", wRemovedObject), walk("IdleObject", wIdleObject), walk("EnteringField", wEnteringField),
      walk("LeavingField", wLeavingField), walk("CrowdDetection", wCrowdDetection), walk("Counter", wCounter),
      walk("Occupancy", wOccupancy), walk("Custom", wCustom), walk("Flow", wFlowTask), walk("Motion", wMotionTask),
      walk("Tampering", wScriptKind), walk("SimilaritySearch", wScriptKind), walk("CounterObsolete", wScriptKind),
      walk("BevPeopleCounter", wScriptKind), walk("Counterflow", wScriptKind)}},
    /* wObjectInField */
    {127, false, {value("FieldID", 69), objectProperty, value("Ordered", 16), inlined("TimeSpan", 17, wMinMax)}},
    /* wCrossingLine */
    {115, false,
     {value("LineID", 15), objectProperty, value("Ordered", 16), inlined("TimeSpan", 17, wMinMax)}},
    /* wLoitering */ {124, false, {value("FieldID", 58), objectProperty, value("Radius", 59), value("Time", 60)}},
    /* wConditionChange */ {113, false, {value("FieldID", 9), objectProperty, inlined("Time", 10, wMinMax)}},
    /* wFollowingRoute */ {121, false, {value("RouteID", 43), objectProperty}},
    /* wRemovedObject */ {129, false, {value("FieldID", 95), objectProperty, single("Filter", 96)}},
    /* wIdleObject */ {122, false, {value("FieldID", 49), objectProperty, single("Filter", 50)}},
    /* wEnteringField */
    {119, false, {value("FieldID", 32), objectProperty, value("Ordered", 16), inlined("TimeSpan", 17, wMinMax)}},
    /* wLeavingField */
    {123, false, {value("FieldID", 53), objectProperty, value("Ordered", 16), inlined("TimeSpan", 17, wMinMax)}},
    /* wCrowdDetection */
    {116, false,
     {value("CrowdFieldID", 19), inlined("CrowdDensity", 18, wMinMax), single("DelayMode", 20), value("Time", 21)}},
    /* wCounter */
    {114, false,
     {value("LineID", 12), objectProperty, value("MaxValueAlarm", 14), value("MaxValue", 13), single("Counting", 11)}},
    /* wOccupancy */
    {128, false, {value("FieldID", 84), objectProperty, value("EnableAlarm", 83), value("AlarmThreshold", 82)}},
    /* wCustom */ {117, false, {value("Script", 23)}},
    /* wFlowTask */
    {120, false,
     {value("FieldID", 39), inlined("Direction", 38, wMinMax), inlined("Activity", 37, wMinMax),
      walk("Speed", wFlowSpeed)}},
    /* wFlowSpeed */ {41, false, {single("Min", 107), single("Max", 106)}},
    /* wMotionTask */ {125, false, {value("FieldID", 65), value("MinObjectSize", 67)}},
    /* wObjectPropertyChildren */
    {-1, false,
     {multiple("Class", 73), inlined("Area", 71, wMinMax), inlined("AspectRatio", 72, wMinMax),
      inlined("Speed", 76, wMinMax), inlined("Direction", 75, wMinMax), walk("ColorHistogram", wColorHistogram)}},
    /* wColorHistogram */ {74, true, {walk("Color", wColor), value("Precision", 6)}},
    /* wColor */ {5, true, {value("RGB", 7), value("Weight", 8)}},
    /* wMinMax */ {-1, false, {value("Min", 63), value("Max", 62)}},
    // The kinds whose settings the document carries only as their Script.
    /* wScriptKind */ {-1, false, {value("Script", 23)}},
};

// Accepts what pugixml returns for a missing attribute or text, which is an empty string and not
// null.
smart_string textOf(const char* text) {
    return smart_string::fromText(text, static_cast<std::uint32_t>(std::strlen(text)));
}

// Enter or leave of an element with an id.
void prepareIdentity(pugi::xml_node node, std::uint32_t phase, WalkContext& context) {
    // A plain assignment, so target flags left by an earlier element are cleared before they may
    // be set for this one.
    context.phase = phase;
    // Both the enter and the leave call of the target carry the flags, so a handler has to compare
    // the phase with them in mind. Containers without identity do not come through here and are
    // never marked.
    if (node == context.target) context.phase |= context.targetFlags;
    context.id = textOf(node.attribute("id").value());
    // Keeps the text of an earlier leaf from showing up in an enter or leave call.
    context.value = smart_string();
}

}  // namespace

// A missing or empty attribute means not selected. Only the exact text "false" deselects
// otherwise, so selected="0" counts as selected.
bool itemSelected(pugi::xml_node item) {
    const pugi::xml_attribute selected = item.attribute("selected");
    const char* v = selected.value();
    return selected && v[0] != '\0' && std::strcmp(v, "false") != 0;
}

// Reports the selected items of a choice element in document order, or the choice itself once when
// none is selected.
std::int32_t XMLParser::walkChoice(pugi::xml_node node, int slot, bool multiple, WalkContext& context) {
    bool found = false;
    for (pugi::xml_node item = node.first_child(); item; item = item.next_sibling()) {
        if (item.type() != pugi::node_element || !itemSelected(item)) continue;
        // The first item's handler has already run by the time a second one is found, so its
        // effects stand although the walk fails.
        if (found && !multiple) return 3;
        // The handler sees the item, not the choice element around it.
        context.node = item;
        context.id = smart_string();
        context.value = textOf(item.child_value());
        const std::int32_t r = callHandler(slot, context);
        if (r != walkContinue) return r;
        found = true;
    }
    if (found) return walkContinue;
    // With nothing selected the handler still gets one call, with the choice element as node and
    // an empty value, so it can tell an empty choice from an absent one.
    context.node = node;
    context.value = smart_string();
    return callHandler(slot, context);
}

// Calls follow the order of the document, not of the table, and a repeated element is handled each
// time it occurs. No row leads back to itself, so the depth of the recursion is bounded by the
// tables and not by the document.
std::int32_t XMLParser::walkChildren(pugi::xml_node node, int walker, WalkContext& context) {
    const WalkerSpec& spec = walkers[walker];
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        const Child* match = nullptr;
        for (const Child& c : spec.children) {
            if (c.name == nullptr) break;
            // Names must match exactly, including case and any namespace prefix.
            if (std::strcmp(c.name, child.name()) == 0) {
                match = &c;
                break;
            }
        }
        // An unknown element is skipped with everything below it and is not an error.
        if (match == nullptr) continue;
        std::int32_t r = walkContinue;
        context.node = child;
        switch (match->kind) {
        case Kind::value:
            // Several references of one kind tell themselves apart by id.
            context.id = textOf(child.attribute("id").value());
            // The phase is not set for a leaf: it still holds what the last enter or leave call
            // put there, so a leaf handler should not read it.
            context.value = textOf(child.child_value());
            r = callHandler(match->slot, context);
            break;
        case Kind::single: r = walkChoice(child, match->slot, false, context); break;
        case Kind::multiple: r = walkChoice(child, match->slot, true, context); break;
        case Kind::walk: r = walkContainer(child, match->walker, context); break;
        case Kind::inlined:
            prepareIdentity(child, walkEnter, context);
            r = callHandler(match->slot, context);
            // The children are walked only if the enter call let the walk go on, and the leave
            // call needs both to have done so. A handler therefore cannot count on a leave for
            // each enter.
            if (r == walkContinue) r = walkChildren(child, match->walker, context);
            if (r == walkContinue) {
                // The children have moved the context on, so node, id and phase are set again for
                // the leave call.
                context.node = child;
                prepareIdentity(child, walkLeave, context);
                r = callHandler(match->slot, context);
            }
            break;
        }
        if (r != walkContinue) return r;
    }
    return walkContinue;
}

// Handles a container with a row of its own: the enter call, the children, then the leave call,
// which is left out when anything before it stopped the walk.
std::int32_t XMLParser::walkContainer(pugi::xml_node node, int walker, WalkContext& context) {
    const WalkerSpec& spec = walkers[walker];
    context.node = node;
    // Without identity only the node and the phase are fresh. The id and value still hold what an
    // earlier call left, so the handlers of such containers should not use them.
    if (spec.identity) prepareIdentity(node, walkEnter, context);
    else context.phase = walkEnter;
    std::int32_t r = callHandler(spec.slot, context);
    if (r != walkContinue) return r;
    r = walkChildren(node, walker, context);
    if (r != walkContinue) return r;
    // Walking the children left the context at some descendant; the leave handler must see the
    // container again.
    context.node = node;
    if (spec.identity) prepareIdentity(node, walkLeave, context);
    else context.phase = walkLeave;
    return callHandler(spec.slot, context);
}

// Starts in the middle of the tree, for a caller that holds just the rules. The element's name is
// not checked, here or in walkMetadata.
std::int32_t XMLParser::walkRules(pugi::xml_node rules, WalkContext& context) { return walkContainer(rules, wRules, context); }

std::int32_t XMLParser::walkMetadata(pugi::xml_node metadata, WalkContext& context) {
    return walkContainer(metadata, wMetadata, context);
}

std::int32_t XMLParser::walkDocument(pugi::xml_node document, WalkContext& context) {
    // Only the very first node counts: an empty document, another root name, or a comment or
    // declaration node kept ahead of the root gives 2. That code and the 3 of walkChoice travel
    // the same way as handler results, so a handler that returns 2 or 3 cannot be told apart from
    // them.
    const pugi::xml_node first = document.first_child();
    if (first.type() != pugi::node_element || std::strcmp(first.name(), "Metadata") != 0) return 2;
    return walkMetadata(first, context);
}

}  // namespace kiv
