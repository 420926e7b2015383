/*
 * Reads RTP packets out of capture files and writes UDP datagrams into new ones, through a libpcap
 * that is loaded at run time. On reading, next() pulls frames until one passes the filter:
 * udpPayloadOfFrame() strips the link header, udpOfIp() strips IP and UDP, and the payload stays a
 * span into the library's buffer. On writing, writeUdp() builds the whole frame and checkStream()
 * then looks for a failed write. Both classes keep their libpcap objects in a Handle whose
 * destructor closes them, and both do nothing useful before a successful open().
 */
#include "common/capture/capture_file.h"

#include <dlfcn.h>
#include <pcap/pcap.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "common/foundation/big_endian.h"
#include "common/foundation/tracked_memory.h"

namespace capture {

namespace {

// Link types as they appear in capture files and from pcap_datalink.
constexpr int kLinkNull = 0;
constexpr int kLinkEthernet = 1;
constexpr int kLinkRawOpenBsd = 14;
constexpr int kLinkRaw = 12;
constexpr int kLinkRawFile = 101;
constexpr int kLinkLoop = 108;
constexpr int kLinkLinuxSll = 113;
constexpr int kLinkIpv4 = 228;
constexpr int kLinkIpv6 = 229;
constexpr int kLinkLinuxSll2 = 276;

constexpr std::uint16_t kEtherIpv4 = 0x0800;
constexpr std::size_t kEthernetHeader = 14;
constexpr std::size_t kIpv4UdpHeaders = 20 + 8;
// The snap length of the files we write. A frame longer than it would be
// cut on reading, and its datagram lost, so none is written.
constexpr int kWriteSnapLength = 65535;
constexpr std::uint16_t kEtherIpv6 = 0x86DD;
constexpr std::uint8_t kProtocolUdp = 17;

// open() refuses types not listed here, so this list and the switch in udpPayloadOfFrame() must
// agree: a type missing there would open and then yield no packets.
bool supportedLinkType(int linkType) {
    switch (linkType) {
        case kLinkNull: case kLinkEthernet: case kLinkRaw: case kLinkRawOpenBsd: case kLinkRawFile:
        case kLinkLoop: case kLinkLinuxSll: case kLinkIpv4: case kLinkIpv6: case kLinkLinuxSll2:
            return true;
        default:
            return false;
    }
}

// Length fields are checked against the bytes at hand before they are used to slice, so a frame
// cut short by the capture gives false instead of a read past its end. The outputs are written
// only on success.
[[nodiscard]] bool udpOfIp(std::span<const std::uint8_t> ip, std::uint16_t& sourcePort, std::uint16_t& destinationPort,
                           std::span<const std::uint8_t>& payload) {
    if (ip.empty()) return false;
    std::span<const std::uint8_t> udp;
    const unsigned version = ip[0] >> 4;
    if (version == 4) {
        if (ip.size() < 20) return false;
        const std::size_t headerLength = static_cast<std::size_t>(ip[0] & 0x0F) * 4;
        const std::size_t totalLength = bigEndian::load16(&ip[2]);
        // The total length ends the packet, not the span's size, because Ethernet pads short
        // frames: 46 bytes with a total length of 33 leave 13 bytes of padding out. A total below
        // the header length would make the subtraction further down wrap around.
        if (headerLength < 20 || totalLength < headerLength || totalLength > ip.size()) return false;
        // The mask covers the more-fragments bit and the 13-bit offset but not don't-fragment:
        // 0x4000 passes, while 0x2000 (a first fragment) and 0x0001 (a later one) do not.
        const std::uint16_t fragment = bigEndian::load16(&ip[6]);
        if ((fragment & 0x3FFF) != 0) return false;  // a fragment, not a whole datagram
        if (ip[9] != kProtocolUdp) return false;
        udp = ip.subspan(headerLength, totalLength - headerLength);
    } else if (version == 6) {
        if (ip.size() < 40) return false;
        const std::size_t payloadLength = bigEndian::load16(&ip[4]);
        if (40 + payloadLength > ip.size()) return false;
        std::span<const std::uint8_t> rest = ip.subspan(40, payloadLength);
        std::uint8_t next = ip[6];
        // Skip the extension headers that may stand before UDP.
        for (int hops = 0; next != kProtocolUdp; ++hops) {
            // An extension header takes at least 8 bytes, so rest[0] and rest[1] can be read after
            // this. The hop count bounds the chain: at most nine headers are skipped.
            if (hops > 8 || rest.size() < 8) return false;
            if (next == 0 || next == 43 || next == 60) {
                // Hop-by-hop (0), routing (43) and destination options (60) share one layout: the
                // next protocol, then the length in 8-byte units not counting the first. A length
                // byte of 0 means 8 bytes and 2 means 24.
                const std::size_t length = (static_cast<std::size_t>(rest[1]) + 1) * 8;
                if (length > rest.size()) return false;
                next = rest[0];
                rest = rest.subspan(length);
            } else {
                return false;  // fragments and everything else
            }
        }
        udp = rest;
    } else {
        return false;
    }
    if (udp.size() < 8) return false;
    // The UDP length includes its own 8-byte header, so 20 means 12 bytes of payload. Bytes that
    // IP carries beyond it are dropped.
    const std::size_t udpLength = bigEndian::load16(&udp[4]);
    if (udpLength < 8 || udpLength > udp.size()) return false;
    sourcePort = bigEndian::load16(&udp[0]);
    destinationPort = bigEndian::load16(&udp[2]);
    payload = udp.subspan(8, udpLength - 8);
    return true;
}

[[nodiscard]] bool ipOfEtherType(std::uint16_t etherType, std::span<const std::uint8_t> rest,
                                 std::span<const std::uint8_t>& ip) {
    if (etherType != kEtherIpv4 && etherType != kEtherIpv6) return false;
    ip = rest;
    return true;
}

}  // namespace

// Finds where the IP packet starts for the link type and leaves the rest to udpOfIp(). The payload
// points into the frame and is valid no longer than it.
bool udpPayloadOfFrame(int linkType, std::span<const std::uint8_t> frame, std::uint16_t& sourcePort,
                       std::uint16_t& destinationPort, std::span<const std::uint8_t>& payload) {
    std::span<const std::uint8_t> ip;
    switch (linkType) {
        case kLinkEthernet: {
            if (frame.size() < 14) return false;
            std::size_t offset = 12;
            std::uint16_t etherType = bigEndian::load16(&frame[offset]);
            // Any number of 802.1Q / 802.1ad tags.
            while (etherType == 0x8100 || etherType == 0x88A8 || etherType == 0x9100) {
                // A tag takes four bytes and the next type follows it: one tag puts the type at 16
                // and the IP packet at 18, two put them at 20 and 22. The size is checked on each
                // pass, as tags may run to the end of the frame.
                offset += 4;
                if (frame.size() < offset + 2) return false;
                etherType = bigEndian::load16(&frame[offset]);
            }
            if (!ipOfEtherType(etherType, frame.subspan(offset + 2), ip)) return false;
            break;
        }
        case kLinkLinuxSll:
            if (frame.size() < 16) return false;
            if (!ipOfEtherType(bigEndian::load16(&frame[14]), frame.subspan(16), ip)) return false;
            break;
        case kLinkLinuxSll2:
            if (frame.size() < 20) return false;
            if (!ipOfEtherType(bigEndian::load16(&frame[0]), frame.subspan(20), ip)) return false;
            break;
        case kLinkNull:
        case kLinkLoop: {
            if (frame.size() < 4) return false;
            // The family is in the capturing host's byte order (null) or in
            // network order (loop); the values of every system are accepted.
            std::uint32_t little = frame[0] | frame[1] << 8 | frame[2] << 16 | static_cast<std::uint32_t>(frame[3]) << 24;
            // Bytes 02 00 00 00 give 2 in little, 00 00 00 02 give 2 in big, and one match is
            // enough. 2 is IPv4; the other numbers are what different systems use for IPv6. The
            // family does not choose the parser, as udpOfIp() reads the version from the packet.
            std::uint32_t big = bigEndian::load32(&frame[0]);
            auto isIp = [](std::uint32_t family) {
                return family == 2 || family == 10 || family == 24 || family == 28 || family == 30;
            };
            if (!isIp(little) && !isIp(big)) return false;
            ip = frame.subspan(4);
            break;
        }
        // There is no link header to strip. The types for a single IP version are not held to it;
        // the packet's own version nibble decides.
        case kLinkRaw:
        case kLinkRawOpenBsd:
        case kLinkRawFile:
        case kLinkIpv4:
        case kLinkIpv6:
            ip = frame;
            break;
        default:
            return false;
    }
    return udpOfIp(ip, sourcePort, destinationPort, payload);
}

namespace {

// libpcap is loaded when a capture is first opened: the commands that never
// open one start without it and the libraries it brings along.
struct PcapCalls {
    decltype(&::pcap_fopen_offline) fopenOffline = nullptr;
    decltype(&::pcap_open_dead) openDead = nullptr;
    decltype(&::pcap_close) close = nullptr;
    decltype(&::pcap_datalink) datalink = nullptr;
    decltype(&::pcap_next_ex) nextEx = nullptr;
    decltype(&::pcap_geterr) geterr = nullptr;
    decltype(&::pcap_dump_open) dumpOpen = nullptr;
    decltype(&::pcap_dump) dump = nullptr;
    decltype(&::pcap_dump_file) dumpFile = nullptr;
    decltype(&::pcap_dump_flush) dumpFlush = nullptr;
    decltype(&::pcap_dump_close) dumpClose = nullptr;
    std::string error;  // why the library is not there; empty once loaded
};

// On failure some or all of the pointers are null and error holds the reason, so callers must look
// at error before they call through the struct.
PcapCalls loadPcap() {
    PcapCalls calls;
    void* library = dlopen(GUNWALE_PCAP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = dlerror();
        calls.error = std::string("cannot load the capture library (") + (reason != nullptr ? reason : GUNWALE_PCAP_SONAME) + ")";
        return calls;
    }
    bool complete = true;
    // The cast takes its type from the member being filled, so the compiler cannot notice a name
    // that belongs to another function.
    auto bind = [&](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
        if (call == nullptr) complete = false;
    };
    bind(calls.fopenOffline, "pcap_fopen_offline");
    bind(calls.openDead, "pcap_open_dead");
    bind(calls.close, "pcap_close");
    bind(calls.datalink, "pcap_datalink");
    bind(calls.nextEx, "pcap_next_ex");
    bind(calls.geterr, "pcap_geterr");
    bind(calls.dumpOpen, "pcap_dump_open");
    bind(calls.dump, "pcap_dump");
    bind(calls.dumpFile, "pcap_dump_file");
    bind(calls.dumpFlush, "pcap_dump_flush");
    bind(calls.dumpClose, "pcap_dump_close");
    if (!complete) calls.error = "the capture library " GUNWALE_PCAP_SONAME " lacks a function";
    return calls;  // the library stays loaded for the process
}

// Loaded once, on the first call; an error text when it could not be.
const PcapCalls& pcapLibrary() {
    // The static is initialised once, even when several threads call. A failed load is kept too:
    // later calls return the same error without another try.
    static const PcapCalls calls = loadPcap();
    return calls;
}

}  // namespace

// Twelve bytes is the fixed RTP header. The mask drops the marker bit, so a second byte of 0x62 or
// 0xE2 means type 98 either way.
bool looksLikeMetadataRtp(std::span<const std::uint8_t> payload) {
    return payload.size() >= 12 && (payload[0] >> 6) == 2 && (payload[1] & 0x7F) == 98;
}

// A named capture is read through a stdio buffer of this size instead of
// the library's few kilobytes a read.
constexpr std::size_t kReadBuffer = std::size_t{256} << 10;
constexpr const char* kSource = "src/common/capture/capture_file";

struct CaptureReader::Handle {
    pcap_t* pcap = nullptr;
    char* buffer = nullptr;  // tracked; the stream's buffer, freed after the library closed the stream
    // pcap is set only after the library has loaded, so the close pointer is valid here. The free
    // must stay second, as stdio may use the buffer until the stream is closed.
    ~Handle() {
        if (pcap != nullptr) pcapLibrary().close(pcap);
        trackedFree(kSource, __LINE__, buffer);
    }
};

CaptureReader::CaptureReader() = default;
CaptureReader::~CaptureReader() = default;

// May be called again on a reader in use: the old capture is closed first. The new handle stays
// local until the library has accepted the stream, so an earlier failure leaves the reader closed
// and next() returns false.
bool CaptureReader::open(const std::string& path, const ReadOptions& options) {
    handle_.reset();
    error_.clear();
    framesRead_ = 0;
    options_ = options;
    const PcapCalls& calls = pcapLibrary();
    if (!calls.error.empty()) {
        error_ = path + ": " + calls.error;
        return false;
    }
    // "-" is the standard input, as the library takes it; its buffer stays
    // the one stdio gave it, as the stream outlives the reader.
    const bool standardInput = path == "-";
    auto handle = std::make_unique<Handle>();
    std::FILE* file = standardInput ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error_ = path + ": not a readable capture file (" + path + ": " + std::strerror(errno) + ")";
        return false;
    }
    if (!standardInput) {
        // Without the memory, or when stdio refuses it, stdio's own buffer serves.
        handle->buffer = static_cast<char*>(trackedAlloc(kSource, __LINE__, kReadBuffer, 0));
        // setvbuf() has to come before the first read, and pcap_fopen_offline() already reads the
        // file header.
        if (handle->buffer != nullptr) (void)std::setvbuf(file, handle->buffer, _IOFBF, kReadBuffer);
    }
    char message[PCAP_ERRBUF_SIZE] = {};
    pcap_t* pcap = calls.fopenOffline(file, message);
    if (pcap == nullptr) {
        // The library did not take the stream, so it is closed here, before handle goes out of
        // scope and frees the buffer under it.
        if (!standardInput) std::fclose(file);
        error_ = std::string(path) + ": not a readable capture file (" + message + ")";
        return false;
    }
    // The library closes the stream with the capture.
    handle->pcap = pcap;
    handle_ = std::move(handle);
    linkType_ = calls.datalink(pcap);
    if (!supportedLinkType(linkType_)) {
        error_ = path + ": unsupported link type " + std::to_string(linkType_);
        handle_.reset();
        return false;
    }
    return true;
}

