#include "common/share/vcd/config/config_buffer_helpers.h"

#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/foundation/trace_log.h"
#include "common/share/unzip/packed_buffer.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_encoder.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "common/share/vcd/metadata/kavrel_format.h"
#include "common/share/vcd/config/used_tag_length.h"

namespace {

constexpr std::uint32_t kEndTagSize = 4;
constexpr std::uint32_t kShortHeader = 4;
// Tags 18 that the flag and layout rewrites accept.
constexpr std::uint32_t kMaxRewrittenTag18 = 128;
constexpr std::uint32_t kMaxSetTagPayload = 60;

// One tag of a part: where it starts, its header and payload sizes.
struct TagSpan {
    std::uint16_t id;
    std::uint32_t offset;
    std::uint32_t header;
    std::uint32_t payload;

    std::uint32_t bytes() const { return header + payload; }
    std::uint32_t payloadOffset() const { return offset + header; }
};

// Walks the tags of a part, calling visit(span, decoder) for each, and gives
// the used end. False when the part has no version word.
template <typename Visit>
[[nodiscard]] bool walkPart(const std::uint8_t* part, std::uint32_t size, std::uint32_t& usedEnd, Visit&& visit) {
    if (part == nullptr || size < 4) return false;
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(part, size));
    if (decoder.getWalkEnd() == KIVConfigWalkEnd::NoVersion) return false;
    while (decoder.hasTag()) {
        const TagSpan span{decoder.getTagId(), static_cast<std::uint32_t>(decoder.getTagStart() - part),
                           decoder.getTagHeaderSize(), decoder.getTagPayloadLength()};
        visit(span, decoder);
        decoder.nextTag();
    }
    usedEnd = static_cast<std::uint32_t>(decoder.getTagStart() - part);
    return true;
}

bool listed(const std::uint16_t* ids, std::uint32_t count, std::uint16_t id) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (ids[i] == id) return true;
    }
    return false;
}

// The used end, and the bytes the listed tags take.
[[nodiscard]] bool measure(const std::uint8_t* part, std::uint32_t size, const std::uint16_t* ids, std::uint32_t count,
                           std::uint32_t& usedEnd, std::uint32_t& listedBytes) {
    listedBytes = 0;
    return walkPart(part, size, usedEnd, [&](const TagSpan& span, C_KIVConfigDecoder&) {
        if (listed(ids, count, span.id)) listedBytes += span.bytes();
    });
}

// Zeroes the bytes freed between a new used end and the old one. At least
// an end tag's worth is zeroed: a walk that stopped at a damaged tag left
// its bytes at the old used end, and moved closer they could read as tags.
void closeFreed(std::uint8_t* part, std::uint32_t size, std::uint32_t write, std::uint32_t usedEnd) {
    if (usedEnd <= write) return;
    const std::uint32_t endTag = size - write < kEndTagSize ? size : write + kEndTagSize;
    std::memset(part + write, 0, (usedEnd > endTag ? usedEnd : endTag) - write);
}

// Moves the kept tags down over the dropped ones; the freed bytes up to the
// old used end become zero. Gives the new used end. The caller has walked
// the part.
std::uint32_t compact(std::uint8_t* part, std::uint32_t size, const std::uint16_t* ids, std::uint32_t count) {
    std::uint32_t write = 4;
    std::uint32_t usedEnd = 4;
    (void)walkPart(part, size, usedEnd, [&](const TagSpan& span, C_KIVConfigDecoder&) {
        if (listed(ids, count, span.id)) return;
        if (write != span.offset) std::memmove(part + write, part + span.offset, span.bytes());
        write += span.bytes();
    });
    closeFreed(part, size, write, usedEnd);
    return write;
}

// Places a whole tag at `end` with an end tag behind it.
[[nodiscard]] bool placeAt(std::uint8_t* part, std::uint32_t size, std::uint32_t end, const void* tag,
                           std::uint32_t tagLength) {
    if (std::uint64_t{end} + tagLength + kEndTagSize > size) return false;
    if (tagLength != 0) std::memmove(part + end, tag, tagLength);
    std::memset(part + end + tagLength, 0, kEndTagSize);
    return true;
}

