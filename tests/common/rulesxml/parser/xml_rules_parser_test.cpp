/*
 * Loads rules into an XmlRulesParser, from an XML document or from script text, and checks the
 * script model that results, the document written back from it and the replies to request lines. A
 * test calls parse() first, looks at loadError(), where code -1 stands for no error, and then
 * reads model() or sends requests that change the same model. Tests on the Compiler fixture run
 * with the syntax checker installed. Those that need the written document also give the device the
 * algorithm id of writtenDevice(), because under another id the writer leaves the document empty.
 */
#include "common/rulesxml/parser/xml_rules_parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "common/rulesxml/parser/rules_values.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"

namespace {

class Compiler : public ::testing::Test {
protected:
    // The checker is installed anew for each test, as the framework builds a fresh fixture object
    // every time.
    void SetUp() override { installed_ = installSyntaxChecker(); }
    void TearDown() override {
        if (installed_) (void)uninstallSyntaxChecker();
    }

private:
    // Remembers whether SetUp() itself installed the checker, so TearDown() takes away no more
    // than this fixture put in place.
    bool installed_ = false;
};

std::string rules(const std::string& body) { return "<Rules>" + body + "</Rules>"; }

// Three positions are the fewest a field accepts, so no point of it can be deleted until another
// is added. The debounce time of 1.5 seconds comes back from the model as 1500 ms.
const char* fieldSquare =
    "<Detectors><Field id=\"1\">"
    "<Position id=\"1\"><X>-0.5</X><Y>-0.5</Y></Position>"
    "<Position id=\"2\"><X>0.5</X><Y>-0.5</Y></Position>"
    "<Position id=\"3\"><X>0.5</X><Y>0.5</Y></Position>"
    "<DebounceTime>1.5</DebounceTime>"
    "</Field></Detectors>";

TEST(StackBuffer, RefusesWhatDoesNotFitBelowItsSize) {
    auto* a = new kiv::StackBuffer<kiv::rulesBufferSize>;
    // A request that does not fit takes nothing: after 33000 is refused, 32999 still fits.
    // Together with one more that would make 33000, so the next request for 1 is refused as well.
    EXPECT_EQ(a->allocate(33000), nullptr);
    EXPECT_NE(a->allocate(32999), nullptr);
    EXPECT_EQ(a->allocate(1), nullptr);
    a->empty();
    EXPECT_EQ(a->used(), 0u);
    delete a;
}

TEST(RulesDocument, IsRecognisedOnlyAtTheStart) {
    struct Case {
        const char* text;
        bool document;
    } cases[] = {
        {"<Rules>", true},
        {"  \n\t<Rules></Rules>", true},
        {"<?xml version=\"1.0\"?>\n<Rules>", true},
        {"<Rules id=\"1\">", true},
        {"<rules>", false},
        {"<RulesX>", false},
        // A script whose comment mentions the tag stays a script.
        {"// see <Rules>\nResolution := { Min(-1,-1) Max(1,1) };", false},
        {"x <Rules>", false},
        {"", false},
    };
    // The start of the text decides: leading white space, an XML declaration and attributes are
    // accepted, and no closing tag is needed. The tag name must match in case and end there, which
    // rules out <rules> and <RulesX>.
    for (const Case& c : cases) EXPECT_EQ(kiv::isRulesDocument(c.text), c.document) << c.text;
}

TEST(RulesValues, ReadWholeNumbersOnly) {
    double v = 0;
    EXPECT_TRUE(kiv::readReal(smart_string::borrow(" 1.5 "), v));
    EXPECT_EQ(v, 1.5);
    // Several of these would pass a plain strtod(), which stops at the first character it cannot
    // use and also takes nan, inf and hexadecimal. Here the whole text has to be a finite decimal
    // number, so "15) Time (1)" is not read as 15, and 1e999, which overflows a double, is refused
    // too.
    for (const char* bad : {"", "15) Time (1)", "nan", "inf", "1,5", "0x10", "1e999"}) {
        EXPECT_FALSE(kiv::readReal(smart_string::borrow(bad), v)) << bad;
    }
    std::int64_t n = 0;
    EXPECT_TRUE(kiv::readInteger(smart_string::borrow("+64"), n));
    EXPECT_EQ(n, 64);
    EXPECT_FALSE(kiv::readInteger(smart_string::borrow("6.4"), n));
    // Numbers get no padding here, unlike formatReal(), which gives two decimals: 100 stays 100
    // and does not become 100.00.
    EXPECT_EQ(std::string(kiv::numberText(100).c_str()), "100");
    EXPECT_EQ(std::string(kiv::numberText(0.1).c_str()), "0.1");
}

TEST(XmlRulesParser, NamesAndTexts) {
    // -1 is the code for no error and has no text. Codes 0 and 6 have their own, and 7 already
    // falls back to Unknown.
    EXPECT_STREQ(kiv::XmlRulesParser::errorText(-1), "");
    EXPECT_STREQ(kiv::XmlRulesParser::errorText(0), "Requested node cannot be found.");
    EXPECT_STREQ(kiv::XmlRulesParser::errorText(6), "An internal server error occurred.");
    EXPECT_STREQ(kiv::XmlRulesParser::errorText(7), "Unknown");
    // Type 21 goes by two names, Track in the prefix and Route in the label. For type 3 both
    // functions give an empty text rather than failing.
    EXPECT_STREQ(kiv::XmlRulesParser::detectorPrefix(21), "Track ");
    EXPECT_STREQ(kiv::XmlRulesParser::detectorPrefix(3), "");
    EXPECT_EQ(std::string(kiv::XmlRulesParser::detectorLabel(21, "ID").c_str()), "RouteID");
    EXPECT_TRUE(kiv::XmlRulesParser::detectorLabel(3, "ID").empty());
}

TEST_F(Compiler, GetTextOfAnotherKindIsEmpty) {
    kiv::XmlRulesParser parser(352, 288);
    EXPECT_TRUE(parser.parse("", kiv::DeviceRecord(), nullptr));
    // The output starts with a text so that the test can tell an emptied string from one that was
    // left alone.
    smart_string out = smart_string::borrow("x");
    EXPECT_TRUE(parser.getText(out, 3));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(parser.model().taskCount, 0);
}

TEST_F(Compiler, TheDefaultAlgorithmMakesTheDeviceUncalibrated) {
    kiv::DeviceRecord device;
    device.defaultAlgorithmId = kiv::uncalibratedAlgorithmId;
    kiv::XmlRulesParser parser(352, 288);
    (void)parser.parse("", device, nullptr);
    // No algorithm id was given, so the default one is taken over, and taking over the
    // uncalibrated one clears the calibrated flag.
    EXPECT_EQ(parser.device().algorithmId, kiv::uncalibratedAlgorithmId);
    EXPECT_EQ(parser.device().calibrated, 0);

    // Now the device names the same algorithm itself. The id ends up equal, but the calibrated
    // flag stays 1, because the default was not needed.
    device.algorithmId = kiv::uncalibratedAlgorithmId;
    kiv::XmlRulesParser given(352, 288);
    (void)given.parse("", device, nullptr);
    EXPECT_EQ(given.device().calibrated, 1);
}

TEST_F(Compiler, DefaultTasksAreNamedAfterTheirType) {
    struct Case {
        std::uint8_t type;
        const char* name;
    } cases[] = {{1, "Detect any object"}, {40, "Detect any flow"}, {42, "Detect any motion"}, {3, "Detect any ..."}};
    for (const Case& c : cases) {
        kiv::XmlRulesParser parser(352, 288);
        kiv::Capabilities caps;
        // With byte 1 set to 1 and byte 2 to the type, the model ends up with one task of that
        // type. Type 3 has no noun of its own in the default name and gets the dots.
        caps.bytes[1] = 1;
        caps.bytes[2] = c.type;
        kiv::DeviceRecord device;
        device.defaultAlgorithmId = 0x70001;
        // The script handed in is empty, so the one task found afterwards can only come from the
        // capabilities.
        ScriptContent empty(352, 288);
        EXPECT_TRUE(parser.setModel(empty, caps, device));
        ASSERT_EQ(parser.model().taskCount, 1) << int(c.type);
        EXPECT_STREQ(parser.model().taskAt(0).name().c_str(), c.name);
        EXPECT_EQ(parser.model().taskAt(0).type, c.type);
    }
}

TEST_F(Compiler, ADocumentLoadsItsDetectors) {
    kiv::XmlRulesParser parser(352, 288);
    // The text holds two Detectors elements, one for the field and one for the line, and both are
    // loaded.
    const std::string text = rules(std::string(fieldSquare) +
                                   "<Detectors><Line id=\"2\"><Direction type=\"choice\"><item selected=\"true\">Backward"
                                   "</item></Direction></Line></Detectors>");
    (void)parser.parse(text.c_str(), kiv::DeviceRecord(), nullptr);
    // The message is printed along with the code, since the bare number does not say which element
    // was refused.
    ASSERT_EQ(parser.loadError().code, -1) << parser.loadError().message.c_str();
    const ScriptGeometry* field = parser.model().findGeometry(1, geometryField);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->field.pointCount, 3);
    // Seconds in the document become milliseconds in the model: 1.5 gives 1500.
    EXPECT_EQ(field->debounceMs, 1500u);
    // The model also keeps its script as text, and the coordinates appear there in the units of
    // the document.
    EXPECT_NE(std::string(parser.model().text()).find("Field #1 := { Point(-0.5"), std::string::npos)
        << parser.model().text();
    const ScriptGeometry* line = parser.model().findGeometry(2, geometryLine);
    ASSERT_NE(line, nullptr);
    // Backward is index 2 of the direction vocabulary.
    EXPECT_EQ(line->line.direction, 2);
    // No positions: the default shape around the centre.
    EXPECT_EQ(line->line.pointCount, 2);
    EXPECT_NE(std::string(parser.model().text()).find("Line #2 := { Point(-0.3"), std::string::npos)
        << parser.model().text();
}

// Content that must be refused, with the code and the exact text loadError() has to give. In most
// tables the body goes straight inside Rules; the object property test puts it inside
// ObjectProperty instead.
struct Refusal {
    const char* body;
    std::int32_t code;
    const char* message;
};

