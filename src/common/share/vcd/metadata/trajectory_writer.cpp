#include "common/share/vcd/metadata/trajectory_writer.h"

#include <algorithm>
#include <bit>

#include "common/share/vcd/metadata/trajectory_format.h"

namespace {

using namespace trajectoryBits;

// The bits of v (below 2^63) without a test of v against 0, which the
// instrumented builds would trace on every measure.
std::uint32_t bitLength(std::uint64_t v) { return static_cast<std::uint32_t>(std::bit_width(v << 1 | 1)) - 1; }

// 1 + floor(log2(u)), 1 below 2.
std::uint32_t widthOf(std::uint64_t u) { return u < 2 ? 1 : bitLength(u); }

// Two's-complement width of a 16-bit value, as the or of (v * 2) xor v.
std::uint32_t signedPattern(std::int16_t v) {
    return (static_cast<std::uint32_t>(v * 2) ^ static_cast<std::uint32_t>(v)) & 0xFFFF;
}

std::uint32_t mask(std::uint32_t n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1; }

// Chunk width from a histogram of bit lengths: the smallest length that at
// least 6/8 of the measured points fit, capped at 7.
class Histogram {
public:
    // length <= 32
    void add(std::uint32_t length) {
        ++bins_[length & 63];
        ++measured_;
        lengths_ |= length;
    }
    std::uint32_t choose() const {
        const std::uint32_t threshold = 6 * measured_ / 8;
        std::uint32_t sum = 0;
        for (std::uint32_t length = 0; length <= 32; ++length) {
            sum += bins_[length];
            if (sum >= threshold) return std::min<std::uint32_t>(length, 7);
        }
        return 7;
    }
    // 0 becomes 1 unless every measure was 0.
    std::uint32_t chooseNonZero() const {
        const std::uint32_t w = choose();
        return w == 0 && lengths_ != 0 ? 1 : w;
    }

private:
    // At most 65534 later points are measured.
    std::uint16_t bins_[64] = {};
    std::uint32_t measured_ = 0;
    std::uint32_t lengths_ = 0;  // the or of the lengths
};

// |v| without a branch.
std::uint32_t magnitude(std::int16_t v) {
    const std::int32_t sign = std::int32_t{v} >> 31;
    return static_cast<std::uint32_t>((v ^ sign) - sign);
}

// 1 + the bits of the larger magnitude, which are those of the or of both.
std::uint32_t pairMeasure(std::int16_t a, std::int16_t b) { return 1 + bitLength(magnitude(a) | magnitude(b)); }

std::int16_t diff16(std::int16_t a, std::int16_t b) { return static_cast<std::int16_t>(a - b); }

// The centre's offset from the middle of the box in the single form: the
// offset chunk width is chosen on it for every tag, tag 66 coding the
// doubled form included.
std::int16_t singleOffset(std::int16_t center, std::int16_t low, std::int16_t high) {
    return static_cast<std::int16_t>(center - (low + high) / 2);
}

// The record's point in coded form for the chosen point bits. In the offset
// form the offsets are the ones that give the point's box back through the
// reader's completion, which ok reports.
template <TrajectoryTag tag>
TrajectoryCodedPoint codePoint(std::uint8_t bits, const TrajectoryCodedPoint& in, bool& ok) {
    TrajectoryCodedPoint c = in;
    c.width = diff16(in.right, in.left);
    c.height = diff16(in.bottom, in.top);
    c.offsetX = 0;
    c.offsetY = 0;
    if ((bits & kOffset) != 0) {
        auto offset = [&](std::int16_t center, std::int16_t low, std::int16_t size) {
            if (tag == TrajectoryTag::Trajectory2) return static_cast<std::int16_t>(2 * (center - low) - size);
            const int half = center - (size >> 1);
            // The tag 6 reader moves a negative corner of an odd extent down by one.
            if (tag == TrajectoryTag::Trajectory && (size & 1) != 0 && low < 0)
                return static_cast<std::int16_t>(half - (low + 1));
            return static_cast<std::int16_t>(half - low);
        };
        c.offsetX = offset(in.centerX, in.left, c.width);
        c.offsetY = offset(in.centerY, in.top, c.height);
        TrajectoryCodedPoint check = c;
        completeTrajectoryPoint<tag>(bits, check);
        if (((check.left ^ in.left) | (check.top ^ in.top) | (check.right ^ in.right) | (check.bottom ^ in.bottom)) != 0)
            ok = false;
    }
    return c;
}

TrajectoryCodedPoint fromPoint(const C_VCDTrajectoryControlPoint& p) {
    TrajectoryCodedPoint c;
    c.centerX = p.centerX;
    c.centerY = p.centerY;
    c.baseX = p.baseX;
    c.baseY = p.baseY;
    c.left = p.left;
    c.top = p.top;
    c.right = p.right;
    c.bottom = p.bottom;
    c.motionX = p.motionX;
    c.motionY = p.motionY;
    c.time = p.time;
    c.size = p.size;
    c.skipped = p.skipped;
    c.flags = p.flags;
    c.hasMotion = p.hasMotion != 0 ? 1 : 0;
    return c;
}

TrajectoryCodedPoint fromPoint(const C_VCDFaceTrajectoryControlPoint& p) {
    TrajectoryCodedPoint c;
    c.centerX = p.centerX;
    c.centerY = p.centerY;
    c.left = p.left;
    c.top = p.top;
    c.right = p.right;
    c.bottom = p.bottom;
    c.time = p.time;
    c.label = p.label & 0x7FFFFFFF;
    c.score = p.score;
    c.confidence = p.confidence;
    c.skipped = p.skipped;
    c.flags = p.flags;
    return c;
}

using Widths = TrajectoryWidths;

std::uint32_t clampWidth(std::uint32_t w) { return std::clamp<std::uint32_t>(w, 1, 8); }

// The chunk width histograms of the later points. They take no offset as
// coded, so the points need only their width and height in coded form.
struct Measures {
    Histogram time, skipped, center, size, offset, motion, score;

