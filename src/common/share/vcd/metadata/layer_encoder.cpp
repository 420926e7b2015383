/*
 * Writes metadata as tags, each a header with id and layer followed by a payload. Most put methods
 * pair a tag id with a function that writes the payload, and the bytes end in a putTag. The base
 * encoder lays tags one after another in out_, from beginLayer on. The RTP encoder cuts them into
 * pieces that fill the packets of packet_; there a frame runs from beginFrame, which sets
 * timestamp and layer, through the put calls to endFrame, which flushes the last packet.
 */
#include "common/share/vcd/metadata/layer_encoder.h"

#include <algorithm>
#include <new>

#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/metadata/fragment_gaps.h"
#include "common/share/vcd/metadata/layer_tag_writers.h"
#include "common/share/vcd/metadata/tag_header_writer.h"
#include "common/share/vcd/metadata/trajectory_writer.h"
#include "common/share/vcd/metadata/vcd_tags.h"

namespace {

// Source label and line that both the create and the destroy function below give to the memory
// tracker.
constexpr const char* kEncoderSource = "src/common/share/vcd/VCDEncoder";
constexpr int kEncoderLine = 458;

// Room for the sync tags with their header.
constexpr std::uint32_t kSyncTagSize = VCD_TAG_HEADER_SIZE + 12;

}  // namespace

// A layer above VCD_TAG_MAX_LAYER is refused and the previous one stays in force. Tags take the
// layer that is set when they are put.
bool C_VCDLayerEncoder::setLayer(std::uint8_t layer) {
    if (layer > VCD_TAG_MAX_LAYER) return false;
    layer_ = layer;
    return true;
}

// The rewind comes after the layer check, so a refused layer leaves the tags already written in
// place. An accepted one starts the output over.
bool C_VCDLayerEncoder::beginLayer(std::uint8_t layer) {
    if (!setLayer(layer)) return false;
    out_.rewind();
    return true;
}

// Works on a copy of out_, so out_ itself does not move until putTag accepts the tag. The payload
// is written one header further on, at the very place where putTag wants the first fragment.
BitWriter C_VCDLayerEncoder::beginTagPayload() const {
    BitWriter payload = out_;
    // Too little room for the header leaves the payload at the position of
    // `out`, and putTag's room check then refuses the tag.
    (void)payload.skipBytes(VCD_TAG_HEADER_SIZE);
    // Makes the payload start the writer's own start, so that data() and byteLength() in
    // putTagFrom leave out the header space.
    payload.rebase();
    return payload;
}

bool C_VCDLayerEncoder::putTagFrom(std::uint16_t id, const BitWriter& w) {
    return putTag(id, w.data(), w.byteLength());
}

// An empty payload succeeds and writes no tag, even with a null pointer, because the length is
// tested first. The checks and the placing of the payload come before the first header is written,
// so a refused tag leaves the position of out_ unchanged. The output has to be byte aligned since
// the payload is placed through a byte pointer.
bool C_VCDLayerEncoder::putTag(std::uint16_t id, const void* data, std::uint32_t length) {
    if (length == 0) return true;
    if (id > VCD_TAG_MAX_ID || data == nullptr || !out_.isByteAligned()) return false;
    if (length > VCD_MAX_WRITER_FRAGMENT) return false;
    // Division rounded up: a length of 1 up to VCD_MAX_WRITER_FRAGMENT gives 1. Length 0 has
    // returned above, so the subtraction cannot wrap, and the 64-bit type keeps the sum in the
    // room check from overflowing.
    const std::uint64_t fragments = (std::uint64_t{length} - 1) / VCD_MAX_WRITER_FRAGMENT + 1;
    if (out_.bytesLeft() < length + VCD_TAG_HEADER_SIZE * fragments) return false;
    // Has to run before the headers are written: data may already lie in this same buffer, put
    // there through beginTagPayload, and a header must not land on payload bytes that still have
    // to move.
    if (insertFragmentGaps(static_cast<const std::uint8_t*>(data), length, out_.current() + VCD_TAG_HEADER_SIZE,
                           VCD_MAX_WRITER_FRAGMENT, VCD_TAG_HEADER_SIZE) != 0) {
        return false;
    }
    std::uint32_t remaining = length;
    bool first = true;
    while (remaining > 0) {
        const std::uint32_t piece = std::min(remaining, VCD_MAX_WRITER_FRAGMENT);
        // Reduced before the header is written, because remaining > 0 then tells whether another
        // fragment follows. The payload is already in place, so the writer merely steps over it.
        remaining -= piece;
        // The room for every fragment was checked above.
        (void)writeVCDTagHeader(out_, id, layer_, static_cast<std::uint16_t>(piece), !first, remaining > 0);
        (void)out_.skipBytes(piece);
        first = false;
    }
    return true;
}

