/*
 * Repairs one configuration against a rule table by editing raw tag buffers. Work on a whole
 * configuration runs in stack copies that are written back on success, while checkParts and the
 * helpers below it edit the buffers they are given. The order matters: capabilities are settled in
 * part 1 first, then each part is scanned for tags that break the rules, and only then are missing
 * tags filled in and shared ones matched. Helpers report through note, which logs a finding, and
 * refuse, which stores the reason and yields the false that travels back to the caller.
 */
#include "common/share/vcd/config/versions/config_checker.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/foundation/trace_log.h"
#include "common/share/vcd/config/config_buffer_helpers.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_encoder.h"

namespace {

constexpr std::uint32_t kListRoom = 15;
constexpr std::uint32_t kPatchRoom = 2;
constexpr std::uint32_t kScratchSize = 256;
constexpr std::uint32_t kFillAttempts = 3;
constexpr std::uint32_t kPart2Version = 0x08000110;
constexpr std::uint32_t kCapabilityFlags = 12;
constexpr char kTooManyPatches[] = "part 1 has more tags 9 and 31 to patch than %u";

// One tag found in a part: its bytes with the header.
struct FoundTag {
    // Points into the part that was searched, so it holds only until that buffer is edited.
    const std::uint8_t* start = nullptr;
    std::uint32_t header = 0;
    std::uint32_t payload = 0;

    explicit operator bool() const { return start != nullptr; }
    std::uint32_t bytes() const { return header + payload; }
    const std::uint8_t* payloadBytes() const { return start + header; }
};

// The first tag with the id wins; later duplicates are not looked at. A part without the tag gives
// a null start, which the bool conversion turns into false.
FoundTag findTag(const std::uint8_t* part, std::uint32_t id) {
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(part, KIVConfigPartSize));
    for (; decoder.hasTag(); decoder.nextTag()) {
        if (decoder.getTagId() == id) {
            return FoundTag{decoder.getTagStart(), decoder.getTagHeaderSize(), decoder.getTagPayloadLength()};
        }
    }
    return FoundTag{};
}

// Only payloads are compared, so two copies whose headers differ in form (4 or 6 bytes) still
// count as the same. Both tags must have been found, since the payload pointers are used without a
// test.
bool sameTag(const FoundTag& a, const FoundTag& b) {
    return a.payload == b.payload && std::memcmp(a.payloadBytes(), b.payloadBytes(), a.payload) == 0;
}

[[nodiscard]] bool appendFound(std::uint8_t* part, const FoundTag& tag) {
    return appendRawTag(part, KIVConfigPartSize, tag.start, tag.bytes());
}

// The ids of a scan: at most kListRoom kept, all of them counted.
struct IdList {
    std::uint16_t ids[kListRoom];
    std::uint32_t count = 0;

    // Counting goes on when the room is used up, so the caller can tell an overflow and report the
    // true number: after 16 adds count is 16 while kept() gives 15.
    void add(std::uint16_t id) {
        if (count < kListRoom) ids[count] = id;
        ++count;
    }
    std::uint32_t kept() const { return count < kListRoom ? count : kListRoom; }
};

// Pairs an id with the length its payload is to be cut to; it overflows the same way as IdList.
struct LengthList {
    KIVConfigTagLength pairs[kListRoom];
    std::uint32_t count = 0;

    void add(std::uint16_t id, std::uint32_t length) {
        if (count < kListRoom) pairs[count] = KIVConfigTagLength{id, length};
        ++count;
    }
    std::uint32_t kept() const { return count < kListRoom ? count : kListRoom; }
};

}  // namespace

C_KIVConfigChecker::C_KIVConfigChecker(const CheckRule* rules, std::uint32_t count)
    : rules_(rules), count_(count), capabilities_(OptionFlags::defaults()), keepsCapabilities_(false) {
    // The end marker is looked for only when no count is given. Such a table must contain a rule
    // with flags 0, or the loop runs past its end.
    if (count_ == 0 && rules_ != nullptr) {
        while (rules_[count_].flags != 0) ++count_;
    }
    // Has to follow the counting, because ruleFor searches only the first count_ rules.
    keepsCapabilities_ = ruleFor(KIVConfigTagId::OptionFlags) != nullptr;
}

const CheckRule* C_KIVConfigChecker::ruleFor(std::uint32_t tag) const {
    for (std::uint32_t i = 0; i < count_; ++i) {
        if (rules_[i].tag == tag) return &rules_[i];
    }
    return nullptr;
}

