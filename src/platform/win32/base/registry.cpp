/*
 * Answers registry opens, queries and closes from an in-memory store that keeps one sorted map of
 * folded key paths per root. The C-style calls first make sure the store is loaded, then turn the
 * HKEY into a root and a path, and only then ask the store. An open handle is a heap object listed
 * in a handle table, and it holds names rather than pointers into the store. Three locks share the
 * work: one for loading, one for the handle table and one inside the store.
 */
#include "platform/win32/base/registry.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <utility>

#include "platform/win32/base/registry_testing.h"

namespace plat::win32 {
namespace {

// Folds ASCII letters only and ignores the locale, so the bytes of a multi-byte UTF-8 character
// pass through unchanged.
char foldChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string foldName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = foldChar(c);
    return folded;
}

// Lower case, components joined by one '\', empty components dropped.
std::string foldKeyPath(std::string_view path) {
    // For example, "\Software\\Foo\" becomes "software\foo". Folding a folded path gives the same
    // path, so callers may pass either form to the store.
    std::string folded;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t end = path.find('\\', i);
        if (end == std::string_view::npos) end = path.size();
        if (end > i) {
            if (!folded.empty()) folded.push_back('\\');
            folded += foldName(path.substr(i, end - i));
        }
        // When no separator was left, end is path.size(), so i lands one past it and the loop
        // ends.
        i = end + 1;
    }
    return folded;
}

// These types are stored without a terminating zero and get one on the way out. Other types,
// REG_MULTI_SZ included, are handed back byte for byte.
bool isTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// An open key: the root and path it names, looked up again on every query,
// so a store changed behind an open handle is never dereferenced stale.
struct OpenKey {
    HKEY root;
    std::string path;  // folded
};

struct RegistryState {
    RegistryStore store;
    // Held while the store is filled from the files; `loaded` is set only
    // once the filling is complete.
    std::mutex loadMutex;
    std::atomic<bool> loaded{false};
    std::mutex mutex;  // guards handles and failInsertions
    std::set<const void*> handles;
    bool failInsertions = false;
};

RegistryState& state() {
    // Built on first use, and the language makes that thread-safe, so a call from another static
    // initialiser also finds it constructed.
    static RegistryState s;
    return s;
}

