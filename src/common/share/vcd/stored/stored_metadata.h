#pragma once
// Readers of the compact stored form of recorded metadata: the lists and
// histories that replace the per-frame object tags of the live stream. Each
// reader takes the payload of one tag (or one entry of it) and never reads
// past it; malformed data ends the list or history it belongs to.

#include <cstdint>

#include "common/foundation/bit_reader.h"
#include "common/share/vcd/metadata/layer_tag_records.h"
#include "common/share/vcd/metadata/object_records.h"

// The times of the stored form are 90 kHz ticks; steps are milliseconds.
inline constexpr std::uint32_t kStoredTicksPerMillisecond = 90;

// A little-endian base-128 number: 7 value bits a byte, the top bit set on
// every byte but the last. False, with the reader moved to the end of what
// was read, when the data ends first, when more than five bytes would be
// needed, or when the fifth byte carries bits beyond 32.
[[nodiscard]] bool readStoredVarUInt(BitReader& reader, std::uint32_t& value);

// One record of a property history.
struct StoredPropertyRecord {
    std::uint8_t type = 0;
    std::uint32_t length = 0;
    const std::uint8_t* payload = nullptr;
    std::uint32_t time = 0;
};

// Walks a property history: object id, start time, then records of type,
// length, payload and time step.
class StoredPropertyHistory {
public:
    // False for a history shorter than its 8-byte head.
    [[nodiscard]] bool open(const std::uint8_t* data, std::uint32_t size);
    // The next record; false at the end, also when a record's length runs
    // past the end or a number is malformed (the rest is ignored). A record
    // whose own bytes are complete is still given when its step is cut off.
    [[nodiscard]] bool next(StoredPropertyRecord& record);

    std::uint32_t objectId() const { return objectId_; }
    std::uint32_t startTime() const { return startTime_; }
    // The walk stopped at bytes that do not form a record.
    bool malformed() const { return malformed_; }

private:
    BitReader reader_;
    std::uint32_t objectId_ = 0;
    std::uint32_t startTime_ = 0;
    std::uint32_t time_ = 0;
    bool ended_ = true;
    bool malformed_ = false;
};

// Record types of a history (the object sub-tag ids).
enum : std::uint8_t {
    kStoredClassProperty = 6,
    kStoredHsvProperty = 8,
    kStoredGlobalPositionProperty = 20,
    kStoredVelocityProperty = 22,
    kStoredViewedAreaProperty = 23,
    kStoredVideoSourceProperty = 24,
    kStoredDetectorInfoProperty = 26,
};

// The largest payload a record of the type can hold; 0 for types the
// unpacker does not know.
std::uint32_t storedPropertyCapacity(std::uint8_t type);

// The bit of a class code (class index + 1); false for code 0 (no class)
// and for codes beyond the 32-bit mask.
bool storedClassMask(std::uint8_t code, std::uint32_t& mask);
// The class bit of a detector class.
inline std::uint32_t storedDetectorClassMask(std::uint8_t detectorClass) {
    return 1u << ((detectorClass + 8u) % 32u);
}
inline constexpr std::uint8_t kStoredNoDetectorClass = 247;

// Payload readers of the record types.
struct StoredDetectorInfo {
    std::uint32_t value;
    std::uint8_t detectorClass;
    std::uint32_t confidence;
};
[[nodiscard]] bool readStoredDetectorInfo(const std::uint8_t* payload, std::uint32_t length, StoredDetectorInfo& info);
[[nodiscard]] bool readStoredVelocity(const std::uint8_t* payload, std::uint32_t length, std::uint16_t& velocity);
// Three optional 16-bit values: the first is required.
struct StoredViewedArea {
    std::uint16_t values[3];
    bool present[3];
};
[[nodiscard]] bool readStoredViewedArea(const std::uint8_t* payload, std::uint32_t length, StoredViewedArea& area);
// A byte and two flag bits; the record must be exactly 2 bytes long.
[[nodiscard]] bool readStoredVideoSource(const std::uint8_t* payload, std::uint32_t length, std::uint8_t& source,
                                         std::uint8_t& flags);
// Two presence bits, then three 32-bit values and two 64-bit values and a
// 32-bit value as the bits say.
struct StoredGlobalPosition {
    std::uint8_t flags;
    std::uint32_t values[3];
    std::uint64_t wide[2];
    std::uint32_t last;
};
[[nodiscard]] bool readStoredGlobalPosition(const std::uint8_t* payload, std::uint32_t length,
                                            StoredGlobalPosition& position);
// The object's position that a stored record gives, as objectGlobalPosition
// maps it: the first two values are the plane position, the two wide values
// latitude and longitude. False when the record holds neither.
[[nodiscard]] bool storedObjectGlobalPosition(const StoredGlobalPosition& stored, VCDGlobalPosition& position);

// The alarm words of an alarm-changes list: each entry toggles one bit of a
// word that starts clear; entries of equal time give one word. Entries
// whose bit number is beyond 31 are ignored. The count of words written.
struct StoredAlarmWord {
    std::uint32_t time;
    std::uint32_t word;
};
std::uint32_t storedAlarmWords(const VCDAlarmChanges& changes, StoredAlarmWord (&words)[VCD_MAX_LIST_ENTRIES]);

// Merge and split lists: time, object id, then partner ids to the end.
class StoredPartnerList {
public:
    // False for a payload shorter than its 8-byte head.
    [[nodiscard]] bool open(const BitReader& payload);
    // The next partner; a cut-off id ends the list.
    [[nodiscard]] bool next(std::uint32_t& partner) { return reader_.readU32(partner); }
    std::uint32_t time() const { return time_; }
    std::uint32_t objectId() const { return objectId_; }

private:
    BitReader reader_;
    std::uint32_t time_ = 0;
    std::uint32_t objectId_ = 0;
};

// One crowd entry: time, count, then a present bit and a 7-bit level for
// each of the first three entries, padded to a byte. False for a short
// entry.
[[nodiscard]] bool readStoredCrowdRecord(BitReader& reader, std::uint32_t& time, VCDCrowdDensity& crowd);

// One head entry: time, then a 16-byte record whose first four bytes are the
// object id, least significant first.
inline constexpr std::uint32_t kStoredHeadRecordSize = 16;
[[nodiscard]] bool readStoredHeadRecord(BitReader& reader, std::uint32_t& time,
                                        std::uint8_t (&record)[kStoredHeadRecordSize]);
std::uint32_t storedHeadObjectId(const std::uint8_t (&record)[kStoredHeadRecordSize]);
// Byte 9 minus byte 10.
std::int32_t storedHeadValue(const std::uint8_t (&record)[kStoredHeadRecordSize]);
