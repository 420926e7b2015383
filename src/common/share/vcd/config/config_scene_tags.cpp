/*
 * Reads and writes the payloads of the scene and detector setting tags, turning wire fields into
 * plain records and back. The readers, apart from the scene's first form, run through readWhole
 * and the writers through writeWhole; their lambdas simply return false halfway and leave it to
 * those two to keep the caller's reader, writer and record unchanged. Shared helpers handle point
 * lists, optional tails and point count limits, while masks, interval times and histograms go to
 * their own coders. A reader and its writer have to name the fields in the same order, since
 * nothing on the wire labels them.
 */
#include "common/share/vcd/config/config_scene_tags.h"

#include "common/foundation/bit_commit.h"
#include "common/foundation/trace_log.h"
#include "common/share/vcd/metadata/object_decoder.h"
#include "common/share/vcd/metadata/object_encoder.h"

namespace {

// Single precision value truncated toward zero and saturated to u32.
std::uint32_t truncatedU32(float value) {
    // Written as a negated comparison so that NaN, which fails every ordered comparison, also ends
    // up as 0.
    if (!(value >= 0.0f)) return 0;
    // Converting a float of 2^32 or more to u32 is undefined in C++, so the limit is tested before
    // the cast. The bound is a power of two and therefore exact in single precision.
    if (value >= 4294967296.0f) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(value);
}

void log(const char* text) {
    if (traceLogEnabled()) traceLogPuts(text);
}

// The tail words of tags 2, 20 and 21.
template <typename Record>
[[nodiscard]] bool readTail(BitReader& r, Record& t) {
    // Cleared first because the record may still hold the tail of an earlier read, and a payload
    // that ends here has to yield zeros.
    t.tailA = 0;
    t.tailB = 0;
    t.tailC = 0;
    // The tail is all or nothing: with 0 bytes left it is absent, with 6 it is read, and with 1 to
    // 5 one of the reads below fails and the whole tag is refused.
    if (r.bytesLeft() == 0) return true;
    return r.readU16(t.tailA) && r.readU16(t.tailB) && r.readU16(t.tailC);
}

// One non-zero word brings out all three, because readTail cannot take a part of them. A tail of
// three zeros is dropped, which reads back as the same values from a payload 6 bytes shorter.
template <typename Record>
[[nodiscard]] bool writeTail(BitWriter& w, const Record& t) {
    if (t.tailA == 0 && t.tailB == 0 && t.tailC == 0) return true;
    return w.putU16(t.tailA) && w.putU16(t.tailB) && w.putU16(t.tailC);
}

// count points of two i32 each into the point and working arrays.
template <typename Record>
[[nodiscard]] bool readPoints(BitReader& r, Record& t, std::uint8_t count) {
    // The arrays are not checked here, so the caller must have passed count through pointCountFits
    // first. Elements from count upward keep what they held.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!readI32(r, t.pointsX[i]) || !readI32(r, t.pointsY[i])) return false;
        t.workingX[i] = t.pointsX[i];
        t.workingY[i] = t.pointsY[i];
    }
    // Both counts are set only after the last point has been read, so they match the filled part
    // of both sets of arrays.
    t.pointCount = count;
    t.workingCount = count;
    return true;
}

// Writes the points as configured, not the working copies, so whatever a detector does to its
// copies stays out of the stored settings.
template <typename Record>
[[nodiscard]] bool writePoints(BitWriter& w, const Record& t) {
    for (std::uint32_t i = 0; i < t.pointCount; ++i) {
        if (!putI32(w, t.pointsX[i]) || !putI32(w, t.pointsY[i])) return false;
    }
    return true;
}

// Takes the limits from the record type, which must define minPoints and maxPoints. It has to run
// before any loop over the points, as maxPoints is also the size of the point arrays.
template <typename Record>
bool pointCountFits(std::uint32_t count) {
    return count >= Record::minPoints && count <= Record::maxPoints;
}

}  // namespace

// --- the scene ---------------------------------------------------------------

std::uint32_t focalScaleFromInverse(std::uint16_t side, std::uint32_t inverse) {
    // For side 1920 and inverse 125829120 the scale is 1920.0, the ratio 1.0 and the result
    // 16777216. A ratio of 256 or more saturates: inverse 65536 gives scale 1.0 and ratio 1920,
    // hence 0xFFFFFFFF. Keep the arithmetic in float, as inverseToWrite compares results of this
    // function for equality.
    const float scale = static_cast<float>(inverse) * (1.0f / 65536.0f);
    const float ratio = static_cast<float>(side) / scale;
    return truncatedU32(ratio * 16777216.0f);
}

