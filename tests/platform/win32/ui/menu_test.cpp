/*
 * These tests check the menu functions in two stages: building, querying and editing menus, and
 * then running a popup with a scripted responder in place of a user. TrackPopupMenu first lets the
 * owner adjust the menu through WM_INITMENUPOPUP, then hands a snapshot to the responder and
 * checks its answer against the items. Depending on the flags, an accepted command is posted to
 * the owner or returned. MenuLog records each answer and what became of it, while queueSnapshot
 * shows what was posted without the pump having to run. The final test covers the cursor position
 * and its limits.
 */
#include "platform/win32/ui/menu.h"

#include <gtest/gtest.h>

#include "platform/win32/base/last_error.h"
#include "platform/win32/ui.h"
#include "platform/win32/ui/menu_testing.h"
#include "platform/win32/ui/window_testing.h"
#include "test_windows.h"

namespace {

using plat::win32::MenuChoice;
using plat::win32::MenuRequest;
using plat::win32::testing::chooseById;
using plat::win32::testing::chooseByText;
using plat::win32::testing::formatMenu;
using plat::win32::testing::MenuLog;
using plat::win32::testing::pumpUntilIdle;
using plat::win32::testing::queueSnapshot;
using plat::win32::testing::ScopedMenuResponder;
using uitest::createWindow;
using uitest::eventLog;
using uitest::handleWindow;

// Posted commands can still be in the queue when a test ends, so the pump in TearDown keeps them
// out of the next test's queue snapshot.
class Menus : public ::testing::Test {
protected:
    void TearDown() override {
        uitest::resetWindows();
        pumpUntilIdle();
    }
};

// With MF_POPUP, the id parameter of the menu functions carries the submenu's handle instead of a
// command id.
UINT_PTR sub(HMENU menu) { return reinterpret_cast<UINT_PTR>(menu); }

// A menu as the overlay's display menu has it: checks, greyed items, a
// separator and a submenu with a greyed submenu inside.
HMENU displayMenu() {
    // Menus are built from the inside out, because a submenu's handle must exist before it can be
    // appended. Once appended, it belongs to its parent, so the caller has to destroy just the
    // returned menu.
    HMENU show = CreatePopupMenu();
    AppendMenuW(show, MF_STRING | MF_CHECKED, 33036, u"&Trajectories");
    AppendMenuW(show, MF_STRING, 33037, u"Outlines");
    HMENU more = CreatePopupMenu();
    AppendMenuW(more, MF_STRING, 33044, u"Icons");
    AppendMenuW(show, MF_POPUP | MF_GRAYED, sub(more), u"More");
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | MF_GRAYED | MF_DISABLED, 255, u"Show all");
    AppendMenuW(menu, MF_STRING, 256, u"Show none");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_POPUP, sub(show), u"Show");
    // Disabled without being greyed: such an item looks normal but cannot be chosen, so it is a
    // separate case from item 255.
    AppendMenuW(menu, MF_STRING | MF_DISABLED, 257, u"Disabled only");
    return menu;
}

// The form formatMenu gives this menu: two spaces of indent per level, [x] for a check, > for a
// submenu, # before a command id, and the state words last. It has to be kept in step with
// displayMenu.
const char* const displayMenuText =
    "Show all #255 grayed disabled\n"
    "Show none #256\n"
    "-\n"
    "Show >\n"
    "  [x] &Trajectories #33036\n"
    "  Outlines #33037\n"
    "  More > grayed\n"
    "    Icons #33044\n"
    "Disabled only #257 disabled\n";

