#include "common/share/vcd/metadata/trajectory_coding.h"

#include "common/foundation/big_endian.h"
#include "common/share/vcd/metadata/trajectory_format.h"

namespace {

using namespace trajectoryBits;

using Widths = TrajectoryWidths;

// A group of later-point lanes sharing a chunk width: the width (0: the
// lanes are not in the payload) and the passes that take a chunk of each.
struct LaneGroup {
    std::uint32_t width = 0;
    std::uint32_t passes = 0;
};

constexpr std::uint32_t kEveryPass = 0xFFFFFFFFu;

// passes: the r with r * width < limit.
LaneGroup laneGroup(std::uint32_t width, std::uint32_t limit) {
    if (width == 0) return {};
    return {width, (limit + width - 1) / width};
}

// The lanes of the later points, from the widths of the header and the
// first point.
struct LaterLanes {
    LaneGroup time, skip, center, base, corner, size, offset, motion, sizeValue, score;
    // The most a pass reads: a chunk of every lane and the continuation
    // bit; for points without and with motion.
    std::uint32_t passBits[2] = {1, 1};
};

// The chunks of a later point's lanes, joined least significant first.
struct LaneValues {
    std::uint64_t time = 0, skip = 0;
    std::uint64_t centerX = 0, centerY = 0, baseX = 0, baseY = 0, left = 0, top = 0;
    std::uint64_t width = 0, height = 0, offsetX = 0, offsetY = 0, motionX = 0, motionY = 0;
    std::uint64_t sizeValue = 0, score = 0, confidence = 0;
};

// Calls f(value, group, wraps) for each lane the tag has, in pass order;
// lanes not in the payload (and the motion lanes of a point without motion)
// come with width 0, which reads nothing. wraps: the lane takes a chunk in
// every pass, placed modulo 32 bits. The visit and the reader's lambdas are
// inlined and test nothing per lane, so a pass goes over the lanes without
// a table of them or a branch per lane: the sanitizer builds check every
// indexed access and trace every compare, and coverage would count each
// lane's branches apart.
template <TrajectoryTag tag, typename F>
[[gnu::always_inline]] inline void forEachLane(const LaterLanes& l, bool withMotion, LaneValues& v, F&& f) {
    f(v.time, l.time, false);
    f(v.skip, l.skip, false);
    f(v.centerX, l.center, false);
    f(v.centerY, l.center, false);
    if constexpr (tag == TrajectoryTag::Trajectory2) {
        f(v.baseX, l.base, false);
        f(v.baseY, l.base, false);
    }
    f(v.left, l.corner, false);
    f(v.top, l.corner, false);
    f(v.width, l.size, false);
    f(v.height, l.size, false);
    f(v.offsetX, l.offset, false);
    f(v.offsetY, l.offset, false);
    if constexpr (tag != TrajectoryTag::FaceTrajectory) {
        const LaneGroup motion = withMotion ? l.motion : LaneGroup{};
        f(v.motionX, motion, false);
        f(v.motionY, motion, false);
    }
    if constexpr (tag == TrajectoryTag::Trajectory2) f(v.sizeValue, l.sizeValue, true);
    if constexpr (tag == TrajectoryTag::FaceTrajectory) {
        f(v.score, l.score, false);
        f(v.confidence, l.score, false);
    }
}

std::uint64_t lowBits(std::uint32_t n) { return (std::uint64_t{1} << (n & 63)) - 1; }

// The delta of a 16-bit field from its n joined bits: sign-extended below
// 16 bits; from 16 bits on, the field keeps its own sign bit.
std::int16_t fieldDelta(std::uint64_t value, std::uint32_t n) {
    // 16 - n where that is positive, else 0, without a test of n.
    const std::int64_t d = 16 - std::int64_t{n};
    const auto shift = static_cast<std::uint32_t>(d & ~(d >> 63)) & 15;
    const auto high = static_cast<std::int16_t>(static_cast<std::uint16_t>(value << shift));
    return static_cast<std::int16_t>(high >> shift);
}

class PayloadReader {
public:
    PayloadReader(BitReader& reader, TrajectoryTag tag) : in_(reader), tag_(tag) {}

