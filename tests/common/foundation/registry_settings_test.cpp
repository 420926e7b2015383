/*
 * Fills a test registry and reads the log level, log path and plugin path override back through
 * the settings functions. The lookup tries three root keys in a fixed order and passes over a
 * value of the wrong type or size in favour of the next root. When no root has a usable value, the
 * level is 0 and the paths are empty text. The fixture empties the store before a test and resets
 * it afterwards, and the table-driven tests clear it again between cases.
 */
#include "common/foundation/registry_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/win32/base/registry_testing.h"

namespace {

constexpr const char* kRoot1 = "Software\\Ostrel\\KIV";
constexpr const char* kRoot2 = "Software\\Ostrel\\Lumora";
constexpr const char* kRoot3 = "Software\\Ostrel\\Lumora5";

plat::win32::RegistryStore& store() { return plat::win32::testing::registry(); }

class RegistrySettingsTest : public testing::Test {
protected:
    void SetUp() override { store().clear(); }
    void TearDown() override { plat::win32::testing::resetRegistry(); }
};

std::string logPath(std::size_t size = 1024) {
    // Filled with x, so a missing closing zero would show in the result; c_str() then cuts the
    // returned copy at that zero.
    std::string buffer(size, 'x');
    readRegistryLogPath(buffer.data(), buffer.size());
    return buffer.c_str();
}

}  // namespace

TEST(RegistryRoots, TableInLookupOrder) {
    const RegistryRootTable& roots = registryRoots();
    EXPECT_EQ(roots[0].root, HKEY_CURRENT_USER);
    EXPECT_STREQ(roots[0].path, "Software\\Ostrel\\KIV");
    EXPECT_EQ(roots[1].root, HKEY_LOCAL_MACHINE);
    EXPECT_STREQ(roots[1].path, "Software\\Ostrel\\Lumora");
    EXPECT_EQ(roots[2].root, HKEY_LOCAL_MACHINE);
    EXPECT_STREQ(roots[2].path, "Software\\Ostrel\\Lumora5");
    // The same address on a second call: the table is one object, not a fresh copy.
    EXPECT_EQ(&registryRoots(), &roots);
}

