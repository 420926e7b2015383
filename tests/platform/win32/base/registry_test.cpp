/*
 * Checks a registry held in memory. Tests fill it through the store's setters or from .reg text
 * and read it back through the store or through RegOpenKeyExA, RegQueryValueExA and RegCloseKey.
 * All of them share one store, which the fixture empties before each test and resets afterwards;
 * after a reset the next open reads the registry files. Loading stops at the first fault, keeps
 * what it read before, and says in a RegFileReport where it stopped. Environment variables decide
 * which files are read, so ScopedEnv changes them and puts them back.
 */
#include "platform/win32/base/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/base/registry_testing.h"
#include "support/temporary_folder.h"

using plat::win32::RegFileReport;
using plat::win32::RegistryStore;
using plat::win32::RegistryValue;
namespace regtest = plat::win32::testing;

namespace {

// Written without a root, because the API and the store both take the root as a separate argument.
constexpr const char* kKiv = "Software\\Ostrel\\KIV";

// Binary mode keeps UTF-16 bytes and line ends as they are. A file that cannot be opened gives an
// empty string, which loadText accepts as complete, so a missing fixture shows up only in the
// value checks.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string fixture(const char* name) { return readFile(std::string(GUNWALE_TEST_DATA_DIR "/") + name); }

// Lowest byte first, as a DWORD value is stored: 0x00040001 becomes 01 00 04 00.
std::string dwordBytes(DWORD v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
}

// Sets or clears an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied at once, since the pointer from getenv need not stay valid after
        // setenv or unsetenv.
        if (const char* old = std::getenv(name)) previous_ = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (previous_) {
            setenv(name_.c_str(), previous_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    // A copy would restore the variable a second time, perhaps after others had changed it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    // Empty when the variable was not set, which differs from being set to an empty text: the
    // destructor unsets it in the first case and writes it back in the second.
    std::optional<std::string> previous_;
};

class RegistryTest : public testing::Test {
protected:
    void SetUp() override { regtest::registry().clear(); }
    // Without the reset, values set by one test would remain in the shared store after it.
    void TearDown() override { regtest::resetRegistry(); }
    RegistryStore& store() { return regtest::registry(); }
};

// Reads a value through the API calls; nullopt when open or query fail.
std::optional<RegistryValue> query(HKEY root, const char* path, const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != 0) return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    // The first call has no buffer and only asks for the size; the second fills a buffer of that
    // size.
    LONG result = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
    std::string data(size, '\0');
    if (result == 0) result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    // Closed before the result is looked at, so a failed query leaves no open handle behind.
    RegCloseKey(key);
    if (result != 0) return std::nullopt;
    data.resize(size);
    return RegistryValue{type, data};
}

}  // namespace

TEST_F(RegistryTest, OpenKeys) {
    // Setting a value creates its key and the parents of that key, which the rows below rely on.
    store().setDword(HKEY_CURRENT_USER, kKiv, "KivLogLevel", 1);
    struct Case {
        HKEY root;
        const char* path;
        LONG result;
    };
    // A path that merely starts like an existing key, such as KIVX, is not found. A root the
    // registry does not know gives ERROR_INVALID_HANDLE instead, so callers can tell a bad root
    // from a missing key.
    const Case cases[] = {
        {HKEY_CURRENT_USER, kKiv, 0},
        {HKEY_CURRENT_USER, "software\\ostrel\\kiv", 0},  // case-insensitive
        {HKEY_CURRENT_USER, "Software\\Ostrel", 0},       // parents exist with the key
        {HKEY_CURRENT_USER, "Software\\Ostrel\\KIV\\", 0},
        {HKEY_CURRENT_USER, "", 0},                       // the root itself
        {HKEY_CURRENT_USER, nullptr, 0},
        {HKEY_LOCAL_MACHINE, kKiv, static_cast<LONG>(ERROR_FILE_NOT_FOUND)},
        {HKEY_CURRENT_USER, "Software\\Ostrel\\KIVX", static_cast<LONG>(ERROR_FILE_NOT_FOUND)},
        {reinterpret_cast<HKEY>(std::uintptr_t{0x80000005}), kKiv, static_cast<LONG>(ERROR_INVALID_HANDLE)},
        {nullptr, kKiv, static_cast<LONG>(ERROR_INVALID_HANDLE)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path != nullptr ? c.path : "(null)");
        // Starts as a non-null marker, so the null seen after a failed open proves that the call
        // cleared it.
        HKEY key = reinterpret_cast<HKEY>(std::uintptr_t{1});
        EXPECT_EQ(RegOpenKeyExA(c.root, c.path, 0, KEY_READ, &key), c.result);
        if (c.result == 0) {
            EXPECT_NE(key, nullptr);
            EXPECT_EQ(RegCloseKey(key), 0);
        } else {
            EXPECT_EQ(key, nullptr);
        }
    }
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKiv, 0, KEY_READ, nullptr), static_cast<LONG>(ERROR_INVALID_PARAMETER));
}

