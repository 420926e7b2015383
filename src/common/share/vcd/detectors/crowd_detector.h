#pragma once
// The crowd-density estimator (configuration tag 33): does the crowd level
// of one crowd field lie within a range? Instantaneous (type 0: the current
// level through the hold rule) or averaged (type 1: the mean of a ring of
// one sample a second over the hold time, without the hold rule).
//
// Made from its tag: construct it with the world state (its geometry
// component interface) and the world state's crowd levels (the 7-byte crowd
// record, C_VCDWorldState::crowdRecord()), call decodeSettings with the
// tag's payload, and on success hand it to C_VCDWorldState::addCrowd.

#include <cstdint>

#include "common/share/vcd/detectors/motion_detector.h"

inline constexpr char C_VCDCrowdDensityEstimator_className[] = "C_VCDCrowdDensityEstimator";

class C_VCDCrowdDensityEstimator : public C_VCDPrimitiveOf<C_VCDCrowdDensityEstimator, C_VCDCrowdDetectorIfc, C_VCDCrowdDensityEstimator_className> {
public:
    enum : std::uint8_t {
        INSTANTANEOUS = 0,
        AVERAGED = 1,
    };
    static constexpr std::uint8_t maxLevel = 100;
    static constexpr std::uint32_t ticksPerSample = 90000;
    // One sample a second over the longest hold time.
    static constexpr std::uint32_t maxSamples = vcdMaxHoldTime / ticksPerSample;

    C_VCDCrowdDensityEstimator(const C_VCDGeometryComponentIfc* world, const VCDCrowdDensity* levels)
        : world_(world), levels_(levels) {}
    C_VCDCrowdDensityEstimator(const C_VCDCrowdDensityEstimator&) = default;
    C_VCDCrowdDensityEstimator& operator=(const C_VCDCrowdDensityEstimator&) = default;

    // Id, crowd field (1-based), minimum and maximum level, analysis type,
    // hold time in ticks. False, the estimator unchanged, for a payload that
    // does not decode, a field outside 1..3, a maximum level above 100 or a
    // hold time above 2 hours.
    [[nodiscard]] bool decodeSettings(const std::uint8_t* payload, std::uint32_t length) override;

    void evaluateFrame() override;

    std::uint16_t detectorId() const override { return id_; }
    std::uint32_t alarm() const override { return alarm_ ? 1 : 0; }
    // The current level (type 0) or the ring's mean (type 1).
    std::uint32_t crowdLevel() const override { return shown_; }

    std::uint8_t field() const { return field_; }
    std::uint8_t minimumLevel() const { return minimum_; }
    std::uint8_t maximumLevel() const { return maximum_; }
    std::uint8_t analysisType() const { return type_; }
    std::uint32_t holdTime() const { return holdTime_; }
    // The averaged ring: its length, the samples in it, the newest first.
    std::uint32_t ringLength() const { return ringLength_; }
    std::uint32_t sampleCount() const { return sampleCount_; }
    std::uint8_t sample(std::uint32_t age) const;
    const C_VCDHoldRule& hold() const { return hold_; }

private:
    void evaluateInstantaneous(bool present, std::uint8_t level, std::uint32_t now);
    void evaluateAveraged(bool present, std::uint8_t level, std::uint32_t now);
    void clearRing();

    const C_VCDGeometryComponentIfc* world_ = nullptr;
    const VCDCrowdDensity* levels_ = nullptr;
    std::uint16_t id_ = 0;
    std::uint8_t field_ = 1;
    std::uint8_t minimum_ = 0;
    std::uint8_t maximum_ = maxLevel;
    std::uint8_t type_ = INSTANTANEOUS;
    std::uint32_t holdTime_ = 0;
    bool alarm_ = false;
    std::uint32_t shown_ = 0;
    C_VCDHoldRule hold_;

    std::uint32_t ringLength_ = 1;
    std::uint32_t sampleCount_ = 0;
    std::uint32_t newest_ = 0;  // index of the newest sample
    std::uint32_t sampleSum_ = 0;
    std::uint32_t lastSampleTime_ = 0;
    std::uint8_t ring_[maxSamples] = {};
};
