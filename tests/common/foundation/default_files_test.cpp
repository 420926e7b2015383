#include "common/foundation/default_files.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "support/temporary_folder.h"

namespace {

smart_string folderOf(const testsupport::TemporaryFolder& folder) {
    return smart_string::fromText(folder.path().c_str(), static_cast<std::uint32_t>(folder.path().size()));
}

TEST(DefaultFiles, TaskScriptIsReadByTheIdInHexadecimal) {
    testsupport::TemporaryFolder install;
    install.write("defaultconfig/000e0f01.evl", "//@Task script\n");
    install.write("defaultconfig/000E0F01.evl", "upper case name");
    std::array<char, 64> buffer;
    buffer.fill('#');
    EXPECT_EQ(loadDefaultTaskScript(folderOf(install), 0x000E0F01, buffer.data(), 64), 15u);
    EXPECT_STREQ(buffer.data(), "//@Task script\n");
}

TEST(DefaultFiles, TaskScriptIsAlwaysTerminated) {
    testsupport::TemporaryFolder install;
    install.write("defaultconfig/000e0f02.evl", "0123456789abcdefghij");
    struct Case {
        std::uint32_t size;
        std::uint32_t read;
    };
    const Case cases[] = {{8, 7}, {21, 20}, {22, 20}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::array<char, 32> buffer;
        buffer.fill('#');
        EXPECT_EQ(loadDefaultTaskScript(folderOf(install), 0x000E0F02, buffer.data(), c.size), c.read);
        EXPECT_EQ(buffer[c.read], '\0');
        EXPECT_EQ(std::string(buffer.data()), std::string("0123456789abcdefghij", c.read));
        EXPECT_EQ(buffer[c.size], '#');  // nothing beyond the buffer's size
    }
}

TEST(DefaultFiles, MissingFileLeavesTheBufferAlone) {
    testsupport::TemporaryFolder install;
    std::array<char, 8> buffer;
    buffer.fill('#');
    EXPECT_EQ(loadDefaultTaskScript(folderOf(install), 0x000E0F01, buffer.data(), 8), 0u);
    EXPECT_EQ(loadDefaultConfig(folderOf(install), 0x000E0F01, buffer.data(), 8), 0u);
    EXPECT_EQ(buffer[0], '#');
    install.write("defaultconfig/000e0f01.evl", "text");
    EXPECT_EQ(loadDefaultTaskScript(folderOf(install), 0x000E0F01, buffer.data(), 0), 0u);
    EXPECT_EQ(loadDefaultTaskScript(folderOf(install), 0x000E0F01, nullptr, 8), 0u);
    EXPECT_EQ(buffer[0], '#');
}

TEST(DefaultFiles, ConfigurationIsReadWhole) {
    testsupport::TemporaryFolder install;
    const std::string blob("\x00\x0E\x0F\x02\x00\x00\x00\x00", 8);
    install.write("defaultconfig/000e0f02.yra", blob);
    std::array<char, 8> buffer;
    buffer.fill('#');
    EXPECT_EQ(loadDefaultConfig(folderOf(install), 0x000E0F02, buffer.data(), 8), 8u);
    EXPECT_EQ(std::string(buffer.data(), 8), blob);
    EXPECT_EQ(loadDefaultConfig(folderOf(install), 0x000E0F02, buffer.data(), 3), 3u);
}

TEST(DefaultFiles, LongInstallFolderIsNotCut) {
    testsupport::TemporaryFolder root;
    std::string deep;
    for (int i = 0; i < 6; ++i) deep += std::string(200, static_cast<char>('a' + i)) + "/";
    root.write(deep + "defaultconfig/00080000.evl", "flow");
    std::string folder = root / deep.substr(0, deep.size() - 1);
    ASSERT_GT(folder.size(), 1100u);
    std::array<char, 16> buffer{};
    smart_string install = smart_string::fromText(folder.c_str(), static_cast<std::uint32_t>(folder.size()));
    EXPECT_EQ(loadDefaultTaskScript(install, 0x00080000, buffer.data(), 16), 4u);
    EXPECT_STREQ(buffer.data(), "flow");
}

}  // namespace
