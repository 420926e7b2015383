// Feeds arbitrary packet sequences through the RTP layer decoder and its tag
// walk, and calls every layer tag reader on every tag. Input: one byte
// choosing the reassembly buffer size, then packets, each a big-endian u16
// prefix (bit 15: payload without RTP header, bits 0-14: length) and its
// bytes. Buffer and packets live in exactly sized heap blocks, so any access
// outside them is caught by AddressSanitizer.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"

namespace {

// Each packet is copied to the heap and given to the decoder in one of two ways, then its tags are
// walked: hasTag, readEverything, nextTag, and finishPacket once none is left. The decoder and its
// buffer last for the whole input, so state can pass from packet to packet. The Records block
// lasts even longer, being shared by all inputs of the process.
void check(bool condition) {
    if (!condition) std::abort();
}

// Nothing here is cleared between tags, so a reader that refuses a tag may leave the values of an
// earlier one. The checks on counts ignore the readers' results and must hold either way.
struct Records {
    VCDDomeInfo dome;
    VCDMotionMap motion;
    VCDBlockTrackingMap tracking;
    VCDPolarMap polar;
    VCDAlarmChanges changes;
    VCDDomePositions positions;
    VCDCrowdDensity crowd;
    VCDAlarmEvent event;
    VCDAlarmEventExt eventExt;
    VCDStatusFlags status;
    VCDCounters counters;
    VCDCellMapHeader cellHeader;
    VCDMapHeader mapHeader;
    C_VCDBoxList boxes;
    std::uint8_t digest[16];
    std::uint16_t name[33];
    // Shared by three map readers, which are told of different sizes: all 27060 bytes, 4320 and
    // 9020.
    std::uint8_t cells[3 * 9020];
};

// Calls the readers without looking at the tag's id, so each one also meets tags meant for the
// others.
void readEverything(const C_VCDLayerDecoder& d, Records& r) {
    std::uint16_t a16, b16, c16, d16;
    std::uint32_t a, b, c, e;
    std::uint8_t id;
    VCDTimeWords s, f;
    BitReader data;
    (void)d.decodeDomeInfo(r.dome);
    (void)d.decodeLayerInfo(a16, a, b);
    (void)d.decodeLayerInfoTimes(a16, s, f);
    (void)d.decodeFrameInfo(a16, b16, c16);
    (void)d.decodeFrameInfoExt(a16, b16, c16, d16);
    (void)d.decodeAlarmFlags(a);
    (void)d.decodeMotionMap(r.motion);
    (void)d.decodeBlockTrackingMap(r.tracking);
    (void)d.decodeBlockTrackingMapPolar(r.polar);
    (void)d.decodeEventState(a);
    (void)d.decodeSyncInfo(a, b, c);
    (void)d.decodeAlarmChanges(r.changes);
    check(r.changes.count <= VCD_MAX_LIST_ENTRIES);
    (void)d.decodeDomePositionList(r.positions);
    check(r.positions.count <= VCD_MAX_LIST_ENTRIES);
    if (d.decodeTransparentData(a, a16, data)) {
        // The data is the tag less six bytes: a tag of length 20 must give 14.
        check(data.size() + 6 == d.getTagLength());
        // The bytes are read only so that an access outside the block shows up.
        for (std::uint32_t i = 0; i < data.size(); ++i) e = data.data()[i];
    }
    (void)d.decodeSystemEvent(a, b, c);
    (void)d.decodeStdEvent1(a, b, c);
    (void)d.decodeStdEvent2(a, b, c, e);
    (void)d.decodeCrowdDensity(r.crowd);
    check(r.crowd.count <= VCD_MAX_CROWD_LEVELS);
    (void)d.decodeAlarmEvent(r.event);
    (void)d.decodeAlarmEventExt(r.eventExt);
    (void)d.decodeConfigInfo(id, r.digest);
    (void)d.decodeConfigInfo(id, nullptr);
    (void)d.decodeConfigHash(id, r.digest);
    (void)d.decodeConfigName(r.name, 33);
    (void)d.decodeConfigName(r.name, 0);
    (void)d.decodeCellValueMap(r.cellHeader, a16, r.cells, sizeof r.cells);
    (void)d.decodeCellBitMap(r.cellHeader, r.cells, 4320);
    (void)d.decodeStatusFlags(r.status);
    (void)d.decodeCounter(r.counters);
    check(r.counters.count <= VCD_MAX_COUNTERS);
    for (int form = 0; form < 3; ++form) {
        const bool ok = form == 0   ? d.decodeFlameDetectionInfo(r.boxes)
                        : form == 1 ? d.decodeSmokeDetectionInfo(r.boxes)
                                    : d.decodeDetectionInfo2(r.boxes);
        // The box list is read only after a success, since all three forms fill the same one.
        if (ok)
            for (std::uint32_t i = 0; i < r.boxes.count(); ++i) e = r.boxes[i].x1;
    }
    (void)d.decodeObjectState(a, a16);
    (void)d.decodeIlluminationMap(r.mapHeader, r.cells, 9020);
    (void)d.decodeValue32(a);
    (void)d.decodeGOCStreamId(a);

    BitReader payload;
    d.getTagReader(payload);
    C_VCDTagListReader list(payload);
    std::uint8_t b1, b2;
    // The walk itself is the test; the body stays empty and the loop ends when next returns false.
    while (list.next(a, b, b1, b2)) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    if (size < 1) return 0;
    // From 16 to 4096 bytes: a first byte of 3 gives 64.
    const std::uint32_t capacity = 16u + 16u * input[0];
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[capacity]);
    static Records* records = new Records();
    C_VCDLayerDecoder_RTP* decoder = createVCDLayerDecoder_RTP(buffer.get(), capacity);
    check(decoder != nullptr);
    std::uint8_t scratch[512];

