#include "common/share/vcd/packet_printer.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iomanip>

#include "common/foundation/big_endian.h"
#include "common/share/vcd/layer_tag_readers.h"
#include "common/share/vcd/stream_dump_names.h"
#include "common/share/vcd/vcd_tags.h"
#include "platform/win32/base/text_conversion.h"

void hexDump(std::ostream& stream, const std::uint8_t* bytes, std::uint32_t length) {
    stream << std::hex << std::setfill('0');
    for (std::uint32_t i = 0; i < length; ++i) stream << std::setw(2) << unsigned{bytes[i]} << ' ';
    stream << std::setfill(' ') << std::dec;
}

namespace {

constexpr std::uint32_t kNameField = 25;
constexpr const char* kDashes = "------------------------------------------------------------";
static_assert(std::char_traits<char>::length(kDashes) == 60);

std::uint32_t readU16At(const std::uint8_t* p) { return bigEndian::load16(p); }
std::uint32_t readU32At(const std::uint8_t* p) { return bigEndian::load32(p); }

}  // namespace

VCDPacketPrinter::VCDPacketPrinter(std::ostream& stream, std::int32_t verbosity)
    : stream_(&stream), verbosity_(verbosity) {
    reset();
}

VCDPacketPrinter::~VCDPacketPrinter() { trajectory_.reset(); }

void VCDPacketPrinter::reset() {
    timestamp_ = 0;
    syncRtpTime_ = 0;
    syncUtc_ = 0;
    syncInPacket_ = false;
    objectCounter_ = 0;
    frameState_ = 0;
    (void)streamDumpNames();
}

bool VCDPacketPrinter::shows(std::uint32_t section) const {
    const auto v = static_cast<std::uint32_t>(verbosity_);
    return layerVisible_ && (v & VCD_DUMP_MASTER) != 0 && (v & section) == section;
}

bool VCDPacketPrinter::layerShown(std::uint8_t layer) const {
    const std::uint32_t layers = static_cast<std::uint32_t>(verbosity_) >> 16;
    if (layer > 15) return true;
    if (layers == 0) return layer == 0;
    return ((layers >> layer) & 1) != 0;
}

void VCDPacketPrinter::put(const char* text) { stream_->write(text, static_cast<std::streamsize>(std::strlen(text))); }

void VCDPacketPrinter::put(const char* text, std::size_t length) {
    stream_->write(text, static_cast<std::streamsize>(length));
}

void VCDPacketPrinter::putDec(std::uint64_t value) {
    char text[24];
    put(text, static_cast<std::size_t>(std::snprintf(text, sizeof text, "%" PRIu64, value)));
}

void VCDPacketPrinter::putSigned(std::int64_t value) {
    char text[24];
    put(text, static_cast<std::size_t>(std::snprintf(text, sizeof text, "%" PRId64, value)));
}

void VCDPacketPrinter::putHex(std::uint64_t value) {
    char text[24];
    put(text, static_cast<std::size_t>(std::snprintf(text, sizeof text, "%" PRIx64, value)));
}

// As an output stream shows a double by default: 6 significant digits.
void VCDPacketPrinter::putFloat(double value) {
    char text[32];
    put(text, static_cast<std::size_t>(std::snprintf(text, sizeof text, "%g", value)));
}

void VCDPacketPrinter::putField(const char* text) {
    const std::size_t length = std::strlen(text);
    put(text, length);
    for (std::size_t i = length; i < kNameField; ++i) put(" ", 1);
}

void VCDPacketPrinter::putTime(Time64 time) {
    char text[40];
    formatTime64(time, text, sizeof text);
    put(text);
}

// The 16 digest bytes and the line end, when the digest is present (its
// first 8 bytes not all zero); otherwise the line stays open.
void VCDPacketPrinter::putDigest(const std::uint8_t* digest) {
    bool present = false;
    for (int i = 0; i < 8; ++i) present = present || digest[i] != 0;
    if (!present) return;
    put(" : ");
    for (std::uint32_t i = 0; i < VCD_DIGEST_SIZE; ++i) {
        char text[4];
        std::snprintf(text, sizeof text, "%02x ", unsigned{digest[i]});
        put(text, 3);
    }
    put("\n");
}

void VCDPacketPrinter::incorrect(const char* tagName) {
    if (!shows(VCD_DUMP_ERRORS)) return;
    put("Incorrect Tag ");
    put(tagName);
    put(" \n");
}

Time64 VCDPacketPrinter::syncTime(std::uint32_t rtp) const {
    const RtpTimeReference reference{static_cast<std::uint32_t>(syncUtc_ >> 32), static_cast<std::uint32_t>(syncUtc_)};
    return rtpTimeToTime64(rtp, syncRtpTime_, reference);
}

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

