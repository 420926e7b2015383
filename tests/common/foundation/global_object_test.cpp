/*
 * Follows a GlobalObject through build, use, destroy and rebuild, with a payload that logs its
 * construction and destruction to a shared event list. Both tests compare that log, so a missing
 * or doubled call shows up.
 */
#include "common/foundation/global_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_events;

struct Recorded {
    explicit Recorded(int v = 7) : value(v) { g_events.push_back("construct " + std::to_string(v)); }
    ~Recorded() { g_events.push_back("destroy " + std::to_string(value)); }
    int value;
};

TEST(GlobalObject, BuildsOnceAndEndsOnce) {
    static GlobalObject<Recorded> object;
    // The list is shared by both tests, so old events are dropped first.
    g_events.clear();
    EXPECT_FALSE(object.built());
    EXPECT_TRUE(object.build(3));
    EXPECT_FALSE(object.build(4));  // already there: arguments unused
    EXPECT_EQ(object.get().value, 3);
    EXPECT_TRUE(object.destroy());
    EXPECT_FALSE(object.destroy());
    EXPECT_FALSE(object.built());
    EXPECT_EQ(g_events, (std::vector<std::string>{"construct 3", "destroy 3"}));
}

TEST(GlobalObject, FirstUseBuildsAndUseAfterDestroyBuildsAfresh) {
    static GlobalObject<Recorded> object;
    g_events.clear();
    // Builds with the default 7; the new value 9 then appears in the destroy event.
    object.get().value = 9;
    EXPECT_TRUE(object.built());
    object.destroy();
    EXPECT_EQ(object.get().value, 7);
    object.destroy();
    EXPECT_EQ(g_events, (std::vector<std::string>{"construct 7", "destroy 9", "construct 7", "destroy 7"}));
}

}  // namespace