// The first caller fills the store; callers that come meanwhile wait for it
// instead of reading a store that is still being filled.
void ensureLoaded() {
    RegistryState& s = state();
    // Fast path without the lock. The acquire pairs with the release store below, so a thread that
    // sees true also sees the filled store.
    if (s.loaded.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> guard(s.loadMutex);
    // Another thread may have finished loading while this one waited for the mutex. The mutex
    // already orders the memory here, so relaxed is enough.
    if (s.loaded.load(std::memory_order_relaxed)) return;
    // If this throws, `loaded` stays false and the next caller starts again; reload clears the
    // store first, so a partial fill is not kept.
    s.store.reload();
    s.loaded.store(true, std::memory_order_release);
}

// False when the table could not take the handle.
bool addHandle(const OpenKey* open) {
    // Does not take ownership: on false, or when insert throws, the caller still has to free the
    // object.
    RegistryState& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (s.failInsertions) return false;
    s.handles.insert(open);
    return true;
}

// The C-style calls give their error result instead of letting out what the
// standard library throws (it can only run out of memory here).
template <typename Call>
LONG withoutExceptions(Call call) noexcept {
    try {
        return call();
    } catch (...) {
        return static_cast<LONG>(ERROR_NOT_ENOUGH_MEMORY);
    }
}

bool isPredefined(HKEY key) {
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE;
}

// The root and folded path an HKEY stands for; false for an unknown handle.
bool resolve(HKEY key, HKEY& root, std::string& path) {
    if (isPredefined(key)) {
        root = key;
        path.clear();
        return true;
    }
    // The table is consulted before the pointer is dereferenced, so an unknown or closed handle is
    // only compared, never read. The path is copied under the lock because RegCloseKey deletes the
    // object under the same lock.
    RegistryState& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (key == nullptr || s.handles.count(key) == 0) return false;
    const OpenKey* open = reinterpret_cast<const OpenKey*>(key);
    root = open->root;
    path = open->path;
    return true;
}

// The base must already be folded; only the tail is folded here. "software" and "Foo\Bar" give
// "software\foo\bar", and an empty side adds no separator.
std::string joinPath(const std::string& base, std::string_view sub) {
    std::string tail = foldKeyPath(sub);
    if (base.empty()) return tail;
    if (tail.empty()) return base;
    return base + "\\" + tail;
}

std::string readEnvironment(const char* name) {
    // getenv gives null for an unset variable, which must not reach the std::string constructor.
    // Unset and empty therefore look the same to the callers.
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

RegistryFiles registryFiles() {
    RegistryFiles files;
    files.single = readEnvironment("GUNWALE_REGISTRY");
    // The single file replaces the other two, whose names stay empty.
    if (!files.single.empty()) return files;
    // XDG: a relative XDG_CONFIG_HOME is to be ignored.
    std::string config = readEnvironment("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') {
        std::string home = readEnvironment("HOME");
        // Without HOME there is no per-user file, and currentUser stays empty. With HOME=/home/u
        // the name becomes /home/u/.config/gunwale/registry.reg.
        config = home.empty() ? std::string() : home + "/.config";
    }
    if (!config.empty()) files.currentUser = config + "/gunwale/registry.reg";
    files.localMachine = "/etc/gunwale/registry.reg";
    return files;
}

RegistryStore::KeyMap* RegistryStore::rootKeys(HKEY root) {
    if (root == HKEY_CLASSES_ROOT) return &classesRoot_;
    if (root == HKEY_CURRENT_USER) return &currentUser_;
    if (root == HKEY_LOCAL_MACHINE) return &localMachine_;
    return nullptr;
}

const RegistryStore::KeyMap* RegistryStore::rootKeys(HKEY root) const {
    return const_cast<RegistryStore*>(this)->rootKeys(root);
}

// The caller holds mutex_. The returned pointer stays valid while other keys are inserted, since
// map nodes do not move, but not once the key is erased.
RegistryStore::Key* RegistryStore::ensureKeyLocked(KeyMap& keys, const std::string& folded) {
    if (folded.empty()) return &keys[folded];
    // Creates the parents from the top down: "a\b\c" adds "a", then "a\b", and the return line
    // adds the full path. try_emplace leaves the values of an existing parent alone.
    for (std::size_t at = folded.find('\\'); at != std::string::npos; at = folded.find('\\', at + 1))
        keys.try_emplace(folded.substr(0, at));
    return &keys[folded];
}

void RegistryStore::clear() {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    classesRoot_.clear();
    currentUser_.clear();
    localMachine_.clear();
}

void RegistryStore::reload() {
    // Held over clearing and loading, so other threads see either the old content or the finished
    // one. clear() locks the same mutex again, which is why it is recursive.
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    clear();
    RegistryFiles files = registryFiles();
    if (!files.single.empty()) {
        loadFile(files.single, kAllRootBits);
        return;
    }
    // The two files fill disjoint sets of roots, so neither can override a value from the other.
    if (!files.localMachine.empty()) loadFile(files.localMachine, kLocalMachineBit | kClassesRootBit);
    if (!files.currentUser.empty()) loadFile(files.currentUser, kCurrentUserBit);
}

void RegistryStore::createKey(HKEY root, std::string_view path) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // An unknown root is ignored without any report.
    if (KeyMap* keys = rootKeys(root)) ensureKeyLocked(*keys, foldKeyPath(path));
}

bool RegistryStore::removeKey(HKEY root, std::string_view path) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    KeyMap* keys = rootKeys(root);
    if (keys == nullptr) return false;
    std::string folded = foldKeyPath(path);
    // An empty path means the root itself: its whole map is emptied, and the result tells whether
    // it held anything.
    if (folded.empty()) {
        bool any = !keys->empty();
        keys->clear();
        return any;
    }
    auto it = keys->find(folded);
    if (it == keys->end()) return false;
    it = keys->erase(it);
    std::string prefix = folded + "\\";
    while (it != keys->end() && it->first.compare(0, prefix.size(), prefix) == 0) it = keys->erase(it);
    return true;
}

void RegistryStore::setValue(HKEY root, std::string_view path, std::string_view name, DWORD type,
                             std::string_view data) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    KeyMap* keys = rootKeys(root);
    if (keys == nullptr) return;
    Key* key = ensureKeyLocked(*keys, foldKeyPath(path));
    // Replaces both type and data of a value whose name differs only in ASCII case.
    key->values[foldName(name)] = RegistryValue{type, std::string(data)};
}

void RegistryStore::setString(HKEY root, std::string_view path, std::string_view name, std::string_view text) {
    setValue(root, path, name, REG_SZ, text);
}

void RegistryStore::setExpandString(HKEY root, std::string_view path, std::string_view name,
                                    std::string_view text) {
    setValue(root, path, name, REG_EXPAND_SZ, text);
}

void RegistryStore::setDword(HKEY root, std::string_view path, std::string_view name, DWORD value) {
    // Shifts fix the byte order whatever the host uses: 0x12345678 is stored as 78 56 34 12.
    char bytes[4] = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                     static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
    setValue(root, path, name, REG_DWORD, std::string_view(bytes, 4));
}

void RegistryStore::setBinary(HKEY root, std::string_view path, std::string_view name, std::string_view bytes) {
    setValue(root, path, name, REG_BINARY, bytes);
}

bool RegistryStore::remove(HKEY root, std::string_view path, std::string_view name) {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    KeyMap* keys = rootKeys(root);
    if (keys == nullptr) return false;
    auto it = keys->find(foldKeyPath(path));
    // True only if the value existed. The key stays even when its last value is gone.
    return it != keys->end() && it->second.values.erase(foldName(name)) > 0;
}

bool RegistryStore::hasKey(HKEY root, std::string_view path) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const KeyMap* keys = rootKeys(root);
    if (keys == nullptr) return false;
    std::string folded = foldKeyPath(path);
    // A root exists even when its map is empty, so opening a predefined root with no subkey
    // succeeds.
    return folded.empty() || keys->count(folded) > 0;
}

