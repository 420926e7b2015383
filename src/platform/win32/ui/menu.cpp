/*
 * Keeps a process-wide table of popup menus behind Win32 menu handles, and shows a menu by asking
 * a callback for the answer instead of drawing anything. The Win32 functions at the end take the
 * one mutex, resolve the handle and work on the stored items through the helpers whose names end
 * in Locked. Tracking a menu copies its items into a snapshot, hands that to the installed
 * responder, checks the answer against the snapshot, and then returns the command or posts it to
 * the owner. The testing part installs responders, logs each tracked menu and prints snapshots as
 * text.
 */
#include "platform/win32/ui/menu.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/win32/base/last_error.h"
#include "platform/win32/base/text_conversion.h"
#include "platform/win32/ui/menu_testing.h"
#include "platform/win32/ui/message_queue.h"
#include "platform/win32/ui/messages.h"
#include "platform/win32/ui/window.h"

namespace plat::win32 {
namespace {

// The flags an item stores. Call-only bits such as MF_BYPOSITION are masked off, so they never
// show up in GetMenuState or in a snapshot.
constexpr UINT stateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR;

// One entry of a menu. The id stays 0 for separators and popups, and submenu is set only with
// MF_POPUP. That handle is looked up again at each use, since the submenu can be destroyed on its
// own.
struct Item {
    UINT flags;
    UINT id;
    HMENU submenu;
    std::u16string text;
};

struct Menu {
    std::vector<Item> items;
};

// The shared state, all of it guarded by mutex. The mutex is not recursive: code holding it must
// not call the public menu functions, send a message or run a responder.
struct Menus {
    std::mutex mutex;
    std::map<std::uintptr_t, std::unique_ptr<Menu>> byHandle;
    // Handles count up and are not handed out again, so the handle of a destroyed menu stays
    // unknown instead of naming a newer menu.
    std::uintptr_t next = 0x00020001;
    MenuResponder responder;
    // The innermost live log, not owned; null while nothing records.
    testing::MenuLog* log = nullptr;
};

Menus& menus() {
    static Menus m;
    return m;
}

std::uintptr_t key(HMENU menu) { return reinterpret_cast<std::uintptr_t>(menu); }

// The caller holds the mutex, and the pointer is good only while it does: another thread could
// destroy the menu after that. Null for an unknown or destroyed handle.
Menu* findLocked(Menus& m, HMENU menu) {
    auto it = m.byHandle.find(key(menu));
    return it != m.byHandle.end() ? it->second.get() : nullptr;
}

struct Found {
    Menu* menu = nullptr;
    std::size_t index = 0;
};

// By position, only the given menu is looked at. By command, the whole tree below it is searched,
// so the returned menu may be a submenu of the one passed in. Indexes are valid until the next
// insert or erase. An empty result means no such item, an unknown menu, or nesting past level 64.
Found findItemLocked(Menus& m, HMENU menu, UINT item, UINT flags, int depth = 0) {
    Menu* owner = findLocked(m, menu);
    if (owner == nullptr || depth > 64) return {};
    if (flags & MF_BYPOSITION) {
        if (item < owner->items.size()) return {owner, item};
        return {};
    }
    // Commands of this level win over equal ids in submenus. Popups and separators never match by
    // id, so they can be reached only with MF_BYPOSITION.
    for (std::size_t i = 0; i < owner->items.size(); ++i) {
        const Item& it = owner->items[i];
        if (!(it.flags & (MF_POPUP | MF_SEPARATOR)) && it.id == item) return {owner, i};
    }
    for (const Item& it : owner->items) {
        if (it.flags & MF_POPUP) {
            Found inner = findItemLocked(m, it.submenu, item, flags, depth + 1);
            if (inner.menu != nullptr) return inner;
        }
    }
    return {};
}

// True when inner is outer itself or sits anywhere below it; makeItem uses this to refuse a
// submenu that would end up inside itself.
bool containsLocked(Menus& m, HMENU outer, HMENU inner, int depth = 0) {
    if (outer == inner) return true;
    Menu* owner = findLocked(m, outer);
    if (owner == nullptr || depth > 64) return false;
    for (const Item& it : owner->items)
        if ((it.flags & MF_POPUP) && containsLocked(m, it.submenu, inner, depth + 1)) return true;
    return false;
}

// Destroys the menu and every submenu its items name. The entry leaves the table before the
// recursion, so a handle met a second time is simply not found; owned keeps the items alive for
// the loop.
void destroyLocked(Menus& m, HMENU menu) {
    auto it = m.byHandle.find(key(menu));
    if (it == m.byHandle.end()) return;
    std::unique_ptr<Menu> owned = std::move(it->second);
    m.byHandle.erase(it);
    for (const Item& item : owned->items)
        if (item.flags & MF_POPUP) destroyLocked(m, item.submenu);
}

// The item to add, or nothing when the arguments do not make one.
bool makeItem(Menus& m, HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text, Item* out) {
    out->flags = flags & stateBits;
    out->id = 0;
    out->submenu = nullptr;
    // A separator drops all other flags, the id and the text, and so cannot fail.
    if (flags & MF_SEPARATOR) {
        out->flags = MF_SEPARATOR;
        return true;
    }
    if (flags & MF_POPUP) {
        auto submenu = reinterpret_cast<HMENU>(idOrSubmenu);
        // With menu A holding B, adding A to B is refused because A contains B; adding A to A is
        // refused as well.
        if (findLocked(m, submenu) == nullptr || containsLocked(m, submenu, menu)) return false;
        out->submenu = submenu;
    } else {
        out->id = static_cast<UINT>(idOrSubmenu);
    }
    out->text = text != nullptr ? std::u16string(text) : std::u16string();
    return true;
}

// A deep copy, so a responder can read the items with no lock held. A popup whose submenu has been
// destroyed appears with an empty list.
std::vector<MenuItemSnapshot> snapshotLocked(Menus& m, HMENU menu, int depth = 0) {
    std::vector<MenuItemSnapshot> out;
    Menu* owner = findLocked(m, menu);
    if (owner == nullptr || depth > 64) return out;
    for (const Item& it : owner->items) {
        MenuItemSnapshot s{it.text, it.id, it.flags, {}};
        if (it.flags & MF_POPUP) s.submenu = snapshotLocked(m, it.submenu, depth + 1);
        out.push_back(std::move(s));
    }
    return out;
}

bool isEnabled(UINT flags) { return !(flags & (MF_GRAYED | MF_DISABLED)); }

// An enabled command reachable through enabled submenus.
bool offersCommand(const std::vector<MenuItemSnapshot>& items, UINT id) {
    for (const MenuItemSnapshot& it : items) {
        // A grayed or disabled popup hides all commands below it. The search goes on, so an
        // enabled item with the same id elsewhere still counts.
        if (!isEnabled(it.flags) || (it.flags & MF_SEPARATOR)) continue;
        if (it.flags & MF_POPUP) {
            if (offersCommand(it.submenu, id)) return true;
        } else if (it.id == id) {
            return true;
        }
    }
    return false;
}

BOOL failMenu() {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
}

// Shared by DeleteMenu and RemoveMenu, which differ only in the fate of a submenu: Delete destroys
// it with everything below, Remove leaves its handle usable for the caller to attach again or
// destroy.
BOOL removeItem(HMENU menu, UINT position, UINT flags, bool destroySubmenu) {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    if (findLocked(m, menu) == nullptr) return failMenu();
    Found f = findItemLocked(m, menu, position, flags);
    if (f.menu == nullptr) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    // Copied before the erase, because the submenu handle is still needed afterwards.
    Item item = f.menu->items[f.index];
    f.menu->items.erase(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index));
    if (destroySubmenu && (item.flags & MF_POPUP)) destroyLocked(m, item.submenu);
    return TRUE;
}

}  // namespace