bool CaptureReader::next(RtpPacket& packet) {
    RtpPacketView view;
    if (!next(view)) return false;
    packet.seconds = view.seconds;
    packet.microseconds = view.microseconds;
    packet.sourcePort = view.sourcePort;
    packet.destinationPort = view.destinationPort;
    packet.bytes.assign(view.bytes.begin(), view.bytes.end());
    return true;
}

// Frames that do not match are skipped silently but still counted. False with an empty error()
// means the end of the file, or a reader that is not open.
bool CaptureReader::next(RtpPacketView& packet) {
    if (!handle_) return false;
    for (;;) {
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        const int status = pcapLibrary().nextEx(handle_->pcap, &header, &data);
        if (status == PCAP_ERROR_BREAK) return false;  // end of file
        if (status != 1) {
            error_ = std::string("capture read failed: ") + pcapLibrary().geterr(handle_->pcap);
            return false;
        }
        ++framesRead_;
        std::uint16_t sourcePort = 0;
        std::uint16_t destinationPort = 0;
        std::span<const std::uint8_t> payload;
        // caplen is the number of bytes stored, which can be less than the frame had on the wire.
        // The bytes belong to the library and hold until its next read, which is what limits the
        // life of an RtpPacketView.
        const std::span<const std::uint8_t> frame(data, header->caplen);
        if (!udpPayloadOfFrame(linkType_, frame, sourcePort, destinationPort, payload)) continue;
        // A given port replaces the header test: a UDP payload with that port at either end is
        // returned, RTP or not. Port 0 counts as given.
        if (options_.port >= 0) {
            if (sourcePort != options_.port && destinationPort != options_.port) continue;
        } else if (!looksLikeMetadataRtp(payload)) {
            continue;
        }
        packet.seconds = header->ts.tv_sec;
        packet.microseconds = static_cast<std::int32_t>(header->ts.tv_usec);
        packet.sourcePort = sourcePort;
        packet.destinationPort = destinationPort;
        packet.bytes = payload;
        return true;
    }
}