// The way back for the same numbers: side 1920 and focal scale 16777216 give ratio 1920.0 and
// 125829120. Rounding to single precision, truncation and saturation mean that it does not restore
// each inverse, which is why the record also keeps the inverses it read.
std::uint32_t inverseFromFocalScale(std::uint16_t side, std::uint32_t focalScale) {
    const float scale = static_cast<float>(focalScale) * (1.0f / 16777216.0f);
    const float ratio = static_cast<float>(side) / scale;
    return truncatedU32(ratio * 65536.0f);
}

// Does its own copying and committing instead of using readWhole, because an inverse scale of 0
// has to return false and still hand over the other fields and the new reader position.
bool decodeKIVConfigSettingsObjectBasedKIVFirstForm(BitReader& reader, SettingsObjectBasedKIV& record) {
    BitReader r = reader;
    SettingsObjectBasedKIV t = record;
    std::uint32_t inverseX;
    std::uint32_t inverseY;
    if (!r.readU16(t.width) || !r.readU16(t.height) || !r.readU16(t.word0) || !r.readU16(t.word1) ||
        !readI32(r, t.angleA) || !readI32(r, t.angleB) || !r.readU32(t.elevation) || !r.readU32(inverseX) ||
        !r.readU32(inverseY)) {
        return false;
    }
    // The two scales stand or fall together: with inverseX 65536 and inverseY 0 neither is taken,
    // and the record keeps its earlier focal scales and inverses. The test also keeps a zero
    // divisor away from focalScaleFromInverse.
    const bool scales = inverseX != 0 && inverseY != 0;
    if (scales) {
        t.focalScaleX = focalScaleFromInverse(t.width, inverseX);
        t.focalScaleY = focalScaleFromInverse(t.height, inverseY);
        t.inverseX = inverseX;
        t.inverseY = inverseY;
    }
    // The mask is tried on a further copy, and r moves past it only on success. With a missing or
    // refused mask the reader ends right behind the fixed fields. The false argument means that no
    // reference pair is looked for.
    BitReader m = r;
    if (decodeKIVConfigBlockMask(m, t.sensitivityMask, false)) {
        t.maskFlags |= KIVConfigMaskPresent;
        r = m;
    }
    // Reached with and without usable scales; only a missing fixed field returns before this
    // commit.
    record = t;
    reader = r;
    return scales;
}

namespace {

// The inverse scale the first form writes for one side: the one read last
// while it still gives the record's focal scale, else one computed from the
// focal scale; 0 when there is none.
std::uint32_t inverseToWrite(std::uint16_t side, std::uint32_t focalScale, std::uint32_t kept) {
    // The kept inverse is tried before the zero test on purpose. A side of 0 read with inverse
    // 65536 gives focal scale 0, and the kept 65536 still matches and is written again. If the
    // side or the focal scale has changed so that the two no longer agree, the kept value is
    // passed over.
    if (kept != 0 && focalScaleFromInverse(side, kept) == focalScale) return kept;
    if (focalScale == 0) return 0;
    return inverseFromFocalScale(side, focalScale);
}

}  // namespace

// The mask goes out whatever maskFlags says, as this form has no flag byte to announce it. The
// inverses are settled before writing starts, so a scene without usable scales is refused before
// any output.
bool encodeKIVConfigSettingsObjectBasedKIVFirstForm(BitWriter& writer, const SettingsObjectBasedKIV& record) {
    const std::uint32_t inverseX = inverseToWrite(record.width, record.focalScaleX, record.inverseX);
    const std::uint32_t inverseY = inverseToWrite(record.height, record.focalScaleY, record.inverseY);
    // An inverse of 0 would make the reader refuse the tag.
    if (inverseX == 0 || inverseY == 0) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU16(record.width) && w.putU16(record.height) && w.putU16(record.word0) &&
               w.putU16(record.word1) && putI32(w, record.angleA) && putI32(w, record.angleB) &&
               w.putU32(record.elevation) && w.putU32(inverseX) && w.putU32(inverseY) &&
               encodeKIVConfigBlockMask(w, record.sensitivityMask);
    });
}

