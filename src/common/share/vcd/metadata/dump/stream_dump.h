#pragma once
// A debugging aid: decodes every metadata packet a second time, with a layer
// decoder of its own, and writes a readable account of each packet, its
// tags, objects and sub-tags to a dump file. It changes nothing in the
// stream.

#include <cstdint>
#include <fstream>
#include <optional>
#include <ostream>

#include "common/foundation/smart_string.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/dump/packet_printer.h"
#include "common/share/vcd/metadata/vcd_tags.h"

enum class [[nodiscard]] VCDDumpResult : std::uint8_t {
    Dumped,
    NoLog,        // nothing is open: nothing was decoded
    OutOfMemory,  // the account ends with kVCDDumpOutOfMemoryLine
    WriteFailed,
};

class C_VCDStreamDump {
public:
    C_VCDStreamDump();
    C_VCDStreamDump(const C_VCDStreamDump&) = delete;
    C_VCDStreamDump& operator=(const C_VCDStreamDump&) = delete;
    ~C_VCDStreamDump();

    // Opens the dump file for appending (others may read and write it too);
    // false when it cannot be opened. Each packet's text is written and
    // flushed before dumpPacket returns.
    [[nodiscard]] bool openLog(const smart_string& name);
    // The same into a stream the caller owns and keeps open.
    void openLog(std::ostream& stream);
    // Into a sink the caller keeps, in large blocks: flush() hands over the
    // rest.
    void openLog(VCDTextSink& sink);
    void setFormatId(std::uint32_t formatId);
    // Decodes and prints one RTP packet. After OutOfMemory or WriteFailed
    // the dump stops: later packets give the same result until the log is
    // opened again.
    VCDDumpResult dumpPacket(const void* bytes, std::uint32_t length);
    // Hands the text held back to the log; false when it cannot be written.
    [[nodiscard]] bool flush();
    // Starts the account over on the same log: a new decoder (legacy
    // format) and printer state; the printer's working records stay.
    void restart();
    // Back to the state after construction's verbosity; the log and the
    // printer are let go (held-back text is flushed first).
    void reset();

    const smart_string& logName() const { return logName_; }
    bool isOpen() const { return sink_ != nullptr; }

private:
    void closeLog();
    void useStream(std::ostream& stream);

    std::uint8_t buffer_[VCD_READER_BUFFER_SIZE];
    C_VCDLayerDecoder_RTP decoder_;
    std::int32_t verbosity_ = -1;
    std::optional<std::ofstream> file_;
    std::optional<VCDStreamTextSink> streamSink_;
    VCDTextSink* sink_ = nullptr;
    bool flushEachPacket_ = false;
    smart_string logName_;
    std::optional<VCDPacketPrinter> printer_;
};
