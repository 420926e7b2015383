// Small configuration tags: bytes -> record -> bytes through the decoder's
// readers and the encoder's typed writers, their limits and refusals, and
// the record values the readers produce.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_encoder.h"
#include "common/share/vcd/config/config_tag_codecs.h"
#include "support/config_blob_builder.h"
#include "support/config_tag_testing.h"
#include "support/out_of_memory.h"

namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;
using configtest::countingBytes;
using configtest::OneTag;
using configtest::TagCase;
using configtest::expectTagRoundTrip;
using configtest::expectWritersFailWhenShort;

Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes u32s(std::initializer_list<std::uint32_t> values) {
    Bytes b;
    for (std::uint32_t v : values) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
    }
    return b;
}

Bytes text(std::uint32_t n) {
    Bytes b(n);
    for (std::uint32_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>('a' + i % 26);
    return b;
}

// Canonical payloads of every small tag with a reader and a writer,
// including the largest ones their limits allow.
std::vector<TagCase> roundTripCases() {
    Bytes named = cat(cat(Bytes{63}, text(63)), Bytes{128});
    for (std::uint32_t i = 0; i < 128; ++i) named = cat(named, u32s({0x01000000u + i}));
    return {
        {"3", 3, {0x00, 0x01, 0xFF, 0xFF, 0x80, 0x00}},
        {"4", 4, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}},
        {"5", 5, {0, 0, 0, 0, 0, 0}},
        {"6", 6, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"9 without tail", 9, {0xC0, 0x00, 0x14, 0x00}},
        {"9 with tail", 9, {0x0C, 0x12, 0x34, 0x01, 0x02, 0x03}},
        {"11", 11, {0x12, 0x34}},
        {"12", 12, {0xFF, 0xFF}},
        {"13", 13, {0x00, 0x01, 0x00}},
        {"16", 16, cat(Bytes{2}, ContainerBuilder(0x08000110).tag(35, {1}).end().bytes())},
        {"16 empty part", 16, {0}},
        {"17 empty text", 17, {1, 0x00, 0x00, 0}},
        {"17 largest text", 17, cat(Bytes{2, 0x12, 0x34, 0}, text(2000))},
        {"17 packed", 17, {1, 0, 7, 1, 0x00, 0x05, 0x1F, 0x8B, 0x08}},
        {"24", 24, {0x0C, 0x11}},
        {"27", 27, {0x02, 0xFF, 0xFF, 0x00, 0x01}},
        {"27 flags only", 27, {0xFF, 0x80, 0x00, 0x80, 0x00}},
        {"31 defaults", 31, {0x00}},
        {"31 all twelve differ", 31, {12, 0x02, 0x04, 0x06, 0x09, 0x0B, 0x0C, 0x0E, 0x11, 0x13, 0x15, 0x16, 0x19}},
        {"32 empty", 32, {0x12, 0x00, 0x02}},
        {"32 every kind", 32,
         cat(cat(Bytes{0x12, 5}, cat(cat(Bytes{1, 0, 1, 0, 2, 0, 3, 0, 4}, u32s({0x40000000})),
                                    cat(Bytes{2, 1, 1, 2, 2, 3, 3, 4, 4}, u32s({0xFFFFFFFF})))),
             cat(cat(cat(Bytes{3, 9, 9, 9, 9, 9, 9, 9, 9}, u32s({7})), Bytes{4, 0, 10, 0, 20, 0, 30, 0, 40, 0, 50, 0, 60}),
                 cat(cat(Bytes{5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, u32s({0x12345678})), Bytes{0x02})))},
        {"35", 35, {0x00}},
        {"37", 37, {0x7F}},
        {"39", 39, {0xFF}},
        {"43 empty", 43, {8, 0}},
        {"43 largest", 43, cat(Bytes{8, 32}, countingBytes(32, 1))},
        {"63", 63, {0x05}},
        {"63 zero", 63, {0x00}},
        {"70", 70, {0x11}},
        {"72", 72, {0x22}},
        {"75", 75, {0x01, 0x60, 0x01, 0x20}},
        {"79", 79, {0xE0, 0x12, 0x34, 0x56}},
        {"80", 80, {0x40, 0xFF, 0xFF, 0x00}},
        {"90", 90, {0xC3}},
        {"0x0101 empty", 0x0101, {0, 0}},
        {"0x0101 largest", 0x0101, named},
        {"0x0110 on", 0x0110, {0x80}},
        {"0x0110 off", 0x0110, {0x00}},
    };
}

TEST(ConfigTagPayloads, BytesRecordBytes) {
    for (const TagCase& c : roundTripCases()) expectTagRoundTrip(c);
}

TEST(ConfigTagPayloads, WritersFailWithoutMovingWhenShort) {
    for (const TagCase& c : roundTripCases()) expectWritersFailWhenShort(c);
}

TEST(ConfigTagPayloads, ReadersRefuse) {
    const std::vector<TagCase> cases = {
        {"3 short", 3, {0, 1, 0, 2, 0}},
        {"9 without word", 9, {0xC0, 0x00}},
        {"11 empty", 11, {}},
        {"13 short", 13, {0, 1}},
        {"16 without part index", 16, {}},
        {"17 text of 2001 bytes", 17, cat(Bytes{1, 0, 0, 0}, text(2001))},
        {"17 header cut", 17, {1, 0, 0}},
        {"27 short", 27, {2, 0x80, 0x00, 0x80}},
        {"31 entry missing", 31, {2, 0x05}},
        {"32 kind 0", 32, {0x12, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
        {"32 kind 6", 32, {0x12, 1, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
        {"32 no trailing byte", 32, {0x12, 0}},
        {"32 element cut", 32, {0x12, 1, 4, 0, 1, 0, 2, 0, 3, 0, 4, 0}},
        {"43 n of 33", 43, cat(Bytes{8, 33}, countingBytes(33))},
        {"43 bytes missing", 43, {8, 3, 1, 2}},
        {"54 text cut", 54, {0, 1, 0, 0, 0, 2, 5, 'a', 'b'}},
        {"63 value 1", 63, {0x01}},
        {"63 value 1 with top bit", 63, {0x81}},
        {"75 short", 75, {1, 2, 3}},
        {"79 short", 79, {0x80, 0x01, 0x02}},
        {"87 short", 87, countingBytes(11)},
        {"0x0101 129 values", 0x0101, cat(Bytes{1, 'n', 129}, Bytes(129 * 4, 0))},
        {"0x0101 name cut", 0x0101, {10, 'a', 'b'}},
        {"0x0111 values missing", 0x0111, cat(Bytes{3}, u32s({1, 2}))},
        {"0x1000 without id", 0x1000, {0x01}},
        {"0x1001 256 values", 0x1001, Bytes(2 + 512, 1)},
        {"0x0110 empty", 0x0110, {}},
        {"90 empty", 90, {}},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        OneTag t(c.id, c.payload);
        ASSERT_TRUE(t.opened());
        EXPECT_EQ(checkKIVConfigTag(t.decoder()), KIVConfigTagCheck::Refused);
    }
}

TEST(ConfigTagPayloads, ReaderTable) {
    for (std::uint16_t id : {3, 4, 5, 6, 9, 11, 12, 13, 16, 17, 24, 27, 31, 32, 35, 37, 39, 43, 54, 63, 70, 72, 75,
                             79, 80, 87, 90, 0x0101, 0x0110, 0x0111, 0x1000, 0x1001, 8, 18, 65, 0x8101, 0xFF11}) {
        EXPECT_TRUE(hasKIVConfigTagReader(id)) << id;
    }
    // Writer-only and raw tags.
    for (std::uint16_t id : {49, 50, 86, 93, 7, 14}) {
        EXPECT_FALSE(hasKIVConfigTagReader(id)) << id;
    }
}

TEST(ConfigTagPayloads, Tag9OptionalBytes) {
    struct Case {
        Bytes payload;
        std::uint8_t byte2, byte3, byte4;
        bool hasTail;
    };
    const std::vector<Case> cases = {
        {{0xC0, 0x00, 0x14}, 0, 0, 0, false},
        {{0xC0, 0x00, 0x14, 0x07}, 7, 0, 0, false},
        {{0xC0, 0x00, 0x14, 0x07, 0x08}, 7, 8, 0, true},
        {{0xC0, 0x00, 0x14, 0x07, 0x08, 0x09, 0x0A}, 7, 8, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload.size());
        OneTag t(9, c.payload);
        KIVConfigTag9 r{};
        r.byte4 = 0x55;
        ASSERT_TRUE(t.decoder().decodeTag9(r));
        EXPECT_EQ(r.byte0, 0xC0);
        EXPECT_EQ(r.word1, 0x0014);
        EXPECT_EQ(r.byte2, c.byte2);
        EXPECT_EQ(r.byte3, c.byte3);
        EXPECT_EQ(r.byte4, c.byte4);
        EXPECT_EQ(r.hasTail, c.hasTail);
    }
}

TEST(ConfigTagPayloads, OptionFlags) {
    EXPECT_EQ(OptionFlags::defaults().words[0], 0x73100000u);
    const bool defaults[13] = {false, true, true, true, false, false, true, true, false, false, false, true, false};
    for (std::uint32_t k = 1; k <= 12; ++k) EXPECT_EQ(OptionFlags::defaults().flag(k), defaults[k]) << k;

    struct Case {
        const char* name;
        Bytes payload;
        OptionFlags before;
        OptionFlags after;
    };
    const OptionFlags d = OptionFlags::defaults();
    const std::vector<Case> cases = {
        {"count 0 keeps everything", {0}, {{1, 2, 3, 4}}, {{1, 2, 3, 4}}},
        {"0x05 sets flag 2", {1, 0x05}, {{0, 0, 0, 0}}, {{0x20000000, 0, 0, 0}}},
        {"0x04 clears flag 2", {1, 0x04}, d, {{0x53100000, 0, 0, 0}}},
        {"flag 0 and flag 127", {2, 0x01, 0xFF}, {{0, 0, 0, 0}}, {{0x80000000, 0, 0, 1}}},
        {"applied in order", {3, 0x41, 0x40, 0x41}, {{0, 0, 0, 0}}, {{0, 0x80000000, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneTag t(31, c.payload);
        OptionFlags r = c.before;
        ASSERT_TRUE(t.decoder().decodeTag31(r));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(r.words[i], c.after.words[i]) << i;
    }

    // Only flags 1..12 that differ are written, in ascending order.
    OptionFlags r = d;
    r.setFlag(2, false);
    r.setFlag(4, true);
    r.setFlag(20, true);  // beyond flag 12: not written
    std::uint8_t out[16];
    BitWriter w(out, sizeof out);
    ASSERT_TRUE(encodeKIVConfigOptionFlags(w, r));
    EXPECT_EQ(Bytes(out, out + w.byteLength()), (Bytes{2, 0x04, 0x09}));
}

TEST(ConfigTagPayloads, CalibrationElements) {
    EXPECT_EQ(calibrationElementKind4Value(), 1391329024u);  // 0x52EDFF00

    const Bytes payload = {0x12, 2, 4, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 0, 7, 0, 8, 0, 9, 0, 10, 0, 0, 0, 42, 0x02};
    OneTag t(32, payload);
    CalibrationElements r{};
    ASSERT_TRUE(t.decoder().decodeTag32(r));
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.leading, 0x12);
    EXPECT_EQ(r.trailing, 0x02);
    EXPECT_EQ(r.elements[0]->kind, 4);
    EXPECT_EQ(r.elements[0]->value, 0x52EDFF00u);
    EXPECT_EQ(r.elements[0]->p2.x, 5);
    EXPECT_EQ(r.elements[1]->kind, 1);
    EXPECT_EQ(r.elements[1]->p2.x, 0);
    EXPECT_EQ(r.elements[1]->value, 42u);

    // A bad element leaves the record with the elements it had.
    OneTag bad(32, {0x00, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6});
    EXPECT_FALSE(bad.decoder().decodeTag32(r));
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.elements[1]->value, 42u);

    // Writing refuses a missing element and an unknown kind.
    std::uint8_t out[64];
    BitWriter w(out, sizeof out);
    r.elements[1]->kind = 6;
    EXPECT_FALSE(encodeKIVConfigCalibrationElements(w, r));
    r.elements[1]->kind = 0;
    EXPECT_FALSE(encodeKIVConfigCalibrationElements(w, r));
    CalibrationElement* kept = r.elements[1];
    r.elements[1] = nullptr;
    EXPECT_FALSE(encodeKIVConfigCalibrationElements(w, r));
    EXPECT_EQ(w.bytePosition(), 0u);
    r.elements[1] = kept;
    releaseKIVConfigCalibrationElements(r);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.elements, nullptr);
}

TEST(ConfigTagPayloads, CalibrationElementsOutOfMemory) {
    const Bytes payload = {0x12, 3, 1, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0, 0, 1, 4, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6,
                           2, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0, 0, 2, 0x02};
    OneTag t(32, payload);
    EXPECT_TRUE(oom::sweep([&] {
        // The record holds one element before; a failed read keeps it.
        CalibrationElements r{};
        OneTag first(32, {0x07, 1, 3, 0, 9, 0, 9, 0, 9, 0, 9, 0, 0, 0, 9, 0x01});
        if (!first.decoder().decodeTag32(r)) return false;
        C_KIVConfigDecoder d = t.decoder();
        const bool ok = d.decodeTag32(r);
        const bool asBefore = r.count == 1 && r.leading == 0x07 && r.elements[0]->value == 9;
        const bool asRead = r.count == 3 && r.leading == 0x12 && r.elements[2]->value == 2;
        releaseKIVConfigCalibrationElements(r);
        EXPECT_TRUE(ok ? asRead : asBefore);
        return ok;
    }));
}

TEST(ConfigTagPayloads, ScriptAndHeader) {
    const Bytes big = cat(Bytes{1, 0x01, 0x02, 0}, text(2001));
    OneTag t(17, big);
    Script s{};
    EXPECT_FALSE(t.decoder().decodeScript(s));
    std::uint8_t language = 0, encoding = 9;
    std::uint16_t version = 0;
    BitReader body;
    ASSERT_TRUE(t.decoder().decodeScriptHeader(language, version, encoding, body));
    EXPECT_EQ(language, 1);
    EXPECT_EQ(version, 0x0102);
    EXPECT_EQ(encoding, 0);
    EXPECT_EQ(body.size(), 2001u);
    EXPECT_EQ(body.bytePosition(), 0u);

    OneTag small(17, {2, 0, 5, 1, 'x', 'y'});
    ASSERT_TRUE(small.decoder().decodeScript(s));
    EXPECT_EQ(s.language, 2);
    EXPECT_EQ(s.scriptVersion, 5);
    EXPECT_EQ(s.encoding, 1);
    EXPECT_EQ(s.length, 2);
    EXPECT_EQ(s.text[1], 'y');
    s.length = 2001;
    std::uint8_t out[2100];
    BitWriter w(out, sizeof out);
    EXPECT_FALSE(encodeKIVConfigScript(w, s));
}

TEST(ConfigTagPayloads, EmbeddedConfiguration) {
    const Bytes inner = ContainerBuilder(0x08000110).tag(35, {1}).end().bytes();
    OneTag t(16, cat(Bytes{2}, inner));
    BitReader nested;
    std::uint8_t part = 0;
    ASSERT_TRUE(t.decoder().decodeEmbeddedConfiguration(nested, part));
    EXPECT_EQ(part, 2);
    C_KIVConfigDecoder d;
    ASSERT_TRUE(d.open(nested));
    EXPECT_EQ(d.getVersion(), 0x08000110u);
    EXPECT_EQ(d.getTagId(), 35);

    OneTag empty(16, {});
    EXPECT_FALSE(empty.decoder().decodeEmbeddedConfigurationReader(nested));
    EXPECT_EQ(nested.size(), 0u);
}

TEST(ConfigTagPayloads, SmallLimits) {
    OneTag t43(43, cat(Bytes{8, 32}, countingBytes(32)));
    KIVConfigTag43 r43{};
    ASSERT_TRUE(t43.decoder().decodeTag43(r43));
    EXPECT_EQ(r43.n, 32);
    r43.n = 33;
    std::uint8_t out[64];
    BitWriter w(out, sizeof out);
    EXPECT_FALSE(encodeKIVConfigTag43(w, r43));  // would read past the record

    OneTag t54(54, cat(Bytes{0x12, 0x34, 0, 0, 0, 9, 80}, text(80)));
    CalibrationLabel label{};
    ASSERT_TRUE(t54.decoder().decodeKIVConfigTag54(label));
    EXPECT_EQ(label.id, 0x1234);
    EXPECT_EQ(label.value, 9u);
    EXPECT_EQ(label.n, 63);
    EXPECT_EQ(std::string(label.text), std::string(reinterpret_cast<const char*>(text(63).data()), 63));
    EXPECT_EQ(t54.decoder().getTagReader().bytesLeft(), 80u - 63u);

    OneTag t63(63, {0x81});
    std::uint8_t v = 0;
    EXPECT_FALSE(t63.decoder().decodeTag63(v));
    EXPECT_EQ(v, 1);
    OneTag t63b(63, {0xFF});
    EXPECT_TRUE(t63b.decoder().decodeTag63(v));
    EXPECT_EQ(v, 0x7F);

    OneTag t111(0x0111, cat(Bytes{20}, Bytes(80, 0x11)));
    KIVConfigValueList list{};
    ASSERT_TRUE(t111.decoder().decodeTag0111(list));
    EXPECT_EQ(list.count, 16);
    EXPECT_EQ(list.values[15], 0x11111111u);
    EXPECT_EQ(t111.decoder().getTagReader().bytesLeft(), 16u);

    for (std::uint32_t values : {0u, 1u, 255u}) {
        SCOPED_TRACE(values);
        Bytes payload = {0xAB, 0xCD};
        for (std::uint32_t i = 0; i < values; ++i) payload = cat(payload, Bytes{0, static_cast<std::uint8_t>(i)});
        payload.push_back(0x77);  // an odd byte is not a value
        OneTag t(0x1000, payload);
        KIVConfigTag1000 r{};
        ASSERT_TRUE(t.decoder().decodeTag1000(r));
        EXPECT_EQ(r.id, 0xABCD);
        EXPECT_EQ(r.count, values);
        if (values != 0) {
            EXPECT_EQ(r.values[values - 1], values - 1);
        }
    }
}

TEST(ConfigTagPayloads, NamedValuesCutName) {
    // An 80-byte name keeps 63 bytes; the count is still read from its byte.
    const Bytes payload = cat(cat(Bytes{80}, text(80)), cat(Bytes{2}, u32s({5, 6})));
    OneTag t(0x0101, payload);
    KIVConfigNamedValues r{};
    ASSERT_TRUE(t.decoder().decodeTag0101(r));
    EXPECT_EQ(std::strlen(r.name), 63u);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(r.values[1], 6u);

    std::uint8_t out[600];
    BitWriter w(out, sizeof out);
    ASSERT_TRUE(encodeKIVConfigNamedValues(w, r));
    EXPECT_EQ(w.byteLength(), 1u + 63u + 1u + 8u);
    r.count = 129;
    BitWriter w2(out, sizeof out);
    EXPECT_FALSE(encodeKIVConfigNamedValues(w2, r));
}

TEST(ConfigTagPayloads, ViewAngles) {
    struct Case {
        const char* name;
        Bytes payload;
        std::uint16_t pan, tilt, zoom;
        bool legacy;
    };
    const std::vector<Case> cases = {
        {"quarter turn", u32s({1u << 30, 0, 0x10000}), 9000, 0, 100, true},
        {"three quarters", u32s({3u << 30, 1u << 29, 0x20000}), 27000, 4500, 200, true},
        {"full range", u32s({0xFFFFFFFF, 0xFFFFFFFF, 0}), 36000, 36000, 0, true},
        {"above i16", u32s({0xF0000000, 0, 0}), 33750, 0, 0, true},
        {"mirrored", cat(u32s({1u << 30, 0, 0}), Bytes{0x80}), 27000, 0, 0, false},
        {"not mirrored", cat(u32s({1u << 30, 0, 0}), Bytes{0x7F}), 9000, 0, 0, false},
        {"zoom saturates", u32s({0, 0, 0xFFFFFFFF}), 0, 0, 65535, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneTag t(87, c.payload);
        ViewAngles r{};
        ASSERT_TRUE(t.decoder().decodeTag87(r));
        EXPECT_EQ(r.pan, c.pan);
        EXPECT_EQ(r.tilt, c.tilt);
        EXPECT_EQ(r.zoom, c.zoom);
        EXPECT_EQ(r.legacy, c.legacy);
    }
}

TEST(ConfigTagPayloads, Tag90AndItsState) {
    OneTag t90(90, {0x42});
    KIVConfigTag90 r{0, 1};
    ASSERT_TRUE(t90.decoder().decodeTag90(r));
    EXPECT_EQ(r.value, 0x42);
    EXPECT_EQ(r.state, 1);
    OneTag t110(0x0110, {0x00});
    ASSERT_TRUE(t110.decoder().decodeTag0110(r));
    EXPECT_EQ(r.value, 0x42);
    EXPECT_EQ(r.state, 0);
}

}  // namespace

namespace {

// The codec table reads tag 32 into heap records: a failed allocation is a
// refusal, and nothing stays allocated.
TEST(ConfigTagPayloads, TranscodeOutOfMemory) {
    const Bytes blob = ContainerBuilder(1)
                           .tag(32, {0x12, 2, 1, 0, 1, 0, 2, 0, 3, 0, 4, 0, 0, 0, 1, 4, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0x02})
                           .end()
                           .bytes();
    C_KIVConfigDecoder d;
    ASSERT_TRUE(d.open(BitReader(blob.data(), static_cast<std::uint32_t>(blob.size()))));
    EXPECT_TRUE(oom::sweep([&] {
        Bytes out(blob.size(), 0);
        C_KIVConfigEncoder e(BitWriter(out.data(), static_cast<std::uint32_t>(out.size())));
        const bool written = e.begin(1) && transcodeKIVConfigTag(d, e) == KIVConfigTranscode::Written && e.finish();
        EXPECT_EQ(written, out == blob);
        return written;
    }));
    EXPECT_TRUE(oom::sweep([&] {
        const KIVConfigTagCheck check = checkKIVConfigTag(d);
        EXPECT_NE(check, KIVConfigTagCheck::NoReader);
        return check == KIVConfigTagCheck::Read;
    }));
}

}  // namespace

namespace {

// The default records of the version nodes that are small tags.
TEST(ConfigTagPayloads, DefaultRecordsDecodeAndRoundTrip) {
    const Bytes d5 = {0x0C, 0x11};
    const Bytes d14 = {0xD0, 0x00, 0x14, 0x00};
    const Bytes d19 = {0x01, 0x80, 0x96, 0x80, 0x20};
    const Bytes d20 = {0xD0, 0x00, 0x14, 0x00, 0xF0, 0x80};
    for (const TagCase& c : {TagCase{"D5", 24, d5}, TagCase{"D14", 9, d14}, TagCase{"D19", 27, d19},
                             TagCase{"D20", 9, d20}}) {
        expectTagRoundTrip(c);
    }

    KIVConfigTag24 tag24{};
    ASSERT_TRUE(OneTag(24, d5).decoder().decodeTag24(tag24));
    EXPECT_EQ(tag24.first, 0x0C);
    EXPECT_EQ(tag24.second, 0x11);

    struct Tag9Case {
        const char* name;
        Bytes payload;
        std::uint8_t byte3, byte4;
        bool hasTail;
    };
    for (const Tag9Case& c : {Tag9Case{"D14", d14, 0, 0, false}, Tag9Case{"D20", d20, 0xF0, 0x80, true}}) {
        SCOPED_TRACE(c.name);
        KIVConfigTag9 tag9{};
        ASSERT_TRUE(OneTag(9, c.payload).decoder().decodeTag9(tag9));
        EXPECT_EQ(tag9.byte0, 0xD0);
        EXPECT_EQ(tag9.word1, 0x0014);
        EXPECT_EQ(tag9.byte2, 0x00);
        EXPECT_EQ(tag9.byte3, c.byte3);
        EXPECT_EQ(tag9.byte4, c.byte4);
        EXPECT_EQ(tag9.hasTail, c.hasTail);
    }

    TrackingParameters tracking{};
    ASSERT_TRUE(OneTag(27, d19).decoder().decodeTag27(tracking));
    EXPECT_EQ(tracking.byte0, 1);
    EXPECT_TRUE(tracking.flagA);
    EXPECT_EQ(tracking.valueA, 0x96);
    EXPECT_TRUE(tracking.flagB);
    EXPECT_EQ(tracking.valueB, 0x20);
}

}  // namespace
