#include "common/share/vcd/config/config_tag_codecs.h"

namespace {

enum class Outcome : std::uint8_t { NoReader, NoWriter, Refused, Written, WriteFailed, Read };

// Visits the current tag: reads it with its reader and hands the writer
// call to `write`, which runs it (transcoding) or not (checking). The
// scene, detector, mask and zone tags join this switch with their codecs.
template <typename Write>
Outcome visit(C_KIVConfigDecoder& d, Write&& write) {
    namespace id = KIVConfigTagId;
    switch (d.getTagId()) {
    case id::Tag3:
    case id::Tag4:
    case id::Tag5:
    case id::Tag6: {
        KIVConfigTriple r{};
        const std::uint16_t tag = d.getTagId();
        const bool ok = tag == id::Tag3 ? d.decodeTag3(r)
                        : tag == id::Tag4 ? d.decodeTag4(r)
                        : tag == id::Tag5 ? d.decodeTag5(r)
                                          : d.decodeTag6(r);
        if (!ok) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) {
            return tag == id::Tag3 ? e.writeTag3(r) : tag == id::Tag4 ? e.writeTag4(r) : tag == id::Tag5 ? e.writeTag5(r) : e.writeTag6(r);
        });
    }
    case id::Tag9: {
        KIVConfigTag9 r{};
        if (!d.decodeTag9(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag9(r); });
    }
    case id::Tag11:
    case id::Tag12: {
        std::uint16_t v = 0;
        const bool eleven = d.getTagId() == id::Tag11;
        if (!(eleven ? d.decodeTag11(v) : d.decodeTag12(v))) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return eleven ? e.writeTag11(v) : e.writeTag12(v); });
    }
    case id::Tag13: {
        KIVConfigTag13 r{};
        if (!d.decodeTag13(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag13(r); });
    }
    case id::EmbeddedConfiguration: {
        BitReader inner;
        std::uint8_t partIndex = 0;
        if (!d.decodeEmbeddedConfiguration(inner, partIndex)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) {
            return e.writeEmbeddedConfigurationBytes(inner.data(), inner.size(), partIndex);
        });
    }
    case id::Script: {
        Script r;
        if (!d.decodeScript(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.encodeScript(r); });
    }
    case id::Tag24: {
        KIVConfigTag24 r{};
        if (!d.decodeTag24(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag24(r); });
    }
    case id::TrackingParameters: {
        TrackingParameters r{};
        if (!d.decodeTag27(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag27(r); });
    }
    case id::OptionFlags: {
        OptionFlags r = OptionFlags::defaults();
        if (!d.decodeTag31(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag31(r); });
    }
    case id::CalibrationElements: {
        CalibrationElements r{};
        if (!d.decodeTag32(r)) return Outcome::Refused;
        const Outcome o = write([&](C_KIVConfigEncoder& e) { return e.writeTag32(r); });
        releaseKIVConfigCalibrationElements(r);
        return o;
    }
    case id::Tag35:
    case id::Tag37:
    case id::Tag39: {
        std::uint8_t v = 0;
        const std::uint16_t tag = d.getTagId();
        const bool ok = tag == id::Tag35 ? d.decodeTag35(v) : tag == id::Tag37 ? d.decodeTag37(v) : d.decodeTag39(v);
        if (!ok) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) {
            return tag == id::Tag35 ? e.writeTag35(v) : tag == id::Tag37 ? e.writeTag37(v) : e.writeTag39(v);
        });
    }
    case id::Tag43: {
        KIVConfigTag43 r{};
        if (!d.decodeTag43(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag43(r); });
    }
    case id::CalibrationLabel: {
        CalibrationLabel r{};
        return d.decodeKIVConfigTag54(r) ? Outcome::NoWriter : Outcome::Refused;
    }
    case id::Tag63: {
        std::uint8_t v = 0;
        if (!d.decodeTag63(v)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag63(v); });
    }
    case id::Tag70:
    case id::Tag72: {
        std::uint8_t v = 0;
        const bool seventy = d.getTagId() == id::Tag70;
        if (!(seventy ? d.decodeTag70(v) : d.decodeTag72(v))) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return seventy ? e.writeTag70(v) : e.writeTag72(v); });
    }
    case id::FrameResolution: {
        KIVConfig_FrameResolutionTag r{};
        if (!d.decodeFrameResolution(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeFrameResolution(r); });
    }
    case id::Tag79:
    case id::Tag80: {
        KIVConfigTag79 r{};
        const bool seventyNine = d.getTagId() == id::Tag79;
        if (!(seventyNine ? d.decodeTag79(r) : d.decodeTag80(r))) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return seventyNine ? e.writeTag79(r) : e.writeTag80(r); });
    }
    case id::ViewAngles: {
        ViewAngles r{};
        return d.decodeTag87(r) ? Outcome::NoWriter : Outcome::Refused;
    }
    case id::Tag90: {
        KIVConfigTag90 r{};
        if (!d.decodeTag90(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag90(r); });
    }
    case id::Tag0101: {
        KIVConfigNamedValues r{};
        if (!d.decodeTag0101(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag0101(r); });
    }
    case id::Tag0110: {
        KIVConfigTag90 r{};
        if (!d.decodeTag0110(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag0110(r); });
    }
    case id::Tag0111: {
        KIVConfigValueList r{};
        return d.decodeTag0111(r) ? Outcome::NoWriter : Outcome::Refused;
    }
    case id::Tag1000:
    case id::Tag1001: {
        KIVConfigTag1000 r{};
        const bool ok = d.getTagId() == id::Tag1000 ? d.decodeTag1000(r) : d.decodeTag1001(r);
        return ok ? Outcome::NoWriter : Outcome::Refused;
    }
    // Scene and detector settings.
    case id::SettingsObjectBasedKIVFirstForm:
    case id::SettingsObjectBasedKIV: {
        SettingsObjectBasedKIV r{};
        if (!d.decodeSettingsObjectBasedKIV(r)) return Outcome::Refused;
        const bool firstForm = d.getTagId() == id::SettingsObjectBasedKIVFirstForm;
        return write([&](C_KIVConfigEncoder& e) { return firstForm ? e.writeSettingsObjectBasedKIV(r) : e.writeTag36(r); });
    }
    case id::ImageArea: {
        ImageArea r{};
        if (!d.decodeImageArea(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeImageArea(r); });
    }
    case id::LoiteringSettings: {
        LoiteringSettings r{};
        if (!d.decodeLoiteringSettings(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeLoiteringSettings(r); });
    }
    case id::Tag19: {
        KIVConfigTag19 r{};
        if (!d.decodeTag19(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag19(r); });
    }
    case id::LineSettings: {
        LineSettings r{};
        if (!d.decodeLineSettings(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeLineSettings(r); });
    }
    case id::TrackSettings: {
        TrackSettings r{};
        if (!d.decodeTrackSettings(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTrackSettings(r); });
    }
    case id::HSVDetectorSettings: {
        HSVDetectorSettings r{};
        if (!d.decodeTag22(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag22(r); });
    }
    case id::HSVHistogramSettings: {
        HSVHistogramSettings r{};
        if (!d.decodeTag23(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag23(r); });
    }
    case id::FlowDetector: {
        FlowDetector r{};
        if (!d.decodeFlowDetector(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeFlowDetector(r); });
    }
    case id::CrowdDensityEstimator: {
        CrowdDensityEstimator r{};
        if (!d.decodeTag33(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag33(r); });
    }
    case id::CrowdDensityEstimatorSettings:
    case id::Tag74: {
        CrowdDensityEstimatorSettings r{};
        if (!d.decodeCrowdDensityEstimatorSettings(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return r.isTag34 ? e.writeTag34(r) : e.writeTag74(r); });
    }
    // Detector tags that only the world model reads, with the free readers.
    case id::CounterSettings: {
        KIVConfig_CounterSettingsTag r{};
        BitReader p = d.getTagReader();
        if (!decodeKIVConfigCounterSettings(p, r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeCounterSettings(r); });
    }
    case id::GroupSettings: {
        GroupSettings r{};
        BitReader p = d.getTagReader();
        if (!decodeKIVConfigGroupSettings(p, r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.encodeGroupSettings(r); });
    }
    case id::MotionDetectorSettings: {
        MotionDetectorSettings r{};
        BitReader p = d.getTagReader();
        if (!decodeKIVConfigMotionDetectorSettings(p, r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeMotionDetectorSettings(r); });
    }
    case id::BestFaceDetector: {
        BestFaceDetector r{};
        BitReader p = d.getTagReader();
        if (!decodeKIVConfigBestFaceDetectorSettings(p, r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.encodeBestFaceDetector(r); });
    }
    // Mask, zone and parameter-block tags (86 and 93 are written only).
    case id::SettingsBlockBasedVMD: {
        SettingsBlockBasedVMD r{};
        if (!d.decodeSettingsBlockBasedVMD(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeSettingsBlockBasedVMD(r); });
    }
    case id::SettingsCrowdAnalysis: {
        SettingsCrowdAnalysis r{};
        if (!d.decodeSettingsCrowdAnalysis(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeSettingsCrowdAnalysis(r); });
    }
    case id::Tag1:
    case id::Tag18: {
        KIVConfigTag18 r{};
        const bool firstForm = d.getTagId() == id::Tag1;
        if (firstForm) {
            // Tag 1 carries no grid size: that of the version's format.
            const KavrelFormat format(d.getVersion());
            r.columns = format.blockColumns;
            r.rows = format.blockRows;
        }
        if (!d.decodeTag18(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return firstForm ? e.writeTag1(r) : e.writeTag18(r); });
    }
    case id::Tag64: {
        KIVConfigTag64 r{};
        if (!d.decodeTag64(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag64(r); });
    }
    case id::Tag65:
    case id::Tag85: {
        KIVConfigTag65 r{};
        const bool tag65 = d.getTagId() == id::Tag65;
        if (!(tag65 ? d.decodeTag65(r) : d.decodeTag85(r))) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return tag65 ? e.writeTag65(r) : e.writeTag85(r); });
    }
    case id::Tag66: {
        KIVConfigTag66 r{};
        if (!d.decodeTag66(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag66(r); });
    }
    case id::Tag67: {
        KIVConfigBlockMask r{};
        if (!d.decodeTag67(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag67(r); });
    }
    case id::Tag68: {
        KIVConfigPolygonList r{};
        if (!d.decodeTag68(r)) return Outcome::Refused;
        const Outcome o = write([&](C_KIVConfigEncoder& e) { return e.writeTag68(r); });
        releaseKIVConfigPolygonList(r);
        return o;
    }
    case id::Tag69: {
        KIVConfigTag69 r{};
        if (!d.decodeTag69(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag69(r); });
    }
    case id::Tag71: {
        KIVConfigTag71 r{};
        if (!d.decodeTag71(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag71(r); });
    }
    case id::Tag73: {
        KIVConfigTag73 r{};
        if (!d.decodeTag73(r)) return Outcome::Refused;
        const Outcome o = write([&](C_KIVConfigEncoder& e) { return e.writeTag73(r); });
        releaseKIVConfigPolygonList(r.polygons);
        return o;
    }
    case id::Tag76: {
        KIVConfigTag76 r{};
        if (!d.decodeTag76(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag76(r); });
    }
    case id::MaskingAreas: {
        MaskingAreas r{};
        if (!d.decodeTag77(r)) return Outcome::Refused;
        const Outcome o = write([&](C_KIVConfigEncoder& e) { return e.writeTag77(r); });
        releaseKIVConfigMaskingAreas(r);
        return o;
    }
    case id::Tag78: {
        KIVConfigTag78 r{};
        if (!d.decodeTag78(r)) return Outcome::Refused;
        const Outcome o = write([&](C_KIVConfigEncoder& e) { return e.writeTag78(r); });
        releaseKIVConfigMaskingAreas(r.areas);
        return o;
    }
    case id::Tag81:
    case id::RofoZones: {
        KIVConfigAttributedPolygonList r{};
        const bool tag81 = d.getTagId() == id::Tag81;
        if (!(tag81 ? d.decodeTag81(r) : d.decodeTagFF11(r))) return Outcome::Refused;
        const Outcome o = write([&](C_KIVConfigEncoder& e) { return tag81 ? e.writeTag81(r) : e.writeTagFF11(r); });
        releaseKIVConfigAttributedPolygonList(r);
        return o;
    }
    case id::ShipArea: {
        ShipArea r{};
        if (!d.decodeTag89(r)) return Outcome::Refused;
        const Outcome o = write([&](C_KIVConfigEncoder& e) { return e.writeTag89(r); });
        releaseKIVConfigShipArea(r);
        return o;
    }
    case id::CalibrationLines: {
        CalibrationLines r{};
        if (!d.decodeTagFF10(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTagFF10(r); });
    }
    case id::Tag8101: {
        KIVConfigTag8101 r{};
        if (!d.decodeTag8101(r)) return Outcome::Refused;
        const Outcome o = write([&](C_KIVConfigEncoder& e) { return e.writeTag8101(r); });
        releaseKIVConfigTag8101(r);
        return o;
    }
    case id::Tag8102: {
        KIVConfigTag8102 r{};
        if (!d.decodeTag8102(r)) return Outcome::Refused;
        const Outcome o = write([&](C_KIVConfigEncoder& e) { return e.writeTag8102(r); });
        releaseKIVConfigTag8102(r);
        return o;
    }
    default:
        return Outcome::NoReader;
    }
}

}  // namespace