void VCDPacketPrinter::printPacket(C_VCDLayerDecoder_RTP& decoder, const std::uint8_t* packet, std::uint32_t length) {
    if (stream_->fail()) return;
    // The header line shows the packet's own fields; a packet too short for
    // a header shows what it has.
    std::uint32_t ssrc = 0, sequence = 0, timestamp = 0;
    bool marker = false;
    if (packet != nullptr) {
        if (length >= 2) marker = (packet[1] & 0x80) != 0;
        if (length >= 4) sequence = readU16At(packet + 2);
        if (length >= 8) timestamp = readU32At(packet + 4);
        if (length >= 12) ssrc = readU32At(packet + 8);
    }
    timestamp_ = timestamp;
    syncInPacket_ = false;
    layerVisible_ = true;
    const auto v = static_cast<std::uint32_t>(verbosity_);
    if ((v & (VCD_DUMP_PACKET_LINE | VCD_DUMP_TAGS)) == (VCD_DUMP_PACKET_LINE | VCD_DUMP_TAGS)) {
        put(kDashes);
        put("\nssrc 0x");
        char text[16];
        put(text, static_cast<std::size_t>(std::snprintf(text, sizeof text, "%2" PRIx32, ssrc)));
        put(", seq ");
        putDec(sequence);
        if (marker) put(" M");
        put(" ts: ");
        putDec(timestamp);
        put("\n");
        if (length <= C_VCDLayerDecoder_RTP::kRtpHeaderSize) put("small packet\n");
    }
    for (; decoder.hasTag(); decoder.nextTag()) printTag(decoder);
    layerVisible_ = true;
    if (!decoder.hasTag() && decoder.getTagLength() != 0 && shows(VCD_DUMP_TAGS)) {
        put("Continued Tag: 0x");
        putHex(decoder.getTagId());
        put(" size: ");
        putHex(decoder.getTagLength());
        put(" Bytes\n");
    }
    decoder.finishPacket();
}