TEST_F(Compiler, RefusedValuesStopTheLoadWithTheirText) {
    // The code goes with the kind of element as well as the fault: a bad debounce time gives 2 on
    // a field and 3 on a line, each with its own text. The refused name has 31 characters, one
    // above the limit. The three colour weights add up to 100 + 100 + 56 = 256, one above what a
    // histogram holds, though each is in range by itself. Ids are judged at full width: 257 is
    // refused, although cut down to a byte it would be 1.
    const Refusal cases[] = {
        {"<Detectors><Field id=\"1\"><Position id=\"1\"><X>0</X><Y>0</Y></Position>"
         "<Position id=\"2\"><X>0.5</X><Y>0</Y></Position></Field></Detectors>",
         3, "Number of area positions must be greater than 2."},
        {"<Detectors><Route id=\"1\"><MaxGap>101</MaxGap></Route></Detectors>", 3,
         "Setting Route MaxGap out of range [0-100]."},
        {"<Detectors><Route id=\"1\"><MinPatch>-1</MinPatch></Route></Detectors>", 3,
         "Setting Route MinPatch out of range [0-100]."},
        {"<Detectors><Field id=\"1\"><DebounceTime>-1</DebounceTime></Field></Detectors>", 2,
         "Field debounce time out of range."},
        {"<Detectors><Field id=\"1\"><DebounceTime>nan</DebounceTime></Field></Detectors>", 2,
         "Field debounce time out of range."},
        {"<Detectors><Line id=\"1\"><DebounceTime>-1</DebounceTime></Line></Detectors>", 3,
         "Line debounce time is out of range."},
        // Times beyond those the script's statements take.
        {"<Detectors><Field id=\"1\"><DebounceTime>23860.5</DebounceTime></Field></Detectors>", 2,
         "Field debounce time out of range."},
        {"<Detectors><Line id=\"1\"><DebounceTime>4294967</DebounceTime></Line></Detectors>", 3,
         "Line debounce time is out of range."},
        {"<Detectors><Field id=\"1\"/></Detectors><Task id=\"1\"><Type><item selected=\"true\">Loitering</item>"
         "</Type><Loitering><FieldID>1</FieldID><Time>23861</Time></Loitering></Task>",
         3, "Loitering time is not set."},
        {"<Detectors><Line id=\"1\"><Direction type=\"choice\"><item selected=\"true\">Up</item></Direction></Line>"
         "</Detectors>",
         3, "Invalid line direction mode cannot be set."},
        {"<Detectors><Line id=\"1\"><Trigger><item selected=\"true\">Covering</item></Trigger></Line></Detectors>", 3,
         "Invalid trigger type."},
        {"<Detectors><CrowdField id=\"1\"/></Detectors>", 4, "Cannot set crowd field."},
        {"<Task id=\"1\"><Name>0123456789012345678901234567890</Name></Task>", 3, "Task Name too long."},
        {"<Task id=\"1\"><Name>a\" { evil</Name></Task>", 3, "Task Name holds characters that are not allowed."},
        // A script that would end its task's block, or open another.
        {"<Task id=\"1\"><Type><item selected=\"true\">Custom</item></Type><Custom><Script>external Event #1 := "
         "{ Stopped };\n//@}\n//@Task T:0 V:0 I:2 \"B\" {\nexternal Event #2 := { Stopped };</Script></Custom></Task>",
         3, "Task script holds a task block line."},
        {"<Task id=\"1\"><Type><item selected=\"true\">Custom</item></Type><Custom><Script>//@Task T:0 V:0 I:2 \"B\" "
         "{\nexternal Event #2 := { Stopped };\n</Script></Custom></Task>",
         3, "Task script holds a task block line."},
        // Colour weights beyond the 255 that a histogram holds in all.
        {"<Detectors><Field id=\"1\"/></Detectors><Task id=\"1\"><Type><item selected=\"true\">ObjectInField</item>"
         "</Type><ObjectInField><FieldID>1</FieldID><ObjectProperty><ColorHistogram>"
         "<Color><RGB>#ff0000</RGB><Weight>100</Weight></Color><Color><RGB>#00ff00</RGB><Weight>100</Weight></Color>"
         "<Color><RGB>#0000ff</RGB><Weight>56</Weight></Color><Precision>2</Precision></ColorHistogram>"
         "</ObjectProperty></ObjectInField></Task>",
         3, "Color weight is out of range."},
        // Ids beyond those that the script's tasks and detectors can carry.
        {"<Task id=\"17\"><Name>A</Name></Task>", 0, "Task index exceeds maximum range (>16)."},
        {"<Task id=\"257\"><Name>A</Name></Task>", 0, "Task index exceeds maximum range (>16)."},
        {"<Detectors><Field id=\"33\"/></Detectors>", 1, "Max. number of areas exceeeded."},
        {"<Detectors><Line id=\"33\"/></Detectors>", 1, "Max. number of lines exceeeded."},
        {"<Detectors><Route id=\"300\"/></Detectors>", 1, "Max. number of routes exceeeded."},
    };
    for (const Refusal& c : cases) {
        // A new parser for each case keeps an error or a half-loaded model from reaching the next
        // one.
        kiv::XmlRulesParser parser(352, 288);
        const std::string text = rules(c.body);
        EXPECT_FALSE(parser.parse(text.c_str(), kiv::DeviceRecord(), nullptr));
        EXPECT_EQ(parser.loadError().code, c.code) << c.body;
        EXPECT_STREQ(parser.loadError().message.c_str(), c.message) << c.body;
        EXPECT_EQ(parser.loadError().line, 1);
    }
}

TEST_F(Compiler, LimitsAcceptTheirLastValue) {
    kiv::XmlRulesParser parser(352, 288);
    // Each value sits on the accepted side of a limit from the refusal test: 100 against 101, 0
    // against -1, and 23860 seconds against 23860.5.
    const std::string text = rules("<Detectors><Route id=\"1\"><MaxGap>100</MaxGap><MinPatch>0</MinPatch></Route>"
                                   "<Line id=\"1\"><DebounceTime>23860</DebounceTime></Line></Detectors>");
    (void)parser.parse(text.c_str(), kiv::DeviceRecord(), nullptr);
    ASSERT_EQ(parser.loadError().code, -1) << parser.loadError().message.c_str();
    const ScriptGeometry* route = parser.model().findGeometry(1, geometryRoute);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->route.maxGap, 100);
    EXPECT_EQ(route->route.minPercentage, 0);
    // The route was given no positions, so it gets a default shape of two points.
    EXPECT_EQ(route->route.pointCount, 2);
    const ScriptGeometry* line = parser.model().findGeometry(1, geometryLine);
    ASSERT_NE(line, nullptr);
    // 23860 seconds times 1000.
    EXPECT_EQ(line->debounceMs, 23860000u);
}

// A task name's limit counts characters, not the bytes of their UTF-8.
TEST_F(Compiler, ATaskNameOfThirtyCharactersBeyondAsciiLoadsWhole) {
    std::string name;
    // Each character takes two bytes in UTF-8, so the name has 30 characters in 60 bytes. A limit
    // that counted bytes would refuse it or cut it short.
    for (int i = 0; i < 30; ++i) name += "\xC3\xA4";  // U+00E4
    // The key of type 1 is ObjectInField. It is used twice below, as the selected item of Type and
    // as the name of the element that holds the settings.
    const char* type = kiv::taskTypeName(1).key;
    kiv::XmlRulesParser parser(352, 288);
    const std::string text = rules(std::string(fieldSquare) + "<Task id=\"1\"><Name>" + name + "</Name>" +
                                   "<Type type=\"choice\"><item selected=\"true\">" + type + "</item></Type><" + type +
                                   "><FieldID>1</FieldID></" + type + "></Task>");
    (void)parser.parse(text.c_str(), kiv::DeviceRecord(), nullptr);
    ASSERT_EQ(parser.loadError().code, -1) << parser.loadError().message.c_str();
    ASSERT_EQ(parser.model().taskCount, 1);
    EXPECT_EQ(std::string(parser.model().taskAt(0).name().c_str()), name);
    // The stored script compiles with the name whole.
    ScriptContent again(352, 288);
    // parse() returns 0 when the script compiles. The text comes from the first model, so this
    // proves that the name survives being stored and read again.
    ASSERT_EQ(again.parse(parser.model().text(), false), 0);
    ASSERT_EQ(again.taskCount, 1);
    EXPECT_EQ(std::string(again.taskAt(0).name().c_str()), name);
    kiv::XmlRulesParser longer(352, 288);
    // One more letter makes 31 characters, the first length that is refused. The task needs no
    // type for this, as the name alone stops the load.
    const std::string more = rules("<Task id=\"1\"><Name>" + name + "a</Name></Task>");
    EXPECT_FALSE(longer.parse(more.c_str(), kiv::DeviceRecord(), nullptr));
    EXPECT_STREQ(longer.loadError().message.c_str(), "Task Name too long.");
}

TEST_F(Compiler, MalformedDocumentsAreRefusedWithTheirLine) {
    kiv::XmlRulesParser parser(352, 288);
    EXPECT_FALSE(parser.parse("<Rules>\n<Detectors>\n<Field id=\"1\">\n</Rules>", kiv::DeviceRecord(), nullptr));
    EXPECT_EQ(parser.loadError().code, 3);
    EXPECT_EQ(parser.loadError().line, 4);
    // Nothing of a malformed document reaches the model, not even the field that stood before the
    // fault.
    EXPECT_EQ(parser.model().geometryCount, 0);
}

TEST_F(Compiler, ATaskIsRenderedFromItsTemplate) {
    const char* type = kiv::taskTypeName(1).key;
    kiv::XmlRulesParser parser(352, 288);
    const std::string text = rules(std::string(fieldSquare) + "<Task id=\"1\"><Name>Watch</Name><Enabled>true</Enabled>"
                                   "<Type type=\"choice\"><item selected=\"true\">" + type + "</item></Type><" + type +
                                   "><FieldID>1</FieldID></" + type + "></Task>");
    (void)parser.parse(text.c_str(), kiv::DeviceRecord(), nullptr);
    ASSERT_EQ(parser.loadError().code, -1) << parser.loadError().message.c_str();
    ASSERT_EQ(parser.model().taskCount, 1);
    const TaskContent& t = parser.model().taskAt(0);
    EXPECT_EQ(t.type, 1);
    EXPECT_STREQ(t.name().c_str(), "Watch");
    // The body starts with a settings line of numbered keys. Key 1.a holds the detector
    // references, and s1:1 means that the first one is detector 1.
    EXPECT_NE(std::string(t.body().c_str()).find("1.a=s1:1;"), std::string::npos) << t.body().c_str();
    // A task shows in the mask as bit id - 1, so task 1 is bit 0. In the request test below, task
    // 3 shows as 4.
    EXPECT_EQ(parser.model().geometryTaskMask(1, geometryField) & 1u, 1u) << parser.model().text();
}

TEST_F(Compiler, AnUnnamedTaskTakesItsTypeLabel) {
    const char* type = kiv::taskTypeName(1).key;
    kiv::XmlRulesParser parser(352, 288);
    const std::string text = rules(std::string(fieldSquare) + "<Task id=\"2\"><Type><item selected=\"true\">" + type +
                                   "</item></Type></Task>");
    (void)parser.parse(text.c_str(), kiv::DeviceRecord(), nullptr);
    ASSERT_EQ(parser.loadError().code, -1) << parser.loadError().message.c_str();
    ASSERT_EQ(parser.model().taskCount, 1);
    // The name is made of the type's label and the task's own id, not its position: the only task
    // has id 2 and is called "Object in field 2".
    EXPECT_EQ(std::string(parser.model().taskAt(0).name().c_str()), std::string(kiv::taskTypeName(1).label) + " 2");
}

TEST_F(Compiler, ObjectPropertiesSetClassesAndRanges) {
    const char* type = kiv::taskTypeName(1).key;
    // Wraps the property elements in a complete document with one field and one task. The caller
    // passes the parser in, as it reads the error and the model from it afterwards.
    auto load = [&](const std::string& property, kiv::XmlRulesParser& parser) {
        const std::string text = rules(std::string(fieldSquare) + "<Task id=\"1\"><Type><item selected=\"true\">" + type +
                                       "</item></Type><" + type + "><FieldID>1</FieldID><ObjectProperty>" + property +
                                       "</ObjectProperty></" + type + "></Task>");
        (void)parser.parse(text.c_str(), kiv::DeviceRecord(), nullptr);
    };
    {
        kiv::XmlRulesParser parser(352, 288);
        load("<Class selection=\"multiple\"><item selected=\"true\">Car</item></Class>", parser);
        ASSERT_EQ(parser.loadError().code, -1) << parser.loadError().message.c_str();
        // Car is index 3 of the object class vocabulary, and classes are stored by index.
        EXPECT_NE(std::string(parser.model().taskAt(0).body().c_str()).find("c:3|"), std::string::npos)
            << parser.model().taskAt(0).body().c_str();
    }
    // The bounds are checked one by one against their range and then against each other. An
    // unknown class gives the text about colour selection, and a colour of four digits instead of
    // six is invalid.
    const Refusal cases[] = {
        {"<Area><Min>600</Min></Area>", 3, "Min. value out of range."},
        {"<Area><Min>5</Min><Max>2</Max></Area>", 3, "Cannot set properties: min. must not be greater than max."},
        {"<Class><item selected=\"true\">Boat</item></Class>", 3, "Color selection not available."},
        {"<ColorHistogram><Color><RGB>#12ab</RGB></Color></ColorHistogram>", 3, "Invalid RGB color."},
        {"<ColorHistogram><Color><RGB>#1234ab</RGB><Weight>101</Weight></Color></ColorHistogram>", 3,
         "Color weight is out of range."},
    };
    for (const Refusal& c : cases) {
        kiv::XmlRulesParser parser(352, 288);
        load(c.body, parser);
        EXPECT_EQ(parser.loadError().code, c.code) << c.body;
        EXPECT_STREQ(parser.loadError().message.c_str(), c.message) << c.body;
    }
    // A direction may run from 300 to 60, because angles pass through 0; the same order of bounds
    // on an area is refused above. A weight of 100 is the last one accepted.
    for (const char* accepted : {"<Area><Min>0.5</Min></Area>", "<Direction><Min>300</Min><Max>60</Max></Direction>",
                                 "<ColorHistogram><Color><RGB>#1234ab</RGB><Weight>100</Weight></Color></ColorHistogram>"}) {
        kiv::XmlRulesParser parser(352, 288);
        load(accepted, parser);
        EXPECT_EQ(parser.loadError().code, -1) << accepted << ": " << parser.loadError().message.c_str();
    }
}