namespace {

// Counts the two bytes of the block size itself: 2 + 4 + 4 + 4 + 4 + 4 + 1 = 23.
constexpr std::uint16_t kCameraBlockBase = 23;       // size, angles, elevation, scales, flags
constexpr std::uint16_t kCameraBlockExtension = 16;  // ext0..ext3
// Size of one pair of i32; pairA and pairB each take this much.
constexpr std::uint16_t kCameraBlockPair = 8;

}  // namespace

// Fields that the block does not carry, such as the extension without its flag, stay as they were
// in the record. inverseX and inverseY are not touched either; inverseToWrite notices when they no
// longer fit the focal scales read here.
bool decodeKIVConfigCameraParameters2(BitReader& reader, SettingsObjectBasedKIV& record) {
    return readWhole(reader, record, [](BitReader& r, SettingsObjectBasedKIV& t) {
        std::uint16_t blockSize;
        if (!r.readU16(blockSize) || !readI32(r, t.angleA) || !readI32(r, t.angleB) || !r.readU32(t.elevation) ||
            !r.readU32(t.focalScaleX) || !r.readU32(t.focalScaleY) || !r.readU8(t.cameraFlags)) {
            return false;
        }
        // The size that the pairs are measured against depends on the flags. A block size of 39
        // means both pairs without the extension (23 + 16), but none with it, because the
        // extension alone brings the fixed part to 39.
        std::uint32_t fixed = kCameraBlockBase;
        if ((t.cameraFlags & KIVConfigCameraExtension) != 0) {
            if (!r.readU32(t.ext0) || !readI32(r, t.ext1) || !readI32(r, t.ext2) || !readI32(r, t.ext3)) return false;
            fixed += kCameraBlockExtension;
        }
        // The block size decides only whether the pairs are read. A size between two steps counts
        // as the lower one: 35 without the extension reads pairA and leaves pairB alone.
        if (blockSize >= fixed + kCameraBlockPair && (!readI32(r, t.pairA[0]) || !readI32(r, t.pairA[1]))) {
            return false;
        }
        if (blockSize >= fixed + 2 * kCameraBlockPair && (!readI32(r, t.pairB[0]) || !readI32(r, t.pairB[1]))) {
            return false;
        }
        return true;
    });
}

// Writes both pairs even if the record came from a shorter block, so a block of 23 read and
// written again grows to 39 with the pair values the record held.
bool encodeKIVConfigCameraParameters2(BitWriter& writer, const SettingsObjectBasedKIV& record) {
    const bool extension = (record.cameraFlags & KIVConfigCameraExtension) != 0;
    // Must agree with the fields written below, because the reader derives the presence of the
    // pairs from this number.
    const std::uint16_t blockSize = kCameraBlockBase + (extension ? kCameraBlockExtension : 0) + 2 * kCameraBlockPair;
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU16(blockSize) || !putI32(w, record.angleA) || !putI32(w, record.angleB) ||
            !w.putU32(record.elevation) || !w.putU32(record.focalScaleX) || !w.putU32(record.focalScaleY) ||
            !w.putU8(record.cameraFlags)) {
            return false;
        }
        if (extension && (!w.putU32(record.ext0) || !putI32(w, record.ext1) || !putI32(w, record.ext2) ||
                          !putI32(w, record.ext3))) {
            return false;
        }
        return putI32(w, record.pairA[0]) && putI32(w, record.pairA[1]) && putI32(w, record.pairB[0]) &&
               putI32(w, record.pairB[1]);
    });
}

// Unlike the first form, the mask is announced by a flag here, so one that does not read refuses
// the whole tag. The camera block is read by its own function on the same working reader and
// record.
bool decodeKIVConfigSettingsObjectBasedKIV(BitReader& reader, SettingsObjectBasedKIV& record) {
    return readWhole(reader, record, [](BitReader& r, SettingsObjectBasedKIV& t) {
        if (!r.readU16(t.width) || !r.readU16(t.height) || !r.readU16(t.word0) || !r.readU16(t.word1) ||
            !r.readU8(t.maskFlags)) {
            return false;
        }
        // With the bit clear the record keeps its old mask contents; maskFlags is what tells
        // whether they count.
        if ((t.maskFlags & KIVConfigMaskPresent) != 0) {
            if (!decodeKIVConfigBlockMask(r, t.sensitivityMask, false)) {
                log("SensitivityMask failed\n");
                return false;
            }
            // The camera block starts on a byte boundary, whatever bit position the mask ended at.
            r.alignToByte();
        }
        if (!decodeKIVConfigCameraParameters2(r, t)) {
            log("decodeKIVConfigCameraParameters2 failed\n");
            return false;
        }
        return true;
    });
}

