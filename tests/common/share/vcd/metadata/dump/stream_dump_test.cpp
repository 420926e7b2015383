// The text account of hand-built packets, section by section.
#include "common/share/vcd/metadata/dump/stream_dump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/foundation/time64.h"
#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/vcd/metadata/layer_tag_writers.h"
#include "common/share/vcd/metadata/map_coder.h"
#include "common/share/vcd/metadata/object_encoder.h"
#include "common/share/vcd/metadata/dump/packet_printer.h"
#include "common/share/vcd/metadata/dump/stream_dump_names.h"
#include "common/share/vcd/metadata/trajectory_writer.h"
#include "support/out_of_memory.h"
#include "support/temporary_folder.h"
#include "support/vector_paths_switch.h"
#include "support/vcd_packet_builder.h"

namespace {

using vcdtest::Bytes;
using vcdtest::concat;
using vcdtest::PacketBuilder;
using vcdtest::RtpHeader;

// The line that opens a packet's account, 60 dashes. It must match the printer character for
// character, since the tests compare whole texts.
const std::string kPacketLine = std::string(60, '-') + "\n";

// The header line of a packet built by packet().
std::string header(std::uint16_t sequence, std::uint32_t timestamp = 0, bool marker = false) {
    // The ssrc is fixed here because packet() leaves that field of the RTP header at its default.
    // A test that sets another ssrc has to write its own line.
    return kPacketLine + "ssrc 0x11223344, seq " + std::to_string(sequence) + (marker ? " M" : "") +
           " ts: " + std::to_string(timestamp) + "\n";
}

// Pads to 25 characters. The size is tested first because the subtraction is unsigned: for a name
// of 31 letters such as CompressedBlockTrackingMapPolar, 25 - 31 would wrap to a huge count.
// Longer names are kept whole.
std::string field(const std::string& name) { return name + std::string(name.size() < 25 ? 25 - name.size() : 0, ' '); }

// The tag line and hex dump of a tag.
std::string tagLines(std::uint16_t id, const char* name, const Bytes& payload, std::uint8_t layer = 0) {
    // Id and size are printed in hexadecimal without a fixed width. An id without a name leaves
    // out the padded column altogether instead of filling it with spaces. The dump line starts
    // with a space and every byte is followed by one, so the line ends in a space before the
    // newline, and an empty payload would leave a line with a single space.
    char text[64];
    std::snprintf(text, sizeof text, " Layer%u Tag 0x%x", unsigned{layer}, unsigned{id});
    std::string out = text;
    if (name != nullptr) out += " " + field(name);
    std::snprintf(text, sizeof text, " size: %zx Bytes\n ", payload.size());
    out += text;
    for (std::uint8_t b : payload) {
        std::snprintf(text, sizeof text, "%02x ", unsigned{b});
        out += text;
    }
    return out + "\n";
}

struct Packet {
    RtpHeader rtp;
    PacketBuilder tags;
};

// The bytes of the tags are appended as they are behind the header of a second builder. A test can
// therefore describe its tags once and send them under different sequence numbers, times and
// marker bits.
Bytes packet(std::uint16_t sequence, const PacketBuilder& tags, std::uint32_t timestamp = 0, bool marker = false) {
    RtpHeader h;
    h.sequence = sequence;
    h.timestamp = timestamp;
    h.marker = marker;
    PacketBuilder p(h);
    p.raw(tags.bytes());
    return p.bytes();
}

// Collects the text; refuses it once `refuse` is set.
class StringSink final : public VCDTextSink {
public:
    // The count of writes goes up only for accepted text; the tests on block-wise output use it to
    // tell how often the printer handed text over. The parameter hides the member of the same
    // name, hence the explicit this.
    bool write(const char* text, std::size_t length) override {
        if (refuse) return false;
        this->text.append(text, length);
        ++writes;
        return true;
    }
    std::string text;
    int writes = 0;
    bool refuse = false;
};

// One decoder and one printer serve the whole list, so state such as an open frame, a tag that
// waits for its continuation or the last sequence number carries over from packet to packet. A
// test that wants a clean start calls dump() again. The default verbosity of -1 has every bit set:
// all sections and all layers.
std::string dump(const std::vector<Bytes>& packets, std::int32_t verbosity = -1) {
    StringSink sink;
    // The decoder works on this buffer through the BitWriter, so the buffer is declared before it
    // and outlives it.
    std::uint8_t buffer[4000];
    C_VCDLayerDecoder_RTP decoder(BitWriter(buffer, sizeof buffer));
    VCDPacketPrinter printer(sink, verbosity);
    for (const Bytes& p : packets) {
        // The order matters: the printer reads what the decoder has made of this very packet, so
        // each decode is followed by its print before the next packet goes in.
        decoder.decodePacket(p.data(), static_cast<std::uint32_t>(p.size()));
        EXPECT_EQ(printer.printPacket(decoder, p.data(), static_cast<std::uint32_t>(p.size())),
                  VCDPrintResult::Printed);
    }
    // The printer gathers text and passes it on in blocks. Without the flush the end of the
    // account, or all of a short one, would be missing from the sink.
    EXPECT_TRUE(printer.flush());
    return sink.text;
}

Bytes u16s(std::initializer_list<std::uint16_t> values) {
    Bytes out;
    for (std::uint16_t v : values) vcdtest::appendU16(out, v);
    return out;
}
Bytes u32s(std::initializer_list<std::uint32_t> values) {
    Bytes out;
    for (std::uint32_t v : values) vcdtest::appendU32(out, v);
    return out;
}
// Runs a writer over a generous buffer and cuts the result to the bytes really written. The check
// is an EXPECT because an ASSERT needs a function that returns void. A payload beyond 8192 bytes
// needs a larger buffer here.
Bytes writtenBy(const std::function<bool(BitWriter&)>& write) {
    Bytes out(8192);
    BitWriter w(out.data(), static_cast<std::uint32_t>(out.size()));
    EXPECT_TRUE(write(w));
    out.resize(w.byteLength());
    return out;
}

// Three 16-bit fields: the skip value, then width and height. kFrameInfoLines below is computed
// from this constant, so the two must keep their order: objects at namespace scope in one file are
// initialised from top to bottom.
const Bytes kFrameInfo = u16s({0, 704, 576});
const std::string kFrameInfoLines = tagLines(1, "FrameInfo", kFrameInfo) + " 704x576 skip: 0\n";

// The polygon (40, 40) - (80, 60) the object tests draw.
VCDObjectProperties rectangleShape() {
    // The outline has to be started with begin(), extended point by point and finished with
    // close(). The shape tests expect its start (40,40), the box (40,40;80,60), the centre (60,50)
    // and the base point (60,60), so new corners change those texts as well.
    VCDObjectProperties shape;
    initVCDObjectProperties(shape);
    EXPECT_TRUE(shape.begin(40, 40));
    EXPECT_TRUE(shape.addPoint(80, 40));
    EXPECT_TRUE(shape.addPoint(80, 60));
    EXPECT_TRUE(shape.addPoint(40, 60));
    EXPECT_TRUE(shape.close());
    return shape;
}

TEST(StreamDump, PacketLineAndSmallPacket) {
    // A packet without tags still gets its packet line, here with the marker shown as M, and then
    // a single remark in place of tag lines.
    EXPECT_EQ(dump({packet(5, PacketBuilder(), 900, true)}),
              "------------------------------------------------------------\n"
              "ssrc 0x11223344, seq 5 M ts: 900\n"
              "small packet\n");
}

TEST(StreamDump, TagLineKeepsTheSizeInHexadecimal) {
    // 26 bytes make the base visible: the line says 1a. Sizes below 10 would look the same in both
    // bases.
    const Bytes payload(26, 0xAB);
    EXPECT_EQ(dump({packet(1, PacketBuilder().tag(8, payload))}),
              header(1) +
                  " Layer0 Tag 0x8 TransparentData           size: 1a Bytes\n"
                  " ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab ab \n");
}

TEST(StreamDump, FrameStateAcrossPackets) {
    // Ticks run at 90000 per second, and 86400 * 90000 is 0x1CF7C5800, split here into its high
    // word 1 and its low word. The sync tag ties RTP time 90000 to that moment. The packets carry
    // RTP time 180000, which is 90000 ticks later, so the timestamp line reads one second past the
    // UTC line.
    const Bytes sync = u32s({90000, 1, 0xCF7C5800});  // one day after the epoch
    const std::string syncLines = tagLines(7, "SyncInfo", sync) +
                                  " rtpTime: 90000 utcTime:  0x1cf7c5800\n"
                                  " 2000.01.02T00:00:00.000\n"
                                  " timestamp: 2000.01.02T00:00:01.000\n";
    // Packet 1 opens a frame and packet 2 opens another before the first has ended, which gives
    // the first error. Packet 3 ends the frame, so the sync tag of packet 4 finds none open. That
    // second error stands between the hex dump and the values of the tag, which is why the
    // expected text is put together from the tag lines, the message and the rest of syncLines.
    EXPECT_EQ(dump({packet(1, PacketBuilder().tag(1, kFrameInfo), 180000),
                    packet(2, PacketBuilder().tag(1, kFrameInfo), 180000),
                    packet(3, PacketBuilder().tag(7, sync), 180000, true),
                    packet(4, PacketBuilder().tag(7, sync), 180000, true)}),
              header(1, 180000) + kFrameInfoLines +                                  //
                  header(2, 180000) + kFrameInfoLines + "Error: Frame not closed!\n" +  //
                  header(3, 180000, true) + syncLines +                              //
                  header(4, 180000, true) + tagLines(7, "SyncInfo", sync) + "Error: Frame not opened!\n" +
                  syncLines.substr(tagLines(7, "SyncInfo", sync).size()));
}

// Times as the calendar conversion gives them, one packet after another:
// within a day, across midnight, leap days and years, back again, ticks
// between milliseconds and bits above the tick mask.
TEST(StreamDump, TimesAsTheCalendarGivesThem) {
    constexpr Time64 kDay = 86400 * kTicksPerSecond;
    // A millisecond has 90 ticks, so kDay + 89 still prints .000 and kDay + 90 prints .001. Day 59
    // counted from 0 is 29 February, because 2000 is a leap year, and day 365 is still in that
    // year. A hundred years from 2000 have 25 * 1461 = 36525 days, so the day before that ends
    // 2099.
    const Time64 times[] = {0,
                            kDay - 1,
                            kDay,
                            kDay + 8,
                            kDay + 89,
                            kDay + 90,
                            kDay + 3599 * kTicksPerSecond + 999 * kTicksPerMillisecond,
                            59 * kDay + 12 * 3600 * kTicksPerSecond,  // 2000.02.29
                            365 * kDay + kDay - 1,                    // 2000.12.31T23:59:59.999
                            366 * kDay,
                            (1461 * 25 - 1) * kDay,  // a century's last day
                            3 * kDay + 1,
                            (Time64{1} << 51) | (2 * kDay + 7),  // bits above the mask
                            kTime64TickMask};
    std::vector<Bytes> packets;
    std::string expected;
    std::uint16_t sequence = 1;
    for (const Time64 time : times) {
        // RTP time 0 in the tag and in the packet makes the difference zero, so the UTC line and
        // the timestamp line show the same moment.
        const Bytes sync = u32s({0, static_cast<std::uint32_t>(time >> 32), static_cast<std::uint32_t>(time)});
        packets.push_back(packet(sequence, PacketBuilder().tag(7, sync)));
        char text[64];
        // The expected calendar text comes from formatTime64, given the unmasked value, while the
        // hexadecimal number beside it is masked. The two differ in treatment only for the entry
        // with a bit above the mask.
        formatTime64(time, text, sizeof text);
        char utc[64];
        std::snprintf(utc, sizeof utc, " rtpTime: 0 utcTime:  0x%llx\n",
                      static_cast<unsigned long long>(time & kTime64TickMask));
        // The sequence number goes up here, after packet() has used it, so that the packet and its
        // expected header agree. No packet carries frame information, hence the error in each
        // account.
        expected += header(sequence++) + tagLines(7, "SyncInfo", sync) + "Error: Frame not opened!\n" + utc + " " +
                    text + "\n timestamp: " + text + "\n";
    }
    EXPECT_EQ(dump(packets), expected);
}

TEST(StreamDump, FrameInfoOnAnotherLayerOpensNoFrame) {
    // Both tags are on layer 2. The error appears although frame information came first in the
    // same packet, so the frame state does not follow that layer. Only the message is searched
    // for, the rest of the account does not matter here.
    const Bytes sync = u32s({0, 0, 0});
    const std::string out = dump({packet(1, PacketBuilder().tag(1, kFrameInfo, 2).tag(7, sync, 2))});
    EXPECT_NE(out.find("Error: Frame not opened!\n"), std::string::npos) << out;
}

TEST(StreamDump, LayerTagValues) {
    struct Case {
        const char* what;
        std::uint16_t id;
        const char* name;
        Bytes payload;
        std::string lines;  // after the tag line and hex dump
    };
    std::uint8_t digest[16];
    for (int i = 0; i < 16; ++i) digest[i] = static_cast<std::uint8_t>(0xA0 + i);
    // The same bytes serve two tags. Tag 48 prints the leading id as a number, while tag 60 prints
    // a word for it: RuleEngineScript for 0 and Other for 3.
    const Bytes withDigest = writtenBy([&](BitWriter& w) { return writeConfigInfo(w, 0, digest); });
    const Bytes withOtherDigest = writtenBy([&](BitWriter& w) { return writeConfigInfo(w, 3, digest); });
    const std::string digestText = " : a0 a1 a2 a3 a4 a5 a6 a7 a8 a9 aa ab ac ad ae af \n";
    // In the 8-byte layer form the second word is a duration counted back from the end: 1000 - 100
    // = 900 = 0x384, with the ten top bits set. The 16-byte form holds two 64-bit times, high word
    // first. State bits are numbered from 1 at the most significant bit, so 0x80 0x01 gives 1 and
    // 16. Boxes hold corner, width and height but print two corners: 1 + 3 = 4 and 2 + 4 = 6.
    // Alarm names are 16-bit characters and come out as UTF-8.
    const Case cases[] = {
        {"layer info, 8-byte form", 0, "LayerInfo", concat({u16s({7}), u32s({1000, 100})}),
         " packetCounter: 7 startTime: 0xffc0000000000384 endTime: 0xffc00000000003e8\n"},
        {"layer info, 16-byte form", 0, "LayerInfo", concat({u16s({7}), u32s({1, 2, 3, 4})}),
         " packetCounter: 7 startTime: 0x100000002 endTime: 0x300000004\n"},
        {"alarm flags", 2, "AlarmFlags", {0x80, 0x00}, " AlarmFlags                not analyzed\n"},
        {"motion map", 3, "MotionMap", {0x00, 0x00}, ""},
        {"event state bits 0 and 31", 5, "EventState", {0x80, 0x00, 0x00, 0x01}, "Alarm triggered: 1 32\n"},
        {"event state 0", 5, "EventState", {0x00}, ""},
        {"object state", 32, "ObjectState", concat({u32s({12}), {0x80, 0x01}}), " object id: 12 triggers task(s):  1 16\n"},
        {"counters", 38, "Counter", {2, 5, 0, 0, 0, 9, 6, 0, 0, 1, 0}, " Counter: 5: 9\n Counter: 6: 256\n"},
        {"config info with digest", 48, "ConfigInfo", withDigest, "Id:0" + digestText},
        {"config hash, rule engine script", 60, "ConfigHash", withDigest, "Id: RuleEngineScript" + digestText},
        {"config hash, other", 60, "ConfigHash", withOtherDigest, "Id: Other" + digestText},
        {"dome info", 58, "DomeInfo", concat({{0x80}, u16s({27000, 5, 6}), {0}}), "Pan: 9000 Tilt: 5 Zoom: 6\n"},
        {"dome info without a position", 58, "DomeInfo", {0x00, 0}, "Pan: 0 Tilt: 0 Zoom: 0\n"},
        {"deleted objects", 63, "DeletedObjectList", concat({u32s({4, 5}), {1, 2}}), " Delete OIds: 4 5\n"},
        {"stream id", 4097, "GOCStreamId", u32s({77}), " stream id: 77\n"},
        {"no alarm areas", 73, "FlameDetectionInfo2", {0}, "\tno alarm areas\n"},
        {"bounding boxes", 74, "SmokeDetectionInfo2", concat({{2}, u16s({1, 2, 3, 4, 10, 20, 5, 5})}),
         "\t2 bounding boxes: (1, 2 - 4, 6) (10, 20 - 15, 25) \n"},
        {"alarm event", 50, "AlarmEvent",
         concat({u32s({900}), u16s({0x2003}), {0xB0, 0x00}, u16s({'M', 'O', 'B', 0x00E9})}),
         "  timestamp:900 id: 3 MOB\xC3\xA9 State True more info available\n"},
        {"alarm event, deleted", 50, "AlarmEvent", concat({u32s({1}), u16s({4}), {0x40, 0x00}}), "  timestamp:1 id: 4  Event deleted\n"},
        {"polar map rows", 52, "BlockTrackingMapPolar",
         writtenBy([](BitWriter& w) {
             // The digits say whether a cell has a magnitude, not how large it is. 0xA0 has
             // magnitude 1 and 0xC1 has magnitude 2, and both print 1; 0x9F is active with
             // magnitude 0 and prints 0.
             auto map = std::make_unique<VCDPolarMap>();
             std::memset(map.get(), 0, sizeof *map);
             map->width = 3;
             map->height = 2;
             map->magnitudeBits = 2;
             map->angleBits = 5;
             map->cells[0][1] = 0xA0;
             map->cells[1][0] = 0x9F;  // active, magnitude 0
             map->cells[1][2] = 0xC1;
             return encodeBlockTrackingMapPolar(w, *map);
         }),
         "010\n001\n"},
        {"unnamed tag", 0x99, nullptr, {0x00}, " Tag 0x99 not analyzed\n"},
        {"named tag without reader", 61, "TextDisplay", {1, 2}, " TextDisplay               not analyzed\n"},
        {"sync info under its second id", 75, nullptr, u32s({1, 2, 3}), " Tag 0x4b not analyzed\n"},
    };
    // Each case runs through a decoder and a printer of its own, so the sequence number can stay
    // at 1 and no case sees the state of the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dump({packet(1, PacketBuilder().tag(c.id, c.payload))}),
                  header(1) + tagLines(c.id, c.name, c.payload) + c.lines);
    }
}

