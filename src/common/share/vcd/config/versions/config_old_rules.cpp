/*
 * Converts a configuration of tagged rule records into one that carries the same rules as script
 * text. Loading decodes the records into a flat item array, then follows the ids inside
 * combinations so that each rule ends up with direct pointers to its field and attributes. Writing
 * numbers the fields, appends one text block per rule to a shared buffer, and encodes the scene
 * settings and the text as tags. Load must come before write, because writing reads the rules and
 * renumbers the items they point to. A rule that does not fit is taken out whole, so the text
 * never ends in half a statement.
 */
#include "common/share/vcd/config/versions/config_old_rules.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/unzip/packed_buffer.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_encoder.h"

namespace {

constexpr const char* kSource = "src/common/share/vcd/config_old_rules";

// The rule tags: the work-area slots a record takes and the free bytes its
// decoding needs.
struct OldRuleTag {
    std::uint16_t id;
    // Added to the used slots only after the record has been decoded.
    std::uint32_t slots;
    // Compared with what is left of the work area before decoding starts.
    std::uint32_t freeBytes;
};
constexpr OldRuleTag kOldRuleTags[] = {
    {KIVConfigTagId::SettingsObjectBasedKIVFirstForm, 74, 585},
    {KIVConfigTagId::ImageArea, 51, 401},
    {KIVConfigTagId::Tag3, 1, 8},
    {KIVConfigTagId::Tag4, 1, 8},
    {KIVConfigTagId::Tag5, 1, 8},
    {KIVConfigTagId::Tag6, 1, 8},
    {KIVConfigTagId::LoiteringSettings, 2, 9},
    {KIVConfigTagId::Tag11, 1, 8},
    {KIVConfigTagId::Tag12, 1, 8},
    {KIVConfigTagId::Tag1000, 5, 33},
    {KIVConfigTagId::Tag1001, 5, 33},
};

// Only items with an id below this can open a rule of their own; higher ids are reachable only as
// members of a combination.
constexpr std::uint32_t kRuleIds = C_KIVConfigConverter_kavrel2_to_ruleengine3::maxRules;
// Room for the packed text behind its 2-byte size.
constexpr std::uint32_t kPackedRoom = Script::maxText - 2;

const OldRuleTag* oldRuleTag(std::uint16_t id) {
    for (const OldRuleTag& tag : kOldRuleTags) {
        if (tag.id == id) return &tag;
    }
    return nullptr;
}

void logText(const char* text) {
    if (traceLogEnabled()) traceLogPuts(text);
}

bool isCombination(std::uint16_t kind) { return kind == KIVConfigTagId::Tag1000 || kind == KIVConfigTagId::Tag1001; }

// The first item keeps the slot. A second one is logged and dropped, which does not count as an
// error, so loading goes on.
void attachOnce(KIVOldRuleItem*& slot, KIVOldRuleItem* item) {
    if (slot != nullptr) {
        logText("same attribute used twice in rule!\n");
        return;
    }
    slot = item;
}

// Reads the current tag, one of the rule tags, into an item (tag 0 into the
// scene record).
[[nodiscard]] bool decodeItem(C_KIVConfigDecoder& decoder, KIVOldRuleItem& item, SettingsObjectBasedKIV& scene) {
    item.kind = decoder.getTagId();
    switch (item.kind) {
    case KIVConfigTagId::SettingsObjectBasedKIVFirstForm:
        return decoder.decodeSettingsObjectBasedKIV(scene);
    case KIVConfigTagId::ImageArea: {
        ImageArea area{};
        // The point count comes from the record, so it is checked against the item's arrays before
        // the copy loop uses it.
        if (!decoder.decodeImageArea(area) || area.workingCount > KIVOldRuleItem::maxPoints) return false;
        item.id = area.id;
        item.time = area.time;
        item.byteB = area.byteB;
        item.pointCount = area.workingCount;
        for (std::uint32_t i = 0; i < area.workingCount; ++i) {
            item.x[i] = area.workingX[i];
            item.y[i] = area.workingY[i];
        }
        return true;
    }
    case KIVConfigTagId::Tag3:
    case KIVConfigTagId::Tag4:
    case KIVConfigTagId::Tag5:
    case KIVConfigTagId::Tag6: {
        KIVConfigTriple triple{};
        const bool read = item.kind == KIVConfigTagId::Tag3   ? decoder.decodeTag3(triple)
                          : item.kind == KIVConfigTagId::Tag4 ? decoder.decodeTag4(triple)
                          : item.kind == KIVConfigTagId::Tag5 ? decoder.decodeTag5(triple)
                                                              : decoder.decodeTag6(triple);
        // The three values mean id, lower and upper bound here, except for Tag5, where
        // directionRange takes low as the centre and high as the half-width. They are copied even
        // after a failed read, which is harmless because load drops the item then.
        item.id = triple.first;
        item.low = triple.second;
        item.high = triple.third;
        return read;
    }
    case KIVConfigTagId::LoiteringSettings: {
        LoiteringSettings loitering{};
        if (!decoder.decodeLoiteringSettings(loitering)) return false;
        item.id = loitering.id;
        item.time = loitering.time;
        // The loitering value travels in low; appendTask later prints it as a radius in
        // hundredths.
        item.low = loitering.value;
        return true;
    }
    case KIVConfigTagId::Tag11:
        return decoder.decodeTag11(item.id);
    case KIVConfigTagId::Tag12:
        return decoder.decodeTag12(item.id);
    // Only the two combination tags get here, since load passes on just the tags of kOldRuleTags
    // and the others have their own case.
    default: {
        KIVConfigTag1000 combination{};
        const bool read = item.kind == KIVConfigTagId::Tag1000 ? decoder.decodeTag1000(combination)
                                                               : decoder.decodeTag1001(combination);
        // The count is checked first because it sets the length of the memcpy into the fixed
        // member array.
        if (!read || combination.count > KIVOldRuleItem::maxMembers) return false;
        item.id = combination.id;
        item.memberCount = combination.count;
        std::memcpy(item.members, combination.values, sizeof(std::uint16_t) * combination.count);
        return true;
    }
    }
}

// Degrees from binary 16-bit angles: the centre (about 180) and the
// half-width, in single precision.
void directionRange(const KIVOldRuleItem& direction, float& from, float& to) {
    // The factors turn 32768 steps into 180 degrees. With low 16384 the centre is 90 + 180 = 270,
    // and with high 8192 the half-width is 45, giving 225 to 315. The cast to a signed type
    // matters: low 0xC000 is -16384 and gives a centre of 90. The ends are not wrapped, so a
    // centre of 0 with a half-width of 45 gives -45 to 45.
    const float centre =
        static_cast<float>(static_cast<std::int16_t>(direction.low)) * 9.58738e-5f * 57.29578f + 180.0f;
    const float half = static_cast<float>(static_cast<std::int16_t>(direction.high)) * 9.58738e-5f * 57.29578f;
    from = centre - half;
    to = centre + half;
}

// 150 becomes 1.50.
double hundredths(std::uint16_t v) { return static_cast<double>(static_cast<float>(v) / 100.0f); }
// 384 becomes 1.50.
double per256(std::uint16_t v) { return static_cast<double>(static_cast<float>(v) / 256.0f); }
// 90000 ticks make a second, so 180000 becomes 2.00.
double seconds(std::uint32_t ticks) { return static_cast<double>(static_cast<float>(ticks) / 90000.0f); }

}  // namespace

