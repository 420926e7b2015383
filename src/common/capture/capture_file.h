#pragma once
// Capture files (pcap and pcapng) holding RTP over UDP: the way people
// record a metadata stream. Reading picks the metadata packets out of
// Ethernet, Linux cooked, raw IP and loopback captures; writing produces a
// classic pcap file with Ethernet, IPv4 and UDP framing.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace capture {

struct RtpPacket {
    std::int64_t seconds = 0;        // capture time stamp
    std::int32_t microseconds = 0;
    std::uint16_t sourcePort = 0;
    std::uint16_t destinationPort = 0;
    std::vector<std::uint8_t> bytes;  // the UDP payload: RTP header and payload
};

// An RtpPacket whose bytes stay the reader's: valid until its next call.
struct RtpPacketView {
    std::int64_t seconds = 0;
    std::int32_t microseconds = 0;
    std::uint16_t sourcePort = 0;
    std::uint16_t destinationPort = 0;
    std::span<const std::uint8_t> bytes;
};

struct ReadOptions {
    // UDP port (source or destination) that carries the metadata; -1 picks
    // packets by their RTP header instead (version 2, payload type 98).
    int port = -1;
};

class CaptureReader {
public:
    CaptureReader();
    ~CaptureReader();
    CaptureReader(const CaptureReader&) = delete;
    CaptureReader& operator=(const CaptureReader&) = delete;

    // False with a one-line reason in error() when the file cannot be read
    // as a capture or its link type is not supported.
    [[nodiscard]] bool open(const std::string& path, const ReadOptions& options = {});
    // The next metadata packet. False at the end of the file, or on a read
    // error, which error() then describes.
    [[nodiscard]] bool next(RtpPacket& packet);
    // The same without copying the bytes.
    [[nodiscard]] bool next(RtpPacketView& packet);
    const std::string& error() const { return error_; }
    // Frames read so far, metadata or not.
    std::uint64_t framesRead() const { return framesRead_; }

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
    ReadOptions options_;
    int linkType_ = 0;
    std::uint64_t framesRead_ = 0;
    std::string error_;
};

// Extracts the UDP payload and ports from one captured frame; false for
// anything that is not a complete, unfragmented UDP datagram.
[[nodiscard]] bool udpPayloadOfFrame(int linkType, std::span<const std::uint8_t> frame, std::uint16_t& sourcePort,
                                     std::uint16_t& destinationPort, std::span<const std::uint8_t>& payload);

// True when the bytes start with an RTP version 2 header of payload type 98.
bool looksLikeMetadataRtp(std::span<const std::uint8_t> payload);

// Reads every metadata packet of a capture; false with a one-line error.
[[nodiscard]] bool readAllRtpPackets(const std::string& path, const ReadOptions& options, std::vector<RtpPacket>& out,
                                     std::string& error);

struct UdpEndpoints {
    std::uint32_t sourceAddress = 0xC0A80064;       // 192.168.0.100
    std::uint32_t destinationAddress = 0xC0A80001;  // 192.168.0.1
    std::uint16_t sourcePort = 50000;
    std::uint16_t destinationPort = 50002;
};

class CaptureWriter {
public:
    CaptureWriter();
    ~CaptureWriter();
    CaptureWriter(const CaptureWriter&) = delete;
    CaptureWriter& operator=(const CaptureWriter&) = delete;

    [[nodiscard]] bool open(const std::string& path);
    // Writes one UDP datagram in an Ethernet/IPv4 frame; false for a payload
    // whose frame would not fit the file's snap length (65,493 bytes at most)
    // and when the file could not be written, after which every later call
    // fails too.
    [[nodiscard]] bool writeUdp(std::int64_t seconds, std::int32_t microseconds, const UdpEndpoints& endpoints,
                                std::span<const std::uint8_t> payload);
    // Writes what is buffered and closes; false when any write failed.
    [[nodiscard]] bool close();
    const std::string& error() const { return error_; }

private:
    struct Handle;
    bool checkStream();

    std::unique_ptr<Handle> handle_;
    bool failed_ = false;
    std::uint16_t ipIdentification_ = 0;
    std::string error_;
};

}  // namespace capture
