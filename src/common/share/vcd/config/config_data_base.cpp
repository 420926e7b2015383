/*
 * Turns the raw configuration parts into typed members and back. Loading walks the tags of part 1
 * and then part 2: a tag sets its presence bit and goes to a member, to a raw tag buffer or to
 * both. Part 2 has to come second, because the version, frame size and switches found before it
 * decide how it is read. Storing writes the members whose bits are set, then the raw tags, so tags
 * without a reader survive. setSplitConfiguration and partData only mark a load as due. The joined
 * configuration is built from the raw parts, so changed members show in it only after store.
 */
#include "common/share/vcd/config/config_data_base.h"

#include <bitset>
#include <cmath>
#include <cstring>
#include <memory>

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/foundation/md5.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/config/config_encoder.h"
#include "common/share/vcd/config/config_tag_ids.h"
#include "common/share/vcd/config/used_tag_length.h"

namespace {

// The source label of the configuration parts (the variable part among them).
constexpr const char* kPartSource = "src/common/share/vcd/KIVConfigManager";

constexpr std::uint32_t kDefaultPart2Version = 0x08000001;
// Values of configVersion::family. Families 7 and 10 count as one in familyOfKavrel, but several
// rules below hold for family 10 alone.
constexpr std::uint32_t kFamilyMob1 = 0xB0C2;
constexpr std::uint32_t kFamilyFlow = 0x0008;
constexpr std::uint32_t kFamilyKavrel = 0x0007;
constexpr std::uint32_t kFamilyKavrel10 = 0x000A;

// The bytes of a part a decoder is given: used length and end tag, a
// malformed part its version word alone.
std::uint32_t decodedLength(const std::uint8_t* part) {
    const std::int32_t used = usedTagLength(part, KIVConfigPartSize);
    // One sum serves both cases: a used length of 40 gives 44 with the end tag, and a negative
    // result gives 0 + 4, the version word. The cap matters when the tags reach the end of the
    // part.
    const std::uint32_t length = static_cast<std::uint32_t>(used < 0 ? 0 : used) + 4;
    return length < KIVConfigPartSize ? length : KIVConfigPartSize;
}

// 0 when no bit of the mask is set, 2 when all are, else 1.
std::int32_t coverage(const KIVConfigBlockMask& mask) {
    const std::uint32_t n = mask.bitCount();
    std::uint32_t set = 0;
    for (std::uint32_t i = 0; i < n; ++i) set += mask.bit(i) ? 1 : 0;
    // Tested before the comparison with n, so a mask without blocks, where both counts are 0, is
    // reported as 0 and not as full.
    if (set == 0) return 0;
    return set == n ? 2 : 1;
}

// A scene or crowd-analysis mask becomes the sensitive area's block mask.
void takeMask(MaskingAreas& area, const KIVConfigBlockMask& mask) {
    area.usePolygons = false;
    area.hasRef = false;
    area.blockMask.columns = mask.columns;
    area.blockMask.rows = mask.rows;
    std::memcpy(area.blockMask.gridParameters, mask.gridParameters, sizeof mask.gridParameters);
    std::memcpy(area.blockMask.bits, mask.bits, sizeof mask.bits);
}

bool familyOfKavrel(std::uint32_t v) {
    const std::uint32_t f = configVersion::family(v);
    return f == kFamilyKavrel || f == kFamilyKavrel10;
}

}  // namespace

void packedScriptFromTag(const Script& tag, PackedScript& packed) {
    std::memset(&packed, 0, sizeof packed);
    packed.format = tag.language;
    packed.languageLevel = tag.scriptVersion;
    packed.compressed = tag.encoding;
    // A length field larger than the text array is cut here, so the copy below stays inside
    // tag.text.
    const std::uint16_t n = tag.length <= Script::maxText ? tag.length : Script::maxText;
    std::memcpy(packed.data, tag.text, n);
    // A plain text's size leaves out the terminating zero the tag holds.
    packed.size = tag.encoding == 0 && n > 0 && tag.text[n - 1] == 0 ? n - 1 : n;
}

// The reverse of packedScriptFromTag: a plain text of 5 bytes becomes a tag of length 6, a packed
// one keeps its size. The limits are checked before the first write, so a refused text leaves the
// tag as it was.
bool tagFromPackedScript(const PackedScript& packed, Script& tag) {
    // A plain text goes into the tag with its terminating zero.
    const bool plain = packed.compressed == 0;
    const std::uint32_t n = plain ? packed.size + 1u : packed.size;
    if (n > Script::maxText || (plain && packed.size >= PackedScript::dataSize)) return false;
    tag.language = packed.format;
    tag.scriptVersion = packed.languageLevel;
    tag.encoding = packed.compressed;
    tag.length = static_cast<std::uint16_t>(n);
    std::memcpy(tag.text, packed.data, packed.size);
    if (plain) tag.text[packed.size] = 0;
    return true;
}

ConfigDataBase::ConfigDataBase() : script(fullFrame, fullFrame) {
    resetScriptDigest();
    setDefaults();
}

// Overwrites the members without giving back lists they hold, so those must be released
// beforehand. The constructor has none yet, and resetMembers calls releaseOwnedLists first.
// Presence bits are not touched here.
void ConfigDataBase::setDefaults() {
    optionFlags = OptionFlags::defaults();
    sceneSettings = SettingsObjectBasedKIV{};
    sceneSettings.word0 = 10;
    sceneSettings.word1 = 50000;
    sceneSettings.angleA = 0x40000000;  // a quarter turn
    sceneSettings.elevation = 0x00640000;  // 100.0
    sceneSettings.cameraFlags = KIVConfigCameraExtension;
    tag9 = KIVConfigTag9{};
    tag9.byte0 = 240;
    tag9.word1 = 20;
    calibrationElements = CalibrationElements{};
    calibrationElements.leading = 0x12;
    calibrationElements.trailing = 2;
    tag24 = KIVConfigTag24{11, 48};
    crowdEstimatorSettings = CrowdDensityEstimatorSettings{};
    tag18 = KIVConfigTag18{};
    tag73 = KIVConfigTag73{};
    tag78 = KIVConfigTag78{};
    tag64 = KIVConfigTag64{};
    tag65 = KIVConfigTag65{};
    tag66 = KIVConfigTag66{};
    sensitiveArea = MaskingAreas{};
    // Polygons are the starting form of the sensitive area; a block mask read by loadPart1
    // switches this off through takeMask or tag 67.
    sensitiveArea.usePolygons = true;
    tag69 = KIVConfigTag69{};
    tag71 = KIVConfigTag71{};
    frameResolution = KIVConfig_FrameResolutionTag{};
    metadataTagList = KIVConfigTag43{};
    tag90 = KIVConfigTag90{0xFF, 0};
    crowdAnalysis = SettingsCrowdAnalysis{};
    tag27 = TrackingParameters{};
    tag27.byte0 = 2;
    tag27.flagA = true;
    tag27.flagB = true;
    blockMotionSettings = SettingsBlockBasedVMD{};
    tag76 = KIVConfigTag76{};
    tag85 = KIVConfigTag65{};
    initTaskTable(tag89);
    tagFF10 = CalibrationLines{};
    tagFF11 = RofoZones{};
    viewAngles = ViewAngles{};
    viewAngles.legacy = true;
    for (ConfigNamedValues& entry : namedValues) entry = ConfigNamedValues{};
    valueList = KIVConfigValueList{};
    script.resolution.setMin(-1, -1);
    script.resolution.setMax(1, 1);
}

