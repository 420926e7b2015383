/*
 * Turns a map of moving blocks into a debounced alarm flag. For each frame evaluateFrame brings
 * the field's block mask up to date, counts the moving blocks under it, tests their share and, if
 * sizes are limited, the regions, then passes the outcome to the hold rule. The mask is cached and
 * rebuilt on a new grid or frame size or after invalidate(), and a rebuild also renews the region
 * limits, which depend on the block size. The world state and the map are only read.
 */
#include "common/share/vcd/detectors/motion_detector.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "common/foundation/bit_reader.h"
#include "common/foundation/trace_log.h"
#include "common/share/vcd/scene/block_map_labelling.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "common/share/vcd/scene/world_state_ifc.h"

namespace {

std::uint32_t saturate32(std::uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v); }

constexpr std::uint32_t kShortMotionPayload = 6;
constexpr std::uint32_t kMotionPayload = 10;

}  // namespace

// Hold rule.

void C_VCDHoldRule::update(bool condition, std::uint32_t now, std::uint32_t holdTime) {
    // With holdTime 100 and a start at 1000, the alarm comes at 1100. At 1201 the elapsed 201
    // exceeds 200, so start moves to 1101 and the alarm stays. One false frame loses all the time
    // gathered; a holdTime of 0 raises the alarm in the first true frame.
    if (!condition) {
        active = false;
        alarm = false;
        return;
    }
    // A start ahead of now (time ran backwards) starts the hold again.
    if (!active || static_cast<std::int32_t>(now - start) < 0) {
        active = true;
        start = now;
    }
    const std::uint32_t elapsed = now - start;
    if (elapsed >= holdTime) alarm = true;
    // The product is taken in 64 bits because twice a large holdTime does not fit in 32.
    if (std::uint64_t{elapsed} > 2 * std::uint64_t{holdTime}) start = now - holdTime;
}

// Grid and field.

C_VCDBlockGrid C_VCDBlockGrid::of(const VCDMapHeader& h) {
    return C_VCDBlockGrid{h.width, h.height, h.extent1, h.extent2, h.extent3, h.extent4};
}

// Works out the block's pixel rectangle in 64 bits and cuts it to the 32-bit range. Right and
// bottom are inclusive: with 8-pixel blocks and no offset, column 3 covers 24 to 31 and its centre
// is 28. A block side of 0 counts as 1.
bool C_VCDBlockField::blockInField(const C_VCDGeometryComponentIfc& world, std::uint16_t field, std::uint32_t trigger,
                                   std::uint32_t column, std::uint32_t row) const {
    const std::int64_t width = std::max<std::uint32_t>(grid_.blockWidth, 1);
    const std::int64_t height = std::max<std::uint32_t>(grid_.blockHeight, 1);
    const std::int64_t left = std::int64_t{grid_.xOffset} + column * width;
    const std::int64_t top = std::int64_t{grid_.yOffset} + row * height;
    auto pixel = [](std::int64_t v) { return static_cast<std::int32_t>(std::min<std::int64_t>(v, 0x7FFFFFFF)); };
    const std::int32_t box[4] = {pixel(left), pixel(top), pixel(left + width - 1), pixel(top + height - 1)};
    switch (trigger) {
        case TRIGGER_CENTRE:
        case TRIGGER_CENTRE_TOO:
            return world.isInsideArea(field, pixel(left + width / 2), pixel(top + height / 2));
        case TRIGGER_BOX:
            return world.isBoxInsideArea(field, box);
        case TRIGGER_BOX_TOP_LEFT:
            return world.isBoxInsideAreaTopLeft(field, box);
        case TRIGGER_LOWER_EDGE:
            return world.isInsideArea(field, pixel(left + width / 2), box[3]);
        default:
            return false;
    }
}