TEST(StreamDump, ConfigInfoWithoutDigestLeavesTheLineOpen) {
    // One byte holds just the id. The newline belongs to the digest text, so the line of the next
    // tag follows directly after Id:9. The second tag is there to pin that down; a program that
    // reads the dump line by line has to cope with it.
    const Bytes info = {9};
    EXPECT_EQ(dump({packet(1, PacketBuilder().tag(48, info).tag(2, {0, 0}))}),
              header(1) + tagLines(48, "ConfigInfo", info) + "Id:9" + tagLines(2, "AlarmFlags", {0, 0}) +
                  " AlarmFlags                not analyzed\n");
}

TEST(StreamDump, IncorrectTags) {
    struct Case {
        std::uint16_t id;
        const char* name;
        Bytes payload;
        const char* line;
    };
    // The payloads end before the reader has what it needs. Some fall short of a fixed size,
    // others promise more than they hold: the counter tag announces 40 entries and brings none,
    // tag 73 announces three boxes in two bytes. For the sync tag the frame check comes before the
    // payload is read, so its error line is printed first, and its message alone starts with
    // Error.
    const Case cases[] = {
        {0, "LayerInfo", {1, 2, 3}, "Incorrect Tag VCD_LayerInfoTag \n"},
        {1, "FrameInfo", {0, 1}, "Incorrect Tag VCD_FrameInfoTag \n"},
        {38, "Counter", {40}, "Incorrect Tag VCD_CounterTag \n"},
        {32, "ObjectState", {0, 1}, "Incorrect Tag VCD_ObjectStateTag \n"},
        {48, "ConfigInfo", {1, 2}, "Incorrect Tag VCD_ConfigInfoTag \n"},
        {60, "ConfigHash", {1, 2, 3}, "Incorrect Tag VCD_ConfigHashTag \n"},
        {50, "AlarmEvent", {0, 0, 0}, "Incorrect Tag VCD_AlarmEventTag \n"},
        {52, "BlockTrackingMapPolar", {0x00}, "Incorrect Tag VCD_BlockTrackingMapPolarTag \n"},
        {58, "DomeInfo", {0x80, 0}, "Incorrect Tag VCD_DomeInfoTag \n"},
        {73, "FlameDetectionInfo2", {3, 0, 0}, "Incorrect Tag VCD_FlameDetectionInfo2Tag \n"},
        {74, "SmokeDetectionInfo2", {1}, "Incorrect Tag VCD_SmokeDetectionInfo2Tag \n"},
        {4097, "GOCStreamId", {0, 0}, "Incorrect Tag VCD_GOCStreamIdTag \n"},
        {4, "ObjectProp", {0, 0, 0, 1}, "Incorrect Tag VCD_ObjectPropTag \n"},
        {7, "SyncInfo", {0, 0, 0, 1}, "Error: Frame not opened!\nError: Incorrect Tag VCD_SyncInfoTag \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(dump({packet(1, PacketBuilder().tag(c.id, c.payload))}),
                  header(1) + tagLines(c.id, c.name, c.payload) + c.line);
    }
}

