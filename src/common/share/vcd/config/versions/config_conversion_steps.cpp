/*
 * Rewrites the tag lists of a configuration's parts for single version steps: old rules become a
 * script, pixel positions become units of 1/32768 of a frame side, and older mask and polygon tags
 * become newer ones. Tag-by-tag changes run through rewritePart, which reads a part with a
 * decoder, hands each tag to a callback and puts the new bytes in place at the end. The step to
 * resolution independence goes through the scripts of part 2 first, then takes the debounce time
 * out of part 3, then rewrites part 1, which may replace part 2 as a whole. A function that
 * returns false may already have changed another part, so a caller that must be able to go back
 * has to work on a copy.
 */
#include "common/share/vcd/config/versions/config_conversion_steps.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/foundation/trace_log.h"
#include "common/share/unzip/packed_buffer.h"
#include "common/share/vcd/config/config_buffer_helpers.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_encoder.h"
#include "common/share/vcd/config/versions/config_old_rules.h"

namespace {

// Version word given to a part 2 that is written or extended here with a script for the rule
// engine.
constexpr std::uint32_t kRuleEnginePartVersion = 0x08000110;
constexpr std::uint32_t kPart2For610Version = 0x08000107;
constexpr std::uint16_t kTagDebounce = 53;
// Either of these two tags in part 3 can ask for the old aggregation time; they differ in payload
// length, see aggregationFlagged.
constexpr std::uint16_t kTagAggregationA = 92;
constexpr std::uint16_t kTagAggregationB = 52;
// Text of a script while it is rewritten: at most 1999 characters.
constexpr std::uint32_t kScriptText = Script::maxText;
// Room for a packed text behind its 2-byte size.
constexpr std::uint32_t kPackedRoom = Script::maxText - 2;
// Must stay below Script::maxText, because writeMotionScript copies its text into a Script after
// checking it against this size only.
constexpr std::uint32_t kGeneratedText = 512;

constexpr char kResolutionLine[] = "Resolution := {Min(0,0) Max(%u,%u)};\n";
// Has to remain the beginning of kResolutionLine: addResolutionLine searches for it to tell
// whether a script was given its line before.
constexpr char kResolutionMark[] = "Resolution := ";
constexpr char kOldAggregation[] = "@UseOldAggregationTime";
// Copied with sizeof, so its terminator travels along and ends the extended script.
constexpr char kOldAggregationLine[] = "@UseOldAggregationTime\n";
// Already contains the aggregation line, so a later appendAggregationLine finds the mark and
// copies the script unchanged.
constexpr char kDefaultAggregationScript[] =
    "//@Task T:1 V:0 I:1 \"Detect any object\" {\n//[1.b=1;]\nexternal ObjectState #1 : = true;\n"
    "external Event #1 : = Appeared;\n//@}\n@UseOldAggregationTime\n";

void logText(const char* text) {
    if (traceLogEnabled()) traceLogPuts(text);
}

// The first payload byte of the current tag, whatever its readers took.
const std::uint8_t* payloadOf(const C_KIVConfigDecoder& decoder) {
    // Counted from the start of the tag instead of the read position, which lets copyCurrentTag
    // still copy a tag whole after readScriptText has decoded it.
    return decoder.getTagStart() + decoder.getTagHeaderSize();
}

[[nodiscard]] bool copyCurrentTag(const C_KIVConfigDecoder& decoder, C_KIVConfigEncoder& encoder) {
    return encoder.putTagCopy(decoder.getTagId(), payloadOf(decoder), decoder.getTagPayloadLength());
}

// Releases a polygon list on every way out.
struct PolygonListGuard {
    // Only a reference: the list must be declared before its guard so that it outlives it.
    KIVConfigPolygonList& list;
    ~PolygonListGuard() { releaseKIVConfigPolygonList(list); }
};

// The text of the current tag 17, unpacked, behind `offset` bytes of text:
// false when it does not read, has an unknown encoding, or does not fit
// text (with its terminator) whole.
[[nodiscard]] bool readScriptText(C_KIVConfigDecoder& decoder, char* text, std::uint32_t capacity, std::uint32_t offset,
                                  std::uint8_t& language, std::uint16_t& scriptVersion, std::uint8_t& encoding) {
    BitReader stored;
    if (!decoder.decodeScriptHeader(language, scriptVersion, encoding, stored)) return false;
    // The offset must be below the capacity or this wraps around. With 2000 bytes and the 39
    // characters of a Resolution line for 640 x 480, 2000 - 39 - 1 = 1960 characters remain, one
    // byte being kept for the terminator.
    const std::uint32_t room = capacity - offset - 1;
    const std::uint8_t* bytes = stored.current();
    const std::uint32_t n = stored.bytesLeft();
    if (encoding == 0) {
        // A plain text ends at its first zero byte; one stored without a terminator takes the
        // whole payload.
        const void* zero = std::memchr(bytes, 0, n);
        const std::uint32_t length =
            zero == nullptr ? n : static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(zero) - bytes);
        if (length > room) return false;
        std::memcpy(text + offset, bytes, length);
        text[offset + length] = '\0';
        return true;
    }
    if (encoding != 1) {
        logText("Unknown encoding\n");
        return false;
    }
    // The packed text may not fill the room exactly: one byte more tells a
    // text that was cut.
    std::uint32_t obtained = room + 1;
    // The two bytes in front hold the unpacked size and are skipped, not compared; testing n first
    // keeps n - 2 from wrapping. The extra byte offered to unzipBuffer is the one kept for the
    // terminator, so even a text that is too long stays inside the buffer before it is refused.
    if (n < 2 || unzipBuffer(bytes + 2, n - 2, text + offset, &obtained) == 0 || obtained > room) return false;
    text[offset + obtained] = '\0';
    return true;
}

