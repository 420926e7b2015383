#include "common/share/vcd/trajectory_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

#include "common/share/vcd/trajectory_format.h"

namespace {

using namespace trajectoryBits;

std::uint32_t bitLength(std::uint64_t v) { return static_cast<std::uint32_t>(std::bit_width(v)); }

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
    void add(std::uint32_t length) {
        ++bins_[std::min<std::uint32_t>(length, 32)];
        ++measured_;
        if (length != 0) allZero_ = false;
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
        return w == 0 && !allZero_ ? 1 : w;
    }

private:
    std::array<std::uint32_t, 33> bins_{};
    std::uint32_t measured_ = 0;
    bool allZero_ = true;
};

std::uint32_t pairMeasure(std::int16_t a, std::int16_t b) {
    return 1 + bitLength(static_cast<std::uint32_t>(std::max(std::abs(int{a}), std::abs(int{b}))));
}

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
TrajectoryCodedPoint codePoint(TrajectoryTag tag, std::uint8_t bits, const TrajectoryCodedPoint& in, bool& ok) {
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
        completeTrajectoryPoint(tag, bits, check);
        if (check.left != in.left || check.top != in.top || check.right != in.right || check.bottom != in.bottom)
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
        score.add(bitLength(std::max(ds, dc)));
    }
};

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
    std::uint32_t bitsLeft() const { return out_.bitsLeft(); }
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

struct WriteLane {
    std::int64_t value;
    std::uint32_t width;
    LaneKind kind;
    std::uint32_t passes;  // the passes that take a chunk of it
};

constexpr std::uint32_t kEveryPass = 0xFFFFFFFFu;

// The passes r that take a chunk of a lane of width w > 0: r * w up to 31
// for the time, below 8 for the skip count, below 16 for the 16-bit fields
// and the scores; the size value takes one in every pass.
std::uint32_t passesOf(LaneKind kind, std::uint32_t w) {
    switch (kind) {
    case LaneKind::Time: return 31 / w + 1;
    case LaneKind::Skip: return (8 + w - 1) / w;
    case LaneKind::Signed:
    case LaneKind::Score: return (16 + w - 1) / w;
    case LaneKind::SizeValue: return kEveryPass;
    }
    return 0;
}

// The chunks a lane needs: the fewest passes after which its value is given
// whole (sign-extended for the signed lanes), at most the passes it takes.
std::uint32_t chunksNeeded(const WriteLane& lane) {
    const std::int64_t v = lane.value;
    std::uint32_t bits = 0;
    switch (lane.kind) {
    case LaneKind::Signed: bits = bitLength(static_cast<std::uint64_t>(v ^ (v >> 63))) + 1; break;
    case LaneKind::SizeValue: bits = bitLength(static_cast<std::uint64_t>(v)) + 1; break;
    default: bits = bitLength(static_cast<std::uint64_t>(v)); break;
    }
    const std::uint32_t chunks = bits <= lane.width ? 1 : (bits + lane.width - 1) / lane.width;
    return std::min(chunks, lane.passes);
}

