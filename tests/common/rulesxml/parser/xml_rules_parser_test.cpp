#include "common/rulesxml/parser/xml_rules_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "common/rulesxml/parser/rules_values.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"

namespace {

class Compiler : public ::testing::Test {
protected:
    void SetUp() override { installed_ = installSyntaxChecker(); }
    void TearDown() override {
        if (installed_) (void)uninstallSyntaxChecker();
    }

private:
    bool installed_ = false;
};

std::string rules(const std::string& body) { return "<Rules>" + body + "</Rules>"; }

const char* fieldSquare =
    "<Detectors><Field id=\"1\">"
    "<Position id=\"1\"><X>-0.5</X><Y>-0.5</Y></Position>"
    "<Position id=\"2\"><X>0.5</X><Y>-0.5</Y></Position>"
    "<Position id=\"3\"><X>0.5</X><Y>0.5</Y></Position>"
    "<DebounceTime>1.5</DebounceTime>"
    "</Field></Detectors>";

TEST(StackBuffer, RefusesWhatDoesNotFitBelowItsSize) {
    auto* a = new kiv::StackBuffer<kiv::rulesBufferSize>;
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
    for (const Case& c : cases) EXPECT_EQ(kiv::isRulesDocument(c.text), c.document) << c.text;
}

TEST(RulesValues, ReadWholeNumbersOnly) {
    double v = 0;
    EXPECT_TRUE(kiv::readReal(smart_string::borrow(" 1.5 "), v));
    EXPECT_EQ(v, 1.5);
    for (const char* bad : {"", "15) Time (1)", "nan", "inf", "1,5", "0x10", "1e999"}) {
        EXPECT_FALSE(kiv::readReal(smart_string::borrow(bad), v)) << bad;
    }
    std::int64_t n = 0;
    EXPECT_TRUE(kiv::readInteger(smart_string::borrow("+64"), n));
    EXPECT_EQ(n, 64);
    EXPECT_FALSE(kiv::readInteger(smart_string::borrow("6.4"), n));
    EXPECT_EQ(std::string(kiv::numberText(100).c_str()), "100");
    EXPECT_EQ(std::string(kiv::numberText(0.1).c_str()), "0.1");
}

TEST(XmlRulesParser, NamesAndTexts) {
    EXPECT_STREQ(kiv::XmlRulesParser::errorText(-1), "");
    EXPECT_STREQ(kiv::XmlRulesParser::errorText(0), "Requested node cannot be found.");
    EXPECT_STREQ(kiv::XmlRulesParser::errorText(6), "An internal server error occurred.");
    EXPECT_STREQ(kiv::XmlRulesParser::errorText(7), "Unknown");
    EXPECT_STREQ(kiv::XmlRulesParser::detectorPrefix(21), "Track ");
    EXPECT_STREQ(kiv::XmlRulesParser::detectorPrefix(3), "");
    EXPECT_EQ(std::string(kiv::XmlRulesParser::detectorLabel(21, "ID").c_str()), "RouteID");
    EXPECT_TRUE(kiv::XmlRulesParser::detectorLabel(3, "ID").empty());
}

TEST_F(Compiler, GetTextOfAnotherKindIsEmpty) {
    kiv::XmlRulesParser parser(352, 288);
    EXPECT_TRUE(parser.parse("", kiv::DeviceRecord(), nullptr));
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
    EXPECT_EQ(parser.device().algorithmId, kiv::uncalibratedAlgorithmId);
    EXPECT_EQ(parser.device().calibrated, 0);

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
        caps.bytes[1] = 1;
        caps.bytes[2] = c.type;
        kiv::DeviceRecord device;
        device.defaultAlgorithmId = 0x70001;
        ScriptContent empty(352, 288);
        EXPECT_TRUE(parser.setModel(empty, caps, device));
        ASSERT_EQ(parser.model().taskCount, 1) << int(c.type);
        EXPECT_STREQ(parser.model().taskAt(0).name().c_str(), c.name);
        EXPECT_EQ(parser.model().taskAt(0).type, c.type);
    }
}