// Replaces the responder for all threads. An empty one makes every tracked menu count as
// dismissed.
void setMenuResponder(MenuResponder responder) {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    m.responder = std::move(responder);
}

namespace testing {

// Puts a responder in place for the lifetime of the object and keeps the earlier one for the
// destructor. Nested objects must end in reverse order, or an outdated responder is put back.
ScopedMenuResponder::ScopedMenuResponder(MenuResponder responder) {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    previous_ = std::move(m.responder);
    m.responder = std::move(responder);
}

ScopedMenuResponder::~ScopedMenuResponder() {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    m.responder = std::move(previous_);
}

// Logs nest: the newest receives the records and the outer one gets none until it ends. The table
// holds a bare pointer to this object, so logs must be destroyed in reverse order of creation.
MenuLog::MenuLog() {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    outer_ = m.log;
    m.log = this;
}

MenuLog::~MenuLog() {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    m.log = outer_;
}

namespace {

// Drops single ampersands and turns a double one into one: "Cut && &Paste" becomes "Cut & Paste".
std::u16string withoutMnemonics(const std::u16string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

bool sameText(const std::u16string& itemText, std::u16string_view wanted) {
    return itemText == wanted || withoutMnemonics(itemText) == wanted;
}

}  // namespace

// Walks the snapshot one path part at a time. For "File/Open" it finds the popup "File", then the
// command "Open" inside it. The first item with matching text decides; a missing part, a command
// in the middle or a popup at the end dismisses the menu. Grayed items are still answered, and
// TrackPopupMenuEx then turns them down.
MenuResponder chooseByText(std::u16string path) {
    return [path = std::move(path)](const MenuRequest& request) -> MenuChoice {
        const std::vector<MenuItemSnapshot>* items = &request.items;
        std::u16string_view rest = path;
        for (;;) {
            std::size_t slash = rest.find(u'/');
            std::u16string_view part = rest.substr(0, slash);
            const MenuItemSnapshot* hit = nullptr;
            for (const MenuItemSnapshot& it : *items) {
                if (!(it.flags & MF_SEPARATOR) && sameText(it.text, part)) {
                    hit = &it;
                    break;
                }
            }
            if (hit == nullptr) return MenuChoice::dismiss();
            if (slash == std::u16string_view::npos)
                return (hit->flags & MF_POPUP) ? MenuChoice::dismiss() : MenuChoice::command(hit->id);
            if (!(hit->flags & MF_POPUP)) return MenuChoice::dismiss();
            items = &hit->submenu;
            rest = rest.substr(slash + 1);
        }
    };
}

// Gives the same id whatever the menu holds; TrackPopupMenuEx checks whether it is on offer.
MenuResponder chooseById(UINT id) {
    return [id](const MenuRequest&) { return MenuChoice(id); };
}

namespace {

// One line per item, two spaces per level. A checked, grayed command "Wrap" with id 7 at depth 1
// prints as "  [x] Wrap #7 grayed"; a popup ends its text with " >" and its items follow.
// Ampersands in the text are kept.
void formatInto(std::string& out, const std::vector<MenuItemSnapshot>& items, int depth) {
    for (const MenuItemSnapshot& it : items) {
        out.append(static_cast<std::size_t>(2 * depth), ' ');
        if (it.flags & MF_SEPARATOR) {
            out += "-\n";
            continue;
        }
        if (it.flags & MF_CHECKED) out += "[x] ";
        out += plat::utf16ToUtf8(it.text);
        out += (it.flags & MF_POPUP) ? " >" : " #" + std::to_string(it.id);
        if (it.flags & MF_GRAYED) out += " grayed";
        if (it.flags & MF_DISABLED) out += " disabled";
        out += '\n';
        if (it.flags & MF_POPUP) formatInto(out, it.submenu, depth + 1);
    }
}

}  // namespace

std::string formatMenu(const std::vector<MenuItemSnapshot>& items) {
    std::string out;
    formatInto(out, items, 0);
    return out;
}

}  // namespace testing
}  // namespace plat::win32

