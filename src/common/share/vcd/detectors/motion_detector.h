#pragma once
// The motion detector (configuration tag 55): is the share of moving blocks
// inside a field within a range, and (optionally) is there a moving region
// of a size within limits? The condition becomes the alarm flag through the
// hold rule. Also the pieces the map-based detectors share: the hold rule,
// the block grid of a map and the blocks of a field.
//
// Made from its tag: construct it with the world state (its geometry
// component interface) and the world state's motion map
// (C_VCDWorldState::motionMap()), call decodeSettings with the tag's
// payload, and on success hand it to C_VCDWorldState::addMotion. The field
// (an area of the world state) may be configured before or after it: the
// field's blocks are found at the first evaluated frame.

#include <cstdint>

#include "common/share/vcd/scene/detector_ifc.h"
#include "common/share/vcd/metadata/layer_tag_records.h"

class C_VCDGeometryComponentIfc;

// The longest hold time, 2 hours in ticks.
inline constexpr std::uint32_t vcdMaxHoldTime = 10800000;

// When the condition becomes true the start is taken; the alarm is set once
// it has held for holdTime, and the start follows now - holdTime once more
// than twice holdTime passed (so the difference never wraps). A false
// condition clears it all.
struct C_VCDHoldRule {
    std::uint32_t start = 0;
    bool active = false;
    bool alarm = false;

    void update(bool condition, std::uint32_t now, std::uint32_t holdTime);
};

// A block map's grid: columns, rows, block width and height in pixels, and
// the pixel offset of the first block (the map header's width, height and
// extents 1 to 4).
struct C_VCDBlockGrid {
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
    std::uint32_t blockWidth = 0;
    std::uint32_t blockHeight = 0;
    std::uint32_t xOffset = 0;
    std::uint32_t yOffset = 0;

    static C_VCDBlockGrid of(const VCDMapHeader& header);
    bool operator==(const C_VCDBlockGrid&) const = default;
    // Columns and rows clamped to the 128 a map holds.
    std::uint32_t usedColumns() const { return columns < VCD_MAP_MAX_SIDE ? columns : VCD_MAP_MAX_SIDE; }
    std::uint32_t usedRows() const { return rows < VCD_MAP_MAX_SIDE ? rows : VCD_MAP_MAX_SIDE; }
};

// The blocks of a grid that lie in a field: an area of the world state,
// tested per block with the area's trigger option (its mode byte): 0 and 1
// the block centre inside the polygon, 2 and 3 the block rectangle with the
// area's two box tests, 4 (where allowed) the middle of the block's lower
// edge. No field, or a field the world state does not know, takes every
// block. Also the field's debounce time, the hold time of the detector.
class C_VCDBlockField {
public:
    enum : std::uint32_t {
        TRIGGER_CENTRE = 0,
        TRIGGER_CENTRE_TOO = 1,
        TRIGGER_BOX = 2,
        TRIGGER_BOX_TOP_LEFT = 3,
        TRIGGER_LOWER_EDGE = 4,
    };

    // Rebuilds the mask when the grid or the frame size differs from the one
    // it was built for (or it was never built). True when it was rebuilt.
    [[nodiscard]] bool update(const C_VCDGeometryComponentIfc& world, std::uint16_t field, const C_VCDBlockGrid& grid,
                              bool lowerEdgeAllowed);
    // Forgets the mask: the next update rebuilds it.
    void invalidate() { built_ = false; }

    bool contains(std::uint32_t column, std::uint32_t row) const {
        return column < VCD_MAP_MAX_SIDE && row < VCD_MAP_MAX_SIDE &&
               ((bits_[row][column / 8] >> (column % 8)) & 1) != 0;
    }
    // The non-zero cells of a map that lie in the mask.
    std::uint32_t countActive(const std::uint8_t (&cells)[VCD_MAP_MAX_SIDE][VCD_MAP_MAX_SIDE]) const;
    std::uint32_t blocks() const { return blocks_; }
    std::uint32_t holdTime() const { return holdTime_; }
    const C_VCDBlockGrid& grid() const { return grid_; }

private:
    bool blockInField(const C_VCDGeometryComponentIfc& world, std::uint16_t field, std::uint32_t trigger,
                      std::uint32_t column, std::uint32_t row) const;

