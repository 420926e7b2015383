/*
 * Makes configuration blobs by passing a ConfigDataBase through load and store. A small tag
 * container is loaded first, then the ship area is placed, and the caller's edit runs last before
 * storing, so it can change what the earlier steps set. A failed step is a non-fatal expectation,
 * and the blob is returned regardless.
 */
#include "support/ship_configuration.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "support/config_blob_builder.h"

namespace testsupport {

// The product is truncated: 0.45 becomes 14745 (from 14745.6) and 1 becomes 32768. Both fractions
// must be non-negative and below 2 to fit 16 bits.
KIVConfigPoint unitPoint(float x, float y) {
    return KIVConfigPoint{static_cast<std::uint16_t>(x * 32768), static_cast<std::uint16_t>(y * 32768)};
}

void placeShip(ShipArea& ship) {
    ship.flag0 = true;
    // Four corners are stored as 4 - 3 = 1.
    ship.pointCountMinus3 = 1;
    ship.points[0] = unitPoint(0.45f, 0), ship.points[1] = unitPoint(1, 0);
    ship.points[2] = unitPoint(1, 0.833f), ship.points[3] = unitPoint(0.45f, 0.833f);
}

std::string shipConfiguration(const std::function<void(ConfigDataBase&)>& edit, bool imager, bool frameSize) {
    configtest::ContainerBuilder builder(0x000E0F02);
    if (frameSize) builder.tag(75, {0x02, 0xC0, 0x02, 0x40});
    if (imager) builder.tag(76, {0x80, 0x00, 0x00, 0x04, 0xB0, 0x00, 0x00, 0x03, 0xD4});
    const configtest::Bytes start = builder.end().bytes();
    auto record = std::make_unique<ConfigDataBase>();
    EXPECT_TRUE(record->setSplitConfiguration(start.data(), std::uint32_t(start.size())));
    EXPECT_TRUE(record->load());
    placeShip(record->tag89);
    record->setTagPresent(89, true);
    edit(*record);
    EXPECT_TRUE(record->store());
    std::string blob(record->configurationSize(), '\0');
    EXPECT_EQ(record->getConfiguration(reinterpret_cast<std::uint8_t*>(blob.data()), std::uint32_t(blob.size())),
              blob.size());
    return blob;
}

void calibrate(ConfigDataBase& r) {
    r.tagFF10.presence = 0x08 | 0x80 | 0x40 | 0x20;
    r.tagFF10.p3a = 9830, r.tagFF10.p3b = 13107;
    r.tagFF10.p7 = 14u << 16;
    r.tagFF10.p6 = 3 << 16;
    r.tagFF10.p5 = 1000;
}

}  // namespace testsupport
