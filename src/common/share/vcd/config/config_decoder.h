#pragma once
// The cursor over a configuration container: opens it at its version word,
// steps from tag to tag and reads the current tag's payload into records.
// It never allocates for the framing and never owns the buffer it reads.
//
// Per-tag readers read through the payload cursor of the current tag, so a
// second reader on the same tag goes on where the first stopped. A reader
// that fails leaves the payload cursor and its record as they were (but
// decodeTag63, whose value 1 is read and then refused, and tag 0 through
// decodeSettingsObjectBasedKIV, whose inverse scale of 0 is refused after
// the other fields and the mask were read). The
// readers named after a tag check the current id first and return false
// without reading when it differs; the decodeTag63 .. decodeTag80 slots read
// whatever payload is current.

#include <cstdint>

#include "common/foundation/bit_reader.h"
#include "common/share/vcd/config/config_tag_ids.h"
#include "common/share/vcd/config/config_tag_payloads.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "common/share/vcd/config/config_mask_tags.h"

// Why a walk ended (None while a tag is current).
enum class KIVConfigWalkEnd : std::uint8_t {
    None,
    EndTag,          // the end tag 00 00 00 00
    EndOfData,       // no byte left where the next header would begin
    HeaderCutShort,  // fewer bytes left than the header needs
    TagTooLong,      // the length exceeds the bytes behind the header
    NoVersion,       // fewer than 4 bytes: no version word
};

class C_KIVConfigDecoder_Base {
public:
    virtual ~C_KIVConfigDecoder_Base() = default;

    virtual bool open(const BitReader& container) = 0;
    virtual bool hasTag() const = 0;
    virtual bool nextTag() = 0;
    virtual bool isValid() const = 0;
    virtual BitReader getTagReader() const = 0;
    virtual std::uint32_t getVersion() const = 0;
    virtual std::uint16_t getTagId() const = 0;
    virtual std::uint32_t getTagExtra() const = 0;
    // The low 16 bits of the payload length.
    virtual std::uint16_t getTagLength() const = 0;

    // Per-tag readers in slot order; the scene, detector, mask and zone
    // readers take their places between them.
    // Scene (tags 0 and 36).
    virtual bool decodeSettingsObjectBasedKIV(SettingsObjectBasedKIV& record) = 0;
    virtual bool decodeEmbeddedConfiguration(BitReader& inner, std::uint8_t& partIndex) = 0;
    virtual bool decodeEmbeddedConfigurationReader(BitReader& inner) = 0;
    virtual bool decodeScriptHeader(std::uint8_t& language, std::uint16_t& scriptVersion, std::uint8_t& encoding,
                                    BitReader& text) = 0;
    virtual bool decodeScript(Script& record) = 0;
    // Detector settings.
    virtual bool decodeLineSettings(LineSettings& record) = 0;
    virtual bool decodeLoiteringSettings(LoiteringSettings& record) = 0;
    virtual bool decodeImageArea(ImageArea& record) = 0;
    virtual bool decodeFlowDetector(FlowDetector& record) = 0;
    virtual bool decodeTrackSettings(TrackSettings& record) = 0;
    virtual bool decodeTag13(KIVConfigTag13& record) = 0;
    // Colour detector.
    virtual bool decodeTag19(KIVConfigTag19& record) = 0;
    virtual bool decodeTag3(KIVConfigTriple& record) = 0;
    virtual bool decodeTag4(KIVConfigTriple& record) = 0;
    virtual bool decodeTag5(KIVConfigTriple& record) = 0;
    virtual bool decodeTag6(KIVConfigTriple& record) = 0;
    virtual bool decodeTag11(std::uint16_t& value) = 0;
    virtual bool decodeTag12(std::uint16_t& value) = 0;
    virtual bool decodeTag1000(KIVConfigTag1000& record) = 0;
    virtual bool decodeTag1001(KIVConfigTag1000& record) = 0;
    // Crowd density areas (tags 34 and 74).
    virtual bool decodeCrowdDensityEstimatorSettings(CrowdDensityEstimatorSettings& record) = 0;
    virtual bool decodeTag32(CalibrationElements& record) = 0;
    virtual bool decodeTag70(std::uint8_t& value) = 0;
    virtual bool decodeTag72(std::uint8_t& value) = 0;
    virtual bool decodeTag63(std::uint8_t& value) = 0;
    virtual bool decodeFrameResolution(KIVConfig_FrameResolutionTag& record) = 0;
    virtual bool decodeTag79(KIVConfigTag79& record) = 0;
    virtual bool decodeTag80(KIVConfigTag79& record) = 0;
    // Mask, zone and parameter-block tags (slots 10, 12, 34..40, 42, 45, 46, 50).
    virtual bool decodeSettingsBlockBasedVMD(SettingsBlockBasedVMD& record) = 0;
    virtual bool decodeSettingsCrowdAnalysis(SettingsCrowdAnalysis& record) = 0;
    virtual bool decodeTag64(KIVConfigTag64& record) = 0;
    virtual bool decodeTag65(KIVConfigTag65& record) = 0;
    virtual bool decodeTag66(KIVConfigTag66& record) = 0;
    virtual bool decodeTag67(KIVConfigBlockMask& record) = 0;
    virtual bool decodeTag68(KIVConfigPolygonList& record) = 0;
    virtual bool decodeTag77(MaskingAreas& record) = 0;
    virtual bool decodeTag69(KIVConfigTag69& record) = 0;
    virtual bool decodeTag71(KIVConfigTag71& record) = 0;
    virtual bool decodeTag73(KIVConfigTag73& record) = 0;
    virtual bool decodeTag78(KIVConfigTag78& record) = 0;
    virtual bool decodeTag81(KIVConfigAttributedPolygonList& record) = 0;
};

