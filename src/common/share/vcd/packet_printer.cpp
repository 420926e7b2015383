/*
 * Renders metadata packets, one at a time, as readable text on an output stream. printPacket reads
 * the RTP header fields itself and then walks the decoder's tags through printTag, which decodes
 * the payloads it knows and hands objects, trajectories, sync information and compressed maps to
 * their own methods. shows() decides from the verbosity bits and the current tag's layer whether a
 * section is written. The last sync reference and the frame state outlive a packet, so packets
 * have to arrive in stream order, and reset() forgets both.
 */
#include "common/share/vcd/packet_printer.h"

#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <string>

#include "common/foundation/big_endian.h"
#include "common/share/vcd/layer_tag_readers.h"
#include "common/share/vcd/stream_dump_names.h"
#include "common/share/vcd/vcd_tags.h"
#include "platform/win32/base/text_conversion.h"

// Each byte becomes two hex digits and a blank, so 10 prints as "0a ". The base and the fill stay
// set on a stream, which is why the last line puts decimal and blanks back, whatever the caller
// had set; the width lasts for one output and is repeated per byte. unsigned{} makes the byte
// print as a number instead of a character.
void hexDump(std::ostream& stream, const std::uint8_t* bytes, std::uint32_t length) {
    stream << std::hex << std::setfill('0');
    for (std::uint32_t i = 0; i < length; ++i) stream << std::setw(2) << unsigned{bytes[i]} << ' ';
    stream << std::setfill(' ') << std::dec;
}

namespace {

constexpr const char* kDashes = "------------------------------------------------------------";
static_assert(std::char_traits<char>::length(kDashes) == 60);

// There is no length test here or in readU32At; printPacket checks the packet length before each
// call.
std::uint32_t readU16At(const std::uint8_t* p) { return bigEndian::load16(p); }
std::uint32_t readU32At(const std::uint8_t* p) { return bigEndian::load32(p); }

// The text of a time for a "%s".
struct TimeText {
    // The text lives inside the object, so TimeText(time).text can be a print argument: the
    // temporary lasts until the end of the full expression, and the pointer stays valid during the
    // call.
    explicit TimeText(Time64 time) { formatTime64(time, text, sizeof text); }
    char text[40];
};

}  // namespace

VCDPacketPrinter::VCDPacketPrinter(std::ostream& stream, std::int32_t verbosity)
    : stream_(&stream), verbosity_(verbosity) {
    reset();
}

VCDPacketPrinter::~VCDPacketPrinter() { trajectory_.reset(); }

// Forgets the packet time, the sync reference and the frame state, as needed before an unrelated
// stream. The output stream and the verbosity stay.
void VCDPacketPrinter::reset() {
    timestamp_ = 0;
    syncRtpTime_ = 0;
    syncUtc_ = 0;
    syncInPacket_ = false;
    objectCounter_ = 0;
    frameState_ = 0;
    (void)streamDumpNames();
}

// A section of several bits passes only when all of them are set, and nothing passes without
// VCD_DUMP_MASTER. The result also depends on layerVisible_, so it can change from tag to tag.
bool VCDPacketPrinter::shows(std::uint32_t section) const {
    const auto v = static_cast<std::uint32_t>(verbosity_);
    return layerVisible_ && (v & VCD_DUMP_MASTER) != 0 && (v & section) == section;
}

// The upper 16 bits of the verbosity are a mask of layers. With mask 0 only layer 0 is shown; with
// mask 0x0005 layers 0 and 2 are shown. The cast to unsigned comes before the shift so that a
// negative verbosity brings in no sign bits. A layer above 15 has no bit in the mask and is shown.
bool VCDPacketPrinter::layerShown(std::uint8_t layer) const {
    const std::uint32_t layers = static_cast<std::uint32_t>(verbosity_) >> 16;
    if (layer > 15) return true;
    if (layers == 0) return layer == 0;
    return ((layers >> layer) & 1) != 0;
}

void VCDPacketPrinter::put(const char* text) { put(text, std::strlen(text)); }

// write() is unformatted output: a width or fill left on the stream has no effect on the text.
void VCDPacketPrinter::put(const char* text, std::size_t length) {
    stream_->write(text, static_cast<std::streamsize>(length));
}

