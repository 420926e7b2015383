#pragma once
// The layer decoder: joins the tag fragments of the metadata stream in a
// reassembly buffer that its owner supplies, walks the complete tags one by
// one and reads each tag's payload into the caller's record.

#include <cstdint>

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/share/vcd/metadata/layer_tag_records.h"
#include "common/share/vcd/metadata/small_id_list.h"
#include "common/share/vcd/metadata/trajectory.h"
#include "common/share/vcd/metadata/vcd_tags.h"

// The decoder interface. Its owners call it by these operations only.
class C_VCDLayerDecoder_RTP_Base {
public:
    virtual ~C_VCDLayerDecoder_RTP_Base() = default;

    // One RTP packet: header, then the payload into the buffer; the result of
    // the first nextTag.
    virtual bool decodeRTPPacket(const BitReader& packet) = 0;
    virtual bool decodePacket(const void* data, std::uint32_t length) = 0;
    virtual void setFormatId(std::uint32_t formatId) = 0;
    virtual std::uint16_t getSequenceNumber() const = 0;
    virtual std::uint32_t getTimestamp() const = 0;
    virtual bool getMarker() const = 0;
    // True while a complete current tag is available.
    virtual bool hasTag() const = 0;
    virtual bool nextTag() = 0;
    // Called after walking a packet.
    virtual bool finishPacket() { return true; }
    // Clears the error flags, the tag and the buffer.
    virtual void reset() = 0;
    // Layer (0..15) of the current tag.
    virtual std::uint8_t getLayer() const = 0;
    virtual std::uint16_t getTagId() const = 0;
    // A reader over the whole payload of the current tag.
    virtual void getTagReader(BitReader& reader) const = 0;
    // Length of the current tag's assembled payload; after a walk, non-zero
    // while a fragmented tag is still being joined.
    virtual std::uint32_t getTagLength() const = 0;
    virtual const std::uint8_t* getTagData() const = 0;
    virtual std::uint32_t getErrorFlags() const = 0;

    // Readers of the current tag. Each returns false, reading nothing, when
    // the current tag has another id; false too when the payload ends early
    // or breaks a limit. The decoder's state never changes.
    [[nodiscard]] virtual bool decodeDomeInfo(VCDDomeInfo& info) const = 0;
    [[nodiscard]] virtual bool decodeLayerInfo(std::uint16_t& packetCounter, std::uint32_t& value1,
                                               std::uint32_t& value2) const = 0;
    [[nodiscard]] virtual bool decodeLayerInfoTimes(std::uint16_t& packetCounter, VCDTimeWords& startTime,
                                                    VCDTimeWords& endTime) const = 0;
    [[nodiscard]] virtual bool decodeFrameInfo(std::uint16_t& skip, std::uint16_t& width,
                                               std::uint16_t& height) const = 0;
    [[nodiscard]] virtual bool decodeAlarmFlags(std::uint32_t& flags) const = 0;
    [[nodiscard]] virtual bool decodeMotionMap(VCDMotionMap& map) const = 0;
    [[nodiscard]] virtual bool decodeBlockTrackingMap(VCDBlockTrackingMap& map) const = 0;
    [[nodiscard]] virtual bool decodeBlockTrackingMapPolar(VCDPolarMap& map) const = 0;
    [[nodiscard]] virtual bool decodeEventState(std::uint32_t& state) const = 0;
    [[nodiscard]] virtual bool decodeSyncInfo(std::uint32_t& rtpTime, std::uint32_t& utcHigh,
                                              std::uint32_t& utcLow) const = 0;
    // Tag 6 into the caller's record, whose allocator supplies the points
    // (trajectory_coding.h); the legacy format flag decides how the first
    // centre is read.
    [[nodiscard]] virtual bool decodeTrajectory(C_VCDTrajectory& trajectory) const = 0;
    [[nodiscard]] virtual bool decodeAlarmChanges(VCDAlarmChanges& changes) const = 0;
    [[nodiscard]] virtual bool decodeDomePositionList(VCDDomePositions& positions) const = 0;
    [[nodiscard]] virtual bool decodeTransparentData(std::uint32_t& value1, std::uint16_t& value2,
                                                     BitReader& data) const = 0;
    [[nodiscard]] virtual bool decodeSystemEvent(std::uint32_t& value1, std::uint32_t& value2,
                                                 std::uint32_t& value3) const = 0;
    [[nodiscard]] virtual bool decodeStdEvent1(std::uint32_t& time, std::uint32_t& eventId,
                                               std::uint32_t& objectId) const = 0;
    [[nodiscard]] virtual bool decodeStdEvent2(std::uint32_t& time, std::uint32_t& eventId, std::uint32_t& objectId,
                                               std::uint32_t& value4) const = 0;
    [[nodiscard]] virtual bool decodeCrowdDensity(VCDCrowdDensity& crowd) const = 0;
    [[nodiscard]] virtual bool decodeAlarmEvent(VCDAlarmEvent& event) const = 0;
    [[nodiscard]] virtual bool decodeAlarmEventExt(VCDAlarmEventExt& event) const = 0;
    // digest: 16 bytes, or null to read the id only.
    [[nodiscard]] virtual bool decodeConfigInfo(std::uint8_t& id, std::uint8_t* digest) const = 0;
    [[nodiscard]] virtual bool decodeConfigName(std::uint16_t* units, std::uint32_t count) const = 0;
    // cells holds capacity bytes.
    [[nodiscard]] virtual bool decodeCellValueMap(VCDCellMapHeader& header, std::uint16_t& mapValue,
                                                  std::uint8_t* cells,
                                                  std::uint32_t capacity) const = 0;
    [[nodiscard]] virtual bool decodeCellBitMap(VCDCellMapHeader& header, std::uint8_t* cells,
                                                std::uint32_t capacity) const = 0;
    [[nodiscard]] virtual bool decodeStatusFlags(VCDStatusFlags& flags) const = 0;
    [[nodiscard]] virtual bool decodeCounter(VCDCounters& counters) const = 0;
    // Tag 73, else tag 69.
    [[nodiscard]] virtual bool decodeFlameDetectionInfo(C_VCDBoxList& boxes) const = 0;
    // Tag 74, else tag 70.
    [[nodiscard]] virtual bool decodeSmokeDetectionInfo(C_VCDBoxList& boxes) const = 0;

