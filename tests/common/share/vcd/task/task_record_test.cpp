// Task blocks: the header parse over a table of well-formed and malformed
// blocks (record fields, options and log texts), the encoded record's
// bytes, and the walk over a script's blocks that the world model makes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/share/vcd/task/task_record.h"
#include "task_record_compare.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string block(const std::string& header, const std::string& meta, bool commented = false) {
    std::string s = header + "\n";
    if (commented) s += "/*\n";
    s += meta + "\nexternal Event #1 := Appeared;\n";
    if (commented) s += "*/\n";
    return s + "//@}\n";
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

Bytes optionsOf(const KIVTaskRecord& r) { return Bytes(r.options, r.options + r.optionsLength); }

// Leftover bytes in the unused parts of name and options count as well, since the comparison
// covers both arrays in full.
bool allZero(const KIVTaskRecord& r) {
    return sameTaskRecord(r, KIVTaskRecord{});
}

struct ParseCase {
    const char* name;
    std::string text;
    bool parses;
    std::uint16_t type = 0;
    std::uint16_t id = 0;
    // 0xFFFF means no geometry: the parser stores it when 1.a is missing or empty, as in
    // //[1.b=1;] and //[1.a=;1.b=3;].
    std::uint16_t reference = 0;
    std::uint32_t flags = 0;
    std::string taskName = "";
    // An option is a 16-bit id, a 16-bit length and its data, high byte first. Direction e2:270,
    // e3:90 becomes id 2, length 4, 270 (0x010E) and 450 (0x01C2), as an end below the start gets
    // 360 added. Size h2:1.50 becomes 384 (0x0180), in units of 1/256. Activity values are held
    // within 0 to 255.
    Bytes options = {};
    std::string log = "";
};

const std::string kName180(180, 'n');

