#include "common/share/vcd/config/config_encoder.h"

#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/foundation/tracked_memory.h"

namespace {

constexpr const char* kSource = "src/common/share/vcd/KIVConfigEncoder";

}  // namespace

bool C_KIVConfigEncoder::begin(std::uint32_t version) {
    out_.rewind();
    return out_.putU32(version);
}

bool C_KIVConfigEncoder::putTag(std::uint16_t id, const BitWriter& payload) {
    return putTagCopy(id, payload.data(), payload.byteLength());
}

bool C_KIVConfigEncoder::putTagCopy(std::uint16_t id, const void* bytes, std::uint32_t length) {
    if (length >= 0x80000000u || (length != 0 && bytes == nullptr)) return false;
    const std::uint32_t header = kivConfigTagHeaderSize(length);
    const std::uint64_t end = std::uint64_t{out_.bytePosition()} + header + length;
    if (end > out_.capacity()) return false;
    // The payload first: it may lie where the header goes.
    if (length != 0) std::memmove(out_.current() + header, bytes, length);
    BitWriter w = out_;
    (void)(w.putU16(id) && w.putVarLength(length) && w.skipBytes(length));  // the room was checked above
    out_ = w;
    return true;
}

bool C_KIVConfigEncoder::appendRaw(const void* bytes, std::uint32_t length) {
    if (length == 0) return true;
    return out_.putBytes(bytes, length);
}

bool C_KIVConfigEncoder::finish() {
    BitWriter w = out_;
    if (!w.putU16(0) || !w.putU16(0)) return false;
    out_ = w;
    return true;
}

bool C_KIVConfigEncoder::writeEmbeddedConfiguration(const BitWriter& inner, std::uint8_t partIndex) {
    return writeEmbeddedConfigurationBytes(inner.data(), inner.byteLength(), partIndex);
}

bool C_KIVConfigEncoder::writeEmbeddedConfigurationBytes(const void* bytes, std::uint32_t n,
                                                         std::uint8_t partIndex) {
    if (n >= 0x7FFFFFFFu) return false;
    // The bytes may lie in this buffer (a part being wrapped in place), so
    // they are moved behind the part index rather than written through a
    // payload copy.
    if (n != 0 && bytes == nullptr) return false;
    const std::uint32_t length = n + 1;
    const std::uint32_t header = kivConfigTagHeaderSize(length);
    const std::uint64_t end = std::uint64_t{out_.bytePosition()} + header + length;
    if (end > out_.capacity()) return false;
    std::uint8_t* payload = out_.current() + header;
    if (n != 0) std::memmove(payload + 1, bytes, n);
    payload[0] = partIndex;
    return putTagCopy(KIVConfigTagId::EmbeddedConfiguration, payload, length);
}

bool C_KIVConfigEncoder::encodeScript(const Script& record) {
    return writeTagWith(KIVConfigTagId::Script, [&](BitWriter& w) { return encodeKIVConfigScript(w, record); });
}

bool C_KIVConfigEncoder::writeTag13(const KIVConfigTag13& record) {
    return writeTagWith(KIVConfigTagId::Tag13, [&](BitWriter& w) { return encodeKIVConfigTag13(w, record); });
}

bool C_KIVConfigEncoder::writeTag32(const CalibrationElements& record) {
    return writeTagWith(KIVConfigTagId::CalibrationElements,
                        [&](BitWriter& w) { return encodeKIVConfigCalibrationElements(w, record); });
}

bool C_KIVConfigEncoder::writeTag70(std::uint8_t value) {
    return writeTagWith(KIVConfigTagId::Tag70, [&](BitWriter& w) { return encodeKIVConfigByte(w, value); });
}

bool C_KIVConfigEncoder::writeTag72(std::uint8_t value) {
    return writeTagWith(KIVConfigTagId::Tag72, [&](BitWriter& w) { return encodeKIVConfigByte(w, value); });
}

bool C_KIVConfigEncoder::writeTag63(std::uint8_t value) {
    return writeTagWith(KIVConfigTagId::Tag63, [&](BitWriter& w) { return encodeKIVConfigByte(w, value); });
}

bool C_KIVConfigEncoder::writeTag79(const KIVConfigTag79& record) {
    return writeTagWith(KIVConfigTagId::Tag79, [&](BitWriter& w) { return encodeKIVConfigTag79(w, record); });
}

