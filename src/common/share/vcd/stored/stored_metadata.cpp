/*
 * Parses the payloads of stored metadata into plain structs and numbers, field by field from a
 * byte range the caller supplies. For a property history, open() reads the head and next() hands
 * out one record at a time, whose payload then goes to the reader for its type. The readers return
 * false on short input, and their outputs may be partly written by then. The alarm function works
 * on an already decoded list and turns single bit changes into whole words.
 */
#include "common/share/vcd/stored/stored_metadata.h"

#include "common/foundation/big_endian.h"

bool readStoredVarUInt(BitReader& reader, std::uint32_t& value) {
    std::uint32_t result = 0;
    for (std::uint32_t i = 0; i < 5; ++i) {
        std::uint8_t byte;
        if (!reader.readU8(byte)) return false;
        // The fifth byte holds bits 28 to 31 and ends the number.
        if (i == 4 && byte > 0x0F) return false;
        // The lowest seven bits come first: the bytes 0xAC 0x02 give 44 + (2 << 7) = 300.
        result |= std::uint32_t{byte & 0x7Fu} << (7 * i);
        if ((byte & 0x80) == 0) {
            // The caller's value is written only here, so a failed read leaves it as it was.
            value = result;
            return true;
        }
    }
    return false;
}

bool StoredPropertyHistory::open(const std::uint8_t* data, std::uint32_t size) {
    reader_.init(data, size);
    malformed_ = false;
    // A short head also sets ended_, so next() yields nothing even if the caller ignores the
    // result.
    ended_ = !reader_.readU32(objectId_) || !reader_.readU32(startTime_);
    time_ = startTime_;
    return !ended_;
}

bool StoredPropertyHistory::next(StoredPropertyRecord& record) {
    // Running out of bytes exactly between two records is the normal end and leaves malformed_
    // false.
    if (ended_ || reader_.bytesLeft() == 0) {
        ended_ = true;
        return false;
    }
    std::uint8_t type = 0;
    std::uint32_t length = 0;
    if (!reader_.readU8(type) || !readStoredVarUInt(reader_, length) || reader_.bytesLeft() < length) {
        ended_ = true;
        malformed_ = true;
        return false;
    }
    record.type = type;
    record.length = length;
    // This points into the data given to open(), so that data must outlive the use of the record.
    record.payload = reader_.current();
    record.time = time_;
    (void)reader_.skipBytes(length);  // checked above
    std::uint32_t step = 0;
    // A step is expected after the last record too. Without it the record is still delivered, but
    // the walk counts as malformed and the next call returns false.
    if (!readStoredVarUInt(reader_, step)) {
        ended_ = true;
        malformed_ = true;
        return true;
    }
    // The step dates the following record, not this one: after a record at 9000, a step of 40 puts
    // the next at 9000 + 40 * 90 = 12600.
    time_ += step * kStoredTicksPerMillisecond;
    return true;
}

std::uint32_t storedPropertyCapacity(std::uint8_t type) {
    switch (type) {
        case kStoredClassProperty:
        case kStoredVelocityProperty:
        case kStoredVideoSourceProperty:
            return 4;
        case kStoredHsvProperty:
            return 84;
        case kStoredGlobalPositionProperty:
            // One byte with the presence bits, 3 * 4, 2 * 8 and 4 bytes: 33 with both parts
            // present.
            return 33;
        case kStoredViewedAreaProperty:
            return 12;
        case kStoredDetectorInfoProperty:
            return 9;
        default:
            return 0;
    }
}

bool storedClassMask(std::uint8_t code, std::uint32_t& mask) {
    // Code 32 still fits as bit 31; the check also keeps the shift below the width of the word.
    if (code == 0 || code > 32) return false;
    mask = 1u << (code - 1);
    return true;
}

bool readStoredDetectorInfo(const std::uint8_t* payload, std::uint32_t length, StoredDetectorInfo& info) {
    BitReader r(payload, length);
    return r.readU32(info.value) && r.readU8(info.detectorClass) && r.readU32(info.confidence);
}

bool readStoredVelocity(const std::uint8_t* payload, std::uint32_t length, std::uint16_t& velocity) {
    BitReader r(payload, length);
    return r.readU16(velocity);
}

bool readStoredViewedArea(const std::uint8_t* payload, std::uint32_t length, StoredViewedArea& area) {
    BitReader r(payload, length);
    area = StoredViewedArea{};
    if (!r.readU16(area.values[0])) return false;
    area.present[0] = true;
    area.present[1] = r.readU16(area.values[1]);
    // The third value is tried only after the second, so a 4-byte payload gives present = {true,
    // true, false}.
    area.present[2] = area.present[1] && r.readU16(area.values[2]);
    return true;
}