    bool ok() const { return ok_; }

    // Header; fields that cannot be read keep the record's reset values.
    template <typename Record>
    void readHeader(Record& record) {
        take(record.objectId, 32);
        take(record.startTime, 32);
        std::uint8_t flagByte = 0;
        take(flagByte, 8);
        record.flag7 = (flagByte & kFlag7) != 0 ? 1 : 0;
        record.flag6 = (flagByte & kFlag6) != 0 ? 1 : 0;
        bits_ = flagByte & kPointBits;
        motion_ = tag_ != TrajectoryTag::FaceTrajectory && (bits_ & kMotion) != 0;

        const std::uint32_t timeBits = count(5) + 1;
        take(record.timeScale, timeBits);
        const std::uint32_t coordBits = count(4) + 1;
        take(record.coordScale, coordBits);
        take(record.tolerance, 4);
        if constexpr (requires { record.motionPrecision; }) {
            if (motion_) take(record.motionPrecision, 3);
        }
        widths_.time = count(3) + 1;
        widths_.skip = count(3);
        if ((bits_ & (kCenter | kCorner)) != 0) {
            widths_.initialPosition = count(4) + 1;
            widths_.position = count(3) + 1;
        }
        if ((bits_ & kSize) != 0) {
            widths_.initialSize = count(4) + 1;
            widths_.size = count(3) + 1;
        }
        if ((bits_ & kOffset) != 0) {
            widths_.initialOffset = count(4) + 1;
            widths_.offset = count(3);
        }
        if ((bits_ & kFlags) != 0) widths_.flags = count(3) + 1;
        if (tag_ == TrajectoryTag::Trajectory2) widths_.sizeValue = count(5) + 1;
        if (tag_ == TrajectoryTag::FaceTrajectory) {
            widths_.initialScore = count(4) + 1;
            widths_.score = count(4);
        }
    }

    // Header and first point, read once per payload, take the tag at run
    // time; the later points take it at compile time.
    void readFirstPoint(TrajectoryCodedPoint& p, bool legacyFormat) {
        const std::uint32_t pw = widths_.initialPosition;
        if ((bits_ & kCenter) != 0) {
            const bool signedCenter = tag_ == TrajectoryTag::Trajectory2 ||
                                      (tag_ == TrajectoryTag::Trajectory && legacyFormat);
            p.centerX = coordinate(pw, signedCenter);
            p.centerY = coordinate(pw, signedCenter);
            if (tag_ == TrajectoryTag::Trajectory2) {
                p.baseX = coordinate(pw, true);
                p.baseY = coordinate(pw, true);
            }
        }
        if ((bits_ & kCorner) != 0) {
            const bool signedCorner = tag_ == TrajectoryTag::Trajectory2;
            p.left = coordinate(pw, signedCorner);
            p.top = coordinate(pw, signedCorner);
        }
        if ((bits_ & kSize) != 0) {
            p.width = coordinate(widths_.initialSize, false);
            p.height = coordinate(widths_.initialSize, false);
        }
        if ((bits_ & kOffset) != 0) {
            p.offsetX = coordinate(widths_.initialOffset, true);
            p.offsetY = coordinate(widths_.initialOffset, true);
        }
        if ((bits_ & kFlags) != 0) take(p.flags, widths_.flags);
        if (motion_) {
            bool hasMotion = false;
            flag(hasMotion);
            p.hasMotion = hasMotion ? 1 : 0;
            if (hasMotion) {
                const std::uint32_t mw = count(4) + 1;
                p.motionX = coordinate(mw, true);
                p.motionY = coordinate(mw, true);
            }
            widths_.motion = count(3) + 1;
        }
        if (tag_ == TrajectoryTag::Trajectory2) take(p.size, widths_.sizeValue);
        if (tag_ == TrajectoryTag::FaceTrajectory) {
            take(p.label, 31);
            take(p.score, widths_.initialScore);
            take(p.confidence, widths_.initialScore);
        }
        switch (tag_) {
        case TrajectoryTag::Trajectory: completeTrajectoryPoint<TrajectoryTag::Trajectory>(bits_, p); break;
        case TrajectoryTag::Trajectory2: completeTrajectoryPoint<TrajectoryTag::Trajectory2>(bits_, p); break;
        case TrajectoryTag::FaceTrajectory: completeTrajectoryPoint<TrajectoryTag::FaceTrajectory>(bits_, p); break;
        }
    }

