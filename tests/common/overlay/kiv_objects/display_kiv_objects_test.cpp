/*
 * Feeds object packets to a display attached to a canvas and checks which colour the stored
 * records get. A colour effect for the object wins over the alarm colour, provided the display has
 * an effect manager when the packet arrives.
 */
#include "common/overlay/kiv_objects/display_kiv_objects.h"

#include <gtest/gtest.h>

#include "common/overlay/objects/object_packets.h"

namespace {

using overlaytest::Bytes;

TEST(DisplayKIVObjects, ObjectsTakeTheirEffectColours) {
    Canvas canvas(nullptr, nullptr);
    canvas.setDisplayFlags(0xFF);
    DisplayKIVObjects display;
    EXPECT_EQ(display.trajectoryMenuId, 33044u);
    EXPECT_FALSE(display.menuEnabled);
    EXPECT_EQ(display.setImageSize(704, 576), nullptr);  // no canvas yet
    canvas.setPlane(0, &display);
    EXPECT_EQ(display.setImageSize(352, 288), &canvas);
    EXPECT_EQ(canvas.width(), 352);

    EffectManager effects;
    EffectObjColor green;
    green.set(1, 100, 200, 3, Effect::kObjectColorCode);
    green.setObject(7, 1);
    green.setColor(0xFF00FF00);
    ASSERT_TRUE(effects.addIfNew(green));
    // Time 150 lies between the effect's 100 and 200, so the effect applies while the packets are
    // fed.
    effects.setCurrentTime(150);

    const VCDObjectProperties shape = overlaytest::box(10, 10, 30, 40);
    auto feed = [&](std::uint32_t id, std::uint8_t flags) {
        const Bytes p = overlaytest::objectPacket(id, flags, &shape);
        display.processObjectPacket(p.data(), static_cast<std::uint32_t>(p.size()));
    };
    // Without the manager the table's colours hold.
    feed(7, 0x40);
    display.effectManager = &effects;
    feed(7, 0x40);  // an effect keeps its colour over the alarm colour
    feed(8, 0x40);  // no effect for this object
    const Bytes broken = {0, 0, 0};
    display.processObjectPacket(broken.data(), static_cast<std::uint32_t>(broken.size()));
    const ObjectTable& t = display.currentObjects();
    // Object 7 was fed twice and counts as two records, while the packet of three bytes adds none.
    // The first record keeps the alarm colour even though the manager was set afterwards.
    ASSERT_EQ(t.total(), 3u);
    EXPECT_EQ(t.at(0)->colour, display.colour(DisplayVCD::kAlarmPen));
    EXPECT_EQ(t.at(1)->colour, 0xFF00FF00u);
    EXPECT_EQ(t.at(2)->colour, display.colour(DisplayVCD::kAlarmPen));
    // The display is destroyed before the canvas, so it is detached first.
    canvas.setPlane(0, nullptr);
}

}  // namespace