// Returns false so that a caller can store the reason and leave in one statement. Text beyond 159
// characters is cut to fit failure_.
bool C_KIVConfigChecker::refuse(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(failure_, sizeof failure_, format, args);
    va_end(args);
    return false;
}

void C_KIVConfigChecker::note(const char* format, ...) const {
    const bool logging = traceLogEnabled();
    // Skips the formatting when neither the log nor a report would receive the text.
    if (!logging && report_ == nullptr) return;
    char text[160];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (logging) traceLogPuts(text);
    if (report_ != nullptr) report_->finding(text);
}

// For example 0x00030001 has mask 0x0003 and values 0x0001: flag 1 is switched on, flag 2 is
// switched off, and the other flags keep their state. Mask bits 12 to 15 are ignored.
bool C_KIVConfigChecker::setDeviceCapabilities(std::uint32_t capabilities) {
    if (!keepsCapabilities_) return true;
    const std::uint32_t mask = capabilities >> 16;
    for (std::uint32_t i = 0; i < kCapabilityFlags; ++i) {
        if (((mask >> i) & 1) != 0) capabilities_.setFlag(i + 1, ((capabilities >> i) & 1) != 0);
    }
    return true;
}

bool C_KIVConfigChecker::check(C_KIVConfigChameleon& configuration) {
    failure_[0] = '\0';
    C_KIVSplitConfig* split = configuration.split();
    if (split == nullptr) {
        note(keepsCapabilities_ ? "checkDeviceCapabilities failed\n" : "Split failed\n");
        return refuse("the configuration has no parts");
    }
    // checkParts edits in place and may fail halfway, so it gets copies. The view's buffers are
    // written only after it has returned true; part 3 is not involved.
    std::uint8_t part1[KIVConfigPartSize];
    std::uint8_t part2[KIVConfigPartSize];
    std::memcpy(part1, split->part1.buffer, sizeof part1);
    std::memcpy(part2, split->part2.buffer, sizeof part2);
    if (!checkParts(part1, part2)) return false;
    std::memcpy(split->part1.buffer, part1, sizeof part1);
    std::memcpy(split->part2.buffer, part2, sizeof part2);
    return true;
}

bool C_KIVConfigChecker::checkParts(std::uint8_t* part1, std::uint8_t* part2) {
    failure_[0] = '\0';
    // Runs before the scan so that tags 9 and 31, once rewritten, are still held to the rules for
    // presence and length. The precise reason is already in failure_ when this fails; the note
    // only adds a log line.
    if (keepsCapabilities_ && !checkDeviceCapabilitiesOf(part1)) {
        note("checkDeviceCapabilities failed\n");
        return false;
    }
    if (!scanPart(part1, RuleExpectedInPart1, true, 1)) return false;

    // Decided once, before the version word is written. Without a present part 2, neither its scan
    // nor any copying of shared tags takes place, so shared tags do not spread into an empty part.
    const bool present = kivConfigPart2Present(part2);
    (void)writeVersion(part2, KIVConfigPartSize, kPart2Version);  // a whole part
    if (present && !scanPart(part2, RuleExpectedInPart2, false, 2)) return false;

    for (std::uint32_t i = 0; i < count_; ++i) {
        const CheckRule& rule = rules_[i];
        const bool required = (rule.flags & RuleRequired) != 0;
        const bool shared = present && (rule.flags & RuleShared) != 0;
        // A required shared tag that only part 2 holds is taken from there
        // before a default is filled in (which would then overwrite it).
        if (required && shared && !syncShared(part1, part2, rule)) return false;
        if (required && !completePart1(part1, rule)) return false;
        // The second pass carries a default that completePart1 has just filled in over to part 2.
        // For a required shared tag missing from both parts, the first pass finds nothing to do,
        // the fill puts the default into part 1, and this pass copies it. For a shared tag that is
        // not required this is the only pass.
        if (shared && !syncShared(part1, part2, rule)) return false;
    }
    return true;
}

