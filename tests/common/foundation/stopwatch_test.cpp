/*
 * Drives Stopwatch from a hand-moved counter, so each expected interval is exact. The fixture
 * resets the shared static clock state and installs it before a test builds its Stopwatch, then
 * calls reset afterwards. The last test uses no fixture and runs on the default clock.
 */
#include "common/foundation/stopwatch.h"

#include <gtest/gtest.h>

namespace {

// A counter the test moves by hand, with a frequency that counts its reads.
struct FakeClock {
    static inline std::int64_t now = 0;
    static inline std::int64_t frequency = 1000;
    static inline int frequencyReads = 0;
    static std::int64_t counter() { return now; }
    static std::int64_t readFrequency() {
        ++frequencyReads;
        return frequency;
    }
};

class StopwatchTest : public testing::Test {
protected:
    void SetUp() override {
        FakeClock::now = 1000000;
        FakeClock::frequency = 1000;
        FakeClock::frequencyReads = 0;
        stopwatchTest::setClock(&FakeClock::counter, &FakeClock::readFrequency);
    }
    void TearDown() override { stopwatchTest::reset(); }
};

}  // namespace

TEST_F(StopwatchTest, IntervalsInMillisecondsAndMicroseconds) {
    FakeClock::frequency = 1000000;  // microsecond counter
    Stopwatch watch;
    FakeClock::now += 2500;
    EXPECT_EQ(watch.elapsedMs(), 2);
    FakeClock::now += 2500;
    // The reading above took 2500 ticks as 2 ms and started a new interval at once, so the dropped
    // half millisecond is not carried over: this gives 2500, not 3000.
    EXPECT_EQ(watch.elapsedUs(), 2500);
    EXPECT_EQ(watch.elapsedMs(), 0);  // a second reading right away
    FakeClock::now -= 3000;           // a counter running back gives a negative interval
    EXPECT_EQ(watch.elapsedMs(), -3);
}

TEST_F(StopwatchTest, RestartStartsANewInterval) {
    Stopwatch watch;
    FakeClock::now += 40;
    watch.restart();
    FakeClock::now += 7;
    EXPECT_EQ(watch.elapsedMs(), 7);
}

TEST_F(StopwatchTest, FrequencyReadAgainEveryTwoHundredthReading) {
    Stopwatch watch;
    EXPECT_EQ(FakeClock::frequencyReads, 1);
    FakeClock::frequency = 2000;
    // Construction read 1000 Hz, so 2000 ticks stay 2000 ms although the clock now reports 2000
    // Hz. Readings in either unit count towards the 200.
    for (int i = 0; i < 199; ++i) {
        FakeClock::now += 2000;
        ASSERT_EQ(watch.elapsedMs(), 2000) << "reading " << i + 1;
    }
    EXPECT_EQ(FakeClock::frequencyReads, 1);
    FakeClock::now += 2000;
    EXPECT_EQ(watch.elapsedMs(), 1000);  // reading 200 uses the new frequency
    EXPECT_EQ(FakeClock::frequencyReads, 2);
    for (int i = 0; i < 199; ++i) watch.elapsedUs();
    EXPECT_EQ(FakeClock::frequencyReads, 2);
    watch.elapsedUs();
    EXPECT_EQ(FakeClock::frequencyReads, 3);
}

TEST_F(StopwatchTest, LongIntervalsDoNotOverflow) {
    FakeClock::frequency = 1000000000;
    Stopwatch watch;
    // That is 8.64e14 ticks; multiplying by 1000000 before dividing by the frequency would exceed
    // 64 bits.
    FakeClock::now += 10LL * 24 * 3600 * 1000000000;  // ten days in nanoseconds
    EXPECT_EQ(watch.elapsedUs(), 10LL * 24 * 3600 * 1000000);
}

TEST_F(StopwatchTest, ZeroFrequencyGivesZero) {
    // Set before construction, which is when the frequency is first read.
    FakeClock::frequency = 0;
    Stopwatch watch;
    FakeClock::now += 5;
    EXPECT_EQ(watch.elapsedMs(), 0);
}

TEST(StopwatchClock, MonotonicByDefault) {
    Stopwatch watch;
    EXPECT_GE(watch.elapsedUs(), 0);
    EXPECT_GE(watch.elapsedMs(), 0);
}