// Several rows sit on either side of a rule: T:40 parses and T:100 fails, id 300 parses and 70000
// exceeds 16 bits, a name may have 180 characters but not 181. An unknown type is no failure; type
// 5 parses with a log line. An unknown option group is logged by its letter's code ('c' is 99) and
// skipped, so the 2.b behind it is still read, whereas a direction without e3 ends the option
// walk.
std::vector<ParseCase> parseCases() {
    return {
        {"field task without geometry", block("//@Task T:1 V:0 I:1 \"Detect any object\" {", "//[1.b=1;]"), true, 1, 1,
         0xFFFF, 2, "Detect any object"},
        {"field task with geometry, body in a comment",
         block("//@Task T:1 V:0 I:3 \"In field\" {", "//[1.a=2;1.b=3;3.a=i:1;]", true), true, 1, 3, 2, 0, "In field"},
        {"field task with an empty 1.a", block("//@Task T:1 V:0 I:3 \"n\" {", "//[1.a=;1.b=3;]"), true, 1, 3, 0xFFFF, 2, "n"},
        {"field task with another first item", block("//@Task T:1 V:0 I:3 \"n\" {", "//[3.a=i:1;]"), false},
        {"line task", block("//@Task T:2 V:0 I:4 \"Line\" {", "//[1.a=s1:12;1.b=4;1.c=32;]"), true, 2, 4, 12, 2, "Line"},
        {"line task without s1", block("//@Task T:2 V:0 I:4 \"Line\" {", "//[1.a=12;1.b=4;]"), false},
        {"route task", block("//@Task T:6 V:0 I:5 \"Route\" {", "//[1.a=id:7;1.b=5;]"), true, 6, 5, 7, 2, "Route"},
        {"route task without id", block("//@Task T:6 V:0 I:5 \"Route\" {", "//[1.a=7;]"), false},
        {"unknown type 5", block("//@Task T:5 V:0 I:1 \"x\" {", "anything"), true, 5, 1, 0xFFFF, 2, "x", {},
         "Unknown rule type 5\n"},
        {"two-digit type, id and version", block("//@Task T:40 V:10 I:12 \"Flow\" {", "//[1.a=3;1.b=12;]"), true, 40,
         12, 3, 2, "Flow"},
        {"three-digit type", block("//@Task T:100 V:0 I:1 \"x\" {", "//[1.b=1;]"), false},
        {"no name", block("//@Task T:1 V:0 I:1 {", "//[1.b=1;]"), true, 1, 1, 0xFFFF, 2, ""},
        {"name of 180 characters", block("//@Task T:1 V:0 I:1 \"" + kName180 + "\" {", "//[1.b=1;]"), true, 1, 1,
         0xFFFF, 2, kName180},
        {"name of 181 characters", block("//@Task T:1 V:0 I:1 \"" + kName180 + "n\" {", "//[1.b=1;]"), false},
        {"UTF-8 name", block("//@Task T:1 V:0 I:1 \"Mann \xC3\xBC" "ber Bord \xE2\x9A\x93\" {", "//[1.b=1;]"), true, 1,
         1, 0xFFFF, 2, "Mann \xC3\xBC" "ber Bord \xE2\x9A\x93"},
        {"CR LF line ends", "//@Task T:1 V:0 I:1 \"x\" {\r\n//[1.a=4;]\r\nstatement;\r\n//@}\r\n", true, 1, 1, 4, 2, "x"},
        {"name not closed before the end", "//@Task T:1 V:0 I:1 \"x {\n//[1.b=1;]\n//@}\"", false},
        {"no end line", "//@Task T:1 V:0 I:1 \"x\" {\n//[1.b=1;]\nstatement;\n", false},
        {"no brace", "//@Task T:1 V:0 I:1 \"x\"\n//[1.b=1;]\n//@}\n", false},
        {"metadata line not ended before the end", "//@Task T:1 V:0 I:1 \"x\" {//[1.b=1;]//@}", false},
        {"comment not closed", "//@Task T:1 V:0 I:1 \"x\" {\n/*\n//[1.b=1;]\n//@}\n*/\n", false},
        {"not a task block", block("//@Tusk T:1 V:0 I:1 \"x\" {", "//[1.b=1;]"), false},
        {"no V:", block("//@Task T:1 X:0 I:1 \"x\" {", "//[1.b=1;]"), false},
        {"no I:", block("//@Task T:1 V:0 J:1 \"x\" {", "//[1.b=1;]"), false},
        {"three-digit id keeps the name", block("//@Task T:1 V:0 I:300 \"x\" {", "//[1.b=1;]"), true, 1, 300, 0xFFFF, 2, "x"},
        {"id beyond 16 bits", block("//@Task T:1 V:0 I:70000 \"x\" {", "//[1.b=1;]"), false},
        {"reference beyond 16 bits", block("//@Task T:1 V:0 I:1 \"x\" {", "//[1.a=70000;]"), false},
        {"negative reference", block("//@Task T:2 V:0 I:1 \"x\" {", "//[1.a=s1:-1;]"), false},
        {"direction", block("//@Task T:40 V:0 I:2 \"x\" {", "//[1.a=3;1.b=2;2.a=(e1:1,e2:270,e3:90);]"), true, 40, 2, 3,
         2, "x", {0, 2, 0, 4, 0x01, 0x0E, 0x01, 0xC2}},
        {"direction not wrapping", block("//@Task T:40 V:0 I:2 \"x\" {", "//[1.a=3;2.a=(e1:1,e2:10,e3:20);]"), true,
         40, 2, 3, 2, "x", {0, 2, 0, 4, 0, 10, 0, 20}},
        {"activity and size", block("//@Task T:42 V:0 I:2 \"x\" {", "//[1.a=;2.b=(g1:1,g2:0,g3:100,h1:1,h2:1.50,h3:100);]"),
         true, 42, 2, 0xFFFF, 2, "x", {0, 1, 0, 2, 0, 100, 0, 3, 0, 4, 0x01, 0x80, 0x64, 0x00}},
        {"activity clamped to a byte", block("//@Task T:42 V:0 I:2 \"x\" {", "//[1.b=2;2.b=(g2:-4,g3:300);]"), true,
         42, 2, 0xFFFF, 2, "x", {0, 1, 0, 2, 0, 255}},
        {"direction without e3 stops the walk",
         block("//@Task T:40 V:0 I:2 \"x\" {", "//[1.a=3;2.a=(e1:1,e2:270);2.b=(g2:1,g3:2);]"), true, 40, 2, 3, 2, "x"},
        {"option values behind the line end are not used",
         "//@Task T:40 V:0 I:2 \"x\" {\n//[1.a=3;2.b=(g2:1);]\ng3:5;\n//@}\n", true, 40, 2, 3, 2, "x"},
        {"walk ends at ]", block("//@Task T:40 V:0 I:2 \"x\" {", "//[1.a=3;]2.b=(g2:1,g3:2);"), true, 40, 2, 3, 2, "x"},
        {"unknown option group", block("//@Task T:40 V:0 I:2 \"x\" {", "//[1.a=3;2.c=(q:1);2.b=(g2:1,g3:2);]"), true, 40,
         2, 3, 2, "x", {0, 1, 0, 2, 1, 2}, "Unknown option found 99"},
        {"options of other types are not read", block("//@Task T:1 V:0 I:2 \"x\" {", "//[1.a=3;2.b=(g2:1,g3:2);]"),
         true, 1, 2, 3, 2, "x"},
        {"25 directions fill the options", block("//@Task T:40 V:0 I:2 \"x\" {", "//[1.a=3;" + repeat("2.a=(e2:1,e3:2);", 30) + "]"),
         true, 40, 2, 3, 2, "x", [] {
             // Thirty directions are offered and 25 kept: 25 * 8 = 200 bytes fill the options, and
             // the surplus does not fail the parse.
             Bytes b;
             for (int i = 0; i < 25; ++i) b.insert(b.end(), {0, 2, 0, 4, 0, 1, 0, 2});
             return b;
         }()},
        {"33 activities, the last with 194 bytes used",
         block("//@Task T:40 V:0 I:2 \"x\" {", "//[1.a=3;" + repeat("2.b=(g2:1,g3:2);", 40) + "]"), true, 40, 2, 3, 2,
         "x", [] {
             // Forty activities of 6 bytes are offered; 33 take 198 bytes, and a 34th would need
             // 204.
             Bytes b;
             for (int i = 0; i < 33; ++i) b.insert(b.end(), {0, 1, 0, 2, 1, 2});
             return b;
         }()},
    };
}

