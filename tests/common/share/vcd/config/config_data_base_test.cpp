// The configuration record: construction, options, loading every part and
// storing it back byte for byte, the derived switches, the joined blob, the
// script in its plain and packed forms, the unit helpers, and running out of
// memory while loading and storing.
#include "common/share/vcd/config/config_data_base.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/vcd/config/config_tag_ids.h"
#include "config_record_blobs.h"
#include "support/out_of_memory.h"

namespace {

using namespace recordtest;

constexpr std::uint32_t kMob = 0x000E0F02;
constexpr std::uint32_t kMobPart2 = 0x08000110;

std::unique_ptr<ConfigDataBase> loadedRecord(const Bytes& blob, bool* loadResult = nullptr) {
    auto record = std::make_unique<ConfigDataBase>();
    EXPECT_TRUE(record->setSplitConfiguration(blob.data(), static_cast<std::uint32_t>(blob.size())));
    const bool ok = record->load();
    if (loadResult != nullptr) *loadResult = ok;
    return record;
}

Bytes configuration(const ConfigDataBase& record) {
    Bytes out(record.configurationSize() + 16, 0xEE);
    const std::uint32_t n = record.getConfiguration(out.data(), static_cast<std::uint32_t>(out.size()));
    out.resize(n);
    return out;
}

// The tags of a part: id and payload, in order.
struct Tag {
    std::uint16_t id;
    Bytes payload;
};

std::vector<Tag> tagsOf(const std::uint8_t* part, std::uint32_t size = KIVConfigPartSize) {
    std::vector<Tag> tags;
    C_KIVConfigDecoder d;
    d.open(BitReader(part, size));
    for (; d.hasTag(); d.nextTag()) {
        const std::uint8_t* payload = d.getTagStart() + d.getTagHeaderSize();
        tags.push_back({d.getTagId(), Bytes(payload, payload + d.getTagPayloadLength())});
    }
    return tags;
}

const Tag* findTag(const std::vector<Tag>& tags, std::uint16_t id) {
    for (const Tag& t : tags) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

// "id:length" of every tag of every part, for failure messages.
std::string describe(const Bytes& blob) {
    C_KIVSplitConfig split;
    if (!split.load(blob.data(), static_cast<std::uint32_t>(blob.size()))) return "(does not split)";
    std::ostringstream out;
    const C_KIVContainer* parts[] = {&split.part1, &split.part2, &split.part3};
    for (const C_KIVContainer* part : parts) {
        out << std::hex << part->getVersion() << ":";
        for (const Tag& t : tagsOf(part->buffer)) out << " " << t.id << ":" << std::dec << t.payload.size() << std::hex;
        out << "\n";
    }
    return out.str();
}

std::string modelText(const ConfigDataBase& record) {
    return std::string(record.script.scriptText.text, record.script.scriptText.length);
}

// ---- Payloads whose typed reader and writer give the same bytes back --------

const Bytes kMask = blockMask(5, 3, {0xA5, 0x40});
const Bytes kTag32EveryKind = P{0x12, 5}
                                  .u8(1).u16(1).u16(2).u16(3).u16(4).u32(0x40000000)
                                  .u8(2).u16(0x0101).u16(0x0202).u16(0x0303).u16(0x0404).u32(0xFFFFFFFF)
                                  .u8(3).fill(8, 9).u32(7)
                                  .u8(4).u16(10).u16(20).u16(30).u16(40).u16(50).u16(60)
                                  .u8(5).u16(0x0102).u16(0x0304).u16(0x0506).u16(0x0708).u16(0x090A).u16(0x0B0C)
                                  .u32(0x12345678).u8(2);
const Bytes kTag65All = P{0xFE, 0xA0}.u32(1).u32(2).u32(3).u32(4).u32(5).u32(0xFFFFFFFF).u32(7).u32(8).u32(9);
const Bytes kTag66All = P{0xE0}.u32(1).u32(2).u32(3).u32(4).u32(5).u32(6).u32(7).u32(8).u32(9).u32(10).u32(11)
                            .u32(12).u32(13).u32(14);
const Bytes kTagFF10All = P{0xF8}.u32(1).u32(2).u32(3).u32(4).u32(5).u32(6).u32(7).u8(3).bytes(pointsBytes(6));
const Bytes kTag89 = P{0xC5, 2}.bytes(pointsBytes(5)).bytes(polygonList(2)).u16(0x118);
const Bytes kTag78 = P{0, 1}.u16(2).u8(3).u8(0xC0).bytes(polygonList(1)).u16(5).u16(6);
const Bytes kTag73 = P{3, 'a', 'b', 'c', 1}.u16(2).u8(3).bytes(polygonList(2));
// First scene form: a frame of 176 x 144 with a 33 x 26 mask.
const Bytes kScene0 = P().u16(176).u16(144).u16(0).u16(50000).u32(0x3FFFFFC0).u32(0).u32(0x00640000)
                          .u32(0x03E80000).u32(0x03E80000).u8(0x21).u8(0x1A).u8(5).u8(5).u8(5).u8(6)
                          .fill(107, 0xFF).u8(0xC0);
const Bytes kScene36 = P().u16(704).u16(576).u16(10).u16(50000).u8(0x80).u8(5).u8(3).u8(16).u8(16).u8(0).u8(0)
                           .u8(0xA5).u8(0x80).u16(55).i32(-0x40000000).i32(0x1234).u32(0x00640000).u32(2952790)
                           .u32(2415919).u8(0x80).u32(0xAABBCCDD).i32(-1).i32(2).i32(-3).i32(10).i32(-20).i32(30)
                           .i32(-40);
const Bytes kCrowdAreas = P{2}.u8(0x00).bytes(pointsBytes(3)).u8(0x8D).bytes(pointsBytes(16));
const Bytes kTag8 = P().u16(352).u16(288).u8(7).u16(1).u16(2).bytes(kMask);
const Bytes kTag26 = P().u16(352).u16(288).u32(0).bytes(kMask);
const Bytes kTag18 = P{0, 1}.u16(2).u8(3).u8(4).u8(2).u8(0xC0).u8(1).u8(2).u8(3).u8(4);
// Tag 1 of a 33 x 26 grid (format 0xB0C20004).
const Bytes kTag1 = P{0x01, 0x7A, 0x32, 0x02, 0x58}.fill(107, 0xFF).u8(0xC0);

// Tag 76 with flag3 and its two values.
Bytes tag76(std::uint32_t value0, std::uint32_t value1) {
    KIVConfigTag76 record{};
    record.flag3 = true;
    record.value0 = value0;
    record.value1 = value1;
    Bytes out(64);
    BitWriter w(out.data(), static_cast<std::uint32_t>(out.size()));
    EXPECT_TRUE(encodeKIVConfigTag76(w, record));
    out.resize(w.byteLength());
    return out;
}

Bytes mobPart1() {
    return ContainerBuilder(kMob)
        .tag(75, P().u16(704).u16(576))
        .tag(77, P{0x80}.bytes(polygonList(3)))
        .tag(37, {1})
        .tag(89, kTag89)
        .tag(0xFF11, attributedList(3))
        .tag(0xFF10, kTagFF10All)
        .tag(32, kTag32EveryKind)
        .tag(78, kTag78)
        .tag(65, kTag65All)
        .tag(66, kTag66All)
        // Kept raw, in their order.
        .tag(31, {0x00})
        .tag(84, {1, 2, 3})
        .tag(76, {0x00})
        .tag(85, {0x00, 0x00, 0x00})
        .tag(0x0111, P{1}.u32(5))
        .longTag(92, {1, 2, 3, 4, 5})
        .tag(91, {4})
        .end()
        .bytes();
}

Bytes mobPart2(const Bytes& script) {
    return ContainerBuilder(kMobPart2).tag(17, script).tag(43, {0, 3, 1, 2, 0}).tag(0x0101, {0, 0}).end().bytes();
}

// Room for the longest plain script.
Bytes scriptPart2(const Bytes& script) { return ContainerBuilder(kMobPart2).tag(17, script).end().bytes(); }

const Bytes kPart3 = ContainerBuilder(0x04000001).tag(50, {'o', 'n', 0}).end().bytes();
const Bytes kVariable = ContainerBuilder(0x02000003).tag(7, {1, 2, 3}).end().bytes();

// ---- Construction and options -------------------------------------------------

TEST(ConfigDataBase, ConstructionDefaults) {
    const auto r = std::make_unique<ConfigDataBase>();
    EXPECT_EQ(r->version, 0u);
    EXPECT_EQ(r->part2Version, 0u);
    EXPECT_EQ(r->format.width, KavrelFormat(0x70003).width);
    EXPECT_FLOAT_EQ(r->frameAreaScale, 2.5344f);
    EXPECT_EQ(r->trackingSwitch, 1);
    EXPECT_EQ(r->flag6Switch, 1);
    EXPECT_EQ(r->sendMotionMap, 1);
    EXPECT_EQ(r->sendTag14, 0);
    EXPECT_EQ(r->sendMotionMapPart2, 0);
    EXPECT_EQ(r->optionFlags.words[0], 0x73100000u);
    EXPECT_EQ(r->sceneSettings.word0, 10);
    EXPECT_EQ(r->sceneSettings.word1, 50000);
    EXPECT_EQ(r->sceneSettings.angleA, 0x40000000);
    EXPECT_EQ(r->sceneSettings.elevation, 0x00640000u);
    EXPECT_EQ(r->sceneSettings.cameraFlags, 0x80);
    EXPECT_EQ(r->sceneSettings.focalScaleX, 0u);
    EXPECT_EQ(r->tag9.byte0, 240);
    EXPECT_EQ(r->tag9.word1, 20);
    EXPECT_EQ(r->calibrationElements.leading, 0x12);
    EXPECT_EQ(r->calibrationElements.trailing, 2);
    EXPECT_EQ(r->calibrationElements.count, 0);
    EXPECT_EQ(r->tag24.first, 11);
    EXPECT_EQ(r->tag24.second, 48);
    EXPECT_EQ(r->tag27.byte0, 2);
    EXPECT_TRUE(r->tag27.flagA);
    EXPECT_TRUE(r->tag27.flagB);
    EXPECT_EQ(r->tag90.value, 0xFF);
    EXPECT_EQ(r->tag90.state, 0);
    EXPECT_TRUE(r->viewAngles.legacy);
    EXPECT_TRUE(r->sensitiveArea.usePolygons);
    EXPECT_EQ(r->script.resolution.width, 32768);
    EXPECT_EQ(r->script.resolution.height, 32768);
    EXPECT_EQ(r->script.resolution.minX, -1);
    EXPECT_EQ(r->script.resolution.maxY, 1);
    EXPECT_EQ(r->script.scriptText.length, 0);
    for (std::uint16_t id = 0; id < 300; ++id) EXPECT_FALSE(r->getOption(id)) << id;
    EXPECT_FALSE(r->hasConfiguration());
    EXPECT_EQ(r->configurationSize(), 0u);
}

TEST(ConfigDataBase, PresenceBitsTakeIdsFromTheMostSignificantBit) {
    struct Case {
        std::uint16_t id;
        std::size_t byte;
        std::uint8_t bit;
    };
    for (const Case c : {Case{0, 0, 0x80}, Case{7, 0, 0x01}, Case{17, 2, 0x40}, Case{93, 11, 0x04}}) {
        SCOPED_TRACE(c.id);
        ConfigDataBase r;
        r.setOption(c.id, true);
        EXPECT_TRUE(r.getOption(c.id));
        std::uint8_t expected[12] = {};
        expected[c.byte] = c.bit;
        EXPECT_EQ(std::memcmp(r.presentTags, expected, sizeof expected), 0);
        r.setOption(c.id, false);
        EXPECT_FALSE(r.getOption(c.id));
    }
    // Ids from 94 on are extended options; those without one stay off.
    ConfigDataBase r;
    for (std::uint16_t id : {94, 200, 0xFF10, 0xFF11}) {
        r.setOption(id, true);
        EXPECT_FALSE(r.getOption(id)) << id;
    }
    std::uint8_t none[12] = {};
    EXPECT_EQ(std::memcmp(r.presentTags, none, sizeof none), 0);
}

TEST(ConfigDataBase, ExtendedOptions) {
    ConfigDataBase r;
    // 0x0110 is switched on and stays on.
    r.setExtendedOption(0x0110, true);
    r.setExtendedOption(0x0110, true);
    EXPECT_TRUE(r.getExtendedOption(0x0110));
    EXPECT_FALSE(r.getExtendedOption(0x0111));
    r.setOption(0x0110, false);
    EXPECT_FALSE(r.getOption(0x0110));
    // The others follow what was read and ignore the setter.
    r.setExtendedOption(0x0101, true);
    r.setExtendedOption(0x0111, true);
    EXPECT_FALSE(r.getExtendedOption(0x0101));
    EXPECT_FALSE(r.getExtendedOption(0x0111));
    r.namedValueCount = 1;
    r.valueList.count = 2;
    EXPECT_TRUE(r.getExtendedOption(0x0101));
    EXPECT_TRUE(r.getExtendedOption(0x0111));
    EXPECT_FALSE(r.getExtendedOption(0x0110));
}

// A value list read before the state tag does not switch the state off: the
// state tag is stored again.
TEST(ConfigDataBase, StateTagSurvivesAValueListBeforeIt) {
    for (bool listFirst : {true, false}) {
        SCOPED_TRACE(listFirst);
        ContainerBuilder part(0x00070003);
        if (listFirst) part.tag(0x0111, P{3}.u32(1).u32(2).u32(3));
        part.tag(0x0110, {0x80});
        if (!listFirst) part.tag(0x0111, P{3}.u32(1).u32(2).u32(3));
        const auto r = loadedRecord(part.end().bytes());
        EXPECT_TRUE(r->getExtendedOption(0x0110));
        EXPECT_TRUE(r->getExtendedOption(0x0111));
        EXPECT_EQ(r->valueList.count, 3);
        EXPECT_EQ(r->tag90.state, 1);
        ASSERT_TRUE(r->store());
        const std::vector<Tag> tags = tagsOf(r->raw.part1.buffer);
        const Tag* state = findTag(tags, 0x0110);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->payload, Bytes({0x80}));
    }
}

// ---- Tag buffers ----------------------------------------------------------------

TEST(ConfigDataBase, AppendTagKeepsTheBufferBelowItsLastByte) {
    const Bytes tag(100, 0x5A);
    struct Case {
        std::uint32_t used;
        bool accepted;
    };
    for (const Case c : {Case{0, true}, Case{1927, true}, Case{1928, false}, Case{2027, false}}) {
        SCOPED_TRACE(c.used);
        KivTagBuffer buffer;
        buffer.used = c.used;
        EXPECT_EQ(ConfigDataBase::appendTag(buffer, tag.data(), 100), c.accepted);
        EXPECT_EQ(buffer.used, c.accepted ? c.used + 100 : c.used);
        if (c.accepted) {
            EXPECT_EQ(std::memcmp(buffer.bytes + c.used, tag.data(), 100), 0);
        }
    }
    KivTagBuffer buffer;
    EXPECT_FALSE(ConfigDataBase::appendTag(buffer, tag.data(), 2028));
    EXPECT_FALSE(ConfigDataBase::appendTag(buffer, nullptr, 4));
    EXPECT_EQ(buffer.used, 0u);
}

TEST(ConfigDataBase, RawTagsKeepTheirHeaderForm) {
    // A short payload in the long length form stays in that form.
    const Bytes part = ContainerBuilder(0x00070003).longTag(92, {1, 2, 3, 4, 5}).tag(91, {9}).end().bytes();
    const auto r = loadedRecord(part);
    std::uint32_t n = 0;
    const std::uint8_t* kept = r->part1Tags.data(n);
    EXPECT_EQ(Bytes(kept, kept + n), Bytes(part.begin() + 4, part.end() - 4));
}

// A part whose last tag ends 1 to 3 bytes before the end of the part, with no
// room left for an end tag: its tags load and the configuration handed back
// holds them as they came.
TEST(ConfigDataBase, PartEndingTooCloseForAnEndTagKeepsItsTags) {
    for (std::uint32_t left = 0; left <= 4; ++left) {
        SCOPED_TRACE(left);
        const std::uint32_t filler = KIVConfigPartSize - left - 4 - 5 - 4;
        const Bytes part1 = ContainerBuilder(0x00070003).tag(37, {1}).tag(91, Bytes(filler, 7)).bytes();
        ASSERT_EQ(part1.size(), KIVConfigPartSize - left);
        const auto r = loadedRecord(joined({part1, scriptPart2(plainScript("x := 1;", 0x0110))}));
        EXPECT_TRUE(r->getOption(37));
        EXPECT_EQ(r->tag37, 1);
        std::uint32_t kept = 0;
        (void)r->part1Tags.data(kept);
        EXPECT_EQ(kept, 4 + filler);
        const Bytes out = configuration(*r);
        C_KIVSplitConfig split;
        ASSERT_TRUE(split.load(out.data(), static_cast<std::uint32_t>(out.size())));
        const std::vector<Tag> tags = tagsOf(split.part1.buffer);
        ASSERT_EQ(tags.size(), 2u);
        EXPECT_EQ(tags[0].id, 37);
        EXPECT_EQ(tags[1].payload, Bytes(filler, 7));
    }
}

TEST(ConfigDataBase, TagsBeyondTheBufferAreDropped) {
    // A part-1 blob handed to loadPart may be longer than a part: 2000 bytes
    // of raw tags fit, the next 40 do not, a later small one does.
    const Bytes part = ContainerBuilder(0x00070003)
                           .tag(91, Bytes(1996, 1))
                           .tag(92, Bytes(36, 2))
                           .tag(93, Bytes(10, 3))
                           .bytes();
    auto r = std::make_unique<ConfigDataBase>();
    ASSERT_TRUE(r->loadPart(part.data(), static_cast<std::uint32_t>(part.size())));
    std::uint32_t n = 0;
    const std::uint8_t* kept = r->part1Tags.data(n);
    std::vector<Tag> tags = tagsOf(ContainerBuilder(1).raw(Bytes(kept, kept + n)).end().bytes().data(), n + 8);
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].id, 91);
    EXPECT_EQ(tags[1].id, 93);
    EXPECT_TRUE(r->getOption(92));
}

