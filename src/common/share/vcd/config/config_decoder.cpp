#include "common/share/vcd/config/config_decoder.h"

#include "common/foundation/tracked_memory.h"

namespace {

constexpr const char* kSource = "src/common/share/vcd/KIVConfigDecoder";

}  // namespace

bool C_KIVConfigDecoder::open(const BitReader& container) {
    container_ = container;
    hasTag_ = false;
    payload_.clear();
    tagStart_ = container_.current();
    std::uint32_t version;
    if (!container_.readU32(version)) {
        walkEnd_ = KIVConfigWalkEnd::NoVersion;
        return false;
    }
    version_ = version;
    return nextTag();
}

bool C_KIVConfigDecoder::openWithoutVersion(const BitReader& container) {
    container_ = container;
    hasTag_ = false;
    payload_.clear();
    version_ = 0;
    return nextTag();
}

bool C_KIVConfigDecoder::nextTag() {
    hasTag_ = false;
    payload_.clear();
    tagStart_ = container_.current();
    extra_ = 0;
    headerSize_ = 0;
    const std::uint32_t start = container_.bytePosition();
    walkEnd_ = KIVConfigWalkEnd::None;
    std::uint16_t id;
    std::uint32_t length;
    if (!container_.readU16(id)) {
        tagLength_ = 0;
        walkEnd_ = container_.bytesLeft() == 0 ? KIVConfigWalkEnd::EndOfData : KIVConfigWalkEnd::HeaderCutShort;
        return false;
    }
    tagId_ = id;
    if (!container_.readVarLength(length)) {
        tagLength_ = 0;
        walkEnd_ = KIVConfigWalkEnd::HeaderCutShort;
        return false;
    }
    if (length > container_.bytesLeft()) {
        tagLength_ = 0;
        walkEnd_ = KIVConfigWalkEnd::TagTooLong;
        return false;
    }
    tagLength_ = length;
    headerSize_ = container_.bytePosition() - start;
    if (kivConfigTagHasExtraWord(id, length) && !container_.peekU32(extra_)) return false;
    payload_.init(container_.current(), length);
    (void)container_.skipBytes(length);  // checked above
    if (id == 0 && length == 0) {
        walkEnd_ = KIVConfigWalkEnd::EndTag;
        return false;
    }
    hasTag_ = true;
    return true;
}

bool C_KIVConfigDecoder::decodeEmbeddedConfiguration(BitReader& inner, std::uint8_t& partIndex) {
    BitReader* p = payloadOf(KIVConfigTagId::EmbeddedConfiguration);
    return p != nullptr && decodeKIVConfigEmbeddedConfiguration(*p, inner, partIndex);
}

bool C_KIVConfigDecoder::decodeEmbeddedConfigurationReader(BitReader& inner) {
    std::uint8_t partIndex;
    return decodeEmbeddedConfiguration(inner, partIndex);
}

bool C_KIVConfigDecoder::decodeScriptHeader(std::uint8_t& language, std::uint16_t& scriptVersion,
                                            std::uint8_t& encoding, BitReader& text) {
    BitReader* p = payloadOf(KIVConfigTagId::Script);
    return p != nullptr && decodeKIVConfigScriptHeader(*p, language, scriptVersion, encoding, text);
}

bool C_KIVConfigDecoder::decodeScript(Script& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Script);
    return p != nullptr && decodeKIVConfigScript(*p, record);
}

bool C_KIVConfigDecoder::decodeTag13(KIVConfigTag13& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag13);
    return p != nullptr && decodeKIVConfigTag13(*p, record);
}

bool C_KIVConfigDecoder::decodeTag3(KIVConfigTriple& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag3);
    return p != nullptr && decodeKIVConfigTriple(*p, record);
}

bool C_KIVConfigDecoder::decodeTag4(KIVConfigTriple& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag4);
    return p != nullptr && decodeKIVConfigTriple(*p, record);
}

bool C_KIVConfigDecoder::decodeTag5(KIVConfigTriple& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag5);
    return p != nullptr && decodeKIVConfigTriple(*p, record);
}

bool C_KIVConfigDecoder::decodeTag6(KIVConfigTriple& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag6);
    return p != nullptr && decodeKIVConfigTriple(*p, record);
}

