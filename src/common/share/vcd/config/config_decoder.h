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
    [[nodiscard]] virtual bool decodeSettingsObjectBasedKIV(SettingsObjectBasedKIV& record) = 0;
    [[nodiscard]] virtual bool decodeEmbeddedConfiguration(BitReader& inner, std::uint8_t& partIndex) = 0;
    [[nodiscard]] virtual bool decodeEmbeddedConfigurationReader(BitReader& inner) = 0;
    [[nodiscard]] virtual bool decodeScriptHeader(std::uint8_t& language, std::uint16_t& scriptVersion,
                                                  std::uint8_t& encoding,
                                                  BitReader& text) = 0;
    [[nodiscard]] virtual bool decodeScript(Script& record) = 0;
    // Detector settings.
    [[nodiscard]] virtual bool decodeLineSettings(LineSettings& record) = 0;
    [[nodiscard]] virtual bool decodeLoiteringSettings(LoiteringSettings& record) = 0;
    [[nodiscard]] virtual bool decodeImageArea(ImageArea& record) = 0;
    [[nodiscard]] virtual bool decodeFlowDetector(FlowDetector& record) = 0;
    [[nodiscard]] virtual bool decodeTrackSettings(TrackSettings& record) = 0;
    [[nodiscard]] virtual bool decodeTag13(KIVConfigTag13& record) = 0;
    // Colour detector.
    [[nodiscard]] virtual bool decodeTag19(KIVConfigTag19& record) = 0;
    [[nodiscard]] virtual bool decodeTag3(KIVConfigTriple& record) = 0;
    [[nodiscard]] virtual bool decodeTag4(KIVConfigTriple& record) = 0;
    [[nodiscard]] virtual bool decodeTag5(KIVConfigTriple& record) = 0;
    [[nodiscard]] virtual bool decodeTag6(KIVConfigTriple& record) = 0;
    [[nodiscard]] virtual bool decodeTag11(std::uint16_t& value) = 0;
    [[nodiscard]] virtual bool decodeTag12(std::uint16_t& value) = 0;
    [[nodiscard]] virtual bool decodeTag1000(KIVConfigTag1000& record) = 0;
    [[nodiscard]] virtual bool decodeTag1001(KIVConfigTag1000& record) = 0;
    // Crowd density areas (tags 34 and 74).
    [[nodiscard]] virtual bool decodeCrowdDensityEstimatorSettings(CrowdDensityEstimatorSettings& record) = 0;
    [[nodiscard]] virtual bool decodeTag32(CalibrationElements& record) = 0;
    [[nodiscard]] virtual bool decodeTag70(std::uint8_t& value) = 0;
    [[nodiscard]] virtual bool decodeTag72(std::uint8_t& value) = 0;
    [[nodiscard]] virtual bool decodeTag63(std::uint8_t& value) = 0;
    [[nodiscard]] virtual bool decodeFrameResolution(KIVConfig_FrameResolutionTag& record) = 0;
    [[nodiscard]] virtual bool decodeTag79(KIVConfigTag79& record) = 0;
    [[nodiscard]] virtual bool decodeTag80(KIVConfigTag79& record) = 0;
    // Mask, zone and parameter-block tags (slots 10, 12, 34..40, 42, 45, 46, 50).
    [[nodiscard]] virtual bool decodeSettingsBlockBasedVMD(SettingsBlockBasedVMD& record) = 0;
    [[nodiscard]] virtual bool decodeSettingsCrowdAnalysis(SettingsCrowdAnalysis& record) = 0;
    [[nodiscard]] virtual bool decodeTag64(KIVConfigTag64& record) = 0;
    [[nodiscard]] virtual bool decodeTag65(KIVConfigTag65& record) = 0;
    [[nodiscard]] virtual bool decodeTag66(KIVConfigTag66& record) = 0;
    [[nodiscard]] virtual bool decodeTag67(KIVConfigBlockMask& record) = 0;
    [[nodiscard]] virtual bool decodeTag68(KIVConfigPolygonList& record) = 0;
    [[nodiscard]] virtual bool decodeTag77(MaskingAreas& record) = 0;
    [[nodiscard]] virtual bool decodeTag69(KIVConfigTag69& record) = 0;
    [[nodiscard]] virtual bool decodeTag71(KIVConfigTag71& record) = 0;
    [[nodiscard]] virtual bool decodeTag73(KIVConfigTag73& record) = 0;
    [[nodiscard]] virtual bool decodeTag78(KIVConfigTag78& record) = 0;
    [[nodiscard]] virtual bool decodeTag81(KIVConfigAttributedPolygonList& record) = 0;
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

    [[nodiscard]] bool decodeEmbeddedConfiguration(BitReader& inner, std::uint8_t& partIndex) override;
    [[nodiscard]] bool decodeEmbeddedConfigurationReader(BitReader& inner) override;
    // The text cursor covers the rest of the payload, of any size.
    [[nodiscard]] bool decodeScriptHeader(std::uint8_t& language, std::uint16_t& scriptVersion, std::uint8_t& encoding,
                                          BitReader& text) override;
    // Refused when more than 2000 text bytes follow the header.
    [[nodiscard]] bool decodeScript(Script& record) override;
    [[nodiscard]] bool decodeTag13(KIVConfigTag13& record) override;
    [[nodiscard]] bool decodeTag3(KIVConfigTriple& record) override;
    [[nodiscard]] bool decodeTag4(KIVConfigTriple& record) override;
    [[nodiscard]] bool decodeTag5(KIVConfigTriple& record) override;
    [[nodiscard]] bool decodeTag6(KIVConfigTriple& record) override;
    [[nodiscard]] bool decodeTag11(std::uint16_t& value) override;
    [[nodiscard]] bool decodeTag12(std::uint16_t& value) override;
    [[nodiscard]] bool decodeTag1000(KIVConfigTag1000& record) override;
    [[nodiscard]] bool decodeTag1001(KIVConfigTag1000& record) override;
    [[nodiscard]] bool decodeTag32(CalibrationElements& record) override;
    [[nodiscard]] bool decodeTag70(std::uint8_t& value) override;
    [[nodiscard]] bool decodeTag72(std::uint8_t& value) override;
    [[nodiscard]] bool decodeTag63(std::uint8_t& value) override;
    [[nodiscard]] bool decodeFrameResolution(KIVConfig_FrameResolutionTag& record) override;
    [[nodiscard]] bool decodeTag79(KIVConfigTag79& record) override;
    [[nodiscard]] bool decodeTag80(KIVConfigTag79& record) override;

    [[nodiscard]] bool decodeTag9(KIVConfigTag9& record);
    [[nodiscard]] bool decodeTag24(KIVConfigTag24& record);
    [[nodiscard]] bool decodeTag27(TrackingParameters& record);
    [[nodiscard]] bool decodeTag31(OptionFlags& record);
    [[nodiscard]] bool decodeTag35(std::uint8_t& value);
    [[nodiscard]] bool decodeTag37(std::uint8_t& value);
    [[nodiscard]] bool decodeTag39(std::uint8_t& value);
    [[nodiscard]] bool decodeTag43(KIVConfigTag43& record);
    [[nodiscard]] bool decodeKIVConfigTag54(CalibrationLabel& record);
    [[nodiscard]] bool decodeTag87(ViewAngles& record);
    [[nodiscard]] bool decodeTag90(KIVConfigTag90& record);
    [[nodiscard]] bool decodeTag0101(KIVConfigNamedValues& record);
    [[nodiscard]] bool decodeTag0110(KIVConfigTag90& record);
    [[nodiscard]] bool decodeTag0111(KIVConfigValueList& record);

    // Scene and detector settings. decodeSettingsObjectBasedKIV reads tag 0
    // (the first form: false with an inverse scale of 0, see its payload
    // reader) or tag 36; decodeCrowdDensityEstimatorSettings reads tag 34 or
    // 74 and sets isTag34.
    [[nodiscard]] bool decodeSettingsObjectBasedKIV(SettingsObjectBasedKIV& record) override;
    [[nodiscard]] bool decodeLineSettings(LineSettings& record) override;
    [[nodiscard]] bool decodeLoiteringSettings(LoiteringSettings& record) override;
    [[nodiscard]] bool decodeImageArea(ImageArea& record) override;
    [[nodiscard]] bool decodeFlowDetector(FlowDetector& record) override;
    [[nodiscard]] bool decodeTrackSettings(TrackSettings& record) override;
    [[nodiscard]] bool decodeTag19(KIVConfigTag19& record) override;
    [[nodiscard]] bool decodeCrowdDensityEstimatorSettings(CrowdDensityEstimatorSettings& record) override;
    [[nodiscard]] bool decodeTag22(HSVDetectorSettings& record);
    [[nodiscard]] bool decodeTag23(HSVHistogramSettings& record);
    [[nodiscard]] bool decodeTag33(CrowdDensityEstimator& record);

    // Mask, zone and parameter-block tags. decodeSettingsBlockBasedVMD and
    // decodeSettingsCrowdAnalysis check the id; decodeTag64 .. decodeTag81
    // read whatever payload is current (decodeTag67 takes the mask's
    // reference pair). decodeTag18 reads tag 18, or tag 1 into the grid size
    // the record holds.
    [[nodiscard]] bool decodeSettingsBlockBasedVMD(SettingsBlockBasedVMD& record) override;
    [[nodiscard]] bool decodeSettingsCrowdAnalysis(SettingsCrowdAnalysis& record) override;
    [[nodiscard]] bool decodeTag64(KIVConfigTag64& record) override;
    [[nodiscard]] bool decodeTag65(KIVConfigTag65& record) override;
    [[nodiscard]] bool decodeTag66(KIVConfigTag66& record) override;
    [[nodiscard]] bool decodeTag67(KIVConfigBlockMask& record) override;
    [[nodiscard]] bool decodeTag68(KIVConfigPolygonList& record) override;
    [[nodiscard]] bool decodeTag77(MaskingAreas& record) override;
    [[nodiscard]] bool decodeTag69(KIVConfigTag69& record) override;
    [[nodiscard]] bool decodeTag71(KIVConfigTag71& record) override;
    [[nodiscard]] bool decodeTag73(KIVConfigTag73& record) override;
    [[nodiscard]] bool decodeTag78(KIVConfigTag78& record) override;
    [[nodiscard]] bool decodeTag81(KIVConfigAttributedPolygonList& record) override;
    [[nodiscard]] bool decodeTag18(KIVConfigTag18& record);
    [[nodiscard]] bool decodeTag76(KIVConfigTag76& record);
    [[nodiscard]] bool decodeTag85(KIVConfigTag65& record);
    [[nodiscard]] bool decodeTag89(ShipArea& record);
    [[nodiscard]] bool decodeTag8101(KIVConfigTag8101& record);
    [[nodiscard]] bool decodeTag8102(KIVConfigTag8102& record);
    [[nodiscard]] bool decodeTagFF10(CalibrationLines& record);
    [[nodiscard]] bool decodeTagFF11(RofoZones& record);

    // A count byte n, then n bytes into destination; refused when n exceeds
    // the capacity passed in count, which then receives n.
    [[nodiscard]] bool readCountedBytes(void* destination, std::uint8_t& count);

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
