/*
 * Checks the map that keeps a signed use count for each pair of type and id. The cases cover
 * lookup and clearing, the limits of the eight-bit count, and growth when memory runs out.
 */
#include "common/evl/geometry_use_map.h"

#include <gtest/gtest.h>

#include "support/out_of_memory.h"

namespace {

TEST(GeometryUseMap, CountsPerTypeAndId) {
    GeometryUseMap map;
    EXPECT_EQ(map.count(2, 1), 0);
    struct Step {
        std::uint16_t type, id;
        std::int8_t delta;
    };
    // Keys that sort differently by id and by type, and the same id under
    // two types.
    const Step steps[] = {{20, 1, 1}, {2, 1, 1}, {2, 1, 1}, {2, 7, -1}, {20, 1, -1}, {2, 65535, 1}, {65535, 0, 1}};
    for (const Step& s : steps) ASSERT_TRUE(map.add(s.type, s.id, s.delta));
    EXPECT_EQ(map.count(2, 1), 2);
    EXPECT_EQ(map.count(2, 7), -1);
    EXPECT_EQ(map.count(20, 1), 0);
    EXPECT_EQ(map.count(2, 65535), 1);
    EXPECT_EQ(map.count(65535, 0), 1);
    EXPECT_EQ(map.count(20, 2), 0);
    // The pair 20 and 1 was added and withdrawn, so its count is 0, yet it remains an entry and is
    // one of the five.
    EXPECT_EQ(map.size(), 5u);
    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_EQ(map.count(2, 1), 0);
}

TEST(GeometryUseMap, SaturatesAtTheByteLimits) {
    GeometryUseMap map;
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(map.add(2, 1, 1));
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(map.add(2, 2, -1));
    EXPECT_EQ(map.count(2, 1), 127);
    EXPECT_EQ(map.count(2, 2), -128);
}

TEST(GeometryUseMap, GrowingKeepsEveryEntry) {
    EXPECT_TRUE(oom::sweep([] {
        GeometryUseMap map;
        for (std::uint16_t id = 100; id > 0; --id) {
            if (!map.add(21, id, static_cast<std::int8_t>(id % 7))) {
                // What was there before the failed growth is still there.
                for (std::uint16_t k = 100; k > id; --k) EXPECT_EQ(map.count(21, k), k % 7);
                EXPECT_EQ(map.count(21, id), 0);
                return false;
            }
        }
        for (std::uint16_t id = 1; id <= 100; ++id) {
            // Multiples of 7 are added with a delta of 0 and read as 0 even if absent, so only the
            // size check below shows that they got an entry.
            if (map.count(21, id) != id % 7) return false;
        }
        return map.size() == 100;
    }));
}

}  // namespace