// A tag 17 holding text (its terminator included) packed behind its size.
[[nodiscard]] bool writePackedScript(C_KIVConfigEncoder& encoder, std::uint8_t language, std::uint16_t scriptVersion,
                                     const char* text) {
    Script script{};
    script.language = language;
    script.scriptVersion = scriptVersion;
    script.encoding = 1;
    const std::uint32_t n = static_cast<std::uint32_t>(std::strlen(text)) + 1;
    // The size is that of the unpacked text with its terminator. The callers' texts come from
    // buffers of kScriptText bytes, so it fits 16 bits.
    bigEndian::store16(script.text, static_cast<std::uint16_t>(n));
    std::uint32_t packed = kPackedRoom;
    // packed goes in as the room available and comes back as the bytes used; the room leaves space
    // for the size word, so the sum below cannot exceed Script::maxText.
    if (zipBuffer(script.text + 2, &packed, text, n) != 1) return false;
    script.length = static_cast<std::uint16_t>(packed + 2);
    return encoder.encodeScript(script);
}

[[nodiscard]] bool writePlainScript(C_KIVConfigEncoder& encoder, std::uint8_t language, std::uint16_t scriptVersion,
                                    const char* text) {
    Script script{};
    script.language = language;
    script.scriptVersion = scriptVersion;
    script.encoding = 0;
    const std::size_t n = std::strlen(text) + 1;
    // Checked before the copy, with the terminator counted, since script.text is a fixed array.
    if (n > Script::maxText) return false;
    script.length = static_cast<std::uint16_t>(n);
    std::memcpy(script.text, text, n);
    return encoder.encodeScript(script);
}

// Rewrites a part tag by tag into a fresh buffer under `version`; rewrite
// (decoder, encoder) handles each tag. The part takes the new bytes only
// when everything was written.
template <typename Rewrite>
[[nodiscard]] bool rewritePart(std::uint8_t* part, std::uint32_t version, Rewrite&& rewrite) {
    // The old part is still being read while the new one is written, so they need separate
    // buffers. Starting from zeros also means that no bytes of the old part remain behind the new
    // tags.
    std::uint8_t fresh[KIVConfigPartSize] = {};
    C_KIVConfigEncoder encoder(BitWriter(fresh, sizeof fresh));
    if (!encoder.begin(version)) return false;
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(part, KIVConfigPartSize));
    for (; decoder.hasTag(); decoder.nextTag()) {
        // A callback may write several tags for one, or none: returning true without writing drops
        // the tag, while false abandons the rewrite and leaves the part as it was.
        if (!rewrite(decoder, encoder)) return false;
    }
    if (!encoder.finish()) return false;
    std::memcpy(part, fresh, sizeof fresh);
    return true;
}

// --- to resolution independence ---------------------------------------------

// Tag 17 with a Resolution line in front of its text, packed; a text that
// already has one is copied.
[[nodiscard]] bool addResolutionLine(C_KIVConfigDecoder& decoder, C_KIVConfigEncoder& encoder, std::uint32_t width,
                                     std::uint32_t height) {
    char text[kScriptText];
    // The line is written first and the script is unpacked right behind it, which saves a second
    // buffer and a move of the text.
    const int prefix = std::snprintf(text, sizeof text, kResolutionLine, width, height);
    if (prefix < 0 || static_cast<std::uint32_t>(prefix) >= sizeof text) return false;
    std::uint8_t language;
    std::uint16_t scriptVersion;
    std::uint8_t encoding;
    if (!readScriptText(decoder, text, sizeof text, static_cast<std::uint32_t>(prefix), language, scriptVersion,
                        encoding)) {
        return false;
    }
    // The search starts behind the new line, which would otherwise match itself. In the copied
    // case the assembled text is simply discarded.
    if (std::strstr(text + prefix, kResolutionMark) != nullptr) return copyCurrentTag(decoder, encoder);
    // The result is packed even when the script was stored plain, unlike in appendAggregationLine,
    // which keeps the encoding.
    return writePackedScript(encoder, language, scriptVersion, text);
}