using namespace plat::win32;

HMENU CreatePopupMenu() {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    auto handle = reinterpret_cast<HMENU>(m.next++);
    m.byHandle.emplace(key(handle), std::make_unique<Menu>());
    return handle;
}

BOOL DestroyMenu(HMENU menu) {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    if (findLocked(m, menu) == nullptr) return failMenu();
    destroyLocked(m, menu);
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    return findLocked(m, menu) != nullptr ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text) {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    Menu* owner = findLocked(m, menu);
    Item item;
    if (owner == nullptr || !makeItem(m, menu, flags, idOrSubmenu, text, &item)) return failMenu();
    owner->items.push_back(std::move(item));
    return TRUE;
}

// By position, the item goes before that index, and a position past the end appends. By command,
// it goes before the found command, in whichever submenu holds that command.
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrSubmenu, LPCWSTR text) {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    Menu* owner = findLocked(m, menu);
    Item item;
    if (owner == nullptr || !makeItem(m, menu, flags, idOrSubmenu, text, &item)) return failMenu();
    if (flags & MF_BYPOSITION) {
        std::size_t at = std::min<std::size_t>(position, owner->items.size());
        owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
        return TRUE;
    }
    Found f = findItemLocked(m, menu, position, MF_BYCOMMAND);
    if (f.menu == nullptr) {
        SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
        return FALSE;
    }
    f.menu->items.insert(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index), std::move(item));
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, true); }

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return removeItem(menu, position, flags, false); }