TEST_F(Menus, ItemsKeepTheirTextsFlagsAndSubmenus) {
    HMENU menu = displayMenu();
    HMENU show = GetSubMenu(menu, 3);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(GetMenuItemCount(menu), 5);
    EXPECT_EQ(GetMenuItemID(menu, 0), 255u);
    EXPECT_EQ(GetMenuItemID(menu, 2), 0u);  // separator
    // A submenu item has no command id and gives -1, the same value as a position past the end on
    // the next line, so the result alone does not tell the two apart.
    EXPECT_EQ(GetMenuItemID(menu, 3), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuItemID(menu, 9), static_cast<UINT>(-1));
    EXPECT_EQ(GetSubMenu(menu, 0), nullptr);
    EXPECT_EQ(GetMenuState(menu, 255, MF_BYCOMMAND), MF_GRAYED | MF_DISABLED);
    EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION), MF_SEPARATOR);
    // For a submenu item the state carries the number of its items in the second byte: three items
    // give 0x300, combined with the flags.
    EXPECT_EQ(GetMenuState(menu, 3, MF_BYPOSITION), (3u << 8) | MF_POPUP);
    // By command, submenus are searched too.
    EXPECT_EQ(GetMenuState(menu, 33036, MF_BYCOMMAND), MF_CHECKED);
    EXPECT_EQ(GetMenuState(menu, 4242, MF_BYCOMMAND), static_cast<UINT>(-1));
    char16_t text[6];
    // Without a buffer the call returns the full length, 9 for "Show none". With room for 6 units
    // it copies 5 and a terminator, which cuts the text to "Show ".
    EXPECT_EQ(GetMenuStringW(menu, 256, nullptr, 0, MF_BYCOMMAND), 9);
    EXPECT_EQ(GetMenuStringW(menu, 256, text, 6, MF_BYCOMMAND), 5);
    EXPECT_EQ(std::u16string(text), u"Show ");

    // Checks and enabling report what was there before.
    EXPECT_EQ(CheckMenuItem(menu, 33036, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(menu, 1, MF_BYPOSITION | MF_CHECKED), MF_UNCHECKED);
    // MF_BYCOMMAND is 0, so leaving it out still means a search by id. An unknown id gives -1,
    // which differs from any previous state.
    EXPECT_EQ(CheckMenuItem(menu, 4242, MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(EnableMenuItem(menu, 255, MF_ENABLED), static_cast<BOOL>(MF_GRAYED | MF_DISABLED));
    // MF_ENABLED is 0, so a result of 0 means that the item was enabled before, not that the call
    // failed; failure is -1.
    EXPECT_EQ(EnableMenuItem(menu, 256, MF_GRAYED), static_cast<BOOL>(MF_ENABLED));
    EXPECT_EQ(EnableMenuItem(menu, 4242, MF_GRAYED), -1);
    // Checking and greying are independent. Position 1 and id 256 are the same item, so it now
    // carries the check set by position and the grey set by id.
    EXPECT_EQ(GetMenuState(menu, 256, MF_BYCOMMAND), MF_GRAYED | MF_CHECKED);

    // Insertion by position and by command (into the submenu that has it).
    EXPECT_TRUE(InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 1, u"First"));
    // Position -1 appends. With one item added in front and one at the end, the five items become
    // seven and the last index is 6.
    EXPECT_TRUE(InsertMenuW(menu, static_cast<UINT>(-1), MF_BYPOSITION | MF_STRING, 2, u"Last"));
    EXPECT_TRUE(InsertMenuW(menu, 33037, MF_BYCOMMAND | MF_STRING, 3, u"Before outlines"));
    EXPECT_FALSE(InsertMenuW(menu, 4242, MF_BYCOMMAND | MF_STRING, 4, u"Nowhere"));
    EXPECT_EQ(GetMenuItemID(menu, 0), 1u);
    EXPECT_EQ(GetMenuItemID(menu, 6), 2u);
    // The new item went into the submenu in front of 33037, at index 1, which moves "More" from
    // index 2 to 3 for the steps below.
    EXPECT_EQ(GetMenuItemID(show, 1), 3u);

    // DeleteMenu destroys a submenu, RemoveMenu keeps it.
    HMENU more = GetSubMenu(show, 3);
    ASSERT_NE(more, nullptr);
    EXPECT_TRUE(RemoveMenu(show, 3, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(more));
    // A removed submenu is no longer owned by a parent, so its handle can be appended again. It
    // lands at index 3 once more, where DeleteMenu then destroys it.
    EXPECT_TRUE(AppendMenuW(show, MF_POPUP, sub(more), u"More again"));
    EXPECT_TRUE(DeleteMenu(show, 3, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(more));
    EXPECT_FALSE(DeleteMenu(show, 3, MF_BYPOSITION));

    // A menu may not contain itself.
    EXPECT_FALSE(AppendMenuW(show, MF_POPUP, sub(menu), u"Loop"));
    // The previous line tries a loop through a submenu, this one a direct loop. Both must fail, or
    // walking or destroying the menu would never end.
    EXPECT_FALSE(AppendMenuW(menu, MF_POPUP, sub(menu), u"Loop"));

    // DestroyMenu takes the submenus along.
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_FALSE(IsMenu(show));
    EXPECT_FALSE(DestroyMenu(menu));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    EXPECT_EQ(GetMenuItemCount(menu), -1);
}

TEST_F(Menus, ResponderSeesASnapshotAndTheChosenIdIsPostedToTheOwner) {
    HWND owner = createWindow(WS_POPUP | WS_VISIBLE);
    HMENU menu = displayMenu();
    MenuLog log;
    // Records which step ran first, since the snapshot is of use only if it is taken after the
    // owner's changes.
    std::vector<std::string> order;
    handleWindow(owner, [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_INITMENUPOPUP) {
            order.push_back("init");
            // The owner may still change the menu: the snapshot shows it.
            EXPECT_EQ(wParam, reinterpret_cast<WPARAM>(menu));
            CheckMenuItem(reinterpret_cast<HMENU>(wParam), 33037, MF_CHECKED);
        }
        return std::nullopt;
    });
    std::string snapshot;
    {
        // The inner block limits how long the responder is installed; the log outside it stays
        // readable afterwards.
        ScopedMenuResponder responder([&](const MenuRequest& request) -> MenuChoice {
            order.push_back("responder");
            snapshot = formatMenu(request.items);
            EXPECT_EQ(request.x, 120);
            EXPECT_EQ(request.y, 80);
            EXPECT_EQ(request.flags, TPM_RIGHTBUTTON | TPM_CENTERALIGN);
            EXPECT_EQ(request.owner, owner);
            return chooseByText(u"Show/Outlines")(request);
        });
        EXPECT_TRUE(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_CENTERALIGN, 120, 80, 0, owner, nullptr));
    }
    std::string expected = displayMenuText;
    // The expected text is the plain menu with the check the owner added during WM_INITMENUPOPUP.
    // The 10 replaced characters are two spaces and the eight letters of "Outlines".
    expected.replace(expected.find("  Outlines"), 10, "  [x] Outlines");
    EXPECT_EQ(snapshot, expected);
    EXPECT_EQ(order, (std::vector<std::string>{"init", "responder"}));
    // The command is posted, not sent: it arrives through the queue.
    std::vector<MSG> pending = queueSnapshot();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].hwnd, owner);
    EXPECT_EQ(pending[0].message, WM_COMMAND);
    // The id is in the low word, and a high word of 0 marks the command as coming from a menu.
    EXPECT_EQ(pending[0].wParam, MAKEWPARAM(33037, 0));
    EXPECT_EQ(pending[0].lParam, 0);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].chosen, 33037u);
    EXPECT_FALSE(log.entries()[0].refused);
    DestroyMenu(menu);
}