bool C_VCDBlockField::update(const C_VCDGeometryComponentIfc& world, std::uint16_t field, const C_VCDBlockGrid& grid,
                             bool lowerEdgeAllowed) {
    const std::uint16_t frameWidth = world.frameWidth();
    const std::uint16_t frameHeight = world.frameHeight();
    // The field id and the area's shape are not part of this comparison, so a change of either
    // needs invalidate() to take effect.
    if (built_ && grid == grid_ && frameWidth == frameWidth_ && frameHeight == frameHeight_) return false;
    // The key is stored before the trigger is checked. An unsupported trigger therefore leaves an
    // empty mask that is kept, and the trace line is written once per rebuild rather than in each
    // frame.
    built_ = true;
    grid_ = grid;
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    std::memset(bits_, 0, sizeof bits_);
    std::memset(rowBytes_, 0, sizeof rowBytes_);
    firstRow_ = 0;
    endRow_ = 0;
    blocks_ = 0;
    holdTime_ = 0;

    // A whole-frame mask also keeps the hold time of 0 set above, so its alarm follows the
    // condition at once.
    const bool whole = field == 0 || !world.isValidArea(field);
    std::uint32_t trigger = TRIGGER_CENTRE;
    if (!whole) {
        std::uint32_t word = 0;
        world.areaSettingWord(field, word);
        trigger = word & 0xFF;
        holdTime_ = fieldDebounce(world, field);
        if (trigger > TRIGGER_LOWER_EDGE || (trigger == TRIGGER_LOWER_EDGE && !lowerEdgeAllowed)) {
            if (traceLogEnabled()) traceLogPrintf("Unknown Filed option %u\n", trigger);
            return true;
        }
    }
    for (std::uint32_t r = 0; r < grid.usedRows(); ++r) {
        for (std::uint32_t c = 0; c < grid.usedColumns(); ++c) {
            if (!whole && !blockInField(world, field, trigger, c, r)) continue;
            // Column 13 is bit 5 of byte 1; contains and countActive rely on the same layout.
            bits_[r][c / 8] = static_cast<std::uint8_t>(bits_[r][c / 8] | (1u << (c % 8)));
            ++blocks_;
        }
    }
    // The extent of the set bits, for the count.
    for (std::uint32_t r = 0; r < grid.usedRows(); ++r) {
        std::uint32_t first = VCD_MAP_MAX_SIDE / 8, end = 0;
        for (std::uint32_t b = 0; b < VCD_MAP_MAX_SIDE / 8; ++b) {
            if (bits_[r][b] == 0) continue;
            first = std::min(first, b);
            end = b + 1;
        }
        if (end == 0) continue;
        rowBytes_[r][0] = static_cast<std::uint8_t>(first);
        rowBytes_[r][1] = static_cast<std::uint8_t>(end);
        // endRow_ is at least 1 once a row with bits was found, so 0 still means none and this row
        // is the first.
        if (endRow_ == 0) firstRow_ = r;
        endRow_ = r + 1;
    }
    return true;
}

std::uint32_t C_VCDBlockField::countActive(const std::uint8_t (&cells)[VCD_MAP_MAX_SIDE][VCD_MAP_MAX_SIDE]) const {
    // Eight cells a mask byte, over the bytes that have bits set.
    std::uint32_t active = 0;
    for (std::uint32_t r = firstRow_; r < endRow_; ++r) {
        for (std::uint32_t b = rowBytes_[r][0]; b < rowBytes_[r][1]; ++b) {
            const std::uint32_t mask = bits_[r][b];
            if (mask == 0) continue;
            const std::uint8_t* p = &cells[r][b * 8];
            // Cells may hold any non-zero value, so each is reduced to 0 or 1 before it meets the
            // lowest bit of the shifted mask. Mask 5 with the first two cells moving adds 1, as
            // the second cell is not in the field.
            for (std::uint32_t k = 0; k < 8; ++k) active += static_cast<std::uint32_t>(p[k] != 0) & (mask >> k);
        }
    }
    return active;
}

std::uint32_t fieldDebounce(const C_VCDGeometryComponentIfc& world, std::uint16_t field) {
    // With this cap, start trails now by at most 21600000 ticks after an update, far below the
    // 2^31 at which the hold rule would take it for a start ahead of now.
    return field == 0 ? 0 : std::min(world.areaDebounce(field), vcdMaxHoldTime);
}

// Motion detector.

std::uint32_t motionMinimumBlocks(std::uint64_t frameArea, std::uint32_t minimumSize, std::uint32_t blockArea) {
    // The pixel count is rounded to the nearest and the block count down, while the maximum below
    // rounds up both times, so the range errs on the wide side. For a frame of 307200 pixels, size
    // 256 is 3072 pixels; with blocks of 100 pixels it gives 30 as a minimum and 31 as a maximum.
    const std::uint64_t pixels = (frameArea * minimumSize + 12800) / C_VCDMotionDetector::sizeScale;
    return saturate32(pixels / std::max<std::uint32_t>(blockArea, 1));
}

std::uint32_t motionMaximumBlocks(std::uint64_t frameArea, std::uint32_t maximumSize, std::uint32_t blockArea) {
    const std::uint64_t pixels =
        (frameArea * maximumSize + C_VCDMotionDetector::sizeScale - 1) / C_VCDMotionDetector::sizeScale;
    const std::uint64_t area = std::max<std::uint32_t>(blockArea, 1);
    return saturate32((pixels + area - 1) / area);
}

