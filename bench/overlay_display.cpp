// The overlay display fed as the plug-in feeds it: one metadata frame of 32
// moving objects (object packets, a frame tick, the frame end), and the
// whole sample recording packet by packet.
#include "common/overlay/kiv_objects/display_kiv_objects.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/object_encoder.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "sample_recording.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Used both to build the packets and to check the display's object count, so the two cannot drift
// apart.
constexpr std::uint32_t kObjects = 32;

// Encodes one object as a rectangle 12 wide and 30 high with its top left corner at x, y. The
// steps are chained through ok, so the first failure stops the rest and an empty packet is
// returned.
std::vector<std::uint8_t> objectPacket(std::uint32_t id, std::int32_t x, std::int32_t y) {
    VCDObjectProperties shape;
    initVCDObjectProperties(shape);
    bool ok = shape.begin(x, y) && shape.addPoint(x + 12, y) && shape.addPoint(x + 12, y + 30) &&
              shape.addPoint(x, y + 30) && shape.close();
    std::vector<std::uint8_t> buffer(1024, 0);
    C_VCDObjectEncoder enc(BitWriter(buffer.data(), 1024));
    // Every fourth id gets the flag value 0x10, which is 8 of the 32 objects; the others get 0.
    ok = ok && enc.beginObject(id, id % 4 == 0 ? 0x10 : 0, 0) && enc.putCurrentShape(shape);
    const std::uint8_t classTag[] = {90, 16};
    ok = ok && enc.putSubTag(VCD_ObjectClassTag, classTag, 2);
    if (!ok) return {};
    buffer.resize(enc.getWriter().byteLength());
    return buffer;
}

void BM_DisplayFrameOf32Objects(benchmark::State& state) {
    // Sixteen frames are encoded in advance, so the loop measures the display and not the encoder.
    std::vector<std::vector<std::vector<std::uint8_t>>> frames;
    for (int f = 0; f < 16; ++f) {
        std::vector<std::vector<std::uint8_t>> packets;
        for (std::uint32_t i = 0; i < kObjects; ++i) {
            // Objects stand in 8 columns 80 apart and 4 rows 120 apart, and move 3 right and 1
            // down per frame. Object i = 10 in frame 2 is at 2 * 80 + 6 = 166, 1 * 120 + 2 = 122.
            packets.push_back(objectPacket(i + 1, static_cast<std::int32_t>((i % 8) * 80 + f * 3),
                                           static_cast<std::int32_t>((i / 8) * 120 + f)));
        }
        frames.push_back(std::move(packets));
    }
    Canvas canvas(nullptr, nullptr);
    canvas.setDisplayFlags(0xFFFF);
    DisplayKIVObjects display;
    canvas.setPlane(0, &display);
    (void)display.setImageSize(704, 576);
    Time64 time = 0;
    std::size_t frame = 0;
    for (auto _ : state) {
        // The order within an iteration matters: the new time is set, the previous frame is ended,
        // and only then do the new packets and the tick arrive. The first pass ends a frame that
        // is still empty.
        canvas.setFrameTime(time);
        display.endFrame();
        // Wraps round the sixteen frames, so the objects jump back to their starting places after
        // the last one.
        for (const auto& packet : frames[frame % frames.size()]) {
            display.processObjectPacket(packet.data(), static_cast<std::uint32_t>(packet.size()));
        }
        display.onMessage(Canvas::kFrameTick, 0, 0, Gdiplus::PointF());
        // Each object has its own id, so a complete frame holds exactly 32. The explicit break is
        // needed because SkipWithError does not leave a range-based loop that is already running.
        if (display.currentObjects().total() != kObjects) {
            state.SkipWithError("an object packet did not decode");
            break;
        }
        time += 3600;
        ++frame;
    }
    // The display is declared after the canvas and is destroyed first, so the canvas must let go
    // of it before the scope ends.
    canvas.setPlane(0, nullptr);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kObjects);
}
BENCHMARK(BM_DisplayFrameOf32Objects);

// Every packet of the sample: decoded and its display tags fed.
void BM_DisplaySampleRecording(benchmark::State& state) {
    const auto& packets = sampleRecording();
    // Working memory for the decoder, which is handed a pointer to it; the vector must outlive the
    // decoder and keep its size.
    std::vector<std::uint8_t> buffer(1 << 16);
    C_VCDLayerDecoder_RTP decoder(BitWriter(buffer.data(), static_cast<std::uint32_t>(buffer.size())));
    // One map on the heap, reused for every motion map tag in all passes.
    auto motion = std::make_unique<VCDMotionMap>();
    for (auto _ : state) {
        // Canvas and display are built anew for each pass, so no objects or maps carry over from
        // the end of the recording to its start. Their construction is part of the measured time.
        Canvas canvas(nullptr, nullptr);
        canvas.setDisplayFlags(0xFFFF);
        DisplayKIVObjects display;
        canvas.setPlane(0, &display);
        std::uint32_t objects = 0;
        for (const capture::RtpPacket& p : packets) {
            // In an RTP header the top bit of byte 1 is the marker.
            if ((p.bytes[1] & 0x80) != 0) display.endFrame();
            // Bytes 4 to 7 are the RTP timestamp, high byte first. The first is widened to Time64
            // before the shift by 24, so a set top bit cannot turn the result negative.
            canvas.setFrameTime(static_cast<Time64>(p.bytes[4]) << 24 | p.bytes[5] << 16 | p.bytes[6] << 8 | p.bytes[7]);
            // A packet that does not decode is passed over without a tick, but the frame time has
            // been moved to its timestamp by then.
            if (!decoder.decodePacket(p.bytes.data(), static_cast<std::uint32_t>(p.bytes.size()))) continue;
            for (; decoder.hasTag(); decoder.nextTag()) {
                BitReader tag;
                decoder.getTagReader(tag);
                switch (decoder.getTagId()) {
                case VCD_FrameInfoTag: {
                    std::uint16_t skip = 0, width = 0, height = 0;
                    // The display gets a size only if the tag decoded; otherwise the zeros above
                    // would reach it.
                    if (decoder.decodeFrameInfo(skip, width, height)) (void)display.setImageSize(width, height);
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
                    // Object data goes on still encoded: the display does that decoding itself,
                    // from the tag's current position to its end.
                    display.processObjectPacket(tag.current(), tag.bytesLeft());
                    ++objects;
                    break;
                default:
                    break;
                }
            }
            (void)decoder.finishPacket();
            display.onMessage(Canvas::kFrameTick, 0, 0, Gdiplus::PointF());
        }
        // Detached inside the loop, before this pass's display is destroyed.
        canvas.setPlane(0, nullptr);
        benchmark::DoNotOptimize(objects);
    }
    // Items are packets, including the ones that did not decode.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * packets.size()));
}
BENCHMARK(BM_DisplaySampleRecording);

}  // namespace
