#pragma once
// Payloads and whole configurations for the tests of the configuration
// record: field-by-field payload bytes, polygon and zone lists, and blobs of
// several parts joined as the record joins them (one tag 16 per part).

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/foundation/big_endian.h"
#include "support/config_blob_builder.h"

namespace recordtest {

using configtest::Bytes;
using configtest::ContainerBuilder;

// Big-endian payload bytes, field by field.
class P {
public:
    P() = default;
    P(std::initializer_list<std::uint8_t> bytes) : b_(bytes) {}
    P& u8(std::uint32_t v) {
        b_.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    P& u16(std::uint32_t v) { return u8(v >> 8).u8(v); }
    P& u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xFFFF); }
    P& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    P& fill(std::uint32_t n, std::uint8_t v) {
        b_.insert(b_.end(), n, v);
        return *this;
    }
    P& bytes(const Bytes& more) {
        b_.insert(b_.end(), more.begin(), more.end());
        return *this;
    }
    P& text(const std::string& s) {
        b_.insert(b_.end(), s.begin(), s.end());
        return *this;
    }
    operator Bytes() const { return b_; }

private:
    Bytes b_;
};

inline Bytes pointsBytes(std::uint32_t n, std::uint16_t first = 0) {
    P p;
    for (std::uint32_t i = 0; i < n; ++i) p.u16(first + 2 * i).u16(first + 2 * i + 1);
    return p;
}

// A polygon-list entry of pcm3 + 3 points (flags A and C set).
inline Bytes polygonEntry(std::uint8_t pcm3, std::uint16_t first) {
    return P{static_cast<std::uint8_t>(0x80 | pcm3), 0x80}.bytes(pointsBytes(pcm3 + 3u, first));
}

inline Bytes polygonList(std::uint32_t count) {
    P p;
    p.u8(count);
    for (std::uint32_t i = 0; i < count; ++i) p.bytes(polygonEntry(static_cast<std::uint8_t>(i % 14), 100 * i));
    return p;
}

// A zone of pcm3 + 3 points (kind 5) with two items.
inline Bytes attributedList(std::uint32_t count) {
    P p;
    p.u8(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto pcm3 = static_cast<std::uint8_t>(i % 14);
        p.u8(pcm3).u8(5 << 4 | 2).bytes(pointsBytes(pcm3 + 3u, 7));
        p.u8(0x33).u8(1).u8(2).u8(3);
        p.u8(0x30 | (i % 16)).fill(i % 16, 0x40);
    }
    return p;
}

// Block mask: columns, rows, four grid bytes, the bits.
inline Bytes blockMask(std::uint8_t columns, std::uint8_t rows, const Bytes& bits) {
    return P{columns, rows, 16, 16, 0, 0}.bytes(bits);
}

// A tag-17 payload holding plain text and its terminating zero, as a camera
// writes it.
inline Bytes plainScript(const std::string& text, std::uint16_t level) {
    return P{1}.u16(level).u8(0).text(text).u8(0);
}

// A script text of exactly n bytes that packs well.
inline std::string scriptText(std::size_t n) {
    std::string s;
    while (s.size() < n) s += "external Event #" + std::to_string(s.size() % 97) + " := Appeared;\n";
    s.resize(n);
    return s;
}

// Parts joined as one blob: the first part's version outside, one tag 16
// (part index 0) per part. One part alone is the blob itself.
inline Bytes joined(const std::vector<Bytes>& parts) {
    if (parts.size() == 1) return parts.front();
    ContainerBuilder outer(bigEndian::load32(parts.front().data()));
    for (const Bytes& part : parts) outer.tag(16, P{0}.bytes(part));
    return outer.end().bytes();
}

}  // namespace recordtest