// The object encoder has already built the payload in its own writer, so the bytes are taken from
// there and not written through putPayload.
bool C_VCDLayerEncoder::putObject(const C_VCDObjectEncoderIfc& object) {
    return putTagFrom(VCD_ObjectPropTag, object.getWriter());
}

bool C_VCDLayerEncoder::putFaceObject(const C_VCDObjectEncoderIfc& object) {
    return putTagFrom(VCD_FaceObjectPropertiesTag, object.getWriter());
}

// Here and in the methods below, the lambda writes the payload into the writer it is given, and
// its result tells putPayload whether that worked.
bool C_VCDLayerEncoder::putObjectExtension(const VCDObjectExtension& extension) {
    return putPayload(VCD_ObjectExtensionTag, [&](BitWriter& w) { return writeObjectExtension(w, extension); });
}

bool C_VCDLayerEncoder::putTrajectory(C_VCDTrajectory& trajectory) {
    return putPayload(VCD_TrajectoryTag, [&](BitWriter& w) { return writeTrajectory(w, trajectory); });
}

bool C_VCDLayerEncoder::putTrajectory2(C_VCDTrajectory& trajectory) {
    return putPayload(VCD_Trajectory2Tag, [&](BitWriter& w) { return writeTrajectory2(w, trajectory); });
}

bool C_VCDLayerEncoder::putFaceTrajectory(C_VCDFaceTrajectory& trajectory) {
    return putPayload(VCD_FaceTrajectoryTag, [&](BitWriter& w) { return writeFaceTrajectory(w, trajectory); });
}

bool C_VCDLayerEncoder::putLayerInfo(std::uint16_t packetCounter, std::uint32_t value1, std::uint32_t value2) {
    return putPayload(VCD_LayerInfoTag,
                      [&](BitWriter& w) { return writeLayerInfo(w, packetCounter, value1, value2); });
}

// Uses the same tag id as putLayerInfo, with two times in place of the two plain values.
bool C_VCDLayerEncoder::putLayerInfoTimes(std::uint16_t packetCounter, const VCDTimeWords& startTime,
                                          const VCDTimeWords& endTime) {
    return putPayload(VCD_LayerInfoTag,
                      [&](BitWriter& w) { return writeLayerInfoTimes(w, packetCounter, startTime, endTime); });
}

bool C_VCDLayerEncoder::putFrameInfo(std::uint16_t skip, std::uint16_t width, std::uint16_t height,
                                     std::uint16_t fourth) {
    return putPayload(VCD_FrameInfoTag, [&](BitWriter& w) { return writeFrameInfo(w, skip, width, height, fourth); });
}

bool C_VCDLayerEncoder::putAlarmFlags(std::uint32_t flags) {
    return putPayload(VCD_AlarmFlagsTag, [&](BitWriter& w) { return writeAlarmFlags(w, flags); });
}

bool C_VCDLayerEncoder::putMotionMap(const VCDMotionMap& map) {
    return putPayload(VCD_MotionMapTag, [&](BitWriter& w) { return writeMotionMap(w, map); });
}

bool C_VCDLayerEncoder::putBlockTrackingMap(const VCDBlockTrackingMap& map) {
    return putPayload(VCD_BlockTrackingMapTag, [&](BitWriter& w) { return writeBlockTrackingMap(w, map); });
}

bool C_VCDLayerEncoder::putBlockTrackingMapPolar(const VCDPolarMap& map) {
    return putPayload(VCD_BlockTrackingMapPolarTag, [&](BitWriter& w) { return encodeBlockTrackingMapPolar(w, map); });
}

bool C_VCDLayerEncoder::putEventState(std::uint32_t states) {
    return putPayload(VCD_EventStateTag, [&](BitWriter& w) { return writeEventState(w, states); });
}