    // After a first point read whole: the later points read from where it
    // ends, with their own position over the bytes.
    template <TrajectoryTag tag>
    void startLaterPoints() {
        setUpLanes<tag>();
        data_ = in_.data();
        pos_ = in_.bitPosition();
        end_ = std::uint64_t{in_.size()} * 8;
    }

    // Another point follows only while a whole byte is left.
    bool morePoints() const { return pos_ + 8 <= end_; }

    // Gives the reader the position where the later points ended.
    void finish() { (void)in_.skipBits(static_cast<std::uint32_t>(pos_ - in_.bitPosition())); }  // pos_ <= end_

    // A later point from the one before it; false (point unusable) when the
    // data ends inside it. Every field of p is set.
    template <TrajectoryTag tag>
    bool readLaterPoint(const TrajectoryCodedPoint& prev, TrajectoryCodedPoint& p) {
        // The position stays in a local while the point is read.
        std::uint64_t pos = pos_;
        const bool whole = laterPoint<tag>(pos, prev, p);
        pos_ = pos;
        return whole;
    }

private:
    template <TrajectoryTag tag>
    [[gnu::always_inline]] bool laterPoint(std::uint64_t& pos, const TrajectoryCodedPoint& prev,
                                           TrajectoryCodedPoint& p) {
        bool hasMotion = false;
        if (motion_ && !bit(pos, hasMotion)) return false;

        LaneValues v;
        const std::uint32_t passBits = lanes_.passBits[hasMotion ? 1 : 0];
        std::uint32_t passes = 0;
        for (std::uint32_t r = 0;; ++r) {
            std::uint32_t more = 0;
            if (pos + passBits <= end_) {
                // The whole pass lies in the data; a lane that takes no
                // chunk in it reads 0 bits.
                auto chunk = [&](std::uint64_t& value, const LaneGroup& g, bool wraps) __attribute__((always_inline)) {
                    const std::uint32_t width = r < g.passes ? g.width : 0;
                    const std::uint32_t shift = wraps ? (r * g.width) % 32 : r * g.width;
                    value |= std::uint64_t{bitsAt(pos, width)} << (shift & 63);
                    pos += width;
                };
                forEachLane<tag>(lanes_, hasMotion, v, chunk);
                more = bitsAt(pos, 1);
                ++pos;
            } else {
                // Near the end each chunk is checked; the continuation bit
                // of a pass cut short is still read.
                bool cut = false;
                auto checkedChunk = [&](std::uint64_t& value, const LaneGroup& g, bool wraps) {
                    if (cut || r >= g.passes) return;
                    if (pos + g.width > end_) {
                        cut = true;
                        return;
                    }
                    const std::uint32_t shift = wraps ? (r * g.width) % 32 : r * g.width;
                    value |= std::uint64_t{bitsAt(pos, g.width)} << (shift & 63);
                    pos += g.width;
                };
                forEachLane<tag>(lanes_, hasMotion, v, checkedChunk);
                if (cut) {
                    ok_ = false;
                    if (pos < end_) ++pos;
                    return false;
                }
                if (!field(pos, more, 1)) return false;
            }
            if (more == 0) {
                passes = r + 1;
                break;
            }
        }

        p.flags = prev.flags;
        p.label = prev.label;
        if ((bits_ & kFlags) != 0) {
            bool changed = false;
            if (!bit(pos, changed)) return false;
            if (changed && !field(pos, p.flags, widths_.flags)) return false;
        }
        if (tag == TrajectoryTag::FaceTrajectory) {
            bool changed = false;
            if (!bit(pos, changed)) return false;
            if (changed && !field(pos, p.label, 31)) return false;
        }

        auto add = [](std::int16_t a, std::uint64_t value, const LaneGroup& g, std::uint32_t passes) {
            return static_cast<std::int16_t>(a + fieldDelta(value, passes * g.width));
        };
        p.hasMotion = hasMotion ? 1 : 0;
        p.time = prev.time + static_cast<std::uint32_t>(v.time);
        p.skipped = static_cast<std::uint8_t>(v.skip);
        p.centerX = add(prev.centerX, v.centerX, lanes_.center, passes);
        p.centerY = add(prev.centerY, v.centerY, lanes_.center, passes);
        p.baseX = add(prev.baseX, v.baseX, lanes_.base, passes);
        p.baseY = add(prev.baseY, v.baseY, lanes_.base, passes);
        p.left = add(prev.left, v.left, lanes_.corner, passes);
        p.top = add(prev.top, v.top, lanes_.corner, passes);
        p.right = prev.right;
        p.bottom = prev.bottom;
        p.width = add(prev.width, v.width, lanes_.size, passes);
        p.height = add(prev.height, v.height, lanes_.size, passes);
        p.offsetX = add(prev.offsetX, v.offsetX, lanes_.offset, passes);
        p.offsetY = add(prev.offsetY, v.offsetY, lanes_.offset, passes);
        p.motionX = add(prev.motionX, v.motionX, lanes_.motion, passes);
        p.motionY = add(prev.motionY, v.motionY, lanes_.motion, passes);
        p.size = prev.size + static_cast<std::uint32_t>(v.sizeValue);
        p.score = static_cast<std::uint16_t>(prev.score + static_cast<std::uint32_t>(v.score));
        p.confidence = static_cast<std::uint16_t>(prev.confidence + static_cast<std::uint32_t>(v.confidence));
        completeTrajectoryPoint<tag>(bits_, p);
        return true;
    }

