// Walks arbitrary configuration blobs: every tag goes through every reader
// of the decoder (the id-checking ones see the ids they read, the others any
// payload), the shared payload blocks, and the typed writer of its id. A
// tag that the writer wrote must read back and be written again to the
// same bytes. The blob is checked to be left as it was.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_encoder.h"
#include "common/share/vcd/config/config_payload_blocks.h"
#include "common/share/vcd/config/config_tag_codecs.h"

namespace {

// The input is walked tag by tag. Each tag goes first through the readers and then through the
// typed writer, and the process aborts as soon as a check fails. One decoder in the entry point
// advances; readEverything and reencode take it by const reference and work on copies or on new
// decoders, so neither can move the walk on. The two output vectors belong to the entry point and
// are handed down, so their storage is reused from tag to tag. After the walk, the blob is opened
// once more without a version, and an encoder looks for the append position in a copy.
void check(bool condition) {
    if (!condition) std::abort();
}

// Every reader on its own copy of the decoder, so that each sees the whole
// payload.
void readEverything(const C_KIVConfigDecoder& decoder) {
    // The plain auto return type copies the decoder, so every d() gives a modifiable temporary
    // that is gone at the end of its statement. Only what a reader puts in its output argument
    // survives.
    auto d = [&] { return decoder; };
    BitReader inner;
    std::uint8_t b8 = 0, b8b = 0;
    std::uint16_t b16 = 0;
    auto script = std::make_unique<Script>();
    KIVConfigTriple triple{};
    KIVConfigTag9 t9{};
    KIVConfigTag13 t13{};
    KIVConfigTag24 t24{};
    TrackingParameters t27{};
    OptionFlags t31 = OptionFlags::defaults();
    CalibrationElements t32{};
    KIVConfigTag43 t43{};
    CalibrationLabel t54{};
    KIVConfig_FrameResolutionTag t75{};
    KIVConfigTag79 t79{};
    ViewAngles t87{};
    KIVConfigTag90 t90{};
    auto t0101 = std::make_unique<KIVConfigNamedValues>();
    KIVConfigValueList t0111{};
    auto t1000 = std::make_unique<KIVConfigTag1000>();

    (void)d().decodeEmbeddedConfiguration(inner, b8);
    if (d().decodeEmbeddedConfigurationReader(inner)) {
        C_KIVConfigDecoder nested;
        int guard = 0;
        // The guard lets at most 63 nested tags through, which bounds the work for one outer tag.
        // A nested entry with id 0 and an empty payload must not be reported as a tag.
        for (nested.open(inner); nested.hasTag() && ++guard < 64; nested.nextTag()) check(nested.getTagId() != 0 || nested.getTagPayloadLength() != 0);
    }
    (void)d().decodeScriptHeader(b8, b16, b8b, inner);
    // Limits are checked only after a reader returns true; nothing is expected of the object when
    // the payload is refused.
    if (d().decodeScript(*script)) check(script->length <= Script::maxText);
    (void)d().decodeTag13(t13);
    (void)d().decodeTag3(triple);
    (void)d().decodeTag4(triple);
    (void)d().decodeTag5(triple);
    (void)d().decodeTag6(triple);
    (void)d().decodeTag11(b16);
    (void)d().decodeTag12(b16);
    if (d().decodeTag1000(*t1000)) check(t1000->count <= KIVConfigTag1000::maxValues);
    (void)d().decodeTag1001(*t1000);
    {
        // This copy has a name, so it lives until the elements have been looked at and released,
        // which a temporary from d() would not.
        C_KIVConfigDecoder copy = decoder;
        if (copy.decodeTag32(t32)) {
            // A null element array is accepted only with a count of zero, because the loop below
            // dereferences every entry up to the count.
            check(t32.count == 0 || t32.elements != nullptr);
            for (std::uint32_t i = 0; i < t32.count; ++i) check(t32.elements[i]->kind >= 1 && t32.elements[i]->kind <= 5);
        }
        // The release stands outside the if, so it also runs after a failed decode and covers a
        // list that was partly built. The other releases in this function follow the same pattern.
        releaseKIVConfigCalibrationElements(t32);
    }
    (void)d().decodeTag70(b8);
    (void)d().decodeTag72(b8);
    (void)d().decodeTag63(b8);
    (void)d().decodeFrameResolution(t75);
    (void)d().decodeTag79(t79);
    (void)d().decodeTag80(t79);
    (void)d().decodeTag9(t9);
    (void)d().decodeTag24(t24);
    (void)d().decodeTag27(t27);
    (void)d().decodeTag31(t31);
    (void)d().decodeTag35(b8);
    (void)d().decodeTag37(b8);
    (void)d().decodeTag39(b8);
    if (d().decodeTag43(t43)) check(t43.n <= KIVConfigTag43::maxBytes);
    // strlen needs the reader to have terminated the text.
    if (d().decodeKIVConfigTag54(t54)) check(std::strlen(t54.text) <= CalibrationLabel::maxText);
    if (d().decodeTag87(t87)) check(t87.pan <= 36000 && t87.tilt <= 36000);
    (void)d().decodeTag90(t90);
    if (d().decodeTag0101(*t0101)) check(t0101->count <= KIVConfigNamedValues::maxValues);
    (void)d().decodeTag0110(t90);
    if (d().decodeTag0111(t0111)) check(t0111.count <= KIVConfigValueList::maxValues);
    std::uint8_t bytes[255];
    // The count goes in as the array's size. 255 is the largest value its 8-bit type holds; an
    // array of 256 would turn it into 0.
    std::uint8_t count = sizeof bytes;
    (void)d().readCountedBytes(bytes, count);

    // Scene and detector settings.
    {
        auto scene = std::make_unique<SettingsObjectBasedKIV>();
        (void)d().decodeSettingsObjectBasedKIV(*scene);
        ImageArea area{};
        // An area needs three points to enclose anything, while the lines and tracks below are
        // accepted with two.
        if (d().decodeImageArea(area)) check(area.pointCount >= 3 && area.pointCount <= ImageArea::maxPoints);
        LineSettings line{};
        if (d().decodeLineSettings(line)) check(line.pointCount >= 2 && line.pointCount <= LineSettings::maxPoints);
        TrackSettings track{};
        if (d().decodeTrackSettings(track)) check(track.pointCount >= 2 && track.pointCount <= TrackSettings::maxPoints);
        LoiteringSettings loitering{};
        (void)d().decodeLoiteringSettings(loitering);
        FlowDetector flow{};
        (void)d().decodeFlowDetector(flow);
        KIVConfigTag19 colour{};
        (void)d().decodeTag19(colour);
        CrowdDensityEstimatorSettings crowd{};
        if (d().decodeCrowdDensityEstimatorSettings(crowd)) {
            // The area count is bounded before it serves as the loop limit for indexing
            // pointCount.
            check(crowd.areaCount <= CrowdDensityEstimatorSettings::maxAreas);
            for (std::uint32_t a = 0; a < crowd.areaCount; ++a) check(crowd.pointCount[a] <= CrowdDensityEstimatorSettings::maxPoints);
        }
        HSVDetectorSettings hsv{};
        (void)d().decodeTag22(hsv);
        HSVHistogramSettings histogram{};
        if (d().decodeTag23(histogram)) check(histogram.size != 0);
        CrowdDensityEstimator estimator{};
        (void)d().decodeTag33(estimator);
        BitReader payload = decoder.getTagReader();
        MotionDetectorSettings motion{};
        KIVConfig_CounterSettingsTag counter{};
        GroupSettings group{};
        BestFaceDetector face{};
        // These readers take a BitReader by itself and not the decoder, so each gets its own copy
        // of the payload's start.
        BitReader m = payload, c = payload, g = payload, f = payload;
        (void)decodeKIVConfigMotionDetectorSettings(m, motion);
        (void)decodeKIVConfigCounterSettings(c, counter);
        (void)decodeKIVConfigGroupSettings(g, group);
        (void)decodeKIVConfigBestFaceDetectorSettings(f, face);
    }

    // Mask, zone and parameter-block tags; every list read is released.
    {
        SettingsBlockBasedVMD vmd{};
        // The bit count has to stay strictly below maxBits, whereas the list counts may equal
        // their maximum.
        if (d().decodeSettingsBlockBasedVMD(vmd)) check(vmd.blockMask.bitCount() < KIVConfigBlockMask::maxBits);
        SettingsCrowdAnalysis crowd{};
        (void)d().decodeSettingsCrowdAnalysis(crowd);
        KIVConfigTag18 analysis{};
        // The grid is set before the call, to 33 columns by 26 rows or 858 cells, so that the
        // reader does not start from the zeros of the initialiser.
        analysis.columns = 33;
        analysis.rows = 26;
        if (d().decodeTag18(analysis)) check(analysis.bitCount() < KIVConfigTag18::maxBits);
        KIVConfigTag64 t64{};
        (void)d().decodeTag64(t64);
        KIVConfigTag65 block{};
        (void)d().decodeTag65(block);
        // The block still holds what the tag 65 reader left in it, so the limits must hold after a
        // second read into a used object.
        if (d().decodeTag85(block)) check(block.valueCount <= KIVConfigTag65::maxValues && block.pointCount <= KIVConfigTag65::maxPoints);
        KIVConfigTag66 t66{};
        (void)d().decodeTag66(t66);
        (void)d().decodeTag67(vmd.blockMask);
        KIVConfigPolygonList t68{};
        (void)d().decodeTag68(t68);
        releaseKIVConfigPolygonList(t68);
        KIVConfigTag69 t69{};
        (void)d().decodeTag69(t69);
        KIVConfigTag71 t71{};
        (void)d().decodeTag71(t71);
        KIVConfigTag73 t73{};
        (void)d().decodeTag73(t73);
        releaseKIVConfigPolygonList(t73.polygons);
        KIVConfigTag76 t76{};
        (void)d().decodeTag76(t76);
        KIVConfigTag78 t78{};
        (void)d().decodeTag77(t78.areas);
        (void)d().decodeTag78(t78);
        releaseKIVConfigMaskingAreas(t78.areas);
        RofoZones zones{};
        for (bool ff11 : {false, true}) {
            if (ff11 ? d().decodeTagFF11(zones) : d().decodeTag81(zones)) {
                check(zones.count <= RofoZones::maxEntries);
                for (std::uint32_t i = 0; i < zones.count; ++i) {
                    // A stored value of 13 is the highest allowed, which makes 16 points once the
                    // 3 is added back. The item's computed size is bounded separately, since
                    // attributes count towards it as well.
                    check(zones.entries[i]->pointCountMinus3 <= 13 &&
                          kivConfigAttributedItemBytes(*zones.entries[i]) <= KIVConfigAttributedPolygon::maxItemBytes);
                }
            }
            // Released inside the loop, before the second pass reads the other tag form into the
            // same structure.
            releaseKIVConfigAttributedPolygonList(zones);
        }
        ShipArea ship{};
        if (d().decodeTag89(ship)) check(ship.pointCount() <= ShipArea::maxPoints);
        releaseKIVConfigShipArea(ship);
        CalibrationLines lines{};
        if (d().decodeTagFF10(lines)) check(lines.segmentCount <= CalibrationLines::maxSegments);
        KIVConfigTag8101 image{};
        // An image without cells passes; one that has them must hold exactly as many as its grid
        // calls for.
        if (d().decodeTag8101(image)) check(!image.hasCells() || image.cellCount == image.gridCellCount());
        releaseKIVConfigTag8101(image);
        KIVConfigTag8102 blobs{};
        (void)d().decodeTag8102(blobs);
        releaseKIVConfigTag8102(blobs);
        // Tags 86 and 93 are written only; their layouts through the free readers.
        BitReader p86 = decoder.getTagReader();
        (void)decodeKIVConfigTag66(p86, t66);
        BitReader p93 = decoder.getTagReader();
        KIVConfigTag93 t93{};
        (void)decodeKIVConfigTag93(p93, t93);
        releaseKIVConfigPolygonList(t93.polygons);
    }

    // The shared blocks over the payload as it stands.
    auto mask = std::make_unique<KIVConfigBlockMask>();
    BitReader r = decoder.getTagReader();
    for (bool withReference : {false, true}) {
        // r stays at the start of the payload, and every attempt reads through a copy. Otherwise
        // the second pass would begin where the first one stopped.
        BitReader m = r;
        if (decodeKIVConfigBlockMask(m, *mask, withReference)) {
            check(mask->bitCount() < KIVConfigBlockMask::maxBits);
            // The buffer is sized from the reader's position after decoding plus 8 bytes: a
            // position of 110 gives 118. The spare bytes also keep the buffer from being empty.
            std::vector<std::uint8_t> out(m.bytePosition() + 8);
            BitWriter w(out.data(), static_cast<std::uint32_t>(out.size()));
            check(encodeKIVConfigBlockMask(w, *mask));
        }
    }
    KIVConfigPolygonList list{};
    BitReader p = r;
    if (decodeKIVConfigPolygonList(p, list)) {
        check(list.count <= KIVConfigPolygonList::maxEntries);
        std::vector<std::uint8_t> out(p.bytePosition() + 8);
        BitWriter w(out.data(), static_cast<std::uint32_t>(out.size()));
        check(encodeKIVConfigPolygonList(w, list));
        // Stricter than fitting the buffer: writing the list again must not take more bytes than
        // the reader's position shows.
        check(w.byteLength() <= p.bytePosition());
    }
    releaseKIVConfigPolygonList(list);
    std::uint32_t ticks;
    BitReader t = r;
    // ticks has no initial value and is read only after a successful decode. The conversion to an
    // interval time and back must lose nothing.
    if (decodeKIVConfigIntervalTime(t, ticks)) check(intervalTimeToTicks(intervalTimeFromTicks(ticks)) == ticks);
}

// The typed writer of the tag, then the tag read back and written again.
void reencode(const C_KIVConfigDecoder& decoder, std::vector<std::uint8_t>& first, std::vector<std::uint8_t>& second) {
    // Typed writers may write more than they read: histograms re-coded in
    // the stream's codes 1 and 2 take up to 23 bits a value.
    const std::uint32_t capacity = decoder.getTagPayloadLength() + 1024;
    // Refilling with zeros removes the previous tag's bytes. Both buffers start out equal, so a
    // difference found later comes from the writing.
    first.assign(capacity, 0);
    C_KIVConfigEncoder e(BitWriter(first.data(), capacity));
    // The blob's own version: tag 1 takes its grid size from it.
    check(e.begin(decoder.getVersion()));
    const KIVConfigTranscode t = transcodeKIVConfigTag(decoder, e);
    // The buffer has room to spare, so a failed write is an error. Any other result except Written
    // just means there is nothing to compare for this tag.
    check(t != KIVConfigTranscode::WriteFailed);
    if (t != KIVConfigTranscode::Written) return;
    check(e.finish());
    // Taken after finish, so that the length includes whatever finish adds.
    const std::uint32_t n = e.getWriter().byteLength();
    C_KIVConfigDecoder again;
    // The reader is limited to the n bytes written and cannot run into the zeros behind them.
    check(again.open(BitReader(first.data(), n)));
    check(again.getTagId() == decoder.getTagId());
    second.assign(capacity, 0);
    C_KIVConfigEncoder e2(BitWriter(second.data(), capacity));
    // The version comes from the bytes just read back, not from the original decoder, so a version
    // lost in the first write can show up here.
    check(e2.begin(again.getVersion()));
    // The first pass may decline a tag, but this one may not: what the writer produced has to be
    // accepted again.
    check(transcodeKIVConfigTag(again, e2) == KIVConfigTranscode::Written);
    check(e2.finish());
    check(e2.getWriter().byteLength() == n && std::memcmp(first.data(), second.data(), n) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Exactly 1048576 bytes are still accepted. The limit also keeps the size within 32 bits for
    // the casts and sums that follow.
    if (size > 1 << 20) return 0;
    const std::vector<std::uint8_t> original(data, data + size);
    const auto n = static_cast<std::uint32_t>(size);
    std::vector<std::uint8_t> first;
    std::vector<std::uint8_t> second;

    C_KIVConfigDecoder d;
    d.open(BitReader(data, n));
    int tags = 0;
    while (d.hasTag()) {
        // Header and payload must both lie inside the input before anything reads them. A tag at
        // offset 4 with a 4-byte header and 10 payload bytes needs n to be at least 18.
        check(d.getTagStart() >= data && d.getTagStart() + d.getTagHeaderSize() + d.getTagPayloadLength() <= data + n);
        (void)checkKIVConfigTag(d);
        readEverything(d);
        reencode(d, first, second);
        ++tags;
        d.nextTag();
    }
    // Once no tag is left, the decoder must give a reason for stopping, for an empty input too.
    check(d.getWalkEnd() != KIVConfigWalkEnd::None);
    C_KIVConfigDecoder w;
    w.openWithoutVersion(BitReader(data, n));

    // Where an encoder would append to the blob.
    std::vector<std::uint8_t> copy(original);
    // The encoder needs writable memory, and the input is const, so it works on the copy.
    C_KIVConfigEncoder e(BitWriter(copy.data(), n));
    // A position equal to n is valid and means appending directly behind the last byte.
    if (e.seekToEnd()) check(e.getWriter().bytePosition() <= n);
    // Seeking may only look: the copy has to be unchanged whether or not an end was found.
    check(copy == original);
    // The size test keeps memcmp away from the pointers of an empty input, which may be null.
    check(size == 0 || std::memcmp(data, original.data(), size) == 0);
    return tags >= 0 ? 0 : 1;
}