bool C_VCDLayerEncoder::putObjectState(std::uint32_t objectId, std::uint32_t mask) {
    return putPayload(VCD_ObjectStateTag, [&](BitWriter& w) { return writeObjectState(w, objectId, mask); });
}

bool C_VCDLayerEncoder::putAlarmChanges(const VCDAlarmChanges& changes) {
    return putPayload(VCD_AlarmChangesTag, [&](BitWriter& w) { return writeAlarmChanges(w, changes); });
}

bool C_VCDLayerEncoder::putDomePositionList(const VCDDomePositions& positions) {
    return putPayload(VCD_DomePositionListTag, [&](BitWriter& w) { return writeDomePositionList(w, positions); });
}

bool C_VCDLayerEncoder::putTransparentData(std::uint32_t value1, std::uint16_t value2, const void* data,
                                           std::uint16_t length) {
    return putPayload(VCD_TransparentDataTag,
                      [&](BitWriter& w) { return writeTransparentData(w, value1, value2, data, length); });
}

bool C_VCDLayerEncoder::putSystemEvent(std::uint32_t value1, std::uint32_t value2, std::uint32_t value3) {
    return putPayload(VCD_SystemEventTag, [&](BitWriter& w) { return writeThreeValues(w, value1, value2, value3); });
}

// Same three-value layout as putSystemEvent; the tag id alone tells a reader which of the two it
// has.
bool C_VCDLayerEncoder::putStdEvent1(std::uint32_t time, std::uint32_t eventId, std::uint32_t objectId) {
    return putPayload(VCD_StdEvent1Tag, [&](BitWriter& w) { return writeThreeValues(w, time, eventId, objectId); });
}

bool C_VCDLayerEncoder::putStdEvent2(std::uint32_t time, std::uint32_t eventId, std::uint32_t objectId,
                                     std::uint32_t value4) {
    return putPayload(VCD_StdEvent2Tag,
                      [&](BitWriter& w) { return writeFourValues(w, time, eventId, objectId, value4); });
}

bool C_VCDLayerEncoder::putSyncInfo(std::uint32_t rtpTime, const VCDTimeWords& utc) {
    return putPayload(VCD_SyncInfoTag, [&](BitWriter& w) { return writeSyncInfo(w, rtpTime, utc); });
}

// Same payload as putSyncInfo under another tag id, so a change to writeSyncInfo alters both tags.
bool C_VCDLayerEncoder::putSyncInfoTag75(std::uint32_t rtpTime, const VCDTimeWords& utc) {
    return putPayload(VCD_SyncInfo2Tag, [&](BitWriter& w) { return writeSyncInfo(w, rtpTime, utc); });
}

bool C_VCDLayerEncoder::putMergeList(std::uint32_t a, std::uint32_t first, const std::uint32_t* rest,
                                     std::uint32_t count) {
    return putPayload(VCD_MergeListTag, [&](BitWriter& w) { return writeValueList(w, a, first, rest, count); });
}

// Shares its layout with putMergeList: a, then first, then count values from rest.
bool C_VCDLayerEncoder::putSplitList(std::uint32_t a, std::uint32_t first, const std::uint32_t* rest,
                                     std::uint32_t count) {
    return putPayload(VCD_SplitListTag, [&](BitWriter& w) { return writeValueList(w, a, first, rest, count); });
}

bool C_VCDLayerEncoder::putConfigInfo(std::uint8_t id, const std::uint8_t* digest) {
    return putPayload(VCD_ConfigInfoTag, [&](BitWriter& w) { return writeConfigInfo(w, id, digest); });
}

// Written by the same function as putConfigInfo; the two differ in the tag id alone.
bool C_VCDLayerEncoder::putConfigHash(std::uint8_t id, const std::uint8_t* digest) {
    return putPayload(VCD_ConfigHashTag, [&](BitWriter& w) { return writeConfigInfo(w, id, digest); });
}

bool C_VCDLayerEncoder::putConfigName(const std::uint16_t* units) {
    return putPayload(VCD_ConfigNameTag, [&](BitWriter& w) { return writeConfigName(w, units); });
}

bool C_VCDLayerEncoder::putCrowdDensity(const VCDCrowdDensity& crowd) {
    return putPayload(VCD_CrowdDensityTag, [&](BitWriter& w) { return writeCrowdDensity(w, crowd); });
}

