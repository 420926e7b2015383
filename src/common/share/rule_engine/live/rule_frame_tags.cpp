/*
 * Turns the live wrapper's flag words, where flag 0 is the lowest bit, into tag payloads, where
 * flag 0 is the highest bit, and back; reverse16 serves both directions. The builders lay out a
 * big-endian payload in a local buffer and let setTag store it, so after false the caller has
 * nothing to merge. No state is kept between calls.
 */
#include "common/share/rule_engine/live/rule_frame_tags.h"

#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/foundation/bit_reader.h"
#include "common/foundation/md5.h"
#include "common/share/evtmgr/event_ifc.h"
#include "common/share/evtmgr/wrapper_events.h"
#include "common/share/rule_engine/live/rtp_tags.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/metadata/vcd_tags.h"

std::uint32_t eventStateBitsFromPayload(const std::uint8_t* payload, std::uint32_t length) {
    // Bit k of the payload (most significant first) is flag k mod 32: each
    // byte goes in reversed at its place in a 32-bit word.
    std::uint32_t flags = 0;
    if (payload == nullptr) return 0;
    for (std::uint32_t i = 0; i < length; ++i) {
        // reverse16 leaves the turned byte in its upper half, hence the shift. Payload bytes 0x80,
        // 0x01 give flags 0x8001; a fifth byte is ORed onto the first one's bits.
        const std::uint32_t reversed = reverse16(payload[i]) >> 8;
        flags |= reversed << (8 * (i % 4));
    }
    return flags;
}

std::uint32_t ruleEventStateBit(std::uint32_t id) {
    const std::uint32_t n = id & 0xFFFF;
    // Zero is ruled out here because n - 1 would wrap in the shift. Id 0x20003 gives 0x4, 0x20011
    // gives 0.
    if ((id >> 16) != 2 || n < 1 || n > 16) return 0;
    return 1u << (n - 1);
}

void patchStateTags(C_RTPPacket& packet, std::uint32_t eventStateFlags, std::uint32_t worldAlarmFlags) {
    // Both payload words are computed once, before the walk, as if rules were running: event state
    // 0x1 without world flags makes each 0x8000.
    const StateTagPatch patch(eventStateFlags, worldAlarmFlags);
    forEachRtpTag(packet, [&](const C_RTPTagView& tag) {
        patch(tag);
        return true;
    });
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
    std::uint8_t payload[12];
    bigEndian::store32(payload, event.startTime);
    bigEndian::store32(payload + 4, event.type);
    bigEndian::store32(payload + 8, objectId);
    if (!tag.setTag(id, payload, sizeof payload)) return false;
    tag.time = event.time;
    return true;
}

bool buildObjectStateTag(std::uint32_t objectId, std::uint32_t alarms, C_VCDTagPacket& tag) {
    std::uint8_t payload[6];
    bigEndian::store32(payload, objectId);
    // Only the low 16 alarm bits travel; alarm bit 0 goes out as 0x8000.
    bigEndian::store16(payload + 4, reverse16(alarms));
    return tag.setTag(32, payload, sizeof payload);
}

bool buildCounterTag(const std::uint8_t* ids, const std::uint32_t* values, std::uint32_t n, C_VCDTagPacket& tag) {
    constexpr std::uint32_t maxCounters = 255;
    std::uint8_t payload[1 + 5 * maxCounters];
    // The count must fit its single byte, which also bounds the buffer. Null arrays are accepted
    // for n = 0; n = 2 takes 11 bytes, its second entry starting at byte 6.
    if (n > maxCounters || (n != 0 && (ids == nullptr || values == nullptr))) return false;
    payload[0] = static_cast<std::uint8_t>(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        payload[1 + 5 * i] = ids[i];
        bigEndian::store32(payload + 2 + 5 * i, values[i]);
    }
    return tag.setTag(38, payload, 1 + 5 * n);
}

bool buildConfigHashTag(const std::uint8_t (&digest)[16], C_VCDTagPacket& tag) {
    std::uint8_t payload[17] = {};
    std::memcpy(payload + 1, digest, sizeof digest);
    return tag.setTag(60, payload, sizeof payload);
}

void scriptTagDigest(const std::uint8_t* config, std::uint32_t length, std::uint8_t (&digest)[16]) {
    // Cleared first, so a null configuration, a failed open or a missing script tag leaves zeros.
    std::memset(digest, 0, sizeof digest);
    if (config == nullptr) return;
    C_KIVConfigDecoder decoder;
    for (bool more = decoder.open(BitReader(config, length)); more; more = decoder.nextTag()) {
        if (decoder.getTagId() != 17) continue;
        const BitReader payload = decoder.getTagReader();
        md5Digest(payload.current(), payload.bytesLeft(), Md5Digest(digest));
        return;
    }
}