// The base class converts nothing: load and writeScript both report failure until a derived class
// overrides them.
bool C_KIVConfigConverter::load(const std::uint8_t*, std::uint32_t) { return false; }

bool C_KIVConfigConverter::writeScript(std::uint8_t*, std::uint32_t*) { return false; }

// Items of all kinds share one id space, and the first match wins, so a later item with the same
// id is never returned. Use it only while loading: writing gives fields and loitering items new
// ids, after which the ids stored in combinations no longer lead to them.
KIVOldRuleItem* C_KIVConfigConverter_kavrel2_to_ruleengine3::findItem(std::uint16_t id) {
    for (std::uint32_t i = 0; i < itemCount_; ++i) {
        if (items_[i].id == id) return &items_[i];
    }
    return nullptr;
}

// Puts the item into its slot of the rule, or, for a combination, does so for its members
// recursively. The nesting of combinations is lost: what remains is a flat set of attributes.
// False means a cycle and makes the whole load fail. The item must not be null, and depth is the
// number of combinations currently open above it.
bool C_KIVConfigConverter_kavrel2_to_ruleengine3::attach(KIVOldRule& rule, KIVOldRuleItem* item, std::uint32_t depth) {
    switch (item->kind) {
    case KIVConfigTagId::ImageArea:
        attachOnce(rule.field, item);
        return true;
    case KIVConfigTagId::Tag3:
        attachOnce(rule.size, item);
        return true;
    case KIVConfigTagId::Tag4:
        attachOnce(rule.aspectRatio, item);
        return true;
    case KIVConfigTagId::Tag5:
        // A rule holds up to two directions: the first goes to direction1, the next to direction2,
        // and a third finds direction2 taken and is dropped.
        attachOnce(rule.direction1 == nullptr ? rule.direction1 : rule.direction2, item);
        return true;
    case KIVConfigTagId::Tag6:
        attachOnce(rule.velocity, item);
        return true;
    case KIVConfigTagId::LoiteringSettings:
        attachOnce(rule.loitering, item);
        return true;
    case KIVConfigTagId::Tag11:
        attachOnce(rule.idle, item);
        return true;
    case KIVConfigTagId::Tag12:
        attachOnce(rule.removed, item);
        return true;
    default:
        break;
    }
    if (!isCombination(item->kind)) return true;
    // Only the open path is searched, not everything visited. If A holds B and C, and both hold D,
    // D is expanded twice without complaint, because B's place on the stack has been overwritten
    // by C. If D held A, A would be found at position 0 and the load would fail.
    for (std::uint32_t i = 0; i < depth; ++i) {
        if (expanding_[i] == item) {
            logText("configuration corrupt: combinations form a cycle!\n");
            return false;
        }
    }
    // Every combination on the stack is a different item, so depth < maxItems.
    expanding_[depth] = item;
    for (std::uint32_t m = 0; m < item->memberCount; ++m) {
        KIVOldRuleItem* member = findItem(item->members[m]);
        if (member == nullptr) {
            logText("configuration corrupt: event id not found!\n");
            // An unknown member id costs only that member; the rest of the combination still
            // counts.
            continue;
        }
        if (!attach(rule, member, depth + 1)) return false;
    }
    return true;
}

