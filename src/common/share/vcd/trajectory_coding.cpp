#include "common/share/vcd/trajectory_coding.h"

#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/share/vcd/trajectory_format.h"

namespace {

using namespace trajectoryBits;

using Widths = TrajectoryWidths;

// The 16-bit signed fields of a later point in pass order.
enum Lane { CX, CY, BX, BY, L, T, W, H, OX, OY, MX, MY, kLanes };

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
        completeTrajectoryPoint(tag_, bits_, p);
        setUpLanes();
    }

    // A later point from the one before it; false (point unusable) when the
    // data ends inside it.
    bool readLaterPoint(const TrajectoryCodedPoint& prev, TrajectoryCodedPoint& p) {
        p = TrajectoryCodedPoint{};
        p.flags = prev.flags;
        p.label = prev.label;
        bool hasMotion = false;
        if (motion_) {
            if (!flag(hasMotion)) return false;
            p.hasMotion = hasMotion ? 1 : 0;
        }

        const ReadLane* lanes = lanes_[hasMotion ? 1 : 0];
        const std::uint32_t count = laneCount_[hasMotion ? 1 : 0];
        std::uint64_t value[kTargets] = {};
        std::uint32_t passes = 0;
        const std::uint32_t passBits = passBits_[hasMotion ? 1 : 0];
        for (std::uint32_t r = 0;; ++r) {
            bool more = false;
            const std::uint32_t start = in_.bitPosition();
            // A pass that lies whole in the data takes its chunks from the
            // buffer directly, with a word to spare for the loads; near the
            // end of the data, from a copy of the bytes left.
            const std::uint8_t* data = nullptr;
            std::uint64_t at = 0;
            const std::uint32_t firstByte = start / 8;
            const std::uint32_t bytesLeft = in_.size() - firstByte;
            if ((std::uint64_t{start} + passBits) / 8 + 8 <= in_.size()) {
                data = in_.data();
                at = start;
            } else if (std::uint64_t{start} + passBits <= std::uint64_t{in_.size()} * 8 &&
                       bytesLeft + 8 <= sizeof(tail_)) {
                std::memcpy(tail_, in_.data() + firstByte, bytesLeft);
                std::memset(tail_ + bytesLeft, 0, 8);
                data = tail_;
                at = start % 8;
            }
            if (data != nullptr) {
                const std::uint64_t from = at;
                if (r == 0) {
                    // Every lane takes the first pass, at the value's low end.
                    for (std::uint32_t i = 0; i < count; ++i) {
                        const ReadLane& lane = lanes[i];
                        value[lane.target] = bitsAt(data, at, lane.width);
                        at += lane.width;
                    }
                } else {
                    for (std::uint32_t i = 0; i < count; ++i) {
                        const ReadLane& lane = lanes[i];
                        if (r >= lane.passes) continue;
                        const std::uint32_t chunk = bitsAt(data, at, lane.width);
                        at += lane.width;
                        const std::uint32_t shift =
                            lane.target == SizeValueTarget ? (r * lane.width) % 32 : r * lane.width;
                        value[lane.target] |= std::uint64_t{chunk} << shift;
                    }
                }
                more = bitsAt(data, at, 1) != 0;
                ++at;
                in_.skipBits(static_cast<std::uint32_t>(at - from));
            } else {
                for (std::uint32_t i = 0; i < count; ++i) {
                    const ReadLane& lane = lanes[i];
                    if (r >= lane.passes) continue;
                    std::uint32_t chunk;
                    if (!in_.readBits(chunk, lane.width)) {
                        // The pass's continuation bit is still read.
                        ok_ = false;
                        bool ignored;
                        in_.readBool(ignored);
                        return false;
                    }
                    const std::uint32_t shift = lane.target == SizeValueTarget ? (r * lane.width) % 32 : r * lane.width;
                    value[lane.target] |= std::uint64_t{chunk} << shift;
                }
                if (!flag(more)) return false;
            }
            if (!more) {
                passes = r + 1;
                break;
            }
        }

        if ((bits_ & kFlags) != 0) {
            bool changed = false;
            if (!flag(changed)) return false;
            if (changed && !take(p.flags, widths_.flags)) return false;
        }
        if (tag_ == TrajectoryTag::FaceTrajectory) {
            bool changed = false;
            if (!flag(changed)) return false;
            if (changed && !take(p.label, 31)) return false;
        }

        std::int16_t delta[kLanes] = {};
        for (std::uint32_t i = 0; i < count; ++i) {
            const ReadLane& lane = lanes[i];
            // From 16 bits on, the 16-bit field keeps its own sign bit.
            if (lane.target < kLanes) {
                delta[lane.target] = static_cast<std::int16_t>(
                    signExtendField(static_cast<std::uint32_t>(value[lane.target]), std::uint64_t{passes} * lane.width));
            }
        }
        auto add = [](std::int16_t a, std::int16_t b) { return static_cast<std::int16_t>(a + b); };
        p.time = prev.time + static_cast<std::uint32_t>(value[TimeTarget]);
        p.skipped = static_cast<std::uint8_t>(value[SkipTarget]);
        p.centerX = add(prev.centerX, delta[CX]);
        p.centerY = add(prev.centerY, delta[CY]);
        p.baseX = add(prev.baseX, delta[BX]);
        p.baseY = add(prev.baseY, delta[BY]);
        p.left = add(prev.left, delta[L]);
        p.top = add(prev.top, delta[T]);
        p.right = prev.right;
        p.bottom = prev.bottom;
        p.width = add(prev.width, delta[W]);
        p.height = add(prev.height, delta[H]);
        p.offsetX = add(prev.offsetX, delta[OX]);
        p.offsetY = add(prev.offsetY, delta[OY]);
        p.motionX = add(prev.motionX, delta[MX]);
        p.motionY = add(prev.motionY, delta[MY]);
        p.size = prev.size + static_cast<std::uint32_t>(value[SizeValueTarget]);
        p.score = static_cast<std::uint16_t>(prev.score + static_cast<std::uint32_t>(value[ScoreTarget]));
        p.confidence = static_cast<std::uint16_t>(prev.confidence + static_cast<std::uint32_t>(value[ConfidenceTarget]));
        completeTrajectoryPoint(tag_, bits_, p);
        return true;
    }