// A tag in the 2-byte length form: header and payload into out.
std::uint32_t buildShortTag(std::uint8_t* out, std::uint16_t id, const void* payload, std::uint32_t length) {
    bigEndian::store16(out, id);
    bigEndian::store16(out + 2, static_cast<std::uint16_t>(length));
    if (length != 0) std::memcpy(out + kShortHeader, payload, length);
    return kShortHeader + length;
}

// Replaces every tag with one of the ids by the given whole tags (appended
// in order), when the result fits; otherwise the part stays as it was.
[[nodiscard]] bool replaceTags(std::uint8_t* part, std::uint32_t size, const std::uint16_t* ids, std::uint32_t count,
                               const std::uint8_t* tags, std::uint32_t tagsLength) {
    std::uint32_t usedEnd;
    std::uint32_t dropped;
    if (!measure(part, size, ids, count, usedEnd, dropped)) return false;
    if (std::uint64_t{usedEnd} - dropped + tagsLength + kEndTagSize > size) return false;
    const std::uint32_t end = compact(part, size, ids, count);
    return placeAt(part, size, end, tags, tagsLength);
}

[[nodiscard]] bool replaceTag(std::uint8_t* part, std::uint32_t size, std::uint16_t id, const std::uint8_t* tag,
                              std::uint32_t tagLength) {
    return replaceTags(part, size, &id, 1, tag, tagLength);
}

// The first tag `id`: its payload bytes, when it has one of minimum to
// maximum bytes.
bool findTag(const std::uint8_t* part, std::uint32_t size, std::uint16_t id, std::uint32_t minimum,
             std::uint32_t maximum, TagSpan& found) {
    bool seen = false;
    std::uint32_t usedEnd;
    if (!walkPart(part, size, usedEnd, [&](const TagSpan& span, C_KIVConfigDecoder&) {
            if (seen || span.id != id) return;
            seen = true;
            found = span;
        })) {
        return false;
    }
    return seen && found.payload >= minimum && found.payload <= maximum;
}

// Writes one tag through an encoder over `out`; gives its length or 0.
template <typename Write>
std::uint32_t encodeTag(std::uint8_t* out, std::uint32_t capacity, Write&& write) {
    C_KIVConfigEncoder encoder(BitWriter(out, capacity));
    if (!write(encoder)) return 0;
    return encoder.getWriter().byteLength();
}

// A tag with a payload built by body(BitWriter&) behind a 4-byte header in a
// buffer of `capacity` bytes; gives its length or 0.
template <typename Body>
std::uint32_t encodeBody(std::uint8_t* out, std::uint32_t capacity, std::uint16_t id, Body&& body) {
    if (capacity < kShortHeader) return 0;
    BitWriter writer(out + kShortHeader, capacity - kShortHeader);
    if (!body(writer)) return 0;
    const std::uint32_t length = writer.byteLength();
    if (length >= KIVConfigLongLengthFrom) return 0;
    bigEndian::store16(out, id);
    bigEndian::store16(out + 2, static_cast<std::uint16_t>(length));
    return kShortHeader + length;
}

void logText(const char* text) {
    if (traceLogEnabled()) traceLogPuts(text);
}

}  // namespace

bool writeVersion(std::uint8_t* part, std::uint32_t size, std::uint32_t version) {
    if (part == nullptr || size < 4) return false;
    bigEndian::store32(part, version);
    return true;
}

bool dropTags(std::uint8_t* part, std::uint32_t size, const std::uint16_t* ids, std::uint32_t count) {
    if (part == nullptr || size < 4) return false;
    std::uint32_t usedEnd;
    if (!walkPart(part, size, usedEnd, [](const TagSpan&, C_KIVConfigDecoder&) {})) return false;
    compact(part, size, ids, count);
    return true;
}

