/*
 * Packs a tag's id, layer, length and two flags into one header word, checking ranges before the
 * writer is touched.
 */
#include "common/share/vcd/metadata/tag_header_writer.h"

bool writeVCDTagHeader(BitWriter& writer, std::uint16_t id, std::uint8_t layer, std::uint16_t length,
                       bool continuation, bool more) {
    if (length > VCD_TAG_MAX_LENGTH || id > VCD_TAG_MAX_ID || layer > VCD_TAG_MAX_LAYER) return false;
    // Id 6, layer 1 and length 20 with neither flag give 0x00061014.
    const std::uint32_t word = (continuation ? VCD_TAG_CONTINUATION : 0u) | (more ? VCD_TAG_MORE : 0u) |
                               (std::uint32_t{id} << 16) | (std::uint32_t{layer} << 12) | length;
    return writer.putU32(word);
}
