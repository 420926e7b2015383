/*
 * Checks how task elements turn key and value settings into rule text, and how those settings
 * survive a trip through the compact values line. Settings go in through parseValue or parseValues
 * and come out as rule text from value(nullptr), as a single setting from value(key), or as a line
 * entry from writeValues. The table test addresses an element before giving it settings. Elements
 * that need a number draw it from bit masks which the caller owns, so the order of steps in the
 * identifier test matters. The scaling test changes the process-wide numeric locale and puts it
 * back at the end.
 */
#include "common/rulesxml/task/task_element.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Settings = std::vector<std::pair<const char*, const char*>>;

// Settings go in one after another in list order, with -1 meaning the whole string is taken. A
// refused setting is reported by its key and the rest still go in; a fatal ASSERT could not be
// used here, since the function returns a value. The result is copied into a std::string, so it
// does not depend on the lifetime of what value returns.
std::string render(kiv::TaskElement& e, const Settings& settings) {
    for (const auto& [k, v] : settings) EXPECT_TRUE(e.parseValue(k, v, -1)) << k;
    return e.value(nullptr).c_str();
}

TEST(TaskElement, Renders) {
    // The unique_ptr lets elements of different derived types share one table. It also makes a
    // Case move-only, so the loop below must take each row by reference.
    struct Case {
        std::unique_ptr<kiv::TaskElement> element;
        Settings settings;
        // Compared character for character, including the trailing and doubled spaces in some
        // rows.
        const char* text;
    };
    std::uint32_t used[6] = {};
    // Some rows rest on arithmetic. A direction whose end lies below its start gets 360 added, so
    // 350 to 10 becomes (350,370), while 10 to 20 stays as it is. A missing upper bound in a size
    // or velocity range is written as *. The last two hex digits of a colour give the fourth HSV
    // number: 28 is 40 and 64 is 100. Video errors are bits, so 5 is 4 + 1 and yields two names.
    // Flow speeds are steps bounded by 0, 19, 31 and *, so h2 and h3 both at 1 give (19,31).
    Case cases[] = {
        {std::make_unique<kiv::ObjectConstraintsElement>(), {{"e1", "1"}, {"e2", "350"}, {"e3", "10"}}, "Direction within(350,370) "},
        {std::make_unique<kiv::ObjectConstraintsElement>(), {{"e1", "1"}, {"e2", "10"}, {"e3", "20"}}, "Direction within(10,20) "},
        // An absent lower bound is written 0, so the range compiles.
        {std::make_unique<kiv::ObjectConstraintsElement>(), {{"e1", "1"}, {"e3", "10"}}, "Direction within(0,10) "},
        {std::make_unique<kiv::ObjectConstraintsElement>(),
         {{"e1", "1"}, {"e2", "300"}, {"e3", "20"}, {"f1", "1"}, {"f2", "100"}, {"f3", "200"}},
         "(Direction within(300,380) or Direction within(100,200)) "},
        {std::make_unique<kiv::ObjectConstraintsElement>(), {{"b1", "1"}, {"b2", "0.1"}, {"b3", "500"}, {"c1", "1"}},
         "ObjectSize within(0.1,500)  and AspectRatio within(0,*) "},
        {std::make_unique<kiv::ObjectConstraintsElement>(), {{"d1", "1"}, {"h1", "1"}, {"w1", "1"}}, "Velocity within(0,*) "},
        {std::make_unique<kiv::SelectColorElement>(), {{"c", "4f28"}, {"pr", "2"}, {"i", "3"}},
         "ColorHistogram #3:= { HSV(120,100,100,40)  Similarity(75) Outlier(60) };"},
        {std::make_unique<kiv::SelectColorElement>(), {{"c", "0032"}, {"pr", "9"}, {"i", "1"}},
         "ColorHistogram #1:= { HSV(0,0,0,50)  Similarity(90) Outlier(50) };"},
        {std::make_unique<kiv::SelectColorElement>(), {{"c", "0964"}, {"pr", "0"}, {"i", "2"}},
         "ColorHistogram #2:= { HSV(0,38,37,100)  Similarity(0) };"},
        {std::make_unique<kiv::SelectColorElement>(), {{"c", "4f28"}}, ""},
        {std::make_unique<kiv::SelectClassElement>(), {{"c", "1|3"}}, "HasClass( Person Car)"},
        {std::make_unique<kiv::SelectClassElement>(), {{"c", "3|"}}, "HasClass( Car)"},
        {std::make_unique<kiv::SelectClassElement>(), {{"c", "1|5"}, {"s", "x"}}, "( HasClass( Person) or HasSubclass(CT,x))"},
        {std::make_unique<kiv::SelectClassElement>(), {{"c", "0|7"}, {"p", "8705|73728|9999"}},
         "( HasClass( NoClass) or HasSubclass(TD,Coupe) or HasSubclass(TD,Vehicle) or HasSubclass(TD,9999))"},
        {std::make_unique<kiv::SelectClassElement>(), {{"s", "y"}}, "HasSubclass(CT,y)"},
        {std::make_unique<kiv::VideoErrorElement>(), {{"v", "5"}}, "GlobalChange or SignalTooBright"},
        {std::make_unique<kiv::VideoErrorElement>(), {{"v", "128"}}, "CameraMoved"},
        {std::make_unique<kiv::FlowConstraintsElement>(), {{"h1", "1"}, {"h2", "1"}, {"h3", "1"}}, " Velocity(19,31)"},
        {std::make_unique<kiv::FlowConstraintsElement>(), {{"h1", "1"}, {"h2", "2"}, {"h3", "2"}, {"g1", "1"}},
         " Velocity(31,*) Activity(0,100)"},
        {std::make_unique<kiv::FlowConstraintsElement>(), {{"h1", "1"}, {"h3", "0"}}, " Velocity(0,19)"},
        {std::make_unique<kiv::MotionConstraintsElement>(), {{"g1", "1"}, {"g2", "5"}, {"h1", "1"}, {"h3", "50"}},
         " Activity(5,100) Size(0,50)"},
        {std::make_unique<kiv::FlowDirectionElement>(), {{"e1", "1"}, {"e2", "315"}, {"e3", "45"}, {"f1", "1"}, {"f2", "135"}, {"f3", "225"}},
         "Direction(315,405) Direction(135,225) "},
        {std::make_unique<kiv::FlowDirectionElement>(), {{"f1", "1"}, {"f2", "135"}}, ""},
        {std::make_unique<kiv::CounterFlowElement>(), {{"a", "30"}, {"t", "2"}}, "CounterFlow(2,30) "},
        {std::make_unique<kiv::CounterFlowElement>(), {{"a", "30"}}, ""},
        {std::make_unique<kiv::CounterPositionTaskElement>(), {{"x", "12"}}, "TopLeft(12,0)"},
        {std::make_unique<kiv::HeadDetectionElement>(), {{"u", "1"}, {"r", "1"}}, "!HadFace"},
        {std::make_unique<kiv::HeadDetectionElement>(), {{"u", "1"}, {"r", "2"}, {"d2", "40"}}, "HadFace and MaxFaceWidth within(0,40)"},
        {std::make_unique<kiv::HeadDetectionElement>(), {{"u", "1"}, {"r", "3"}, {"s1", "9"}}, "HasFace and FaceWidth within(9,*)"},
        {std::make_unique<kiv::HeadDetectionElement>(), {{"r", "3"}}, ""},
        {std::make_unique<kiv::IdleRemovedElement>(32), {{"r", "3"}}, ""},
        {std::make_unique<kiv::IdleRemovedElement>(32), {}, "Idled"},
        {std::make_unique<kiv::IdleRemovedElement>(33), {{"r", "2"}}, "Taken"},
        {std::make_unique<kiv::LoiteringConditionElement>(), {{"r", "15"}, {"s", "10"}, {"i", "4"}},
         "Loitering #4:= { Radius (15) Time (10) };"},
        {std::make_unique<kiv::TaskElement>(7), {{"s1", "3"}}, "3"},
        {std::make_unique<kiv::TaskElement>(7), {{"s1", ""}}, ""},
        {std::make_unique<kiv::CrowdDensityElement>(), {{"s1", "2"}}, "2"},
    };
    for (Case& c : cases) {
        // Done before the row's settings, because setAddress itself fills in settings on some
        // elements; the row's own values are thus written last.
        c.element->setAddress(2, 'a');
        EXPECT_EQ(render(*c.element, c.settings), c.text) << c.text;
    }
    (void)used;
}

