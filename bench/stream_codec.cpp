// The metadata stream end to end, in packets per second: encoding frames of
// a scene like the sample recording's, and decoding the sample recording
// with every reader (framing, each tag, objects, trajectories, maps). The
// dump as text is measured in stream_dump.cpp.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/capture/capture_file.h"
#include "sample_recording.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/layer_encoder.h"
#include "common/share/vcd/metadata/map_coder.h"
#include "common/share/vcd/metadata/object_decoder.h"
#include "common/share/vcd/metadata/object_encoder.h"
#include "common/share/vcd/metadata/trajectory.h"
#include "common/share/vcd/metadata/vcd_tags.h"

namespace {

// Takes the place of a transport: it ignores the content of a packet and adds up number and size,
// which become the rates after the loop.
class CountingSink final : public VCDPacketSink {
public:
    void receivePacket(const std::uint8_t*, std::uint32_t length) override {
        ++packets;
        bytes += length;
    }
    std::uint64_t packets = 0;
    std::uint64_t bytes = 0;
};

// Frames of four people with polygon shapes, a trajectory per frame and the
// maps every fifth frame.
void BM_EncodeFrames(benchmark::State& state) {
    std::vector<std::uint8_t> scratch(16384);
    // The writer works on the vector's memory, so scratch must not be resized while the encoder is
    // in use.
    C_VCDLayerEncoder_RTP encoder(BitWriter(scratch.data(), 16384));
    CountingSink sink;
    encoder.setPacketSink(&sink);
    // Shared by the trajectories of all frames and declared outside the loop, since each one is
    // given its address.
    C_VCDDynamicListAllocator<C_VCDTrajectoryControlPoint> points;
    auto motion = std::make_unique<VCDMotionMap>();
    auto polar = std::make_unique<VCDPolarMap>();
    std::memset(motion.get(), 0, sizeof *motion);
    std::memset(polar.get(), 0, sizeof *polar);
    motion->width = polar->width = 44;
    motion->height = polar->height = 36;
    polar->magnitudeBits = 2;
    polar->angleBits = 5;
    // Marks the same 8 by 4 block in both maps, 32 of 1584 cells, so the coders see mostly empty
    // maps with one moving area.
    for (int r = 10; r < 18; ++r) {
        for (int c = 5; c < 9; ++c) {
            motion->cells[r][c] = 1;
            polar->cells[r][c] = 0x80 | 0x20 | 3;
        }
    }
    auto motionCoder = std::make_unique<C_VCDMotionMapCoder>();
    auto polarCoder = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
    std::uint32_t frame = 0;
    for (auto _ : state) {
        // Time advances by 3600 for each frame: frame 2 has 7200. The unsigned product wraps after
        // 1193046 frames, which is well defined.
        const std::uint32_t ts = frame * 3600;
        benchmark::DoNotOptimize(encoder.beginFrame(ts, 0));
        benchmark::DoNotOptimize(encoder.putFrameInfo(0, 704, 576, 0));
        for (std::uint32_t id = 1; id <= 4; ++id) {
            // The object is written through the writer that beginTagPayload returns. beginObject
            // comes first, then the sub-tags, and putObject hands the finished record to the
            // encoder.
            C_VCDObjectEncoder object(encoder.beginTagPayload());
            // People move right by 2 each frame and start again at 600. In frame 0 the four stand
            // at 150, 300, 450 and 0. At x = 0 the left corners of the shape reach -12, so
            // negative coordinates are encoded too.
            const int x = static_cast<int>((frame * 2 + id * 150) % 600);
            const int y = 150 + static_cast<int>(id) * 30;
            VCDObjectProperties shape;
            // The shape is set up afresh before use, then gets seven corners, the first through
            // begin, and is closed before it is written.
            initVCDObjectProperties(shape);
            benchmark::DoNotOptimize(shape.begin(x, y - 60));
            benchmark::DoNotOptimize(shape.addPoint(x + 10, y - 55));
            benchmark::DoNotOptimize(shape.addPoint(x + 12, y - 30));
            benchmark::DoNotOptimize(shape.addPoint(x + 6, y));
            benchmark::DoNotOptimize(shape.addPoint(x - 6, y));
            benchmark::DoNotOptimize(shape.addPoint(x - 12, y - 30));
            benchmark::DoNotOptimize(shape.addPoint(x - 10, y - 55));
            benchmark::DoNotOptimize(shape.close());
            const std::uint8_t classBytes[2] = {80, 1};
            benchmark::DoNotOptimize(object.beginObject(id, 0, 0));
            benchmark::DoNotOptimize(object.putObjectMotion(32, 0));
            benchmark::DoNotOptimize(object.putSubTag(VCD_ObjectClassTag, classBytes, 2));
            benchmark::DoNotOptimize(object.putCurrentShape(shape));
            benchmark::DoNotOptimize(encoder.putObject(object));
        }
        C_VCDTrajectory trajectory(&points);
        trajectory.objectId = 1;
        // Equals the time step between frames, so the point times 0 to 24 count frames. The last
        // point stands for 24 * 3600 = 86400.
        trajectory.timeScale = 3600;
        for (std::uint32_t k = 0; k < 25; ++k) {
            C_VCDTrajectoryControlPoint p{};
            // The centre moves right by 2 per point, from 100 to 148, while its y cycles through
            // 200, 201 and 202. The box reaches 8 to each side and 30 up and down.
            p.time = k;
            p.centerX = static_cast<std::int16_t>(100 + 2 * k);
            p.centerY = static_cast<std::int16_t>(200 + (k % 3));
            p.left = static_cast<std::int16_t>(p.centerX - 8);
            p.right = static_cast<std::int16_t>(p.centerX + 8);
            p.top = static_cast<std::int16_t>(p.centerY - 30);
            p.bottom = static_cast<std::int16_t>(p.centerY + 30);
            p.hasMotion = 1;
            p.motionX = 32;
            benchmark::DoNotOptimize(trajectory.points.push_back(p));
        }
        benchmark::DoNotOptimize(encoder.putTrajectory(trajectory));
        // Empties the trajectory once the encoder has written it.
        trajectory.reset();
        // Frame 0 is included, so even a very short run encodes both maps.
        if (frame % 5 == 0) {
            BitWriter payload = encoder.beginTagPayload();
            // prepare looks at the map before the header is written. Header, time and cells must
            // follow in this order, because DecodeAll::compressedMaps reads a payload the same
            // way.
            motionCoder->prepare(*motion);
            benchmark::DoNotOptimize(motionCoder->encodeHeader(payload));
            benchmark::DoNotOptimize(payload.putU32(ts));
            benchmark::DoNotOptimize(motionCoder->encode(payload, *motion));
            benchmark::DoNotOptimize(encoder.putTagFrom(VCD_CompressedMotionMapTag, payload));
            // The previous payload has been handed over, so the second map begins with a new
            // writer.
            payload = encoder.beginTagPayload();
            polarCoder->prepare(*polar);
            benchmark::DoNotOptimize(polarCoder->encodeHeader(payload));
            benchmark::DoNotOptimize(payload.putU32(ts));
            benchmark::DoNotOptimize(polarCoder->encode(payload, *polar));
            benchmark::DoNotOptimize(encoder.putTagFrom(VCD_CompressedBlockTrackingMapPolarTag, payload));
        }
        // Switches between 0 and 1 from frame to frame.
        benchmark::DoNotOptimize(encoder.putAlarmFlags(frame & 1));
        benchmark::DoNotOptimize(encoder.putSyncInfo(ts, VCDTimeWords{0, ts}));
        benchmark::DoNotOptimize(encoder.endFrame());
        ++frame;
    }
    // An item is a packet that reached the sink, however many a frame produces; frames per second
    // are reported separately below.
    state.SetItemsProcessed(static_cast<std::int64_t>(sink.packets));
    state.SetBytesProcessed(static_cast<std::int64_t>(sink.bytes));
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frame), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EncodeFrames);

