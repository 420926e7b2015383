// What the rule-engine wrappers read of the world state and clear in it:
// masked alarm words, counters for the Counter tag, the format tests, the
// task properties, the detector tags and the status dump.

#include <cstring>

#include "common/foundation/dump_writer.h"
#include "common/share/vcd/world/world_state.h"

// Combines the masked alarm words of the current objects with OR, so a bit is set as soon as one
// of them raises it. Objects that are not current add nothing, and an empty list gives 0.
std::uint32_t C_VCDWorldState::collectObjectAlarms() const {
    std::uint32_t alarms = 0;
    for (const C_VCDObjectState* o = objects_.first(); o != nullptr; o = objects_.next(o)) {
        if (isObjectCurrent(o)) alarms |= maskedObjectAlarms(o);
    }
    return alarms;
}

// The index is a position in configuredList, which maps it to a slot in counters; it is not a
// counter id. When it is out of range the function returns false and leaves id and value
// untouched.
bool C_VCDWorldState::getCounterValue(std::uint32_t index, std::uint8_t& id, std::uint32_t& value) const {
    if (index >= counters_.configuredCount) return false;
    const C_VCDCounterRecord& c = counters_.counters[counters_.configuredList[index]];
    id = static_cast<std::uint8_t>(c.id);
    value = counterValue(c.id);
    return true;
}

// On entry size is the capacity of buffer; on success it becomes the number of bytes written. The
// first loop adds up the space needed, so a buffer that is too small fails before anything is
// written, with size unchanged.
bool C_VCDWorldState::readConfigProperties(std::uint8_t* buffer, std::uint32_t& size) const {
    constexpr std::uint32_t record = 3 + C_VCDCounterName::textSize;
    std::uint32_t needed = 0;
    for (const C_VCDCounterName& task : counterNames_) {
        if (task.valueA != 0xFFFFFFFFu) needed += record;
    }
    if (buffer == nullptr || needed > size) return false;
    std::uint8_t* p = buffer;
    for (std::uint32_t i = 0; i < counterNames; ++i) {
        const C_VCDCounterName& task = counterNames_[i];
        // Must match the test in the counting loop, or the copy could write past the size that was
        // checked.
        if (task.valueA == 0xFFFFFFFFu) continue;
        // Slot numbers start at 1 and skipped slots leave gaps: if slot 0 is unused and slot 1 is
        // filled, the first record starts with 2.
        p[0] = static_cast<std::uint8_t>(i + 1);
        p[1] = static_cast<std::uint8_t>(task.valueA);
        p[2] = static_cast<std::uint8_t>(task.valueB);
        std::memcpy(p + 3, task.text, C_VCDCounterName::textSize);
        p += record;
    }
    size = needed;
    return true;
}

// Uses size the same way as readConfigProperties. With no stored tags it succeeds and sets size to
// 0, but a null buffer still fails.
bool C_VCDWorldState::readPrimitiveDescription(std::uint8_t* buffer, std::uint32_t& size) const {
    const std::uint32_t length = storedTagsLength();
    if (buffer == nullptr || length > size) return false;
    if (length != 0) std::memcpy(buffer, storedTags_, length);
    size = length;
    return true;
}

std::uint32_t C_VCDWorldState::dump(char* text, std::uint32_t capacity) const {
    DumpWriter out(text, capacity);
    std::uint32_t objects = 0;
    std::uint32_t current = 0;
    for (const C_VCDObjectState* o = objects_.first(); o != nullptr; o = objects_.next(o)) {
        ++objects;
        if (isObjectCurrent(o)) ++current;
    }
    std::uint32_t faces = 0;
    for (const C_VCDObjectState* f = faces_.first(); f != nullptr; f = faces_.next(f)) ++faces;
    std::uint32_t primitives = 0;
    for (const C_VCDGeometricPrimitive* p = primitives_.first(); p != nullptr; p = primitives_.next(p)) ++primitives;
    out.line("    worldState\n");
    out.line("      frame size                : %u x %u\n", static_cast<unsigned>(width_),
             static_cast<unsigned>(height_));
    out.line("      current time              : %u\n", currentTime_);
    out.line("      format id                 : %08x\n", configurationId_);
    out.line("      profile id                : %u\n", static_cast<unsigned>(profileId_));
    out.line("      objects                   : %u (%u current)\n", objects, current);
    out.line("      faces                     : %u\n", faces);
    out.line("      detectors                 : %u\n", primitives);
    out.line("      counters                  : %u\n", static_cast<unsigned>(counters_.configuredCount));
    out.line("      alarm flags               : %08x\n", alarmFlags_);
    out.line("      debounced states          : %08x (enable %08x)\n", debouncedStates_, debouncedEnable_);
    out.line("      object alarm enable       : %08x\n", static_cast<std::uint32_t>(objectAlarmEnable_));
    // strlen needs script_ to be null-terminated.
    out.line("      script                    : %u bytes\n", static_cast<unsigned>(std::strlen(script_)));
    return out.used();
}