// Shared by resetMembers and the destructor. A new member that owns a list has to be added here,
// or its memory is lost when setDefaults overwrites it.
void ConfigDataBase::releaseOwnedLists() {
    releaseKIVConfigAttributedPolygonList(tagFF11);
    releaseKIVConfigShipArea(tag89);
    releaseKIVConfigMaskingAreas(sensitiveArea);
    releaseKIVConfigMaskingAreas(tag78.areas);
    releaseKIVConfigPolygonList(tag73.polygons);
    releaseKIVConfigCalibrationElements(calibrationElements);
}

// Brings the decoded state back to its start. The raw parts, the version and the marks for a due
// load or store are left alone, so this does not empty the configuration itself.
void ConfigDataBase::resetMembers() {
    releaseOwnedLists();
    resetScriptDigest();
    std::memset(presentTags, 0, sizeof presentTags);
    // Frame area in units of 10000 pixels. This value holds until loadPart1 reads a frame
    // resolution with both sides above 0.
    frameAreaScale = 2.5344f;
    maskCoverage = 0;
    // Zero means not known yet; writePart2 puts kDefaultPart2Version in its place.
    part2Version = 0;
    sendTag14 = 0;
    trackingSwitch = 1;
    sendMotionMapPart2 = 0;
    flag6Switch = 1;
    sendMotionMap = 1;
    part1Tags.clear();
    tag39 = 0;
    tag37 = 0;
    tag70 = 0;
    tag35 = 0;
    tag72 = 0;
    part2Tags.clear();
    // The fresh script is built on the heap and then assigned, which keeps the temporary object
    // off the stack.
    script = *std::make_unique<ScriptContent>(fullFrame, fullFrame);
    namedValueCount = 0;
    stateTagPresent = 0;
    setDefaults();
}

ConfigDataBase::~ConfigDataBase() {
    // In reverse order of the members; the script model and the parts
    // release themselves.
    part2Tags.clear();
    releaseOwnedLists();
    part1Tags.clear();
}

// ---- Options ------------------------------------------------------------------

bool ConfigDataBase::tagPresent(std::uint16_t id) const {
    return id < presenceIds && ((presentTags[id / 8] >> (7 - id % 8)) & 1) != 0;
}

// Uses the same bit order as tagPresent, 0x80 shifted right by id % 8. An id without a bit is
// ignored.
void ConfigDataBase::setTagPresent(std::uint16_t id, bool on) {
    if (id >= presenceIds) return;
    const auto bit = static_cast<std::uint8_t>(0x80u >> (id % 8));
    if (on) {
        presentTags[id / 8] |= bit;
    } else {
        presentTags[id / 8] &= static_cast<std::uint8_t>(~bit);
    }
}

bool ConfigDataBase::getOption(std::uint16_t id) const {
    return id < presenceIds ? tagPresent(id) : getExtendedOption(id);
}

void ConfigDataBase::setOption(std::uint16_t id, bool on) {
    if (id < presenceIds) {
        setTagPresent(id, on);
    } else {
        setExtendedOption(id, on);
    }
}

// Two of these options are derived from how many entries were read, so they cannot disagree with
// the lists. Only the state option has a flag of its own.
bool ConfigDataBase::getExtendedOption(std::uint16_t id) const {
    switch (id) {
    case namedValuesOption:
        return namedValueCount > 0;
    case stateOption:
        return stateTagPresent != 0;
    case valueListOption:
        return valueList.count > 0;
    default:
        return false;
    }
}

// The named values and the value list cannot be switched on or off here, since their state follows
// their counts. Such a request is ignored.
void ConfigDataBase::setExtendedOption(std::uint16_t id, bool on) {
    if (id == stateOption) stateTagPresent = on ? 1 : 0;
}

// The loading loops call this before the tag's reader runs, so a bit says that the tag was there,
// not that it was read well. Where a refused tag must not be written back, its case clears the bit
// again.
void ConfigDataBase::markPresent(std::uint16_t id) {
    if (id < presenceIds) {
        setTagPresent(id, true);
    } else {
        setExtendedOption(id, true);
    }
}

// ---- Tag buffers ------------------------------------------------------------------

std::int32_t ConfigDataBase::usedTagLength(const std::uint8_t* buffer, std::uint32_t capacity) {
    // The leading :: selects the free function; without it this member would call itself without
    // end.
    return ::usedTagLength(buffer, capacity);
}

bool ConfigDataBase::appendTag(KivTagBuffer& buffer, const std::uint8_t* tag, std::uint32_t tagBytes) {
    // The size of the tag is compared first, so fillLimit - tagBytes cannot wrap below zero. With
    // 10 bytes left a tag of 11 is refused and the buffer stays unchanged.
    if (tag == nullptr || tagBytes > KivTagBuffer::fillLimit || buffer.used > KivTagBuffer::fillLimit - tagBytes) {
        return false;
    }
    std::memcpy(buffer.bytes + buffer.used, tag, tagBytes);
    buffer.used += tagBytes;
    return true;
}

bool ConfigDataBase::appendTag(KivTagBuffer& buffer, const C_KIVConfigDecoder& decoder) {
    if (!decoder.hasTag()) return false;
    // Copies the tag as it stands, header included, so a long-form header remains one.
    return appendTag(buffer, decoder.getTagStart(), decoder.getTagHeaderSize() + decoder.getTagPayloadLength());
}

