#pragma once
// The configuration record: one camera's analytics configuration held twice,
// as its raw parts and decoded into one member per tag kind that the set-up
// code edits. load fills the members from the parts, store writes them back,
// getConfiguration hands out the joined blob. Tags the record does not model
// are kept byte for byte in two tag buffers and written back unchanged.
//
// The record owns every heap block its members hold (calibration elements,
// polygon and zone lists, the script model's, the variable part); all come
// from the tracked heap and go back to it when the record is destroyed.

#include <bitset>
#include <cstdint>
#include <string>

#include "common/evl/packed_script.h"
#include "common/evl/script_content.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_mask_tags.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "common/share/vcd/config/config_split.h"
#include "common/share/vcd/config/config_tag_payloads.h"
#include "common/share/vcd/metadata/kavrel_format.h"

class C_KIVConfigEncoder;

// Whole tags (each with the header it came with) of one part that the record
// keeps raw; no version word and no end tag.
struct KivTagBuffer {
    static constexpr std::uint32_t capacity = KIVConfigPartSize;
    // appendTag keeps `used` at or below this.
    static constexpr std::uint32_t fillLimit = capacity - 1;

    std::uint32_t used = 0;
    std::uint8_t bytes[capacity] = {};

    void clear() { used = 0; }
    const std::uint8_t* data(std::uint32_t& length) const {
        length = used;
        return bytes;
    }
};

// One tag-0x0101 entry as the record keeps it.
using ConfigNamedValues = KIVConfigNamedValues;

// Tests on a version word: the family is its upper 16 bits, the step its
// lowest byte; it is resolution independent with variant 0x0F or top byte
// 0x80.
namespace configVersion {
inline constexpr std::uint32_t family(std::uint32_t v) { return v >> 16; }
inline constexpr std::uint32_t step(std::uint32_t v) { return v & 0xFF; }
inline constexpr bool isResolutionIndependent(std::uint32_t v) { return ((v >> 8) & 0xFF) == 0x0F || (v >> 24) == 0x80; }
inline constexpr bool isRuleEnginePart(std::uint32_t v) { return (v >> 16) == 0x0800; }
}  // namespace configVersion

class ConfigDataBase {
public:
    static constexpr std::uint32_t presenceIds = 94;
    static constexpr std::uint32_t maxNamedValues = 16;
    // The size of the model the record makes, in both directions.
    static constexpr std::int32_t fullFrame = 32768;
    // The version whose calibration lines and zones are always stored.
    static constexpr std::uint32_t mobVersion = 0x000E0F02;
    // Ids of the extended options.
    static constexpr std::uint16_t namedValuesOption = 0x0101;
    static constexpr std::uint16_t stateOption = 0x0110;
    static constexpr std::uint16_t valueListOption = 0x0111;
    // A script whose plain size is above this is stored packed when that is
    // smaller.
    static constexpr int packAbove = 1000;

    ConfigDataBase();
    virtual ~ConfigDataBase();
    ConfigDataBase(const ConfigDataBase&) = delete;
    ConfigDataBase& operator=(const ConfigDataBase&) = delete;

    // Decodes the raw parts into the members. True, but false when part 2's
    // task script could not be taken into the model (its reader refused it,
    // or it does not unpack, memory running out included): tag 17 then
    // counts as absent, so that store leaves part 2 as it is.
    [[nodiscard]] virtual bool load();
    // Encodes the members into parts 1 and 2. Both are written into scratch
    // buffers and replace the raw parts only when every writer succeeded;
    // false otherwise, the raw parts as they were.
    [[nodiscard]] virtual bool store();
    [[nodiscard]] virtual bool getExtendedOption(std::uint16_t id) const;
    // 0x0110 sets or clears that tag's presence; other ids are ignored.
    virtual void setExtendedOption(std::uint16_t id, bool on);

    // Ids below 94: the presence bit; others: the extended option.
    [[nodiscard]] bool getOption(std::uint16_t id) const;
    void setOption(std::uint16_t id, bool on);