bool C_KIVConfigEncoder::writeTag80(const KIVConfigTag79& record) {
    return writeTagWith(KIVConfigTagId::Tag80, [&](BitWriter& w) { return encodeKIVConfigTag79(w, record); });
}

bool C_KIVConfigEncoder::writeTag3(const KIVConfigTriple& record) {
    return writeTagWith(KIVConfigTagId::Tag3, [&](BitWriter& w) { return encodeKIVConfigTriple(w, record); });
}

bool C_KIVConfigEncoder::writeTag4(const KIVConfigTriple& record) {
    return writeTagWith(KIVConfigTagId::Tag4, [&](BitWriter& w) { return encodeKIVConfigTriple(w, record); });
}

bool C_KIVConfigEncoder::writeTag5(const KIVConfigTriple& record) {
    return writeTagWith(KIVConfigTagId::Tag5, [&](BitWriter& w) { return encodeKIVConfigTriple(w, record); });
}

bool C_KIVConfigEncoder::writeTag6(const KIVConfigTriple& record) {
    return writeTagWith(KIVConfigTagId::Tag6, [&](BitWriter& w) { return encodeKIVConfigTriple(w, record); });
}

bool C_KIVConfigEncoder::writeTag9(const KIVConfigTag9& record) {
    return writeTagWith(KIVConfigTagId::Tag9, [&](BitWriter& w) { return encodeKIVConfigTag9(w, record); });
}

bool C_KIVConfigEncoder::writeTag11(std::uint16_t value) {
    return writeTagWith(KIVConfigTagId::Tag11, [&](BitWriter& w) { return encodeKIVConfigWord(w, value); });
}

bool C_KIVConfigEncoder::writeTag12(std::uint16_t value) {
    return writeTagWith(KIVConfigTagId::Tag12, [&](BitWriter& w) { return encodeKIVConfigWord(w, value); });
}

bool C_KIVConfigEncoder::writeTag24(const KIVConfigTag24& record) {
    return writeTagWith(KIVConfigTagId::Tag24, [&](BitWriter& w) { return encodeKIVConfigTag24(w, record); });
}

bool C_KIVConfigEncoder::writeTag27(const TrackingParameters& record) {
    return writeTagWith(KIVConfigTagId::TrackingParameters,
                        [&](BitWriter& w) { return encodeKIVConfigTrackingParameters(w, record); });
}

bool C_KIVConfigEncoder::writeTag31(const OptionFlags& record) {
    return writeTagWith(KIVConfigTagId::OptionFlags, [&](BitWriter& w) { return encodeKIVConfigOptionFlags(w, record); });
}

bool C_KIVConfigEncoder::writeTag35(std::uint8_t value) {
    return writeTagWith(KIVConfigTagId::Tag35, [&](BitWriter& w) { return encodeKIVConfigByte(w, value); });
}

bool C_KIVConfigEncoder::writeTag37(std::uint8_t value) {
    return writeTagWith(KIVConfigTagId::Tag37, [&](BitWriter& w) { return encodeKIVConfigByte(w, value); });
}

bool C_KIVConfigEncoder::writeTag39(std::uint8_t value) {
    return writeTagWith(KIVConfigTagId::Tag39, [&](BitWriter& w) { return encodeKIVConfigByte(w, value); });
}

bool C_KIVConfigEncoder::writeTag43(const KIVConfigTag43& record) {
    return writeTagWith(KIVConfigTagId::Tag43, [&](BitWriter& w) { return encodeKIVConfigTag43(w, record); });
}

bool C_KIVConfigEncoder::writeTag49(const void* bytes, std::uint32_t n) {
    return writeTagWith(KIVConfigTagId::Tag49, [&](BitWriter& w) { return encodeKIVConfigTag49(w, bytes, n); });
}

bool C_KIVConfigEncoder::writeFrameResolution(const KIVConfig_FrameResolutionTag& record) {
    return writeTagWith(KIVConfigTagId::FrameResolution,
                        [&](BitWriter& w) { return encodeKIVConfigFrameResolution(w, record); });
}

bool C_KIVConfigEncoder::writeTag90(const KIVConfigTag90& record) {
    return writeTagWith(KIVConfigTagId::Tag90, [&](BitWriter& w) { return encodeKIVConfigByte(w, record.value); });
}

