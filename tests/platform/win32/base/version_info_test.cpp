/*
 * Checks the version calls against a text file that lies beside the library and is named after it
 * with .version added. The calls build on each other: ask for the size, copy the resource into a
 * buffer of that size, then query the root block in it. The query helper runs this chain and
 * records how far it came, and the other tests break single steps of it. The last test reads the
 * version that the build gave the plugin.
 */
#include "platform/win32/base/last_error.h"
#include "platform/win32/base/version_info.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "gunwale_version.h"
#include "support/temporary_folder.h"

namespace {

// The two flags tell which steps succeeded. The numbers stay 0 unless both are true; ms packs the
// first two parts of the version and ls the last two, 16 bits each.
struct Outcome {
    bool resource;
    bool rootBlock;
    DWORD signature;
    DWORD ms;
    DWORD ls;
};

Outcome query(const std::string& path) {
    Outcome outcome{};
    // Starts at a non-zero value so that the check below proves the call wrote 0, on failure too.
    DWORD handle = 7;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    if (size == 0) return outcome;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return outcome;
    outcome.resource = true;
    void* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\", &info, &length)) return outcome;
    outcome.rootBlock = true;
    EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(info);
    // The numbers are copied out because the buffer ends with this function.
    outcome.signature = fixed->dwSignature;
    outcome.ms = fixed->dwFileVersionMS;
    outcome.ls = fixed->dwFileVersionLS;
    return outcome;
}

TEST(VersionInfo, SidecarTextGivesTheResource) {
    struct Case {
        std::optional<std::string> sidecar;
        Outcome expected;
    };
    const Case cases[] = {
        {std::nullopt, {false, false, 0, 0, 0}},
        {"devel\n", {true, false, 0, 0, 0}},
        {"1.2.3.4\n", {true, true, VS_FFI_SIGNATURE, 0x00010002, 0x00030004}},
        {"65535.0.7.65535\r\n", {true, true, VS_FFI_SIGNATURE, 0xFFFF0000, 0x0007FFFF}},
        {"10.20.30.40", {true, true, VS_FFI_SIGNATURE, 0x000A0014, 0x001E0028}},
        // Anything else is a root block without the signature.
        {"1.2.3\n", {true, true, 0, 0, 0}},
        {"1.2.3.65536\n", {true, true, 0, 0, 0}},
        {"1.2.3.4.5\n", {true, true, 0, 0, 0}},
        {"", {true, true, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sidecar.value_or("<none>"));
        // A new folder for each row keeps the previous row's version file from being found.
        testsupport::TemporaryFolder folder;
        std::string file = folder.write("lib.dll", "binary");
        if (c.sidecar) folder.write("lib.dll.version", *c.sidecar);
        Outcome got = query(file);
        EXPECT_EQ(got.resource, c.expected.resource);
        EXPECT_EQ(got.rootBlock, c.expected.rootBlock);
        EXPECT_EQ(got.signature, c.expected.signature);
        EXPECT_EQ(got.ms, c.expected.ms);
        EXPECT_EQ(got.ls, c.expected.ls);
    }
}

TEST(VersionInfo, BackslashesSeparateFolders) {
    testsupport::TemporaryFolder folder;
    // Only the version file is written, not the library: the lookup does not need the library to
    // exist. The last two parts, 0 and 1, make up the expected ls.
    folder.write("sub/lib.dll.version", "2.0.0.1\n");
    std::string path = folder.path() + "\\sub\\lib.dll";
    EXPECT_EQ(query(path).ls, 0x00000001u);
}

TEST(VersionInfo, CopyFailsWhenTheBufferIsSmallOrTheResourceVanished) {
    testsupport::TemporaryFolder folder;
    std::string sidecar = folder.write("lib.dll.version", "1.2.3.4\n");
    std::string file = folder / "lib.dll";
    DWORD size = GetFileVersionInfoSizeA(file.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<unsigned char> block(size);
    EXPECT_FALSE(GetFileVersionInfoA(file.c_str(), 0, 8, block.data()));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_FALSE(GetFileVersionInfoA(file.c_str(), 0, size, nullptr));
    // The size was taken while the file existed. The copy must look again and fail, even with a
    // buffer that was large enough before.
    std::remove(sidecar.c_str());
    EXPECT_FALSE(GetFileVersionInfoA(file.c_str(), 0, size, block.data()));
    EXPECT_EQ(GetFileVersionInfoSizeA(file.c_str(), nullptr), 0u);
}

TEST(VersionInfo, OnlyTheRootBlockIsKnown) {
    testsupport::TemporaryFolder folder;
    folder.write("lib.dll.version", "1.2.3.4\n");
    std::string file = folder / "lib.dll";
    std::vector<unsigned char> block(GetFileVersionInfoSizeA(file.c_str(), nullptr));
    ASSERT_TRUE(GetFileVersionInfoA(file.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    void* info = nullptr;
    UINT length = 0;
    EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\FileVersion", &info, &length));
    EXPECT_FALSE(VerQueryValueA(block.data(), "", &info, &length));
    // Something that is not a copied resource.
    std::vector<unsigned char> other(block.size(), 0);
    EXPECT_FALSE(VerQueryValueA(other.data(), "\\", &info, &length));
}

TEST(VersionInfo, BuildWritesThePluginVersion) {
    // Needs the plugin's version file in the build folder, so the build has to have run first.
    Outcome got = query(GUNWALE_BINARY_DIR "/plugin/gunwale_ui.dll");
    EXPECT_EQ(got.signature, VS_FFI_SIGNATURE);
    unsigned a = 0, b = 0, c = 0, d = 0;
    ASSERT_EQ(std::sscanf(GUNWALE_FILE_VERSION, "%u.%u.%u.%u", &a, &b, &c, &d), 4);
    // The shift binds tighter than the |, so 1 and 2 give 0x00010002, the same packing as in the
    // resource.
    EXPECT_EQ(got.ms, a << 16 | b);
    EXPECT_EQ(got.ls, c << 16 | d);
}

}  // namespace
