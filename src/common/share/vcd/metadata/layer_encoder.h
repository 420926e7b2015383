#pragma once
// The writer of the metadata stream: one operation per tag turns values into
// the tag's payload, wraps it in tag headers (fragmenting long payloads) and
// appends it to a buffer, or, in the RTP encoder, cuts it into RTP packets
// for a packet sink. Payload layouts are those the layer decoder reads.

#include <cstdint>

#include "common/foundation/bit_writer.h"
#include "common/share/vcd/metadata/layer_tag_records.h"
#include "common/share/vcd/metadata/layer_tag_writers.h"
#include "common/share/vcd/metadata/object_encoder.h"
#include "common/share/vcd/metadata/packet_encoder.h"
#include "common/share/vcd/metadata/trajectory.h"

// The writer interface. Every tag operation is false here; slots 1 to 6 and
// getWriter are the derived classes'.
class C_VCDLayerEncoder_RTP_Base {
public:
    virtual ~C_VCDLayerEncoder_RTP_Base() = default;

    // Starts a frame of the given RTP timestamp on a layer (0..15).
    [[nodiscard]] virtual bool beginFrame(std::uint32_t timestamp, std::uint8_t layer) = 0;
    [[nodiscard]] virtual bool endFrame() = 0;
    virtual void setPacketSink(VCDPacketSink* sink) = 0;
    // The next packet carries sequence + 1.
    virtual void setSequenceNumber(std::uint16_t sequence) = 0;
    virtual std::uint16_t getSequenceNumber() const = 0;
    // One tag; an empty payload writes nothing and succeeds.
    [[nodiscard]] virtual bool putTag(std::uint16_t id, const void* data, std::uint32_t length) = 0;

    [[nodiscard]] virtual bool putObject(const C_VCDObjectEncoderIfc&) { return false; }
    [[nodiscard]] virtual bool putLayerInfo(std::uint16_t, std::uint32_t, std::uint32_t) { return false; }
    [[nodiscard]] virtual bool putLayerInfoTimes(std::uint16_t, const VCDTimeWords&,
                                                 const VCDTimeWords&) { return false; }
    [[nodiscard]] virtual bool putFrameInfo(std::uint16_t, std::uint16_t, std::uint16_t,
                                            std::uint16_t) { return false; }
    [[nodiscard]] virtual bool putAlarmFlags(std::uint32_t) { return false; }
    [[nodiscard]] virtual bool putMotionMap(const VCDMotionMap&) { return false; }
    [[nodiscard]] virtual bool putBlockTrackingMap(const VCDBlockTrackingMap&) { return false; }
    [[nodiscard]] virtual bool putEventState(std::uint32_t) { return false; }
    [[nodiscard]] virtual bool putTrajectory(C_VCDTrajectory&) { return false; }
    [[nodiscard]] virtual bool putAlarmChanges(const VCDAlarmChanges&) { return false; }
    [[nodiscard]] virtual bool putDomePositionList(const VCDDomePositions&) { return false; }
    [[nodiscard]] virtual bool putTransparentData(std::uint32_t, std::uint16_t, const void*,
                                                  std::uint16_t) { return false; }
    [[nodiscard]] virtual bool putSystemEvent(std::uint32_t, std::uint32_t, std::uint32_t) { return false; }
    [[nodiscard]] virtual bool putStdEvent1(std::uint32_t, std::uint32_t, std::uint32_t) { return false; }
    [[nodiscard]] virtual bool putStdEvent2(std::uint32_t, std::uint32_t, std::uint32_t,
                                            std::uint32_t) { return false; }
    [[nodiscard]] virtual bool putSyncInfo(std::uint32_t, const VCDTimeWords&) { return false; }

    // A copy of the writer that receives (or builds) the tags.
    virtual BitWriter getWriter() const = 0;
};

