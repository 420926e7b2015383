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
#include "common/share/vcd/layer_decoder_rtp.h"
#include "common/share/vcd/packet_printer.h"
#include "common/share/vcd/tag_header_writer.h"

class C_VCDStreamDump {
public:
    C_VCDStreamDump();
    C_VCDStreamDump(const C_VCDStreamDump&) = delete;
    C_VCDStreamDump& operator=(const C_VCDStreamDump&) = delete;
    ~C_VCDStreamDump();

    // Opens the dump file for appending (others may read and write it too);
    // false when it cannot be opened.
    bool openLog(const smart_string& name);
    // Writes to a stream the caller owns and keeps open (standard output).
    void openLog(std::ostream& stream);
    void setFormatId(std::uint32_t formatId);
    // Decodes and prints one RTP packet, then flushes the stream. Nothing
    // without a stream.
    void dumpPacket(const void* bytes, std::uint32_t length);
    // Back to the state after construction's verbosity; the stream and the
    // printer are let go.
    void reset();

    const smart_string& logName() const { return logName_; }
    bool isOpen() const { return logStream_ != nullptr; }

private:
    std::uint8_t buffer_[VCD_READER_BUFFER_SIZE];
    C_VCDLayerDecoder_RTP decoder_;
    std::int32_t verbosity_ = -1;
    std::optional<std::ofstream> file_;
    std::ostream* logStream_ = nullptr;
    smart_string logName_;
    std::optional<VCDPacketPrinter> printer_;
};