// Collects what does not belong, then removes and cuts it. An id with the
// high byte 0xFF is left alone in part 1.
bool C_KIVConfigChecker::scanPart(std::uint8_t* part, std::uint32_t expected, bool passOverFFxx, int number) {
    // Findings are collected first because the decoder is walking the same buffer; removing a tag
    // during the walk would move the bytes it has yet to read.
    IdList removals;
    LengthList shortenings;
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(part, KIVConfigPartSize));
    for (; decoder.hasTag(); decoder.nextTag()) {
        const std::uint16_t id = decoder.getTagId();
        if (passOverFFxx && (id & 0xFF00) == 0xFF00) continue;
        const CheckRule* rule = ruleFor(id);
        if (rule == nullptr) {
            note("found unexpected tag %02x\n", id);
            removals.add(id);
            continue;
        }
        if ((rule->flags & expected) == 0) {
            note("found unexpected tag %02x\n", id);
            removals.add(id);
        }
        if ((rule->flags & RuleSize) != 0) {
            const std::uint32_t length = decoder.getTagPayloadLength();
            // With a rule size of 8, a payload of 12 bytes is noted to be cut to 8, while one of 4
            // bytes is noted for removal, as the absent bytes cannot be made up. If the short tag
            // is a required one of part 1, completePart1 later puts the default in its place.
            if (length != rule->size) {
                note("size of tag %02x must be %d instead of %d\n", id, static_cast<int>(rule->size),
                     static_cast<int>(length));
                if (length > rule->size) {
                    shortenings.add(id, rule->size);
                } else {
                    removals.add(id);
                }
            }
        }
    }
    // Tested before any edit, since the lists hold only the first 15 entries and a repair from
    // them would be incomplete.
    if (removals.count > kListRoom || shortenings.count > kListRoom) {
        note("Too many tags: numRemoveTags - %d, numShortenTags - %d\n", static_cast<int>(removals.count),
             static_cast<int>(shortenings.count));
        return refuse("part %d has too many tags to repair (%d to remove, %d to cut; at most %d each)", number,
                      static_cast<int>(removals.count), static_cast<int>(shortenings.count),
                      static_cast<int>(kListRoom));
    }
    if (removals.count > 0 && !dropTags(part, KIVConfigPartSize, removals.ids, removals.kept())) {
        return refuse("the tags of part %d that do not belong cannot be removed", number);
    }
    if (shortenings.count > 0 && !truncateTags(part, KIVConfigPartSize, shortenings.pairs, shortenings.kept())) {
        return refuse("the over-long tags of part %d cannot be cut", number);
    }
    return true;
}

// A required tag missing from part 1 is filled in from the rule's default:
// after a second fill that did not bring it, a third fill ends the check.
bool C_KIVConfigChecker::completePart1(std::uint8_t* part1, const CheckRule& rule) {
    // A tag that is present is kept as it is; the default never replaces it. Its length was dealt
    // with by the scan.
    if (findTag(part1, rule.tag)) return true;
    for (std::uint32_t fill = 1;; ++fill) {
        note("filled in missing tag %02x\n", rule.tag);
        (void)appendTagBytes(part1, KIVConfigPartSize, rule.defaultTag);  // findTag tells
        if (fill == kFillAttempts) break;
        if (findTag(part1, rule.tag)) return true;
    }
    note("error patching of tag failed %02x\n", rule.tag);
    return refuse(rule.defaultTag == nullptr ? "required tag %02x is missing and has no default"
                                             : "required tag %02x is missing and its default does not fit",
                  rule.tag);
}

// Makes part 2's copy of a shared tag equal to part 1's (or copies part 2's
// into part 1 when part 1 has none). A copy that does not fit fails the
// check, so a shared tag is never lost.
bool C_KIVConfigChecker::syncShared(std::uint8_t* part1, std::uint8_t* part2, const CheckRule& rule) {
    const FoundTag in1 = findTag(part1, rule.tag);
    const FoundTag in2 = findTag(part2, rule.tag);
    if (!in1 && !in2) return true;
    if (in1 && in2) {
        // Equal copies are left untouched, so checking an already matching pair changes nothing
        // and logs nothing.
        if (sameTag(in1, in2)) return true;
        note("overwrote differing shared tag %02x\n", rule.tag);
        const std::uint16_t id = static_cast<std::uint16_t>(rule.tag);
        // The swap is tried in a copy of part 2, because the old tag must go before the new one is
        // appended. If the append fails, part 2 still has its old tag. in1 stays valid throughout,
        // as part 1 is not edited here.
        std::uint8_t replaced[KIVConfigPartSize];
        std::memcpy(replaced, part2, sizeof replaced);
        if (!dropTags(replaced, KIVConfigPartSize, &id, 1) || !appendFound(replaced, in1)) {
            return refuse("shared tag %02x does not fit into part 2", rule.tag);
        }
        std::memcpy(part2, replaced, sizeof replaced);
        return true;
    }
    note("copied missing shared tag %02x\n", rule.tag);
    // Exactly one part has the tag at this point, so in1 alone decides the direction.
    if (in1 ? appendFound(part2, in1) : appendFound(part1, in2)) return true;
    return refuse("shared tag %02x does not fit into part %d", rule.tag, in1 ? 2 : 1);
}