// The ids of fields and lines do not overlap: 1 to 3 are fields, 4 and 5 are lines. A LineID of 1
// therefore finds no detector, which the error table below uses. Without positions the detectors
// get default shapes.
const char* threeFields =
    "<Detectors>"
    "<Field id=\"1\"/><Field id=\"2\"/><Field id=\"3\"/>"
    "<Line id=\"4\"/><Line id=\"5\"/>"
    "</Detectors>";

// Loads the three fields and two lines and one task of the type with the
// kind element's children; the task's body, or the error text.
std::string loadTask(const char* type, const std::string& children, kiv::DeviceRecord device = {}) {
    kiv::XmlRulesParser parser(352, 288);
    const std::string text = rules(std::string(threeFields) + "<Task id=\"1\"><Type><item selected=\"true\">" + type +
                                   "</item></Type><" + type + ">" + children + "</" + type + "></Task>");
    (void)parser.parse(text.c_str(), device, nullptr);
    // The prefix keeps an error text apart from a task body. Callers compare the whole string, so
    // it is part of what they expect.
    if (parser.loadError().code != -1) return std::string("error: ") + parser.loadError().message.c_str();
    if (parser.model().taskCount != 1) return "no task";
    return parser.model().taskAt(0).body().c_str();
}

// The settings line is the first line of a body. If there is no line break, find() gives npos and
// the whole body is returned.
std::string valuesOf(const std::string& body) { return body.substr(0, body.find('\n')); }

TEST_F(Compiler, SettingsGoToTheKeysTheTemplatesRead) {
    struct Case {
        const char* type;
        const char* children;
        // The beginning of the settings line. What follows it is left open, so a key after this
        // prefix needs a check of its own.
        const char* values;
    } cases[] = {
        // Ordered is l4 and the time span l1 to l3, as the template reads them.
        {"CrossingLine", "<LineID id=\"1\">4</LineID><LineID id=\"2\">5</LineID><Ordered>true</Ordered>"
                         "<TimeSpan><Min>2</Min><Max>9</Max></TimeSpan>",
         "//[1.a=(s1:4,s2:5);1.b=1;1.c=32;2.a=(l4:1,l1:1,l2:2,l3:9);"},
        // The second and third fields of a task are kept.
        {"EnteringField", "<FieldID>1</FieldID><FieldID id=\"2\">2</FieldID><FieldID id=\"3\">3</FieldID>",
         "//[1.a=(s1:1,s2:2,s3:3);"},
        // Counting mode is t.
        {"Counter", "<LineID>4</LineID><Counting><item selected=\"true\">StopAtMaxValue</item></Counting>"
                    "<MaxValue>1000000000</MaxValue>",
         "//[1.a=s1:4;"},
        // In a Loitering task the colours belong to 4.a (3.a is its object constraints).
        {"Loitering", "<FieldID>1</FieldID><Radius>20</Radius><Time>5</Time><ObjectProperty><ColorHistogram><Color>"
                      "<RGB>#ff0000</RGB></Color></ColorHistogram></ObjectProperty>",
         "//[1.a=s1:1;1.b=1;2.a=(r:20,s:5,i:1);4.a=c:0f19;"},
        // A Min alone on a fresh range takes the default maximum.
        {"ObjectInField", "<FieldID>1</FieldID><ObjectProperty><AspectRatio><Min>2</Min></AspectRatio></ObjectProperty>",
         "//[1.a=s1:1;1.b=1;1.f=32;2.a=(c1:1,c3:34.0,c2:2);"},
        // Crowd field 0 is none, as for the other detector references.
        {"CrowdDetection", "<CrowdFieldID>2</CrowdFieldID>", "//[1.a=2;1.b="},
        {"CrowdDetection", "<CrowdFieldID>0</CrowdFieldID>", "//[1.b="},
    };
    for (const Case& c : cases) {
        const std::string body = loadTask(c.type, c.children);
        // rfind() with position 0 can match only at the start, so this tests that the line begins
        // with the given values. A colour in these lines takes four hexadecimal digits, the last
        // two being its weight: in 0f19 the weight is 0x19, the default of 25.
        EXPECT_EQ(valuesOf(body).rfind(c.values, 0), 0u) << c.type << ": " << body;
    }
    // The table pins no more than the detector reference of the counter, so its counting mode and
    // maximum are looked for here. StopAtMaxValue is index 1 of its vocabulary and gives t:1.
    const std::string counter = loadTask("Counter", "<LineID>4</LineID><Counting><item selected=\"true\">StopAtMaxValue"
                                                    "</item></Counting><MaxValue>1000000000</MaxValue>");
    EXPECT_NE(valuesOf(counter).find("t:1"), std::string::npos) << counter;
    // One billion is the largest maximum a counter takes; the next test refuses one more.
    EXPECT_NE(valuesOf(counter).find("m:1000000000"), std::string::npos) << counter;
}

TEST_F(Compiler, TaskValuesAreCheckedWholeAndStoredCanonically) {
    // Both bounds inside one element are compared with each other and give the text about
    // properties. Bounds that come in two elements are compared with what is stored already, so
    // the text names the one that came second: Max 50 followed by Min 60 complains about the
    // minimum, the reverse order about the maximum. A radius that merely begins with a number is
    // refused whole rather than cut to 15.
    struct Case {
        const char* type;
        const char* children;
        const char* error;
    } cases[] = {
        {"Loitering", "<Radius>15) Time (1) }; external Event #1 := true</Radius>", "Loitering radius is not set."},
        {"Loitering", "<Time>0</Time>", "Loitering time is not set."},
        {"Counter", "<MaxValue>0</MaxValue>", "Max. value of counter exceeded."},
        {"Counter", "<MaxValue>1000000001</MaxValue>", "Max. value of counter exceeded."},
        {"Counter", "<Counting><item selected=\"true\">Sometimes</item></Counting>", "Invalid counter counting type."},
        {"Occupancy", "<AlarmThreshold>65</AlarmThreshold>", "Occupancy alarm threshold out of range."},
        {"IdleObject", "<Filter><item selected=\"true\">Never</item></Filter>", "Invalid line direction mode cannot be set."},
        {"RemovedObject", "<Filter><item selected=\"true\">Never</item></Filter>", "Invalid removed object filter."},
        {"Motion", "<MinObjectSize>101</MinObjectSize>", "Motion min. object size is out of range [0-100]."},
        {"EnteringField", "<FieldID>9</FieldID>", "Cannot find detector."},
        {"CrossingLine", "<LineID>1</LineID>", "Cannot find detector."},
        {"Flow", "<Direction id=\"3\"><Min>1</Min></Direction>", "Invalid direction filter id."},
        {"ObjectInField", "<ObjectProperty id=\"3\"/>", "ObjectProperty id is out of range."},
        {"ObjectInField", "<ObjectProperty><Area><Max>50</Max></Area><Area><Min>60</Min></Area></ObjectProperty>",
         "Cannot set property min.: Value must be smaller or equal than max."},
        {"ObjectInField", "<ObjectProperty><Area><Min>60</Min></Area><Area><Max>50</Max></Area></ObjectProperty>",
         "Cannot set property max.: Value must be greater or equal than min."},
        // A time span whose end comes before its start.
        {"CrossingLine", "<LineID id=\"1\">4</LineID><LineID id=\"2\">5</LineID><Ordered>true</Ordered>"
                         "<TimeSpan><Min>10</Min><Max>5</Max></TimeSpan>",
         "Cannot set properties: min. must not be greater than max."},
        {"CrossingLine", "<TimeSpan><Max>5</Max></TimeSpan><TimeSpan><Min>10</Min></TimeSpan>",
         "Cannot set property min.: Value must be smaller or equal than max."},
        {"CrossingLine", "<TimeSpan><Min>10</Min></TimeSpan><TimeSpan><Max>5</Max></TimeSpan>",
         "Cannot set property max.: Value must be greater or equal than min."},
    };
    for (const Case& c : cases) {
        // The comparison covers the whole result, so a task that loads by mistake shows up with
        // its body in the failure message.
        EXPECT_EQ(loadTask(c.type, c.children), std::string("error: ") + c.error) << c.type << " " << c.children;
    }
    // 64 is the last accepted threshold, as 65 is refused above. The plus sign is read but not
    // stored.
    EXPECT_NE(valuesOf(loadTask("Occupancy", "<AlarmThreshold>+64</AlarmThreshold>")).find("b3:64"), std::string::npos);
    // Sizes are stored with two decimals, so 7.5 becomes 7.50, and h1:1 marks the filter as on.
    EXPECT_NE(valuesOf(loadTask("Motion", "<MinObjectSize>7.5</MinObjectSize>")).find("h1:1,h2:7.50"), std::string::npos);
    // A negative zero is stored as 0, which the script takes.
    EXPECT_NE(valuesOf(loadTask("CrossingLine", "<TimeSpan><Min>-0</Min><Max>-0.0</Max></TimeSpan>")).find("l2:0,l3:0)"),
              std::string::npos)
        << loadTask("CrossingLine", "<TimeSpan><Min>-0</Min><Max>-0.0</Max></TimeSpan>");
    // Uncalibrated: areas run 0..100 and speeds are refused.
    kiv::DeviceRecord plain;
    // The flag travels through the third parameter of loadTask() into parse().
    plain.calibrated = 0;
    // The missing maximum is filled in with 100, the top of the uncalibrated range.
    EXPECT_NE(valuesOf(loadTask("ObjectInField", "<ObjectProperty><Area><Min>60</Min></Area></ObjectProperty>", plain))
                  .find("b1:1,b3:100,b2:60"),
              std::string::npos);
    EXPECT_EQ(loadTask("ObjectInField", "<ObjectProperty><Speed><Min>1</Min></Speed></ObjectProperty>", plain),
              "error: Speed cannot be set if Kiv is not calibrated.");
}

TEST_F(Compiler, ALoiteringTaskStartsWithItsDefaults) {
    // Neither radius nor time was given, so 15 and 10 are filled in. Requests on a stored
    // loitering task must not do this again, which a later test checks.
    EXPECT_NE(valuesOf(loadTask("Loitering", "<FieldID>1</FieldID>")).find("2.a=(r:15,s:10"), std::string::npos)
        << loadTask("Loitering", "<FieldID>1</FieldID>");
}