// maskFlags is written unchanged and also controls the mask, so the flag on the wire and the
// presence of the mask cannot disagree.
bool encodeKIVConfigSettingsObjectBasedKIV(BitWriter& writer, const SettingsObjectBasedKIV& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU16(record.width) || !w.putU16(record.height) || !w.putU16(record.word0) ||
            !w.putU16(record.word1) || !w.putU8(record.maskFlags)) {
            return false;
        }
        if ((record.maskFlags & KIVConfigMaskPresent) != 0 && !encodeKIVConfigBlockMask(w, record.sensitivityMask)) {
            return false;
        }
        return encodeKIVConfigCameraParameters2(w, record);
    });
}

// --- areas, lines and routes ---------------------------------------------

bool decodeKIVConfigRegionDetectorSettings(BitReader& reader, ImageArea& record) {
    return readWhole(reader, record, [](BitReader& r, ImageArea& t) {
        std::uint8_t count;
        std::uint8_t reserved;
        if (!r.readU16(t.id) || !decodeKIVConfigIntervalTime(r, t.time) || !r.readU8(t.byteA) || !r.readU8(t.byteB) ||
            !r.readU8(count) || !r.readU8(reserved)) {
            return false;
        }
        // The order of the chain matters: the count is checked before readPoints indexes with it,
        // and the tail can be told apart only once the points are consumed. The reserved byte is
        // read to keep the position and then dropped.
        return pointCountFits<ImageArea>(count) && readPoints(r, t, count) && readTail(r, t);
    });
}

// The count is checked before writing because writePoints uses it as an index limit. The time is
// rounded to 1/256 s, which is 351.5625 ticks, so a time between two steps does not come back
// exactly; 90000 ticks go out as 256 and do.
bool encodeKIVConfigRegionDetectorSettings(BitWriter& writer, const ImageArea& record) {
    if (!pointCountFits<ImageArea>(record.pointCount)) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU16(record.id) && encodeKIVConfigIntervalTime(w, record.time) && w.putU8(record.byteA) &&
               w.putU8(record.byteB) && w.putU8(record.pointCount) && w.putU8(0) && writePoints(w, record) &&
               writeTail(w, record);
    });
}

// The point count stands between byteA and byteB here, whereas tag 2 has it after both; the two
// headers are equally long but not interchangeable.
bool decodeKIVConfigLineSettings(BitReader& reader, LineSettings& record) {
    return readWhole(reader, record, [](BitReader& r, LineSettings& t) {
        std::uint8_t count;
        std::uint8_t reserved;
        if (!r.readU16(t.id) || !decodeKIVConfigIntervalTime(r, t.time) || !r.readU8(t.byteA) || !r.readU8(count) ||
            !r.readU8(t.byteB) || !r.readU8(reserved)) {
            return false;
        }
        return pointCountFits<LineSettings>(count) && readPoints(r, t, count) && readTail(r, t);
    });
}

// The zero after byteB fills the place of the reserved byte that the reader skips, so the points
// start at offset 8.
bool encodeKIVConfigLineSettings(BitWriter& writer, const LineSettings& record) {
    if (!pointCountFits<LineSettings>(record.pointCount)) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU16(record.id) && encodeKIVConfigIntervalTime(w, record.time) && w.putU8(record.byteA) &&
               w.putU8(record.pointCount) && w.putU8(record.byteB) && w.putU8(0) && writePoints(w, record) &&
               writeTail(w, record);
    });
}

bool decodeKIVConfigTrackSettings(BitReader& reader, TrackSettings& record) {
    return readWhole(reader, record, [](BitReader& r, TrackSettings& t) {
        std::uint8_t count;
        if (!r.readU16(t.id) || !decodeKIVConfigIntervalTime(r, t.time) || !r.readU8(t.byteA) || !r.readU8(t.byteB) ||
            !r.readU8(t.byteC) || !r.readU8(count) || !pointCountFits<TrackSettings>(count)) {
            return false;
        }
        // Has its own loop instead of readPoints because a u16 weight follows each coordinate
        // pair, making 10 bytes a point. The count was checked in the condition above.
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!readI32(r, t.pointsX[i]) || !readI32(r, t.pointsY[i]) || !r.readU16(t.pointsW[i])) return false;
            t.workingX[i] = t.pointsX[i];
            t.workingY[i] = t.pointsY[i];
            t.workingW[i] = t.pointsW[i];
        }
        t.pointCount = count;
        t.workingCount = count;
        // Set to 0 first so that a payload ending at the points gives 0 and not the previous
        // value. A failed read of this byte is no error, as the tail reader then finds nothing
        // left and succeeds too.
        t.lastByte = 0;
        (void)r.readU8(t.lastByte);  // optional
        return readTail(r, t);
    });
}