bool C_VCDMotionDetector::decodeSettings(const std::uint8_t* payload, std::uint32_t length) {
    // The short form ends before the sizes: read it with their defaults.
    std::uint8_t padded[kMotionPayload] = {0, 0, 0, 0, 0, 0, 0, 0, sizeScale >> 8, sizeScale & 0xFF};
    if (payload != nullptr && length == kShortMotionPayload) {
        // Only the first six bytes are replaced; the last four keep a minimum size of 0 and a
        // maximum of sizeScale, high byte first.
        std::memcpy(padded, payload, kShortMotionPayload);
        payload = padded;
        length = kMotionPayload;
    }
    if (payload == nullptr) return false;
    BitReader reader(payload, length);
    MotionDetectorSettings s{};
    if (!decodeKIVConfigMotionDetectorSettings(reader, s)) return false;
    id_ = s.id;
    field_ = s.word8;
    minimumShare_ = s.byteA;
    maximumShare_ = s.byteB > s.byteA ? s.byteB : 100;
    minimumSize_ = s.wordC;
    maximumSize_ = s.wordE;
    // The new field may have other blocks. Forgetting the mask also makes the next evaluateFrame
    // recompute the block limits from the new sizes, which are not applied here.
    fieldBlocks_.invalidate();
    hold_ = C_VCDHoldRule{};
    activeBlocks_ = 0;
    return true;
}

void C_VCDMotionDetector::rescale(std::uint16_t width, std::uint16_t height, const ptzPosition&, PTZ_TransformIfc*,
                                  bool) {
    if (width == frameWidth_ && height == frameHeight_) return;
    frameWidth_ = width;
    frameHeight_ = height;
    updateLimits();
}

void C_VCDMotionDetector::updateLimits() {
    std::uint64_t area = std::uint64_t{frameWidth_} * frameHeight_;
    // Until rescale has delivered a frame size, the world state's own size is used.
    if (area == 0 && world_ != nullptr) area = std::uint64_t{world_->frameWidth()} * world_->frameHeight();
    const C_VCDBlockGrid& g = fieldBlocks_.grid();
    const std::uint64_t blockArea = std::uint64_t{g.blockWidth} * g.blockHeight;
    const std::uint32_t block = blockArea > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(blockArea);
    minimumBlocks_ = motionMinimumBlocks(area, minimumSize_, block);
    maximumBlocks_ = motionMaximumBlocks(area, maximumSize_, block);
}

bool C_VCDMotionDetector::regionWithinLimits() const {
    // The labelling marks the cells it visits: label a copy of the moving
    // blocks, never the world state's map.
    VCDMotionMap copy;
    // Only the used rows and columns are filled, which matches the width and height given to the
    // view once they are within the map's side. The copy takes the moving blocks of the whole map,
    // not just those in the field.
    copy.width = map_->width;
    copy.height = map_->height;
    const C_VCDBlockGrid g = C_VCDBlockGrid::of(*map_);
    for (std::uint32_t r = 0; r < g.usedRows(); ++r) {
        for (std::uint32_t c = 0; c < g.usedColumns(); ++c) copy.cells[r][c] = map_->cells[r][c] != 0 ? 1 : 0;
    }
    return selectComponentsBySize(blockMapView(copy), minimumBlocks_, maximumBlocks_, nullptr);
}

void C_VCDMotionDetector::evaluateFrame() {
    if (world_ == nullptr || map_ == nullptr) {
        // Without its inputs the detector drops a running hold, so the alarm cannot stay set on
        // old data.
        hold_.update(false, 0, 0);
        return;
    }
    const C_VCDBlockGrid grid = C_VCDBlockGrid::of(*map_);
    // This must come before the count: the mask has to fit the map's present grid, and
    // updateLimits reads the block size from it.
    if (fieldBlocks_.update(*world_, field_, grid, true)) updateLimits();

    const std::uint32_t active = fieldBlocks_.countActive(map_->cells);
    activeBlocks_ = active;
    const std::uint64_t blocks = fieldBlocks_.blocks();
    const std::uint64_t share = std::uint64_t{active} * 100;
    // Both sides are multiplied out, so no division rounds the share and an empty field cannot
    // divide by zero. With 40 blocks, 10 moving and a range of 20 to 30, 1000 lies between 800 and
    // 1200. At least one moving block is needed even when the minimum share is 0.
    bool condition = active > 0 && share >= minimumShare_ * blocks && maximumShare_ * blocks >= share;
    // The labelling runs only when the share already fits, which spares the copy in quiet frames.
    if (condition && sizeLimited()) condition = regionWithinLimits();
    hold_.update(condition, world_->currentTime(), fieldBlocks_.holdTime());
}

