/*
 * Converts rule engine results to and from metadata tags: state flags are read from payloads,
 * combined into alarm words and patched into packets in place, and events, object states, counters
 * and digests become new tags. Multi-byte fields are written high byte first. State flags count
 * from the least significant bit in memory but from the most significant bit in a payload, so
 * reverse16 stands between the two wherever flags are written.
 */
#include "common/share/rule_engine/rule_frame_tags.h"

#include <cstring>

#include "common/foundation/bit_reader.h"
#include "common/foundation/md5.h"
#include "common/share/evtmgr/event_ifc.h"
#include "common/share/evtmgr/wrapper_events.h"
#include "common/share/vcd/config_decoder.h"

namespace {

constexpr std::uint16_t kIgnore = 9;
constexpr std::uint16_t kAlarmFlags = 2;
constexpr std::uint16_t kEventState = 5;

std::uint32_t readU32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void writeU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

void writeU16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

}  // namespace

// Mirrors the low 16 bits and ignores those above: 0x8002 has bits 1 and 15 set, which move to 14
// and 0 and give 0x4001.
std::uint16_t reverse16(std::uint32_t value) {
    std::uint16_t out = 0;
    for (std::uint32_t i = 0; i < 16; ++i) {
        if ((value >> i) & 1u) out = static_cast<std::uint16_t>(out | (1u << (15 - i)));
    }
    return out;
}

// Payload bit k, counted from the top of the first byte, becomes flag k. The bytes 0x40 0x01 have
// bits 1 and 15 set and give 0x8002, the inverse of reverse16. Payloads longer than 4 bytes fold
// onto the same 32 flags by OR.
std::uint32_t eventStateBitsFromPayload(const std::uint8_t* payload, std::uint32_t length) {
    std::uint32_t flags = 0;
    if (payload == nullptr) return 0;
    for (std::uint32_t k = 0; k < length * 8; ++k) {
        if ((payload[k / 8] >> (7 - k % 8)) & 1u) flags |= 1u << (k % 32);
    }
    return flags;
}

// Ids 0x20001 to 0x20010 map to bits 0 to 15, so 0x20003 gives 4. Other ids give 0, which changes
// nothing when ORed in.
std::uint32_t ruleEventStateBit(std::uint32_t id) {
    const std::uint32_t n = id & 0xFFFF;
    if ((id >> 16) != 2 || n < 1 || n > 16) return 0;
    return 1u << (n - 1);
}

// With active rules, bit 0 is decided anew from the event states and the forced flags, so a bit 0
// set by the world alone is cleared. The other bits pass through.
std::uint32_t effectiveAlarmFlags(std::uint32_t eventStateFlags, std::uint32_t worldAlarmFlags, bool rulesActive) {
    if (!rulesActive) return worldAlarmFlags;
    const bool raised = eventStateFlags != 0 || (worldAlarmFlags & kAlarmFlagsForced) != 0;
    return (worldAlarmFlags & ~1u) | (raised ? 1u : 0u);
}

// Event states take the low half as they are, the alarm flags the high half mirrored. With event
// states 4, world flags 0 and active rules, the flags become 1, mirrored 0x8000, and the word is
// 0x80000004.
std::uint32_t composeAlarmWord(std::uint32_t eventStateFlags, std::uint32_t worldAlarmFlags, bool rulesActive) {
    const std::uint32_t w = effectiveAlarmFlags(eventStateFlags, worldAlarmFlags, rulesActive);
    return (eventStateFlags & 0xFFFFu) | (std::uint32_t{reverse16(w)} << 16);
}

