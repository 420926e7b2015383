// Whole-buffer edits of configuration parts and the task-script helpers.
#include "common/share/vcd/config/config_buffer_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/share/unzip/packed_buffer.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "support/config_blob_builder.h"
#include "support/out_of_memory.h"

namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;
using configtest::countingBytes;

constexpr std::uint32_t kPart = 2028;

Bytes padded(Bytes bytes, std::size_t size = kPart) {
    bytes.resize(size, 0);
    return bytes;
}

struct TraceCapture {
    TraceCapture() { traceLogTest::capture(); }
    ~TraceCapture() { traceLogTest::reset(); }
};

// An edit of a part, its result and the part it leaves (the input when it
// fails).
struct EditCase {
    const char* name;
    Bytes part;
    std::function<bool(std::uint8_t*, std::uint32_t)> edit;
    bool ok;
    Bytes expected;  // empty: unchanged
    std::uint32_t size = kPart;
};

void runEdits(const std::vector<EditCase>& cases) {
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes part = padded(c.part, c.size);
        EXPECT_EQ(c.edit(part.data(), c.size), c.ok);
        EXPECT_EQ(part, padded(c.expected.empty() ? c.part : c.expected, c.size));
    }
}

const Bytes kTags = ContainerBuilder(0x000E0F02).tag(9, {1}).tag(24, {2, 2}).tag(9, {3}).longTag(75, {4}).end().bytes();

TEST(PartEdits, DropAppendAndCopy) {
    const std::uint16_t nine[] = {9};
    const std::uint16_t absent[] = {40};
    const std::uint16_t seventyFive[] = {75, 24};
    // Used end 2014 in a 2028-byte part.
    const Bytes nearlyFull = ContainerBuilder(7).tag(1, countingBytes(2006)).end().bytes();
    const Bytes tag10 = ContainerBuilder().tag(5, countingBytes(6)).bytes();
    const Bytes tag11 = ContainerBuilder().tag(5, countingBytes(7)).bytes();
    const Bytes source = ContainerBuilder(1).tag(24, {7, 7}).tag(9, {8}).tag(2, {9}).tag(9, {10}).end().bytes();
    const std::vector<EditCase> cases = {
        {"drop every tag 9", kTags, [&](std::uint8_t* p, std::uint32_t n) { return dropTags(p, n, nine, 1); }, true,
         ContainerBuilder(0x000E0F02).tag(24, {2, 2}).longTag(75, {4}).end().bytes()},
        {"drop a long-form tag", kTags, [&](std::uint8_t* p, std::uint32_t n) { return dropTags(p, n, seventyFive, 2); },
         true, ContainerBuilder(0x000E0F02).tag(9, {1}).tag(9, {3}).end().bytes()},
        {"drop an absent id", kTags, [&](std::uint8_t* p, std::uint32_t n) { return dropTags(p, n, absent, 1); }, true,
         {}},
        {"drop in a part without version", {0, 1}, [&](std::uint8_t* p, std::uint32_t) { return dropTags(p, 3, nine, 1); },
         false, {}},
        {"append 10 bytes at used end 2014", nearlyFull,
         [&](std::uint8_t* p, std::uint32_t n) { return appendRawTag(p, n, tag10.data(), 10); }, true,
         ContainerBuilder(7).tag(1, countingBytes(2006)).raw(tag10).end().bytes()},
        {"append 11 bytes at used end 2014", nearlyFull,
         [&](std::uint8_t* p, std::uint32_t n) { return appendRawTag(p, n, tag11.data(), 11); }, false, {}},
        {"append a tag by its own header", kTags,
         [&](std::uint8_t* p, std::uint32_t n) { return appendTagBytes(p, n, tag11.data()); }, true,
         ContainerBuilder(0x000E0F02).tag(9, {1}).tag(24, {2, 2}).tag(9, {3}).longTag(75, {4}).raw(tag11).end().bytes()},
        {"append a null tag", kTags, [&](std::uint8_t* p, std::uint32_t n) { return appendTagBytes(p, n, nullptr); },
         true, {}},
        {"append over a tag that runs past the part",
         ContainerBuilder(7).tag(1, {1}).raw({0, 2, 0x10, 0}).bytes(),
         [&](std::uint8_t* p, std::uint32_t n) { return appendRawTag(p, n, tag10.data(), 10); }, true,
         ContainerBuilder(7).tag(1, {1}).raw(tag10).end().bytes()},
        {"copy listed tags in source order", ContainerBuilder(3).tag(1, {1}).end().bytes(),
         [&](std::uint8_t* p, std::uint32_t n) {
             const std::uint16_t ids[] = {9, 24};
             return copyTags(p, n, source.data(), static_cast<std::uint32_t>(source.size()), ids, 2);
         },
         true, ContainerBuilder(3).tag(1, {1}).tag(24, {7, 7}).tag(9, {8}).tag(9, {10}).end().bytes()},
        {"copy that does not fit copies nothing", nearlyFull,
         [&](std::uint8_t* p, std::uint32_t n) {
             const std::uint16_t ids[] = {9, 24};
             return copyTags(p, n, source.data(), static_cast<std::uint32_t>(source.size()), ids, 2);
         },
         false, {}},
    };
    runEdits(cases);
}