TEST_F(RegistryTest, OpenRelativeToAnOpenKeyAndClose) {
    store().setString(HKEY_LOCAL_MACHINE, "Software\\Ostrel\\Lumora5", "KivLogPath", "/x");
    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Ostrel", 0, KEY_READ, &parent), 0);
    HKEY child = nullptr;
    ASSERT_EQ(RegOpenKeyExA(parent, "Lumora5", 0, KEY_QUERY_VALUE, &child), 0);
    // The parent is closed before the child is used, so a child handle may not depend on the
    // handle it was opened from.
    EXPECT_EQ(RegCloseKey(parent), 0);
    char text[8];
    DWORD size = sizeof text;
    EXPECT_EQ(RegQueryValueExA(child, "KivLogPath", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), 0);
    EXPECT_STREQ(text, "/x");
    EXPECT_EQ(RegCloseKey(child), 0);
    // Closed handles and predefined roots.
    EXPECT_EQ(RegCloseKey(child), static_cast<LONG>(ERROR_INVALID_HANDLE));
    // A closed handle has to be refused for queries and as a parent for opens, not only by a
    // second close.
    EXPECT_EQ(RegQueryValueExA(child, "KivLogPath", nullptr, nullptr, nullptr, &size),
              static_cast<LONG>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegOpenKeyExA(child, "", 0, KEY_READ, &parent), static_cast<LONG>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), 0);
}

TEST_F(RegistryTest, QueryValues) {
    store().setString(HKEY_CURRENT_USER, kKiv, "Text", "abcdef");
    store().setExpandString(HKEY_CURRENT_USER, kKiv, "Expand", "%HOME%/x");
    store().setDword(HKEY_CURRENT_USER, kKiv, "Number", 0x00040001);
    // The length is given because the data holds a zero byte, at which a plain literal would end.
    store().setBinary(HKEY_CURRENT_USER, kKiv, "Blob", std::string("\x01\x00\x02", 3));
    store().setString(HKEY_CURRENT_USER, kKiv, "", "default");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKiv, 0, KEY_READ, &key), 0);

    struct Case {
        const char* name;
        DWORD room;
        LONG result;
        DWORD type;
        DWORD size;
        std::string data;  // what the buffer starts with afterwards
    };
    // Filler that shows which bytes a call wrote.
    const std::string untouched(16, 'x');
    // Text sizes count the closing zero, so "abcdef" needs 7 bytes. With room for 6 the call
    // fails, reports 7 and leaves an empty text, a zero followed by the old filler. With no room,
    // or for a number that does not fit, the buffer stays as it was. "%HOME%/x" comes back
    // unexpanded, 8 characters and the zero. A missing value changes neither type nor size, hence
    // 77 and 16.
    const Case cases[] = {
        {"Text", 16, 0, REG_SZ, 7, std::string("abcdef\0", 7)},
        {"text", 7, 0, REG_SZ, 7, std::string("abcdef\0", 7)},  // exactly text and zero
        {"Text", 6, static_cast<LONG>(ERROR_MORE_DATA), REG_SZ, 7, std::string("\0xxxxx", 6)},
        {"Text", 0, static_cast<LONG>(ERROR_MORE_DATA), REG_SZ, 7, untouched},
        {"Expand", 16, 0, REG_EXPAND_SZ, 9, std::string("%HOME%/x\0", 9)},
        {"Number", 16, 0, REG_DWORD, 4, dwordBytes(0x00040001)},
        {"Number", 3, static_cast<LONG>(ERROR_MORE_DATA), REG_DWORD, 4, untouched},
        {"Blob", 16, 0, REG_BINARY, 3, std::string("\x01\x00\x02", 3)},
        {"", 16, 0, REG_SZ, 8, std::string("default\0", 8)},
        {nullptr, 16, 0, REG_SZ, 8, std::string("default\0", 8)},
        {"Missing", 16, static_cast<LONG>(ERROR_FILE_NOT_FOUND), 77, 16, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        std::string buffer = untouched;
        DWORD type = 77;
        // Carries the room in the buffer into the call and the size of the value out of it, so it
        // is set again for each row.
        DWORD size = c.room;
        EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size),
                  c.result);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(buffer.substr(0, c.data.size()), c.data);
    }

    DWORD size = 0;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), 0);  // size only
    EXPECT_EQ(size, 7u);
    // With every output null the call still succeeds, which makes it a test for whether the value
    // exists.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, nullptr, nullptr), 0);
    BYTE byte = 0;
    // A buffer without a size is refused, as the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, &byte, nullptr), static_cast<LONG>(ERROR_INVALID_PARAMETER));
    DWORD reserved = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Text", &reserved, nullptr, nullptr, &size), static_cast<LONG>(ERROR_INVALID_PARAMETER));
    RegCloseKey(key);
}