bool C_KIVConfigEncoder::writeTag0101(const KIVConfigNamedValues& record) {
    return writeTagWith(KIVConfigTagId::Tag0101, [&](BitWriter& w) { return encodeKIVConfigNamedValues(w, record); });
}

bool C_KIVConfigEncoder::writeTag0110(const KIVConfigTag90& record) {
    return writeTagWith(KIVConfigTagId::Tag0110, [&](BitWriter& w) { return encodeKIVConfigTag0110(w, record); });
}

// Scene and detector settings.

bool C_KIVConfigEncoder::writeSettingsObjectBasedKIV(const SettingsObjectBasedKIV& record) {
    return writeTagWith(KIVConfigTagId::SettingsObjectBasedKIVFirstForm,
                        [&](BitWriter& w) { return encodeKIVConfigSettingsObjectBasedKIVFirstForm(w, record); });
}

bool C_KIVConfigEncoder::writeLineSettings(const LineSettings& record) {
    return writeTagWith(KIVConfigTagId::LineSettings, [&](BitWriter& w) { return encodeKIVConfigLineSettings(w, record); });
}

bool C_KIVConfigEncoder::writeLoiteringSettings(const LoiteringSettings& record) {
    return writeTagWith(KIVConfigTagId::LoiteringSettings,
                        [&](BitWriter& w) { return encodeKIVConfigLoiteringSettings(w, record); });
}

bool C_KIVConfigEncoder::writeImageArea(const ImageArea& record) {
    return writeTagWith(KIVConfigTagId::ImageArea,
                        [&](BitWriter& w) { return encodeKIVConfigRegionDetectorSettings(w, record); });
}

bool C_KIVConfigEncoder::writeFlowDetector(const FlowDetector& record) {
    return writeTagWith(KIVConfigTagId::FlowDetector,
                        [&](BitWriter& w) { return encodeKIVConfigFlowDetectorSettings(w, record); });
}

bool C_KIVConfigEncoder::writeMotionDetectorSettings(const MotionDetectorSettings& record) {
    return writeTagWith(KIVConfigTagId::MotionDetectorSettings,
                        [&](BitWriter& w) { return encodeKIVConfigMotionDetectorSettings(w, record); });
}

bool C_KIVConfigEncoder::writeTrackSettings(const TrackSettings& record) {
    return writeTagWith(KIVConfigTagId::TrackSettings, [&](BitWriter& w) { return encodeKIVConfigTrackSettings(w, record); });
}

bool C_KIVConfigEncoder::writeCounterSettings(const KIVConfig_CounterSettingsTag& record) {
    return writeTagWith(KIVConfigTagId::CounterSettings,
                        [&](BitWriter& w) { return encodeKIVConfigCounterSettings(w, record); });
}

bool C_KIVConfigEncoder::writeTag19(const KIVConfigTag19& record) {
    return writeTagWith(KIVConfigTagId::Tag19, [&](BitWriter& w) { return encodeKIVConfigColorDetectorSettings(w, record); });
}

bool C_KIVConfigEncoder::writeTag22(const HSVDetectorSettings& record) {
    return writeTagWith(KIVConfigTagId::HSVDetectorSettings,
                        [&](BitWriter& w) { return encodeKIVConfigHSVDetectorSettings(w, record); });
}

bool C_KIVConfigEncoder::writeTag34(const CrowdDensityEstimatorSettings& record) {
    return writeTagWith(KIVConfigTagId::CrowdDensityEstimatorSettings,
                        [&](BitWriter& w) { return encodeKIVConfigCrowdDensityEstimatorSettings(w, record); });
}

bool C_KIVConfigEncoder::writeTag33(const CrowdDensityEstimator& record) {
    return writeTagWith(KIVConfigTagId::CrowdDensityEstimator,
                        [&](BitWriter& w) { return encodeKIVConfigCrowdDensityEstimator(w, record); });
}

bool C_KIVConfigEncoder::writeTag74(const CrowdDensityEstimatorSettings& record) {
    return writeTagWith(KIVConfigTagId::Tag74,
                        [&](BitWriter& w) { return encodeKIVConfigCrowdDensityEstimatorSettings(w, record); });
}

bool C_KIVConfigEncoder::writeTag23(const HSVHistogramSettings& record) {
    return writeTagWith(KIVConfigTagId::HSVHistogramSettings,
                        [&](BitWriter& w) { return encodeKIVConfigHSVHistogramSettings(w, record); });
}