void VCDPacketPrinter::printTag(C_VCDLayerDecoder_RTP& decoder) {
    const std::uint16_t id = decoder.getTagId();
    const std::uint8_t layer = decoder.getLayer();
    const std::uint32_t length = decoder.getTagLength();
    const char* name = streamDumpNames().layerTagName(id);
    layerVisible_ = true;
    if (const std::uint32_t errors = decoder.getErrorFlags(); errors != 0 && shows(VCD_DUMP_ERRORS)) {
        put("VCD Stream Error: 0x");
        putHex(errors);
        put(":");
        if (errors & BUFFER_LIMIT_REACHED) put(" BUFFER_LIMIT_REACHED");
        if (errors & CONTINUATION_ERROR) put(" CONTINUATION_ERROR");
        if (errors & INCOMPLETE_INPUT) put(" INCOMPLETE_INPUT");
        put("\n");
    }
    layerVisible_ = layerShown(layer);
    if (shows(VCD_DUMP_TAGS)) {
        put(" Layer");
        putDec(layer);
        put(" Tag 0x");
        putHex(id);
        if (name != nullptr) {
            put(" ");
            putField(name);
        }
        // The size stays in hexadecimal: nothing switches the base back.
        put(" size: ");
        putHex(length);
        put(" Bytes\n");
    }
    if (shows(VCD_DUMP_DETAILS)) {
        put(" ");
        hexDump(*stream_, decoder.getTagData(), length);
        put("\n");
    }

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
        put(" packetCounter: ");
        putDec(counter);
        put(" startTime: 0x");
        putHex(std::uint64_t{start.high} << 32 | start.low);
        put(" endTime: 0x");
        putHex(std::uint64_t{end.high} << 32 | end.low);
        put("\n");
        break;
    }
    case VCD_FrameInfoTag: {
        std::uint16_t skip, width, height;
        if (!decoder.decodeFrameInfo(skip, width, height)) {
            incorrect("VCD_FrameInfoTag");
            break;
        }
        if (values) {
            put(" ");
            putDec(width);
            put("x");
            putDec(height);
            put(" skip: ");
            putDec(skip);
            put("\n");
        }
        if (layer == 0) {
            if ((frameState_ & 1) != 0 && shows(VCD_DUMP_ERRORS)) put("Error: Frame not closed!\n");
            frameState_ |= 1;
            objectCounter_ = 0;
        }
        break;
    }
    case VCD_MotionMapTag:
    case VCD_TransparentDataTag:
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
        for (int bit = 31; bit >= 0; --bit) {
            if (((state >> bit) & 1) == 0) continue;
            put(" ");
            putDec(static_cast<std::uint64_t>(32 - bit));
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
        put(" object id: ");
        putDec(objectId);
        put(" triggers task(s): ");
        for (int bit = 15; bit >= 0; --bit) {
            if (((mask >> bit) & 1) == 0) continue;
            put(" ");
            putDec(static_cast<std::uint64_t>(16 - bit));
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
            put(" Counter: ");
            putDec(counters.counterIds[i]);
            put(": ");
            putDec(counters.values[i]);
            put("\n");
        }
        break;
    }
    case VCD_ConfigInfoTag:
    case VCD_ConfigHashTag: {
        std::uint8_t configId;
        std::uint8_t digest[VCD_DIGEST_SIZE];
        const bool info = id == VCD_ConfigInfoTag;
        if (!(info ? decoder.decodeConfigInfo(configId, digest) : decoder.decodeConfigHash(configId, digest))) {
            incorrect(info ? "VCD_ConfigInfoTag" : "VCD_ConfigHashTag");
            break;
        }
        if (!values) break;
        put("Id:");
        if (info) {
            putDec(configId);
        } else {
            put(configId != 0 ? " Other" : " RuleEngineScript");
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
        std::u16string name;
        for (std::uint32_t i = 0; i < VCD_ALARM_NAME_UNITS && event.name[i] != 0; ++i) {
            name.push_back(static_cast<char16_t>(event.name[i]));
        }
        put("  timestamp:");
        putDec(event.timestamp);
        put(" id: ");
        putDec(event.alarmId);
        put(" ");
        const std::string text = plat::utf16ToUtf8(name);
        put(text.data(), text.size());
        if (event.isState) {
            put(" State");
            put(event.stateValue ? " True" : " False");
        } else {
            put(" Event");
        }
        if (event.deleted) put(" deleted");
        if (event.moreInfo) put(" more info available");
        put("\n");
        break;
    }
    case VCD_BlockTrackingMapPolarTag:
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
        VCDDomeInfo info;
        if (!decoder.decodeDomeInfo(info)) {
            incorrect("VCD_DomeInfoTag");
            break;
        }
        if (!values) break;
        put("Pan: ");
        putDec(info.pan);
        put(" Tilt: ");
        putDec(info.tilt);
        put(" Zoom: ");
        putDec(info.zoom);
        put("\n");
        break;
    }
    case VCD_DeletedObjectListTag: {
        if (!values) break;
        BitReader reader;
        decoder.getTagReader(reader);
        put(" Delete OIds:");
        std::uint32_t objectId;
        while (reader.bytesLeft() >= 4 && decodeDeletedObjectId(reader, objectId)) {
            put(" ");
            putDec(objectId);
        }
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
        if (boxes.count() == 0) {
            put("\tno alarm areas");
        } else {
            put("\t");
            putDec(boxes.count());
            put(" bounding boxes: ");
        }
        for (std::uint32_t i = 0; i < boxes.count(); ++i) {
            const VCDBox& box = boxes[i];
            put("(");
            putDec(box.x0);
            put(", ");
            putDec(box.y0);
            put(" - ");
            putDec(box.x1);
            put(", ");
            putDec(box.y1);
            put(") ");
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
        put(" stream id: ");
        putDec(streamId);
        put("\n");
        break;
    }
    default:
        if (!shows(VCD_DUMP_VALUES)) break;
        if (name != nullptr) {
            put(" ");
            putField(name);
        } else {
            put(" Tag 0x");
            putHex(id);
        }
        put(" not analyzed\n");
        break;
    }
}