// Bits whose room was checked beforehand, gathered in a word that goes out
// 32 bits at a time.
class Gatherer {
public:
    explicit Gatherer(PayloadWriter& out) : out_(out) {}
    void add(std::uint64_t value, std::uint32_t n) {
        word_ = word_ << n | (value & ((std::uint64_t{1} << n) - 1));
        bits_ += n;
        if (bits_ >= 32) {
            bits_ -= 32;
            out_.putUnchecked(static_cast<std::uint32_t>(word_ >> bits_), 32);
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

// A later point's lanes in pass order; lanes of width 0 are left out.
struct LaneList {
    WriteLane lanes[17];
    std::size_t count = 0;
    void add(std::int64_t value, std::uint32_t width, LaneKind kind) {
        if (width > 0) lanes[count++] = WriteLane{value, width, kind, passesOf(kind, width)};
    }
};

// The lanes of a later point in passes: one chunk per taking lane and pass,
// the continuation bit after each pass, until no lane needs another chunk.
// Lanes of width 0 write nothing and are not given.
struct Passes {
    WriteLane* lanes;
    std::size_t count;
    std::uint32_t passes = 1;
    std::uint32_t bits = 0;  // what the passes write

    Passes(WriteLane* laneList, std::size_t laneCount) : lanes(laneList), count(laneCount) {
        for (std::size_t i = 0; i < count; ++i) passes = std::max(passes, chunksNeeded(lanes[i]));
        bits = passes;
        for (std::size_t i = 0; i < count; ++i) bits += lanes[i].width * std::min(passes, lanes[i].passes);
    }

    // Sink: add(value, n).
    template <typename Sink>
    void write(Sink& sink) {
        for (std::uint32_t r = 0; r < passes; ++r) {
            for (std::size_t i = 0; i < count; ++i) {
                WriteLane& lane = lanes[i];
                if (r >= lane.passes) continue;
                sink.add(static_cast<std::uint64_t>(lane.value), lane.width);
                lane.value >>= lane.width;
            }
            sink.add(r + 1 < passes ? 1 : 0, 1);
        }
    }
};

constexpr std::uint32_t kFlagsWidth = 8;

// What a later point writes after its motion bit and passes: whether the
// flags (and for tag 65 the label) changed, and the new ones.
struct PointTail {
    std::uint8_t flags;
    std::uint32_t label;
    bool motion, hasMotion, flagsChanged, face, labelChanged;

    std::uint32_t bits() const {
        return (motion ? 1 : 0) + 1 + (flagsChanged ? kFlagsWidth : 0) + (face ? 1 + (labelChanged ? 31 : 0) : 0);
    }
};

template <typename Sink>
void writeLaterPoint(Sink& sink, Passes& passes, const PointTail& t) {
    if (t.motion) sink.add(t.hasMotion ? 1 : 0, 1);
    passes.write(sink);
    sink.add(t.flagsChanged ? 1 : 0, 1);
    if (t.flagsChanged) sink.add(t.flags, kFlagsWidth);
    if (t.face) {
        sink.add(t.labelChanged ? 1 : 0, 1);
        if (t.labelChanged) sink.add(t.label, 31);
    }
}

template <typename Record>
bool writePayload(BitWriter& writer, Record& record, TrajectoryTag tag) {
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
        [[maybe_unused]] std::int16_t x = 0;
        [[maybe_unused]] std::int16_t y = 0;
        TrajectoryCodedPoint prev;
        for (auto* item = points.head; item != nullptr; item = item->next) {
            auto& p = item->value;
            if constexpr (requires { record.motionPrecision; }) {
                if (p.hasMotion != 0) {
                    motion = true;
                } else {
                    p.motionX = x;
                    p.motionY = y;
                }
                x = p.motionX;
                y = p.motionY;
            }
            TrajectoryCodedPoint c = fromPoint(p);
            if (exact) {
                codePoint(tag, bits, c, exact);
            }
            c.width = diff16(c.right, c.left);
            c.height = diff16(c.bottom, c.top);
            if (item != points.head) measures.add(c, prev);
            prev = c;
        }
    }
    if (!exact) bits = kCenter | kCorner | kSize | kFlags;
    if (motion) bits |= kMotion;
    bool ignored = true;
    const TrajectoryCodedPoint first = codePoint(tag, bits, fromPoint(points.head->value), ignored);
    const Widths w = chooseWidths(tag, bits, tag != TrajectoryTag::Trajectory2, first, measures);
    constexpr std::uint32_t flagsWidth = kFlagsWidth;

    PayloadWriter out(writer);
    const std::uint32_t payloadStart = writer.bitPosition();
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
    TrajectoryCodedPoint previous = first;
    for (const auto* item = points.head->next; item != nullptr && out.ok(); item = item->next) {
        const TrajectoryCodedPoint c = codePoint(tag, bits, fromPoint(item->value), ignored);
        const TrajectoryCodedPoint* prev = &previous;
        lastPointStart = out.bitPosition();
        LaneList lanes;
        lanes.add(static_cast<std::uint32_t>(c.time - prev->time), w.time, LaneKind::Time);
        if (w.skip > 0) lanes.add(c.skipped, w.skip, LaneKind::Skip);
        lanes.add(diff16(c.centerX, prev->centerX), w.position, LaneKind::Signed);
        lanes.add(diff16(c.centerY, prev->centerY), w.position, LaneKind::Signed);
        if (tag == TrajectoryTag::Trajectory2) {
            lanes.add(diff16(c.baseX, prev->baseX), w.position, LaneKind::Signed);
            lanes.add(diff16(c.baseY, prev->baseY), w.position, LaneKind::Signed);
        }
        if ((bits & kCorner) != 0) {
            lanes.add(diff16(c.left, prev->left), w.position, LaneKind::Signed);
            lanes.add(diff16(c.top, prev->top), w.position, LaneKind::Signed);
        }
        lanes.add(diff16(c.width, prev->width), w.size, LaneKind::Signed);
        lanes.add(diff16(c.height, prev->height), w.size, LaneKind::Signed);
        if ((bits & kOffset) != 0) {
            lanes.add(diff16(c.offsetX, prev->offsetX), w.offset, LaneKind::Signed);
            lanes.add(diff16(c.offsetY, prev->offsetY), w.offset, LaneKind::Signed);
        }
        if (motion && c.hasMotion != 0) {
            lanes.add(diff16(c.motionX, prev->motionX), w.motion, LaneKind::Signed);
            lanes.add(diff16(c.motionY, prev->motionY), w.motion, LaneKind::Signed);
        }
        if (tag == TrajectoryTag::Trajectory2)
            lanes.add(static_cast<std::uint32_t>(c.size - prev->size), w.sizeValue, LaneKind::SizeValue);
        if (tag == TrajectoryTag::FaceTrajectory) {
            lanes.add(static_cast<std::uint16_t>(c.score - prev->score), w.score, LaneKind::Score);
            lanes.add(static_cast<std::uint16_t>(c.confidence - prev->confidence), w.score, LaneKind::Score);
        }
        Passes passes(lanes.lanes, lanes.count);
        const PointTail tail{c.flags,
                             c.label,
                             motion,
                             c.hasMotion != 0,
                             c.flags != prev->flags,
                             tag == TrajectoryTag::FaceTrajectory,
                             c.label != prev->label};
        if (out.ok() && out.bitsLeft() >= passes.bits + tail.bits()) {
            Gatherer gather(out);
            writeLaterPoint(gather, passes, tail);
            gather.flush();
        } else {
            PutSink put{out};
            writeLaterPoint(put, passes, tail);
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
    return writePayload(writer, record, TrajectoryTag::Trajectory);
}

bool writeTrajectory2(BitWriter& writer, C_VCDTrajectory& record) {
    return writePayload(writer, record, TrajectoryTag::Trajectory2);
}

bool writeFaceTrajectory(BitWriter& writer, C_VCDFaceTrajectory& record) {
    return writePayload(writer, record, TrajectoryTag::FaceTrajectory);
}
