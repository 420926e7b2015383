#pragma once
// Fixtures of the packed-buffer tests: the committed members (made by
// data/make_fixtures.py) and small member builders.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace unzip_fixtures {

using Bytes = std::vector<std::uint8_t>;

inline Bytes readFixture(const std::string& name) {
    const std::string path = std::string(GUNWALE_TEST_DATA_DIR) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Letters picked by a 31-bit linear congruential generator; long_pattern of
// the fixture script.
inline Bytes longPattern(std::size_t n) {
    static constexpr char alphabet[] = "abcdefghij klmnop\n,;";
    Bytes out(n);
    std::uint32_t x = 12345;
    for (auto& b : out) {
        x = (x * 1103515245u + 12345u) & 0x7FFFFFFFu;
        b = static_cast<std::uint8_t>(alphabet[(x >> 16) % (sizeof alphabet - 1)]);
    }
    return out;
}

// A plain gzip header: magic, method, flags, time, extra flags, system.
inline Bytes gzipHeader(std::uint8_t flags = 0, std::uint8_t method = 8) {
    return {31, 139, method, flags, 0, 0, 0, 0, 0, 3};
}

inline Bytes littleEndian32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

// Deflate data of one stored block (RFC 1951 3.2.4) holding the text.
inline Bytes storedBlock(std::string_view text) {
    const auto n = static_cast<std::uint16_t>(text.size());
    Bytes out{1, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(~n),
              static_cast<std::uint8_t>(~n >> 8)};
    return out + bytesOf(text);
}

// "123456789" in one stored block with its trailer; its CRC-32 is the
// standard check value.
inline constexpr std::uint32_t checkValueCrc = 0xCBF43926u;
inline Bytes checkValueMember() {
    return gzipHeader() + storedBlock("123456789") + littleEndian32(checkValueCrc) + littleEndian32(9);
}

}  // namespace unzip_fixtures
