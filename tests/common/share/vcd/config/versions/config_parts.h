#pragma once
// Parts of a split configuration for the checker and graph tests: filled
// from built containers, read back as (id, payload) lists.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/share/vcd/config/versions/config_checker.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_split.h"
#include "support/config_blob_builder.h"

namespace configtest {

inline void fillPart(C_KIVContainer& part, const Bytes& container) {
    std::memset(part.buffer, 0, KIVConfigPartSize);
    std::memcpy(part.buffer, container.data(), container.size());
}

struct TagBytes {
    std::uint16_t id;
    Bytes payload;

    bool operator==(const TagBytes&) const = default;
};

inline void PrintTo(const TagBytes& tag, std::ostream* out) {
    char head[32];
    std::snprintf(head, sizeof head, "tag 0x%04X [%zu]", tag.id, tag.payload.size());
    *out << head;
}

// The tags of a part in container order.
inline std::vector<TagBytes> tagsOf(const std::uint8_t* part) {
    std::vector<TagBytes> tags;
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(part, KIVConfigPartSize));
    for (; decoder.hasTag(); decoder.nextTag()) {
        const std::uint8_t* payload = decoder.getTagStart() + decoder.getTagHeaderSize();
        tags.push_back(TagBytes{decoder.getTagId(), Bytes(payload, payload + decoder.getTagPayloadLength())});
    }
    return tags;
}
inline std::vector<TagBytes> tagsOf(const C_KIVContainer& part) { return tagsOf(part.buffer); }

// A whole tag record (id, length, payload) as a TagBytes.
inline TagBytes tagOfRecord(const std::uint8_t* record) {
    const std::uint32_t length = bigEndian::load16(record + 2);
    return TagBytes{bigEndian::load16(record), Bytes(record + 4, record + 4 + length)};
}

// Every finding of a check, in order.
struct Findings : KIVConfigCheckReport {
    std::string text;
    void finding(const char* line) override { text += line; }
};

}  // namespace configtest