TEST_F(Compiler, NewTasksTakeIdsUpToSixteen) {
    std::string tasks;
    // Sixteen tasks use up the task ids, so the first POST below finds none free.
    for (int i = 1; i <= 16; ++i) {
        tasks += "<Task id=\"" + std::to_string(i) + "\"><Type><item selected=\"true\">EnteringField</item></Type>"
                 "<EnteringField><FieldID>1</FieldID></EnteringField></Task>";
    }
    kiv::XmlRulesParser parser(352, 288);
    const std::string text = rules(std::string(threeFields) + tasks);
    kiv::DeviceRecord device;
    // The id under which the document is written. The reply to a successful POST is the new
    // element in its written form.
    device.algorithmId = kiv::uncalibratedAlgorithmId;
    (void)parser.parse(text.c_str(), device, nullptr);
    ASSERT_EQ(parser.loadError().code, -1) << parser.loadError().message.c_str();
    ASSERT_EQ(parser.model().taskCount, 16);
    smart_string reply;
    parser.request(reply, "POST /Rules/Task",
                   "<Task><Type><item selected=\"true\">EnteringField</item></Type><EnteringField><FieldID>1</FieldID>"
                   "</EnteringField></Task>",
                   false);
    // The refusal leaves the model as it was, as the count on the next line confirms.
    EXPECT_STREQ(reply.c_str(), "<data error=\"1\">Operation is not allowed on the requested element.</data>");
    EXPECT_EQ(parser.model().taskCount, 16);
    parser.request(reply, "DELETE /Rules/Task/4", "", false);
    parser.request(reply, "POST /Rules/Task",
                   "<Task><Type><item selected=\"true\">LeavingField</item></Type><LeavingField><FieldID>2</FieldID>"
                   "</LeavingField></Task>",
                   false);
    // Once task 4 is deleted, 4 is the one free id, and the new task has to take it.
    EXPECT_EQ(std::string(reply.c_str()).rfind("<Task id=\"4\"", 0), 0u) << reply.c_str();
    TaskContent t;
    // getTask() looks a task up by id, not by position, and returns 0 when it finds it.
    ASSERT_EQ(parser.model().getTask(4, t), 0);
    // 11 is the type of LeavingField. This proves that the slot holds the new task and not the
    // EnteringField task that had the id before.
    EXPECT_EQ(t.type, 11);
}

TEST_F(Compiler, ColoursAreAddedWithFallingWeightsAndReplacedInPlace) {
    // The first two colours name no weight and the third gives 0, which counts as none. The fourth
    // entry carries id 1 and so changes the first colour to weight 50 instead of adding a fourth
    // one. A colour is also read without its leading #.
    const std::string colours = "<ColorHistogram><Color><RGB>#ff0000</RGB></Color><Color><RGB>00ff00</RGB></Color>"
                                "<Color><RGB>#0000ff</RGB><Weight>0</Weight></Color>"
                                "<Color id=\"1\"><RGB>#ff0000</RGB><Weight>50</Weight></Color>"
                                "<Precision>2</Precision></ColorHistogram>";
    const std::string values = valuesOf(loadTask("ObjectInField", "<FieldID>1</FieldID><ObjectProperty>" + colours +
                                                                        "</ObjectProperty>"));
    // 25, 20 and 15 for the first three; the update of colour 1 adds none.
    const std::size_t at = values.find("3.a=");
    ASSERT_NE(at, std::string::npos) << values;
    // Cuts out the value of key 3.a, up to the semicolon that ends it.
    const std::string colour = values.substr(at, values.find(';', at) - at);
    EXPECT_NE(colour.find("pr:2"), std::string::npos) << colour;
    const std::size_t list = colour.find("c:");
    ASSERT_NE(list, std::string::npos) << colour;
    // Skips the two characters of "c:" and takes what comes before the next comma or bracket,
    // which is the list of colours alone.
    const std::string text = colour.substr(list + 2, colour.find_first_of(",)", list) - list - 2);
    // Three colours of four hexadecimal digits each; a fourth would make it 16.
    EXPECT_EQ(text.size(), 12u) << colour;
    // Weights stand in the last two digits of each colour: 0x32 is the 50 set by the update, 0x14
    // is 20 and 0x0f is 15.
    EXPECT_EQ(text.substr(2, 2), "32") << colour;
    EXPECT_EQ(text.substr(6, 2), "14") << colour;
    EXPECT_EQ(text.substr(10, 2), "0f") << colour;
}

TEST_F(Compiler, PointsAreAppendedReplacedAndMadeUp) {
    kiv::XmlRulesParser parser(352, 288);
    // The positions take effect in the order of the document. Position 3 is empty and is made up
    // from the points known by then, (1, -1) and (-1, -1). After that, position 2 comes again and
    // replaces the second point in its place, so the field still has three points.
    const std::string text = rules(
        "<Detectors><Field id=\"1\"><Position id=\"1\"><X>-1</X><Y>-1</Y></Position>"
        "<Position id=\"2\"><X>1</X><Y>-1</Y></Position><Position id=\"3\"/><Position id=\"2\"><X>1</X><Y>1</Y>"
        "</Position></Field></Detectors>");
    (void)parser.parse(text.c_str(), kiv::DeviceRecord(), nullptr);
    ASSERT_EQ(parser.loadError().code, -1) << parser.loadError().message.c_str();
    const ScriptGeometry* f = parser.model().findGeometry(1, geometryField);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->field.pointCount, 3);
    // The made-up third point lies midway between the second and the first.
    EXPECT_EQ(f->field.x[2], 16384);
    EXPECT_EQ(f->field.x[1], 32768);
    EXPECT_EQ(f->field.y[1], 32768);
    // An X of 2 lies outside the range and is reported as an empty position. A route point needs a
    // width besides X and Y.
    const Refusal cases[] = {
        // A line's second point cannot be extrapolated from one point.
        {"<Detectors><Line id=\"1\"><Position id=\"1\"><X>0</X><Y>0</Y></Position><Position id=\"2\"/></Line>"
         "</Detectors>",
         3, "Cannot set empty position."},
        {"<Detectors><Route id=\"1\"><Position id=\"1\"><X>0</X><Y>0</Y></Position></Route></Detectors>", 3,
         "Route position incomplete (X,Y or width missing)."},
        {"<Detectors><Field id=\"1\"><Position id=\"1\"><X>2</X><Y>0</Y></Position></Field></Detectors>", 3,
         "Cannot set empty position."},
    };
    for (const Refusal& c : cases) {
        kiv::XmlRulesParser p(352, 288);
        const std::string t = rules(c.body);
        EXPECT_FALSE(p.parse(t.c_str(), kiv::DeviceRecord(), nullptr));
        EXPECT_EQ(p.loadError().code, c.code) << c.body;
        EXPECT_STREQ(p.loadError().message.c_str(), c.message) << c.body;
    }
    std::string many = "<Detectors><Field id=\"1\">";
    // A field holds at most 16 positions, so the seventeenth ends the load. X changes from one
    // position to the next: 0.01, 0.02 and so on, with 0.00 for the tenth.
    for (int i = 1; i <= 17; ++i) {
        many += "<Position id=\"" + std::to_string(i) + "\"><X>0.0" + std::to_string(i % 10) + "</X><Y>0</Y></Position>";
    }
    many += "</Field></Detectors>";
    kiv::XmlRulesParser p(352, 288);
    const std::string t = rules(many);
    EXPECT_FALSE(p.parse(t.c_str(), kiv::DeviceRecord(), nullptr));
    // Too many points gives code 1, the same as too many detectors, while a bad point gives 3.
    EXPECT_EQ(p.loadError().code, 1);
    EXPECT_STREQ(p.loadError().message.c_str(), "Maximum number of positions exceeded.");
}

TEST_F(Compiler, PostsMakeNewDetectorsAndTasksWithinTheirLimits) {
    std::string fields = "<Detectors>";
    // 32 fields are the most a model takes, so the next field has to fail while other kinds still
    // have room.
    for (int i = 1; i <= 32; ++i) fields += "<Field id=\"" + std::to_string(i) + "\"/>";
    fields += "</Detectors>";
    kiv::XmlRulesParser parser(352, 288);
    const std::string text = rules(fields);
    (void)parser.parse(text.c_str(), kiv::DeviceRecord(), nullptr);
    ASSERT_EQ(parser.loadError().code, -1) << parser.loadError().message.c_str();
    ASSERT_EQ(parser.model().geometryCount, 32);

    pugi::xml_document post;
    ASSERT_TRUE(post.load_string("<Rules><Detectors><Field/><Route/></Detectors></Rules>"));
    kiv::WalkContext c;
    // These walks go straight into walkRules() without a request line. The flag and the target
    // node tell the walk which element is to be made.
    c.targetFlags = 1;
    c.target = post.first_child().first_child().first_child();
    // walkRules() returns the error code itself, and -1 for success. The text lands in the
    // context, not in loadError().
    EXPECT_EQ(parser.walkRules(post.first_child(), c), 1);
    EXPECT_STREQ(c.message.c_str(), "Max. number of areas exceeeded.");
    kiv::WalkContext r;
    r.targetFlags = 1;
    // The same document is used again, with the route as target. The field beside it, for which
    // there is no room, does not make this walk fail.
    r.target = post.first_child().first_child().last_child();
    EXPECT_EQ(parser.walkRules(post.first_child(), r), -1);
    // Ids are counted for each kind: fields hold 1 to 32, and yet the first route gets 1.
    EXPECT_STREQ(parser.createdId().c_str(), "1");
    EXPECT_NE(parser.model().findGeometry(1, geometryRoute), nullptr);

    pugi::xml_document task;
    ASSERT_TRUE(task.load_string("<Rules><Task id=\"17\"/></Rules>"));
    kiv::WalkContext t;
    t.targetFlags = 1;
    t.target = task.first_child().first_child();
    // A task id of 17 meets the same limit, code and text as when a document is loaded.
    EXPECT_EQ(parser.walkRules(task.first_child(), t), 0);
    EXPECT_STREQ(t.message.c_str(), "Task index exceeds maximum range (>16).");
}

}  // namespace