TEST(PartEdits, DroppingZeroesTheFreedBytes) {
    // A tag dropped from a part whose tail holds stale bytes behind the end.
    Bytes part = padded(ContainerBuilder(1).tag(9, countingBytes(20, 1)).tag(3, {5}).end().bytes());
    const std::uint16_t nine[] = {9};
    ASSERT_TRUE(dropTags(part.data(), kPart, nine, 1));
    EXPECT_EQ(part, padded(ContainerBuilder(1).tag(3, {5}).end().bytes()));
}

TEST(PartEdits, SetAndTruncate) {
    const Bytes sixty = countingBytes(60);
    const Bytes part = ContainerBuilder(1).tag(9, {1}).tag(3, {2}).tag(9, {4}).end().bytes();
    const KIVConfigTagLength cut[] = {{24, 1}, {75, 0}, {3, 9}};
    const Bytes longShort = ContainerBuilder(1).longTag(40, countingBytes(3)).tag(41, {1, 2}).end().bytes();
    const KIVConfigTagLength cutLong[] = {{40, 2}};
    const std::vector<EditCase> cases = {
        {"set replaces every tag of the id, at the end", part,
         [&](std::uint8_t* p, std::uint32_t n) { return setTag(p, n, 9, sixty.data(), 60); }, true,
         ContainerBuilder(1).tag(3, {2}).tag(9, sixty).end().bytes()},
        {"set a 61-byte payload", part,
         [&](std::uint8_t* p, std::uint32_t n) { return setTag(p, n, 9, countingBytes(61).data(), 61); }, false, {}},
        {"set shorter than a present tag", ContainerBuilder(1).tag(9, {1}).tag(9, {1, 2, 3}).end().bytes(),
         [&](std::uint8_t* p, std::uint32_t n) { return setTag(p, n, 9, sixty.data(), 2); }, false, {}},
        {"set without room keeps the old tag", ContainerBuilder(1).tag(9, {1}).tag(3, countingBytes(40)).end().bytes(),
         [&](std::uint8_t* p, std::uint32_t) { return setTag(p, 60, 9, sixty.data(), 10); }, false, {}, 60},
        {"truncate", kTags, [&](std::uint8_t* p, std::uint32_t n) { return truncateTags(p, n, cut, 3); }, true,
         ContainerBuilder(0x000E0F02).tag(9, {1}).tag(24, {2}).tag(9, {3}).tag(75, {}).end().bytes()},
        {"truncate a long-form header to the short form", longShort,
         [&](std::uint8_t* p, std::uint32_t n) { return truncateTags(p, n, cutLong, 1); }, true,
         ContainerBuilder(1).tag(40, {0, 1}).tag(41, {1, 2}).end().bytes()},
    };
    runEdits(cases);
}