    template <TrajectoryTag tag>
    void setUpLanes() {
        const bool center = (bits_ & kCenter) != 0;
        lanes_.time = laneGroup(widths_.time, 32);
        lanes_.skip = laneGroup(widths_.skip, 8);
        lanes_.center = laneGroup(center ? widths_.position : 0, 16);
        lanes_.base = laneGroup(tag == TrajectoryTag::Trajectory2 && center ? widths_.position : 0, 16);
        lanes_.corner = laneGroup((bits_ & kCorner) != 0 ? widths_.position : 0, 16);
        lanes_.size = laneGroup((bits_ & kSize) != 0 ? widths_.size : 0, 16);
        lanes_.offset = laneGroup((bits_ & kOffset) != 0 ? widths_.offset : 0, 16);
        lanes_.motion = laneGroup(motion_ ? widths_.motion : 0, 16);
        if (tag == TrajectoryTag::Trajectory2) lanes_.sizeValue = {widths_.sizeValue, kEveryPass};
        lanes_.score = laneGroup(tag == TrajectoryTag::FaceTrajectory ? widths_.score : 0, 16);
        for (int withMotion = 0; withMotion < 2; ++withMotion) {
            LaneValues unused;
            std::uint32_t bits = 1;
            forEachLane<tag>(lanes_, withMotion != 0, unused,
                             [&](std::uint64_t&, const LaneGroup& g, bool) { bits += g.width; });
            lanes_.passBits[withMotion] = bits;
        }
    }

    // Header and first point, through the reader.
    template <typename T>
    bool take(T& out, std::uint32_t n) {
        std::uint32_t v = 0;
        if (!in_.readBits(v, n)) {
            ok_ = false;
            return false;
        }
        out = static_cast<T>(v);
        return true;
    }
    bool flag(bool& out) {
        if (!in_.readBool(out)) {
            ok_ = false;
            return false;
        }
        return true;
    }
    std::uint32_t count(std::uint32_t n) {
        std::uint32_t v = 0;
        take(v, n);
        return v;
    }
    // Up to 16 bits into a 16-bit field, sign-extended when asked.
    std::int16_t coordinate(std::uint32_t n, bool isSigned) {
        std::uint32_t v = 0;
        if (!take(v, n)) return 0;
        return static_cast<std::int16_t>(isSigned ? signExtendField(v, n) : v);
    }