// ---- Round trips ------------------------------------------------------------------

struct RoundTrip {
    const char* name;
    Bytes blob;
};

std::vector<RoundTrip> roundTrips() {
    const std::string text = "Resolution := Size(704, 576);\nexternal Event #1 := Appeared;\n";
    const Bytes kavrel10 =
        ContainerBuilder(0x000A0F09)
            .tag(75, P().u16(352).u16(288))
            .tag(37, {0x7F})
            .tag(89, P{0x00, 32}.bytes(pointsBytes(35)).u8(0).u16(0))
            .tag(9, {0x0C, 0x12, 0x34, 0x01, 0x02, 0x03})
            .tag(27, {0x02, 0xFF, 0xFF, 0x00, 0x01})
            .tag(26, kTag26)
            .tag(74, kCrowdAreas)
            .tag(24, {0x0C, 0x11})
            .tag(39, {0xFF})
            .tag(32, {0x12, 0x00, 0x02})
            .tag(73, kTag73)
            .tag(35, {0x00})
            .tag(90, {0xC3})
            .tag(64, P().u16(1).u16(2).u16(3).u16(4))
            .tag(65, {0x00, 0x00})
            .tag(66, P{0x80}.u32(1).u32(2).u32(3).u32(4))
            .tag(69, P{0xE0}.u16(9).u16(1).u16(2).u16(3).u16(4).u16(5))
            .tag(70, {0x11})
            .tag(71, {0x40})
            .tag(0x0110, {0x80})
            .tag(2, P().u16(7).u16(256).u8(1).u8(2).u8(3).u8(0).fill(24, 0))
            .end()
            .bytes();
    // The list the record builds for this version and these switches.
    const Bytes kavrel10Part2 = ContainerBuilder(0x08000106)
                                    .tag(17, plainScript(text, 0x0106))
                                    .tag(43, {0, 12, 1, 2, 5, 6, 8, 9, 10, 11, 7, 17, 18, 0})
                                    .tag(0x0111, P{1}.u32(9))
                                    .end()
                                    .bytes();
    const Bytes kavrel = ContainerBuilder(0x00070003)
                             .tag(0, kScene0)
                             .tag(9, {0xC0, 0x00, 0x14, 0x00})
                             .tag(8, kTag8)
                             .tag(34, kCrowdAreas)
                             .tag(18, kTag18)
                             .tag(65, kTag65All)
                             .end()
                             .bytes();
    // Part 2 carries the scene and the crowd areas again, ahead of the
    // script, and its tag 43 raw.
    const Bytes kavrelPart2 = ContainerBuilder(0x08000005)
                                  .tag(0, kScene0)
                                  .tag(34, kCrowdAreas)
                                  .tag(17, plainScript(text, 0))
                                  .tag(43, {8, 1, 42})
                                  .end()
                                  .bytes();
    return {
        {"current version, every part", joined({mobPart1(), mobPart2(plainScript(text, 0x0110)), kPart3, kVariable})},
        {"current version, empty script", joined({mobPart1(), mobPart2(plainScript("", 0x0110))})},
        {"current version with a block mask",
         ContainerBuilder(kMob).tag(67, P().bytes(kMask).u16(640).u16(480)).tag(0xFF11, {0}).tag(0xFF10, {0, 0})
             .end().bytes()},
        {"resolution independent with a built tag list", joined({kavrel10, kavrel10Part2})},
        {"fixed resolution, scene in both parts", joined({kavrel, kavrelPart2})},
        {"polygon mask, block analysis, tag 72",
         ContainerBuilder(0xB0C20004).tag(75, P().u16(176).u16(144)).tag(68, polygonList(2)).tag(72, {0x22})
             .tag(1, kTag1).end().bytes()},
        {"second scene form", ContainerBuilder(0x00070003).tag(36, kScene36).end().bytes()},
        // Not resolution independent: the script is stored with level 0.
        {"part 2 alone", mobPart2(plainScript(text, 0))},
    };
}