// Searches the first `copied` bytes of part2Tags for an identical tag that has not been matched
// yet, and marks it by its start offset. One copy accounts for one tag only: if part 1 supplied T
// once and part 2 holds T twice, the first is absorbed and the second is appended, leaving two.
// The limit keeps tags appended from part 2 itself out of the search.
bool ConfigDataBase::takenFromPart1(const C_KIVConfigDecoder& decoder, std::uint32_t copied,
                                    std::bitset<KivTagBuffer::capacity>& matched) const {
    const std::uint8_t* tag = decoder.getTagStart();
    const std::uint32_t length = decoder.getTagHeaderSize() + decoder.getTagPayloadLength();
    C_KIVConfigDecoder kept;
    kept.openWithoutVersion(BitReader(part2Tags.bytes, copied));
    for (; kept.hasTag(); kept.nextTag()) {
        const auto offset = static_cast<std::uint32_t>(kept.getTagStart() - part2Tags.bytes);
        const std::uint32_t keptLength = kept.getTagHeaderSize() + kept.getTagPayloadLength();
        if (!matched[offset] && keptLength == length && std::memcmp(kept.getTagStart(), tag, length) == 0) {
            matched[offset] = true;
            return true;
        }
    }
    return false;
}

// ---- Loading ------------------------------------------------------------------------

bool ConfigDataBase::load() {
    loaded = 1;
    std::memset(presentTags, 0, sizeof presentTags);
    version = raw.getVersion();
    format.setFormatId(version);
    // Set before the parts are read, so an option tag in part 1 can still turn the first switch on
    // again, and tag 65 or 85 the second.
    if (version == 0x000A0FA0) {
        flag6Switch = 0;
        sendMotionMap = 0;
    }
    // Both buffers are emptied before part 1, because loadPart1 can add tags to part2Tags as well.
    part1Tags.clear();
    part2Tags.clear();
    // The size implied by the version is the starting value; a frame resolution tag in part 1
    // replaces it.
    frameResolution.width = static_cast<std::uint16_t>(format.width);
    frameResolution.height = static_cast<std::uint16_t>(format.height);
    // The readers' results do not change load's: a refused tag keeps its
    // member as the reader left it (loadPart reports them).
    (void)loadPart1(raw.part1.buffer, decodedLength(raw.part1.buffer));
    bool allRead = true;
    return loadPart2(allRead);
}