    void add(const TrajectoryCodedPoint& c, const TrajectoryCodedPoint& prev) {
        time.add(bitLength(static_cast<std::uint32_t>(c.time - prev.time)));
        skipped.add(bitLength(c.skipped));
        center.add(pairMeasure(diff16(c.centerX, prev.centerX), diff16(c.centerY, prev.centerY)));
        size.add(pairMeasure(diff16(c.width, prev.width), diff16(c.height, prev.height)));
        offset.add(pairMeasure(
            diff16(singleOffset(c.centerX, c.left, c.right), singleOffset(prev.centerX, prev.left, prev.right)),
            diff16(singleOffset(c.centerY, c.top, c.bottom), singleOffset(prev.centerY, prev.top, prev.bottom))));
        if (c.hasMotion != 0) motion.add(pairMeasure(diff16(c.motionX, prev.motionX), diff16(c.motionY, prev.motionY)));
        const auto ds = static_cast<std::uint16_t>(c.score - prev.score);
        const auto dc = static_cast<std::uint16_t>(c.confidence - prev.confidence);
        score.add(bitLength(std::uint32_t{ds} | dc));
    }
};

// The motion the walk gives points without motion: the previous point's.
struct MotionFill {
    std::int16_t x = 0;
    std::int16_t y = 0;
};

// A point as the walk over the record sees it: one without motion first
// takes the previous point's; while the offset form still gives every box
// back, it is checked on this one; the point in coded form, width and height
// included, for the measures.
template <TrajectoryTag tag, typename Point>
TrajectoryCodedPoint walkPoint(Point& p, MotionFill& fill, bool& motion, bool& exact) {
    if constexpr (requires { p.hasMotion; }) {
        if (p.hasMotion != 0) {
            motion = true;
        } else {
            p.motionX = fill.x;
            p.motionY = fill.y;
        }
        fill.x = p.motionX;
        fill.y = p.motionY;
    }
    TrajectoryCodedPoint c = fromPoint(p);
    if (exact) codePoint<tag>(kCenter | kSize | kOffset | kFlags, c, exact);
    c.width = diff16(c.right, c.left);
    c.height = diff16(c.bottom, c.top);
    return c;
}

// unsignedFirstPoint: the reader may take the first point's coordinates as
// unsigned (tags 6 and 65).
Widths chooseWidths(TrajectoryTag tag, std::uint8_t bits, bool unsignedFirstPoint, const TrajectoryCodedPoint& first,
                    const Measures& m) {
    Widths w;
    // Initial widths from the first point.
    std::uint32_t u = 0;
    bool negative = false;  // a coordinate that a reader may read unsigned
    if ((bits & kCenter) != 0) {
        u |= signedPattern(first.centerX) | signedPattern(first.centerY);
        negative = first.centerX < 0 || first.centerY < 0;
        if (tag == TrajectoryTag::Trajectory2) u |= signedPattern(first.baseX) | signedPattern(first.baseY);
    }
    if ((bits & kCorner) != 0) {
        u |= signedPattern(first.left) | signedPattern(first.top);
        negative = negative || first.left < 0 || first.top < 0;
    }
    w.initialPosition = widthOf(u);
    if (tag == TrajectoryTag::Trajectory2) {
        if (first.baseX < 0 || ((bits & kCorner) != 0 && first.left < 0)) ++w.initialPosition;
    } else if (negative && unsignedFirstPoint) {
        // Read unsigned (tag 6 centres without the legacy flag, corners,
        // faces), only the full width gives a negative value back.
        w.initialPosition = 16;
    }
    w.initialPosition = std::min<std::uint32_t>(w.initialPosition, 16);
    w.initialSize = widthOf(static_cast<std::uint16_t>(first.width) | static_cast<std::uint16_t>(first.height));
    w.initialOffset = widthOf(signedPattern(first.offsetX) | signedPattern(first.offsetY));
    if (tag == TrajectoryTag::Trajectory2 && first.offsetX < 0) ++w.initialOffset;
    w.initialOffset = std::min<std::uint32_t>(w.initialOffset, 16);
    if (first.hasMotion != 0) {
        const auto pattern = [](std::int16_t m) {
            return static_cast<std::uint32_t>(static_cast<std::int16_t>(m >> 1) ^ m) & 0xFFFF;
        };
        w.initialMotion = bitLength((pattern(first.motionX) | pattern(first.motionY)) & 0x7FFF) + 1;
    }
    w.sizeValue = widthOf(first.size);
    w.initialScore = widthOf(std::uint32_t{first.score} | first.confidence);

    w.time = clampWidth(m.time.choose());
    w.skip = m.skipped.chooseNonZero();
    w.position = clampWidth(m.center.choose());
    w.size = clampWidth(m.size.choose());
    w.offset = m.offset.chooseNonZero();
    w.motion = clampWidth(m.motion.choose());
    w.score = std::max<std::uint32_t>(m.score.chooseNonZero(), 1);
    return w;
}

class PayloadWriter {
public:
    explicit PayloadWriter(BitWriter& out) : out_(out) {}
    bool ok() const { return ok_; }