namespace {

// A device whose algorithm id lets the parser write its document. With another id the document is
// a bare Rules element, as the gate test shows.
kiv::DeviceRecord writtenDevice() {
    kiv::DeviceRecord d;
    d.algorithmId = kiv::uncalibratedAlgorithmId;
    return d;
}

// The document loaded, then one request that succeeds.
void loadAndRequest(kiv::XmlRulesParser& parser, const char* document, const char* line, const char* content) {
    // A failed ASSERT leaves this helper but not the test that called it, so callers wrap the call
    // in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(parser.parse(document, writtenDevice(), nullptr));
    smart_string reply;
    parser.request(reply, line, content, false);
    // An empty reply means that the change was made; a refusal would come back as a data element.
    EXPECT_STREQ(reply.c_str(), "") << line;
}

std::string documentOf(kiv::XmlRulesParser& parser) {
    smart_string text;
    // Kind 2 is the XML document. Kind 3, used in an earlier test, gives an empty text.
    EXPECT_TRUE(parser.getText(text, 2));
    return text.c_str();
}

TEST_F(Compiler, TheWriterIsGatedByTheAlgorithm) {
    kiv::DeviceRecord other;
    other.algorithmId = 0x70001;
    kiv::XmlRulesParser gated(352, 288);
    (void)gated.parse("", other, nullptr);
    // Under another algorithm the document still exists but carries no detectors and no tasks.
    EXPECT_EQ(documentOf(gated), "<Rules />\n");
    kiv::XmlRulesParser empty(352, 288);
    (void)empty.parse("", writtenDevice(), nullptr);
    const std::string d = documentOf(empty);
    // Even an empty model writes a bare Field, a task labelled "New task" and an empty Type as
    // templates for new elements, so a written document is never free of them here.
    EXPECT_NE(d.find("<Detectors>\n\t\t<Field />\n\t</Detectors>"), std::string::npos) << d;
    EXPECT_NE(d.find("<Task label=\"New task\">"), std::string::npos) << d;
    EXPECT_NE(d.find("<Type type=\"choice\" label=\"Task Type\" mode=\"template\" />"), std::string::npos) << d;
}

TEST_F(Compiler, RangesAndReferencesOfDetectors) {
    kiv::XmlRulesParser parser(352, 288);
    const std::string type = kiv::taskTypeName(1).key;
    // The lambda is called on the spot with 1 and gives the first task. The text after it adds a
    // second one with id 3, which is disabled but refers to the same field.
    const std::string task = [&](int id) {
        return "<Task id=\"" + std::to_string(id) + "\"><Type><item selected=\"true\">" + type + "</item></Type><" + type +
               "><FieldID>2</FieldID></" + type + "></Task>";
    }(1) + "<Task id=\"3\"><Enabled>false</Enabled><Type><item selected=\"true\">" + type + "</item></Type><" + type +
                             "><FieldID>2</FieldID></" + type + "></Task>";
    const std::string text =
        rules("<Detectors><Field id=\"1\"/><Field id=\"2\"/><Field id=\"3\"/><Field id=\"5\"/><Line id=\"20\"/></Detectors>" + task);
    (void)parser.parse(text.c_str(), writtenDevice(), nullptr);
    ASSERT_EQ(parser.loadError().code, -1) << parser.loadError().message.c_str();
    const std::string d = documentOf(parser);
    // The range of a field lists the tasks that use it: 1 and 3, including the disabled one. Field
    // 1 is used by none and has no range, as the next check shows.
    EXPECT_NE(d.find("<Field label=\"Field 2\" range=\"1,3\" class=\"active\" id=\"2\""), std::string::npos) << d;
    EXPECT_NE(d.find("<Field label=\"Field 1\" id=\"1\""), std::string::npos) << d;
    EXPECT_NE(d.find("<FieldID type=\"number\" label=\"Field\" range=\"0-3,5\">2</FieldID>"), std::string::npos) << d;
    // Fields first, then lines.
    EXPECT_LT(d.find("Field 5"), d.find("Line 20"));
}

// A model written as a document and loaded again is the same model, and
// writing it again gives the same document.
TEST_F(Compiler, DocumentsWrittenLoadBackToTheSameModel) {
    // These detectors mix given and default values, so the round trip covers points, debounce
    // time, direction and route gap as well as shapes the parser made up itself.
    const char* detectors =
        "<Detectors><Field id=\"1\"><Position id=\"1\"><X>-0.5</X><Y>-0.5</Y></Position>"
        "<Position id=\"2\"><X>0.5</X><Y>-0.5</Y></Position><Position id=\"3\"><X>0.25</X><Y>0.75</Y></Position>"
        "<DebounceTime>2.5</DebounceTime></Field><Field id=\"2\"/><Field id=\"3\"/>"
        "<Line id=\"4\"><Direction><item selected=\"true\">Forward</item></Direction></Line><Line id=\"5\"/>"
        "<Route id=\"6\"><MaxGap>20</MaxGap></Route></Detectors>";
    // One row for each task type, with the settings that have elements of their own in the
    // document. A setting that the writer leaves out, or writes in a form the reader refuses,
    // shows up as a difference between the two models.
    struct Case {
        const char* type;
        const char* children;
    } cases[] = {
        {"ObjectInField", "<FieldID>1</FieldID><ObjectProperty><Class><item selected=\"true\">Person</item><item "
                          "selected=\"true\">Car</item></Class><Area><Min>1</Min><Max>20</Max></Area><Direction>"
                          "<Min>300</Min><Max>60</Max></Direction><ColorHistogram><Color><RGB>#ff0000</RGB></Color>"
                          "<Precision>2</Precision></ColorHistogram></ObjectProperty>"},
        {"CrossingLine", "<LineID id=\"1\">4</LineID><LineID id=\"2\">5</LineID><Ordered>true</Ordered>"
                         "<TimeSpan><Min>1</Min><Max>30</Max></TimeSpan>"},
        {"Loitering", "<FieldID>1</FieldID><Radius>20</Radius><Time>5</Time>"},
        {"FollowingRoute", "<RouteID>6</RouteID>"},
        {"RemovedObject", "<FieldID>2</FieldID><Filter><item selected=\"true\">TakenOnly</item></Filter>"},
        {"IdleObject", "<FieldID>2</FieldID><Filter><item selected=\"true\">StoppedOnly</item></Filter>"},
        {"EnteringField", "<FieldID>1</FieldID><FieldID id=\"2\">2</FieldID>"},
        {"LeavingField", "<FieldID>3</FieldID>"},
        {"Counter", "<LineID>4</LineID><MaxValueAlarm>true</MaxValueAlarm><MaxValue>50</MaxValue>"
                    "<Counting><item selected=\"true\">StopAtMaxValue</item></Counting>"},
        {"Occupancy", "<FieldID>1</FieldID><EnableAlarm>true</EnableAlarm><AlarmThreshold>9</AlarmThreshold>"},
        {"Flow", "<FieldID>1</FieldID><Direction id=\"1\"><Min>10</Min><Max>80</Max></Direction>"
                 "<Activity><Min>5</Min><Max>50</Max></Activity>"},
        {"Motion", "<FieldID>2</FieldID><MinObjectSize>3.5</MinObjectSize>"},
        {"Custom", "<Script>external Event #1 := { EnteredField #1 };</Script>"},
    };
    for (const Case& c : cases) {
        kiv::XmlRulesParser first(352, 288);
        const std::string text = rules(std::string(detectors) + "<Task id=\"2\"><Name>T</Name><Type><item selected=\"true\">" +
                                       c.type + "</item></Type><" + c.type + ">" + c.children + "</" + c.type + "></Task>");
        (void)first.parse(text.c_str(), writtenDevice(), nullptr);
        ASSERT_EQ(first.loadError().code, -1) << c.type << ": " << first.loadError().message.c_str();
        ASSERT_EQ(first.model().taskCount, 1) << c.type;
        // The way is document, model, document, model: the first parser reads the text built by
        // hand, and the second reads what the first one wrote.
        const std::string written = documentOf(first);
        kiv::XmlRulesParser second(352, 288);
        (void)second.parse(written.c_str(), writtenDevice(), nullptr);
        ASSERT_EQ(second.loadError().code, -1)
            << c.type << ": " << second.loadError().message.c_str() << " at " << second.loadError().line << "\n" << written;
        // Comparing the script texts compares detectors, tasks and settings at once.
        EXPECT_STREQ(second.model().text(), first.model().text()) << c.type << "\n" << written;
        // Writing the second model again must give the same bytes, so repeated saving does not
        // change a document.
        EXPECT_EQ(documentOf(second), written) << c.type;
        // pugixml reads the document here by itself, apart from the parser under test.
        pugi::xml_document check;
        EXPECT_TRUE(check.load_string(written.c_str())) << c.type;
        // These labels belong to object properties, so they are looked for in the row that sets
        // them. The bytes C2 B0 are the degree sign and C2 B2 the raised two.
        if (std::strcmp(c.type, "ObjectInField") == 0) {
            // Labels in UTF-8.
            EXPECT_NE(written.find("\"Direction [\xC2\xB0]\""), std::string::npos);
            EXPECT_NE(written.find("\"Area [m\xC2\xB2]\""), std::string::npos);
            EXPECT_NE(written.find("<Color label=\"Add Color\" />"), std::string::npos);
        }
    }
}

}  // namespace