bool appendRawTag(std::uint8_t* part, std::uint32_t size, const void* tag, std::uint32_t tagLength) {
    if (tag == nullptr && tagLength != 0) return false;
    std::uint32_t usedEnd;
    if (!walkPart(part, size, usedEnd, [](const TagSpan&, C_KIVConfigDecoder&) {})) return false;
    return placeAt(part, size, usedEnd, tag, tagLength);
}

bool appendTagBytes(std::uint8_t* part, std::uint32_t size, const std::uint8_t* tag) {
    if (tag == nullptr) return true;
    // The caller's tag is whole: its header is read without a bound.
    std::uint64_t length = 0;
    const std::uint32_t header = kivConfigTagHeaderAt(tag, UINT64_MAX, length);
    if (length > UINT32_MAX - header) return false;
    return appendRawTag(part, size, tag, header + static_cast<std::uint32_t>(length));
}

bool copyTags(std::uint8_t* destination, std::uint32_t destinationSize, const std::uint8_t* source,
              std::uint32_t sourceSize, const std::uint16_t* ids, std::uint32_t count) {
    std::uint32_t sourceEnd;
    std::uint32_t bytes;
    if (!measure(source, sourceSize, ids, count, sourceEnd, bytes)) return false;
    std::uint32_t end;
    if (!walkPart(destination, destinationSize, end, [](const TagSpan&, C_KIVConfigDecoder&) {})) return false;
    if (std::uint64_t{end} + bytes + kEndTagSize > destinationSize) return false;
    // Only the tags the source held before the copy, should both be one part
    // (measured above).
    (void)walkPart(source, sourceEnd, sourceEnd, [&](const TagSpan& span, C_KIVConfigDecoder&) {
        if (!listed(ids, count, span.id)) return;
        std::memmove(destination + end, source + span.offset, span.bytes());
        end += span.bytes();
    });
    std::memset(destination + end, 0, kEndTagSize);
    return true;
}

bool setTag(std::uint8_t* part, std::uint32_t size, std::uint16_t id, const void* payload, std::uint32_t length) {
    if (length > kMaxSetTagPayload || (payload == nullptr && length != 0)) return false;
    bool longer = false;
    std::uint32_t usedEnd;
    if (!walkPart(part, size, usedEnd, [&](const TagSpan& span, C_KIVConfigDecoder&) {
            if (span.id == id && span.payload > length) longer = true;
        })) {
        return false;
    }
    if (longer) return false;
    std::uint8_t tag[kShortHeader + kMaxSetTagPayload];
    const std::uint32_t tagLength = buildShortTag(tag, id, payload, length);
    if (!replaceTag(part, size, id, tag, tagLength)) return false;
    std::uint32_t end;
    (void)walkPart(part, size, end, [](const TagSpan&, C_KIVConfigDecoder&) {});  // walked above
    std::memset(part + end, 0, size - end);
    return true;
}

bool truncateTags(std::uint8_t* part, std::uint32_t size, const KIVConfigTagLength* pairs, std::uint32_t count) {
    std::uint32_t usedEnd;
    if (!walkPart(part, size, usedEnd, [](const TagSpan&, C_KIVConfigDecoder&) {})) return false;
    std::uint32_t write = 4;
    (void)walkPart(part, size, usedEnd, [&](const TagSpan& span, C_KIVConfigDecoder&) {  // walked above
        std::uint32_t keep = span.payload;
        bool cut = false;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (pairs[i].id == span.id && pairs[i].length < keep) {
                keep = pairs[i].length;
                cut = true;
            }
        }
        if (!cut) {
            if (write != span.offset) std::memmove(part + write, part + span.offset, span.bytes());
            write += span.bytes();
            return;
        }
        // The header is written again for the new length: never longer
        // than the old one, so nothing ahead of the read position moves.
        std::uint8_t header[6];
        bigEndian::store16(header, span.id);
        std::uint32_t headerSize = kShortHeader;
        if (keep < KIVConfigLongLengthFrom) {
            bigEndian::store16(header + 2, static_cast<std::uint16_t>(keep));
        } else {
            bigEndian::store32(header + 2, keep | 0x80000000u);
            headerSize = 6;
        }
        std::memmove(part + write + headerSize, part + span.payloadOffset(), keep);
        std::memcpy(part + write, header, headerSize);
        write += headerSize + keep;
    });
    closeFreed(part, size, write, usedEnd);
    return true;
}

