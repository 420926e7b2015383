/*
 * Builds network frames and capture files byte by byte and checks that the capture library finds
 * the RTP datagrams in them, or refuses them. The builders nest: an RTP packet goes into a UDP
 * datagram, that into an IPv4 or IPv6 packet, and that into a link layer or a pcapng block. The
 * frame tests hand such bytes straight to the parser, while the file tests go through a temporary
 * folder. There the writer has to be closed before its file is read back.
 */
#include "common/capture/capture_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/temporary_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Network byte order, high byte first: 0x0800 gives 08 00. Bits above the low 16 are dropped, so
// lengths must stay below 65536.
void put16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

// An 18-byte packet: 0x80 is RTP version 2 with no padding, extension or CSRC entries, then come
// payload type, sequence, eight bytes for timestamp and SSRC, and six payload bytes. The sequence
// number makes packets differ, so a comparison also proves their order.
Bytes rtp(std::uint16_t sequence, std::uint8_t payloadType = 98) {
    Bytes b = {0x80, payloadType};
    put16(b, sequence);
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(i));
    b.insert(b.end(), {0x00, 0x01, 0x00, 0x02, 0xAA, 0xBB});
    return b;
}

Bytes udp(const Bytes& payload, std::uint16_t sourcePort = 4000, std::uint16_t destinationPort = 5000) {
    Bytes b;
    put16(b, sourcePort);
    put16(b, destinationPort);
    // The UDP length counts its own 8-byte header, so an 18-byte packet gives 26.
    put16(b, static_cast<std::uint32_t>(8 + payload.size()));
    // Checksum 0 means "not computed" in IPv4. The IPv6 cases carry it too and are expected to
    // parse.
    put16(b, 0);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// 0x45 is version 4 with a header of five 32-bit words, 20 bytes. The default fragment field
// 0x4000 is only the don't-fragment bit, so the packet is whole. The header checksum stays 0, so
// these frames parse only as long as the parser does not verify it.
Bytes ipv4(const Bytes& datagram, std::uint16_t fragment = 0x4000, std::uint8_t protocol = 17) {
    Bytes b = {0x45, 0};
    put16(b, static_cast<std::uint32_t>(20 + datagram.size()));
    put16(b, 1);
    put16(b, fragment);
    b.insert(b.end(), {64, protocol, 0, 0, 10, 0, 0, 1, 10, 0, 0, 2});
    b.insert(b.end(), datagram.begin(), datagram.end());
    return b;
}

Bytes ipv6(const Bytes& datagram, bool withHopByHop = false) {
    Bytes body;
    std::uint8_t next = 17;
    if (withHopByHop) {
        // An 8-byte hop-by-hop header: 17 names UDP as what follows, and length 0 means no bytes
        // beyond the first eight. The fixed header then has to announce 0, hop-by-hop, instead of
        // 17.
        body = {17, 0, 0, 0, 0, 0, 0, 0};
        next = 0;
    }
    body.insert(body.end(), datagram.begin(), datagram.end());
    Bytes b = {0x60, 0, 0, 0};
    // The IPv6 payload length leaves out the fixed 40-byte header but includes the extension
    // header, so it is taken from the finished body.
    put16(b, static_cast<std::uint32_t>(body.size()));
    b.push_back(next);
    b.push_back(64);
    for (int i = 0; i < 32; ++i) b.push_back(static_cast<std::uint8_t>(i));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes concat(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

Bytes ethernet(const Bytes& ip, std::uint16_t etherType, int vlanTags = 0) {
    Bytes b(12, 0x02);
    for (int i = 0; i < vlanTags; ++i) {
        // With two tags the outer one is 0x88A8 and the inner one 0x8100; a single tag is 0x8100.
        // Each tag puts four bytes before the real EtherType.
        put16(b, i == 0 && vlanTags > 1 ? 0x88A8 : 0x8100);
        put16(b, 7);
    }
    put16(b, etherType);
    return concat(b, ip);
}

TEST(CaptureFrames, UdpPayloadIsFoundOnEveryLinkType) {
    const Bytes payload = rtp(7);
    const Bytes v4 = ipv4(udp(payload));
    const Bytes v6 = ipv6(udp(payload));
    // The first cooked header is 16 bytes with the protocol in the last two; version 2 is 20 bytes
    // with the protocol in the first two.
    Bytes sll(14, 0);
    sll.push_back(0x08);
    sll.push_back(0x00);
    Bytes sll2 = {0x86, 0xDD};
    sll2.resize(20, 0);
    struct Case {
        const char* name;
        int linkType;
        Bytes frame;
    } cases[] = {
        {"ethernet ipv4", 1, ethernet(v4, 0x0800)},
        {"ethernet vlan", 1, ethernet(v4, 0x0800, 1)},
        {"ethernet q-in-q ipv6", 1, ethernet(v6, 0x86DD, 2)},
        {"linux cooked", 113, concat(sll, v4)},
        {"linux cooked v2", 276, concat(sll2, v6)},
        {"raw ipv4", 12, v4},
        {"raw ipv6 from file", 101, v6},
        {"ipv6 with hop-by-hop", 229, ipv6(udp(payload), true)},
        {"null little-endian", 0, concat({2, 0, 0, 0}, v4)},
        {"null big-endian ipv6", 0, concat({0, 0, 0, 30}, v6)},
        {"loop", 108, concat({0, 0, 0, 2}, v4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint16_t source = 0;
        std::uint16_t destination = 0;
        // A span owns nothing, so the result is compared while the frame of its case is still
        // alive.
        std::span<const std::uint8_t> found;
        ASSERT_TRUE(capture::udpPayloadOfFrame(c.linkType, c.frame, source, destination, found));
        EXPECT_EQ(source, 4000);
        EXPECT_EQ(destination, 5000);
        EXPECT_EQ(Bytes(found.begin(), found.end()), payload);
    }
}

TEST(CaptureFrames, NonUdpAndDamagedFramesAreSkipped) {
    const Bytes datagram = udp(rtp(1));
    Bytes shortUdp = ipv4(datagram);
    // The whole packet is 20 + 8 + 18 = 46 bytes. Cutting three leaves 43, while the length fields
    // still describe the full datagram.
    shortUdp.resize(shortUdp.size() - 3);  // UDP length runs past the end
    Bytes badIpLength = ipv4(datagram);
    // Changes the low byte of the total length, so the header claims 255 bytes where 46 exist.
    badIpLength[3] = 0xFF;
    struct Case {
        const char* name;
        int linkType;
        Bytes frame;
    } cases[] = {
        {"tcp", 12, ipv4(datagram, 0x4000, 6)},
        {"ipv4 fragment", 12, ipv4(datagram, 0x2000)},
        {"later fragment", 12, ipv4(datagram, 0x0010)},
        {"truncated udp", 12, shortUdp},
        {"ip length past end", 12, badIpLength},
        {"arp", 1, ethernet(Bytes(28, 0), 0x0806)},
        {"empty", 1, Bytes{}},
        {"unknown family", 0, concat({7, 0, 0, 0}, ipv4(datagram))},
        {"unknown link type", 147, ipv4(datagram)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint16_t source = 0;
        std::uint16_t destination = 0;
        std::span<const std::uint8_t> found;
        // In the fragment cases 0x2000 is the more-fragments bit and 0x0010 an offset of 16 units
        // of eight bytes, 128 bytes in. A first fragment is refused although its UDP header is
        // present.
        EXPECT_FALSE(capture::udpPayloadOfFrame(c.linkType, c.frame, source, destination, found));
    }
}

TEST(CaptureFile, WrittenPacketsReadBackInOrder) {
    testsupport::TemporaryFolder dir;
    const std::string path = dir / "a.pcap";
    capture::CaptureWriter writer;
    ASSERT_TRUE(writer.open(path)) << writer.error();
    capture::UdpEndpoints endpoints;
    for (std::uint16_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(writer.writeUdp(1000 + i, 40000 * i, endpoints, rtp(i)));
    }
    // A packet of another payload type on the same port.
    ASSERT_TRUE(writer.writeUdp(2000, 0, endpoints, rtp(9, 96)));
    ASSERT_TRUE(writer.close());

    std::vector<capture::RtpPacket> packets;
    std::string error;
    ASSERT_TRUE(capture::readAllRtpPackets(path, {}, packets, error)) << error;
    // Six datagrams were written; with no ports given, the one with payload type 96 is left out.
    ASSERT_EQ(packets.size(), 5u);
    for (std::uint16_t i = 0; i < 5; ++i) {
        EXPECT_EQ(packets[i].seconds, 1000 + i);
        EXPECT_EQ(packets[i].microseconds, 40000 * i);
        EXPECT_EQ(packets[i].bytes, rtp(i));
        EXPECT_EQ(packets[i].destinationPort, endpoints.destinationPort);
    }
    // Read in place, the same packets.
    capture::CaptureReader reader;
    ASSERT_TRUE(reader.open(path)) << reader.error();
    capture::RtpPacketView view;
    for (const capture::RtpPacket& packet : packets) {
        ASSERT_TRUE(reader.next(view));
        EXPECT_EQ(view.seconds, packet.seconds);
        EXPECT_EQ(view.microseconds, packet.microseconds);
        EXPECT_EQ(view.sourcePort, packet.sourcePort);
        EXPECT_EQ(view.destinationPort, packet.destinationPort);
        EXPECT_EQ(Bytes(view.bytes.begin(), view.bytes.end()), packet.bytes);
    }
    // The end of the file is false with an empty error, so false alone does not mean a failure.
    EXPECT_FALSE(reader.next(view));
    EXPECT_TRUE(reader.error().empty());

    // Chosen by port, every datagram on it counts, whatever its header.
    packets.clear();
    ASSERT_TRUE(capture::readAllRtpPackets(path, {endpoints.destinationPort}, packets, error));
    EXPECT_EQ(packets.size(), 6u);
    packets.clear();
    // No match is still a successful read, with an empty result.
    ASSERT_TRUE(capture::readAllRtpPackets(path, {1234}, packets, error));
    EXPECT_TRUE(packets.empty());
}

TEST(CaptureFile, WritesNoDatagramItsFileCannotGiveBack) {
    // The largest frame fills the snap length; one byte more would be cut
    // on reading and its datagram lost.
    testsupport::TemporaryFolder dir;
    const std::string path = dir / "large.pcap";
    capture::CaptureWriter writer;
    ASSERT_TRUE(writer.open(path)) << writer.error();
    Bytes largest = rtp(1);
    // 65535 less the Ethernet, IPv4 and UDP headers leaves 65493 bytes. Growing the packet keeps
    // its RTP header, so the reader still recognises it.
    largest.resize(65535 - 14 - 20 - 8, 0x5A);
    Bytes tooLarge = largest;
    tooLarge.push_back(0);
    EXPECT_FALSE(writer.writeUdp(1, 0, capture::UdpEndpoints{}, tooLarge));
    EXPECT_EQ(writer.error(), "datagram too large");
    // A refused size does not spoil the writer, unlike a failed write: the next datagram that fits
    // is accepted, and the file then holds just that one.
    ASSERT_TRUE(writer.writeUdp(1, 0, capture::UdpEndpoints{}, largest));
    ASSERT_TRUE(writer.close());
    std::vector<capture::RtpPacket> packets;
    std::string error;
    ASSERT_TRUE(capture::readAllRtpPackets(path, {}, packets, error)) << error;
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].bytes, largest);
}

// A minimal pcapng file: section header, one Ethernet interface, one
// enhanced packet block.
Bytes pcapng(const Bytes& frame) {
    Bytes b;
    // Shifting writes little-endian on any host, matching the byte-order magic 0x1A2B3C4D that
    // tells the reader how to read the section.
    auto le32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto le16 = [&](std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    le32(0x0A0D0D0A);
    le32(28);
    le32(0x1A2B3C4D);
    le16(1);
    le16(0);
    // A section length of all ones means unspecified. Each block's length stands both after its
    // type and at its end, and the two must agree.
    le32(0xFFFFFFFF);
    le32(0xFFFFFFFF);
    le32(28);
    le32(1);  // interface description
    le32(20);
    le16(1);
    le16(0);
    le32(65535);
    le32(20);
    // Packet data is padded to a multiple of four: 60 stays 60, 61 would become 64. The block
    // length counts the padding, the captured length does not.
    const std::uint32_t padded = static_cast<std::uint32_t>((frame.size() + 3) & ~std::size_t{3});
    le32(6);  // enhanced packet
    le32(32 + padded);
    le32(0);
    le32(0);
    // The low half of the timestamp. Without a resolution option the unit is microseconds, so this
    // is second 1.
    le32(1000000);
    le32(static_cast<std::uint32_t>(frame.size()));
    le32(static_cast<std::uint32_t>(frame.size()));
    b.insert(b.end(), frame.begin(), frame.end());
    b.resize(b.size() + (padded - frame.size()), 0);
    le32(32 + padded);
    return b;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    // Binary mode keeps newline bytes unchanged, and the stream closes on return, so the file can
    // be read straight after the call.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(CaptureFile, AWriteThatFailsFailsItsCallAndEveryLaterOne) {
    struct Case {
        const char* name;
        std::size_t payload;  // bytes of each datagram
        int datagrams;
    };
    // One datagram larger than the file's buffer, or many small ones that
    // fill it only after a while.
    const Case cases[] = {{"one large", 20000, 1}, {"many small", 100, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        capture::CaptureWriter writer;
        // On Linux this device opens normally but fails each write that reaches it with "no space
        // left", so buffering can delay the failure past the first datagrams.
        ASSERT_TRUE(writer.open("/dev/full")) << writer.error();
        Bytes payload = rtp(1);
        payload.resize(c.payload, 0x5A);
        int failed = -1;
        for (int i = 0; i < c.datagrams && failed < 0; ++i) {
            if (!writer.writeUdp(1, 0, capture::UdpEndpoints{}, payload)) failed = i;
        }
        EXPECT_GE(failed, 0) << "no write failed";
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that leaves the system's reason open.
        EXPECT_EQ(writer.error().rfind("cannot write the capture file (", 0), 0u) << writer.error();
        // The failure sticks: close reports it too, so a caller that checks only close still
        // learns that the file is incomplete.
        EXPECT_FALSE(writer.writeUdp(1, 0, capture::UdpEndpoints{}, payload));
        EXPECT_FALSE(writer.close());
    }
}

TEST(CaptureFile, ReadsPcapng) {
    testsupport::TemporaryFolder dir;
    const std::string path = dir / "a.pcapng";
    writeFile(path, pcapng(ethernet(ipv4(udp(rtp(3))), 0x0800)));
    std::vector<capture::RtpPacket> packets;
    std::string error;
    ASSERT_TRUE(capture::readAllRtpPackets(path, {}, packets, error)) << error;
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].bytes, rtp(3));
    EXPECT_EQ(packets[0].seconds, 1);
}

TEST(CaptureFile, BadFilesGiveOneLineErrors) {
    testsupport::TemporaryFolder dir;
    const std::string text = dir / "notes.txt";
    // Twelve text bytes and twelve zeros make 24, the size of a pcap file header, so the file is
    // long enough and fails on its content.
    writeFile(text, Bytes{'h', 'e', 'l', 'l', 'o', '\n', 'w', 'o', 'r', 'l', 'd', '\n', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

    const std::string whole = dir / "whole.pcap";
    capture::CaptureWriter writer;
    ASSERT_TRUE(writer.open(whole));
    for (std::uint16_t i = 0; i < 3; ++i) ASSERT_TRUE(writer.writeUdp(1, 0, {}, rtp(i)));
    ASSERT_TRUE(writer.close());
    std::ifstream in(whole, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removes the end of the last frame but leaves its record header, which still promises the
    // full length. Two whole packets come before it, and the read must fail all the same.
    bytes.resize(bytes.size() - 10);
    const std::string truncated = dir / "truncated.pcap";
    writeFile(truncated, bytes);

    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing", (dir / "missing.pcap")},
        {"not a capture", text},
        {"truncated", truncated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<capture::RtpPacket> packets;
        std::string error;
        EXPECT_FALSE(capture::readAllRtpPackets(c.path, {}, packets, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