class C_KIVConfigDecoder : public C_KIVConfigDecoder_Base {
public:
    C_KIVConfigDecoder() = default;

    // Reads the version word, then steps to the first tag: false when the
    // version word is missing or no tag precedes the end.
    bool open(const BitReader& container) override;
    // For a buffer that starts directly with tags; the version is 0.
    bool openWithoutVersion(const BitReader& container);
    bool hasTag() const override { return hasTag_; }
    // False at the end tag and at a header cut short or a tag longer than
    // the bytes left; the walk ends there and the tags before stay valid.
    bool nextTag() override;
    bool isValid() const override { return true; }
    BitReader getTagReader() const override { return payload_; }
    std::uint32_t getVersion() const override { return version_; }
    std::uint16_t getTagId() const override { return tagId_; }
    std::uint32_t getTagExtra() const override { return extra_; }
    std::uint16_t getTagLength() const override { return static_cast<std::uint16_t>(tagLength_); }

    // The first header byte of the current tag (or of the one at which the
    // walk stopped).
    const std::uint8_t* getTagStart() const { return tagStart_; }
    // The whole payload length, and the size the current tag's header
    // really has (4, or 6 for the long length form): a tag copied whole
    // takes getTagHeaderSize() + getTagPayloadLength() bytes.
    std::uint32_t getTagPayloadLength() const { return tagLength_; }
    std::uint32_t getTagHeaderSize() const { return headerSize_; }
    KIVConfigWalkEnd getWalkEnd() const { return walkEnd_; }

    bool decodeEmbeddedConfiguration(BitReader& inner, std::uint8_t& partIndex) override;
    bool decodeEmbeddedConfigurationReader(BitReader& inner) override;
    // The text cursor covers the rest of the payload, of any size.
    bool decodeScriptHeader(std::uint8_t& language, std::uint16_t& scriptVersion, std::uint8_t& encoding,
                            BitReader& text) override;
    // Refused when more than 2000 text bytes follow the header.
    bool decodeScript(Script& record) override;
    bool decodeTag13(KIVConfigTag13& record) override;
    bool decodeTag3(KIVConfigTriple& record) override;
    bool decodeTag4(KIVConfigTriple& record) override;
    bool decodeTag5(KIVConfigTriple& record) override;
    bool decodeTag6(KIVConfigTriple& record) override;
    bool decodeTag11(std::uint16_t& value) override;
    bool decodeTag12(std::uint16_t& value) override;
    bool decodeTag1000(KIVConfigTag1000& record) override;
    bool decodeTag1001(KIVConfigTag1000& record) override;
    bool decodeTag32(CalibrationElements& record) override;
    bool decodeTag70(std::uint8_t& value) override;
    bool decodeTag72(std::uint8_t& value) override;
    bool decodeTag63(std::uint8_t& value) override;
    bool decodeFrameResolution(KIVConfig_FrameResolutionTag& record) override;
    bool decodeTag79(KIVConfigTag79& record) override;
    bool decodeTag80(KIVConfigTag79& record) override;