bool C_VCDLayerEncoder::putDomeInfo(const VCDDomeInfo& info) {
    return putPayload(VCD_DomeInfoTag, [&](BitWriter& w) { return writeDomeInfo(w, info); });
}

// The layer is checked first, so a refused one leaves the timestamp and the scratch writer as they
// were. The timestamp has to be set before the frame's tags are put, as putTag may flush packets
// on its own.
bool C_VCDLayerEncoder_RTP::beginFrame(std::uint32_t timestamp, std::uint8_t layer) {
    if (!setLayer(layer)) return false;
    packet_.setTimestamp(timestamp);
    out_.rewind();
    return true;
}

// The one flush here that passes true; the flushes in the middle of a frame pass false. Without
// this call the tags of the last, partly filled packet stay unsent.
bool C_VCDLayerEncoder_RTP::endFrame() { return packet_.flushPacket(true); }

// Spreads one tag over as many packets as it needs, each piece with its own header. If packets
// have room for 1000 payload bytes, a 2500-byte payload goes out as 1000, 1000 and 500: the first
// header is not marked as a continuation, the other two are, and all but the last announce more.
// When a later piece fails, the earlier ones stay in their packets.
bool C_VCDLayerEncoder_RTP::putTag(std::uint16_t id, const void* data, std::uint32_t length) {
    if (length == 0) return true;
    if (id > VCD_TAG_MAX_ID || data == nullptr || length > VCD_MAX_WRITER_FRAGMENT) return false;
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint32_t remaining = length;
    bool first = true;
    while (remaining > 0) {
        BitWriter room = packet_.remainingPayload();
        // Less than two headers' room would leave a piece smaller than its own header, so a new
        // packet is begun. The test also keeps the subtraction below from wrapping below zero.
        if (room.bytesLeft() < 2 * VCD_TAG_HEADER_SIZE) {
            // A failed flush cannot happen for a payload of packet size; the
            // next round then finds the room it needs.
            (void)packet_.flushPacket(false);
            room = packet_.remainingPayload();
        }
        const std::uint32_t piece = std::min(remaining, room.bytesLeft() - VCD_TAG_HEADER_SIZE);
        remaining -= piece;
        // room is a separate writer over the free part of the packet; the piece counts as part of
        // the packet once appendWriter has taken it over.
        if (!writeVCDTagHeader(room, id, layer_, static_cast<std::uint16_t>(piece), !first, remaining > 0) ||
            !room.putBytes(p, piece) || !packet_.appendWriter(room)) {
            return false;
        }
        p += piece;
        first = false;
    }
    return true;
}

// Keeps a sync tag whole in one packet. Without it, putTag could place the first bytes in the rest
// of the current packet and the remainder in the next.
void C_VCDLayerEncoder_RTP::makeRoomForSyncInfo() {
    // A flush of a payload of packet size does not fail.
    if (packet_.remainingPayload().bytesLeft() < kSyncTagSize) (void)packet_.flushPacket(false);
}

// The room has to be made before the base method runs, since putTag decides on splitting by the
// space it finds then.
bool C_VCDLayerEncoder_RTP::putSyncInfo(std::uint32_t rtpTime, const VCDTimeWords& utc) {
    makeRoomForSyncInfo();
    return C_VCDLayerEncoder::putSyncInfo(rtpTime, utc);
}

bool C_VCDLayerEncoder_RTP::putSyncInfoTag75(std::uint32_t rtpTime, const VCDTimeWords& utc) {
    makeRoomForSyncInfo();
    return C_VCDLayerEncoder::putSyncInfoTag75(rtpTime, utc);
}

// Has no failing case, so the result is true. The layer and the scratch writer stay as they are.
bool C_VCDLayerEncoder_RTP::discardPacket() {
    packet_.discard();
    return true;
}

C_VCDLayerEncoder_RTP* createVCDLayerEncoder_RTP(const BitWriter& scratch) {
    return createTracked<C_VCDLayerEncoder_RTP>(kEncoderSource, kEncoderLine, scratch);
}

void destroyVCDLayerEncoder_RTP(C_VCDLayerEncoder_RTP* encoder) {
    destroyTracked(kEncoderSource, kEncoderLine, encoder);
}
