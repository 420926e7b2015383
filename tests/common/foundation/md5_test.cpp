/*
 * Compares MD5 and HMAC-MD5 results with known digests from literals, reference lists and a
 * checksum list for stored files. The MD5 tests move from whole messages to split updates, then
 * look at the wipe at the end, the bit count and a single transform. An incremental digest takes
 * MD5Init, then MD5Update calls, then MD5Final, which clears the context, so a new message needs a
 * new MD5Init. The HMAC tests concentrate on the 64-byte block size, where the treatment of the
 * key changes.
 */
#include "common/foundation/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Digest = std::array<std::uint8_t, md5DigestSize>;

std::string hexOf(const Digest& digest) {
    std::string out;
    // Two digits and the closing zero. The 02 in the format keeps leading zeros, so byte 5 gives
    // "05" and a digest comes out as 32 characters.
    char pair[3];
    for (std::uint8_t b : digest) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        out += pair;
    }
    return out;
}

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

std::string md5Hex(const std::vector<std::uint8_t>& bytes) {
    Digest digest{};
    md5Digest(bytes.data(), bytes.size(), digest);
    return hexOf(digest);
}

std::string dataPath(const std::string& name) { return std::string(GUNWALE_TEST_DATA_DIR) + "/md5/" + name; }

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Not fatal: an unreadable file is reported and then yields no bytes.
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "<number> <hex>" lines of a reference list.
std::vector<std::pair<std::size_t, std::string>> readReferenceList(const std::string& name) {
    // Reading stops at the first line that does not parse, so the callers check the row count to
    // notice a short or broken list.
    std::ifstream in(dataPath(name));
    EXPECT_TRUE(in) << name;
    std::vector<std::pair<std::size_t, std::string>> rows;
    std::size_t n;
    std::string hex;
    while (in >> n >> hex) rows.emplace_back(n, hex);
    return rows;
}

TEST(Md5, Rfc1321TestSuite) {
    struct Case {
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char hex[33];
        // EXPECT_STREQ can pass only if the closing zero replaces this mark. The check on the
        // return value compares pointers: the function hands back the caller's buffer.
        hex[32] = 'x';
        EXPECT_EQ(md5HexDigest(c.text, hex), hex);
        EXPECT_STREQ(hex, c.digest);
        EXPECT_EQ(md5Hex(bytesOf(c.text)), c.digest);
    }
}

TEST(Md5, HexDigestOfNullIsThatOfTheEmptyText) {
    char hex[33];
    EXPECT_STREQ(md5HexDigest(nullptr, hex), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5, EveryLengthAcrossThePaddingEdges) {
    // Lengths 0..200 cross 55/56 (length fits or not in the last block) and
    // every block boundary up to the fourth block.
    std::vector<std::uint8_t> pattern(200);
    // The reference digests belong to exactly this pattern. The cast wraps at 256, so byte 8 is
    // 255 and byte 9 is 286 - 256 = 30.
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<std::uint8_t>(i * 31 + 7);
    auto rows = readReferenceList("md5_lengths.list");
    // 201 rows fit the lengths 0 to 200. A larger n would put the end iterator below past the
    // pattern.
    ASSERT_EQ(rows.size(), 201u);
    for (const auto& [n, hex] : rows) {
        SCOPED_TRACE(n);
        EXPECT_EQ(md5Hex({pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(n)}), hex);
    }
}

TEST(Md5, IncrementalUpdatesAgreeAtEverySplit) {
    // Three full blocks and 17 bytes, 209 in total, so a part block is left for MD5Final to
    // finish.
    std::vector<std::uint8_t> message(3 * 64 + 17);
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>(i * 101 + 3);
    const std::string whole = md5Hex(message);
    const auto size = static_cast<std::uint32_t>(message.size());

    // Two pieces, split at every position (0 and size give one empty update).
    for (std::uint32_t split = 0; split <= size; ++split) {
        SCOPED_TRACE(split);
        MD5_CTX context;
        MD5Init(context);
        // A split at 70 leaves 6 bytes waiting in the context, and the second update must complete
        // that block with its first 58 bytes.
        MD5Update(context, message.data(), split);
        MD5Update(context, message.data() + split, size - split);
        Digest digest{};
        MD5Final(digest, context);
        EXPECT_EQ(hexOf(digest), whole);
    }
    // Three pieces whose middle one starts and ends at every offset of a block.
    for (std::uint32_t first = 0; first <= 64; ++first) {
        // first + middle is at most 64 + 65 = 129, below 209, so the unsigned length of the last
        // piece cannot wrap.
        for (std::uint32_t middle = 0; middle <= 64 + 1; middle += 5) {
            SCOPED_TRACE(first * 1000 + middle);
            MD5_CTX context;
            MD5Init(context);
            MD5Update(context, message.data(), first);
            MD5Update(context, message.data() + first, middle);
            MD5Update(context, message.data() + first + middle, size - first - middle);
            Digest digest{};
            MD5Final(digest, context);
            EXPECT_EQ(hexOf(digest), whole);
        }
    }
    // One byte at a time.
    MD5_CTX context;
    MD5Init(context);
    for (std::uint8_t b : message) MD5Update(context, &b, 1);
    Digest digest{};
    MD5Final(digest, context);
    EXPECT_EQ(hexOf(digest), whole);
}

TEST(Md5, FinalWipesTheContext) {
    MD5_CTX context;
    MD5Init(context);
    MD5Update(context, "secret key material", 19);
    Digest digest{};
    MD5Final(digest, context);
    // Reads the raw bytes, so the whole object is covered, including the input: 19 bytes do not
    // fill a block and had to wait in the context until the end.
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&context);
    for (std::size_t i = 0; i < sizeof context; ++i) ASSERT_EQ(raw[i], 0) << i;
}