    [[nodiscard]] bool setSplitConfiguration(const std::uint8_t* blob, std::uint32_t length);
    // Every member a tag gives back to what a new record holds (owned blocks
    // released), before loading parts that replace the record's: load leaves
    // the members of tags the parts lack as they were. The raw parts, the
    // version, the unit choice and the values held in memory only stay.
    void resetMembers();
    // The joined blob (every part present, each with its end tag); its length,
    // or 0 when it exceeds capacity or memory runs out (nothing copied).
    std::uint32_t getConfiguration(std::uint8_t* buffer, std::uint32_t capacity) const;
    // The length getConfiguration gives; 0 when memory runs out.
    std::uint32_t configurationSize() const;
    void ensureScriptResolution();
    void setImperialUnits(bool on) { imperialUnits = on ? 1 : 0; }
    bool scriptDigestEquals(const std::uint8_t (&digest)[16]) const;
    void resetScriptDigest();

    // A part-2 blob (family 0x0800) replaces raw part 2 and is loaded as
    // part 2; any other blob's tags are loaded as part 1. The raw tags kept
    // for that part are those of the blob. False without a version word, for
    // a part-2 blob above 2028 bytes, and when a reader refused a tag of the
    // part (every other tag is still read).
    [[nodiscard]] bool loadPart(const std::uint8_t* blob, std::uint32_t length);
    // load's result when it ran, else true.
    [[nodiscard]] bool loadIfNeeded();
    [[nodiscard]] bool storeIfNeeded();
    // The 2028 bytes of part 0..2 (null otherwise); partData sets needsLoad.
    std::uint8_t* partData(int i);
    const std::uint8_t* partDataConst(int i) const;
    // Used length plus the end tag, at least 4, at most the part's size.
    std::uint32_t partLength(int i) const;
    static std::uint32_t partCapacity() { return KIVConfigPartSize; }
    // A zeroed variable part of `size` bytes, which replaces the old one;
    // null for size 0 or when memory runs out (nothing changes then).
    std::uint8_t* createVariablePart(std::uint32_t size);
    void releaseParts() { raw.clear(); }
    bool hasConfiguration() const;
    bool isPartEmpty(int i) const;

    bool motionSwitch() const;
    void setMotionSwitch(bool on);

    float areaToPercent(float x) const;
    float percentToArea(float x) const;
    static std::uint32_t levelFromPercent(std::uint16_t p);
    // Levels below 4 give 101 and levels above that of 0 percent give 0.
    static std::uint16_t percentFromLevel(std::int32_t v);

    static std::int32_t usedTagLength(const std::uint8_t* buffer, std::uint32_t capacity);
    // tagBytes bytes from the tag's first header byte, behind the bytes in
    // use; refused (nothing copied) when used would pass fillLimit. Loading
    // drops a tag that does not fit.
    static bool appendTag(KivTagBuffer& buffer, const std::uint8_t* tag, std::uint32_t tagBytes);
    // The decoder's current tag whole, with the header it has.
    static bool appendTag(KivTagBuffer& buffer, const C_KIVConfigDecoder& decoder);

    bool tagPresent(std::uint16_t id) const;
    void setTagPresent(std::uint16_t id, bool on);

