#pragma once
// Payloads and calibration blobs for the tests, built byte by byte and
// independently of the codec.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace calibtest {

using Bytes = std::vector<std::uint8_t>;

class ByteBuilder {
public:
    ByteBuilder& u8(std::uint32_t v) {
        out_.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    ByteBuilder& u16(std::uint32_t v) { return u8(v >> 8).u8(v); }
    ByteBuilder& u32(std::uint32_t v) { return u16(v >> 16).u16(v); }
    ByteBuilder& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    ByteBuilder& u64(std::uint64_t v) { return u32(static_cast<std::uint32_t>(v >> 32)).u32(static_cast<std::uint32_t>(v)); }
    ByteBuilder& bytes(const Bytes& b) {
        out_.insert(out_.end(), b.begin(), b.end());
        return *this;
    }
    ByteBuilder& bytes(std::initializer_list<std::uint8_t> b) { return bytes(Bytes(b)); }
    // u16 id, u16 length, payload.
    ByteBuilder& tag(std::uint16_t id, const Bytes& payload) { return u16(id).u16(static_cast<std::uint32_t>(payload.size())).bytes(payload); }
    ByteBuilder& endTag() { return u32(0); }
    // Version 0x80, headerA, flags, headerB.
    ByteBuilder& header(std::uint8_t headerA, std::uint8_t flags, std::uint8_t headerB) {
        return u8(0x80).u8(headerA).u8(flags).u8(headerB);
    }

    Bytes get() const { return out_; }
    operator Bytes() const { return out_; }

private:
    Bytes out_;
};

inline ByteBuilder build() { return ByteBuilder(); }

}  // namespace calibtest