TEST(Md5, BitCountCarriesIntoTheHighWord) {
    // 2^29 bytes are 2^32 bits: the low word wraps to 0 and the high word
    // takes the carry.
    MD5_CTX context;
    MD5Init(context);
    // Setting the count by hand saves feeding half a gigabyte. One byte adds 8 bits: 0xFFFFFFF8 +
    // 8 = 2^32.
    context.count[0] = 0xFFFFFFF8;  // one byte short of the wrap
    MD5Update(context, "x", 1);
    EXPECT_EQ(context.count[0], 0u);
    EXPECT_EQ(context.count[1], 1u);
}

TEST(Md5, TransformOfOnePaddedBlock) {
    // The empty message is exactly one transform of the padding block.
    std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    // 0x80 marks the end of the message. The other 63 bytes become zero, and with them the bit
    // length in the last eight, which is right for an empty message.
    std::uint8_t block[64] = {0x80};
    MD5Transform(state, block);
    EXPECT_EQ(state[0], 0xd98c1dd4u);  // d41d8cd9 little-endian
    EXPECT_EQ(state[3], 0x7e42f8ecu);  // ...ecf8427e
}

TEST(Md5, DigestWithPrefixIsThatOfTheConcatenation) {
    struct Case {
        std::uint8_t prefix;
        const char* text;
        std::string bytes;
    };
    // The second case has a zero byte inside its bytes, so their length is given explicitly. In
    // the last one the null text adds nothing, and the digest covers 0x11 followed by the bytes.
    const Case cases[] = {
        {0x11, "", ""},
        {0x00, "task", std::string("\x01\x02\x00\x03", 4)},
        {0xFF, "a text that is longer than one block of sixty-four bytes, so it spans two", "tail"},
        {0x11, nullptr, "bytes only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.prefix));
        // The reference value comes from one joined buffer: prefix, text without its closing zero,
        // then the bytes.
        std::vector<std::uint8_t> joined{c.prefix};
        if (c.text != nullptr) joined.insert(joined.end(), c.text, c.text + std::strlen(c.text));
        joined.insert(joined.end(), c.bytes.begin(), c.bytes.end());
        Digest digest{};
        md5DigestWithPrefix(c.prefix, c.text, c.bytes.data(), c.bytes.size(), digest);
        EXPECT_EQ(hexOf(digest), md5Hex(joined));
    }
}

TEST(Md5, AgreesWithMd5sumOnCommittedFiles) {
    std::ifstream list(dataPath("md5sums.list"));
    ASSERT_TRUE(list);
    std::string line;
    int files = 0;
    while (std::getline(list, line)) {
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::string hex, name;
        fields >> hex >> name;
        SCOPED_TRACE(name);
        auto contents = readFile(dataPath(name));
        // Fed in uneven pieces, as a reader of a file would.
        MD5_CTX context;
        MD5Init(context);
        for (std::size_t at = 0; at < contents.size();) {
            // 37 shares no factor with 64, so pieces end at changing offsets in a block: 37, then
            // 74 - 64 = 10, then 47. The last piece takes what is left; 100 bytes go in as 37, 37
            // and 26.
            std::size_t piece = std::min<std::size_t>(37, contents.size() - at);
            MD5Update(context, contents.data() + at, static_cast<std::uint32_t>(piece));
            at += piece;
        }
        Digest digest{};
        MD5Final(digest, context);
        EXPECT_EQ(hexOf(digest), hex);
        ++files;
    }
    // A list without entries would otherwise pass with nothing compared.
    EXPECT_GT(files, 0);
}

std::vector<std::uint8_t> repeated(std::uint8_t value, std::size_t n) { return std::vector<std::uint8_t>(n, value); }

TEST(HmacMd5, Rfc2202TestCases) {
    struct Case {
        int number;
        std::vector<std::uint8_t> key;
        std::vector<std::uint8_t> data;
        const char* mac;
    };
    std::vector<std::uint8_t> key4;
    for (std::uint8_t b = 1; b <= 25; ++b) key4.push_back(b);
    // Cases 6 and 7 have 80-byte keys, longer than a block, so the digest of the key takes its
    // place; the other keys are used as they are. Case 7 also has more than one block of data.
    const Case cases[] = {
        {1, repeated(0x0b, 16), bytesOf("Hi There"), "9294727a3638bb1c13f48ef8158bfc9d"},
        {2, bytesOf("Jefe"), bytesOf("what do ya want for nothing?"), "750c783e6ab0b503eaa86e310a5db738"},
        {3, repeated(0xaa, 16), repeated(0xdd, 50), "56be34521d144c88dbb8c733f0e8b3f6"},
        {4, key4, repeated(0xcd, 50), "697eaf0aca3a3aea3a75164746ffaa79"},
        {5, repeated(0x0c, 16), bytesOf("Test With Truncation"), "56461ef2342edc00f9bab995690efd4c"},
        {6, repeated(0xaa, 80), bytesOf("Test Using Larger Than Block-Size Key - Hash Key First"),
         "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
        {7, repeated(0xaa, 80),
         bytesOf("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
         "6f630fad67cda0ee1fb1f562db3aa53e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        Digest mac{};
        hmacMd5(c.data.data(), c.data.size(), c.key.data(), c.key.size(), mac);
        EXPECT_EQ(hexOf(mac), c.mac);
    }
}

TEST(HmacMd5, KeyLengthsAroundTheBlockSize) {
    // 64 bytes are used as they are, 65 and more through their digest.
    const std::string message = "Message authenticated with keys around the 64-byte block";
    auto rows = readReferenceList("hmac_keys.list");
    ASSERT_EQ(rows.size(), 131u);
    for (const auto& [n, hex] : rows) {
        SCOPED_TRACE(n);
        std::vector<std::uint8_t> key(n);
        // The listed MACs belong to this key pattern: 5, 18, 31 and so on, wrapping at 256.
        for (std::size_t i = 0; i < n; ++i) key[i] = static_cast<std::uint8_t>(i * 13 + 5);
        Digest mac{};
        hmacMd5(message.data(), message.size(), key.data(), key.size(), mac);
        EXPECT_EQ(hexOf(mac), hex);
    }
}

TEST(HmacMd5, LongKeyEqualsItsDigestAsKey) {
    // 65 is the shortest length that is hashed first, which leaves a 16-byte key.
    const auto key = repeated(0x5a, 65);
    Digest keyDigest{};
    md5Digest(key.data(), key.size(), keyDigest);
    Digest a{}, b{};
    hmacMd5("data", 4, key.data(), key.size(), a);
    hmacMd5("data", 4, keyDigest.data(), keyDigest.size(), b);
    EXPECT_EQ(a, b);
    // At 64 bytes the key is not hashed, so the two forms differ.
    const auto key64 = repeated(0x5a, 64);
    md5Digest(key64.data(), key64.size(), keyDigest);
    hmacMd5("data", 4, key64.data(), key64.size(), a);
    hmacMd5("data", 4, keyDigest.data(), keyDigest.size(), b);
    EXPECT_NE(a, b);
}

}  // namespace
