/*
 * Checks the table of built-in modules that answers LoadLibrary, GetProcAddress and FreeLibrary. A
 * module is registered with a load step, an unload step and its named functions; it is then found
 * by file name and counted by references. The test is one sequence, so each part depends on the
 * reference count and the step log left by the part before.
 */
#include "platform/win32/base/modules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/base/last_error.h"
#include "platform/win32/base/modules_testing.h"

namespace {

// A static log lets the unload step reach it without capturing anything.
std::vector<std::string>& steps() {
    static std::vector<std::string> log;
    return log;
}

void entry() {}

TEST(Modules, TheTableStandsInForTheLoader) {
    // Captured by reference, so the load step can be made to refuse later in the test.
    bool loadSucceeds = true;
    plat::win32::registerBuiltinModule({u"Sample.DLL",
                                        [&] {
                                            steps().push_back("load");
                                            return loadSucceeds;
                                        },
                                        [] { steps().push_back("unload"); },
                                        {{"Entry", &entry}}});
    struct Case {
        const char16_t* path;
        bool found;
    };
    const Case cases[] = {
        {u"C:\\Program Files\\x\\sample.dll", true},  // folder ignored, case folded
        {u"/opt/x/SAMPLE.dll", true},
        {u"sample.dll.bak", false},
        {u"other.dll", false},
    };
    std::vector<HMODULE> loaded;
    for (const Case& c : cases) {
        SetLastError(0);
        HMODULE m = LoadLibraryW(c.path);
        EXPECT_EQ(m != nullptr, c.found);
        if (m != nullptr) loaded.push_back(m);
        else EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    }
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], loaded[1]);
    EXPECT_EQ(steps(), (std::vector<std::string>{"load"}));  // once, at the first reference
    EXPECT_EQ(plat::win32::testing::moduleReferences(u"sample.dll"), 2);
    EXPECT_EQ(GetProcAddress(loaded[0], "Entry"), &entry);
    // Function names are case-sensitive, unlike module names.
    EXPECT_EQ(GetProcAddress(loaded[0], "entry"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // This is the third reference, so three calls of FreeLibrary follow and the last one runs the
    // unload step.
    EXPECT_EQ(LoadLibraryA("sample.dll"), loaded[0]);
    EXPECT_TRUE(FreeLibrary(loaded[0]));
    EXPECT_TRUE(FreeLibrary(loaded[0]));
    EXPECT_TRUE(FreeLibrary(loaded[0]));
    EXPECT_EQ(steps(), (std::vector<std::string>{"load", "unload"}));
    EXPECT_FALSE(FreeLibrary(loaded[0]));  // no reference left
    EXPECT_EQ(GetProcAddress(loaded[0], "Entry"), nullptr);

    // Switched off by the seam, or refused by its load step, it is missing.
    plat::win32::testing::setModuleAvailable(u"SAMPLE.dll", false);
    EXPECT_EQ(LoadLibraryExW(u"sample.dll", nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    plat::win32::testing::setModuleAvailable(u"SAMPLE.dll", true);
    loadSucceeds = false;
    EXPECT_EQ(LoadLibraryW(u"sample.dll"), nullptr);
    // A refused load leaves no reference, so no FreeLibrary is owed for it.
    EXPECT_EQ(plat::win32::testing::moduleReferences(u"sample.dll"), 0);
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
}

}  // namespace