    bool decodeTag9(KIVConfigTag9& record);
    bool decodeTag24(KIVConfigTag24& record);
    bool decodeTag27(TrackingParameters& record);
    bool decodeTag31(OptionFlags& record);
    bool decodeTag35(std::uint8_t& value);
    bool decodeTag37(std::uint8_t& value);
    bool decodeTag39(std::uint8_t& value);
    bool decodeTag43(KIVConfigTag43& record);
    bool decodeKIVConfigTag54(CalibrationLabel& record);
    bool decodeTag87(ViewAngles& record);
    bool decodeTag90(KIVConfigTag90& record);
    bool decodeTag0101(KIVConfigNamedValues& record);
    bool decodeTag0110(KIVConfigTag90& record);
    bool decodeTag0111(KIVConfigValueList& record);

    // Scene and detector settings. decodeSettingsObjectBasedKIV reads tag 0
    // (the first form: false with an inverse scale of 0, see its payload
    // reader) or tag 36; decodeCrowdDensityEstimatorSettings reads tag 34 or
    // 74 and sets isTag34.
    bool decodeSettingsObjectBasedKIV(SettingsObjectBasedKIV& record) override;
    bool decodeLineSettings(LineSettings& record) override;
    bool decodeLoiteringSettings(LoiteringSettings& record) override;
    bool decodeImageArea(ImageArea& record) override;
    bool decodeFlowDetector(FlowDetector& record) override;
    bool decodeTrackSettings(TrackSettings& record) override;
    bool decodeTag19(KIVConfigTag19& record) override;
    bool decodeCrowdDensityEstimatorSettings(CrowdDensityEstimatorSettings& record) override;
    bool decodeTag22(HSVDetectorSettings& record);
    bool decodeTag23(HSVHistogramSettings& record);
    bool decodeTag33(CrowdDensityEstimator& record);

    // Mask, zone and parameter-block tags. decodeSettingsBlockBasedVMD and
    // decodeSettingsCrowdAnalysis check the id; decodeTag64 .. decodeTag81
    // read whatever payload is current (decodeTag67 takes the mask's
    // reference pair). decodeTag18 reads tag 18, or tag 1 into the grid size
    // the record holds.
    bool decodeSettingsBlockBasedVMD(SettingsBlockBasedVMD& record) override;
    bool decodeSettingsCrowdAnalysis(SettingsCrowdAnalysis& record) override;
    bool decodeTag64(KIVConfigTag64& record) override;
    bool decodeTag65(KIVConfigTag65& record) override;
    bool decodeTag66(KIVConfigTag66& record) override;
    bool decodeTag67(KIVConfigBlockMask& record) override;
    bool decodeTag68(KIVConfigPolygonList& record) override;
    bool decodeTag77(MaskingAreas& record) override;
    bool decodeTag69(KIVConfigTag69& record) override;
    bool decodeTag71(KIVConfigTag71& record) override;
    bool decodeTag73(KIVConfigTag73& record) override;
    bool decodeTag78(KIVConfigTag78& record) override;
    bool decodeTag81(KIVConfigAttributedPolygonList& record) override;
    bool decodeTag18(KIVConfigTag18& record);
    bool decodeTag76(KIVConfigTag76& record);
    bool decodeTag85(KIVConfigTag65& record);
    bool decodeTag89(ShipArea& record);
    bool decodeTag8101(KIVConfigTag8101& record);
    bool decodeTag8102(KIVConfigTag8102& record);
    bool decodeTagFF10(CalibrationLines& record);
    bool decodeTagFF11(RofoZones& record);

    // A count byte n, then n bytes into destination; refused when n exceeds
    // the capacity passed in count, which then receives n.
    bool readCountedBytes(void* destination, std::uint8_t& count);

private:
    // The payload cursor of the current tag when its id is `id`, else null.
    BitReader* payloadOf(std::uint16_t id) { return hasTag_ && tagId_ == id ? &payload_ : nullptr; }

    BitReader container_;
    BitReader payload_;
    const std::uint8_t* tagStart_ = nullptr;
    std::uint16_t tagId_ = 0;
    std::uint32_t extra_ = 0;
    std::uint32_t tagLength_ = 0;
    std::uint32_t version_ = 0;
    bool hasTag_ = false;
    std::uint32_t headerSize_ = 0;
    KIVConfigWalkEnd walkEnd_ = KIVConfigWalkEnd::None;
};

// A decoder on the tracked heap, or null.
C_KIVConfigDecoder* createKIVConfigDecoder();
void destroyKIVConfigDecoder(C_KIVConfigDecoder* decoder);
