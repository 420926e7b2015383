#include "common/share/unzip/zlib_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "common/foundation/tracked_memory_testing.h"

namespace {

TEST(ZlibMemory, BlocksComeZeroedWithTheHooksLabels) {
    constexpr uInt items = 25;
    constexpr uInt size = 12;
    trackedAllocHook::reset();
    // A block written over and given back is the one most likely handed out
    // again.
    voidpf dirty = zlibAlloc(Z_NULL, items, size);
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0xab, items * size);
    zlibFree(Z_NULL, dirty);

    voidpf block = zlibAlloc(Z_NULL, items, size);
    ASSERT_NE(block, nullptr);
    const trackedAllocHook::Call alloc = trackedAllocHook::lastAlloc();
    EXPECT_EQ(std::string(alloc.source), "src/common/share/zlib/zutil");
    EXPECT_EQ(alloc.line, 313);
    EXPECT_EQ(alloc.size, std::size_t{items} * size);
    EXPECT_EQ(alloc.alignment, 8u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    for (uInt i = 0; i < items * size; ++i) ASSERT_EQ(bytes[i], 0) << i;

    zlibFree(Z_NULL, block);
    const trackedAllocHook::Call release = trackedAllocHook::lastFree();
    EXPECT_EQ(std::string(release.source), "src/common/share/zlib/zutil");
    EXPECT_EQ(release.line, 327);
    EXPECT_EQ(trackedAllocHook::counts().frees, 2u);
    trackedAllocHook::reset();
}

}  // namespace