    std::uint8_t getTagCounter() const { return getLayer(); }
};

// Everything but the RTP header.
class C_VCDLayerDecoder : public C_VCDLayerDecoder_RTP_Base {
public:
    // Empty streams: attachBuffer before use.
    C_VCDLayerDecoder();
    // Over the writer's buffer (its whole capacity); the owner keeps the
    // buffer alive as long as the decoder.
    explicit C_VCDLayerDecoder(const BitWriter& buffer);
    C_VCDLayerDecoder(const C_VCDLayerDecoder&) = delete;
    C_VCDLayerDecoder& operator=(const C_VCDLayerDecoder&) = delete;

    // Starts over on another buffer, as the constructor does. Virtual: a
    // decoder with state of its own resets that too, also when called
    // through this class.
    virtual void attachBuffer(const BitWriter& buffer);

    // A payload without RTP header; discontinuity drops what is held first.
    [[nodiscard]] bool appendData(const void* data, std::uint32_t length, bool discontinuity);
    // The next append does not move to the first new tag by itself.
    void skipNextAdvance() { skipNextAdvance_ = true; }
    // The header at the input position, not consumed; false when fewer than
    // 4 bytes remain.
    [[nodiscard]] bool peekTagHeader(std::uint16_t& id, std::uint32_t& length, std::uint8_t& layer) const;
    // Collects into writer (rewound first) the payload of the current tag or
    // of the next tag with that id in the input, joining its fragments,
    // without consuming input. reader then covers the collected bytes.
    [[nodiscard]] bool findTag(std::uint16_t id, BitWriter& writer, BitReader& reader);

    bool hasTag() const override { return tagAvailable_; }
    bool nextTag() override;
    void reset() override;
    std::uint8_t getLayer() const override { return layer_; }
    std::uint16_t getTagId() const override { return tagId_; }
    void getTagReader(BitReader& reader) const override;
    std::uint32_t getTagLength() const override { return tagLength_; }
    const std::uint8_t* getTagData() const override;
    std::uint32_t getErrorFlags() const override { return errorFlags_; }
    bool isLegacyFormat() const { return legacyFormat_; }
    bool lastDiscontinuity() const { return discontinuity_; }
    std::uint32_t bufferCapacity() const { return capacity_; }
    // Nothing waits past the tags walked: no partial tag or header, no
    // fragment being joined or given up, no bytes to skip. The next append
    // then starts on a tag boundary, contiguous or not.
    bool holdsNothing() const {
        return input_ == held_ && !tagAvailable_ && !joining_ && !discarding_ && skipPending_ == 0 &&
               !skipNextAdvance_;
    }
    // For an owner that reads a packet's leading whole tags in place while
    // the decoder holds nothing: startInPlace stands for appendData's start
    // on the packet and the walk over those tags; appendRest then takes the
    // bytes after them (a fragment, a cut tag and all that follows) as
    // appendData would, the packet's discontinuity kept. The id and layer
    // of the last tag read in place are not noted: nothing asks for them
    // between packets.
    void startInPlace(bool discontinuity) {
        discontinuity_ = discontinuity;
        if (discontinuity) reset();
        compact();
    }
    [[nodiscard]] bool appendRest(const void* data, std::uint32_t length) {
        const bool discontinuity = discontinuity_;
        const bool tag = appendData(data, length, false);
        discontinuity_ = discontinuity;
        return tag;
    }