// Appends to out without clearing it, and packets read before an error stay there.
bool readAllRtpPackets(const std::string& path, const ReadOptions& options, std::vector<RtpPacket>& out,
                       std::string& error) {
    CaptureReader reader;
    if (!reader.open(path, options)) {
        error = reader.error();
        return false;
    }
    RtpPacket packet;
    while (reader.next(packet)) out.push_back(packet);
    if (!reader.error().empty()) {
        // open() puts the path into its messages and next() does not, so it is added only here.
        error = path + ": " + reader.error();
        return false;
    }
    return true;
}

struct CaptureWriter::Handle {
    pcap_t* pcap = nullptr;
    pcap_dumper_t* dumper = nullptr;
    ~Handle() {
        if (dumper != nullptr) pcapLibrary().dumpClose(dumper);
        if (pcap != nullptr) pcapLibrary().close(pcap);
    }
};

CaptureWriter::CaptureWriter() = default;
CaptureWriter::~CaptureWriter() = default;

// Closes a file still open and clears an earlier failure, so one writer can serve several files in
// turn. The dead handle stands for no device; it supplies the link type and snap length for the
// file header.
bool CaptureWriter::open(const std::string& path) {
    failed_ = false;
    handle_.reset();
    const PcapCalls& calls = pcapLibrary();
    if (!calls.error.empty()) {
        error_ = calls.error;
        return false;
    }
    handle_ = std::make_unique<Handle>();
    handle_->pcap = calls.openDead(kLinkEthernet, kWriteSnapLength);
    if (handle_->pcap == nullptr) {
        error_ = "cannot create a capture handle";
        handle_.reset();
        return false;
    }
    handle_->dumper = calls.dumpOpen(handle_->pcap, path.c_str());
    if (handle_->dumper == nullptr) {
        error_ = path + ": " + calls.geterr(handle_->pcap);
        handle_.reset();
        return false;
    }
    return true;
}

