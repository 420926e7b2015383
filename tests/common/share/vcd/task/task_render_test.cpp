// Task records and geometries rendered as script text: the whole texts of
// every task type and geometry (UTF-8 names included), the log texts, the
// buffer limits, and records parsed back from their rendered text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/share/vcd/task/geo_render.h"
#include "common/share/vcd/task/task_render.h"
#include "common/share/vcd/task/task_utilities.h"
#include "task_record_compare.h"

namespace {

// Renders task records and geometries as script text and compares it with whole expected texts.
// The helpers build records whose lengths agree; this one sets size to name, options and 8 fixed
// bytes, and flags to 0 for a commented body or 2 otherwise. One table of cases serves two tests:
// the first compares result, text and log, the second tries the buffer sizes up to the first that
// fits. Another test parses rendered text back, and the geometry tests check how coordinates scale
// to a box and which clauses zero values leave out.
KIVTaskRecord task(std::uint16_t type, std::uint16_t id, std::uint16_t reference, const char* name, bool commented,
                   std::vector<std::uint8_t> options = {}) {
    KIVTaskRecord r{};
    r.type = type;
    r.id = id;
    r.reference = reference;
    r.flags = commented ? 0 : 2;
    std::strcpy(r.name, name);
    r.nameLength = static_cast<std::uint16_t>(std::strlen(name) + 1);
    if (!options.empty()) std::memcpy(r.options, options.data(), options.size());
    r.optionsLength = static_cast<std::uint16_t>(options.size());
    r.size = r.optionsLength + r.nameLength + 8u;
    return r;
}

// Option id 1 with length 2: both values take a single byte each, unlike the 16-bit pairs below.
std::vector<std::uint8_t> activity(std::uint8_t g2, std::uint8_t g3) { return {0, 1, 0, 2, g2, g3}; }
// An option with length 4 and two 16-bit values, high byte first: words(2, 270, 450) gives 0, 2,
// 0, 4, 0x01, 0x0E, 0x01, 0xC2.
std::vector<std::uint8_t> words(std::uint8_t id, std::uint16_t a, std::uint16_t b) {
    return {0, id, 0, 4, static_cast<std::uint8_t>(a >> 8), static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b >> 8),
            static_cast<std::uint8_t>(b)};
}
// Chains options in the order in which the renderer will meet them; the left side is taken by
// value, so the caller's vector stays as it was.
std::vector<std::uint8_t> operator+(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct RenderCase {
    const char* name;
    KIVTaskRecord record;
    int result;  // -1, 0, or 1 for "the text's length"
    // Compared when result is 1; for 0 the test wants an empty string, and for -1 the buffer's
    // content is not looked at.
    std::string text;
    std::string log = "";
};

// The literal is split after \xBC because a hex escape takes in as many hex digits as follow, and
// the b and e of "ber" would count as such.
const char* const kUtf8Name = "Mann \xC3\xBC" "ber Bord \xE2\x9A\x93";

std::vector<RenderCase> renderCases() {
    return {
        {"field task without geometry", task(1, 3, 0xFFFF, "Any", false), 1,
         "//@Task T:1 V:0 I:3 \"Any\" {\n"
         "//[1.a=;1.b=3;3.a=i:1;]\n"
         "external ObjectState #3 := true;\n"
         "external Event #3 := Appeared;\n"
         "//@}\n"},
        {"field task with geometry, commented", task(1, 3, 2, "In field", true), 1,
         "//@Task T:1 V:0 I:3 \"In field\" {\n"
         "/*\n"
         "//[1.a=2;1.b=3;3.a=i:1;]\n"
         "external ObjectState #3 := InsideField #2;\n"
         "external Event #3 := OnSet ObjectState #3;\n"
         "*/\n"
         "//@}\n"},
        {"UTF-8 name", task(1, 1, 0xFFFF, kUtf8Name, false), 1,
         std::string("//@Task T:1 V:0 I:1 \"") + kUtf8Name + "\" {\n"
         "//[1.a=;1.b=1;3.a=i:1;]\n"
         "external ObjectState #1 := true;\n"
         "external Event #1 := Appeared;\n"
         "//@}\n"},
        {"field task with options", task(1, 3, 2, "n", false, activity(1, 2)), 1,
         "//@Task T:1 V:0 I:3 \"n\" {\n"
         "//[1.a=2;1.b=3;3.a=i:1;]\n"
         "external ObjectState #3 := InsideField #2;\n"
         "external Event #3 := OnSet ObjectState #3;\n"
         "//@}\n",
         "Options are not supported for InField Rule and will be omitted\n"},
        {"line task", task(2, 4, 12, "Line", false), 1,
         "//@Task T:2 V:0 I:4 \"Line\" {\n"
         "//[1.a=s1:12;1.b=4;1.c=32;1.d=31;4.a=i:1;]\n"
         "external Event #4 := {CrossedLine #12};\n"
         "//@}\n"},
        {"line task without geometry", task(2, 4, 0xFFFF, "Line", false), 0, ""},
        {"route task", task(6, 5, 7, "Route", true), 1,
         "//@Task T:6 V:0 I:5 \"Route\" {\n"
         "/*\n"
         "//[1.a=id:3;1.b=5;3.a=i:1;]\n"
         "external Event #5 := {FollowedRoute #7};\n"
         "*/\n"
         "//@}\n"},
        {"route task without geometry", task(6, 5, 0xFFFF, "Route", false), 0, ""},
        {"flow task", task(40, 3, 1, "Flow", false, activity(10, 90) + words(2, 270, 450)), 1,
         "//@Task T:40 V:0 I:3 \"Flow\" {\n"
         "//[1.a=1;1.b=3;2.b=(g1:1,g2:10,g3:90,id:3);2.a=(e1:1,e2:270,e3:90);]\n"
         "FlowDetector #3 := { Activity(10,90)  Direction(270,450)  Field #1};\n"
         "external SimpleState #3 := DetectedFlow #3;\n"
         "//@}\n"},
        {"flow task without geometry or options", task(40, 3, 0xFFFF, "Flow", false), 1,
         "//@Task T:40 V:0 I:3 \"Flow\" {\n"
         "//[1.a=;1.b=3;]\n"
         "FlowDetector #3 := {};\n"
         "external SimpleState #3 := DetectedFlow #3;\n"
         "//@}\n"},
        {"flow task with a size option", task(40, 3, 0xFFFF, "Flow", false, words(3, 256, 512)), 1,
         "//@Task T:40 V:0 I:3 \"Flow\" {\n"
         "//[1.a=;1.b=3;]\n"
         "FlowDetector #3 := {};\n"
         "external SimpleState #3 := DetectedFlow #3;\n"
         "//@}\n",
         "Unsupported task option 3 (will be omitted)\n"},
        {"motion task", task(42, 8, 0xFFFF, "Motion", true, activity(0, 100) + words(3, 384, 25600)), 1,
         "//@Task T:42 V:0 I:8 \"Motion\" {\n"
         "/*\n"
         "//[1.a=;1.b=8;2.b=(g1:1,g2:0,g3:100,id:8);2.b=(g2:0,g3:100,h1:1,h2:1.50,h3:100.00);]\n"
         "MotionDetector #8 := { Activity(0,100)  Size(1.50, 100.00) };\n"
         "external SimpleState #8 := DetectedMotion #8;\n"
         "*/\n"
         "//@}\n"},
        {"motion task with geometry and a direction option", task(42, 8, 9, "M", false, words(2, 1, 2) + activity(5, 6)), 1,
         "//@Task T:42 V:0 I:8 \"M\" {\n"
         "//[1.a=9;1.b=8;2.b=(g1:1,g2:5,g3:6,id:8);]\n"
         "MotionDetector #8 := { Activity(5,6)  Field #9};\n"
         "external SimpleState #8 := DetectedMotion #8;\n"
         "//@}\n",
         "Unsupported task option 2 (will be omitted)\n"},
        {"option walk ends at a zero option", task(40, 3, 1, "F", false, std::vector<std::uint8_t>(4, 0) + activity(1, 2)), 1,
         "//@Task T:40 V:0 I:3 \"F\" {\n"
         "//[1.a=1;1.b=3;]\n"
         "FlowDetector #3 := { Field #1};\n"
         "external SimpleState #3 := DetectedFlow #3;\n"
         "//@}\n"},
        {"option walk ends at an option running past the options",
         task(40, 3, 1, "F", false, activity(1, 2) + std::vector<std::uint8_t>{0, 2, 0, 9, 0, 0}), 1,
         "//@Task T:40 V:0 I:3 \"F\" {\n"
         "//[1.a=1;1.b=3;2.b=(g1:1,g2:1,g3:2,id:3);]\n"
         "FlowDetector #3 := { Activity(1,2)  Field #1};\n"
         "external SimpleState #3 := DetectedFlow #3;\n"
         "//@}\n"},
        {"detector text overflows", task(40, 3, 1, "F", false, [] {
             // Five directions take 40 bytes and are valid as options, but their text is too long
             // for the renderer's own limit. The -1 therefore comes although the caller's 1024
             // bytes would hold the text.
             std::vector<std::uint8_t> o;
             for (int i = 0; i < 5; ++i) o = o + words(2, 65535, 65535);
             return o;
         }()), -1, "", "buffer for options too small\n"},
        {"unknown type", task(7, 3, 1, "F", false), -1, "", "Unknown rule id 7\n"},
    };
}

TEST(TaskRender, Texts) {
    for (const RenderCase& c : renderCases()) {
        SCOPED_TRACE(c.name);
        char buffer[1024];
        traceLogTest::reset();
        traceLogTest::capture();
        const int n = renderTask(c.record, buffer, sizeof buffer);
        // Compared for each case, so one with an empty log also proves that nothing was logged.
        EXPECT_EQ(traceLogTest::captured(), c.log);
        traceLogTest::reset();
        if (c.result == 1) {
            EXPECT_EQ(n, static_cast<int>(c.text.size()));
            EXPECT_EQ(std::string(buffer), c.text);
        } else {
            EXPECT_EQ(n, c.result);
        }
        // Zero is a valid outcome that still writes the terminator, so a caller may use the buffer
        // as a string.
        if (c.result == 0) {
            EXPECT_STREQ(buffer, "");
        }
    }
}

// A text fits only with its terminator; every smaller buffer gives -1 and
// holds a terminated prefix of the text.
TEST(TaskRender, TextMustFitWhole) {
    for (const RenderCase& c : renderCases()) {
        // Cases that give 0 or -1 have no text whose length could set the capacities to try.
        if (c.result != 1) continue;
        SCOPED_TRACE(c.name);
        for (std::size_t capacity = 0; capacity <= c.text.size() + 1; ++capacity) {
            // The extra element keeps a '#' just past the capacity that the renderer is told, and
            // it also makes the vector non-empty for capacity 0.
            std::vector<char> buffer(capacity + 1, '#');
            // Capacity 0 comes with a null buffer, so the renderer has to give -1 without writing
            // even a terminator.
            const int n = renderTask(c.record, capacity == 0 ? nullptr : buffer.data(), capacity);
            if (capacity == c.text.size() + 1) {
                EXPECT_EQ(n, static_cast<int>(c.text.size()));
            } else {
                EXPECT_EQ(n, -1) << capacity;
                if (capacity != 0) {
                    EXPECT_EQ(c.text.compare(0, std::strlen(buffer.data()), buffer.data()), 0);
                }
            }
            EXPECT_EQ(buffer[capacity], '#') << "nothing written behind the buffer";
        }
    }
    char buffer[8];
    KIVTaskRecord bad = task(1, 1, 1, "x", false);
    bad.optionsLength = 201;
    EXPECT_EQ(renderTask(bad, buffer, sizeof buffer), -1);
}

// Field, line and flow tasks read back from their text as the same record.
TEST(TaskRender, RenderedTasksParseBack) {
    // The first flow record stores an end of 450. Its metadata carries e3:90, and the parser adds
    // 360 again because 90 is below 270. An end of 20 after a start of 10 passes unchanged, and an
    // absent reference makes the trip as an empty 1.a. Options keep their order, which the last
    // two records show both ways round.
    const KIVTaskRecord records[] = {
        task(1, 3, 0xFFFF, "Any", false),
        task(1, 3, 2, "In field", true),
        task(1, 1, 0xFFFF, kUtf8Name, false),
        task(2, 4, 12, "Line", false),
        task(40, 3, 1, "Flow", false, activity(10, 90) + words(2, 270, 450)),
        task(40, 3, 0xFFFF, "Flow", true, words(2, 10, 20) + activity(0, 100)),
    };
    for (const KIVTaskRecord& r : records) {
        SCOPED_TRACE(r.name);
        char buffer[1024];
        ASSERT_GT(renderTask(r, buffer, sizeof buffer), 0);
        KIVTaskRecord back;
        ASSERT_EQ(parseTaskHeader(back, buffer), 0u);
        // The comparison takes in the whole name and options arrays, so the parser must leave
        // their unused tails at zero, just as the helper's value-initialised record has them.
        EXPECT_TRUE(sameTaskRecord(back, r));
    }
}

TEST(TaskRender, NameFromUtf16) {
    const char16_t units[] = u"Mann \u00FCber Bord \u2693";
    KIVTaskRecord r = task(1, 1, 0xFFFF, "", false);
    // The result leaves out the terminator. Here it is 19: 14 ASCII bytes, two for U+00FC and
    // three for U+2693, which makes nameLength 20 and size 28.
    const std::uint32_t n = utf16ToUtf8(r.name, KIVTaskRecord::maxName, units, false);
    r.nameLength = static_cast<std::uint16_t>(n + 1);
    r.size = r.nameLength + 8u;
    EXPECT_STREQ(r.name, kUtf8Name);
    char buffer[256];
    ASSERT_GT(renderTask(r, buffer, sizeof buffer), 0);
    const std::string header = std::string("//@Task T:1 V:0 I:1 \"") + kUtf8Name + "\" {\n";
    EXPECT_EQ(std::string(buffer).substr(0, header.size()), header);
}

// ---- Geometries ---------------------------------------------------------

TEST(GeoRender, FieldTexts) {
    KIVGeoField f{};
    f.id = 7;
    f.count = 2;
    f.x[0] = 16384;
    f.y[0] = 0;
    f.x[1] = 32768;
    f.y[1] = 32768;
    f.debounce = 384;
    f.flags = 0x7;
    char buffer[512];
    const std::string full =
        "Field #7 := { Point(50.00, 0.00) Point(100.00, 50.00) DebounceTime(1.50) ObjectSet(BoundingBox) "
        "SetRelation(Covering) ObjectSet(Footpoint) };\n";
    // A coordinate is a fraction of 32768 of the box's width or height: 16384 gives 50.00 of a
    // width of 100, and 32768 gives the full height of 50.00. Debounce counts in 1/256, so 384
    // reads 1.50.
    EXPECT_EQ(renderField(f, buffer, sizeof buffer, 0, 0, 100, 50), static_cast<int>(full.size()));
    EXPECT_EQ(std::string(buffer), full);

    // The same field with less to show: a count of 1 hides the second point although its values
    // stay in the arrays, a zero debounce drops its clause, and flag 0x1 alone adds no text. An
    // area mode is logged, but the render still succeeds. The box from -1 to 1 spans 2, so 16384
    // becomes 1.00.
    f.flags = 0x1;
    f.debounce = 0;
    f.count = 1;
    f.areaMode = 2;
    traceLogTest::reset();
    traceLogTest::capture();
    ASSERT_GT(renderField(f, buffer, sizeof buffer, -1, -1, 1, 1), 0);
    EXPECT_EQ(traceLogTest::captured(), "area mode set (2), do not know what to do?!?");
    traceLogTest::reset();
    EXPECT_STREQ(buffer, "Field #7 := { Point(1.00, 0.00) };\n");
}

TEST(GeoRender, LineTexts) {
    KIVGeoLine l{};
    l.id = 2;
    l.count = 2;
    l.x[0] = -8192;
    l.y[0] = 8192;
    l.x[1] = 32767;
    l.y[1] = 1;
    l.direction = 1;
    l.debounce = 128;
    l.flags = 0x4;
    char buffer[512];
    // Line coordinates may be negative: -8192 / 32768 * 352 = -88.00. The largest positive value
    // stays just short of the edge with 32767 / 32768 * 352 = 351.99, and 1 / 32768 * 288 rounds
    // to 0.01.
    ASSERT_GT(renderLine(l, buffer, sizeof buffer, 0, 0, 352, 288), 0);
    EXPECT_STREQ(buffer,
                 "Line #2 := { Point(-88.00, 72.00) Point(351.99, 0.01) Direction(1) DebounceTime(0.50) "
                 "TriggerPoint(Footpoint) };\n");
    // With direction, debounce and flags at zero their clauses vanish, and without points nothing
    // but the braces remains.
    l = KIVGeoLine{};
    ASSERT_GT(renderLine(l, buffer, sizeof buffer, 0, 0, 1, 1), 0);
    EXPECT_STREQ(buffer, "Line #0 := { };\n");
}

TEST(GeoRender, RouteTexts) {
    KIVGeoRoute r{};
    r.id = 4;
    r.count = 2;
    r.x[0] = 8192;
    r.y[0] = 16384;
    r.distance[0] = 8192;
    r.x[1] = 0;
    r.y[1] = 0;
    r.distance[1] = 0;
    r.direction = 2;
    r.minPercentage = 50;
    r.maxGap = 3;
    r.debounce = 512;
    r.flags = 0x4;
    char buffer[512];
    // Points scale with the box's spans of 100 and 25: x 8192 gives 25.00 and y 16384 gives 12.50.
    // Each point is followed by its own Distance, so the three arrays are read with one index up
    // to count.
    ASSERT_GT(renderRoute(r, buffer, sizeof buffer, 10, 0, 110, 25), 0);
    EXPECT_STREQ(buffer,
                 "Route #4 := { Point(25.00, 12.50) Distance(15.00) Point(0.00, 0.00) Distance(-10.00) Direction(2) "
                 "MinPercentage(50) MaxGap(3) DebounceTime(2.00) TriggerPoint(Footpoint) };\n");
    r.direction = r.minPercentage = r.maxGap = 0;
    r.debounce = 0;
    r.flags = 0;
    r.count = 0;
    ASSERT_GT(renderRoute(r, buffer, sizeof buffer, 0, 0, 1, 1), 0);
    EXPECT_STREQ(buffer, "Route #4 := { };\n");
}

TEST(GeoRender, LimitsOfBufferAndPoints) {
    KIVGeoField f{};
    f.id = 1;
    f.count = 1;
    const std::string text = "Field #1 := { Point(0.00, 0.00) };\n";
    for (std::size_t capacity = 0; capacity <= text.size() + 1; ++capacity) {
        std::vector<char> buffer(capacity + 1, '#');
        const int n = renderField(f, buffer.data(), capacity, 0, 0, 1, 1);
        // Success needs room for the terminator too, while the returned length leaves it out.
        EXPECT_EQ(n, capacity == text.size() + 1 ? static_cast<int>(text.size()) : -1) << capacity;
        EXPECT_EQ(buffer[capacity], '#');
    }
    // Ample for these texts, so the refusals below come from the point counts: 33 is too many for
    // a field or line and 17 for a route, where 16 still renders.
    char buffer[4096];
    f.count = 33;
    EXPECT_EQ(renderField(f, buffer, sizeof buffer, 0, 0, 1, 1), -1);
    KIVGeoLine l{};
    l.count = 33;
    EXPECT_EQ(renderLine(l, buffer, sizeof buffer, 0, 0, 1, 1), -1);
    KIVGeoRoute r{};
    r.count = 17;
    EXPECT_EQ(renderRoute(r, buffer, sizeof buffer, 0, 0, 1, 1), -1);
    r.count = 16;
    EXPECT_GT(renderRoute(r, buffer, sizeof buffer, 0, 0, 1, 1), 0);
}

}  // namespace
