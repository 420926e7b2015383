#pragma once
// Builds configuration containers for tests, byte by byte and independently
// of the encoder: version word, tags in the short or long length form, the
// end tag and raw bytes.

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace configtest {

using Bytes = std::vector<std::uint8_t>;

class ContainerBuilder {
public:
    ContainerBuilder() = default;
    explicit ContainerBuilder(std::uint32_t version) { this->version(version); }

    ContainerBuilder& version(std::uint32_t value);
    // Id and a 2-byte length (the payload must be below 32768 bytes).
    ContainerBuilder& tag(std::uint16_t id, const Bytes& payload);
    ContainerBuilder& tag(std::uint16_t id, std::initializer_list<std::uint8_t> payload) { return tag(id, Bytes(payload)); }
    // Id and the 4-byte length form, whatever the length.
    ContainerBuilder& longTag(std::uint16_t id, const Bytes& payload);
    ContainerBuilder& end();
    ContainerBuilder& raw(const Bytes& bytes);
    ContainerBuilder& raw(std::initializer_list<std::uint8_t> bytes) { return raw(Bytes(bytes)); }

    const Bytes& bytes() const { return out_; }
    std::uint32_t size() const { return static_cast<std::uint32_t>(out_.size()); }

private:
    void u16(std::uint32_t value);
    void u32(std::uint32_t value);

    Bytes out_;
};

// n bytes counting up from `first`.
Bytes countingBytes(std::uint32_t n, std::uint8_t first = 0);

}  // namespace configtest