bool C_KIVConfigDecoder::decodeTag11(std::uint16_t& value) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag11);
    return p != nullptr && decodeKIVConfigWord(*p, value);
}

bool C_KIVConfigDecoder::decodeTag12(std::uint16_t& value) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag12);
    return p != nullptr && decodeKIVConfigWord(*p, value);
}

bool C_KIVConfigDecoder::decodeTag1000(KIVConfigTag1000& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag1000);
    return p != nullptr && decodeKIVConfigTag1000(*p, record);
}

bool C_KIVConfigDecoder::decodeTag1001(KIVConfigTag1000& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag1001);
    return p != nullptr && decodeKIVConfigTag1000(*p, record);
}

bool C_KIVConfigDecoder::decodeTag32(CalibrationElements& record) {
    BitReader* p = payloadOf(KIVConfigTagId::CalibrationElements);
    return p != nullptr && decodeKIVConfigCalibrationElements(*p, record);
}

bool C_KIVConfigDecoder::decodeTag70(std::uint8_t& value) { return decodeKIVConfigByte(payload_, value); }

bool C_KIVConfigDecoder::decodeTag72(std::uint8_t& value) { return decodeKIVConfigByte(payload_, value); }

bool C_KIVConfigDecoder::decodeTag63(std::uint8_t& value) { return decodeKIVConfigTag63(payload_, value); }

bool C_KIVConfigDecoder::decodeFrameResolution(KIVConfig_FrameResolutionTag& record) {
    return decodeKIVConfigFrameResolution(payload_, record);
}

bool C_KIVConfigDecoder::decodeTag79(KIVConfigTag79& record) { return decodeKIVConfigTag79(payload_, record); }

bool C_KIVConfigDecoder::decodeTag80(KIVConfigTag79& record) { return decodeKIVConfigTag79(payload_, record); }

bool C_KIVConfigDecoder::decodeTag9(KIVConfigTag9& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag9);
    return p != nullptr && decodeKIVConfigTag9(*p, record);
}

bool C_KIVConfigDecoder::decodeTag24(KIVConfigTag24& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag24);
    return p != nullptr && decodeKIVConfigTag24(*p, record);
}

bool C_KIVConfigDecoder::decodeTag27(TrackingParameters& record) {
    BitReader* p = payloadOf(KIVConfigTagId::TrackingParameters);
    return p != nullptr && decodeKIVConfigTrackingParameters(*p, record);
}

bool C_KIVConfigDecoder::decodeTag31(OptionFlags& record) {
    BitReader* p = payloadOf(KIVConfigTagId::OptionFlags);
    return p != nullptr && decodeKIVConfigOptionFlags(*p, record);
}

bool C_KIVConfigDecoder::decodeTag35(std::uint8_t& value) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag35);
    return p != nullptr && decodeKIVConfigByte(*p, value);
}

bool C_KIVConfigDecoder::decodeTag37(std::uint8_t& value) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag37);
    return p != nullptr && decodeKIVConfigByte(*p, value);
}

bool C_KIVConfigDecoder::decodeTag39(std::uint8_t& value) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag39);
    return p != nullptr && decodeKIVConfigByte(*p, value);
}

bool C_KIVConfigDecoder::decodeTag43(KIVConfigTag43& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag43);
    return p != nullptr && decodeKIVConfigTag43(*p, record);
}

bool C_KIVConfigDecoder::decodeKIVConfigTag54(CalibrationLabel& record) {
    BitReader* p = payloadOf(KIVConfigTagId::CalibrationLabel);
    return p != nullptr && decodeKIVConfigCalibrationLabel(*p, record);
}

bool C_KIVConfigDecoder::decodeTag87(ViewAngles& record) {
    BitReader* p = payloadOf(KIVConfigTagId::ViewAngles);
    return p != nullptr && decodeKIVConfigViewAngles(*p, record);
}

bool C_KIVConfigDecoder::decodeTag90(KIVConfigTag90& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag90);
    return p != nullptr && decodeKIVConfigByte(*p, record.value);
}

bool C_KIVConfigDecoder::decodeTag0101(KIVConfigNamedValues& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag0101);
    return p != nullptr && decodeKIVConfigNamedValues(*p, record);
}

bool C_KIVConfigDecoder::decodeTag0110(KIVConfigTag90& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag0110);
    return p != nullptr && decodeKIVConfigTag0110(*p, record);
}

