// Rule tags of the oldest configurations turned into task-script text.
#include "common/share/vcd/config/versions/config_old_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/foundation/trace_log_testing.h"
#include "common/share/unzip/packed_buffer.h"
#include "common/share/vcd/config/config_decoder.h"
#include "support/config_blob_builder.h"
#include "support/out_of_memory.h"

namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;

constexpr std::uint32_t kPart = 2028;

void u16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void u32(Bytes& b, std::uint32_t v) {
    u16(b, v >> 16);
    u16(b, v & 0xFFFF);
}

struct Point {
    std::int32_t x, y;
};

// Tag 2: id, time in 1/256 s, byteB, points.
Bytes field(std::uint16_t id, std::uint16_t time, std::uint8_t byteB, const std::vector<Point>& points) {
    Bytes b;
    u16(b, id);
    u16(b, time);
    b.push_back(0);
    b.push_back(byteB);
    b.push_back(static_cast<std::uint8_t>(points.size()));
    b.push_back(0);
    for (const Point& p : points) {
        u32(b, static_cast<std::uint32_t>(p.x));
        u32(b, static_cast<std::uint32_t>(p.y));
    }
    return b;
}

Bytes triple(std::uint16_t id, std::uint16_t a, std::uint16_t b) {
    Bytes out;
    u16(out, id);
    u16(out, a);
    u16(out, b);
    return out;
}

Bytes words(std::initializer_list<std::uint16_t> values) {
    Bytes out;
    for (std::uint16_t v : values) u16(out, v);
    return out;
}

Bytes loitering(std::uint16_t id, std::uint32_t ticks, std::uint16_t radius) {
    Bytes out;
    u16(out, id);
    u32(out, ticks);
    u16(out, radius);
    return out;
}

const std::vector<Point> kTriangle = {{10, 20}, {30, 40}, {50, 60}};
// The field line of kTriangle with a time of 512 / 256 s, as field #n.
std::string triangleLine(int n) {
    return "Field #" + std::to_string(n) + " := { Point(10, 20) Point(30, 40) Point(50, 60) DebounceTime(2.00) };\n";
}

struct TraceCapture {
    TraceCapture() { traceLogTest::capture(); }
    ~TraceCapture() { traceLogTest::reset(); }
};

struct Converted {
    bool loaded;
    bool written;
    std::string text;
    Bytes part2;
    std::string log;
};

Converted convert(const Bytes& part1) {
    TraceCapture capture;
    Bytes part(part1);
    part.resize(kPart, 0);
    C_KIVConfigConverter_kavrel2_to_ruleengine3* converter = createKIVConfigConverter();
    EXPECT_NE(converter, nullptr);
    Converted result{};
    if (converter == nullptr) return result;
    Bytes out(kPart, 0);
    std::uint32_t size = kPart;
    result.loaded = converter->load(part.data(), kPart);
    result.written = converter->writeScript(out.data(), &size);
    result.text = converter->text();
    out.resize(size);
    result.part2 = out;
    result.log = traceLogTest::captured();
    destroyKIVConfigConverter(converter);
    return result;
}

// The plain text of part 2's tag 17.
std::string scriptOf(const Bytes& part2) {
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(part2.data(), static_cast<std::uint32_t>(part2.size())));
    for (; decoder.hasTag(); decoder.nextTag()) {
        Script script{};
        if (decoder.getTagId() != 17 || !decoder.decodeScript(script)) continue;
        if (script.encoding == 0) return std::string(reinterpret_cast<const char*>(script.text), script.length);
        std::vector<char> text(8192);
        std::uint32_t n = static_cast<std::uint32_t>(text.size());
        if (unzipBuffer(script.text + 2, script.length - 2u, text.data(), &n) == 0) return "unpack failed";
        return std::string(text.data(), n);
    }
    return {};
}

struct TextCase {
    const char* name;
    Bytes part1;
    std::string text;
    std::string log;  // a line the log must hold, or empty for an empty log
};

