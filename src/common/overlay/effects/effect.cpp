/*
 * Turns effects into big-endian records and back, and prints and copies them. encode writes the
 * header and calls the virtual writeBody, in which a derived class puts its base's fields before
 * its own; decodeEffect picks the class from the header code and lets readBody take the fields in
 * the same order. A change of fields must therefore reach writeBody, readBody and bodySize
 * together.
 */
#include "common/overlay/effects/effect.h"

#include <ios>
#include <ostream>

namespace {

constexpr std::uint32_t kHighTimeMask = 0x7FFFF;  // bits 32 to 50

// The high word carries 19 bits, so 32 + 19 = 51 bits travel and anything above is lost.
bool putTime(BitWriter& w, Time64 t) {
    return w.putU32(static_cast<std::uint32_t>(t >> 32) & kHighTimeMask) && w.putU32(static_cast<std::uint32_t>(t));
}

bool readTime(BitReader& r, Time64& t) {
    std::uint32_t high;
    std::uint32_t low;
    if (!r.readU32(high) || !r.readU32(low)) return false;
    t = (Time64{high} << 32) | low;
    return true;
}

// Both ends count, unlike in the manager's segments: with end 200, t = 200 is still active here
// but no longer listed there.
bool within(Time64 t, Time64 begin, Time64 end) {
    const Time64 v = t & kTime64TickMask;
    return (begin & kTime64TickMask) <= v && v <= (end & kTime64TickMask);
}

}  // namespace

std::ostream& printEffectTime(std::ostream& out, Time64 time) {
    char text[64];
    return out << formatTime64AsLocal(time, text, sizeof text);
}

// The copy constructors are protected, so make_unique could not reach them; each class overrides
// clone to keep its own type in the copy.
std::unique_ptr<Effect> Effect::clone() const { return std::unique_ptr<Effect>(new Effect(*this)); }

// Sends classCode() and not type, as decodeEffect refuses a body whose type differs from the
// header. The fields add up to 2 + 8 + 8 + 4 + 1 = 23 bytes.
bool Effect::writeBody(BitWriter& w) const {
    return w.putU16(classCode()) && putTime(w, beginTime) && putTime(w, endTime) && w.putU32(ID) && w.putU8(level);
}

bool Effect::readBody(BitReader& r) {
    // Read into a temporary first, so a short body leaves these fields unchanged.
    Effect read;
    if (!r.readU16(read.type) || !readTime(r, read.beginTime) || !readTime(r, read.endTime) || !r.readU32(read.ID) ||
        !r.readU8(read.level))
        return false;
    type = read.type;
    beginTime = read.beginTime;
    endTime = read.endTime;
    ID = read.ID;
    level = read.level;
    return true;
}

std::ostream& Effect::print(std::ostream& out) const {
    const auto flags = out.flags();
    out << "type: 0x" << std::hex << type << std::dec << " beginTime: ";
    printEffectTime(out, beginTime) << " endTime: ";
    printEffectTime(out, endTime) << " ID: 0x" << std::hex << ID << std::dec << " level: "
                                  << static_cast<int>(level);
    out.flags(flags);
    return out;
}

void Effect::set(std::uint32_t id, Time64 begin, Time64 end, std::uint8_t lvl, std::uint16_t t) {
    ID = id;
    beginTime = begin;
    endTime = end;
    level = lvl;
    type = t;
}

unsigned Effect::encode(std::uint8_t* buffer, unsigned capacity) const {
    const std::uint16_t code = classCode();
    const unsigned length = 4u + bodySize();
    if (code == kNoCode || buffer == nullptr || capacity < length) return 0;
    BitWriter w(buffer, length);
    // The byteLength test refuses a class whose writeBody and bodySize disagree, since a wrong
    // length in the header would make a reader miss the next record.
    if (!w.putU16(code) || !w.putU16(bodySize()) || !writeBody(w) || w.byteLength() != length) return 0;
    return length;
}

std::unique_ptr<Effect> EffectObj::clone() const { return std::unique_ptr<Effect>(new EffectObj(*this)); }