bool tag1ToTag18(std::uint8_t* part, std::uint32_t size) {
    bool haveGrid = false;
    std::uint16_t grid = 0;
    bool haveTag18 = false;
    bool haveTag1 = false;
    TagSpan tag1{};
    std::uint32_t usedEnd;
    if (!walkPart(part, size, usedEnd, [&](const TagSpan& span, C_KIVConfigDecoder&) {
            const std::uint8_t* payload = part + span.payloadOffset();
            if (span.id == KIVConfigTagId::SettingsObjectBasedKIVFirstForm && span.payload >= 30) {
                grid = bigEndian::load16(payload + 28);
                haveGrid = true;
            } else if (span.id == KIVConfigTagId::SettingsBlockBasedVMD && span.payload >= 11) {
                grid = bigEndian::load16(payload + 9);
                haveGrid = true;
            } else if (span.id == KIVConfigTagId::Tag18) {
                haveTag18 = true;
            } else if (span.id == KIVConfigTagId::Tag1) {
                haveTag1 = true;
                tag1 = span;
            }
        })) {
        return false;
    }
    const std::uint16_t tag1Id = KIVConfigTagId::Tag1;
    if (haveTag18) return dropTags(part, size, &tag1Id, 1);
    if (!haveTag1 || !haveGrid || tag1.payload > kMaxRewrittenTag18) return false;
    // nameLength, the name, byte100 and word102 stay in front.
    const std::uint8_t* old = part + tag1.payloadOffset();
    if (tag1.payload == 0) return false;
    const std::uint32_t front = 1u + old[0] + 3;
    if (tag1.payload < front) return false;
    std::uint8_t payload[kMaxRewrittenTag18 + 3];
    std::memcpy(payload, old, front);
    payload[front] = 50;
    bigEndian::store16(payload + front + 1, grid);
    std::memcpy(payload + front + 3, old + front, tag1.payload - front);
    std::uint8_t tag[kShortHeader + sizeof payload];
    const std::uint32_t tagLength = buildShortTag(tag, KIVConfigTagId::Tag18, payload, tag1.payload + 3);
    return replaceTag(part, size, tag1Id, tag, tagLength);
}

bool tag18ToLayout2(std::uint8_t* part, std::uint32_t size) {
    TagSpan span;
    if (!findTag(part, size, KIVConfigTagId::Tag18, 2, kMaxRewrittenTag18, span)) return false;
    const std::uint8_t* old = part + span.payloadOffset();
    if (old[0] == 2) return true;
    std::uint8_t payload[kMaxRewrittenTag18 + 1];
    payload[0] = 2;
    payload[1] = old[1];
    payload[2] = 0;
    std::memcpy(payload + 3, old + 2, span.payload - 2);
    std::uint8_t tag[kShortHeader + sizeof payload];
    const std::uint32_t tagLength = buildShortTag(tag, KIVConfigTagId::Tag18, payload, span.payload + 1);
    return replaceTag(part, size, KIVConfigTagId::Tag18, tag, tagLength);
}

bool tag18Flags(std::uint8_t* part, std::uint32_t size, std::uint8_t& flagByte) {
    TagSpan span;
    if (!findTag(part, size, KIVConfigTagId::Tag18, 2, kMaxRewrittenTag18, span)) return false;
    std::uint8_t payload[kMaxRewrittenTag18];
    std::memcpy(payload, part + span.payloadOffset(), span.payload);
    const std::uint8_t flags = static_cast<std::uint8_t>((payload[1] & 0xFB) | 0x82);
    payload[1] = static_cast<std::uint8_t>(payload[1] | 0x7A);
    std::uint8_t tag[kShortHeader + sizeof payload];
    const std::uint32_t tagLength = buildShortTag(tag, KIVConfigTagId::Tag18, payload, span.payload);
    if (!replaceTag(part, size, KIVConfigTagId::Tag18, tag, tagLength)) return false;
    flagByte = flags;
    return true;
}

