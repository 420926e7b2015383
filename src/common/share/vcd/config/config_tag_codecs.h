#pragma once
// The table from tag id to this system's reader and writer of the tag:
// checks whether a reader accepts the current tag, and re-encodes a tag
// through its typed reader and writer. Tags without a reader here are
// carried as raw bytes by whoever meets them.

#include <cstdint>

#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_encoder.h"

enum class [[nodiscard]] KIVConfigTagCheck : std::uint8_t {
    NoReader,  // no reader of this system reads the id
    Read,      // the reader took the payload
    Refused,   // the reader refused the payload
};

// True when a reader of this system reads tags of this id.
bool hasKIVConfigTagReader(std::uint16_t id);

// Runs the reader of the current tag on a copy of the decoder and scratch
// records, which it releases again; the decoder itself does not move.
KIVConfigTagCheck checkKIVConfigTag(const C_KIVConfigDecoder& decoder);

enum class [[nodiscard]] KIVConfigTranscode : std::uint8_t {
    NoCodec,      // no typed reader and writer pair; nothing written
    Written,      // read with the typed reader and written with the typed writer
    Refused,      // the reader refused the payload; nothing written
    WriteFailed,  // the writer failed; the encoder did not move
};

// Reads the current tag (on a copy of the decoder) and writes it through
// the encoder's typed writer.
KIVConfigTranscode transcodeKIVConfigTag(const C_KIVConfigDecoder& decoder, C_KIVConfigEncoder& encoder);