    // ---- Data, in the order the set-up code knows them ----------------------
    std::uint8_t scriptDigest[16];  // set by every load of part 2
    std::uint8_t presentTags[12] = {};
    float frameAreaScale = 2.5344f;
    std::uint8_t needsLoad = 0;
    std::uint8_t loaded = 0;
    std::uint8_t needsStore = 0;
    std::uint8_t imperialUnits = 0;
    std::int32_t maskCoverage = 0;
    std::uint32_t version = 0;
    std::uint32_t part2Version = 0;
    std::uint8_t sendTag14 = 0;
    std::uint8_t trackingSwitch = 1;
    std::uint8_t sendMotionMapPart2 = 0;
    std::uint8_t flag6Switch = 1;
    std::uint8_t sendMotionMap = 1;
    KavrelFormat format;
    KivTagBuffer part1Tags;
    OptionFlags optionFlags;
    SettingsObjectBasedKIV sceneSettings;
    KIVConfigTag9 tag9;
    CalibrationElements calibrationElements;
    std::uint8_t tag39 = 0;
    KIVConfigTag24 tag24;
    CrowdDensityEstimatorSettings crowdEstimatorSettings;
    KIVConfigTag18 tag18;
    KIVConfigTag73 tag73;
    KIVConfigTag78 tag78;
    KIVConfigTag64 tag64;
    KIVConfigTag65 tag65;
    KIVConfigTag66 tag66;
    MaskingAreas sensitiveArea;
    std::uint8_t tag37 = 0;
    KIVConfigTag69 tag69;
    std::uint8_t tag70 = 0;
    std::uint8_t tag35 = 0;
    KIVConfigTag71 tag71;
    KIVConfig_FrameResolutionTag frameResolution;
    KIVConfigTag43 metadataTagList;
    KIVConfigTag90 tag90;
    SettingsCrowdAnalysis crowdAnalysis;
    TrackingParameters tag27;
    SettingsBlockBasedVMD blockMotionSettings;
    std::uint8_t tag72 = 0;
    KIVConfigTag76 tag76;
    KIVConfigTag65 tag85;
    ShipArea tag89;
    CalibrationLines tagFF10;
    // Metres (0 = not set) of the calibration page; kept in memory only, the
    // tag has no field for it.
    std::uint16_t maxDetectionDistance = 0;
    RofoZones tagFF11;
    ViewAngles viewAngles;
    KivTagBuffer part2Tags;
    ScriptContent script;
    std::int32_t namedValueCount = 0;
    ConfigNamedValues namedValues[maxNamedValues];
    KIVConfigValueList valueList;
    // Tag 0x0110 was met (its state is the second byte of tag90).
    std::uint8_t stateTagPresent = 0;
    std::uint8_t scriptFullFrame = 0;
    // Set by the mask page once it stored masks after a comparison: the
    // camera's block sensitivity mask no longer matches them and is not
    // drawn. Held in memory only.
    std::uint8_t sensitivityMaskOutdated = 0;
    C_KIVSplitConfig raw;

private:
    // A new record's values of the tag records (the member initialisers
    // give the rest).
    void setDefaults();
    // Frees the polygon, ship-area, mask and calibration-element lists the
    // record owns.
    void releaseOwnedLists();
    // Each reads every tag of its part. loadPart1 is false, and loadPart2
    // sets allRead false, when a reader refused a tag; loadPart2's result is
    // load's. Raw tags beyond their buffer are dropped.
    [[nodiscard]] bool loadPart1(const std::uint8_t* bytes, std::uint32_t length);
    [[nodiscard]] bool loadPart2(bool& allRead);
    void markPresent(std::uint16_t id);
    // Part 1's tag 23 goes to part 2 as well (versions that are not
    // resolution independent): a tag of part 2 equal to such a copy (among
    // the first `copied` bytes of part2Tags, each used once) is that copy
    // stored before, and is not kept twice.
    bool takenFromPart1(const C_KIVConfigDecoder& decoder, std::uint32_t copied,
                        std::bitset<KivTagBuffer::capacity>& matched) const;
    void buildMetadataTagList();
    // metadataTagList is built for this version (else part 2's tag 43 is
    // kept raw).
    bool hasBuiltMetadataTagList() const;
    [[nodiscard]] bool writePart1(std::uint8_t* out);
    [[nodiscard]] bool writePart2(std::uint8_t* out);
    [[nodiscard]] bool writeScript(C_KIVConfigEncoder& encoder);
    // The joined blob getConfiguration hands out, or null.
    C_KIVCompoundConfig* joined() const;
};

// The record the plug-in makes: the same, with a folder text.
class ConfigData : public ConfigDataBase {
public:
    const std::string& folder() const { return folder_; }
    void setFolder(const std::string& folder) { folder_ = folder; }

private:
    std::string folder_;
};

// The tag-17 record and the model's packed form hold the same fields; a
// plain text's terminating zero stands in the tag's text but not in the
// packed form's size.
void packedScriptFromTag(const Script& tag, PackedScript& packed);
// False when the packed size exceeds the tag's room.
[[nodiscard]] bool tagFromPackedScript(const PackedScript& packed, Script& tag);