TEST(PartEdits, TagRewrites) {
    // Tag 1 of D6's form: nameLength 1, name, byte100, word102, then bits;
    // tag 8 gives the grid word 0x211A at payload offset 9.
    const Bytes tag1 = {0x01, 0x7A, 0x32, 0x02, 0x58, 0xF0, 0x0F};
    const Bytes tag8 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x21, 0x1A};
    const Bytes tag0 = padded(countingBytes(28), 30);  // grid word 0 at offset 28
    const Bytes withTag1 = ContainerBuilder(1).tag(8, tag8).tag(1, tag1).tag(3, {5}).end().bytes();
    const Bytes tag18 = {0x01, 0x11, 0x7A, 0x32, 0x02};
    std::uint8_t flags = 0;
    const std::vector<EditCase> cases = {
        {"tag 1 to tag 18", withTag1, tag1ToTag18, true,
         ContainerBuilder(1).tag(8, tag8).tag(3, {5}).tag(18, {0x01, 0x7A, 0x32, 0x02, 0x58, 50, 0x21, 0x1A, 0xF0, 0x0F}).end().bytes()},
        {"tag 1 to tag 18, the later grid word wins", ContainerBuilder(1).tag(8, tag8).tag(0, tag0).tag(1, tag1).end().bytes(),
         tag1ToTag18, true,
         ContainerBuilder(1).tag(8, tag8).tag(0, tag0).tag(18, {0x01, 0x7A, 0x32, 0x02, 0x58, 50, 0, 0, 0xF0, 0x0F}).end().bytes()},
        {"tag 1 with tag 18 present is dropped", ContainerBuilder(1).tag(1, tag1).tag(18, tag18).end().bytes(),
         tag1ToTag18, true, ContainerBuilder(1).tag(18, tag18).end().bytes()},
        {"tag 1 without a grid word", ContainerBuilder(1).tag(1, tag1).tag(8, {1, 2}).end().bytes(), tag1ToTag18, false,
         {}},
        {"tag 1 shorter than its name", ContainerBuilder(1).tag(8, tag8).tag(1, {0x05, 1, 2}).end().bytes(),
         tag1ToTag18, false, {}},
        {"tag 1 above 128 bytes", ContainerBuilder(1).tag(8, tag8).tag(1, padded({1}, 129)).end().bytes(), tag1ToTag18,
         false, {}},
        {"layout 2", ContainerBuilder(1).tag(18, tag18).tag(3, {5}).end().bytes(), tag18ToLayout2, true,
         ContainerBuilder(1).tag(3, {5}).tag(18, {2, 0x11, 0, 0x7A, 0x32, 0x02}).end().bytes()},
        {"layout 2 already", ContainerBuilder(1).tag(18, {2, 1, 0}).tag(3, {5}).end().bytes(), tag18ToLayout2, true, {}},
        {"layout 2 of a 1-byte tag 18", ContainerBuilder(1).tag(18, {1}).end().bytes(), tag18ToLayout2, false, {}},
        {"layout 2 without tag 18", ContainerBuilder(1).tag(3, {5}).end().bytes(), tag18ToLayout2, false, {}},
        {"flags", ContainerBuilder(1).tag(18, tag18).tag(3, {5}).end().bytes(),
         [&](std::uint8_t* p, std::uint32_t n) { return tag18Flags(p, n, flags); }, true,
         ContainerBuilder(1).tag(3, {5}).tag(18, {0x01, 0x7B, 0x7A, 0x32, 0x02}).end().bytes()},
        {"flags of a tag 18 above 128 bytes", ContainerBuilder(1).tag(18, padded({1}, 129)).end().bytes(),
         [&](std::uint8_t* p, std::uint32_t n) { return tag18Flags(p, n, flags); }, false, {}},
    };
    runEdits(cases);
    EXPECT_EQ(flags, (0x11 & 0xFB) | 0x82);
}

