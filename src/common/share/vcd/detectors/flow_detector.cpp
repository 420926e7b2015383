/*
 * Turns each frame's flow map into a yes or no answer for one field. Decoded settings are boiled
 * down to a 256-entry table, so testing a block is one lookup by its direction code. evaluateFrame
 * drives the rest: it refreshes the field's blocks, lets learn() replace direction 1 if a learning
 * period is set, counts matching blocks and passes the result to the hold rule. Settings must be
 * decoded before frames are evaluated, and the table must be rebuilt whenever a direction,
 * tolerance or speed class changes.
 */
#include "common/share/vcd/detectors/flow_detector.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "common/foundation/bit_reader.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "common/share/vcd/metadata/direction_code.h"
#include "common/share/vcd/scene/world_state_ifc.h"

namespace {

constexpr std::uint8_t kHasFlow = 0x80;
constexpr std::uint8_t kSectorMask = 0x1F;
// A second direction with a tolerance below this (1/256 of a turn) is unused.
constexpr std::uint8_t kSecondDirectionTolerance = 4;

// Code 0xA3, for example, has flow, sector 3 and length class 1.
std::uint32_t sectorOf(std::uint8_t code) { return code & kSectorMask; }
std::uint32_t classOf(std::uint8_t code) { return (code >> 5) & 3u; }

}  // namespace

namespace flow_learning {

// Takes the shorter way round the circle: sectors 30 and 2 differ by 28, which gives min(28, 4) =
// 4. The result is at most 16.
std::uint32_t circularDistance(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t d = (a > b ? a - b : b - a) % sectors;
    return std::min(d, sectors - d);
}

std::uint32_t bestSector(const std::uint64_t (&histogram)[sectors]) {
    std::uint64_t h[sectors];
    std::copy(std::begin(histogram), std::end(histogram), h);
    // Each pass quarters the bins of the copy, so a total of 1000000 ends near 250000. With the
    // total at most maxTotal and the largest weight 16064, a cost stays below 2^32.
    for (;;) {
        std::uint64_t total = 0;
        for (std::uint64_t v : h) total += v;
        if (total <= maxTotal) break;
        for (std::uint64_t& v : h) v >>= 2;
    }
    std::uint32_t best = 0;
    std::uint64_t bestCost = 0;
    for (std::uint32_t d = 0; d < sectors; ++d) {
        std::uint64_t cost = 0;
        for (std::uint32_t k = 0; k < sectors; ++k) {
            cost += std::uint64_t{weights[std::min(circularDistance(k, d), 5u)]} * h[k];
        }
        // The strict comparison keeps the lowest sector on a tie. An empty histogram would yield
        // sector 0, so learn() checks for a zero total first.
        if (d == 0 || cost < bestCost) {
            best = d;
            bestCost = cost;
        }
    }
    return best;
}

// learn() multiplies the counted sum by 3 minus this result, so fewer neighbours are made up for
// by a larger factor: 1, 2 or 3.
std::uint32_t neighbours(std::uint32_t toleranceSectors) {
    if (toleranceSectors == 15) return 0;
    if (toleranceSectors == 14) return 1;
    return 2;
}

}  // namespace flow_learning

// Class 0 passes only for a range that reaches from 18 or below to above 31. Examples: 10 to 25
// gives classes 1 to 2, 20 to 40 gives 2 to 3, and 31 to 40 gives 3 alone.
C_VCDSpeedClasses C_VCDSpeedClasses::of(std::uint32_t low, std::uint32_t high) {
    if (low <= 18 && high > 31) return {0, 3};
    // A range given upside down lets every speed of a moving block through.
    if (high < low) return {1, 3};
    // The upside-down test has to come first: low 25 with high 10 would otherwise end here as
    // class 1 only.
    if (high > 0 && high < 20) return {1, 1};
    if (high <= 31) return {static_cast<std::uint8_t>(low < 19 ? 1 : 2), 2};
    return {static_cast<std::uint8_t>(low > 30 ? 3 : 2), 3};
}

