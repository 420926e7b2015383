// make_sample_recording: writes the synthetic man-overboard recording (a
// pcap of the metadata stream) with the stream's own encoders.
//
//   make_sample_recording [--seconds N] [--seed N] [--recorded STORED.pcap] [--background PNG] OUT.pcap
//
// With --recorded the same scene is also written as the recorder stores it
// (the compact stored form: a group a second per layer, people as whole
// tracks with their property histories). With --background the scene's
// picture (deck, rail, hull and water) is written as a PNG.
//
// The output depends only on the arguments: capture times, RTP times and
// the scene's randomness are all fixed by them.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/capture/capture_file.h"
#include "common/foundation/md5.h"
#include "common/foundation/time64.h"
#include "common/share/vcd/metadata/layer_encoder.h"
#include "common/share/vcd/metadata/list_allocator.h"
#include "common/share/vcd/metadata/map_coder.h"
#include "common/share/vcd/metadata/object_encoder.h"
#include "common/share/vcd/metadata/trajectory.h"
#include "mob_scene.h"
#include "recorded_scene.h"
#include "scene_picture.h"

namespace {

using mobscene::Frame;
using mobscene::Person;

// 3600 ticks at 25 frames a second. The 40000 microsecond step in writeCapture() and the 6 x 600
// ticks in putPerson() hold the same rate as plain numbers, so a new frame rate means changing
// them too.
constexpr std::uint32_t kTicksPerFrame = 90000 / mobscene::kFramesPerSecond;
// main() allows at most 3600 seconds, which add less than 324000000 ticks, so the 32-bit RTP time
// does not wrap within a recording.
constexpr std::uint32_t kFirstRtpTime = 0x12340000;
// 2024-06-01 10:00:00 UTC.
constexpr std::int64_t kFirstCaptureSecond = 1717236000;
constexpr std::uint32_t kDefaultSeed = 20240601;

// Directions of the polar map's 32 angle codes, x and y times 1000.
constexpr int kDirections[32][2] = {
    {1000, 0},    {981, 195},   {924, 383},   {831, 556},   {707, 707},   {556, 831},   {383, 924},
    {195, 981},   {0, 1000},    {-195, 981},  {-383, 924},  {-556, 831},  {-707, 707},  {-831, 556},
    {-924, 383},  {-981, 195},  {-1000, 0},   {-981, -195}, {-924, -383}, {-831, -556}, {-707, -707},
    {-556, -831}, {-383, -924}, {-195, -981}, {0, -1000},   {195, -981},  {383, -924},  {556, -831},
    {707, -707},  {831, -556},  {924, -383},  {981, -195},
};

// Picks the direction with the largest dot product, which is the nearest in angle whatever the
// length of the vector. For (0, 16) code 8 wins with 16000. On a tie the lower code stays, and (0,
// 0) gives 0, so callers leave out people without motion.
std::uint8_t angleCode(int dx, int dy) {
    int best = 0;
    long bestDot = -1L << 40;
    for (int k = 0; k < 32; ++k) {
        const long dot = static_cast<long>(dx) * kDirections[k][0] + static_cast<long>(dy) * kDirections[k][1];
        if (dot > bestDot) {
            bestDot = dot;
            best = k;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// Must name the same instant as kFirstCaptureSecond, or the times inside the stream drift from the
// capture's own.
Time64 firstUtcTime() {
    const CalendarTime start{2024, 6, 6, 1, 10, 0, 0, 0};
    std::uint64_t fileTime = 0;
    (void)calendarToFileTime(start, fileTime);  // a date in range
    // File time counts 100 ns steps, 10000000 a second; times 9 / 1000 makes that 90000, the tick
    // rate of the RTP times.
    return (fileTime - kTime64EpochFileTime) * 9 / 1000;
}

// Keeps each frame's packets for the capture.
class CaptureSink final : public VCDPacketSink {
public:
    // Copies the bytes, because the packets are written to the capture only after the frame has
    // ended.
    void receivePacket(const std::uint8_t* bytes, std::uint32_t length) override {
        packets.emplace_back(bytes, bytes + length);
    }
    // Holds one frame's packets at a time; writeCapture() empties it.
    std::vector<std::vector<std::uint8_t>> packets;
};

struct TrackPoint {
    int frame;
    Person person;
};

// The person's polygon as the object record carries it; false when it
// makes no shape.
[[nodiscard]] bool shapeOf(const Person& p, VCDObjectProperties& shape) {
    // Resets the shape, then begins, adds and closes in that order. The polygon needs at least one
    // point, since its first is read without a check. The area, centre, base and box that callers
    // read are to be used only after a true result.
    initVCDObjectProperties(shape);
    if (!shape.begin(p.polygon[0].x, p.polygon[0].y)) return false;
    for (std::size_t i = 1; i < p.polygon.size(); ++i) {
        if (!shape.addPoint(p.polygon[i].x, p.polygon[i].y)) return false;
    }
    return shape.close();
}

// Metric values: speed in 1/64 m/s, area in 1/100 m2, sizes in cm.
struct Metrics {
    std::uint16_t speed, area, width, height;
};
// Works from pixels per metre at the person's place, so the values depend on where the person
// stands in the picture as well as on the size there.
Metrics metricsOf(const Person& p, const VCDObjectProperties& shape) {
    // Motion is in 1/16 pixel per frame. A motion of (32, 0) is 2 pixels a frame or 50 a second;
    // at 50 pixels per metre that is 1 m/s, stored as 64.
    const double pixelsPerSecond =
        std::sqrt(double(p.motionX) * p.motionX + double(p.motionY) * p.motionY) / 16.0 * mobscene::kFramesPerSecond;
    const auto speed = static_cast<std::uint16_t>(std::min(65535.0, pixelsPerSecond / p.pixelsPerMetre * 64.0));
    const double metresWide = (p.right - p.left) / p.pixelsPerMetre;
    const double metresHigh = (p.bottom - p.top) / p.pixelsPerMetre;
    // Square pixels need the scale squared: 5000 of them at 100 pixels per metre are 0.5 m2,
    // stored as 50.
    const auto area = static_cast<std::uint16_t>(shape.area / (p.pixelsPerMetre * p.pixelsPerMetre) * 100.0);
    const auto width = static_cast<std::uint16_t>(metresWide * 100.0);
    const auto height = static_cast<std::uint16_t>(metresHigh * 100.0);
    return Metrics{speed, area, width, height};
}

// The person as the stored form keeps it: the shape's centroid, foot point
// and box, the motion and the metric values.
mobscene::RecordedPerson recordedPerson(const Person& p) {
    // The result can be ignored only because frame() has put every person through putPerson()
    // before it calls this. The point's time is left for frame() to fill in.
    auto shape = std::make_unique<VCDObjectProperties>();
    (void)shapeOf(p, *shape);  // putPerson refuses a person without a shape
    const Metrics m = metricsOf(p, *shape);
    mobscene::RecordedPerson r;
    r.id = p.id;
    storedrec::TrackPoint& t = r.point;
    t.centerX = static_cast<std::int16_t>(shape->center.x);
    t.centerY = static_cast<std::int16_t>(shape->center.y);
    t.baseX = static_cast<std::int16_t>(shape->base.x);
    t.baseY = static_cast<std::int16_t>(shape->base.y);
    t.left = static_cast<std::int16_t>(shape->box.x0);
    t.top = static_cast<std::int16_t>(shape->box.y0);
    t.right = static_cast<std::int16_t>(shape->box.x1);
    t.bottom = static_cast<std::int16_t>(shape->box.y1);
    t.motionX = static_cast<std::int16_t>(p.motionX);
    t.motionY = static_cast<std::int16_t>(p.motionY);
    // A person's first frame has no earlier position to have moved from.
    t.hasMotion = !p.firstFrame;
    // Keeps one bit of the flags, the one fillMaps() treats as the alarm mark.
    t.flags = static_cast<std::uint8_t>(p.flags & 0x40);
    r.certainty = p.certainty;
    r.speed = m.speed;
    r.size[0] = m.area;
    r.size[1] = m.width;
    r.size[2] = m.height;
    return r;
}

// Turns the scene into the metadata stream frame by frame. Each frame() call draws one Frame from
// the scene, encodes it through encoder_, whose packets gather in sink_, and writes them to the
// capture. The capture and the optional recorded scene belong to the caller and must outlive this
// object. After a failed frame() the run is over; error() tells which item failed.
class Recorder {
public:
    // With `recorded`, the scene is also written in the stored form.
    Recorder(std::uint32_t seed, capture::CaptureWriter& capture, mobscene::RecordedScene* recorded)
        : scene_(seed), capture_(capture), recorded_(recorded), scratch_(16384), encoder_(BitWriter(scratch_.data(), 16384)) {
        // Registered before any frame is begun, so that no packet is missed.
        encoder_.setPacketSink(&sink_);
        const char config[] = "mob-scene starboard aft: 3D man-overboard, ROFO zone along the rail";
        // The digest leaves out the closing NUL. The text is fixed, so every recording carries the
        // same configuration hash.
        md5Digest(config, sizeof config - 1, Md5Digest(digest_, 16));
        polarCoder_ = std::make_unique<C_VCDBlockTrackingMapPolarCoder>();
        motionCoder_ = std::make_unique<C_VCDMotionMapCoder>();
        polarMap_ = std::make_unique<VCDPolarMap>();
        motionMap_ = std::make_unique<VCDMotionMap>();
    }

    bool frame();
    const char* error() const { return error_; }

private:
    // Stores the pointer, not a copy, so the text must live as long as the recorder: a literal, or
    // the text held by recorded_.
    bool fail(const char* what) {
        error_ = what;
        return false;
    }
    bool putPerson(const Person& p, std::uint32_t rtpTime, int frame);
    bool putTrajectory(std::uint32_t id, int frames, std::uint32_t rtpTime);
    void fillMaps(const Frame& f);
    bool putMaps(const Frame& f, std::uint32_t rtpTime);
    bool putBlockTracking(const Frame& f);
    bool writeCapture(int frame);

    mobscene::Scene scene_;
    capture::CaptureWriter& capture_;
    mobscene::RecordedScene* recorded_;
    // Must stay declared ahead of encoder_, whose BitWriter points into this buffer; members are
    // initialised in declaration order. It must not be resized later either.
    std::vector<std::uint8_t> scratch_;
    C_VCDLayerEncoder_RTP encoder_;
    CaptureSink sink_;
    std::uint8_t digest_[16];
    // The latest positions per person id, at most 75 each, from which trajectories are cut. People
    // who leave the scene keep their entry.
    std::map<std::uint32_t, std::deque<TrackPoint>> tracks_;
    // The flags of the frame before, so that frame() can see which alarms have just changed.
    std::uint32_t previousAlarms_ = 0;
    // Shared by all the trajectories; putTrajectory() resets each one before it returns.
    C_VCDDynamicListAllocator<C_VCDTrajectoryControlPoint> points_;
    std::unique_ptr<C_VCDBlockTrackingMapPolarCoder> polarCoder_;
    std::unique_ptr<C_VCDMotionMapCoder> motionCoder_;
    std::unique_ptr<VCDPolarMap> polarMap_;
    std::unique_ptr<VCDMotionMap> motionMap_;
    const char* error_ = "";
};

// Builds one object tag: the object is begun, its sub-tags are added one by one, and putObject()
// at the end hands it to the layer encoder. Any sub-tag that fails ends the frame. Two-byte values
// go high byte first, so a motion of -3 becomes FF FD.
bool Recorder::putPerson(const Person& p, std::uint32_t rtpTime, int frame) {
    C_VCDObjectEncoder object(encoder_.beginTagPayload());
    if (!object.beginObject(p.id, p.flags, 0)) return false;
    // Motion over one frame: 6 x 600 ticks.
    const std::uint8_t motion[6] = {
        static_cast<std::uint8_t>(p.motionX >> 8), static_cast<std::uint8_t>(p.motionX),
        static_cast<std::uint8_t>(p.motionY >> 8), static_cast<std::uint8_t>(p.motionY), 0, 6};
    const std::uint8_t objectClass[2] = {p.certainty, 1};
    if (!object.putSubTag(VCD_ObjectMotionTag, motion, 6) || !object.putSubTag(VCD_ObjectClassTag, objectClass, 2)) {
        return false;
    }
    // The same closed shape serves the current shape, the first shape and the metric values, so
    // these agree with one another.
    VCDObjectProperties shape;
    if (!shapeOf(p, shape) || !object.putCurrentShape(shape)) return false;
    // The first shape, with its time, goes out only in the frame where the person appears.
    if (p.firstFrame && !object.putFirstShape(shape, rtpTime)) return false;

    const Metrics m = metricsOf(p, shape);
    const std::uint16_t speed = m.speed, area = m.area, width = m.width, height = m.height;
    const std::uint8_t velocity[2] = {static_cast<std::uint8_t>(speed >> 8), static_cast<std::uint8_t>(speed)};
    const std::uint8_t size[6] = {static_cast<std::uint8_t>(area >> 8),  static_cast<std::uint8_t>(area),
                                  static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width),
                                  static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height)};
    if (!object.putSubTag(VCD_ObjectMetricMotionTag, velocity, 2) || !object.putSubTag(VCD_ObjectMetricSizeTag, size, 6)) {
        return false;
    }
    // The colour histogram once a second.
    if ((frame + static_cast<int>(p.id) * 5) % mobscene::kFramesPerSecond == 0) {
        // The id shifts the moment, so that people do not all send theirs in the same frame:
        // person 1 gets frames 20, 45 and so on.
        std::uint8_t colour[128] = {};
        std::uint8_t grey[16] = {};
        for (int bin = 0; bin < 128; ++bin) {
            const int distance = std::abs(bin - p.colourBin);
            // A peak of 40 at the person's own bin, falling by 5 a bin to 5 at distance 7; beyond
            // that every seventh bin holds 1 and the others 0.
            colour[bin] = static_cast<std::uint8_t>(distance < 8 ? 40 - 5 * distance : (bin % 7 == 0 ? 1 : 0));
        }
        for (int bin = 0; bin < 16; ++bin) grey[bin] = static_cast<std::uint8_t>(4 + (bin * 3 + p.colourBin) % 11);
        // The encoder writes straight into the object's buffer, and putSubTagFrom() then closes
        // the sub-tag around whatever length was written.
        BitWriter histogram = object.beginSubTagPayload();
        if (!encodeColorHistogram(histogram, colour, grey) ||
            !object.putSubTagFrom(VCD_ObjectColorHistogramTag, histogram)) {
            return false;
        }
    }
    return encoder_.putObject(object);
}

// The last `frames` frames of a track as a thinned trajectory.
bool Recorder::putTrajectory(std::uint32_t id, int frames, std::uint32_t rtpTime) {
    // An id never seen gets an empty track here. Fewer than two points make no path, which counts
    // as success with nothing written.
    const std::deque<TrackPoint>& track = tracks_[id];
    if (track.size() < 2) return true;
    // A track shorter than asked for is used whole; otherwise only its last points are.
    const std::size_t count = std::min<std::size_t>(track.size(), static_cast<std::size_t>(frames));
    const std::size_t first = track.size() - count;
    C_VCDTrajectory trajectory(&points_);
    trajectory.objectId = id;
    trajectory.timeScale = kTicksPerFrame;
    // Counts back from rtpTime, taken as the time of the last point. For 25 points in consecutive
    // frames the start lies 24 x 3600 = 86400 ticks earlier.
    trajectory.startTime = rtpTime - static_cast<std::uint32_t>(track.back().frame - track[first].frame) * kTicksPerFrame;
    for (std::size_t i = first; i < track.size(); ++i) {
        const Person& p = track[i].person;
        C_VCDTrajectoryControlPoint point{};
        point.centerX = static_cast<std::int16_t>(p.center.x);
        point.centerY = static_cast<std::int16_t>(p.center.y);
        point.left = static_cast<std::int16_t>(p.left);
        point.top = static_cast<std::int16_t>(p.top);
        point.right = static_cast<std::int16_t>(p.right);
        point.bottom = static_cast<std::int16_t>(p.bottom);
        point.motionX = static_cast<std::int16_t>(p.motionX);
        point.motionY = static_cast<std::int16_t>(p.motionY);
        // The first point carries no motion mark, since its motion leads in from a frame outside
        // this trajectory.
        point.hasMotion = i > first ? 1 : 0;
        // Counted in frames from the first point; timeScale above gives the ticks in one such
        // step.
        point.time = static_cast<std::uint32_t>(track[i].frame - track[first].frame);
        point.flags = static_cast<std::uint8_t>(p.flags & 0x40);
        point.size = boxArea(point.left, point.top, point.right, point.bottom);
        if (!trajectory.points.push_back(point)) {
            // Gives the points back before leaving, as the normal way out below does, since the
            // allocator lives on for later trajectories.
            trajectory.reset();
            return false;
        }
    }
    // Thinned first, so the encoder sees only the points that compact() keeps.
    const bool ok = trajectory.compact(1.0f) && encoder_.putTrajectory(trajectory);
    trajectory.reset();
    return ok;
}

// Rebuilds both maps from nothing, so no cell of an earlier frame survives. The ripples go in
// first and the people after them, which lets a moving person replace the ripples underneath.
void Recorder::fillMaps(const Frame& f) {
    std::memset(polarMap_.get(), 0, sizeof *polarMap_);
    std::memset(motionMap_.get(), 0, sizeof *motionMap_);
    for (VCDMotionMap* m : {motionMap_.get()}) {
        m->width = mobscene::kBlockColumns;
        m->height = mobscene::kBlockRows;
        m->extent1 = m->extent2 = mobscene::kBlockSize;
    }
    polarMap_->width = mobscene::kBlockColumns;
    polarMap_->height = mobscene::kBlockRows;
    polarMap_->extent1 = polarMap_->extent2 = mobscene::kBlockSize;
    // These widths describe the cell bytes built below: two bits of magnitude above five bits of
    // angle.
    polarMap_->magnitudeBits = 2;
    polarMap_->angleBits = 5;
    for (int r = 0; r < mobscene::kBlockRows; ++r) {
        for (int c = 0; c < mobscene::kBlockColumns; ++c) {
            motionMap_->cells[r][c] = f.ripples[static_cast<std::size_t>(r * mobscene::kBlockColumns + c)];
        }
    }
    for (const Person& p : f.people) {
        // A person standing still marks no cell and leaves the ripples there as they are. This
        // also keeps angleCode() from being asked about a zero vector.
        if (p.motionX == 0 && p.motionY == 0) continue;
        const double pixels = std::sqrt(double(p.motionX) * p.motionX + double(p.motionY) * p.motionY) / 16.0;
        // Magnitudes run from 1 to 3, which fits the two bits; 0 is never given to a moving
        // person.
        const std::uint8_t magnitude = pixels < 1.5 ? 1 : pixels < 4.0 ? 2 : 3;
        const std::uint8_t angle = angleCode(p.motionX, p.motionY);
        const bool alarm = (p.flags & 0x40) != 0;
        // Every block the box touches is marked, the last row and column included, and the limits
        // cut off what lies outside the picture.
        for (int r = std::max(0, p.top / mobscene::kBlockSize);
             r <= std::min(mobscene::kBlockRows - 1, p.bottom / mobscene::kBlockSize); ++r) {
            for (int c = std::max(0, p.left / mobscene::kBlockSize);
                 c <= std::min(mobscene::kBlockColumns - 1, p.right / mobscene::kBlockSize); ++c) {
                motionMap_->cells[r][c] = 1;
                // Bit 7 is set in each marked cell. A motion of (0, 32) is 2 pixels, so magnitude
                // 2 and angle 8 give 0x80 + 0x40 + 0x08 = 0xC8. Where boxes overlap, the later
                // person's cell stays.
                polarMap_->cells[r][c] = static_cast<std::uint8_t>(0x80 | magnitude << 5 | angle);
                // One bit per column, lowest bit first: column 10 is bit 2 of byte 1. Bits are
                // only added, so a person without an alarm does not clear one set before.
                if (alarm) polarMap_->alarmBits[r][c / 8] |= static_cast<std::uint8_t>(1u << (c % 8));
            }
        }
    }
}

// Leaves the filled motion map in motionMap_, where frame() picks it up for the stored form later
// in the same frame.
bool Recorder::putMaps(const Frame& f, std::uint32_t rtpTime) {
    fillMaps(f);
    // The compressed forms, one map per tag.
    BitWriter payload = encoder_.beginTagPayload();
    // prepare() must see the map before the header is written. The payload then holds header, time
    // and cells in that order, and the chain stops at the first step that fails.
    if (motionCoder_->prepare(*motionMap_) < 0 || !motionCoder_->encodeHeader(payload) || !payload.putU32(rtpTime) ||
        !motionCoder_->encode(payload, *motionMap_) || !encoder_.putTagFrom(VCD_CompressedMotionMapTag, payload)) {
        return fail("motion map");
    }
    // A fresh payload, because the first went out with its own tag.
    payload = encoder_.beginTagPayload();
    if (polarCoder_->prepare(*polarMap_) < 0 || !polarCoder_->encodeHeader(payload) || !payload.putU32(rtpTime) ||
        !polarCoder_->encode(payload, *polarMap_) ||
        !encoder_.putTagFrom(VCD_CompressedBlockTrackingMapPolarTag, payload)) {
        return fail("polar map");
    }
    // Once a second also the plain forms.
    if (f.index % mobscene::kFramesPerSecond == 0) {
        // frame() calls this on every fifth frame, and the first frame of each second is one of
        // them, so the plain forms do come once a second.
        if (!encoder_.putMotionMap(*motionMap_)) return fail("plain motion map");
        if (!encoder_.putBlockTrackingMapPolar(*polarMap_)) return fail("plain polar map");
    }
    return true;
}

// The block motion of the deck rows (the third extent gives the first row):
// long enough to travel in fragments over several packets.
bool Recorder::putBlockTracking(const Frame& f) {
    // The map covers picture rows 8 to 19 only; a person outside them leaves no cell.
    constexpr int kFirstRow = 8;
    constexpr int kRows = 12;
    auto map = std::make_unique<VCDBlockTrackingMap>();
    std::memset(map.get(), 0, sizeof *map);
    map->width = mobscene::kBlockColumns;
    map->height = kRows;
    map->extent1 = map->extent2 = mobscene::kBlockSize;
    map->extent3 = kFirstRow;
    // Unlike fillMaps(), people standing still are marked here too, with zero motion.
    for (const Person& p : f.people) {
        for (int r = std::max(kFirstRow, p.top / mobscene::kBlockSize);
             r <= std::min(kFirstRow + kRows - 1, p.bottom / mobscene::kBlockSize); ++r) {
            for (int c = std::max(0, p.left / mobscene::kBlockSize);
                 c <= std::min(mobscene::kBlockColumns - 1, p.right / mobscene::kBlockSize); ++c) {
                // Cells are stored from the first deck row: picture row 8 becomes map row 0.
                const int row = r - kFirstRow;
                map->active[row][c] = 1;
                // Held to -256..255, the range of a signed 9-bit number.
                map->dx[row][c] = static_cast<std::int16_t>(std::clamp(p.motionX, -256, 255));
                map->dy[row][c] = static_cast<std::int16_t>(std::clamp(p.motionY, -256, 255));
                // The largest certainty, 255, gives 10200, well within 16 bits.
                map->value[row][c] = static_cast<std::uint16_t>(p.certainty * 40);
            }
        }
    }
    return encoder_.putBlockTrackingMap(*map);
}

bool Recorder::writeCapture(int frame) {
    // Frame 27 lies one second and 80000 microseconds after the start: 27 / 25 is 1 and the
    // remaining 2 frames count 40000 each.
    std::int32_t microseconds = (frame % mobscene::kFramesPerSecond) * 40000;
    const std::int64_t seconds = kFirstCaptureSecond + frame / mobscene::kFramesPerSecond;
    for (const auto& packet : sink_.packets) {
        if (!capture_.writeUdp(seconds, microseconds, capture::UdpEndpoints{}, packet)) return fail("capture write");
        // Spreads the packets of a frame so that their times rise. Up to 160 of them fit before
        // the next frame's time is reached.
        microseconds += 250;
    }
    // Without this the next frame would write these packets again.
    sink_.packets.clear();
    return true;
}

// Encodes one frame. The order matters: people come before trajectories, which read the tracks
// just extended; maps come before the stored form, which reuses the motion map; and the old alarm
// flags are replaced only after everything that compares with them. The capture is written last,
// once endFrame() has closed the frame.
bool Recorder::frame() {
    const Frame f = scene_.next();
    const std::uint32_t rtpTime = kFirstRtpTime + static_cast<std::uint32_t>(f.index) * kTicksPerFrame;
    // RTP time and UTC advance by the same ticks per frame, so their distance stays constant
    // throughout the recording.
    const Time64 utc = firstUtcTime() + static_cast<Time64>(f.index) * kTicksPerFrame;
    const VCDTimeWords utcWords{static_cast<std::uint32_t>(utc >> 32), static_cast<std::uint32_t>(utc)};

    if (!encoder_.beginFrame(rtpTime, 0) || !encoder_.putFrameInfo(0, mobscene::kWidth, mobscene::kHeight, 0)) {
        return fail("frame info");
    }
    // The name is sent once, with a closing zero unit, in the very first frame.
    if (f.index == 0) {
        const std::uint16_t name[] = {'M', 'O', 'B', ' ', 's', 't', 'a', 'r', 'b', 'o', 'a', 'r', 'd', 0};
        if (!encoder_.putConfigName(name)) return fail("configuration name");
    }
    if (f.index % mobscene::kFramesPerSecond == 0) {
        // The layer information covers one frame: its end is the start of the next.
        const Time64 end = utc + kTicksPerFrame;
        if (!encoder_.putLayerInfoTimes(static_cast<std::uint16_t>(f.index / mobscene::kFramesPerSecond), utcWords,
                                        VCDTimeWords{static_cast<std::uint32_t>(end >> 32), static_cast<std::uint32_t>(end)}) ||
            !encoder_.putConfigHash(0, digest_)) {
            return fail("layer information");
        }
    }
    for (const Person& p : f.people) {
        if (!putPerson(p, rtpTime, f.index)) return fail("object");
        std::deque<TrackPoint>& track = tracks_[p.id];
        // Added before the trajectories are made, so a track's last point is this frame. The
        // trimming below keeps 75 points, three seconds, which is as much as the fall trajectory
        // asks for.
        track.push_back(TrackPoint{f.index, p});
        while (track.size() > 75) track.pop_front();
    }
    // A trajectory of the last second per person, and the whole fall when
    // the alarm is raised.
    for (const Person& p : f.people) {
        // The same shift by id as for the colour histogram spreads the trajectories over the
        // second.
        if ((f.index + static_cast<int>(p.id) * 5) % mobscene::kFramesPerSecond == 0 &&
            !putTrajectory(p.id, mobscene::kFramesPerSecond, rtpTime)) {
            return fail("trajectory");
        }
    }
    // True only in the frame where the bit goes from clear to set, so an alarm that stays on does
    // not send the fall again.
    const bool alarmRaised = (f.alarmFlags & ~previousAlarms_ & mobscene::ALARM_MAN_OVERBOARD) != 0;
    if (alarmRaised && !putTrajectory(mobscene::kVictimId, 75, rtpTime)) return fail("fall trajectory");
    if (f.index % 5 == 0 && !putMaps(f, rtpTime)) return false;
    // Frame 12 of a second is never a multiple of 5, so this large map does not meet the maps of
    // putMaps() in one frame.
    if (f.index % mobscene::kFramesPerSecond == 12 && !putBlockTracking(f)) return fail("block tracking map");

    if (!encoder_.putAlarmFlags(f.alarmFlags) || !encoder_.putEventState(f.eventState)) return fail("alarm flags");
    if (f.alarmFlags != previousAlarms_) {
        VCDAlarmChanges changes{};
        // The exclusive or leaves the bits that differ: from 1 to 3 it gives 2, so only bit 1 is
        // listed. Alarms that end are listed like those that begin, and each is tied to the
        // victim's id.
        const std::uint32_t toggled = f.alarmFlags ^ previousAlarms_;
        for (std::uint8_t bit = 0; bit < 32; ++bit) {
            if ((toggled >> bit) & 1) {
                changes.objectIds[changes.count] = mobscene::kVictimId;
                changes.values[changes.count] = bit;
                ++changes.count;
            }
        }
        if (!encoder_.putAlarmChanges(changes)) return fail("alarm changes");
    }
    // The alarm may outlast the victim's presence in the scene, and a state is written only for an
    // object that this frame contains.
    const bool victimTracked = std::any_of(f.people.begin(), f.people.end(),
                                           [](const Person& p) { return p.id == mobscene::kVictimId; });
    if (f.alarmFlags != 0 && victimTracked) {
        // The man-overboard bit takes precedence when other alarm bits are set with it.
        const std::uint32_t tasks = (f.alarmFlags & mobscene::ALARM_MAN_OVERBOARD) ? 0x1 : 0x2;
        if (!encoder_.putObjectState(mobscene::kVictimId, tasks)) return fail("object state");
    }
    // Runs after the maps are done. On frames that are no multiple of 5 a null map is passed,
    // because motionMap_ then still holds an earlier frame.
    if (recorded_ != nullptr) {
        std::vector<mobscene::RecordedPerson> people;
        for (const Person& p : f.people) {
            people.push_back(recordedPerson(p));
            // recordedPerson() does not know the frame's time, so it is set here.
            people.back().point.time = rtpTime;
        }
        // The motion map was filled for this frame's tags.
        if (!recorded_->frame(f.index, rtpTime, utc, people, f.alarmFlags, f.index % 5 == 0 ? motionMap_.get() : nullptr))
            return fail(recorded_->error());
    }
    // Moved on only now, as the alarm edge and the change list above need the former value.
    previousAlarms_ = f.alarmFlags;
    if (!encoder_.putSyncInfo(rtpTime, utcWords) || !encoder_.endFrame()) return fail("sync information");
    return writeCapture(f.index);
}

// Takes plain decimal digits up to the maximum. The digit test comes first because strtoull would
// accept blanks and signs. On failure out keeps its value.
[[nodiscard]] bool parseNumber(const char* text, std::uint64_t maximum, std::uint64_t& out) {
    if (text == nullptr || *text < '0' || *text > '9') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > maximum) return false;
    out = value;
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: make_sample_recording [--seconds N] [--seed N] [--recorded STORED.pcap] [--background PNG] "
                         "OUT.pcap\n");
    return 2;
}

}  // namespace