// Tag and sub-tag names stand in a field of 25 characters ("%-25s"); a
// longer name takes the room it needs.
void VCDPacketPrinter::print(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    // The first vsnprintf uses up args, so the second pass for a long text needs a copy of its
    // own, made before the first pass.
    std::va_list again;
    va_copy(again, args);
    char text[256];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // vsnprintf returns the full length without the terminator: 255 characters still fit into
    // text, while 256 take the path through the string, which has one more place for the
    // terminator. A negative result means a formatting error, and nothing is printed.
    if (n >= 0 && static_cast<std::size_t>(n) < sizeof text) {
        put(text, static_cast<std::size_t>(n));
    } else if (n >= 0) {
        std::string longText(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(longText.data(), longText.size(), format, again);
        put(longText.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
}

// The 16 digest bytes and the line end, when the digest is present (its
// first 8 bytes not all zero); otherwise the line stays open.
void VCDPacketPrinter::putDigest(const std::uint8_t* digest) {
    bool present = false;
    for (int i = 0; i < 8; ++i) present = present || digest[i] != 0;
    if (!present) return;
    put(" : ");
    for (std::uint32_t i = 0; i < VCD_DIGEST_SIZE; ++i) print("%02x ", digest[i]);
    put("\n");
}

// Called after a decode has failed. It only reports; the caller leaves the tag and the walk goes
// on with the next one.
void VCDPacketPrinter::incorrect(const char* tagName) {
    if (shows(VCD_DUMP_ERRORS)) print("Incorrect Tag %s \n", tagName);
}

// " <label><rtp>", then with sync information the time's ticks and, on a
// line of its own, the time.
void VCDPacketPrinter::printStamp(C_VCDLayerDecoder_RTP& decoder, const char* label, std::uint32_t rtp) {
    print(" %s%u", label, rtp);
    Time64 time;
    if (packetSyncTime(decoder, rtp, time)) {
        // The number shows only the bits inside kTime64TickMask, while the text is made from the
        // whole value.
        print(" 0x%" PRIx64 "\n %s\n", time & kTime64TickMask, TimeText(time).text);
    } else {
        put("\n");
    }
}

// Converts an RTP time with the reference last stored by printSyncInfo, which may come from an
// earlier packet. syncUtc_ keeps the high word in its upper half, so it is split into two words
// again here.
Time64 VCDPacketPrinter::syncTime(std::uint32_t rtp) const {
    const RtpTimeReference reference{static_cast<std::uint32_t>(syncUtc_ >> 32), static_cast<std::uint32_t>(syncUtc_)};
    return rtpTimeToTime64(rtp, syncRtpTime_, reference);
}

// Asks the decoder for a sync tag first, so a stamp can get its time before the walk has reached
// that tag. The stored reference is the fallback, and only if it was read in the current packet.
// On false, time is left unassigned, so callers must test the result before using it.
bool VCDPacketPrinter::packetSyncTime(C_VCDLayerDecoder_RTP& decoder, std::uint32_t rtp, Time64& time) {
    BitWriter scratch(syncScratch_, sizeof syncScratch_);
    BitReader reader;
    std::uint32_t rtpTime, high, low;
    if (decoder.findTag(VCD_SyncInfoTag, scratch, reader) && decodeSyncInfo(reader, rtpTime, high, low)) {
        time = rtpTimeToTime64(rtp, rtpTime, RtpTimeReference{high, low});
        return true;
    }
    if (!syncInPacket_) return false;
    time = syncTime(rtp);
    return true;
}

// The decoder must already hold the packet's tags; packet and length serve the header line and
// timestamp_ only. On a failed stream the method returns before it touches the decoder, so
// finishPacket is not called either.
void VCDPacketPrinter::printPacket(C_VCDLayerDecoder_RTP& decoder, const std::uint8_t* packet, std::uint32_t length) {
    if (stream_->fail()) return;
    // The header line shows the packet's own fields; a packet too short for
    // a header shows what it has.
    std::uint32_t ssrc = 0, sequence = 0, timestamp = 0;
    bool marker = false;
    if (packet != nullptr) {
        // The fixed RTP header has the marker in the top bit of byte 1, the sequence number in
        // bytes 2 and 3, the timestamp in 4 to 7 and the SSRC in 8 to 11. Each field has its own
        // length test: a packet of 6 bytes shows its marker and sequence number, and zero for the
        // other two.
        if (length >= 2) marker = (packet[1] & 0x80) != 0;
        if (length >= 4) sequence = readU16At(packet + 2);
        if (length >= 8) timestamp = readU32At(packet + 4);
        if (length >= 12) ssrc = readU32At(packet + 8);
    }
    // Kept for the rest of the packet: printSyncInfo converts it to a time and printObject to
    // milliseconds.
    timestamp_ = timestamp;
    // Cleared for each packet so that packetSyncTime does not use an older reference. The
    // reference itself stays and still serves syncTime.
    syncInPacket_ = false;
    layerVisible_ = true;
    const auto v = static_cast<std::uint32_t>(verbosity_);
    // The header line needs both sections and does not go through shows(), so VCD_DUMP_MASTER is
    // not asked for separately.
    if ((v & (VCD_DUMP_PACKET_LINE | VCD_DUMP_TAGS)) == (VCD_DUMP_PACKET_LINE | VCD_DUMP_TAGS)) {
        print("%s\nssrc 0x%2x, seq %u%s ts: %u\n", kDashes, ssrc, sequence, marker ? " M" : "", timestamp);
        // Equality counts as small too, since a packet that ends with its RTP header has no room
        // for tags.
        if (length <= C_VCDLayerDecoder_RTP::kRtpHeaderSize) put("small packet\n");
    }
    for (; decoder.hasTag(); decoder.nextTag()) printTag(decoder);
    // The last tag may have belonged to a hidden layer. Without this line, its layer would decide
    // whether the line about a continued tag appears.
    layerVisible_ = true;
    // A length that remains once no complete tag is left belongs to a tag that goes on in a later
    // packet. Its size is printed in hexadecimal.
    if (!decoder.hasTag() && decoder.getTagLength() != 0 && shows(VCD_DUMP_TAGS)) {
        print("Continued Tag: 0x%x size: %x Bytes\n", decoder.getTagId(), decoder.getTagLength());
    }
    decoder.finishPacket();
}

// Works in a fixed order: decoder errors, tag line, hex dump, then the payload by its id. A
// payload that fails to decode leads at most to an error line and does not stop the walk in
// printPacket.
void VCDPacketPrinter::printTag(C_VCDLayerDecoder_RTP& decoder) {
    const std::uint16_t id = decoder.getTagId();
    const std::uint8_t layer = decoder.getLayer();
    const std::uint32_t length = decoder.getTagLength();
    const char* name = streamDumpNames().layerTagName(id);
    // Stream errors are shown for tags of hidden layers as well, so the layer is applied only
    // after the error line. The flags accumulate until reset, so the same flag may appear again at
    // later tags.
    layerVisible_ = true;
    if (const std::uint32_t errors = decoder.getErrorFlags(); errors != 0 && shows(VCD_DUMP_ERRORS)) {
        print("VCD Stream Error: 0x%x:%s%s%s\n", errors, (errors & BUFFER_LIMIT_REACHED) ? " BUFFER_LIMIT_REACHED" : "",
              (errors & CONTINUATION_ERROR) ? " CONTINUATION_ERROR" : "",
              (errors & INCOMPLETE_INPUT) ? " INCOMPLETE_INPUT" : "");
    }
    layerVisible_ = layerShown(layer);
    if (shows(VCD_DUMP_TAGS)) {
        // The size is in hexadecimal, like the id.
        if (name != nullptr) {
            print(" Layer%u Tag 0x%x %-25s size: %x Bytes\n", layer, id, name, length);
        } else {
            print(" Layer%u Tag 0x%x size: %x Bytes\n", layer, id, length);
        }
    }
    if (shows(VCD_DUMP_DETAILS)) {
        put(" ");
        hexDump(*stream_, decoder.getTagData(), length);
        put("\n");
    }

    // Some cases decode even when this is false, because they report a damaged payload or keep
    // state: a frame tag opens its frame whether or not its values are printed.
    const bool values = shows(VCD_DUMP_TAGS);
    switch (id) {
    case VCD_LayerInfoTag: {
        std::uint16_t counter;
        VCDTimeWords start, end;
        if (!decoder.decodeLayerInfoTimes(counter, start, end)) {
            incorrect("VCD_LayerInfoTag");
            break;
        }
        if (!values) break;
        // The shift binds tighter than the or: a high word of 0x1 and a low word of 0x2 print as
        // 0x100000002.
        print(" packetCounter: %u startTime: 0x%" PRIx64 " endTime: 0x%" PRIx64 "\n", counter,
              std::uint64_t{start.high} << 32 | start.low, std::uint64_t{end.high} << 32 | end.low);
        break;
    }
    case VCD_FrameInfoTag: {
        std::uint16_t skip, width, height;
        if (!decoder.decodeFrameInfo(skip, width, height)) {
            incorrect("VCD_FrameInfoTag");
            break;
        }
        if (values) print(" %ux%u skip: %u\n", width, height, skip);
        // Bit 0 of frameState_ means that a frame is open. Only a frame tag of layer 0 sets it,
        // and printSyncInfo clears it. A second frame tag before the next sync tag gives the error
        // line, and then counts as the start of a new frame.
        if (layer == 0) {
            if ((frameState_ & 1) != 0 && shows(VCD_DUMP_ERRORS)) put("Error: Frame not closed!\n");
            frameState_ |= 1;
            objectCounter_ = 0;
        }
        break;
    }
    case VCD_MotionMapTag:
    case VCD_TransparentDataTag:
        // These have no value output; the break keeps them away from the "not analyzed" line of
        // the default case.
        break;
    case VCD_ObjectPropTag:
        printObject(decoder);
        break;
    case VCD_EventStateTag: {
        std::uint32_t state;
        if (!decoder.decodeEventState(state)) {
            incorrect("VCD_EventStateTag");
            break;
        }
        if (state == 0 || !values) break;
        put("Alarm triggered:");
        // Alarms are numbered from the top bit down: bit 31 is alarm 1 and bit 0 is alarm 32, so a
        // state of 0xA0000000 prints 1 and 3.
        for (int bit = 31; bit >= 0; --bit) {
            if (((state >> bit) & 1) != 0) print(" %d", 32 - bit);
        }
        put("\n");
        break;
    }
    case VCD_TrajectoryTag:
    case VCD_Trajectory2Tag:
        printTrajectory(decoder, id == VCD_Trajectory2Tag);
        break;
    case VCD_SyncInfoTag:
        printSyncInfo(decoder);
        break;
    case VCD_ObjectStateTag: {
        std::uint32_t objectId;
        std::uint16_t mask;
        if (!decoder.decodeObjectState(objectId, mask)) {
            incorrect("VCD_ObjectStateTag");
            break;
        }
        if (!values) break;
        print(" object id: %u triggers task(s): ", objectId);
        // Tasks are numbered from the top as well, over 16 bits: a mask of 0x8001 prints 1 and 16.
        for (int bit = 15; bit >= 0; --bit) {
            if (((mask >> bit) & 1) != 0) print(" %d", 16 - bit);
        }
        put("\n");
        break;
    }
    case VCD_CounterTag: {
        VCDCounters counters;
        if (!decoder.decodeCounter(counters)) {
            incorrect("VCD_CounterTag");
            break;
        }
        if (!values) break;
        for (std::uint32_t i = 0; i < counters.count; ++i) {
            print(" Counter: %u: %u\n", counters.counterIds[i], counters.values[i]);
        }
        break;
    }
    case VCD_ConfigInfoTag:
    case VCD_ConfigHashTag: {
        std::uint8_t configId;
        std::uint8_t digest[VCD_DIGEST_SIZE];
        // Both tags carry an id and a digest. This flag selects the decode method, the name in the
        // error line and the way the id is written.
        const bool info = id == VCD_ConfigInfoTag;
        if (!(info ? decoder.decodeConfigInfo(configId, digest) : decoder.decodeConfigHash(configId, digest))) {
            incorrect(info ? "VCD_ConfigInfoTag" : "VCD_ConfigHashTag");
            break;
        }
        if (!values) break;
        if (info) {
            print("Id:%u", configId);
        } else {
            put(configId != 0 ? "Id: Other" : "Id: RuleEngineScript");
        }
        putDigest(digest);
        break;
    }
    case VCD_AlarmEventTag: {
        VCDAlarmEvent event;
        if (!decoder.decodeAlarmEvent(event)) {
            incorrect("VCD_AlarmEventTag");
            break;
        }
        if (!values) break;
        // The copy ends at the first zero unit or after VCD_ALARM_NAME_UNITS units, so a name that
        // fills its field needs no terminator.
        std::u16string name;
        for (std::uint32_t i = 0; i < VCD_ALARM_NAME_UNITS && event.name[i] != 0; ++i) {
            name.push_back(static_cast<char16_t>(event.name[i]));
        }
        // stateValue matters only when isState is set; for an event it is ignored.
        const char* kind = !event.isState ? " Event" : event.stateValue ? " State True" : " State False";
        // Without zero units its UTF-8 has no zero byte: "%s" takes it whole.
        print("  timestamp:%u id: %u %s%s%s%s\n", event.timestamp, event.alarmId, plat::utf16ToUtf8(name).c_str(), kind,
              event.deleted ? " deleted" : "", event.moreInfo ? " more info available" : "");
        break;
    }
    case VCD_BlockTrackingMapPolarTag:
        // polarMap_ also receives the compressed polar maps, so its content is good only until the
        // next map is decoded.
        if (!decoder.decodeBlockTrackingMapPolar(polarMap_)) {
            incorrect("VCD_BlockTrackingMapPolarTag");
            break;
        }
        printPolarRows(polarMap_);
        break;
    case VCD_CompressedBlockTrackingMapPolarTag:
        printCompressedPolarMaps(decoder);
        break;
    case VCD_CompressedMotionMapTag:
        printCompressedMotionMaps(decoder);
        break;
    case VCD_DomeInfoTag: {
        VCDDomeInfo info{};  // a tag without the position leaves it zero
        if (!decoder.decodeDomeInfo(info)) {
            incorrect("VCD_DomeInfoTag");
            break;
        }
        if (!values) break;
        print("Pan: %u Tilt: %u Zoom: %u\n", info.pan, info.tilt, info.zoom);
        break;
    }
    case VCD_DeletedObjectListTag: {
        if (!values) break;
        BitReader reader;
        // No count is read for this list. Ids are taken while at least 4 bytes are left and
        // decoding succeeds; a shorter rest is passed over without an error line.
        decoder.getTagReader(reader);
        put(" Delete OIds:");
        std::uint32_t objectId;
        while (reader.bytesLeft() >= 4 && decodeDeletedObjectId(reader, objectId)) print(" %u", objectId);
        put("\n");
        break;
    }
    case VCD_FlameDetectionInfo2Tag:
    case VCD_SmokeDetectionInfo2Tag: {
        C_VCDBoxList boxes;
        if (!decoder.decodeDetectionInfo2(boxes)) {
            incorrect(id == VCD_FlameDetectionInfo2Tag ? "VCD_FlameDetectionInfo2Tag" : "VCD_SmokeDetectionInfo2Tag");
            break;
        }
        if (!values) break;
        // An empty list is a successful decode, not an error. The loop below then prints nothing,
        // and the line is still ended.
        if (boxes.count() == 0) {
            put("\tno alarm areas");
        } else {
            print("\t%u bounding boxes: ", boxes.count());
        }
        for (std::uint32_t i = 0; i < boxes.count(); ++i) {
            const VCDBox& box = boxes[i];
            print("(%u, %u - %u, %u) ", box.x0, box.y0, box.x1, box.y1);
        }
        put("\n");
        break;
    }
    case VCD_GOCStreamIdTag: {
        std::uint32_t streamId;
        if (!decoder.decodeGOCStreamId(streamId)) {
            incorrect("VCD_GOCStreamIdTag");
            break;
        }
        if (!values) break;
        print(" stream id: %u\n", streamId);
        break;
    }
    default:
        // This asks for VCD_DUMP_VALUES, unlike the local values above, which stands for
        // VCD_DUMP_TAGS.
        if (!shows(VCD_DUMP_VALUES)) break;
        if (name != nullptr) {
            print(" %-25s not analyzed\n", name);
        } else {
            print(" Tag 0x%x not analyzed\n", id);
        }
        break;
    }
}

// A sync tag closes the frame opened by a frame tag, so the frame state changes before the payload
// is decoded and even if decoding fails. The stored reference is replaced only after a successful
// decode; a damaged tag leaves the earlier one in use.
void VCDPacketPrinter::printSyncInfo(const C_VCDLayerDecoder& decoder) {
    if ((frameState_ & 1) == 0 && shows(VCD_DUMP_ERRORS)) put("Error: Frame not opened!\n");
    // A sync tag of whatever layer clears the open bit, while one of layer 0 clears the whole
    // state.
    frameState_ &= ~1u;
    if (decoder.getLayer() == 0) frameState_ = 0;
    std::uint32_t rtpTime, high, low;
    if (!decoder.decodeSyncInfo(rtpTime, high, low)) {
        if (shows(VCD_DUMP_ERRORS)) put("Error: Incorrect Tag VCD_SyncInfoTag \n");
        return;
    }
    // From here on syncTime uses the new reference, and packetSyncTime may fall back on it until
    // the packet ends.
    syncRtpTime_ = rtpTime;
    syncUtc_ = std::uint64_t{high} << 32 | low;
    syncInPacket_ = true;
    if (shows(VCD_DUMP_TAGS)) {
        print(" rtpTime: %u utcTime:  0x%" PRIx64 "\n", rtpTime, syncUtc_ & kTime64TickMask);
    }
    if (shows(VCD_DUMP_DETAILS)) {
        // The second time is the packet's own RTP timestamp converted with the reference just
        // stored, so this has to follow the assignments above.
        print(" %s\n timestamp: %s\n", TimeText(syncUtc_).text, TimeText(syncTime(timestamp_)).text);
    }
}

// trajectory_ is reused from tag to tag and is reset on both ways out, so that no points carry
// over into the next one.
void VCDPacketPrinter::printTrajectory(const C_VCDLayerDecoder& decoder, bool second) {
    const bool read = second ? decoder.decodeTrajectory2(trajectory_) : decoder.decodeTrajectory(trajectory_);
    if (!read) {
        trajectory_.reset();
        incorrect(second ? "VCD_Trajectory2Tag" : "VCD_TrajectoryTag");
        return;
    }
    trajectory_.rescaleTime();
    trajectory_.interpolateDeltas();
    trajectory_.setPrecision(4);
    if (shows(VCD_DUMP_TAGS)) {
        print("  Object id: %u\n", trajectory_.objectId);
        // The list ends at a null next pointer. A trajectory without points prints its object id
        // line only.
        for (const auto* item = trajectory_.points.head; item != nullptr; item = item->next) {
            const C_VCDTrajectoryControlPoint& p = item->value;
            print("    ts: %u BoundingBox = (%d, %d; %d, %d) Center: (%d,%d) Base: (%d,%d) ", p.time, p.left, p.top,
                  p.right, p.bottom, p.centerX, p.centerY, p.baseX, p.baseY);
            if (p.hasMotion) print("Motion: (%d,%d) ", p.motionX, p.motionY);
            print("Size: %u Splits: %u Flags: 0x%x oid: %u\n", p.size, p.skipped, p.flags, trajectory_.objectId);
        }
    }
    trajectory_.reset();
}

namespace {

// One line per map row, one character per cell: '1' where set(cell).
template <typename Map, typename Set>
void putRows(std::ostream& stream, const Map& map, Set set) {
    // The extra place is for the line end, and no terminator is needed because write() gets the
    // length: a row of width 3 is written as 4 characters. Callers must keep map.width at or below
    // VCD_MAP_MAX_SIDE. set is called once per cell, row by row.
    char row[VCD_MAP_MAX_SIDE + 1];
    for (std::uint32_t r = 0; r < map.height; ++r) {
        for (std::uint32_t c = 0; c < map.width; ++c) row[c] = set(map.cells[r][c]) ? '1' : '0';
        row[map.width] = '\n';
        stream.write(row, static_cast<std::streamsize>(map.width + 1));
    }
}

// Width and height of a compressed map's tag header, read apart from the
// coder to tell an oversized map (not dumped) from a damaged header.
bool headerSize(BitReader reader, std::uint32_t& width, std::uint32_t& height) {
    std::uint32_t precision;
    if (!reader.readBits(precision, 2)) return false;
    // The two precision bits give the width of the size fields, from 4 to 16 bits in steps of 4. A
    // precision of 1 gives 8 bits each, so the header takes 2 + 8 + 8 = 18 bits.
    const std::uint32_t n = 4 * precision + 4;
    return reader.readBits(width, n) && reader.readBits(height, n);
}

// A coder decodes maps of its own size only (and gives them its extents).
template <typename Map>
void takeCoderSize(const VCDMapCoderRuns& coder, Map& map) {
    map.width = coder.width;
    map.height = coder.height;
}

}  // namespace

void VCDPacketPrinter::printPolarRows(const VCDPolarMap& map) {
    if (!shows(VCD_DUMP_DETAILS)) return;
    // A cell is '1' when either bit of 0x60 is set: 0x20 and 0x40 both give '1', while 0x80 alone
    // gives '0'.
    putRows(*stream_, map, [](std::uint8_t cell) { return (cell & 0x60) != 0; });
}

void VCDPacketPrinter::printMapLine(std::uint32_t time, std::uint32_t width, std::uint32_t height,
                                    const char* content, const char* extra) {
    // The time stands first in hexadecimal and last as text. The text rests on the last stored
    // sync reference, which need not come from this packet.
    print("\t%x %ux%u %s %s %s\n", time, width, height, content, extra, TimeText(syncTime(time)).text);
}

// The payload is one header followed by maps up to its end, each a 32-bit time and the coded
// cells. Every map is decoded even when details are off, so that damage is still reported. The
// first failure ends the tag, and maps printed before it stay in the output.
template <typename Coder, typename Map, typename PrintMap>
void VCDPacketPrinter::printCompressedMaps(const C_VCDLayerDecoder& decoder, Coder& coder, Map& map,
                                           const char* failure, PrintMap printMap) {
    BitReader reader;
    decoder.getTagReader(reader);
    std::uint32_t width, height;
    // A side equal to VCD_MAP_MAX_SIDE still passes. If the size cannot be read at all, the
    // decodeHeader call below deals with the header instead.
    if (headerSize(reader, width, height) && (width > VCD_MAP_MAX_SIDE || height > VCD_MAP_MAX_SIDE)) {
        coder.decodeHeader(reader);  // logs the size it cannot take
        return;
    }
    if (!coder.decodeHeader(reader)) {
        if (shows(VCD_DUMP_ERRORS)) put(failure);
        return;
    }
    while (reader.bytesLeft() > 0) {
        std::uint32_t time;
        // A rest too short for a time is reported with the number of bytes left.
        if (!reader.readU32(time)) {
            if (shows(VCD_DUMP_ERRORS)) print("\tpacket corrupt: %u\n", reader.bytesLeft());
            return;
        }
        takeCoderSize(coder, map);
        if (!coder.decode(reader, map)) {
            if (shows(VCD_DUMP_ERRORS)) put(failure);
            return;
        }
        if (shows(VCD_DUMP_DETAILS)) printMap(time);
    }
}

void VCDPacketPrinter::printCompressedPolarMaps(const C_VCDLayerDecoder& decoder) {
    // The callback is given only the time. It finds the cells in polarMap_, the same object that
    // is passed as the map to decode into.
    printCompressedMaps(decoder, polarCoder_, polarMap_, "error in decoding polar map\n", [this](std::uint32_t time) {
        printPolarRows(polarMap_);
        // One scan: the first active cell gives "flow" and ends it; a row is
        // left at its first cell with a direction bit, which gives "alarm".
        bool flow = false;
        bool alarm = false;
        // A row of 0x20, 0x80 gives "alarm" without "flow", because the row is left at its first
        // cell; a row of 0x80, 0x20 gives "flow" without "alarm". Both appear when an alarm row is
        // followed by a row that reaches an active cell.
        for (std::uint32_t r = 0; r < polarMap_.height && !flow; ++r) {
            for (std::uint32_t c = 0; c < polarMap_.width; ++c) {
                const std::uint8_t cell = polarMap_.cells[r][c];
                if ((cell & 0x80) != 0) {
                    flow = true;
                    break;
                }
                if ((cell & 0x60) != 0) {
                    alarm = true;
                    break;
                }
            }
        }
        printMapLine(time, polarMap_.width, polarMap_.height, flow ? "flow" : "empty", alarm ? "alarm" : "");
    });
}

void VCDPacketPrinter::printCompressedMotionMaps(const C_VCDLayerDecoder& decoder) {
    // The compressed form has no long-term maps.
    motionMap_.longTerm = 0;
    printCompressedMaps(decoder, motionCoder_, motionMap_, "error in decoding motion map\n", [this](std::uint32_t time) {
        bool motion = false;
        // motion is gathered while the rows are written, so it may be read only after putRows has
        // returned. No test of the verbosity is needed here, since the callback runs only with
        // VCD_DUMP_DETAILS on.
        putRows(*stream_, motionMap_, [&motion](std::uint8_t cell) {
            motion = motion || cell != 0;
            return cell != 0;
        });
        printMapLine(time, motionMap_.width, motionMap_.height, motion ? "motion" : "empty",
                     motionMap_.longTerm != 0 ? "longterm" : "");
    });
}

void VCDPacketPrinter::printObject(C_VCDLayerDecoder_RTP& decoder) {
    BitReader payload;
    decoder.getTagReader(payload);
    const std::uint8_t* bytes = payload.data();
    // The check below reads the flags at bytes[4] only once 5 bytes are known to be there. With
    // VCD_OBJECT_IDLE set, the second id raises the minimum to 9, so a payload of 8 bytes passes
    // without that flag and is refused with it.
    const std::uint32_t length = payload.size();
    // The header: id, flags, and the extra id when flags has 0x20.
    if (length < 5 || ((bytes[4] & VCD_OBJECT_IDLE) != 0 && length < 9)) {
        incorrect("VCD_ObjectPropTag");
        return;
    }
    object_.decode(payload);
    ++objectCounter_;
    // The RTP clock runs at 90 ticks per millisecond here: a timestamp of 180000 gives 2000. The
    // division drops the remainder.
    const std::uint64_t milliseconds = timestamp_ / 90;
    if (shows(VCD_DUMP_TAGS)) {
        print(" Object id: %u\n", object_.getObjectId());
        if (const std::uint8_t flags = object_.getObjectFlags(); flags != 0) {
            put("  Object flags: ");
            if (flags & VCD_OBJECT_POST_ALARM) put(" Post Alarm ");
            if (flags & VCD_OBJECT_ALARM) put(" Alarm ");
            if (flags & VCD_OBJECT_IDLE) put(" Idle ");
            if (flags & VCD_OBJECT_REMOVED) put(" Removed ");
            if (flags & VCD_OBJECT_SPLIT_OFF) put(" SplitOff ");
            if (flags & VCD_OBJECT_START_TRACK) put(" StartTrack ");
            if (flags & VCD_OBJECT_DOME_TRACKING) put(" DomeTracking ");
            if (flags & VCD_OBJECT_LOST_DOME_TRACKING) put(" LostDomeTracking ");
            put("\n");
        }
    }
    // In this method values stands for VCD_DUMP_VALUES, whereas in printTag the same name stands
    // for VCD_DUMP_TAGS.
    const bool values = shows(VCD_DUMP_VALUES);
    // Set by the two current-shape tags only; a first shape does not count.
    bool haveShape = false;
    for (; object_.hasSubTag(); object_.nextSubTag()) {
        const std::uint8_t id = object_.getSubTagId();
        BitReader sub;
        object_.getSubTagReader(sub);
        if (shows(VCD_DUMP_DETAILS)) {
            // An unnamed sub-tag pads its prefix, not the whole name.
            if (const char* name = streamDumpNames().objectSubTagName(id)) {
                print("  %-25s size: %u bytes\n", name, sub.size());
            } else {
                print("  %-25s%x] size: %u bytes\n", "  ObjectTag[0x", id, sub.size());
            }
        }
        switch (id) {
        case VCD_ObjectMotionTag: {
            std::int16_t dx, dy;
            std::uint32_t duration;
            if (!object_.decodeObjectMotion(dx, dy, duration)) {
                incorrect("VCD_ObjectMotionTag");
                break;
            }
            if (!values) break;
            // Motion comes in sixteenths of a pixel and duration in ticks of 90 kHz. A motion of
            // 48 and 64 is (3,4), a distance of 5; over 9000 ticks, a tenth of a second, that is
            // 50 px/s.
            const double x = dx / 16.0;
            const double y = dy / 16.0;
            print("   (%g,%g) %u\n", x, y, duration);
            // A motion without duration has no speed.
            if (duration > 0) print("   speed px/s %g\n", std::sqrt(x * x + y * y) * 90000.0 / duration);
            break;
        }
        case VCD_ObjectStatisticsTag: {
            std::uint16_t texture, signal;
            if (!object_.decodeObjectStatistics(texture, signal)) {
                incorrect("VCD_ObjectStatisticsTag");
                break;
            }
            if (!values) break;
            // Both values are in quarters: a raw 10 prints as 2.5.
            print("    textureDeviation: %g signalDeviation: %g\n", texture / 4.0, signal / 4.0);
            break;
        }
        case VCD_ObjectCurrentShapeTag:
            // shape_ is shared by the shape tags, so it is initialized before each decode and does
            // not enter it with the values of an earlier shape.
            initVCDObjectProperties(shape_);
            if (!object_.decodeObjectCurrentShape(shape_)) {
                incorrect("VCD_ObjectCurrentShapeTag");
                break;
            }
            haveShape = true;
            break;
        case VCD_ObjectFirstShapeTag: {
            initVCDObjectProperties(shape_);
            std::uint32_t first;
            if (!object_.decodeObjectFirstShape(shape_, first)) {
                incorrect("VCD_ObjectFirstShapeTag");
                break;
            }
            if (!values) break;
            // The packet decoder is passed on because printStamp looks in it for the sync tag that
            // turns the RTP time into a clock time.
            printStamp(decoder, "firstOccurrence: ", first);
            break;
        }
        case VCD_ObjectClassTag: {
            std::uint8_t certainty, objectClass;
            if (!object_.decodeObjectClass(certainty, objectClass)) {
                incorrect("VCD_ObjectClassTag");
                break;
            }
            if (!values) break;
            const char* className = streamDumpNames().objectClassName(objectClass);
            // A class without a name prints as an empty text, since a null pointer must not reach
            // "%s"; the number beside it still identifies the class.
            print("    class: %s (%u) certainty: %u\n", className != nullptr ? className : "", objectClass, certainty);
            break;
        }
        case VCD_ObjectGlobalPositionTag: {
            VCDGlobalPosition position;
            // The position is decoded only to report a damaged payload; its values are not
            // printed.
            if (!object_.decodeObjectGlobalPosition(position)) incorrect("VCD_ObjectGlobalPosition");
            break;
        }
        case VCD_ObjectCurrentPolygonShapeTag:
            initVCDObjectProperties(shape_);
            if (!object_.decodeObjectCurrentShape(shape_)) {
                incorrect("VCD_ObjectCurrentPolygonShapeTag");
                break;
            }
            // Recorded before the test of values, so that hiding the values does not bring up the
            // "without current shape" line.
            haveShape = true;
            if (!values) break;
            print("    BoundingBox=(%d,%d;%d,%d)Center: (%d,%d)Base: (%d,%d)Start: (%d,%d)\n",
                  shape_.box.x0, shape_.box.y0, shape_.box.x1, shape_.box.y1, shape_.center.x, shape_.center.y,
                  shape_.base.x, shape_.base.y, shape_.start.x, shape_.start.y);
            break;
        case VCD_ObjectMetricMotionTag: {
            std::uint16_t speed;
            if (!object_.decodeObjectVelocity(speed)) {
                incorrect("VCD_ObjectVelocityTag");
                break;
            }
            if (!values) break;
            // The raw speed is in 1/64 m/s: 128 prints as 2 m/s and 7.2 km/h.
            print("MetricMotion: %g m/s  -> %g km/h\n", speed / 64.0, speed / 64.0 * 3.6);
            break;
        }
        case VCD_ObjectMetricSizeTag: {
            VCDViewedArea area;
            if (!object_.decodeObjectViewedArea(area)) {
                incorrect("VCD_ObjectViewedAreaTag");
                break;
            }
            if (!values) break;
            // The sizes are in hundredths: a raw 250 prints as 2.5. Width and height are optional,
            // each with its own flag.
            print("MetricSize: %g qm\n", area.metricSize / 100.0);
            if (area.hasWidth) print("MetricWidth: %g m\n", area.metricWidth / 100.0);
            if (area.hasHeight) print("MetricHeight: %g m\n", area.metricHeight / 100.0);
            break;
        }
        case VCD_ObjectPathTag: {
            VCDObjectPath path;
            path.clear();
            if (!object_.decodeObjectPath(path)) {
                incorrect("VCD_ObjectPathTag");
                break;
            }
            if (!values) break;
            printStamp(decoder, "timestampStart: ", path.timestampStart);
            // printStamp has ended its line, so the points stand on a line of their own, which is
            // empty but for its end when the path has no points.
            for (std::uint32_t i = 0; i < path.count; ++i) print("%d,%d ", path.points[i].x, path.points[i].y);
            put("\n");
            break;
        }
        case VCD_ObjectDetectorInfoTag: {
            std::uint32_t detectorId, certainty;
            std::uint8_t type;
            if (!object_.decodeObjectDetectorInfo(detectorId, type, certainty)) {
                incorrect("VCD_ObjectDetectorInfoTag");
                break;
            }
            if (!values) break;
            print("    id: 0x%x type: 0x%x certainty: 0x%x\n", detectorId, type, certainty);
            break;
        }
        case VCD_ObjectSplitInfoTag:
        case VCD_ObjectMergeInfoTag:
        case VCD_ObjectHSVHistogramTag:
        case VCD_ObjectFirstPolygonShapeTag:
            // Named sub-tags without value output, kept apart from the "not analyzed" line below.
            break;
        default:
            if (!values) break;
            print("Object Tag 0x%X not analyzed\n", id);
            break;
        }
    }
    if (!haveShape && shows(VCD_DUMP_NO_SHAPE)) {
        // The number printed is the packet's time in milliseconds, not the object id.
        print("Object %" PRIu64 " without current shape.\n", milliseconds);
    }
}