bool C_VCDFlowDetector::decodeSettings(const std::uint8_t* payload, std::uint32_t length) {
    if (payload == nullptr) return false;
    BitReader reader(payload, length);
    // Decoding goes into a local, so a failure returns before any member has changed.
    FlowDetector s{};
    if (!decodeKIVConfigFlowDetectorSettings(reader, s)) return false;
    // On the wire: direction 1, tolerance 1, direction 2, tolerance 2.
    const std::uint8_t angle1 = s.byteA, tolerance1 = s.byteC, angle2 = s.byteB, tolerance2 = s.byteD;
    id_ = s.id;
    field_ = s.word8;
    learningPeriod_ = s.word14;
    // With learning on, the configured angle is ignored and direction 1 matches nothing until
    // learn() accepts a sector.
    direction1_ = learningPeriod_ != 0 ? unusedDirection : directionSectorOfAngle(angle1);
    tolerance1_ = static_cast<std::uint8_t>(sectorsOfTolerance(tolerance1));
    direction2_ = tolerance2 < kSecondDirectionTolerance ? unusedDirection : directionSectorOfAngle(angle2);
    tolerance2_ = static_cast<std::uint8_t>(sectorsOfTolerance(tolerance2));
    speedLow_ = s.wordE;
    speedHigh_ = s.word10;
    classes_ = C_VCDSpeedClasses::of(speedLow_, speedHigh_);
    minimumShare_ = s.byte12;
    maximumShare_ = s.byte13 > s.byte12 ? s.byte13 : 100;
    slotTicks_ = std::uint32_t{learningPeriod_} * flow_learning::slotTicksPerUnit;
    minimumLearned_ = 0;
    matched_ = 0;
    fieldBlocks_.invalidate();
    hold_ = C_VCDHoldRule{};
    learningStarted_ = false;
    clearLearning(0);
    // Comes last because the table is computed from the directions, tolerances and classes set
    // above.
    buildMatchTable();
    return true;
}

bool C_VCDFlowDetector::codeMatches(std::uint8_t code) const {
    if ((code & kHasFlow) == 0 || !classes_.contains(classOf(code))) return false;
    const std::uint32_t sector = sectorOf(code);
    // Tolerance is inclusive: direction 30 with tolerance 4 accepts sectors 26 to 31 and 0 to 2.
    // The unused check is needed because circularDistance would reduce 100 to sector 4.
    if (direction1_ != unusedDirection && flow_learning::circularDistance(sector, direction1_) <= tolerance1_) {
        return true;
    }
    return direction2_ != unusedDirection && flow_learning::circularDistance(sector, direction2_) <= tolerance2_;
}

void C_VCDFlowDetector::buildMatchTable() {
    for (std::uint32_t code = 0; code < 256; ++code) {
        matchTable_[code] = codeMatches(static_cast<std::uint8_t>(code)) ? 1 : 0;
    }
}

// Slots and sum are cleared together, since sum_ must equal the total of all slots for each
// sector.
void C_VCDFlowDetector::clearLearning(std::uint32_t now) {
    for (auto& slot : slotCounts_) std::fill(std::begin(slot), std::end(slot), 0u);
    std::fill(std::begin(sum_), std::end(sum_), std::uint64_t{0});
    slot_ = 0;
    slotStart_ = now;
}

// The current slot is the one that holds now; the slots passed over since
// are emptied (and leave the sum). A time running backwards, or more than
// 11 slots passed, starts the learning again.
void C_VCDFlowDetector::advanceSlots(std::uint32_t now) {
    if (!learningStarted_) {
        learningStarted_ = true;
        clearLearning(now);
        return;
    }
    // The signed difference stays right when the tick counter wraps past zero.
    const auto elapsed = static_cast<std::int32_t>(now - slotStart_);
    if (elapsed < 0) {
        clearLearning(now);
        return;
    }
    // slotTicks_ is zero without a learning period, so this may be reached only when one is set,
    // as evaluateFrame ensures.
    const std::uint32_t steps = static_cast<std::uint32_t>(elapsed) / slotTicks_;
    if (steps == 0) return;
    if (steps > flow_learning::slots - 1) {
        clearLearning(now);
        return;
    }
    for (std::uint32_t i = 0; i < steps; ++i) {
        slot_ = (slot_ + 1) % flow_learning::slots;
        for (std::uint32_t k = 0; k < flow_learning::sectors; ++k) {
            sum_[k] -= slotCounts_[slot_][k];
            slotCounts_[slot_][k] = 0;
        }
    }
    // Advances by whole slots, not to now, so the remainder is kept: with 60000 ticks per slot and
    // 130000 elapsed, two slots pass and 10000 ticks stay in the current one.
    slotStart_ += steps * slotTicks_;
}