TEST_F(RegistryTest, HandleOutlivesARemovedKey) {
    store().setDword(HKEY_CURRENT_USER, kKiv, "Number", 5);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKiv, 0, KEY_READ, &key), 0);
    // Removing a key takes the keys below it along but leaves its own parent.
    EXPECT_TRUE(store().removeKey(HKEY_CURRENT_USER, "Software\\Ostrel"));
    EXPECT_FALSE(store().hasKey(HKEY_CURRENT_USER, kKiv));
    EXPECT_TRUE(store().hasKey(HKEY_CURRENT_USER, "Software"));
    DWORD size = 4;
    // The handle itself is still valid, so the answer is that the value is not found, not that the
    // handle is bad, and it can still be closed.
    EXPECT_EQ(RegQueryValueExA(key, "Number", nullptr, nullptr, nullptr, &size), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegCloseKey(key), 0);
}

TEST_F(RegistryTest, StoreEditing) {
    store().setString(HKEY_CURRENT_USER, "A\\B", "Name", "1");
    store().setString(HKEY_CURRENT_USER, "a\\b", "NAME", "2");  // same key, same value
    ASSERT_TRUE(store().value(HKEY_CURRENT_USER, "A\\B", "name"));
    EXPECT_EQ(store().value(HKEY_CURRENT_USER, "A\\B", "name")->data, "2");
    EXPECT_TRUE(store().remove(HKEY_CURRENT_USER, "A\\B", "Name"));
    EXPECT_FALSE(store().remove(HKEY_CURRENT_USER, "A\\B", "Name"));
    // A key stays when its last value is removed.
    EXPECT_TRUE(store().hasKey(HKEY_CURRENT_USER, "A\\B"));
    // The name starts with that of the key removed next. Removal has to compare whole path parts,
    // or this sibling would go too.
    store().createKey(HKEY_CURRENT_USER, "A\\BC");
    EXPECT_TRUE(store().removeKey(HKEY_CURRENT_USER, "A\\B"));
    EXPECT_TRUE(store().hasKey(HKEY_CURRENT_USER, "A\\BC"));  // a sibling with a longer name stays
    EXPECT_FALSE(store().removeKey(HKEY_CURRENT_USER, "A\\B"));
    store().clear();
    EXPECT_FALSE(store().hasKey(HKEY_CURRENT_USER, "A"));
}