bool C_KIVConfigDecoder::decodeTag0111(KIVConfigValueList& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag0111);
    return p != nullptr && decodeKIVConfigValueList(*p, record);
}

// Scene and detector settings.

bool C_KIVConfigDecoder::decodeSettingsObjectBasedKIV(SettingsObjectBasedKIV& record) {
    if (BitReader* p = payloadOf(KIVConfigTagId::SettingsObjectBasedKIVFirstForm)) {
        return decodeKIVConfigSettingsObjectBasedKIVFirstForm(*p, record);
    }
    BitReader* p = payloadOf(KIVConfigTagId::SettingsObjectBasedKIV);
    return p != nullptr && decodeKIVConfigSettingsObjectBasedKIV(*p, record);
}

bool C_KIVConfigDecoder::decodeLineSettings(LineSettings& record) {
    BitReader* p = payloadOf(KIVConfigTagId::LineSettings);
    return p != nullptr && decodeKIVConfigLineSettings(*p, record);
}

bool C_KIVConfigDecoder::decodeLoiteringSettings(LoiteringSettings& record) {
    BitReader* p = payloadOf(KIVConfigTagId::LoiteringSettings);
    return p != nullptr && decodeKIVConfigLoiteringSettings(*p, record);
}

bool C_KIVConfigDecoder::decodeImageArea(ImageArea& record) {
    BitReader* p = payloadOf(KIVConfigTagId::ImageArea);
    return p != nullptr && decodeKIVConfigRegionDetectorSettings(*p, record);
}

bool C_KIVConfigDecoder::decodeFlowDetector(FlowDetector& record) {
    BitReader* p = payloadOf(KIVConfigTagId::FlowDetector);
    return p != nullptr && decodeKIVConfigFlowDetectorSettings(*p, record);
}

bool C_KIVConfigDecoder::decodeTrackSettings(TrackSettings& record) {
    BitReader* p = payloadOf(KIVConfigTagId::TrackSettings);
    return p != nullptr && decodeKIVConfigTrackSettings(*p, record);
}

bool C_KIVConfigDecoder::decodeTag19(KIVConfigTag19& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag19);
    return p != nullptr && decodeKIVConfigColorDetectorSettings(*p, record);
}

bool C_KIVConfigDecoder::decodeCrowdDensityEstimatorSettings(CrowdDensityEstimatorSettings& record) {
    const bool tag34 = hasTag_ && tagId_ == KIVConfigTagId::CrowdDensityEstimatorSettings;
    if (!tag34 && !(hasTag_ && tagId_ == KIVConfigTagId::Tag74)) return false;
    CrowdDensityEstimatorSettings read = record;
    if (!decodeKIVConfigCrowdDensityEstimatorSettings(payload_, read)) return false;
    read.isTag34 = tag34;
    record = read;
    return true;
}

bool C_KIVConfigDecoder::decodeTag22(HSVDetectorSettings& record) {
    BitReader* p = payloadOf(KIVConfigTagId::HSVDetectorSettings);
    return p != nullptr && decodeKIVConfigHSVDetectorSettings(*p, record);
}

bool C_KIVConfigDecoder::decodeTag23(HSVHistogramSettings& record) {
    BitReader* p = payloadOf(KIVConfigTagId::HSVHistogramSettings);
    return p != nullptr && decodeKIVConfigHSVHistogramSettings(*p, record);
}

bool C_KIVConfigDecoder::decodeTag33(CrowdDensityEstimator& record) {
    BitReader* p = payloadOf(KIVConfigTagId::CrowdDensityEstimator);
    return p != nullptr && decodeKIVConfigCrowdDensityEstimator(*p, record);
}

// Mask, zone and parameter-block tags.
bool C_KIVConfigDecoder::decodeSettingsBlockBasedVMD(SettingsBlockBasedVMD& record) {
    BitReader* p = payloadOf(KIVConfigTagId::SettingsBlockBasedVMD);
    return p != nullptr && decodeKIVConfigSettingsBlockBasedVMD(*p, record);
}

bool C_KIVConfigDecoder::decodeSettingsCrowdAnalysis(SettingsCrowdAnalysis& record) {
    BitReader* p = payloadOf(KIVConfigTagId::SettingsCrowdAnalysis);
    return p != nullptr && decodeKIVConfigSettingsCrowdAnalysis(*p, record);
}