// Builds each payload in `out` behind room for its header; the plain putTag
// then writes the tag into `out` itself. Still abstract: the frame and
// packet operations belong to a derived class.
class C_VCDLayerEncoder : public C_VCDLayerEncoder_RTP_Base {
public:
    // The encoder does not own the writer's buffer.
    explicit C_VCDLayerEncoder(const BitWriter& out) : out_(out) {}

    [[nodiscard]] bool endFrame() override { return true; }
    // The tag behind its header. The payload may already lie 4 bytes behind
    // the position of `out`; it is moved there otherwise. Nothing is written
    // when the tag does not fit or is longer than VCD_MAX_WRITER_FRAGMENT: a
    // reader holds what it joined of a tag while it appends the next packet,
    // so a whole tag obeys the bound of one fragment.
    [[nodiscard]] bool putTag(std::uint16_t id, const void* data, std::uint32_t length) override;

    // Tag 4: the bytes the object encoder wrote (built in place over
    // beginTagPayload, or anywhere else).
    [[nodiscard]] bool putObject(const C_VCDObjectEncoderIfc& object) override;
    [[nodiscard]] bool putLayerInfo(std::uint16_t packetCounter, std::uint32_t value1, std::uint32_t value2) override;
    [[nodiscard]] bool putLayerInfoTimes(std::uint16_t packetCounter, const VCDTimeWords& startTime,
                                         const VCDTimeWords& endTime) override;
    // The fourth value goes out only when it is not 0.
    [[nodiscard]] bool putFrameInfo(std::uint16_t skip, std::uint16_t width, std::uint16_t height,
                                    std::uint16_t fourth) override;
    // At most 0xFFFF: the tag carries 16 flags.
    [[nodiscard]] bool putAlarmFlags(std::uint32_t flags) override;
    [[nodiscard]] bool putMotionMap(const VCDMotionMap& map) override;
    [[nodiscard]] bool putBlockTrackingMap(const VCDBlockTrackingMap& map) override;
    // 0 puts no tag.
    [[nodiscard]] bool putEventState(std::uint32_t states) override;
    // Tag 6; the tag is put only when the whole trajectory was written. The
    // writer gives points without motion the previous point's motion in the
    // record itself.
    [[nodiscard]] bool putTrajectory(C_VCDTrajectory& trajectory) override;
    [[nodiscard]] bool putAlarmChanges(const VCDAlarmChanges& changes) override;
    [[nodiscard]] bool putDomePositionList(const VCDDomePositions& positions) override;
    [[nodiscard]] bool putTransparentData(std::uint32_t value1, std::uint16_t value2, const void* data,
                                          std::uint16_t length) override;
    [[nodiscard]] bool putSystemEvent(std::uint32_t value1, std::uint32_t value2, std::uint32_t value3) override;
    [[nodiscard]] bool putStdEvent1(std::uint32_t time, std::uint32_t eventId, std::uint32_t objectId) override;
    [[nodiscard]] bool putStdEvent2(std::uint32_t time, std::uint32_t eventId, std::uint32_t objectId,
                                    std::uint32_t value4) override;
    [[nodiscard]] bool putSyncInfo(std::uint32_t rtpTime, const VCDTimeWords& utc) override;
    BitWriter getWriter() const override { return out_; }
    // The sync information under its second id.
    [[nodiscard]] virtual bool putSyncInfoTag75(std::uint32_t rtpTime, const VCDTimeWords& utc);