TEST(ConfigDataBase, LoadAndStoreGiveTheBlobBack) {
    for (const RoundTrip& c : roundTrips()) {
        SCOPED_TRACE(c.name);
        bool loadedOk = false;
        const auto r = loadedRecord(c.blob, &loadedOk);
        EXPECT_TRUE(loadedOk);
        // Only what store writes comes back.
        const bool rewritesPart2 = r->getOption(17);
        r->raw.part1.clear();
        if (rewritesPart2) r->raw.part2.clear();
        ASSERT_TRUE(r->store());
        const Bytes out = configuration(*r);
        EXPECT_EQ(out, c.blob) << "stored:\n" << describe(out) << "given:\n" << describe(c.blob);
    }
}

TEST(ConfigDataBase, LoadingTakesTheMembers) {
    const std::string text = "external Event #1 := Appeared;\n";
    const auto r = loadedRecord(joined({mobPart1(), mobPart2(plainScript(text, 0x0110)), kPart3, kVariable}));
    EXPECT_EQ(r->version, kMob);
    EXPECT_EQ(r->part2Version, kMobPart2);
    EXPECT_EQ(r->frameResolution.width, 704);
    EXPECT_EQ(r->frameResolution.height, 576);
    EXPECT_FLOAT_EQ(r->frameAreaScale, 704.0f * 576.0f / 10000.0f);
    EXPECT_TRUE(r->sensitiveArea.usePolygons);
    EXPECT_EQ(r->sensitiveArea.polygons.count, 3);
    EXPECT_EQ(r->tag89.pointCount(), 5u);
    EXPECT_EQ(r->tag89.polygons.count, 2);
    EXPECT_EQ(r->tagFF11.count, 3);
    EXPECT_EQ(r->tagFF10.segmentCount, 3);
    EXPECT_EQ(r->calibrationElements.count, 5);
    EXPECT_EQ(r->tag78.areas.polygons.count, 1);
    EXPECT_EQ(modelText(*r), text);
    EXPECT_EQ(r->script.scriptText.languageLevel, 0x0110);
    // Neither the record's own list nor part 2's tag 43 is lost: the family
    // has no built list, so the tag stays raw.
    EXPECT_EQ(r->metadataTagList.n, 0);
    EXPECT_TRUE(r->getOption(43));
    std::uint32_t n = 0;
    const std::uint8_t* kept = r->part2Tags.data(n);
    EXPECT_EQ(Bytes(kept, kept + 9), Bytes({0, 43, 0, 5, 0, 3, 1, 2, 0}));
    EXPECT_TRUE(r->getExtendedOption(0x0111));
    EXPECT_EQ(r->namedValueCount, 1);
    EXPECT_TRUE(r->getExtendedOption(0x0101));
}


// ---- The script ---------------------------------------------------------------------

// Above 1000 bytes a script that packs smaller is stored packed; at 1000 it
// stays plain. Either way it loads back to the same text.
TEST(ConfigDataBase, ScriptIsPackedAboveTheThreshold) {
    struct Case {
        std::size_t length;
        std::uint8_t encoding;
    };
    for (const Case c : {Case{1000, 0}, Case{1001, 1}, Case{1999, 1}}) {
        SCOPED_TRACE(c.length);
        const std::string text = scriptText(c.length);
        const auto r = loadedRecord(joined({mobPart1(), scriptPart2(plainScript(text, 0x0110))}));
        ASSERT_EQ(modelText(*r), text);
        ASSERT_TRUE(r->store());
        const std::vector<Tag> tags = tagsOf(r->raw.part2.buffer);
        const Tag* stored = findTag(tags, 17);
        ASSERT_NE(stored, nullptr);
        ASSERT_GE(stored->payload.size(), 4u);
        EXPECT_EQ(stored->payload[3], c.encoding);
        if (c.encoding == 1) {
            EXPECT_LT(stored->payload.size(), c.length);
            // The unpacked count (text and its zero) leads the gzip member.
            EXPECT_EQ(bigEndian::load16(stored->payload.data() + 4), static_cast<int>(c.length + 1));
            EXPECT_EQ(stored->payload[6], 0x1F);
            EXPECT_EQ(stored->payload[7], 0x8B);
        }
        const auto again = loadedRecord(configuration(*r));
        EXPECT_EQ(modelText(*again), text);
    }
}

// A plain script keeps its terminating zero in the tag, as a camera writes
// it: stored again, its payload comes back as it was; one that lacks the
// zero is stored with it. The longest plain text (1999 bytes and the zero)
// loads as well.
TEST(ConfigDataBase, PlainScriptKeepsItsTerminatingZero) {
    struct Case {
        const char* name;
        Bytes payload;
        std::string text;
        Bytes stored;  // empty: not compared (stored packed)
    };
    const std::string longest = scriptText(1999);
    const Case cases[] = {
        {"with its zero", plainScript("external Event #1 := Appeared;\n", 0x0110),
         "external Event #1 := Appeared;\n", plainScript("external Event #1 := Appeared;\n", 0x0110)},
        {"empty", plainScript("", 0x0110), "", plainScript("", 0x0110)},
        {"without the zero", P{1}.u16(0x0110).u8(0).text("x"), "x", plainScript("x", 0x0110)},
        {"longest plain text", plainScript(longest, 0x0110), longest, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool loaded = false;
        const auto r = loadedRecord(joined({mobPart1(), scriptPart2(c.payload)}), &loaded);
        EXPECT_TRUE(loaded);
        EXPECT_EQ(modelText(*r), c.text);
        ASSERT_TRUE(r->store());
        const std::vector<Tag> tags = tagsOf(r->raw.part2.buffer);
        const Tag* stored = findTag(tags, 17);
        ASSERT_NE(stored, nullptr);
        if (!c.stored.empty()) {
            EXPECT_EQ(stored->payload, c.stored);
        }
        EXPECT_EQ(modelText(*loadedRecord(configuration(*r))), c.text);
    }
}

// A text of 2000 bytes has no plain form; a packed one comes back as it was
// stored.
TEST(ConfigDataBase, PackedScriptsRoundTrip) {
    for (std::size_t length : {std::size_t{1500}, std::size_t{2000}, std::size_t{6000}}) {
        SCOPED_TRACE(length);
        ScriptContent model(704, 576);
        model.parse(scriptText(length).c_str(), false);
        model.scriptText.languageLevel = 0x0110;
        PackedScript packed{};
        model.exportScript(packed, true);
        ASSERT_EQ(packed.compressed, 1);
        Script tag{};
        ASSERT_TRUE(tagFromPackedScript(packed, tag));
        const Bytes payload = P{tag.language}.u16(tag.scriptVersion).u8(tag.encoding)
                                  .bytes(Bytes(tag.text, tag.text + tag.length));
        const Bytes blob = joined({mobPart1(), mobPart2(payload)});
        const auto r = loadedRecord(blob);
        EXPECT_EQ(modelText(*r), scriptText(length));
        r->raw.part2.clear();
        ASSERT_TRUE(r->store());
        EXPECT_EQ(configuration(*r), blob);
    }
}

// The digest of each tag-17 payload, from an independent MD5 (the table's
// script beside it).
TEST(ConfigDataBase, ScriptDigestIsTheMd5OfThePayload) {
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/script_digests.txt");
    ASSERT_TRUE(in.good());
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string name, payloadHex, digestHex;
        fields >> name >> payloadHex >> digestHex;
        SCOPED_TRACE(name);
        auto unhex = [](const std::string& hex) {
            Bytes out;
            for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
                out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
            }
            return out;
        };
        const Bytes payload = payloadHex == "-" ? Bytes{} : unhex(payloadHex);
        const Bytes digest = unhex(digestHex);
        ASSERT_EQ(digest.size(), 16u);
        const auto r = loadedRecord(joined({mobPart1(), scriptPart2(payload)}));
        EXPECT_EQ(Bytes(r->scriptDigest, r->scriptDigest + 16), digest);
        std::uint8_t expected[16];
        std::memcpy(expected, digest.data(), 16);
        EXPECT_TRUE(r->scriptDigestEquals(expected));
        expected[15] ^= 1;
        EXPECT_FALSE(r->scriptDigestEquals(expected));
        ++checked;
    }
    EXPECT_GT(checked, 0);

    // Without a script the digest is all 0xFF and the model has no text.
    const auto r = loadedRecord(joined({mobPart1(), ContainerBuilder(kMobPart2).tag(43, {0, 0}).end().bytes()}));
    EXPECT_EQ(Bytes(r->scriptDigest, r->scriptDigest + 16), Bytes(16, 0xFF));
    EXPECT_EQ(r->script.scriptText.length, 0);
    EXPECT_FALSE(r->getOption(17));
}

