/*
 * Turns the level reported for one crowd field into an alarm, frame by frame. decodeSettings
 * checks a payload, then sets the range and clears earlier state; evaluateFrame reads the shared
 * crowd record and the world clock and follows one of two paths. One passes the in-range test
 * through the hold rule, the other compares the mean of a sample ring with the range. Both leave
 * their result in alarm_ and shown_.
 */
#include "common/share/vcd/detectors/crowd_detector.h"

#include <algorithm>
#include <new>

#include "common/foundation/bit_reader.h"
#include "common/foundation/trace_log.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "common/share/vcd/scene/world_state_ifc.h"

bool C_VCDCrowdDensityEstimator::decodeSettings(const std::uint8_t* payload, std::uint32_t length) {
    if (payload == nullptr) return false;
    BitReader reader(payload, length);
    CrowdDensityEstimator s{};
    if (!decodeKIVConfigCrowdDensityEstimator(reader, s)) return false;
    const std::uint8_t field = s.bytes[0];
    if (field < 1 || field > VCD_MAX_CROWD_LEVELS || s.bytes[2] > maxLevel || s.value > vcdMaxHoldTime) return false;
    id_ = s.id;
    field_ = field;
    minimum_ = s.bytes[1];
    maximum_ = s.bytes[2];
    type_ = s.bytes[3];
    holdTime_ = s.value;
    // Rounds to the nearest sample count: 225000 ticks give 3. The minimum of 1 keeps the ring's
    // modulo from dividing by zero.
    ringLength_ = std::max<std::uint32_t>(1, (holdTime_ + ticksPerSample / 2) / ticksPerSample);
    alarm_ = false;
    shown_ = 0;
    hold_ = C_VCDHoldRule{};
    clearRing();
    return true;
}

void C_VCDCrowdDensityEstimator::clearRing() {
    sampleCount_ = 0;
    newest_ = 0;
    sampleSum_ = 0;
    lastSampleTime_ = 0;
}

std::uint8_t C_VCDCrowdDensityEstimator::sample(std::uint32_t age) const {
    if (age >= sampleCount_) return 0;
    return ring_[(newest_ + ringLength_ - age) % ringLength_];
}

void C_VCDCrowdDensityEstimator::evaluateInstantaneous(bool present, std::uint8_t level, std::uint32_t now) {
    shown_ = level;
    if (present && level > maximum_ && traceLogEnabled()) {
        traceLogPrintf("ERROR C_VCDCrowdDensityEstimator::setAlarm() m_curCrowdDensityValue %d > m_activityMax %d \n",
                       int{level}, int{maximum_});
    }
    // An absent field arrives as level 0, which a range starting at 0 would accept, so present is
    // tested too.
    hold_.update(present && level >= minimum_ && level <= maximum_, now, holdTime_);
    alarm_ = hold_.alarm;
}

void C_VCDCrowdDensityEstimator::evaluateAveraged(bool present, std::uint8_t level, std::uint32_t now) {
    if (!present) {
        clearRing();
        alarm_ = false;
        shown_ = 0;
        return;
    }
    // A changed level is stored at once, so samples can lie closer together than ticksPerSample.
    // The unsigned subtraction holds across a clock wrap.
    const bool due = sampleCount_ == 0 || level != sample(0) || now - lastSampleTime_ > ticksPerSample - 1;
    if (!due) return;
    if (sampleCount_ != 0) newest_ = (newest_ + 1) % ringLength_;
    // In a full ring the advanced newest_ points at the oldest sample, whose level must leave the
    // sum before it is overwritten.
    if (sampleCount_ == ringLength_) {
        sampleSum_ -= ring_[newest_];
    } else {
        ++sampleCount_;
    }
    ring_[newest_] = level;
    sampleSum_ += level;
    lastSampleTime_ = now;
    // Rounded to nearest: sum 7 over 2 samples gives 4.
    const std::uint32_t mean = (sampleSum_ + sampleCount_ / 2) / sampleCount_;
    shown_ = mean;
    alarm_ = mean >= minimum_ && mean <= maximum_;
}

void C_VCDCrowdDensityEstimator::evaluateFrame() {
    // Returning here keeps the previous frame's alarm and level.
    if (world_ == nullptr || levels_ == nullptr || levels_->count == 0) return;
    const bool present = field_ <= levels_->count && field_ <= VCD_MAX_CROWD_LEVELS && levels_->flags[field_ - 1] != 0;
    const std::uint8_t level = present ? levels_->levels[field_ - 1] : 0;
    const std::uint32_t now = world_->currentTime();
    switch (type_) {
        case INSTANTANEOUS:
            evaluateInstantaneous(present, level, now);
            break;
        case AVERAGED:
            evaluateAveraged(present, level, now);
            break;
        default:
            if (traceLogEnabled()) traceLogPrintf("m_typeOfAnalysis unknown %d\n", int{type_});
            break;
    }
}