TEST_F(RegistrySettingsTest, LevelFromTheFirstRootWithAFourByteDword) {
    struct Case {
        const char* label;
        // A function rather than plain data, because the values must be written after the store is
        // cleared for the case.
        std::function<void()> fill;
        std::uint32_t level;
    };
    auto dword = [](HKEY root, const char* path, DWORD v) { store().setDword(root, path, "KivLogLevel", v); };
    // A value that cannot be used does not end the search: the text under the first root is passed
    // over and the dword under the third gives 0x40000. Four raw bytes stored as binary are not
    // taken as a number, so with nothing else present the result is 0.
    const Case cases[] = {
        {"absent everywhere", [] {}, 0},
        {"second root", [&] { dword(HKEY_LOCAL_MACHINE, kRoot2, 0x40000); }, 0x40000},
        {"first root wins",
         [&] {
             dword(HKEY_CURRENT_USER, kRoot1, 1);
             dword(HKEY_LOCAL_MACHINE, kRoot2, 2);
             dword(HKEY_LOCAL_MACHINE, kRoot3, 3);
         },
         1},
        {"unversioned machine key before version 5",
         [&] {
             // The third root is written before the second, so the expected 2 cannot come from the
             // order of writing.
             dword(HKEY_LOCAL_MACHINE, kRoot3, 3);
             dword(HKEY_LOCAL_MACHINE, kRoot2, 2);
         },
         2},
        {"text under the first root, dword under the third",
         [&] {
             store().setString(HKEY_CURRENT_USER, kRoot1, "KivLogLevel", "262144");
             dword(HKEY_LOCAL_MACHINE, kRoot3, 0x40000);
         },
         0x40000},
        {"binary of four bytes is not a dword",
         [&] { store().setBinary(HKEY_CURRENT_USER, kRoot1, "KivLogLevel", std::string("\0\0\4\0", 4)); }, 0},
        {"a dword of eight bytes is refused",
         [&] {
             // The type says dword but the data has eight bytes instead of four, so the second
             // root's 7 is the answer.
             store().setValue(HKEY_CURRENT_USER, kRoot1, "KivLogLevel", REG_DWORD, std::string(8, '\1'));
             dword(HKEY_LOCAL_MACHINE, kRoot2, 7);
         },
         7},
        {"key without the value",
         [&] {
             // A root key that exists but lacks the value is passed over as well.
             store().createKey(HKEY_CURRENT_USER, kRoot1);
             dword(HKEY_LOCAL_MACHINE, kRoot3, 9);
         },
         9},
        {"other keys are not roots", [&] { dword(HKEY_CURRENT_USER, kRoot2, 5); }, 0},
        {"all bits", [&] { dword(HKEY_CURRENT_USER, kRoot1, 0xFFFFFFFF); }, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        store().clear();
        c.fill();
        EXPECT_EQ(readRegistryLogLevel(), c.level);
    }
}

TEST_F(RegistrySettingsTest, PathFromTheFirstRootWithRegSz) {
    struct Case {
        const char* label;
        std::function<void()> fill;
        std::size_t size;
        std::string path;
    };
    auto text = [](HKEY root, const char* path, const char* v) { store().setString(root, path, "KivLogPath", v); };
    // The closing zero counts towards the size: 1234567 needs 8 bytes and fits a buffer of 8,
    // while 12345678 needs 9 and does not. A size of 1 has room for the empty text alone.
    const Case cases[] = {
        {"absent", [] {}, 1024, ""},
        {"first root", [&] { text(HKEY_CURRENT_USER, kRoot1, "C:\\logs"); }, 1024, "C:\\logs"},
        {"first root wins",
         [&] {
             text(HKEY_LOCAL_MACHINE, kRoot2, "/two");
             text(HKEY_CURRENT_USER, kRoot1, "/one");
         },
         1024, "/one"},
        {"expandable text only is absent",
         [&] { store().setExpandString(HKEY_CURRENT_USER, kRoot1, "KivLogPath", "%TEMP%"); }, 1024, ""},
        {"expandable text is skipped for plain text further down",
         [&] {
             store().setExpandString(HKEY_CURRENT_USER, kRoot1, "KivLogPath", "%TEMP%");
             text(HKEY_LOCAL_MACHINE, kRoot3, "/three");
         },
         1024, "/three"},
        {"a dword is not a path", [&] { store().setDword(HKEY_CURRENT_USER, kRoot1, "KivLogPath", 1); }, 1024, ""},
        {"text and zero fill the buffer exactly", [&] { text(HKEY_CURRENT_USER, kRoot1, "1234567"); }, 8, "1234567"},
        {"text too long for the buffer counts as absent",
         [&] {
             // Too long is treated like absent, not cut short, so the search goes on to the second
             // root.
             text(HKEY_CURRENT_USER, kRoot1, "12345678");
             text(HKEY_LOCAL_MACHINE, kRoot2, "/short");
         },
         8, "/short"},
        {"too long everywhere gives empty text", [&] { text(HKEY_CURRENT_USER, kRoot1, "12345678"); }, 8, ""},
        {"one byte holds the empty text", [&] { text(HKEY_CURRENT_USER, kRoot1, "x"); }, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        store().clear();
        c.fill();
        EXPECT_EQ(logPath(c.size), c.path);
    }
    char untouched = 'x';
    // With size 0 there is no room even for the closing zero: the pointer comes back and the byte
    // stays as it was.
    EXPECT_EQ(readRegistryLogPath(&untouched, 0), &untouched);
    EXPECT_EQ(untouched, 'x');
}

TEST_F(RegistrySettingsTest, PluginPathOverrideUsesTheSameLookup) {
    char buffer[64];
    EXPECT_STREQ(readRegistryPluginPathOverride(buffer, sizeof buffer), "");
    store().setString(HKEY_LOCAL_MACHINE, kRoot3, "KivPluginPathOverride", "/opt/plugin");
    EXPECT_STREQ(readRegistryPluginPathOverride(buffer, sizeof buffer), "/opt/plugin");
    // Expandable text under the first root is passed over here too, so the third root still
    // answers.
    store().setExpandString(HKEY_CURRENT_USER, kRoot1, "KivPluginPathOverride", "/expand");
    EXPECT_STREQ(readRegistryPluginPathOverride(buffer, sizeof buffer), "/opt/plugin");
    // The override has its own value name, so setting it must not make a log path appear.
    EXPECT_STREQ(readRegistryLogPath(buffer, sizeof buffer), "");
}