[[nodiscard]] bool updateScripts(std::uint8_t* part2, std::uint32_t width, std::uint32_t height) {
    const std::uint32_t version = bigEndian::load32(part2);
    // A zero version word marks a part 2 that is not in use; rewriting it would give it content.
    if (version == 0) return true;
    return rewritePart(part2, version, [&](C_KIVConfigDecoder& decoder, C_KIVConfigEncoder& encoder) {
        if (decoder.getTagId() != KIVConfigTagId::Script) return copyCurrentTag(decoder, encoder);
        return addResolutionLine(decoder, encoder, width, height);
    });
}

// The block mask of a tag 8, 26 or 18 as the mask form of tag 77.
MaskingAreas maskForm(const KIVConfigBlockMask& mask, std::uint16_t refX, std::uint16_t refY) {
    MaskingAreas areas{};
    // The mask form and the polygon form exclude each other in tag 77, and a block mask needs the
    // reference size its grid belongs to.
    areas.usePolygons = false;
    areas.hasRef = true;
    areas.blockMask = mask;
    areas.refX = refX;
    areas.refY = refY;
    return areas;
}

// Part 2 as the motion script that a tag 8 stands for.
[[nodiscard]] bool writeMotionScript(std::uint8_t* part2, const SettingsBlockBasedVMD& vmd, std::uint8_t debounce,
                                     std::uint32_t width, std::uint32_t height) {
    const std::uint32_t area = std::uint32_t{vmd.width} * vmd.height;
    // Either side being 0 would make the division below divide by zero.
    if (area == 0) return false;
    // Turns word8 into a percentage of the area, taken at the middle of its step. With word8 = 2,
    // grid parameters 16 and 16 and 640 x 480: 2.5 x 256 = 640, and 640 / 307200 x 100 = 0.208,
    // printed as 0.21.
    const float size = (static_cast<float>(vmd.word8) + 0.5f) * static_cast<float>(vmd.blockMask.gridParameters[0]) *
                       static_cast<float>(vmd.blockMask.gridParameters[1]) / static_cast<float>(area) * 100.0f;
    const double m = static_cast<double>(size);
    char text[kGeneratedText];
    // The caller limits both sides to 0xFFFF, so this line takes at most 43 characters and n can
    // be used as an offset without a check.
    int n = std::snprintf(text, sizeof text, kResolutionLine, width, height);
    int more;
    // A debounce time can only be given on a field, so one is laid over the whole frame to carry
    // it. The stored value counts tenths: 15 is written as 1.50. Without a debounce time the
    // detector needs no field.
    if (debounce != 0) {
        more = std::snprintf(text + n, sizeof text - n,
                             "Field #1 := { Point(%u, %u) Point(%u, %u) Point(%u, %u) Point(%u, %u) "
                             "DebounceTime(%.2f) };\n"
                             "//@Task T:42 V:0 I:1 \"motion in field\" {\n"
                             "//[1.a=1;1.b=1;2.b=(g2:0,g3:100,h1:1,h2:%.2f,h3:100,v:1);]\n"
                             "MotionDetector #1 := { Size(%.2f,100) Field #1};\n"
                             "external SimpleState #1 := DetectedMotion #1;\n//@}\n",
                             0u, 0u, width, 0u, width, height, 0u, height,
                             static_cast<double>(static_cast<float>(debounce) / 10.0f), m, m);
    } else {
        more = std::snprintf(text + n, sizeof text - n,
                             "//@Task T:42 V:0 I:1 \"motion in field\" {\n"
                             "//[1.a=;1.b=1;2.b=(g2:0,g3:100,h1:1,h2:%.2f,h3:100,v:1);]\n"
                             "MotionDetector #1 := { Size(%.2f,100)};\n"
                             "external SimpleState #1 := DetectedMotion #1;\n//@}\n",
                             m, m);
    }
    // snprintf returns the length the text would have had, so a sum equal to the buffer size
    // already means that the last character was cut for the terminator.
    if (more < 0 || static_cast<std::size_t>(n + more) >= sizeof text) return false;
    std::uint8_t fresh[KIVConfigPartSize] = {};
    C_KIVConfigEncoder encoder(BitWriter(fresh, sizeof fresh));
    Script script{};
    script.language = 1;
    script.scriptVersion = 1;
    script.encoding = 0;
    script.length = static_cast<std::uint16_t>(n + more + 1);
    std::memcpy(script.text, text, script.length);
    if (!encoder.begin(kRuleEnginePartVersion) || !encoder.encodeScript(script) || !encoder.finish()) return false;
    // Replaces all of part 2, including any script that updateScripts has just extended; the
    // generated text brings its own Resolution line.
    std::memcpy(part2, fresh, sizeof fresh);
    return true;
}

