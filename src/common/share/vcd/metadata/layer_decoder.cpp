#include "common/share/vcd/metadata/layer_decoder.h"

#include <cassert>
#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/foundation/trace_log.h"
#include "common/share/vcd/metadata/layer_tag_readers.h"

C_VCDLayerDecoder::C_VCDLayerDecoder() = default;

C_VCDLayerDecoder::C_VCDLayerDecoder(const BitWriter& buffer) { attachBuffer(buffer); }

void C_VCDLayerDecoder::attachBuffer(const BitWriter& buffer) {
    buffer_ = buffer.data();
    capacity_ = buffer_ != nullptr ? buffer.capacity() : 0;
    reset();
    layer_ = 0;
    tagId_ = 0;
    formatId_ = 0;
    legacyFormat_ = true;
    skipNextAdvance_ = false;
    discontinuity_ = false;
}

void C_VCDLayerDecoder::reset() {
    errorFlags_ = 0;
    tagAvailable_ = false;
    joining_ = false;
    held_ = 0;
    tagStart_ = 0;
    tagLength_ = 0;
    input_ = 0;
    skipPending_ = 0;
    discarding_ = false;
}

inline C_VCDLayerDecoder::TagHeader C_VCDLayerDecoder::parseHeader(std::uint32_t word) {
    return TagHeader{(word & VCD_TAG_CONTINUATION) != 0, (word & VCD_TAG_MORE) != 0,
                     static_cast<std::uint16_t>((word >> 16) & VCD_TAG_MAX_ID),
                     static_cast<std::uint8_t>((word >> 12) & VCD_TAG_MAX_LAYER), word & VCD_TAG_MAX_LENGTH};
}

inline void C_VCDLayerDecoder::checkInvariants() const {
    assert(held_ <= capacity_);
    assert(input_ <= held_);
    // The current or partly joined tag lies in front of the input.
    assert(tagStart_ + tagLength_ <= input_);
    assert(!(tagAvailable_ && joining_));
    // Bytes still to be skipped are dropped before anything is held again.
    assert(skipPending_ == 0 || held_ == 0);
}

void C_VCDLayerDecoder::getTagReader(BitReader& reader) const {
    reader.init(buffer_ != nullptr ? buffer_ + tagStart_ : nullptr, tagLength_);
}

const std::uint8_t* C_VCDLayerDecoder::getTagData() const {
    return buffer_ != nullptr ? buffer_ + tagStart_ : nullptr;
}

bool C_VCDLayerDecoder::peekTagHeader(std::uint16_t& id, std::uint32_t& length, std::uint8_t& layer) const {
    if (held_ - input_ < VCD_TAG_HEADER_SIZE) return false;
    const TagHeader header = parseHeader(bigEndian::load32(buffer_ + input_));
    id = header.id;
    length = header.length;
    layer = header.layer;
    return true;
}

bool C_VCDLayerDecoder::nextTag() {
    checkInvariants();
    if (tagAvailable_) {
        tagAvailable_ = false;
        tagStart_ = 0;
        tagLength_ = 0;
    }
    for (;;) {
        if (held_ - input_ < VCD_TAG_HEADER_SIZE) return false;
        const TagHeader header = parseHeader(bigEndian::load32(buffer_ + input_));
        const std::uint32_t payload = input_ + VCD_TAG_HEADER_SIZE;
        // An incomplete tag waits for the next append.
        if (held_ - payload < header.length) return false;
        const std::uint32_t end = payload + header.length;

        if (header.continuation) {
            if (discarding_ && header.id == discardId_ && header.layer == discardLayer_) {
                // The rest of a tag given up when the buffer filled.
                input_ = end;
                if (!header.more) discarding_ = false;
                continue;
            }
            discarding_ = false;
            if (joining_ && (header.id != tagId_ || header.layer != layer_)) {
                errorFlags_ |= CONTINUATION_ERROR;
                joining_ = false;
                tagStart_ = 0;
                tagLength_ = 0;
            }
            if (!joining_) {
                errorFlags_ |= CONTINUATION_ERROR;
                input_ = end;
                continue;
            }
            std::memmove(buffer_ + tagStart_ + tagLength_, buffer_ + payload, header.length);
            tagLength_ += header.length;
            input_ = end;
            joining_ = header.more;
            tagAvailable_ = !header.more;
            return true;
        }

        discarding_ = false;
        if (joining_) {
            errorFlags_ |= CONTINUATION_ERROR;
            joining_ = false;
        }
        // The payload stays where it is; a fragmented tag is moved to the
        // buffer start by the next append.
        tagStart_ = payload;
        tagLength_ = header.length;
        input_ = end;
        layer_ = header.layer;
        tagId_ = header.id;
        joining_ = header.more;
        tagAvailable_ = !header.more;
        return true;
    }
}