// Works in two passes, since a combination may name items that come later in the buffer. The first
// pass stores the items, the second resolves the ids. The rules point into items_, so that array
// must not be refilled without clearing the rules, as is done here at the start. A null buffer is
// a valid, empty configuration.
bool C_KIVConfigConverter_kavrel2_to_ruleengine3::load(const std::uint8_t* buffer, std::uint32_t size) {
    usedSlots_ = 0;
    haveSettings_ = false;
    itemCount_ = 0;
    std::memset(rules_, 0, sizeof rules_);
    if (buffer == nullptr) return true;
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(buffer, size));
    for (; decoder.hasTag(); decoder.nextTag()) {
        const OldRuleTag* tag = oldRuleTag(decoder.getTagId());
        if (tag == nullptr) continue;
        // A record without room is skipped, not the end of the loop: a later, smaller one may
        // still fit. Once the item array is full, even the scene record is skipped, although it
        // would take no place there.
        if (workAreaBytes - slotBytes * usedSlots_ < tag->freeBytes || itemCount_ >= maxItems) {
            logText("buffer overflow in KIVConfigConverter!\n");
            continue;
        }
        // Decoding goes into locals, so a failed record leaves no trace in the items or the slot
        // count.
        KIVOldRuleItem item{};
        SettingsObjectBasedKIV scene{};
        if (!decodeItem(decoder, item, scene)) {
            logText("decoder error in KIVConfigConverter!\n");
            continue;
        }
        usedSlots_ += tag->slots;
        if (tag->id == KIVConfigTagId::SettingsObjectBasedKIVFirstForm) {
            // The last scene record wins.
            settings_ = scene;
            haveSettings_ = true;
        } else {
            items_[itemCount_++] = item;
        }
    }
    // Each item with a low enough id opens a rule, also when it is a single attribute or a member
    // of another combination. Id 3 fills rules_[3] with number 4; number 0 therefore marks an
    // unused entry. Rules that end up without a field are left out when writing.
    for (std::uint32_t i = 0; i < itemCount_; ++i) {
        const std::uint16_t id = items_[i].id;
        if (id >= kRuleIds) continue;
        KIVOldRule& rule = rules_[id];
        rule.number = id + 1u;
        if (!attach(rule, findItem(id), 0)) return false;
    }
    return true;
}