TEST(StreamDump, StreamErrorsAndContinuedTags) {
    // The two flags of fragment() say whether the piece continues an earlier one and whether more
    // follows. Packet 1 leaves tag 8 open; packet 2 goes on with tag 9, which does not fit. The
    // stray piece gets the stream error and no tag lines, yet the complete tag behind it is
    // printed as usual.
    const Bytes first(10, 1), rest(6, 2);
    const std::string out = dump({
        packet(1, PacketBuilder().fragment(8, first, 0, false, true)),
        packet(2, PacketBuilder().fragment(9, rest, 0, true, false).tag(2, {0, 0})),
    });
    EXPECT_EQ(out, header(1) + "Continued Tag: 0x8 size: a Bytes\n" +  //
                       header(2) + "VCD Stream Error: 0x2: CONTINUATION_ERROR\n" +
                       tagLines(2, "AlarmFlags", {0, 0}) + " AlarmFlags                not analyzed\n");
}

// ---- objects ----

Bytes object(const std::function<bool(C_VCDObjectEncoder&)>& build) {
    // The writer that writtenBy handed in is moved on by the length the encoder reports, because
    // writtenBy cuts its buffer to that writer's length. Without the skip the record would not
    // count as written. A failed build returns false and shows up as a failed expectation in
    // writtenBy.
    return writtenBy([&](BitWriter& w) {
        C_VCDObjectEncoder encoder(w);
        if (!build(encoder)) return false;
        return w.skipBytes(encoder.getWriter().byteLength());
    });
}

// Sub-tag lines differ from tag lines in two ways that are easy to miss: the size is decimal, and
// bytes is written in lower case. One of the shape tests relies on the lower case to find the last
// sub-tag line.
std::string subTagLine(const std::string& name, std::size_t size) {
    return "  " + field(name) + " size: " + std::to_string(size) + " bytes\n";
}

// The tag line of every id, named or not, in the layers, and the line of
// every object sub-tag id, as the names give them (a tag the decoder keeps
// for itself has no line).
TEST(StreamDump, EveryTagAndSubTagIdHasItsLine) {
    // The expected names are taken from the tables here, since their content is checked by a test
    // of their own. What counts in this test is how the lines are laid out.
    const VCDStreamDumpNames& names = streamDumpNames();
    // The upper 16 bits select the layers, one bit for each, so 0xFFFF0000 lets all sixteen
    // through. The section for packet lines is left out, which makes the tag line the first line
    // of the account.
    const auto verbosity = static_cast<std::int32_t>(0xFFFF0000u | VCD_DUMP_MASTER | VCD_DUMP_TAGS | VCD_DUMP_DETAILS);
    // The first line of a packet's account (no packet line at this verbosity).
    const auto firstLine = [&](const Bytes& packet) {
        std::istringstream out(dump({packet}, verbosity));
        std::string line;
        return std::getline(out, line) ? line : std::string();
    };
    for (std::uint32_t id = 0; id < 0x220; ++id) {
        // Multiples of 3 go to layer 0 and the others to id % 16, so that the layer number in the
        // line varies too: id 17 is on layer 1, id 31 on layer 15.
        const auto layer = static_cast<std::uint8_t>(id % 3 == 0 ? 0 : id % 16);
        const Bytes payload = {static_cast<std::uint8_t>(id)};
        const std::string line = firstLine(packet(1, PacketBuilder().tag(static_cast<std::uint16_t>(id), payload, layer)));
        if (line.rfind(" Layer", 0) != 0) continue;
        // tagLines() gives the tag line and the hex dump; the cut at the first newline leaves the
        // tag line.
        const std::string lines = tagLines(static_cast<std::uint16_t>(id), names.layerTagName(static_cast<std::uint16_t>(id)), payload, layer);
        EXPECT_EQ(line, lines.substr(0, lines.find('\n'))) << id;
    }
    for (std::uint32_t id = 0; id < 256; ++id) {
        // Sizes run from 1 to 7 with the id, so a line with a fixed or stale size would be
        // noticed. The content is zero and may well be wrong for the sub-tag, which affects only
        // the lines after the one compared.
        const Bytes data(id % 7 + 1, 0);
        const Bytes record = object([&](C_VCDObjectEncoder& e) {
            return e.beginObject(1, 0, 0) &&
                   e.putSubTag(static_cast<std::uint8_t>(id), data.data(), static_cast<std::uint32_t>(data.size()));
        });
        std::istringstream out(dump({packet(1, PacketBuilder().tag(4, record))}, verbosity));
        std::string line;
        // Four lines are read and the last one is kept, so the loop ends on the sub-tag line
        // itself. The object was begun with flags 0, which print no line of their own; with flags
        // set the count would have to be five.
        for (int skip = 0; skip < 4; ++skip) std::getline(out, line);  // after the tag, hex dump and object lines
        const char* name = names.objectSubTagName(static_cast<std::uint8_t>(id));
        char hex[8];
        std::snprintf(hex, sizeof hex, "%x", unsigned{id});
        // For an id without a name the padding goes between the prefix and the number, not behind
        // the bracket: the 14 characters up to 0x are filled to 25, then the digits and the
        // bracket follow.
        EXPECT_EQ(line, "  " + (name != nullptr ? field(name) : field("  ObjectTag[0x") + hex + "]") + " size: " +
                            std::to_string(data.size()) + " bytes")
            << id;
    }
}

TEST(StreamDump, ObjectHeaderFlagsAndMissingShape) {
    const Bytes record = object([](C_VCDObjectEncoder& e) { return e.beginObject(42, 0xFF, 7); });
    // 900 ticks: 10 ms.
    EXPECT_EQ(dump({packet(1, PacketBuilder().tag(4, record), 900)}),
              header(1, 900) + tagLines(4, "ObjectProp", record) +
                  " Object id: 42\n"
                  "  Object flags:  Post Alarm  Alarm  Idle  Removed  SplitOff  StartTrack  DomeTracking "
                  " LostDomeTracking \n"
                  "Object 10 without current shape.\n");
}

TEST(StreamDump, ObjectSubTags) {
    const VCDObjectProperties shape = rectangleShape();
    const Bytes record = object([&](C_VCDObjectEncoder& e) {
        // Displacements are in 1/16 pixel and the duration in steps of 600 ticks: 32 is 2 px,
        // 0xFFF0 is -1 px and 3 steps are 1800 ticks, or 20 ms. The speed is the square root of 5
        // times 50, which is 111.803.
        const std::uint8_t motion[6] = {0, 32, 0xFF, 0xF0, 0, 3};  // (2, -1) px over 1800 ticks
        const std::uint8_t classBytes[2] = {80, 1};
        const std::uint8_t velocity[2] = {0, 128};
        // Area, width and height in hundredths: 0x01F4 is 500 and so 5 square metres, 50 is 0.5 m
        // and 180 is 1.8 m. The velocity above is in 1/64 m/s, so 128 is 2 m/s.
        const std::uint8_t size[6] = {0x01, 0xF4, 0, 50, 0, 180};
        const std::uint8_t detector[9] = {0, 0, 0, 0x1F, 2, 0, 0, 0, 0x64};
        const std::uint8_t unknown[1] = {5};
        return e.beginObject(9, 0x40, 0) && e.putSubTag(0, motion, 6) && e.putObjectStatistics(10, 3) &&
               e.putSubTag(6, classBytes, 2) && e.putCurrentShape(shape) && e.putSubTag(22, velocity, 2) &&
               e.putSubTag(23, size, 6) && e.putSubTag(26, detector, 9) && e.putObjectSplitInfo(3) &&
               e.putSubTag(11, unknown, 1) && e.putSubTag(27, unknown, 1);
    });
    BitReader r(record.data(), static_cast<std::uint32_t>(record.size()));
    // Three sub-tags at the end show the kinds without a reader. Split information prints its line
    // and nothing more, id 11 has neither name nor reader, and id 27 has a name but no reader. The
    // id is in lower case in the sub-tag line and in upper case in the remark. The polygon counts
    // as a current shape, so no message about a missing one follows.
    EXPECT_EQ(dump({packet(1, PacketBuilder().tag(4, record))}),
              header(1) + tagLines(4, "ObjectProp", record) + " Object id: 9\n  Object flags:  Alarm \n" +
                  subTagLine("ObjectMotion", 6) + "   (2,-1) 1800\n   speed px/s 111.803\n" +
                  subTagLine("ObjectStatistics", 4) + "    textureDeviation: 2.5 signalDeviation: 0.75\n" +
                  subTagLine("ObjectClass", 2) + "    class: Person (1) certainty: 80\n" +
                  subTagLine("ObjectCurrentPolygonShape", 22) +
                  "    BoundingBox=(40,40;80,60)Center: (60,50)Base: (60,60)Start: (40,40)\n" +
                  subTagLine("ObjectMetricMotion", 2) + "MetricMotion: 2 m/s  -> 7.2 km/h\n" +
                  subTagLine("ObjectMetricSize", 6) + "MetricSize: 5 qm\nMetricWidth: 0.5 m\nMetricHeight: 1.8 m\n" +
                  subTagLine("ObjectDetectorInfo", 9) + "    id: 0x1f type: 0x2 certainty: 0x64\n" +
                  subTagLine("ObjectSplitInfo", 4) + "  " + field("  ObjectTag[0x") + "b] size: 1 bytes\n" +
                  "Object Tag 0xB not analyzed\n" + subTagLine("ObjectHadAlarm", 1) +
                  "Object Tag 0x1B not analyzed\n");
}

TEST(StreamDump, AClassWithoutNameLeavesItsNameOut) {
    const Bytes record = object([](C_VCDObjectEncoder& e) {
        // The first byte is the certainty and the second the class. Class 200 has no name, and the
        // account keeps both spaces around the empty place. A null name must therefore not reach
        // the text output as a string.
        const std::uint8_t classBytes[2] = {5, 200};
        return e.beginObject(3, 0, 0) && e.putSubTag(6, classBytes, 2);
    });
    const std::string out = dump({packet(1, PacketBuilder().tag(4, record))});
    EXPECT_NE(out.find(subTagLine("ObjectClass", 2) + "    class:  (200) certainty: 5\n"), std::string::npos) << out;
}