    // Later points, at pos_. n (0 to 32) bits from bit `at` of the data,
    // loaded with the 8 bytes that end with the field's last byte (for n = 0
    // the byte before). Those lie in the data: later points are read only
    // once the header's first 72 bits were.
    [[gnu::always_inline]] std::uint32_t bitsAt(std::uint64_t at, std::uint32_t n) const {
        const std::uint64_t last = (at + n - 1) / 8;
        const std::uint64_t word = bigEndian::load64(data_ + (last - 7));
        return static_cast<std::uint32_t>((word >> ((8 * last + 8 - at - n) & 63)) & lowBits(n));
    }
    template <typename T>
    bool field(std::uint64_t& pos, T& out, std::uint32_t n) {
        if (pos + n > end_) {
            ok_ = false;
            return false;
        }
        out = static_cast<T>(bitsAt(pos, n));
        pos += n;
        return true;
    }
    bool bit(std::uint64_t& pos, bool& out) {
        std::uint32_t v = 0;
        if (!field(pos, v, 1)) return false;
        out = v != 0;
        return true;
    }

    BitReader& in_;
    const TrajectoryTag tag_;
    bool ok_ = true;
    std::uint8_t bits_ = 0;
    bool motion_ = false;
    Widths widths_;
    LaterLanes lanes_;
    const std::uint8_t* data_ = nullptr;
    std::uint64_t pos_ = 0;
    std::uint64_t end_ = 0;
};

void storePoint(TrajectoryTag tag, const TrajectoryCodedPoint& c, C_VCDTrajectoryControlPoint& p) {
    p.centerX = c.centerX;
    p.centerY = c.centerY;
    p.baseX = c.baseX;
    p.baseY = c.baseY;
    p.left = c.left;
    p.top = c.top;
    p.right = c.right;
    p.bottom = c.bottom;
    p.motionX = c.motionX;
    p.motionY = c.motionY;
    p.time = c.time;
    p.skipped = c.skipped;
    p.flags = c.flags;
    p.hasMotion = c.hasMotion;
    p.size = tag == TrajectoryTag::Trajectory ? boxArea(c.left, c.top, c.right, c.bottom) : c.size;
}

void storePoint(TrajectoryTag, const TrajectoryCodedPoint& c, C_VCDFaceTrajectoryControlPoint& p) {
    p.centerX = c.centerX;
    p.centerY = c.centerY;
    p.left = c.left;
    p.top = c.top;
    p.right = c.right;
    p.bottom = c.bottom;
    p.time = c.time;
    p.skipped = c.skipped;
    p.flags = c.flags;
    p.score = c.score;
    p.confidence = c.confidence;
    p.label = c.label;
}

template <TrajectoryTag tag, typename Record>
[[nodiscard]] bool readPayload(BitReader& reader, Record& record, bool legacyFormat) {
    record.reset();
    auto* allocator = record.points.allocator;
    if (allocator == nullptr) return false;
    auto* item = allocator->allocateItem();
    if (item == nullptr) return false;

    PayloadReader in(reader, tag);
    in.readHeader(record);
    TrajectoryCodedPoint prev;
    in.readFirstPoint(prev, legacyFormat);
    if (!in.ok()) {
        allocator->freeItem(item);
        return true;
    }
    in.startLaterPoints<tag>();
    item->value = {};
    storePoint(tag, prev, item->value);
    record.points.append(item);

    bool allocated = true;
    TrajectoryCodedPoint cur;
    while (in.morePoints()) {
        item = allocator->allocateItem();
        if (item == nullptr) {
            allocated = false;
            break;
        }
        if (!in.readLaterPoint<tag>(prev, cur)) {
            allocator->freeItem(item);
            break;
        }
        item->value = {};
        storePoint(tag, cur, item->value);
        record.points.append(item);
        prev = cur;
    }
    in.finish();
    return allocated;
}

}  // namespace

bool readTrajectory(BitReader& reader, C_VCDTrajectory& record, bool legacyFormat) {
    return readPayload<TrajectoryTag::Trajectory>(reader, record, legacyFormat);
}

bool readTrajectory2(BitReader& reader, C_VCDTrajectory& record) {
    return readPayload<TrajectoryTag::Trajectory2>(reader, record, false);
}

bool readFaceTrajectory(BitReader& reader, C_VCDFaceTrajectory& record) {
    return readPayload<TrajectoryTag::FaceTrajectory>(reader, record, false);
}
