#pragma once
// The writer of a configuration container over a buffer its caller owns:
// the version word, tags one after the other, and the end tag. It owns
// nothing; a copy writes into the same buffer from the same position.
//
// Every operation gives true when everything was written. A tag writer that
// fails (no room, or a record value its rules refuse) leaves the position
// where it was; bytes behind the position may have changed and are
// overwritten by whatever is written next.

#include <cstdint>

#include "common/foundation/bit_writer.h"
#include "common/share/vcd/config/config_tag_ids.h"
#include "common/share/vcd/config/config_tag_payloads.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "common/share/vcd/config/config_mask_tags.h"

class C_KIVConfigEncoder_Base {
public:
    virtual ~C_KIVConfigEncoder_Base() = default;

    [[nodiscard]] virtual bool begin(std::uint32_t version) = 0;
    [[nodiscard]] virtual bool putTag(std::uint16_t id, const BitWriter& payload) = 0;
    [[nodiscard]] virtual bool putTagCopy(std::uint16_t id, const void* bytes, std::uint32_t length) = 0;
    [[nodiscard]] virtual bool appendRaw(const void* bytes, std::uint32_t length) = 0;
    [[nodiscard]] virtual bool finish() = 0;

    // Tag writers in slot order; the scene, detector, mask and zone
    // writers take their places between them.
    // Scene, first form (tag 0).
    [[nodiscard]] virtual bool writeSettingsObjectBasedKIV(const SettingsObjectBasedKIV& record) = 0;
    [[nodiscard]] virtual bool writeEmbeddedConfiguration(const BitWriter& inner, std::uint8_t partIndex) = 0;
    [[nodiscard]] virtual bool writeEmbeddedConfigurationBytes(const void* bytes, std::uint32_t n,
                                                               std::uint8_t partIndex) = 0;
    [[nodiscard]] virtual bool encodeScript(const Script& record) = 0;
    // Detector settings.
    [[nodiscard]] virtual bool writeLineSettings(const LineSettings& record) = 0;
    [[nodiscard]] virtual bool writeLoiteringSettings(const LoiteringSettings& record) = 0;
    [[nodiscard]] virtual bool writeImageArea(const ImageArea& record) = 0;
    [[nodiscard]] virtual bool writeFlowDetector(const FlowDetector& record) = 0;
    [[nodiscard]] virtual bool writeMotionDetectorSettings(const MotionDetectorSettings& record) = 0;
    [[nodiscard]] virtual bool writeTrackSettings(const TrackSettings& record) = 0;
    [[nodiscard]] virtual bool writeTag13(const KIVConfigTag13& record) = 0;
    // Counter settings.
    [[nodiscard]] virtual bool writeCounterSettings(const KIVConfig_CounterSettingsTag& record) = 0;
    [[nodiscard]] virtual bool writeTag32(const CalibrationElements& record) = 0;
    // Colour detectors and crowd density.
    [[nodiscard]] virtual bool writeTag19(const KIVConfigTag19& record) = 0;
    [[nodiscard]] virtual bool writeTag22(const HSVDetectorSettings& record) = 0;
    [[nodiscard]] virtual bool writeTag34(const CrowdDensityEstimatorSettings& record) = 0;
    [[nodiscard]] virtual bool writeTag33(const CrowdDensityEstimator& record) = 0;
    virtual BitWriter getWriter() const = 0;
    [[nodiscard]] virtual bool writeTag70(std::uint8_t value) = 0;
    [[nodiscard]] virtual bool writeTag72(std::uint8_t value) = 0;
    [[nodiscard]] virtual bool writeTag63(std::uint8_t value) = 0;
    // Crowd density areas, second id.
    [[nodiscard]] virtual bool writeTag74(const CrowdDensityEstimatorSettings& record) = 0;
    [[nodiscard]] virtual bool writeTag79(const KIVConfigTag79& record) = 0;
    [[nodiscard]] virtual bool writeTag80(const KIVConfigTag79& record) = 0;
    // Mask, zone and parameter-block tags (slots 24..29, 31, 34, 35, 37, 40).
    [[nodiscard]] virtual bool writeTag64(const KIVConfigTag64& record) = 0;
    [[nodiscard]] virtual bool writeTag65(const KIVConfigTag65& record) = 0;
    [[nodiscard]] virtual bool writeTag66(const KIVConfigTag66& record) = 0;
    [[nodiscard]] virtual bool writeTag67(const KIVConfigBlockMask& record) = 0;
    [[nodiscard]] virtual bool writeTag68(KIVConfigPolygonList& record) = 0;
    [[nodiscard]] virtual bool writeTag69(const KIVConfigTag69& record) = 0;
    [[nodiscard]] virtual bool writeTag71(const KIVConfigTag71& record) = 0;
    [[nodiscard]] virtual bool writeTag73(KIVConfigTag73& record) = 0;
    [[nodiscard]] virtual bool writeTag78(KIVConfigTag78& record) = 0;
    [[nodiscard]] virtual bool writeTag76(const KIVConfigTag76& record) = 0;
    [[nodiscard]] virtual bool writeTag81(const KIVConfigAttributedPolygonList& record) = 0;
};

