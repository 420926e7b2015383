// The world model's walk over a task script: every "//@Task" block found,
// its header parsed and the record encoded. A script of about 2000 bytes
// holding 16 blocks, as a configuration carries it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "common/share/vcd/task/task_record.h"

namespace {

// Builds a synthetic task script and measures how fast its blocks are found, parsed and encoded.
// script() cycles through four block forms, so 16 blocks hold four of each, with ids counting from
// 1. BM_TaskWalk() builds the text once, then walks it in every iteration with a new BitWriter
// over the same buffer, stopping at the first block that fails.
std::string script(int blocks) {
    std::string s = "Resolution := {Min(-1,-1) Max(1,1)};\n";
    for (int i = 0; i < blocks; ++i) {
        const std::string id = std::to_string(i + 1);
        switch (i % 4) {
            case 0: s += "//@Task T:1 V:0 I:" + id + " \"Object in field " + id + "\" {\n//[1.a=" + id + ";1.b=" + id + ";3.a=i:1;]\n"; break;
            case 1: s += "//@Task T:2 V:0 I:" + id + " \"Line crossing\" {\n//[1.a=s1:" + id + ";1.b=" + id + ";1.c=32;1.d=31;4.a=i:1;]\n"; break;
            case 2: s += "//@Task T:40 V:0 I:" + id + " \"Flow\" {\n//[1.a=1;1.b=" + id + ";2.b=(g1:1,g2:10,g3:90,id:" + id + ");2.a=(e1:1,e2:270,e3:90);]\n"; break;
            default: s += "//@Task T:42 V:0 I:" + id + " \"Motion\" {\n/*\n//[1.a=;1.b=" + id + ";2.b=(g1:1,g2:0,g3:100,h1:1,h2:1.50,h3:100);]\n"; break;
        }
        s += "external Event #" + id + " := Appeared;\n";
        // Closes the comment that the fourth form opens after its header line.
        if (i % 4 == 3) s += "*/\n";
        s += "//@}\n";
    }
    return s;
}

void BM_TaskWalk(benchmark::State& state) {
    const std::string text = script(static_cast<int>(state.range(0)));
    std::uint8_t out[8192];
    for (auto _ : state) {
        BitWriter w(out, sizeof out);
        bool ok = true;
        // Searching from at + 1 steps past the start of the current block; searching from at would
        // find the same block again.
        for (const char* at = findTaskBlock(text.c_str()); at != nullptr && ok; at = findTaskBlock(at + 1)) {
            KIVTaskRecord r;
            ok = parseTaskHeader(r, at) == 0 && encodeTaskRecord(w, r);
        }
        if (!ok) state.SkipWithError("a block failed");
        benchmark::DoNotOptimize(w.bytePosition());
    }
    // Throughput counts script text read, not encoded bytes written.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["script bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_TaskWalk)->Arg(16);

}  // namespace