bool readStoredVideoSource(const std::uint8_t* payload, std::uint32_t length, std::uint8_t& source,
                           std::uint8_t& flags) {
    if (length != 2) return false;
    BitReader r(payload, length);
    bool a = false;
    bool b = false;
    if (!r.readU8(source) || !r.readBool(a) || !r.readBool(b)) return false;
    flags = static_cast<std::uint8_t>((a ? 1 : 0) | (b ? 2 : 0));
    return true;
}

bool readStoredGlobalPosition(const std::uint8_t* payload, std::uint32_t length, StoredGlobalPosition& position) {
    BitReader r(payload, length);
    position = StoredGlobalPosition{};
    bool first = false;
    bool second = false;
    if (!r.readBool(first) || !r.readBool(second)) return false;
    position.flags = static_cast<std::uint8_t>((first ? 1 : 0) | (second ? 2 : 0));
    // The two presence bits have a byte to themselves; the values start at the next one.
    r.alignToByte();
    if (first && !(r.readU32(position.values[0]) && r.readU32(position.values[1]) && r.readU32(position.values[2])))
        return false;
    if (second && !(r.readU64(position.wide[0]) && r.readU64(position.wide[1]) && r.readU32(position.last)))
        return false;
    return true;
}

bool storedObjectGlobalPosition(const StoredGlobalPosition& stored, VCDGlobalPosition& position) {
    // values[2] and last are read from the record but take no part in the mapping.
    return objectGlobalPosition(stored.flags, stored.values[0], stored.values[1], stored.wide[0], stored.wide[1],
                                position);
}

std::uint32_t storedAlarmWords(const VCDAlarmChanges& changes, StoredAlarmWord (&words)[VCD_MAX_LIST_ENTRIES]) {
    std::uint32_t count = 0;
    std::uint32_t word = 0;
    bool started = false;
    std::uint32_t previous = 0;
    const std::uint32_t entries = changes.count < VCD_MAX_LIST_ENTRIES ? changes.count : VCD_MAX_LIST_ENTRIES;
    for (std::uint32_t i = 0; i < entries; ++i) {
        if (changes.values[i] > 31) continue;
        // The objectIds entry is used as the time of the change, whatever its name says.
        const std::uint32_t time = changes.objectIds[i];
        // A word is written once the time moves on: bits 0 and 2 at time 100, then bit 0 at 200,
        // give {100, 5} and {200, 4}. Only neighbouring entries of equal time are joined. Each
        // word needs at least one entry, so words cannot overflow.
        if (started && time != previous) words[count++] = StoredAlarmWord{previous, word};
        word ^= 1u << changes.values[i];
        previous = time;
        started = true;
    }
    if (started) words[count++] = StoredAlarmWord{previous, word};
    return count;
}

bool StoredPartnerList::open(const BitReader& payload) {
    reader_ = payload;
    return reader_.readU32(time_) && reader_.readU32(objectId_);
}

bool readStoredCrowdRecord(BitReader& reader, std::uint32_t& time, VCDCrowdDensity& crowd) {
    crowd = VCDCrowdDensity{};
    if (!reader.readU32(time) || !reader.readU8(crowd.count)) return false;
    // crowd.count keeps the number as read, even when fewer entries are taken.
    const std::uint32_t entries = crowd.count < VCD_MAX_CROWD_LEVELS ? crowd.count : VCD_MAX_CROWD_LEVELS;
    for (std::uint32_t i = 0; i < entries; ++i) {
        bool present = false;
        if (!reader.readBool(present)) return false;
        crowd.flags[i] = present ? 1 : 0;
        // An absent level takes up just its presence bit.
        if (present && !reader.readBits(crowd.levels[i], 7)) return false;
    }
    reader.alignToByte();
    return true;
}

bool readStoredHeadRecord(BitReader& reader, std::uint32_t& time, std::uint8_t (&record)[kStoredHeadRecordSize]) {
    return reader.readU32(time) && reader.readBytes(record, kStoredHeadRecordSize);
}

std::uint32_t storedHeadObjectId(const std::uint8_t (&record)[kStoredHeadRecordSize]) {
    return std::uint32_t{record[0]} | std::uint32_t{record[1]} << 8 | std::uint32_t{record[2]} << 16 |
           std::uint32_t{record[3]} << 24;
}

std::int32_t storedHeadValue(const std::uint8_t (&record)[kStoredHeadRecordSize]) {
    // The result is signed and lies between -255 and 255: bytes 3 and 10 give -7.
    return std::int32_t{record[9]} - std::int32_t{record[10]};
}