namespace {

TEST(RulesRequests, PathsAndReplies) {
    EXPECT_STREQ(kiv::XmlRulesParser::errorReply(2).c_str(),
                 "<data error=\"2\">Path or parameters of the request are not valid.</data>");
    struct Case {
        // A number after an element name turns into a test of its id attribute. The query, the
        // HTTP version and a slash at the end are dropped, while the digit in Task2 belongs to the
        // name and stays.
        const char* line;
        const char* xpath;
    } cases[] = {
        {"GET /Rules/Task/3/Name", "/Rules/Task[@id=\"3\"]/Name"},
        {"GET /Rules/Task/3", "/Rules/Task[@id=\"3\"]"},
        {"GET /Rules/Detectors/Field/12/Position/2/X?x=1", "/Rules/Detectors/Field[@id=\"12\"]/Position[@id=\"2\"]/X"},
        {"GET /Rules/ HTTP/1.1", "/Rules"},
        {"GET /Rules/Task2", "/Rules/Task2"},
    };
    for (const Case& c : cases) EXPECT_STREQ(kiv::XmlRulesParser::pathToXPath(c.line).c_str(), c.xpath) << c.line;

    pugi::xml_document doc;
    smart_string id;
    pugi::xml_node root = doc.append_child("data");
    // With true as last argument the last element of the path is built too: Field inside
    // Detectors, with its id handed back through the third parameter.
    pugi::xml_node n = kiv::XmlRulesParser::buildRequestNodes(root, "DELETE /Rules/Detectors/Field/2", id, true);
    EXPECT_STREQ(n.name(), "Field");
    EXPECT_STREQ(n.parent().name(), "Detectors");
    EXPECT_STREQ(id.c_str(), "2");
    pugi::xml_document other;
    // With false the building stops one element earlier. Nothing stands above Task but Rules, so
    // the root node itself is returned, and the id 3 is still reported.
    pugi::xml_node o = kiv::XmlRulesParser::buildRequestNodes(other.append_child("data"), "PUT /Rules/Task/3", id, false);
    EXPECT_STREQ(o.name(), "data");
    EXPECT_STREQ(id.c_str(), "3");
    pugi::xml_document deep;
    // Here the parent of Name is the task, which therefore gets built and carries its id as an
    // attribute.
    pugi::xml_node d = kiv::XmlRulesParser::buildRequestNodes(deep.append_child("data"), "PUT /Rules/Task/3/Name", id, false);
    EXPECT_STREQ(d.name(), "Task");
    EXPECT_STREQ(d.attribute("id").value(), "3");
    // Name has no id of its own. The string still held 3 from the call before, so the function
    // must clear it.
    EXPECT_TRUE(id.empty());
}

TEST_F(Compiler, RequestsReadAndChangeTheDocument) {
    kiv::XmlRulesParser parser(352, 288);
    const std::string type = kiv::taskTypeName(1).key;
    const std::string text = rules(std::string(fieldSquare) + "<Task id=\"3\"><Name>Gate</Name><Type><item selected=\"true\">" +
                                   type + "</item></Type><" + type + "><FieldID>1</FieldID></" + type + "></Task>");
    (void)parser.parse(text.c_str(), writtenDevice(), nullptr);
    ASSERT_EQ(parser.loadError().code, -1) << parser.loadError().message.c_str();
    smart_string reply;
    parser.request(reply, "GET /Rules/Task/3/Name", "", false);
    // A GET returns the element as the document writes it, with its label and limits, not just the
    // value.
    EXPECT_STREQ(reply.c_str(), "<Name type=\"text\" label=\"Task name\" maxLength=\"30\">Gate</Name>");
    parser.request(reply, "GET /Rules/Task/99", "", false);
    // Errors of a GET come as plain text inside data. The other verbs add the code as an error
    // attribute, as the PATCH below shows.
    EXPECT_STREQ(reply.c_str(), "<data>Requested node cannot be found.</data>");
    // The open bracket makes an XPath that cannot be evaluated. That is told apart from a valid
    // path that finds nothing.
    parser.request(reply, "GET /Rules/Task[", "", false);
    EXPECT_STREQ(reply.c_str(), "<data>Path or parameters of the request are not valid.</data>");
    parser.request(reply, "PATCH /Rules/Task/3", "", false);
    EXPECT_STREQ(reply.c_str(), "<data error=\"2\">Path or parameters of the request are not valid.</data>");
    parser.request(reply, "GET /Rules", "", false);
    // The last argument of request() chooses the layout: false puts the reply on one line, true
    // indents it with tabs.
    EXPECT_EQ(std::string(reply.c_str()).find('\n'), std::string::npos);
    parser.request(reply, "GET /Rules", "", true);
    EXPECT_EQ(std::string(reply.c_str()).rfind("<Rules>\n\t<Detectors>", 0), 0u);

    // A new field gets the next id and the reply is its element.
    parser.request(reply, "POST /Rules/Detectors/Field", "", false);
    // Field 1 exists, so the new one gets 2.
    EXPECT_EQ(std::string(reply.c_str()).rfind("<Field label=\"Field 2\" id=\"2\"", 0), 0u) << reply.c_str();
    EXPECT_NE(parser.model().findGeometry(2, geometryField), nullptr);
    // So is it when the new field comes with its points.
    parser.request(reply, "POST /Rules/Detectors/Field",
                   "<Field><Position id=\"1\"><X>0.1</X><Y>0.1</Y></Position><Position id=\"2\"><X>0.2</X><Y>0.1</Y>"
                   "</Position><Position id=\"3\"><X>0.2</X><Y>0.3</Y></Position><Position id=\"4\"><X>0.1</X><Y>0.3</Y>"
                   "</Position></Field>",
                   false);
    EXPECT_EQ(std::string(reply.c_str()).rfind("<Field label=\"Field 3\" id=\"3\"", 0), 0u) << reply.c_str();
    ASSERT_NE(parser.model().findGeometry(3, geometryField), nullptr);
    EXPECT_EQ(parser.model().findGeometry(3, geometryField)->field.pointCount, 4);
    // A changed task.
    parser.request(reply, "PUT /Rules/Task/3",
                   ("<Task><Name>Door</Name><Type><item selected=\"true\">" + std::string(type) + "</item></Type><" + type +
                       "><FieldID>2</FieldID></" + type + "></Task>")
                       .c_str(),
                   false);
    // A PUT that succeeds replies with nothing, while a POST replies with the new element.
    EXPECT_STREQ(reply.c_str(), "");
    ASSERT_EQ(parser.model().taskCount, 1);
    EXPECT_STREQ(parser.model().taskAt(0).name().c_str(), "Door");
    // Task 3 is bit 2 of the mask, which is 4. The task now refers to field 2, the one made by the
    // first POST.
    EXPECT_EQ(parser.model().geometryTaskMask(2, geometryField) & 4u, 4u);
    // Deleting the field the task uses deletes the task.
    parser.request(reply, "DELETE /Rules/Detectors/Field/2", "", false);
    EXPECT_STREQ(reply.c_str(), "");
    EXPECT_EQ(parser.model().findGeometry(2, geometryField), nullptr);
    // The task was the only user of field 2 and goes with it, so a later DELETE of task 3 has to
    // find nothing.
    EXPECT_EQ(parser.model().taskCount, 0);
    // Points: removed down to the detector's minimum.
    parser.request(reply, "DELETE /Rules/Detectors/Field/1/Position/1", "", false);
    // Field 1 still has its three points, the fewest a field may have, so taking one away is
    // refused with code 1.
    EXPECT_STREQ(reply.c_str(), "<data error=\"1\">Operation is not allowed on the requested element.</data>");
    parser.request(reply, "POST /Rules/Detectors/Field/1/Position", "", false);
    // A POST without content adds a made-up point, which raises the count to four.
    EXPECT_EQ(parser.model().findGeometry(1, geometryField)->field.pointCount, 4) << reply.c_str();
    // With four points one may go, and the same kind of request that was refused before now
    // succeeds.
    parser.request(reply, "DELETE /Rules/Detectors/Field/1/Position/2", "", false);
    EXPECT_STREQ(reply.c_str(), "");
    EXPECT_EQ(parser.model().findGeometry(1, geometryField)->field.pointCount, 3);
    parser.request(reply, "DELETE /Rules/Detectors/Field/1/Position/7", "", false);
    // A point that does not exist gives code 0, not the refusal for going below the minimum,
    // although the field is down to three points again.
    EXPECT_STREQ(reply.c_str(), "<data error=\"0\">Requested node cannot be found.</data>");
    parser.request(reply, "DELETE /Rules/Task/3", "", false);
    EXPECT_STREQ(reply.c_str(), "<data error=\"0\">Requested node cannot be found.</data>");
    parser.request(reply, "DELETE /Rules", "", false);
    // The whole rules cannot be deleted; they can be replaced, as the next request does.
    EXPECT_STREQ(reply.c_str(), "<data error=\"4\">Requested operation is not yet implemented.</data>");
    parser.request(reply, "PUT /Rules", ("<Rules>" + std::string(fieldSquare) + "</Rules>").c_str(), false);
    EXPECT_STREQ(reply.c_str(), "");
    // Fields 1 and 3 were there before. One detector is left, so this PUT replaces the set instead
    // of adding to it.
    EXPECT_EQ(parser.model().geometryCount, 1);
    parser.request(reply, "PUT /Other", "<Rules/>", false);
    EXPECT_STREQ(reply.c_str(), "<data error=\"0\">Requested node cannot be found.</data>");
}

}  // namespace

namespace {

const char* twoFieldTasks =
    "Resolution := { Min(-1, -1) Max(1, 1) };\n"
    "Field #1 := { Point(-0.5, -0.5) Point(0.5, -0.5) Point(0.5, 0.5) ObjectSet(FootPoint) };\n"
    "Field #2 := { Point(-0.9, -0.9) Point(0.1, -0.9) Point(0.1, 0.1) ObjectSet(FootPoint) };\n"
    "//@Task T:1 V:0 I:1 \"A\" {\n"
    "//[1.a=1;1.b=1;]\n"
    "external ObjectState #1 := InsideField #1;\n"
    "external Event #1 := OnSet ObjectState #1;\n"
    "//@}\n"
    "//@Task T:1 V:0 I:2 \"B\" {\n"
    "//[1.a=2;1.b=2;]\n"
    "external ObjectState #2 := InsideField #2;\n"
    "external Event #2 := OnSet ObjectState #2;\n"
    "//@}\n";

bool compiles(const char* text) {
    // Compiles into a content of its own, so the parser under test is not touched. parse() returns
    // 0 on success.
    ScriptContent check(352, 288);
    return check.parse(text, false) == 0;
}

// Compiles and the checker reports nothing (an id out of range is reported
// without failing the compile).
bool checksWithoutMessages(const char* text) {
    // Counts the errors reported while the script is compiled. The detail callback is left empty,
    // so one fault is not counted twice.
    struct Count final : SyntaxCheckerCallback {
        void onSyntaxError(std::int32_t, std::int32_t, const char*) override { ++errors; }
        void onErrorDetail(std::int32_t, std::int32_t, const char*) override {}
        int errors = 0;
    } count;
    // The counter is declared before the content that holds a pointer to it, and so it is
    // destroyed after it.
    ScriptContent check(352, 288, &count);
    return check.parse(text, false) == 0 && count.errors == 0;
}

TEST_F(Compiler, DeletingEveryDetectorOfAKindDeletesTheTasksThatUsedThem) {
    kiv::XmlRulesParser parser(352, 288);
    ASSERT_TRUE(parser.parse(twoFieldTasks, writtenDevice(), nullptr));
    ASSERT_EQ(parser.model().taskCount, 2);
    smart_string reply;
    // A path that ends at the kind, with no id, means each detector of that kind.
    parser.request(reply, "DELETE /Rules/Detectors/Field", "", false);
    EXPECT_STREQ(reply.c_str(), "");
    EXPECT_EQ(parser.model().findGeometry(1, geometryField), nullptr);
    EXPECT_EQ(parser.model().findGeometry(2, geometryField), nullptr);
    EXPECT_EQ(parser.model().taskCount, 0) << parser.model().text();
    // A statement left behind that still referred to a deleted field would make this fail.
    EXPECT_TRUE(compiles(parser.model().text())) << parser.model().text();
}

TEST_F(Compiler, ATaskThatFindsNoFreeStateIdIsRefused) {
    // Each task of fields met in order, with an object filter, takes its own
    // id and four states.
    const std::string fields = rules(
        "<Detectors><Field id=\"1\"/><Field id=\"2\"/><Field id=\"3\"/></Detectors>");
    // Three fields met in order plus an area filter make a task that needs many states, so the
    // states run out long before the sixteen task ids.
    const char* ordered =
        "<Task><Name>X</Name><Type><item selected=\"true\">ObjectInField</item></Type><ObjectInField>"
        "<FieldID id=\"1\">1</FieldID><FieldID id=\"2\">2</FieldID><FieldID id=\"3\">3</FieldID>"
        "<ObjectProperty><Area><Min>1</Min><Max>5</Max></Area></ObjectProperty><Ordered>true</Ordered>"
        "</ObjectInField></Task>";
    kiv::XmlRulesParser parser(352, 288);
    (void)parser.parse(fields.c_str(), writtenDevice(), nullptr);
    ASSERT_EQ(parser.loadError().code, -1) << parser.loadError().message.c_str();
    std::string refused;
    int stored = 0;
    // Stops at the first refusal. A refusal starts with a data element, while an accepted POST
    // replies with the new task.
    for (int i = 0; i < 16 && refused.empty(); ++i) {
        smart_string reply;
        parser.request(reply, "POST /Rules/Task", ordered, false);
        if (std::strncmp(reply.c_str(), "<data", 5) == 0) refused = reply.c_str();
        else ++stored;
    }
    // Had sixteen tasks been stored, this string would still be empty and the check would fail, so
    // the test also proves that a refusal does happen.
    EXPECT_EQ(refused, "<data error=\"1\">Operation is not allowed on the requested element.</data>");
    // The refused task must leave nothing behind: the model holds as many tasks as were accepted.
    EXPECT_EQ(parser.model().taskCount, stored);
    EXPECT_TRUE(checksWithoutMessages(parser.model().text())) << parser.model().text();
}

TEST_F(Compiler, APostOfDetectorsAddsThemAndKeepsTheOthersAndTheirTasks) {
    kiv::XmlRulesParser parser(352, 288);
    ASSERT_TRUE(parser.parse(twoFieldTasks, writtenDevice(), nullptr));
    smart_string reply;
    // The content names a field with a new id. In contrast to a PUT of the whole rules, the
    // detectors already there have to stay.
    parser.request(reply, "POST /Rules/Detectors", "<Detectors><Field id=\"3\"/></Detectors>", false);
    // The two strings differ when the reply is something other than a data element, that is, when
    // the request was accepted.
    EXPECT_NE(std::strncmp(reply.c_str(), "<data", 5), 0) << reply.c_str();
    for (int id = 1; id <= 3; ++id) EXPECT_NE(parser.model().findGeometry(id, geometryField), nullptr) << id;
    EXPECT_EQ(parser.model().taskCount, 2) << parser.model().text();
}

TEST_F(Compiler, ContentThatIsNotTheElementOfThePathIsRefused) {
    const char* invalid = "<data error=\"3\">Request content is invalid.</data>";
    // The element in the content must have the name that ends the path, without regard to ids. A
    // slash at the end or a query after the path does not disturb the comparison, as the last two
    // accepted rows show.
    struct Case {
        const char* line;
        const char* content;
        bool accepted;
    } cases[] = {
        {"PUT /Rules/Task/1/Name", "<Nam>X</Nam>", false},
        {"PUT /Rules/Task/1", "<Field><DebounceTime>3</DebounceTime></Field>", false},
        {"POST /Rules/Task", "<Field/>", false},
        {"PUT /Rules/Detectors/Field/1", "<Line/>", false},
        {"PUT /Rules/Task/1/Name", "<Name>X</Name>", true},
        {"PUT /Rules/Task/1/", "<Task><Name>X</Name></Task>", true},
        {"PUT /Rules/Detectors/Field/1/DebounceTime?x=1", "<DebounceTime>3</DebounceTime>", true},
    };
    for (const Case& c : cases) {
        kiv::XmlRulesParser parser(352, 288);
        ASSERT_TRUE(parser.parse(twoFieldTasks, writtenDevice(), nullptr));
        smart_string reply;
        parser.request(reply, c.line, c.content, false);
        // An accepted row only has to avoid this one reply; what the request returns instead is
        // left open.
        if (c.accepted) EXPECT_STRNE(reply.c_str(), invalid) << c.line;
        else EXPECT_STREQ(reply.c_str(), invalid) << c.line;
    }
}

TEST_F(Compiler, DeletingEveryTaskLeavesNoTask) {
    kiv::XmlRulesParser parser(352, 288);
    ASSERT_TRUE(parser.parse(twoFieldTasks, writtenDevice(), nullptr));
    smart_string reply;
    parser.request(reply, "DELETE /Rules/Task", "", false);
    EXPECT_STREQ(reply.c_str(), "");
    EXPECT_EQ(parser.model().taskCount, 0) << parser.model().text();
    // The text is searched besides the count, since a block line left in the script would bring a
    // task back at the next load.
    EXPECT_EQ(std::strstr(parser.model().text(), "//@Task"), nullptr) << parser.model().text();
    // The fields stay although the tasks that used them are gone. Deletion spreads from detectors
    // to tasks, not the other way.
    EXPECT_NE(parser.model().findGeometry(2, geometryField), nullptr);
}

}  // namespace