TEST(OldRulesToScript, TextsOfTheRuleKinds) {
    const std::vector<TextCase> cases = {
        {"field and size through a combination of items above 15",
         ContainerBuilder(0x00010003)
             .tag(2, field(16, 512, 0, kTriangle))
             .tag(3, triple(17, 50, 200))
             .tag(0x1000, words({0, 16, 17}))
             .end()
             .bytes(),
         triangleLine(1) +
             "//@Task T:1 V:0 I:1 \"object in field #1\" {\n//[1.a=1;1.b=1;2.a=(b1:1,b2:0.50,b3:2.00);]\n"
             "external ObjectState #1 := InsideField #1 and ObjectSize within (0.50,2.00);\n//@}\n",
         ""},
        {"a field and a size of one id: the size is refused",
         ContainerBuilder(0x00010003).tag(2, field(0, 512, 0, kTriangle)).tag(3, triple(0, 50, 200)).end().bytes(),
         triangleLine(1) +
             "//@Task T:1 V:0 I:1 \"object in field #1\" {\n//[1.a=1;1.b=1;2.a=();]\n"
             "external ObjectState #1 := InsideField #1;\n//@}\n",
         "same attribute used twice in rule!\n"},
        {"a field left: no inside condition",
         ContainerBuilder(0x00010003).tag(2, field(3, 512, 2, kTriangle)).end().bytes(),
         triangleLine(1) +
             "//@Task T:11 V:0 I:4 \"object left field #4\" {\n//[1.a=1;1.b=4;2.a=();]\n"
             "external Event #4 := { LeftField #1 where true };\n//@}\n",
         ""},
        {"a field entered",
         ContainerBuilder(0x00010003).tag(2, field(1, 512, 1, kTriangle)).end().bytes(),
         triangleLine(1) +
             "//@Task T:10 V:0 I:2 \"object entered field #2\" {\n//[1.a=1;1.b=2;2.a=();]\n"
             "external Event #2 := { EnteredField #1 where InsideField #1 };\n//@}\n",
         ""},
        {"two directions joined by or, a third refused",
         ContainerBuilder(0x00010003)
             .tag(2, field(20, 512, 0, kTriangle))
             .tag(5, triple(21, 0, 8192))
             .tag(5, triple(22, 16384, 4096))
             .tag(5, triple(23, 0xC000, 0))
             .tag(0x1001, words({0, 20, 21, 22, 23}))
             .end()
             .bytes(),
         triangleLine(1) +
             "//@Task T:1 V:0 I:1 \"object in field #1\" {\n//[1.a=1;1.b=1;2.a=(e1:1,e2:135,e3:225,f1:1,f2:248,"
             "f3:292);]\nexternal ObjectState #1 := InsideField #1 and ( Direction within (135,225) or Direction "
             "within(248,292) );\n//@}\n",
         "same attribute used twice in rule!\n"},
        {"loitering with every filter but size; the field's left bit is cleared",
         ContainerBuilder(0x00010003)
             .tag(2, field(30, 512, 2, kTriangle))
             .tag(10, loitering(31, 450000, 250))
             .tag(6, triple(32, 100, 300))
             .tag(4, triple(33, 128, 512))
             .tag(0x1000, words({5, 30, 31, 32, 33}))
             .end()
             .bytes(),
         triangleLine(1) +
             "//@Task T:3 V:0 I:6 \"object loitered #6\" {\n//[1.a=1;1.b=6;2.a=(i:6,r:2.50,s:5.00);3.a=(c1:1,"
             "c2:0.50,c3:2.00,d1:1,d2:1.00,d3:3.00);]\nLoitering #6:= { Radius(2.50) Time (5.00) };\n"
             "external ObjectState #6 := InsideField #1 and AspectRatio within (0.50,2.00) and Velocity within "
             "(1.00,3.00) and IsLoitering #6;\n//@}\n",
         ""},
        {"idle and removed events",
         ContainerBuilder(0x00020001)
             .tag(2, field(40, 256, 1, kTriangle))
             .tag(11, words({41}))
             .tag(12, words({42}))
             .tag(0x1000, words({1, 40, 41}))
             .tag(0x1000, words({2, 40, 42}))
             .end()
             .bytes(),
         "Field #1 := { Point(10, 20) Point(30, 40) Point(50, 60) DebounceTime(1.00) };\n"
         "//@Task T:9 V:0 I:2 \"object idled #2\" {\n//[1.a=1;1.b=2;2.a=();]\n"
         "external Event #2 := { Idled where InsideField #1 };\n//@}\n"
         "//@Task T:8 V:0 I:3 \"object removed #3\" {\n//[1.a=1;1.b=3;2.a=();]\n"
         "external Event #3 := { Removed where InsideField #1 };\n//@}\n",
         ""},
        {"loitering without a field",
         ContainerBuilder(0x00010003).tag(10, loitering(2, 90000, 100)).end().bytes(), "",
         "impossible rule of Zarn2.0!\n"},
        {"a member that no item carries",
         ContainerBuilder(0x00010003)
             .tag(2, field(16, 512, 0, kTriangle))
             .tag(0x1000, words({0, 99, 16}))
             .end()
             .bytes(),
         triangleLine(1) +
             "//@Task T:1 V:0 I:1 \"object in field #1\" {\n//[1.a=1;1.b=1;2.a=();]\n"
             "external ObjectState #1 := InsideField #1;\n//@}\n",
         "configuration corrupt: event id not found!\n"},
        {"tags that do not decode are passed over",
         ContainerBuilder(0x00010003)
             .tag(3, words({0, 1}))
             .tag(0x1000, Bytes(2 + 2 * 19, 0))
             .tag(2, field(0, 512, 0, kTriangle))
             .end()
             .bytes(),
         triangleLine(1) +
             "//@Task T:1 V:0 I:1 \"object in field #1\" {\n//[1.a=1;1.b=1;2.a=();]\n"
             "external ObjectState #1 := InsideField #1;\n//@}\n",
         "decoder error in KIVConfigConverter!\n"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Converted r = convert(c.part1);
        EXPECT_TRUE(r.loaded);
        EXPECT_TRUE(r.written);
        EXPECT_EQ(r.text, c.text);
        if (c.log.empty()) {
            EXPECT_EQ(r.log, "");
        } else {
            EXPECT_NE(r.log.find(c.log), std::string::npos) << r.log;
        }
        // The text stands in part 2 with its terminator, as plain text.
        EXPECT_EQ(scriptOf(r.part2), c.text.empty() ? std::string() : c.text + std::string(1, '\0'));
    }
}

TEST(OldRulesToScript, PartTwoLayout) {
    // No rule tags: the version word and the end tag only.
    Converted r = convert(ContainerBuilder(0x00010003).tag(9, {1, 2, 3}).end().bytes());
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.part2, (Bytes{0x08, 0x00, 0x00, 0x01, 0, 0, 0, 0}));

    // The scene tag 0 is carried over byte for byte, ahead of the script.
    Bytes scene = {0x00, 0xB0, 0x00, 0x90, 0x00, 0x00, 0xC3, 0x50, 0x3F, 0xFF, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0x64,
                   0x00, 0x00, 0x03, 0xE8, 0x00, 0x00, 0x03, 0xE8, 0x00, 0x00, 0x21, 0x1A, 5, 5, 5, 6};
    scene.insert(scene.end(), 107, 0xFF);
    scene.push_back(0xC0);
    ASSERT_EQ(scene.size(), 142u);
    r = convert(ContainerBuilder(0x00010003).tag(0, scene).tag(2, field(0, 512, 0, kTriangle)).end().bytes());
    EXPECT_TRUE(r.written);
    const std::string text = r.text + std::string(1, '\0');
    Bytes script(4 + text.size(), 0);
    script[0] = 1;
    std::memcpy(script.data() + 4, text.data(), text.size());
    EXPECT_EQ(r.part2, ContainerBuilder(0x08000001).tag(0, scene).tag(17, script).end().bytes());
}

