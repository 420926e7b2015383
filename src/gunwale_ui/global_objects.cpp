#include "gunwale_ui/global_objects.h"

#include "common/SceneDescription/base/qx_memory_allocator.h"
#include "common/foundation/install_folder.h"
#include "common/foundation/registry_settings.h"
#include "common/foundation/trace_log.h"
#include "common/share/rule_engine/rules/rule_engine_lock.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "common/share/vcd/metadata/huffman/huffman_code.h"
#include "common/share/vcd/metadata/dump/stream_dump_names.h"
#include "common/ui/style/style_lock.h"
#include "common/ui/text_fit/text_fit.h"

#include <iterator>
#include <utility>

namespace {

struct Entry {
    const char* name;
    bool (*build)();    // true when the object was constructed now
    bool (*destroy)();  // true when it was destroyed now; null: lives until the process ends
};

[[nodiscard]] bool buildAllocatorLock() {
    // A lock whose semaphores could not be made is dropped, so a later call
    // tries again.
    auto& object = QXBA::qxAllocatorLockObject();
    if (object.built() && !object.get().isValid()) object.destroy();
    return object.build();
}

// The Huffman codes are constant tables in storage of their own; building
// them here only fixes when.
[[nodiscard]] bool buildHuffmanCodes() {
    static bool built = false;
    (void)vcdHuffmanCodes();
    return !std::exchange(built, true);
}

// The registry roots are a constant table; building it here only fixes when.
[[nodiscard]] bool buildRegistryRoots() {
    static bool built = false;
    (void)registryRoots();
    return !std::exchange(built, true);
}

// Construction order at load; unload goes backwards.
constexpr Entry entries[] = {
    {"stream dump tables", [] { return streamDumpNamesObject().build(); },
     [] { return streamDumpNamesObject().destroy(); }},
    {"install folder", [] { return installFolderObject().build(); }, [] { return installFolderObject().destroy(); }},
    {"text-fit checker", [] { return textFitCheckerObject().build(); },
     [] { return textFitCheckerObject().destroy(); }},
    {"registry roots", buildRegistryRoots, nullptr},
    {"style lock", [] { return styleLockObject().build(); }, [] { return styleLockObject().destroy(); }},
    {"QX base lock", buildAllocatorLock, [] { return QXBA::qxAllocatorLockObject().destroy(); }},
    {"QX base allocator", [] { return QXBA::qxDefaultAllocatorObject().build(); },
     [] { return QXBA::qxDefaultAllocatorObject().destroy(); }},
    {"Huffman codes", buildHuffmanCodes, nullptr},
    {"rule engine lock", [] { return ruleEngineLockObject().build(); },
     [] { return ruleEngineLockObject().destroy(); }},
    {"script checker", installSyntaxChecker, uninstallSyntaxChecker},
};

globalObjectsTest::Recorder& recorder() {
    static globalObjectsTest::Recorder r;
    return r;
}

void record(const char* name, bool built) {
    if (recorder()) recorder()(name, built);
}

}  // namespace

bool buildGlobalObjects() {
    for (const Entry& entry : entries) {
        if (entry.build()) record(entry.name, true);
    }
    if (!QXBA::qxAllocatorLock().isValid()) {
        if (traceLogEnabled()) traceLogPuts("ERROR: the QX allocator lock could not be created\n");
        return false;
    }
    return true;
}

void destroyGlobalObjects() {
    for (std::size_t i = std::size(entries); i-- > 0;) {
        if (entries[i].destroy != nullptr && entries[i].destroy()) record(entries[i].name, false);
    }
}

namespace globalObjectsTest {
void setRecorder(Recorder r) { recorder() = std::move(r); }
}  // namespace globalObjectsTest