// Converts the image points of a tag-32 payload from quarter pixels.
[[nodiscard]] bool convertCalibrationPoints(std::uint8_t* payload, std::uint32_t length, std::uint32_t width,
                                            std::uint32_t height) {
    const auto point = [&](std::uint32_t at) {
        std::uint16_t x = bigEndian::load16(payload + at);
        std::uint16_t y = bigEndian::load16(payload + at + 2);
        // Both coordinates are converted before either is stored, so a point is never left half
        // converted.
        if (!kivQuarterPixelsToUnits(x, width) || !kivQuarterPixelsToUnits(y, height)) return false;
        bigEndian::store16(payload + at, x);
        bigEndian::store16(payload + at + 2, y);
        return true;
    };
    // Byte 0 is passed over unchanged and byte 1 is the number of elements; the caller makes sure
    // that both exist.
    const std::uint32_t count = payload[1];
    std::uint32_t at = 2;
    for (std::uint32_t e = 0; e < count && at < length; ++e) {
        const std::uint8_t kind = payload[at++];
        std::uint32_t points;
        std::uint32_t value;
        // Sizes behind the kind byte: kinds 1 to 3 take two points of 4 bytes and a 4-byte value,
        // 12 bytes; kind 4 takes three points, 12 bytes; kind 5 takes three points and a value, 16
        // bytes.
        if (kind >= 1 && kind <= 3) {
            points = 2;
            value = 4;
        } else if (kind == 4 || kind == 5) {
            points = 3;
            value = kind == 5 ? 4 : 0;
        } else {
            if (traceLogEnabled()) traceLogPrintf("Unknown calibration element %u\n", static_cast<unsigned>(kind));
            continue;
        }
        // at is not beyond length here, so the subtraction cannot wrap. When the points of the
        // last element are cut off they stay unconverted, and the advance below moves past the end
        // and stops the loop.
        if (length - at >= 4 * points) {
            for (std::uint32_t p = 0; p < points; ++p) {
                if (!point(at + 4 * p)) return false;
            }
        }
        // The value behind the points is not an image position and keeps its bytes.
        at += 4 * points + value;
    }
    return true;
}

// The parts of tag 36 that tag 65 carries on: the camera angles and height,
// the focal scales and the two pairs, with flag4 telling whether a
// calibration tag 32 came first.
KIVConfigTag65 cameraParameters(const SettingsObjectBasedKIV& scene, bool calibrated) {
    KIVConfigTag65 block{};
    // The presence flags are set unconditionally because tag 36 supplies all these groups; only
    // flag4 depends on the configuration.
    block.flag5 = true;
    block.a0 = static_cast<std::uint32_t>(scene.angleA);
    block.a1 = static_cast<std::uint32_t>(scene.angleB);
    block.a2 = scene.elevation;
    block.flag1 = true;
    block.b0 = scene.focalScaleX;
    block.b1 = scene.focalScaleY;
    block.flag2 = true;
    block.c0 = scene.pairA[0];
    block.c1 = scene.pairA[1];
    block.flag3 = true;
    block.d0 = scene.pairB[0];
    block.d1 = scene.pairB[1];
    block.flag4 = calibrated;
    return block;
}

// A scene size in 1/32768 of the frame area: a / (W x H / 100) x 327.68.
std::uint16_t areaShare(std::uint16_t a, std::uint32_t width, std::uint32_t height) {
    // The same as a x 32768 / (W x H), rounded. For 640 x 480 one percent of the area is 3072, so
    // a = 3072 gives 327.68 + 0.5 and is stored as 328. Both sides must be nonzero.
    const double share = a / (static_cast<double>(width) * height / 100.0) * 327.68 + 0.5;
    // Limited before the cast, as converting a double outside the 16-bit range is undefined. The
    // limit is reached at about twice the frame area.
    return share >= 65535.0 ? std::uint16_t{65535} : static_cast<std::uint16_t>(share);
}

// What a part-1 tag becomes in the resolution-independent part.
struct Part1Rewrite {
    // A reference, because a tag 8 in part 1 also replaces part 2; the call operator can be const
    // and still do so.
    KIVConversionParts& parts;
    std::uint32_t width;
    std::uint32_t height;
    // This and the next member are found before the rewrite starts, since they depend on part 3
    // and on the order of tags in part 1, which a single tag cannot show.
    std::uint8_t debounce;
    bool calibrated;

