// gunwale dump: the stream dump of every metadata packet of a capture.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "background_writer.h"
#include "commands.h"
#include "output_file.h"
#include "common/capture/capture_file.h"
#include "common/share/vcd/metadata/dump/stream_dump.h"
#include "number_argument.h"

namespace {

// Status 2 stands for a command line that cannot be used and comes with the usage on stderr;
// fail() gives 1 for work that went wrong and leaves the usage out.
int badArguments(const char* message) {
    std::fprintf(stderr, "gunwale dump: %s\n", message);
    dumpUsage(stderr);
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "gunwale dump: %s\n", message.c_str());
    return 1;
}

// Hands the dump's blocks to the output file; keeps the first error.
class OutputSink final : public VCDTextSink {
public:
    // Without a writer_ the sink writes straight to output_. That is the case when a background
    // writer is not worthwhile for this output or did not start; the reset leaves one test,
    // whether writer_ holds a value, for the other methods.
    explicit OutputSink(OutputFile& output) : output_(output) {
        if (!BackgroundWriter::worthwhile(output)) return;
        writer_.emplace(output, kVCDTextBlock);
        if (!writer_->started()) writer_.reset();
    }
    // Takes one of three routes: with no writer_ the text goes directly to the file; the block
    // handed out by lend() goes on without a copy; other text is copied into a block from take(),
    // so its length must fit one.
    bool write(const char* text, std::size_t length) override {
        if (!writer_) return output_.write(text, length, error_);
        char* block;
        if (text == lent_) {
            // Clearing lent_ hands the block over to the writer and lets lend() give out the next
            // one.
            block = std::exchange(lent_, nullptr);
        } else {
            // Text of the printer's own block, copied to keep its place.
            block = writer_->take();
            if (block == nullptr) return stopped();
            std::memcpy(block, text, length);
        }
        // When give() fails, stopped() fetches the writer's error into error_ and yields the false
        // that ends the dump.
        return writer_->give(block, length) || stopped();
    }
    // One block is out at a time. The result is nullptr without a writer_, while a block is still
    // lent, or when take() has none to give.
    char* lend() override {
        if (!writer_ || lent_ != nullptr) return nullptr;
        lent_ = writer_->take();
        return lent_;
    }
    // Every block written; false once a write has failed.
    [[nodiscard]] bool finish() { return !writer_ || writer_->finish(error_); }
    const std::string& error() const { return error_; }

private:
    // A write failed: the writer's error, and the printer stops.
    bool stopped() {
        (void)finish();
        return false;
    }

    OutputFile& output_;
    std::optional<BackgroundWriter> writer_;
    char* lent_ = nullptr;
    std::string error_;
};

}  // namespace

void dumpUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale dump [--port N] [--format-id ID] CAPTURE [OUT]\n"
                 "  Writes the text account of every metadata packet of a pcap or pcapng\n"
                 "  capture to OUT (standard output when absent). OUT is replaced only\n"
                 "  once the account is complete; a capture cut short gives the account\n"
                 "  of the packets before the cut, and exit status 1.\n"
                 "  --port N        take the UDP datagrams of port N (default: every RTP\n"
                 "                  packet of version 2 and payload type 98)\n"
                 "  --format-id ID  analysis format id of the stream\n"
                 "  N and ID are decimal or 0x-hexadecimal.\n");
}

int runDump(int argc, char** argv) {
    capture::ReadOptions options;
    bool haveFormat = false;
    std::uint64_t formatId = 0;
    std::vector<const char*> positional;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            dumpUsage(stdout);
            return 0;
        }
        if (std::strcmp(arg, "--port") == 0 || std::strcmp(arg, "--format-id") == 0) {
            if (i + 1 >= argc) return badArguments("missing value");
            std::uint64_t value = 0;
            // The third character tells the two options apart: 'p' in --port, 'f' in --format-id.
            if (arg[2] == 'p') {
                if (!parseNumberArgument(argv[++i], 65535, value)) return badArguments("--port takes 0 to 65535");
                options.port = static_cast<int>(value);
            } else {
                if (!parseNumberArgument(argv[++i], 0xFFFFFFFFu, value)) return badArguments("--format-id takes a 32-bit number");
                // A flag of its own, so that an id of 0 given on the command line still reaches
                // setFormatId().
                haveFormat = true;
                formatId = value;
            }
            continue;
        }
        // A lone "-" is not an option here and counts as a positional argument.
        if (arg[0] == '-' && arg[1] != '\0') return badArguments("unknown option");
        positional.push_back(arg);
    }
    if (positional.empty() || positional.size() > 2) return badArguments("expected CAPTURE [OUT]");
    const std::string capturePath = positional[0];

    capture::CaptureReader reader;
    if (!reader.open(capturePath, options)) return fail(reader.error());
    OutputFile output;
    std::string error;
    if (!output.open(positional.size() == 2 ? positional[1] : nullptr, {{capturePath, "capture"}}, error)) {
        return fail(error);
    }

    // The dump holds its reassembly buffer: too large for the stack of every
    // platform.
    auto dump = std::make_unique<C_VCDStreamDump>();
    OutputSink sink(output);
    dump->openLog(sink);
    if (haveFormat) dump->setFormatId(static_cast<std::uint32_t>(formatId));
    capture::RtpPacketView packet;
    std::uint64_t packets = 0;
    VCDDumpResult result = VCDDumpResult::Dumped;
    // Ends at the first result other than Dumped or when next() has no further packet;
    // reader.error() tells a capture cut short from its plain end further down.
    while (result == VCDDumpResult::Dumped && reader.next(packet)) {
        ++packets;
        result = dump->dumpPacket(packet.bytes.data(), static_cast<std::uint32_t>(packet.bytes.size()));
    }
    if (result == VCDDumpResult::Dumped && !dump->flush()) result = VCDDumpResult::WriteFailed;
    // finish() stands first in the condition so that it also runs after a failed dump and the
    // sink's error is known below. An earlier failure stays the result.
    if (!sink.finish() && result == VCDDumpResult::Dumped) result = VCDDumpResult::WriteFailed;
    if (result == VCDDumpResult::OutOfMemory) return fail("out of memory");
    if (result != VCDDumpResult::Dumped) {
        return fail(sink.error().empty() ? output.name() + ": write failed" : sink.error());
    }
    // A cut capture still counts as a failure: the text so far is committed, yet the status is 1.
    if (!reader.error().empty()) {
        // The account of the packets before the failure stays.
        if (!output.commit(error)) return fail(error);
        return fail(capturePath + ": " + reader.error());
    }
    // Returning before commit() leaves an existing OUT as it was when no packet matched.
    if (packets == 0) return fail(capturePath + ": no metadata packets");
    if (!output.commit(error)) return fail(error);
    return 0;
}