    std::size_t pos = 1;
    while (pos + 2 <= size) {
        const std::uint32_t prefix = bigEndian::load16(input + pos);
        pos += 2;
        std::uint32_t length = prefix & 0x7FFF;
        // A length beyond the input is cut to what is left, so the last packet may be shorter than
        // its prefix says.
        if (length > size - pos) length = static_cast<std::uint32_t>(size - pos);
        std::unique_ptr<std::uint8_t[]> packet(new std::uint8_t[length == 0 ? 1 : length]);
        if (length != 0) std::memcpy(packet.get(), input + pos, length);
        pos += length;

        // For example, prefix 0x8005 appends five bytes as bare payload, while 0x0005 decodes five
        // bytes as an RTP packet.
        if ((prefix & 0x8000) != 0)
            (void)decoder->appendData(packet.get(), length, false);
        else
            decoder->decodePacket(packet.get(), length);

        std::uint16_t peekId;
        std::uint32_t peekLength;
        std::uint8_t peekLayer;
        if (decoder->peekTagHeader(peekId, peekLength, peekLayer)) {
            BitWriter writer;
            writer.init(scratch, sizeof scratch);
            BitReader found;
            if (decoder->findTag(peekId, writer, found)) check(found.size() <= sizeof scratch);
        }
        int guard = 0;
        while (decoder->hasTag()) {
            check(decoder->getTagLength() <= capacity);
            // The whole tag must lie in the buffer: with a capacity of 64, a tag at offset 60 may
            // be 4 bytes long but not 5.
            check(decoder->getTagData() >= buffer.get() &&
                  decoder->getTagData() + decoder->getTagLength() <= buffer.get() + capacity);
            check(decoder->getLayer() <= 15);
            readEverything(*decoder, *records);
            decoder->nextTag();
            // Stops a walk that no longer advances; the buffer never exceeds 4096 bytes, so tags
            // of at least one byte each cannot outnumber this.
            check(++guard <= 4096);
        }
        decoder->finishPacket();
        check(decoder->getTagLength() <= capacity);
    }
    // Must come before the return, which frees the buffer the decoder was given.
    destroyVCDLayerDecoder_RTP(decoder);
    return 0;
}