    std::uint8_t bits_[VCD_MAP_MAX_SIDE][VCD_MAP_MAX_SIDE / 8] = {};
    // Per row the first and the end byte of bits_ with bits set, and the
    // rows that have any.
    std::uint8_t rowBytes_[VCD_MAP_MAX_SIDE][2] = {};
    std::uint32_t firstRow_ = 0;
    std::uint32_t endRow_ = 0;
    std::uint32_t blocks_ = 0;
    std::uint32_t holdTime_ = 0;
    C_VCDBlockGrid grid_;
    std::uint16_t frameWidth_ = 0;
    std::uint16_t frameHeight_ = 0;
    bool built_ = false;
};

// The debounce in ticks (at most vcdMaxHoldTime) of the world state's area
// detector with this id; 0 when there is none or the interface is not a
// world state.
std::uint32_t fieldDebounce(const C_VCDGeometryComponentIfc& world, std::uint16_t field);

inline constexpr char C_VCDMotionDetector_className[] = "C_VCDMotionDetector";

class C_VCDMotionDetector : public C_VCDPrimitiveOf<C_VCDMotionDetector, C_VCDMotionDetectorIfc, C_VCDMotionDetector_className> {
public:
    // Region sizes are in 1/25600 of the frame area.
    static constexpr std::uint32_t sizeScale = 25600;

    // The world state's geometry components (times, frame size, areas) and
    // its motion map; either may be null, which leaves the alarm clear.
    C_VCDMotionDetector(const C_VCDGeometryComponentIfc* world, const VCDMotionMap* map) : world_(world), map_(map) {}
    C_VCDMotionDetector(const C_VCDMotionDetector&) = default;
    C_VCDMotionDetector& operator=(const C_VCDMotionDetector&) = default;

    // Id, field, minimum and maximum share, minimum and maximum region size;
    // a payload of 6 bytes stops before the sizes, which then take 0 and
    // 25600. A maximum share not above the minimum becomes 100. False, the
    // detector unchanged, for a payload that does not decode.
    [[nodiscard]] bool decodeSettings(const std::uint8_t* payload, std::uint32_t length) override;

    // Takes the frame size the region limits are measured against.
    void rescale(std::uint16_t width, std::uint16_t height, const ptzPosition& camera, PTZ_TransformIfc* transform,
                 bool force) override;
    void evaluateFrame() override;

    std::uint16_t detectorId() const override { return id_; }
    std::uint32_t level() const override { return hold_.alarm ? 1 : 0; }

    std::uint16_t field() const { return field_; }
    std::uint8_t minimumShare() const { return minimumShare_; }
    std::uint8_t maximumShare() const { return maximumShare_; }
    std::uint16_t minimumSize() const { return minimumSize_; }
    std::uint16_t maximumSize() const { return maximumSize_; }
    // The region limits in blocks for the current frame and grid.
    std::uint32_t minimumBlocks() const { return minimumBlocks_; }
    std::uint32_t maximumBlocks() const { return maximumBlocks_; }
    bool sizeLimited() const { return minimumSize_ != 0 || maximumSize_ < sizeScale; }
    // Moving blocks inside the field in the last evaluated frame.
    std::uint32_t activeBlocks() const { return activeBlocks_; }
    const C_VCDBlockField& blockField() const { return fieldBlocks_; }
    const C_VCDHoldRule& hold() const { return hold_; }

private:
    void updateLimits();
    bool regionWithinLimits() const;

    const C_VCDGeometryComponentIfc* world_ = nullptr;
    const VCDMotionMap* map_ = nullptr;
    std::uint16_t id_ = 0;
    std::uint16_t field_ = 0;
    std::uint8_t minimumShare_ = 0;
    std::uint8_t maximumShare_ = 100;
    std::uint16_t minimumSize_ = 0;
    std::uint16_t maximumSize_ = sizeScale;
    std::uint16_t frameWidth_ = 0;
    std::uint16_t frameHeight_ = 0;
    std::uint32_t minimumBlocks_ = 0;
    std::uint32_t maximumBlocks_ = 0;
    std::uint32_t activeBlocks_ = 0;
    C_VCDBlockField fieldBlocks_;
    C_VCDHoldRule hold_;
};

// The region limits in blocks of a frame of frameArea pixels and blocks of
// blockArea pixels for sizes in 1/25600 of the frame (64-bit products).
std::uint32_t motionMinimumBlocks(std::uint64_t frameArea, std::uint32_t minimumSize, std::uint32_t blockArea);
std::uint32_t motionMaximumBlocks(std::uint64_t frameArea, std::uint32_t maximumSize, std::uint32_t blockArea);
