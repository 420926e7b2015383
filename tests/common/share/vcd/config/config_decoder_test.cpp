// The configuration container walk: framing, long lengths, extra words,
// the end tag, truncation and the id checks of the per-tag readers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/config/config_decoder.h"
#include "support/config_blob_builder.h"
#include "support/out_of_memory.h"

namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;
using configtest::countingBytes;

struct SeenTag {
    std::uint16_t id;
    std::uint32_t length;
    std::uint32_t header;
    std::uint32_t extra;
    std::uint32_t offset;
    Bytes payload;
};

struct Walk {
    bool opened = false;
    std::uint32_t version = 0;
    std::vector<SeenTag> tags;
    KIVConfigWalkEnd end = KIVConfigWalkEnd::None;
    std::uint32_t stopOffset = 0;
};

Walk walk(const Bytes& blob) {
    Walk w;
    C_KIVConfigDecoder d;
    w.opened = d.open(BitReader(blob.data(), static_cast<std::uint32_t>(blob.size())));
    w.version = d.getVersion();
    while (d.hasTag()) {
        BitReader r = d.getTagReader();
        SeenTag t{d.getTagId(), d.getTagPayloadLength(), d.getTagHeaderSize(), d.getTagExtra(),
                  static_cast<std::uint32_t>(d.getTagStart() - blob.data()), Bytes(r.size())};
        EXPECT_TRUE(r.readBytes(t.payload.data(), r.size()));
        w.tags.push_back(t);
        d.nextTag();
    }
    w.end = d.getWalkEnd();
    w.stopOffset = static_cast<std::uint32_t>(d.getTagStart() - blob.data());
    return w;
}