    bool operator()(C_KIVConfigDecoder& decoder, C_KIVConfigEncoder& encoder) const {
        switch (decoder.getTagId()) {
        case KIVConfigTagId::SettingsBlockBasedVMD: {
            SettingsBlockBasedVMD vmd{};
            if (!decoder.decodeSettingsBlockBasedVMD(vmd)) return false;
            MaskingAreas areas = maskForm(vmd.blockMask, vmd.width, vmd.height);
            // One tag 8 is split in three: its mask and motion level stay in part 1 as tags 77 and
            // 72, and its detection size moves into the script of part 2.
            return encoder.writeTag77(areas) && encoder.writeTag72(kivMotionLevelFromWord6(vmd.word6)) &&
                   writeMotionScript(parts.part2, vmd, debounce, width, height);
        }
        case KIVConfigTagId::Tag9: {
            KIVConfigTag9 old{};
            if (!decoder.decodeTag9(old)) return false;
            KIVConfigTag69 options{};
            // One setting of the old tag now drives three flags: either of the two top bits of
            // byte0 switches all of them on.
            options.flag0 = options.flag1 = options.flag2 = (old.byte0 & 0xC0) != 0;
            options.hasRect = false;
            options.word4 = old.word1;
            // The rectangle is filled in although hasRect is false; its first value repeats word1
            // and the others are fixed.
            const std::uint16_t rect[5] = {old.word1, 10, 50000, 0, 32768};
            std::memcpy(options.rect, rect, sizeof rect);
            std::uint8_t mode = (old.byte4 >> 7) & 1;
            // The calibrated modes win over the top bit of byte4. With byte0 = 0x06 and a
            // calibration the mode is 3, with 0x02 it is 2; without a calibration byte4 = 0x80
            // gives 1, whatever byte0 holds.
            if ((old.byte0 & 0x02) != 0 && calibrated) mode = (old.byte0 & 0x04) != 0 ? 3 : 2;
            const KIVConfigTag71 switches{(old.byte0 & 0x01) != 0, false};
            return encoder.writeTag69(options) && encoder.writeTag70(mode) && encoder.writeTag71(switches);
        }
        case KIVConfigTagId::Tag18: {
            KIVConfigTag18 grid{};
            if (!decoder.decodeTag18(grid)) return false;
            KIVConfigTag78 zone{};
            // The old tag is flat while tag 78 separates header and areas, so the fields are moved
            // one by one. The copies take their lengths from the destination arrays.
            zone.header.nameLength = grid.nameLength;
            std::memcpy(zone.header.name, grid.name, sizeof zone.header.name);
            zone.header.byte100 = grid.byte100;
            zone.header.word102 = grid.word102;
            zone.header.byte104 = grid.byte104;
            KIVConfigBlockMask mask{};
            mask.columns = grid.columns;
            mask.rows = grid.rows;
            std::memcpy(mask.gridParameters, grid.levels, sizeof mask.gridParameters);
            std::memcpy(mask.bits, grid.bits, sizeof mask.bits);
            // Unlike the masks of tag 8 and of the crowd settings, which pass the size stored with
            // them, this one refers to the frame size of the conversion. The casts lose nothing,
            // as larger sides were refused at the start.
            zone.areas = maskForm(mask, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
            return encoder.writeTag78(zone);
        }
        case KIVConfigTagId::SettingsCrowdAnalysis: {
            SettingsCrowdAnalysis crowd{};
            if (!decoder.decodeSettingsCrowdAnalysis(crowd)) return false;
            // Only the mask is carried on; the other crowd settings have no tag written for them
            // here.
            MaskingAreas areas = maskForm(crowd.blockMask, crowd.width, crowd.height);
            return encoder.writeTag77(areas);
        }
        case KIVConfigTagId::CalibrationElements: {
            const std::uint32_t length = decoder.getTagPayloadLength();
            // Without its leading byte and count the tag is left out.
            if (length < 2) return true;
            std::uint8_t payload[KIVConfigPartSize];
            // Converted in a copy because part 1 must keep its old bytes until the whole rewrite
            // has succeeded.
            std::memcpy(payload, payloadOf(decoder), length);
            return convertCalibrationPoints(payload, length, width, height) &&
                   encoder.putTagCopy(KIVConfigTagId::CalibrationElements, payload, length);
        }
        case KIVConfigTagId::CrowdDensityEstimatorSettings: {
            CrowdDensityEstimatorSettings areas{};
            if (!decoder.decodeCrowdDensityEstimatorSettings(areas)) return false;
            for (std::uint32_t a = 0; a < areas.areaCount; ++a) {
                for (std::uint32_t p = 0; p < areas.pointCount[a]; ++p) {
                    // x is scaled by the width and y by the height, in the decoded structure
                    // itself. One point that does not fit 16 bits fails the whole step.
                    if (!kivPixelsToUnits(areas.x[a][p], width) || !kivPixelsToUnits(areas.y[a][p], height)) {
                        return false;
                    }
                }
            }
            return encoder.writeTag74(areas);
        }
        case KIVConfigTagId::SettingsObjectBasedKIV: {
            SettingsObjectBasedKIV scene{};
            if (!decoder.decodeSettingsObjectBasedKIV(scene)) return false;
            MaskingAreas areas{};
            if ((scene.maskFlags & KIVConfigMaskPresent) != 0) {
                areas = maskForm(scene.sensitivityMask, scene.width, scene.height);
            } else {
                // Without a mask the tag 77 is still written, in polygon form with an empty list.
                areas.usePolygons = true;
            }
            const KIVConfigTag65 camera = cameraParameters(scene, calibrated);
            // Holds both the old sizes and their shares of the frame area.
            const KIVConfigTag64 sizes{scene.word0, scene.word1, areaShare(scene.word0, width, height),
                                       areaShare(scene.word1, width, height), true};
            return encoder.writeTag77(areas) && encoder.writeTag65(camera) && encoder.writeTag64(sizes);
        }
        case 14:
        case 15:
        case 23:
        case KIVConfigTagId::Tag24:
        case 28:
        case KIVConfigTagId::OptionFlags:
        case KIVConfigTagId::Tag37:
        case KIVConfigTagId::Tag39:
            return copyCurrentTag(decoder, encoder);
        default:
            // An unlisted tag is left out of the new part and does not fail the conversion; the
            // trace is the only sign of it. A new tag that must survive needs a case of its own.
            if (traceLogEnabled()) traceLogPrintf("Not converted tag %02x \n", decoder.getTagId());
            return true;
        }
    }
};

// The debounce time of part 3's tag 53 (0 when absent), which becomes 0.
std::uint8_t takeDebounce(std::uint8_t* part3) {
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(part3, KIVConfigPartSize));
    for (; decoder.hasTag(); decoder.nextTag()) {
        // A tag 53 without payload has no byte to read or clear, so the search goes on to the next
        // one.
        if (decoder.getTagId() != kTagDebounce || decoder.getTagPayloadLength() == 0) continue;
        // The decoder only gives const access, so the position is applied again to the writable
        // part.
        std::uint8_t* first = part3 + (payloadOf(decoder) - part3);
        const std::uint8_t debounce = *first;
        *first = 0;
        return debounce;
    }
    return 0;
}

