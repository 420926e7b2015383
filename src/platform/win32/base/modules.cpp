#include "platform/win32/base/modules.h"
#include "platform/win32/base/modules_testing.h"

#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/base/last_error.h"
#include "platform/win32/base/text_conversion.h"

namespace plat::win32 {
namespace {

struct ModuleRecord {
    BuiltinModule module;
    std::u16string folded;
    bool available = true;
    int references = 0;
};

struct ModuleTable {
    std::recursive_mutex mutex;
    std::vector<std::unique_ptr<ModuleRecord>> modules;
};

ModuleTable& table() {
    static ModuleTable t;
    return t;
}

std::u16string fold(std::u16string_view name) {
    std::u16string out(name);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

std::u16string_view lastComponent(std::u16string_view path) {
    const std::size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

// Called with the table's lock held.
ModuleRecord* findByName(std::u16string_view fileName) {
    const std::u16string key = fold(lastComponent(fileName));
    for (const auto& m : table().modules)
        if (m->folded == key) return m.get();
    return nullptr;
}

ModuleRecord* findByHandle(HMODULE module) {
    for (const auto& m : table().modules)
        if (reinterpret_cast<HMODULE>(m.get()) == module) return m.get();
    return nullptr;
}

}  // namespace

void registerBuiltinModule(BuiltinModule module) {
    ModuleTable& t = table();
    std::lock_guard lock(t.mutex);
    if (ModuleRecord* existing = findByName(module.fileName)) {
        existing->module = std::move(module);
        return;
    }
    auto record = std::make_unique<ModuleRecord>();
    record->folded = fold(module.fileName);
    record->module = std::move(module);
    t.modules.push_back(std::move(record));
}

namespace testing {

void setModuleAvailable(std::u16string_view fileName, bool available) {
    ModuleTable& t = table();
    std::lock_guard lock(t.mutex);
    if (ModuleRecord* m = findByName(fileName)) m->available = available;
}

int moduleReferences(std::u16string_view fileName) {
    ModuleTable& t = table();
    std::lock_guard lock(t.mutex);
    const ModuleRecord* m = findByName(fileName);
    return m != nullptr ? m->references : 0;
}

}  // namespace testing
}  // namespace plat::win32

using namespace plat::win32;

HMODULE LoadLibraryW(LPCWSTR path) {
    if (path == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ModuleTable& t = table();
    std::lock_guard lock(t.mutex);
    ModuleRecord* m = findByName(path);
    if (m == nullptr || !m->available) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    if (m->references == 0 && m->module.load && !m->module.load()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++m->references;
    return reinterpret_cast<HMODULE>(m);
}

HMODULE LoadLibraryA(const char* path) {
    if (path == nullptr) return LoadLibraryW(nullptr);
    return LoadLibraryW(plat::utf8ToUtf16(path).c_str());
}

HMODULE LoadLibraryExW(LPCWSTR path, HANDLE, DWORD) { return LoadLibraryW(path); }

FARPROC GetProcAddress(HMODULE module, const char* name) {
    ModuleTable& t = table();
    std::lock_guard lock(t.mutex);
    const ModuleRecord* m = findByHandle(module);
    if (m == nullptr || m->references == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto it = name != nullptr ? m->module.entries.find(name) : m->module.entries.end();
    if (it == m->module.entries.end()) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return it->second;
}

BOOL FreeLibrary(HMODULE module) {
    ModuleTable& t = table();
    std::lock_guard lock(t.mutex);
    ModuleRecord* m = findByHandle(module);
    if (m == nullptr || m->references == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--m->references == 0 && m->module.unload) m->module.unload();
    return TRUE;
}