TEST_F(Compiler, ADocumentLoadsItsDetectors) {
    kiv::XmlRulesParser parser(352, 288);
    const std::string text = rules(std::string(fieldSquare) +
                                   "<Detectors><Line id=\"2\"><Direction type=\"choice\"><item selected=\"true\">Backward"
                                   "</item></Direction></Line></Detectors>");
    (void)parser.parse(text.c_str(), kiv::DeviceRecord(), nullptr);
    ASSERT_EQ(parser.loadError().code, -1) << parser.loadError().message.c_str();
    const ScriptGeometry* field = parser.model().findGeometry(1, geometryField);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->field.pointCount, 3);
    EXPECT_EQ(field->debounceMs, 1500u);
    EXPECT_NE(std::string(parser.model().text()).find("Field #1 := { Point(-0.5"), std::string::npos)
        << parser.model().text();
    const ScriptGeometry* line = parser.model().findGeometry(2, geometryLine);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->line.direction, 2);
    // No positions: the default shape around the centre.
    EXPECT_EQ(line->line.pointCount, 2);
    EXPECT_NE(std::string(parser.model().text()).find("Line #2 := { Point(-0.3"), std::string::npos)
        << parser.model().text();
}

struct Refusal {
    const char* body;
    std::int32_t code;
    const char* message;
};

TEST_F(Compiler, RefusedValuesStopTheLoadWithTheirText) {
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
        {"<Detectors><Line id=\"1\"><Direction type=\"choice\"><item selected=\"true\">Up</item></Direction></Line>"
         "</Detectors>",
         3, "Invalid line direction mode cannot be set."},
        {"<Detectors><Line id=\"1\"><Trigger><item selected=\"true\">Covering</item></Trigger></Line></Detectors>", 3,
         "Invalid trigger type."},
        {"<Detectors><CrowdField id=\"1\"/></Detectors>", 4, "Cannot set crowd field."},
        {"<Task id=\"1\"><Name>0123456789012345678901234567890</Name></Task>", 3, "Task Name too long."},
        {"<Task id=\"1\"><Name>a\" { evil</Name></Task>", 3, "Task Name holds characters that are not allowed."},
    };
    for (const Refusal& c : cases) {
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
    const std::string text = rules("<Detectors><Route id=\"1\"><MaxGap>100</MaxGap><MinPatch>0</MinPatch></Route></Detectors>");
    (void)parser.parse(text.c_str(), kiv::DeviceRecord(), nullptr);
    ASSERT_EQ(parser.loadError().code, -1) << parser.loadError().message.c_str();
    const ScriptGeometry* route = parser.model().findGeometry(1, geometryRoute);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->route.maxGap, 100);
    EXPECT_EQ(route->route.minPercentage, 0);
    EXPECT_EQ(route->route.pointCount, 2);
}

TEST_F(Compiler, MalformedDocumentsAreRefusedWithTheirLine) {
    kiv::XmlRulesParser parser(352, 288);
    EXPECT_FALSE(parser.parse("<Rules>\n<Detectors>\n<Field id=\"1\">\n</Rules>", kiv::DeviceRecord(), nullptr));
    EXPECT_EQ(parser.loadError().code, 3);
    EXPECT_EQ(parser.loadError().line, 4);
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
    EXPECT_NE(std::string(t.body().c_str()).find("1.a=1;"), std::string::npos) << t.body().c_str();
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
    EXPECT_EQ(std::string(parser.model().taskAt(0).name().c_str()), std::string(kiv::taskTypeName(1).label) + " 2");
}

TEST_F(Compiler, ObjectPropertiesSetClassesAndRanges) {
    const char* type = kiv::taskTypeName(1).key;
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
        EXPECT_NE(std::string(parser.model().taskAt(0).body().c_str()).find("c:3|"), std::string::npos)
            << parser.model().taskAt(0).body().c_str();
    }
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
    for (const char* accepted : {"<Area><Min>0.5</Min></Area>", "<Direction><Min>300</Min><Max>60</Max></Direction>",
                                 "<ColorHistogram><Color><RGB>#1234ab</RGB><Weight>100</Weight></Color></ColorHistogram>"}) {
        kiv::XmlRulesParser parser(352, 288);
        load(accepted, parser);
        EXPECT_EQ(parser.loadError().code, -1) << accepted << ": " << parser.loadError().message.c_str();
    }
}

}  // namespace
