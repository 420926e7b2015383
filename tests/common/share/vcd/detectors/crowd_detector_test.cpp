/*
 * Checks a crowd detector that raises an alarm while the level of one field lies between a minimum
 * and a maximum. evaluateFrame reads the level from the scene's crowd data and the time from the
 * world, and the results are read back from the detector and the world. Type 0 judges the current
 * level and wants it to stay in range for the hold time. Type 1 judges the rounded mean of a ring
 * of samples whose length comes from the hold time. Times are ticks of 1/90000 second.
 */
#include "common/share/vcd/detectors/crowd_detector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "map_detector_testing.h"

namespace {

using detector_testing::Payload;
using map_testing::MapScene;

// The order of the calls is the order on the wire: a 16-bit id, four single bytes and a 32-bit
// hold time in ticks.
Payload crowdPayload(std::uint16_t id, std::uint8_t field, std::uint8_t minimum, std::uint8_t maximum,
                     std::uint8_t type, std::uint32_t hold) {
    Payload p;
    p.u16(id).u8(field).u8(minimum).u8(maximum).u8(type).u32(hold);
    return p;
}

class CrowdDetector : public ::testing::Test {
protected:
    // The log is shared by the whole process, so it is reset here and in TearDown to keep the
    // output of one test out of the next.
    void SetUp() override {
        traceLogTest::reset();
        ASSERT_TRUE(scene.ready());
    }
    void TearDown() override { traceLogTest::reset(); }

    // The local detector ends with this function, so tests must work on the object that addCrowd
    // returns. A refused payload gives null.
    C_VCDCrowdDensityEstimator* add(const Payload& p) {
        C_VCDCrowdDensityEstimator d(&scene.ws(), scene.crowd());
        if (!d.decodeSettings(p.data(), p.size())) return nullptr;
        return static_cast<C_VCDCrowdDensityEstimator*>(scene.ws().addCrowd(d));
    }
    // Crowd data of `count` fields, field `field` (1-based) at `level`.
    void levels(std::uint8_t count, std::uint8_t field, std::uint8_t level, bool present = true) {
        VCDCrowdDensity& c = *scene.crowd();
        // Clears the flags and levels of the last call first, so at most one field is present
        // afterwards.
        c = VCDCrowdDensity{};
        c.count = count;
        // Fields count from 1 and the arrays from 0; a field outside 1 to 3 leaves all of them
        // absent.
        if (field >= 1 && field <= 3) {
            c.flags[field - 1] = present ? 1 : 0;
            c.levels[field - 1] = level;
        }
    }

