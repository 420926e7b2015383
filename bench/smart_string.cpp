// Hot paths of smart_string: copies that share a block, piecewise building
// with a grow step, numbers to text, and the task-header pattern search.

#include "common/foundation/smart_string.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void copyHeapString(benchmark::State& state) {
    // The length, 31, leaves out the closing null. This original lives through the whole loop, so
    // destroying a copy never releases the last reference to the shared block.
    smart_string s = smart_string::fromText("a text long enough for the heap", 31);
    for (auto _ : state) {
        smart_string copy(s);
        benchmark::DoNotOptimize(copy.c_str());
    }
}
BENCHMARK(copyHeapString);

void buildWithGrowStep(benchmark::State& state) {
    for (auto _ : state) {
        smart_string s;
        s.reserve(128);
        s.setGrowStep(1024);
        // The pieces add up to 1200 characters. The 22nd brings the text to 132, past the 128
        // reserved, so the string has to grow while it is being built.
        for (int i = 0; i < 200; ++i) {
            benchmark::DoNotOptimize(s.append("piece;", 6));
        }
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(buildWithGrowStep);

void appendFormatNumbers(benchmark::State& state) {
    for (auto _ : state) {
        // Declared before the string that borrows it, so it outlives that string. The numbers run
        // from 0 to 1813 and take 218 characters with their commas, well within the buffer.
        char buffer[1024];
        smart_string s = smart_string::borrow(buffer, sizeof buffer);
        for (int i = 0; i < 50; ++i) {
            benchmark::DoNotOptimize(s.appendFormat("%d,", i * 37));
        }
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(appendFormatNumbers);

// Formatted into a stack buffer, then copied into the result.
void numbersToText(benchmark::State& state) {
    float x = 0.125f;
    for (auto _ : state) {
        smart_string f = smart_string::fromFloat(x, 3, ',');
        smart_string i = smart_string::fromInt(static_cast<std::int32_t>(x * 1000));
        benchmark::DoNotOptimize(f.c_str());
        benchmark::DoNotOptimize(i.c_str());
        // Changes the input each time so the conversions cannot be folded into one constant
        // result: the integer is 125 at first, then 1625.
        x += 1.5f;
    }
}
BENCHMARK(numbersToText);

void matchTaskHeader(benchmark::State& state) {
    // The header begins at offset 4000, so the search has to pass all the blanks before it can
    // match. This is the cost of finding a task late in a script.
    std::string script(4000, ' ');
    script += "//@Task T:12 V:3 I:7 \"Man overboard\" {\n";
    smart_string text = smart_string::fromText(script.c_str(), static_cast<std::uint32_t>(script.size()));
    const char* pattern =
        "//@Task[ \t]+T:[0123456789]+[ \t]+V:[0123456789]+[ \t]+I:[0123456789]+[ \t]+\"[^\"]*\"[ \t]*{[\r\t]*\n";
    for (auto _ : state) {
        std::uint32_t start = 0, end = 0;
        benchmark::DoNotOptimize(text.matchPattern(pattern, start, end));
    }
    // Counts the full text for each search, though the match begins close to its end.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * text.length());
}
BENCHMARK(matchTaskHeader);

}  // namespace