bool resetTag18Grid(std::uint8_t* part, std::uint32_t size) {
    KIVConfigTag18 record{};
    bool found = false;
    std::uint32_t usedEnd;
    if (!walkPart(part, size, usedEnd, [&](const TagSpan& span, C_KIVConfigDecoder& decoder) {
            if (!found && span.id == KIVConfigTagId::Tag18) found = decoder.decodeTag18(record);
        })) {
        return false;
    }
    if (!found) return false;
    record.columns = 20;
    record.rows = 16;
    std::memset(record.bits, 0, sizeof record.bits);
    std::memset(record.bits, 0xFF, 20 * 16 / 8);
    std::memset(record.levels, 8, sizeof record.levels);
    std::uint8_t tag[kShortHeader + 252];
    const std::uint32_t tagLength = encodeBody(tag, sizeof tag, KIVConfigTagId::Tag18,
                                               [&](BitWriter& w) { return encodeKIVConfigTag18(w, record); });
    return tagLength != 0 && replaceTag(part, size, KIVConfigTagId::Tag18, tag, tagLength);
}

bool tag0ToTag36(std::uint8_t* part, std::uint32_t size) {
    SettingsObjectBasedKIV record{};
    bool found = false;
    std::uint32_t usedEnd;
    if (!walkPart(part, size, usedEnd, [&](const TagSpan& span, C_KIVConfigDecoder& decoder) {
            if (!found && span.id == KIVConfigTagId::SettingsObjectBasedKIVFirstForm) {
                found = decoder.decodeSettingsObjectBasedKIV(record);
            }
        })) {
        return false;
    }
    if (!found) return false;
    std::uint8_t tag[256];
    const std::uint32_t tagLength =
        encodeTag(tag, sizeof tag, [&](C_KIVConfigEncoder& e) { return e.writeTag36(record); });
    return tagLength != 0 && replaceTag(part, size, KIVConfigTagId::SettingsObjectBasedKIVFirstForm, tag, tagLength);
}

bool reencodeTag9(std::uint8_t* part, std::uint32_t size) {
    KIVConfigTag9 record{};
    bool found = false;
    std::uint32_t usedEnd;
    if (!walkPart(part, size, usedEnd, [&](const TagSpan& span, C_KIVConfigDecoder& decoder) {
            if (!found && span.id == KIVConfigTagId::Tag9) found = decoder.decodeTag9(record);
        })) {
        return false;
    }
    if (!found) return false;
    // The versions that re-encode it require all six bytes and some have no
    // default record for it, so a short tag would be dropped there.
    if (!record.hasTail) {
        record.byte3 = 0xF0;
        record.byte4 = 0x80;
        record.hasTail = true;
    }
    std::uint8_t tag[kShortHeader + 252];
    const std::uint32_t tagLength = encodeBody(tag, sizeof tag, KIVConfigTagId::Tag9,
                                               [&](BitWriter& w) { return encodeKIVConfigTag9(w, record); });
    return tagLength != 0 && replaceTag(part, size, KIVConfigTagId::Tag9, tag, tagLength);
}