bool CaptureWriter::writeUdp(std::int64_t seconds, std::int32_t microseconds, const UdpEndpoints& endpoints,
                             std::span<const std::uint8_t> payload) {
    if (!handle_ || failed_) return false;
    // The limit is 65535 - 14 - 28 = 65493 bytes, which also keeps the 16-bit lengths below from
    // wrapping: at most 65521 for IP and 65501 for UDP. A refusal leaves failed_ alone, so smaller
    // datagrams can follow.
    if (payload.size() > kWriteSnapLength - kEthernetHeader - kIpv4UdpHeaders) {
        error_ = "datagram too large";
        return false;
    }
    // The vector starts zeroed, and fields not set below rely on that, as does the IPv4 checksum,
    // which must be 0 while the header is summed.
    std::vector<std::uint8_t> frame(kEthernetHeader + kIpv4UdpHeaders + payload.size());
    auto put16 = [&](std::size_t at, std::uint32_t v) {
        bigEndian::store16(&frame[at], static_cast<std::uint16_t>(v));
    };
    auto put32 = [&](std::size_t at, std::uint32_t v) { bigEndian::store32(&frame[at], v); };
    // Ethernet: locally administered addresses.
    const std::uint8_t destinationMac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x01};
    const std::uint8_t sourceMac[6] = {0x02, 0x00, 0x00, 0x00, 0x00, 0x64};
    std::memcpy(&frame[0], destinationMac, 6);
    std::memcpy(&frame[6], sourceMac, 6);
    put16(12, kEtherIpv4);
    // IPv4 header.
    const std::size_t ip = kEthernetHeader;
    frame[ip] = 0x45;
    put16(ip + 2, static_cast<std::uint32_t>(20 + 8 + payload.size()));
    put16(ip + 4, ++ipIdentification_);
    put16(ip + 6, 0x4000);  // don't fragment
    frame[ip + 8] = 64;
    frame[ip + 9] = kProtocolUdp;
    put32(ip + 12, endpoints.sourceAddress);
    put32(ip + 16, endpoints.destinationAddress);
    std::uint32_t sum = 0;
    // Ones' complement sum of the ten header words, with carries folded back in. For the default
    // endpoints, 12 payload bytes and identification 1 the sum is 0x246EF, which folds to 0x46F1,
    // and the checksum stored is 0xB90E.
    for (std::size_t i = 0; i < 20; i += 2) sum += bigEndian::load16(&frame[ip + i]);
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    put16(ip + 10, ~sum & 0xFFFF);
    // UDP header; checksum 0 (none) is allowed over IPv4.
    const std::size_t udp = ip + 20;
    put16(udp, endpoints.sourcePort);
    put16(udp + 2, endpoints.destinationPort);
    put16(udp + 4, static_cast<std::uint32_t>(8 + payload.size()));
    // With an empty payload, udp + 8 equals the frame's size, so even forming the element
    // reference would be out of range.
    if (!payload.empty()) std::memcpy(&frame[udp + 8], payload.data(), payload.size());

    pcap_pkthdr header{};
    header.ts.tv_sec = static_cast<time_t>(seconds);
    header.ts.tv_usec = microseconds;
    header.caplen = static_cast<bpf_u_int32>(frame.size());
    header.len = header.caplen;
    pcapLibrary().dump(reinterpret_cast<u_char*>(handle_->dumper), &header, frame.data());
    // The dumper writes through a buffered stream and reports nothing: a
    // write that failed shows in the stream's error mark, and the bytes it
    // held are gone, so the file stays cut.
    return checkStream();
}

// errno may be 0 by the time the mark is seen; EIO then stands in, so the message does not
// describe a success.
bool CaptureWriter::checkStream() {
    if (std::ferror(pcapLibrary().dumpFile(handle_->dumper)) == 0) return true;
    const int reason = errno;
    error_ = std::string("cannot write the capture file (") + std::strerror(reason != 0 ? reason : EIO) + ")";
    failed_ = true;
    return false;
}

bool CaptureWriter::close() {
    // With nothing open the result speaks for the last file: a second close() after a failed write
    // is false again.
    if (!handle_) return !failed_;
    errno = 0;
    const bool flushed = pcapLibrary().dumpFlush(handle_->dumper) == 0;
    // checkStream() comes first so that it records the system's reason even when the flush failed.
    // A failed flush without an error mark gets the general text below.
    const bool ok = checkStream() && flushed;
    if (!ok && !failed_) {
        error_ = "cannot write the capture file";
        failed_ = true;
    }
    handle_.reset();
    return !failed_;
}

}  // namespace capture
