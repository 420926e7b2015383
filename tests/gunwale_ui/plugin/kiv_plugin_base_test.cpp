#include "gunwale_ui/plugin/kiv_plugin_base.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "common/ui/style/style.h"
#include "host/sg/testhost/recording_host.h"
#include "platform/mfc/mfc.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/menu_testing.h"
#include "support/plain_window.h"

namespace {

using sgtest::RecordingHost;

// Records what the canvas hands its plane.
class RecordingPlane : public GraphicPlane {
public:
    int draw(const Gdiplus::Rect&) override {
        ++draws;
        return 0;
    }
    int onMessage(unsigned message, unsigned wParam, int, const Gdiplus::PointF&) override {
        // Canvas notices other than the frame tick are not what is tested.
        if (message == Canvas::kInstalled || message == Canvas::kDisplayFlagsChanged ||
            message == Canvas::kBackgroundAttached) {
            return 0;
        }
        messages.push_back(message);
        wParams.push_back(wParam);
        return 0;
    }
    std::size_t count(unsigned message) const {
        std::size_t n = 0;
        for (unsigned m : messages) n += m == message;
        return n;
    }
    int draws = 0;
    std::vector<unsigned> messages;
    std::vector<unsigned> wParams;
};

class TestPlugin : public KivPluginPanelBase {
public:
    TestPlugin(Canvas::RepaintCallback callback, SG::Host* host, RecordingPlane* plane = nullptr)
        : KivPluginPanelBase(3, nullptr, callback, this, host) {
        if (plane != nullptr) canvas_.setPlane(0, plane);
        attachSceneGraphBuilder();
    }
    int configure(int, const unsigned char*, int) override { return 0; }
    void refreshPausedFrame() override { ++refreshes; }
    void onSlowTimer() override { ++slowTimers; }
    void onTimer() override { ++timers; }
    void showHelp() override { ++helps; }
    void onConfigChanged() override { ++configChanges; }
    void setSceneGraphBuilder(SGBuilderProxy* proxy) override { boundProxy = proxy; }

    Canvas& canvas() { return canvas_; }

    int refreshes = 0, slowTimers = 0, timers = 0, helps = 0, configChanges = 0;
    SGBuilderProxy* boundProxy = nullptr;
};

void repaint(void*, const Gdiplus::Rect*) {}

void tick(KivPluginBase& plugin, int n) {
    for (int i = 0; i < n; ++i) plugin.handleMessage(WM_COMMAND, KivPluginBase::kTickCommand, 0);
}

TEST(KivPluginBase, ModeFlagsKeepTheMouseBitOnlyWithTheDisplayBit) {
    RecordingPlane plane;
    // A host image without a window: an invalidation redraws at once.
    Gdiplus::Bitmap image(176, 144);
    const Gdiplus::Rect area(0, 0, 176, 144);
    TestPlugin plugin(nullptr, nullptr, &plane);
    plugin.canvas().attach(nullptr, &image, &area);
    struct Case {
        unsigned flags;
        unsigned stored;
        bool redrawn;
    } cases[] = {
        {0x1000, 0, false},  // same as before: nothing happens
        {0x1800, 0x1800, true},
        {0x1800, 0x1800, false},
        {0x1801, 0x1801, true},
        {0x1001, 0x0001, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const int draws = plane.draws;
        plugin.setMode(7, c.flags);
        EXPECT_EQ(plugin.mode(), 7);
        EXPECT_EQ(plugin.modeFlags(), c.stored);
        EXPECT_EQ(plugin.canvas().displayFlags(), c.stored);
        EXPECT_EQ(plane.draws > draws, c.redrawn);
    }
}

TEST(KivPluginBase, MouseMessagesPassOnlyWithTheMouseFlag) {
    RecordingPlane plane;
    TestPlugin plugin(nullptr, nullptr, &plane);
    for (unsigned message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN}) {
        plugin.handleMessage(message, 0, 0x00100010);
    }
    EXPECT_TRUE(plane.messages.empty());
    plugin.setMode(1, 0x1800);
    for (unsigned message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN}) {
        plugin.handleMessage(message, 0, 0x00100010);
    }
    EXPECT_EQ(plane.messages, (std::vector<unsigned>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN}));
}