TEST(ConfigDecoder, WalksTagsInOrder) {
    const Bytes blob = ContainerBuilder(0x000E0F02)
                           .tag(9, {0xC0, 0x00, 0x14})
                           .tag(0, countingBytes(6))  // id 0 with a length is an ordinary tag
                           .longTag(24, {0x0C, 0x11, 0x22, 0x33, 0x44})
                           .tag(75, {0x01, 0x60, 0x01, 0x20})
                           .end()
                           .raw({0xFF, 0xFF, 0xFF})  // not read
                           .bytes();
    const Walk w = walk(blob);
    EXPECT_TRUE(w.opened);
    EXPECT_EQ(w.version, 0x000E0F02u);
    ASSERT_EQ(w.tags.size(), 4u);
    EXPECT_EQ(w.tags[0].id, 9);
    EXPECT_EQ(w.tags[0].payload, (Bytes{0xC0, 0x00, 0x14}));
    EXPECT_EQ(w.tags[0].offset, 4u);
    EXPECT_EQ(w.tags[1].id, 0);
    EXPECT_EQ(w.tags[1].length, 6u);
    EXPECT_EQ(w.tags[2].id, 24);
    EXPECT_EQ(w.tags[2].header, 6u);
    EXPECT_EQ(w.tags[2].length, 5u);
    EXPECT_EQ(w.tags[2].payload, (Bytes{0x0C, 0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(w.tags[3].header, 4u);
    EXPECT_EQ(w.end, KIVConfigWalkEnd::EndTag);
    EXPECT_EQ(w.stopOffset, blob.size() - 7);
}

TEST(ConfigDecoder, EmptyAndShortContainers) {
    struct Case {
        const char* name;
        Bytes blob;
        bool opened;
        std::uint32_t version;
        KIVConfigWalkEnd end;
        std::uint32_t stop;
    };
    const std::vector<Case> cases = {
        {"version and end tag", ContainerBuilder(0x01020304).end().bytes(), false, 0x01020304, KIVConfigWalkEnd::EndTag, 4},
        {"version only", ContainerBuilder(0x01020304).bytes(), false, 0x01020304, KIVConfigWalkEnd::EndOfData, 4},
        {"three bytes", {1, 2, 3}, false, 0, KIVConfigWalkEnd::NoVersion, 0},
        {"nothing", {}, false, 0, KIVConfigWalkEnd::NoVersion, 0},
        {"one header byte", ContainerBuilder(5).raw({0x00}).bytes(), false, 5, KIVConfigWalkEnd::HeaderCutShort, 4},
        {"id without length", ContainerBuilder(5).raw({0x00, 0x09}).bytes(), false, 5, KIVConfigWalkEnd::HeaderCutShort, 4},
        {"long length cut", ContainerBuilder(5).raw({0x00, 0x09, 0x80, 0x00, 0x00}).bytes(), false, 5,
         KIVConfigWalkEnd::HeaderCutShort, 4},
        {"length one too large", ContainerBuilder(5).raw({0x00, 0x09, 0x00, 0x03, 1, 2}).bytes(), false, 5,
         KIVConfigWalkEnd::TagTooLong, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Walk w = walk(c.blob);
        EXPECT_EQ(w.opened, c.opened);
        EXPECT_TRUE(w.tags.empty());
        EXPECT_EQ(w.version, c.version);
        EXPECT_EQ(w.end, c.end);
        EXPECT_EQ(w.stopOffset, c.stop);
    }
}

TEST(ConfigDecoder, ExtraWord) {
    struct Case {
        std::uint16_t id;
        Bytes payload;
        std::uint32_t extra;
    };
    const std::vector<Case> cases = {
        {0x8101, {0xDE, 0xAD, 0xBE, 0xEF, 1, 2, 3, 4, 5, 6}, 0xDEADBEEF},
        {0x8101, {0xDE, 0xAD, 0xBE, 0xEF}, 0},  // not longer than 4 bytes
        {0x8FFF, {1, 2, 3, 4, 5}, 0x01020304},
        {0x9001, {0xDE, 0xAD, 0xBE, 0xEF, 1, 2}, 0},  // top bits 1001
        {0x7101, {0xDE, 0xAD, 0xBE, 0xEF, 1, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Bytes blob = ContainerBuilder(1).tag(c.id, c.payload).end().bytes();
        C_KIVConfigDecoder d;
        ASSERT_TRUE(d.open(BitReader(blob.data(), static_cast<std::uint32_t>(blob.size()))));
        EXPECT_EQ(d.getTagExtra(), c.extra);
        BitReader r = d.getTagReader();
        EXPECT_EQ(r.size(), c.payload.size());
        std::uint8_t first = 0;
        ASSERT_TRUE(r.readU8(first));  // the payload still starts at the extra word
        EXPECT_EQ(first, c.payload[0]);
    }
}

TEST(ConfigDecoder, LargePayloads) {
    // 70000 bytes: the long length form; getTagLength keeps the low 16 bits.
    const Bytes big = countingBytes(70000);
    const Bytes blob = ContainerBuilder(1).longTag(0x0042, big).tag(11, {0, 7}).end().bytes();
    const Walk w = walk(blob);
    ASSERT_EQ(w.tags.size(), 2u);
    EXPECT_EQ(w.tags[0].length, 70000u);
    EXPECT_EQ(w.tags[0].payload, big);
    EXPECT_EQ(w.tags[1].offset, 4u + 6u + 70000u);
    C_KIVConfigDecoder d;
    ASSERT_TRUE(d.open(BitReader(blob.data(), static_cast<std::uint32_t>(blob.size()))));
    EXPECT_EQ(d.getTagLength(), 70000 - 65536);

    // The largest short form and the smallest long form.
    for (std::uint32_t n : {32767u, 32768u}) {
        SCOPED_TRACE(n);
        ContainerBuilder b(1);
        if (n < 32768) {
            b.tag(0x0042, countingBytes(n));
        } else {
            b.longTag(0x0042, countingBytes(n));
        }
        const Walk v = walk(b.end().bytes());
        ASSERT_EQ(v.tags.size(), 1u);
        EXPECT_EQ(v.tags[0].length, n);
        EXPECT_EQ(v.tags[0].header, n < 32768 ? 4u : 6u);
        EXPECT_EQ(v.end, KIVConfigWalkEnd::EndTag);
    }
}

// Every cut of a well-formed blob delivers the tags that end before the cut
// and stops at the first one that does not.
TEST(ConfigDecoder, TruncationAtEveryByte) {
    const Bytes blob = ContainerBuilder(0x000A0F05)
                           .tag(9, {0xC0, 0x00, 0x14, 0x00, 0x01})
                           .longTag(0x8101, countingBytes(9))
                           .tag(31, {0x00})
                           .tag(17, {1, 0, 0, 0, 'a', 'b'})
                           .end()
                           .bytes();
    const Walk full = walk(blob);
    ASSERT_EQ(full.tags.size(), 4u);
    for (std::uint32_t cut = 0; cut <= blob.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Bytes part(blob.begin(), blob.begin() + cut);
        const Walk w = walk(part);
        std::size_t expected = 0;
        while (expected < full.tags.size() &&
               full.tags[expected].offset + full.tags[expected].header + full.tags[expected].length <= cut) {
            ++expected;
        }
        ASSERT_EQ(w.tags.size(), expected);
        for (std::size_t i = 0; i < expected; ++i) EXPECT_EQ(w.tags[i].payload, full.tags[i].payload);
        if (cut < 4) {
            EXPECT_EQ(w.end, KIVConfigWalkEnd::NoVersion);
        } else if (cut == blob.size()) {
            EXPECT_EQ(w.end, KIVConfigWalkEnd::EndTag);
        } else {
            const std::uint32_t next = expected < full.tags.size() ? full.tags[expected].offset : blob.size() - 4;
            EXPECT_EQ(w.stopOffset, next);
            EXPECT_NE(w.end, KIVConfigWalkEnd::EndTag);
            EXPECT_NE(w.end, KIVConfigWalkEnd::None);
            if (cut == next) {
                EXPECT_EQ(w.end, KIVConfigWalkEnd::EndOfData);
            }
        }
    }
}

TEST(ConfigDecoder, OpenWithoutVersionAndReopen) {
    const Bytes tags = ContainerBuilder().tag(35, {7}).end().bytes();
    C_KIVConfigDecoder d;
    ASSERT_TRUE(d.openWithoutVersion(BitReader(tags.data(), static_cast<std::uint32_t>(tags.size()))));
    EXPECT_EQ(d.getVersion(), 0u);
    EXPECT_EQ(d.getTagId(), 35);
    EXPECT_FALSE(d.nextTag());
    EXPECT_FALSE(d.hasTag());
    EXPECT_TRUE(d.isValid());

    const Bytes blob = ContainerBuilder(99).tag(37, {8}).end().bytes();
    ASSERT_TRUE(d.open(BitReader(blob.data(), static_cast<std::uint32_t>(blob.size()))));
    EXPECT_EQ(d.getVersion(), 99u);
    EXPECT_EQ(d.getTagId(), 37);
}

TEST(ConfigDecoder, ReadersCheckIdsWhereTheyShould) {
    const Bytes blob = ContainerBuilder(1).tag(8, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}).end().bytes();
    C_KIVConfigDecoder d;
    ASSERT_TRUE(d.open(BitReader(blob.data(), static_cast<std::uint32_t>(blob.size()))));

    // The id-checking readers refuse tag 8 and consume nothing.
    KIVConfigTriple triple{};
    EXPECT_FALSE(d.decodeTag3(triple));
    std::uint8_t byte = 0;
    EXPECT_FALSE(d.decodeTag35(byte));
    OptionFlags flags = OptionFlags::defaults();
    EXPECT_FALSE(d.decodeTag31(flags));
    EXPECT_EQ(flags.words[0], OptionFlags::defaultWord0);

    // The slots without id check read tag 8's payload, and a second reader
    // goes on where the first stopped.
    KIVConfig_FrameResolutionTag resolution{};
    ASSERT_TRUE(d.decodeFrameResolution(resolution));
    EXPECT_EQ(resolution.width, 0x1234);
    EXPECT_EQ(resolution.height, 0x5678);
    ASSERT_TRUE(d.decodeTag70(byte));
    EXPECT_EQ(byte, 0x9A);
    ASSERT_TRUE(d.decodeTag72(byte));
    EXPECT_EQ(byte, 0xBC);
    EXPECT_FALSE(d.decodeTag72(byte));
    EXPECT_EQ(d.getTagReader().bytesLeft(), 0u);
}

TEST(ConfigDecoder, FailedReaderLeavesCursorAndRecord) {
    // Tag 3 of 5 bytes: the third value is missing.
    const Bytes blob = ContainerBuilder(1).tag(3, {0, 1, 0, 2, 0}).end().bytes();
    C_KIVConfigDecoder d;
    ASSERT_TRUE(d.open(BitReader(blob.data(), static_cast<std::uint32_t>(blob.size()))));
    KIVConfigTriple triple{9, 9, 9};
    EXPECT_FALSE(d.decodeTag3(triple));
    EXPECT_EQ(triple.first, 9);
    EXPECT_EQ(triple.second, 9);
    EXPECT_EQ(d.getTagReader().bytePosition(), 0u);
}

TEST(ConfigDecoder, ReadCountedBytes) {
    const Bytes blob = ContainerBuilder(1).tag(0x42, {3, 'a', 'b', 'c', 5, 'x'}).end().bytes();
    C_KIVConfigDecoder d;
    ASSERT_TRUE(d.open(BitReader(blob.data(), static_cast<std::uint32_t>(blob.size()))));
    char text[8] = {};
    std::uint8_t count = 2;
    EXPECT_FALSE(d.readCountedBytes(text, count));  // 3 > capacity 2
    EXPECT_EQ(count, 2);
    count = 3;
    ASSERT_TRUE(d.readCountedBytes(text, count));
    EXPECT_EQ(count, 3);
    EXPECT_STREQ(text, "abc");
    count = 8;
    EXPECT_FALSE(d.readCountedBytes(text, count));  // 5 announced, 1 present
    EXPECT_EQ(count, 8);
}

TEST(ConfigDecoder, FactoryUsesTrackedMemory) {
    EXPECT_TRUE(oom::sweep([] {
        C_KIVConfigDecoder* d = createKIVConfigDecoder();
        if (d == nullptr) return false;
        const Bytes blob = ContainerBuilder(7).tag(35, {1}).end().bytes();
        const bool ok = d->open(BitReader(blob.data(), static_cast<std::uint32_t>(blob.size()))) && d->getVersion() == 7;
        destroyKIVConfigDecoder(d);
        return ok;
    }));
}

}  // namespace