TEST_F(Menus, ChoicesThatAreNoEnabledCommandAreRefused) {
    HWND owner = createWindow(WS_POPUP);
    HMENU menu = displayMenu();
    // An answer from the responder and whether it counts as refused. An answer of 0 from
    // chooseById means dismissal, which chooses nothing but is not a refusal.
    struct Case {
        const char* what;
        UINT answer;
        bool refused;
    };
    const Case cases[] = {
        {"greyed and disabled", 255, true},
        {"disabled", 257, true},
        {"inside a greyed submenu", 33044, true},
        {"not in the menu", 4242, true},
        {"dismissed", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuLog log;
        ScopedMenuResponder responder(chooseById(c.answer));
        EXPECT_FALSE(TrackPopupMenu(menu, TPM_RIGHTBUTTON, 0, 0, 0, owner, nullptr));
        // The same answer is tried in both modes, since each reports the lack of a choice in its
        // own way: FALSE without TPM_RETURNCMD and id 0 with it. That makes two log entries per
        // case.
        EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
        EXPECT_TRUE(queueSnapshot().empty());
        ASSERT_EQ(log.entries().size(), 2u);
        EXPECT_EQ(log.entries()[0].answer, c.answer);
        EXPECT_EQ(log.entries()[0].chosen, 0u);
        EXPECT_EQ(log.entries()[0].refused, c.refused);
    }
    // Paths that lead nowhere dismiss.
    for (const char16_t* path : {u"Nothing", u"Show", u"Show none/Deeper", u"Show/Missing"}) {
        // The four paths are a missing item, a submenu that is no command itself, a step below a
        // plain item, and a missing item in an existing submenu.
        MenuLog log;
        ScopedMenuResponder responder(chooseByText(path));
        EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, 0, 0, owner, nullptr));
        EXPECT_EQ(log.entries().at(0).answer, 0u);
    }
    // Without a responder every menu is dismissed.
    MenuLog log;
    EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, 0, 0, owner, nullptr));
    EXPECT_EQ(log.entries().size(), 1u);
    // An invalid menu or owner fails at once.
    EXPECT_FALSE(TrackPopupMenu(reinterpret_cast<HMENU>(0x7FFF), 0, 0, 0, 0, owner, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, 0, 0, reinterpret_cast<HWND>(0x7FFF0000), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // The count is still one: calls with an invalid menu or owner end before anything is logged.
    EXPECT_EQ(log.entries().size(), 1u);
    DestroyMenu(menu);
}

TEST_F(Menus, CommandIdZeroIsAChoiceUnlessNoItemOffersIt) {
    HWND owner = createWindow(WS_POPUP);
    // Where the item with id 0 sits, in which state, and whether choosing it must succeed.
    struct Case {
        const char* what;
        UINT zeroFlags;   // the item of id 0; MF_SEPARATOR leaves only the separator
        bool inSubmenu;
        bool taken;
    };
    const Case cases[] = {
        {"enabled", MF_STRING | MF_CHECKED, false, true},
        {"in an enabled submenu", MF_STRING, true, true},
        {"greyed", MF_STRING | MF_GRAYED, false, false},
        {"disabled", MF_STRING | MF_DISABLED, false, false},
        {"only separators and submenus have id 0", MF_SEPARATOR, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HMENU inner = CreatePopupMenu();
        AppendMenuW(inner, MF_STRING, 7, u"Seven");
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 1, u"One");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        // In the separator case this adds a second separator and no item "Zero", so id 0 occurs
        // just on entries that cannot be chosen.
        AppendMenuW(c.inSubmenu ? inner : menu, c.zeroFlags, 0, c.zeroFlags == MF_SEPARATOR ? nullptr : u"Zero");
        AppendMenuW(menu, MF_POPUP, sub(inner), u"Inner");
        {
            MenuLog log;
            // MenuChoice::command(0) is an explicit choice of id 0, unlike the plain answer 0,
            // which means that the menu was dismissed.
            ScopedMenuResponder responder([](const MenuRequest&) { return MenuChoice::command(0); });
            EXPECT_EQ(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_CENTERALIGN, 0, 0, 0, owner, nullptr), c.taken);
            // As the platform has it: the returned command cannot tell id 0 from dismissal.
            EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 0);
            ASSERT_EQ(log.entries().size(), 2u);
            for (const MenuLog::Entry& e : log.entries()) {
                EXPECT_EQ(e.taken, c.taken);
                EXPECT_EQ(e.refused, !c.taken);
                // The chosen id is 0 whether or not the item was accepted, so the taken flag has
                // to make the difference.
                EXPECT_EQ(e.chosen, 0u);
            }
        }
        std::vector<MSG> pending = queueSnapshot();
        // Two menus ran, but the one with TPM_RETURNCMD posts nothing, so an accepted choice
        // leaves exactly one message.
        ASSERT_EQ(pending.size(), c.taken ? 1u : 0u);
        if (c.taken) {
            EXPECT_EQ(pending[0].hwnd, owner);
            EXPECT_EQ(pending[0].message, WM_COMMAND);
            EXPECT_EQ(pending[0].wParam, MAKEWPARAM(0, 0));
            // Empties the queue so that the count after the next menu covers that menu alone.
            pumpUntilIdle();
            // A path to the item chooses it the same way.
            ScopedMenuResponder byText(chooseByText(c.inSubmenu ? u"Inner/Zero" : u"Zero"));
            EXPECT_TRUE(TrackPopupMenu(menu, TPM_RIGHTBUTTON, 0, 0, 0, owner, nullptr));
            EXPECT_EQ(queueSnapshot().size(), 1u);
            pumpUntilIdle();
        }
        DestroyMenu(menu);
    }
}