bool regridTags8And18(std::uint8_t* part, std::uint32_t size, std::uint32_t formatId) {
    SettingsBlockBasedVMD tag8{};
    KIVConfigTag18 tag18{};
    bool present8 = false;
    bool present18 = false;
    bool read8 = false;
    bool read18 = false;
    std::uint32_t usedEnd;
    if (!walkPart(part, size, usedEnd, [&](const TagSpan& span, C_KIVConfigDecoder& decoder) {
            if (span.id == KIVConfigTagId::SettingsBlockBasedVMD && !present8) {
                present8 = true;
                read8 = decoder.decodeSettingsBlockBasedVMD(tag8);
            } else if (span.id == KIVConfigTagId::Tag18 && !present18) {
                present18 = true;
                read18 = decoder.decodeTag18(tag18);
            }
        })) {
        return false;
    }
    if (!present8 && !present18) return true;
    if ((present8 && !read8) || (present18 && !read18)) return false;
    const KavrelFormat format(formatId);
    std::uint8_t tags[512];
    std::uint32_t length = 0;
    if (present8) {
        if (!regridKIVConfigBlockMask(tag8.blockMask, format)) return false;
        const std::uint32_t n =
            encodeTag(tags, 256, [&](C_KIVConfigEncoder& e) { return e.writeSettingsBlockBasedVMD(tag8); });
        if (n == 0) return false;
        length += n;
    }
    if (present18) {
        if (!regridKIVConfigTag18(tag18, format)) return false;
        const std::uint32_t n =
            encodeTag(tags + length, 256, [&](C_KIVConfigEncoder& e) { return e.writeTag18(tag18); });
        if (n == 0) return false;
        length += n;
    }
    const std::uint16_t ids[] = {KIVConfigTagId::SettingsBlockBasedVMD, KIVConfigTagId::Tag18};
    return replaceTags(part, size, ids, 2, tags, length);
}

bool markTags(const std::uint8_t* part, std::uint32_t size, std::uint32_t* entries, std::uint32_t count,
              std::uint32_t mark) {
    std::uint32_t usedEnd;
    return walkPart(part, size, usedEnd, [&](const TagSpan& span, C_KIVConfigDecoder&) {
        for (std::uint32_t i = 0; i < count; ++i) {
            if ((entries[i] & 0xFFFF) == span.id) entries[i] |= mark;
        }
    });
}

namespace {

constexpr std::uint32_t kCompoundPrefix = 8;
constexpr std::uint32_t kCompoundTrailer = 8;
constexpr std::uint32_t kScriptScratch = 2400;
constexpr std::uint32_t kPackedRoom = 1998;
constexpr std::uint32_t kDefaultScriptPartVersion = 0x08000110;

}  // namespace

bool ExtractREScript(const std::uint8_t* blob, std::uint32_t blobLength, char* text, std::uint32_t capacity) {
    if (blob == nullptr || blobLength <= 7 || text == nullptr || capacity == 0) return false;
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(blob + kCompoundPrefix, blobLength - kCompoundPrefix));
    if (decoder.getWalkEnd() == KIVConfigWalkEnd::NoVersion) {
        text[0] = '\0';
        return true;
    }
    for (; decoder.hasTag(); decoder.nextTag()) {
        if (decoder.getTagId() != KIVConfigTagId::Script) continue;
        Script script{};
        if (!decoder.decodeScript(script) || script.encoding > 1) {
            logText("ExtractREScript: could not get script\n");
            return false;
        }
        std::uint32_t obtained;
        if (script.encoding == 0) {
            obtained = script.length < capacity - 1 ? script.length : capacity - 1;
            std::memcpy(text, script.text, obtained);
        } else {
            obtained = capacity - 1;
            if (script.length < 2 || unzipBuffer(script.text + 2, script.length - 2u, text, &obtained) == 0) {
                logText("ExtractREScript: failed to unzip script\n");
                return false;
            }
        }
        text[obtained] = '\0';
    }
    return true;
}

