// Feeds arbitrary RTP packets to the overlay display the way the plug-in
// does (frame end on the marker bit, history cleared on a sequence gap, the
// tags to the feeders) with frame ticks between them, and checks the
// display's state after each packet. Input: a byte of display flags
// (bit 0: trajectories, bit 1: status strips, bit 2: objects), then
// packets, each after its 2-byte big-endian length.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/overlay/kiv_objects/display_kiv_objects.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/vcd_tags.h"

namespace {

// Calls abort itself, not assert, so that a failed condition stops the run in builds with NDEBUG
// too.
void check(bool condition) {
    if (!condition) std::abort();
}

struct Feeder {
    explicit Feeder(DisplayKIVObjects& d)
        : display(d), buffer(1 << 16), decoder(BitWriter(buffer.data(), static_cast<std::uint32_t>(buffer.size()))),
          motion(std::make_unique<VCDMotionMap>()), polar(std::make_unique<VCDPolarMap>()) {}

    // Call only after decodePacket has accepted a packet. Each tag is either decoded here and
    // handed over as a value, or passed on as raw bytes for the display to parse; finishPacket
    // closes the packet once the tags run out.
    void tags() {
        for (; decoder.hasTag(); decoder.nextTag()) {
            BitReader tag;
            decoder.getTagReader(tag);
            const std::uint8_t* data = tag.current();
            const std::uint32_t size = tag.bytesLeft();
            switch (decoder.getTagId()) {
            case VCD_FrameInfoTag: {
                std::uint16_t skip = 0, width = 0, height = 0;
                // A zero width or height decodes well but is dropped here, so setImageSize gets
                // only non-zero sizes.
                if (decoder.decodeFrameInfo(skip, width, height) && width != 0 && height != 0)
                    (void)display.setImageSize(width, height);
                break;
            }
            case VCD_AlarmFlagsTag: {
                std::uint32_t flags = 0;
                if (decoder.decodeAlarmFlags(flags)) display.setStatusWord(flags);
                break;
            }
            case VCD_MotionMapTag:
                if (decoder.decodeMotionMap(*motion)) display.setMotionMap(*motion);
                break;
            case VCD_ObjectPropTag:
                display.processObjectPacket(data, size);
                break;
            case VCD_ObjectExtensionTag:
                display.processObjectExtension(data, size);
                break;
            case VCD_BlockTrackingMapPolarTag:
                if (decoder.decodeBlockTrackingMapPolar(*polar)) display.setBlockMap(*polar);
                break;
            case VCD_CrowdDensityTag: {
                VCDCrowdDensity crowd{};
                if (decoder.decodeCrowdDensity(crowd)) display.setCrowdDensity(crowd);
                break;
            }
            case VCD_DomeInfoTag: {
                VCDDomeInfo dome{};
                if (decoder.decodeDomeInfo(dome)) display.setDomeState(dome);
                break;
            }
            case VCD_FaceObjectPropertiesTag:
                display.processFacePacket(data, size);
                break;
            case VCD_FlameDetectionInfoTag:
            case VCD_SmokeDetectionInfoTag: {
                C_VCDBoxList boxes;
                // Both tags fill the same list type, so the tag id alone picks the decoder call
                // and the setter.
                const bool flame = decoder.getTagId() == VCD_FlameDetectionInfoTag;
                if (flame ? decoder.decodeFlameDetectionInfo(boxes) : decoder.decodeSmokeDetectionInfo(boxes)) {
                    if (flame) {
                        display.setFlameBoxes(boxes);
                    } else {
                        display.setSmokeBoxes(boxes);
                    }
                }
                break;
            }
            default:
                break;
            }
        }
        (void)decoder.finishPacket();
    }