bool encodeKIVConfigTrackSettings(BitWriter& writer, const TrackSettings& record) {
    if (!pointCountFits<TrackSettings>(record.pointCount)) return false;
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU16(record.id) || !encodeKIVConfigIntervalTime(w, record.time) || !w.putU8(record.byteA) ||
            !w.putU8(record.byteB) || !w.putU8(record.byteC) || !w.putU8(record.pointCount)) {
            return false;
        }
        for (std::uint32_t i = 0; i < record.pointCount; ++i) {
            if (!putI32(w, record.pointsX[i]) || !putI32(w, record.pointsY[i]) || !w.putU16(record.pointsW[i])) {
                return false;
            }
        }
        // The last byte is written even when it is 0. Without it, the reader would take the first
        // byte of a following tail for it.
        return w.putU8(record.lastByte) && writeTail(w, record);
    });
}

// --- fixed-size detector settings ------------------------------------------

bool decodeKIVConfigLoiteringSettings(BitReader& reader, LoiteringSettings& record) {
    return readWhole(reader, record, [](BitReader& r, LoiteringSettings& t) {
        // The length is the only mark of the older layout: id, seconds and value make 6 bytes,
        // with u32 ticks they make 8. It must be asked before the first read, and the reader must
        // hold this payload alone.
        if (r.bytesLeft() == 6) {
            std::uint16_t seconds;
            if (!r.readU16(t.id) || !r.readU16(seconds) || !r.readU16(t.value)) return false;
            // The product is formed in 64 bits because it can exceed u32: 47721 s give 4294890000
            // ticks and still fit, 47722 s would give 4294980000 and are held at 0xFFFFFFFF.
            const std::uint64_t ticks = std::uint64_t{seconds} * 90000;
            t.time = ticks > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ticks);
            return true;
        }
        return r.readU16(t.id) && r.readU32(t.time) && r.readU16(t.value);
    });
}

// Writes 8 bytes, so its output is never mistaken for the 6-byte layout with seconds, and the
// ticks keep their full precision.
bool encodeKIVConfigLoiteringSettings(BitWriter& writer, const LoiteringSettings& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU16(record.id) && w.putU32(record.time) && w.putU16(record.value);
    });
}

// A fixed payload of 16 bytes. byteC is read before byteB, so the order of the struct's members
// must not be used as a guide to the wire.
bool decodeKIVConfigFlowDetectorSettings(BitReader& reader, FlowDetector& record) {
    return readWhole(reader, record, [](BitReader& r, FlowDetector& t) {
        return r.readU16(t.id) && r.readU16(t.word8) && r.readU8(t.byteA) && r.readU8(t.byteC) && r.readU8(t.byteB) &&
               r.readU8(t.byteD) && r.readU16(t.wordE) && r.readU16(t.word10) && r.readU8(t.byte12) &&
               r.readU8(t.byte13) && r.readU16(t.word14);
    });
}

bool encodeKIVConfigFlowDetectorSettings(BitWriter& writer, const FlowDetector& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU16(record.id) && w.putU16(record.word8) && w.putU8(record.byteA) && w.putU8(record.byteC) &&
               w.putU8(record.byteB) && w.putU8(record.byteD) && w.putU16(record.wordE) && w.putU16(record.word10) &&
               w.putU8(record.byte12) && w.putU8(record.byte13) && w.putU16(record.word14);
    });
}

// Takes 10 bytes; a shorter payload fails at the first field that is missing.
bool decodeKIVConfigMotionDetectorSettings(BitReader& reader, MotionDetectorSettings& record) {
    return readWhole(reader, record, [](BitReader& r, MotionDetectorSettings& t) {
        return r.readU16(t.id) && r.readU16(t.word8) && r.readU8(t.byteA) && r.readU8(t.byteB) && r.readU16(t.wordC) &&
               r.readU16(t.wordE);
    });
}