bool C_KIVConfigEncoder::writeTag36(const SettingsObjectBasedKIV& record) {
    return writeTagWith(KIVConfigTagId::SettingsObjectBasedKIV,
                        [&](BitWriter& w) { return encodeKIVConfigSettingsObjectBasedKIV(w, record); });
}

bool C_KIVConfigEncoder::encodeGroupSettings(const GroupSettings& record) {
    return writeTagWith(KIVConfigTagId::GroupSettings, [&](BitWriter& w) { return encodeKIVConfigGroupSettings(w, record); });
}

bool C_KIVConfigEncoder::encodeBestFaceDetector(const BestFaceDetector& record) {
    return writeTagWith(KIVConfigTagId::BestFaceDetector,
                        [&](BitWriter& w) { return encodeKIVConfigBestFaceDetectorSettings(w, record); });
}

// Mask, zone and parameter-block tags.
bool C_KIVConfigEncoder::writeTag64(const KIVConfigTag64& record) {
    return writeTagWith(KIVConfigTagId::Tag64, [&](BitWriter& w) { return encodeKIVConfigTag64(w, record); });
}

bool C_KIVConfigEncoder::writeTag65(const KIVConfigTag65& record) {
    return writeTagWith(KIVConfigTagId::Tag65, [&](BitWriter& w) { return encodeKIVConfigTag65(w, record); });
}

bool C_KIVConfigEncoder::writeTag66(const KIVConfigTag66& record) {
    return writeTagWith(KIVConfigTagId::Tag66, [&](BitWriter& w) { return encodeKIVConfigTag66(w, record); });
}

bool C_KIVConfigEncoder::writeTag67(const KIVConfigBlockMask& record) {
    return writeTagWith(KIVConfigTagId::Tag67, [&](BitWriter& w) { return encodeKIVConfigBlockMask(w, record); });
}

bool C_KIVConfigEncoder::writeTag68(KIVConfigPolygonList& record) {
    return writeTagWith(KIVConfigTagId::Tag68, [&](BitWriter& w) { return encodeKIVConfigPolygonList(w, record); });
}

bool C_KIVConfigEncoder::writeTag69(const KIVConfigTag69& record) {
    return writeTagWith(KIVConfigTagId::Tag69, [&](BitWriter& w) { return encodeKIVConfigTag69(w, record); });
}

bool C_KIVConfigEncoder::writeTag71(const KIVConfigTag71& record) {
    return writeTagWith(KIVConfigTagId::Tag71, [&](BitWriter& w) { return encodeKIVConfigTag71(w, record); });
}

bool C_KIVConfigEncoder::writeTag73(KIVConfigTag73& record) {
    return writeTagWith(KIVConfigTagId::Tag73, [&](BitWriter& w) { return encodeKIVConfigTag73(w, record); });
}

bool C_KIVConfigEncoder::writeTag78(KIVConfigTag78& record) {
    return writeTagWith(KIVConfigTagId::Tag78, [&](BitWriter& w) { return encodeKIVConfigTag78(w, record); });
}

bool C_KIVConfigEncoder::writeTag76(const KIVConfigTag76& record) {
    return writeTagWith(KIVConfigTagId::Tag76, [&](BitWriter& w) { return encodeKIVConfigTag76(w, record); });
}

bool C_KIVConfigEncoder::writeTag81(const KIVConfigAttributedPolygonList& record) {
    return writeTagWith(KIVConfigTagId::Tag81,
                        [&](BitWriter& w) { return encodeKIVConfigAttributedPolygonList(w, record); });
}

bool C_KIVConfigEncoder::writeTag1(const KIVConfigTag18& record) {
    return writeTagWith(KIVConfigTagId::Tag1, [&](BitWriter& w) { return encodeKIVConfigTag1(w, record); });
}

bool C_KIVConfigEncoder::writeSettingsBlockBasedVMD(const SettingsBlockBasedVMD& record) {
    return writeTagWith(KIVConfigTagId::SettingsBlockBasedVMD,
                        [&](BitWriter& w) { return encodeKIVConfigSettingsBlockBasedVMD(w, record); });
}

bool C_KIVConfigEncoder::writeTag18(const KIVConfigTag18& record) {
    return writeTagWith(KIVConfigTagId::Tag18, [&](BitWriter& w) { return encodeKIVConfigTag18(w, record); });
}