void patchStateTags(C_RTPPacket& packet, std::uint32_t eventStateFlags, std::uint32_t worldAlarmFlags) {
    std::uint32_t offset = 0;
    if (!packet.payloadOffset(offset)) return;
    std::uint8_t* data = packet.data();
    const std::uint32_t end = packet.length();
    // This unsigned difference cannot wrap during the walk, because a tag is stepped over only
    // after its length was found to fit the remainder.
    while (end - offset >= 4) {
        const std::uint32_t header = readU32(data + offset);
        const std::uint32_t length = header & 0xFFF;
        if (length > end - offset - 4) break;
        const std::uint16_t id = static_cast<std::uint16_t>((header >> 16) & 0x3FFF);
        const bool layer0 = ((header >> 12) & 0xF) == 0;
        if (layer0 && (id == kEventState || id == kAlarmFlags)) {
            if (length != 2) {
                // A state tag of another size has no 16-bit field to patch. Only its id bits are
                // replaced; the top two bits, layer and length stay, so the tags behind it keep
                // their places.
                writeU32(data + offset, (header & 0xC000FFFFu) | (std::uint32_t{kIgnore} << 16));
            } else if (id == kEventState) {
                writeU16(data + offset + 4, reverse16(eventStateFlags));
            } else {
                writeU16(data + offset + 4, reverse16(effectiveAlarmFlags(eventStateFlags, worldAlarmFlags, true)));
            }
        }
        offset += 4 + length;
    }
}

bool buildRuleEventTag(const C_Event& event, C_VCDTagPacket& tag) {
    std::uint16_t id;
    std::uint32_t objectId;
    if (event.isA(C_EventKIV_className)) {
        id = 17;
        objectId = static_cast<const C_EventKIV&>(event).objectId;
    } else if (event.isA(C_EventSystem_className)) {
        id = 16;
        objectId = static_cast<const C_EventSystem&>(event).value;
    } else {
        return false;
    }
    // Both kinds share this layout: start time, event type, then the object id or the system
    // event's value, 4 bytes each.
    std::uint8_t payload[12];
    writeU32(payload, event.startTime);
    writeU32(payload + 4, event.type);
    writeU32(payload + 8, objectId);
    if (!tag.setTag(id, payload, sizeof payload)) return false;
    tag.time = event.time;
    return true;
}

bool buildObjectStateTag(std::uint32_t objectId, std::uint32_t alarms, C_VCDTagPacket& tag) {
    std::uint8_t payload[6];
    writeU32(payload, objectId);
    writeU16(payload + 4, reverse16(alarms));
    return tag.setTag(32, payload, sizeof payload);
}

bool buildCounterTag(const std::uint8_t* ids, const std::uint32_t* values, std::uint32_t n, C_VCDTagPacket& tag) {
    constexpr std::uint32_t maxCounters = 255;
    std::uint8_t payload[1 + 5 * maxCounters];
    // The count must fit the one byte in front, which also bounds the local buffer. Null arrays
    // are accepted for n = 0, which gives a payload of a single zero byte.
    if (n > maxCounters || (n != 0 && (ids == nullptr || values == nullptr))) return false;
    payload[0] = static_cast<std::uint8_t>(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Entries are 5 bytes long, an id and its value: the second one has its id at byte 6 and
        // its value at bytes 7 to 10.
        payload[1 + 5 * i] = ids[i];
        writeU32(payload + 2 + 5 * i, values[i]);
    }
    return tag.setTag(38, payload, 1 + 5 * n);
}

bool buildConfigHashTag(const std::uint8_t (&digest)[16], C_VCDTagPacket& tag) {
    // Byte 0 stays zero; the digest fills bytes 1 to 16.
    std::uint8_t payload[17] = {};
    std::memcpy(payload + 1, digest, sizeof digest);
    return tag.setTag(60, payload, sizeof payload);
}

void scriptTagDigest(const std::uint8_t* config, std::uint32_t length, std::uint8_t (&digest)[16]) {
    // The digest stays all zero when there is no configuration or no tag 17 in it.
    std::memset(digest, 0, sizeof digest);
    if (config == nullptr) return;
    C_KIVConfigDecoder decoder;
    for (bool more = decoder.open(BitReader(config, length)); more; more = decoder.nextTag()) {
        if (decoder.getTagId() != 17) continue;
        const BitReader payload = decoder.getTagReader();
        md5Digest(payload.current(), payload.bytesLeft(), Md5Digest(digest));
        // Only the first tag 17 counts; later ones are not read.
        return;
    }
}