bool replaceScript(std::uint8_t* blob, std::uint32_t& length, std::uint32_t capacity, const char* text) {
    if (blob == nullptr || text == nullptr || length <= 7) return false;
    const std::size_t n = std::strlen(text) + 1;
    if (n > Script::maxText) {
        if (traceLogEnabled()) traceLogPrintf("Wrong length of scriptBuffer to write %u\n", static_cast<unsigned>(n));
        return false;
    }
    Script script{};
    script.language = 1;
    script.scriptVersion = 0;
    script.encoding = 1;
    bigEndian::store16(script.text, static_cast<std::uint16_t>(n));
    std::uint32_t packed = kPackedRoom;
    if (zipBuffer(script.text + 2, &packed, text, static_cast<std::uint32_t>(n)) != 1) {
        logText("Failed to zip script\n");
        return false;
    }
    // The size covers the unpacked length in front of the member.
    script.length = static_cast<std::uint16_t>(packed + 2);

    std::uint8_t scratch[kScriptScratch];
    C_KIVConfigEncoder encoder(BitWriter(scratch, sizeof scratch));
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(blob + kCompoundPrefix, length - kCompoundPrefix));
    if (decoder.getWalkEnd() != KIVConfigWalkEnd::NoVersion) {
        if (!encoder.begin(decoder.getVersion())) return false;
        for (; decoder.hasTag(); decoder.nextTag()) {
            if (decoder.getTagId() == KIVConfigTagId::Script) continue;
            const BitReader payload = decoder.getTagReader();
            if (!encoder.putTagCopy(decoder.getTagId(), payload.current(), decoder.getTagPayloadLength())) {
                logText("Failed to put tag ");
                return false;
            }
        }
    } else if (!encoder.begin(kDefaultScriptPartVersion)) {
        return false;
    }
    if (!encoder.encodeScript(script) || !encoder.finish()) return false;
    const std::uint32_t partLength = encoder.getWriter().byteLength();
    if (std::uint64_t{partLength} + kCompoundPrefix + kCompoundTrailer > capacity ||
        partLength > 0xFFFF) {
        return false;
    }
    std::memcpy(blob + kCompoundPrefix, scratch, partLength);
    bigEndian::store16(blob + 6, static_cast<std::uint16_t>(partLength));
    std::memset(blob + kCompoundPrefix + partLength, 0, kCompoundTrailer);
    length = partLength + kCompoundPrefix + kCompoundTrailer;
    return true;
}

bool readResolutionTags(const std::uint8_t* list, std::uint32_t length, KIVConfig_FrameResolutionTag& resolution,
                        std::uint8_t& tag72, KIVConfigBlockMask& mask) {
    if (list == nullptr) return false;
    bool have67 = false;
    bool have72 = false;
    bool have75 = false;
    std::uint32_t position = 0;
    while (length - position >= kShortHeader) {
        const std::uint16_t id = bigEndian::load16(list + position) & 0x3FFF;
        const std::uint32_t tagLength = bigEndian::load16(list + position + 2) & 0x0FFF;
        if (length - position - kShortHeader < tagLength) break;
        BitReader payload(list + position + kShortHeader, tagLength);
        if (id == KIVConfigTagId::Tag67) {
            if (!decodeKIVConfigBlockMask(payload, mask, true)) return false;
            have67 = true;
        } else if (id == KIVConfigTagId::Tag72) {
            if (!decodeKIVConfigByte(payload, tag72)) return false;
            have72 = true;
        } else if (id == KIVConfigTagId::FrameResolution) {
            if (!decodeKIVConfigFrameResolution(payload, resolution)) return false;
            have75 = true;
        }
        position += kShortHeader + tagLength;
    }
    return have67 && have72 && have75;
}

bool writeResolutionPayloads(std::uint8_t* buffer, std::uint32_t size, const KIVConfig_FrameResolutionTag& resolution,
                             std::uint8_t value, const KIVConfigBlockMask& mask, std::uint32_t& written) {
    if (buffer == nullptr) return false;
    BitWriter writer(buffer, size);
    if (!writer.putBits(KIVConfigMaskPresent, 8) || !encodeKIVConfigBlockMask(writer, mask) ||
        !encodeKIVConfigFrameResolution(writer, resolution) || !encodeKIVConfigByte(writer, value)) {
        return false;
    }
    written = writer.byteLength();
    return true;
}