TEST_F(Menus, ReturnCommandAndNoNotifyPostNothing) {
    HWND owner = createWindow(WS_POPUP);
    HMENU menu = displayMenu();
    ScopedMenuResponder responder(chooseById(256));
    eventLog().clear();
    EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner, nullptr), 256);
    EXPECT_TRUE(queueSnapshot().empty());
    // Returning the command suppresses the posted WM_COMMAND but not the notification before the
    // menu opens. With TPM_NONOTIFY below, the owner hears of neither.
    EXPECT_EQ(uitest::describe(eventLog(), {{owner, "o"}}, {}), (std::vector<std::string>{"o:INITMENUPOPUP"}));
    eventLog().clear();
    EXPECT_TRUE(TrackPopupMenuEx(menu, TPM_NONOTIFY, 0, 0, owner, nullptr));
    EXPECT_TRUE(queueSnapshot().empty());
    EXPECT_TRUE(eventLog().empty());
    DestroyMenu(menu);
}

TEST_F(Menus, TheQueueIsServedWhileTheMenuIsOpen) {
    HWND owner = createWindow(WS_POPUP);
    HWND view = createWindow(WS_POPUP);
    int ticks = 0;
    handleWindow(view, [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_COMMAND && wParam == 0x8011) ++ticks;
        return std::nullopt;
    });
    PostMessageW(view, WM_COMMAND, 0x8011, 0);
    PostMessageW(view, WM_COMMAND, 0x8011, 0);
    HMENU menu = displayMenu();
    // Starts at -1 so that a responder that was not called cannot be mistaken for one that saw no
    // ticks.
    int ticksInside = -1;
    ScopedMenuResponder responder([&](const MenuRequest&) -> UINT {
        // A nested pump serves what was posted before and during the menu;
        // the menu's window may even go away.
        PostMessageW(view, WM_COMMAND, 0x8011, 0);
        // One call serves the whole queue: the two commands posted before the menu and the one
        // posted just above, which makes three ticks.
        plat::win32::runModalLoopOnce();
        ticksInside = ticks;
        DestroyWindow(owner);
        return 256;
    });
    // The owner is gone: nothing is posted, but the choice stands.
    EXPECT_TRUE(TrackPopupMenu(menu, 0, 0, 0, 0, owner, nullptr));
    EXPECT_EQ(ticksInside, 3);
    EXPECT_TRUE(queueSnapshot().empty());
    DestroyMenu(menu);
}

TEST_F(Menus, CursorPositionIsClampedToTheScreen) {
    POINT p;
    EXPECT_TRUE(SetCursorPos(300, 200));
    EXPECT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 200);
    SetCursorPos(-5, 5000);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 0);
    // The position is limited to the last pixel, not to the size: 1079 is the bottom row of a
    // screen 1080 high. The negative x becomes 0 in the same call.
    EXPECT_EQ(p.y, 1079);
    EXPECT_FALSE(GetCursorPos(nullptr));
    // Posted messages carry the cursor position.
    SetCursorPos(12, 34);
    // A thread message has no window, so the position in it comes from the cursor and not from any
    // window's coordinates.
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.pt.x, 12);
    EXPECT_EQ(m.pt.y, 34);
}

}  // namespace