bool ConfigDataBase::loadPart1(const std::uint8_t* bytes, std::uint32_t length) {
    // These counts are reset here and not in loadPart2, which adds its named values to what it
    // finds.
    namedValueCount = 0;
    valueList.count = 0;
    stateTagPresent = 0;
    const bool independent = configVersion::isResolutionIndependent(version);
    // Every tag is read: a refused one keeps its member as the reader left
    // it, and the result tells whether every reader took its tag. A raw tag
    // beyond the buffer is dropped (its presence bit stays).
    bool allRead = true;
    C_KIVConfigDecoder d;
    d.open(BitReader(bytes, length));
    for (; d.hasTag(); d.nextTag()) {
        const std::uint16_t id = d.getTagId();
        markPresent(id);
        switch (id) {
        case KIVConfigTagId::SettingsObjectBasedKIVFirstForm:
        case KIVConfigTagId::SettingsObjectBasedKIV:
            // The &= form runs the reader whatever happened before; with && the tags after a first
            // failure would go unread.
            allRead &= d.decodeSettingsObjectBasedKIV(sceneSettings);
            takeMask(sensitiveArea, sceneSettings.sensitivityMask);
            format.setFrameSize(sceneSettings.width, sceneSettings.height);
            break;
        case KIVConfigTagId::Tag1:
            // Tag 1 carries no grid, so the grid of the current format is filled in before
            // decoding. Tags 1 and 18 share this member, and writePart1 chooses the form by the
            // presence bits.
            tag18.columns = format.blockColumns;
            tag18.rows = format.blockRows;
            allRead &= d.decodeTag18(tag18);
            break;
        case KIVConfigTagId::Tag18:
            allRead &= d.decodeTag18(tag18);
            break;
        case KIVConfigTagId::SettingsBlockBasedVMD:
            allRead &= d.decodeSettingsBlockBasedVMD(blockMotionSettings);
            maskCoverage = coverage(blockMotionSettings.blockMask);
            format.setFrameSize(blockMotionSettings.width, blockMotionSettings.height);
            break;
        case KIVConfigTagId::Tag9:
            allRead &= d.decodeTag9(tag9);
            break;
        case KIVConfigTagId::Tag24:
            allRead &= d.decodeTag24(tag24);
            break;
        case KIVConfigTagId::TrackingParameters:
            allRead &= d.decodeTag27(tag27);
            break;
        case KIVConfigTagId::CalibrationElements:
            // A refused tag loses its presence bit here, so that writePart1 does not store
            // elements that were only partly read.
            if (!d.decodeTag32(calibrationElements)) {
                setTagPresent(id, false);
                allRead = false;
            }
            break;
        case KIVConfigTagId::Tag35:
            allRead &= d.decodeTag35(tag35);
            break;
        case KIVConfigTagId::Tag37:
            allRead &= d.decodeTag37(tag37);
            break;
        case KIVConfigTagId::Tag39:
            allRead &= d.decodeTag39(tag39);
            break;
        case KIVConfigTagId::Tag64:
            allRead &= d.decodeTag64(tag64);
            break;
        case KIVConfigTagId::Tag65:
            allRead &= d.decodeTag65(tag65);
            break;
        case KIVConfigTagId::Tag66:
            allRead &= d.decodeTag66(tag66);
            break;
        case KIVConfigTagId::Tag69:
            allRead &= d.decodeTag69(tag69);
            break;
        case KIVConfigTagId::Tag70:
            allRead &= d.decodeTag70(tag70);
            break;
        case KIVConfigTagId::Tag71:
            allRead &= d.decodeTag71(tag71);
            break;
        case KIVConfigTagId::Tag72:
            allRead &= d.decodeTag72(tag72);
            break;
        case KIVConfigTagId::Tag73:
            allRead &= d.decodeTag73(tag73);
            break;
        case KIVConfigTagId::Tag78:
            allRead &= d.decodeTag78(tag78);
            break;
        case KIVConfigTagId::ShipArea:
            allRead &= d.decodeTag89(tag89);
            break;
        case KIVConfigTagId::Tag90:
            allRead &= d.decodeTag90(tag90);
            break;
        case KIVConfigTagId::CalibrationLines:
            allRead &= d.decodeTagFF10(tagFF10);
            break;
        case KIVConfigTagId::RofoZones:
            allRead &= d.decodeTagFF11(tagFF11);
            break;
        case KIVConfigTagId::SettingsCrowdAnalysis:
            allRead &= d.decodeSettingsCrowdAnalysis(crowdAnalysis);
            takeMask(sensitiveArea, crowdAnalysis.blockMask);
            format.setFrameSize(crowdAnalysis.width, crowdAnalysis.height);
            break;
        case KIVConfigTagId::OptionFlags:
            // The tag is decoded for the switches and also kept raw. writePart1 has no writer call
            // for it, so the raw copy is what goes back into the part. In the member, flag 7
            // survives only if flag 2, 3 or 6 is set.
            allRead &= d.decodeTag31(optionFlags);
            sendTag14 = optionFlags.flag(2) ? 1 : 0;
            flag6Switch = optionFlags.flag(6) ? 1 : 0;
            if (!optionFlags.flag(2) && !optionFlags.flag(3) && !optionFlags.flag(6)) optionFlags.setFlag(7, false);
            appendTag(part1Tags, d);
            break;
        case KIVConfigTagId::CrowdDensityEstimatorSettings:
        case KIVConfigTagId::Tag74:
            allRead &= d.decodeCrowdDensityEstimatorSettings(crowdEstimatorSettings);
            break;
        case KIVConfigTagId::HSVHistogramSettings:
            appendTag(part1Tags, d);
            // For versions tied to a fixed resolution the tag belongs in both parts. loadPart2
            // recognises the copy it meets in part 2, so repeated storing and loading does not
            // multiply it.
            if (!independent) appendTag(part2Tags, d);
            break;
        case KIVConfigTagId::Tag67:
            sensitiveArea.usePolygons = false;
            allRead &= d.decodeTag67(sensitiveArea.blockMask);
            break;
        case KIVConfigTagId::Tag68:
            sensitiveArea.usePolygons = true;
            allRead &= d.decodeTag68(sensitiveArea.polygons);
            break;
        case KIVConfigTagId::FrameResolution:
            allRead &= d.decodeFrameResolution(frameResolution);
            format.setFrameSize(frameResolution.width, frameResolution.height);
            // A side of 0 would make the area scale 0 and its divisions fail.
            if (frameResolution.width != 0 && frameResolution.height != 0) {
                // 640 x 480 gives 307200 / 10000 = 30.72. The cast makes the whole product a float
                // product.
                frameAreaScale = static_cast<float>(frameResolution.width) * frameResolution.height / 10000.0f;
            }
            break;
        case KIVConfigTagId::Tag76:
            allRead &= d.decodeTag76(tag76);
            // With flag 3 set, a zero in either value forces flag 0 on in the member; the raw copy
            // added next is the tag as read.
            if (tag76.flag3 && (tag76.value0 == 0 || tag76.value1 == 0)) tag76.flag0 = true;
            appendTag(part1Tags, d);
            break;
        case KIVConfigTagId::MaskingAreas:
            allRead &= d.decodeTag77(sensitiveArea);
            break;
        case KIVConfigTagId::Tag85:
            allRead &= d.decodeTag85(tag85);
            appendTag(part1Tags, d);
            break;
        case KIVConfigTagId::Tag0111:
            allRead &= d.decodeTag0111(valueList);
            appendTag(part1Tags, d);
            break;
        case KIVConfigTagId::ViewAngles:
            allRead &= d.decodeTag87(viewAngles);
            // Legacy angles run the other way round, in hundredths of a full turn of 36000: 9000
            // becomes 27000 and 36000 becomes 0. Zero is left out so that it does not turn into
            // 36000, and larger values are left out because the subtraction would go below zero.
            if (viewAngles.legacy && viewAngles.pan != 0 && viewAngles.pan <= 36000) {
                viewAngles.pan = static_cast<std::uint16_t>(36000 - viewAngles.pan);
            }
            break;
        case KIVConfigTagId::Tag0110:
            allRead &= d.decodeTag0110(tag90);
            break;
        default:
            // A tag without a case of its own is kept byte for byte, and writePart1 puts it back
            // behind the decoded ones.
            appendTag(part1Tags, d);
            break;
        }
    }

    // Any one of the three tags can switch tracking off, but only if it is present: tag 90 with
    // value 0 switches it off, while the default value 0 of an absent tag 90 has no say.
    const bool tracking9 = tagPresent(KIVConfigTagId::Tag9) && tag9.byte2 == 1;
    const bool tracking31 = tagPresent(KIVConfigTagId::OptionFlags) && !optionFlags.flag(3);
    const bool tracking90 = tagPresent(KIVConfigTagId::Tag90) && (tag90.value & 0x40) == 0;
    trackingSwitch = tracking9 || tracking31 || tracking90 ? 0 : 1;

    const bool has65 = tagPresent(KIVConfigTagId::Tag65);
    const bool has85 = tagPresent(KIVConfigTagId::Tag85);
    if (has65 || has85) {
        bool v = has65 ? tag65.flag0 : tag85.flag0;
        // With both tags present, tag 85 decides when flag 6 of tag 65 equals its flag 0. For
        // example flag0 = 1, flag6 = 1 and a tag 85 with flag0 = 0 give 0; with flag6 = 0 the 1 of
        // tag 65 stands.
        if (has65 && has85 && tag65.flag6 == v) v = tag85.flag0;
        sendMotionMap = v ? 1 : 0;
        // part2Version is still the one of the load before.
        const bool part2Steps = configVersion::step(part2Version) >= 9 ||
                                (configVersion::family(version) == kFamilyKavrel10 && configVersion::step(version) >= 10);
        // loadPart2 makes the same copy again once it has worked out the new part 2 version.
        if (part2Steps) sendMotionMapPart2 = sendMotionMap;
    }
    return allRead;
}

