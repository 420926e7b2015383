/*
 * Pins the exact bytes of the tags the rule engine puts into a frame, and of the flag words they
 * are made from. The tests go from payload bits to flag words, from those to the alarm word, and
 * then through patchStateTags into a whole packet; the remaining builders are compared as hex
 * text. A tag starts with a big-endian header of 16 bits id, 4 bits layer and 12 bits length.
 * State flags travel mirrored, so flag 0 is the top bit of the first payload byte.
 */
#include "common/share/rule_engine/live/rule_frame_tags.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/share/evtmgr/event_ifc.h"
#include "common/share/evtmgr/wrapper_events.h"
#include "support/config_blob_builder.h"
#include "support/vcd_packet_builder.h"

namespace {

using vcdtest::Bytes;
using vcdtest::PacketBuilder;
using vcdtest::RtpHeader;

std::string hex(const std::uint8_t* p, std::uint32_t n) {
    std::string out;
    char b[3];
    for (std::uint32_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        out += b;
    }
    return out;
}

TEST(RuleFrameTags, EventStateBitsFromCameraPayloadsAndRuleEvents) {
    struct Payload {
        Bytes bytes;
        std::uint32_t flags;
    };
    // 0x20 is the third bit from the top of its byte, hence flag 2, 0x4. In the sixth row 0xC1
    // mirrors to 0x83, 0x3C to itself and 0xF0 to 0x0F, which joins 0x83 as 0x8F.
    const Payload payloads[] = {
        {{0x80, 0x00}, 0x1},
        {{0x00, 0x01}, 0x8000},
        {{0x20, 0x00}, 0x4},
        {{0, 0, 0, 0, 0x80}, 0x1},  // bit 32 wraps to flag 0
        {{0, 0, 0, 0x01}, 0x80000000u},
        {{0xC1, 0x3C, 0, 0, 0xF0}, 0x3C8F},  // each byte reversed in place; the fifth ORs onto the first
        {{}, 0},
    };
    for (const Payload& p : payloads) {
        EXPECT_EQ(eventStateBitsFromPayload(p.bytes.data(), static_cast<std::uint32_t>(p.bytes.size())), p.flags)
            << hex(p.bytes.data(), static_cast<std::uint32_t>(p.bytes.size()));
    }
    struct Id {
        std::uint32_t id;
        std::uint32_t bit;
    };
    // Id 0x20000 + n sets bit n - 1 for n from 1 to 16. The zero rows probe n = 17, n = 0 and ids
    // that match in the low half alone.
    const Id ids[] = {{0x20003, 0x4}, {0x20001, 0x1}, {0x20010, 0x8000}, {0x20011, 0}, {0x20000, 0}, {0x30003, 0},
                      {0x120003, 0}};
    for (const Id& i : ids) EXPECT_EQ(ruleEventStateBit(i.id), i.bit) << std::hex << i.id;
}

TEST(RuleFrameTags, TheAlarmWordPutsTheReversedAlarmFlagsAboveTheEventStates) {
    struct Case {
        std::uint32_t eventStates, alarmFlags;
        bool rulesActive;
        std::uint32_t word;
    };
    // Flag 9, 0x200, lands on bit 15 - 9 = 6 of the upper half, 0x0040. In the seventh row 0x2
    // mirrors to 0x4000 and the raised bit 0 adds 0x8000, above the unchanged event states.
    const Case cases[] = {
        {0, 0, true, 0},
        {0x4, 0, true, 0x80000004u},        // an event state raises alarm bit 0
        {0, 0x200, true, 0x80400000u},      // so does the forced flag
        {0, 0x200, false, 0x00400000u},     // not without rules
        {0, 0x1, true, 0},                  // bit 0 is the rules' while they run
        {0, 0x1, false, 0x80000000u},
        {0x8001, 0x2, true, 0xC0008001u},
        {0, 0x1234, false, 0x2C480000u},    // all 16 flags mirrored
        {0, 0x18000, false, 0x00010000u},   // none above them
    };
    for (const Case& c : cases) {
        EXPECT_EQ(composeAlarmWord(c.eventStates, c.alarmFlags, c.rulesActive), c.word)
            << std::hex << c.eventStates << " " << c.alarmFlags << " " << c.rulesActive;
    }
}

TEST(RuleFrameTags, Reverse16MirrorsEveryLowHalfAndDropsTheBitsAbove) {
    for (std::uint32_t v = 0; v <= 0xFFFFu; ++v) {
        std::uint32_t mirrored = 0;
        for (std::uint32_t k = 0; k < 16; ++k) mirrored |= ((v >> k) & 1u) << (15 - k);
        ASSERT_EQ(reverse16(v), mirrored) << std::hex << v;
        ASSERT_EQ(reverse16(v | 0xABCD0000u), mirrored) << std::hex << v;
    }
}

TEST(RuleFrameTags, StateTagsOfLayer0AreRewrittenOrIgnored) {
    const Bytes bytes = PacketBuilder(RtpHeader{})
                            .tag(5, {0xFF, 0xFF})
                            .tag(2, {0x00, 0x00})
                            .tag(5, {1, 2, 3})
                            .tag(2, {7})
                            .tag(5, {0xAA, 0xAA}, 3)
                            .tag(4, {5, 5})
                            .bytes();
    C_RTPPacket p;
    ASSERT_TRUE(p.assign(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    // 0x4 is flag 2, mirrored to bit 13, 0x2000. An event state is set, so alarm flags 0x2 become
    // 0x3, mirrored 0xC000.
    patchStateTags(p, 0x4, 0x2);
    EXPECT_EQ(hex(p.data() + 12, p.length() - 12),
              "00050002" "2000"       // event state 3
              "00020002" "c000"       // alarm bits 0 (raised) and 1
              "00090003" "010203"     // wrong lengths become Ignore
              "00090001" "07"
              "00053002" "aaaa"       // another layer stays
              "00040002" "0505");
    // The rewrite is in place: a tag of the wrong length changes its id alone, so the tags behind
    // it keep their offsets.
    EXPECT_EQ(p.length(), bytes.size());
}

TEST(RuleFrameTags, RuleEventsBecomeStdEvent1OrSystemEventTags) {
    C_EventKIV kiv;
    kiv.type = 0x20003;
    kiv.startTime = 0x01020304;
    // Unlike startTime, which is sent in the payload, this time goes only to the tag's time field.
    kiv.time = 900;
    kiv.objectId = 7;
    C_EventSystem system;
    system.type = 0x150001;
    system.startTime = 5;
    system.time = 6;
    system.value = 0xAABBCCDD;
    C_VCDTagPacket128 tag;
    ASSERT_TRUE(buildRuleEventTag(kiv, tag));
    EXPECT_EQ(hex(tag.data(), tag.length()), "0011000c" "01020304" "00020003" "00000007");
    EXPECT_EQ(tag.time, 900u);
    ASSERT_TRUE(buildRuleEventTag(system, tag));
    EXPECT_EQ(hex(tag.data(), tag.length()), "0010000c" "00000005" "00150001" "aabbccdd");
    EXPECT_EQ(tag.time, 6u);
    // Neither of the two accepted event classes. The refusal must come before any write, so id 16
    // of the system event is still there.
    C_EventState other(3);
    EXPECT_FALSE(buildRuleEventTag(other, tag));
    EXPECT_EQ(tag.tagId(), 16) << "the tag was touched";
}

TEST(RuleFrameTags, ObjectStateAndCounterTags) {
    C_VCDTagPacket256 tag;
    ASSERT_TRUE(buildObjectStateTag(0x01020304, 0x5, tag));  // states 1 and 3
    EXPECT_EQ(hex(tag.data(), tag.length()), "00200006" "01020304" "a000");
    const std::uint8_t ids[] = {1, 32};
    const std::uint32_t values[] = {7, 0xFFFFFFFFu};
    // A count byte, then five bytes a counter: id and big-endian value. Two counters make 1 + 2 *
    // 5 = 11, the 0x0b of the header.
    ASSERT_TRUE(buildCounterTag(ids, values, 2, tag));
    EXPECT_EQ(hex(tag.data(), tag.length()), "0026000b" "02" "0100000007" "20ffffffff");
    ASSERT_TRUE(buildCounterTag(nullptr, nullptr, 0, tag));
    EXPECT_EQ(hex(tag.data(), tag.length()), "00260001" "00");
    // 32 counters take 165 bytes: too many for a 128-byte tag packet.
    C_VCDTagPacket128 small;
    const std::uint8_t many[32] = {};
    const std::uint32_t zeros[32] = {};
    EXPECT_FALSE(buildCounterTag(many, zeros, 32, small));
    EXPECT_EQ(small.length(), 0u);
    EXPECT_TRUE(buildCounterTag(many, zeros, 32, tag));
    EXPECT_EQ(tag.length(), 4u + 161u);
}

TEST(RuleFrameTags, TheConfigHashDigestsTheWholeScriptTagPayload) {
    using configtest::ContainerBuilder;
    std::uint8_t digest[16];
    // MD5("abc") from RFC 1321's test suite.
    const Bytes withScript = ContainerBuilder(0x08000110).tag(200, {1}).tag(17, {'a', 'b', 'c'}).end().bytes();
    scriptTagDigest(withScript.data(), static_cast<std::uint32_t>(withScript.size()), digest);
    EXPECT_EQ(hex(digest, 16), "900150983cd24fb0d6963f7d28e17f72");
    C_VCDTagPacket128 tag;
    ASSERT_TRUE(buildConfigHashTag(digest, tag));
    EXPECT_EQ(hex(tag.data(), tag.length()), "003c0011" "00" "900150983cd24fb0d6963f7d28e17f72");

    const Bytes without = ContainerBuilder(0x08000110).tag(200, {1}).end().bytes();
    // The buffer still holds the first hash, so the zeros show that a container without the script
    // tag overwrites the digest.
    scriptTagDigest(without.data(), static_cast<std::uint32_t>(without.size()), digest);
    EXPECT_EQ(hex(digest, 16), std::string(32, '0'));
}

}  // namespace