bool EffectObj::writeBody(BitWriter& w) const { return Effect::writeBody(w) && w.putU32(objID) && w.putU32(eventID); }

bool EffectObj::readBody(BitReader& r) {
    std::uint32_t object;
    std::uint32_t event;
    // If the base part reads but an own field does not, the base fields have already changed;
    // decodeEffect discards the object then.
    if (!Effect::readBody(r) || !r.readU32(object) || !r.readU32(event)) return false;
    objID = object;
    eventID = event;
    return true;
}

std::ostream& EffectObj::print(std::ostream& out) const {
    return Effect::print(out) << " objID: " << objID << " eventID: " << eventID;
}

std::uint32_t EffectObj::key() const { return (objID << 16) | (eventID & 0xFFFFu); }

void EffectObj::setObject(std::uint32_t objectId, std::uint32_t event) {
    objID = objectId;
    eventID = event;
}

bool EffectObj::isActiveFor(Time64 t, std::uint32_t objectId) const {
    return objectId == objID && within(t, beginTime, endTime);
}

std::unique_ptr<Effect> EffectObjColor::clone() const {
    return std::unique_ptr<Effect>(new EffectObjColor(*this));
}

bool EffectObjColor::writeBody(BitWriter& w) const { return EffectObj::writeBody(w) && w.putU32(color); }

bool EffectObjColor::readBody(BitReader& r) {
    std::uint32_t argb;
    if (!EffectObj::readBody(r) || !r.readU32(argb)) return false;
    color = argb;
    return true;
}

std::ostream& EffectObjColor::print(std::ostream& out) const {
    EffectObj::print(out);
    const auto flags = out.flags();
    out << " color: 0x" << std::hex << color;
    out.flags(flags);
    return out;
}

std::unique_ptr<Effect> EffectCounter::clone() const { return std::unique_ptr<Effect>(new EffectCounter(*this)); }

bool EffectCounter::writeBody(BitWriter& w) const {
    return Effect::writeBody(w) && w.putU32(counterID) && w.putU32(counterValue);
}

bool EffectCounter::readBody(BitReader& r) {
    std::uint32_t id;
    std::uint32_t value;
    if (!Effect::readBody(r) || !r.readU32(id) || !r.readU32(value)) return false;
    counterID = id;
    counterValue = value;
    return true;
}

std::ostream& EffectCounter::print(std::ostream& out) const {
    return Effect::print(out) << " counterID: " << counterID << " counterValue: " << counterValue;
}

bool EffectCounter::isActiveFor(Time64 t, std::uint32_t counterId) const {
    return counterId == counterID && within(t, beginTime, endTime);
}

// *length grows as parts prove readable, so it is useful even with a null result: 0 or 2 for a cut
// header, 4 for a body that does not fit, 39 for a colour record with its 35-byte body.
std::unique_ptr<Effect> decodeEffect(const std::uint8_t* data, int* length) {
    if (length == nullptr) return nullptr;
    const int available = *length;
    *length = 0;
    if (data == nullptr || available <= 0) return nullptr;
    BitReader r(data, static_cast<std::uint32_t>(available));
    std::uint16_t code;
    std::uint16_t bodyLength;
    if (!r.readU16(code)) return nullptr;
    *length = 2;
    if (!r.readU16(bodyLength)) return nullptr;
    *length = 4;
    if (r.bytesLeft() < bodyLength) return nullptr;
    if (code == 0 && bodyLength == 0) return nullptr;
    *length = 4 + bodyLength;
    std::unique_ptr<Effect> effect;
    switch (code) {
        // The body is not read, so this effect has default fields, yet its bytes count in *length.
        case Effect::kPlainCode: return std::make_unique<Effect>();
        case Effect::kObjectColorCode: effect = std::make_unique<EffectObjColor>(); break;
        case Effect::kCounterCode: effect = std::make_unique<EffectCounter>(); break;
        default: return nullptr;
    }
    // A reader of its own keeps a body from running into the next record; bytes left over after
    // the fields are ignored.
    BitReader body(data + 4, bodyLength);
    if (!effect->readBody(body) || effect->type != code) return nullptr;
    return effect;
}