void C_VCDFlowDetector::learn(std::uint32_t now, const C_VCDBlockGrid& grid) {
    advanceSlots(now);
    std::uint32_t* counts = slotCounts_[slot_];
    for (std::uint32_t r = 0; r < grid.usedRows(); ++r) {
        for (std::uint32_t c = 0; c < grid.usedColumns(); ++c) {
            const std::uint8_t code = map_->cells[r][c];
            if ((code & kHasFlow) == 0 || !fieldBlocks_.contains(c, r)) continue;
            std::uint32_t& n = counts[sectorOf(code)];
            if (n == 0xFFFFFFFFu) continue;  // saturated: the sum keeps agreeing with the slots
            ++n;
            ++sum_[sectorOf(code)];
        }
    }
    std::uint64_t total = 0;
    for (std::uint64_t v : sum_) total += v;
    std::uint8_t learned = unusedDirection;
    if (total != 0) {
        const std::uint32_t d = flow_learning::bestSector(sum_);
        const std::uint32_t n = flow_learning::neighbours(tolerance1_);
        std::uint64_t around = 0;
        // Adding sectors first keeps the unsigned start from going below zero: d = 0 and n = 2 run
        // from 30 to 34, which is sectors 30, 31, 0, 1 and 2.
        for (std::uint32_t k = flow_learning::sectors + d - n; k <= flow_learning::sectors + d + n; ++k) {
            around += sum_[k % flow_learning::sectors];
        }
        // If too little flow lies around the best sector, direction 1 goes back to unused, even
        // when an earlier frame had learned one.
        if (around * (3 - n) >= minimumLearned_) learned = static_cast<std::uint8_t>(d);
    }
    if (learned == direction1_) return;
    direction1_ = learned;
    buildMatchTable();
}

void C_VCDFlowDetector::evaluateFrame() {
    if (world_ == nullptr || map_ == nullptr) {
        hold_.update(false, 0, 0);
        return;
    }
    const C_VCDBlockGrid grid = C_VCDBlockGrid::of(*map_);
    if (fieldBlocks_.update(*world_, field_, grid, false)) {
        // Multiplies before dividing to keep precision: share 10, period 8 and 100 blocks give
        // 9000.
        minimumLearned_ = std::uint64_t{minimumShare_} * learningPeriod_ * fieldBlocks_.blocks() * 9 / 8;
    }
    const std::uint32_t now = world_->currentTime();
    // Learning runs before the count, so a newly learned direction already applies to this frame.
    if (learningPeriod_ != 0) learn(now, grid);

    std::uint32_t matched = 0;
    for (std::uint32_t r = 0; r < grid.usedRows(); ++r) {
        for (std::uint32_t c = 0; c < grid.usedColumns(); ++c) {
            if (fieldBlocks_.contains(c, r) && matches(map_->cells[r][c])) ++matched;
        }
    }
    matched_ = matched;
    const std::uint64_t blocks = fieldBlocks_.blocks();
    const std::uint64_t share = std::uint64_t{matched} * 100;
    // Cross-multiplied to avoid a division: 5 matches in 40 blocks give 500, which meets a minimum
    // of 10 (400). The matched > 0 test keeps a minimum share of 0 from being met by no flow at
    // all.
    const bool condition = matched > 0 && share >= minimumShare_ * blocks && maximumShare_ * blocks >= share;
    hold_.update(condition, now, fieldBlocks_.holdTime());
    if (!hold_.alarm) return;
    for (std::uint32_t r = 0; r < grid.usedRows(); ++r) {
        for (std::uint32_t c = 0; c < grid.usedColumns(); ++c) {
            if (!fieldBlocks_.contains(c, r) || !matches(map_->cells[r][c])) continue;
            // Column 10 is bit 2 of byte 1. The OR leaves bits that are already set in place.
            map_->alarmBits[r][c / 8] = static_cast<std::uint8_t>(map_->alarmBits[r][c / 8] | (1u << (c % 8)));
        }
    }
}

void C_VCDFlowDetector::directionWords(std::uint32_t (&words)[directionWordCount]) const {
    words[0] = direction1_;
    words[1] = tolerance1_;
    words[2] = direction2_;
    words[3] = tolerance2_;
    words[4] = classes_.lowest;
    words[5] = classes_.highest;
    words[6] = minimumShare_;
    words[7] = maximumShare_;
}