    [[nodiscard]] bool decodeDomeInfo(VCDDomeInfo& info) const override;
    [[nodiscard]] bool decodeLayerInfo(std::uint16_t& packetCounter, std::uint32_t& value1,
                                       std::uint32_t& value2) const override;
    [[nodiscard]] bool decodeLayerInfoTimes(std::uint16_t& packetCounter, VCDTimeWords& startTime,
                                            VCDTimeWords& endTime) const override;
    [[nodiscard]] bool decodeFrameInfo(std::uint16_t& skip, std::uint16_t& width, std::uint16_t& height) const override;
    [[nodiscard]] bool decodeAlarmFlags(std::uint32_t& flags) const override;
    [[nodiscard]] bool decodeMotionMap(VCDMotionMap& map) const override;
    [[nodiscard]] bool decodeBlockTrackingMap(VCDBlockTrackingMap& map) const override;
    [[nodiscard]] bool decodeBlockTrackingMapPolar(VCDPolarMap& map) const override;
    [[nodiscard]] bool decodeEventState(std::uint32_t& state) const override;
    [[nodiscard]] bool decodeSyncInfo(std::uint32_t& rtpTime, std::uint32_t& utcHigh,
                                      std::uint32_t& utcLow) const override;
    [[nodiscard]] bool decodeTrajectory(C_VCDTrajectory& trajectory) const override;
    [[nodiscard]] bool decodeAlarmChanges(VCDAlarmChanges& changes) const override;
    [[nodiscard]] bool decodeDomePositionList(VCDDomePositions& positions) const override;
    [[nodiscard]] bool decodeTransparentData(std::uint32_t& value1, std::uint16_t& value2,
                                             BitReader& data) const override;
    [[nodiscard]] bool decodeSystemEvent(std::uint32_t& value1, std::uint32_t& value2,
                                         std::uint32_t& value3) const override;
    [[nodiscard]] bool decodeStdEvent1(std::uint32_t& time, std::uint32_t& eventId,
                                       std::uint32_t& objectId) const override;
    [[nodiscard]] bool decodeStdEvent2(std::uint32_t& time, std::uint32_t& eventId, std::uint32_t& objectId,
                                       std::uint32_t& value4) const override;
    [[nodiscard]] bool decodeCrowdDensity(VCDCrowdDensity& crowd) const override;
    [[nodiscard]] bool decodeAlarmEvent(VCDAlarmEvent& event) const override;
    [[nodiscard]] bool decodeAlarmEventExt(VCDAlarmEventExt& event) const override;
    [[nodiscard]] bool decodeConfigInfo(std::uint8_t& id, std::uint8_t* digest) const override;
    [[nodiscard]] bool decodeConfigName(std::uint16_t* units, std::uint32_t count) const override;
    [[nodiscard]] bool decodeCellValueMap(VCDCellMapHeader& header, std::uint16_t& mapValue, std::uint8_t* cells,
                                          std::uint32_t capacity) const override;
    [[nodiscard]] bool decodeCellBitMap(VCDCellMapHeader& header, std::uint8_t* cells,
                                        std::uint32_t capacity) const override;
    [[nodiscard]] bool decodeStatusFlags(VCDStatusFlags& flags) const override;
    [[nodiscard]] bool decodeCounter(VCDCounters& counters) const override;
    [[nodiscard]] bool decodeFlameDetectionInfo(C_VCDBoxList& boxes) const override;
    [[nodiscard]] bool decodeSmokeDetectionInfo(C_VCDBoxList& boxes) const override;