void C_VCDLayerDecoder::compact() {
    if (tagStart_ != 0) {
        if (tagLength_ != 0) std::memmove(buffer_, buffer_ + tagStart_, tagLength_);
        tagStart_ = 0;
    }
    if (input_ > tagLength_) {
        const std::uint32_t pending = held_ - input_;
        if (pending != 0) std::memmove(buffer_ + tagLength_, buffer_ + input_, pending);
        held_ = tagLength_ + pending;
        input_ = tagLength_;
    }
    assert(tagStart_ == 0 && input_ == tagLength_);
}

void C_VCDLayerDecoder::dropPendingSkip(const std::uint8_t*& data, std::uint32_t& length) {
    const std::uint32_t dropped = skipPending_ < length ? skipPending_ : length;
    data += dropped;
    length -= dropped;
    skipPending_ -= dropped;
}

void C_VCDLayerDecoder::noteDroppedUnit(const TagHeader& header) {
    if (header.continuation) {
        if (discarding_ && header.id == discardId_ && header.layer == discardLayer_ && !header.more)
            discarding_ = false;
        return;
    }
    discarding_ = header.more;
    discardId_ = header.id;
    discardLayer_ = header.layer;
}

void C_VCDLayerDecoder::skipThrough(const std::uint8_t* data, std::uint32_t length, std::uint8_t (&header)[4],
                                    std::uint32_t headerBytes) {
    while (length > 0) {
        if (skipPending_ > 0) {
            dropPendingSkip(data, length);
            continue;
        }
        const std::uint32_t need = VCD_TAG_HEADER_SIZE - headerBytes;
        const std::uint32_t take = need < length ? need : length;
        std::memcpy(header + headerBytes, data, take);
        headerBytes += take;
        data += take;
        length -= take;
        if (headerBytes == VCD_TAG_HEADER_SIZE) {
            const TagHeader unit = parseHeader(bigEndian::load32(header));
            noteDroppedUnit(unit);
            skipPending_ = unit.length;
            headerBytes = 0;
        }
    }
    tagAvailable_ = false;
    joining_ = false;
    tagStart_ = 0;
    tagLength_ = 0;
    input_ = 0;
    // A header cut by the end of the data is completed by the next append.
    held_ = headerBytes <= capacity_ ? headerBytes : 0;
    if (held_ != 0) std::memcpy(buffer_, header, held_);
}

void C_VCDLayerDecoder::giveUpHeld() {
    if (joining_) {
        discarding_ = true;
        discardId_ = tagId_;
        discardLayer_ = layer_;
    }
    std::uint8_t header[4];
    skipThrough(buffer_ + input_, held_ - input_, header, 0);
}

