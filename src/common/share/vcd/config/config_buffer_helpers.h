#pragma once
// Byte-level edits of configuration parts in place: a part is a caller's
// buffer holding one configuration container (u32 version word, tags, end
// tag, zeros behind it). Tags are found with a C_KIVConfigDecoder walk; the
// used end is where that walk stops (the end tag, or the first tag that does
// not fit). New tags go to the used end with a fresh end tag behind them.
//
// Every operation fails rather than write past the part's size, and an edit
// that fails leaves the part as it was (but copyTags and markTags, see
// there). Tags are moved whole with the header they have (4 bytes, or 6 for
// the long length form); the tags these operations build take the 2-byte
// length form.

#include <cstdint>

#include "common/share/vcd/config/config_mask_tags.h"
#include "common/share/vcd/config/config_tag_payloads.h"

// Stores the version big-endian in the first 4 bytes; false below 4 bytes.
[[nodiscard]] bool writeVersion(std::uint8_t* part, std::uint32_t size, std::uint32_t version);

// Removes every tag whose id is listed; the bytes freed up to the old used
// end become zero.
[[nodiscard]] bool dropTags(std::uint8_t* part, std::uint32_t size, const std::uint16_t* ids, std::uint32_t count);

// Appends tagLength bytes (a whole tag with its header) at the used end.
[[nodiscard]] bool appendRawTag(std::uint8_t* part, std::uint32_t size, const void* tag, std::uint32_t tagLength);
// Appends a whole tag whose length is read from its own header; a null tag
// succeeds without change.
[[nodiscard]] bool appendTagBytes(std::uint8_t* part, std::uint32_t size, const std::uint8_t* tag);

// Appends to the destination every tag of the source whose id is listed, in
// source order; when they do not all fit, nothing is appended.
[[nodiscard]] bool copyTags(std::uint8_t* destination, std::uint32_t destinationSize, const std::uint8_t* source,
                            std::uint32_t sourceSize, const std::uint16_t* ids, std::uint32_t count);

// Replaces every tag `id` by one tag with the payload, placed at the end and
// followed by zeros to the end of the part. Fails for payloads of 61 bytes
// or more, when a present tag `id` is longer than the new payload, and when
// the new tag does not fit.
[[nodiscard]] bool setTag(std::uint8_t* part, std::uint32_t size, std::uint16_t id, const void* payload,
                          std::uint32_t length);

// A tag id and the payload length it is cut to.
struct KIVConfigTagLength {
    std::uint16_t id;
    std::uint32_t length;
};
// Cuts the payload of every listed tag to its new length (a length above the
// current one keeps the tag whole).
[[nodiscard]] bool truncateTags(std::uint8_t* part, std::uint32_t size, const KIVConfigTagLength* pairs,
                                std::uint32_t count);

// Rewrites tag 1 as tag 18: byte104 = 50 and the grid word of tag 0 (payload
// offset 28) or tag 8 (offset 9), the later in the part, go in behind
// tag 1's name, byte100 and word102. With a tag 18 present, tag 1 is only
// dropped. Fails, changing nothing, without tag 1, without a grid word, for
// a tag 1 above 128 bytes or too short for its name, or without room.
[[nodiscard]] bool tag1ToTag18(std::uint8_t* part, std::uint32_t size);
// Tag 18 in its second layout: 2, old byte 1, 0, old bytes 2 onward; a tag
// whose first byte is 2 is left as it is. Fails without a tag 18 of 2 to
// 128 bytes.
[[nodiscard]] bool tag18ToLayout2(std::uint8_t* part, std::uint32_t size);
// flagByte = (byte 1 AND 0xFB) OR 0x82, and tag 18 is written again (at the
// end) with byte 1 ORed with 0x7A. Fails without a tag 18 of 2 to 128 bytes.
[[nodiscard]] bool tag18Flags(std::uint8_t* part, std::uint32_t size, std::uint8_t& flagByte);
// Tag 18 with a full 20 x 16 grid, every bit set and levels 8, 8, 8, 8.
[[nodiscard]] bool resetTag18Grid(std::uint8_t* part, std::uint32_t size);
// Tag 0 (the first scene form) written again as tag 36.
[[nodiscard]] bool tag0ToTag36(std::uint8_t* part, std::uint32_t size);
// Tag 9 decoded and written again in its current six-byte layout; a tag
// without the last two bytes gets the current layout's default ones (F0 80).
[[nodiscard]] bool reencodeTag9(std::uint8_t* part, std::uint32_t size);
// Maps the block masks of tags 8 and 18 onto the block grid of formatId and
// writes them again (8, then 18, at the end). True, with no change, when
// neither is present; fails, changing nothing, when a present tag does not
// read, regrid or write.
[[nodiscard]] bool regridTags8And18(std::uint8_t* part, std::uint32_t size, std::uint32_t formatId);

// ORs mark into every list entry whose low 16 bits equal the id of a tag of
// the part; false when the part has no version word.
[[nodiscard]] bool markTags(const std::uint8_t* part, std::uint32_t size, std::uint32_t* entries, std::uint32_t count,
                            std::uint32_t mark);

// The task script of a single-part compound blob: 8 bytes (an outer version
// word and the header of the tag that wraps the part, whose length is in
// bytes 6..7), the part, 8 zero bytes.
//
// The text of the last tag 17 of the part, unpacked when packed, at most
// capacity - 1 bytes and terminated. A part without a version word gives an
// empty text; a part without tag 17 leaves the text as it was. False for a
// blob of 7 bytes or fewer, no room for the terminator, or a script that
// does not read or unpack (logged).
[[nodiscard]] bool ExtractREScript(const std::uint8_t* blob, std::uint32_t blobLength, char* text,
                                   std::uint32_t capacity);
// Replaces the part's tag 17 by the text, packed (the part's other tags stay,
// in their order, the new tag 17 last); a part without a version word becomes
// version 0x08000110. length gives the blob's length and receives the new
// one (the part plus 16). Fails, leaving blob and length as they were, for a
// length of 7 or less, a text of 2000 bytes or more (logged), packing that
// fails (logged), a tag that cannot be copied (logged) and a result beyond
// capacity.
[[nodiscard]] bool replaceScript(std::uint8_t* blob, std::uint32_t& length, std::uint32_t capacity, const char* text);

// Tags 67 (a block mask with its reference pair), 72 and 75 from a list of
// tags whose header is u16 (low 14 bits the id) and u16 (low 12 bits the
// length). True only when all three were found and read.
[[nodiscard]] bool readResolutionTags(const std::uint8_t* list, std::uint32_t length,
                                      KIVConfig_FrameResolutionTag& resolution,
                                      std::uint8_t& tag72, KIVConfigBlockMask& mask);
// Back to back, without tag headers: the presence byte 0x80 and the block
// mask, the resolution (2 x u16) and the byte. `written` receives the bytes
// used.
[[nodiscard]] bool writeResolutionPayloads(std::uint8_t* buffer, std::uint32_t size,
                                           const KIVConfig_FrameResolutionTag& resolution,
                                           std::uint8_t value, const KIVConfigBlockMask& mask, std::uint32_t& written);
