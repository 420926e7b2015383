#pragma once
// The text account of one metadata packet: its RTP header, each tag with a
// hex dump of its payload and its decoded values, objects with their
// sub-tags. The printer keeps the frame state and the latest sync
// information across packets.

#include <cstdint>
#include <ostream>

#include "common/foundation/bit_writer.h"
#include "common/foundation/time64.h"
#include "common/share/vcd/layer_decoder_rtp.h"
#include "common/share/vcd/layer_tag_records.h"
#include "common/share/vcd/list_allocator.h"
#include "common/share/vcd/map_coder.h"
#include "common/share/vcd/object_decoder.h"
#include "common/share/vcd/trajectory.h"

// Each byte as two lower-case hexadecimal digits and a space; the stream is
// left with fill ' ' and decimal base.
void hexDump(std::ostream& stream, const std::uint8_t* bytes, std::uint32_t length);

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

class VCDPacketPrinter {
public:
    // The stream is not owned.
    VCDPacketPrinter(std::ostream& stream, std::int32_t verbosity);
    VCDPacketPrinter(const VCDPacketPrinter&) = delete;
    VCDPacketPrinter& operator=(const VCDPacketPrinter&) = delete;
    ~VCDPacketPrinter();

    // Clears the frame state, the sync information and the object counter.
    void reset();
    // Prints the packet that the decoder has just taken (its bytes as they
    // came), walking the decoder's tags. Nothing while the stream is failed.
    void printPacket(C_VCDLayerDecoder_RTP& decoder, const std::uint8_t* packet, std::uint32_t length);

    std::uint32_t objectCount() const { return objectCounter_; }
    bool frameOpen() const { return (frameState_ & 1) != 0; }

private:
    bool shows(std::uint32_t section) const;
    bool layerShown(std::uint8_t layer) const;

    void put(const char* text);
    void put(const char* text, std::size_t length);
    // printf into the stream; text of any length.
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void putDigest(const std::uint8_t* digest);
    void incorrect(const char* tagName);
    void printStamp(C_VCDLayerDecoder_RTP& decoder, const char* label, std::uint32_t rtp);

    void printTag(C_VCDLayerDecoder_RTP& decoder);
    void printObject(C_VCDLayerDecoder_RTP& decoder);
    void printTrajectory(const C_VCDLayerDecoder& decoder, bool second);
    void printSyncInfo(const C_VCDLayerDecoder& decoder);
    void printCompressedPolarMaps(const C_VCDLayerDecoder& decoder);
    void printCompressedMotionMaps(const C_VCDLayerDecoder& decoder);
    void printPolarRows(const VCDPolarMap& map);
    // Tags 53 and 55: the coder's header, then maps each behind its u32 time;
    // printMap (time) shows the map just decoded into map.
    template <typename Coder, typename Map, typename PrintMap>
    void printCompressedMaps(const C_VCDLayerDecoder& decoder, Coder& coder, Map& map, const char* failure,
                             PrintMap printMap);
    // "\t" time, the size, two words and the time against the sync values.
    void printMapLine(std::uint32_t time, std::uint32_t width, std::uint32_t height, const char* content,
                      const char* extra);
    // The time of an RTP stamp against the sync information of the packet
    // (found ahead in the packet, or seen in it already); false without.
    bool packetSyncTime(C_VCDLayerDecoder_RTP& decoder, std::uint32_t rtp, Time64& time);
    Time64 syncTime(std::uint32_t rtp) const;

    std::ostream* stream_;
    std::int32_t verbosity_;
    bool layerVisible_ = true;
    std::uint32_t timestamp_ = 0;
    std::uint32_t syncRtpTime_ = 0;
    Time64 syncUtc_ = 0;
    bool syncInPacket_ = false;
    std::uint32_t objectCounter_ = 0;
    std::uint32_t frameState_ = 0;  // bit 0: a frame is open

    // Working records, kept so that a packet costs no allocation.
    C_VCDDynamicListAllocator<C_VCDTrajectoryControlPoint> trajectoryPoints_;
    C_VCDTrajectory trajectory_{&trajectoryPoints_};
    C_VCDObjectDecoder object_;
    VCDObjectProperties shape_;
    VCDPolarMap polarMap_;
    VCDMotionMap motionMap_;
    C_VCDBlockTrackingMapPolarCoder polarCoder_;
    C_VCDMotionMapCoder motionCoder_;
    std::uint8_t syncScratch_[64];
};