// A plane whose right click opens a menu, as the editor's does.
class MenuPlane : public GraphicPlane {
public:
    int onMessage(unsigned message, unsigned, int, const Gdiplus::PointF&) override {
        if (message != WM_RBUTTONDOWN) return 0;
        CMenu menu;
        menu.CreatePopupMenu();
        menu.AppendMenuW(MF_STRING, 1, u"x");
        answered = showMenu(menu) ? 1 : 0;
        return 0;
    }
    int answered = -1;
};

// The host may end the instance while a plane's menu is open (the mutex is
// given up meanwhile): once the menu returns, nothing of the instance is
// touched, neither its other plane nor its mutex.
TEST(KivPluginBase, AnInstanceEndedWhileAMenuIsOpenIsNotTouchedAgain) {
    const HWND window = testsupport::createPlainWindow();
    MenuPlane menuPlane;
    RecordingPlane overlay;
    alignas(TestPlugin) unsigned char storage[sizeof(TestPlugin)];
    auto* plugin = new (storage) TestPlugin(nullptr, nullptr, &overlay);
    plugin->canvas().attach(window, nullptr, nullptr);
    plugin->canvas().setPlane(1, &menuPlane);
    plugin->setMode(0, 0x1800);
    plat::win32::testing::ScopedMenuResponder responder([&](const plat::win32::MenuRequest&) {
        plugin->~TestPlugin();
        // What is left of it is no instance any more.
        std::memset(storage, 0xFF, sizeof storage);
        return 0u;
    });
    plugin->handleMessage(WM_RBUTTONDOWN, 0, 0x00100010);
    EXPECT_EQ(menuPlane.answered, 0);
    EXPECT_EQ(overlay.count(WM_RBUTTONDOWN), 0u);
    DestroyWindow(window);
}

TEST(KivPluginBase, WithoutABuilderTwelveTicksGiveTwoTimersAndOneSlowTimer) {
    for (Canvas::RepaintCallback callback : {static_cast<Canvas::RepaintCallback>(nullptr), &repaint}) {
        RecordingPlane plane;
        TestPlugin plugin(callback, nullptr, &plane);
        EXPECT_EQ(plugin.tickThreadRunning(), callback != nullptr);
        tick(plugin, 5);
        EXPECT_EQ(plugin.timers, 0);
        tick(plugin, 1);
        EXPECT_EQ(plugin.timers, 1);
        EXPECT_EQ(plugin.slowTimers, 1);
        tick(plugin, 6);
        EXPECT_EQ(plugin.timers, 2);
        EXPECT_EQ(plugin.slowTimers, 1);
        tick(plugin, 6);
        EXPECT_EQ(plugin.timers, 3);
        EXPECT_EQ(plugin.slowTimers, 2);
        EXPECT_EQ(plane.count(Canvas::kFrameTick), 18u);
    }
}

