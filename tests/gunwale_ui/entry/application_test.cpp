/*
 * Drives the application object's locale cache and its keyboard hook. The locale tests work on the
 * shared `application()` object, mostly under a scoped table of locale names, so a name set by one
 * test stays in that object. The hook tests first destroy the shared object and put a local
 * subclass in its place, then post thread messages and read them back to see what the hook made of
 * them.
 */
#include "gunwale_ui/entry/application.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "platform/win32/base/locale_testing.h"

namespace {

smart_string text(const char* s) { return smart_string::fromText(s, static_cast<std::uint32_t>(std::strlen(s))); }

TEST(Application, StartsWithTheLoadingThreadsNumericLocaleName) {
    applicationObject().destroy();
    // Copied into a string because a later `setlocale` call may overwrite the buffer it returns.
    const std::string host = std::setlocale(LC_NUMERIC, nullptr);
    EXPECT_STREQ(application().localeName().c_str(), host.c_str());
    // The host's locale is left as it was.
    EXPECT_EQ(std::string(std::setlocale(LC_NUMERIC, nullptr)), host);
}

TEST(Application, KeepsTheLocaleObjectForTheSameNameAndDropsItForAnother) {
    plat::win32::testing::ScopedNumericLocaleProvider provider(
        plat::win32::testing::tableProvider({{"de", ','}, {"en", '.'}, {"ende", ','}}));
    CPlugin& app = application();
    app.setLocaleName(text("de"));
    _locale_t first = app.numericLocale();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(app.decimalPoint(), ',');
    app.setLocaleName(text("de"));
    EXPECT_EQ(app.numericLocale(), first);
    // Same length, other bytes; then another length.
    app.setLocaleName(text("en"));
    EXPECT_EQ(app.decimalPoint(), '.');
    app.setLocaleName(text("ende"));
    EXPECT_EQ(app.decimalPoint(), ',');
    EXPECT_STREQ(app.localeName().c_str(), "ende");
}

TEST(Application, AnUnknownLocaleGivesNoObjectAndTheDecimalPointInForce) {
    plat::win32::testing::ScopedNumericLocaleProvider provider(plat::win32::testing::tableProvider({}));
    CPlugin& app = application();
    app.setLocaleName(text("xx-unknown"));
    EXPECT_EQ(app.numericLocale(), nullptr);
    // Asked twice: after a failed lookup the second call has to answer null as well.
    EXPECT_EQ(app.numericLocale(), nullptr);
    EXPECT_EQ(app.decimalPoint(), std::localeconv()->decimal_point[0]);
}

// An application whose dialogs take Tab.
class TabTakingApp : public CPlugin {
public:
    BOOL PreTranslateMessage(MSG* msg) override {
        // Counts refused messages too, so the count tells whether the hook asked at all.
        ++offered;
        return msg->message == WM_KEYDOWN && msg->wParam == 0x09;
    }
    int offered = 0;
};

TEST(Application, TheKeyboardHookConsumesKeysThePreTranslationTakes) {
    // The shared object has to go first, so that the local one becomes what `AfxGetApp` returns.
    applicationObject().destroy();
    TabTakingApp app;
    ASSERT_EQ(AfxGetApp(), &app);
    app.installKeyboardHook();
    app.installKeyboardHook();  // a second call keeps the one hook
    ASSERT_TRUE(app.keyboardHookInstalled());

    struct Case {
        UINT message;
        WPARAM wParam;
        UINT remove;
        UINT seen;        // message id the caller sees
        int offeredAfter;  // times the application was asked so far
    } cases[] = {
        {WM_KEYDOWN, 0x09, PM_REMOVE, 0, 1},          // Tab: consumed
        {WM_KEYDOWN, 0x41, PM_REMOVE, WM_KEYDOWN, 2},  // 'A': offered, kept
        {0x0109, 0x09, PM_REMOVE, 0x0109, 3},          // last key message: offered
        {WM_COMMAND, 0x09, PM_REMOVE, WM_COMMAND, 3},  // not a key message
        {WM_KEYDOWN, 0x09, PM_NOREMOVE, WM_KEYDOWN, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Without a window the message goes to this thread's own queue. The lParam of 7 makes the
        // zeroing of a consumed message visible.
        ASSERT_TRUE(PostMessageW(nullptr, c.message, c.wParam, 7));
        MSG msg{};
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, c.remove));
        EXPECT_EQ(msg.message, c.seen);
        if (c.seen == 0) {
            EXPECT_EQ(msg.wParam, 0u);
            EXPECT_EQ(msg.lParam, 0);
        }
        EXPECT_EQ(app.offered, c.offeredAfter);
        // Peeking left the message queued, and the next case would read it instead of its own.
        if (c.remove == PM_NOREMOVE) {
            ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        }
    }
    app.removeKeyboardHook();
    EXPECT_FALSE(app.keyboardHookInstalled());
    ASSERT_TRUE(PostMessageW(nullptr, WM_KEYDOWN, 0x09, 0));
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
}

TEST(Application, EndingTheApplicationRemovesItsHook) {
    applicationObject().destroy();
    {
        // The scope ends the application with its hook still installed, so its destructor has to
        // remove it.
        TabTakingApp app;
        app.installKeyboardHook();
    }
    ASSERT_TRUE(PostMessageW(nullptr, WM_KEYDOWN, 0x09, 0));
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(AfxGetApp(), nullptr);
}

}  // namespace
