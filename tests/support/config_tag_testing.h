#pragma once
// Shared checks of the configuration tag codecs: a decoder standing on the
// one tag of its own container, and the round trip and short-of-room checks
// every tag family runs over its table of cases.

#include <cstdint>

#include "common/share/vcd/config/config_decoder.h"
#include "support/config_blob_builder.h"

namespace configtest {

class OneTag {
public:
    OneTag(std::uint16_t id, const Bytes& payload, std::uint32_t version = 1)
        : blob_(ContainerBuilder(version).tag(id, payload).end().bytes()) {
        opened_ = decoder_.open(BitReader(blob_.data(), static_cast<std::uint32_t>(blob_.size())));
    }
    // The decoder reads the blob in place.
    OneTag(const OneTag&) = delete;
    OneTag& operator=(const OneTag&) = delete;

    const Bytes& blob() const { return blob_; }
    C_KIVConfigDecoder& decoder() { return decoder_; }
    bool opened() const { return opened_; }
    BitReader payload() const { return decoder_.getTagReader(); }

private:
    Bytes blob_;
    C_KIVConfigDecoder decoder_;
    bool opened_ = false;
};

struct TagCase {
    const char* name;
    std::uint16_t id;
    Bytes payload;
};

// bytes -> record -> bytes through the codec table: the tag is read, written
// again by its typed writer, and the container comes back byte for byte; the
// decoder itself has not moved.
void expectTagRoundTrip(const TagCase& c);

// A writer short of room fails at every capacity below the tag's size and
// leaves the output position; at the exact size it writes the tag.
void expectWritersFailWhenShort(const TagCase& c);

}  // namespace configtest
