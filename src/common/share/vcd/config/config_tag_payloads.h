#pragma once
// Records of the small and general configuration tags and their payload
// readers and writers over BitReader/BitWriter, without any id check.
//
// A reader that returns false leaves its reader and its record as they
// were; a writer that returns false leaves its writer where it was (bytes
// behind the position may have changed).

#include <cstdint>

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/share/vcd/config/config_payload_blocks.h"

// Tags 3, 4, 5 and 6.
struct KIVConfigTriple {
    std::uint16_t first;
    std::uint16_t second;
    std::uint16_t third;
};

struct KIVConfigTag9 {
    std::uint8_t byte0;
    std::uint16_t word1;
    std::uint8_t byte2;  // the three optional bytes are 0 when absent
    std::uint8_t byte3;
    std::uint8_t byte4;
    bool hasTail;  // byte3 was present; the writer writes byte3 and byte4 only then
};

struct KIVConfigTag13 {
    std::uint16_t word;
    std::uint8_t value;
};

// Tag 17. encoding 0 is plain text, 1 a packed text (u16 unpacked size,
// then a gzip member).
struct Script {
    static constexpr std::uint32_t maxText = 2000;

    std::uint8_t language;
    std::uint16_t scriptVersion;
    std::uint8_t encoding;
    std::uint16_t length;
    std::uint8_t text[maxText];  // not terminated
};

struct KIVConfigTag24 {
    std::uint8_t first;
    std::uint8_t second;
};

struct TrackingParameters {
    std::uint8_t byte0;
    bool flagA;
    std::uint16_t valueA;  // 15 bits
    bool flagB;
    std::uint16_t valueB;  // 15 bits
};

// Tag 31: a 128-bit flag set; flag k is bit 31 - k % 32 of word k / 32.
struct OptionFlags {
    static constexpr std::uint32_t flagCount = 128;
    // Flags 1..12 hold their defaults: 1,1,1,0,0,1,1,0,0,0,1,0.
    static constexpr std::uint32_t defaultWord0 = 0x73100000;

    std::uint32_t words[4];

    static OptionFlags defaults() { return OptionFlags{{defaultWord0, 0, 0, 0}}; }
    bool flag(std::uint32_t k) const { return k < flagCount && ((words[k / 32] >> (31 - k % 32)) & 1) != 0; }
    void setFlag(std::uint32_t k, bool on);
};

// One element of tag 32; kinds 1 to 5.
struct CalibrationElement {
    std::uint8_t kind;
    KIVConfigPoint p0;
    KIVConfigPoint p1;
    KIVConfigPoint p2;  // (0, 0) for kinds 1 to 3
    std::uint32_t value;
};

// The value that elements of kind 4 receive instead of one on the wire.
std::uint32_t calibrationElementKind4Value();

// Tag 32. The record owns its element array and elements (tracked heap).
struct CalibrationElements {
    std::uint8_t leading;
    std::uint8_t trailing;
    std::uint8_t count;
    CalibrationElement** elements;
};

struct KIVConfigTag43 {
    static constexpr std::uint32_t maxBytes = 32;

    std::uint8_t first;
    std::uint8_t n;
    std::uint8_t bytes[maxBytes];
};

struct CalibrationLabel {
    static constexpr std::uint32_t maxText = 63;

    std::uint16_t id;
    std::uint32_t value;
    std::uint8_t n;  // lowered to 63
    char text[maxText + 1];
};

struct KIVConfig_FrameResolutionTag {
    std::uint16_t width;
    std::uint16_t height;
};

// Tags 79 and 80.
struct KIVConfigTag79 {
    bool flag;
    std::uint8_t twoBit;
    std::uint16_t word;
    std::uint8_t last;
};

// Tag 87 in hundredths of a degree (pan, tilt) and hundredths (zoom).
// Unsigned: pan and tilt cover 0..36000.
struct ViewAngles {
    std::uint16_t pan;
    std::uint16_t tilt;
    std::uint16_t zoom;
    bool legacy;  // the payload ended before the mirrored bit
};

// Tag 90 and the state of tag 0x0110, which is held in the second byte.
struct KIVConfigTag90 {
    std::uint8_t value;
    std::uint8_t state;
};

// Tag 0x0101: a named list of values.
struct KIVConfigNamedValues {
    static constexpr std::uint32_t maxName = 63;
    static constexpr std::uint32_t maxValues = 128;

    char name[maxName + 1];
    std::uint8_t count;
    std::uint32_t values[maxValues];
};

// Tag 0x0111.
struct KIVConfigValueList {
    static constexpr std::uint32_t maxValues = 16;

    std::uint8_t count;
    std::uint32_t values[maxValues];
};

// Tags 0x1000 and 0x1001.
struct KIVConfigTag1000 {
    static constexpr std::uint32_t maxValues = 255;

    std::uint16_t id;
    std::uint8_t count;
    std::uint16_t values[maxValues];
};

[[nodiscard]] bool decodeKIVConfigTriple(BitReader& reader, KIVConfigTriple& record);
[[nodiscard]] bool encodeKIVConfigTriple(BitWriter& writer, const KIVConfigTriple& record);
[[nodiscard]] bool decodeKIVConfigTag9(BitReader& reader, KIVConfigTag9& record);
[[nodiscard]] bool encodeKIVConfigTag9(BitWriter& writer, const KIVConfigTag9& record);
// Tags 11 and 12.
[[nodiscard]] bool decodeKIVConfigWord(BitReader& reader, std::uint16_t& value);
[[nodiscard]] bool encodeKIVConfigWord(BitWriter& writer, std::uint16_t value);
[[nodiscard]] bool decodeKIVConfigTag13(BitReader& reader, KIVConfigTag13& record);
[[nodiscard]] bool encodeKIVConfigTag13(BitWriter& writer, const KIVConfigTag13& record);

