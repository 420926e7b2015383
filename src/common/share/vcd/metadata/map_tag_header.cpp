/*
 * Reads, writes and size-checks the header that the map tags share. One table of member pointers
 * drives both directions, so the stream order is set in a single place. The two readers differ
 * only in the byte boundary after P. Neither limits the sides it reads: that is a separate call to
 * one of the two checks at the end.
 */
#include "common/share/vcd/metadata/map_tag_header.h"

#include <bit>

#include "common/foundation/trace_log.h"

namespace {

// The fields in stream order.
constexpr std::uint32_t VCDMapHeader::*kFields[6] = {&VCDMapHeader::width,   &VCDMapHeader::height,
                                                     &VCDMapHeader::extent1, &VCDMapHeader::extent2,
                                                     &VCDMapHeader::extent3, &VCDMapHeader::extent4};

// The fields from the reader's position, each 4P + 4 bits wide; the count
// read before the data ended.
std::uint32_t readFields(BitReader& reader, std::uint32_t precision, VCDMapHeader& header) {
    // P = 0 gives 4-bit fields and P = 3 gives 16-bit ones; a 3-bit P reaches 32 bits at P = 7.
    const std::uint32_t width = 4 * precision + 4;
    std::uint32_t read = 0;
    for (auto field : kFields) {
        std::uint32_t value;
        if (!reader.readBits(value, width)) break;
        header.*field = value;
        ++read;
    }
    return read;
}

}  // namespace

bool readMapTagHeader(BitReader& reader, std::uint32_t precisionBits, VCDMapHeader& header,
                      std::uint32_t* fieldsRead) {
    std::uint32_t precision;
    // When P cannot be read, precision is not used and the count is 0.
    const std::uint32_t read = reader.readBits(precision, precisionBits) ? readFields(reader, precision, header) : 0;
    if (fieldsRead != nullptr) *fieldsRead = read;
    return read == 6;
}

bool readAlignedMapTagHeader(BitReader& reader, VCDMapHeader& header) {
    std::uint32_t precision;
    if (!reader.readBits(precision, VCD_MAP_PRECISION_BITS)) return false;
    reader.alignToByte();
    return readFields(reader, precision, header) == 6;
}

bool writeMapTagHeader(BitWriter& writer, std::uint32_t precisionBits, const VCDMapHeader& header) {
    if (precisionBits == 0 || precisionBits > 3) return false;
    // The OR has the same top bit as the largest field, so one width serves all six: 128 and 300
    // give 9 bits, so 3 digits, P = 2 and 12-bit fields.
    const std::uint32_t all =
        header.width | header.height | header.extent1 | header.extent2 | header.extent3 | header.extent4;
    // Hexadecimal digits of the widest value, at least 1.
    const std::uint32_t digits = all == 0 ? 1 : (static_cast<std::uint32_t>(std::bit_width(all)) + 3) / 4;
    if (digits > (1u << precisionBits)) return false;
    // This one check covers P and all six fields, 2 + 72 = 74 bits in that example, which the
    // unchecked writes below rely on.
    if (writer.bitsLeft() < precisionBits + 6 * 4 * digits) return false;
    writer.putBitsUnchecked(digits - 1, precisionBits);
    for (auto field : kFields) writer.putBitsUnchecked(header.*field, 4 * digits);
    return true;
}

bool mapSidesFit(const VCDMapHeader& header) {
    return header.width <= VCD_MAP_MAX_SIDE && header.height <= VCD_MAP_MAX_SIDE;
}

bool checkMapSides(const VCDMapHeader& header, const char* logFormat) {
    if (mapSidesFit(header)) return true;
    // Logging does not affect the result.
    if (traceLogEnabled()) traceLogPrintf(logFormat, header.width, header.height);
    return false;
}