    [[nodiscard]] bool decodeFrameInfoExt(std::uint16_t& skip, std::uint16_t& width, std::uint16_t& height,
                                          std::uint16_t& fourth) const;
    [[nodiscard]] bool decodeObjectState(std::uint32_t& objectId, std::uint16_t& mask) const;
    // digest: 16 bytes, required.
    [[nodiscard]] bool decodeConfigHash(std::uint8_t& id, std::uint8_t* digest) const;
    // Tags 73 and 74 only.
    [[nodiscard]] bool decodeDetectionInfo2(C_VCDBoxList& boxes) const;
    [[nodiscard]] bool decodeIlluminationMap(VCDMapHeader& header, std::uint8_t* cells, std::uint32_t capacity) const;
    [[nodiscard]] bool decodeValue32(std::uint32_t& value) const;
    [[nodiscard]] bool decodeGOCStreamId(std::uint32_t& streamId) const;
    // Tags 65 and 66 (layer_decoder_trajectory.cpp).
    [[nodiscard]] bool decodeFaceTrajectory(C_VCDFaceTrajectory& trajectory) const;
    [[nodiscard]] bool decodeTrajectory2(C_VCDTrajectory& trajectory) const;

protected:
    // A reader over the current payload when the current tag has that id.
    [[nodiscard]] bool tagReader(std::uint16_t id, BitReader& reader) const;
    // The pattern of every reader of the current tag: Read(reader, out...)
    // over the payload when the current tag has one of the ids, else false.
    template <auto Read, std::uint16_t... Ids, typename... Out>
    [[nodiscard]] bool readTag(Out&... out) const {
        BitReader reader;
        return (tagReader(Ids, reader) || ...) && Read(reader, out...);
    }

    std::int32_t formatId_ = 0;
    // Handed to the trajectory reader.
    bool legacyFormat_ = true;

private:
    struct TagHeader {
        bool continuation;
        bool more;
        std::uint16_t id;
        std::uint8_t layer;
        std::uint32_t length;
    };
    static TagHeader parseHeader(std::uint32_t word);

    // Asserts what holds between calls (the members' comments).
    void checkInvariants() const;

    // Moves the partly joined tag to the buffer start and the unconsumed
    // input behind it.
    void compact();
    // Gives up the held data after the buffer filled up. Remembers where the
    // stream stands so that the rest of a fragment that was cut off, and the
    // later fragments of its tag, are dropped instead of read as headers.
    void giveUpHeld();
    // Walks the bytes as a stream of tag units without keeping them, noting
    // where it ends; a trailing partial header is kept at the buffer start.
    void skipThrough(const std::uint8_t* data, std::uint32_t length, std::uint8_t (&header)[4],
                     std::uint32_t headerBytes);
    void noteDroppedUnit(const TagHeader& header);
    void dropPendingSkip(const std::uint8_t*& data, std::uint32_t& length);

    std::uint8_t layer_ = 0;
    std::uint16_t tagId_ = 0;
    bool tagAvailable_ = false;
    std::uint8_t* buffer_ = nullptr;
    std::uint32_t capacity_ = 0;
    std::uint32_t held_ = 0;       // bytes held in the buffer
    std::uint32_t tagStart_ = 0;   // where the current tag's payload starts
    std::uint32_t tagLength_ = 0;  // its assembled length
    std::uint32_t input_ = 0;      // first byte not yet taken into a tag
    std::uint32_t errorFlags_ = 0;
    bool skipNextAdvance_ = false;
    bool discontinuity_ = false;
    bool joining_ = false;  // a first fragment was taken, its last not yet
    // Stream position after the held data was given up.
    std::uint32_t skipPending_ = 0;
    bool discarding_ = false;
    std::uint16_t discardId_ = 0;
    std::uint8_t discardLayer_ = 0;
};

// A list carried in some tag payloads: u32 A, u32 B, a 4-bit entry count and
// 4 ignored bits, then per entry u32, u32, byte, byte. No tag id is checked.
class C_VCDTagListReader {
public:
    C_VCDTagListReader() = default;
    // Reads the header when the payload has more than 8 bytes.
    explicit C_VCDTagListReader(const BitReader& payload);
    void init(const BitReader& payload);
    // The next entry, its two u32 handed back second first; false when the
    // count is used up or the payload ends.
    [[nodiscard]] bool next(std::uint32_t& second, std::uint32_t& first, std::uint8_t& byte1, std::uint8_t& byte2);
    // False while the value is unset (-1).
    [[nodiscard]] bool getValueA(std::uint32_t& value) const;
    [[nodiscard]] bool getValueB(std::uint32_t& value) const;
    std::uint32_t remaining() const { return remaining_; }

private:
    BitReader reader_;
    std::uint32_t valueA_ = 0xFFFFFFFFu;
    std::uint32_t valueB_ = 0xFFFFFFFFu;
    std::uint32_t remaining_ = 0;
};
