// The stream dump of the sample recording, in bytes of text per second:
// into a sink that drops the text, to /dev/null in large blocks as gunwale
// dump writes it, into a stream flushed after every packet as the plug-in's
// dump file is, and beside them a plain write of the same text in the same
// blocks (the ceiling).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "bench_setup.h"
#include "common/capture/capture_file.h"
#include "sample_recording.h"
#include "common/share/vcd/metadata/dump/stream_dump.h"

namespace {

// Replays the sample recording through a C_VCDStreamDump into several kinds of output and measures
// the throughput. The sinks and the stream buffer stand at the receiving end; dumpRecording()
// feeds the packets, and account() keeps one reference copy of the text. Each dump benchmark opens
// its log once, then restarts the dump for every pass. After the timed loop, finish() reports the
// totals and compares the byte count with the reference size, so a pass that yields more or less
// text turns into an error instead of a figure.
class NullSink final : public VCDTextSink {
public:
    bool write(const char*, std::size_t length) override {
        bytes += length;
        return true;
    }
    std::uint64_t bytes = 0;
};

class DescriptorSink final : public VCDTextSink {
public:
    explicit DescriptorSink(int descriptor) : descriptor_(descriptor) {}
    bool write(const char* text, std::size_t length) override {
        bytes += length;
        // write() may accept only part of the text, so the loop moves on by what was taken. A
        // return of zero or less ends it with false, which also keeps a zero return from looping
        // forever.
        while (length > 0) {
            const ssize_t n = ::write(descriptor_, text, length);
            if (n <= 0) return false;
            text += n;
            length -= static_cast<std::size_t>(n);
        }
        return true;
    }
    std::uint64_t bytes = 0;

private:
    int descriptor_;
};

class StringSink final : public VCDTextSink {
public:
    bool write(const char* text, std::size_t length) override {
        // The parameter hides the member of the same name, hence this->.
        this->text.append(text, length);
        return true;
    }
    std::string text;
};

class NullBuffer final : public std::streambuf {
protected:
    // No put area is ever set, so single characters arrive here. not_eof() turns even an EOF
    // argument into another value, because returning EOF would mark the stream as failed.
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void dumpRecording(C_VCDStreamDump& dump) {
    for (const auto& p : sampleRecording()) {
        benchmark::DoNotOptimize(dump.dumpPacket(p.bytes.data(), static_cast<std::uint32_t>(p.bytes.size())));
    }
}

// The account once, as the benchmarks must produce it.
const std::string& account() {
    // Built on the first call and kept for later ones. The dump benchmarks first ask for it after
    // their timed loop, the plain write before its loop, so the cost of building it is not
    // measured.
    static const std::string text = [] {
        StringSink sink;
        auto dump = std::make_unique<C_VCDStreamDump>();
        dump->openLog(sink);
        dumpRecording(*dump);
        require(dump->flush());
        return sink.text;
    }();
    return text;
}

bool haveRecording(benchmark::State& state) {
    if (!sampleRecording().empty()) return true;
    state.SkipWithError("data/samples/mob-scene.pcap not readable");
    return false;
}

// Expects the total over all iterations: with an account of 1,000 bytes and 50 iterations,
// anything but 50,000 is an error.
void finish(benchmark::State& state, std::uint64_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sampleRecording().size()));
    if (bytes != state.iterations() * account().size()) state.SkipWithError("the account changed size");
}

void BM_DumpToNullSink(benchmark::State& state) {
    if (!haveRecording(state)) return;
    NullSink sink;
    auto dump = std::make_unique<C_VCDStreamDump>();
    dump->openLog(sink);
    for (auto _ : state) {
        dump->restart();
        dumpRecording(*dump);
        // Flushed inside the loop, so the sink's count is complete for each pass before finish()
        // compares it.
        benchmark::DoNotOptimize(dump->flush());
    }
    finish(state, sink.bytes);
}
BENCHMARK(BM_DumpToNullSink);

void BM_DumpToDevNull(benchmark::State& state) {
    if (!haveRecording(state)) return;
    const int descriptor = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    DescriptorSink sink(descriptor);
    auto dump = std::make_unique<C_VCDStreamDump>();
    dump->openLog(sink);
    for (auto _ : state) {
        dump->restart();
        dumpRecording(*dump);
        benchmark::DoNotOptimize(dump->flush());
    }
    ::close(descriptor);
    finish(state, sink.bytes);
}
BENCHMARK(BM_DumpToDevNull);

void BM_DumpToStreamFlushedPerPacket(benchmark::State& state) {
    if (!haveRecording(state)) return;
    NullBuffer buffer;
    std::ostream out(&buffer);
    auto dump = std::make_unique<C_VCDStreamDump>();
    dump->openLog(out);
    for (auto _ : state) {
        dump->restart();
        dumpRecording(*dump);
    }
    // NullBuffer keeps no count, so the total is computed from the account's size.
    finish(state, state.iterations() * account().size());
}
BENCHMARK(BM_DumpToStreamFlushedPerPacket);

void BM_PlainWriteOfTheAccount(benchmark::State& state) {
    if (!haveRecording(state)) return;
    const std::string& text = account();
    const int descriptor = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    DescriptorSink sink(descriptor);
    constexpr std::size_t kBlock = 64 * 1024;
    for (auto _ : state) {
        for (std::size_t at = 0; at < text.size(); at += kBlock) {
            // The last block is cut to what remains: 150,000 bytes go out as 65,536, 65,536 and
            // 18,928.
            sink.write(text.data() + at, text.size() - at < kBlock ? text.size() - at : kBlock);
        }
    }
    ::close(descriptor);
    finish(state, sink.bytes);
}
BENCHMARK(BM_PlainWriteOfTheAccount);

}  // namespace