TEST(OldRulesToScript, RoomAndLimits) {
    // Nineteen fields fit the work area; the twentieth is refused.
    ContainerBuilder many(0x00010003);
    for (std::uint16_t i = 0; i < 20; ++i) many.tag(2, field(static_cast<std::uint16_t>(100 + i), 512, 0, kTriangle));
    Converted r = convert(many.end().bytes());
    EXPECT_TRUE(r.written);
    EXPECT_NE(r.text.find(triangleLine(19)), std::string::npos);
    EXPECT_EQ(r.text.find("Field #20"), std::string::npos);
    EXPECT_NE(r.log.find("buffer overflow in KIVConfigConverter!\n"), std::string::npos);

    // A text too long for the plain form is packed.
    std::vector<Point> sixteen;
    for (std::int32_t i = 0; i < 16; ++i) sixteen.push_back({i, i});
    ContainerBuilder long1(0x00010003);
    for (std::uint16_t i = 0; i < 12; ++i) long1.tag(2, field(static_cast<std::uint16_t>(100 + i), 512, 0, sixteen));
    r = convert(long1.end().bytes());
    ASSERT_GT(r.text.size(), 2000u);
    EXPECT_TRUE(r.written);
    EXPECT_EQ(scriptOf(r.part2), r.text + std::string(1, '\0'));

    // Task blocks beyond the text buffer are left out, and that fails.
    std::vector<Point> wide;
    for (std::int32_t i = 0; i < 16; ++i) wide.push_back({-2000000000 + i, -2000000000});
    ContainerBuilder long2(0x00010003);
    for (std::uint16_t i = 0; i < 13; ++i) long2.tag(2, field(i, 512, 0, wide));
    r = convert(long2.end().bytes());
    EXPECT_FALSE(r.written);
    EXPECT_NE(r.text.find("Field #13"), std::string::npos);
    EXPECT_NE(r.text.find("object in field #1\""), std::string::npos);
    EXPECT_EQ(r.text.find("object in field #13\""), std::string::npos);
    EXPECT_NE(r.log.find("no more space for Zarn2.0 rule 13\n"), std::string::npos);
}