// Adds formatted text as a whole or not at all. On false the text and its length are as before,
// which lets callers chain calls with && and stop at the first failure.
bool C_KIVConfigConverter_kavrel2_to_ruleengine3::append(const char* format, ...) {
    const std::size_t room = textCapacity - textLength_;
    // A rough check ahead of formatting: a 20-character format is refused when fewer than 50 bytes
    // are left, even if its result would have been shorter.
    if (room < std::strlen(format) + 30) return false;
    std::va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text_ + textLength_, room, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted to write. A result equal to room is already too long,
    // as the terminator needs a byte too. The cut-off text is then hidden again by the terminator.
    if (n < 0 || static_cast<std::size_t>(n) >= room) {
        text_[textLength_] = '\0';
        return false;
    }
    textLength_ += static_cast<std::uint32_t>(n);
    return true;
}

// Writes the attributes as a key list for the task's parameter line. A size of 50 to 1000 alone
// gives "b1:1,b2:0.50,b3:10.00". Absent attributes leave out their keys entirely.
bool C_KIVConfigConverter_kavrel2_to_ruleengine3::appendParameters(const KIVOldRule& rule) {
    const std::uint32_t start = textLength_;
    float from;
    float to;
    if (rule.size != nullptr &&
        !append("b1:1,b2:%.2f,b3:%.2f,", hundredths(rule.size->low), hundredths(rule.size->high))) {
        return false;
    }
    if (rule.aspectRatio != nullptr &&
        !append("c1:1,c2:%.2f,c3:%.2f,", per256(rule.aspectRatio->low), per256(rule.aspectRatio->high))) {
        return false;
    }
    if (rule.direction1 != nullptr) {
        directionRange(*rule.direction1, from, to);
        if (!append("e1:1,e2:%.0f,e3:%.0f,", static_cast<double>(from), static_cast<double>(to))) return false;
    }
    if (rule.direction2 != nullptr) {
        directionRange(*rule.direction2, from, to);
        if (!append("f1:1,f2:%.0f,f3:%.0f,", static_cast<double>(from), static_cast<double>(to))) return false;
    }
    if (rule.velocity != nullptr &&
        !append("d1:1,d2:%.2f,d3:%.2f,", hundredths(rule.velocity->low), hundredths(rule.velocity->high))) {
        return false;
    }
    // Each entry ends in a comma, so the last one is removed. The comparison with start protects
    // the caller's text when the rule has no attributes.
    if (textLength_ > start && text_[textLength_ - 1] == ',') text_[--textLength_] = '\0';
    return true;
}

// Writes the conditions joined by "and". The rule must have a field, which writeScript checks
// beforehand. The loitering and field numbers printed here are the new ones, so both must be
// assigned before this call.
bool C_KIVConfigConverter_kavrel2_to_ruleengine3::appendConditions(const KIVOldRule& rule) {
    bool any = false;
    // Writes the separator before every condition but the first, and fails only when that text
    // does not fit.
    const auto next = [&]() {
        if (any) return append(" and ");
        any = true;
        return true;
    };
    const std::uint8_t byteB = rule.field->byteB;
    // Value 2 alone leaves out the field condition, which is the case for "object left field"; 0
    // and odd values include it.
    if ((byteB == 0 || (byteB & 1) != 0) && !(next() && append("InsideField #%d", rule.field->id))) return false;
    if (rule.size != nullptr && !(next() && append("ObjectSize within (%.2f,%.2f)", hundredths(rule.size->low),
                                                   hundredths(rule.size->high)))) {
        return false;
    }
    if (rule.aspectRatio != nullptr && !(next() && append("AspectRatio within (%.2f,%.2f)",
                                                          per256(rule.aspectRatio->low),
                                                          per256(rule.aspectRatio->high)))) {
        return false;
    }
    if (rule.direction1 != nullptr) {
        float from1;
        float to1;
        directionRange(*rule.direction1, from1, to1);
        if (!next()) return false;
        if (rule.direction2 != nullptr) {
            float from2;
            float to2;
            directionRange(*rule.direction2, from2, to2);
            // The parentheses keep the "or" together among conditions otherwise joined by "and".
            if (!append("( Direction within (%.0f,%.0f) or Direction within(%.0f,%.0f) )", static_cast<double>(from1),
                        static_cast<double>(to1), static_cast<double>(from2), static_cast<double>(to2))) {
                return false;
            }
        } else if (!append("Direction within (%.0f,%.0f)", static_cast<double>(from1), static_cast<double>(to1))) {
            return false;
        }
    }
    if (rule.velocity != nullptr && !(next() && append("Velocity within (%.2f,%.2f)", hundredths(rule.velocity->low),
                                                       hundredths(rule.velocity->high)))) {
        return false;
    }
    if (rule.loitering != nullptr && !(next() && append("IsLoitering #%d", rule.loitering->id))) return false;
    // The statement needs some condition after "where" or ":=", so a rule without one gets "true".
    return any || append("true");
}

