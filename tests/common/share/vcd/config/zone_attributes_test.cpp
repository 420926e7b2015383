// The attribute block of a zone: reading with its limit, set/put/append/
// remove with theirs, and a damaged block that every change leaves alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "common/share/vcd/config/zone_attributes.h"

namespace {

// A block as the count byte and the area's bytes that matter; the rest 0.
struct Block {
    Block(std::uint8_t n, std::initializer_list<std::uint8_t> bytes) : count(n) {
        std::uint32_t i = 0;
        for (std::uint8_t b : bytes) area[i++] = b;
    }
    std::vector<std::uint8_t> bytes(std::uint32_t n) const { return {area, area + n}; }
    ZoneAttributes view() { return ZoneAttributes(count, area); }

    std::uint8_t count;
    std::uint8_t area[ZoneAttributes::kAreaSize] = {};
};

// count entries of the given total size with tag 3: fillers of length 15
// and one shorter entry for the rest.
Block filled(std::uint32_t used) {
    Block b(0, {});
    std::uint32_t at = 0;
    while (at < used) {
        const std::uint32_t length = std::min<std::uint32_t>(15, used - at - 1);
        b.area[at] = static_cast<std::uint8_t>(0x30 | length);
        at += 1 + length;
        ++b.count;
    }
    return b;
}

ZoneAttributes::Entry entry(std::uint8_t tag, std::initializer_list<std::uint8_t> value) {
    ZoneAttributes::Entry e;
    e.tag = tag;
    for (std::uint8_t v : value) e.value[e.length++] = v;
    return e;
}

TEST(ZoneAttributes, AFreshZoneGetsDistanceThenOrientation) {
    Block b(0, {});
    ZoneAttributes z = b.view();
    ASSERT_TRUE(z.set(zoneAttribute::kDistance, 0, 4));
    ASSERT_TRUE(z.put(entry(zoneAttribute::kOrientation, {0})));
    EXPECT_EQ(b.count, 2);
    EXPECT_EQ(b.bytes(8), (std::vector<std::uint8_t>{0x24, 0, 0, 0, 0, 0x11, 0, 0}));
}

TEST(ZoneAttributes, DistancesAreSixteenDotSixteenBigEndian) {
    struct Case {
        double metres;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {{1.5, {0x24, 0x00, 0x01, 0x80, 0x00}},
                          {-0.25, {0x24, 0xFF, 0xFF, 0xC0, 0x00}},
                          {-100.0, {0x24, 0xFF, 0x9C, 0x00, 0x00}}};
    for (const Case& c : cases) {
        Block b(0, {});
        ZoneAttributes z = b.view();
        const auto fixed = static_cast<std::int32_t>(c.metres * 65536.0);
        ASSERT_TRUE(z.set(zoneAttribute::kDistance, static_cast<std::uint32_t>(fixed), 0)) << c.metres;
        EXPECT_EQ(b.bytes(5), c.bytes) << c.metres;
        EXPECT_EQ(static_cast<std::int32_t>(z.value(zoneAttribute::kDistance)), fixed) << c.metres;
    }
}

TEST(ZoneAttributes, FindReadsTheFirstEntryAndItsLastByte) {
    // Tag 1 twice, a zero-length tag 4, a two-byte tag 5.
    Block b(4, {0x11, 0x07, 0x11, 0x09, 0x40, 0x52, 0x01, 0x02});
    const ZoneAttributes z = b.view();
    struct Case {
        std::uint8_t tag;
        ZoneAttributes::Found found;
        std::uint32_t value;
        std::uint8_t last;
    };
    const Case cases[] = {{1, ZoneAttributes::Found::yes, 7, 7},
                          {4, ZoneAttributes::Found::yes, 1, 1},
                          {5, ZoneAttributes::Found::yes, 0x0102, 2},
                          {2, ZoneAttributes::Found::no, 0, 0}};
    for (const Case& c : cases) {
        const ZoneAttributes::Lookup l = z.find(c.tag);
        EXPECT_EQ(l.found, c.found) << int{c.tag};
        EXPECT_EQ(l.value, c.value) << int{c.tag};
        EXPECT_EQ(l.lastByte, c.last) << int{c.tag};
    }
    EXPECT_EQ(z.usedBytes(), 8u);
}

TEST(ZoneAttributes, RemoveTakesTheLastDuplicateAndMovesTheRestDown) {
    Block b(3, {0x11, 0x07, 0x22, 0xAA, 0xBB, 0x11, 0x09});
    ZoneAttributes z = b.view();
    ASSERT_TRUE(z.remove(1));
    EXPECT_EQ(b.count, 2);
    EXPECT_EQ(b.bytes(8), (std::vector<std::uint8_t>{0x11, 0x07, 0x22, 0xAA, 0xBB, 0, 0, 0}));
    EXPECT_EQ(z.value(1), 7u);
    // No such entry: success, nothing changes; a tag above 15 fails.
    ASSERT_TRUE(z.remove(9));
    EXPECT_EQ(b.count, 2);
    EXPECT_FALSE(z.remove(16));
    // The last entry of the area can go too.
    ASSERT_TRUE(z.remove(2));
    EXPECT_EQ(b.bytes(3), (std::vector<std::uint8_t>{0x11, 0x07, 0}));
}

TEST(ZoneAttributes, PutOverwritesInPlaceOrReplacesByLength) {
    // The same length: bytes in place, the order kept.
    Block same(2, {0x11, 0x00, 0x24, 1, 2, 3, 4});
    ZoneAttributes z = same.view();
    ASSERT_TRUE(z.put(entry(1, {1})));
    EXPECT_EQ(same.bytes(7), (std::vector<std::uint8_t>{0x11, 0x01, 0x24, 1, 2, 3, 4}));
    // Another length: the old entry goes and the new one comes last.
    Block other(2, {0x11, 0x00, 0x24, 1, 2, 3, 4});
    ZoneAttributes o = other.view();
    ASSERT_TRUE(o.put(entry(1, {0, 1})));
    EXPECT_EQ(other.count, 2);
    EXPECT_EQ(other.bytes(8), (std::vector<std::uint8_t>{0x24, 1, 2, 3, 4, 0x12, 0, 1}));
    // Lengths above 15 and tags above 15 are refused by set.
    EXPECT_FALSE(o.set(1, 0, 16));
    EXPECT_FALSE(o.set(16, 0, 1));
}

TEST(ZoneAttributes, AppendEndsOneByteShortOfWhatAReadAccepts) {
    struct Case {
        std::uint32_t used;    // bytes in use before
        std::uint8_t length;   // of the appended entry
        bool appended;
    };
    // The entry's last byte at area[62] fits; at area[63] it does not.
    const Case cases[] = {{58, 4, true}, {59, 4, false}, {62, 0, true}, {63, 0, false}, {0, 15, true}};
    for (const Case& c : cases) {
        Block b = filled(c.used);
        const std::uint8_t count = b.count;
        ZoneAttributes z = b.view();
        ZoneAttributes::Entry e;
        e.tag = 2;
        e.length = c.length;
        EXPECT_EQ(z.append(e), c.appended) << c.used << " + " << int{c.length};
        EXPECT_EQ(b.count, count + (c.appended ? 1 : 0)) << c.used;
    }
    // An entry a camera wrote up to area[63] is read.
    Block camera = filled(59);
    camera.area[59] = 0x24;
    camera.area[63] = 0x05;
    ++camera.count;
    const ZoneAttributes read = camera.view();
    EXPECT_FALSE(read.damaged());
    EXPECT_EQ(read.value(2), 5u);
}

TEST(ZoneAttributes, AppendStopsAtFifteenEntries) {
    Block b(0, {});
    ZoneAttributes z = b.view();
    for (int i = 0; i < 15; ++i) ASSERT_TRUE(z.append(entry(3, {})));
    EXPECT_FALSE(z.append(entry(3, {})));
    EXPECT_EQ(b.count, 15);
}

TEST(ZoneAttributes, ADamagedBlockIsReadUpToTheDamageAndNeverChanged) {
    // Tag 1 first, then an entry at offset 50 claiming 15 bytes: 50 + 15 > 63.
    Block b = filled(50);
    b.area[0] = 0x1F;  // tag 1, first filler's length stays 15
    b.area[50] = 0x2F;
    b.count += 1;
    const Block before = b;
    ZoneAttributes z = b.view();
    EXPECT_TRUE(z.damaged());
    EXPECT_EQ(z.find(1).found, ZoneAttributes::Found::yes);
    EXPECT_EQ(z.find(2).found, ZoneAttributes::Found::damaged);
    EXPECT_FALSE(z.set(2, 7, 4));
    EXPECT_FALSE(z.put(entry(1, {1})));
    EXPECT_FALSE(z.remove(1));
    EXPECT_FALSE(z.append(entry(4, {})));
    EXPECT_EQ(b.count, before.count);
    EXPECT_EQ(b.bytes(64), before.bytes(64));
    // A count beyond the entries the area can hold runs off its end.
    Block runaway = filled(64);
    runaway.count += 3;
    EXPECT_TRUE(runaway.view().damaged());
    EXPECT_EQ(runaway.view().find(9).found, ZoneAttributes::Found::damaged);
}

TEST(ZoneAttributes, APutThatDoesNotFitKeepsTheOldEntry) {
    // 60 bytes used, tag 1 of length 1 last; replacing it by 5 bytes would
    // end at area[63].
    Block b = filled(58);
    b.area[58] = 0x11;
    b.area[59] = 0x01;
    ++b.count;
    const Block before = b;
    ZoneAttributes z = b.view();
    EXPECT_FALSE(z.put(entry(1, {0, 0, 0, 0, 1})));
    EXPECT_EQ(b.count, before.count);
    EXPECT_EQ(b.bytes(64), before.bytes(64));
}

}  // namespace