TEST(OldRulesToScript, CombinationCycles) {
    struct CycleCase {
        const char* name;
        Bytes part1;
        bool loaded;
    };
    const Bytes area = field(30, 512, 0, kTriangle);
    const std::vector<CycleCase> cases = {
        {"a combination naming itself",
         ContainerBuilder(0x00010003).tag(2, area).tag(0x1000, words({0, 30, 0})).end().bytes(), false},
        {"two combinations naming each other",
         ContainerBuilder(0x00010003)
             .tag(2, area)
             .tag(0x1000, words({0, 20}))
             .tag(0x1001, words({20, 30, 0}))
             .end()
             .bytes(),
         false},
        {"one combination reached twice is no cycle",
         ContainerBuilder(0x00010003)
             .tag(2, area)
             .tag(0x1000, words({20, 30}))
             .tag(0x1000, words({0, 20, 20}))
             .end()
             .bytes(),
         true},
    };
    for (const CycleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convert(c.part1).loaded, c.loaded);
    }
}

// With less room than the plain text needs the script is packed; with less
// than that it is refused, and the log holds the text that did not fit.
TEST(OldRulesToScript, AScriptWithoutRoomIsRefused) {
    Bytes part = ContainerBuilder(0x00010003).tag(2, field(0, 512, 0, kTriangle)).end().bytes();
    part.resize(kPart, 0);
    auto write = [&](std::uint32_t capacity, Bytes& out, std::string& log) {
        TraceCapture capture;
        C_KIVConfigConverter_kavrel2_to_ruleengine3* converter = createKIVConfigConverter();
        EXPECT_NE(converter, nullptr);
        if (converter == nullptr) return false;
        out.assign(capacity, 0);
        std::uint32_t size = capacity;
        const bool ok = converter->load(part.data(), kPart) && converter->writeScript(out.data(), &size);
        out.resize(size);
        log = traceLogTest::captured();
        destroyKIVConfigConverter(converter);
        return ok;
    };
    Bytes out;
    std::string log;
    ASSERT_TRUE(write(kPart, out, log));
    const std::string text = scriptOf(out);
    ASSERT_GT(text.size(), 100u);
    const auto plainSize = static_cast<std::uint32_t>(out.size());
    EXPECT_EQ(log.find("did not fit"), std::string::npos);

    // The end tag's four bytes stay behind the script.
    ASSERT_TRUE(write(plainSize - 5, out, log));
    EXPECT_LT(out.size(), plainSize);
    EXPECT_EQ(scriptOf(out), text);
    EXPECT_EQ(log.find("did not fit"), std::string::npos);

    for (std::uint32_t capacity : {12u, 40u}) {
        SCOPED_TRACE(capacity);
        EXPECT_FALSE(write(capacity, out, log));
        EXPECT_NE(log.find("script did not fit into configuration!\n" + text.substr(0, text.size() - 1) + "\n"),
                  std::string::npos);
    }
}

TEST(OldRulesToScript, OutOfMemory) {
    std::vector<Point> sixteen;
    for (std::int32_t i = 0; i < 16; ++i) sixteen.push_back({i, i});
    ContainerBuilder rules(0x00010003);
    for (std::uint16_t i = 0; i < 12; ++i) rules.tag(2, field(i, 512, 0, sixteen));
    Bytes part = rules.end().bytes();
    part.resize(kPart, 0);
    EXPECT_TRUE(oom::sweep([&] {
        C_KIVConfigConverter_kavrel2_to_ruleengine3* converter = createKIVConfigConverter();
        if (converter == nullptr) return false;
        Bytes out(kPart, 0);
        std::uint32_t size = kPart;
        const bool ok = converter->load(part.data(), kPart) && converter->writeScript(out.data(), &size);
        destroyKIVConfigConverter(converter);
        return ok;
    }));
}

}  // namespace