namespace {

// A request that gives one value of a stored colour changes that value only.
TEST_F(Compiler, ARequestOnOneValueOfAColourKeepsTheOther) {
    // The stored list 2a1e4914 holds two colours: 2a with weight 0x1e, which is 30, and 49 with
    // weight 0x14, which is 20. The statement below it gives the same weights.
    const char* script =
        "Resolution := { Min(-1, -1) Max(1, 1) };\n"
        "Field #1 := { Point(-0.5, -0.5) Point(0.5, -0.5) Point(0.5, 0.5) ObjectSet(FootPoint) };\n"
        "//@Task T:1 V:0 I:1 \"A\" {\n//[1.a=1;1.b=1;1.f=32;3.a=(c:2a1e4914,pr:2,i:1);]\n"
        "ColorHistogram #1:= { HSV(60,38,62,30) HSV(120,38,37,20)  Similarity(75) Outlier(50) };\n"
        "ObjectState #32 := SimilarToColor #1;\nexternal ObjectState #1 := InsideField #1 and ObjectState #32;\n"
        "external Event #1 := OnSet ObjectState #1;\n//@}\n";
    struct Case {
        const char* line;
        const char* content;
        // The list expected afterwards. Weight 50 turns 1e into 32 and weight 40 turns it into 28,
        // both leaving 2a and the second colour alone. The new RGB value turns 49 into 0f and
        // keeps the weight 14.
        const char* colours;
    } cases[] = {
        {"PUT /Rules/Task/1/ObjectInField/ObjectProperty/ColorHistogram/Color/1", "<Color><Weight>50</Weight></Color>",
         "c:2a324914"},
        {"PUT /Rules/Task/1/ObjectInField/ObjectProperty/ColorHistogram/Color/1/Weight", "<Weight>40</Weight>",
         "c:2a284914"},
        {"PUT /Rules/Task/1/ObjectInField/ObjectProperty/ColorHistogram/Color/2", "<Color><RGB>#ff0000</RGB></Color>",
         "c:2a1e0f14"},
    };
    for (const Case& c : cases) {
        kiv::XmlRulesParser parser(352, 288);
        // Without this wrapper a failed load inside the helper would let the loop go on with an
        // empty model.
        ASSERT_NO_FATAL_FAILURE(loadAndRequest(parser, script, c.line, c.content));
        TaskContent t;
        ASSERT_EQ(parser.model().getTask(1, t), 0) << c.line;
        EXPECT_NE(valuesOf(t.body().c_str()).find(c.colours), std::string::npos) << c.line << "\n" << t.body().c_str();
    }
}

// A request on an element inside a task changes that element of the task
// and keeps the rest of it.
TEST_F(Compiler, RequestsOnAnElementOfATaskChangeThatTask) {
    struct Case {
        const char* line;
        std::string content;
        const char* name;
        bool enabled;
        // The field that task 1 must use after the request. The last two rows move it from field 1
        // to field 2, once through the reference alone and once through the whole settings
        // element.
        std::uint32_t field;
    } cases[] = {
        {"PUT /Rules/Task/1/Name", "<Name>Renamed</Name>", "Renamed", true, 1},
        {"PUT /Rules/Task/1/Enabled", "<Enabled>false</Enabled>", "A", false, 1},
        {"PUT /Rules/Task/1/ObjectInField/FieldID", "<FieldID>2</FieldID>", "A", true, 2},
        {"PUT /Rules/Task/1/ObjectInField", "<ObjectInField><FieldID>2</FieldID></ObjectInField>", "A", true, 2},
    };
    for (const Case& c : cases) {
        kiv::XmlRulesParser parser(352, 288);
        ASSERT_TRUE(parser.parse(twoFieldTasks, writtenDevice(), nullptr));
        smart_string reply;
        parser.request(reply, c.line, c.content.c_str(), false);
        EXPECT_STREQ(reply.c_str(), "") << c.line;
        TaskContent t;
        ASSERT_EQ(parser.model().getTask(1, t), 0) << c.line;
        // The type must stay 1: content that holds just a name or a flag must not turn the task
        // into another type.
        EXPECT_EQ(t.type, 1) << c.line;
        EXPECT_STREQ(t.name().c_str(), c.name) << c.line;
        EXPECT_EQ(t.isEnabled(), c.enabled) << c.line;
        // One row disables task 1, so the mask is read from a separate copy of the script in which
        // every task is enabled.
        ScriptContent enabled(352, 288);
        ASSERT_EQ(enabled.parse(parser.model().text(), false), 0) << parser.model().text();
        (void)enabled.enableAllTasks();
        EXPECT_EQ(enabled.geometryTaskMask(static_cast<int>(c.field), geometryField) & 1u, 1u)
            << c.line << "\n" << parser.model().text();
        // Task 2 is read into the same variable, to see that the request left the neighbouring
        // task alone.
        ASSERT_EQ(parser.model().getTask(2, t), 0) << c.line;
        EXPECT_STREQ(t.name().c_str(), "B") << c.line;
        // The name is asked for once more through a GET, so the written document has to agree with
        // the model.
        parser.request(reply, "GET /Rules/Task/1/Name", "", false);
        EXPECT_NE(std::string(reply.c_str()).find(std::string(">") + c.name + "<"), std::string::npos) << reply.c_str();
    }
    // A body the document shows as its script stays as it is, however often
    // the task is renamed.
    const std::string script = "Resolution := { Min(-1, -1) Max(1, 1) };\n"
                               "//@Task T:7 V:0 I:1 \"A\" {\n//[1.a=v:5;1.b=1;]\n"
                               "external SimpleState #1 := GlobalChange; // by hand\n//@}\n";
    kiv::XmlRulesParser parser(352, 288);
    ASSERT_TRUE(parser.parse(script.c_str(), writtenDevice(), nullptr));
    smart_string reply;
    // Two renames in a row show that a body is not altered a little more each time it passes
    // through.
    for (const char* name : {"<Name>B</Name>", "<Name>C</Name>"}) {
        parser.request(reply, "PUT /Rules/Task/1/Name", name, false);
        EXPECT_STREQ(reply.c_str(), "");
    }
    // The expected text is the original with nothing but the name replaced, so the spacing and the
    // remark in the script must survive byte for byte.
    std::string renamed = script;
    renamed.replace(renamed.find("\"A\""), 3, "\"C\"");
    EXPECT_EQ(std::string(parser.model().text()), renamed);
}

// A request on one element of a loitering task keeps its radius and time:
// the defaults are for a new task.
TEST_F(Compiler, RequestsInsideALoiteringTaskKeepItsRadiusAndTime) {
    // The stored radius 12 and time 7 differ from the defaults 15 and 10, so a value that was
    // reset by mistake can be told from one that was kept.
    const char* script = "Resolution := { Min(-1, -1) Max(1, 1) };\n"
                         "Field #1 := { Point(-0.5, -0.5) Point(0.5, -0.5) Point(0.5, 0.5) ObjectSet(FootPoint) };\n"
                         "//@Task T:3 V:0 I:1 \"L\" {\n//[1.a=1;1.b=1;2.a=(r:12,s:7,i:1);]\n"
                         "Loitering #1:= { Radius (12) Time (7) };\n"
                         "external ObjectState #1:= InsideField #1 and IsLoitering #1;\n"
                         "external Event #1:= OnSet ObjectState #1;\n//@}\n";
    struct Case {
        const char* line;
        const char* content;
        // The statement rendered after the request. Setting the radius to 20 must leave the time
        // at 7, and requests on the field or on an area must leave both values.
        const char* loitering;
    } cases[] = {
        {"PUT /Rules/Task/1/Loitering/Radius", "<Radius>20</Radius>", "Loitering #1:= { Radius (20) Time (7) };"},
        {"PUT /Rules/Task/1/Loitering/FieldID", "<FieldID>1</FieldID>", "Loitering #1:= { Radius (12) Time (7) };"},
        {"PUT /Rules/Task/1/Loitering/ObjectProperty/Area", "<Area><Min>2</Min><Max>9</Max></Area>",
         "Loitering #1:= { Radius (12) Time (7) };"},
    };
    for (const Case& c : cases) {
        kiv::XmlRulesParser parser(352, 288);
        ASSERT_NO_FATAL_FAILURE(loadAndRequest(parser, script, c.line, c.content));
        EXPECT_NE(std::string(parser.model().text()).find(c.loitering), std::string::npos)
            << c.line << "\n" << parser.model().text();
    }
}

}  // namespace

