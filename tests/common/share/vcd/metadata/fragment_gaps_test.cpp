#include "common/share/vcd/metadata/fragment_gaps.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

TEST(FragmentGaps, SpreadsChunksWithGapsForEveryOverlap) {
    struct Case {
        const char* name;
        std::uint32_t n;
        std::uint32_t chunk;
        std::uint32_t gap;
        std::ptrdiff_t shift;  // destination - source
    };
    const Case cases[] = {
        {"in place, the sub-tag case", 130, 63, 2, 0},
        {"two bytes up, the encoder's case", 130, 63, 2, 2},
        {"far up", 300, 63, 2, 500},
        {"down", 300, 63, 2, -100},
        {"down by less than the gaps add", 300, 10, 4, -20},
        {"exact chunks", 126, 63, 2, 3},
        {"one chunk", 40, 63, 2, 7},
        {"tag fragments", 5000, 4095, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> area(20000, 0xEE);
        const std::size_t src = 6000;
        std::vector<std::uint8_t> payload(c.n);
        std::iota(payload.begin(), payload.end(), 1);
        std::copy(payload.begin(), payload.end(), area.begin() + static_cast<std::ptrdiff_t>(src));
        std::uint8_t* dst = area.data() + src + c.shift;
        ASSERT_EQ(insertFragmentGaps(area.data() + src, c.n, dst, c.chunk, c.gap), 0u);
        for (std::uint32_t i = 0; i < c.n; ++i) {
            const std::uint32_t at = i + (i / c.chunk) * c.gap;
            ASSERT_EQ(dst[at], payload[i]) << "byte " << i;
        }
        EXPECT_EQ(fragmentedSize(c.n, c.chunk, c.gap), c.n + c.gap * ((c.n + c.chunk - 1) / c.chunk - 1));
    }
}

TEST(FragmentGaps, Limits) {
    std::uint8_t a[4] = {1, 2, 3, 4};
    std::uint8_t b[8] = {};
    EXPECT_EQ(insertFragmentGaps(a, 0, b, 63, 2), 0u);
    EXPECT_EQ(insertFragmentGaps(a, 4, b, 0, 2), 4u);
    EXPECT_EQ(fragmentedSize(0, 63, 2), 0u);
    EXPECT_EQ(fragmentedSize(63, 63, 2), 63u);
    EXPECT_EQ(fragmentedSize(64, 63, 2), 66u);
    EXPECT_EQ(fragmentedSize(5000, 4095, 4), 5004u);
}

}  // namespace