TEST(TaskRecord, ParseTaskHeader) {
    for (const ParseCase& c : parseCases()) {
        SCOPED_TRACE(c.name);
        KIVTaskRecord r;
        // A non-zero pattern in the whole record exposes fields the parser leaves unset, above all
        // in the all-zero check after a failure.
        std::memset(&r, 0x5A, sizeof r);
        traceLogTest::reset();
        traceLogTest::capture();
        const std::uint32_t result = parseTaskHeader(r, c.text.c_str());
        EXPECT_EQ(traceLogTest::captured(), c.log);
        traceLogTest::reset();
        if (!c.parses) {
            EXPECT_EQ(result, kTaskHeaderFailed);
            EXPECT_TRUE(allZero(r)) << "a failed parse leaves no half-filled record";
            continue;
        }
        ASSERT_EQ(result, 0u);
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.id, c.id);
        EXPECT_EQ(r.reference, c.reference);
        EXPECT_EQ(r.flags, c.flags);
        EXPECT_EQ(std::string(r.name), c.taskName);
        // The length counts the terminator, but a header without quotes gives 0. A quoted empty
        // name differs: its length is 1, as the second record in EncodedBytes shows.
        EXPECT_EQ(r.nameLength, c.taskName.empty() ? 0u : c.taskName.size() + 1);
        EXPECT_EQ(optionsOf(r), c.options);
        EXPECT_EQ(r.size, r.optionsLength + r.nameLength + 8u);
    }
}