TEST(StreamDump, MotionWithoutDurationHasNoSpeed) {
    // The displacement prints as 8 / 16 = 0.5 with duration 0. The speed divides by the duration,
    // so the whole line is left out instead of showing infinity.
    const Bytes record = object([](C_VCDObjectEncoder& e) { return e.beginObject(1, 0, 0) && e.putObjectMotion(8, 0); });
    const std::string out = dump({packet(1, PacketBuilder().tag(4, record))});
    EXPECT_NE(out.find("   (0.5,0) 0\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("speed"), std::string::npos) << out;
}

TEST(StreamDump, IncorrectSubTags) {
    struct Case {
        std::uint8_t id;
        const char* name;
        Bytes payload;
        const char* line;
    };
    // One byte is too short for each of these sub-tags. The names in the messages are not derived
    // from those in the sub-tag lines: 22 is reported as VCD_ObjectVelocityTag, 23 as
    // VCD_ObjectViewedAreaTag, and the message for 9 has no Tag at its end. They have to be kept
    // as they are.
    const Case cases[] = {
        {0, "ObjectMotion", {1}, "Incorrect Tag VCD_ObjectMotionTag \n"},
        {1, "ObjectStatistics", {1}, "Incorrect Tag VCD_ObjectStatisticsTag \n"},
        {4, "ObjectCurrentShape", {1}, "Incorrect Tag VCD_ObjectCurrentShapeTag \n"},
        {5, "ObjectFirstShape", {1}, "Incorrect Tag VCD_ObjectFirstShapeTag \n"},
        {6, "ObjectClass", {1}, "Incorrect Tag VCD_ObjectClassTag \n"},
        {9, "ObjectGlobalPosition", {1}, "Incorrect Tag VCD_ObjectGlobalPosition \n"},
        {18, "ObjectCurrentPolygonShape", {1}, "Incorrect Tag VCD_ObjectCurrentPolygonShapeTag \n"},
        {22, "ObjectMetricMotion", {1}, "Incorrect Tag VCD_ObjectVelocityTag \n"},
        {23, "ObjectMetricSize", {1}, "Incorrect Tag VCD_ObjectViewedAreaTag \n"},
        {25, "ObjectPath", {1}, "Incorrect Tag VCD_ObjectPathTag \n"},
        {26, "ObjectDetectorInfo", {1}, "Incorrect Tag VCD_ObjectDetectorInfoTag \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Bytes record = object([&](C_VCDObjectEncoder& e) {
            return e.beginObject(1, 0, 0) && e.putSubTag(c.id, c.payload.data(), 1);
        });
        const std::string out = dump({packet(1, PacketBuilder().tag(4, record))});
        EXPECT_NE(out.find(subTagLine(c.name, 1) + c.line), std::string::npos)
            << out;
    }
}

// A shape is read up to its points and codes, which must be there whole.
TEST(StreamDump, ShapesCutShortInTheirPointsOrCodesAreIncorrect) {
    const VCDObjectProperties polygon = rectangleShape();
    const Bytes polygonBytes = writtenBy([&](BitWriter& w) { return encodeVCDShapePolygon(w, polygon); });
    // A box: 4-bit fields, area 1 and six 3-bit codes.
    const Bytes box = writtenBy([](BitWriter& w) {
        // 70 bits in all: two 2-bit fields, eight 4-bit fields, area, number of codes, and 6 * 3
        // bits of codes, padded to 9 bytes. The codes begin at bit 52, so taking off two bytes
        // leaves 56 bits: everything before the codes is whole and the codes are not.
        return w.putBits(0, 2) && w.putBits(0, 2) && w.putBits(0x12345678, 32) && w.putBits(1, 8) &&
               w.putBits(6, 8) && w.putBits(0x2AAAA, 18) && w.padToByte(false);
    });
    const Bytes firstBox = concat({u32s({900}), box});
    const auto cut = [](const Bytes& bytes, std::size_t n) {
        return Bytes(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(n));
    };
    struct Case {
        std::uint8_t id;
        Bytes payload;
        const char* lines;
    };
    // A whole polygon prints its values and a whole box prints nothing, and either counts as the
    // current shape. A shape cut short is reported and does not count, so the message about the
    // missing shape follows. The first shape does not count even when it is whole.
    const Case cases[] = {
        {18, polygonBytes, "    BoundingBox=(40,40;80,60)Center: (60,50)Base: (60,60)Start: (40,40)\n"},
        {18, cut(polygonBytes, 1), "Incorrect Tag VCD_ObjectCurrentPolygonShapeTag \nObject 0 without current shape.\n"},
        {4, box, ""},
        {4, cut(box, 2), "Incorrect Tag VCD_ObjectCurrentShapeTag \nObject 0 without current shape.\n"},
        {5, firstBox, " firstOccurrence: 900\nObject 0 without current shape.\n"},
        {5, cut(firstBox, 2), "Incorrect Tag VCD_ObjectFirstShapeTag \nObject 0 without current shape.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << unsigned{c.id} << ", " << c.payload.size() << " bytes");
        const Bytes record = object([&](C_VCDObjectEncoder& e) {
            return e.beginObject(1, 0, 0) &&
                   e.putSubTag(c.id, c.payload.data(), static_cast<std::uint32_t>(c.payload.size()));
        });
        const std::string out = dump({packet(1, PacketBuilder().tag(4, record))});
        const std::string subTag = "bytes\n";
        // The search from the end finds the last sub-tag line. The tag line cannot be taken for
        // it, as it writes Bytes with a capital letter. What follows is the part of the account
        // that belongs to the shape.
        ASSERT_NE(out.rfind(subTag), std::string::npos) << out;
        EXPECT_EQ(out.substr(out.rfind(subTag) + subTag.size()), c.lines);
    }
}

TEST(StreamDump, FirstShapeAndPathUseTheSyncInformationOfThePacket) {
    // Sub-tag 5: the time, then a box shape with 4-bit fields and no codes.
    const Bytes firstShape = vcdtest::BitPacker()
                                 .u32(90000)
                                 .bits(0, 2)
                                 .bits(0, 2)
                                 .bits(1, 4)
                                 .bits(1, 4)
                                 .bits(2, 4)
                                 .bits(2, 4)
                                 .bits(1, 4)
                                 .bits(1, 4)
                                 .bits(0, 4)
                                 .bits(0, 4)
                                 .bits(4, 8)
                                 .bits(0, 8)
                                 .take();
    // Sub-tag 25: the time, 4-bit first point (2, 3), one 2-bit delta (-1, -1).
    const Bytes path =
        vcdtest::BitPacker().u32(90000).bits(0, 2).bits(1, 4).bits(0, 2).bits(2, 4).bits(3, 4).u16(1).bits(3, 2).bits(3, 2).take();
    // The packed shape has 84 bits and the path 68, which the packer fills up to 11 and 9 bytes.
    // Those sizes appear in the expected sub-tag lines. The path prints its points as absolute
    // positions: (2,3), then (1,2) after the delta.
    const Bytes record = object([&](C_VCDObjectEncoder& e) {
        return e.beginObject(1, 0, 0) && e.putSubTag(5, firstShape.data(), static_cast<std::uint32_t>(firstShape.size())) &&
               e.putSubTag(25, path.data(), static_cast<std::uint32_t>(path.size()));
    });
    // RTP time 90000 is one second after RTP 0, which the tag sets at one second after the epoch:
    // 180000 ticks, or 0x2bf20, and two seconds on the calendar. The sync tag stands behind the
    // object in this packet, so the printer needs it before it comes to that tag in order.
    const Bytes sync = u32s({0, 0, 90 * 1000});  // RTP 0 is one second after the epoch
    const std::string withSync = dump({packet(1, PacketBuilder().tag(4, record).tag(7, sync))});
    EXPECT_NE(withSync.find(subTagLine("ObjectFirstShape", 11) + " firstOccurrence: 90000 0x2bf20\n 2000.01.01T00:00:02.000\n"),
              std::string::npos)
        << withSync;
    EXPECT_NE(withSync.find(subTagLine("ObjectPath", 9) + " timestampStart: 90000 0x2bf20\n 2000.01.01T00:00:02.000\n2,3 1,2 \n"),
              std::string::npos)
        << withSync;
    // A box shape is no current shape.
    EXPECT_NE(withSync.find("Object 0 without current shape.\n"), std::string::npos) << withSync;
    // Without a sync tag there is nothing to convert with, so the RTP time stands alone, without a
    // hexadecimal value and without a calendar line.
    const std::string without = dump({packet(1, PacketBuilder().tag(4, record))});
    EXPECT_NE(without.find(" firstOccurrence: 90000\n" + subTagLine("ObjectPath", 9) + " timestampStart: 90000\n2,3 1,2 \n"),
              std::string::npos)
        << without;
    // A sync tag earlier in the packet serves as well.
    const std::string before = dump({packet(1, PacketBuilder().tag(7, sync).tag(4, record))});
    EXPECT_NE(before.find(" firstOccurrence: 90000 0x2bf20\n"), std::string::npos) << before;
}

// ---- trajectories and maps ----

// Two points of object 5, the second four ticks on with one point dropped
// between them.
Bytes twoPointTrajectory(std::uint16_t id) {
    // The allocator is declared before the trajectory that holds a pointer to it, so it is
    // destroyed after it. The trajectory is reset once the bytes are written.
    C_VCDDynamicListAllocator<C_VCDTrajectoryControlPoint> allocator;
    C_VCDTrajectory trajectory(&allocator);
    trajectory.objectId = 5;
    trajectory.startTime = 1000;
    // The fields not set below are zero. Base point and size agree with the box, since tag 6
    // derives them from it: the box is 4 wide and 10 high, which gives 40, and the base is the
    // middle of the edge at top, (12, 20). With other values the two tags would print different
    // accounts.
    C_VCDTrajectoryControlPoint p{};
    p.left = 10;
    p.top = 20;
    p.right = 14;
    p.bottom = 30;
    p.centerX = 12;
    p.centerY = 25;
    p.baseX = 12;
    p.baseY = 20;
    p.size = 40;  // tag 66 carries it; tag 6 computes it from the box
    p.hasMotion = 1;
    p.motionX = 16;
    p.motionY = -16;
    p.flags = 0x21;
    EXPECT_TRUE(trajectory.points.push_back(p));
    // The same variable becomes the second point, so top, bottom, size and flags stay as they
    // were. Times are relative to startTime. One point was dropped on the way, which the printer
    // restores half way between its neighbours: time 2, left (10 + 20) / 2 = 15.
    p.time = 4;
    p.skipped = 1;
    p.left = 20;
    p.right = 24;
    p.centerX = 22;
    p.baseX = 22;
    p.hasMotion = 0;
    EXPECT_TRUE(trajectory.points.push_back(p));
    const Bytes payload = writtenBy([&](BitWriter& w) {
        return id == VCD_TrajectoryTag ? writeTrajectory(w, trajectory) : writeTrajectory2(w, trajectory);
    });
    trajectory.reset();
    return payload;
}

TEST(StreamDump, TrajectoryPointsAfterThePostReadSteps) {
    // Tag 6 derives the base point from the box; tag 66 carries it.
    for (const auto& [id, name] : {std::pair<std::uint16_t, const char*>{VCD_TrajectoryTag, "Trajectory"},
                                   std::pair<std::uint16_t, const char*>{VCD_Trajectory2Tag, "Trajectory2"}}) {
        SCOPED_TRACE(id);
        const Bytes payload = twoPointTrajectory(id);
        const std::string out = dump({packet(1, PacketBuilder().tag(id, payload))});
        // Three lines come out of two stored points. The middle one is the restored point, with
        // time 1000 + 2 and the box shifted by 5. It has no motion although the point before it
        // has, and the last point prints none either, as its hasMotion is 0.
        EXPECT_EQ(out, header(1) + tagLines(id, name, payload) +
                           "  Object id: 5\n"
                           "    ts: 1000 BoundingBox = (10, 20; 14, 30) Center: (12,25) Base: (12,20) Motion: (16,-16) "
                           "Size: 40 Splits: 0 Flags: 0x21 oid: 5\n"
                           "    ts: 1002 BoundingBox = (15, 20; 19, 30) Center: (17,25) Base: (17,20) Size: 40 Splits: 0 "
                           "Flags: 0x21 oid: 5\n"
                           "    ts: 1004 BoundingBox = (20, 20; 24, 30) Center: (22,25) Base: (22,20) Size: 40 Splits: 0 "
                           "Flags: 0x21 oid: 5\n");
    }
}

TEST(StreamDump, CompressedMaps) {
    auto polar = std::make_unique<VCDPolarMap>();
    std::memset(polar.get(), 0, sizeof *polar);
    polar->width = 4;
    polar->height = 2;
    polar->magnitudeBits = 2;
    polar->angleBits = 5;
    // Active flag, magnitude 1 in the bits above the five angle bits, angle 3. This is the one
    // cell that prints as 1 and makes the map a flow map; the copy below differs only in having it
    // cleared.
    polar->cells[1][2] = 0x80 | (1 << 5) | 3;
    auto empty = std::make_unique<VCDPolarMap>();
    std::memcpy(empty.get(), polar.get(), sizeof *polar);
    empty->cells[1][2] = 0;
    auto coder = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
    // The header is written once, then each map follows with a 32-bit time before it. prepare()
    // has to run on a map before that map is encoded, and for the first one before the header too.
    // Times 0x1A and 0x2B are 26 and 43 ticks, less than the 90 of a millisecond, so both print
    // .000.
    const Bytes polarTag = writtenBy([&](BitWriter& w) {
        return coder->prepare(*polar) >= 0 && coder->encodeHeader(w) && w.putU32(0x1A) && coder->encode(w, *polar) &&
               coder->prepare(*empty) >= 0 && w.putU32(0x2B) && coder->encode(w, *empty);
    });
    const std::string polarOut = dump({packet(1, PacketBuilder().tag(53, polarTag))});
    EXPECT_EQ(polarOut, header(1) + tagLines(53, "CompressedBlockTrackingMapPolar", polarTag) +
                            "0000\n0010\n\t1a 4x2 flow  2000.01.01T00:00:00.000\n"
                            "0000\n0000\n\t2b 4x2 empty  2000.01.01T00:00:00.000\n");

    auto motion = std::make_unique<VCDMotionMap>();
    std::memset(motion.get(), 0, sizeof *motion);
    motion->width = 3;
    motion->height = 2;
    motion->cells[0][0] = 1;
    auto motionCoder = std::make_unique<C_VCDMotionMapCoder>();
    // Time 0x5A is 90 ticks, just one millisecond, hence .001 in the account.
    const Bytes motionTag = writtenBy([&](BitWriter& w) {
        return motionCoder->prepare(*motion) >= 0 && motionCoder->encodeHeader(w) && w.putU32(0x5A) &&
               motionCoder->encode(w, *motion);
    });
    // One byte is left over after the last map, too few for the next time. The complete map before
    // it is still printed, and the remark gives the number of bytes left, 1.
    Bytes corrupt = motionTag;
    corrupt.push_back(0);  // a time cut short
    EXPECT_EQ(dump({packet(1, PacketBuilder().tag(55, corrupt))}),
              header(1) + tagLines(55, "CompressedMotionMap", corrupt) +
                  "100\n000\n\t5a 3x2 motion  2000.01.01T00:00:00.001\n\tpacket corrupt: 1\n");

    // Here the cut goes through the encoded cells themselves, so the map cannot be decoded and an
    // error takes its place.
    Bytes broken = motionTag;
    broken.resize(broken.size() - 1);
    const std::string brokenOut = dump({packet(1, PacketBuilder().tag(55, broken))});
    EXPECT_NE(brokenOut.find("error in decoding motion map\n"), std::string::npos) << brokenOut;

    // A map wider than 128 is not dumped; the coder logs it.
    const Bytes wide = vcdtest::BitPacker().bits(2, 2).bits(200, 12).bits(2, 12).bits(0, 24).bits(0, 24).take();
    // The capture has to start before the dump, since the message comes out while the map is read.
    // The account shows the tag lines and no word about the map. The log text is compared letter
    // by letter, including its unusual capitals. The reset at the end keeps the capture from
    // reaching into later tests.
    traceLogTest::capture();
    EXPECT_EQ(dump({packet(1, PacketBuilder().tag(55, wide))}),
              header(1) + tagLines(55, "CompressedMotionMap", wide));
    EXPECT_NE(traceLogTest::captured().find("CAnnot instantiate C_VCDMotionMapCoder(200,2,...)\n"), std::string::npos);
    traceLogTest::reset();
}

// ---- running out of memory ----

// Twenty boxes: more than the box list holds without a heap block.
Bytes twentyBoxes() {
    // A count byte, then 8 bytes for each box: 161 bytes. The boxes differ in their corner, so a
    // lost or repeated one could be told from the others.
    Bytes payload = {20};
    for (std::uint16_t i = 0; i < 20; ++i) payload = concat({payload, u16s({i, i, 5, 5})});
    return payload;
}

TEST(StreamDump, OutOfMemoryEndsTheAccountWithAMessage) {
    struct Case {
        const char* what;
        std::uint16_t id;
        const char* name;
        Bytes payload;
        std::int64_t successes;  // allocations before the failure
    };
    // A trajectory takes one allocation for each point it reads, so with two points stored, 0 and
    // 1 successes fail while reading and 2 fails when the dropped point is to be restored. The
    // numbers have to change if reading comes to allocate differently. The box list needs a single
    // block, which is refused at once.
    const Case cases[] = {
        {"tag 6, its first point", VCD_TrajectoryTag, "Trajectory", twoPointTrajectory(VCD_TrajectoryTag), 0},
        {"tag 66, its second point", VCD_Trajectory2Tag, "Trajectory2", twoPointTrajectory(VCD_Trajectory2Tag), 1},
        // Reading succeeds; the dropped point cannot be restored.
        {"tag 6, interpolation", VCD_TrajectoryTag, "Trajectory", twoPointTrajectory(VCD_TrajectoryTag), 2},
        {"tag 66, interpolation", VCD_Trajectory2Tag, "Trajectory2", twoPointTrajectory(VCD_Trajectory2Tag), 2},
        {"bounding boxes", VCD_FlameDetectionInfo2Tag, "FlameDetectionInfo2", twentyBoxes(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StringSink sink;
        std::uint8_t buffer[4000];
        C_VCDLayerDecoder_RTP decoder(BitWriter(buffer, sizeof buffer));
        VCDPacketPrinter printer(sink, -1);
        // The tag after the failing one is not printed.
        const Bytes p = packet(1, PacketBuilder().tag(c.id, c.payload).tag(2, {0, 0}));
        // Decoding and printing go together, as the printer takes the decoder's state of the
        // packet just decoded. The lambda is called again for the same packet below.
        const auto print = [&] {
            decoder.decodePacket(p.data(), static_cast<std::uint32_t>(p.size()));
            return printer.printPacket(decoder, p.data(), static_cast<std::uint32_t>(p.size()));
        };
        {
            // The failure is in force only inside this block. The next call has memory again, so
            // its OutOfMemory shows that the printer remembers the stop rather than failing anew.
            TrackedAllocFailure failure(c.successes);
            EXPECT_EQ(print(), VCDPrintResult::OutOfMemory);
        }
        // The expected text is compared before any flush: on this failure the printer hands over
        // what it has gathered, followed by the message. Nothing of the unfinished tag appears
        // after its hex dump, not even the points already read.
        const std::string stopped = header(1) + tagLines(c.id, c.name, c.payload) + kVCDDumpOutOfMemoryLine;
        EXPECT_EQ(sink.text, stopped);
        // Stopped until reset.
        EXPECT_EQ(print(), VCDPrintResult::OutOfMemory);
        EXPECT_TRUE(printer.flush());
        EXPECT_EQ(sink.text, stopped);
        printer.reset();
        // After the reset the same packet prints to its end, and the line of the second tag, which
        // the stop had held back, now closes the text. The sink still holds the earlier account,
        // so only the ending is compared.
        EXPECT_EQ(print(), VCDPrintResult::Printed);
        EXPECT_TRUE(printer.flush());
        EXPECT_TRUE(sink.text.ends_with(" AlarmFlags                not analyzed\n")) << sink.text;
    }
}

TEST(StreamDump, PrinterWithoutItsWorkingRecordsSaysSo) {
    StringSink sink;
    // The optional lets the printer be constructed inside the block where memory is refused and
    // live on after it. The constructor reports nothing; the first packet does.
    std::optional<VCDPacketPrinter> printer;
    {
        TrackedAllocFailure failure;
        printer.emplace(sink, -1);
    }
    std::uint8_t buffer[4000];
    C_VCDLayerDecoder_RTP decoder(BitWriter(buffer, sizeof buffer));
    const Bytes p = packet(1, PacketBuilder());
    decoder.decodePacket(p.data(), static_cast<std::uint32_t>(p.size()));
    EXPECT_EQ(printer->printPacket(decoder, p.data(), static_cast<std::uint32_t>(p.size())),
              VCDPrintResult::OutOfMemory);
    EXPECT_EQ(sink.text, kVCDDumpOutOfMemoryLine);
    // A reset takes them again.
    printer->reset();
    decoder.decodePacket(p.data(), static_cast<std::uint32_t>(p.size()));
    EXPECT_EQ(printer->printPacket(decoder, p.data(), static_cast<std::uint32_t>(p.size())), VCDPrintResult::Printed);
    EXPECT_TRUE(printer->flush());
    // The second account begins right after the message, so nothing of the packet refused earlier
    // was kept back and printed late.
    EXPECT_EQ(sink.text, kVCDDumpOutOfMemoryLine + header(1) + "small packet\n");
}

// Two frames with every allocating part of the account: objects,
// trajectories of both tags with dropped points, compressed maps and boxes
// beyond the inline ones.
std::vector<Bytes> allocatingScene() {
    const VCDObjectProperties shape = rectangleShape();
    const Bytes person = object([&](C_VCDObjectEncoder& e) {
        const std::uint8_t classBytes[2] = {80, 1};
        return e.beginObject(7, 0x40, 0) && e.putObjectMotion(32, -16) && e.putSubTag(6, classBytes, 2) &&
               e.putCurrentShape(shape);
    });
    auto motion = std::make_unique<VCDMotionMap>();
    std::memset(motion.get(), 0, sizeof *motion);
    motion->width = 6;
    motion->height = 4;
    // One cell set makes this a motion map, as the cell in the polar map further down makes that
    // one a flow map. The test that uses the scene looks for these words.
    motion->cells[1][2] = 1;
    auto motionCoder = std::make_unique<C_VCDMotionMapCoder>();
    const Bytes motionTag = writtenBy([&](BitWriter& w) {
        return motionCoder->prepare(*motion) >= 0 && motionCoder->encodeHeader(w) && w.putU32(0x10) &&
               motionCoder->encode(w, *motion);
    });
    auto polar = std::make_unique<VCDPolarMap>();
    std::memset(polar.get(), 0, sizeof *polar);
    polar->width = 6;
    polar->height = 4;
    polar->magnitudeBits = 2;
    polar->angleBits = 5;
    polar->cells[2][3] = 0x80 | (1 << 5) | 3;
    auto polarCoder = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
    const Bytes polarTag = writtenBy([&](BitWriter& w) {
        return polarCoder->prepare(*polar) >= 0 && polarCoder->encodeHeader(w) && w.putU32(0x20) &&
               polarCoder->encode(w, *polar);
    });
    const Bytes sync = u32s({0, 0, 90 * 1000});
    // Both packets open their frame with frame information and close with a sync tag, so no frame
    // errors mix into the account. The second comes 3600 ticks, or 40 ms, later. The two
    // trajectory tags are spread over the two packets, so that both readers have to allocate.
    return {
        packet(1, PacketBuilder()
                      .tag(1, kFrameInfo)
                      .tag(4, person)
                      .tag(6, twoPointTrajectory(VCD_TrajectoryTag))
                      .tag(55, motionTag)
                      .tag(53, polarTag)
                      .tag(73, twentyBoxes())
                      .tag(7, sync),
               0, true),
        packet(2, PacketBuilder().tag(1, kFrameInfo).tag(66, twoPointTrajectory(VCD_Trajectory2Tag)).tag(4, person).tag(7, sync),
               3600, true),
    };
}

TEST(StreamDumpObject, EveryAllocationFailureStopsTheAccountWithAMessage) {
    const std::vector<Bytes> scene = allocatingScene();
    // One complete run from a new dump object to its end. The sink is declared outside the inner
    // block, so it outlives the dump that writes to it, and the text is taken once the dump is
    // gone. The run stops at the first packet that is not dumped and returns that result.
    const auto run = [&](std::string& text) {
        StringSink sink;
        VCDDumpResult result = VCDDumpResult::Dumped;
        {
            C_VCDStreamDump dump;
            dump.openLog(sink);
            for (const Bytes& p : scene) {
                result = dump.dumpPacket(p.data(), static_cast<std::uint32_t>(p.size()));
                if (result != VCDDumpResult::Dumped) break;
            }
            if (result == VCDDumpResult::Dumped && !dump.flush()) result = VCDDumpResult::WriteFailed;
        }
        text = sink.text;
        return result;
    };
    std::string full;
    // The reference account, made with memory available. The parts looked for show that the scene
    // really reaches the trajectories, both maps and the box list; otherwise the sweep would pass
    // without having tried them.
    ASSERT_EQ(run(full), VCDDumpResult::Dumped);
    for (const char* part : {"  Object id: 5\n", "\t10 6x4 motion ", "\t20 6x4 flow ", "\t20 bounding boxes: "}) {
        ASSERT_NE(full.find(part), std::string::npos) << part;
    }
    std::uint64_t runs = 0;
    // The function given to the sweep returns true when the account came out complete and false
    // when memory ran out. A complete account must equal the reference, so an allocation that
    // fails without being reported would be noticed as a difference in the text.
    EXPECT_TRUE(oom::sweep(
        [&] {
            std::string text;
            const VCDDumpResult result = run(text);
            if (result == VCDDumpResult::Dumped) {
                EXPECT_TRUE(text == full) << text;
                return true;
            }
            EXPECT_EQ(result, VCDDumpResult::OutOfMemory);
            // The account as far as it went, whole lines, then the message.
            const std::string line = kVCDDumpOutOfMemoryLine;
            EXPECT_GE(text.size(), line.size());
            // Leaves before the subtraction below, which is unsigned and would wrap for a text
            // shorter than the message.
            if (text.size() < line.size()) return false;
            const std::string before = text.substr(0, text.size() - line.size());
            EXPECT_EQ(text.substr(before.size()), line);
            // Text before the message must be a beginning of the full account that stops at a line
            // end. It is empty if the failure hit the printer's own records, before anything was
            // printed.
            EXPECT_TRUE(before.empty() || before.back() == '\n') << before;
            EXPECT_TRUE(full.compare(0, before.size(), before) == 0) << before;
            return false;
        },
        {}, &runs));
    // Five allocations at least: the printer's records, two points read, one
    // restored, the boxes' block.
    EXPECT_GE(runs, 6u);
}

// ---- verbosity ----

TEST(StreamDump, VerbositySelectsSectionsAndLayers) {
    // Bit 16 + n of the verbosity selects layer n: 0x0008 in the upper half is layer 3, and 0x0009
    // is layers 0 and 3. An upper half of 0 stands for layer 0 alone. Between 0x804 and 0xa04 the
    // bit 0x200 adds the packet line. With verbosity 0 the packet leaves no text at all.
    const Bytes tags = PacketBuilder().tag(1, kFrameInfo).tag(1, kFrameInfo, 3).bytes();
    const auto p = packet(1, PacketBuilder().raw(tags));
    EXPECT_EQ(dump({p}, 0), "");
    // Tag lines without hex dumps, layer 0 only.
    EXPECT_EQ(dump({p}, 0x804), " Layer0 Tag 0x1 " + field("FrameInfo") + " size: 6 Bytes\n 704x576 skip: 0\n");
    // Layer 3 alone, with the packet line.
    EXPECT_EQ(dump({p}, 0x00080a04),
              header(1) + " Layer3 Tag 0x1 " + field("FrameInfo") + " size: 6 Bytes\n 704x576 skip: 0\n");
    EXPECT_EQ(dump({p}, 0x00090a04),
              header(1) + " Layer0 Tag 0x1 " + field("FrameInfo") + " size: 6 Bytes\n 704x576 skip: 0\n" +
                  " Layer3 Tag 0x1 " + field("FrameInfo") + " size: 6 Bytes\n 704x576 skip: 0\n");
}

TEST(StreamDump, HexDumpGivesItsEnd) {
    char text[16];
    std::memset(text, '#', sizeof text);
    const std::uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    // The function returns the place after its last character and writes no terminating zero: the
    // thirteenth character is still the fill. For a length of 0 it gives back the start.
    EXPECT_EQ(hexDump(text, bytes, 4), text + 12);
    EXPECT_EQ(std::string(text, 13), "00 0f a5 ff #");
    EXPECT_EQ(hexDump(text, bytes, 0), text);

    // Every byte value, in runs of every length around the steps of 8 and
    // 16 and 21 bytes, and nothing written past the run's characters;
    // through the AVX-512 steps and the byte shuffles where the processor
    // has them, and the portable steps.
    std::uint8_t values[256 + 40];
    // 167 is odd, so 256 values in a row take each byte value once. The 40 extra bytes are just
    // what the largest case needs: offset 7 plus length 289 is 296.
    for (std::size_t i = 0; i < sizeof values; ++i) values[i] = static_cast<std::uint8_t>(i * 167 + 3);
    const struct {
        const char* name;
        bool vector;
        bool avx512;
    } paths[] = {{"AVX-512", true, true}, {"shuffles", true, false}, {"portable", false, false}};
    for (const auto& path : paths) {
        // The two switches hold for one pass of the loop. With both off, the portable steps run
        // even on a processor that has the vector instructions, so the three ways are compared
        // with the same expected text.
        VectorPaths vector(path.vector);
        Avx512Paths avx512(path.avx512);
        for (std::uint32_t offset : {0u, 1u, 7u}) {
            for (std::uint32_t length = 1; length <= 256 + 33; ++length) {
                SCOPED_TRACE(testing::Message() << path.name << " offset " << offset << " length " << length);
                std::string expected;
                for (std::uint32_t i = 0; i < length; ++i) {
                    char digits[4];
                    std::snprintf(digits, sizeof digits, "%02x ", values[offset + i]);
                    expected += digits;
                }
                // Eight fill characters follow the run, enough to show a vector step that stores
                // its full width past the end of the text.
                std::string out(3 * length + 8, '#');
                ASSERT_EQ(hexDump(out.data(), values + offset, length), out.data() + 3 * length);
                ASSERT_EQ(out, expected + std::string(8, '#'));
            }
        }
    }
}

// "%g" as the C library prints it: at the ends of the fixed form, on
// rounding ties and next to them, and over values of every magnitude.
TEST(StreamDump, GeneralNumbersAsPrintfPrintsThem) {
    // Six significant digits make the borders: 999999.5 lies half way between 999999 and 1e+06 and
    // goes to the even one, 1e+06, while 123456.5 goes down to 123456 and 123457.5 up to 123458.
    // Below 1e-4 the exponent form begins, so 9.99999e-5 has it and 1e-4 has not. Negative zero
    // keeps its sign.
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.5, 2.5, 0.125, 1e-4, 9.99999e-5, 1e-5, 0.00012345,
                                  999999.0, 999999.5, 999998.5, 1e6, 123456.5, 123457.5, 12.34565, 0.3,
                                  55.90169943749474, 35.35533905932738, 7.65, 1.671875, 6.01875, 1e300, -2.5e-300,
                                  std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
    // Adds the nearest double on either side of each border, where rounding must no longer be
    // taken for a tie. 2e6 lies above every value in the list, so it always gives the neighbour
    // above.
    for (double v : {0.5, 2.5, 999999.5, 123456.5, 1e-4, 1e6}) {
        values.push_back(std::nextafter(v, 0.0));
        values.push_back(std::nextafter(v, 2e6));
    }
    // The fixed seed makes the engine give the same sequence in each run, so a failing value turns
    // up again.
    std::mt19937_64 rng(46);
    for (int i = 0; i < 200000; ++i) {
        const double mantissa = std::uniform_real_distribution<double>(-10.0, 10.0)(rng);
        const int exponent = std::uniform_int_distribution<int>(-7, 8)(rng);
        values.push_back(mantissa * std::pow(10.0, exponent));
        // Dyadic values with few bits hit the ties.
        values.push_back(std::ldexp(static_cast<double>(rng() % 2000001), -static_cast<int>(rng() % 12)));
    }
    for (double v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%g", v);
        char text[32];
        // putGeneral() returns the end of what it wrote, and the string is built from that range,
        // so no terminating zero is needed.
        ASSERT_EQ(std::string(text, putGeneral(text, v)), expected) << v;
    }
}

// The numbers of the account are formatted as printf formats them
// (expected texts from Python's %-formatting).
TEST(StreamDump, NumbersAtTheirLimits) {
    RtpHeader h;
    h.ssrc = 5;  // "%2x": padded with a space
    // The largest 16-bit and 32-bit values, printed as unsigned numbers. The ssrc differs from the
    // usual one, so the expected line is written out instead of taken from header().
    h.sequence = 65535;
    h.timestamp = 4294967295u;
    PacketBuilder small(h);
    EXPECT_EQ(dump({small.bytes()}), kPacketLine + "ssrc 0x 5, seq 65535 ts: 4294967295\nsmall packet\n");

    struct Case {
        const char* what;
        std::uint16_t id;
        const char* name;
        Bytes payload;
        const char* lines;
    };
    // The extremes of the fields: 0x8000 is -32768 / 16 = -2048, and 0x7FFF is 2047.9375, which
    // six digits round to 2047.94. One step of duration is 600 ticks, so the length of about
    // 2896.27 px is multiplied by 150 and prints as 434440. The velocity 65535 / 64 is 1023.98
    // m/s, and the area 65535 / 100 is 655.35.
    const Bytes motion = object([](C_VCDObjectEncoder& e) {
        const std::uint8_t extreme[6] = {0x80, 0x00, 0x7F, 0xFF, 0x00, 0x01};
        const std::uint8_t velocity[2] = {0xFF, 0xFF};
        const std::uint8_t size[6] = {0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00};
        return e.beginObject(0xFFFFFFFF, 0, 0) && e.putSubTag(0, extreme, 6) && e.putObjectStatistics(0xFFFF, 3) &&
               e.putSubTag(22, velocity, 2) && e.putSubTag(23, size, 6);
    });
    // Each counter entry is an id byte and a 32-bit value. The values sit on both sides of the
    // powers of ten, such as 99 and 100, where a decimal conversion could drop a digit or print a
    // leading zero. 10000001 has zeros inside the number, which must not be lost.
    const Case cases[] = {
        {"64-bit times", 0, "LayerInfo", concat({u16s({65535}), u32s({0xFFFFFFFF, 0xFFFFFFFF, 0, 0})}),
         " packetCounter: 65535 startTime: 0xffffffffffffffff endTime: 0x0\n"},
        {"decimals at each digit count's bounds", 38, "Counter",
         concat({{8}, {1}, u32s({0}), {2}, u32s({9}), {3}, u32s({10}), {4}, u32s({99}), {5}, u32s({100}), {6},
                 u32s({999999999}), {7}, u32s({1000000000}), {255}, u32s({4294967295u})}),
         " Counter: 1: 0\n Counter: 2: 9\n Counter: 3: 10\n Counter: 4: 99\n Counter: 5: 100\n"
         " Counter: 6: 999999999\n Counter: 7: 1000000000\n Counter: 255: 4294967295\n"},
        {"decimals of four to ten digits", 38, "Counter",
         concat({{12}, {1}, u32s({9999}), {2}, u32s({10000}), {3}, u32s({99999}), {4}, u32s({100000}), {5},
                 u32s({1000001}), {6}, u32s({9999999}), {7}, u32s({10000000}), {8}, u32s({99999999}), {9},
                 u32s({100000000}), {10}, u32s({100000001}), {11}, u32s({1234567890}), {12}, u32s({4000000007u})}),
         " Counter: 1: 9999\n Counter: 2: 10000\n Counter: 3: 99999\n Counter: 4: 100000\n Counter: 5: 1000001\n"
         " Counter: 6: 9999999\n Counter: 7: 10000000\n Counter: 8: 99999999\n Counter: 9: 100000000\n"
         " Counter: 10: 100000001\n Counter: 11: 1234567890\n Counter: 12: 4000000007\n"},
        {"object values", 4, "ObjectProp", motion,
         " Object id: 4294967295\n"
         "  ObjectMotion              size: 6 bytes\n"
         "   (-2048,2047.94) 600\n"
         "   speed px/s 434440\n"
         "  ObjectStatistics          size: 4 bytes\n"
         "    textureDeviation: 16383.8 signalDeviation: 0.75\n"
         "  ObjectMetricMotion        size: 2 bytes\n"
         "MetricMotion: 1023.98 m/s  -> 3686.34 km/h\n"
         "  ObjectMetricSize          size: 6 bytes\n"
         "MetricSize: 655.35 qm\nMetricWidth: 0.01 m\nMetricHeight: 0 m\n"
         "Object 0 without current shape.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dump({packet(1, PacketBuilder().tag(c.id, c.payload))}),
                  header(1) + tagLines(c.id, c.name, c.payload) + c.lines);
    }
}

// Every value of the fixed-point object fields prints as printf's "%g"
// prints it.
TEST(StreamDump, ObjectValuesAsPrintfFormatsThem) {
    const auto g = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", v);
        return std::string(text);
    };
    struct Field {
        std::uint8_t subTag;
        std::uint32_t size;
        const char* prefix;  // of the value lines
        std::function<std::string(std::uint16_t)> expected;
    };
    // Two-value sub-tags carry v and 0xFFFF - v, so both places run through all 65536 values in
    // one pass. Four bytes of motion hold no duration: it prints as 0 and no speed line follows.
    // Two bytes of sub-tag 23 hold the area alone, so there is one line to compare.
    const Field fields[] = {
        {0, 4, "   (",
         [&](std::uint16_t v) {
             const auto dx = static_cast<std::int16_t>(v);
             const auto dy = static_cast<std::int16_t>(0xFFFF - v);
             return "   (" + g(dx / 16.0) + "," + g(dy / 16.0) + ") 0";
         }},
        {1, 4, "    texture",
         [&](std::uint16_t v) {
             return "    textureDeviation: " + g(v / 4.0) + " signalDeviation: " + g((0xFFFF - v) / 4.0);
         }},
        {22, 2, "MetricMotion",
         [&](std::uint16_t v) { return "MetricMotion: " + g(v / 64.0) + " m/s  -> " + g(v / 64.0 * 3.6) + " km/h"; }},
        {23, 2, "MetricSize", [&](std::uint16_t v) { return "MetricSize: " + g(v / 100.0) + " qm"; }},
    };
    // 400 values to an object keep the records within the buffer of writtenBy(). It takes 164
    // packets to cover the range, the last one with 336 values.
    constexpr std::uint32_t kPerObject = 400;
    for (const Field& field : fields) {
        SCOPED_TRACE(unsigned{field.subTag});
        std::vector<Bytes> packets;
        std::string expected;
        for (std::uint32_t first = 0; first <= 0xFFFF; first += kPerObject) {
            const Bytes record = object([&](C_VCDObjectEncoder& e) {
                bool ok = e.beginObject(1, 0, 0);
                for (std::uint32_t v = first; v < first + kPerObject && v <= 0xFFFF; ++v) {
                    const auto value = static_cast<std::uint16_t>(v);
                    const Bytes data = field.size == 4 ? u16s({value, static_cast<std::uint16_t>(0xFFFF - value)})
                                                       : u16s({value});
                    ok = ok && e.putSubTag(field.subTag, data.data(), field.size);
                    // The expected line is added in the same step as the sub-tag, so both follow
                    // the same order. object() must therefore run this function just once for each
                    // record.
                    expected += field.expected(value) + "\n";
                }
                return ok;
            });
            packets.push_back(packet(1, PacketBuilder().tag(4, record)));
        }
        std::istringstream out(dump(packets));
        std::string values;
        for (std::string line; std::getline(out, line);) {
            // Only value lines are kept. Packet lines, hex dumps and sub-tag lines drop out, so it
            // does not matter that the packets share one sequence number.
            if (line.rfind(field.prefix, 0) == 0) values += line + "\n";
        }
        // A plain comparison is used because EXPECT_EQ would print both texts in full, tens of
        // thousands of lines each. On a difference 80 characters around the first deviating place
        // are shown; the test for 40 keeps the unsigned subtraction from wrapping.
        EXPECT_TRUE(values == expected);
        if (values != expected) {
            std::size_t at = 0;
            while (at < values.size() && at < expected.size() && values[at] == expected[at]) ++at;
            ADD_FAILURE() << "first difference: " << values.substr(at > 40 ? at - 40 : 0, 80) << " / "
                          << expected.substr(at > 40 ? at - 40 : 0, 80);
        }
    }
}

// Speeds of motions that differ in one part only, each right after the
// other, print as printf's "%g" prints them: motions that share their place
// in the printer's table of speed texts take no text of another's.
TEST(StreamDump, MotionSpeedsDifferingInOnePartAsPrintfFormatsThem) {
    struct Motion {
        std::int16_t dx, dy;
        std::uint16_t duration;
    };
    // Each pair of 64 values of a part, the other parts held.
    std::vector<Motion> motions;
    // Motions that belong to a pair are put next to each other, so the second is looked up right
    // after the first was printed. The duration is a + 1 because a duration of 0 prints no speed
    // line, and the texts would no longer match up. There are 64 * 63 * 6 = 24192 motions.
    for (std::int16_t a = 0; a < 64; ++a) {
        for (std::int16_t c = 0; c < 64; ++c) {
            if (c == a) continue;
            for (const Motion& m : {Motion{a, 3, 6}, Motion{c, 3, 6}, Motion{5, a, 6}, Motion{5, c, 6},
                                    Motion{2, 7, static_cast<std::uint16_t>(a + 1)},
                                    Motion{2, 7, static_cast<std::uint16_t>(c + 1)}}) {
                motions.push_back(m);
            }
        }
    }
    std::vector<Bytes> packets;
    std::string expected;
    for (std::size_t first = 0; first < motions.size(); first += 100) {
        const Bytes record = object([&](C_VCDObjectEncoder& e) {
            bool ok = e.beginObject(1, 0, 0);
            for (std::size_t i = first; i < first + 100 && i < motions.size(); ++i) {
                const Motion& m = motions[i];
                const Bytes data = u16s({static_cast<std::uint16_t>(m.dx), static_cast<std::uint16_t>(m.dy), m.duration});
                ok = ok && e.putSubTag(0, data.data(), 6);
                const double x = m.dx / 16.0;
                const double y = m.dy / 16.0;
                char text[48];
                // Displacement in 1/16 pixel, duration in steps of 600 ticks, 90000 ticks to the
                // second. For (0, 3) over 6 steps that is 0.1875 px in 3600 ticks, or 40 ms, which
                // gives 4.6875 px/s.
                std::snprintf(text, sizeof text, "   speed px/s %g\n", std::sqrt(x * x + y * y) * 90000.0 / (m.duration * 600u));
                expected += text;
            }
            return ok;
        });
        packets.push_back(packet(1, PacketBuilder().tag(4, record)));
    }
    std::istringstream out(dump(packets));
    std::string speeds;
    for (std::string line; std::getline(out, line);) {
        if (line.rfind("   speed", 0) == 0) speeds += line + "\n";
    }
    EXPECT_TRUE(speeds == expected);
}

// ---- the dump object ----

TEST(StreamDumpObject, WritesNothingWithoutALogAndAppendsToItsFile) {
    // The folder is declared before the dump objects, so it is destroyed after they have let go of
    // the file in it.
    testsupport::TemporaryFolder folder;
    const std::string path = folder.path() + "/vcd-mob-20240101T000000.log";
    C_VCDStreamDump dump;
    const Bytes small = packet(1, PacketBuilder());
    // Without a log the packet is turned down with a result of its own, which a caller can tell
    // from a failed write.
    EXPECT_EQ(dump.dumpPacket(small.data(), static_cast<std::uint32_t>(small.size())), VCDDumpResult::NoLog);
    ASSERT_TRUE(dump.openLog(smart_string::fromText(path.data(), static_cast<std::uint32_t>(path.size()))));
    EXPECT_STREQ(dump.logName().c_str(), path.c_str());
    EXPECT_EQ(dump.dumpPacket(small.data(), static_cast<std::uint32_t>(small.size())), VCDDumpResult::Dumped);
    // Flushed after every packet.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), header(1) + "small packet\n");
    // The reset lets go of the file before a second dump opens the same path. That one adds its
    // account behind the first instead of starting the file again, as the doubled text at the end
    // shows.
    dump.reset();
    C_VCDStreamDump again;
    ASSERT_TRUE(again.openLog(smart_string::fromText(path.data(), static_cast<std::uint32_t>(path.size()))));
    EXPECT_EQ(again.dumpPacket(small.data(), static_cast<std::uint32_t>(small.size())), VCDDumpResult::Dumped);
    again.reset();
    std::ifstream in2(path);
    std::stringstream text2;
    text2 << in2.rdbuf();
    EXPECT_EQ(text2.str(), header(1) + "small packet\n" + header(1) + "small packet\n");
    // An attempt that fails also ends the log that was open before: the object is not open
    // afterwards.
    EXPECT_FALSE(again.openLog(smart_string::borrow("/nonexistent/folder/dump.log")));
    EXPECT_FALSE(again.isOpen());
}

TEST(StreamDumpObject, FormatIdReachesItsDecoder) {
    // A tag 6 whose first centre is 0x1F in 5 bits: -1 in the legacy
    // format, 31 in the current one.
    const Bytes payload = vcdtest::BitPacker()
                              .u32(7)
                              .u32(0)
                              .u8(0x01)
                              .bits(0, 5)
                              .bits(1, 1)
                              .bits(0, 4)
                              .bits(1, 1)
                              .bits(1, 4)
                              .bits(0, 3)
                              .bits(0, 3)
                              .bits(4, 4)
                              .bits(0, 3)
                              .bits(0x1F, 5)
                              .bits(0x1F, 5)
                              .take();
    // Both dumps get the same packet. They differ only in the format id, which has to be set
    // before the packet is decoded, because it decides whether the 5-bit centre is read with a
    // sign.
    const Bytes p1 = packet(1, PacketBuilder().tag(6, payload));
    std::ostringstream legacy, current;
    C_VCDStreamDump a, b;
    a.openLog(legacy);
    b.openLog(current);
    b.setFormatId(0x70003);
    EXPECT_EQ(a.dumpPacket(p1.data(), static_cast<std::uint32_t>(p1.size())), VCDDumpResult::Dumped);
    EXPECT_EQ(b.dumpPacket(p1.data(), static_cast<std::uint32_t>(p1.size())), VCDDumpResult::Dumped);
    EXPECT_NE(legacy.str().find("Center: (-1,-1)"), std::string::npos) << legacy.str();
    EXPECT_NE(current.str().find("Center: (31,31)"), std::string::npos) << current.str();
}

TEST(StreamDumpObject, SinkTakesTheTextInLargeBlocks) {
    StringSink sink;
    C_VCDStreamDump dump;
    dump.openLog(sink);
    const Bytes small = packet(1, PacketBuilder());
    const std::string one = header(1) + "small packet\n";
    EXPECT_EQ(dump.dumpPacket(small.data(), static_cast<std::uint32_t>(small.size())), VCDDumpResult::Dumped);
    EXPECT_EQ(sink.writes, 0);  // no write per packet
    // Past a block: whole blocks only until the flush.
    std::size_t packets = 1;
    // Goes on until the sink receives its first block. The number of packets is counted rather
    // than fixed, so the test does not depend on how many accounts fit into a block.
    while (sink.writes == 0) {
        ASSERT_EQ(dump.dumpPacket(small.data(), static_cast<std::uint32_t>(small.size())), VCDDumpResult::Dumped);
        ++packets;
    }
    EXPECT_GE(sink.text.size(), 32u * 1024);
    EXPECT_TRUE(dump.flush());
    // One write for the full block and one for the rest that the flush hands over.
    EXPECT_EQ(sink.writes, 2);
    std::string expected;
    for (std::size_t i = 0; i < packets; ++i) expected += one;
    EXPECT_TRUE(sink.text == expected);
}

TEST(StreamDumpObject, WriteFailureStopsTheDump) {
    const Bytes small = packet(1, PacketBuilder());
    StringSink sink;
    sink.refuse = true;
    C_VCDStreamDump dump;
    dump.openLog(sink);
    // The packet is reported as dumped although the sink refuses, since its text has only been
    // gathered so far. The failure comes to light at the flush.
    EXPECT_EQ(dump.dumpPacket(small.data(), static_cast<std::uint32_t>(small.size())), VCDDumpResult::Dumped);
    EXPECT_FALSE(dump.flush());
    sink.refuse = false;
    // The sink would take text again by now, but the failure is remembered and the dump does not
    // try. An account with a gap in the middle is thereby ruled out.
    EXPECT_EQ(dump.dumpPacket(small.data(), static_cast<std::uint32_t>(small.size())), VCDDumpResult::WriteFailed);
    EXPECT_TRUE(sink.text.empty());

    // A failed stream fails the packet at once.
    std::ostringstream failed;
    failed.setstate(std::ios::badbit);
    dump.openLog(failed);
    EXPECT_EQ(dump.dumpPacket(small.data(), static_cast<std::uint32_t>(small.size())), VCDDumpResult::WriteFailed);
    // A reset drops both the log and the remembered failure: the next packet is answered with
    // NoLog, not with WriteFailed.
    dump.reset();
    EXPECT_EQ(dump.dumpPacket(small.data(), static_cast<std::uint32_t>(small.size())), VCDDumpResult::NoLog);
}

// Lends blocks of its own, one at a time, and takes the text of a lent block
// or of the printer's own; refuses text once `refuse` is set.
class LendingSink final : public VCDTextSink {
public:
    // The two blocks take turns, so a newly lent block is not the one that was just given back. A
    // block must have come back through write() before the next one is lent.
    char* lend() override {
        EXPECT_EQ(lent, nullptr) << "a block lent while another is out";
        lent = blocks[lends++ % 2].data();
        return lent;
    }
    bool write(const char* text, std::size_t length) override {
        EXPECT_LE(length, kVCDTextBlock);
        // A lent block is recognised by its address. It is marked as returned before the refusal
        // is looked at, so handing text over ends the loan even when the text is not taken.
        if (text == lent) {
            lent = nullptr;
            ++lentWrites;
        }
        if (refuse) return false;
        this->text.append(text, length);
        return true;
    }
    // The vectors get their full size here and are not resized later, so the addresses given out
    // by lend() stay valid.
    std::vector<char> blocks[2] = {std::vector<char>(kVCDTextBlock), std::vector<char>(kVCDTextBlock)};
    char* lent = nullptr;
    int lends = 0;
    int lentWrites = 0;
    std::string text;
    bool refuse = false;
};

TEST(StreamDumpObject, TextGoesIntoTheBlocksALendingSinkLends) {
    const Bytes small = packet(1, PacketBuilder());
    const std::string one = header(1) + "small packet\n";
    LendingSink sink;
    C_VCDStreamDump dump;
    dump.openLog(sink);
    std::size_t packets = 0;
    // Three full blocks show that lending goes on: first one block, then the other, then the first
    // again.
    while (sink.lentWrites < 3) {
        ASSERT_EQ(dump.dumpPacket(small.data(), static_cast<std::uint32_t>(small.size())), VCDDumpResult::Dumped);
        ++packets;
    }
    EXPECT_TRUE(dump.flush());
    // The flush hands over the fourth block, only partly filled. Each returned block is replaced
    // by a new loan, which makes five loans for four returns.
    EXPECT_EQ(sink.lentWrites, 4);
    EXPECT_EQ(sink.lends, 5);  // the next block is out
    std::string expected;
    for (std::size_t i = 0; i < packets; ++i) expected += one;
    EXPECT_TRUE(sink.text == expected);

    // A refused block comes back all the same; the account stops and lends
    // no more.
    sink.refuse = true;
    EXPECT_EQ(dump.dumpPacket(small.data(), static_cast<std::uint32_t>(small.size())), VCDDumpResult::Dumped);
    // The packet above went into the block already on loan, so the refusal shows only here. The
    // count of loans stays at 5 afterwards, and the text in the sink is unchanged.
    EXPECT_FALSE(dump.flush());
    EXPECT_EQ(sink.lent, nullptr);
    EXPECT_EQ(dump.dumpPacket(small.data(), static_cast<std::uint32_t>(small.size())), VCDDumpResult::WriteFailed);
    EXPECT_EQ(sink.lends, 5);
    EXPECT_TRUE(sink.text == expected);
}

TEST(StreamDumpObject, RestartForgetsTheStreamSoFar) {
    // The first fragment of a tag, then its last in a new account: nothing
    // to join it to.
    const Bytes first(10, 1), rest(6, 2);
    // The first packet leaves two things open, a frame and tag 8, of which 10 bytes have arrived.
    // The sequence numbers follow on from each other, so without the restart the second packet
    // would continue the tag.
    const Bytes start = packet(1, PacketBuilder().tag(1, kFrameInfo).fragment(8, first, 0, false, true));
    const Bytes end = packet(2, PacketBuilder().fragment(8, rest, 0, true, false));
    StringSink sink;
    C_VCDStreamDump dump;
    dump.openLog(sink);
    dump.setFormatId(0x70003);
    EXPECT_EQ(dump.dumpPacket(start.data(), static_cast<std::uint32_t>(start.size())), VCDDumpResult::Dumped);
    // The log stays open over the restart: the account of the second packet goes to the same sink,
    // behind that of the first.
    dump.restart();
    EXPECT_EQ(dump.dumpPacket(end.data(), static_cast<std::uint32_t>(end.size())), VCDDumpResult::Dumped);
    EXPECT_TRUE(dump.flush());
    // A new dump that sees only the second packet gives the expected text for it. The restarted
    // one must print just the same, whatever that text is in detail.
    StringSink fresh;
    C_VCDStreamDump other;
    other.openLog(fresh);
    EXPECT_EQ(other.dumpPacket(end.data(), static_cast<std::uint32_t>(end.size())), VCDDumpResult::Dumped);
    EXPECT_TRUE(other.flush());
    EXPECT_EQ(sink.text, header(1) + kFrameInfoLines + "Continued Tag: 0x8 size: a Bytes\n" + fresh.text);
}

}  // namespace
