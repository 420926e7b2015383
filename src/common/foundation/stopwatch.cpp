/*
 * Turns differences between counter readings into milliseconds or microseconds. Each stopwatch
 * keeps its last count and a cached frequency, which restart and a periodic refresh in read renew.
 * The two readers are shared by all stopwatches, so a replaced clock also acts on those already
 * running.
 */
#include "common/foundation/stopwatch.h"

#include "common/foundation/time64.h"

namespace {

// The frequency is read again on every 200th reading.
constexpr std::int32_t kFrequencyPeriod = 199;

stopwatchTest::Reader counterReader = nullptr;
stopwatchTest::Reader frequencyReader = nullptr;

std::int64_t readCounter() { return counterReader != nullptr ? counterReader() : performanceCounter(); }
std::int64_t readFrequency() { return frequencyReader != nullptr ? frequencyReader() : performanceFrequency(); }

}  // namespace

Stopwatch::Stopwatch() { restart(); }

void Stopwatch::restart() {
    frequency_ = readFrequency();
    lastCount_ = readCounter();
    calls_ = 0;
}

std::int64_t Stopwatch::read() {
    // Readings 1 to 199 raise calls_ to 199; the 200th refreshes the frequency and starts again at
    // 0.
    if (calls_ >= kFrequencyPeriod) {
        calls_ = 0;
        frequency_ = readFrequency();
    } else {
        ++calls_;
    }
    return readCounter();
}

// The division truncates and the remainder is not carried over: 1900000 counts at 10^9 per second
// read as 1 ms.
std::int64_t Stopwatch::elapsed(std::int64_t unitsPerSecond) {
    std::int64_t now = read();
    std::int64_t delta = now - lastCount_;
    lastCount_ = now;
    if (frequency_ <= 0) return 0;
    // 128 bits: a nanosecond count times 10^6 passes 64 bits after 2.5 hours.
    return static_cast<std::int64_t>(static_cast<__int128>(delta) * unitsPerSecond / frequency_);
}

std::int64_t Stopwatch::elapsedMs() { return elapsed(1000); }

std::int64_t Stopwatch::elapsedUs() { return elapsed(1000000); }

namespace stopwatchTest {
void setClock(Reader counter, Reader frequency) {
    counterReader = counter;
    frequencyReader = frequency;
}

void reset() { setClock(nullptr, nullptr); }
}  // namespace stopwatchTest