TEST(TaskRecord, TheDetectAnyObjectExample) {
    KIVTaskRecord r;
    ASSERT_EQ(parseTaskHeader(r, block("//@Task T:1 V:0 I:1 \"Detect any object\" {", "//[1.b=1;]").c_str()), 0u);
    EXPECT_EQ(r.reference, 0xFFFF);
    EXPECT_EQ(r.flags, 2u);
    EXPECT_EQ(r.nameLength, 18);
    EXPECT_EQ(r.size, 26u);
}

TEST(TaskRecord, NullTextFails) {
    KIVTaskRecord r;
    r.id = 5;
    EXPECT_EQ(parseTaskHeader(r, nullptr), kTaskHeaderFailed);
    EXPECT_TRUE(allZero(r));
    EXPECT_EQ(findTaskBlock(nullptr), nullptr);
}

// Every prefix of a well-formed block: a parse that succeeds or fails, never
// a look beyond the text's end (the sanitizer build sees to that).
TEST(TaskRecord, EveryPrefixOfABlockParsesSafely) {
    const std::string text = block("//@Task T:42 V:0 I:2 \"x\" {", "//[1.a=;2.b=(g1:1,g2:0,g3:100,h1:1,h2:1.50,h3:100);]", true);
    for (std::size_t n = 0; n <= text.size(); ++n) {
        const std::string prefix = text.substr(0, n);
        // A buffer of exactly n + 1 chars lets the sanitizer catch a read just past the
        // terminator; the string's own storage may have spare room that would hide it.
        std::vector<char> exact(prefix.begin(), prefix.end());
        exact.push_back('\0');
        KIVTaskRecord r;
        const std::uint32_t result = parseTaskHeader(r, exact.data());
        // Just the last newline can be missing. The closing //@} must be whole, so the two longest
        // prefixes parse and the shorter ones fail.
        EXPECT_EQ(result == 0, n >= text.size() - 1) << n;
    }
}

TEST(TaskRecord, EncodedBytes) {
    KIVTaskRecord r;
    ASSERT_EQ(parseTaskHeader(r, block("//@Task T:1 V:0 I:1 \"Detect any object\" {", "//[1.b=1;]").c_str()), 0u);
    Bytes out(40, 0xEE);
    BitWriter w(out.data(), static_cast<std::uint32_t>(out.size()));
    ASSERT_TRUE(encodeTaskRecord(w, r));
    // Values go high byte first: id 1, then 0x201A with flags 2 in the top four bits and size 26
    // in the lower twelve, type 1, reference 0xFFFF, two zero bytes and name length 18. The size
    // leaves out the first four bytes, so the total is 4 + 26 = 30.
    Bytes expected = {0x00, 0x01, 0x20, 0x1A, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x12};
    for (char ch : std::string("Detect any object")) expected.push_back(static_cast<std::uint8_t>(ch));
    expected.push_back(0);
    EXPECT_EQ(w.bytePosition(), 30u);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 30), expected);
    EXPECT_EQ(out[30], 0xEE);

    // The name precedes the options in the output. Size 15 is 8 fixed bytes, 1 for the empty
    // name's terminator and 6 for the activity; flags are 0 because the body is commented.
    ASSERT_EQ(parseTaskHeader(r, block("//@Task T:42 V:0 I:30 \"\" {", "//[1.a=7;2.b=(g2:1,g3:2);]", true).c_str()), 0u);
    BitWriter w2(out.data(), static_cast<std::uint32_t>(out.size()));
    ASSERT_TRUE(encodeTaskRecord(w2, r));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + w2.bytePosition()),
              Bytes({0x00, 0x1E, 0x00, 0x0F, 0x00, 0x2A, 0x00, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0, 1, 0, 2, 1, 2}));
}