// Whether a tag 32 comes before the first tag with id 0.
bool calibrationComesFirst(const std::uint8_t* part1) {
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(part1, KIVConfigPartSize));
    for (; decoder.hasTag(); decoder.nextTag()) {
        // The order decides: tags 32, 0 give true, while 0, 32 give false. A tag 32 with no tag 0
        // at all also counts.
        if (decoder.getTagId() == 0) return false;
        if (decoder.getTagId() == KIVConfigTagId::CalibrationElements) return true;
    }
    return false;
}

// --- old aggregation time ----------------------------------------------------

bool aggregationFlagged(const std::uint8_t* part3) {
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(part3, KIVConfigPartSize));
    for (; decoder.hasTag(); decoder.nextTag()) {
        const std::uint8_t* payload = payloadOf(decoder);
        const std::uint32_t length = decoder.getTagPayloadLength();
        // The length has to match exactly: tag 92 counts with a nonzero 16-bit value, tag 52 with
        // a nonzero byte. Payloads of other lengths are ignored, and one set flag is enough.
        if (decoder.getTagId() == kTagAggregationA && length == 2 && bigEndian::load16(payload) != 0) return true;
        if (decoder.getTagId() == kTagAggregationB && length == 1 && payload[0] != 0) return true;
    }
    return false;
}

[[nodiscard]] bool appendAggregationLine(C_KIVConfigDecoder& decoder, C_KIVConfigEncoder& encoder) {
    std::uint8_t language;
    std::uint16_t scriptVersion;
    std::uint8_t encoding;
    char text[kScriptText];
    if (!readScriptText(decoder, text, sizeof text, 0, language, scriptVersion, encoding)) return false;
    if (std::strstr(text, kOldAggregation) != nullptr) return copyCurrentTag(decoder, encoder);
    const std::size_t length = std::strlen(text);
    // sizeof counts the terminator, so this is the full space needed: 24 bytes for the line, which
    // leaves room for scripts of up to 1976 characters in 2000 bytes.
    if (length + sizeof kOldAggregationLine > sizeof text) return false;
    std::memcpy(text + length, kOldAggregationLine, sizeof kOldAggregationLine);
    // readScriptText lets only encodings 0 and 1 through, so anything but 0 is packed here.
    return encoding == 0 ? writePlainScript(encoder, language, scriptVersion, text)
                         : writePackedScript(encoder, language, scriptVersion, text);
}

}  // namespace

