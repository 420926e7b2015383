#pragma once
// An ObjectProp record for tests: a box-shaped polygon of w x h at (x, y),
// written by the stream's own object encoder, with optional sub-tags.

#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/foundation/bit_writer.h"
#include "common/share/vcd/metadata/object_encoder.h"

namespace vcdtest {

inline std::vector<std::uint8_t> boxObjectRecord(
    std::uint32_t id, std::uint8_t flags, int x, int y, int w = 10, int h = 20,
    const std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>>& extra = {}) {
    std::uint8_t buffer[1024];
    C_VCDObjectEncoder encoder(BitWriter(buffer, sizeof buffer));
    VCDObjectProperties shape;
    initVCDObjectProperties(shape);
    EXPECT_TRUE(shape.begin(x, y));
    EXPECT_TRUE(shape.addPoint(x + w, y));
    EXPECT_TRUE(shape.addPoint(x + w, y + h));
    EXPECT_TRUE(shape.addPoint(x, y + h));
    EXPECT_TRUE(shape.close());
    EXPECT_TRUE(encoder.beginObject(id, flags, 0));
    EXPECT_TRUE(encoder.putCurrentShape(shape));
    for (const auto& [sub, payload] : extra) {
        EXPECT_TRUE(encoder.putSubTag(sub, payload.data(), static_cast<std::uint32_t>(payload.size())));
    }
    const BitWriter out = encoder.getWriter();
    return std::vector<std::uint8_t>(buffer, buffer + out.byteLength());
}

}  // namespace vcdtest