private:
    // Where a lane's chunks go: the 16-bit fields, then the others.
    enum Target : std::uint8_t { TimeTarget = kLanes, SkipTarget, SizeValueTarget, ScoreTarget, ConfidenceTarget, kTargets };
    // A lane of the later points in pass order: its chunk width and the
    // number of passes it takes a chunk in (lanes of width 0 read nothing
    // and are left out).
    struct ReadLane {
        std::uint8_t target;
        std::uint8_t width;
        std::uint32_t passes;
    };
    static constexpr std::uint32_t kEveryPass = 0xFFFFFFFFu;

    // n (1 to 32) bits from bit `at` of data; the 8 bytes from at / 8 lie
    // inside the data.
    static std::uint32_t bitsAt(const std::uint8_t* data, std::uint64_t at, std::uint32_t n) {
        const std::uint64_t word = bigEndian::load64(data + (at >> 3));
        return static_cast<std::uint32_t>((word << (at & 7)) >> (64 - n));
    }

    // The lanes of points without and with motion, from the widths of the
    // header and the first point.
    void setUpLanes() {
        const bool tag66 = tag_ == TrajectoryTag::Trajectory2;
        const bool face = tag_ == TrajectoryTag::FaceTrajectory;
        for (int withMotion = 0; withMotion < 2; ++withMotion) {
            ReadLane* lanes = lanes_[withMotion];
            std::uint32_t n = 0;
            // passes: the r with r * width < limit.
            auto lane = [&](std::uint32_t target, std::uint32_t width, std::uint32_t limit) {
                if (width == 0) return;
                lanes[n++] = ReadLane{static_cast<std::uint8_t>(target), static_cast<std::uint8_t>(width),
                                      (limit + width - 1) / width};
            };
            auto pair = [&](Lane a, Lane b, bool on, std::uint32_t width) {
                if (!on) return;
                lane(a, width, 16);
                lane(b, width, 16);
            };
            lane(TimeTarget, widths_.time, 32);
            lane(SkipTarget, widths_.skip, 8);
            pair(CX, CY, (bits_ & kCenter) != 0, widths_.position);
            pair(BX, BY, tag66 && (bits_ & kCenter) != 0, widths_.position);
            pair(L, T, (bits_ & kCorner) != 0, widths_.position);
            pair(W, H, (bits_ & kSize) != 0, widths_.size);
            pair(OX, OY, (bits_ & kOffset) != 0, widths_.offset);
            pair(MX, MY, motion_ && withMotion != 0, widths_.motion);
            if (tag66) lanes[n++] = ReadLane{SizeValueTarget, static_cast<std::uint8_t>(widths_.sizeValue), kEveryPass};
            if (face) {
                lane(ScoreTarget, widths_.score, 16);
                lane(ConfidenceTarget, widths_.score, 16);
            }
            laneCount_[withMotion] = n;
            // The most a pass reads: a chunk of every lane and the continuation bit.
            passBits_[withMotion] = 1;
            for (std::uint32_t i = 0; i < n; ++i) passBits_[withMotion] += lanes[i].width;
        }
    }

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
    std::uint32_t chunk(std::uint32_t n) { return ok_ ? count(n) : 0; }
    // Up to 16 bits into a 16-bit field, sign-extended when asked.
    std::int16_t coordinate(std::uint32_t n, bool isSigned) {
        std::uint32_t v = 0;
        if (!take(v, n)) return 0;
        return static_cast<std::int16_t>(isSigned ? signExtendField(v, n) : v);
    }

    BitReader& in_;
    TrajectoryTag tag_;
    bool ok_ = true;
    std::uint8_t bits_ = 0;
    bool motion_ = false;
    Widths widths_;
    ReadLane lanes_[2][kTargets];
    std::uint32_t laneCount_[2] = {};
    std::uint32_t passBits_[2] = {};
    std::uint8_t tail_[48];  // the last bytes of the data and a zero word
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

template <typename Record>
bool readPayload(BitReader& reader, Record& record, TrajectoryTag tag, bool legacyFormat) {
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
    item->value = {};
    storePoint(tag, prev, item->value);
    record.points.append(item);

    while (reader.bytesLeft() > 0) {
        item = allocator->allocateItem();
        if (item == nullptr) return false;
        TrajectoryCodedPoint cur;
        if (!in.readLaterPoint(prev, cur)) {
            allocator->freeItem(item);
            break;
        }
        item->value = {};
        storePoint(tag, cur, item->value);
        record.points.append(item);
        prev = cur;
    }
    return true;
}

}  // namespace

bool readTrajectory(BitReader& reader, C_VCDTrajectory& record, bool legacyFormat) {
    return readPayload(reader, record, TrajectoryTag::Trajectory, legacyFormat);
}

bool readTrajectory2(BitReader& reader, C_VCDTrajectory& record) {
    return readPayload(reader, record, TrajectoryTag::Trajectory2, false);
}

bool readFaceTrajectory(BitReader& reader, C_VCDFaceTrajectory& record) {
    return readPayload(reader, record, TrajectoryTag::FaceTrajectory, false);
}