bool C_VCDLayerDecoder::appendData(const void* data, std::uint32_t length, bool discontinuity) {
    checkInvariants();
    discontinuity_ = discontinuity;
    if (discontinuity) reset();
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
    if (bytes == nullptr) length = 0;
    // The walk of the previous packet is over; its last tag need not be kept.
    if (tagAvailable_ && !skipNextAdvance_) {
        tagAvailable_ = false;
        tagStart_ = 0;
        tagLength_ = 0;
    }
    dropPendingSkip(bytes, length);
    bool afterReset = discontinuity;
    for (;;) {
        compact();
        if (length <= capacity_ - held_) break;
        errorFlags_ |= BUFFER_LIMIT_REACHED;
        if (traceLogEnabled()) traceLogPuts("Buffer limit reached\n");
        if (afterReset) {
            // Not even an empty buffer takes it: walk it without keeping it,
            // so that what follows is read from a tag boundary.
            std::uint8_t header[4] = {};
            const std::uint32_t headerBytes = held_ < 4 ? held_ : 0;
            if (headerBytes != 0) std::memcpy(header, buffer_, headerBytes);
            skipThrough(bytes, length, header, headerBytes);
            return false;
        }
        giveUpHeld();
        afterReset = true;
        dropPendingSkip(bytes, length);
    }
    assert(skipPending_ == 0 || length == 0);
    if (length != 0) std::memcpy(buffer_ + held_, bytes, length);
    held_ += length;
    if (skipNextAdvance_) {
        skipNextAdvance_ = false;
        return true;
    }
    return nextTag();
}

bool C_VCDLayerDecoder::findTag(std::uint16_t id, BitWriter& writer, BitReader& reader) {
    checkInvariants();
    writer.rewind();
    auto done = [&writer, &reader]() {
        reader.init(writer.data(), writer.byteLength());
        return true;
    };
    if (tagAvailable_ && tagId_ == id) {
        if (!writer.putBytes(buffer_ + tagStart_, tagLength_)) return false;
        return done();
    }
    // A tag partly joined already is completed from the input.
    bool joining = joining_ && tagId_ == id;
    if (joining && !writer.putBytes(buffer_ + tagStart_, tagLength_)) return false;
    std::uint32_t position = input_;
    for (;;) {
        if (held_ - position < VCD_TAG_HEADER_SIZE) return false;
        const TagHeader header = parseHeader(bigEndian::load32(buffer_ + position));
        const std::uint32_t payload = position + VCD_TAG_HEADER_SIZE;
        if (held_ - payload < header.length) return false;
        position = payload + header.length;
        if (joining) {
            if (header.continuation && header.id == id) {
                if (!writer.putBytes(buffer_ + payload, header.length)) return false;
                if (!header.more) return done();
                continue;
            }
            errorFlags_ |= CONTINUATION_ERROR;
            writer.rewind();
            joining = false;
        }
        if (!header.continuation && header.id == id) {
            if (!writer.putBytes(buffer_ + payload, header.length)) return false;
            if (!header.more) return done();
            joining = true;
        }
    }
}

bool C_VCDLayerDecoder::tagReader(std::uint16_t id, BitReader& reader) const {
    // A tag still being joined is not read.
    if (!tagAvailable_ || tagId_ != id) return false;
    getTagReader(reader);
    return true;
}

bool C_VCDLayerDecoder::decodeDomeInfo(VCDDomeInfo& info) const {
    return readTag<::decodeDomeInfo, VCD_DomeInfoTag>(info);
}

bool C_VCDLayerDecoder::decodeLayerInfo(std::uint16_t& packetCounter, std::uint32_t& value1,
                                        std::uint32_t& value2) const {
    return readTag<::decodeLayerInfo, VCD_LayerInfoTag>(packetCounter, value1, value2);
}

bool C_VCDLayerDecoder::decodeLayerInfoTimes(std::uint16_t& packetCounter, VCDTimeWords& startTime,
                                             VCDTimeWords& endTime) const {
    return readTag<::decodeLayerInfoTimes, VCD_LayerInfoTag>(packetCounter, startTime, endTime);
}

bool C_VCDLayerDecoder::decodeFrameInfo(std::uint16_t& skip, std::uint16_t& width, std::uint16_t& height) const {
    return readTag<::decodeFrameInfo, VCD_FrameInfoTag>(skip, width, height);
}

bool C_VCDLayerDecoder::decodeFrameInfoExt(std::uint16_t& skip, std::uint16_t& width, std::uint16_t& height,
                                           std::uint16_t& fourth) const {
    return readTag<::decodeFrameInfoExt, VCD_FrameInfoTag>(skip, width, height, fourth);
}

bool C_VCDLayerDecoder::decodeAlarmFlags(std::uint32_t& flags) const {
    return readTag<::decodeAlarmFlags, VCD_AlarmFlagsTag>(flags);
}