// An unscaled element passes its text through, so 40 stays "40". A scaled one computes offset plus
// factor times value: 50 + (-0.5 * 40.5) = 29.75, printed with six decimals.
TEST(TaskElement, SimpleElementScalesInTheCLocaleWhateverTheProcessLocale) {
    kiv::SimpleElement plain;
    EXPECT_EQ(render(plain, {{"v", "40"}}), "40");
    kiv::SimpleElement scaled;
    scaled.setScale(50.0f, -0.5f);
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, since a later setlocale call may overwrite the string it returned.
    const std::string saved = old != nullptr ? old : "C";
    // The build makes a decimal-comma locale of its own; LOCPATH points there.
    ASSERT_EQ(::setenv("LOCPATH", GUNWALE_BINARY_DIR "/locale", 1), 0);
    // setlocale returns null when the locale cannot be loaded. Going on would leave the old locale
    // active and the check below would prove nothing.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    char probe[16];
    // Proves that the comma is really in force for printf before the element is tried.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5");
    // Both directions matter: a comma locale would stop reading "40.5" at the point, giving 40 and
    // a result of 30, and would print a comma in the output.
    EXPECT_EQ(render(scaled, {{"v", "40.5"}}), "29.750000");
    // The locale belongs to the whole process, so tests that run later would otherwise inherit the
    // decimal comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(TaskElement, KeysAndTheTwentyFirstSetting) {
    kiv::TaskElement e(7);
    e.setAddress(1, 'a');
    EXPECT_TRUE(e.parseValue("k", "1", -1));
    EXPECT_TRUE(e.parseValue("k", "2", -1));
    // Setting a key again replaces its value.
    EXPECT_EQ(std::string(e.value("k").c_str()), "2");
    // A third character makes a key of its own: t2x is not t2.
    EXPECT_TRUE(e.parseValue("t2", "5", -1));
    EXPECT_TRUE(e.parseValue("t2x", "1", -1));
    EXPECT_EQ(std::string(e.value("t2").c_str()), "5");
    EXPECT_EQ(std::string(e.value("t2x").c_str()), "1");
    // The code is the first character plus 256 times the last one; the middle character does not
    // enter. For t2x that is 116 + 256 * 120 = 30836, for t2 it would be 116 + 256 * 50 = 12916,
    // so the two stay apart.
    EXPECT_EQ(kiv::TaskElement::keyCode("t2x"), 't' + 256 * 'x');
    EXPECT_EQ(kiv::TaskElement::keyCode("h1"), 'h' + 256 * '1');
    EXPECT_EQ(kiv::TaskElement::keyCode("a"), 'a');
    // An unknown key reads as empty text.
    EXPECT_EQ(std::string(e.value("zz").c_str()), "");
    // Length-limited values.
    EXPECT_TRUE(e.parseValue("n", "12345", 2));
    EXPECT_EQ(std::string(e.value("n").c_str()), "12");

    // Twenty different keys fill an element. The next new key is refused and leaves nothing
    // behind, yet a key already held can still be changed, as it needs no further room.
    kiv::TaskElement full(7);
    const char* keys[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t"};
    for (const char* k : keys) EXPECT_TRUE(full.parseValue(k, "1", -1));
    EXPECT_FALSE(full.parseValue("u", "1", -1));
    EXPECT_EQ(std::string(full.value("u").c_str()), "");
    EXPECT_TRUE(full.parseValue("t", "2", -1));
}

TEST(TaskElement, ValuesThatWouldBreakTheValuesLineAreRefused) {
    kiv::TaskElement e(7);
    e.setAddress(1, 'a');
    // These characters delimit entries or rule text. Placed after "Radius (", the value "15) Time
    // (1" would close the bracket early and add a term of its own.
    const char* badSettings[] = {"1;2", "a,b", "x:y", "[", "]", "15) Time (1", "say \"hi\"", "it's", "a\nb"};
    for (const char* v : badSettings) EXPECT_FALSE(e.parseValue("r", v, -1)) << v;
    // Text under a null key is judged differently: TopLeft(0,0) passes despite its brackets and
    // comma, but (a) does not, since a leading bracket opens a list of settings in the values
    // line.
    const char* badTexts[] = {"1;2", "x:y", "[a]", "(a)", "a\tb"};
    for (const char* v : badTexts) EXPECT_FALSE(e.parseValue(nullptr, v, -1)) << v;
    EXPECT_TRUE(e.parseValue(nullptr, "TopLeft(0,0)", -1));
    EXPECT_TRUE(e.parseValue("t1", "Car park 2", -1));
    EXPECT_TRUE(e.parseValue("c", "1|3|", -1));
}

TEST(TaskElement, ValuesLineEntries) {
    kiv::TaskElement e(7);
    e.setAddress(2, 'b');
    const char entry[] = "a:1,b:2";
    // The end pointer excludes the terminating zero, hence sizeof minus one.
    e.parseValues(entry, entry + sizeof entry - 1);
    EXPECT_EQ(std::string(e.value("a").c_str()), "1");
    EXPECT_EQ(std::string(e.value("b").c_str()), "2");
    smart_string line;
    EXPECT_TRUE(e.writeValues(line));
    // An entry is the address, an equals sign and the settings; brackets appear only when more
    // than one setting is written.
    EXPECT_STREQ(line.c_str(), "2.b=(a:1,b:2);");

    kiv::TaskElement one(7);
    one.setAddress(3, 'a');
    EXPECT_TRUE(one.parseValue("i", "1", -1));
    smart_string l1;
    EXPECT_TRUE(one.writeValues(l1));
    EXPECT_STREQ(l1.c_str(), "3.a=i:1;");

    kiv::TaskElement empty(7);
    empty.setAddress(4, 'a');
    smart_string l2;
    EXPECT_TRUE(empty.writeValues(l2));
    EXPECT_STREQ(l2.c_str(), "");
    // A setting without a value is not written, nor is an entry for it
    // alone: "4.a=;" would read back as an element set to no text.
    EXPECT_TRUE(empty.parseValue("s1", "", -1));
    EXPECT_TRUE(empty.writeValues(l2));
    EXPECT_STREQ(l2.c_str(), "");
    EXPECT_TRUE(empty.parseValue("s2", "5", -1));
    EXPECT_TRUE(empty.writeValues(l2));
    // The empty s1 is skipped, which leaves a single setting and therefore no brackets.
    EXPECT_STREQ(l2.c_str(), "4.a=s2:5;");

    kiv::TaskElement text(7);
    text.setAddress(1, 'a');
    const char seven[] = "7";
    // Without a colon the entry is taken as the element's text, and it is written back without a
    // key.
    text.parseValues(seven, seven + 1);
    EXPECT_STREQ(text.value(nullptr).c_str(), "7");
    smart_string l3;
    EXPECT_TRUE(text.writeValues(l3));
    EXPECT_STREQ(l3.c_str(), "1.a=7;");

    kiv::EIDCreatorElement id;
    id.setAddress(1, 'b');
    // For this element the bare number becomes the identifier itself.
    id.parseValues(seven, seven + 1);
    EXPECT_EQ(id.id(), 7u);
    EXPECT_STREQ(id.value(nullptr).c_str(), "7");

    // A text with a colon comes back as a setting.
    kiv::TaskElement colon(7);
    colon.setAddress(1, 'a');
    const char xy[] = "x:y";
    colon.parseValues(xy, xy + 3);
    EXPECT_STREQ(colon.value("x").c_str(), "y");
}

// State n is held in bit 32 - n, so state 32 is the lowest bit and state 1 the highest. The masks
// are shared by the elements below, and each step relies on what earlier ones left in them.
TEST(TaskElement, Identifiers) {
    std::uint32_t used[6] = {};
    used[0] = 1u << (32 - 32);  // state 32 in use
    kiv::EIDCreatorElement high;
    // With false the search runs down from 32. That one is taken, so 31 is given and its bit is
    // marked in two masks.
    high.configure(used, 1, false, 0);
    EXPECT_STREQ(high.value(nullptr).c_str(), "31");
    EXPECT_NE(used[0] & (1u << (32 - 31)), 0u);
    EXPECT_NE(used[2] & (1u << (32 - 31)), 0u);
    // Taken once: asking again keeps it.
    EXPECT_STREQ(high.value(nullptr).c_str(), "31");
    kiv::EIDCreatorElement low;
    // With true the search runs up from 1.
    low.configure(used, 5, true, 0);
    EXPECT_STREQ(low.value(nullptr).c_str(), "1");
    kiv::EIDCreatorElement counters;
    // A full mask has nothing to give, and 0 stands for no identifier.
    used[4] = 0xffffffffu;
    counters.configure(used, 8, false, 0);
    EXPECT_STREQ(counters.value(nullptr).c_str(), "0");
    kiv::EIDCreatorElement preset;
    // A nonzero last argument is used as the identifier.
    preset.configure(used, 7, true, 4);
    EXPECT_STREQ(preset.value(nullptr).c_str(), "4");

    // Colour and loitering ids are the first free of their mask, which is
    // not changed.
    used[5] = 0x80000000u;
    kiv::SelectColorElement colour(used);
    EXPECT_EQ(render(colour, {{"c", "4f28"}, {"pr", "1"}}), "ColorHistogram #2:= { HSV(120,100,100,40)  Similarity(55) Outlier(60) };");
    EXPECT_EQ(used[5], 0x80000000u);
    // The two top bits mean that 1 and 2 are taken, so 3 comes next. It is also readable as
    // setting i, although no i was passed in.
    used[3] = 0xC0000000u;
    kiv::LoiteringConditionElement loiter(used);
    EXPECT_EQ(render(loiter, {{"r", "15"}, {"s", "10"}}), "Loitering #3:= { Radius (15) Time (10) };");
    EXPECT_STREQ(loiter.value("i").c_str(), "3");
    EXPECT_EQ(kiv::freeIdOf(0xffffffffu, true), 0);
    EXPECT_EQ(kiv::freeIdOf(0, false), 32);
}

// Setting the address alone is enough to make these values readable. The "0" of f2 is a stored
// value, unlike the empty text an unset key gives.
TEST(TaskElement, PresetsOnAddress) {
    kiv::CrowdDensityElement crowd;
    crowd.setAddress(1, 'b');
    EXPECT_STREQ(crowd.value("g2").c_str(), "13");
    EXPECT_STREQ(crowd.value("g3").c_str(), "100");
    EXPECT_STREQ(crowd.value("f2").c_str(), "0");
    kiv::OccupancyAlarmElement occupancy;
    occupancy.setAddress(2, 'a');
    EXPECT_STREQ(occupancy.value("b3").c_str(), "1");
    kiv::CounterSettingsTaskElement counter;
    counter.setAddress(7, 'a');
    EXPECT_STREQ(counter.value("m").c_str(), "1000000000");
}

}  // namespace