// Decides for both directions whether tag 43 is built or passed through. When true, loadPart2
// drops the tag it reads and only the built list can be written; when false, the tag read is kept
// raw.
bool ConfigDataBase::hasBuiltMetadataTagList() const {
    if (version == 0 || configVersion::isRuleEnginePart(version) || !configVersion::isResolutionIndependent(version)) {
        return false;
    }
    const std::uint32_t f = configVersion::family(version);
    return f == kFamilyMob1 || f == kFamilyFlow || f == kFamilyKavrel || f == kFamilyKavrel10;
}

// Uses sendMotionMap and sendTag14, so part 1 must have been read. The presence bit is set even if
// the list stays empty, as it does for versions that are not resolution independent.
void ConfigDataBase::buildMetadataTagList() {
    setTagPresent(KIVConfigTagId::Tag43, true);
    metadataTagList = KIVConfigTag43{};
    if (!configVersion::isResolutionIndependent(version)) return;
    std::uint8_t n = 0;
    // The closing 0 of a list is counted in n: family 8 gives 40, 41, 7, 0 and n = 4. The longest
    // list, family 10 with both switches on and the ids 17 and 18, takes 14 bytes. Nothing checks
    // the array's end here, so a longer list needs room in the tag type.
    auto add = [&](std::uint8_t id) { metadataTagList.bytes[n++] = id; };
    const std::uint32_t f = configVersion::family(version);
    if (f == kFamilyMob1) {
        metadataTagList.first = 8;
        add(42);
        add(0);
    } else if (f == kFamilyFlow) {
        metadataTagList.first = 8;
        add(40);
        add(41);
        add(7);
        add(0);
    } else if (familyOfKavrel(version)) {
        add(1);
        add(2);
        if (sendMotionMap != 0) add(3);
        for (int id : {5, 6, 8, 9, 10, 11}) add(static_cast<std::uint8_t>(id));
        if (sendTag14 != 0) add(14);
        add(7);
        if (f == kFamilyKavrel10 && (configVersion::step(part2Version) >= 6 || configVersion::step(version) >= 9)) {
            add(17);
            add(18);
        }
        add(0);
    }
    metadataTagList.n = n;
}

// Two results leave this method: the return value speaks for the script alone, and allRead for the
// other readers. Tags go into part2Tags behind whatever part 1 left there.
bool ConfigDataBase::loadPart2(bool& allRead) {
    allRead = true;
    const bool builtList = hasBuiltMetadataTagList();
    if (version != 0 && !configVersion::isRuleEnginePart(version)) buildMetadataTagList();
    resetScriptDigest();
    C_KIVConfigDecoder d;
    d.open(BitReader(raw.part2.buffer, decodedLength(raw.part2.buffer)));
    const std::uint32_t p = d.getVersion();

    const std::uint32_t f = configVersion::family(version);
    // A resolution independent configuration needs at least 0x08000104, so an older or missing
    // part 2 version is raised: 0x08000101 becomes 0x08000106 for the families 7 and 10 from step
    // 9 on, and 0x08000104 otherwise. Elsewhere a missing version becomes the default, except for
    // family 0xB0C2, which keeps 0 until writePart2 replaces it.
    if (configVersion::isResolutionIndependent(version) && p < 0x08000104) {
        part2Version = familyOfKavrel(version) && configVersion::step(version) >= 9 ? 0x08000106 : 0x08000104;
    } else if (p == 0 && f != kFamilyMob1) {
        part2Version = kDefaultPart2Version;
    } else {
        part2Version = p;
    }
    if (configVersion::step(part2Version) >= 9 ||
        (f == kFamilyKavrel10 && configVersion::step(version) >= 10)) {
        sendMotionMapPart2 = sendMotionMap;
    }

    // 0x08000106 gives level 0x0106. The script takes this level and not the one stored in its own
    // tag.
    const auto level = static_cast<std::uint16_t>(part2Version & 0xFFFF);
    // What part 2 holds of part 1 so far: its tags 23, each of which stands
    // for one equal tag of part 2.
    const std::uint32_t copiedFromPart1 = part2Tags.used;
    std::bitset<KivTagBuffer::capacity> matched;
    PackedScript packed{};
    bool haveScript = false;
    bool scriptRead = true;
    for (; d.hasTag(); d.nextTag()) {
        const std::uint16_t id = d.getTagId();
        markPresent(id);
        switch (id) {
        // Part 2's copies of these tags only set their presence bits. writePart2 writes them anew
        // from the members, which part 1 fills.
        case KIVConfigTagId::SettingsObjectBasedKIVFirstForm:
        case KIVConfigTagId::CrowdDensityEstimatorSettings:
        case KIVConfigTagId::SettingsObjectBasedKIV:
            break;
        case KIVConfigTagId::Tag43:
            if (!builtList) appendTag(part2Tags, d);
            break;
        case KIVConfigTagId::Script: {
            // Taken over the payload as stored, before decoding, so it exists even for a script
            // that does not read. The same text packed in another way gives another digest. If
            // there are several script tags, the last one sets both digest and script.
            md5Digest(d.getTagStart() + d.getTagHeaderSize(), d.getTagPayloadLength(), scriptDigest);
            Script tag;
            haveScript = true;
            scriptRead = d.decodeScript(tag);
            if (scriptRead) {
                packedScriptFromTag(tag, packed);
            } else {
                packed = PackedScript{};
            }
            packed.languageLevel = level;
            break;
        }
        case KIVConfigTagId::HSVHistogramSettings:
            if (!takenFromPart1(d, copiedFromPart1, matched)) appendTag(part2Tags, d);
            break;
        case KIVConfigTagId::Tag0101:
            // A refused entry does not advance the count, so the next one takes its slot. Entries
            // beyond maxNamedValues are not decoded, but the raw copy below keeps them for
            // storing.
            if (namedValueCount < static_cast<std::int32_t>(maxNamedValues)) {
                if (d.decodeTag0101(namedValues[namedValueCount])) {
                    ++namedValueCount;
                } else {
                    allRead = false;
                }
            }
            appendTag(part2Tags, d);
            break;
        case KIVConfigTagId::Tag0110:
            allRead &= d.decodeTag0110(tag90);
            break;
        case KIVConfigTagId::Tag0111:
            allRead &= d.decodeTag0111(valueList);
            appendTag(part2Tags, d);
            break;
        default:
            appendTag(part2Tags, d);
            break;
        }
    }

    // The script is built in a new object, so nothing of the previous script remains, whether or
    // not the new one reads.
    ScriptContent fresh(frameResolution.width, frameResolution.height);
    if (scriptFullFrame != 0) fresh.resolution.setSize(fullFrame, fullFrame);
    if (configVersion::isResolutionIndependent(version)) fresh.scriptText.languageLevel = level;
    if (haveScript && scriptRead) {
        // A model without a compiler reports 1 and still holds the text; a
        // packed text that does not unpack leaves it empty.
        const int compiled = fresh.importScript(packed);
        if (compiled < 0 || (packed.size > 0 && fresh.scriptText.length == 0)) scriptRead = false;
    }
    script = fresh;
    // With the bit cleared, store does not rewrite part 2, and the script bytes in raw.part2 stay
    // as they were.
    if (haveScript && !scriptRead) {
        // Never store an empty script over one that did not read.
        setTagPresent(KIVConfigTagId::Script, false);
        return false;
    }
    return true;
}