bool C_KIVConfigEncoder::writeSettingsCrowdAnalysis(const SettingsCrowdAnalysis& record) {
    return writeTagWith(KIVConfigTagId::SettingsCrowdAnalysis,
                        [&](BitWriter& w) { return encodeKIVConfigSettingsCrowdAnalysis(w, record); });
}

bool C_KIVConfigEncoder::writeTag77(MaskingAreas& record) {
    return writeTagWith(KIVConfigTagId::MaskingAreas,
                        [&](BitWriter& w) { return encodeKIVConfigMaskingAreas(w, record); });
}

bool C_KIVConfigEncoder::writeTag85(const KIVConfigTag65& record) {
    return writeTagWith(KIVConfigTagId::Tag85, [&](BitWriter& w) { return encodeKIVConfigTag85(w, record); });
}

bool C_KIVConfigEncoder::writeTag86(const KIVConfigTag66& record) {
    return writeTagWith(KIVConfigTagId::Tag86, [&](BitWriter& w) { return encodeKIVConfigTag66(w, record); });
}

bool C_KIVConfigEncoder::writeTag89(ShipArea& record) {
    return writeTagWith(KIVConfigTagId::ShipArea, [&](BitWriter& w) { return encodeKIVConfigShipArea(w, record); });
}

bool C_KIVConfigEncoder::writeTag93(KIVConfigTag93& record) {
    return writeTagWith(KIVConfigTagId::Tag93, [&](BitWriter& w) { return encodeKIVConfigTag93(w, record); });
}

bool C_KIVConfigEncoder::writeTag8101(const KIVConfigTag8101& record) {
    return writeTagWith(KIVConfigTagId::Tag8101, [&](BitWriter& w) { return encodeKIVConfigTag8101(w, record); }, 6);
}

bool C_KIVConfigEncoder::writeTag8102(const KIVConfigTag8102& record) {
    return writeTagWith(KIVConfigTagId::Tag8102, [&](BitWriter& w) { return encodeKIVConfigTag8102(w, record); });
}

bool C_KIVConfigEncoder::writeTagFF10(const CalibrationLines& record) {
    return writeTagWith(KIVConfigTagId::CalibrationLines,
                        [&](BitWriter& w) { return encodeKIVConfigCalibrationLines(w, record); });
}

bool C_KIVConfigEncoder::writeTagFF11(const RofoZones& record) {
    return writeTagWith(KIVConfigTagId::RofoZones,
                        [&](BitWriter& w) { return encodeKIVConfigAttributedPolygonList(w, record); });
}

bool C_KIVConfigEncoder::getPayloadWriter(BitWriter& payload, std::uint32_t n) const {
    BitWriter w = out_;
    if (!w.skipBytes(n)) return false;
    w.rebase();
    payload = w;
    return true;
}

std::uint32_t findKIVConfigEnd(const std::uint8_t* data, std::uint32_t n) {
    if (n < 4) return 4;
    if (bigEndian::load32(data) == 0) return 4;
    std::uint64_t o = 4;
    while (o < n) {
        const std::uint8_t* p = data + o;
        const std::uint64_t left = n - o;
        if (left < 4) return n;
        const std::uint16_t id = bigEndian::load16(p);
        std::uint32_t length;
        std::uint32_t header;
        if ((p[2] & 0x80) != 0) {
            if (left < 6) return n;
            length = bigEndian::load32(p + 2) & 0x7FFFFFFFu;
            header = 6;
        } else {
            length = bigEndian::load16(p + 2);
            header = 4;
        }
        if (id == 0 && length == 0) return static_cast<std::uint32_t>(o);
        o += header + std::uint64_t{length};
    }
    return n;
}

bool C_KIVConfigEncoder::seekToEnd() {
    const std::uint32_t end = findKIVConfigEnd(out_.data(), out_.capacity());
    if (end > out_.capacity()) return false;
    out_.rewind();
    return out_.skipBytes(end);
}

C_KIVConfigEncoder* C_KIVConfigEncoder::clone() const {
    return createTracked<C_KIVConfigEncoder>(kSource, __LINE__, *this);
}

C_KIVConfigEncoder* createKIVConfigEncoder(void* buffer, std::uint32_t capacity) {
    return createTracked<C_KIVConfigEncoder>(kSource, __LINE__, BitWriter(buffer, capacity));
}

void destroyKIVConfigEncoder(C_KIVConfigEncoder* encoder) { destroyTracked(kSource, __LINE__, encoder); }