// Tag 16: the part index, then `inner` over the nested container (rebased
// to its version word). False when the part index is missing; `inner` is
// handed out in either case.
[[nodiscard]] bool decodeKIVConfigEmbeddedConfiguration(BitReader& reader, BitReader& inner, std::uint8_t& partIndex);
[[nodiscard]] bool encodeKIVConfigEmbeddedConfiguration(BitWriter& writer, const void* bytes, std::uint32_t n,
                                                        std::uint8_t partIndex);

// Tag 17: refused when more than 2000 text bytes follow the header.
[[nodiscard]] bool decodeKIVConfigScript(BitReader& reader, Script& record);
// The header fields, then `text` over the rest of the payload, of any size.
[[nodiscard]] bool decodeKIVConfigScriptHeader(BitReader& reader, std::uint8_t& language, std::uint16_t& scriptVersion,
                                               std::uint8_t& encoding, BitReader& text);
// Fails for a length above 2000.
[[nodiscard]] bool encodeKIVConfigScript(BitWriter& writer, const Script& record);

[[nodiscard]] bool decodeKIVConfigTag24(BitReader& reader, KIVConfigTag24& record);
[[nodiscard]] bool encodeKIVConfigTag24(BitWriter& writer, const KIVConfigTag24& record);
[[nodiscard]] bool decodeKIVConfigTrackingParameters(BitReader& reader, TrackingParameters& record);
[[nodiscard]] bool encodeKIVConfigTrackingParameters(BitWriter& writer, const TrackingParameters& record);

// Applies a tag-31 payload's entries to the set one by one as they are
// read; false when the payload ends before its last entry, with the entries
// read before the cut applied.
[[nodiscard]] bool applyKIVConfigOptionFlagEntries(BitReader& reader, OptionFlags& record);
// Applies the entries over the record's current flags; all of them or, when
// the payload is cut, none.
[[nodiscard]] bool decodeKIVConfigOptionFlags(BitReader& reader, OptionFlags& record);
// One entry per flag 1..12 that differs from its default, ascending.
[[nodiscard]] bool encodeKIVConfigOptionFlags(BitWriter& writer, const OptionFlags& record);

// Replaces the record's elements (the old ones are released) when the
// whole payload reads; on failure the record keeps what it had.
[[nodiscard]] bool decodeKIVConfigCalibrationElements(BitReader& reader, CalibrationElements& record);
// Fails on a missing element or a kind outside 1..5.
[[nodiscard]] bool encodeKIVConfigCalibrationElements(BitWriter& writer, const CalibrationElements& record);
void releaseKIVConfigCalibrationElements(CalibrationElements& record);

// Tags 35, 37, 39, 70, 72 and 90 (its first byte).
[[nodiscard]] bool decodeKIVConfigByte(BitReader& reader, std::uint8_t& value);
[[nodiscard]] bool encodeKIVConfigByte(BitWriter& writer, std::uint8_t value);

// Refused when n exceeds 32 (reading and writing).
[[nodiscard]] bool decodeKIVConfigTag43(BitReader& reader, KIVConfigTag43& record);
[[nodiscard]] bool encodeKIVConfigTag43(BitWriter& writer, const KIVConfigTag43& record);
// Tag 49: n, then the n bytes (n below 256).
[[nodiscard]] bool encodeKIVConfigTag49(BitWriter& writer, const void* bytes, std::uint32_t n);

// Keeps at most 63 text bytes; the rest of the payload stays unread.
[[nodiscard]] bool decodeKIVConfigCalibrationLabel(BitReader& reader, CalibrationLabel& record);

// Tag 63: keeps the low 7 bits; false when the value kept is 1 (the record
// is filled all the same).
[[nodiscard]] bool decodeKIVConfigTag63(BitReader& reader, std::uint8_t& value);

[[nodiscard]] bool decodeKIVConfigFrameResolution(BitReader& reader, KIVConfig_FrameResolutionTag& record);
[[nodiscard]] bool encodeKIVConfigFrameResolution(BitWriter& writer, const KIVConfig_FrameResolutionTag& record);
[[nodiscard]] bool decodeKIVConfigTag79(BitReader& reader, KIVConfigTag79& record);
[[nodiscard]] bool encodeKIVConfigTag79(BitWriter& writer, const KIVConfigTag79& record);
[[nodiscard]] bool decodeKIVConfigViewAngles(BitReader& reader, ViewAngles& record);

// Tag 0x0101: a name longer than 63 bytes is cut to 63 (the rest is
// skipped); more than 128 values are refused.
[[nodiscard]] bool decodeKIVConfigNamedValues(BitReader& reader, KIVConfigNamedValues& record);
// The name up to its zero (at most 63 bytes); fails for more than 128 values.
[[nodiscard]] bool encodeKIVConfigNamedValues(BitWriter& writer, const KIVConfigNamedValues& record);
// Tag 0x0110: the state bit into the record's second byte.
[[nodiscard]] bool decodeKIVConfigTag0110(BitReader& reader, KIVConfigTag90& record);
[[nodiscard]] bool encodeKIVConfigTag0110(BitWriter& writer, const KIVConfigTag90& record);
// Tag 0x0111: a count above 16 is lowered to 16 and only 16 values are read.
[[nodiscard]] bool decodeKIVConfigValueList(BitReader& reader, KIVConfigValueList& record);
// Tags 0x1000 and 0x1001: every u16 that follows the id; more than 255 are
// refused, so that the count byte holds the number of values.
[[nodiscard]] bool decodeKIVConfigTag1000(BitReader& reader, KIVConfigTag1000& record);
