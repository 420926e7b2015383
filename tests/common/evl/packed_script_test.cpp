// The packed exchange form of the script model: export, sizes and import.
#include "common/evl/packed_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/evl/script_content.h"
#include "common/foundation/big_endian.h"
#include "common/share/unzip/packed_buffer.h"
#include "evl_testing.h"
#include "support/out_of_memory.h"

namespace {

using evl_testing::FakeCompiler;

// Binary mode keeps line ends as stored, which byte comparisons need. A missing file is reported
// as a failure but still returns an empty string, so the calling test runs on.
std::string readFixture(const std::string& name) {
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The same bytes as noise() of data/make_packed_scripts.py: printable
// characters that deflate barely shrinks.
std::string noiseText(std::size_t n) {
    std::string out(n, ' ');
    std::uint32_t x = 2024;
    for (char& c : out) {
        // The mask keeps 31 bits of state and the next line maps them to codes 33 to 126. Starting
        // from 2024 the first state is 131874305; shifted by 8 it is 515134, whose remainder by 94
        // is 14, giving code 47, a slash.
        x = (x * 1103515245u + 12345u) & 0x7FFFFFFFu;
        c = static_cast<char>(33 + (x >> 8) % 94);
    }
    return out;
}

// Parsing returns 1 here because no compiler is installed. Build the model before any
// FakeCompiler, whose default result of 0 would fail the check. The level is set after parsing,
// directly on the stored text.
std::unique_ptr<ScriptContent> modelWith(const std::string& text, std::uint16_t level = 0) {
    auto m = std::make_unique<ScriptContent>(176, 144);
    EXPECT_EQ(m->parse(text.c_str(), false), 1);
    m->scriptText.languageLevel = level;
    return m;
}

bool allZero(const PackedScript& p) {
    const auto* b = reinterpret_cast<const unsigned char*>(&p);
    for (std::size_t i = 0; i < sizeof p; ++i) {
        if (b[i] != 0) return false;
    }
    return true;
}

std::string unpacked(const PackedScript& p) {
    std::vector<char> out(20000);
    std::uint32_t length = static_cast<std::uint32_t>(out.size());
    // The first two data bytes hold the count and are skipped. Testing for a size below 2 first
    // keeps the subtraction from wrapping to a huge length.
    if (p.size < 2 || unzipBuffer(p.data + 2, p.size - 2u, out.data(), &length) == 0) return "<failed>";
    return std::string(out.data(), length);
}

TEST(PackedScript, PacksAGzipMemberAfterTheCount) {
    const std::string text = readFixture("packed_script.txt");
    const std::string record = readFixture("packed_script.bin");
    ASSERT_EQ(record.size(), sizeof(PackedScript));
    auto m = modelWith(text, 261);
    for (bool compress : {false, true}) {
        PackedScript out;
        // The fill pattern makes any byte that the export leaves unwritten show up in the
        // comparison of the whole record.
        std::memset(&out, 0xAB, sizeof out);
        m->exportScript(out, compress);
        EXPECT_EQ(std::memcmp(&out, record.data(), sizeof out), 0) << "compress " << compress;
    }
    // The plain size is the text length without a terminator, whereas the packed size is checked
    // below against the size field of an exported record.
    EXPECT_EQ(m->scriptSize(false), static_cast<int>(text.size()));
    PackedScript out;
    m->exportScript(out, true);
    EXPECT_EQ(m->scriptSize(true), out.size);

    PackedScript in;
    std::memcpy(&in, record.data(), sizeof in);
    auto back = std::make_unique<ScriptContent>(176, 144);
    back->importScript(in);
    EXPECT_EQ(std::string(back->text()), text);
    EXPECT_EQ(back->scriptText.languageLevel, 261);
    EXPECT_EQ(back->scriptText.format, 1);
}

TEST(PackedScript, PlainLimit) {
    struct Case {
        std::size_t length;
        bool compress;
        std::uint8_t compressed;
    };
    // A text of 1999 characters is the longest that stays plain, and 2000 switches to packing even
    // when it was not requested. Asking for compression packs even an empty text.
    const Case cases[] = {{0, false, 0}, {1999, false, 0}, {2000, false, 1}, {1999, true, 1}, {0, true, 1}};
    for (const Case& c : cases) {
        const std::string text(c.length, 'a');
        auto m = modelWith(text, 7);
        PackedScript out;
        m->exportScript(out, c.compress);
        EXPECT_EQ(out.compressed, c.compressed) << c.length;
        EXPECT_EQ(out.format, 1);
        EXPECT_EQ(out.languageLevel, 7);
        EXPECT_EQ(out.reserved0 | out.reserved1, 0);
        if (c.compressed == 0) {
            EXPECT_EQ(out.size, c.length);
            // The data is read as a C string, so the export has to put a terminator behind a plain
            // text although the size does not count it.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data)), text);
        } else {
            // The count includes the terminator that is packed with the text: 1999 characters give
            // 2000, and an empty text gives 1. It is stored with the high byte first.
            EXPECT_EQ(bigEndian::load16(out.data), static_cast<int>(c.length + 1));
            EXPECT_EQ(unpacked(out), text + '\0');
        }
    }
}

TEST(PackedScript, PackedLimit) {
    // The two text lengths come from a data file because they depend on how well the noise packs:
    // the first has to give exactly 2000 bytes and the second 2001.
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/packed_limits.txt");
    std::size_t fits = 0;
    std::size_t over = 0;
    in >> fits >> over;
    ASSERT_TRUE(in);
    auto m = modelWith(noiseText(fits));
    EXPECT_EQ(m->scriptSize(true), 2000);
    PackedScript out;
    m->exportScript(out, false);
    EXPECT_EQ(out.compressed, 1);
    EXPECT_EQ(out.size, 2000);
    EXPECT_EQ(unpacked(out), noiseText(fits) + '\0');
    // A packed size of exactly 2000 separates the two exports: exportScript has just kept it,
    // while exportFitting clears the record.
    m->exportFitting(out);
    EXPECT_TRUE(allZero(out)) << "exportFitting keeps only packed sizes below 2000";

    auto big = modelWith(noiseText(over));
    EXPECT_EQ(big->scriptSize(true), 2001);
    big->exportScript(out, true);
    EXPECT_TRUE(allZero(out));
}

TEST(PackedScript, FittingExports) {
    struct Case {
        std::string text;
        std::uint8_t fitting;     // compressed flag of exportFitting, 2 = all zero
        std::uint8_t compressed;  // of exportCompressedFitting
    };
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/packed_limits.txt");
    std::size_t fits = 0;
    std::size_t over = 0;
    in >> fits >> over;
    ASSERT_TRUE(in);
    // exportCompressedFitting leaves texts of zero and one character plain and packs from two
    // characters on, while exportFitting stays plain up to 1999. Noise that packs to 2001 bytes
    // gives neither a record, so both clear it.
    const Case cases[] = {
        {"", 0, 0},
        {"a", 0, 0},
        {"ab", 0, 1},
        {std::string(1999, 'q'), 0, 1},
        {std::string(2000, 'q'), 1, 1},
        {noiseText(fits - 10), 1, 1},
        {noiseText(over), 2, 2},
    };
    for (const Case& c : cases) {
        auto m = modelWith(c.text);
        PackedScript out;
        m->exportFitting(out);
        if (c.fitting == 2) {
            EXPECT_TRUE(allZero(out)) << c.text.size();
        } else {
            EXPECT_EQ(out.compressed, c.fitting) << c.text.size();
            EXPECT_EQ(out.format, 1);
        }
        m->exportCompressedFitting(out);
        if (c.compressed == 2) {
            EXPECT_TRUE(allZero(out)) << c.text.size();
        } else {
            EXPECT_EQ(out.compressed, c.compressed) << c.text.size();
        }
    }
}

// The size is passed apart from the text so that a record can claim more or less than it holds.
// Zeroing first terminates any text shorter than the data, and the copy is capped so that a long
// text cannot run past the array.
PackedScript plainRecord(const std::string& text, std::uint16_t size) {
    PackedScript p;
    std::memset(&p, 0, sizeof p);
    p.format = 1;
    p.languageLevel = 3;
    p.size = size;
    std::memcpy(p.data, text.data(), text.size() < PackedScript::dataSize ? text.size() : PackedScript::dataSize);
    return p;
}

TEST(PackedScript, ImportRefusesWhatTheRecordCannotHold) {
    auto source = modelWith("a := 1;");
    PackedScript packed;
    source->exportScript(packed, true);
    ASSERT_EQ(packed.compressed, 1);

    struct Case {
        const char* what;
        PackedScript record;
        std::string text;
    };
    PackedScript packedOver = packed;
    packedOver.size = 2001;
    PackedScript packedEdge = packed;
    packedEdge.size = 2000;  // zeros after the member are ignored
    PackedScript noCount = packed;
    noCount.data[0] = noCount.data[1] = 0;
    PackedScript broken = packed;
    // Two count bytes come first, so byte 12 lies ten bytes into the packed member, just behind
    // the fixed part of a gzip header. The header itself stays intact and the damage hits what
    // follows it.
    broken.data[12] ^= 0xFF;
    PackedScript tooShort = packed;
    tooShort.size = 1;
    PackedScript otherMode = plainRecord("a := 1;", 7);
    otherMode.compressed = 2;
    const std::string full(PackedScript::dataSize, 'z');
    // For plain records the size field decides, not the terminator: size 3 cuts abcdef to abc.
    // Sizes over the limit are refused outright instead of being cut, so 2000 gives an empty text.
    std::vector<Case> cases = {
        {"plain", plainRecord("b := 2;", 7), "b := 2;"},
        {"plain at its limit", plainRecord(full, 1999), full.substr(0, 1999)},
        {"plain over its limit", plainRecord(full, 2000), ""},
        {"plain far over", plainRecord(full, 65535), ""},
        {"plain size shorter than the text", plainRecord("abcdef", 3), "abc"},
        {"packed", packed, "a := 1;"},
        {"packed at its limit", packedEdge, "a := 1;"},
        {"packed over its limit", packedOver, ""},
        {"packed without a count", noCount, ""},
        {"packed and broken", broken, ""},
        {"packed too short", tooShort, ""},
        {"unknown mode", otherMode, ""},
    };
    for (const Case& c : cases) {
        // The model starts with a text so that a refused import is seen to replace it with an
        // empty one instead of leaving it. It is built before the compiler, so the single call
        // counted below comes from the import.
        auto m = modelWith("old text");
        FakeCompiler compiler;
        m->importScript(c.record);
        EXPECT_EQ(std::string(m->text()), c.text) << c.what;
        EXPECT_EQ(m->scriptText.length, c.text.size()) << c.what;
        EXPECT_EQ(compiler.calls, 1) << c.what << ": compiled whatever the import gave";
    }
}

TEST(PackedScript, ImportCompilesAndReturnsTheResult) {
    auto m = std::make_unique<ScriptContent>(176, 144);
    const PackedScript record = plainRecord("x;", 2);
    EXPECT_EQ(m->importScript(record), 1) << "no compiler";
    // The function returns its own flag, so the result of 0 proves both that the import passes
    // false and that it hands back what the compiler returned.
    FakeCompiler compiler([](ScriptContent&, bool validate) { return validate ? 1 : 0; });
    EXPECT_EQ(m->importScript(record), 0) << "routes are not validated";
    PackedScript rules = plainRecord("<Rules></Rules>", 15);
    rules.format = 2;
    EXPECT_EQ(m->importScript(rules), 1);
    EXPECT_EQ(m->scriptText.format, 2);
    // The one call dates from the import before: a record of format 2 returns 1 without reaching
    // the compiler.
    EXPECT_EQ(compiler.calls, 1);
}

TEST(PackedScript, ImportCutsALongUnpackedText) {
    // Lines of the same bytes pack into little room but unpack beyond the
    // longest text the model holds.
    const std::string longText(20000, 'w');
    PackedScript p;
    std::memset(&p, 0, sizeof p);
    p.format = 1;
    p.compressed = 1;
    // The count is 0x3FFF, or 16383, and stays the same for both records below, although they
    // unpack to 16384 and 16385 bytes. The different outcomes therefore come from the real
    // unpacked length and not from the count.
    p.data[0] = 0x3F;
    p.data[1] = 0xFF;
    // The length is the room on entry and the packed size on return. Two bytes are taken off for
    // the count, which is also why 2 is added again when the record's size is set.
    std::uint32_t length = PackedScript::dataSize - 2;
    ASSERT_EQ(zipBuffer(p.data + 2, &length, longText.data(), 16384), 1);
    p.size = static_cast<std::uint16_t>(length + 2);
    auto m = std::make_unique<ScriptContent>(176, 144);
    m->importScript(p);
    EXPECT_EQ(m->scriptText.length, ScriptText::capacity - 2);

    // The length has to be set back to the full room, because the first call left the packed size
    // in it.
    ASSERT_EQ(zipBuffer(p.data + 2, &(length = PackedScript::dataSize - 2), longText.data(), 16385), 1);
    p.size = static_cast<std::uint16_t>(length + 2);
    m->importScript(p);
    EXPECT_EQ(m->scriptText.length, 0) << "more than the text can take fails the unpacking";
}

TEST(PackedScript, SweepPackingAndUnpacking) {
    const std::string text = readFixture("packed_script.txt");
    // The model is built outside the swept function, so that function covers only exporting,
    // measuring and importing. It returns false at the first step that gave up and true only when
    // the text came back whole.
    auto m = modelWith(text, 261);
    EXPECT_TRUE(oom::sweep([&] {
        PackedScript out;
        m->exportScript(out, true);
        if (out.compressed != 1) {
            // A failed export must not leave a half-written record: it is either packed or zero in
            // every byte.
            EXPECT_TRUE(allZero(out));
            return false;
        }
        if (m->scriptSize(true) != out.size) return false;
        auto back = std::make_unique<ScriptContent>(176, 144);
        back->importScript(out);
        if (back->scriptText.length == 0) return false;
        return std::string(back->text()) == text;
    }));
}

}  // namespace