bool hasKIVConfigTagReader(std::uint16_t id) {
    // A one-byte tag of the id reaches the id's case of the switch.
    const std::uint8_t tag[5] = {static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id), 0, 1, 0};
    C_KIVConfigDecoder d;
    if (!d.openWithoutVersion(BitReader(tag, sizeof tag))) return false;
    return visit(d, [](auto&&) { return Outcome::Read; }) != Outcome::NoReader;
}

KIVConfigTagCheck checkKIVConfigTag(const C_KIVConfigDecoder& decoder) {
    if (!decoder.hasTag()) return KIVConfigTagCheck::NoReader;
    C_KIVConfigDecoder d = decoder;
    switch (visit(d, [](auto&&) { return Outcome::Read; })) {
    case Outcome::NoReader:
        return KIVConfigTagCheck::NoReader;
    case Outcome::Refused:
        return KIVConfigTagCheck::Refused;
    default:
        return KIVConfigTagCheck::Read;
    }
}

KIVConfigTranscode transcodeKIVConfigTag(const C_KIVConfigDecoder& decoder, C_KIVConfigEncoder& encoder) {
    if (!decoder.hasTag()) return KIVConfigTranscode::NoCodec;
    C_KIVConfigDecoder d = decoder;
    const Outcome o = visit(d, [&](auto&& writer) { return writer(encoder) ? Outcome::Written : Outcome::WriteFailed; });
    switch (o) {
    case Outcome::Written:
        return KIVConfigTranscode::Written;
    case Outcome::WriteFailed:
        return KIVConfigTranscode::WriteFailed;
    case Outcome::Refused:
        return KIVConfigTranscode::Refused;
    default:
        return KIVConfigTranscode::NoCodec;
    }
}
