#pragma once
// Builds object records byte by byte for the decoder and encoder tests:
// header fields and sub-tags cut into fragments. Bit-level payloads come from
// the shared vcdtest::BitPacker.

#include "support/vcd_packet_builder.h"

#include <algorithm>
#include <cstddef>

#include <cstdint>
#include <initializer_list>
#include <vector>

class ObjectRecordBuilder {
public:
    ObjectRecordBuilder& u8(std::uint32_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    ObjectRecordBuilder& u16(std::uint32_t v) {
        vcdtest::appendU16(bytes, static_cast<std::uint16_t>(v));
        return *this;
    }
    ObjectRecordBuilder& u32(std::uint32_t v) {
        vcdtest::appendU32(bytes, v);
        return *this;
    }
    ObjectRecordBuilder& raw(const std::vector<std::uint8_t>& v) {
        bytes.insert(bytes.end(), v.begin(), v.end());
        return *this;
    }
    // A sub-tag header as given.
    ObjectRecordBuilder& header(std::uint8_t id, bool continuation, bool more, std::uint32_t length) {
        return u8(id).u8((continuation ? 0x80 : 0) | (more ? 0x40 : 0) | (length & 0x3F));
    }
    // A sub-tag in fragments of at most `piece` bytes.
    ObjectRecordBuilder& subTag(std::uint8_t id, const std::vector<std::uint8_t>& payload, std::size_t piece = 63) {
        std::size_t done = 0;
        do {
            std::size_t n = std::min(piece, payload.size() - done);
            header(id, done != 0, done + n < payload.size(), static_cast<std::uint32_t>(n));
            bytes.insert(bytes.end(), payload.begin() + static_cast<std::ptrdiff_t>(done),
                         payload.begin() + static_cast<std::ptrdiff_t>(done + n));
            done += n;
        } while (done < payload.size());
        return *this;
    }

    std::vector<std::uint8_t> bytes;
};