// Picks one task type per rule, in fixed priority: loitering, idle, removed, entered, left, and
// finally plain presence in the field. Each block has a header line, a parameter line and the
// statement. It may stop in the middle when space runs out; the caller then cuts the text back.
bool C_KIVConfigConverter_kavrel2_to_ruleengine3::appendTask(KIVOldRule& rule, std::uint32_t index) {
    const int n = static_cast<int>(rule.number);
    KIVOldRuleItem& field = *rule.field;
    const int f = field.id;
    bool ok;
    if (rule.loitering != nullptr) {
        KIVOldRuleItem& loitering = *rule.loitering;
        // Must precede appendConditions, so that "IsLoitering #" there names the same number as
        // the "Loitering #" definition written here.
        loitering.id = static_cast<std::uint16_t>(index + 1);
        // With 0, appendConditions includes the InsideField condition.
        field.byteB = 0;
        const int l = loitering.id;
        const double radius = hundredths(loitering.low);
        const double time = seconds(loitering.time);
        ok = append("//@Task T:3 V:0 I:%d \"object loitered #%d\" {\n", n, n) &&
             append("//[1.a=%d;1.b=%d;2.a=(i:%d,r:%.2f,s:%.2f);3.a=(", f, n, l, radius, time) &&
             appendParameters(rule) && append(");]\n") &&
             append("Loitering #%d:= { Radius(%.2f) Time (%.2f) };\n", l, radius, time) &&
             append("external ObjectState #%d := ", n) && appendConditions(rule) && append(";\n");
    } else if (rule.idle != nullptr || rule.removed != nullptr) {
        const bool idle = rule.idle != nullptr;
        field.byteB = 0;
        ok = (idle ? append("//@Task T:9 V:0 I:%d \"object idled #%d\" {\n", n, n)
                   : append("//@Task T:8 V:0 I:%d \"object removed #%d\" {\n", n, n)) &&
             append("//[1.a=%d;1.b=%d;2.a=(", f, n) && appendParameters(rule) && append(");]\n") &&
             (idle ? append("external Event #%d := { Idled where ", n)
                   : append("external Event #%d := { Removed where ", n)) &&
             appendConditions(rule) && append(" };\n");
    } else if ((field.byteB & 3) != 0) {
        // Bit 0 takes precedence: a value of 3 is written as entered, not as left.
        const bool entered = (field.byteB & 1) != 0;
        ok = (entered ? append("//@Task T:10 V:0 I:%d \"object entered field #%d\" {\n", n, n)
                      : append("//@Task T:11 V:0 I:%d \"object left field #%d\" {\n", n, n)) &&
             append("//[1.a=%d;1.b=%d;2.a=(", f, n) && appendParameters(rule) && append(");]\n") &&
             (entered ? append("external Event #%d := { EnteredField #%d where ", n, f)
                      : append("external Event #%d := { LeftField #%d where ", n, f)) &&
             appendConditions(rule) && append(" };\n");
    } else {
        // Other bits may still be set here. A value of 4, for instance, would make
        // appendConditions leave out InsideField, the very condition this task is about.
        field.byteB = 0;
        ok = append("//@Task T:1 V:0 I:%d \"object in field #%d\" {\n", n, n) &&
             append("//[1.a=%d;1.b=%d;2.a=(", f, n) && appendParameters(rule) && append(");]\n") &&
             append("external ObjectState #%d := ", n) && appendConditions(rule) && append(";\n");
    }
    return ok && append("//@}\n");
}