TEST(KivPluginBase, CommandsAndKeysFollowTheirRules) {
    RecordingPlane plane;
    TestPlugin plugin(nullptr, nullptr, &plane);
    plugin.handleMessage(WM_KEYDOWN, 0x70, 0);  // F1
    EXPECT_EQ(plugin.helps, 1);
    EXPECT_TRUE(plane.messages.empty());
    plugin.handleMessage(WM_KEYDOWN, 0x41, 0);
    plugin.handleMessage(WM_COMMAND, KivPluginBase::kConfigurationError, 0);
    plugin.handleMessage(WM_COMMAND, 0x10000 | 1234, 0);  // only the low 16 bits count
    EXPECT_EQ(plane.messages, (std::vector<unsigned>{WM_KEYDOWN, WM_COMMAND}));
    EXPECT_EQ(plane.wParams.back(), 1234u);
    // The refresh command runs onConfigChanged and goes on to the canvas;
    // another message that happens to carry the id does not.
    plugin.handleMessage(WM_COMMAND, KivPluginBase::kRefreshCommand, 0);
    EXPECT_EQ(plugin.configChanges, 1);
    EXPECT_EQ(plane.count(WM_COMMAND), 2u);
    plugin.handleMessage(WM_KEYUP, KivPluginBase::kRefreshCommand, 0);
    EXPECT_EQ(plugin.configChanges, 1);
    EXPECT_EQ(plane.count(WM_KEYUP), 1u);
}

TEST(KivPluginBase, InBuilderModeTheSlowTimerFollowsTheStreamTime) {
    RecordingHost host;
    host.offerAll();
    RecordingPlane plane;
    TestPlugin plugin(&repaint, &host, &plane);
    ASSERT_NE(plugin.proxy(), nullptr);
    EXPECT_EQ(plugin.boundProxy, plugin.proxy());
    EXPECT_EQ(plugin.canvas().proxy(), plugin.proxy());
    EXPECT_FALSE(plugin.tickThreadRunning());
    struct Step {
        Time64 time;
        int slowTimers;
    } steps[] = {
        {90000, 0}, {90001, 1}, {180001, 1}, {180002, 2}, {1000, 2}, {180002, 2}, {270003, 3},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.time);
        EXPECT_TRUE(plugin.setPacketTime(s.time));
        tick(plugin, 1);
        EXPECT_EQ(plugin.slowTimers, s.slowTimers);
    }
    EXPECT_EQ(plugin.timers, 0);
    EXPECT_EQ(plane.count(Canvas::kFrameTick), 0u);
}

TEST(KivPluginBase, APausedBuilderInstanceRedrawsItsFrameWhileAModeIsSet) {
    RecordingHost host;
    host.offerAll();
    TestPlugin plugin(nullptr, &host);
    ASSERT_EQ(plugin.setOption("pause", "1"), 0);
    EXPECT_FALSE(plugin.setPacketTime(0xFFF8000000000123ull));
    EXPECT_EQ(plugin.streamTime(), 0x123u);
    tick(plugin, 1);
    EXPECT_EQ(plugin.canvas().frameTime(), 0x123u);
    EXPECT_EQ(plugin.refreshes, 0);
    plugin.setMode(1, 0x800);
    tick(plugin, 2);
    EXPECT_EQ(plugin.refreshes, 2);
}

TEST(KivPluginBase, AFailedBindingLeavesNoProxyAndNoTickThread) {
    RecordingHost host;  // offers nothing
    TestPlugin plugin(&repaint, &host);
    EXPECT_EQ(plugin.proxy(), nullptr);
    EXPECT_EQ(plugin.boundProxy, nullptr);
    EXPECT_FALSE(plugin.tickThreadRunning());
    plugin.setTickWindow(reinterpret_cast<HWND>(1));  // no cell: nothing
}