bool ConfigDataBase::loadPart(const std::uint8_t* blob, std::uint32_t length) {
    if (blob == nullptr || length < 4) return false;
    C_KIVConfigDecoder d;
    d.open(BitReader(blob, length));
    // The new part's raw tags replace those of the part it replaces.
    if (configVersion::isRuleEnginePart(d.getVersion())) {
        if (length > KIVConfigPartSize) return false;
        // Cleared before the copy, so a shorter part leaves no tail of the old one behind.
        raw.part2.clear();
        std::memcpy(raw.part2.buffer, blob, length);
        part2Tags.clear();
        // Clearing part2Tags also removed the copies that loadPart1 had put there. They are
        // collected again from part1Tags, because loadPart2 expects them at the start of the
        // buffer for its matching.
        if (!configVersion::isResolutionIndependent(version)) {
            C_KIVConfigDecoder kept;
            std::uint32_t n = 0;
            const std::uint8_t* tags = part1Tags.data(n);
            kept.openWithoutVersion(BitReader(tags, n));
            for (; kept.hasTag(); kept.nextTag()) {
                if (kept.getTagId() == KIVConfigTagId::HSVHistogramSettings) appendTag(part2Tags, kept);
            }
        }
        bool allRead = true;
        const bool scriptRead = loadPart2(allRead);
        return scriptRead && allRead;
    }
    part1Tags.clear();
    return loadPart1(blob, length);
}

bool ConfigDataBase::loadIfNeeded() {
    if (needsLoad != 0) {
        // The mark is cleared before the attempt, so a load that fails is reported once and not
        // repeated on the next call.
        needsLoad = 0;
        return load();
    }
    return true;
}

bool ConfigDataBase::storeIfNeeded() {
    if (needsStore == 0) return true;
    // As with loading, a failed store is not tried again until something sets the mark anew.
    needsStore = 0;
    return store();
}

// Decodes nothing: the members keep their old values until loadIfNeeded runs. The mark is set even
// when the raw load fails.
bool ConfigDataBase::setSplitConfiguration(const std::uint8_t* blob, std::uint32_t length) {
    needsLoad = 1;
    return raw.load(blob, length);
}

// ---- Storing ------------------------------------------------------------------------

bool ConfigDataBase::writePart1(std::uint8_t* out) {
    C_KIVConfigEncoder e(BitWriter(out, KIVConfigPartSize));
    bool ok = e.begin(version);
    auto has = [&](std::uint16_t id) { return tagPresent(id); };
    // ok can only go from true to false, so a later success cannot hide an earlier failure, and
    // the tests of ok keep further members from being written.
    auto step = [&](bool written) { ok = ok && written; };
    // The frame size goes first because a reader takes tags in order: loadPart1 needs the format
    // in place when it fills in the grid of a tag 1.
    if (ok && has(KIVConfigTagId::FrameResolution)) step(e.writeFrameResolution(frameResolution));
    if (ok) {
        // These tags are alternatives, so at most one is written. If several bits are set, the
        // first in this order wins. The next groups of else branches work the same way.
        if (has(KIVConfigTagId::MaskingAreas)) {
            step(e.writeTag77(sensitiveArea));
        } else if (has(KIVConfigTagId::Tag67)) {
            step(e.writeTag67(sensitiveArea.blockMask));
        } else if (has(KIVConfigTagId::Tag68)) {
            step(e.writeTag68(sensitiveArea.polygons));
        } else if (has(KIVConfigTagId::SettingsObjectBasedKIVFirstForm)) {
            step(e.writeSettingsObjectBasedKIV(sceneSettings));
        } else if (has(KIVConfigTagId::SettingsObjectBasedKIV)) {
            step(e.writeTag36(sceneSettings));
        }
    }
    if (ok && has(KIVConfigTagId::Tag37)) step(e.writeTag37(tag37));
    if (ok && has(KIVConfigTagId::ShipArea)) step(e.writeTag89(tag89));
    // The man-overboard set-up's zones and lines have no presence bit: the
    // version that carries them always has them.
    if (ok && version == mobVersion) step(e.writeTagFF11(tagFF11));
    if (ok && version == mobVersion) step(e.writeTagFF10(tagFF10));
    if (ok && has(KIVConfigTagId::Tag9)) step(e.writeTag9(tag9));
    if (ok && has(KIVConfigTagId::TrackingParameters)) step(e.writeTag27(tag27));
    if (ok) {
        if (has(KIVConfigTagId::SettingsCrowdAnalysis)) {
            step(e.writeSettingsCrowdAnalysis(crowdAnalysis));
        } else if (has(KIVConfigTagId::SettingsBlockBasedVMD)) {
            step(e.writeSettingsBlockBasedVMD(blockMotionSettings));
        } else if (has(KIVConfigTagId::Tag72)) {
            step(e.writeTag72(tag72));
        }
    }
    if (ok) {
        if (has(KIVConfigTagId::Tag74)) {
            step(e.writeTag74(crowdEstimatorSettings));
        } else if (has(KIVConfigTagId::CrowdDensityEstimatorSettings)) {
            step(e.writeTag34(crowdEstimatorSettings));
        }
    }
    if (ok && has(KIVConfigTagId::Tag24)) step(e.writeTag24(tag24));
    if (ok && has(KIVConfigTagId::Tag39)) step(e.writeTag39(tag39));
    if (ok && has(KIVConfigTagId::CalibrationElements)) step(e.writeTag32(calibrationElements));
    if (ok) {
        if (has(KIVConfigTagId::Tag78)) {
            step(e.writeTag78(tag78));
        } else if (has(KIVConfigTagId::Tag73)) {
            step(e.writeTag73(tag73));
        } else if (has(KIVConfigTagId::Tag18)) {
            step(e.writeTag18(tag18));
        } else if (has(KIVConfigTagId::Tag1)) {
            step(e.writeTag1(tag18));
        }
    }
    if (ok && has(KIVConfigTagId::Tag35)) step(e.writeTag35(tag35));
    if (ok && has(KIVConfigTagId::Tag90)) step(e.writeTag90(tag90));
    if (ok && has(KIVConfigTagId::Tag64)) step(e.writeTag64(tag64));
    if (ok && has(KIVConfigTagId::Tag65)) step(e.writeTag65(tag65));
    if (ok && has(KIVConfigTagId::Tag66)) step(e.writeTag66(tag66));
    if (ok && has(KIVConfigTagId::Tag69)) step(e.writeTag69(tag69));
    if (ok && has(KIVConfigTagId::Tag70)) step(e.writeTag70(tag70));
    if (ok && has(KIVConfigTagId::Tag71)) step(e.writeTag71(tag71));
    // Tag 0110 is written from the same member as tag 90; the state flag and the presence bit
    // decide separately which forms appear.
    if (ok && getExtendedOption(stateOption)) step(e.writeTag0110(tag90));
    std::uint32_t n = 0;
    const std::uint8_t* tags = part1Tags.data(n);
    // The raw tags follow the members, directly before the end tag that finish writes. An empty
    // buffer adds nothing.
    step(e.appendRaw(tags, n));
    step(e.finish());
    return ok;
}