bool C_VCDLayerDecoder::decodeMotionMap(VCDMotionMap& map) const {
    return readTag<::decodeMotionMap, VCD_MotionMapTag>(map);
}

bool C_VCDLayerDecoder::decodeBlockTrackingMap(VCDBlockTrackingMap& map) const {
    return readTag<::decodeBlockTrackingMap, VCD_BlockTrackingMapTag>(map);
}

bool C_VCDLayerDecoder::decodeBlockTrackingMapPolar(VCDPolarMap& map) const {
    return readTag<::decodeBlockTrackingMapPolar, VCD_BlockTrackingMapPolarTag>(map);
}

bool C_VCDLayerDecoder::decodeEventState(std::uint32_t& state) const {
    return readTag<::decodeEventState, VCD_EventStateTag>(state);
}

bool C_VCDLayerDecoder::decodeSyncInfo(std::uint32_t& rtpTime, std::uint32_t& utcHigh, std::uint32_t& utcLow) const {
    return readTag<::decodeSyncInfo, VCD_SyncInfoTag, VCD_SyncInfo2Tag>(rtpTime, utcHigh, utcLow);
}

bool C_VCDLayerDecoder::decodeAlarmChanges(VCDAlarmChanges& changes) const {
    return readTag<::decodeAlarmChanges, VCD_AlarmChangesTag>(changes);
}

bool C_VCDLayerDecoder::decodeDomePositionList(VCDDomePositions& positions) const {
    return readTag<::decodeDomePositionList, VCD_DomePositionListTag>(positions);
}

bool C_VCDLayerDecoder::decodeTransparentData(std::uint32_t& value1, std::uint16_t& value2, BitReader& data) const {
    return readTag<::decodeTransparentData, VCD_TransparentDataTag>(value1, value2, data);
}

bool C_VCDLayerDecoder::decodeSystemEvent(std::uint32_t& value1, std::uint32_t& value2, std::uint32_t& value3) const {
    return readTag<::decodeSystemEvent, VCD_SystemEventTag>(value1, value2, value3);
}

bool C_VCDLayerDecoder::decodeStdEvent1(std::uint32_t& time, std::uint32_t& eventId, std::uint32_t& objectId) const {
    return readTag<::decodeStdEvent1, VCD_StdEvent1Tag>(time, eventId, objectId);
}

bool C_VCDLayerDecoder::decodeStdEvent2(std::uint32_t& time, std::uint32_t& eventId, std::uint32_t& objectId,
                                        std::uint32_t& value4) const {
    return readTag<::decodeStdEvent2, VCD_StdEvent2Tag>(time, eventId, objectId, value4);
}

bool C_VCDLayerDecoder::decodeCrowdDensity(VCDCrowdDensity& crowd) const {
    return readTag<::decodeCrowdDensity, VCD_CrowdDensityTag>(crowd);
}

bool C_VCDLayerDecoder::decodeAlarmEvent(VCDAlarmEvent& event) const {
    return readTag<::decodeAlarmEvent, VCD_AlarmEventTag>(event);
}

bool C_VCDLayerDecoder::decodeAlarmEventExt(VCDAlarmEventExt& event) const {
    return readTag<::decodeAlarmEventExt, VCD_AlarmEventExtTag>(event);
}

bool C_VCDLayerDecoder::decodeConfigInfo(std::uint8_t& id, std::uint8_t* digest) const {
    return readTag<::decodeConfigInfo, VCD_ConfigInfoTag>(id, digest);
}

bool C_VCDLayerDecoder::decodeConfigHash(std::uint8_t& id, std::uint8_t* digest) const {
    return readTag<::decodeConfigHash, VCD_ConfigHashTag>(id, digest);
}

bool C_VCDLayerDecoder::decodeConfigName(std::uint16_t* units, std::uint32_t count) const {
    return readTag<::decodeConfigName, VCD_ConfigNameTag>(units, count);
}

bool C_VCDLayerDecoder::decodeCellValueMap(VCDCellMapHeader& header, std::uint16_t& mapValue, std::uint8_t* cells,
                                           std::uint32_t capacity) const {
    return readTag<::decodeCellValueMap, VCD_CellValueMapTag>(header, mapValue, cells, capacity);
}

