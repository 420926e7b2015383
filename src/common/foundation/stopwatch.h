#pragma once
// Interval timer on the monotonic performance counter. Each reading ends one
// interval and starts the next.

#include <cstdint>

class Stopwatch {
public:
    Stopwatch();
    // Reads frequency and counter afresh; the next interval starts now.
    void restart();
    // Time since the previous reading; now becomes the previous reading.
    std::int64_t elapsedMs();
    std::int64_t elapsedUs();

private:
    std::int64_t elapsed(std::int64_t unitsPerSecond);
    std::int64_t read();

    std::int64_t lastCount_ = 0;
    std::int64_t frequency_ = 1;
    std::int32_t calls_ = 0;  // readings since the frequency was last read
};

// Test support: replaces the counter and its frequency (null restores the
// monotonic clock) for stopwatches that read them afterwards.
namespace stopwatchTest {
using Reader = std::int64_t (*)();
void setClock(Reader counter, Reader frequency);
void reset();
}  // namespace stopwatchTest
