#pragma once
// The text account of one metadata packet: its RTP header, each tag with a
// hex dump of its payload and its decoded values, objects with their
// sub-tags. The printer keeps the frame state and the latest sync
// information across packets, and hands its text to a sink in blocks.

#include <cstddef>
#include <cstdint>
#include <iosfwd>

class C_VCDLayerDecoder_RTP;

// The printer hands its text on in blocks of at most this many characters:
// large, as each block costs the sink a write of its own.
inline constexpr std::size_t kVCDTextBlock = 256 * 1024;

// Takes the printer's text, a block at a time.
class VCDTextSink {
public:
    // False when the text could not be taken; the printer then stops.
    [[nodiscard]] virtual bool write(const char* text, std::size_t length) = 0;
    // A sink may lend the printer the blocks its text is put in, so that the
    // text reaches the sink uncopied: a block of kVCDTextBlock characters,
    // given back by the write() of the text in it, whether that succeeds or
    // not. One block at a time; null when the sink lends none (the printer
    // then puts its text in a block of its own).
    virtual char* lend() { return nullptr; }

protected:
    ~VCDTextSink() = default;
};

// Into a std::ostream the caller keeps; fails while the stream is failed.
class VCDStreamTextSink final : public VCDTextSink {
public:
    explicit VCDStreamTextSink(std::ostream& stream) : stream_(&stream) {}
    [[nodiscard]] bool write(const char* text, std::size_t length) override;
    std::ostream& stream() const { return *stream_; }

private:
    std::ostream* stream_;
};

// Each byte as two lower-case hexadecimal digits and a space: 3 * length
// characters from out on; gives their end.
char* hexDump(char* out, const std::uint8_t* bytes, std::uint32_t length);

// "%g" of v (six significant digits): at most 32 characters from out on;
// gives their end.
char* putGeneral(char* out, double v);

// Verbosity bits. The master bit goes with each section bit; the packet line
// needs VCD_DUMP_PACKET_LINE with VCD_DUMP_TAGS instead. Bits 16 + n select
// layer n; without any, layer 0 alone is printed.
enum VCDDumpVerbosity : std::uint32_t {
    VCD_DUMP_ERRORS = 0x001,
    VCD_DUMP_NO_SHAPE = 0x002,
    VCD_DUMP_TAGS = 0x004,
    VCD_DUMP_DETAILS = 0x010,
    VCD_DUMP_VALUES = 0x020,
    VCD_DUMP_PACKET_LINE = 0x200,
    VCD_DUMP_MASTER = 0x800,
};

enum class [[nodiscard]] VCDPrintResult : std::uint8_t {
    Printed,
    OutOfMemory,  // the account ends with kVCDDumpOutOfMemoryLine
    WriteFailed,  // the sink refused text
};

// The last line of an account cut short for want of memory, whatever the
// verbosity.
inline constexpr char kVCDDumpOutOfMemoryLine[] = "Error: out of memory, the dump stops here\n";

class VCDPacketPrinter {
public:
    // The sink is not owned. The working records and the text buffer are
    // taken here; without them every packet reports OutOfMemory.
    VCDPacketPrinter(VCDTextSink& sink, std::int32_t verbosity);
    VCDPacketPrinter(const VCDPacketPrinter&) = delete;
    VCDPacketPrinter& operator=(const VCDPacketPrinter&) = delete;
    // Text still held back is dropped: flush() first.
    ~VCDPacketPrinter();

    // Clears the frame state, the sync information, the object counter and
    // a stop after a failure.
    void reset();
    // Prints the packet that the decoder has just taken (its bytes as they
    // came), walking the decoder's tags. After a failure the printer prints
    // nothing more until reset and gives that failure again.
    VCDPrintResult printPacket(C_VCDLayerDecoder_RTP& decoder, const std::uint8_t* packet, std::uint32_t length);
    // Hands the text held back to the sink; false when it refuses it.
    [[nodiscard]] bool flush();

    std::uint32_t objectCount() const;
    bool frameOpen() const;

private:
    struct Work;
    VCDPrintResult stop(VCDPrintResult result);

    VCDTextSink* sink_;
    std::int32_t verbosity_;
    Work* work_;
    VCDPrintResult state_ = VCDPrintResult::Printed;
};