bool C_VCDLayerDecoder::decodeCellBitMap(VCDCellMapHeader& header, std::uint8_t* cells, std::uint32_t capacity) const {
    return readTag<::decodeCellBitMap, VCD_CellBitMapTag>(header, cells, capacity);
}

bool C_VCDLayerDecoder::decodeStatusFlags(VCDStatusFlags& flags) const {
    return readTag<::decodeStatusFlags, VCD_StatusFlagsTag>(flags);
}

bool C_VCDLayerDecoder::decodeCounter(VCDCounters& counters) const {
    return readTag<::decodeCounter, VCD_CounterTag>(counters);
}

// The current tag has one id, so at most one of the two readers runs.
bool C_VCDLayerDecoder::decodeFlameDetectionInfo(C_VCDBoxList& boxes) const {
    return readTag<::decodeDetectionInfo2, VCD_FlameDetectionInfo2Tag>(boxes) ||
           readTag<::decodeFlameDetectionInfo, VCD_FlameDetectionInfoTag>(boxes);
}

bool C_VCDLayerDecoder::decodeSmokeDetectionInfo(C_VCDBoxList& boxes) const {
    return readTag<::decodeDetectionInfo2, VCD_SmokeDetectionInfo2Tag>(boxes) ||
           readTag<::decodeSmokeDetectionInfo, VCD_SmokeDetectionInfoTag>(boxes);
}

bool C_VCDLayerDecoder::decodeDetectionInfo2(C_VCDBoxList& boxes) const {
    return readTag<::decodeDetectionInfo2, VCD_FlameDetectionInfo2Tag, VCD_SmokeDetectionInfo2Tag>(boxes);
}

bool C_VCDLayerDecoder::decodeObjectState(std::uint32_t& objectId, std::uint16_t& mask) const {
    return readTag<::decodeObjectState, VCD_ObjectStateTag>(objectId, mask);
}

bool C_VCDLayerDecoder::decodeIlluminationMap(VCDMapHeader& header, std::uint8_t* cells, std::uint32_t capacity) const {
    return readTag<::decodeIlluminationMap, VCD_IlluminationMapTag>(header, cells, capacity);
}

bool C_VCDLayerDecoder::decodeValue32(std::uint32_t& value) const {
    return readTag<::decodeValue32, VCD_Value32Tag>(value);
}

bool C_VCDLayerDecoder::decodeGOCStreamId(std::uint32_t& streamId) const {
    return readTag<::decodeGOCStreamId, VCD_GOCStreamIdTag>(streamId);
}

C_VCDTagListReader::C_VCDTagListReader(const BitReader& payload) { init(payload); }

void C_VCDTagListReader::init(const BitReader& payload) {
    reader_ = payload;
    valueA_ = 0xFFFFFFFFu;
    valueB_ = 0xFFFFFFFFu;
    remaining_ = 0;
    if (reader_.bytesLeft() <= 8) return;
    std::uint32_t count = 0;
    // More than 8 bytes are there.
    (void)(reader_.readU32(valueA_) && reader_.readU32(valueB_) && reader_.readBits(count, 4) && reader_.skipBits(4));
    remaining_ = count;
}

bool C_VCDTagListReader::next(std::uint32_t& second, std::uint32_t& first, std::uint8_t& byte1, std::uint8_t& byte2) {
    if (remaining_ == 0) return false;
    std::uint32_t a, b;
    std::uint8_t c, d;
    if (!reader_.readU32(a) || !reader_.readU32(b) || !reader_.readU8(c) || !reader_.readU8(d)) {
        remaining_ = 0;
        return false;
    }
    --remaining_;
    second = b;
    first = a;
    byte1 = c;
    byte2 = d;
    return true;
}

bool C_VCDTagListReader::getValueA(std::uint32_t& value) const {
    if (valueA_ == 0xFFFFFFFFu) return false;
    value = valueA_;
    return true;
}

bool C_VCDTagListReader::getValueB(std::uint32_t& value) const {
    if (valueB_ == 0xFFFFFFFFu) return false;
    value = valueB_;
    return true;
}