// A script that does not read or unpack is not replaced by an empty one:
// load reports it and store leaves part 2 as it was.
TEST(ConfigDataBase, UnreadableScriptLeavesPart2Alone) {
    struct Case {
        const char* name;
        Bytes payload;
    };
    const std::vector<Case> cases = {
        {"plain text above 2000 bytes", plainScript(scriptText(2001), 0x0110)},
        {"plain text of 2000 bytes", plainScript(scriptText(2000), 0x0110)},
        {"damaged gzip member", P{1}.u16(0x0110).u8(1).u16(6).u8(0x1F).u8(0x8B).u8(8).fill(7, 0).u8(0xFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes part2 = scriptPart2(c.payload);
        bool ok = true;
        const auto r = loadedRecord(joined({mobPart1(), part2}), &ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(r->getOption(17));
        r->tag37 = 9;
        ASSERT_TRUE(r->store());
        EXPECT_EQ(Bytes(r->raw.part2.buffer, r->raw.part2.buffer + part2.size()), part2);
        EXPECT_EQ(findTag(tagsOf(r->raw.part1.buffer), 37)->payload, Bytes({9}));
    }
}

// ---- Loading, tag by tag ---------------------------------------------------------------

TEST(ConfigDataBase, LoadingActsOnSomeTags) {
    struct Case {
        const char* name;
        Bytes blob;
        void (*check)(ConfigDataBase& r);
    };
    const std::vector<Case> cases = {
        {"refused tag 32 is dropped", ContainerBuilder(kMob).tag(32, {0x12, 1, 6}).tag(37, {1}).end().bytes(),
         [](ConfigDataBase& r) {
             EXPECT_FALSE(r.getOption(32));
             ASSERT_TRUE(r.store());
             EXPECT_EQ(findTag(tagsOf(r.raw.part1.buffer), 32), nullptr);
         }},
        {"tag 23 of a resolution-independent version stays in part 1",
         ContainerBuilder(0x000A0F05).tag(23, {3, 1, 2}).end().bytes(),
         [](ConfigDataBase& r) {
             EXPECT_EQ(r.part1Tags.used, 7u);
             EXPECT_EQ(r.part2Tags.used, 0u);
         }},
        {"tag 23 of a fixed-resolution version goes to both parts",
         ContainerBuilder(0x00070003).tag(23, {3, 1, 2}).end().bytes(),
         [](ConfigDataBase& r) {
             EXPECT_EQ(r.part1Tags.used, 7u);
             EXPECT_EQ(r.part2Tags.used, 7u);
             EXPECT_EQ(std::memcmp(r.part1Tags.bytes, r.part2Tags.bytes, 7), 0);
         }},
        {"legacy tag 87 is mirrored", ContainerBuilder(kMob).tag(87, P().u32(1073741900).u32(0).u32(0)).end().bytes(),
         [](ConfigDataBase& r) {
             EXPECT_TRUE(r.viewAngles.legacy);
             EXPECT_EQ(r.viewAngles.pan, 27000);
         }},
        {"tag 87 with its mirror bit is taken as it is",
         ContainerBuilder(kMob).tag(87, P().u32(1073741900).u32(0).u32(0).u8(0x00)).end().bytes(),
         [](ConfigDataBase& r) {
             EXPECT_FALSE(r.viewAngles.legacy);
             EXPECT_EQ(r.viewAngles.pan, 9000);
         }},
        {"tag 76 with flag3 and a zero value gets flag0", ContainerBuilder(kMob).tag(76, tag76(0, 7)).end().bytes(),
         [](ConfigDataBase& r) {
             EXPECT_TRUE(r.tag76.flag3);
             EXPECT_TRUE(r.tag76.flag0);
             // The raw tag is what is stored.
             std::uint32_t n = 0;
             const std::uint8_t* kept = r.part1Tags.data(n);
             EXPECT_EQ(Bytes(kept, kept + n), ContainerBuilder().tag(76, tag76(0, 7)).bytes());
         }},
        {"tag 76 with both values keeps flag0", ContainerBuilder(kMob).tag(76, tag76(3, 7)).end().bytes(),
         [](ConfigDataBase& r) { EXPECT_FALSE(r.tag76.flag0); }},
        {"tag 8 with no cell selected", ContainerBuilder(kMob).tag(8, P().u16(352).u16(288).u8(0).u16(0).u16(0)
                                                                      .bytes(blockMask(3, 2, {0x00}))).end().bytes(),
         [](ConfigDataBase& r) { EXPECT_EQ(r.maskCoverage, 0); }},
        {"tag 8 with some cells", ContainerBuilder(kMob).tag(8, P().u16(352).u16(288).u8(0).u16(0).u16(0)
                                                                 .bytes(blockMask(3, 2, {0x84}))).end().bytes(),
         [](ConfigDataBase& r) { EXPECT_EQ(r.maskCoverage, 1); }},
        {"tag 8 with all cells", ContainerBuilder(kMob).tag(8, P().u16(352).u16(288).u8(0).u16(0).u16(0)
                                                                .bytes(blockMask(3, 2, {0xFC}))).end().bytes(),
         [](ConfigDataBase& r) {
             EXPECT_EQ(r.maskCoverage, 2);
             EXPECT_EQ(r.format.width, 352);
         }},
        {"tag 75 sets the area scale", ContainerBuilder(kMob).tag(75, P().u16(640).u16(480)).end().bytes(),
         [](ConfigDataBase& r) {
             EXPECT_FLOAT_EQ(r.frameAreaScale, 30.72f);
             EXPECT_FLOAT_EQ(r.areaToPercent(307.2f), 10.0f);
         }},
        {"tag 75 with a zero side keeps the area scale",
         ContainerBuilder(kMob).tag(75, P().u16(0).u16(480)).end().bytes(),
         [](ConfigDataBase& r) {
             EXPECT_FLOAT_EQ(r.frameAreaScale, 2.5344f);
             EXPECT_FLOAT_EQ(r.areaToPercent(1000.0f), 100.0f);
         }},
        {"scene mask becomes the sensitive area", ContainerBuilder(0x00070003).tag(0, kScene0).end().bytes(),
         [](ConfigDataBase& r) {
             EXPECT_FALSE(r.sensitiveArea.usePolygons);
             EXPECT_EQ(r.sensitiveArea.blockMask.columns, 0x21);
             EXPECT_EQ(r.sensitiveArea.blockMask.rows, 0x1A);
             EXPECT_EQ(r.sensitiveArea.blockMask.bits[106], 0xFF);
             EXPECT_EQ(r.sensitiveArea.blockMask.bits[107], 0xC0);
         }},
        // Entries are the flag number and its value in the low bit.
        {"option flags", ContainerBuilder(kMob).tag(31, {3, 0x04, 0x06, 0x0C}).end().bytes(),
         [](ConfigDataBase& r) {
             // Flags 2, 3 and 6 cleared take flag 7 with them.
             EXPECT_EQ(r.sendTag14, 0);
             EXPECT_EQ(r.flag6Switch, 0);
             EXPECT_FALSE(r.optionFlags.flag(7));
             EXPECT_TRUE(r.optionFlags.flag(1));
         }},
        {"version 0x000A0FA0 clears two switches", ContainerBuilder(0x000A0FA0).tag(37, {1}).end().bytes(),
         [](ConfigDataBase& r) {
             EXPECT_EQ(r.flag6Switch, 0);
             EXPECT_EQ(r.sendMotionMap, 0);
         }},
        {"malformed part loads no tag",
         ContainerBuilder(kMob).tag(37, {1}).raw({0, 38, 0x7F, 0xFF}).bytes(),
         [](ConfigDataBase& r) {
             EXPECT_EQ(r.version, kMob);
             EXPECT_FALSE(r.getOption(37));
         }},
        {"named values: at most 16", [] {
             ContainerBuilder part2(kMobPart2);
             for (int i = 0; i < 18; ++i) part2.tag(0x0101, P{1, static_cast<std::uint8_t>('a' + i), 1}.u32(i));
             return joined({ContainerBuilder(kMob).tag(37, {1}).end().bytes(), part2.end().bytes()});
         }(),
         [](ConfigDataBase& r) {
             EXPECT_EQ(r.namedValueCount, 16);
             EXPECT_STREQ(r.namedValues[15].name, "p");
             EXPECT_EQ(r.namedValues[15].values[0], 15u);
             // All are kept raw all the same.
             EXPECT_EQ(r.part2Tags.used, 18u * 11u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = loadedRecord(c.blob);
        c.check(*r);
    }
}

// Part 1's tag 23 is stored into part 2 as well; loaded and stored again,
// part 2 still holds it once.
TEST(ConfigDataBase, Tag23IsCopiedIntoPart2Once) {
    const Bytes part1 = ContainerBuilder(0x00070003).tag(23, {3, 1, 2}).tag(37, {1}).end().bytes();
    Bytes blob = joined({part1, ContainerBuilder(0x08000005).tag(17, plainScript("x", 0)).end().bytes()});
    const Bytes storedOnce = ContainerBuilder(0x08000005).tag(17, plainScript("x", 0)).tag(23, {3, 1, 2}).end().bytes();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const auto r = loadedRecord(blob);
        ASSERT_TRUE(r->store());
        blob = configuration(*r);
        EXPECT_EQ(blob, joined({ContainerBuilder(0x00070003).tag(37, {1}).tag(23, {3, 1, 2}).end().bytes(), storedOnce}));
    }
    // A part 2 of its own tag 23 (and none in part 1) keeps it.
    const auto r = loadedRecord(joined({ContainerBuilder(0x00070003).tag(37, {1}).end().bytes(),
                                        ContainerBuilder(0x08000005).tag(23, {3, 1, 2}).tag(23, {3, 1, 2}).end().bytes()}));
    EXPECT_EQ(r->part2Tags.used, 14u);
}

TEST(ConfigDataBase, LoadPartReplacesThePartsRawTags) {
    auto r = loadedRecord(joined({ContainerBuilder(0x00070003).tag(23, {3, 1, 2}).tag(91, {1}).end().bytes(),
                                  ContainerBuilder(0x08000005).tag(92, {2}).end().bytes()}));
    const Bytes part1 = ContainerBuilder(0x00070003).tag(23, {3, 1, 2}).tag(91, {1}).end().bytes();
    const Bytes part2 = ContainerBuilder(0x08000005).tag(92, {2}).end().bytes();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(r->loadPart(part1.data(), static_cast<std::uint32_t>(part1.size())));
        ASSERT_TRUE(r->loadPart(part2.data(), static_cast<std::uint32_t>(part2.size())));
    }
    std::uint32_t n = 0;
    const std::uint8_t* kept = r->part1Tags.data(n);
    EXPECT_EQ(Bytes(kept, kept + n), Bytes(part1.begin() + 4, part1.end() - 4));
    kept = r->part2Tags.data(n);
    EXPECT_EQ(Bytes(kept, kept + n), ContainerBuilder().tag(23, {3, 1, 2}).tag(92, {2}).bytes());
}

TEST(ConfigDataBase, LoadKeepsMembersOfTagsTheNewConfigurationLacks) {
    auto r = loadedRecord(ContainerBuilder(kMob).tag(37, {5}).tag(31, {1, 0x02}).end().bytes());
    EXPECT_FALSE(r->optionFlags.flag(1));
    const Bytes next = ContainerBuilder(kMob).tag(35, {1}).end().bytes();
    ASSERT_TRUE(r->setSplitConfiguration(next.data(), static_cast<std::uint32_t>(next.size())));
    EXPECT_TRUE(r->load());
    EXPECT_FALSE(r->getOption(37));
    EXPECT_EQ(r->tag37, 5);
    EXPECT_FALSE(r->optionFlags.flag(1));
}

// For a configuration taken whole: the members a new record has, every
// owned block let go, the parts untouched, so that loading them again gives
// the same members.
TEST(ConfigDataBase, ResetMembersGivesANewRecordsMembersAndKeepsTheParts) {
    const std::string text = "external Event #1 := Appeared;\n";
    const auto r = loadedRecord(joined({mobPart1(), mobPart2(plainScript(text, 0x0110)), kPart3, kVariable}));
    r->tag37 = 4;
    const Bytes parts = configuration(*r);
    const std::uint64_t allocated = trackedAllocHook::counts().allocations;
    const std::uint64_t freed = trackedAllocHook::counts().frees;
    r->resetMembers();
    EXPECT_EQ(trackedAllocHook::counts().allocations, allocated);
    // The lists' entries and blocks: 3 mask polygons, 2 No-ROFO zones, 3
    // ROFO zones, the 5 calibration elements and their array, 1 polygon of
    // tag 78.
    EXPECT_EQ(trackedAllocHook::counts().frees - freed, 15u);
    const auto fresh = std::make_unique<ConfigDataBase>();
    EXPECT_EQ(std::memcmp(r->presentTags, fresh->presentTags, sizeof fresh->presentTags), 0);
    EXPECT_FALSE(r->getExtendedOption(0x0101));
    EXPECT_FALSE(r->getExtendedOption(0x0111));
    EXPECT_EQ(r->sensitiveArea.polygons.count, 0);
    EXPECT_FALSE(r->tag89.flag0);
    EXPECT_EQ(r->tag89.pointCount(), 3u);
    EXPECT_EQ(r->tag89.polygons.count, 0);
    EXPECT_EQ(r->tagFF11.count, 0);
    EXPECT_EQ(r->tagFF10.segmentCount, 0);
    EXPECT_EQ(r->calibrationElements.count, 0);
    EXPECT_EQ(r->calibrationElements.leading, 0x12);
    EXPECT_EQ(r->tag78.areas.polygons.count, 0);
    EXPECT_EQ(r->tag37, 0);
    EXPECT_EQ(r->tag9.byte0, 240);
    EXPECT_FLOAT_EQ(r->frameAreaScale, 2.5344f);
    EXPECT_EQ(r->script.scriptText.length, 0);
    EXPECT_EQ(r->script.resolution.minX, -1);
    std::uint32_t n = 1;
    (void)r->part1Tags.data(n);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(r->version, kMob);
    EXPECT_EQ(configuration(*r), parts);

    ASSERT_TRUE(r->load());
    EXPECT_EQ(r->sensitiveArea.polygons.count, 3);
    EXPECT_EQ(r->tag89.pointCount(), 5u);
    EXPECT_EQ(r->tagFF11.count, 3);
    EXPECT_EQ(r->calibrationElements.count, 5);
    EXPECT_EQ(modelText(*r), text);
}

TEST(ConfigDataBase, TrackingSwitch) {
    struct Case {
        const char* name;
        Bytes part;
        std::uint8_t expected;
    };
    const std::vector<Case> cases = {
        {"no tag", ContainerBuilder(kMob).tag(37, {1}).end().bytes(), 1},
        {"tag 9 byte2 1", ContainerBuilder(kMob).tag(9, {1, 0, 2, 1}).end().bytes(), 0},
        {"tag 9 byte2 2", ContainerBuilder(kMob).tag(9, {1, 0, 2, 2}).end().bytes(), 1},
        {"tag 31 flag 3 clear", ContainerBuilder(kMob).tag(31, {1, 0x06}).end().bytes(), 0},
        {"tag 31 flag 3 set", ContainerBuilder(kMob).tag(31, {0}).end().bytes(), 1},
        {"tag 90 bit 6 clear", ContainerBuilder(kMob).tag(90, {0xBF}).end().bytes(), 0},
        {"tag 90 bit 6 set", ContainerBuilder(kMob).tag(90, {0x40}).end().bytes(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadedRecord(c.part)->trackingSwitch, c.expected);
    }
}

TEST(ConfigDataBase, MotionMapSwitches) {
    struct Case {
        const char* name;
        std::uint32_t version;
        Bytes tag65;  // empty: absent
        Bytes tag85;
        std::uint32_t part2;
        std::uint8_t sendMotionMap;
        std::uint8_t sendMotionMapPart2;
    };
    const Bytes on65 = {0x80, 0x00};           // flag0
    const Bytes off65 = {0x00, 0x00};
    const Bytes off65flag6 = {0x02, 0x00};     // flag6 set, flag0 clear
    const Bytes on85 = {0x80, 0x00, 0x00};
    const Bytes off85 = {0x00, 0x00, 0x00};
    const std::vector<Case> cases = {
        {"neither: both stay", kMob, {}, {}, kMobPart2, 1, 1},
        {"65 off", kMob, off65, {}, kMobPart2, 0, 0},
        {"65 on, part 2 step 16", kMob, on65, {}, kMobPart2, 1, 1},
        {"85 alone", kMob, {}, off85, kMobPart2, 0, 0},
        {"85 decides when flag6 equals flag0", kMob, off65, on85, kMobPart2, 1, 1},
        {"65 decides when flag6 differs", kMob, off65flag6, on85, kMobPart2, 0, 0},
        {"part 2 step below 9", 0x00070003, off65, {}, 0x08000005, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerBuilder part1(c.version);
        if (!c.tag65.empty()) part1.tag(65, c.tag65);
        if (!c.tag85.empty()) part1.tag(85, c.tag85);
        part1.tag(37, {1});
        const auto r = loadedRecord(joined({part1.end().bytes(), ContainerBuilder(c.part2).tag(91, {1}).end().bytes()}));
        EXPECT_EQ(r->sendMotionMap, c.sendMotionMap);
        EXPECT_EQ(r->sendMotionMapPart2, c.sendMotionMapPart2);
    }
}

// Part 1 decides sendMotionMapPart2 from the part-2 version of the load
// before; a part 2 whose step is below 9 then keeps that value.
TEST(ConfigDataBase, MotionMapSwitchForPart2UsesThePreviousPart2Version) {
    auto r = loadedRecord(joined({ContainerBuilder(0x00070003).tag(65, {0x80, 0}).end().bytes(),
                                  ContainerBuilder(kMobPart2).tag(91, {1}).end().bytes()}));
    EXPECT_EQ(r->sendMotionMapPart2, 1);
    const Bytes next = joined({ContainerBuilder(0x00070003).tag(65, {0x00, 0}).end().bytes(),
                               ContainerBuilder(0x08000005).tag(91, {1}).end().bytes()});
    ASSERT_TRUE(r->setSplitConfiguration(next.data(), static_cast<std::uint32_t>(next.size())));
    EXPECT_TRUE(r->load());
    EXPECT_EQ(r->part2Version, 0x08000005u);
    EXPECT_EQ(r->sendMotionMap, 0);
    EXPECT_EQ(r->sendMotionMapPart2, 0);  // taken while part2Version was still 0x08000110
    // Loaded once more, the stale value is 0x08000005 and nothing changes.
    const Bytes third = joined({ContainerBuilder(0x00070003).tag(65, {0x80, 0}).end().bytes(),
                                ContainerBuilder(0x08000005).tag(91, {1}).end().bytes()});
    ASSERT_TRUE(r->setSplitConfiguration(third.data(), static_cast<std::uint32_t>(third.size())));
    EXPECT_TRUE(r->load());
    EXPECT_EQ(r->sendMotionMap, 1);
    EXPECT_EQ(r->sendMotionMapPart2, 0);
}

TEST(ConfigDataBase, Part2Version) {
    struct Case {
        std::uint32_t version;
        std::uint32_t part2;  // 0: no part 2
        std::uint32_t expected;
    };
    const std::vector<Case> cases = {
        {kMob, kMobPart2, kMobPart2},
        {kMob, 0x08000103, 0x08000104},
        {kMob, 0, 0x08000104},
        {0x000A0F09, 0x08000103, 0x08000106},
        {0x00070F09, 0x08000001, 0x08000106},
        {0x000A0F08, 0x08000103, 0x08000104},
        {0x00070003, 0x08000005, 0x08000005},
        {0x00070003, 0, 0x08000001},
        {0xB0C20004, 0, 0},
        {0x80001234, 0, 0x08000104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version << " " << c.part2);
        const Bytes part1 = ContainerBuilder(c.version).tag(37, {1}).end().bytes();
        const Bytes blob =
            c.part2 == 0 ? part1 : joined({part1, ContainerBuilder(c.part2).tag(91, {1}).end().bytes()});
        EXPECT_EQ(loadedRecord(blob)->part2Version, c.expected);
    }
}

TEST(ConfigDataBase, MetadataTagList) {
    struct Case {
        const char* name;
        Bytes part1;
        std::uint32_t part2;
        std::uint8_t first;
        Bytes list;
    };
    auto p1 = [](std::uint32_t v, const Bytes& tag31) {
        ContainerBuilder b(v);
        if (!tag31.empty()) b.tag(31, tag31);
        return b.tag(37, {1}).end().bytes();
    };
    const std::vector<Case> cases = {
        {"B0C2", p1(0xB0C20F0A, {}), 0x08000110, 8, {42, 0}},
        {"0008", p1(0x00080F06, {}), 0x08000110, 8, {40, 41, 7, 0}},
        {"0007, motion map, no tag 14", p1(0x00070F03, {}), 0x08000104, 0, {1, 2, 3, 5, 6, 8, 9, 10, 11, 7, 0}},
        {"000A step 5, part 2 step 4", p1(0x000A0F05, {}), 0x08000104, 0, {1, 2, 3, 5, 6, 8, 9, 10, 11, 7, 0}},
        // The list is built before part 2's version is known: the first
        // load of this configuration goes by the version of the one before.
        {"000A, part 2 step 6", p1(0x000A0F05, {}), 0x08000106, 0, {1, 2, 3, 5, 6, 8, 9, 10, 11, 7, 0}},
        // Tag 31 with flag 2 set sends tag 14.
        {"000A step 9 with tag 14", p1(0x000A0F09, {0x00}), 0x08000106, 0,
         {1, 2, 3, 5, 6, 8, 9, 10, 11, 14, 7, 17, 18, 0}},
        {"0007 step 9: no 17 and 18", p1(0x00070F09, {}), 0x08000106, 0, {1, 2, 3, 5, 6, 8, 9, 10, 11, 7, 0}},
        {"current version", p1(kMob, {}), kMobPart2, 0, {}},
        {"fixed resolution", p1(0x000A0005, {}), kMobPart2, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = loadedRecord(joined({c.part1, ContainerBuilder(c.part2).tag(43, {8, 1, 99}).end().bytes()}));
        EXPECT_TRUE(r->getOption(43));
        EXPECT_EQ(r->metadataTagList.first, c.first);
        EXPECT_EQ(Bytes(r->metadataTagList.bytes, r->metadataTagList.bytes + r->metadataTagList.n), c.list);
        // Part 2's own tag 43 is kept only where no list is built.
        const bool built = !c.list.empty();
        EXPECT_EQ(r->part2Tags.used, built ? 0u : 7u);
    }
    // Loaded again, the part-2 version of the first load counts.
    const Bytes blob = joined({p1(0x000A0F05, {}), ContainerBuilder(0x08000106).tag(91, {1}).end().bytes()});
    const auto r = loadedRecord(blob);
    ASSERT_TRUE(r->setSplitConfiguration(blob.data(), static_cast<std::uint32_t>(blob.size())));
    EXPECT_TRUE(r->load());
    EXPECT_EQ(Bytes(r->metadataTagList.bytes, r->metadataTagList.bytes + r->metadataTagList.n),
              Bytes({1, 2, 3, 5, 6, 8, 9, 10, 11, 7, 17, 18, 0}));
}

// Stored: the built list from part-2 version 0x08000105 on, else the raw
// tag of part 2.
TEST(ConfigDataBase, StoresTheMetadataTagList) {
    struct Case {
        std::uint32_t version;
        std::uint32_t part2;
        Bytes tag43;  // empty: none written
    };
    const std::vector<Case> cases = {
        {0xB0C20F0A, 0x08000105, {8, 2, 42, 0}},
        {0xB0C20F0A, 0x08000104, {}},
        {kMob, kMobPart2, {8, 1, 99}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.version << " " << c.part2);
        const Bytes part2 = ContainerBuilder(c.part2).tag(17, plainScript("x", 0)).tag(43, {8, 1, 99}).end().bytes();
        const auto r = loadedRecord(joined({ContainerBuilder(c.version).tag(37, {1}).end().bytes(), part2}));
        ASSERT_TRUE(r->store());
        const std::vector<Tag> tags = tagsOf(r->raw.part2.buffer);
        const Tag* tag = findTag(tags, 43);
        if (c.tag43.empty()) {
            EXPECT_EQ(tag, nullptr);
        } else {
            ASSERT_NE(tag, nullptr);
            EXPECT_EQ(tag->payload, c.tag43);
        }
    }
}

// ---- Storing -----------------------------------------------------------------------------

TEST(ConfigDataBase, CalibrationLinesAndZonesAreStoredForTheCurrentVersion) {
    for (std::uint32_t version : {kMob, 0x000E0F01u}) {
        SCOPED_TRACE(testing::Message() << std::hex << version);
        const auto r = loadedRecord(ContainerBuilder(version).tag(37, {1}).end().bytes());
        r->tagFF10.presence = 0x80;
        r->tagFF10.p7 = 1234;
        ASSERT_TRUE(r->store());
        const std::vector<Tag> tags = tagsOf(r->raw.part1.buffer);
        const Tag* lines = findTag(tags, 0xFF10);
        const Tag* zones = findTag(tags, 0xFF11);
        if (version == kMob) {
            ASSERT_NE(lines, nullptr);
            ASSERT_NE(zones, nullptr);
            EXPECT_EQ(lines->payload, Bytes(P{0x80}.u32(1234).u8(0)));
            EXPECT_EQ(zones->payload, Bytes({0}));
        } else {
            EXPECT_EQ(lines, nullptr);
            EXPECT_EQ(zones, nullptr);
        }
    }
}

// A writer that fails leaves both raw parts as they were.
TEST(ConfigDataBase, FailedStoreChangesNothing) {
    struct Case {
        const char* name;
        void (*spoil)(ConfigDataBase& r);
    };
    const std::vector<Case> cases = {
        {"part 1 writer", [](ConfigDataBase& r) { r.calibrationElements.elements[0]->kind = 9; }},
        {"part 1 too long", [](ConfigDataBase& r) {
             r.part1Tags.used = 2000;  // raw tags that no longer fit with the typed ones
         }},
        {"script that does not fit", [](ConfigDataBase& r) {
             // Random text does not pack into 2000 bytes.
             std::string text;
             std::uint32_t x = 12345;
             for (int i = 0; i < 6000; ++i) {
                 x = x * 1103515245 + 12345;
                 text += static_cast<char>('!' + (x >> 16) % 90);
             }
             r.script.parse(text.c_str(), false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes blob = joined({mobPart1(), mobPart2(plainScript("x", 0x0110))});
        const auto r = loadedRecord(blob);
        c.spoil(*r);
        EXPECT_FALSE(r->store());
        EXPECT_EQ(configuration(*r), blob);
    }
}

TEST(ConfigDataBase, StoreWithoutScriptLeavesPart2) {
    const Bytes part2 = ContainerBuilder(kMobPart2).tag(91, {1}).end().bytes();
    const auto r = loadedRecord(joined({mobPart1(), part2}));
    ASSERT_FALSE(r->getOption(17));
    r->tag37 = 3;
    std::memset(r->raw.part2.buffer + part2.size(), 0x77, 4);  // not a byte of it changes
    ASSERT_TRUE(r->store());
    EXPECT_EQ(Bytes(r->raw.part2.buffer, r->raw.part2.buffer + part2.size()), part2);
    EXPECT_EQ(r->raw.part2.buffer[part2.size()], 0x77);
    EXPECT_EQ(findTag(tagsOf(r->raw.part1.buffer), 37)->payload, Bytes({3}));
}

TEST(ConfigDataBase, ScriptLevelOfAFixedResolutionVersionIsStoredAs0) {
    const auto r = loadedRecord(joined({ContainerBuilder(0x00070003).tag(37, {1}).end().bytes(),
                                        ContainerBuilder(0x08000005).tag(17, plainScript("x", 0x1234)).end().bytes()}));
    r->script.scriptText.languageLevel = 0x0777;
    ASSERT_TRUE(r->store());
    EXPECT_EQ(findTag(tagsOf(r->raw.part2.buffer), 17)->payload, plainScript("x", 0));
}

// ---- The joined configuration ---------------------------------------------------------------

TEST(ConfigDataBase, ConfigurationCarriesItsEndTagsAndItsSize) {
    struct Case {
        const char* name;
        Bytes blob;
    };
    const Bytes single = ContainerBuilder(kMob).tag(37, {1}).end().bytes();
    const std::vector<Case> cases = {
        {"part 1 alone", single},
        {"part 2 alone", ContainerBuilder(kMobPart2).tag(91, {1}).end().bytes()},
        {"top byte 0x80", ContainerBuilder(0x80004000).tag(37, {1}).end().bytes()},
        {"every part", joined({single, mobPart2(plainScript("x", 0x0110)), kPart3, kVariable})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = loadedRecord(c.blob);
        EXPECT_EQ(r->configurationSize(), c.blob.size());
        EXPECT_EQ(configuration(*r), c.blob);
        Bytes exact(c.blob.size());
        EXPECT_EQ(r->getConfiguration(exact.data(), static_cast<std::uint32_t>(exact.size())), c.blob.size());
        Bytes small(c.blob.size() - 1, 0xEE);
        EXPECT_EQ(r->getConfiguration(small.data(), static_cast<std::uint32_t>(small.size())), 0u);
        EXPECT_EQ(small, Bytes(c.blob.size() - 1, 0xEE));
    }
}

TEST(ConfigDataBase, LoadPartLoadsTheBlobItIsGiven) {
    auto r = loadedRecord(joined({mobPart1(), mobPart2(plainScript("old", 0x0110))}));
    const Bytes part2 = mobPart2(plainScript("new", 0x0110));
    ASSERT_TRUE(r->loadPart(part2.data(), static_cast<std::uint32_t>(part2.size())));
    EXPECT_EQ(modelText(*r), "new");
    EXPECT_EQ(Bytes(r->raw.part2.buffer, r->raw.part2.buffer + part2.size()), part2);

    const Bytes part1 = ContainerBuilder(kMob).tag(37, {42}).end().bytes();
    ASSERT_TRUE(r->loadPart(part1.data(), static_cast<std::uint32_t>(part1.size())));
    EXPECT_EQ(r->tag37, 42);

    const Bytes tooLong = ContainerBuilder(kMobPart2).tag(91, Bytes(2030, 0)).end().bytes();
    EXPECT_FALSE(r->loadPart(tooLong.data(), static_cast<std::uint32_t>(tooLong.size())));
    EXPECT_FALSE(r->loadPart(part1.data(), 3));
    EXPECT_EQ(modelText(*r), "new");
}

// A tag its reader refuses makes loadPart false; the tags around it are
// still read. load itself reports only the script.
TEST(ConfigDataBase, LoadPartReportsARefusedTag) {
    struct Case {
        const char* name;
        Bytes part;
    };
    const std::vector<Case> cases = {
        {"part 1, tag 37 without its byte", ContainerBuilder(kMob).tag(37, Bytes{}).tag(39, {5}).end().bytes()},
        {"part 2, tag 0x0110 without its byte",
         ContainerBuilder(kMobPart2).tag(0x0110, Bytes{}).tag(91, {1, 2}).end().bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = loadedRecord(joined({mobPart1(), mobPart2(plainScript("old", 0x0110))}));
        EXPECT_FALSE(r->loadPart(c.part.data(), static_cast<std::uint32_t>(c.part.size())));
    }
    auto r = loadedRecord(joined({mobPart1(), mobPart2(plainScript("old", 0x0110))}));
    const Bytes part1 = ContainerBuilder(kMob).tag(37, Bytes{}).tag(39, {5}).end().bytes();
    EXPECT_FALSE(r->loadPart(part1.data(), static_cast<std::uint32_t>(part1.size())));
    EXPECT_EQ(r->tag39, 5);
    EXPECT_TRUE(r->getOption(37));

    bool ok = false;
    const auto whole = loadedRecord(joined({part1, mobPart2(plainScript("old", 0x0110))}), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(whole->tag39, 5);
}

// loadIfNeeded gives load's result when it loads.
TEST(ConfigDataBase, LoadIfNeededReportsAnUnreadableScript) {
    const Bytes blob = joined({mobPart1(), scriptPart2(plainScript(scriptText(2001), 0x0110))});
    ConfigDataBase r;
    ASSERT_TRUE(r.setSplitConfiguration(blob.data(), static_cast<std::uint32_t>(blob.size())));
    EXPECT_FALSE(r.loadIfNeeded());
    EXPECT_EQ(r.needsLoad, 0);
    EXPECT_TRUE(r.loadIfNeeded());
}

// ---- Parts -----------------------------------------------------------------------------------

TEST(ConfigDataBase, Parts) {
    ConfigDataBase r;
    EXPECT_TRUE(r.isPartEmpty(0));
    EXPECT_EQ(r.partLength(0), 8u);  // a version word 0 counts 4, and the end tag
    EXPECT_EQ(ConfigDataBase::partCapacity(), 2028u);
    EXPECT_EQ(r.partData(3), nullptr);
    EXPECT_EQ(r.needsLoad, 0);
    std::uint8_t* part = r.partData(1);
    EXPECT_EQ(r.needsLoad, 1);
    const Bytes bytes = ContainerBuilder(kMobPart2).tag(91, {1, 2}).end().bytes();
    std::memcpy(part, bytes.data(), bytes.size());
    EXPECT_EQ(r.partLength(1), bytes.size());
    EXPECT_FALSE(r.isPartEmpty(1));
    EXPECT_FALSE(r.hasConfiguration());
    // A part whose tags fill it whole has no room for an end tag.
    std::uint8_t* full = r.partData(0);
    const Bytes filled = ContainerBuilder(kMob).tag(91, Bytes(2020, 0)).bytes();
    std::memcpy(full, filled.data(), filled.size());
    EXPECT_EQ(r.partLength(0), 2028u);
    EXPECT_TRUE(r.hasConfiguration());
    // A malformed part counts its version word.
    full[6] = 0x7F;
    EXPECT_EQ(r.partLength(0), 4u);

    std::uint8_t* variable = r.createVariablePart(40000);
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable[39999], 0);
    EXPECT_EQ(r.raw.variablePart->size, 40000u);
    EXPECT_FALSE(r.isPartEmpty(2));  // the variable part counts for every part
    EXPECT_EQ(r.createVariablePart(0), nullptr);
    EXPECT_EQ(r.raw.variablePart->buffer, variable);
    {
        TrackedAllocFailure failing;
        EXPECT_EQ(r.createVariablePart(16), nullptr);
    }
    EXPECT_EQ(r.raw.variablePart->buffer, variable);
    r.releaseParts();
    EXPECT_EQ(r.raw.variablePart, nullptr);
    EXPECT_TRUE(r.isPartEmpty(0));
}

TEST(ConfigDataBase, LoadAndStoreWhenNeeded) {
    const Bytes blob = ContainerBuilder(kMob).tag(37, {6}).end().bytes();
    ConfigDataBase r;
    EXPECT_TRUE(r.loadIfNeeded());
    EXPECT_EQ(r.loaded, 0);
    ASSERT_TRUE(r.setSplitConfiguration(blob.data(), static_cast<std::uint32_t>(blob.size())));
    EXPECT_TRUE(r.loadIfNeeded());
    EXPECT_EQ(r.loaded, 1);
    EXPECT_EQ(r.needsLoad, 0);
    EXPECT_EQ(r.tag37, 6);
    r.tag37 = 7;
    EXPECT_TRUE(r.storeIfNeeded());
    EXPECT_EQ(findTag(tagsOf(r.raw.part1.buffer), 37)->payload, Bytes({6}));
    r.needsStore = 1;
    EXPECT_TRUE(r.storeIfNeeded());
    EXPECT_EQ(r.needsStore, 0);
    EXPECT_EQ(findTag(tagsOf(r.raw.part1.buffer), 37)->payload, Bytes({7}));
}

// ---- Switches, units, resolution ----------------------------------------------------------------

TEST(ConfigDataBase, MotionSwitch) {
    struct Case {
        const char* name;
        std::uint32_t version;
        bool with65;
        bool before;
        std::uint32_t versionAfter;
    };
    const std::vector<Case> cases = {
        {"tag 65", kMob, true, true, kMob},
        {"bit 14 of a version 0x80", 0x80004001, false, true, 0x80000001},
        {"bit 14 clear", 0x80000001, false, false, 0x80000001},
        {"other versions", 0x00074003, false, false, 0x00074003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerBuilder part(c.version);
        if (c.with65) part.tag(65, {0x80, 0});
        const auto r = loadedRecord(part.tag(37, {1}).end().bytes());
        EXPECT_EQ(r->motionSwitch(), c.before);
        r->setMotionSwitch(false);
        EXPECT_FALSE(r->motionSwitch());
        EXPECT_EQ(r->version, c.versionAfter);
        r->setMotionSwitch(true);
        EXPECT_EQ(r->motionSwitch(), c.with65 || (c.version >> 24) == 0x80);
    }
}

TEST(ConfigDataBase, LevelAndPercent) {
    struct Case {
        std::uint16_t percent;
        std::uint32_t level;
    };
    for (const Case c : {Case{0, 5099}, Case{1, 4999}, Case{50, 1316}, Case{99, 7}, Case{100, 5}, Case{101, 4}}) {
        EXPECT_EQ(ConfigDataBase::levelFromPercent(c.percent), c.level) << c.percent;
    }
    for (std::uint16_t p = 0; p <= 101; ++p) {
        EXPECT_EQ(ConfigDataBase::percentFromLevel(static_cast<std::int32_t>(ConfigDataBase::levelFromPercent(p))), p);
    }
    // Outside the levels that percentages give.
    struct Edge {
        std::int32_t level;
        std::uint16_t percent;
    };
    for (const Edge e : {Edge{3, 101}, Edge{-100000, 101}, Edge{5099, 0}, Edge{6000, 0}, Edge{INT32_MAX, 0}}) {
        EXPECT_EQ(ConfigDataBase::percentFromLevel(e.level), e.percent) << e.level;
    }
    EXPECT_EQ(ConfigDataBase::levelFromPercent(65535), 2117222619u);
}

TEST(ConfigDataBase, AreaAndPercentAreCapped) {
    ConfigDataBase r;
    EXPECT_FLOAT_EQ(r.areaToPercent(2.5344f * 40), 40.0f);
    EXPECT_FLOAT_EQ(r.areaToPercent(2.5344f * 101), 100.0f);
    EXPECT_FLOAT_EQ(r.percentToArea(100.0f), 253.44f);
    EXPECT_FLOAT_EQ(r.percentToArea(300.0f), 655.0f);
}

TEST(ConfigDataBase, EnsureScriptResolution) {
    struct Case {
        const char* name;
        std::uint32_t version;
        bool withScript;
        bool resolutionStatement;
        int geometries;
        bool changes;
    };
    const std::vector<Case> cases = {
        {"no script, 000A step 2", 0x000A0F02, false, false, 0, true},
        {"no script, 000A step 1", 0x000A0F01, false, false, 0, false},
        {"no script, 0008 step 5", 0x00080F05, false, false, 0, true},
        {"no script, 0008 step 4", 0x00080F04, false, false, 0, false},
        {"no script, B0C2 step 10", 0xB0C20F0A, false, false, 0, true},
        {"no script, B0C2 step 9", 0xB0C20F09, false, false, 0, false},
        {"no script, current version", kMob, false, false, 0, false},
        {"script without statement", 0x000A0F05, true, false, 0, true},
        {"script with a Resolution statement", 0x000A0F05, true, true, 0, false},
        {"script with a geometry", 0x000A0F05, true, false, 1, false},
        {"part 2 alone", kMobPart2, true, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes blob;
        const Bytes part2 = ContainerBuilder(kMobPart2).tag(17, plainScript("x", 0x0110)).end().bytes();
        if (c.version == kMobPart2) {
            blob = part2;
        } else {
            const Bytes part1 = ContainerBuilder(c.version).tag(37, {1}).end().bytes();
            blob = c.withScript ? joined({part1, part2}) : part1;
        }
        auto r = loadedRecord(blob);
        if (c.resolutionStatement) r->script.resolutionSpan = ScriptSpan{0, 1, 1, 29, 1, 30};
        r->script.geometryCount = c.geometries;
        r->script.resolution.setSize(704, 576);
        const ScriptResolution before = r->script.resolution;
        r->ensureScriptResolution();
        EXPECT_TRUE(r->getOption(17) || !c.changes);
        if (!c.withScript) {
            EXPECT_EQ(r->getOption(17), c.changes);
        }
        if (c.changes) {
            EXPECT_EQ(r->script.resolution.width, 32768);
            EXPECT_EQ(r->script.resolution.height, 32768);
            EXPECT_EQ(r->script.resolution.minX, -1);
            EXPECT_EQ(r->script.resolution.minY, -1);
            EXPECT_EQ(r->script.resolution.maxX, 1);
            EXPECT_EQ(r->script.resolution.maxY, 1);
        } else {
            EXPECT_EQ(r->script.resolution, before);
        }
    }
}

TEST(ConfigDataBase, LoadedModelHasTheFrameSize) {
    const Bytes part1 = ContainerBuilder(kMob).tag(75, P().u16(704).u16(576)).end().bytes();
    const Bytes blob = joined({part1, mobPart2(plainScript("x", 0x0110))});
    auto r = loadedRecord(blob);
    EXPECT_EQ(r->script.resolution.width, 704);
    EXPECT_EQ(r->script.resolution.height, 576);
    r->scriptFullFrame = 1;
    EXPECT_TRUE(r->load());
    EXPECT_EQ(r->script.resolution.width, 32768);
    EXPECT_EQ(r->script.resolution.height, 32768);
}

// ---- Running out of memory -------------------------------------------------------------------------

// A configuration whose loading and storing take blocks: calibration
// elements, polygon and zone lists, and a packed script.
Bytes allocatingBlob() {
    ScriptContent model(704, 576);
    model.parse(scriptText(3000).c_str(), false);
    model.scriptText.languageLevel = 0x0110;
    PackedScript packed{};
    model.exportScript(packed, true);
    Script tag{};
    EXPECT_TRUE(tagFromPackedScript(packed, tag));
    const Bytes script = P{tag.language}.u16(tag.scriptVersion).u8(tag.encoding)
                             .bytes(Bytes(tag.text, tag.text + tag.length));
    return joined({mobPart1(), mobPart2(script), kPart3, kVariable});
}

TEST(ConfigDataBase, LoadingAndStoringSurviveEveryFailedAllocation) {
    const Bytes blob = allocatingBlob();
    std::uint64_t runs = 0;
    // A list block that is not there makes its tag count as refused, and a
    // script that cannot be packed is stored plain: the record stays whole,
    // keeps the camera's script and gives back every block.
    EXPECT_TRUE(oom::sweep(
        [&] {
            auto r = std::make_unique<ConfigDataBase>();
            if (!r->setSplitConfiguration(blob.data(), static_cast<std::uint32_t>(blob.size()))) return false;
            const bool loadedOk = r->load();
            const bool stored = r->store();
            const Bytes out = configuration(*r);
            if (trackedAllocHook::counts().failures == 0) {
                EXPECT_TRUE(loadedOk);
                EXPECT_TRUE(stored);
                EXPECT_EQ(out, blob);
            } else if (!loadedOk) {
                // The script did not unpack: part 2 stays as it came.
                EXPECT_FALSE(r->getOption(17));
            }
            if (stored && !out.empty()) {
                // Whatever was stored reads back to the same script.
                const auto again = std::make_unique<ConfigDataBase>();
                // Memory may run out here too.
                (void)again->setSplitConfiguration(out.data(), static_cast<std::uint32_t>(out.size()));
                (void)again->load();
                if (trackedAllocHook::counts().failures == 0 || again->getOption(17)) {
                    EXPECT_EQ(modelText(*again), scriptText(3000));
                }
            }
            return loadedOk && stored && !out.empty();
        },
        {.mayRecover = true}, &runs));
    EXPECT_GT(runs, 5u);
}

TEST(ConfigDataBase, ConfigurationReportsFailedAllocations) {
    const Bytes blob = allocatingBlob();
    const auto r = loadedRecord(blob);
    EXPECT_TRUE(oom::sweep([&] {
        Bytes out(blob.size());
        const std::uint32_t n = r->getConfiguration(out.data(), static_cast<std::uint32_t>(out.size()));
        const std::uint32_t size = r->configurationSize();
        if (trackedAllocHook::counts().failures == 0) {
            EXPECT_EQ(out, blob);
            EXPECT_EQ(size, blob.size());
        }
        return n == blob.size() && size == blob.size();
    }));
}

// ---- The ship-area record before use ------------------------------------------------------------------

static_assert(offsetof(ShipArea, value1) == 1 && offsetof(ShipArea, pointCountMinus3) == 2);
static_assert(offsetof(ShipArea, points) == 4 && sizeof(ShipArea::points) == 140);
static_assert(offsetof(ShipArea, polygons) == 144);

TEST(InitTaskTable, ZeroesTheFieldsAndLeavesThePaddingByte) {
    alignas(ShipArea) std::uint8_t bytes[sizeof(ShipArea)];
    std::memset(bytes, 0xA7, sizeof bytes);
    auto* record = reinterpret_cast<ShipArea*>(bytes);
    record->flag0 = true;
    const std::uint64_t before = trackedAllocHook::counts().allocations;
    initTaskTable(*record);
    EXPECT_EQ(trackedAllocHook::counts().allocations, before);
    EXPECT_FALSE(record->flag0);
    EXPECT_EQ(record->value1, 0);
    EXPECT_EQ(record->pointCountMinus3, 0);
    EXPECT_EQ(bytes[3], 0xA7);
    for (std::size_t i = 4; i < 144; ++i) ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(record->polygons.count, 0);
    for (const KIVConfigPolygonEntry* entry : record->polygons.entries) EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(record->word118, 0);
}

}  // namespace