// Returns 2 for bad arguments and 1 when something cannot be written. The arguments are checked in
// full before any file is opened, and a failure later on leaves whatever was written up to then.
int main(int argc, char** argv) {
    std::uint64_t seconds = 30;
    std::uint64_t seed = kDefaultSeed;
    const char* out = nullptr;
    const char* background = nullptr;
    const char* recordedOut = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            // Allows 1 to 3600 seconds; given twice, the last value counts.
            if (!parseNumber(argv[++i], 3600, seconds) || seconds == 0) return usage();
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], 0xFFFFFFFFu, seed)) return usage();
        } else if (std::strcmp(argv[i], "--recorded") == 0 && i + 1 < argc && recordedOut == nullptr) {
            // A second --recorded fails the test above and ends in the usage, as a second
            // --background does.
            recordedOut = argv[++i];
        } else if (std::strcmp(argv[i], "--background") == 0 && i + 1 < argc && background == nullptr) {
            background = argv[++i];
        } else if (argv[i][0] == '-' || out != nullptr) {
            // An option that lacks its value also ends here, since the tests above ask for a
            // following argument.
            return usage();
        } else {
            out = argv[i];
        }
    }
    if (out == nullptr) return usage();
    if (background != nullptr && !mobscene::writeScenePicture(background)) {
        std::fprintf(stderr, "make_sample_recording: %s could not be written\n", background);
        return 1;
    }

    capture::CaptureWriter capture;
    if (!capture.open(out)) {
        std::fprintf(stderr, "make_sample_recording: %s\n", capture.error().c_str());
        return 1;
    }
    // Both writers are declared before the objects that use them and so are destroyed after them.
    capture::CaptureWriter storedCapture;
    std::unique_ptr<mobscene::RecordedScene> recorded;
    if (recordedOut != nullptr) {
        if (!storedCapture.open(recordedOut)) {
            std::fprintf(stderr, "make_sample_recording: %s\n", storedCapture.error().c_str());
            return 1;
        }
        recorded = std::make_unique<mobscene::RecordedScene>(storedCapture, kFirstCaptureSecond);
    }
    // Without --recorded the pointer is null, and the recorder leaves out the stored form.
    auto recorder = std::make_unique<Recorder>(static_cast<std::uint32_t>(seed), capture, recorded.get());
    // The default of 30 seconds makes 750 frames, the longest run 90000.
    const int frames = static_cast<int>(seconds) * mobscene::kFramesPerSecond;
    for (int i = 0; i < frames; ++i) {
        if (!recorder->frame()) {
            std::fprintf(stderr, "make_sample_recording: frame %d: %s could not be written\n", i, recorder->error());
            return 1;
        }
    }
    // Must come after the last frame and before storedCapture is closed, as the recorded scene
    // writes through that capture.
    if (recorded != nullptr && !recorded->finish()) {
        std::fprintf(stderr, "make_sample_recording: %s could not be written\n", recorded->error());
        return 1;
    }
    // The result of closing is checked too, so an error that shows up only then still gives exit
    // status 1.
    if (!capture.close()) {
        std::fprintf(stderr, "make_sample_recording: %s\n", capture.error().c_str());
        return 1;
    }
    if (recorded != nullptr && !storedCapture.close()) {
        std::fprintf(stderr, "make_sample_recording: %s\n", storedCapture.error().c_str());
        return 1;
    }
    return 0;
}