void VCDPacketPrinter::printSyncInfo(const C_VCDLayerDecoder& decoder) {
    if ((frameState_ & 1) == 0 && shows(VCD_DUMP_ERRORS)) put("Error: Frame not opened!\n");
    frameState_ &= ~1u;
    if (decoder.getLayer() == 0) frameState_ = 0;
    std::uint32_t rtpTime, high, low;
    if (!decoder.decodeSyncInfo(rtpTime, high, low)) {
        if (shows(VCD_DUMP_ERRORS)) put("Error: Incorrect Tag VCD_SyncInfoTag \n");
        return;
    }
    syncRtpTime_ = rtpTime;
    syncUtc_ = std::uint64_t{high} << 32 | low;
    syncInPacket_ = true;
    if (shows(VCD_DUMP_TAGS)) {
        put(" rtpTime: ");
        putDec(rtpTime);
        put(" utcTime: ");
        put(" 0x");
        putHex(syncUtc_ & kTime64TickMask);
        put("\n");
    }
    if (shows(VCD_DUMP_DETAILS)) {
        put(" ");
        putTime(syncUtc_);
        put("\n timestamp: ");
        putTime(syncTime(timestamp_));
        put("\n");
    }
}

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
        put("  Object id: ");
        putDec(trajectory_.objectId);
        put("\n");
        for (const auto* item = trajectory_.points.head; item != nullptr; item = item->next) {
            const C_VCDTrajectoryControlPoint& p = item->value;
            put("    ts: ");
            putDec(p.time);
            put(" BoundingBox = (");
            putSigned(p.left);
            put(", ");
            putSigned(p.top);
            put("; ");
            putSigned(p.right);
            put(", ");
            putSigned(p.bottom);
            put(") Center: (");
            putSigned(p.centerX);
            put(",");
            putSigned(p.centerY);
            put(") Base: (");
            putSigned(p.baseX);
            put(",");
            putSigned(p.baseY);
            put(") ");
            if (p.hasMotion) {
                put("Motion: (");
                putSigned(p.motionX);
                put(",");
                putSigned(p.motionY);
                put(") ");
            }
            put("Size: ");
            putDec(p.size);
            put(" Splits: ");
            putDec(p.skipped);
            put(" Flags: 0x");
            putHex(p.flags);
            put(" oid: ");
            putDec(trajectory_.objectId);
            put("\n");
        }
    }
    trajectory_.reset();
}