    MapScene scene;
};

TEST_F(CrowdDetector, DecodesTheSettingsWithinTheirLimits) {
    struct Case {
        const char* name;
        Payload payload;
        bool ok;
        std::uint32_t ring;
    };
    // The ring length is hold / 90000 rounded to the nearest whole number, but at least 1: 135000
    // gives 1.5 and so 2, 44999 gives 0 and so 1. 10800000 gives 120 and is the largest hold
    // accepted.
    const Case cases[] = {
        {"instantaneous", crowdPayload(2, 1, 10, 100, 0, 0), true, 1},
        {"averaged over 10 s", crowdPayload(2, 3, 10, 60, 1, 900000), true, 10},
        {"1.5 s rounds up", crowdPayload(2, 2, 0, 0, 1, 135000), true, 2},
        {"below half a second: one sample", crowdPayload(2, 2, 0, 0, 1, 44999), true, 1},
        {"two hours", crowdPayload(2, 2, 0, 0, 1, 10800000), true, 120},
        {"hold above two hours", crowdPayload(2, 2, 0, 0, 1, 10800001), false, 1},
        {"maximum level above 100", crowdPayload(2, 2, 0, 101, 0, 0), false, 1},
        {"field 0", crowdPayload(2, 0, 0, 10, 0, 0), false, 1},
        {"field 4: there are at most 3", crowdPayload(2, 4, 0, 10, 0, 0), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_VCDCrowdDensityEstimator d(&scene.ws(), scene.crowd());
        EXPECT_EQ(d.decodeSettings(c.payload.data(), c.payload.size()), c.ok);
        // A refused payload leaves the detector as built, with id 0 and a ring of 1.
        EXPECT_EQ(d.detectorId(), c.ok ? 2u : 0u);
        EXPECT_EQ(d.ringLength(), c.ring);
    }
    Payload p = crowdPayload(2, 1, 10, 100, 0, 0);
    C_VCDCrowdDensityEstimator d(&scene.ws(), scene.crowd());
    EXPECT_FALSE(d.decodeSettings(p.data(), p.size() - 1));
}

TEST_F(CrowdDetector, TheInstantaneousLevelPassesTheHoldRule) {
    C_VCDCrowdDensityEstimator* d = add(crowdPayload(3, 2, 20, 60, 0, 9000));
    ASSERT_NE(d, nullptr);
    struct Step {
        std::uint32_t now;
        std::uint8_t count;
        std::uint8_t level;
        bool present;
        std::uint32_t alarm;
        std::uint32_t shown;
    };
    // Both limits, 20 and 60, are in range, and the alarm comes once 9000 ticks have passed: not
    // at 8999, but at 9000. The 61 ends the run, so the next one starts at 9200 and is complete at
    // 18200.
    const Step steps[] = {
        {0, 3, 30, true, 0, 30},      {8999, 3, 40, true, 0, 40},   {9000, 3, 60, true, 1, 60},
        {9100, 3, 61, true, 0, 61},   {9200, 3, 20, true, 0, 20},   {18200, 3, 25, true, 1, 25},
        {18300, 3, 25, false, 0, 0},  // the field is missing: not valid
        {18400, 1, 25, true, 0, 0},   // only one field in the data
        {18500, 0, 25, true, 0, 0},   // no crowd data: nothing changes
        {18600, 3, 10, true, 0, 10},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "at " << s.now);
        levels(s.count, 2, s.level, s.present);
        scene.at(s.now);
        d->evaluateFrame();
        EXPECT_EQ(d->alarm(), s.alarm);
        EXPECT_EQ(d->crowdLevel(), s.shown);
        // The world must give the same results under the detector's id, 3.
        EXPECT_EQ(scene.ws().crowdAlarm(3), s.alarm);
        EXPECT_EQ(scene.ws().crowdLevel(3), s.shown);
    }
}

TEST_F(CrowdDetector, AHoldOfZeroRaisesInTheFirstFrameAndALevelAboveTheMaximumIsLogged) {
    C_VCDCrowdDensityEstimator* d = add(crowdPayload(1, 1, 0, 50, 0, 0));
    ASSERT_NE(d, nullptr);
    traceLogTest::capture();
    levels(1, 1, 50);
    scene.at(10);
    d->evaluateFrame();
    EXPECT_EQ(d->alarm(), 1u);
    // A level equal to the maximum is still in range and writes no log line.
    EXPECT_EQ(traceLogTest::captured(), "");
    levels(1, 1, 51);
    d->evaluateFrame();
    EXPECT_EQ(d->alarm(), 0u);
    EXPECT_EQ(traceLogTest::captured(),
              "ERROR C_VCDCrowdDensityEstimator::setAlarm() m_curCrowdDensityValue 51 > m_activityMax 50 \n");
}

TEST_F(CrowdDetector, AnAveragedConstantLevelStoresOneSampleASecond) {
    C_VCDCrowdDensityEstimator* d = add(crowdPayload(1, 1, 30, 40, 1, 900000));
    ASSERT_NE(d, nullptr);
    levels(1, 1, 35);
    // 25 frames a second for 4.5 s: samples at 0, 1, 2, 3 and 4 s.
    for (std::uint32_t frame = 0; frame < 113; ++frame) {
        scene.at(frame * 3600);
        d->evaluateFrame();
        // Whole-number division gives the full seconds passed, and the 1 is the sample of the
        // first frame.
        EXPECT_EQ(d->sampleCount(), frame * 3600 / 90000 + 1) << frame;
    }
    EXPECT_EQ(d->sampleCount(), 5u);
    EXPECT_EQ(d->crowdLevel(), 35u);
    // Five of the ten places are filled: the alarm follows the mean of the samples there are and
    // does not wait for a full ring.
    EXPECT_EQ(d->alarm(), 1u);
}

TEST_F(CrowdDetector, TheAveragedAlarmFollowsTheRingsMean) {
    // A ring of 3 samples; a changed level is a new sample at once.
    C_VCDCrowdDensityEstimator* d = add(crowdPayload(1, 1, 30, 40, 1, 270000));
    ASSERT_NE(d, nullptr);
    struct Step {
        std::uint32_t now;
        std::uint8_t level;
        bool present;
        std::uint32_t samples;
        std::uint32_t mean;
        std::uint32_t alarm;
    };
    // The mean is what has to lie in 30 to 40, not the level: at 100 the level 45 is too high, but
    // the mean 33 raises the alarm. At 90400 the ring holds 45, 45 and 60, and their mean of 50
    // ends it.
    const Step steps[] = {
        {0, 20, true, 1, 20, 0},
        {100, 45, true, 2, 33, 1},      // (20 + 45) / 2 = 32.5 rounds up
        {200, 45, true, 2, 33, 1},      // same level within a second: no sample
        {90300, 45, true, 3, 37, 1},    // more than 89,999 ticks since the last
        {90400, 60, true, 3, 50, 0},    // the oldest (20) leaves the ring
        {90500, 60, false, 0, 0, 0},    // a missing field clears the ring
        {90600, 31, true, 1, 31, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "at " << s.now);
        levels(1, 1, s.level, s.present);
        scene.at(s.now);
        d->evaluateFrame();
        EXPECT_EQ(d->sampleCount(), s.samples);
        EXPECT_EQ(d->crowdLevel(), s.mean);
        EXPECT_EQ(d->alarm(), s.alarm);
    }
    // After the ring was cleared, the new sample is the first one again.
    EXPECT_EQ(d->sample(0), 31);
}

TEST_F(CrowdDetector, AnUnknownAnalysisTypeIsLoggedAndRaisesNothing) {
    // Decoding accepts type 7; the unknown type shows up only when a frame is evaluated.
    C_VCDCrowdDensityEstimator* d = add(crowdPayload(1, 1, 0, 100, 7, 0));
    ASSERT_NE(d, nullptr);
    traceLogTest::capture();
    levels(1, 1, 50);
    d->evaluateFrame();
    EXPECT_EQ(d->alarm(), 0u);
    EXPECT_EQ(traceLogTest::captured(), "m_typeOfAnalysis unknown 7\n");
}

TEST_F(CrowdDetector, WithoutWorldOrLevelsNothingHappens) {
    Payload p = crowdPayload(1, 1, 0, 100, 0, 0);
    levels(1, 1, 50);
    // The first pass lacks the world, the second the crowd data. The level 50 is in range and the
    // hold is 0, so with both present the alarm would be raised at once.
    for (bool withWorld : {false, true}) {
        C_VCDCrowdDensityEstimator d(withWorld ? &scene.ws() : nullptr, withWorld ? nullptr : scene.crowd());
        ASSERT_TRUE(d.decodeSettings(p.data(), p.size()));
        d.evaluateFrame();
        EXPECT_EQ(d.alarm(), 0u);
    }
}

}  // namespace