// Numbers the fields from 1 in stored order and writes their definitions. The rules point to these
// same items, so they pick up the new numbers without further work; that is why this runs before
// any appendTask. If one field does not fit, all field definitions are removed.
bool C_KIVConfigConverter_kavrel2_to_ruleengine3::writeFields() {
    std::uint16_t number = 0;
    for (std::uint32_t i = 0; i < itemCount_; ++i) {
        if (items_[i].kind == KIVConfigTagId::ImageArea) items_[i].id = ++number;
    }
    const std::uint32_t start = textLength_;
    for (std::uint32_t i = 0; i < itemCount_; ++i) {
        const KIVOldRuleItem& field = items_[i];
        if (field.kind != KIVConfigTagId::ImageArea) continue;
        bool ok = append("Field #%d := { ", field.id);
        for (std::uint32_t p = 0; ok && p < field.pointCount; ++p) ok = append("Point(%d, %d) ", field.x[p], field.y[p]);
        ok = ok && append("DebounceTime(%.2f) ", seconds(field.time)) && append("};\n");
        if (!ok) {
            textLength_ = start;
            text_[start] = '\0';
            return false;
        }
    }
    return true;
}

// Encodes the scene settings, if loaded, and then the text, if there is any. The size is the room
// in out on entry and the bytes written on return; it changes only on success.
bool C_KIVConfigConverter_kavrel2_to_ruleengine3::writeTags(std::uint8_t* out, std::uint32_t* inOutSize) {
    C_KIVConfigEncoder encoder(BitWriter(out, *inOutSize));
    if (!encoder.begin(partVersion)) return false;
    if (haveSettings_ && !encoder.writeSettingsObjectBasedKIV(settings_)) return false;
    if (textLength_ != 0) {
        // The terminator is stored along with the text and counts in both forms.
        const std::uint32_t n = textLength_ + 1;
        Script script{};
        script.language = 1;
        script.scriptVersion = 0;
        bool written = false;
        if (n <= Script::maxText) {
            script.encoding = 0;
            script.length = static_cast<std::uint16_t>(n);
            std::memcpy(script.text, text_, n);
            written = encoder.encodeScript(script);
        }
        if (!written) {
            // Too long for the plain form, or no room for it: packed.
            script.encoding = 1;
            // The unpacked size goes in front of the packed bytes and counts in the length. For n
            // of 5000 the text starts with 0x13 0x88, and 1200 packed bytes give a length of 1202.
            bigEndian::store16(script.text, static_cast<std::uint16_t>(n));
            std::uint32_t packed = kPackedRoom;
            if (zipBuffer(script.text + 2, &packed, text_, n) == 1) {
                script.length = static_cast<std::uint16_t>(packed + 2);
                written = encoder.encodeScript(script);
            }
        }
        if (!written) {
            if (traceLogEnabled()) {
                traceLogPuts("script did not fit into configuration!\n");
                traceLogPrintf("%s\n", text_);
            }
            return false;
        }
    }
    if (!encoder.finish()) return false;
    *inOutSize = encoder.getWriter().byteLength();
    return true;
}

// False does not always mean that nothing was written: if a field or rule had no room, the
// remaining text is still encoded and the size updated, but the result reports the loss.
bool C_KIVConfigConverter_kavrel2_to_ruleengine3::writeScript(std::uint8_t* out, std::uint32_t* inOutSize) {
    if (out == nullptr || inOutSize == nullptr) return false;
    textLength_ = 0;
    text_[0] = '\0';
    bool complete = writeFields();
    for (std::uint32_t r = 0; r < maxRules; ++r) {
        KIVOldRule& rule = rules_[r];
        if (rule.number == 0) continue;
        if (rule.field == nullptr) {
            logText("impossible rule of Zarn2.0!\n");
            // A rule without a field cannot be expressed as a task. It is skipped without making
            // the result false.
            continue;
        }
        const std::uint32_t start = textLength_;
        if (!appendTask(rule, r)) {
            // Cuts off the part already written. The loop goes on, as a shorter rule may still
            // fit.
            textLength_ = start;
            text_[start] = '\0';
            if (traceLogEnabled()) traceLogPrintf("no more space for Zarn2.0 rule %d\n", static_cast<int>(rule.number));
            complete = false;
        }
    }
    text_[textLength_] = '\0';
    // writeTags stands first so that it also runs when something was left out.
    return writeTags(out, inOutSize) && complete;
}

// The converter comes from tracked memory and has to be released with destroyKIVConfigConverter.
C_KIVConfigConverter_kavrel2_to_ruleengine3* createKIVConfigConverter() {
    return createTracked<C_KIVConfigConverter_kavrel2_to_ruleengine3>(kSource, __LINE__);
}

void destroyKIVConfigConverter(C_KIVConfigConverter_kavrel2_to_ruleengine3* converter) {
    destroyTracked(kSource, __LINE__, converter);
}
