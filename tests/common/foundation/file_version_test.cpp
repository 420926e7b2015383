#include "common/foundation/file_version.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "gunwale_version.h"
#include "support/temporary_folder.h"

namespace {

smart_string text(const std::string& s) {
    return smart_string::fromText(s.c_str(), static_cast<std::uint32_t>(s.size()));
}

TEST(FileVersion, ThreeOutcomesOfTheResource) {
    struct Case {
        std::optional<std::string> sidecar;
        std::string version;
    };
    const Case cases[] = {
        {std::nullopt, ""},
        {"devel\n", "devel"},
        {"1.2.3.4\n", "1.2.3.4"},
        {"65535.0.10.7\n", "65535.0.10.7"},
        {"not a version\n", ""},  // a root block without the signature
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sidecar.value_or("<none>"));
        testsupport::TemporaryFolder folder;
        folder.write("gunwale_ui.dll", "");
        if (c.sidecar) folder.write("gunwale_ui.dll.version", *c.sidecar);
        smart_string version = getFileVersionString(text(folder.path()), text("gunwale_ui.dll"));
        EXPECT_EQ(std::string(version.c_str(), version.length()), c.version);
        EXPECT_EQ(version.capacity(), 128u);
        EXPECT_EQ(version.growStep(), 1024u);
    }
}

TEST(FileVersion, BuildStagesThePluginVersion) {
    smart_string version = getFileVersionString(text(GUNWALE_BINARY_DIR "/plugin"), text("gunwale_ui.dll"));
    EXPECT_STREQ(version.c_str(), GUNWALE_FILE_VERSION);
}

}  // namespace