TEST_F(RegistryTest, ExportInUtf16WithContinuationsAndDeletions) {
    RegFileReport report = store().loadText(fixture("user_utf16.reg"));
    EXPECT_TRUE(report.complete) << report.line << ": " << report.problem;

    struct Case {
        const char* path;
        const char* name;
        DWORD type;
        std::string data;
    };
    // The store keeps REG_SZ and REG_EXPAND_SZ text as UTF-8 without a closing zero, while a
    // REG_MULTI_SZ list keeps its zeros: "a", "b" and the end mark make 5 bytes.
    const Case cases[] = {
        {kKiv, "KivLogPath", REG_SZ, "C:\\logs\\\"quoted\""},
        {kKiv, "KivLogLevel", REG_DWORD, dwordBytes(0x40000)},
        {kKiv, "KivLogFolder", REG_EXPAND_SZ, "%LOCALAPPDATA%\\Ostrel\\KIV\\logs"},
        {kKiv, "Binary", REG_BINARY, "\x01\x02\x03\x04\xff"},
        {kKiv, "Gr\u00f6\u00dfe", REG_SZ, "\u00c4rger \u20ac \U0001F600"},
        {kKiv, "", REG_SZ, "default text"},
        {"Software\\Ostrel\\Short", "Multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5)},
        {"Software\\Ostrel\\Short", "Quad", REG_QWORD, std::string("\x01\0\0\0\0\0\0\0", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<RegistryValue> v = store().value(HKEY_CURRENT_USER, c.path, c.name);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->type, c.type);
        EXPECT_EQ(v->data, c.data);
    }
    EXPECT_FALSE(store().value(HKEY_CURRENT_USER, kKiv, "Gone"));
    EXPECT_FALSE(store().hasKey(HKEY_CURRENT_USER, "Software\\Ostrel\\Old"));
    EXPECT_FALSE(store().hasKey(HKEY_CURRENT_USER, "Software\\Ostrel\\Old\\Sub"));

    // Through the API: the expandable text comes back as UTF-8 with its zero.
    std::optional<RegistryValue> folder = query(HKEY_CURRENT_USER, kKiv, "KivLogFolder");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->data, std::string("%LOCALAPPDATA%\\Ostrel\\KIV\\logs") + '\0');
}

TEST_F(RegistryTest, ExportInUtf8WithBomAndRegedit4) {
    // The store is not cleared between the two loads, so the checks below look at what both left
    // behind.
    EXPECT_TRUE(store().loadText(fixture("machine_utf8_bom.reg")).complete);
    EXPECT_TRUE(store().loadText(fixture("regedit4.reg")).complete);
    EXPECT_EQ(store().value(HKEY_LOCAL_MACHINE, "Software\\Ostrel\\Lumora", "KivLogPath")->data, "/var/log/gunwale");
    EXPECT_EQ(store().value(HKEY_LOCAL_MACHINE, "Software\\Ostrel\\Lumora5", "KivLogLevel")->data, dwordBytes(0xABCD));
    EXPECT_EQ(store().value(HKEY_CURRENT_USER, kKiv, "KivLogPath")->data, "/tmp/logs");
}

TEST_F(RegistryTest, MalformedTextIsReadUpToTheFault) {
    struct Case {
        const char* label;
        std::string text;
        int line;  // 0: read completely
        const char* lastValue;  // the value "V" of HKCU\K afterwards, null if absent
    };
    const std::string head = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n\"V\"=\"1\"\n";
    const Case cases[] = {
        {"complete", head + "\"V\"=\"2\"\n", 0, "2"},
        {"crlf and blanks", "Windows Registry Editor Version 5.00\r\n\r\n  [HKEY_CURRENT_USER\\K]  \r\n \"V\" = \"2\" \r\n", 0, "2"},
        {"empty file", "", 0, nullptr},
        {"no header", "[HKEY_CURRENT_USER\\K]\n\"V\"=\"1\"\n", 1, nullptr},
        {"other header", "Windows Registry Editor Version 6.00\n", 1, nullptr},
        {"value before key", "REGEDIT4\n\"V\"=\"1\"\n", 2, nullptr},
        {"unknown root", head + "[HKEY_USERS\\K]\n\"V\"=\"2\"\n", 4, "1"},
        {"key without bracket", head + "[HKEY_CURRENT_USER\\K\n", 4, "1"},
        {"long dword", head + "\"V\"=dword:123456789\n", 4, "1"},
        {"bad dword", head + "\"V\"=dword:12g4\n", 4, "1"},
        {"empty dword", head + "\"V\"=dword:\n", 4, "1"},
        {"bad hex", head + "\"V\"=hex:1,2,345\n", 4, "1"},
        {"hex empty item", head + "\"V\"=hex:01,,02\n", 4, "1"},
        {"hex type unclosed", head + "\"V\"=hex(2:00\n", 4, "1"},
        {"odd utf16 text", head + "\"V\"=hex(2):41,00,42\n", 4, "1"},
        {"unterminated text", head + "\"V\"=\"2\n", 4, "1"},
        {"text after quote", head + "\"V\"=\"2\" x\n", 4, "1"},
        {"unterminated name", head + "\"V=\"2\"\n", 4, "1"},
        {"no equals", head + "\"V\" \"2\"\n", 4, "1"},
        {"unknown data", head + "\"V\"=str:2\n", 4, "1"},
        {"stray line", head + "V=2\n", 4, "1"},
        {"utf16 big endian", std::string("\xFE\xFF\0W", 4), 1, nullptr},
        {"line after a fault is not read", head + "bad\n\"V\"=\"3\"\n", 4, "1"},
        {"fault after a continuation", head + "\"W\"=hex:01,\\\n  02,\\\n  zz\n\"V\"=\"3\"\n", 4, "1"},
        {"continuation at the end", head + "\"V\"=hex:01,\\", 0, "\x01"},
        {"unknown escape kept", head + "\"V\"=\"C:\\logs\"\n", 0, "C:\\logs"},
        {"escaped quote in name", head + "\"V\\\"\"=\"x\"\n\"V\"=\"4\"\n", 0, "4"},
        {"removed key drops later values", head + "[-HKEY_CURRENT_USER\\K]\n\"V\"=\"5\"\n", 0, nullptr},
        {"comment", head + "; \"V\"=\"6\"\n", 0, "1"},
        {"empty hex", head + "\"V\"=hex:\n", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Needed for the rows that expect V to be absent, which would otherwise find the value of
        // an earlier row.
        store().clear();
        RegFileReport report = store().loadText(c.text);
        EXPECT_EQ(report.complete, c.line == 0);
        EXPECT_EQ(report.line, c.line) << report.problem;
        // The report carries a message exactly when it names a line.
        EXPECT_EQ(report.problem.empty(), c.line == 0);
        std::optional<RegistryValue> v = store().value(HKEY_CURRENT_USER, "K", "V");
        // Null means that the value must not exist. An empty text means that it exists without
        // data, as after "hex:" with no items.
        if (c.lastValue == nullptr) {
            EXPECT_FALSE(v);
        } else {
            ASSERT_TRUE(v);
            EXPECT_EQ(v->data, c.lastValue);
        }
    }
}

TEST_F(RegistryTest, Utf16EndingInHalfAUnitKeepsWhatWasRead) {
    std::string text = "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\K]\r\n\"V\"=\"1\"\r\n";
    // The text is plain ASCII, so each byte can be widened to one UTF-16 unit. The bytes are then
    // written low one first, after the little-endian byte order mark.
    std::u16string units(text.begin(), text.end());
    std::string bytes = "\xFF\xFE";
    for (char16_t u : units) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    // One more byte makes the length odd. The load counts as incomplete, yet the value before it
    // stays.
    bytes.push_back('x');
    RegFileReport report = store().loadText(bytes);
    EXPECT_FALSE(report.complete);
    EXPECT_EQ(store().value(HKEY_CURRENT_USER, "K", "V")->data, "1");
}

TEST_F(RegistryTest, RootsAFileMayFill) {
    const std::string text =
        "REGEDIT4\n[HKEY_LOCAL_MACHINE\\M]\n\"V\"=\"m\"\n[HKEY_CURRENT_USER\\U]\n\"V\"=\"u\"\n"
        "[HKEY_CLASSES_ROOT\\C]\n\"V\"=\"c\"\n";
    // Only keys under the roots in the mask are taken in.
    RegFileReport report = store().loadText(text, plat::win32::kCurrentUserBit);
    EXPECT_TRUE(report.complete);
    EXPECT_EQ(report.skippedKeyLine, 2);
    EXPECT_EQ(report.skippedKeyName, "HKEY_LOCAL_MACHINE\\M");
    EXPECT_FALSE(store().hasKey(HKEY_LOCAL_MACHINE, "M"));
    EXPECT_FALSE(store().hasKey(HKEY_CLASSES_ROOT, "C"));
    EXPECT_EQ(store().value(HKEY_CURRENT_USER, "U", "V")->data, "u");

    store().clear();
    report = store().loadText(text, plat::win32::kLocalMachineBit | plat::win32::kClassesRootBit);
    EXPECT_EQ(report.skippedKeyLine, 4);
    EXPECT_EQ(store().value(HKEY_LOCAL_MACHINE, "M", "V")->data, "m");
    EXPECT_EQ(store().value(HKEY_CLASSES_ROOT, "C", "V")->data, "c");
    EXPECT_FALSE(store().hasKey(HKEY_CURRENT_USER, "U"));
}

TEST_F(RegistryTest, FileFaultsAreReportedOnceOnStandardError) {
    testing::internal::CaptureStderr();
    RegFileReport report = store().loadFile(GUNWALE_TEST_DATA_DIR "/malformed.reg", plat::win32::kAllRootBits);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(report.complete);
    EXPECT_EQ(report.line, 5);
    EXPECT_EQ(store().value(HKEY_CURRENT_USER, kKiv, "KivLogPath")->data, "/kept");
    EXPECT_FALSE(store().value(HKEY_CURRENT_USER, kKiv, "After"));
    EXPECT_NE(err.find("malformed.reg, line 5: "), std::string::npos) << err;
    // One line break means one message, however much text follows the fault.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    testing::internal::CaptureStderr();
    report = store().loadFile("/nonexistent/registry.reg", plat::win32::kAllRootBits);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // no file is no fault
    EXPECT_TRUE(report.complete);

    testsupport::TemporaryFolder folder;
    testing::internal::CaptureStderr();
    // Unlike a missing file, a path that exists but cannot be read counts as a fault and is
    // reported.
    report = store().loadFile(folder.path(), plat::win32::kAllRootBits);  // a folder cannot be read
    err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(report.complete);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(RegistryTest, FileLocations) {
    {
        // A single file named here replaces both of the usual ones, so their paths come back
        // empty.
        ScopedEnv single("GUNWALE_REGISTRY", "/some/file.reg");
        plat::win32::RegistryFiles files = plat::win32::registryFiles();
        EXPECT_EQ(files.single, "/some/file.reg");
        EXPECT_EQ(files.currentUser, "");
        EXPECT_EQ(files.localMachine, "");
    }
    // Has to be unset for all rows below, or the single file would hide the paths they check.
    ScopedEnv noSingle("GUNWALE_REGISTRY", nullptr);
    struct Case {
        const char* xdg;
        const char* home;
        const char* user;
    };
    // XDG_CONFIG_HOME counts only as an absolute path. Unset, empty or relative, it gives way to
    // .config under HOME, and with neither variable there is no user file. The machine's file does
    // not depend on either.
    const Case cases[] = {
        {"/xdg", "/home/me", "/xdg/gunwale/registry.reg"},
        {nullptr, "/home/me", "/home/me/.config/gunwale/registry.reg"},
        {"", "/home/me", "/home/me/.config/gunwale/registry.reg"},
        {"relative", "/home/me", "/home/me/.config/gunwale/registry.reg"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-"));
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        plat::win32::RegistryFiles files = plat::win32::registryFiles();
        EXPECT_EQ(files.single, "");
        EXPECT_EQ(files.currentUser, c.user);
        EXPECT_EQ(files.localMachine, "/etc/gunwale/registry.reg");
    }
}

TEST_F(RegistryTest, UserFileFillsOnlyTheCurrentUser) {
    testsupport::TemporaryFolder folder;
    // The second key belongs to the machine's root, which a user's file may not fill. It has to be
    // skipped with a message while the first key is still loaded.
    folder.write("gunwale/registry.reg",
                 "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Ostrel\\KIV]\n\"KivLogPath\"=\"/from/user\"\n"
                 "[HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Lumora]\n\"KivLogPath\"=\"/not/here\"\n");
    ScopedEnv noSingle("GUNWALE_REGISTRY", nullptr);
    ScopedEnv xdg("XDG_CONFIG_HOME", folder.path().c_str());
    testing::internal::CaptureStderr();
    store().reload();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(store().value(HKEY_CURRENT_USER, kKiv, "KivLogPath")->data, "/from/user");
    // The machine running the test may have a registry file of its own that sets this value, so
    // only the text from the user's file is ruled out.
    EXPECT_FALSE(store().value(HKEY_LOCAL_MACHINE, "Software\\Ostrel\\Lumora", "KivLogPath") &&
                 store().value(HKEY_LOCAL_MACHINE, "Software\\Ostrel\\Lumora", "KivLogPath")->data == "/not/here");
    EXPECT_NE(err.find("HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Lumora] is skipped"), std::string::npos) << err;
}

TEST_F(RegistryTest, FilesAreReadAtTheFirstOpenAfterAReset) {
    ScopedEnv single("GUNWALE_REGISTRY", GUNWALE_TEST_DATA_DIR "/user_utf16.reg");
    // Comes after the variable is set, since from here on the next open reads the files. The query
    // below is that open.
    regtest::resetRegistry();
    std::optional<RegistryValue> level = query(HKEY_CURRENT_USER, kKiv, "KivLogLevel");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->data, dwordBytes(0x40000));

    // Once read, the files are not read again behind the store's back.
    regtest::registry().clear();
    EXPECT_FALSE(query(HKEY_CURRENT_USER, kKiv, "KivLogLevel"));
    // An explicit reload does read the files again, even after a clear.
    regtest::registry().reload();
    EXPECT_TRUE(query(HKEY_CURRENT_USER, kKiv, "KivLogLevel"));
}

TEST_F(RegistryTest, ReadersDuringTheFirstLoadWaitForIt) {
    // Every round starts with the files unread; the readers all make the
    // first open at once, and each must see the filled store.
    ScopedEnv single("GUNWALE_REGISTRY", GUNWALE_TEST_DATA_DIR "/user_utf16.reg");
    constexpr int kReaders = 8;
    // Repeated many times because a race in the first load would show only in some rounds.
    constexpr int kRounds = 300;
    // One place more than there are readers, for the main thread, which takes part in both
    // barriers.
    std::barrier start(kReaders + 1);
    std::barrier finish(kReaders + 1);
    // Atomic because the readers may count at the same time. They only count, and the check itself
    // is made once in the main thread.
    std::atomic<int> misses{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < kReaders; ++t) {
        readers.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                start.arrive_and_wait();
                std::optional<RegistryValue> level = query(HKEY_CURRENT_USER, kKiv, "KivLogLevel");
                // A missing value and a wrong one both count, so a reader that sees a half-filled
                // store is noticed too.
                if (!level || level->data != dwordBytes(0x40000)) ++misses;
                finish.arrive_and_wait();
            }
        });
    }
    for (int round = 0; round < kRounds; ++round) {
        // Runs while the readers wait at the start barrier or are on their way to it. The finish
        // barrier has held the main thread until every query of the last round was done, so a
        // reset never meets a query.
        regtest::resetRegistry();
        start.arrive_and_wait();
        finish.arrive_and_wait();
    }
    // The threads use the barriers and the counter by reference, so they must end before these
    // locals go away.
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(misses.load(), 0);
}

TEST_F(RegistryTest, HandleTheTableCannotTakeIsFreedAndReported) {
    store().setDword(HKEY_CURRENT_USER, kKiv, "Number", 5);
    // Lets the key be found but makes storing its new handle fail, a path that ordinary use would
    // hardly reach.
    regtest::failHandleInsertions(true);
    // The marker shows that the failed open sets the output to null.
    HKEY key = reinterpret_cast<HKEY>(std::uintptr_t{1});
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKiv, 0, KEY_READ, &key), static_cast<LONG>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(key, nullptr);
    // The handle is not left behind (the sanitizer build reports a leak).
    regtest::failHandleInsertions(false);
    // With insertions working again the same key opens and its value is there, so the failure did
    // no harm to the store.
    EXPECT_TRUE(query(HKEY_CURRENT_USER, kKiv, "Number"));
}
