/*
 * Checks the plug-in's option interface: `setOption` takes text values and answers 0 when it
 * accepts and -1 when it refuses a key or value, while `getOption` writes a text answer and
 * returns its length. The fixture builds a plug-in with a `FakeMenu` that records the calls the
 * options cause, so a test sees both result and effect. The rows of a case table run on the same
 * instance, so a later row can depend on an earlier one. The last tests pass the address of an
 * exchange object between instances and follow its reference count.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/ui/style/style_testing.h"
#include "gunwale_ui/entry/application.h"
#include "gunwale_ui/global_objects.h"
#include "gunwale_ui/mob/mob_plugin.h"
#include "platform/win32/base/registry_testing.h"
#include "platform/win32/ui.h"
#include "support/plain_window.h"
#include "support/plugin_process.h"

namespace {

// Fills the callback the constructor takes; no test looks at whether it is called.
void repaint(void*, const Gdiplus::Rect*) {}

// Records what the options ask of the set-up menu.
struct FakeMenu : SetupMenuIfc {
    void setImageUrl(const std::string& path) override { calls.push_back("image " + path); }
    void selectPage(int page) override { calls.push_back("select " + std::to_string(page)); }
    void setPageStateApply() override { calls.push_back("apply"); }
    void setPageStateNormal() override { calls.push_back("normal"); }
    void applyOnClose() override { calls.push_back("applyOnClose"); }
    std::string pageName(int page) const override {
        // A page past the last gives an empty name rather than a read beyond the vector. `page`
        // must not be negative.
        return page < static_cast<int>(pages.size()) ? pages[static_cast<std::size_t>(page)] : "";
    }
    int currentPage() const override { return current; }
    int openState() const override { return state; }
    int searchModeCount() const override { return static_cast<int>(modes.size()); }
    // Search modes count from 1: mode 1 is `modes[0]`, "Motion". A zero would wrap to a huge
    // index.
    std::string searchModeName(int mode) const override { return modes[static_cast<std::size_t>(mode - 1)]; }
    std::string helpPath() const override { return "/opt/help/mob.chm"; }
    std::string folder() const override { return "/nonexistent"; }
    std::string moduleName() const override { return "gunwale_ui"; }
    void setLanguage(const std::string& language) override { calls.push_back("language " + language); }
    void closeSetup() override { calls.push_back("close"); }
    void setParentWindow(HWND window) override {
        calls.push_back(window != nullptr ? "parent window" : "parent none");
        // Kept so that `hostedBy` can tell whether the set-up already sits in a given window.
        parent = window;
    }
    bool hostedBy(HWND window) const override { return window != nullptr && window == parent; }

    std::vector<std::string> calls;
    std::vector<std::string> pages{"Calibration", "Zones", "Verification"};
    std::vector<std::string> modes{"Motion", "Crossing"};
    // Pages, unlike search modes, count from 0, so the current one is "Zones".
    int current = 1;
    // The tests write 1 here for a menu whose pages are not open.
    int state = kOpen;
    HWND parent = nullptr;
};

class MobOptions : public testsupport::PluginProcessTest {
protected:
    void SetUp() override {
        // A failure in the base's set-up ends this one too, before a plug-in is built on it.
        ASSERT_NO_FATAL_FAILURE(PluginProcessTest::SetUp());
        plugin = std::make_unique<MOB::Plugin>("/opt/x", "en", repaint, nullptr, nullptr);
        // The plug-in gets a pointer to a fixture member, which is valid throughout because
        // `TearDown` ends the plug-in first.
        plugin->setSetupMenu(&menu);
    }
    void TearDown() override {
        // The instance has to end before the base takes down what its `SetUp` prepared.
        plugin.reset();
        // "bgcolor" changes the process's style; later tests expect the default.
        if (darkened) styleTesting::resetStyle();
        PluginProcessTest::TearDown();
    }
    // Reads a key through a buffer filled with 'x'. A positive result must equal the length of the
    // text, so a missing terminator fails the check. A result of 0 is not compared with the text:
    // the caller gets an empty string if a terminator was written and 512 letters if nothing was.
    std::string answer(const char* key, int* result = nullptr) {
        char out[512];
        std::memset(out, 'x', sizeof out);
        const int r = plugin->getOption(key, out, sizeof out);
        if (result != nullptr) *result = r;
        const std::string text(out, strnlen(out, sizeof out));
        EXPECT_EQ(r == 0 ? 0u : text.size(), static_cast<std::size_t>(r < 0 ? 0 : r)) << key;
        return text;
    }
    // Returns a node inside `doc`. The next call loads another document there, which makes the
    // nodes given out before invalid.
    pugi::xml_node parsed(const char* key) {
        const std::string text = answer(key);
        const pugi::xml_parse_result ok = doc.load_string(text.c_str());
        EXPECT_TRUE(ok) << key << ": " << text;
        return doc.first_child();
    }

    FakeMenu menu;
    bool darkened = false;
    std::unique_ptr<MOB::Plugin> plugin;
    pugi::xml_document doc;
};

TEST_F(MobOptions, SetOptionKeysReachTheirTargets) {
    struct Case {
        const char* key;
        const char* value;
        int result;
        std::vector<std::string> calls;
    };
    // Set before the first option, so the style is put back even if the test stops halfway.
    darkened = true;
    // A `tabid` of 0 or 2 selects page 0, 3 applies, and 1 or 17 goes back to normal. `subpage`
    // looks its value up among the page names: "Zones" is page 1, and a name that is not found
    // still answers 0 but selects nothing.
    const Case cases[] = {
        {"bgcolor", "101010", 0, {}},  // the panel base's
        {"pause", "false", 0, {}},
        {"imageUrl", "/tmp/bg.png", 0, {"image /tmp/bg.png"}},
        {"tabpage", "anything", 0, {"select 0"}},
        {"tabid", "0", 0, {"select 0"}},
        {"tabid", "2", 0, {"select 0"}},
        {"tabid", "3", 0, {"apply"}},
        {"tabid", "1", 0, {"normal"}},
        {"tabid", "17", 0, {"normal"}},
        {"subpage", "Zones", 0, {"select 1"}},
        {"subpage", "zones", 0, {}},  // names compare exactly
        {"subpageid", "2", 0, {"select 2"}},
        {"applyOnClose", nullptr, 0, {"applyOnClose"}},
        {"language", "de", 0, {"language de"}},
        {"language", "../../etc/x", -1, {}},  // names no catalogue outside the folder
        {"language", "", -1, {}},
        {"Language", "de", -1, {}},  // keys are case-sensitive
        {"noSuchKey", "1", -1, {}},
        {"canConvertFrom", "1", -1, {}},  // a getOption key only
    };
    for (const Case& c : cases) {
        menu.calls.clear();
        EXPECT_EQ(plugin->setOption(c.key, c.value), c.result) << c.key;
        EXPECT_EQ(menu.calls, c.calls) << c.key << " " << (c.value != nullptr ? c.value : "(null)");
    }
    // A null key is refused like an unknown one.
    EXPECT_EQ(plugin->setOption(nullptr, "x"), -1);

    // A closed menu takes no page number.
    menu.state = 1;
    menu.calls.clear();
    EXPECT_EQ(plugin->setOption("subpageid", "2"), 0);
    EXPECT_TRUE(menu.calls.empty());
}

TEST_F(MobOptions, NumbersFlagsAndPositions) {
    EXPECT_EQ(plugin->setOption("mergenames", "Tasks|Metadata Generation"), 0);
    EXPECT_EQ(plugin->mergeFlags(), 6u);
    EXPECT_EQ(answer("mergemask"), "0x00000006");
    // The new list replaces the mask instead of adding to it, so 6 becomes 2. A repeated name
    // counts once, and "Other" adds nothing.
    EXPECT_EQ(plugin->setOption("mergenames", "Tamper Detection|Tamper Detection|Other"), 0);
    EXPECT_EQ(plugin->mergeFlags(), 2u);
    // The value is read as hexadecimal without needing a prefix. The answer is padded to eight
    // digits, while the list of names shows just two entries for the five bits set.
    EXPECT_EQ(plugin->setOption("mergemask", "1f"), 0);
    EXPECT_EQ(answer("mergemask"), "0x0000001f");
    EXPECT_EQ(answer("mergenames"), "Tamper Detection|Metadata Generation");

    // The rows build on each other: a refused value leaves the position of the row before, here
    // -5, 6, 0. A missing third number becomes 0, and a fourth is ignored.
    struct Position {
        const char* value;
        int result;
        TabInfo expected;
    };
    const Position positions[] = {
        {"10|20|2", 0, {10, 20, 2}},
        {"-5|6", 0, {-5, 6, 0}},
        {"7", -1, {-5, 6, 0}},  // fewer than two numbers change nothing
        {"a|b", -1, {-5, 6, 0}},
        {"", -1, {-5, 6, 0}},
        {"1|2|3|4", 0, {1, 2, 3}},
    };
    for (const Position& p : positions) {
        EXPECT_EQ(plugin->setOption("popupPosition", p.value), p.result) << p.value;
        EXPECT_EQ(menu.popupPosition.x, p.expected.x) << p.value;
        EXPECT_EQ(menu.popupPosition.y, p.expected.y) << p.value;
        EXPECT_EQ(menu.popupPosition.placement, p.expected.placement) << p.value;
    }
    EXPECT_EQ(plugin->setOption("popupPosition", nullptr), -1);

    EXPECT_EQ(plugin->setOption("configMode", "true"), 0);
    EXPECT_TRUE(menu.configMode);
    EXPECT_EQ(answer("tabnames"), "Metadata Generation");
    // The flag compares its text exactly: "TRUE" is accepted with 0 but turns the mode off, and
    // the tab name goes with it.
    EXPECT_EQ(plugin->setOption("configMode", "TRUE"), 0);
    EXPECT_FALSE(menu.configMode);
    EXPECT_EQ(answer("tabnames"), "");

    // A value that names no window still switches the panel mode on; null switches it off.
    EXPECT_EQ(plugin->setOption("propertyPanel", "1234"), 0);
    EXPECT_TRUE(plugin->panelMode());
    EXPECT_EQ(plugin->setOption("propertyPanel", nullptr), 0);
    EXPECT_FALSE(plugin->panelMode());

    EXPECT_EQ(plugin->setOption("replayMode", "true"), 0);
    EXPECT_TRUE(plugin->display().replayMode);
    EXPECT_EQ(plugin->setOption("clickMode", "true"), 0);
    EXPECT_EQ(plugin->display().domeStateCode, 5);
    // "yes" counts as off, so the code falls from 5 to 0 although the call itself succeeds.
    EXPECT_EQ(plugin->setOption("clickMode", "yes"), 0);
    EXPECT_EQ(plugin->display().domeStateCode, 0);
}

TEST_F(MobOptions, APanelWindowTakesTheSetUpOnlyWhileItIsOpenAndNotAlreadyThere) {
    HWND panel = testsupport::createPlainWindow();
    HWND other = testsupport::createPlainWindow();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(other, nullptr);
    // The option takes the window handle as decimal text.
    const std::string panelText = std::to_string(reinterpret_cast<std::uintptr_t>(panel));
    const std::string otherText = std::to_string(reinterpret_cast<std::uintptr_t>(other));
    // One call and what it must leave behind. `retaken` tells whether the spoiled script text has
    // been replaced by the original.
    struct Step {
        const char* value;
        int state;
        bool panelFlag;
        std::vector<std::string> calls;
        HWND parent;
        // The record goes to the rule engine again, which puts back an
        // edit it refuses.
        bool retaken;
    };
    // Each step starts with the parent window the one before left. A move first closes the set-up
    // and clears the old parent, and sets the new window only while the pages are open. The last
    // step finds no parent, so "1234" changes just the flag and there is nothing to close.
    const std::vector<Step> steps = {
        {panelText.c_str(), SetupMenuIfc::kOpen, true, {"close", "parent none", "parent window"}, panel, true},
        // Already there: nothing happens.
        {panelText.c_str(), SetupMenuIfc::kOpen, true, {}, panel, false},
        // Another window while the pages are not open: closed, not re-made.
        {otherText.c_str(), 1, true, {"close", "parent none"}, nullptr, false},
        {otherText.c_str(), SetupMenuIfc::kOpen, true, {"close", "parent none", "parent window"}, other, true},
        // Not a window, or not a number: only the flag.
        {"1234", SetupMenuIfc::kOpen, true, {}, other, false},
        {"panel", SetupMenuIfc::kOpen, true, {}, other, false},
        {"", SetupMenuIfc::kOpen, false, {"close", "parent none"}, nullptr, false},
        {otherText.c_str(), SetupMenuIfc::kOpen, true, {"close", "parent none", "parent window"}, other, true},
        {nullptr, SetupMenuIfc::kOpen, false, {"close", "parent none"}, nullptr, false},
        {"1234", SetupMenuIfc::kOpen, true, {}, nullptr, false},
    };
    ConfigData& record = plugin->record();
    // The record's text before it is spoiled, which a step that hands the record over again has to
    // bring back.
    const std::string script = record.script.text();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(i);
        menu.calls.clear();
        menu.state = step.state;
        // Without a syntax checker the record keeps any text uncompiled.
        ASSERT_EQ(record.script.parse("external Event #1 := NoSuchThing(;", false), 1);
        EXPECT_EQ(plugin->setOption("propertyPanel", step.value), 0);
        EXPECT_EQ(std::string(record.script.text()) == script, step.retaken);
        EXPECT_EQ(plugin->panelMode(), step.panelFlag);
        EXPECT_EQ(menu.calls, step.calls);
        EXPECT_EQ(menu.parent, step.parent);
    }
    DestroyWindow(panel);
    DestroyWindow(other);
}

TEST_F(MobOptions, XmlAnswersParseBack) {
    pugi::xml_node info = parsed("info");
    EXPECT_STREQ(info.name(), "info");
    EXPECT_EQ(info.child("search").attribute("layer").as_int(-1), 3);
    EXPECT_EQ(info.child("search").attribute("pre").as_int(-1), 20);
    EXPECT_EQ(info.child("search").attribute("post").as_int(-1), 20);
    // Compared as text too, because parsing alone would not notice a change of quotes or spacing.
    EXPECT_EQ(answer("info"), "<info><search layer='3' pre='20' post='20'/></info>");
    EXPECT_EQ(plugin->setOption("searchlayer", "7"), 0);
    EXPECT_EQ(answer("searchlayer"), "7");
    EXPECT_EQ(parsed("info").child("search").attribute("layer").as_int(), 7);

    pugi::xml_node panel = parsed("propertyPanel");
    EXPECT_STREQ(panel.name(), "panel");
    EXPECT_EQ(panel.child("width").text().as_int(), 315);
    EXPECT_EQ(panel.child("height").text().as_int(), 680);
    char small[10];
    std::memset(small, 'x', sizeof small);
    // For this key a short buffer gives -1 and not the needed length, unlike "helpPath" and
    // "alarmStateInfo"; the buffer stays untouched.
    EXPECT_EQ(plugin->getOption("propertyPanel", small, sizeof small), -1);
    EXPECT_EQ(small[0], 'x');

    // One record, answered once; a task name that is markup stays text.
    C_AlarmInfo record;
    // The time counts 90000 to the second, so 90 to the millisecond: 1080000 + 31050 = 1111050,
    // which has to read back as 12.345.
    record.packetTime = 90000 * 12 + 90 * 345;
    record.startSeconds = 10;
    // Milliseconds are padded to three digits: 10 seconds and 7 milliseconds read "10.007", not
    // "10.7".
    record.startMilliseconds = 7;
    record.eventId = 4;
    record.objectId = 99;
    const char name[] = "Deck <aft> & rail";
    record.taskName = smart_string::fromText(name, sizeof name - 1);
    plugin->alarmQueue().push(AlarmInfo(record));
    // With an object id of 0 the second record's answer has no `oid` element.
    record.objectId = 0;
    plugin->alarmQueue().push(AlarmInfo(record));

    pugi::xml_node alarm = parsed("alarmStateInfo");
    EXPECT_STREQ(alarm.name(), "alarm");
    EXPECT_STREQ(alarm.child_value("start"), "10.007");
    EXPECT_STREQ(alarm.child_value("end"), "12.345");
    EXPECT_STREQ(alarm.child_value("info"), name);
    EXPECT_EQ(alarm.child("id").text().as_int(), 4);
    EXPECT_EQ(alarm.child("oid").text().as_int(), 99);
    // The answer above was written and took the first record out of the queue, so this one
    // describes the second. The query after it finds the queue empty.
    EXPECT_TRUE(parsed("alarmStateInfo").child("oid").empty());
    int result = -1;
    EXPECT_EQ(answer("alarmStateInfo", &result), "");
    EXPECT_EQ(result, 0);
}

// The host learns the size it needs and asks again: the record waits for
// the answer that is written.
TEST_F(MobOptions, AnAlarmRecordStaysQueuedUntilItsAnswerIsWritten) {
    C_AlarmInfo record;
    record.packetTime = 90000 * 12 + 90 * 345;
    record.startSeconds = 10;
    record.startMilliseconds = 7;
    record.eventId = 4;
    record.objectId = 99;
    record.taskName = smart_string::fromText("Rail", 4);
    plugin->alarmQueue().push(AlarmInfo(record));
    const std::string full =
        "<alarm><start>10.007</start><end>12.345</end><info>Rail</info><id>4</id><oid>99</oid></alarm>";
    char small[16];
    std::memset(small, 'x', sizeof small);
    // The text has 93 characters. Sixteen bytes do not hold it, so the result is 93 and nothing is
    // written; without a buffer the result is 95.
    EXPECT_EQ(plugin->getOption("alarmStateInfo", small, sizeof small), static_cast<int>(full.size()));
    EXPECT_EQ(small[0], 'x');
    EXPECT_EQ(plugin->getOption("alarmStateInfo", nullptr, 0), static_cast<int>(full.size()) + 2);
    // Neither of the two calls above wrote an answer, so neither may take the record.
    EXPECT_EQ(plugin->alarmQueue().size(), 1u);
    EXPECT_EQ(answer("alarmStateInfo"), full);
    EXPECT_EQ(plugin->alarmQueue().size(), 0u);
    EXPECT_EQ(answer("alarmStateInfo"), "");
}

TEST_F(MobOptions, AnswersAndTheirBuffers) {
    EXPECT_EQ(answer("subpagenames"), "Calibration|Zones|Verification");
    EXPECT_TRUE(menu.pagesQueried);
    EXPECT_EQ(answer("subpage"), "Zones");
    EXPECT_EQ(answer("subpageid"), "1");
    EXPECT_EQ(answer("searchMode"), "Motion|Crossing");
    EXPECT_EQ(answer("helpPath"), "/opt/help/mob.chm");
    // While the pages are not open their names are withheld, although the menu still has them.
    menu.state = 1;
    EXPECT_EQ(answer("subpagenames"), "");

    EXPECT_EQ(answer("forensicMode"), "true");
    EXPECT_EQ(plugin->setOption("forensicMode", "True"), 0);
    int result = -1;
    char out[8];
    std::memset(out, 'x', sizeof out);
    // Read directly and not through `answer`: here a 0 comes with an untouched buffer, while the
    // unknown key further down also returns 0 but writes an empty text.
    EXPECT_EQ(plugin->getOption("forensicMode", out, sizeof out), 0);
    EXPECT_EQ(out[0], 'x');  // no answer at all

    // The set-up model's record starts with the algorithm's version, which
    // these convert to.
    EXPECT_EQ(answer("canConvertFrom"), "0x00010001|0x00020001|0x00010002|0x00010003|0x00030001|0x00070001|0x00060001");

    // Unknown keys answer empty.
    EXPECT_EQ(answer("noSuchKey", &result), "");
    EXPECT_EQ(result, 0);

    // An answer that does not fit is not written; its length is the result.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(plugin->getOption("helpPath", out, sizeof out), 17);
    EXPECT_EQ(out[0], 'x');
    // Without a buffer: 0 for an empty answer, else the internal size + 1.
    EXPECT_EQ(plugin->getOption("noSuchKey", nullptr, 0), 0);
    // The size is not the length plus a fixed amount: a single digit asks for 14, the 17
    // characters of the help path for 19.
    EXPECT_EQ(plugin->getOption("searchlayer", nullptr, 0), 14);
    EXPECT_EQ(plugin->getOption("helpPath", nullptr, 0), 19);

    // Without a set-up menu its keys are taken and answer empty.
    plugin->setSetupMenu(nullptr);
    EXPECT_EQ(plugin->setOption("tabid", "3"), 0);
    EXPECT_EQ(answer("subpagenames"), "");
}

TEST_F(MobOptions, TwoInstancesShareOneExchangeObject) {
    auto other = std::make_unique<MOB::Plugin>("/opt/x", "en", repaint, nullptr, nullptr);
    const std::string address = answer("intercom");
    PluginComObject* object = plugin->intercom().object();
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->hasListener(plugin.get()));
    EXPECT_EQ(object->refCount(), 2);  // the instance's and the handed-out one

    EffectObjColor red;
    red.set(1, 100, 200, 0, Effect::kObjectColorCode);
    red.setObject(5, 1);
    ASSERT_TRUE(plugin->effects().addIfNew(red));
    // Time 150 lies within the effect's span from 100 to 200, so event 1 shows as bit 0 of the
    // mask.
    plugin->effects().setCurrentTime(150);
    other->effects().setCurrentTime(150);
    ASSERT_EQ(plugin->effects().alarmEventMask(0), 0x1);

    // The host hands the address on, with a "0x" prefix when "%p" has none;
    // the receiver takes over the handed-out reference and listens too.
    const std::string text = address.rfind("0x", 0) == 0 ? address : "0x" + address;
    EXPECT_EQ(other->setOption("intercom", text.c_str()), 0);
    EXPECT_EQ(other->intercom().object(), object);
    EXPECT_EQ(object->refCount(), 2);
    EXPECT_TRUE(object->hasListener(other.get()));
    // Its clear command reached the creator and emptied its effects.
    EXPECT_EQ(plugin->effects().alarmEventMask(0), 0);
    // The command was posted and read within the one `setOption` call, so the queue is empty again
    // when it returns.
    EXPECT_EQ(object->writePos(), 0u);
    // The same text again keeps the object and its count.
    EXPECT_EQ(other->setOption("intercom", text.c_str()), 0);
    EXPECT_EQ(object->refCount(), 2);

    // Effects reach the other instance in both directions, not the poster.
    struct Case {
        MOB::Plugin* from;
        MOB::Plugin* to;
        std::uint32_t event;
    };
    // Event 2 has the mask value 2 and event 3 the value 4. The comparison is exact, so the
    // receiver may hold no other event.
    const Case cases[] = {{other.get(), plugin.get(), 2}, {plugin.get(), other.get(), 3}};
    for (const Case& c : cases) {
        EffectObjColor posted;
        posted.set(1, 100, 300, 0, Effect::kObjectColorCode);
        posted.setObject(6, c.event);
        EXPECT_TRUE(c.from->intercom().signal(posted));
        EXPECT_EQ(c.to->effects().alarmEventMask(0), 1u << (c.event - 1)) << c.event;
        // Here just the posted event's bit is tested, because in the second row the poster still
        // holds event 2 from the first.
        EXPECT_EQ(c.from->effects().alarmEventMask(0) & (1u << (c.event - 1)), 0u) << c.event;
        EXPECT_EQ(object->writePos(), 0u);
    }
    EffectCounter counter;
    counter.set(2, 100, 300, 0, Effect::kCounterCode);
    EXPECT_TRUE(other->intercom().signal(counter));
    EXPECT_TRUE(plugin->counterEffects());
    EXPECT_FALSE(other->counterEffects());
    // The clear command ends the counters too.
    EXPECT_TRUE(other->intercom().signal(Effect()));
    EXPECT_FALSE(plugin->counterEffects());

    EXPECT_EQ(other->setOption("intercom", ""), 0);
    EXPECT_EQ(object->refCount(), 1);
    // Short texts only let go; an address of no exchange object is refused.
    struct Value {
        const char* text;
        int result;
    };
    // Seven characters count as too short for an address and answer 0; the ten of "0x12345678" are
    // looked up and refused with -1. In all four rows the old object has been let go afterwards,
    // so a refused value does not keep the previous connection.
    for (const Value& v : {Value{"1234567", 0}, Value{"", 0}, Value{"0x12345678", -1}, Value{"not an address", -1}}) {
        ASSERT_EQ(other->intercom().object(), nullptr) << v.text;
        const std::string again = answer("intercom");  // a fresh handed-out reference
        // Each row joins the object again first, so that its value has something to let go.
        EXPECT_EQ(other->setOption("intercom", again.rfind("0x", 0) == 0 ? again.c_str() : ("0x" + again).c_str()),
                  0);
        EXPECT_EQ(object->refCount(), 2) << v.text;
        EXPECT_EQ(other->setOption("intercom", v.text), v.result) << v.text;
        EXPECT_EQ(other->intercom().object(), nullptr) << v.text;
        EXPECT_FALSE(object->hasListener(other.get())) << v.text;
        EXPECT_EQ(object->refCount(), 1) << v.text;
    }
    // Both gone, the object goes with them (the leak checker sees it).
    EXPECT_EQ(other->setOption("intercom", text.c_str()), 0);
    EXPECT_EQ(object->refCount(), 2);
    other.reset();
    EXPECT_EQ(object->refCount(), 1);
}

// The address goes with a reference only when the answer is written: a size
// query or a buffer too small for it hands out nothing that no receiver
// would ever take over.
TEST_F(MobOptions, OnlyAWrittenExchangeAddressCarriesAReference) {
    // This written answer already carries a reference, so the cases below start from a count of 2.
    std::string address = answer("intercom");
    PluginComObject* object = plugin->intercom().object();
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->refCount(), 2);
    struct Case {
        const char* what;
        bool buffer;
        int size;
    } cases[] = {{"size query", false, 0}, {"buffer too small", true, 4}, {"buffer of size 0", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char small[4];
        std::memset(small, 'x', sizeof small);
        const int result = plugin->getOption("intercom", c.buffer ? small : nullptr, c.size);
        // The pointer decides and not the size: with a buffer, even one of size 0, the result is
        // the text's length, and without one it is the length plus 2.
        EXPECT_EQ(result, c.buffer ? static_cast<int>(address.size()) : static_cast<int>(address.size()) + 2);
        EXPECT_EQ(small[0], 'x');
        EXPECT_EQ(object->refCount(), 2);
    }
    // The text is the same as before, yet this written answer hands out a further reference.
    EXPECT_EQ(answer("intercom"), address);
    EXPECT_EQ(object->refCount(), 3);
    // The two written answers' references are the test's: it lets them go.
    object->release();
    object->release();
    // What is left is the plug-in's own reference, so the object lives until the fixture ends the
    // plug-in.
    EXPECT_EQ(object->refCount(), 1);
}

}  // namespace