TEST(KivPluginBase, PauseTakesOneTwoTrueFirstCharacters) {
    TestPlugin plugin(nullptr, nullptr);
    struct Case {
        const char* value;
        bool paused;
    } cases[] = {{"1", true}, {"True", true}, {"t", true}, {"0", false}, {"false", false},
                 {"yes", false}, {"", false}, {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(null)");
        ASSERT_EQ(plugin.setOption("pause", "1"), 0);
        EXPECT_EQ(plugin.setOption("pause", c.value), 0);
        EXPECT_EQ(plugin.paused(), c.paused);
    }
    EXPECT_EQ(plugin.setOption("Pause", "1"), -1);
    EXPECT_EQ(plugin.setOption("unknown", "1"), -1);
    char out[4] = "abc";
    EXPECT_EQ(plugin.getOption("pause", out, sizeof out), 0);
    EXPECT_STREQ(out, "abc");
}

TEST(KivPluginPanelBase, BackgroundColourIsReadAsHexadecimal) {
    TestPlugin plugin(nullptr, nullptr);
    struct Case {
        const char* value;
        std::uint32_t colour;
    } cases[] = {{"202020", 0xFF202020}, {"0x202020", 0xFF202020}, {"zz", 0xFF000000}, {"00ff00zz", 0xFF00FF00}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(plugin.setOption("bgcolor", c.value), 0);
        EXPECT_EQ(Style::color(31), c.colour);
    }
    EXPECT_EQ(plugin.setOption("stylepath", "/nonexistent/style.xml"), 0);
    EXPECT_EQ(plugin.setOption("other", "x"), -1);
}

struct AlarmCall {
    void* user;
    Time64 time;
    unsigned short state;
};
std::vector<AlarmCall> alarmCalls;
void alarm(void* user, Time64 time, unsigned short state) { alarmCalls.push_back({user, time, state}); }

TEST(KivPluginBase, SettingTheAlarmCallbackCallsItAtOnce) {
    alarmCalls.clear();
    TestPlugin plugin(nullptr, nullptr);
    (void)plugin.setPacketTime(4711);
    int user = 0;
    plugin.setAlarmCallback(alarm, &user);
    ASSERT_EQ(alarmCalls.size(), 1u);
    EXPECT_EQ(alarmCalls[0].user, &user);
    EXPECT_EQ(alarmCalls[0].time, 4711u);
    EXPECT_EQ(alarmCalls[0].state, 0);
    plugin.setAlarmCallback(nullptr, &user);
    EXPECT_EQ(alarmCalls.size(), 1u);
}

HWND tickWindow() { return testsupport::createPlainWindow(); }

int postedTicks(HWND window) {
    int n = 0;
    MSG msg{};
    while (PeekMessageW(&msg, window, WM_COMMAND, WM_COMMAND, PM_REMOVE)) n += msg.wParam == 0x8011;
    return n;
}

TEST(KivPluginBase, TheTickThreadPostsToTheDisplayWindowAndStopsPromptly) {
    HWND window = tickWindow();
    ASSERT_NE(window, nullptr);
    auto plugin = std::make_unique<TestPlugin>(&repaint, nullptr);
    ASSERT_TRUE(plugin->tickThreadRunning());
    // Nothing is posted before a window is known.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(postedTicks(window), 0);
    plugin->setTickWindow(window);
    int ticks = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ticks < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ticks += postedTicks(window);
    }
    EXPECT_GE(ticks, 2);
    // The host's "no window" stops the posts but not the thread.
    plugin->setTickWindow(reinterpret_cast<HWND>(~std::uintptr_t{0}));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    (void)postedTicks(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(postedTicks(window), 0);
    EXPECT_TRUE(plugin->tickThreadRunning());
    plugin->setTickWindow(window);
    plugin.reset();  // joins the thread
    (void)postedTicks(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(postedTicks(window), 0);
    DestroyWindow(window);
}

TEST(KivPluginBase, HostCallsFromAnotherThreadShareTheInstanceMutex) {
    HWND window = tickWindow();
    ASSERT_NE(window, nullptr);
    TestPlugin plugin(&repaint, nullptr);
    plugin.setTickWindow(window);
    std::thread other([&] {
        for (int i = 0; i < 200; ++i) plugin.setAlarmCallback(nullptr, nullptr);
    });
    for (int i = 0; i < 200; ++i) plugin.handleMessage(WM_COMMAND, KivPluginBase::kTickCommand, 0);
    other.join();
    EXPECT_EQ(plugin.timers, 200 / 6);
    (void)postedTicks(window);
    DestroyWindow(window);
}

}  // namespace