namespace {

// One line per map row, one character per cell: '1' where set(cell).
template <typename Map, typename Set>
void putRows(std::ostream& stream, const Map& map, Set set) {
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
    putRows(*stream_, map, [](std::uint8_t cell) { return (cell & 0x60) != 0; });
}

void VCDPacketPrinter::printMapLine(std::uint32_t time, std::uint32_t width, std::uint32_t height,
                                    const char* content, const char* extra) {
    put("\t");
    putHex(time);
    put(" ");
    putDec(width);
    put("x");
    putDec(height);
    put(" ");
    put(content);
    put(" ");
    put(extra);
    put(" ");
    putTime(syncTime(time));
    put("\n");
}

template <typename Coder, typename Map, typename PrintMap>
void VCDPacketPrinter::printCompressedMaps(const C_VCDLayerDecoder& decoder, Coder& coder, Map& map,
                                           const char* failure, PrintMap printMap) {
    BitReader reader;
    decoder.getTagReader(reader);
    std::uint32_t width, height;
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
        if (!reader.readU32(time)) {
            if (shows(VCD_DUMP_ERRORS)) {
                put("\tpacket corrupt: ");
                putDec(reader.bytesLeft());
                put("\n");
            }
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
    printCompressedMaps(decoder, polarCoder_, polarMap_, "error in decoding polar map\n", [this](std::uint32_t time) {
        printPolarRows(polarMap_);
        // One scan: the first active cell gives "flow" and ends it; a row is
        // left at its first cell with a direction bit, which gives "alarm".
        bool flow = false;
        bool alarm = false;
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
    const std::uint32_t length = payload.size();
    // The header: id, flags, and the extra id when flags has 0x20.
    if (length < 5 || ((bytes[4] & VCD_OBJECT_IDLE) != 0 && length < 9)) {
        incorrect("VCD_ObjectPropTag");
        return;
    }
    object_.decode(payload);
    ++objectCounter_;
    const std::uint64_t milliseconds = timestamp_ / 90;
    if (shows(VCD_DUMP_TAGS)) {
        put(" Object id: ");
        putDec(object_.getObjectId());
        put("\n");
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
    const bool values = shows(VCD_DUMP_VALUES);
    bool haveShape = false;
    for (; object_.hasSubTag(); object_.nextSubTag()) {
        const std::uint8_t id = object_.getSubTagId();
        BitReader sub;
        object_.getSubTagReader(sub);
        if (shows(VCD_DUMP_DETAILS)) {
            put("  ");
            if (const char* name = streamDumpNames().objectSubTagName(id)) {
                putField(name);
            } else {
                putField("  ObjectTag[0x");
                putHex(id);
                put("]");
            }
            put(" size: ");
            putDec(sub.size());
            put(" bytes\n");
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
            const double x = dx / 16.0;
            const double y = dy / 16.0;
            put("   (");
            putFloat(x);
            put(",");
            putFloat(y);
            put(") ");
            putDec(duration);
            put("\n");
            // A motion without duration has no speed.
            if (duration > 0) {
                put("   speed px/s ");
                putFloat(std::sqrt(x * x + y * y) * 90000.0 / duration);
                put("\n");
            }
            break;
        }
        case VCD_ObjectStatisticsTag: {
            std::uint16_t texture, signal;
            if (!object_.decodeObjectStatistics(texture, signal)) {
                incorrect("VCD_ObjectStatisticsTag");
                break;
            }
            if (!values) break;
            put("    textureDeviation: ");
            putFloat(texture / 4.0);
            put(" signalDeviation: ");
            putFloat(signal / 4.0);
            put("\n");
            break;
        }
        case VCD_ObjectCurrentShapeTag:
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
            put(" firstOccurrence: ");
            putDec(first);
            Time64 time;
            const bool synced = packetSyncTime(decoder, first, time);
            if (synced) {
                put(" 0x");
                putHex(time & kTime64TickMask);
            }
            put("\n");
            if (synced) {
                put(" ");
                putTime(time);
                put("\n");
            }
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
            put("    class: ");
            put(className != nullptr ? className : "");
            put(" (");
            putDec(objectClass);
            put(") certainty: ");
            putDec(certainty);
            put("\n");
            break;
        }
        case VCD_ObjectGlobalPositionTag: {
            VCDGlobalPosition position;
            if (!object_.decodeObjectGlobalPosition(position)) incorrect("VCD_ObjectGlobalPosition");
            break;
        }
        case VCD_ObjectCurrentPolygonShapeTag:
            initVCDObjectProperties(shape_);
            if (!object_.decodeObjectCurrentShape(shape_)) {
                incorrect("VCD_ObjectCurrentPolygonShapeTag");
                break;
            }
            haveShape = true;
            if (!values) break;
            put("    BoundingBox=(");
            putSigned(shape_.box.x0);
            put(",");
            putSigned(shape_.box.y0);
            put(";");
            putSigned(shape_.box.x1);
            put(",");
            putSigned(shape_.box.y1);
            put(")Center: (");
            putSigned(shape_.center.x);
            put(",");
            putSigned(shape_.center.y);
            put(")Base: (");
            putSigned(shape_.base.x);
            put(",");
            putSigned(shape_.base.y);
            put(")Start: (");
            putSigned(shape_.start.x);
            put(",");
            putSigned(shape_.start.y);
            put(")\n");
            break;
        case VCD_ObjectMetricMotionTag: {
            std::uint16_t speed;
            if (!object_.decodeObjectVelocity(speed)) {
                incorrect("VCD_ObjectVelocityTag");
                break;
            }
            if (!values) break;
            put("MetricMotion: ");
            putFloat(speed / 64.0);
            put(" m/s  -> ");
            putFloat(speed / 64.0 * 3.6);
            put(" km/h\n");
            break;
        }
        case VCD_ObjectMetricSizeTag: {
            VCDViewedArea area;
            if (!object_.decodeObjectViewedArea(area)) {
                incorrect("VCD_ObjectViewedAreaTag");
                break;
            }
            if (!values) break;
            put("MetricSize: ");
            putFloat(area.metricSize / 100.0);
            put(" qm\n");
            if (area.hasWidth) {
                put("MetricWidth: ");
                putFloat(area.metricWidth / 100.0);
                put(" m\n");
            }
            if (area.hasHeight) {
                put("MetricHeight: ");
                putFloat(area.metricHeight / 100.0);
                put(" m\n");
            }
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
            put(" timestampStart: ");
            putDec(path.timestampStart);
            Time64 time;
            const bool synced = packetSyncTime(decoder, path.timestampStart, time);
            if (synced) {
                put(" 0x");
                putHex(time & kTime64TickMask);
            }
            put("\n");
            if (synced) {
                put(" ");
                putTime(time);
                put("\n");
            }
            for (std::uint32_t i = 0; i < path.count; ++i) {
                putSigned(path.points[i].x);
                put(",");
                putSigned(path.points[i].y);
                put(" ");
            }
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
            put("    id: 0x");
            putHex(detectorId);
            put(" type: 0x");
            putHex(type);
            put(" certainty: 0x");
            putHex(certainty);
            put("\n");
            break;
        }
        case VCD_ObjectSplitInfoTag:
        case VCD_ObjectMergeInfoTag:
        case VCD_ObjectHSVHistogramTag:
        case VCD_ObjectFirstPolygonShapeTag:
            break;
        default:
            if (!values) break;
            char text[48];
            put(text, static_cast<std::size_t>(
                          std::snprintf(text, sizeof text, "Object Tag 0x%X not analyzed\n", unsigned{id})));
            break;
        }
    }
    if (!haveShape && shows(VCD_DUMP_NO_SHAPE)) {
        put("Object ");
        putDec(milliseconds);
        put(" without current shape.\n");
    }
}