    DisplayKIVObjects& display;
    // Must stay declared before decoder: members are built in declaration order, and decoder's
    // BitWriter takes this vector's address. Resizing it later could move the storage from under
    // the writer.
    std::vector<std::uint8_t> buffer;
    C_VCDLayerDecoder_RTP decoder;
    std::unique_ptr<VCDMotionMap> motion;
    std::unique_ptr<VCDPolarMap> polar;
};

// widest and highest: the largest canvas sizes so far (the pending area
// is clamped to the size at the time it grew).
void checkState(const DisplayKIVObjects& d, int widest, int highest) {
    check(d.currentTable == 0 || d.currentTable == 1);
    // setStatusWord is given any 32-bit value, yet only the five lowest bits may remain in
    // statusBits.
    check(d.statusBits <= 0x1F);
    const Gdiplus::Rect& p = d.pendingRect;
    if (!DisplayVCD::isEmpty(p)) {
        // After a canvas shrinks from 704 to 352 wide, an area reaching x = 700 still passes,
        // because widest stays 704.
        check(p.X >= 0 && p.Y >= 0 && p.X + p.Width <= widest && p.Y + p.Height <= highest);
    }
    for (const ObjectTable& t : d.objectTables) {
        std::uint32_t sum = 0;
        for (std::uint32_t s = 0; s < ObjectTable::segmentCount; ++s) sum += t.count(s);
        check(sum == t.total());
    }
    for (const auto& [id, h] : d.trajectoryHistories.histories()) {
        // The two lists run in parallel, one base point for each centre point.
        check(h.centrePoints.size() == h.basePoints.size());
    }
    for (const ObjectMark& m : d.objectMarks.marks()) check(m.steps >= 0 && m.steps <= ObjectMarks::kSteps);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // 0x100 is set whatever the input. A first byte of 5 (bits 0 and 2) gives 0x100 | 0x90 | 0x63
    // = 0x1F3.
    unsigned flags = 0x100;
    if ((data[0] & 1) != 0) flags |= 0x90;
    if ((data[0] & 2) != 0) flags |= 0x08;
    if ((data[0] & 4) != 0) flags |= 0x63;
    Canvas canvas(nullptr, nullptr);
    canvas.setDisplayFlags(flags);
    auto display = std::make_unique<DisplayKIVObjects>();
    canvas.setPlane(0, display.get());
    Feeder feeder(*display);
    // Adding 1 wraps this to 0, so a first packet numbered 0 or 1 differs: 0 follows on, 1 counts
    // as a gap.
    std::uint16_t lastSequence = 0xFFFF;
    int widest = canvas.width();
    int highest = canvas.height();
    Time64 time = 0;
    std::size_t at = 1;
    while (at + 2 <= size) {
        const std::size_t length = static_cast<std::size_t>(data[at] << 8 | data[at + 1]);
        at += 2;
        // A packet cut short by the end of input ends the run; it is not fed in part.
        if (at + length > size) break;
        const std::uint8_t* packet = data + at;
        at += length;
        // Comes before the length test, so a record of length 0 serves as a bare tick.
        display->onMessage(Canvas::kFrameTick, 0, 0, Gdiplus::PointF());
        if (length < 12) continue;
        const auto sequence = static_cast<std::uint16_t>(packet[2] << 8 | packet[3]);
        // The top byte is widened before its shift; as an int, 0x80 or more would reach the sign
        // bit.
        const std::uint32_t rtp = static_cast<std::uint32_t>(packet[4]) << 24 | packet[5] << 16 | packet[6] << 8 |
                                  packet[7];
        // After 500, both 502 and a repeated 500 are gaps, but 0 never is, whatever came before
        // it.
        const bool gap = sequence != static_cast<std::uint16_t>(lastSequence + 1) && sequence != 0;
        lastSequence = sequence;
        // The frame ends before this packet's own tags are fed, so they land after the frame end.
        if ((packet[1] & 0x80) != 0) display->endFrame();
        // The 32-bit timestamp is widened with no wrap tracking, so time may jump backwards
        // between packets.
        time = rtp;
        canvas.setFrameTime(time);
        if (gap) display->clearHistory();
        // A refused packet feeds no tags, but the state is still checked below.
        if (feeder.decoder.decodePacket(packet, static_cast<std::uint32_t>(length))) feeder.tags();
        widest = std::max(widest, canvas.width());
        highest = std::max(highest, canvas.height());
        checkState(*display, widest, highest);
    }
    // Runs even when the input held no packet, so these steps are also tried on an empty display.
    display->setFrameTime();
    display->updateObjectMarks();
    display->fadeMarks();
    checkState(*display, widest, highest);
    // display is destroyed before canvas, as locals go in reverse order, so the canvas must let go
    // of the pointer first.
    canvas.setPlane(0, nullptr);
    return 0;
}