// Returns the earlier MF_CHECKED bit, or -1 when the item is not found, so 0 means it was
// unchecked. Other flags stay as they are.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    Found f = findItemLocked(m, menu, item, flags);
    if (f.menu == nullptr) return static_cast<DWORD>(-1);
    UINT& itemFlags = f.menu->items[f.index].flags;
    DWORD previous = itemFlags & MF_CHECKED;
    itemFlags = (itemFlags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    Found f = findItemLocked(m, menu, item, flags);
    if (f.menu == nullptr) return -1;
    UINT& itemFlags = f.menu->items[f.index].flags;
    auto previous = static_cast<BOOL>(itemFlags & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced together, so passing neither enables the item.
    itemFlags = (itemFlags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    Found f = findItemLocked(m, menu, item, flags);
    if (f.menu == nullptr) return static_cast<UINT>(-1);
    const Item& it = f.menu->items[f.index];
    if (it.flags & MF_POPUP) {
        Menu* submenu = findLocked(m, it.submenu);
        UINT count = submenu != nullptr ? static_cast<UINT>(submenu->items.size()) : 0;
        // A popup packs its item count above the low byte: three items and only MF_POPUP (0x10)
        // set give 0x310. A destroyed submenu counts as 0 items.
        return (count << 8) | (it.flags & 0xFF);
    }
    return it.flags;
}

int GetMenuItemCount(HMENU menu) {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    Menu* owner = findLocked(m, menu);
    if (owner == nullptr) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    return static_cast<int>(owner->items.size());
}

// -1 for a bad menu, a bad position or a popup; a separator gives 0.
UINT GetMenuItemID(HMENU menu, int position) {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    Menu* owner = findLocked(m, menu);
    if (owner == nullptr || position < 0 || static_cast<std::size_t>(position) >= owner->items.size())
        return static_cast<UINT>(-1);
    const Item& it = owner->items[static_cast<std::size_t>(position)];
    return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : it.id;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    Menu* owner = findLocked(m, menu);
    if (owner == nullptr || position < 0 || static_cast<std::size_t>(position) >= owner->items.size())
        return nullptr;
    const Item& it = owner->items[static_cast<std::size_t>(position)];
    // A submenu destroyed on its own is reported as null instead of a stale handle.
    return (it.flags & MF_POPUP) && findLocked(m, it.submenu) != nullptr ? it.submenu : nullptr;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int maxCount, UINT flags) {
    Menus& m = menus();
    std::lock_guard lock(m.mutex);
    Found f = findItemLocked(m, menu, item, flags);
    if (f.menu == nullptr) return 0;
    const std::u16string& text = f.menu->items[f.index].text;
    // Without a buffer, the result is the full length, not counting the terminator.
    if (buffer == nullptr || maxCount <= 0) return static_cast<int>(text.size());
    // One place is kept for the terminator: "Paste" with maxCount 4 copies "Pas" and returns 3.
    int n = std::min<int>(static_cast<int>(text.size()), maxCount - 1);
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = 0;
    return n;
}

// The responder answers in place of a user, so the call returns as soon as it has. The lock is
// taken in two short stretches, leaving the owner's handler and the responder free to call menu
// functions without deadlock.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS*) {
    if (!IsMenu(menu)) return failMenu();
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Sent before the snapshot, so items the owner adds, checks or grays in its handler are what
    // the responder sees. It goes out for this menu only, not for its submenus.
    if (!(flags & TPM_NONOTIFY)) SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
    MenuRequest request{menu, {}, x, y, flags, owner};
    MenuResponder responder;
    {
        Menus& m = menus();
        std::lock_guard lock(m.mutex);
        // Looked up again, because the handler may have destroyed the menu.
        if (findLocked(m, menu) == nullptr) return failMenu();
        request.items = snapshotLocked(m, menu);
        responder = m.responder;
    }
    const MenuChoice answer = responder ? responder(request) : MenuChoice::dismiss();
    // Judged against the snapshot the responder was given, so later changes to the menu do not
    // matter. An id that is absent, disabled or under a disabled popup counts as not taken.
    const bool taken = answer.chosen && offersCommand(request.items, answer.id);
    const UINT chosen = taken ? answer.id : 0;
    {
        Menus& m = menus();
        std::lock_guard lock(m.mutex);
        // Recorded under the lock, so a MenuLog ending on another thread cannot vanish in the
        // middle. The record keeps both the answered id and the accepted one, which is 0 after a
        // refusal.
        if (m.log != nullptr) m.log->record({request, answer.id, chosen, answer.chosen && !taken, taken});
    }
    // With TPM_RETURNCMD the id itself is the result, 0 when nothing was taken, and no WM_COMMAND
    // is posted.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (!taken) return FALSE;
    // Posted, not sent, so the owner handles the command after this call has returned.
    if (!(flags & TPM_NONOTIFY)) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}