class C_KIVConfigEncoder : public C_KIVConfigEncoder_Base {
public:
    explicit C_KIVConfigEncoder(const BitWriter& writer) : out_(writer) {}

    // Rewinds and writes the version word; false below 4 bytes of capacity.
    [[nodiscard]] bool begin(std::uint32_t version) override;
    // The payload written through `payload` (its byte length counts a partly
    // written last byte) as one tag. The payload may already lie in the
    // buffer behind the position, as the tag writers place it.
    [[nodiscard]] bool putTag(std::uint16_t id, const BitWriter& payload) override;
    // Header (2-byte length below 32768, 4-byte form from there on) and the
    // bytes, which may overlap the place they go to. When the whole tag does
    // not fit, nothing is written.
    [[nodiscard]] bool putTagCopy(std::uint16_t id, const void* bytes, std::uint32_t length) override;
    // Complete tags copied as they are; length 0 writes nothing and succeeds.
    [[nodiscard]] bool appendRaw(const void* bytes, std::uint32_t length) override;
    // The end tag; the container's size is then getWriter().byteLength().
    [[nodiscard]] bool finish() override;

    [[nodiscard]] bool writeEmbeddedConfiguration(const BitWriter& inner, std::uint8_t partIndex) override;
    [[nodiscard]] bool writeEmbeddedConfigurationBytes(const void* bytes, std::uint32_t n,
                                                       std::uint8_t partIndex) override;
    // Fails for a text length above 2000.
    [[nodiscard]] bool encodeScript(const Script& record) override;
    [[nodiscard]] bool writeTag13(const KIVConfigTag13& record) override;
    // Fails on a missing element or a kind outside 1..5.
    [[nodiscard]] bool writeTag32(const CalibrationElements& record) override;
    BitWriter getWriter() const override { return out_; }
    [[nodiscard]] bool writeTag70(std::uint8_t value) override;
    [[nodiscard]] bool writeTag72(std::uint8_t value) override;
    [[nodiscard]] bool writeTag63(std::uint8_t value) override;
    [[nodiscard]] bool writeTag79(const KIVConfigTag79& record) override;
    [[nodiscard]] bool writeTag80(const KIVConfigTag79& record) override;