TEST(TaskRecord, EncodeRefusesWhatDoesNotFitOrAddUp) {
    KIVTaskRecord r;
    ASSERT_EQ(parseTaskHeader(r, block("//@Task T:1 V:0 I:1 \"abc\" {", "//[1.b=1;]").c_str()), 0u);
    Bytes out(64, 0);
    {
        // The record has size 12 and takes 16 bytes. Given 15, the encoder has to refuse before it
        // moves the writer, so no partial record is left in the stream.
        BitWriter w(out.data(), 4 + r.size - 1);
        EXPECT_FALSE(encodeTaskRecord(w, r));
        EXPECT_EQ(w.bitPosition(), 0u);
        BitWriter exact(out.data(), 4 + r.size);
        EXPECT_TRUE(encodeTaskRecord(exact, r));
    }
    // Each entry breaks one rule. The two length entries recompute size so that the sum still
    // holds and the limit itself has to catch them: a name takes at most 181 bytes with its
    // terminator, options at most 200. Flags of 16 no longer fit into four bits.
    const struct {
        const char* name;
        void (*spoil)(KIVTaskRecord&);
    } spoils[] = {
        {"size", [](KIVTaskRecord& x) { ++x.size; }},
        {"name length", [](KIVTaskRecord& x) { x.nameLength = 182; x.size = x.nameLength + 8u; }},
        {"options length", [](KIVTaskRecord& x) { x.optionsLength = 201; x.size = x.optionsLength + x.nameLength + 8u; }},
        {"flags", [](KIVTaskRecord& x) { x.flags = 16; }},
    };
    for (const auto& s : spoils) {
        SCOPED_TRACE(s.name);
        KIVTaskRecord bad = r;
        s.spoil(bad);
        Bytes big(512, 0);
        BitWriter w(big.data(), static_cast<std::uint32_t>(big.size()));
        EXPECT_FALSE(encodeTaskRecord(w, bad));
        EXPECT_EQ(w.bitPosition(), 0u);
    }
}

// The world model's walk: each search starts one character behind the
// previous hit, every block is parsed and encoded, one bad block fails all.
TEST(TaskRecord, WalkOfAScriptsBlocks) {
    const std::string script = "Resolution := {Min(0,0) Max(1,1)};\n" +
                               block("//@Task T:1 V:0 I:1 \"a\" {", "//[1.b=1;]") +
                               block("//@Task T:2 V:0 I:2 \"bb\" {", "//[1.a=s1:3;1.b=2;]") +
                               block("//@Task T:40 V:0 I:3 \"\" {", "//[1.a=1;2.a=(e2:5,e3:6);]");
    Bytes out(512, 0);
    BitWriter w(out.data(), static_cast<std::uint32_t>(out.size()));
    std::vector<std::uint16_t> ids;
    // Stepping on by one character leaves the present hit behind; a search from the hit itself
    // would find the same block again and never end.
    for (const char* at = findTaskBlock(script.c_str()); at != nullptr; at = findTaskBlock(at + 1)) {
        KIVTaskRecord r;
        ASSERT_EQ(parseTaskHeader(r, at), 0u);
        ASSERT_TRUE(encodeTaskRecord(w, r));
        ids.push_back(r.id);
    }
    EXPECT_EQ(ids, std::vector<std::uint16_t>({1, 2, 3}));
    // Records follow one another without filler: 4 leading bytes, 8 fixed ones, the name with its
    // terminator, then the options. That makes 14 + 15 + 21 = 50, where the empty name still takes
    // one byte.
    EXPECT_EQ(w.bytePosition(), (4 + 8 + 2) + (4 + 8 + 3) + (4 + 8 + 1 + 8u));
}

}  // namespace
