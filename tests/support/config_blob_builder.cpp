/*
 * Appends each field to one growing byte vector in the order of the calls; the order itself is not
 * checked, so malformed containers can be built too.
 */
#include "support/config_blob_builder.h"

#include "support/vcd_packet_builder.h"

namespace configtest {

void ContainerBuilder::u16(std::uint32_t value) { vcdtest::appendU16(out_, static_cast<std::uint16_t>(value)); }

void ContainerBuilder::u32(std::uint32_t value) { vcdtest::appendU32(out_, value); }

ContainerBuilder& ContainerBuilder::version(std::uint32_t value) {
    u32(value);
    return *this;
}

ContainerBuilder& ContainerBuilder::tag(std::uint16_t id, const Bytes& payload) {
    u16(id);
    // The mask keeps the top bit clear, since that bit marks the long form; a payload of 32768
    // bytes would get length 0.
    u16(static_cast<std::uint32_t>(payload.size()) & 0x7FFF);
    return raw(payload);
}

ContainerBuilder& ContainerBuilder::longTag(std::uint16_t id, const Bytes& payload) {
    u16(id);
    // A 5-byte payload gets the length word 0x80000005.
    u32(static_cast<std::uint32_t>(payload.size()) | 0x80000000u);
    return raw(payload);
}

ContainerBuilder& ContainerBuilder::end() {
    u32(0);
    return *this;
}

ContainerBuilder& ContainerBuilder::raw(const Bytes& bytes) {
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return *this;
}

Bytes countingBytes(std::uint32_t n, std::uint8_t first) {
    Bytes b(n);
    // The cast wraps past 255: four bytes from 0xFE are FE FF 00 01.
    for (std::uint32_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + i);
    return b;
}

}  // namespace configtest