    [[nodiscard]] bool writeTag3(const KIVConfigTriple& record);
    [[nodiscard]] bool writeTag4(const KIVConfigTriple& record);
    [[nodiscard]] bool writeTag5(const KIVConfigTriple& record);
    [[nodiscard]] bool writeTag6(const KIVConfigTriple& record);
    // byte3 and byte4 only with hasTail.
    [[nodiscard]] bool writeTag9(const KIVConfigTag9& record);
    [[nodiscard]] bool writeTag11(std::uint16_t value);
    [[nodiscard]] bool writeTag12(std::uint16_t value);
    [[nodiscard]] bool writeTag24(const KIVConfigTag24& record);
    [[nodiscard]] bool writeTag27(const TrackingParameters& record);
    // Entries only for the flags 1..12 that differ from their defaults.
    [[nodiscard]] bool writeTag31(const OptionFlags& record);
    [[nodiscard]] bool writeTag35(std::uint8_t value);
    [[nodiscard]] bool writeTag37(std::uint8_t value);
    [[nodiscard]] bool writeTag39(std::uint8_t value);
    // Fails when n exceeds 32.
    [[nodiscard]] bool writeTag43(const KIVConfigTag43& record);
    // n below 256.
    [[nodiscard]] bool writeTag49(const void* bytes, std::uint32_t n);
    [[nodiscard]] bool writeFrameResolution(const KIVConfig_FrameResolutionTag& record);
    [[nodiscard]] bool writeTag90(const KIVConfigTag90& record);
    // Fails for more than 128 values.
    [[nodiscard]] bool writeTag0101(const KIVConfigNamedValues& record);
    [[nodiscard]] bool writeTag0110(const KIVConfigTag90& record);

    // Scene and detector settings. writeSettingsObjectBasedKIV fails when a
    // focal scale is 0 and writes the inverse scales last read while they
    // still give the focal scales; writeTag36 writes the mask only with bit 7
    // of maskFlags and the whole camera block. The point writers fail
    // outside 3..16 (tag 2), 2..16 (20) and 2..8 (21) points and write the
    // tail when any of its words is non-zero; writeTag34 and writeTag74 fail
    // for more than 3 areas or an area outside 3..16 points.
    [[nodiscard]] bool writeSettingsObjectBasedKIV(const SettingsObjectBasedKIV& record) override;
    [[nodiscard]] bool writeLineSettings(const LineSettings& record) override;
    // Always the 8-byte form, the time in ticks.
    [[nodiscard]] bool writeLoiteringSettings(const LoiteringSettings& record) override;
    [[nodiscard]] bool writeImageArea(const ImageArea& record) override;
    [[nodiscard]] bool writeFlowDetector(const FlowDetector& record) override;
    [[nodiscard]] bool writeMotionDetectorSettings(const MotionDetectorSettings& record) override;
    [[nodiscard]] bool writeTrackSettings(const TrackSettings& record) override;
    [[nodiscard]] bool writeCounterSettings(const KIVConfig_CounterSettingsTag& record) override;
    [[nodiscard]] bool writeTag19(const KIVConfigTag19& record) override;
    [[nodiscard]] bool writeTag22(const HSVDetectorSettings& record) override;
    [[nodiscard]] bool writeTag34(const CrowdDensityEstimatorSettings& record) override;
    [[nodiscard]] bool writeTag33(const CrowdDensityEstimator& record) override;
    [[nodiscard]] bool writeTag74(const CrowdDensityEstimatorSettings& record) override;
    // Fails for size 0.
    [[nodiscard]] bool writeTag23(const HSVHistogramSettings& record);
    [[nodiscard]] bool writeTag36(const SettingsObjectBasedKIV& record);
    [[nodiscard]] bool encodeGroupSettings(const GroupSettings& record);
    [[nodiscard]] bool encodeBestFaceDetector(const BestFaceDetector& record);

