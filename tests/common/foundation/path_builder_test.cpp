/*
 * Builds paths part by part and checks the text, the ok state and the behaviour when memory runs
 * out. Parts are joined as they are, with no separator put between them, and a failed path stays
 * failed.
 */
#include "common/foundation/path_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "support/out_of_memory.h"

namespace {

TEST(PathBuilder, JoinsPartsAndTurnsBackslashesWhenAsked) {
    struct Case {
        bool slashes;
        const char* parts[3];
        const char* path;
    };
    const Case cases[] = {
        {false, {"/opt/kiv", "/doc/", "help.htm"}, "/opt/kiv/doc/help.htm"},
        {false, {"a\\b", "", "c"}, "a\\bc"},
        {true, {"a\\b", "\\", "c\\"}, "a/b/c/"},
        {true, {"\\\\", "x", ""}, "//x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        PathBuilder path(c.slashes);
        for (const char* part : c.parts) path.add(part);
        EXPECT_TRUE(path.ok());
        EXPECT_EQ(std::string(path.c_str(), path.length()), c.path);
    }
}

TEST(PathBuilder, NullTextFailsThePath) {
    struct Case {
        const char* name;
        void (*addNull)(PathBuilder&);
    };
    // Null fails even with length 0, while an empty text is a valid part.
    const Case cases[] = {
        {"text", [](PathBuilder& p) { p.add(static_cast<const char*>(nullptr)); }},
        {"text and length", [](PathBuilder& p) { p.add(nullptr, 5); }},
        {"empty run", [](PathBuilder& p) { p.add(nullptr, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathBuilder path(true);
        path.add("/opt");
        c.addNull(path);
        EXPECT_FALSE(path.ok());
        // A later good part must neither repair the path nor be appended.
        path.add("/kiv");
        EXPECT_FALSE(path.ok());
        EXPECT_STREQ(path.c_str(), "/opt");
    }
}

TEST(PathBuilder, LongPathMovesToTheHeapWhole) {
    const std::string folder(1500, 'f');
    EXPECT_TRUE(oom::sweep([&] {
        PathBuilder path;
        path.add(folder.c_str()).add("/name");
        // Running out of memory has to show in ok(), not in a cut path.
        if (!path.ok()) return false;
        EXPECT_EQ(std::string(path.c_str(), path.length()), folder + "/name");
        return true;
    }));
}

}  // namespace