TEST(PartEdits, DecodingRewrites) {
    // Tag 18: no name, byte100, word102, byte104, a 2 x 1 grid, bits.
    const Bytes tag18 = {0, 7, 0, 9, 3, 2, 1, 0x80};
    Bytes fullGrid = {0, 7, 0, 9, 3, 20, 16};
    fullGrid.insert(fullGrid.end(), 40, 0xFF);
    fullGrid.insert(fullGrid.end(), {8, 8, 8, 8});
    // The optional byte2 is written back as 0, the missing tail with the
    // current layout's defaults.
    const Bytes tag9 = {0xC0, 0x00, 0x14};
    const std::vector<EditCase> cases = {
        {"reset the tag-18 grid", ContainerBuilder(1).tag(18, tag18).tag(3, {5}).end().bytes(), resetTag18Grid, true,
         ContainerBuilder(1).tag(3, {5}).tag(18, fullGrid).end().bytes()},
        {"reset without tag 18", ContainerBuilder(1).tag(3, {5}).end().bytes(), resetTag18Grid, false, {}},
        {"reset a tag 18 that does not read", ContainerBuilder(1).tag(18, {0, 7}).end().bytes(), resetTag18Grid, false,
         {}},
        {"re-encode tag 9", ContainerBuilder(1).tag(9, tag9).tag(3, {5}).end().bytes(), reencodeTag9, true,
         ContainerBuilder(1).tag(3, {5}).tag(9, {0xC0, 0x00, 0x14, 0x00, 0xF0, 0x80}).end().bytes()},
        {"re-encode a six-byte tag 9", ContainerBuilder(1).tag(9, {0xC1, 0x02, 0x03, 0x04, 0x05, 0x06}).end().bytes(),
         reencodeTag9, true, ContainerBuilder(1).tag(9, {0xC1, 0x02, 0x03, 0x04, 0x05, 0x06}).end().bytes()},
        {"re-encode without tag 9", ContainerBuilder(1).tag(3, {5}).end().bytes(), reencodeTag9, false, {}},
        {"tag 0 that does not read", ContainerBuilder(1).tag(0, {1, 2}).end().bytes(), tag0ToTag36, false, {}},
        {"regrid with neither tag", ContainerBuilder(1).tag(3, {5}).end().bytes(),
         [](std::uint8_t* p, std::uint32_t n) { return regridTags8And18(p, n, 0x000E0F02); }, true, {}},
        {"regrid a tag 18 that does not read", ContainerBuilder(1).tag(18, {0, 7}).tag(3, {5}).end().bytes(),
         [](std::uint8_t* p, std::uint32_t n) { return regridTags8And18(p, n, 0x000E0F02); }, false, {}},
    };
    runEdits(cases);
}

TEST(PartEdits, RegridMovesBothMasksToTheNewGrid) {
    SettingsBlockBasedVMD vmd{};
    vmd.width = 352;
    vmd.height = 288;
    vmd.blockMask.columns = 2;
    vmd.blockMask.rows = 2;
    KIVConfigTag18 tag18{};
    tag18.columns = 2;
    tag18.rows = 2;
    std::memcpy(tag18.levels, KIVConfigTag18::defaultLevels, 4);
    Bytes body8(64);
    BitWriter w8(body8.data(), 64);
    ASSERT_TRUE(encodeKIVConfigSettingsBlockBasedVMD(w8, vmd));
    body8.resize(w8.byteLength());
    Bytes body18(64);
    BitWriter w18(body18.data(), 64);
    ASSERT_TRUE(encodeKIVConfigTag18(w18, tag18));
    body18.resize(w18.byteLength());
    Bytes part = padded(ContainerBuilder(0x000E0F02).tag(18, body18).tag(3, {5}).tag(8, body8).end().bytes());
    ASSERT_TRUE(regridTags8And18(part.data(), kPart, 0x000E0F02));

    const KavrelFormat format(0x000E0F02);
    ASSERT_TRUE(regridKIVConfigBlockMask(vmd.blockMask, format));
    ASSERT_TRUE(regridKIVConfigTag18(tag18, format));
    Bytes new8(600);
    BitWriter n8(new8.data(), 600);
    ASSERT_TRUE(encodeKIVConfigSettingsBlockBasedVMD(n8, vmd));
    new8.resize(n8.byteLength());
    Bytes new18(600);
    BitWriter n18(new18.data(), 600);
    ASSERT_TRUE(encodeKIVConfigTag18(n18, tag18));
    new18.resize(n18.byteLength());
    EXPECT_EQ(part, padded(ContainerBuilder(0x000E0F02).tag(3, {5}).tag(8, new8).tag(18, new18).end().bytes()));
    EXPECT_NE(tag18.columns, 2);
}

