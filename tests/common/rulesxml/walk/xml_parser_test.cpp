/*
 * Walks small XML documents and checks which handlers are called, in which order and with what
 * context. Recorder overrides the handlers, copies phase, id and value of each call, and can end
 * the walk at a chosen point; the walkRules helpers load the text and return the result with the
 * recorded calls. Phase 4 marks entering an element and 8 leaving it, while simple value elements
 * get a single call. A handler that returns walkContinue, which is -1, lets the walk go on, and
 * another result ends it and is passed to the caller.
 */
#include "common/rulesxml/walk/xml_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds copies, because the walker reuses one context for the whole walk and changes its id and
// value between calls.
struct Call {
    std::string handler;
    std::uint32_t phase;
    std::string id;
    std::string value;
    bool operator==(const Call&) const = default;
};

// Lets the test library print a call in readable form when two sequences differ.
std::ostream& operator<<(std::ostream& out, const Call& c) {
    return out << c.handler << "(" << c.phase << ",\"" << c.id << "\",\"" << c.value << "\")";
}

// Records every call; a handler named in stopAt returns stopResult on its
// first call with phase stopPhase.
class Recorder final : public kiv::XMLParser {
public:
// The macro writes one override per handler and turns the handler's name into the recorded text.
// The call is stored before the stop test, so the handler that ends the walk is the last entry in
// the list.
#define RECORD(slot, name)                                                                                     \
    std::int32_t name(kiv::WalkContext& c) override {                                                          \
        calls.push_back({#name, c.phase, c.id.c_str(), c.value.c_str()});                                      \
        return stopAt == #name && c.phase == stopPhase ? stopResult : kiv::walkContinue;                       \
    }
    // The list macro applies RECORD to each handler, so a handler added to the list is recorded
    // without a change here.
    GUNWALE_WALK_HANDLERS(RECORD)
#undef RECORD

    std::vector<Call> calls;
    // Empty by default, which matches no handler, so a plain Recorder lets the walk run to its
    // end.
    std::string stopAt;
    std::uint32_t stopPhase = 4;
    std::int32_t stopResult = 0;
};

struct Walked {
    std::int32_t result;
    std::vector<Call> calls;
};

// With flags 0 the target adds nothing to the phases. Otherwise targetPath picks the element whose
// calls carry the extra flag.
Walked walkRules(const char* xml, Recorder& r, std::uint8_t flags = 0, const char* targetPath = nullptr) {
    pugi::xml_document doc;
    // Separates a typing mistake in the test's XML from a wrong walk.
    EXPECT_TRUE(doc.load_string(xml)) << xml;
    kiv::WalkContext c;
    c.targetFlags = flags;
    c.target = targetPath != nullptr ? doc.select_node(targetPath).node() : doc.first_child();
    const std::int32_t result = r.walkRules(doc.first_child(), c);
    // The document is destroyed on return. That is harmless to the result, since the calls hold
    // their own strings and no nodes.
    return {result, r.calls};
}

Walked walkRules(const char* xml) {
    Recorder r;
    return walkRules(xml, r);
}

TEST(XmlWalk, EmptyRulesAndSkippedElements) {
    const std::vector<Call> two = {{"onProfileRules", 4, "", ""}, {"onProfileRules", 8, "", ""}};
    // Names are matched exactly, so task in small letters is skipped, and an unknown element is
    // skipped with its children: the Task inside Other is not reported.
    for (const char* xml : {"<Rules/>", "<Rules><Other><Task id=\"1\"/></Other></Rules>", "<Rules><task id=\"1\"/></Rules>",
                            "<Rules><Detectors/></Rules>"}) {
        const Walked w = walkRules(xml);
        EXPECT_EQ(w.result, -1) << xml;
        if (std::string(xml) == "<Rules><Detectors/></Rules>") {
            // Entering and leaving, once for Rules and once for Detectors, even though Detectors
            // is empty.
            EXPECT_EQ(w.calls.size(), 4u);
        } else {
            EXPECT_EQ(w.calls, two) << xml;
        }
    }
}

TEST(XmlWalk, FieldPositionSequence) {
    const Walked w = walkRules("<Rules><Detectors><Field id=\"3\"><Position id=\"1\"><X>0.5</X></Position></Field></Detectors></Rules>");
    // An element with an id sets it again on leaving, so Field reports "3" although Position had
    // put "1" in the context in between.
    const std::vector<Call> expected = {
        {"onProfileRules", 4, "", ""},       {"onRulesDetectors", 4, "", ""}, {"onDetectorsField", 4, "3", ""},
        {"onFieldPosition", 4, "1", ""},     {"onPositionX", 4, "", "0.5"},   {"onFieldPosition", 8, "1", ""},
        // Containers without an id keep what the call before left.
        {"onDetectorsField", 8, "3", ""},    {"onRulesDetectors", 8, "3", ""}, {"onProfileRules", 8, "3", ""},
    };
    EXPECT_EQ(w.calls, expected);
    const Walked noId = walkRules("<Rules><Detectors><Field><DebounceTime>1.5</DebounceTime></Field></Detectors></Rules>");
    // Three containers with two calls each and one value element with a single call. A Field
    // without an id reports an empty one.
    ASSERT_EQ(noId.calls.size(), 7u);
    EXPECT_EQ(noId.calls[2], (Call{"onDetectorsField", 4, "", ""}));
    EXPECT_EQ(noId.calls[3], (Call{"onFieldDebounceTime", 4, "", "1.5"}));
    EXPECT_EQ(noId.calls[4], (Call{"onDetectorsField", 8, "", ""}));
}

TEST(XmlWalk, Choices) {
    // Wraps the items in the smallest document that reaches a field's trigger, so that the rows
    // below list nothing but the items.
    auto field = [](const std::string& trigger) {
        return "<Rules><Detectors><Field id=\"1\"><Trigger>" + trigger + "</Trigger></Field></Detectors></Rules>";
    };
    struct Case {
        std::string trigger;
        std::int32_t result;
        std::vector<std::string> values;
    };
    // A trigger is a single choice. Without a selected item the handler is called once with an
    // empty value. A second selected item ends the walk with result 3, after the first one has
    // been reported. The value "yes" selects like "true" does.
    const Case cases[] = {
        {"", -1, {""}},
        {"<item>BaryCenter</item><item selected=\"true\">FootPoint</item>", -1, {"FootPoint"}},
        {"<item selected=\"true\">BaryCenter</item><item selected=\"true\">FootPoint</item>", 3, {"BaryCenter"}},
        // "false" does not select; an empty attribute neither.
        {"<item selected=\"false\">BaryCenter</item><item selected=\"\">Covering</item>", -1, {""}},
        {"<item selected=\"yes\">Covering</item>", -1, {"Covering"}},
    };
    // The values are collected from the trigger handler alone, so the surrounding container calls
    // do not matter.
    for (const Case& c : cases) {
        const Walked w = walkRules(field(c.trigger).c_str());
        EXPECT_EQ(w.result, c.result) << c.trigger;
        std::vector<std::string> values;
        for (const Call& call : w.calls) {
            if (call.handler == "onFieldTrigger") {
                values.push_back(call.value);
                // The item's id is not the field's.
                if (!call.value.empty()) {
                    EXPECT_EQ(call.id, "");
                }
            }
        }
        EXPECT_EQ(values, c.values) << c.trigger;
    }
    // Class accepts several selections, unlike the trigger: each selected item gets its own call,
    // in document order, and Bike, which has no selected attribute, is left out.
    const Walked classes = walkRules(
        "<Rules><Task id=\"1\"><ObjectInField><ObjectProperty id=\"1\"><Class><item selected=\"true\">Person</item>"
        "<item selected=\"true\">Car</item><item>Bike</item><item selected=\"true\">Truck</item></Class></ObjectProperty>"
        "</ObjectInField></Task></Rules>");
    std::vector<std::string> values;
    for (const Call& call : classes.calls) {
        if (call.handler == "onObjectPropertyClass") values.push_back(call.value);
    }
    EXPECT_EQ(values, (std::vector<std::string>{"Person", "Car", "Truck"}));
}

TEST(XmlWalk, RangesAndObjectProperties) {
    const Walked w = walkRules(
        "<Rules><Task id=\"2\"><Name>n</Name><ObjectInField><FieldID>1</FieldID><ObjectProperty id=\"1\">"
        "<Area id=\"a\"><Min>1</Min><Max>2</Max></Area><ColorHistogram id=\"1\"><Color id=\"2\"><RGB>#ff0000</RGB>"
        "</Color><Precision>3</Precision></ColorHistogram></ObjectProperty></ObjectInField><Tampering><X/></Tampering></Task></Rules>");
    // Details a change could easily disturb: ObjectInField has no id and still carries the value
    // "n" of the Name before it, while ObjectProperty, which has one, starts with an empty value.
    // Precision is reported with phase 8 although it is a value element. Min and Max inside Area
    // go to the shared onMin and onMax. Tampering with an unknown child produces no call.
    const std::vector<Call> expected = {
        {"onProfileRules", 4, "", ""},
        {"onRulesTask", 4, "2", ""},
        {"onTaskName", 4, "", "n"},
        {"onTaskObjectInField", 4, "", "n"},
        {"onObjectInFieldFieldID", 4, "", "1"},
        {"onObjectProperty", 4, "1", ""},
        {"onObjectPropertyArea", 4, "a", ""},
        {"onMin", 4, "", "1"},
        {"onMax", 4, "", "2"},
        {"onObjectPropertyArea", 8, "a", ""},
        {"onObjectPropertyColorHistogram", 4, "1", ""},
        {"onColorHistogramColor", 4, "2", ""},
        {"onColorRGB", 4, "", "#ff0000"},
        {"onColorHistogramColor", 8, "2", ""},
        {"onColorHistogramPrecision", 8, "", "3"},
        {"onObjectPropertyColorHistogram", 8, "1", ""},
        {"onObjectProperty", 8, "1", ""},
        {"onTaskObjectInField", 8, "1", ""},
        {"onRulesTask", 8, "2", ""},
        {"onProfileRules", 8, "2", ""},
    };
    EXPECT_EQ(w.calls, expected);
}

TEST(XmlWalk, TargetsAndStops) {
    const char* tasks = "<Rules><Task id=\"1\"/><Task id=\"2\"><Enabled>true</Enabled></Task><Task id=\"3\"/></Rules>";
    // The flag is added to both phases of the target. With flag 1 the second task reports 5 and 9,
    // with flag 2 it reports 6 and 10, and its neighbours keep 4 and 8.
    for (std::uint8_t flags : {std::uint8_t{1}, std::uint8_t{2}}) {
        Recorder r;
        const Walked w = walkRules(tasks, r, flags, "/Rules/Task[@id='2']");
        std::vector<std::uint32_t> phases;
        for (const Call& c : w.calls) {
            if (c.handler == "onRulesTask") phases.push_back(c.phase);
        }
        EXPECT_EQ(phases, (std::vector<std::uint32_t>{4, 8, 4u | flags, 8u | flags, 4, 8}));
    }
    // Uses the default stop phase 4 and result 0. Zero is a stop like other values that are not
    // -1.
    Recorder stop;
    stop.stopAt = "onRulesTask";
    const Walked w = walkRules(tasks, stop);
    EXPECT_EQ(w.result, 0);
    // After a stop there are no leaving calls, neither for the task nor for Rules, so a handler
    // cannot count on phase 8 to release what it set up in phase 4.
    EXPECT_EQ(w.calls, (std::vector<Call>{{"onProfileRules", 4, "", ""}, {"onRulesTask", 4, "1", ""}}));
    Recorder late;
    // Here the stop comes from the last call of the walk, and its result must still reach the
    // caller and not be replaced by -1.
    late.stopAt = "onProfileRules";
    late.stopPhase = 8;
    late.stopResult = 5;
    EXPECT_EQ(walkRules(tasks, late).result, 5);
}

TEST(XmlWalk, TwoKindElementsInOneTaskAndTheFlowTask) {
    // One task may hold two kinds, and both are walked in document order. Speed has its own
    // handlers for Min and Max, while the Min inside Direction goes to the shared onMin. The empty
    // Max is reported as well.
    const Walked w = walkRules(
        "<Rules><Task id=\"1\"><Loitering><Radius>15</Radius></Loitering><Flow><Speed><Min><item selected=\"true\">"
        "Slow</item></Min><Max/></Speed><Direction id=\"1\"><Min>10</Min></Direction></Flow></Task></Rules>");
    std::vector<std::string> names;
    for (const Call& c : w.calls) names.push_back(c.handler);
    EXPECT_EQ(names, (std::vector<std::string>{"onProfileRules", "onRulesTask", "onTaskLoitering", "onLoiteringRadius",
                                               "onTaskLoitering", "onTaskFlow", "onFlowSpeed", "onSpeedMin", "onSpeedMax",
                                               "onFlowSpeed", "onFlowDirection", "onMin", "onFlowDirection", "onTaskFlow",
                                               "onRulesTask", "onProfileRules"}));
}

TEST(XmlWalk, Documents) {
    pugi::xml_document doc;
    // The root must be Metadata. Another root gives result 2 before a handler is called.
    ASSERT_TRUE(doc.load_string("<Profile id=\"1\"/>"));
    Recorder r;
    kiv::WalkContext c;
    EXPECT_EQ(r.walkDocument(doc, c), 2);
    EXPECT_TRUE(r.calls.empty());
    ASSERT_TRUE(doc.load_string(
        "<Metadata><Profile id=\"7\"><Name>p</Name><AnalyticsEngine><YRA><Mask id=\"1\"><Position id=\"1\"><X>1</X></Position>"
        "<Mode><item selected=\"true\">m</item></Mode></Mask><IdleRemovedObject><Static><Size><Min>1</Min></Size></Static>"
        "</IdleRemovedObject></YRA></AnalyticsEngine><Rules/></Profile></Metadata>"));
    Recorder all;
    kiv::WalkContext c2;
    // One walk goes through the name, the engine settings and the rules of a profile. Container
    // names appear twice in the list below, for entering and leaving, and value elements such as
    // onProfileName once.
    EXPECT_EQ(all.walkDocument(doc, c2), -1);
    std::vector<std::string> names;
    for (const Call& call : all.calls) names.push_back(call.handler);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "onMetadata", "onMetadataProfile", "onProfileName", "onProfileAnalyticsEngine",
                         "onAnalyticsEngineYra", "onYraMask", "onMaskPosition", "onPositionX", "onMaskPosition",
                         "onMaskMode", "onYraMask", "onYraIdleRemovedObject", "onIdleRemovedObjectStatic", "onStaticSize",
                         "onSizeMin", "onStaticSize", "onIdleRemovedObjectStatic", "onYraIdleRemovedObject",
                         "onAnalyticsEngineYra", "onProfileAnalyticsEngine", "onProfileRules", "onProfileRules",
                         "onMetadataProfile", "onMetadata"}));
}