bool encodeKIVConfigMotionDetectorSettings(BitWriter& writer, const MotionDetectorSettings& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU16(record.id) && w.putU16(record.word8) && w.putU8(record.byteA) && w.putU8(record.byteB) &&
               w.putU16(record.wordC) && w.putU16(record.wordE);
    });
}

// Takes 86 bytes: the id, five u32 values (20 bytes) and the 64-byte block, which is carried
// without being interpreted.
bool decodeKIVConfigCounterSettings(BitReader& reader, KIVConfig_CounterSettingsTag& record) {
    return readWhole(reader, record, [](BitReader& r, KIVConfig_CounterSettingsTag& t) {
        if (!r.readU16(t.id)) return false;
        for (std::uint32_t& v : t.values) {
            if (!r.readU32(v)) return false;
        }
        return r.readBytes(t.block, sizeof t.block);
    });
}

bool encodeKIVConfigCounterSettings(BitWriter& writer, const KIVConfig_CounterSettingsTag& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU16(record.id)) return false;
        for (std::uint32_t v : record.values) {
            if (!w.putU32(v)) return false;
        }
        return w.putBytes(record.block, sizeof record.block);
    });
}

// The u32 value follows the id directly, without the padding that the struct has in memory, so the
// payload is 12 bytes.
bool decodeKIVConfigGroupSettings(BitReader& reader, GroupSettings& record) {
    return readWhole(reader, record, [](BitReader& r, GroupSettings& t) {
        return r.readU16(t.id) && r.readU32(t.value) && r.readU16(t.word8) && r.readU16(t.wordC) && r.readU16(t.wordE);
    });
}

bool encodeKIVConfigGroupSettings(BitWriter& writer, const GroupSettings& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU16(record.id) && w.putU32(record.value) && w.putU16(record.word8) && w.putU16(record.wordC) &&
               w.putU16(record.wordE);
    });
}

// Six words, 12 bytes. The array length sets how many are read, and the writer loops over the same
// array, so changing it changes the wire format on both sides.
bool decodeKIVConfigBestFaceDetectorSettings(BitReader& reader, BestFaceDetector& record) {
    return readWhole(reader, record, [](BitReader& r, BestFaceDetector& t) {
        for (std::uint16_t& v : t.values) {
            if (!r.readU16(v)) return false;
        }
        return true;
    });
}

bool encodeKIVConfigBestFaceDetectorSettings(BitWriter& writer, const BestFaceDetector& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        for (std::uint16_t v : record.values) {
            if (!w.putU16(v)) return false;
        }
        return true;
    });
}

// Takes 10 bytes; the four bytes in the middle are copied as a block, without byte order.
bool decodeKIVConfigCrowdDensityEstimator(BitReader& reader, CrowdDensityEstimator& record) {
    return readWhole(reader, record, [](BitReader& r, CrowdDensityEstimator& t) {
        return r.readU16(t.id) && r.readBytes(t.bytes, sizeof t.bytes) && r.readU32(t.value);
    });
}

bool encodeKIVConfigCrowdDensityEstimator(BitWriter& writer, const CrowdDensityEstimator& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU16(record.id) && w.putBytes(record.bytes, sizeof record.bytes) && w.putU32(record.value);
    });
}

namespace {

// The area byte holds the exclusion flag in bit 7 and the point count minus 3 in bits 0 to 4. Bits
// 5 and 6 are ignored when reading and written as 0.
constexpr std::uint8_t kAreaExcluded = 0x80;
constexpr std::uint8_t kAreaPointsMinus3 = 0x1F;

}  // namespace

bool decodeKIVConfigCrowdDensityEstimatorSettings(BitReader& reader, CrowdDensityEstimatorSettings& record) {
    return readWhole(reader, record, [](BitReader& r, CrowdDensityEstimatorSettings& t) {
        // The limit has to be tested before the loop, because areaCount indexes arrays of three.
        // Zero areas are accepted and give a payload of one byte.
        if (!r.readU8(t.areaCount) || t.areaCount > CrowdDensityEstimatorSettings::maxAreas) return false;
        for (std::uint32_t a = 0; a < t.areaCount; ++a) {
            std::uint8_t area;
            if (!r.readU8(area)) return false;
            // Five bits can express 3 to 34 points, so the upper limit needs a test and the lower
            // one holds by itself. The byte 0x82 is an excluded area of 5 points, 0x0D an included
            // one of 16, and 0x0E stands for 17 and is refused.
            const std::uint32_t points = (area & kAreaPointsMinus3) + 3u;
            if (points > CrowdDensityEstimatorSettings::maxPoints) return false;
            // The wire flag means excluded while the record stores included, so the sense is
            // turned round here and again in the writer.
            t.included[a] = (area & kAreaExcluded) == 0 ? 1 : 0;
            t.pointCount[a] = static_cast<std::uint8_t>(points);
            for (std::uint32_t i = 0; i < points; ++i) {
                if (!r.readU16(t.x[a][i]) || !r.readU16(t.y[a][i])) return false;
            }
        }
        return true;
    });
}