TEST(PartEdits, TagZeroBecomesTag36) {
    SettingsObjectBasedKIV scene{};
    scene.width = 704;
    scene.height = 576;
    scene.elevation = 0x00050000;
    scene.focalScaleX = 2952790;
    scene.focalScaleY = 2415919;
    scene.sensitivityMask.columns = 2;
    scene.sensitivityMask.rows = 1;
    Bytes first(600);
    BitWriter writer(first.data(), 600);
    ASSERT_TRUE(encodeKIVConfigSettingsObjectBasedKIVFirstForm(writer, scene));
    first.resize(writer.byteLength());
    // What tag 36 of the scene as read holds.
    SettingsObjectBasedKIV read{};
    BitReader reader(first.data(), static_cast<std::uint32_t>(first.size()));
    ASSERT_TRUE(decodeKIVConfigSettingsObjectBasedKIVFirstForm(reader, read));
    Bytes second(600);
    BitWriter writer36(second.data(), 600);
    ASSERT_TRUE(encodeKIVConfigSettingsObjectBasedKIV(writer36, read));
    second.resize(writer36.byteLength());

    Bytes part = padded(ContainerBuilder(0x000A0F05).tag(0, first).tag(3, {5}).end().bytes());
    ASSERT_TRUE(tag0ToTag36(part.data(), kPart));
    EXPECT_EQ(part, padded(ContainerBuilder(0x000A0F05).tag(3, {5}).tag(36, second).end().bytes()));
    // No room for the longer tag 36: nothing changes.
    Bytes tight = padded(ContainerBuilder(0x000A0F05).tag(0, first).tag(3, {5}).end().bytes(), first.size() + 17);
    const Bytes before = tight;
    EXPECT_FALSE(tag0ToTag36(tight.data(), static_cast<std::uint32_t>(tight.size())));
    EXPECT_EQ(tight, before);
}

TEST(PartEdits, MarkTags) {
    const Bytes part = padded(kTags);
    std::uint32_t entries[] = {9, 0x10009, 75, 3, 24};
    EXPECT_TRUE(markTags(part.data(), kPart, entries, 5, 0x80000000u));
    EXPECT_EQ(entries[0], 0x80000009u);
    EXPECT_EQ(entries[1], 0x80010009u);
    EXPECT_EQ(entries[2], 0x8000004Bu);
    EXPECT_EQ(entries[3], 3u);
    EXPECT_EQ(entries[4], 0x80000018u);
    EXPECT_FALSE(markTags(part.data(), 3, entries, 5, 1));
}

// A single-part compound blob: outer version, the wrapping tag's header
// (length in bytes 6..7), the part, 8 zero bytes.
Bytes singlePartBlob(const Bytes& part, std::size_t capacity = 0) {
    Bytes blob = {0x00, 0x0E, 0x0F, 0x02, 0x00, 0x10, static_cast<std::uint8_t>(part.size() >> 8),
                  static_cast<std::uint8_t>(part.size())};
    blob.insert(blob.end(), part.begin(), part.end());
    blob.insert(blob.end(), 8, 0);
    if (capacity > blob.size()) blob.resize(capacity, 0);
    return blob;
}