bool ConfigDataBase::writeScript(C_KIVConfigEncoder& encoder) {
    const int plain = script.scriptSize(false);
    bool compress = false;
    if (plain > packAbove) {
        const int packed = script.scriptSize(true);
        // Packing must succeed and save space: plain 900 and packed 400 choose packed if 900 is
        // above packAbove, while a negative size, meaning failure, keeps the text plain.
        compress = packed >= 0 && packed < plain;
    }
    PackedScript packed{};
    script.exportScript(packed, compress);
    // The all-zero record of a text that did not pack.
    if (packed.format == 0 && packed.compressed == 0 && packed.size == 0 && plain > 0) return false;
    Script tag;
    // Fails for a text too long for one tag, before anything reaches the encoder.
    return tagFromPackedScript(packed, tag) && encoder.encodeScript(tag);
}

bool ConfigDataBase::writePart2(std::uint8_t* out) {
    C_KIVConfigEncoder e(BitWriter(out, KIVConfigPartSize));
    bool ok = e.begin(part2Version != 0 ? part2Version : kDefaultPart2Version);
    if (ok && tagPresent(KIVConfigTagId::SettingsObjectBasedKIVFirstForm)) {
        ok = e.writeSettingsObjectBasedKIV(sceneSettings);
    }
    if (ok && tagPresent(KIVConfigTagId::SettingsObjectBasedKIV)) ok = e.writeTag36(sceneSettings);
    if (ok && tagPresent(KIVConfigTagId::CrowdDensityEstimatorSettings)) ok = e.writeTag34(crowdEstimatorSettings);
    // Versions tied to a fixed resolution store level 0. This changes the script member itself and
    // has to happen before writeScript exports it.
    if (!configVersion::isResolutionIndependent(version)) script.scriptText.languageLevel = 0;
    ok = ok && writeScript(e);
    // The built list needs part 2 version 0x08000105 or later: a part raised to 0x08000104 is
    // written without it, one at 0x08000106 with it.
    if (ok && tagPresent(KIVConfigTagId::Tag43) && part2Version >= 0x08000105 && hasBuiltMetadataTagList()) {
        ok = e.writeTag43(metadataTagList);
    }
    std::uint32_t n = 0;
    const std::uint8_t* tags = part2Tags.data(n);
    ok = ok && e.appendRaw(tags, n);
    return ok && e.finish();
}

bool ConfigDataBase::store() {
    // Written aside and put in place only when both parts are complete.
    std::uint8_t part1[KIVConfigPartSize] = {};
    if (!writePart1(part1)) return false;
    // Without a script bit part 2 is neither written nor replaced, and raw.part2 keeps its
    // previous bytes.
    const bool withScript = tagPresent(KIVConfigTagId::Script);
    std::uint8_t part2[KIVConfigPartSize] = {};
    if (withScript && !writePart2(part2)) return false;
    std::memcpy(raw.part1.buffer, part1, sizeof part1);
    if (withScript) std::memcpy(raw.part2.buffer, part2, sizeof part2);
    return true;
}

// ---- The joined configuration ---------------------------------------------------------

C_KIVCompoundConfig* ConfigDataBase::joined() const {
    if (configVersion::isRuleEnginePart(version)) {
        return C_KIVCompoundConfig::create(&raw.part2, nullptr, nullptr, nullptr);
    }
    if ((version >> 24) == 0x80) return C_KIVCompoundConfig::create(&raw.part1, nullptr, nullptr, nullptr);
    return C_KIVCompoundConfig::create(raw);
}

// Copies all or nothing. A blob larger than capacity, or a null buffer, gives 0 and writes no
// byte; configurationSize tells the room needed.
std::uint32_t ConfigDataBase::getConfiguration(std::uint8_t* buffer, std::uint32_t capacity) const {
    C_KIVCompoundConfig* blob = joined();
    if (blob == nullptr) return 0;
    std::uint32_t length = blob->length;
    if (length > capacity || (buffer == nullptr && length != 0)) {
        length = 0;
    } else if (length != 0) {
        std::memcpy(buffer, blob->data, length);
    }
    destroyKIVConfiguration(blob);
    return length;
}

std::uint32_t ConfigDataBase::configurationSize() const {
    C_KIVCompoundConfig* blob = joined();
    if (blob == nullptr) return 0;
    const std::uint32_t length = blob->length;
    destroyKIVConfiguration(blob);
    return length;
}

// ---- Parts ------------------------------------------------------------------------------

std::uint8_t* ConfigDataBase::partData(int i) {
    if (i < 0 || i > 2) return nullptr;
    needsLoad = 1;
    return i == 0 ? raw.part1.buffer : i == 1 ? raw.part2.buffer : raw.part3.buffer;
}

const std::uint8_t* ConfigDataBase::partDataConst(int i) const {
    if (i < 0 || i > 2) return nullptr;
    return i == 0 ? raw.part1.buffer : i == 1 ? raw.part2.buffer : raw.part3.buffer;
}