bool KIVConversionParts::part2Present() const { return kivConfigPart2Present(part2); }

// The version word becomes 0 too, which updateScripts takes as a part 2 that is not in use.
void kivClearPart(std::uint8_t* part) { std::memset(part, 0, KIVConfigPartSize); }

// Builds the tag in a small local buffer, id and length as big-endian 16-bit words before the
// payload: id 53 with the single byte 7 becomes 00 35 00 01 07. Payloads above 60 bytes are
// refused, and an empty one may come with a null pointer.
bool kivAppendTag(std::uint8_t* part, std::uint16_t id, const std::uint8_t* payload, std::uint32_t length) {
    std::uint8_t tag[4 + 60];
    if (length > sizeof tag - 4) return false;
    bigEndian::store16(tag, id);
    bigEndian::store16(tag + 2, static_cast<std::uint16_t>(length));
    if (length != 0) std::memcpy(tag + 4, payload, length);
    return appendRawTag(part, KIVConfigPartSize, tag, 4 + length);
}

bool kivDropOldRuleTags(std::uint8_t* part) {
    static constexpr std::uint16_t kOldRuleTags[] = {15, 14, 2, 3, 4, 5, 6, 10, 44, 11, 12, 0x1000, 0x1001};
    return dropTags(part, KIVConfigPartSize, kOldRuleTags, sizeof kOldRuleTags / sizeof kOldRuleTags[0]);
}

bool kivShareSceneWithPart2(KIVConversionParts& parts, std::uint32_t part2Version) {
    // An absent part 2 is a success and gets no version word, which would make it look used.
    if (!parts.part2Present()) return true;
    static constexpr std::uint16_t kShared[] = {0, 23};
    // The old copies are dropped before those of part 1 are added; otherwise part 2 would hold the
    // shared tags twice.
    return writeVersion(parts.part2, KIVConfigPartSize, part2Version) &&
           dropTags(parts.part2, KIVConfigPartSize, kShared, 2) &&
           copyTags(parts.part2, KIVConfigPartSize, parts.part1, KIVConfigPartSize, kShared, 2);
}

bool kivConvertOldRules(KIVConversionParts& parts) {
    C_KIVConfigConverter_kavrel2_to_ruleengine3* converter = createKIVConfigConverter();
    if (converter == nullptr) return false;
    std::uint8_t fresh[KIVConfigPartSize] = {};
    std::uint32_t size = sizeof fresh;
    // The outcome is kept in a variable so that the converter is destroyed on success and on
    // failure alike. Part 2 is replaced only by a completely written script.
    const bool ok = converter->load(parts.part1, KIVConfigPartSize) && converter->writeScript(fresh, &size);
    destroyKIVConfigConverter(converter);
    if (ok) std::memcpy(parts.part2, fresh, sizeof fresh);
    return ok;
}

bool kivToResolutionIndependence(KIVConversionParts& parts, std::uint32_t target, std::uint32_t width,
                                 std::uint32_t height) {
    // The sides are used as divisors and are stored in 16-bit reference sizes, which sets both
    // limits.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) return false;
    // The scripts go first: a tag 8 in part 1 replaces part 2 later with a script that needs no
    // further change.
    if (!parts.operation(updateScripts(parts.part2, width, height),
                         "to resolution independence: the task script of part 2 does not read, unpack or pack")) {
        return false;
    }
    // The initializers run in this order and before rewritePart, so part 3 has already lost its
    // debounce time if part 1 then fails to convert.
    const Part1Rewrite rewrite{parts, width, height, takeDebounce(parts.part3), calibrationComesFirst(parts.part1)};
    return parts.operation(rewritePart(parts.part1, target, rewrite),
                           "to resolution independence: a tag of part 1 does not read or convert, or part 1 or 2 is "
                           "full");
}

bool kivReencodeFor610(std::uint8_t* part, std::uint32_t target) {
    return rewritePart(part, target, [](C_KIVConfigDecoder& decoder, C_KIVConfigEncoder& encoder) {
        if (decoder.getTagId() == KIVConfigTagId::Tag68) {
            MaskingAreas areas{};
            // Also releases the polygons when decoding or writing fails. The same holds for the
            // guards of tag 73 below.
            PolygonListGuard guard{areas.polygons};
            areas.usePolygons = true;
            return decoder.decodeTag68(areas.polygons) && encoder.writeTag77(areas);
        }
        if (decoder.getTagId() == KIVConfigTagId::Tag73) {
            KIVConfigTag73 old{};
            PolygonListGuard oldGuard{old.polygons};
            if (!decoder.decodeTag73(old)) return false;
            KIVConfigTag78 zone{};
            PolygonListGuard zoneGuard{zone.areas.polygons};
            zone.header = old.header;
            zone.areas.usePolygons = true;
            zone.areas.polygons = old.polygons;
            // The assignment above copied the list's members, so both structures refer to the same
            // polygons. Emptying the old one leaves zoneGuard as the only owner; without this line
            // both guards would release them.
            old.polygons = KIVConfigPolygonList{};
            return encoder.writeTag78(zone);
        }
        return copyCurrentTag(decoder, encoder);
    });
}