Bytes packedScript(const std::string& text) {
    const std::uint32_t n = static_cast<std::uint32_t>(text.size() + 1);
    Bytes payload = {1, 0, 0, 1, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    Bytes packed(2000);
    std::uint32_t length = 1998;
    EXPECT_EQ(zipBuffer(packed.data(), &length, text.c_str(), n), 1);
    payload.insert(payload.end(), packed.begin(), packed.begin() + length);
    return payload;
}

TEST(TaskScript, Extract) {
    struct Case {
        const char* name;
        Bytes blob;
        std::uint32_t capacity;
        bool ok;
        std::string text;
        const char* log;
    };
    const Bytes plain = {1, 0, 0, 0, 'a', 'b', 'c'};
    const std::vector<Case> cases = {
        {"7 bytes", Bytes(7, 0), 64, false, "old", ""},
        {"empty part", Bytes(8, 0), 64, true, "", ""},
        {"no tag 17", singlePartBlob(ContainerBuilder(0x08000110).tag(3, {1}).end().bytes()), 64, true, "old", ""},
        {"plain", singlePartBlob(ContainerBuilder(0x08000110).tag(17, plain).end().bytes()), 64, true, "abc", ""},
        {"plain cut to the capacity", singlePartBlob(ContainerBuilder(0x08000110).tag(17, plain).end().bytes()), 3,
         true, "ab", ""},
        {"the last tag 17 wins",
         singlePartBlob(ContainerBuilder(0x08000110).tag(17, plain).tag(17, packedScript("x := 1;")).end().bytes()), 64,
         true, "x := 1;", ""},
        {"script that does not read", singlePartBlob(ContainerBuilder(0x08000110).tag(17, {1, 0}).end().bytes()), 64,
         false, "old", "ExtractREScript: could not get script\n"},
        {"unknown encoding", singlePartBlob(ContainerBuilder(0x08000110).tag(17, {1, 0, 0, 2, 'a'}).end().bytes()), 64,
         false, "old", "ExtractREScript: could not get script\n"},
        {"packed data of 1 byte", singlePartBlob(ContainerBuilder(0x08000110).tag(17, {1, 0, 0, 1, 0}).end().bytes()),
         64, false, "old", "ExtractREScript: failed to unzip script\n"},
        {"packed text beyond the capacity",
         singlePartBlob(ContainerBuilder(0x08000110).tag(17, packedScript("x := 1;")).end().bytes()), 4, false, "",
         "ExtractREScript: failed to unzip script\n"},
        {"no room for the terminator", singlePartBlob(ContainerBuilder(0x08000110).tag(17, plain).end().bytes()), 0,
         false, "old", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceCapture trace;
        char text[64] = "old";
        EXPECT_EQ(ExtractREScript(c.blob.data(), static_cast<std::uint32_t>(c.blob.size()), text, c.capacity), c.ok);
        if (c.ok || c.text == "old") {
            EXPECT_EQ(std::string(text), c.text);
        }
        EXPECT_EQ(traceLogTest::captured(), c.log);
    }
}

TEST(TaskScript, ReplaceWritesAPackedScriptThatReadsBack) {
    const Bytes part = ContainerBuilder(0x08000110).tag(24, {1, 2}).tag(17, {1, 0, 0, 0, 'o'}).tag(3, {4}).end().bytes();
    Bytes blob = singlePartBlob(part, 2400);
    std::uint32_t length = static_cast<std::uint32_t>(part.size() + 16);
    const std::string script = "external Event #1 := Appeared;";
    ASSERT_TRUE(replaceScript(blob.data(), length, static_cast<std::uint32_t>(blob.size()), script.c_str()));

    const Bytes expectedPart =
        ContainerBuilder(0x08000110).tag(24, {1, 2}).tag(3, {4}).tag(17, packedScript(script)).end().bytes();
    EXPECT_EQ(length, expectedPart.size() + 16);
    EXPECT_EQ(Bytes(blob.begin(), blob.begin() + length), singlePartBlob(expectedPart));
    char text[2000];
    ASSERT_TRUE(ExtractREScript(blob.data(), length, text, sizeof text));
    EXPECT_EQ(std::string(text), script);

    // An empty part gets the default version.
    Bytes empty(64, 0);
    std::uint32_t emptyLength = 8;
    ASSERT_TRUE(replaceScript(empty.data(), emptyLength, 64, ""));
    EXPECT_EQ(Bytes(empty.begin() + 8, empty.begin() + 12), (Bytes{0x08, 0x00, 0x01, 0x10}));
}

TEST(TaskScript, ReplaceRefusals) {
    TraceCapture trace;
    const std::string longest(1999, 'a');
    const std::string tooLong(2000, 'a');
    Bytes blob = singlePartBlob(ContainerBuilder(0x08000110).end().bytes(), 2400);
    const Bytes before = blob;
    std::uint32_t length = 20;
    EXPECT_FALSE(replaceScript(blob.data(), length, 2400, tooLong.c_str()));
    EXPECT_EQ(traceLogTest::captured(), "Wrong length of scriptBuffer to write 2001\n");
    EXPECT_TRUE(replaceScript(blob.data(), length, 2400, longest.c_str()));
    // A result beyond the capacity leaves blob and length as they were,
    // also when only the 8 zero bytes behind the part do not fit.
    blob = before;
    length = 20;
    std::uint32_t needed = 20;
    ASSERT_TRUE(replaceScript(blob.data(), needed, 2400, "abc"));
    blob = before;
    EXPECT_FALSE(replaceScript(blob.data(), length, needed - 1, "abc"));
    EXPECT_EQ(blob, before);
    EXPECT_EQ(length, 20u);
    EXPECT_TRUE(replaceScript(blob.data(), length, needed, "abc"));
    std::uint32_t tiny = 7;
    EXPECT_FALSE(replaceScript(blob.data(), tiny, 2400, "abc"));
}

TEST(TaskScript, UnderFailingAllocations) {
    const Bytes part = ContainerBuilder(0x08000110).tag(24, {1, 2}).end().bytes();
    const Bytes start = singlePartBlob(part, 2400);
    EXPECT_TRUE(oom::sweep([&] {
        Bytes blob = start;
        std::uint32_t length = static_cast<std::uint32_t>(part.size() + 16);
        if (!replaceScript(blob.data(), length, 2400, "x := 1;")) {
            EXPECT_EQ(blob, start);
            return false;
        }
        char text[64] = "";
        const bool read = ExtractREScript(blob.data(), length, text, sizeof text);
        return read && std::string(text) == "x := 1;";
    }));
}

TEST(ResolutionTags, ReadAndWrite) {
    KIVConfigBlockMask mask{};
    mask.columns = 3;
    mask.rows = 1;
    mask.bits[0] = 0xA0;
    mask.refWidth = 704;
    mask.refHeight = 576;
    const KIVConfig_FrameResolutionTag resolution{704, 576};
    Bytes out(64);
    std::uint32_t written = 0;
    ASSERT_TRUE(writeResolutionPayloads(out.data(), 64, resolution, 7, mask, written));
    // Presence byte, the mask (6 header bytes, 1 bit byte, the pair), the
    // resolution and the byte.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + written),
              (Bytes{0x80, 3, 1, 0, 0, 0, 0, 0xA0, 0x02, 0xC0, 0x02, 0x40, 0x02, 0xC0, 0x02, 0x40, 7}));
    EXPECT_FALSE(writeResolutionPayloads(out.data(), 16, resolution, 7, mask, written));

    const Bytes maskPayload(out.begin() + 1, out.begin() + 12);
    // Tags with 4-bit-prefixed headers: the prefix bits are ignored.
    Bytes list = {0xC0, 67, 0xF0, static_cast<std::uint8_t>(maskPayload.size())};
    list.insert(list.end(), maskPayload.begin(), maskPayload.end());
    list.insert(list.end(), {0x40, 72, 0x10, 1, 9, 0, 75, 0, 4, 0x01, 0x60, 0x01, 0x20, 0, 99, 0, 9});
    KIVConfig_FrameResolutionTag readResolution{};
    std::uint8_t tag72 = 0;
    KIVConfigBlockMask readMask{};
    EXPECT_TRUE(readResolutionTags(list.data(), static_cast<std::uint32_t>(list.size()), readResolution, tag72, readMask));
    EXPECT_EQ(readResolution.width, 352);
    EXPECT_EQ(readResolution.height, 288);
    EXPECT_EQ(tag72, 9);
    EXPECT_EQ(readMask.columns, 3);
    EXPECT_EQ(readMask.refWidth, 704);
    // Without tag 75 (cut off), not all three are found.
    EXPECT_FALSE(readResolutionTags(list.data(), static_cast<std::uint32_t>(list.size() - 12), readResolution, tag72,
                                    readMask));
    const Bytes broken = {0, 72, 0, 0};
    EXPECT_FALSE(readResolutionTags(broken.data(), 4, readResolution, tag72, readMask));
}

}  // namespace