TEST(XmlWalk, SlotsAndTheBase) {
    // Fixed slot numbers for the first, a middle and the last name, so a handler inserted into the
    // list shifts them and fails here. A slot past the last one gives null.
    EXPECT_STREQ(kiv::XMLParser::handlerName(0), "onAnalyticsEngineFlow");
    EXPECT_STREQ(kiv::XMLParser::handlerName(92), "onProfileRules");
    EXPECT_STREQ(kiv::XMLParser::handlerName(136), "onMetadata");
    EXPECT_EQ(kiv::XMLParser::handlerName(137), nullptr);
    Recorder r;
    kiv::WalkContext c;
    // Calls the handlers by number and compares the recorded name, which ties the order of the
    // dispatch to the order of the names.
    for (int slot = 0; slot < kiv::walkHandlerCount; ++slot) {
        r.calls.clear();
        EXPECT_EQ(r.callHandler(slot, c), -1);
        ASSERT_EQ(r.calls.size(), 1u);
        EXPECT_EQ(r.calls[0].handler, kiv::XMLParser::handlerName(slot));
    }
    // A parser without overrides must walk to the end, so the default handlers return -1.
    struct Base final : kiv::XMLParser {};
    Base base;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<Rules><Task id=\"1\"><Name>x</Name></Task></Rules>"));
    EXPECT_EQ(base.walkRules(doc.first_child(), c), -1);
    // A slot number outside the table calls nothing and gives the same -1 as a handler that lets
    // the walk go on.
    EXPECT_EQ(base.callHandler(500, c), -1);
}

}  // namespace

namespace {

// Several references of one kind are told apart by their own ids.
TEST(XmlWalk, ValueElementsPassTheirOwnId) {
    // The third LineID has no id and must report an empty one, not the "2" of the element before
    // it. Containers without an id behave differently and keep the earlier one.
    const Walked w = walkRules(
        "<Rules><Task id=\"1\"><CrossingLine><LineID id=\"1\">4</LineID><LineID id=\"2\">5</LineID><LineID>6</LineID>"
        "</CrossingLine></Task></Rules>");
    std::vector<Call> lines;
    for (const Call& c : w.calls) {
        if (c.handler == "onCrossingLineLineID") lines.push_back(c);
    }
    // Has to stop the test on failure, because the lines below index the vector.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].id, "1");
    EXPECT_EQ(lines[0].value, "4");
    EXPECT_EQ(lines[1].id, "2");
    EXPECT_EQ(lines[2].id, "");
    EXPECT_EQ(lines[2].value, "6");
}

}  // namespace
