// gunwale dump: the stream dump of every metadata packet of a capture.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "common/capture/capture_file.h"
#include "common/foundation/smart_string.h"
#include "common/share/vcd/stream_dump.h"

namespace {

// A whole number of the given range, decimal or 0x-hexadecimal.
bool parseNumber(const char* text, std::uint64_t maximum, std::uint64_t& out) {
    if (text == nullptr || *text == '\0' || *text == '-' || *text == '+') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || value > maximum) return false;
    out = value;
    return true;
}

int badArguments(const char* message) {
    std::fprintf(stderr, "gunwale dump: %s\n", message);
    dumpUsage(stderr);
    return 2;
}

}  // namespace

void dumpUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale dump [--port N] [--format-id ID] CAPTURE [OUT]\n"
                 "  Writes the text account of every metadata packet of a pcap or pcapng\n"
                 "  capture to OUT (standard output when absent).\n"
                 "  --port N        take the UDP datagrams of port N (default: every RTP\n"
                 "                  packet of version 2 and payload type 98)\n"
                 "  --format-id ID  analysis format id of the stream (decimal or 0x...)\n");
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
            if (arg[2] == 'p') {
                if (!parseNumber(argv[++i], 65535, value)) return badArguments("--port takes 0 to 65535");
                options.port = static_cast<int>(value);
            } else {
                if (!parseNumber(argv[++i], 0xFFFFFFFFu, value)) return badArguments("--format-id takes a 32-bit number");
                haveFormat = true;
                formatId = value;
            }
            continue;
        }
        if (arg[0] == '-' && arg[1] != '\0') return badArguments("unknown option");
        positional.push_back(arg);
    }
    if (positional.empty() || positional.size() > 2) return badArguments("expected CAPTURE [OUT]");
    const std::string capturePath = positional[0];

    std::vector<capture::RtpPacket> packets;
    std::string error;
    if (!capture::readAllRtpPackets(capturePath, options, packets, error)) {
        std::fprintf(stderr, "gunwale dump: %s\n", error.c_str());
        return 1;
    }
    if (packets.empty()) {
        std::fprintf(stderr, "gunwale dump: %s: no metadata packets\n", capturePath.c_str());
        return 1;
    }

    // The dump holds its reassembly buffer and working maps: too large for
    // the stack of every platform.
    auto dump = std::make_unique<C_VCDStreamDump>();
    std::ofstream file;
    std::ostream* out = &std::cout;
    if (positional.size() == 2) {
        file.open(positional[1], std::ios::out | std::ios::trunc | std::ios::binary);
        if (!file.is_open()) {
            std::fprintf(stderr, "gunwale dump: %s: cannot be written\n", positional[1]);
            return 1;
        }
        out = &file;
    }
    dump->openLog(*out);
    if (haveFormat) dump->setFormatId(static_cast<std::uint32_t>(formatId));
    for (const capture::RtpPacket& packet : packets) {
        dump->dumpPacket(packet.bytes.data(), static_cast<std::uint32_t>(packet.bytes.size()));
    }
    out->flush();
    if (!*out) {
        std::fprintf(stderr, "gunwale dump: %s: write failed\n", positional.size() == 2 ? positional[1] : "output");
        return 1;
    }
    return 0;
}