std::optional<RegistryValue> RegistryStore::value(HKEY root, std::string_view path, std::string_view name) const {
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    const KeyMap* keys = rootKeys(root);
    if (keys == nullptr) return std::nullopt;
    auto key = keys->find(foldKeyPath(path));
    if (key == keys->end()) return std::nullopt;
    auto it = key->second.values.find(foldName(name));
    if (it == key->second.values.end()) return std::nullopt;
    // Returns a copy, so the caller can use it after the lock is released while other threads
    // change the store.
    return it->second;
}

namespace testing {
RegistryStore& registry() {
    RegistryState& s = state();
    // Waits out a load already under way, so the flag is not set in the middle of a fill.
    std::lock_guard<std::mutex> guard(s.loadMutex);
    s.loaded.store(true, std::memory_order_release);  // from now on the store holds only what the test puts in
    return s.store;
}

void resetRegistry() {
    RegistryState& s = state();
    {
        // Clearing and resetting the flag under loadMutex keeps a concurrent first load from
        // slipping in between. Open handles stay in the table and look up their path again at the
        // next query.
        std::lock_guard<std::mutex> guard(s.loadMutex);
        s.store.clear();
        s.loaded.store(false, std::memory_order_release);
    }
    failHandleInsertions(false);
}

void failHandleInsertions(bool fail) {
    RegistryState& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.failInsertions = fail;
}
}  // namespace testing

}  // namespace plat::win32

using plat::win32::OpenKey;
using plat::win32::state;

namespace {

// Expects arguments already checked by RegQueryValueExA: size is not null when data is given. May
// throw when memory runs out, so it runs inside withoutExceptions.
LONG queryValue(HKEY key, LPCSTR name, LPDWORD type, LPBYTE data, LPDWORD size) {
    plat::win32::ensureLoaded();
    HKEY root = nullptr;
    std::string path;
    if (!plat::win32::resolve(key, root, path)) return ERROR_INVALID_HANDLE;
    // A null name is swapped for a literal first, because a string_view must not be built from
    // null. A handle whose key has since been removed ends in ERROR_FILE_NOT_FOUND.
    std::optional<plat::win32::RegistryValue> found = state().store.value(root, path, name != nullptr ? name : "");
    if (!found) return ERROR_FILE_NOT_FOUND;

    bool text = plat::win32::isTextType(found->type);
    // The text "abc" needs 4 bytes with its zero; a REG_DWORD needs exactly its 4.
    std::size_t needed = found->data.size() + (text ? 1 : 0);
    if (needed > 0xFFFFFFFFu) return ERROR_MORE_DATA;
    // Set before the size check, so the caller learns the type even with ERROR_MORE_DATA.
    if (type != nullptr) *type = found->type;
    if (data == nullptr) {
        if (size != nullptr) *size = static_cast<DWORD>(needed);
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        // With *size at 0 there is no room even for the zero, so data is left untouched.
        if (text && *size > 0) data[0] = 0;
        *size = static_cast<DWORD>(needed);
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, found->data.data(), found->data.size());
    if (text) data[found->data.size()] = 0;
    *size = static_cast<DWORD>(needed);
    return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD, REGSAM, HKEY* result) noexcept {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    // *result is already null here, so every failing path, an exception included, leaves no handle
    // behind.
    return plat::win32::withoutExceptions([&]() -> LONG {
        plat::win32::ensureLoaded();
        HKEY base = nullptr;
        std::string basePath;
        if (!plat::win32::resolve(root, base, basePath)) return ERROR_INVALID_HANDLE;
        std::string path = plat::win32::joinPath(basePath, subKey != nullptr ? subKey : "");
        if (!state().store.hasKey(base, path)) return ERROR_FILE_NOT_FOUND;
        // Owned here until the handle table has it.
        std::unique_ptr<OpenKey> open(new (std::nothrow) OpenKey{base, std::move(path)});
        // When addHandle returns false or throws, the unique_ptr frees the object; release() comes
        // only after the table has the handle.
        if (open == nullptr || !plat::win32::addHandle(open.get())) return ERROR_NOT_ENOUGH_MEMORY;
        *result = reinterpret_cast<HKEY>(open.release());
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size) noexcept {
    if (reserved != nullptr || (data != nullptr && size == nullptr)) return ERROR_INVALID_PARAMETER;
    return plat::win32::withoutExceptions([&] { return queryValue(key, name, type, data, size); });
}

LONG RegCloseKey(HKEY key) noexcept {
    // Predefined roots are constants that are not in the table, so closing one does nothing and it
    // remains usable.
    if (plat::win32::isPredefined(key)) return ERROR_SUCCESS;
    plat::win32::RegistryState& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    // Erasing is both the check and the claim: of two threads closing the same handle, only one
    // gets past this line to the delete.
    if (key == nullptr || s.handles.erase(key) == 0) return ERROR_INVALID_HANDLE;
    delete reinterpret_cast<OpenKey*>(key);
    return ERROR_SUCCESS;
}