    void put(std::uint32_t value, std::uint32_t n) {
        if (ok_ && !out_.putBits(value & mask(n), n)) ok_ = false;
    }
    void put(bool value) { put(value ? 1u : 0u, 1); }
    void putSigned(std::int16_t v, std::uint32_t n) { put(static_cast<std::uint32_t>(v), n); }
    // n = floor(log2(value)) in nBits, then the value in n + 1 bits.
    void putScaled(std::uint32_t value, std::uint32_t nBits) {
        const std::uint32_t n = value < 2 ? 0 : bitLength(value) - 1;
        put(n, nBits);
        put(value, n + 1);
    }
    // For bits whose room was checked beforehand.
    void putUnchecked(std::uint32_t value, std::uint32_t n) { out_.putBitsUnchecked(value, n); }
    void pad() {
        if (ok_ && !out_.padToByte(true)) ok_ = false;
    }
    std::uint32_t bitPosition() const { return out_.bitPosition(); }
    std::uint32_t byteLength() const { return out_.byteLength(); }

private:
    BitWriter& out_;
    bool ok_ = true;
};

enum class LaneKind { Time, Skip, Signed, SizeValue, Score };

// A group of later-point lanes that share a chunk width: the width and the
// passes that take a chunk of each lane (none for width 0).
struct LaneGroup {
    std::uint32_t width = 0;
    std::uint32_t passes = 0;
};

constexpr std::uint32_t kEveryPass = 0xFFFFFFFFu;

// The passes r that take a chunk of a lane of width w > 0: r * w up to 31
// for the time, below 8 for the skip count, below 16 for the 16-bit fields
// and the scores; the size value takes one in every pass.
LaneGroup laneGroup(LaneKind kind, std::uint32_t w) {
    if (w == 0) return {};
    switch (kind) {
    case LaneKind::Time: return {w, 31 / w + 1};
    case LaneKind::Skip: return {w, (8 + w - 1) / w};
    case LaneKind::Signed:
    case LaneKind::Score: return {w, (16 + w - 1) / w};
    case LaneKind::SizeValue: return {w, kEveryPass};
    }
    return {};
}

// The lanes of the later points, fixed for the payload.
struct LaterLanes {
    LaneGroup time, skip, position, size, offset, motion, sizeValue, score;
    bool corner = false;
    bool motionBit = false;  // each point tells whether it has motion
    // The most a pass writes (a chunk of every lane, motion lanes included,
    // and the continuation bit) and the most a point writes besides its
    // passes.
    std::uint32_t passBits = 1;
    std::uint32_t tailBits = 0;
};

// Calls f(kind, value, group) for each lane of a later point in pass order;
// lanes of width 0 are left out. The visit and the callers' lambdas are
// inlined, so a pass goes over the lanes without a table of them: the
// sanitizer builds check every indexed access and trace every compare.
template <TrajectoryTag tag, typename F>
[[gnu::always_inline]] inline void forEachLane(const LaterLanes& l, const TrajectoryCodedPoint& c,
                                               const TrajectoryCodedPoint& prev, F&& f) {
    f(LaneKind::Time, std::int64_t{static_cast<std::uint32_t>(c.time - prev.time)}, l.time);
    if (l.skip.width != 0) f(LaneKind::Skip, std::int64_t{c.skipped}, l.skip);
    f(LaneKind::Signed, std::int64_t{diff16(c.centerX, prev.centerX)}, l.position);
    f(LaneKind::Signed, std::int64_t{diff16(c.centerY, prev.centerY)}, l.position);
    if constexpr (tag == TrajectoryTag::Trajectory2) {
        f(LaneKind::Signed, std::int64_t{diff16(c.baseX, prev.baseX)}, l.position);
        f(LaneKind::Signed, std::int64_t{diff16(c.baseY, prev.baseY)}, l.position);
    }
    if (l.corner) {
        f(LaneKind::Signed, std::int64_t{diff16(c.left, prev.left)}, l.position);
        f(LaneKind::Signed, std::int64_t{diff16(c.top, prev.top)}, l.position);
    }
    f(LaneKind::Signed, std::int64_t{diff16(c.width, prev.width)}, l.size);
    f(LaneKind::Signed, std::int64_t{diff16(c.height, prev.height)}, l.size);
    if (l.offset.width != 0) {
        f(LaneKind::Signed, std::int64_t{diff16(c.offsetX, prev.offsetX)}, l.offset);
        f(LaneKind::Signed, std::int64_t{diff16(c.offsetY, prev.offsetY)}, l.offset);
    }
    if (l.motionBit && c.hasMotion != 0) {
        f(LaneKind::Signed, std::int64_t{diff16(c.motionX, prev.motionX)}, l.motion);
        f(LaneKind::Signed, std::int64_t{diff16(c.motionY, prev.motionY)}, l.motion);
    }
    if constexpr (tag == TrajectoryTag::Trajectory2)
        f(LaneKind::SizeValue, std::int64_t{static_cast<std::uint32_t>(c.size - prev.size)}, l.sizeValue);
    if constexpr (tag == TrajectoryTag::FaceTrajectory) {
        f(LaneKind::Score, std::int64_t{static_cast<std::uint16_t>(c.score - prev.score)}, l.score);
        f(LaneKind::Score, std::int64_t{static_cast<std::uint16_t>(c.confidence - prev.confidence)}, l.score);
    }
}

// The chunks a lane of width w > 0 needs: the fewest after which its value
// is given whole (sign-extended for the signed lanes), at least 1. The
// value ranges are those of the lanes' fields, so this never exceeds the
// passes that take a chunk of the lane.
[[gnu::always_inline]] inline std::uint32_t chunksNeeded(LaneKind kind, std::int64_t v, std::uint32_t w) {
    std::uint32_t bits = 0;
    switch (kind) {
    case LaneKind::Signed: bits = bitLength(static_cast<std::uint64_t>(v ^ (v >> 63))) + 1; break;
    case LaneKind::SizeValue: bits = bitLength(static_cast<std::uint64_t>(v)) + 1; break;
    default: bits = bitLength(static_cast<std::uint64_t>(v)); break;
    }
    return (bits + w - 1) / w;
}

// Chunk r of a lane (the value shifted by `shift` = r * width): the size
// value, 32 bits wide, gives zeros once shifted past its width.
[[gnu::always_inline]] inline std::uint64_t chunkAt(LaneKind kind, std::int64_t v, std::uint32_t shift) {
    if (kind == LaneKind::SizeValue && shift >= 32) return 0;
    return static_cast<std::uint64_t>(v >> (shift & 63));
}

// Bits whose room was checked beforehand, gathered in a word that goes out
// 32 bits at a time.
class Gatherer {
public:
    explicit Gatherer(PayloadWriter& out) : out_(out) {}
    // n <= 32
    [[gnu::always_inline]] void add(std::uint64_t value, std::uint32_t n) {
        word_ = word_ << (n & 63) | (value & ((std::uint64_t{1} << (n & 63)) - 1));
        bits_ += n;
        if (bits_ >= 32) {
            bits_ -= 32;
            out_.putUnchecked(static_cast<std::uint32_t>(word_ >> (bits_ & 63)), 32);
        }
    }
    void flush() {
        if (bits_ > 0) out_.putUnchecked(static_cast<std::uint32_t>(word_) & mask(bits_), bits_);
        bits_ = 0;
    }

private:
    PayloadWriter& out_;
    std::uint64_t word_ = 0;  // the low bits_ bits are pending
    std::uint32_t bits_ = 0;
};

// Bits that go out one field at a time, which stops at the first that does
// not fit.
struct PutSink {
    PayloadWriter& out;
    void add(std::uint64_t value, std::uint32_t n) { out.put(static_cast<std::uint32_t>(value), n); }
};

constexpr std::uint32_t kFlagsWidth = 8;

// A later point: the motion bit where the points carry one, the lanes in
// passes (one chunk per taking lane and pass, the continuation bit after
// each pass, until no lane needs another chunk), then whether the flags (and
// for tag 65 the label) changed, and the new ones.
template <TrajectoryTag tag, typename Sink>
void writeLaterPoint(Sink& sink, const LaterLanes& l, const TrajectoryCodedPoint& c, const TrajectoryCodedPoint& prev,
                     std::uint32_t passes) {
    if (l.motionBit) sink.add(c.hasMotion != 0 ? 1 : 0, 1);
    // Every lane takes the first pass.
    auto first = [&](LaneKind, std::int64_t v, const LaneGroup& g) __attribute__((always_inline)) {
        sink.add(static_cast<std::uint64_t>(v), g.width);
    };
    forEachLane<tag>(l, c, prev, first);
    sink.add(passes > 1 ? 1 : 0, 1);
    for (std::uint32_t r = 1; r < passes; ++r) {
        auto later = [&](LaneKind kind, std::int64_t v, const LaneGroup& g) __attribute__((always_inline)) {
            if (r < g.passes) sink.add(chunkAt(kind, v, r * g.width), g.width);
        };
        forEachLane<tag>(l, c, prev, later);
        sink.add(r + 1 < passes ? 1 : 0, 1);
    }
    sink.add(c.flags != prev.flags ? 1 : 0, 1);
    if (c.flags != prev.flags) sink.add(c.flags, kFlagsWidth);
    if constexpr (tag == TrajectoryTag::FaceTrajectory) {
        sink.add(c.label != prev.label ? 1 : 0, 1);
        if (c.label != prev.label) sink.add(c.label, 31);
    }
}

template <TrajectoryTag tag>
LaterLanes laterLanes(const Widths& w, std::uint8_t bits, bool motion) {
    LaterLanes l;
    l.time = laneGroup(LaneKind::Time, w.time);
    l.skip = laneGroup(LaneKind::Skip, w.skip);
    l.position = laneGroup(LaneKind::Signed, w.position);
    l.size = laneGroup(LaneKind::Signed, w.size);
    l.offset = laneGroup(LaneKind::Signed, (bits & kOffset) != 0 ? w.offset : 0);
    l.motion = laneGroup(LaneKind::Signed, w.motion);
    l.sizeValue = laneGroup(LaneKind::SizeValue, w.sizeValue);
    l.score = laneGroup(LaneKind::Score, w.score);
    l.corner = (bits & kCorner) != 0;
    l.motionBit = motion;
    TrajectoryCodedPoint moving;
    moving.hasMotion = 1;
    forEachLane<tag>(l, moving, moving, [&](LaneKind, std::int64_t, const LaneGroup& g) { l.passBits += g.width; });
    l.tailBits = (motion ? 1 : 0) + 1 + kFlagsWidth + (tag == TrajectoryTag::FaceTrajectory ? 1 + 31 : 0);
    return l;
}

template <TrajectoryTag tag, typename Record>
[[nodiscard]] bool writePayload(BitWriter& writer, Record& record) {
    auto& points = record.points;
    if (points.count == 0 || points.head == nullptr) return false;
    if (record.tolerance > 15 || points.count > kMaxTrajectoryPoints) return false;
    // The first point's time is 0 by definition of the format.
    if (points.head->value.time != 0) return false;

    bool motion = false;
    if constexpr (requires { record.motionPrecision; }) {
        if (record.motionPrecision > 7)
            for (const auto* item = points.head; item != nullptr; item = item->next)
                if (item->value.hasMotion != 0) return false;
    }

    // One walk: points without motion get the previous point's, as the
    // reader gives it them (the first point's is 0); the chunk widths are
    // measured; and the offset form is checked to give every box back.
    std::uint8_t bits = kCenter | kSize | kOffset | kFlags;
    bool exact = true;
    Measures measures;
    {
        MotionFill fill;
        TrajectoryCodedPoint prev = walkPoint<tag>(points.head->value, fill, motion, exact);
        for (auto* item = points.head->next; item != nullptr; item = item->next) {
            const TrajectoryCodedPoint c = walkPoint<tag>(item->value, fill, motion, exact);
            measures.add(c, prev);
            prev = c;
        }
    }
    if (!exact) bits = kCenter | kCorner | kSize | kFlags;
    if (motion) bits |= kMotion;
    bool ignored = true;
    const TrajectoryCodedPoint first = codePoint<tag>(bits, fromPoint(points.head->value), ignored);
    const Widths w = chooseWidths(tag, bits, tag != TrajectoryTag::Trajectory2, first, measures);
    constexpr std::uint32_t flagsWidth = kFlagsWidth;

    PayloadWriter out(writer);
    const std::uint32_t payloadStart = writer.bitPosition();
    // Where the room ends (or less, should the count not fit 32 bits).
    const std::uint64_t roomEnd = std::uint64_t{payloadStart} + writer.bitsLeft();
    std::uint32_t lastPointStart = payloadStart;
    std::uint8_t flagByte = bits;
    if (record.flag7 != 0) flagByte |= kFlag7;
    if (record.flag6 != 0) flagByte |= kFlag6;
    out.put(record.objectId, 32);
    out.put(record.startTime, 32);
    out.put(flagByte, 8);
    out.putScaled(record.timeScale, 5);
    out.putScaled(record.coordScale, 4);
    out.put(record.tolerance, 4);
    if constexpr (requires { record.motionPrecision; }) {
        if (motion) out.put(record.motionPrecision, 3);
    }
    out.put(w.time - 1, 3);
    out.put(w.skip, 3);
    if ((bits & (kCenter | kCorner)) != 0) {
        out.put(w.initialPosition - 1, 4);
        out.put(w.position - 1, 3);
    }
    out.put(w.initialSize - 1, 4);
    out.put(w.size - 1, 3);
    if ((bits & kOffset) != 0) {
        out.put(w.initialOffset - 1, 4);
        out.put(w.offset, 3);
    }
    out.put(flagsWidth - 1, 3);
    if (tag == TrajectoryTag::Trajectory2) out.put(w.sizeValue - 1, 5);
    if (tag == TrajectoryTag::FaceTrajectory) {
        out.put(w.initialScore - 1, 4);
        out.put(w.score, 4);
    }

    // First point.
    const std::uint32_t pw = w.initialPosition;
    out.putSigned(first.centerX, pw);
    out.putSigned(first.centerY, pw);
    if (tag == TrajectoryTag::Trajectory2) {
        out.putSigned(first.baseX, pw);
        out.putSigned(first.baseY, pw);
    }
    if ((bits & kCorner) != 0) {
        out.putSigned(first.left, pw);
        out.putSigned(first.top, pw);
    }
    out.putSigned(first.width, w.initialSize);
    out.putSigned(first.height, w.initialSize);
    if ((bits & kOffset) != 0) {
        out.putSigned(first.offsetX, w.initialOffset);
        out.putSigned(first.offsetY, w.initialOffset);
    }
    out.put(first.flags, flagsWidth);
    if (motion) {
        out.put(first.hasMotion != 0);
        if (first.hasMotion != 0) {
            out.put(w.initialMotion - 1, 4);
            out.putSigned(first.motionX, w.initialMotion);
            out.putSigned(first.motionY, w.initialMotion);
        }
        out.put(w.motion - 1, 3);
    }
    if (tag == TrajectoryTag::Trajectory2) out.put(first.size, w.sizeValue);
    if (tag == TrajectoryTag::FaceTrajectory) {
        out.put(first.label, 31);
        out.put(first.score, w.initialScore);
        out.put(first.confidence, w.initialScore);
    }

    // Later points.
    const LaterLanes lanes = laterLanes<tag>(w, bits, motion);
    TrajectoryCodedPoint previous = first;
    for (const auto* item = points.head->next; item != nullptr && out.ok(); item = item->next) {
        const TrajectoryCodedPoint c = codePoint<tag>(bits, fromPoint(item->value), ignored);
        lastPointStart = out.bitPosition();
        // The passes: the most chunks a lane needs, at least 1.
        std::uint64_t needed = 0;  // bit k: a lane needs k chunks
        auto need = [&](LaneKind kind, std::int64_t v, const LaneGroup& g) __attribute__((always_inline)) {
            needed |= std::uint64_t{1} << (chunksNeeded(kind, v, g.width) & 63);
        };
        forEachLane<tag>(lanes, c, previous, need);
        const std::uint32_t passes = bitLength(needed | 2) - 1;
        // With room for a full pass each and the longest tail the point goes
        // out gathered, else field by field up to the end.
        if (std::uint64_t{passes} * lanes.passBits + lanes.tailBits <= roomEnd - lastPointStart) {
            Gatherer gather(out);
            writeLaterPoint<tag>(gather, lanes, c, previous, passes);
            gather.flush();
        } else {
            PutSink put{out};
            writeLaterPoint<tag>(put, lanes, c, previous, passes);
        }
        previous = c;
    }
    out.pad();
    // The reader takes another point only while a whole byte is left: a last
    // point that begins inside the last byte needs a byte of 1-bits behind
    // it, which the reader drops as a point cut short.
    if (lastPointStart != payloadStart && (lastPointStart + 7) / 8 >= out.byteLength()) out.put(0xFF, 8);
    return out.ok();
}

}  // namespace

bool writeTrajectory(BitWriter& writer, C_VCDTrajectory& record) {
    return writePayload<TrajectoryTag::Trajectory>(writer, record);
}

bool writeTrajectory2(BitWriter& writer, C_VCDTrajectory& record) {
    return writePayload<TrajectoryTag::Trajectory2>(writer, record);
}

bool writeFaceTrajectory(BitWriter& writer, C_VCDFaceTrajectory& record) {
    return writePayload<TrajectoryTag::FaceTrajectory>(writer, record);
}
