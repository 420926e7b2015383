#pragma once
// The live wrapper's per-frame words and the tags it writes itself: event
// state bits from the camera's EventState payloads and from rule events,
// the alarm word, the patching of EventState and AlarmFlags tags, the tags
// of rule events and the configuration hash.

#include <cstdint>

#include "common/share/rule_engine/live/rtp_tags.h"
#include "common/share/vcd/metadata/vcd_packet.h"

class C_Event;

inline constexpr std::uint32_t kAlarmFlagsForced = 0x200;

// Each byte with its bits in reverse order.
inline constexpr struct ReversedBytes {
    std::uint8_t of[256];
    constexpr ReversedBytes() : of{} {
        for (std::uint32_t b = 0; b < 256; ++b) {
            std::uint32_t r = 0;
            for (std::uint32_t k = 0; k < 8; ++k) r |= ((b >> k) & 1u) << (7 - k);
            of[b] = static_cast<std::uint8_t>(r);
        }
    }
} kReversedBytes;

// Bit i of value at bit 15 - i. Inline, two look-ups: the live wrapper
// asks it for every packet it hands out.
inline std::uint16_t reverse16(std::uint32_t value) {
    return static_cast<std::uint16_t>(std::uint32_t{kReversedBytes.of[value & 0xFFu]} << 8 |
                                      kReversedBytes.of[(value >> 8) & 0xFFu]);
}

// Payload bit k (most significant bit of the first byte first) sets flag
// k modulo 32.
std::uint32_t eventStateBitsFromPayload(const std::uint8_t* payload, std::uint32_t length);

// The event-state bit of a rule event: bit n - 1 for an id 0x2xxxx whose
// low 16 bits n are 1..16, else 0.
std::uint32_t ruleEventStateBit(std::uint32_t id);

// The world's alarm flags with bit 0 raised by any event state (or the
// forced flag) while rules run.
inline std::uint32_t effectiveAlarmFlags(std::uint32_t eventStateFlags, std::uint32_t worldAlarmFlags,
                                         bool rulesActive) {
    if (!rulesActive) return worldAlarmFlags;
    const bool raised = eventStateFlags != 0 || (worldAlarmFlags & kAlarmFlagsForced) != 0;
    return (worldAlarmFlags & ~1u) | (raised ? 1u : 0u);
}

// The frame's alarm word: the event-state bits below, the alarm flags
// reversed into bits 16 to 31.
inline std::uint32_t composeAlarmWord(std::uint32_t eventStateFlags, std::uint32_t worldAlarmFlags, bool rulesActive) {
    const std::uint32_t w = effectiveAlarmFlags(eventStateFlags, worldAlarmFlags, rulesActive);
    return (eventStateFlags & 0xFFFFu) | (std::uint32_t{reverse16(w)} << 16);
}

// Writes the frame's bits into the packet's 2-byte EventState (5) and
// AlarmFlags (2) tags of layer 0; those of any other length become Ignore
// (9). The walk stops at a tag that does not fit.
void patchStateTags(C_RTPPacket& packet, std::uint32_t eventStateFlags, std::uint32_t worldAlarmFlags);

// patchStateTags for one tag of a walk of the caller's.
class StateTagPatch {
public:
    StateTagPatch(std::uint32_t eventStateFlags, std::uint32_t worldAlarmFlags)
        : eventState_(reverse16(eventStateFlags)),
          alarmFlags_(reverse16(effectiveAlarmFlags(eventStateFlags, worldAlarmFlags, true))) {}
    // Inline: the live wrapper calls it for every tag it walks.
    void operator()(const C_RTPTagView& tag) const {
        if ((tag.id() != VCD_EventStateTag && tag.id() != VCD_AlarmFlagsTag) || tag.layer() != 0) return;
        if (tag.length != 2) {
            tag.relabel(VCD_IgnoreTag);
        } else {
            bigEndian::store16(tag.payload, tag.id() == VCD_EventStateTag ? eventState_ : alarmFlags_);
        }
    }

private:
    std::uint16_t eventState_;  // the payloads
    std::uint16_t alarmFlags_;
};

// A rule event as a SystemEvent (16) or StdEvent1 (17) tag: start time, id
// and object id, 32 bits each; the tag's time is the event's. False (the
// tag untouched) for any other event.
[[nodiscard]] bool buildRuleEventTag(const C_Event& event, C_VCDTagPacket& tag);

// An object's alarm bits as an ObjectState tag (32): the object id, then
// the bits reversed into 16.
[[nodiscard]] bool buildObjectStateTag(std::uint32_t objectId, std::uint32_t alarms, C_VCDTagPacket& tag);

// A Counter tag (38): the count n as one byte, then each counter's id (one
// byte) and value (32 bits). False (the tag untouched) when it does not fit.
[[nodiscard]] bool buildCounterTag(const std::uint8_t* ids, const std::uint32_t* values, std::uint32_t n,
                                   C_VCDTagPacket& tag);

// The ConfigHash tag (60): a type byte 0 and the digest.
[[nodiscard]] bool buildConfigHashTag(const std::uint8_t (&digest)[16], C_VCDTagPacket& tag);

// The MD5 digest of the whole payload of the configuration's script tag
// (17); all zero when there is none.
void scriptTagDigest(const std::uint8_t* config, std::uint32_t length, std::uint8_t (&digest)[16]);