    [[nodiscard]] bool putObjectState(std::uint32_t objectId, std::uint32_t mask);
    [[nodiscard]] bool putMergeList(std::uint32_t a, std::uint32_t first, const std::uint32_t* rest,
                                    std::uint32_t count);
    [[nodiscard]] bool putSplitList(std::uint32_t a, std::uint32_t first, const std::uint32_t* rest,
                                    std::uint32_t count);
    // digest: 16 bytes, or null for none.
    [[nodiscard]] bool putConfigInfo(std::uint8_t id, const std::uint8_t* digest);
    [[nodiscard]] bool putConfigHash(std::uint8_t id, const std::uint8_t* digest);
    // units ended by 0.
    [[nodiscard]] bool putConfigName(const std::uint16_t* units);
    [[nodiscard]] bool putCrowdDensity(const VCDCrowdDensity& crowd);
    [[nodiscard]] bool putDomeInfo(const VCDDomeInfo& info);
    [[nodiscard]] bool putBlockTrackingMapPolar(const VCDPolarMap& map);
    // Tags 66 and 65.
    [[nodiscard]] bool putTrajectory2(C_VCDTrajectory& trajectory);
    [[nodiscard]] bool putFaceTrajectory(C_VCDFaceTrajectory& trajectory);
    // Tag 62.
    [[nodiscard]] bool putFaceObject(const C_VCDObjectEncoderIfc& object);
    // Tag 15; false when the box cannot be written as a shape.
    [[nodiscard]] bool putObjectExtension(const VCDObjectExtension& extension);

    // Puts the bytes written to w.
    [[nodiscard]] bool putTagFrom(std::uint16_t id, const BitWriter& w);
    // A writer 4 bytes behind the position of `out`, in which a caller builds
    // a payload in place before putTagFrom.
    BitWriter beginTagPayload() const;
    std::uint32_t byteLength() const { return out_.byteLength(); }
    // Start of a frame without packets: sets the layer and rewinds `out`.
    [[nodiscard]] bool beginLayer(std::uint8_t layer);

    std::uint8_t layer() const { return layer_; }

protected:
    // Writes one payload with write(writer) and puts it as tag id.
    template <typename Write>
    [[nodiscard]] bool putPayload(std::uint16_t id, Write write) {
        BitWriter payload = beginTagPayload();
        return write(payload) && putTagFrom(id, payload);
    }
    [[nodiscard]] bool setLayer(std::uint8_t layer);

    std::uint8_t layer_ = 0;
    BitWriter out_;
};

// The one concrete encoder: tags go out as RTP packets through its packet
// encoder; `out` is only the scratch area in which payloads are built.
class C_VCDLayerEncoder_RTP final : public C_VCDLayerEncoder {
public:
    explicit C_VCDLayerEncoder_RTP(const BitWriter& scratch) : C_VCDLayerEncoder(scratch) {}

    // Sets the timestamp of the frame's packets and the layer. Whatever is
    // pending stays: a frame is closed with endFrame before the next begins.
    [[nodiscard]] bool beginFrame(std::uint32_t timestamp, std::uint8_t layer) override;
    // Sends the pending packet with the marker bit; with nothing pending no
    // packet is sent.
    [[nodiscard]] bool endFrame() override;
    void setPacketSink(VCDPacketSink* sink) override { packet_.setSink(sink); }
    void setSequenceNumber(std::uint16_t sequence) override { packet_.setSequenceNumber(sequence); }
    std::uint16_t getSequenceNumber() const override { return packet_.sequenceNumber(); }
    // Fragments never cross a packet boundary (at most 1,420 bytes each).
    // A tag longer than VCD_MAX_WRITER_FRAGMENT is refused, nothing sent.
    [[nodiscard]] bool putTag(std::uint16_t id, const void* data, std::uint32_t length) override;
    // The sync tags never straddle two packets.
    [[nodiscard]] bool putSyncInfo(std::uint32_t rtpTime, const VCDTimeWords& utc) override;
    [[nodiscard]] bool putSyncInfoTag75(std::uint32_t rtpTime, const VCDTimeWords& utc) override;
    // Drops the pending packet payload.
    [[nodiscard]] virtual bool discardPacket();

    C_VCDPacketEncoder& packetEncoder() { return packet_; }

private:
    void makeRoomForSyncInfo();

    C_VCDPacketEncoder packet_;
};

// A tracked RTP encoder over a copy of the scratch writer; null when it
// cannot be allocated. Released by destroyVCDLayerEncoder_RTP.
C_VCDLayerEncoder_RTP* createVCDLayerEncoder_RTP(const BitWriter& scratch);
void destroyVCDLayerEncoder_RTP(C_VCDLayerEncoder_RTP* encoder);