bool C_KIVConfigDecoder::decodeTag64(KIVConfigTag64& record) { return decodeKIVConfigTag64(payload_, record); }

bool C_KIVConfigDecoder::decodeTag65(KIVConfigTag65& record) { return decodeKIVConfigTag65(payload_, record); }

bool C_KIVConfigDecoder::decodeTag66(KIVConfigTag66& record) { return decodeKIVConfigTag66(payload_, record); }

bool C_KIVConfigDecoder::decodeTag67(KIVConfigBlockMask& record) {
    return decodeKIVConfigBlockMask(payload_, record, true);
}

bool C_KIVConfigDecoder::decodeTag68(KIVConfigPolygonList& record) {
    return decodeKIVConfigPolygonList(payload_, record);
}

bool C_KIVConfigDecoder::decodeTag77(MaskingAreas& record) { return decodeKIVConfigMaskingAreas(payload_, record); }

bool C_KIVConfigDecoder::decodeTag69(KIVConfigTag69& record) { return decodeKIVConfigTag69(payload_, record); }

bool C_KIVConfigDecoder::decodeTag71(KIVConfigTag71& record) { return decodeKIVConfigTag71(payload_, record); }

bool C_KIVConfigDecoder::decodeTag73(KIVConfigTag73& record) { return decodeKIVConfigTag73(payload_, record); }

bool C_KIVConfigDecoder::decodeTag78(KIVConfigTag78& record) { return decodeKIVConfigTag78(payload_, record); }

bool C_KIVConfigDecoder::decodeTag81(KIVConfigAttributedPolygonList& record) {
    return decodeKIVConfigAttributedPolygonList(payload_, record);
}

bool C_KIVConfigDecoder::decodeTag18(KIVConfigTag18& record) {
    if (BitReader* p = payloadOf(KIVConfigTagId::Tag18)) return decodeKIVConfigTag18(*p, record);
    BitReader* p = payloadOf(KIVConfigTagId::Tag1);
    return p != nullptr && decodeKIVConfigTag1(*p, record);
}

bool C_KIVConfigDecoder::decodeTag76(KIVConfigTag76& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag76);
    return p != nullptr && decodeKIVConfigTag76(*p, record);
}

bool C_KIVConfigDecoder::decodeTag85(KIVConfigTag65& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag85);
    return p != nullptr && decodeKIVConfigTag85(*p, record);
}

bool C_KIVConfigDecoder::decodeTag89(ShipArea& record) {
    BitReader* p = payloadOf(KIVConfigTagId::ShipArea);
    return p != nullptr && decodeKIVConfigShipArea(*p, record);
}

bool C_KIVConfigDecoder::decodeTag8101(KIVConfigTag8101& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag8101);
    return p != nullptr && decodeKIVConfigTag8101(*p, record);
}

bool C_KIVConfigDecoder::decodeTag8102(KIVConfigTag8102& record) {
    BitReader* p = payloadOf(KIVConfigTagId::Tag8102);
    return p != nullptr && decodeKIVConfigTag8102(*p, record);
}

bool C_KIVConfigDecoder::decodeTagFF10(CalibrationLines& record) {
    BitReader* p = payloadOf(KIVConfigTagId::CalibrationLines);
    return p != nullptr && decodeKIVConfigCalibrationLines(*p, record);
}

bool C_KIVConfigDecoder::decodeTagFF11(RofoZones& record) {
    BitReader* p = payloadOf(KIVConfigTagId::RofoZones);
    return p != nullptr && decodeKIVConfigAttributedPolygonList(*p, record);
}

bool C_KIVConfigDecoder::readCountedBytes(void* destination, std::uint8_t& count) {
    BitReader r = payload_;
    std::uint8_t n;
    if (!r.readU8(n) || n > count) return false;
    if (n != 0 && !r.readBytes(destination, n)) return false;
    count = n;
    payload_ = r;
    return true;
}

C_KIVConfigDecoder* createKIVConfigDecoder() { return createTracked<C_KIVConfigDecoder>(kSource, __LINE__); }

void destroyKIVConfigDecoder(C_KIVConfigDecoder* decoder) { destroyTracked(kSource, __LINE__, decoder); }