namespace {

// A Custom task whose script is comment lines of about the given size.
std::string customTask(int id, std::size_t size) {
    // Each line has 64 characters with its line break, so the size is rounded up to a multiple of
    // 64: 9000 gives 141 lines, or 9024 characters. Comments compile to nothing, so length is all
    // such a task adds.
    std::string script;
    while (script.size() < size) script += "// " + std::string(60, 'x') + "\n";
    return "<Task id=\"" + std::to_string(id) + "\"><Name>C" + std::to_string(id) +
           "</Name><Type><item selected=\"true\">Custom</item></Type><Custom><Script>" + script + "</Script></Custom></Task>";
}

TEST_F(Compiler, WhatDoesNotFitTheScriptFailsTheLoadOrTheRequest) {
    // The second task does not fit beside the first.
    const std::string text = "<Rules>\n" + customTask(1, 9000) + "\n" + customTask(2, 9000) + "\n</Rules>";
    kiv::XmlRulesParser full(352, 288);
    EXPECT_FALSE(full.parse(text.c_str(), writtenDevice(), nullptr));
    // A script that is full gives code 6, the internal error, and not one of the codes for bad
    // values.
    EXPECT_EQ(full.loadError().code, 6);
    EXPECT_STREQ(full.loadError().message.c_str(), "Task 2 cannot be stored: the task script is full.");
    const std::string before = text.substr(0, text.find("<Task id=\"2\""));
    EXPECT_EQ(full.loadError().line, 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n')));

    kiv::XmlRulesParser parser(352, 288);
    (void)parser.parse(("<Rules>" + customTask(1, 9000) + "</Rules>").c_str(), writtenDevice(), nullptr);
    ASSERT_EQ(parser.loadError().code, -1) << parser.loadError().message.c_str();
    ASSERT_EQ(parser.model().taskCount, 1);
    // Kept for comparison: after both refused requests the script must still be this text.
    const std::string stored = parser.model().text();
    smart_string reply;
    const char* internal = "<data error=\"6\">An internal server error occurred.</data>";
    parser.request(reply, "POST /Rules/Task", customTask(0, 9000).c_str(), false);
    EXPECT_STREQ(reply.c_str(), internal);
    // This task alone is too large for the script, so dropping the old version to make room does
    // not help, and the old one has to stay.
    parser.request(reply, "PUT /Rules/Task/1", customTask(1, 17000).c_str(), false);
    EXPECT_STREQ(reply.c_str(), internal);
    EXPECT_EQ(std::string(parser.model().text()), stored);

    // 16200 is rounded up to 254 lines, or 16256 characters. This still loads, but leaves too
    // little room for even one field with default points.
    kiv::XmlRulesParser nearlyFull(352, 288);
    (void)nearlyFull.parse(("<Rules>" + customTask(1, 16200) + "</Rules>").c_str(), writtenDevice(), nullptr);
    ASSERT_EQ(nearlyFull.loadError().code, -1) << nearlyFull.loadError().message.c_str();
    nearlyFull.request(reply, "POST /Rules/Detectors/Field", "", false);
    EXPECT_STREQ(reply.c_str(), internal);
    // The field was not stored and none was there before, so nothing half-made may remain.
    EXPECT_EQ(nearlyFull.model().geometryCount, 0);

    // The script holds 40 detectors whatever their length.
    std::string many = "<Rules><Detectors>";
    for (int i = 1; i <= 32; ++i) many += "<Field id=\"" + std::to_string(i) + "\"/>";
    for (int i = 1; i <= 9; ++i) many += "<Line id=\"" + std::to_string(i) + "\"/>";
    many += "</Detectors></Rules>";
    kiv::XmlRulesParser crowded(352, 288);
    EXPECT_FALSE(crowded.parse(many.c_str(), writtenDevice(), nullptr));
    // Running out of detector places gives code 1, whereas running out of script text gives 6.
    EXPECT_EQ(crowded.loadError().code, 1);
    EXPECT_STREQ(crowded.loadError().message.c_str(), "Line 9 cannot be stored: the script holds 40 detectors.");
}

}  // namespace

namespace {

// Tasks come back from a document with their body: those whose settings
// the document does not show as elements carry it as their Script.
TEST_F(Compiler, TasksWrittenAsTheirScriptLoadBackWithIt) {
    const char* detectors =
        "Resolution := { Min(-1, -1) Max(1, 1) };\n"
        "Field #1 := { Point(-0.5, -0.5) Point(0.5, -0.5) Point(0.5, 0.5) ObjectSet(FootPoint) };\n"
        "Field #2 := { Point(-0.9, -0.9) Point(0.1, -0.9) Point(0.1, 0.1) ObjectSet(FootPoint) };\n"
        "Line #1 := { Point(-0.5, 0.0) Point(0.5, 0.0) TriggerPoint(FootPoint) };\n";
    // Each entry is one complete task block, loaded by itself after the detectors. The settings
    // line and the statements both have to come back exactly, including odd spacing and empty
    // lines, because the test compares whole bodies.
    const char* tasks[] = {
        "//@Task T:7 V:0 I:1 \"Tamper\" {\n//[1.a=v:5;1.b=1;]\nexternal SimpleState #1 := GlobalChange or "
        "SignalTooBright;\n//@}\n",
        "//@Task T:13 V:0 I:2 \"Sim\" {\n//[1.b=2;2.a=(b1:1,b2:3,b3:9);]\nexternal ObjectState #2 := ObjectSize "
        "within(3,9) ;\n//@}\n",
        "//@Task T:41 V:0 I:3 \"CF\" {\n//[1.b=3;2.a=(a:1,t:2);]\nFlowDetector #3 := {CounterFlow(2,1) };\nexternal "
        "SimpleState #3 := DetectedFlow #3;\n//@}\n",
        "//@Task T:16 V:0 I:4 \"PC\" {\n//[2.a=s1:1;2.b=32;2.f=4;2.k=TopLeft(0,0);5.c=4;6.a=(s1:1,l1:1,t1:in);7.a=m:"
        "1000000000;]\nEvent#32:=CrossedLine#1;external Counter#4 := { Event#32 Text(\"in:\") TopLeft(0,0) "
        "Mode(Wraparound) within(0,1000000000) };\n SimpleState#4:= Counter#4 within(1000000000,*);\n//@}\n",
        "//@Task T:15 V:0 I:5 \"Cnt\" {\n//[2.a=s1:1;2.b=32;2.f=5;2.k=TopLeft(0,0);5.c=5;6.a=(s1:1,l1:1,t1:in);7.a=m:"
        "1000000000;]\nEvent#32:={CrossedLine#1};\nexternal Counter#5 := { Event#32 Text(\"in:\") TopLeft(0,0) "
        "Mode(Wraparound) within(0,1000000000) };\n SimpleState#5:= Counter#5 within(1000000000,*);\n//@}\n",
        // A template without a kind element of its own: the task comes back as Custom with its body.
        "//@Task T:43 V:0 I:6 \"MRD\" {\n//[1.a=1;1.b=6;2.a=v:40;]\nFlowDetector #6 := { Activity(30.000000,100) Field #1 "
        "};\nMotionDetector #6 := { Activity(30.000000,100) Field #1 };\nexternal ObjectState #6 :=  InsideField #1;\n"
        "external SimpleState #6 := DetectedMotion #6 || DetectedFlow #6;\n//@}\n",
        // Field tasks whose fields must be met in order, and within a time span.
        "//@Task T:10 V:0 I:7 \"Ent\" {\n//[1.a=(s1:1,s2:2);1.b=7;1.c=32;8.a=l4:1;]\nEvent #32:={EnteredField #1};\n"
        "external Event #7:={Event #32 before {EnteredField #2} where first.oid == second.oid };\n\n\n//@}\n",
        "//@Task T:11 V:0 I:8 \"Leave\" {\n//[1.a=(s1:1,s2:2);1.b=8;1.c=32;8.a=(l4:1,l1:1,l2:1,l3:30);]\nEvent "
        "#32:={LeftField #1};\nexternal Event #8:={Event #32 before (1,30){LeftField #2} where first.oid == second.oid "
        "};\n\n\n//@}\n",
        "//@Task T:1 V:0 I:9 \"In\" {\n//[1.a=(s1:1,s2:2);1.b=9;1.c=32;1.d=31;8.a=(l4:1,l1:1,l2:1,l3:30);]\n"
        "ObjectState #32 := InsideField #1;\nEvent #32 := OnSet ObjectState #32;\nObjectState #31 := InsideField #2;\n"
        "Event #31 := {Event #32  before(1,30)  OnSet ObjectState #31 where first.oid == second.oid};\nexternal "
        "ObjectState #9 := InsideField #2 and Event #31 within(0,*);\nexternal Event #9 := OnSet ObjectState #9;\n\n"
        "//@}\n",
        // Fields in an order other than the detectors'.
        "//@Task T:10 V:0 I:10 \"Ent\" {\n//[1.a=(s1:2,s2:1);1.b=10;1.c=32;8.a=l4:1;]\nEvent #32:={EnteredField #2};\n"
        "external Event #10:={Event #32 before {EnteredField #1} where first.oid == second.oid };\n\n\n//@}\n",
    };
    for (const char* task : tasks) {
        kiv::XmlRulesParser first(352, 288);
        // The script is loaded without change, so the body in the first model is the reference for
        // what comes back.
        ASSERT_TRUE(first.parse((std::string(detectors) + task).c_str(), writtenDevice(), nullptr)) << task;
        ASSERT_EQ(first.model().taskCount, 1) << task;
        const std::string written = documentOf(first);
        kiv::XmlRulesParser second(352, 288);
        (void)second.parse(written.c_str(), writtenDevice(), nullptr);
        ASSERT_EQ(second.loadError().code, -1) << task << second.loadError().message.c_str();
        ASSERT_EQ(second.model().taskCount, 1) << task;
        // References into both models, so the two parsers have to live until the comparison is
        // done.
        const TaskContent& a = first.model().taskAt(0);
        const TaskContent& b = second.model().taskAt(0);
        // Type 43 has no settings element in the document and comes back as type 0, Custom. The
        // other types have to survive even where their settings travel as a script.
        EXPECT_EQ(b.type, a.type == 43 ? 0 : a.type) << task;
        EXPECT_STREQ(b.name().c_str(), a.name().c_str()) << task;
        // The body must be the same even when the type changed, as the body is what is compiled.
        EXPECT_STREQ(b.body().c_str(), a.body().c_str()) << task << "\n" << written;
        // Writing the second model again gives the same document, so the change to Custom happens
        // once and then holds.
        EXPECT_EQ(documentOf(second), written) << task;
    }
}

// A filter that is on with an unset bound renders that bound's default; the
// document gives it the same default rather than a value it refuses.
TEST_F(Compiler, FiltersWithAnUnsetBoundLoadBackFromTheirDocument) {
    const char* detectors =
        "Resolution := { Min(-1, -1) Max(1, 1) };\n"
        "Field #1 := { Point(-0.5, -0.5) Point(0.5, -0.5) Point(0.5, 0.5) ObjectSet(FootPoint) };\n";
    struct Case {
        const char* task;
        // A statement that the script must contain after the round trip.
        const char* rendered;
    };
    // The first filter has a minimum class but no maximum, and its statement leaves the upper end
    // open with a star. The second is on without a minimum, and its statement starts at 0.
    const Case cases[] = {
        // A minimum speed class and no maximum.
        {"//@Task T:40 V:0 I:1 \"Flow\" {\n//[1.a=1;1.b=1;2.b=(h1:1,h2:1);]\nFlowDetector #1 := {  Velocity(19,*) "
         "Field #1};\nexternal SimpleState #1 := DetectedFlow #1;\n//@}\n",
         "FlowDetector #1 := {  Velocity(19,*) Field #1};"},
        // A size filter without its minimum.
        {"//@Task T:42 V:0 I:1 \"Motion\" {\n//[1.a=1;1.b=1;2.b=h1:1;]\nMotionDetector #1 := { Size(0,100) Field #1};\n"
         "external SimpleState #1 := DetectedMotion #1;\n//@}\n",
         "external SimpleState #1 := DetectedMotion #1;"},
    };
    for (const Case& c : cases) {
        kiv::XmlRulesParser first(352, 288);
        ASSERT_TRUE(first.parse((std::string(detectors) + c.task).c_str(), writtenDevice(), nullptr)) << c.task;
        // Written from a model in which a bound is missing; this is where the writer has to fill
        // in the default.
        const std::string written = documentOf(first);
        kiv::XmlRulesParser second(352, 288);
        (void)second.parse(written.c_str(), writtenDevice(), nullptr);
        // A bound written as an empty or impossible value would be refused here, and the code
        // would no longer be -1.
        EXPECT_EQ(second.loadError().code, -1) << c.task << second.loadError().message.c_str() << "\n" << written;
        // strstr() gives null when the statement is missing. The whole script is printed then, to
        // show what was rendered instead.
        EXPECT_NE(std::strstr(second.model().text(), c.rendered), nullptr) << c.task << second.model().text();
    }
}

}  // namespace