bool encodeKIVConfigCrowdDensityEstimatorSettings(BitWriter& writer, const CrowdDensityEstimatorSettings& record) {
    // Tested before the loop below, which would otherwise read past the three point counts.
    if (record.areaCount > CrowdDensityEstimatorSettings::maxAreas) return false;
    for (std::uint32_t a = 0; a < record.areaCount; ++a) {
        // Below 3 points the subtraction in the area byte would go negative and set the flag and
        // unused bits; above 16 the point loop would leave its row.
        if (!pointCountFits<CrowdDensityEstimatorSettings>(record.pointCount[a])) return false;
    }
    return writeWhole(writer, [&](BitWriter& w) {
        if (!w.putU8(record.areaCount)) return false;
        for (std::uint32_t a = 0; a < record.areaCount; ++a) {
            // An excluded area of 5 points becomes 0x80 | 2 = 0x82. The largest count gives 13,
            // which stays clear of the flag bit.
            const auto area =
                static_cast<std::uint8_t>((record.included[a] != 0 ? 0 : kAreaExcluded) | (record.pointCount[a] - 3));
            if (!w.putU8(area)) return false;
            for (std::uint32_t i = 0; i < record.pointCount[a]; ++i) {
                if (!w.putU16(record.x[a][i]) || !w.putU16(record.y[a][i])) return false;
            }
        }
        return true;
    });
}

// --- colour detectors --------------------------------------------------------

bool decodeKIVConfigColorDetectorSettings(BitReader& reader, KIVConfigTag19& record) {
    return readWhole(reader, record, [](BitReader& r, KIVConfigTag19& t) {
        return r.readU16(t.id) && r.readU16(t.word2) && r.readU16(t.word4) && decodeColorHistogram(r, t.colour, t.grey);
    });
}

bool encodeKIVConfigColorDetectorSettings(BitWriter& writer, const KIVConfigTag19& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU16(record.id) && w.putU16(record.word2) && w.putU16(record.word4) &&
               encodeColorHistogram(w, record.colour, record.grey);
    });
}

bool decodeKIVConfigHSVDetectorSettings(BitReader& reader, HSVDetectorSettings& record) {
    return readWhole(reader, record, [](BitReader& r, HSVDetectorSettings& t) {
        return r.readU16(t.id) && r.readU16(t.word2) && r.readU16(t.word4) && decodeHSVHistogram(r, t.hsv);
    });
}

// The histogram follows the three words directly, and a failure of its coder fails the whole
// write.
bool encodeKIVConfigHSVDetectorSettings(BitWriter& writer, const HSVDetectorSettings& record) {
    return writeWhole(writer, [&](BitWriter& w) {
        return w.putU16(record.id) && w.putU16(record.word2) && w.putU16(record.word4) &&
               encodeHSVHistogram(w, record.hsv);
    });
}

bool decodeKIVConfigHSVHistogramSettings(BitReader& reader, HSVHistogramSettings& record) {
    return readWhole(reader, record, [](BitReader& r, HSVHistogramSettings& t) {
        // The zero test must come before the read, as 0 - 1u would wrap to 4294967295. No upper
        // test is needed: the largest size, 255, asks for 254 bytes, exactly the array. Size 1 is
        // valid and has no bytes behind it.
        return r.readU8(t.size) && t.size != 0 && r.readBytes(t.bytes, t.size - 1u);
    });
}

bool encodeKIVConfigHSVHistogramSettings(BitWriter& writer, const HSVHistogramSettings& record) {
    // The same guard as in the reader, against the wrap of size - 1u in the length passed to
    // putBytes.
    if (record.size == 0) return false;
    return writeWhole(writer, [&](BitWriter& w) { return w.putU8(record.size) && w.putBytes(record.bytes, record.size - 1u); });
}