    // Mask, zone and parameter-block tags. Polygon-list writers lower the
    // entries' point counts to 13 in the record; block masks carry their
    // reference pair only in tag 67. writeTag85 fails for more than 16 values
    // or 64 points, writeTagFF10 for more than 3 segments, writeTag8101 for
    // cells that do not match its grid; attributed polygons whose items run
    // past 64 bytes are written with item count 0.
    [[nodiscard]] bool writeTag64(const KIVConfigTag64& record) override;
    [[nodiscard]] bool writeTag65(const KIVConfigTag65& record) override;
    [[nodiscard]] bool writeTag66(const KIVConfigTag66& record) override;
    [[nodiscard]] bool writeTag67(const KIVConfigBlockMask& record) override;
    [[nodiscard]] bool writeTag68(KIVConfigPolygonList& record) override;
    [[nodiscard]] bool writeTag69(const KIVConfigTag69& record) override;
    [[nodiscard]] bool writeTag71(const KIVConfigTag71& record) override;
    [[nodiscard]] bool writeTag73(KIVConfigTag73& record) override;
    [[nodiscard]] bool writeTag78(KIVConfigTag78& record) override;
    [[nodiscard]] bool writeTag76(const KIVConfigTag76& record) override;
    [[nodiscard]] bool writeTag81(const KIVConfigAttributedPolygonList& record) override;
    // The record's columns x rows bits after the name and the two values.
    [[nodiscard]] bool writeTag1(const KIVConfigTag18& record);
    [[nodiscard]] bool writeSettingsBlockBasedVMD(const SettingsBlockBasedVMD& record);
    // Levels only when they differ from 5, 5, 5, 6.
    [[nodiscard]] bool writeTag18(const KIVConfigTag18& record);
    [[nodiscard]] bool writeSettingsCrowdAnalysis(const SettingsCrowdAnalysis& record);
    [[nodiscard]] bool writeTag77(MaskingAreas& record);
    [[nodiscard]] bool writeTag85(const KIVConfigTag65& record);
    [[nodiscard]] bool writeTag86(const KIVConfigTag66& record);
    // At most 35 outline points.
    [[nodiscard]] bool writeTag89(ShipArea& record);
    [[nodiscard]] bool writeTag93(KIVConfigTag93& record);
    // Behind a 6-byte header gap, as its payloads usually need the long
    // length form.
    [[nodiscard]] bool writeTag8101(const KIVConfigTag8101& record);
    [[nodiscard]] bool writeTag8102(const KIVConfigTag8102& record);
    [[nodiscard]] bool writeTagFF10(const CalibrationLines& record);
    [[nodiscard]] bool writeTagFF11(const RofoZones& record);

    // A copy of the writer moved n bytes forward and rebased there, for a
    // payload that putTag then commits; false when n bytes do not fit.
    [[nodiscard]] bool getPayloadWriter(BitWriter& payload, std::uint32_t n) const;
    // Writes one tag: `body(BitWriter&)` fills the payload through a copy of
    // the writer placed behind a header gap (4 bytes, or 6 where payloads
    // are expected to need the long length), then putTag commits it. When
    // body fails nothing is committed.
    template <typename Body>
    [[nodiscard]] bool writeTagWith(std::uint16_t id, Body&& body, std::uint32_t headerGap = 4) {
        BitWriter payload;
        if (!getPayloadWriter(payload, headerGap) || !body(payload)) return false;
        return putTag(id, payload);
    }
    // Places the writer on the end tag of the container in the buffer, so
    // that the next tag overwrites it; false when that lies beyond the
    // capacity.
    [[nodiscard]] bool seekToEnd();
    // Back to the buffer start without writing.
    void rewind() { out_.rewind(); }

    // A copy on the tracked heap, or null.
    C_KIVConfigEncoder* clone() const;

private:
    BitWriter out_;
};

// An encoder over buffer on the tracked heap, or null.
C_KIVConfigEncoder* createKIVConfigEncoder(void* buffer, std::uint32_t capacity);
void destroyKIVConfigEncoder(C_KIVConfigEncoder* encoder);

// Where seekToEnd places the writer in a container of n bytes: behind the
// version word when that is 0, else at the end tag, or at n when the walk
// finds none (a tag whose header or payload runs past n ends it).
std::uint32_t findKIVConfigEnd(const std::uint8_t* data, std::uint32_t n);