bool C_KIVConfigChecker::checkDeviceCapabilities(C_KIVConfigChameleon& configuration) {
    failure_[0] = '\0';
    C_KIVSplitConfig* split = configuration.split();
    if (split == nullptr) return refuse("the configuration has no parts");
    std::uint8_t part1[KIVConfigPartSize];
    std::memcpy(part1, split->part1.buffer, sizeof part1);
    if (!checkDeviceCapabilitiesOf(part1)) return false;
    std::memcpy(split->part1.buffer, part1, sizeof part1);
    return true;
}

// Collects the tags to change in one walk, drops them together, then appends rewritten ones. When
// nothing disagrees, the part is left as it was.
bool C_KIVConfigChecker::checkDeviceCapabilitiesOf(std::uint8_t* part1) {
    // Starts from the defaults, so a flag that tag 31 does not mention is compared by its default
    // value.
    OptionFlags seenFlags = OptionFlags::defaults();
    std::uint16_t patches[kPatchRoom];
    std::uint32_t patchCount = 0;
    bool seen31 = false;
    KIVConfigTag9 tag9{};

    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(part1, KIVConfigPartSize));
    for (; decoder.hasTag(); decoder.nextTag()) {
        const std::uint16_t id = decoder.getTagId();
        if (id == KIVConfigTagId::Tag9) {
            if (!decoder.decodeTag9(tag9)) continue;
            // Bit 0x20 of byte0 may stand only while capability flag 1 is on. With the flag off, a
            // byte0 of 0x65 becomes 0x45 and the tag is rewritten from tag9; the bit is never
            // switched on here.
            if (!capabilities_.flag(1) && (tag9.byte0 & 0x20) != 0) {
                if (patchCount == kPatchRoom) return refuse(kTooManyPatches, kPatchRoom);
                tag9.byte0 = static_cast<std::uint8_t>(tag9.byte0 & ~0x20);
                patches[patchCount++] = id;
            }
        } else if (id == KIVConfigTagId::OptionFlags) {
            seen31 = true;
            // The entries before a cut count; a cut tag is replaced.
            BitReader payload = decoder.getTagReader();
            const bool whole = applyKIVConfigOptionFlagEntries(payload, seenFlags);
            if (!whole || std::memcmp(seenFlags.words, capabilities_.words, sizeof seenFlags.words) != 0) {
                if (patchCount == kPatchRoom) return refuse(kTooManyPatches, kPatchRoom);
                patches[patchCount++] = id;
            }
        }
    }
    if (patchCount > 0 && !dropTags(part1, KIVConfigPartSize, patches, patchCount)) {
        return refuse("the tags 9 and 31 to patch cannot be removed from part 1");
    }
    // An absent tag 31 is acceptable only when flags 1 and 2 are both on; otherwise one is
    // written. It joins the list after the drop because there is nothing to remove for it.
    if (!seen31 && !(capabilities_.flag(1) && capabilities_.flag(2))) {
        if (patchCount == kPatchRoom) return refuse(kTooManyPatches, kPatchRoom);
        patches[patchCount++] = KIVConfigTagId::OptionFlags;
    }
    for (std::uint32_t i = 0; i < patchCount; ++i) {
        // Each tag is encoded into its own small container, zeroed afresh, from which copyTags
        // takes just that id into part 1.
        std::uint8_t scratch[kScratchSize] = {};
        C_KIVConfigEncoder encoder(BitWriter(scratch, kScratchSize));
        const bool written = encoder.begin(0) &&
                             (patches[i] == KIVConfigTagId::Tag9 ? encoder.writeTag9(tag9)
                                                                 : encoder.writeTag31(capabilities_)) &&
                             encoder.finish();
        if (!written || !copyTags(part1, KIVConfigPartSize, scratch, kScratchSize, &patches[i], 1)) {
            return refuse("tag %02x made to agree with the device capabilities does not fit into part 1", patches[i]);
        }
    }
    return true;
}