// Follows the rule of decodedLength: the used bytes plus the end tag, 4 for a malformed part,
// never more than the part's size. An index outside 0 to 2 gives 0.
std::uint32_t ConfigDataBase::partLength(int i) const {
    const std::uint8_t* part = partDataConst(i);
    if (part == nullptr) return 0;
    const std::int32_t used = usedTagLength(part, KIVConfigPartSize);
    if (used < 0) return 4;
    const std::uint32_t length = static_cast<std::uint32_t>(used) + 4;
    return length < KIVConfigPartSize ? length : KIVConfigPartSize;
}

// The returned bytes belong to the raw configuration, which takes over the container; the caller
// only fills them in. Size 0 or a failed allocation gives null and leaves the previous variable
// part in place.
std::uint8_t* ConfigDataBase::createVariablePart(std::uint32_t size) {
    if (size == 0) return nullptr;
    C_KIVVContainer* part = C_KIVVContainer::create(nullptr, 0);
    if (part == nullptr) return nullptr;
    // Tracked like the part's own copies, which its destructor gives back.
    part->buffer = static_cast<std::uint8_t*>(trackedAlloc(kPartSource, __LINE__, size, 0));
    if (part->buffer == nullptr) {
        destroyKIVConfiguration(part);
        return nullptr;
    }
    std::memset(part->buffer, 0, size);
    part->size = size;
    raw.setVariablePart(part);
    return part->buffer;
}

bool ConfigDataBase::hasConfiguration() const {
    const bool variable = raw.variablePart != nullptr && raw.variablePart->buffer != nullptr;
    return !C_KIVContainer::isAbsent(&raw.part1) || variable;
}

// Looks at the first 8 bytes only, the version word and the 4 bytes behind it, so a part with
// version 0 but a tag after it is not empty. A variable part makes any valid index count as
// filled, and an invalid index counts as empty.
bool ConfigDataBase::isPartEmpty(int i) const {
    const std::uint8_t* part = partDataConst(i);
    if (part == nullptr) return true;
    const bool variable = raw.variablePart != nullptr && raw.variablePart->buffer != nullptr;
    for (int k = 0; k < 8; ++k) {
        if (part[k] != 0) return false;
    }
    return !variable;
}

// ---- Switches and units -----------------------------------------------------------------

bool ConfigDataBase::motionSwitch() const {
    if (tagPresent(KIVConfigTagId::Tag65)) return tag65.flag0;
    if ((version >> 24) == 0x80) return (version & 0x4000) != 0;
    return false;
}

// Chooses the place as motionSwitch does, so the value set is the value read back: 0x80000000
// switched on becomes 0x80004000. With neither place available the call has no effect.
void ConfigDataBase::setMotionSwitch(bool on) {
    if (tagPresent(KIVConfigTagId::Tag65)) {
        tag65.flag0 = on;
    } else if ((version >> 24) == 0x80) {
        version = on ? version | 0x4000u : version & ~0x4000u;
    }
}

// On a 640 x 480 frame the scale is 30.72, so an area of 307.2 is 10 percent, and 4000 would be
// about 130 and is capped. The division relies on the scale never being set from a side of 0.
float ConfigDataBase::areaToPercent(float x) const {
    const float percent = x / frameAreaScale;
    return percent < 100.0f ? percent : 100.0f;
}

// The reverse of areaToPercent up to the cap: at scale 30.72, 10 percent gives 307.2, but 50
// percent gives 655 and not 1536, which converts back to about 21.
float ConfigDataBase::percentToArea(float x) const {
    const float area = x * frameAreaScale;
    return area < 655.0f ? area : 655.0f;
}

// A falling curve: 0 percent gives x = 101 and level 5099, 50 gives 1316 and 100 gives 5. The
// final 0.5 rounds to the nearest level, since the cast cuts off the fraction.
std::uint32_t ConfigDataBase::levelFromPercent(std::uint16_t p) {
    const double x = 101.0 - p;
    // Positive for every p: the parabola's least value is above 3.8.
    return static_cast<std::uint32_t>(0.4945 * x * x + 0.5 * x + 4.0 + 0.5);
}

std::uint16_t ConfigDataBase::percentFromLevel(std::int32_t v) {
    if (v < 4) v = 4;
    // Solves 0.4945 x² + 0.5 x + 4 = v for x: 0.50556 is 0.5 / (2 * 0.4945) and 0.25559 is its
    // square. The last 0.5 rounds before the truncation. Level 1316 gives about 51.5, cut to 51,
    // and so 50 percent again.
    const double root = std::sqrt((v - 4) / 0.4945 + 0.25559209954596623) - 0.5055611729019212 + 0.5;
    const double steps = std::trunc(root);
    // Levels of 4 or less give 0 steps and so 101. From 101 steps on the result stays 0, which
    // keeps the subtraction from going negative.
    return steps >= 101.0 ? 0 : static_cast<std::uint16_t>(101 - static_cast<int>(steps));
}

// ---- Script --------------------------------------------------------------------------------

void ConfigDataBase::ensureScriptResolution() {
    const std::uint32_t f = configVersion::family(version);
    const std::uint32_t s = configVersion::step(version);
    const bool acts = configVersion::isRuleEnginePart(version) || (f == kFamilyKavrel10 && s >= 2) ||
                      (f == kFamilyFlow && s >= 5) || (f == kFamilyMob1 && s >= 10);
    if (!acts) return;
    if (tagPresent(KIVConfigTagId::Script)) {
        if (script.hasResolution() || script.geometryCount >= 1) return;
    } else {
        setTagPresent(KIVConfigTagId::Script, true);
    }
    script.resolution.setSize(fullFrame, fullFrame);
    script.resolution.setMin(-1, -1);
    script.resolution.setMax(1, 1);
}

// Compares with the payload last read by loadPart2. Editing or storing the script does not update
// the digest.
bool ConfigDataBase::scriptDigestEquals(const std::uint8_t (&digest)[16]) const {
    return std::memcmp(digest, scriptDigest, sizeof scriptDigest) == 0;
}

// Sixteen bytes of FF stand for no script read; loadPart2 starts from this value, so the digest of
// an earlier script does not linger.
void ConfigDataBase::resetScriptDigest() { std::memset(scriptDigest, 0xFF, sizeof scriptDigest); }
