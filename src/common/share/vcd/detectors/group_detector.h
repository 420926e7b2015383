#pragma once
// The group detector (configuration tag 44): how many objects stand within
// a radius of an object? Each object keeps a table of its near neighbours;
// a neighbour counts once it stayed near for the debounce time. A group
// that reaches the minimum size and grows sends an event.
//
// Made from its tag: construct it with the world state (whose objects and
// metric scales it reads), call decodeSettings with the tag's payload, and
// on success hand it to C_VCDWorldState::addGroup.

#include <cstdint>

#include "common/share/vcd/scene/detector_ifc.h"
#include "common/share/vcd/metadata/object_records.h"

class C_VCDGeometryComponentIfc;

inline constexpr char C_VCDGroupDetector_className[] = "C_VCDGroupDetector";

// The distance of two object positions in 16.16 metres: Euclidean for two
// plane positions (metres); for two geographic ones (x latitude, y
// longitude, degrees) sqrt(dlat^2 + (cos(mean latitude) dlon)^2) in radians
// times the earth radius 6371000 m x 65536. False for positions of
// different kinds, and for a geographic distance above 2^31 - 1 ("Distance
// too high").
bool positionDistance(const VCDGlobalPosition& a, const VCDGlobalPosition& b, std::int64_t& distance);

// Centimetres to 16.16 metres as the group and loitering radii are taken:
// floor(cm x 256 / 100) x 256.
inline std::int64_t radiusFromCentimetres(std::uint32_t cm) { return (std::int64_t{cm} * 256 / 100) * 256; }

class C_VCDGroupDetector : public C_VCDPrimitiveOf<C_VCDGroupDetector, C_VCDGroupDetectorIfc, C_VCDGroupDetector_className> {
public:
    static constexpr std::uint32_t EVENT_GROUP_INCREASED = 0xE0000;
    static constexpr std::uint32_t maxEntries = 32;
    static constexpr std::uint32_t stateSize = 408;
    // Entries not refreshed for this long are dropped (5 s).
    static constexpr std::uint32_t entryExpiry = 450000;
    static constexpr std::uint32_t freeId = 0xFFFFFFFFu;

    struct Entry {
        std::uint32_t objectId;  // freeId when free
        std::uint32_t time;      // near from then on (new), or last seen near
        std::uint8_t confirmed;
        std::uint8_t spare[3];
    };
    struct State {
        Entry entries[maxEntries];
        std::int32_t box[4];  // stays zero
        std::uint32_t startTime;
        std::int16_t lastUsed;  // -1 none
        std::uint16_t size;
    };
    static_assert(sizeof(State) == stateSize);

    explicit C_VCDGroupDetector(const C_VCDGeometryComponentIfc* world = nullptr) : world_(world) {}
    C_VCDGroupDetector(const C_VCDGroupDetector&) = default;
    C_VCDGroupDetector& operator=(const C_VCDGroupDetector&) = default;

    // Id, debounce (ticks), distance (cm), minimum size, count-unconfirmed
    // flag; false, the detector unchanged, for a short payload.
    [[nodiscard]] bool decodeSettings(const std::uint8_t* payload, std::uint32_t length) override;

    void updateObject(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink) override;
    void updateFace(C_VCDObjectState& face, std::uint8_t* state, C_EventSink* sink) override;
    std::uint32_t objectStateSize() const override { return stateSize; }
    void resetObjectState(std::uint8_t* state) override;

    std::uint16_t detectorId() const override { return id_; }
    std::uint32_t groupStartTime(const std::uint8_t* state) const override;

    std::uint32_t debounce() const { return debounce_; }
    std::uint16_t distance() const { return distance_; }
    std::uint16_t minimumSize() const { return minimumSize_; }
    bool countsUnconfirmed() const { return countUnconfirmed_ != 0; }
    // The object and the other one stand within the radius.
    bool isNear(const C_VCDObjectState& object, const C_VCDObjectState& other) const;

    static State loadState(const std::uint8_t* state);

private:
    void update(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink);

    const C_VCDGeometryComponentIfc* world_ = nullptr;
    std::uint16_t id_ = 0;
    std::uint32_t debounce_ = 0;
    std::uint16_t distance_ = 0;
    std::uint16_t minimumSize_ = 0;
    std::uint16_t countUnconfirmed_ = 0;
};
