/*
 * Times two operations on a filled ScriptContent: assigning it to another model, and exporting its
 * text into a PackedScript. Both benchmarks get their source from fullModel, which parses a text
 * of the requested length and then adds geometries and tasks by direct calls. This preparation is
 * finished before a timed loop starts.
 */
#include "bench_setup.h"
#include "common/evl/script_content.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// A full model: 40 geometries, 16 tasks with bodies and a text of the given
// length made of geometry statements and task blocks.
std::unique_ptr<ScriptContent> fullModel(std::size_t textLength) {
    auto m = std::make_unique<ScriptContent>(32768, 32768);
    std::string text = "Resolution := { Min(-1, -1) Max(1, 1) };\n";
    // Each round adds one geometry and one task block. Coordinates stay between -1 and 0.99,
    // inside the Resolution above: for n = 30 the first is 10 / 100 - 1 = -0.9. Task ids cycle
    // through 1 to 16, so n = 16 gives id 1 again.
    for (int n = 1; text.size() < textLength; ++n) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "Field #%d := { Point(%.3f, %.3f) Point(%.3f, %.3f) Point(%.3f, %.3f) };\n"
                      "//@Task T:3 V:1 I:%d \"Zone %d\" {\nAlarm := InsideField(#%d);\n//@}\n",
                      n, (n * 7 % 200) / 100.0 - 1, (n * 13 % 200) / 100.0 - 1, (n * 17 % 200) / 100.0 - 1,
                      (n * 19 % 200) / 100.0 - 1, (n * 23 % 200) / 100.0 - 1, (n * 29 % 200) / 100.0 - 1,
                      n % 16 + 1, n, n);
        text += line;
    }
    // Cuts the text to the exact length, possibly in the middle of a statement; the byte rate of
    // the export relies on that length.
    text.resize(textLength);
    m->parse(text.c_str(), false);
    for (int g = 0; g < ScriptContent::maxGeometries; ++g) {
        ScriptGeometry record;
        record.type = geometryField;
        record.id = static_cast<std::uint16_t>(g + 1);
        record.field.pointCount = 16;
        m->addGeometry(record);
    }
    const std::string body(200, 'b');
    // Tasks are numbered from 1 to maxTasks inclusive, so slot 0 is not filled here. The body is
    // also set on the stored entry, then the task is counted and the compile index put back to 0
    // by hand, before the next beginTask.
    for (int t = 1; t <= ScriptContent::maxTasks; ++t) {
        TaskContent task(3, 1, static_cast<std::uint8_t>(t), smart_string::fromText("a task name", 11), false, true);
        require(task.setBody(body.c_str(), static_cast<std::uint32_t>(body.size())));
        m->beginTask(task);
        require(m->tasks[t].setBody(body.c_str(), static_cast<std::uint32_t>(body.size())));
        ++m->taskCount;
        m->compileTaskIndex = 0;
    }
    return m;
}

// Holders copy models by value; with the edited task's bits recomputed when
// the target edits one (range 1).
void BM_ModelAssignment(benchmark::State& state) {
    auto source = fullModel(static_cast<std::size_t>(state.range(0)));
    auto target = std::make_unique<ScriptContent>(176, 144);
    if (state.range(1) != 0) {
        // Makes task 3 of the target use geometries 1 to 20 before the first assignment.
        target->resetGeometryUse(3);
        for (int g = 1; g <= 20; ++g) {
            require(target->addGeometryUse(g, geometryField));
        }
    }
    for (auto _ : state) {
        *target = *source;
        benchmark::DoNotOptimize(target->taskMasks);
    }
}
BENCHMARK(BM_ModelAssignment)->Args({2000, 0})->Args({16000, 0})->Args({16000, 1});

// The configuration record exports the script packed when it is large.
void BM_ExportScriptPacked(benchmark::State& state) {
    auto m = fullModel(static_cast<std::size_t>(state.range(0)));
    PackedScript out;
    for (auto _ : state) {
        m->exportScript(out, true);
        if (out.compressed != 1) {
            // The library wants the loop left after an error is reported, hence the break.
            state.SkipWithError("the text did not fit packed");
            break;
        }
        benchmark::DoNotOptimize(out.data);
    }
    state.counters["packed"] = out.size;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ExportScriptPacked)->Arg(1000)->Arg(2600)->Arg(8000);

}  // namespace