// Every tag of the recording through its reader.
struct DecodeAll {
    // An instance has to stay where it was built: the decoder writes into its buffer member, and
    // the trajectory holds the address of its allocator member.
    DecodeAll() : decoder(BitWriter(buffer, sizeof buffer)) {}

    // Opens one packet, visits its tags in order and closes it with finishPacket. Returns the
    // number of tags seen, including kinds that have no case below.
    std::uint64_t packet(const std::vector<std::uint8_t>& bytes) {
        std::uint64_t read = 0;
        decoder.decodePacket(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        for (; decoder.hasTag(); decoder.nextTag()) {
            ++read;
            switch (decoder.getTagId()) {
            case VCD_FrameInfoTag: {
                std::uint16_t s, w, h;
                benchmark::DoNotOptimize(decoder.decodeFrameInfo(s, w, h));
                break;
            }
            case VCD_LayerInfoTag: {
                std::uint16_t c;
                VCDTimeWords a, b;
                benchmark::DoNotOptimize(decoder.decodeLayerInfoTimes(c, a, b));
                break;
            }
            case VCD_AlarmFlagsTag:
            case VCD_EventStateTag: {
                std::uint32_t v;
                // Both readers run for either tag, so each of these tags also exercises a reader
                // meant for the other one.
                benchmark::DoNotOptimize(decoder.decodeAlarmFlags(v));
                benchmark::DoNotOptimize(decoder.decodeEventState(v));
                break;
            }
            case VCD_SyncInfoTag: {
                std::uint32_t a, b, c;
                benchmark::DoNotOptimize(decoder.decodeSyncInfo(a, b, c));
                break;
            }
            case VCD_ObjectStateTag: {
                std::uint32_t id;
                std::uint16_t mask;
                benchmark::DoNotOptimize(decoder.decodeObjectState(id, mask));
                break;
            }
            case VCD_AlarmChangesTag:
                benchmark::DoNotOptimize(decoder.decodeAlarmChanges(*changes));
                break;
            case VCD_ConfigHashTag: {
                // The digest array has to hold 16 bytes, as no size is passed along.
                std::uint8_t id, digest[16];
                benchmark::DoNotOptimize(decoder.decodeConfigHash(id, digest));
                break;
            }
            case VCD_ConfigNameTag: {
                std::uint16_t name[64];
                // The 64 counts 16-bit units, the size of the array, and not bytes.
                benchmark::DoNotOptimize(decoder.decodeConfigName(name, 64));
                break;
            }
            case VCD_MotionMapTag:
                benchmark::DoNotOptimize(decoder.decodeMotionMap(*motion));
                break;
            case VCD_BlockTrackingMapTag:
                benchmark::DoNotOptimize(decoder.decodeBlockTrackingMap(*tracking));
                break;
            case VCD_BlockTrackingMapPolarTag:
                benchmark::DoNotOptimize(decoder.decodeBlockTrackingMapPolar(*polar));
                break;
            case VCD_CompressedMotionMapTag:
            case VCD_CompressedBlockTrackingMapPolarTag:
                // Both compressed kinds have the same layout and share one reader; the flag picks
                // coder and map.
                compressedMaps(decoder.getTagId() == VCD_CompressedMotionMapTag);
                break;
            case VCD_ObjectPropTag:
                objectRecord();
                break;
            case VCD_TrajectoryTag:
                // Rescaling, interpolation and precision are applied to a complete trajectory
                // only. The reset below runs in both cases, so points from a failed decode cannot
                // end up in the next one.
                if (decoder.decodeTrajectory(trajectory)) {
                    trajectory.rescaleTime();
                    benchmark::DoNotOptimize(trajectory.interpolateDeltas());
                    trajectory.setPrecision(4);
                }
                trajectory.reset();
                break;
            default:
                break;
            }
        }
        decoder.finishPacket();
        return read;
    }

    // A payload is one header followed by any number of maps, each led by its time. A header or
    // map that cannot be read ends the work on this tag, and the caller goes on with the next.
    void compressedMaps(bool motionMaps) {
        BitReader reader;
        decoder.getTagReader(reader);
        if (motionMaps ? !motionCoder->decodeHeader(reader) : !polarCoder->decodeHeader(reader)) return;
        std::uint32_t time;
        // Testing the bytes left first makes the end of the payload the normal way out, without an
        // attempt to read a time that is not there.
        while (reader.bytesLeft() > 0 && reader.readU32(time)) {
            if (motionMaps) {
                // The size is known from the header alone, so it is copied into the map before its
                // cells are decoded.
                motion->width = motionCoder->width;
                motion->height = motionCoder->height;
                if (!motionCoder->decode(reader, *motion)) return;
            } else {
                polar->width = polarCoder->width;
                polar->height = polarCoder->height;
                if (!polarCoder->decode(reader, *polar)) return;
            }
        }
    }

    // Reads one object tag on two levels: decode takes the record from the payload, then the loop
    // walks its sub-tags much as packet walks tags. Kinds without a case are passed over.
    void objectRecord() {
        BitReader payload;
        decoder.getTagReader(payload);
        benchmark::DoNotOptimize(object->decode(payload));
        for (; object->hasSubTag(); object->nextSubTag()) {
            switch (object->getSubTagId()) {
            case VCD_ObjectMotionTag: {
                std::int16_t dx, dy;
                std::uint32_t duration;
                benchmark::DoNotOptimize(object->decodeObjectMotion(dx, dy, duration));
                break;
            }
            case VCD_ObjectClassTag: {
                std::uint8_t a, b;
                benchmark::DoNotOptimize(object->decodeObjectClass(a, b));
                break;
            }
            case VCD_ObjectCurrentPolygonShapeTag:
                // One shape object serves both polygon kinds and all objects, so it is cleared
                // before each use; otherwise corners of an earlier polygon could remain.
                initVCDObjectProperties(*shape);
                benchmark::DoNotOptimize(object->decodeObjectCurrentShape(*shape));
                break;
            case VCD_ObjectFirstPolygonShapeTag: {
                std::uint32_t first;
                initVCDObjectProperties(*shape);
                benchmark::DoNotOptimize(object->decodeObjectFirstShape(*shape, first));
                break;
            }
            case VCD_ObjectColorHistogramTag: {
                std::uint8_t colour[128], grey[16];
                benchmark::DoNotOptimize(object->decodeObjectColorHistogram(colour, grey));
                break;
            }
            case VCD_ObjectMetricMotionTag: {
                std::uint16_t v;
                benchmark::DoNotOptimize(object->decodeObjectVelocity(v));
                break;
            }
            case VCD_ObjectMetricSizeTag: {
                VCDViewedArea area;
                benchmark::DoNotOptimize(object->decodeObjectViewedArea(area));
                break;
            }
            default:
                break;
            }
        }
    }

    std::uint8_t buffer[4000];
    C_VCDLayerDecoder_RTP decoder;
    // The larger working objects are created once and reused for all packets, which keeps their
    // allocation out of the timed loop.
    std::unique_ptr<C_VCDObjectDecoder> object = std::make_unique<C_VCDObjectDecoder>();
    std::unique_ptr<VCDObjectProperties> shape = std::make_unique<VCDObjectProperties>();
    std::unique_ptr<VCDAlarmChanges> changes = std::make_unique<VCDAlarmChanges>();
    std::unique_ptr<VCDMotionMap> motion = std::make_unique<VCDMotionMap>();
    std::unique_ptr<VCDBlockTrackingMap> tracking = std::make_unique<VCDBlockTrackingMap>();
    std::unique_ptr<VCDPolarMap> polar = std::make_unique<VCDPolarMap>();
    std::unique_ptr<C_VCDMotionMapCoder> motionCoder = std::make_unique<C_VCDMotionMapCoder>();
    std::unique_ptr<C_VCDBlockTrackingMapPolarCoder> polarCoder = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
    // Must stay above trajectory: members are built in this order and destroyed in reverse, so the
    // allocator exists before the trajectory and outlives it.
    C_VCDDynamicListAllocator<C_VCDTrajectoryControlPoint> points;
    C_VCDTrajectory trajectory{&points};
};

void BM_DecodeSampleRecording(benchmark::State& state) {
    // The first call reads the file, and here that happens before timing starts.
    const auto& packets = sampleRecording();
    // A read error ends the program inside sampleRecording, so this test is reached with a capture
    // that was read but may hold no packets.
    if (packets.empty()) {
        state.SkipWithError("data/samples/mob-scene.pcap not readable");
        return;
    }
    // One decoder handles all passes, so what it keeps from the end of the recording is still
    // there when the first packet comes round again.
    auto decode = std::make_unique<DecodeAll>();
    std::uint64_t tags = 0;
    for (auto _ : state) {
        for (const auto& p : packets) tags += decode->packet(p.bytes);
    }
    // Items are packets over all passes. The tag count also covers all passes and is turned into
    // tags per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * packets.size()));
    state.counters["tags"] = benchmark::Counter(static_cast<double>(tags), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeSampleRecording);

}  // namespace