bool kivReencodePart2For610(std::uint8_t* part) { return kivReencodeFor610(part, kPart2For610Version); }

bool kivMarkOldAggregationTime(KIVConversionParts& parts) {
    // Without a flag part 2 stays untouched, its version word included.
    if (!aggregationFlagged(parts.part3)) return true;
    bool hadScript = false;
    return rewritePart(parts.part2, kRuleEnginePartVersion,
                       [&](C_KIVConfigDecoder& decoder, C_KIVConfigEncoder& encoder) {
                           if (decoder.getTagId() != KIVConfigTagId::Script) return copyCurrentTag(decoder, encoder);
                           // Set during the rewrite and read only after it, since && evaluates the
                           // part below once rewritePart has returned true.
                           hadScript = true;
                           return appendAggregationLine(decoder, encoder);
                       }) &&
           (hadScript || [&]() {
               // No script: the part gets the default one at its end.
               std::uint8_t tag[4 + 4 + sizeof kDefaultAggregationScript];
               Script script{};
               script.language = 1;
               script.scriptVersion = 32;
               script.encoding = 0;
               // sizeof includes the terminator, which a plain script stores as part of its text.
               script.length = sizeof kDefaultAggregationScript;
               std::memcpy(script.text, kDefaultAggregationScript, sizeof kDefaultAggregationScript);
               // No begin or finish here: only the bare tag is wanted, without a version word, to
               // be added behind the tags of the part just rewritten.
               C_KIVConfigEncoder encoder(BitWriter(tag, sizeof tag));
               if (!encoder.encodeScript(script)) return false;
               return appendRawTag(parts.part2, KIVConfigPartSize, tag, encoder.getWriter().byteLength());
           }());
}

bool kivPixelsToUnits(std::uint16_t& value, std::uint32_t side) {
    if (side == 0) return false;
    // Scales to 32768 units per side and rounds with half the side, less one. For a side of 640, 3
    // pixels are 98304 / 640 = 153.6, and (98304 + 320 - 1) / 640 gives 154; 640 pixels give
    // 32768.
    std::uint64_t n = std::uint64_t{value} * 32768 + side / 2;
    // Value 0 on a side of 1 makes the sum 0, and subtracting one would wrap around.
    n = n == 0 ? 0 : n - 1;
    const std::uint64_t units = n / side;
    // Positions from about twice the side on do not fit: 1280 on a side of 640 gives 65536. The
    // value is left unchanged then.
    if (units > 0xFFFF) return false;
    value = static_cast<std::uint16_t>(units);
    return true;
}

bool kivQuarterPixelsToUnits(std::uint16_t& value, std::uint32_t side) {
    const std::uint16_t quarters = static_cast<std::uint16_t>(4 * side);
    // Refused before it is used as the divisor.
    if (quarters == 0) return false;
    // Rounds as kivPixelsToUnits does, with half of the divisor less one. 1280 quarters on a side
    // of 640 are 320 pixels: (41943040 + 1280 - 1) / 2560 = 16384, half the side.
    const std::uint64_t units = (std::uint64_t{value} * 32768 + 2 * std::uint64_t{side} - 1) / quarters;
    if (units > 0xFFFF) return false;
    value = static_cast<std::uint16_t>(units);
    return true;
}

std::uint8_t kivMotionLevelFromWord6(std::uint16_t word6) {
    // Below 4 the root would be taken of a negative number: such sizes count
    // as the smallest.
    const double s = word6 < 4 ? 4.0 : static_cast<double>(word6);
    // Inverts a quadratic size scale; the constants make a size of 4 come out at 0.5 steps, so the
    // lowest sizes give level 101. For word6 = 100 the root is about 13.94, the steps truncate to
    // 13 and the level is 88.
    const double steps = std::sqrt((s - 4) / 0.4945 + 0.25559209954596623) - 0.5055611729019212 + 0.5;
    const double level = 101.0 - std::trunc(steps);
    // From word6 = 5049 on the steps reach 101 or more; a negative level must not reach the
    // unsigned cast, so it ends at 0.
    return level <= 0.0 ? std::uint8_t{0} : static_cast<std::uint8_t>(level);
}
