/*
 * Reads the capture on the first call and gives each caller the same vector, so the cost of
 * loading it falls outside timed loops that fetch it beforehand.
 */
#pragma once
// The RTP packets of the bundled sample recording, read once per program.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/capture/capture_file.h"

inline const std::vector<capture::RtpPacket>& sampleRecording() {
    static const std::vector<capture::RtpPacket> packets = [] {
        std::vector<capture::RtpPacket> out;
        std::string error;
        if (!capture::readAllRtpPackets(std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap", {}, out,
                                        error)) {
            // The benchmarks have nothing to measure without it.
            std::fprintf(stderr, "sample recording: %s\n", error.c_str());
            std::abort();
        }
        return out;
    }();
    return packets;
}
