#include "common/share/vcd/config/config_tag_codecs.h"

#include <functional>

namespace {

enum class Outcome : std::uint8_t { NoReader, NoWriter, Refused, Written, WriteFailed, Read };

using D = C_KIVConfigDecoder;
using E = C_KIVConfigEncoder;

// The current tag of a visit and what becomes of the record its reader
// filled: written through the encoder (transcoding), or not (checking,
// without an encoder).
struct Visit {
    D& d;
    E* encoder;

    template <typename Writer>
    Outcome write(Writer&& writer) const {
        if (encoder == nullptr) return Outcome::Read;
        return writer(*encoder) ? Outcome::Written : Outcome::WriteFailed;
    }
};

// The forms a tag's codec takes.

// The decoder's reader fills a record that the encoder's writer writes.
template <typename Record, typename Read, typename Write>
Outcome readWrite(Visit& v, Read read, Write write, Record r) {
    if (!std::invoke(read, v.d, r)) return Outcome::Refused;
    return v.write([&](E& e) { return std::invoke(write, e, r); });
}

template <typename Class, typename Record, typename Write>
Outcome readWrite(Visit& v, bool (Class::*read)(Record&), Write write) {
    return readWrite(v, read, write, Record{});
}

// The same for a record that holds list memory, released once written.
template <typename Class, typename Record, typename Write, typename Release>
Outcome readWriteRelease(Visit& v, bool (Class::*read)(Record&), Write write, Release release) {
    Record r{};
    if (!(v.d.*read)(r)) return Outcome::Refused;
    const Outcome o = v.write([&](E& e) { return std::invoke(write, e, r); });
    release(r);
    return o;
}

// A free reader of the tag's payload (tags only the world model reads).
template <typename Record, typename Write>
Outcome readPayload(Visit& v, bool (*read)(BitReader&, Record&), Write write) {
    Record r{};
    BitReader p = v.d.getTagReader();
    if (!read(p, r)) return Outcome::Refused;
    return v.write([&](E& e) { return std::invoke(write, e, r); });
}

// Read, never written.
template <typename Class, typename Record>
Outcome readOnly(Visit& v, bool (Class::*read)(Record&)) {
    Record r{};
    return (v.d.*read)(r) ? Outcome::NoWriter : Outcome::Refused;
}

// Tags of their own form.

Outcome embeddedConfiguration(Visit& v) {
    BitReader inner;
    std::uint8_t partIndex = 0;
    if (!v.d.decodeEmbeddedConfiguration(inner, partIndex)) return Outcome::Refused;
    return v.write([&](E& e) { return e.writeEmbeddedConfigurationBytes(inner.data(), inner.size(), partIndex); });
}

// Tag 1 carries no grid size: that of the version's format.
KIVConfigTag18 tag1Grid(const D& d) {
    KIVConfigTag18 r{};
    const KavrelFormat format(d.getVersion());
    r.columns = format.blockColumns;
    r.rows = format.blockRows;
    return r;
}

// Tags 34 and 74 share the record; it tells which one it was read from.
[[nodiscard]] bool writeCrowdDensityEstimatorSettings(E& e, const CrowdDensityEstimatorSettings& r) {
    return r.isTag34 ? e.writeTag34(r) : e.writeTag74(r);
}

// Visits the current tag with its reader and writer. The scene, detector,
// mask and zone tags join this switch with their codecs.
Outcome visit(Visit& v) {
    namespace id = KIVConfigTagId;
    switch (v.d.getTagId()) {
    case id::Tag3: return readWrite(v, &D::decodeTag3, &E::writeTag3);
    case id::Tag4: return readWrite(v, &D::decodeTag4, &E::writeTag4);
    case id::Tag5: return readWrite(v, &D::decodeTag5, &E::writeTag5);
    case id::Tag6: return readWrite(v, &D::decodeTag6, &E::writeTag6);
    case id::Tag9: return readWrite(v, &D::decodeTag9, &E::writeTag9);
    case id::Tag11: return readWrite(v, &D::decodeTag11, &E::writeTag11);
    case id::Tag12: return readWrite(v, &D::decodeTag12, &E::writeTag12);
    case id::Tag13: return readWrite(v, &D::decodeTag13, &E::writeTag13);
    case id::EmbeddedConfiguration: return embeddedConfiguration(v);
    case id::Script: return readWrite(v, &D::decodeScript, &E::encodeScript);
    case id::Tag24: return readWrite(v, &D::decodeTag24, &E::writeTag24);
    case id::TrackingParameters: return readWrite(v, &D::decodeTag27, &E::writeTag27);
    case id::OptionFlags: return readWrite(v, &D::decodeTag31, &E::writeTag31, OptionFlags::defaults());
    case id::CalibrationElements:
        return readWriteRelease(v, &D::decodeTag32, &E::writeTag32, releaseKIVConfigCalibrationElements);
    case id::Tag35: return readWrite(v, &D::decodeTag35, &E::writeTag35);
    case id::Tag37: return readWrite(v, &D::decodeTag37, &E::writeTag37);
    case id::Tag39: return readWrite(v, &D::decodeTag39, &E::writeTag39);
    case id::Tag43: return readWrite(v, &D::decodeTag43, &E::writeTag43);
    case id::CalibrationLabel: return readOnly(v, &D::decodeKIVConfigTag54);
    case id::Tag63: return readWrite(v, &D::decodeTag63, &E::writeTag63);
    case id::Tag70: return readWrite(v, &D::decodeTag70, &E::writeTag70);
    case id::Tag72: return readWrite(v, &D::decodeTag72, &E::writeTag72);
    case id::FrameResolution: return readWrite(v, &D::decodeFrameResolution, &E::writeFrameResolution);
    case id::Tag79: return readWrite(v, &D::decodeTag79, &E::writeTag79);
    case id::Tag80: return readWrite(v, &D::decodeTag80, &E::writeTag80);
    case id::ViewAngles: return readOnly(v, &D::decodeTag87);
    case id::Tag90: return readWrite(v, &D::decodeTag90, &E::writeTag90);
    case id::Tag0101: return readWrite(v, &D::decodeTag0101, &E::writeTag0101);
    case id::Tag0110: return readWrite(v, &D::decodeTag0110, &E::writeTag0110);
    case id::Tag0111: return readOnly(v, &D::decodeTag0111);
    case id::Tag1000: return readOnly(v, &D::decodeTag1000);
    case id::Tag1001: return readOnly(v, &D::decodeTag1001);
    // Scene and detector settings.
    case id::SettingsObjectBasedKIVFirstForm:
        return readWrite(v, &D::decodeSettingsObjectBasedKIV, &E::writeSettingsObjectBasedKIV);
    case id::SettingsObjectBasedKIV: return readWrite(v, &D::decodeSettingsObjectBasedKIV, &E::writeTag36);
    case id::ImageArea: return readWrite(v, &D::decodeImageArea, &E::writeImageArea);
    case id::LoiteringSettings: return readWrite(v, &D::decodeLoiteringSettings, &E::writeLoiteringSettings);
    case id::Tag19: return readWrite(v, &D::decodeTag19, &E::writeTag19);
    case id::LineSettings: return readWrite(v, &D::decodeLineSettings, &E::writeLineSettings);
    case id::TrackSettings: return readWrite(v, &D::decodeTrackSettings, &E::writeTrackSettings);
    case id::HSVDetectorSettings: return readWrite(v, &D::decodeTag22, &E::writeTag22);
    case id::HSVHistogramSettings: return readWrite(v, &D::decodeTag23, &E::writeTag23);
    case id::FlowDetector: return readWrite(v, &D::decodeFlowDetector, &E::writeFlowDetector);
    case id::CrowdDensityEstimator: return readWrite(v, &D::decodeTag33, &E::writeTag33);
    case id::CrowdDensityEstimatorSettings:
    case id::Tag74:
        return readWrite(v, &D::decodeCrowdDensityEstimatorSettings, writeCrowdDensityEstimatorSettings);
    // Detector tags that only the world model reads, with the free readers.
    case id::CounterSettings: return readPayload(v, decodeKIVConfigCounterSettings, &E::writeCounterSettings);
    case id::GroupSettings: return readPayload(v, decodeKIVConfigGroupSettings, &E::encodeGroupSettings);
    case id::MotionDetectorSettings:
        return readPayload(v, decodeKIVConfigMotionDetectorSettings, &E::writeMotionDetectorSettings);
    case id::BestFaceDetector:
        return readPayload(v, decodeKIVConfigBestFaceDetectorSettings, &E::encodeBestFaceDetector);
    // Mask, zone and parameter-block tags (86 and 93 are written only).
    case id::SettingsBlockBasedVMD:
        return readWrite(v, &D::decodeSettingsBlockBasedVMD, &E::writeSettingsBlockBasedVMD);
    case id::SettingsCrowdAnalysis:
        return readWrite(v, &D::decodeSettingsCrowdAnalysis, &E::writeSettingsCrowdAnalysis);
    case id::Tag1: return readWrite(v, &D::decodeTag18, &E::writeTag1, tag1Grid(v.d));
    case id::Tag18: return readWrite(v, &D::decodeTag18, &E::writeTag18);
    case id::Tag64: return readWrite(v, &D::decodeTag64, &E::writeTag64);
    case id::Tag65: return readWrite(v, &D::decodeTag65, &E::writeTag65);
    case id::Tag85: return readWrite(v, &D::decodeTag85, &E::writeTag85);
    case id::Tag66: return readWrite(v, &D::decodeTag66, &E::writeTag66);
    case id::Tag67: return readWrite(v, &D::decodeTag67, &E::writeTag67);
    case id::Tag68: return readWriteRelease(v, &D::decodeTag68, &E::writeTag68, releaseKIVConfigPolygonList);
    case id::Tag69: return readWrite(v, &D::decodeTag69, &E::writeTag69);
    case id::Tag71: return readWrite(v, &D::decodeTag71, &E::writeTag71);
    case id::Tag73:
        return readWriteRelease(v, &D::decodeTag73, &E::writeTag73,
                                [](KIVConfigTag73& r) { releaseKIVConfigPolygonList(r.polygons); });
    case id::Tag76: return readWrite(v, &D::decodeTag76, &E::writeTag76);
    case id::MaskingAreas: return readWriteRelease(v, &D::decodeTag77, &E::writeTag77, releaseKIVConfigMaskingAreas);
    case id::Tag78:
        return readWriteRelease(v, &D::decodeTag78, &E::writeTag78,
                                [](KIVConfigTag78& r) { releaseKIVConfigMaskingAreas(r.areas); });
    case id::Tag81:
        return readWriteRelease(v, &D::decodeTag81, &E::writeTag81, releaseKIVConfigAttributedPolygonList);
    case id::RofoZones:
        return readWriteRelease(v, &D::decodeTagFF11, &E::writeTagFF11, releaseKIVConfigAttributedPolygonList);
    case id::ShipArea: return readWriteRelease(v, &D::decodeTag89, &E::writeTag89, releaseKIVConfigShipArea);
    case id::CalibrationLines: return readWrite(v, &D::decodeTagFF10, &E::writeTagFF10);
    case id::Tag8101: return readWriteRelease(v, &D::decodeTag8101, &E::writeTag8101, releaseKIVConfigTag8101);
    case id::Tag8102: return readWriteRelease(v, &D::decodeTag8102, &E::writeTag8102, releaseKIVConfigTag8102);
    default: return Outcome::NoReader;
    }
}

}  // namespace

bool hasKIVConfigTagReader(std::uint16_t id) {
    // A one-byte tag of the id reaches the id's case of the switch.
    const std::uint8_t tag[5] = {static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id), 0, 1, 0};
    C_KIVConfigDecoder d;
    if (!d.openWithoutVersion(BitReader(tag, sizeof tag))) return false;
    Visit v{d, nullptr};
    return visit(v) != Outcome::NoReader;
}

KIVConfigTagCheck checkKIVConfigTag(const C_KIVConfigDecoder& decoder) {
    if (!decoder.hasTag()) return KIVConfigTagCheck::NoReader;
    C_KIVConfigDecoder d = decoder;
    Visit v{d, nullptr};
    switch (visit(v)) {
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
    Visit v{d, &encoder};
    const Outcome o = visit(v);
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
