#pragma once
// The flow detector (configuration tag 29): is the share of a field's blocks
// whose flow runs in one of two directions, within a speed range, within a
// range? The first direction may instead be learned from the flow of the
// last learning period. The condition becomes the alarm flag through the
// hold rule; while the alarm stands, the matching blocks are marked in the
// flow map's alarm bits.
//
// Made from its tag: construct it with the world state (its geometry
// component interface) and the world state's flow map (its tag-52 polar map
// record, whose alarm bits the detector writes; inside the world state the
// member itself, since crowdMapBuffer() also marks the map present), call
// decodeSettings with the tag's payload, and on success hand it to
// C_VCDWorldState::addFlow.
//
// A flow map cell holds a direction code: bits 0-4 the sector, bits 5-6 the
// length class (speed), bit 7 set when the block has flow.

#include <cstdint>

#include "common/share/vcd/detectors/motion_detector.h"

inline constexpr char C_VCDFlowDetector_className[] = "C_VCDFlowDetector";

// The sectors of the learned main direction: weighted histogram distances
// and the acceptance rule.
namespace flow_learning {
inline constexpr std::uint32_t slots = 12;
inline constexpr std::uint32_t sectors = 32;
// Ticks a slot covers per unit of the learning period.
inline constexpr std::uint32_t slotTicksPerUnit = 7500;
// Histogram values are halved twice until their total is at most this.
inline constexpr std::uint64_t maxTotal = 267365;
// weight(d) for circular distances 0..4, and beyond.
inline constexpr std::uint32_t weights[6] = {0, 1852, 6543, 11853, 15314, 16064};

std::uint32_t circularDistance(std::uint32_t a, std::uint32_t b);
// The sector d that minimises sum_k weight(distance(k, d)) h[k] over the
// reduced histogram (the lowest such sector).
std::uint32_t bestSector(const std::uint64_t (&histogram)[sectors]);
// Neighbours on each side counted for a tolerance of so many sectors.
std::uint32_t neighbours(std::uint32_t toleranceSectors);
}  // namespace flow_learning

// The speed classes a speed range lets through (lowest to highest).
struct C_VCDSpeedClasses {
    std::uint8_t lowest;
    std::uint8_t highest;
    static C_VCDSpeedClasses of(std::uint32_t low, std::uint32_t high);
    bool contains(std::uint32_t lengthClass) const { return lengthClass >= lowest && lengthClass <= highest; }
};

class C_VCDFlowDetector : public C_VCDPrimitiveOf<C_VCDFlowDetector, C_VCDFlowDetectorIfc, C_VCDFlowDetector_className> {
public:
    // A direction that takes part in no match.
    static constexpr std::uint8_t unusedDirection = 100;

    C_VCDFlowDetector(const C_VCDGeometryComponentIfc* world, VCDPolarMap* map) : world_(world), map_(map) {}
    C_VCDFlowDetector(const C_VCDFlowDetector&) = default;
    C_VCDFlowDetector& operator=(const C_VCDFlowDetector&) = default;

    // Id, field, direction and tolerance 1, direction and tolerance 2 (in
    // 1/256 of a turn), speed low and high, minimum and maximum share (a
    // maximum not above the minimum becomes 100), learning period (0: fixed
    // directions). False, the detector unchanged, for a payload that does not
    // decode.
    [[nodiscard]] bool decodeSettings(const std::uint8_t* payload, std::uint32_t length) override;

    void evaluateFrame() override;

    std::uint16_t detectorId() const override { return id_; }
    std::uint32_t level() const override { return hold_.alarm ? 1 : 0; }
    // Direction 1 (learned or configured; 100 unused), tolerance 1, direction
    // 2, tolerance 2 (sectors), the lowest and highest speed class, the
    // minimum and maximum share.
    void directionWords(std::uint32_t (&words)[directionWordCount]) const override;

    std::uint16_t field() const { return field_; }
    std::uint8_t direction1() const { return direction1_; }
    std::uint8_t tolerance1() const { return tolerance1_; }
    std::uint8_t direction2() const { return direction2_; }
    std::uint8_t tolerance2() const { return tolerance2_; }
    C_VCDSpeedClasses speedClasses() const { return classes_; }
    std::uint16_t learningPeriod() const { return learningPeriod_; }
    // minimum share x learning period x field blocks x 9 / 8.
    std::uint64_t minimumLearnedCount() const { return minimumLearned_; }
    // Blocks that matched in the last evaluated frame.
    std::uint32_t matchedBlocks() const { return matched_; }
    const C_VCDBlockField& blockField() const { return fieldBlocks_; }
    const C_VCDHoldRule& hold() const { return hold_; }
    // The learning's histogram sum and current slot.
    const std::uint64_t (&learnedHistogram() const)[flow_learning::sectors] { return sum_; }
    std::uint32_t currentSlot() const { return slot_; }

    // A block's direction code matches the directions and the speed range.
    bool matches(std::uint8_t code) const { return matchTable_[code] != 0; }

private:
    void advanceSlots(std::uint32_t now);
    void clearLearning(std::uint32_t now);
    void learn(std::uint32_t now, const C_VCDBlockGrid& grid);
    void buildMatchTable();
    bool codeMatches(std::uint8_t code) const;

    const C_VCDGeometryComponentIfc* world_ = nullptr;
    VCDPolarMap* map_ = nullptr;
    std::uint16_t id_ = 0;
    std::uint16_t field_ = 0;
    std::uint8_t direction1_ = unusedDirection;
    std::uint8_t tolerance1_ = 0;
    std::uint8_t direction2_ = unusedDirection;
    std::uint8_t tolerance2_ = 0;
    std::uint16_t speedLow_ = 0;
    std::uint16_t speedHigh_ = 0;
    C_VCDSpeedClasses classes_{0, 3};
    std::uint8_t minimumShare_ = 0;
    std::uint8_t maximumShare_ = 100;
    std::uint16_t learningPeriod_ = 0;
    std::uint64_t minimumLearned_ = 0;
    std::uint32_t matched_ = 0;
    C_VCDBlockField fieldBlocks_;
    C_VCDHoldRule hold_;
    // matches() of every code for the current directions.
    std::uint8_t matchTable_[256] = {};

    // Learning: per slot a direction histogram, and their sum.
    std::uint32_t slotTicks_ = 0;
    bool learningStarted_ = false;
    std::uint32_t slotStart_ = 0;
    std::uint32_t slot_ = 0;
    std::uint32_t slotCounts_[flow_learning::slots][flow_learning::sectors] = {};
    std::uint64_t sum_[flow_learning::sectors] = {};
};
