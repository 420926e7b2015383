/*
 * Checks the object decoder against records built byte by byte, so each expected value can be
 * worked out from the packed input. The helpers at the top pack polygon, box and Huffman payloads,
 * and fullObjectRecord strings 24 sub-tags together behind an object header. A decode call reads
 * the header and stops on the first sub-tag; the typed readers then read that sub-tag, and
 * nextSubTag moves on until hasSubTag turns false. Walk gathers what such a pass yields so that
 * two passes can be compared. Later tests run the decoder against simpler second implementations
 * or against the packed fields, with cuts, flipped bits, bit offsets and the vector path switched
 * on and off.
 */
#include "common/share/vcd/metadata/object_decoder.h"

#include "common/foundation/tracked_memory_testing.h"
#include "common/share/vcd/metadata/huffman/huffman_code.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "support/out_of_memory.h"
#include "object_record_builder.h"
#include "shape_expectations.h"
#include "support/vector_paths_switch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A polygon payload laid out field by field: A = B = 1 (8-bit fields).
Bytes polygonPayload(std::uint32_t k, std::uint32_t e, const std::vector<std::pair<int, int>>& deltas) {
    // The fixed fields take 4 + 7 * 16 + 4 = 120 bits, so the header is exactly 15 bytes and the
    // deltas start on a byte boundary. The caller must keep each delta within e + 1 signed bits:
    // with e = 6 that is -64 to 63.
    vcdtest::BitPacker b;
    b.bits(1, 2).bits(1, 2);
    b.bits(-10, 8).bits(20, 8);  // x0, y0
    // The stored extents are one less than the difference, unlike those of a box payload: 39 gives
    // x1 = -10 + 39 + 1 = 30 and 29 gives y1 = 20 + 29 + 1 = 50.
    b.bits(39, 8).bits(29, 8);               // x1 - x0 - 1, y1 - y0 - 1
    b.bits(20, 8).bits(15, 8);               // centre, relative
    // The base is the one point after the corner that is not added to it, so it comes out as (10,
    // 50) and not as (0, 70).
    b.bits(10, 8).bits(50, 8);   // base, absolute
    b.bits(0, 8).bits(0, 8);                 // start, relative
    b.bits(799, 16);                        // area - 1
    // k is the announced number of deltas and is written as given, whatever the size of the list.
    // Tests use this to announce more deltas than the payload holds. The field e stores the delta
    // width less one, hence e + 1 in the loop.
    b.bits(k, 16).bits(e, 4);
    for (auto [dx, dy] : deltas) b.bits(dx, e + 1).bits(dy, e + 1);
    return b.align().take();
}

// A box payload: A = 0 (4-bit corner), B = 1 (8-bit relative fields).
Bytes boxPayload(std::uint32_t codes, std::uint32_t codeBits = 16) {
    // The 2-bit selectors give widths of 4 * value + 4: 0 means 4 bits and 1 means 8 bits. The
    // area and the count that follow the 8-bit relative fields are 16 bits wide here.
    vcdtest::BitPacker b;
    b.bits(0, 2).bits(1, 2);
    b.bits(3, 4).bits(5, 4);                   // x0, y0
    b.bits(30, 8).bits(40, 8);                 // x1, y1 relative
    b.bits(15, 8).bits(20, 8);                 // centre
    b.bits(1, 8).bits(2, 8);                   // start
    b.bits(1200, 16).bits(codes, codeBits);    // area, code count
    // The codes are 3 bits each and run 0 to 7 in turn, so code i must read back as i % 8. A
    // codeBits other than 16 also leaves the codes out, and the payload then ends right after the
    // count.
    for (std::uint32_t i = 0; i < codes && codeBits == 16; ++i) b.bits(i % 8, 3);
    return b.align().take();
}

// Gives one histogram run as it stands in a payload: a byte with the code number, then the encoded
// values. The code number is the first byte of the result, which the failure tests rely on when
// they overwrite it.
Bytes huffmanRun(std::uint32_t code, const std::vector<unsigned char>& values) {
    // Room for three bytes per value and four more; the encoder gets the size of this buffer, and
    // the resize below cuts it down to what was used.
    Bytes out(values.size() * 3 + 4, 0);
    std::uint32_t bits = huffmanEncode(code, out.data(), static_cast<std::uint32_t>(out.size()), values.data(),
                                       static_cast<std::uint32_t>(values.size()), 0);
    // The encoder returns a number of bits, which is rounded up to whole bytes: 13 bits keep (13 +
    // 7) / 8 = 2 bytes. The next run in a colour payload therefore starts on a byte boundary.
    out.resize((bits + 7) / 8);
    Bytes r{static_cast<std::uint8_t>(code)};
    r.insert(r.end(), out.begin(), out.end());
    return r;
}

// A repeatable pattern in which neighbouring bins differ, so swapped or shifted bins show up. The
// remainder keeps the values at 250 or below: ramp(128, 3) holds 249 at index 83 and wraps to 252
// % 251 = 1 at index 84.
std::vector<unsigned char> ramp(std::size_t n, int mul) {
    std::vector<unsigned char> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>((i * static_cast<std::size_t>(mul)) % 251);
    return v;
}

// What a walk over a record collects; compared between two decodes.
struct Walk {
    // One entry per sub-tag in the order met, with the reader's result at the same index in
    // results. A sub-tag that walk has no reader for is entered as true.
    std::vector<std::uint8_t> ids;
    std::vector<bool> results;
    std::int16_t dx = 0, dy = 0;
    std::uint32_t duration = 0;
    std::uint16_t texture = 0, signal = 0;
    std::uint32_t split = 0;
    // Polygons go to current and first, boxes to box and firstBox. The same decoder methods read
    // both kinds, so with a single pair of targets the later sub-tag in a record would replace the
    // earlier one.
    VCDObjectProperties current{}, first{}, box{}, firstBox{};
    std::uint32_t firstOccurrence = 0, firstBoxOccurrence = 0;
    std::uint8_t certainty = 0, objectClass = 0;
    std::uint8_t colour[128] = {}, grey[16] = {}, hsv[192] = {}, rawGrey[16] = {};
    VCDGlobalPosition position{};
    VCDObjectSubTag20 tag20{};
    std::uint16_t speed = 0;
    VCDViewedArea area{};
    std::uint8_t source = 0;
    bool sourceFlag1 = false, sourceFlag2 = false;
    VCDObjectPath path{};
    std::uint32_t detectorId = 0, detectorCertainty = 0;
    std::uint8_t detectorType = 0;

    bool operator==(const Walk& o) const {
        // The parameters are references to arrays, so sizeof covers the whole array. Passed by
        // value they would turn into pointers and only the first few bytes would be compared.
        auto bytes = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        auto point = [](const C_VCDPolygonShape::Point& a, const C_VCDPolygonShape::Point& b) {
            return a.x == b.x && a.y == b.y;
        };
        // Compares shapes by field and only as far as their counts reach. The counts are checked
        // first, so the loops below may use those of a for both sides.
        auto shape = [&](const VCDObjectProperties& a, const VCDObjectProperties& b) {
            if (a.box.x0 != b.box.x0 || a.box.y0 != b.box.y0 || a.box.x1 != b.box.x1 || a.box.y1 != b.box.y1 ||
                !point(a.center, b.center) || !point(a.base, b.base) || !point(a.start, b.start) || a.area != b.area ||
                a.pointCount != b.pointCount || a.codeCount != b.codeCount || a.deltaBits != b.deltaBits) {
                return false;
            }
            for (std::uint32_t i = 0; i < a.pointCount; ++i)
                if (!point(a.points[i], b.points[i])) return false;
            // Codes are packed two to a byte, so the length is rounded up: 5 codes compare 3
            // bytes, which takes in the half byte after the last code.
            return std::memcmp(a.codes, b.codes, (a.codeCount + 1) / 2) == 0;
        };
        const auto& p = position;
        const auto& q = o.position;
        // These structures are compared member by member, because memcmp would also look at
        // padding bytes, whose contents the language leaves open.
        const bool samePosition = p.flags == q.flags && p.x == q.x && p.y == q.y && p.z == q.z &&
                                  p.zSpread == q.zSpread && p.spreadA == q.spreadA && p.spreadB == q.spreadB &&
                                  p.heading == q.heading;
        const bool sameTag20 = tag20.flags == o.tag20.flags && tag20.value1 == o.tag20.value1 &&
                               tag20.value2 == o.tag20.value2 && tag20.value3 == o.tag20.value3 &&
                               tag20.value4 == o.tag20.value4 && tag20.value5 == o.tag20.value5 &&
                               tag20.value6 == o.tag20.value6;
        bool samePath = path.timestampStart == o.path.timestampStart && path.count == o.path.count;
        // The loop runs only while samePath holds, so paths of different lengths are settled by
        // their counts and no point is compared beyond the shorter one.
        for (std::uint16_t i = 0; samePath && i < path.count; ++i) samePath = point(path.points[i], o.path.points[i]);
        return ids == o.ids && results == o.results && dx == o.dx && dy == o.dy && duration == o.duration &&
               texture == o.texture && signal == o.signal && split == o.split && shape(current, o.current) &&
               shape(first, o.first) && shape(box, o.box) && shape(firstBox, o.firstBox) &&
               firstOccurrence == o.firstOccurrence && certainty == o.certainty && objectClass == o.objectClass &&
               bytes(colour, o.colour) && bytes(grey, o.grey) && bytes(hsv, o.hsv) && bytes(rawGrey, o.rawGrey) &&
               samePosition && sameTag20 && samePath && speed == o.speed && area.metricSize == o.area.metricSize &&
               area.metricWidth == o.area.metricWidth && area.metricHeight == o.area.metricHeight &&
               source == o.source && sourceFlag1 == o.sourceFlag1 && sourceFlag2 == o.sourceFlag2 &&
               detectorId == o.detectorId && detectorType == o.detectorType &&
               detectorCertainty == o.detectorCertainty;
    }
};

// Reads a record from the decoder's current sub-tag to the end. The decoder must already stand on
// the first sub-tag, which a successful decode leaves it on. A reader that fails is noted in
// results and the walk goes on with the next sub-tag, so one bad payload does not hide the ones
// after it.
Walk walk(C_VCDObjectDecoder& d) {
    Walk w;
    // The shapes are brought to a known state first, since the comparison looks at them even when
    // the record has no sub-tag that fills them.
    initVCDObjectProperties(w.current);
    initVCDObjectProperties(w.first);
    initVCDObjectProperties(w.box);
    initVCDObjectProperties(w.firstBox);
    while (d.hasSubTag()) {
        bool ok = true;
        switch (d.getSubTagId()) {
            case VCD_ObjectMotionTag: ok = d.decodeObjectMotion(w.dx, w.dy, w.duration); break;
            case VCD_ObjectStatisticsTag: ok = d.decodeObjectStatistics(w.texture, w.signal); break;
            // Split info is read twice from the same sub-tag, once into a variable and once
            // through the form that takes a null pointer. Both must succeed, which also shows that
            // reading does not use the sub-tag up.
            case VCD_ObjectSplitInfoTag: ok = d.decodeObjectSplitInfo(w.split) && d.decodeObjectSplitInfo(nullptr); break;
            // The same method serves the box tag here and the polygon tag below; the layout it
            // reads follows from the sub-tag the decoder stands on.
            case VCD_ObjectCurrentShapeTag: ok = d.decodeObjectCurrentShape(w.box); break;
            case VCD_ObjectFirstShapeTag: ok = d.decodeObjectFirstShape(w.firstBox, w.firstBoxOccurrence); break;
            case VCD_ObjectCurrentPolygonShapeTag: ok = d.decodeObjectCurrentShape(w.current); break;
            case VCD_ObjectFirstPolygonShapeTag: ok = d.decodeObjectFirstShape(w.first, w.firstOccurrence); break;
            case VCD_ObjectClassTag: ok = d.decodeObjectClass(w.certainty, w.objectClass); break;
            case VCD_ObjectColorHistogramTag: ok = d.decodeObjectColorHistogram(w.colour, w.grey); break;
            case VCD_ObjectHSVHistogramTag: ok = d.decodeObjectHSVHistogram(w.hsv); break;
            case VCD_ObjectGlobalPositionTag: ok = d.decodeObjectGlobalPosition(w.position); break;
            case VCD_ObjectSubTag20: ok = d.decodeObjectSubTag20(w.tag20); break;
            case VCD_ObjectGreyHistogramTag: ok = d.decodeObjectGreyHistogram(w.rawGrey); break;
            case VCD_ObjectMetricMotionTag: ok = d.decodeObjectVelocity(w.speed); break;
            case VCD_ObjectMetricSizeTag: ok = d.decodeObjectViewedArea(w.area); break;
            case VCD_ObjectVideoSourceTag: ok = d.decodeObjectVideoSource(w.source, w.sourceFlag1, w.sourceFlag2); break;
            case VCD_ObjectPathTag: ok = d.decodeObjectPath(w.path); break;
            case VCD_ObjectDetectorInfoTag:
                ok = d.decodeObjectDetectorInfo(w.detectorId, w.detectorType, w.detectorCertainty);
                break;
            default: break;  // sub-tags without a reader are skipped
        }
        // The id has to be taken before nextSubTag, which makes another sub-tag the current one.
        // The result of nextSubTag is not needed, as the loop condition asks hasSubTag.
        w.ids.push_back(d.getSubTagId());
        w.results.push_back(ok);
        d.nextSubTag();
    }
    return w;
}

// Builds the reference record: an object header and 24 sub-tags in rising order of their ids. The
// header is 4 bytes of id, 1 of flags and 4 of extra id, 9 in all. Other tests cut the record at
// that point to put its sub-tags behind other headers, so a change to the header has to be carried
// over there.
Bytes fullObjectRecord() {
    ObjectRecordBuilder b;
    // The idle flag is what announces the extra id that follows the flags byte. Without the flag,
    // those four bytes would be read as the start of the first sub-tag.
    b.u32(0x01020304).u8(VCD_OBJECT_IDLE | VCD_OBJECT_ALARM).u32(0xCAFEF00D);
    b.subTag(VCD_ObjectMotionTag, {0xFF, 0xF0, 0x00, 0x20, 0x00, 0x03});  // (-16, 32), D = 3
    b.subTag(VCD_ObjectStatisticsTag, {0x00, 0x08, 0x01, 0x00});
    b.subTag(VCD_ObjectSplitInfoTag, {0x00, 0x00, 0x00, 0x2A});
    b.subTag(VCD_ObjectMergeInfoTag, {0x00, 0x00, 0x00, 0x2B});
    b.subTag(VCD_ObjectCurrentShapeTag, boxPayload(5));
    // A first-shape payload is a 32-bit occurrence value, here 0x00010000, followed by the same
    // layout as a current shape. The polygon form further down is put together in the same way.
    Bytes first{0x00, 0x01, 0x00, 0x00};
    Bytes box = boxPayload(2);
    first.insert(first.end(), box.begin(), box.end());
    b.subTag(VCD_ObjectFirstShapeTag, first);
    b.subTag(VCD_ObjectClassTag, {80, 1});
    // The payload opens with a zero byte, then come the run of 128 colour bins and the run of 16
    // grey bins, each with its own code number. The HSV payload has the same opening byte but a
    // single run of 192.
    Bytes colour{0};
    for (auto v : huffmanRun(1, ramp(128, 3))) colour.push_back(v);
    for (auto v : huffmanRun(2, ramp(16, 5))) colour.push_back(v);
    b.subTag(VCD_ObjectColorHistogramTag, colour);  // fragmented: longer than 63 bytes
    Bytes hsv{0};
    for (auto v : huffmanRun(1, ramp(192, 7))) hsv.push_back(v);
    b.subTag(VCD_ObjectHSVHistogramTag, hsv);
    // Global position: metres, x = 2.5 (160/64), y = -1 (-64/64), height 0.5 with spread 2, spreads, heading.
    b.subTag(VCD_ObjectGlobalPositionTag,
             vcdtest::BitPacker().bits(0, 1).bits(160, 31).bits(-64, 32).bits(1, 1).bits(1, 1).bits(32, 22).bits(100, 8)
                 .bytes({25, 50, 0xC0}).take());
    b.subTag(VCD_ObjectRawFeaturesTag, {1, 2, 3});
    b.subTag(VCD_ObjectConcurrentIdTag, {0, 0, 0, 9});
    // The deltas lead from the start (-10, 20) to (30, 20), (30, 50), (-10, 50) and back to (-10,
    // 20). With e = 6 each component takes 7 bits, enough for 40 and -40.
    b.subTag(VCD_ObjectCurrentPolygonShapeTag, polygonPayload(4, 6, {{40, 0}, {0, 30}, {-40, 0}, {0, -30}}));
    Bytes firstPolygon{0x00, 0x00, 0x10, 0x00};
    // The delta in the middle is zero in both components, so three deltas are announced but only
    // two points are expected.
    Bytes poly = polygonPayload(3, 6, {{40, 0}, {0, 0}, {0, 30}});
    firstPolygon.insert(firstPolygon.end(), poly.begin(), poly.end());
    b.subTag(VCD_ObjectFirstPolygonShapeTag, firstPolygon);
    // After the two flag bits come eight 32-bit words. The first three and the last are separate
    // values, while words 4 and 5 and words 6 and 7 join into two 64-bit values with the high word
    // first.
    b.subTag(VCD_ObjectSubTag20, vcdtest::BitPacker().bits(1, 1).bits(1, 1).bytes({0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3}).bytes(
                                         {0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 8}).take());
    b.subTag(VCD_ObjectGreyHistogramTag, ramp(16, 11));
    b.subTag(VCD_ObjectMetricMotionTag, {0x01, 0x00});
    b.subTag(VCD_ObjectMetricSizeTag, {0x03, 0xE8, 0x00, 0xC8, 0x01, 0x2C});
    // The first byte is the source number. The two flags come from the second byte, where 0x80
    // sets the first flag and leaves the second clear.
    b.subTag(VCD_ObjectVideoSourceTag, {7, 0x80});
    // Path: 3 points, A = 0 (4-bit start), E = 3 (4-bit deltas).
    b.subTag(VCD_ObjectPathTag, vcdtest::BitPacker().bits(0x00000064, 32).bits(0, 2).bits(3, 4).bits(0, 2).bits(-3, 4).bits(5, 4)
                                    .bits(2, 16).bits(2, 4).bits(-1, 4).bits(7, 4).bits(0, 4).take());
    b.subTag(VCD_ObjectDetectorInfoTag, {0, 0, 0, 5, 9, 0, 0, 0x12, 0x34});
    b.subTag(VCD_ObjectHadAlarmTag, {1});
    b.subTag(VCD_ObjectResearchTag, {1, 2});
    b.subTag(VCD_ObjectResearchGroundTruthIdTag, {0, 0, 0, 1});
    return b.bytes;
}

// Reads the reference record once and compares each decoded field with the value worked out from
// the packed bytes. The later tests that compare whole walks only show that two passes agree; this
// one ties the values themselves to the layout.
TEST(ObjectDecoder, ReadsEverySubTagOfAHandBuiltRecord) {
    const Bytes record = fullObjectRecord();
    C_VCDObjectDecoder d;
    ASSERT_TRUE(d.decode(record.data(), static_cast<std::uint32_t>(record.size())));
    EXPECT_EQ(d.getObjectId(), 0x01020304u);
    EXPECT_EQ(d.getObjectFlags(), VCD_OBJECT_IDLE | VCD_OBJECT_ALARM);
    EXPECT_TRUE(d.hasExtraId());
    EXPECT_EQ(d.getExtraId(), 0xCAFEF00Du);
    const Walk w = walk(d);

    const std::vector<std::uint8_t> ids{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 16, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 112, 113};
    EXPECT_EQ(w.ids, ids);
    for (std::size_t i = 0; i < w.results.size(); ++i) {
        EXPECT_TRUE(w.results[i]) << "sub-tag " << int(w.ids[i]);
    }
    // The walk ends at the end of the record.
    EXPECT_EQ(d.getErrorFlags(), std::uint32_t{INCOMPLETE_INPUT});

    EXPECT_EQ(w.dx, -16);
    EXPECT_EQ(w.dy, 32);
    // The stored duration is scaled on reading: 3 becomes 1800.
    EXPECT_EQ(w.duration, 1800u);
    EXPECT_EQ(w.texture, 8);
    EXPECT_EQ(w.signal, 256);
    EXPECT_EQ(w.split, 42u);

    // Box shape: corner (3, 5), extents relative to it, foot point.
    EXPECT_EQ(w.box.box.x0, 3);
    EXPECT_EQ(w.box.box.y0, 5);
    EXPECT_EQ(w.box.box.x1, 33);
    EXPECT_EQ(w.box.box.y1, 45);
    EXPECT_EQ(w.box.center.x, 18);
    EXPECT_EQ(w.box.center.y, 25);
    EXPECT_EQ(w.box.start.x, 4);
    EXPECT_EQ(w.box.start.y, 7);
    // A box payload has no base field, so the base is derived as the middle of the lower edge: x
    // is halfway between 3 and 33, and y is y1.
    EXPECT_EQ(w.box.base.x, 18);  // (30 + 2 * 3) / 2
    EXPECT_EQ(w.box.base.y, 45);
    EXPECT_EQ(w.box.area, 1200);
    ASSERT_EQ(w.box.codeCount, 5u);
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(w.box.code(i), i % 8);
    EXPECT_EQ(w.box.pointCount, 0u);
    EXPECT_EQ(w.firstBoxOccurrence, 0x00010000u);
    EXPECT_EQ(w.firstBox.codeCount, 2u);

    EXPECT_EQ(w.certainty, 80);
    EXPECT_EQ(w.objectClass, 1);
    EXPECT_STREQ(vcdObjectClassName(w.objectClass), "Person");
    EXPECT_EQ(Bytes(w.colour, w.colour + 128), ramp(128, 3));
    EXPECT_EQ(Bytes(w.grey, w.grey + 16), ramp(16, 5));
    EXPECT_EQ(Bytes(w.hsv, w.hsv + 192), ramp(192, 7));

    EXPECT_EQ(w.position.flags, VCDGlobalPosition::HEIGHT | VCDGlobalPosition::HEIGHT_SPREAD |
                                    VCDGlobalPosition::SPREAD_AND_HEADING);
    EXPECT_FLOAT_EQ(w.position.x, 2.5f);
    EXPECT_FLOAT_EQ(w.position.y, -1.0f);
    EXPECT_FLOAT_EQ(w.position.z, 0.5f);
    // The spreads are stored in fiftieths: 100 gives 2.0, 25 gives 0.5 and 50 gives 1.0.
    EXPECT_FLOAT_EQ(w.position.zSpread, 2.0f);
    EXPECT_FLOAT_EQ(w.position.spreadA, 0.5f);
    EXPECT_FLOAT_EQ(w.position.spreadB, 1.0f);
    // The heading byte is signed and 256 steps make a full turn: 0xC0 is -64, which is minus a
    // quarter turn.
    EXPECT_FLOAT_EQ(w.position.heading, -64.0f * 2.0f * 3.14159265f / 256.0f);

    // Polygon: corner (-10, 20), box x1 = x0 + 39 + 1, centre and start relative.
    EXPECT_EQ(w.current.box.x0, -10);
    EXPECT_EQ(w.current.box.y0, 20);
    EXPECT_EQ(w.current.box.x1, 30);
    EXPECT_EQ(w.current.box.y1, 50);
    EXPECT_EQ(w.current.center.x, 10);
    EXPECT_EQ(w.current.center.y, 35);
    EXPECT_EQ(w.current.base.x, 10);
    EXPECT_EQ(w.current.base.y, 50);
    EXPECT_EQ(w.current.area, 800);
    // deltaBits holds the real width, the stored 6 plus 1.
    EXPECT_EQ(w.current.deltaBits, 7u);
    ASSERT_EQ(w.current.pointCount, 4u);
    EXPECT_EQ(w.current.points[0].x, 30);
    EXPECT_EQ(w.current.points[1].y, 50);
    EXPECT_EQ(w.current.points[3].x, -10);
    EXPECT_EQ(w.current.points[3].y, 20);
    // A zero delta adds no point.
    EXPECT_EQ(w.firstOccurrence, 0x1000u);
    EXPECT_EQ(w.first.pointCount, 2u);

    EXPECT_EQ(w.tag20.flags, 3);
    EXPECT_EQ(w.tag20.value3, 3u);
    EXPECT_EQ(w.tag20.value4, 0x0000000400000005ull);
    EXPECT_EQ(w.tag20.value5, 0x0000000600000007ull);
    EXPECT_EQ(w.tag20.value6, 8u);
    EXPECT_EQ(Bytes(w.rawGrey, w.rawGrey + 16), ramp(16, 11));
    EXPECT_EQ(w.speed, 256);
    EXPECT_EQ(w.area.metricSize, 1000);
    EXPECT_TRUE(w.area.hasWidth);
    EXPECT_EQ(w.area.metricWidth, 200);
    EXPECT_TRUE(w.area.hasHeight);
    EXPECT_EQ(w.area.metricHeight, 300);
    EXPECT_EQ(w.source, 7);
    EXPECT_TRUE(w.sourceFlag1);
    EXPECT_FALSE(w.sourceFlag2);
    EXPECT_EQ(w.path.timestampStart, 100u);
    // The count stored in the payload is 2, because it counts deltas; the start point comes on top
    // of it. From (-3, 5) the deltas (2, -1) and (7, 0) lead to (-1, 4) and (6, 4).
    ASSERT_EQ(w.path.count, 3);
    EXPECT_EQ(w.path.points[0].x, -3);
    EXPECT_EQ(w.path.points[0].y, 5);
    EXPECT_EQ(w.path.points[1].x, -1);
    EXPECT_EQ(w.path.points[1].y, 4);
    EXPECT_EQ(w.path.points[2].x, 6);
    EXPECT_EQ(w.path.points[2].y, 4);
    EXPECT_EQ(w.detectorId, 5u);
    EXPECT_EQ(w.detectorType, 9);
    EXPECT_EQ(w.detectorCertainty, 0x1234u);
}

// Joining fragments must not be done inside the caller's buffer: the colour and HSV payloads are
// split, and moving their pieces together in place would change the bytes and spoil a second
// decode. Running a used decoder again also shows that decode clears the error flag and the
// position left by the first walk.
TEST(ObjectDecoder, DecodingTwiceGivesTheSameRecordAndLeavesTheBytesAlone) {
    const Bytes original = fullObjectRecord();
    Bytes record = original;
    C_VCDObjectDecoder first;
    ASSERT_TRUE(first.decode(record.data(), static_cast<std::uint32_t>(record.size())));
    const Walk a = walk(first);
    EXPECT_EQ(record, original);
    C_VCDObjectDecoder second;
    ASSERT_TRUE(second.decode(record.data(), static_cast<std::uint32_t>(record.size())));
    const Walk b = walk(second);
    EXPECT_EQ(record, original);
    EXPECT_TRUE(a == b);
    // The same decoder over the same bytes again.
    ASSERT_TRUE(first.decode(record.data(), static_cast<std::uint32_t>(record.size())));
    EXPECT_TRUE(walk(first) == a);
}

TEST(ObjectDecoder, ExtensionAndFaceRecordsCarryEverySubTagToo) {
    // The sub-tags of the full object record behind the other two headers.
    const Bytes object = fullObjectRecord();
    // Skips the 9 header bytes: 4 for the id, 1 for the flags and 4 for the extra id.
    const Bytes subTags(object.begin() + 9, object.end());
    C_VCDObjectDecoder plain;
    ASSERT_TRUE(plain.decode(object.data(), static_cast<std::uint32_t>(object.size())));
    const Walk reference = walk(plain);

    Bytes extension = ObjectRecordBuilder().u32(0x0A0B0C0D).u8(4).u8(0x81).bytes;
    extension.insert(extension.end(), subTags.begin(), subTags.end());
    // The header of a face record has the id, a flags byte and seven 16-bit values. Flag 0x40 adds
    // a 32-bit extra at the end, here 8. In an object header the same bit adds no field.
    Bytes face = ObjectRecordBuilder().u32(0x0E).u8(0x40).u16(1).u16(2).u16(3).u16(4).u16(5).u16(6).u16(7).u32(8).bytes;
    face.insert(face.end(), subTags.begin(), subTags.end());

    C_VCDObjectExtensionDecoder x;
    C_VCDFaceObjectDecoder f;
    struct Case {
        const char* name;
        C_VCDObjectDecoder& decoder;
        Bytes bytes;
    };
    Case cases[] = {{"extension", x, extension}, {"face", f, face}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes original = c.bytes;
        // The call goes through a reference to the base class, so the header layout has to be
        // picked by the object's real type. Read with the plain object layout, the fields checked
        // after the loop would not come out.
        ASSERT_TRUE(c.decoder.decode(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size())));
        const Walk first = walk(c.decoder);
        // Walk holds no header fields, so a walk behind a different header can equal the one of
        // the plain record.
        EXPECT_TRUE(first == reference);
        ASSERT_TRUE(c.decoder.decode(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size())));
        EXPECT_TRUE(walk(c.decoder) == first);
        EXPECT_EQ(c.bytes, original);
    }
    EXPECT_EQ(x.getObjectId(), 0x0A0B0C0Du);
    EXPECT_EQ(x.getExtensionKind(), 4);
    EXPECT_EQ(f.getFaceExtra(), 8u);
}

// Covers which header flags add a field, and what happens when the record ends inside the header.
// The failing cases are checked for the result alone, since the getters say nothing useful about a
// header that was not read.
TEST(ObjectDecoder, Headers) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool decodes;
        std::uint32_t extra;
        std::uint8_t firstSubTag;
    };
    const Case cases[] = {
        {"idle flag announces the extra id", ObjectRecordBuilder().u32(7).u8(0x20).u32(99).subTag(6, {1, 2}).bytes, true,
         99, 6},
        {"alarm flag reads the sub-tag at once", ObjectRecordBuilder().u32(7).u8(0x40).subTag(6, {1, 2}).bytes, true, 0, 6},
        {"idle flag without the extra id", ObjectRecordBuilder().u32(7).u8(0x20).u16(0).bytes, false, 0, 0},
        {"short id", Bytes{0, 0, 7}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_VCDObjectDecoder d;
        EXPECT_EQ(d.decode(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size())), c.decodes);
        if (!c.decodes) continue;
        EXPECT_EQ(d.getExtraId(), c.extra);
        EXPECT_EQ(d.hasExtraId(), c.extra != 0);
        EXPECT_EQ(d.getSubTagId(), c.firstSubTag);
        // A record with one sub-tag leaves no error flag after decode. The end of the input is
        // only noticed when nextSubTag looks for another sub-tag.
        EXPECT_EQ(d.getErrorFlags(), 0u);
    }
}

TEST(ObjectDecoder, ARecordFromAReaderStartsWhereTheReaderStands) {
    // Bytes before the record, and a partly read byte, which the record's
    // byte fields step over: each record kind walks its sub-tags as from the
    // record's own bytes, and its reader keeps the bits already read.
    const Bytes record = fullObjectRecord();
    C_VCDObjectDecoder plain;
    ASSERT_TRUE(plain.decode(record.data(), static_cast<std::uint32_t>(record.size())));
    const Walk expected = walk(plain);
    // The three starts are the record alone, three whole bytes before it, and five bits into the
    // record's first byte. For 29 bits the remainder is 29 & 7 = 5, which the decoder's reader has
    // to keep.
    for (std::uint32_t skipped : {0u, 3u * 8, 3u * 8 + 5}) {
        SCOPED_TRACE(testing::Message() << "bits before the record " << skipped);
        Bytes bytes(3, 0xEE);
        bytes.insert(bytes.end(), record.begin(), record.end());
        const std::uint32_t from = skipped == 0 ? 3 : 0;  // no bytes before: the reader is over the record alone
        BitReader r(bytes.data() + from, static_cast<std::uint32_t>(bytes.size() - from));
        ASSERT_TRUE(r.skipBits(skipped));
        C_VCDObjectDecoder d;
        ASSERT_TRUE(d.decode(r));
        BitReader after;
        d.getReader(after);
        EXPECT_EQ(after.bitPosition() & 7, skipped & 7);
        // The decoder's reader points into the caller's bytes and not into a copy, so the buffer
        // has to outlive the decoder's use of it.
        EXPECT_EQ(after.data(), r.data());
        // The full walk is compared only for starts on a byte boundary. With bits already read,
        // the partly read byte counts as used, so the reader has less left than the record holds.
        if ((skipped & 7) == 0) {
            EXPECT_TRUE(walk(d) == expected);
        }
    }
    const Bytes face = ObjectRecordBuilder().u8(0xEE).u32(1).u8(0).u16(1).u16(2).u16(3).u16(4).u16(5).u16(6).u16(7)
                           .subTag(6, {1, 2}).u8(0).bytes;  // a byte more: the partly read one counts as used
    BitReader r(face.data(), static_cast<std::uint32_t>(face.size()));
    // Bit 11 lies inside byte 1, the first byte of the id. Byte fields start at the beginning of
    // that byte, so the id still reads as 1. The bits already read only count against what is
    // left, which the spare byte at the end makes up for.
    ASSERT_TRUE(r.skipBits(8 + 3));
    C_VCDFaceObjectDecoder f;
    EXPECT_TRUE(f.decode(r));
    EXPECT_EQ(f.getObjectId(), 1u);
    EXPECT_EQ(f.getFaceValue3(), 7u);
    EXPECT_TRUE(f.hasSubTag());
    EXPECT_EQ(f.getSubTagId(), 6);
}

// Shows how the record kinds differ when no sub-tag follows. The object and extension forms return
// false although their header fields have been read and can be fetched; the face form returns true
// and reports the missing sub-tag only through the error flag. A caller of the face form therefore
// has to ask hasSubTag before reading.
TEST(ObjectDecoder, ARecordEndingAfterItsHeader) {
    const Bytes object = ObjectRecordBuilder().u32(1).u8(0).bytes;
    C_VCDObjectDecoder d;
    EXPECT_FALSE(d.decode(object.data(), static_cast<std::uint32_t>(object.size())));
    EXPECT_EQ(d.getErrorFlags(), std::uint32_t{INCOMPLETE_INPUT});
    EXPECT_FALSE(d.hasSubTag());

    const Bytes extension = ObjectRecordBuilder().u32(1).u8(4).u8(0x11).bytes;
    C_VCDObjectExtensionDecoder x;
    EXPECT_FALSE(x.decode(extension.data(), static_cast<std::uint32_t>(extension.size())));
    EXPECT_EQ(x.getExtensionKind(), 4);
    EXPECT_EQ(x.getExtensionFlags(), 0x11);

    // The face form takes its header alone as success.
    const Bytes face = ObjectRecordBuilder().u32(1).u8(0).u16(1).u16(2).u16(3).u16(4).u16(5).u16(6).u16(7).bytes;
    C_VCDFaceObjectDecoder f;
    EXPECT_TRUE(f.decode(face.data(), static_cast<std::uint32_t>(face.size())));
    EXPECT_EQ(f.getErrorFlags(), std::uint32_t{INCOMPLETE_INPUT});
    // One byte less cuts the last of the seven 16-bit values, and then even the face form fails.
    EXPECT_FALSE(f.decode(face.data(), static_cast<std::uint32_t>(face.size() - 1)));
}

TEST(ObjectDecoder, ExtensionAndFaceRecords) {
    const Bytes extension = ObjectRecordBuilder()
                                .u32(0x11)
                                .u8(6)
                                .u8(0x80)
                                .subTag(VCD_ObjectClassTag, {90, 3})
                                .subTag(VCD_ObjectCurrentPolygonShapeTag, polygonPayload(0, 0, {}))
                                .bytes;
    C_VCDObjectExtensionDecoder x;
    ASSERT_TRUE(x.decode(extension.data(), static_cast<std::uint32_t>(extension.size())));
    EXPECT_EQ(x.getObjectId(), 0x11u);
    EXPECT_EQ(x.getExtensionKind(), 6);
    EXPECT_EQ(x.getExtensionFlags(), 0x80);
    // The byte 0x80 goes to the extension flags, and the object flags stay 0: the two are kept
    // apart.
    EXPECT_EQ(x.getObjectFlags(), 0);
    std::uint8_t certainty = 0, cls = 0;
    EXPECT_TRUE(x.decodeObjectClass(certainty, cls));
    EXPECT_EQ(cls, 3);
    ASSERT_TRUE(x.nextSubTag());
    VCDObjectProperties shape;
    initVCDObjectProperties(shape);
    ASSERT_TRUE(x.decodeObjectCurrentShape(shape));
    // No points: the box corners become the polygon.
    ASSERT_EQ(shape.pointCount, 4u);
    EXPECT_EQ(shape.points[1].x, 30);
    EXPECT_EQ(shape.points[1].y, 20);
    EXPECT_EQ(shape.points[2].y, 50);
    C_VCDObjectDecoder plain;
    // A plain object decoder answers the extension getter as well, with 0.
    EXPECT_EQ(plain.getExtensionKind(), 0);

    const Bytes face = ObjectRecordBuilder()
                           .u32(0x22)
                           .u8(0x40)
                           .u16(10).u16(20).u16(30).u16(40)
                           .u16(100).u16(200).u16(300)
                           .u32(0x33)
                           .subTag(VCD_ObjectClassTag, {50, 8})
                           .bytes;
    C_VCDFaceObjectDecoder f;
    ASSERT_TRUE(f.decode(face.data(), static_cast<std::uint32_t>(face.size())));
    EXPECT_EQ(f.getObjectId(), 0x22u);
    EXPECT_EQ(f.getFaceBox()[0], 10);
    EXPECT_EQ(f.getFaceBox()[3], 40);
    EXPECT_EQ(f.getFaceValue1(), 100);
    EXPECT_EQ(f.getFaceValue3(), 300);
    EXPECT_EQ(f.getFaceExtra(), 0x33u);
    // The face extra has its own getter and does not count as the extra id of an object record, so
    // hasExtraId stays false although 0x33 was read.
    EXPECT_FALSE(f.hasExtraId());
    ASSERT_TRUE(f.hasSubTag());
    EXPECT_TRUE(f.decodeObjectClass(certainty, cls));
    EXPECT_EQ(cls, 8);
}

// A fragment header has 6 bits for the length, so a payload of more than 63 bytes has to be split.
// The blocks cover joining, copying a decoder that holds a joined payload, broken fragment chains
// and the limit on the joined size.
TEST(ObjectDecoder, Fragments) {
    Bytes hundred(100);
    std::iota(hundred.begin(), hundred.end(), 0);
    {
        SCOPED_TRACE("63 + 37 join to 100 bytes");
        Bytes r = ObjectRecordBuilder().u32(1).u8(0).subTag(10, hundred).subTag(6, {1, 2}).bytes;
        C_VCDObjectDecoder d;
        ASSERT_TRUE(d.decode(r.data(), static_cast<std::uint32_t>(r.size())));
        BitReader sub;
        ASSERT_TRUE(d.getSubTagReader(sub));
        EXPECT_EQ(sub.size(), 100u);
        EXPECT_EQ(Bytes(sub.data(), sub.data() + sub.size()), hundred);
        ASSERT_TRUE(d.nextSubTag());
        EXPECT_EQ(d.getSubTagId(), 6);
    }
    {
        SCOPED_TRACE("a copy keeps the joined payload after the original is gone");
        Bytes r = ObjectRecordBuilder().u32(1).u8(2).u8(0).subTag(10, hundred).bytes;  // extension header
        auto original = std::make_unique<C_VCDObjectExtensionDecoder>();
        ASSERT_TRUE(original->decode(r.data(), static_cast<std::uint32_t>(r.size())));
        // A joined payload lives in the decoder and not in the record. A copy needs its own buffer
        // with its reader pointing there; a reader copied as it is would point into the original,
        // which is destroyed before the check.
        C_VCDObjectExtensionDecoder copy(*original);
        C_VCDObjectDecoder assigned;
        // Assigning the derived decoder to a base object takes over only the base part, and the
        // joined payload has to come along with it.
        assigned = *original;
        original.reset();
        EXPECT_EQ(copy.getExtensionKind(), 2);
        const C_VCDObjectDecoder* copies[] = {&copy, &assigned};
        for (const C_VCDObjectDecoder* d : copies) {
            BitReader sub;
            ASSERT_TRUE(d->getSubTagReader(sub));
            EXPECT_EQ(Bytes(sub.data(), sub.data() + sub.size()), hundred);
        }
    }
    {
        SCOPED_TRACE("many small fragments");
        // Pieces of 7 make 15 fragments: fourteen full ones for 98 bytes and a last one with 2.
        Bytes r = ObjectRecordBuilder().u32(1).u8(0).subTag(10, hundred, 7).bytes;
        C_VCDObjectDecoder d;
        ASSERT_TRUE(d.decode(r.data(), static_cast<std::uint32_t>(r.size())));
        BitReader sub;
        EXPECT_TRUE(d.getSubTagReader(sub));
        EXPECT_EQ(Bytes(sub.data(), sub.data() + sub.size()), hundred);
    }
    struct Failure {
        const char* name;
        Bytes bytes;
        std::uint32_t flags;
    };
    // The arguments of header are the sub-tag id, the continuation mark, the mark that more
    // follows, and the length. Each record breaks one rule of the chain.
    const Failure failures[] = {
        {"first fragment marked as continuation", ObjectRecordBuilder().u32(1).u8(0).header(6, true, false, 2).u16(0).bytes,
         CONTINUATION_ERROR},
        {"next fragment not marked as continuation",
         ObjectRecordBuilder().u32(1).u8(0).header(6, false, true, 1).u8(0).header(6, false, false, 1).u8(0).bytes,
         CONTINUATION_ERROR},
        {"next fragment of another sub-tag",
         ObjectRecordBuilder().u32(1).u8(0).header(6, false, true, 1).u8(0).header(7, true, false, 1).u8(0).bytes,
         CONTINUATION_ERROR},
        {"fragment cut short", ObjectRecordBuilder().u32(1).u8(0).header(6, false, false, 5).u16(0).bytes, INCOMPLETE_INPUT},
        {"record ends before the last fragment", ObjectRecordBuilder().u32(1).u8(0).header(6, false, true, 1).u8(0).bytes,
         INCOMPLETE_INPUT},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        C_VCDObjectDecoder d;
        EXPECT_FALSE(d.decode(f.bytes.data(), static_cast<std::uint32_t>(f.bytes.size())));
        EXPECT_EQ(d.getErrorFlags(), f.flags);
        // After a failed join no sub-tag is offered, not even the fragments that were read before
        // the error.
        EXPECT_FALSE(d.hasSubTag());
        BitReader sub;
        EXPECT_FALSE(d.getSubTagReader(sub));
    }
    {
        // 65 x 63 and a last byte; 128 full fragments of 32; 4096 of 1.
        Bytes limit(C_VCDObjectDecoder::maxJoinedSubTag);
        // The term i / 256 matters: i * 31 alone repeats after 256 bytes, so a block copied to the
        // wrong multiple of 256 would go unnoticed.
        for (std::size_t i = 0; i < limit.size(); ++i) limit[i] = static_cast<std::uint8_t>(i * 31 + i / 256);
        ASSERT_EQ(limit.size(), 4096u);
        for (std::size_t piece : {std::size_t{63}, std::size_t{32}, std::size_t{1}}) {
            SCOPED_TRACE(testing::Message() << "a sub-tag joined to exactly the limit in pieces of " << piece);
            const Bytes r = ObjectRecordBuilder().u32(1).u8(0).subTag(10, limit, piece).subTag(6, {1, 2}).bytes;
            C_VCDObjectDecoder d;
            ASSERT_TRUE(d.decode(r.data(), static_cast<std::uint32_t>(r.size())));
            EXPECT_EQ(d.getErrorFlags(), 0u);
            BitReader sub;
            ASSERT_TRUE(d.getSubTagReader(sub));
            EXPECT_EQ(Bytes(sub.data(), sub.data() + sub.size()), limit);
            // The sub-tag after the joined one proves that the reader stands right behind the last
            // fragment.
            ASSERT_TRUE(d.nextSubTag());
            EXPECT_EQ(d.getSubTagId(), 6);
            std::uint8_t certainty = 0, objectClass = 0;
            EXPECT_TRUE(d.decodeObjectClass(certainty, objectClass));
            EXPECT_EQ(objectClass, 2);
        }
    }
    {
        SCOPED_TRACE("a joined sub-tag larger than the decoder holds");
        // One byte over the limit. The decoder has to report this with its own flag and must not
        // offer the first 4096 bytes as if they were the payload.
        Bytes big(C_VCDObjectDecoder::maxJoinedSubTag + 1, 0x5A);
        Bytes r = ObjectRecordBuilder().u32(1).u8(0).subTag(10, big).bytes;
        C_VCDObjectDecoder d;
        EXPECT_FALSE(d.decode(r.data(), static_cast<std::uint32_t>(r.size())));
        EXPECT_EQ(d.getErrorFlags(), std::uint32_t{BUFFER_LIMIT_REACHED});
    }
}

// One step of the sub-tag walk as seen from outside the decoder.
struct WalkStep {
    // The fields below stay at these values when a step yields no sub-tag, so two failing steps
    // are equal when their flags and positions agree.
    bool result = false;
    std::uint32_t flags = 0;
    bool available = false;
    std::uint8_t id = 0;
    Bytes payload;
    std::uint32_t position = 0;  // of the record reader

    bool operator==(const WalkStep&) const = default;
};

// The walk of a record with the 5-byte object header, fragment by fragment
// from the layout alone: the first `steps` steps, each whatever the one
// before gave.
std::vector<WalkStep> plainWalk(const Bytes& record, int steps) {
    std::vector<WalkStep> out;
    // Both variables live outside the loop: the position carries over from step to step, and the
    // flags add up and are not cleared between steps. Position 5 is the end of the id and flags
    // bytes, so the record must have at least 5 bytes; a shorter one would make size - at wrap
    // around.
    std::uint32_t at = 5, flags = 0;
    const auto size = static_cast<std::uint32_t>(record.size());
    // The 16-bit header has the id in the high byte. In the low byte, 0x80 marks a continuation,
    // 0x40 says that another fragment follows, and the low 6 bits are the length. The caller
    // checks that two bytes are left.
    auto header = [&] { return std::uint32_t{record[at]} << 8 | record[at + 1]; };
    for (int s = 0; s < steps; ++s) {
        WalkStep step;
        // The lambda lets each error leave the step at once while the lines after it still record
        // flags and position. Where a return stands decides the position that is compared, so the
        // order of checks and advances is part of what the decoder has to match.
        [&] {
            if (size - at < 2) return void(flags |= INCOMPLETE_INPUT);
            const std::uint32_t first = header();
            at += 2;
            if (size - at < (first & 0x3F)) return void(flags |= INCOMPLETE_INPUT);
            at += first & 0x3F;
            // Tested after the payload has been passed, so a stray continuation is skipped whole
            // and the next step starts at the header behind it.
            if ((first & 0x80) != 0) return void(flags |= CONTINUATION_ERROR);
            Bytes payload(record.begin() + (at - (first & 0x3F)), record.begin() + at);
            for (std::uint32_t more = first & 0x40; more != 0;) {
                if (size - at < 2) return void(flags |= INCOMPLETE_INPUT);
                const std::uint32_t next = header();
                const std::uint32_t length = next & 0x3F;
                at += 2;
                if (size - at < length) return void(flags |= INCOMPLETE_INPUT);
                // The next fragment must have the same id and the continuation bit. After a first
                // header 0x0A7F (id 10, more to come, 63 bytes) a last one of 37 bytes is 0x0AA5.
                // On a mismatch only the header has been passed, not its payload.
                if ((next & 0xFF80) != ((first & 0xFF00) | 0x80)) return void(flags |= CONTINUATION_ERROR);
                at += length;
                // The limit is checked after the position has moved past the fragment, so the step
                // that fails here ends behind the fragment that was too much.
                if (payload.size() + length > C_VCDObjectDecoder::maxJoinedSubTag)
                    return void(flags |= BUFFER_LIMIT_REACHED);
                payload.insert(payload.end(), record.begin() + (at - length), record.begin() + at);
                more = next & 0x40;
            }
            step.result = step.available = true;
            step.id = static_cast<std::uint8_t>(first >> 8);
            step.payload = std::move(payload);
        }();
        step.flags = flags;
        step.position = at;
        out.push_back(std::move(step));
    }
    return out;
}

// Drives the real decoder through the same number of steps as plainWalk. The first step is the
// decode call, which already looks for the first sub-tag. The steps go on after a failure, so that
// the position and the flags an error leaves behind are compared too.
std::vector<WalkStep> decoderWalk(const Bytes& record, int steps) {
    std::vector<WalkStep> out;
    C_VCDObjectDecoder d;
    for (int s = 0; s < steps; ++s) {
        WalkStep step;
        step.result = s == 0 ? d.decode(record.data(), static_cast<std::uint32_t>(record.size())) : d.nextSubTag();
        step.flags = d.getErrorFlags();
        step.available = d.hasSubTag();
        BitReader sub;
        // The id is taken over only while there is a sub-tag; otherwise it stays 0, as in
        // plainWalk.
        if (d.getSubTagReader(sub)) {
            step.id = d.getSubTagId();
            step.payload.assign(sub.data(), sub.data() + sub.size());
        }
        BitReader after;
        d.getReader(after);
        step.position = after.bytePosition();
        out.push_back(std::move(step));
    }
    return out;
}

// Compares the decoder with plainWalk for whole, cut and altered records, step by step. A change
// to the order of the decoder's checks shows up here as a different flag or position even when the
// result is still a failure.
TEST(ObjectDecoder, TheSubTagWalkMatchesAPlainWalkAtEveryCutAndFlippedHeaderBit) {
    auto payload = [](std::size_t n, std::uint8_t seed) {
        Bytes b(n);
        for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7);
        return b;
    };
    // Full fragments with short and full last ones, sub-tags of one
    // fragment, small fragments, and joins around the decoder's limit.
    const Bytes mixed = ObjectRecordBuilder()
                            .u32(1)
                            .u8(0)
                            .subTag(7, payload(130, 1))
                            .subTag(6, payload(2, 2))
                            .subTag(18, payload(189, 3))
                            .subTag(8, payload(70, 4), 40)
                            .subTag(10, payload(63, 5))
                            .subTag(11, payload(126, 6))
                            .subTag(12, payload(64, 7))
                            .bytes;
    // The sizes lie around the limit of 4096: 4032 is 64 full fragments of 63, 4095 is 65 of them,
    // 4096 just fits, and 4097 and 4159 go over by one byte and by 63.
    std::vector<Bytes> records{mixed};
    for (std::size_t n : {4032u, 4095u, 4096u, 4097u, 4159u}) {
        for (std::size_t piece : {63u, 50u}) {
            records.push_back(
                ObjectRecordBuilder().u32(1).u8(0).subTag(9, payload(n, 8), piece).subTag(6, payload(2, 9)).bytes);
        }
    }
    // The mixed record has 7 sub-tags, so 10 steps go on past its end and check that repeated
    // calls there stay the same.
    constexpr int steps = 10;
    for (const Bytes& record : records) {
        SCOPED_TRACE(testing::Message() << "record of " << record.size() << " bytes");
        // Short records are cut at each length from the bare 5-byte header up. Long ones are cut
        // only in their last 140 bytes, which covers the final fragments and the sub-tag after
        // them.
        const std::size_t cuts = record.size() < 1000 ? 5 : record.size() - 140;
        for (std::size_t cut = cuts; cut <= record.size(); ++cut) {
            const Bytes r(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(cut));
            ASSERT_TRUE(decoderWalk(r, steps) == plainWalk(r, steps)) << "cut to " << cut;
        }
        if (record.size() > 1000) continue;
        for (std::size_t at = 5; at < record.size(); ++at) {
            // In the low byte of a fragment header, bits 0 and 5 change the length by 1 and 32,
            // bit 6 is the mark for more and bit 7 the continuation mark. In other bytes the flip
            // changes an id or the payload.
            for (int bit : {0, 5, 6, 7}) {
                Bytes r = record;
                r[at] ^= static_cast<std::uint8_t>(1 << bit);
                ASSERT_TRUE(decoderWalk(r, steps) == plainWalk(r, steps)) << "byte " << at << " bit " << bit;
            }
        }
    }
}

// The decoder goes on reading from the caller's bytes, so the record must be a variable that lives
// as long as the reads. That is why the tests name their records and do not pass a temporary.
bool decodeSingle(C_VCDObjectDecoder& d, const Bytes& record) {
    return d.decode(record.data(), static_cast<std::uint32_t>(record.size())) && d.hasSubTag();
}

// Wraps a payload in the shortest object record: id 1, no flags, and so no extra id. A payload of
// more than 63 bytes is split by the builder.
Bytes single(std::uint8_t id, const Bytes& payload) {
    return ObjectRecordBuilder().u32(1).u8(0).subTag(id, payload).bytes;
}

// The duration is optional in the payload. Four bytes hold only the two components, and the
// duration is then set to 0, which the starting value 99 makes visible; six bytes hold it as well.
// Two bytes are too few, and the read fails.
TEST(ObjectDecoder, MotionDuration) {
    std::int16_t dx, dy;
    std::uint32_t duration = 99;
    C_VCDObjectDecoder d;
    Bytes four = single(0, {0, 1, 0, 2});
    ASSERT_TRUE(decodeSingle(d, four));
    EXPECT_TRUE(d.decodeObjectMotion(dx, dy, duration));
    EXPECT_EQ(duration, 0u);
    Bytes six = single(0, {0, 1, 0, 2, 0, 3});
    ASSERT_TRUE(decodeSingle(d, six));
    EXPECT_TRUE(d.decodeObjectMotion(dx, dy, duration));
    EXPECT_EQ(duration, 1800u);
    dx = dy = 0;
    // The short form reads the same 6-byte payload again and leaves the duration out.
    EXPECT_TRUE(d.decodeObjectMotionShort(dx, dy));
    EXPECT_EQ(dx, 1);
    EXPECT_EQ(dy, 2);
    Bytes two = single(0, {0, 1});
    ASSERT_TRUE(decodeSingle(d, two));
    EXPECT_FALSE(d.decodeObjectMotion(dx, dy, duration));
}

// Each reader checks the current sub-tag's id before it touches the payload. The two class bytes
// here must not be taken for another field, and the decoder has to stay usable for the right
// reader afterwards.
TEST(ObjectDecoder, ReadersRefuseOtherSubTags) {
    C_VCDObjectDecoder d;
    Bytes r = single(VCD_ObjectClassTag, {1, 2});
    ASSERT_TRUE(decodeSingle(d, r));
    std::int16_t s16;
    std::uint16_t u16;
    std::uint32_t u32;
    std::uint8_t u8;
    bool flag;
    VCDObjectProperties shape;
    initVCDObjectProperties(shape);
    VCDObjectPath path;
    EXPECT_FALSE(d.decodeObjectMotionShort(s16, s16));
    EXPECT_FALSE(d.decodeObjectStatistics(u16, u16));
    EXPECT_FALSE(d.decodeObjectSplitInfo(u32));
    EXPECT_FALSE(d.decodeObjectCurrentShape(shape));
    EXPECT_FALSE(d.decodeObjectFirstShapeHeader(shape, u32));
    EXPECT_FALSE(d.decodeObjectVelocity(u16));
    EXPECT_FALSE(d.decodeObjectVideoSource(u8, flag, flag));
    EXPECT_FALSE(d.decodeObjectPath(path));
    // A failed read leaves the decoder on the same sub-tag.
    EXPECT_TRUE(d.hasSubTag());
    EXPECT_TRUE(d.decodeObjectClass(u8, u8));
}

// A polygon may announce up to 100 points. A larger count is refused as a whole and not shortened
// to 100, in the header-only read as well as in the full one.
TEST(ObjectDecoder, PolygonPointLimits) {
    struct Case {
        const char* name;
        std::uint32_t k;
        bool header;
        bool full;
        std::uint32_t points;
    };
    const Case cases[] = {
        {"100 points are read", 100, true, true, 100},
        {"99 points are read", 99, true, true, 99},
        {"101 points are refused", 101, false, false, 0},
        {"65535 points are refused", 65535, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, int>> deltas;
        // Each delta moves, so no point is dropped and the full read must give k points. At most
        // 100 are packed, whatever count is announced.
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(c.k, 100); ++i) deltas.push_back({1, (i % 2) ? 1 : -1});
        Bytes r = single(VCD_ObjectCurrentPolygonShapeTag, polygonPayload(c.k, 3, deltas));
        C_VCDObjectDecoder d;
        ASSERT_TRUE(decodeSingle(d, r));
        VCDObjectProperties shape;
        initVCDObjectProperties(shape);
        EXPECT_EQ(d.decodeObjectCurrentShapeHeader(shape), c.header);
        if (c.header) {
            EXPECT_EQ(shape.pointCount, c.k);
        }
        // The header-only read has already stored values, so the shape is reset before the full
        // read is checked.
        initVCDObjectProperties(shape);
        EXPECT_EQ(d.decodeObjectCurrentShape(shape), c.full);
        EXPECT_LE(shape.pointCount, 100u);
        if (c.full) {
            EXPECT_EQ(shape.pointCount, c.points);
        }
    }
    // The header checks that the deltas it announces are there.
    Bytes cut = single(VCD_ObjectCurrentPolygonShapeTag, polygonPayload(50, 3, {{1, 1}}));
    C_VCDObjectDecoder d;
    ASSERT_TRUE(decodeSingle(d, cut));
    VCDObjectProperties shape;
    initVCDObjectProperties(shape);
    EXPECT_FALSE(d.decodeObjectCurrentShapeHeader(shape));
}

// A box holds at most 2047 direction codes. The codes must also be present in the payload: the
// header-only read fails when they are not.
TEST(ObjectDecoder, BoxCodeLimits) {
    C_VCDObjectDecoder d;
    VCDObjectProperties shape;
    initVCDObjectProperties(shape);
    Bytes tooMany = single(VCD_ObjectCurrentShapeTag, boxPayload(2048, 15));  // count only, no codes
    ASSERT_TRUE(decodeSingle(d, tooMany));
    EXPECT_FALSE(d.decodeObjectCurrentShapeHeader(shape));
    Bytes most = single(VCD_ObjectCurrentShapeTag, boxPayload(2047));
    ASSERT_TRUE(decodeSingle(d, most));
    EXPECT_TRUE(d.decodeObjectCurrentShape(shape));
    EXPECT_EQ(shape.codeCount, 2047u);
    // Reads the last code the shape can hold: 2046 = 255 * 8 + 6, so it must be 6.
    EXPECT_EQ(shape.code(2046), 2046 % 8);
    Bytes missing = single(VCD_ObjectCurrentShapeTag, boxPayload(40, 15));
    ASSERT_TRUE(decodeSingle(d, missing));
    EXPECT_FALSE(d.decodeObjectCurrentShapeHeader(shape));
}

TEST(ObjectDecoder, ShapeAreasBeyondTheSigned32BitFieldAreRefused) {
    // 16-bit relative fields (B = 3) give a 32-bit area field; the record's
    // area is a signed 32-bit value and is refused rather than wrapped.
    auto box = [](std::uint32_t area) {
        vcdtest::BitPacker b;
        b.bits(0, 2).bits(3, 2).bits(1, 4).bits(1, 4);
        // The six relative fields are the two extents, the centre and the start. The zeros after
        // the area leave the box without codes.
        for (int i = 0; i < 6; ++i) b.bits(2, 16);
        return b.bits(area, 32).bits(0, 32).take();
    };
    // The polygon stores the area less one, so its limit lies one lower in the field: 0x7FFFFFFE
    // still gives 2^31 - 1. For 0xFFFFFFFF the sum is 2^32, which must not wrap to an area of 0.
    auto polygon = [](std::uint32_t areaMinusOne) {
        vcdtest::BitPacker b;
        b.bits(0, 2).bits(3, 2).bits(1, 4).bits(1, 4);
        for (int i = 0; i < 4; ++i) b.bits(2, 16);
        b.bits(2, 4).bits(2, 4).bits(0, 16).bits(0, 16);
        return b.bits(areaMinusOne, 32).bits(0, 16).bits(0, 4).take();
    };
    struct Case {
        const char* name;
        std::uint8_t id;
        Bytes payload;
        bool ok;
    };
    const Case cases[] = {
        {"box area 2^31 - 1", VCD_ObjectCurrentShapeTag, box(0x7FFFFFFF), true},
        {"box area 2^31", VCD_ObjectCurrentShapeTag, box(0x80000000), false},
        {"polygon area 2^31 - 1", VCD_ObjectCurrentPolygonShapeTag, polygon(0x7FFFFFFE), true},
        {"polygon area 2^31", VCD_ObjectCurrentPolygonShapeTag, polygon(0x7FFFFFFF), false},
        {"polygon area 2^32", VCD_ObjectCurrentPolygonShapeTag, polygon(0xFFFFFFFF), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes r = single(c.id, c.payload);
        C_VCDObjectDecoder d;
        ASSERT_TRUE(decodeSingle(d, r));
        VCDObjectProperties shape;
        initVCDObjectProperties(shape);
        EXPECT_EQ(d.decodeObjectCurrentShape(shape), c.ok);
        if (c.ok) {
            EXPECT_EQ(shape.area, INT32_MAX);
        }
    }
}

// A path with more points than the decoder keeps is shortened and still succeeds, unlike a polygon
// with too many points. The count of 65535 has only 60 deltas behind it, so only the deltas that
// are kept need to be there.
TEST(ObjectDecoder, PathKeepsAtMostFiftyPoints) {
    for (std::uint32_t k : {59u, 0xFFFFu}) {
        SCOPED_TRACE(k);
        vcdtest::BitPacker b;
        b.bits(5, 32).bits(0, 2).bits(0, 4).bits(0, 2).bits(1, 4).bits(2, 4).bits(k, 16);
        // Deltas of 1 bit can only be 0 or -1. Here x takes a step of -1 at each odd index and y
        // never moves.
        for (int i = 0; i < 60; ++i) b.bits(i % 2 ? -1 : 0, 1).bits(0, 1);
        Bytes r = single(VCD_ObjectPathTag, b.take());
        C_VCDObjectDecoder d;
        ASSERT_TRUE(decodeSingle(d, r));
        VCDObjectPath path;
        ASSERT_TRUE(d.decodeObjectPath(path));
        EXPECT_EQ(path.count, 50);
        // Point 49 is the start and the 49 deltas 0 to 48. Of these the 24 odd ones move, so x = 1
        // - 24 = -23.
        EXPECT_EQ(path.points[49].x, 1 - 24);
    }
    // Nine deltas are announced and none is packed. This is below the 50 points kept, so the
    // missing deltas make the read fail.
    Bytes cut = single(VCD_ObjectPathTag, vcdtest::BitPacker().bits(5, 32).bits(0, 2).bits(3, 4).bits(0, 2).bits(0, 8).bits(9, 16).take());
    C_VCDObjectDecoder d;
    ASSERT_TRUE(decodeSingle(d, cut));
    VCDObjectPath path;
    EXPECT_FALSE(d.decodeObjectPath(path));
    path.clear();
    EXPECT_EQ(path.count, 0);
    EXPECT_EQ(path.timestampStart, 0u);
}

// A colour payload is refused when its first byte is not 0, when a run has a code number the
// decoder does not know, or when the last run is cut.
TEST(ObjectDecoder, HistogramFailures) {
    struct Case {
        const char* name;
        Bytes payload;
    };
    Bytes goodGrey = huffmanRun(2, ramp(16, 1));
    auto colourWith = [&](Bytes lead) {
        Bytes p = lead;
        for (auto v : huffmanRun(1, ramp(128, 1))) p.push_back(v);
        p.insert(p.end(), goodGrey.begin(), goodGrey.end());
        return p;
    };
    Bytes badCode = colourWith({0});
    // Index 1 is the code number of the colour run: index 0 is the byte in front of it.
    badCode[1] = 5;
    Bytes zeroCode = colourWith({0});
    zeroCode[1] = 0;
    Bytes cut = colourWith({0});
    cut.resize(cut.size() - 2);
    const Case cases[] = {
        {"first byte 1", colourWith({1})},
        {"code number 5", badCode},
        {"code number 0", zeroCode},
        {"grey values cut short", cut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes r = single(VCD_ObjectColorHistogramTag, c.payload);
        C_VCDObjectDecoder d;
        ASSERT_TRUE(decodeSingle(d, r));
        std::uint8_t colour[128], grey[16];
        EXPECT_FALSE(d.decodeObjectColorHistogram(colour, grey));
    }
    // Code 4 cannot hold the value 200 of an HSV bin; a stream using it for
    // small values is read.
    std::vector<unsigned char> small(192, 3);
    Bytes hsv{0};
    for (auto v : huffmanRun(4, small)) hsv.push_back(v);
    Bytes r = single(VCD_ObjectHSVHistogramTag, hsv);
    C_VCDObjectDecoder d;
    ASSERT_TRUE(decodeSingle(d, r));
    std::uint8_t values[192];
    EXPECT_TRUE(d.decodeObjectHSVHistogram(values));
    EXPECT_EQ(values[191], 3);
}

// The decoder's histogram readers have to agree with the free payload functions on good and on
// damaged input, in the result and in the bins written before an error. The seed is fixed, so a
// failure can be repeated.
TEST(ObjectDecoder, HistogramReadersMatchThePayloadReadersAtEveryCutAndFlippedBit) {
    // The sub-tag readers against decodeColorHistogram and
    // decodeHSVHistogram over the same bytes: results and values.
    std::mt19937 rng(11);
    std::vector<unsigned char> colourValues(128), greyValues(16), hsvValues(192);
    for (auto& v : colourValues) v = static_cast<unsigned char>(rng() % 24);
    for (auto& v : greyValues) v = static_cast<unsigned char>(rng() % 64);
    for (auto& v : hsvValues) v = static_cast<unsigned char>(rng() % 16);
    Bytes colour{0};
    for (const Bytes& run : {huffmanRun(1, colourValues), huffmanRun(2, greyValues)})
        colour.insert(colour.end(), run.begin(), run.end());
    Bytes hsv{0};
    for (auto v : huffmanRun(1, hsvValues)) hsv.push_back(v);
    // An empty payload takes part as well: cut 0 still has to give a record with a sub-tag, on
    // which both readers are then compared.
    auto compare = [](const Bytes& payload, bool isColour) {
        C_VCDObjectDecoder d;
        const std::uint8_t id = isColour ? VCD_ObjectColorHistogramTag : VCD_ObjectHSVHistogramTag;
        const Bytes record = single(id, payload);
        ASSERT_TRUE(decodeSingle(d, record));
        struct Values {
            std::uint8_t colour[128], grey[16], hsv[192];
        } got, expected;
        // Both targets start with the same filler, so comparing the whole structure also catches a
        // reader that writes more or fewer bins than the other before it gives up.
        std::memset(&got, 0xA5, sizeof got);
        std::memset(&expected, 0xA5, sizeof expected);
        BitReader r(payload.data(), static_cast<std::uint32_t>(payload.size()));
        const bool gotResult = isColour ? d.decodeObjectColorHistogram(got.colour, got.grey)
                                        : d.decodeObjectHSVHistogram(got.hsv);
        const bool expectedResult = isColour ? decodeColorHistogram(r, expected.colour, expected.grey)
                                             : decodeHSVHistogram(r, expected.hsv);
        EXPECT_EQ(gotResult, expectedResult);
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0);
    };
    for (const bool isColour : {true, false}) {
        const Bytes& payload = isColour ? colour : hsv;
        SCOPED_TRACE(isColour ? "colour" : "HSV");
        for (std::size_t cut = 0; cut <= payload.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << "cut to " << cut);
            compare(Bytes(payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(cut)), isColour);
        }
        // Every third bit is flipped. As 3 and 8 have no common factor, each of the eight bit
        // places of a byte gets its turn.
        for (std::size_t bit = 0; bit < 8 * payload.size(); bit += 3) {
            SCOPED_TRACE(testing::Message() << "bit " << bit << " flipped");
            Bytes flipped = payload;
            flipped[bit / 8] ^= static_cast<std::uint8_t>(0x80 >> (bit % 8));
            compare(flipped, isColour);
        }
    }
}

// The first bit chooses the scale of x and y. Geographic values are divided by 2^23, so 1 << 23
// gives 1.0 and -(3 << 22) gives -1.5; metres are divided by 64, so 640 gives 10. The height is in
// 64ths too: -96 gives -1.5.
TEST(ObjectDecoder, GlobalPositionForms) {
    struct Case {
        const char* name;
        Bytes payload;
        std::uint8_t flags;
        float x;
        float y;
        float z;
        float spreadA;
        float spreadB;
        float heading;
    };
    const Case cases[] = {
        {"geographic, no height", vcdtest::BitPacker().bits(1, 1).bits(1 << 23, 31).bits(-(3 << 22), 32).bits(0, 1)
                                      .bits(0, 1).bits(0, 22).take(),
         VCDGlobalPosition::GEOGRAPHIC, 1.0f, -1.5f, 0.0f, 0, 0, 0},
        // The spread bit and the height stand there without a height too.
        {"no height, spreads and heading", vcdtest::BitPacker().bits(0, 1).bits(640, 31).bits(1280, 32).bits(0, 1)
                                               .bits(0, 1).bits(0, 22).bits(100, 8).bits(150, 8).bits(64, 8).take(),
         VCDGlobalPosition::SPREAD_AND_HEADING, 10.0f, 20.0f, 0.0f, 2.0f, 3.0f, 1.5707964f},
        {"metres with height, no spread", vcdtest::BitPacker().bits(0, 1).bits(64, 31).bits(128, 32).bits(1, 1).bits(0, 1)
                                              .bits(-96, 22).take(),
         VCDGlobalPosition::HEIGHT, 1.0f, 2.0f, -1.5f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes r = single(VCD_ObjectGlobalPositionTag, c.payload);
        C_VCDObjectDecoder d;
        ASSERT_TRUE(decodeSingle(d, r));
        VCDGlobalPosition p;
        ASSERT_TRUE(d.decodeObjectGlobalPosition(p));
        EXPECT_EQ(p.flags, c.flags);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
        EXPECT_FLOAT_EQ(p.z, c.z);
        EXPECT_FLOAT_EQ(p.spreadA, c.spreadA);
        EXPECT_FLOAT_EQ(p.spreadB, c.spreadB);
        EXPECT_FLOAT_EQ(p.heading, c.heading);
    }
    Bytes cut = single(VCD_ObjectGlobalPositionTag, {0x00, 0x00, 0x00});
    C_VCDObjectDecoder d;
    ASSERT_TRUE(decodeSingle(d, cut));
    VCDGlobalPosition p;
    EXPECT_FALSE(d.decodeObjectGlobalPosition(p));
}

// The create functions report a failed allocation by returning null, and the counts show that each
// object takes one tracked allocation and gives it back.
TEST(ObjectDecoder, FactoriesUseTheTrackedAllocator) {
    trackedAllocHook::reset();
    C_VCDObjectDecoder* d = createVCDObjectDecoder();
    C_VCDObjectExtensionDecoder* x = createVCDObjectExtensionDecoder();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(trackedAllocHook::counts().allocations, 2u);
    EXPECT_EQ(d->getErrorFlags(), 0u);
    EXPECT_FALSE(d->hasSubTag());
    destroyVCDObjectDecoder(d);
    destroyVCDObjectDecoder(x);
    EXPECT_EQ(trackedAllocHook::counts().frees, 2u);
    {
        TrackedAllocFailure fail;
        EXPECT_EQ(createVCDObjectDecoder(), nullptr);
        EXPECT_EQ(createVCDObjectExtensionDecoder(), nullptr);
    }
    EXPECT_TRUE(oom::sweep([] {
        C_VCDObjectDecoder* decoder = createVCDObjectDecoder();
        C_VCDObjectExtensionDecoder* extension = createVCDObjectExtensionDecoder();
        // The lambda counts as a success only when both objects exist. Both are destroyed either
        // way, so the one that was created does not leak when the other is null.
        const bool ok = decoder != nullptr && extension != nullptr;
        destroyVCDObjectDecoder(decoder);
        destroyVCDObjectDecoder(extension);
        return ok;
    }));
    destroyVCDObjectDecoder(nullptr);
    trackedAllocHook::reset();
}

}  // namespace

namespace {

// Compares decoded points with a running sum kept by the test. It calls decodePolygonShape
// directly, without a record around the payload, so that the place where the reader stops can be
// checked too.
TEST(ObjectDecoder, PolygonDeltasOfEveryWidth) {
    // Deltas of 1 to 16 bits, an odd or even number of them, some not
    // moving; the payload ends with them or has bytes after it. Through the
    // vector path too where the processor has it.
    std::mt19937 rng(5);
    for (bool vector : {false, true}) {
        VectorPaths paths(vector);
        for (std::uint32_t e = 0; e < 16; ++e) {
            for (std::uint32_t k : {1u, 2u, 3u, 7u, 8u, 9u, 15u, 64u, 99u, 100u}) {
                for (bool trailing : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "width " << e + 1 << " points " << k << " trailing " << trailing
                                                    << " vector " << vector);
                    // A field of e + 1 bits in two's complement holds -2^e to 2^e - 1. For e = 0
                    // that is -1 and 0, so a third of the nonzero pairs each move x, y or both.
                    const int range = 1 << e;  // deltas in -range .. range - 1
                    std::vector<std::pair<int, int>> deltas;
                    std::vector<C_VCDPolygonShape::Point> expected;
                    C_VCDPolygonShape::Point p{-10, 20};  // the payload's start point
                    for (std::uint32_t i = 0; i < k; ++i) {
                        const bool still = rng() % 5 == 0;
                        const int dx = still ? 0 : static_cast<int>(rng() % (2 * range)) - range;
                        const int dy = still ? 0 : static_cast<int>(rng() % (2 * range)) - range;
                        deltas.push_back({dx, dy});
                        p = {p.x + dx, p.y + dy};
                        // The components are tested and not the flag still, because the random
                        // values can both be 0 as well. When k is 1 and that delta does not move,
                        // the list is empty and the decoder must give 0 points.
                        if (dx != 0 || dy != 0) expected.push_back(p);
                    }
                    Bytes payload = polygonPayload(k, e, deltas);
                    if (trailing) payload.insert(payload.end(), 16, 0xA5);
                    BitReader r(payload.data(), static_cast<std::uint32_t>(payload.size()));
                    VCDObjectProperties shape;
                    initVCDObjectProperties(shape);
                    ASSERT_TRUE(decodePolygonShape(r, shape, false));
                    ASSERT_EQ(shape.pointCount, expected.size());
                    for (std::size_t i = 0; i < expected.size(); ++i) {
                        EXPECT_EQ(shape.points[i].x, expected[i].x) << i;
                        EXPECT_EQ(shape.points[i].y, expected[i].y) << i;
                    }
                    // Nothing written between the moving points and the closing one.
                    for (std::uint32_t i = shape.pointCount; i < k; ++i) {
                        EXPECT_EQ(shape.points[i].x, 0) << i;
                        EXPECT_EQ(shape.points[i].y, 0) << i;
                    }
                    // The reader has to stop at the byte after the last delta, with the filler
                    // untouched.
                    EXPECT_EQ(r.bytesLeft(), trailing ? 16u : 0u);
                }
            }
        }
    }
}

}  // namespace

namespace {

// Moves the sign bit of the field to bit 31 and shifts back, which copies it into the upper bits:
// for 4 bits, 0xD becomes 0xD0000000 and then -3. The width must be 1 to 32, since a shift by 32
// is undefined.
std::int32_t signExtended(std::uint32_t v, std::uint32_t bits) {
    return static_cast<std::int32_t>(v << (32 - bits)) >> (32 - bits);
}

// A polygon of random fields of the widths 4a + 4 and 4b + 4 and k deltas
// (about one in five not moving) after `offset` bits, `tail` bytes after
// it; decoded whole, as a header, and cut at every byte.
void checkPolygonLayout(std::mt19937& rng, std::uint32_t a, std::uint32_t b, std::uint32_t offset, std::uint32_t k,
                        std::uint32_t tail) {
    // The mask is built in 64 bits so that the shift is defined for a width of 32 too. A width of
    // 0 gives 0.
    auto any = [&](std::uint32_t bits) { return static_cast<std::uint32_t>(rng() & ((std::uint64_t{1} << bits) - 1)); };
    const std::uint32_t pa = 4 * a + 4, pb = 4 * b + 4;
    std::uint32_t corner[4], relative[6];
    for (auto& v : corner) v = any(pa);
    for (auto& v : relative) v = any(pb);
    // The area field is twice as wide as a relative field, up to 32 bits. The value is held to 31
    // bits, because with the top bit set the area would not fit the signed field and the shape
    // would be refused.
    const std::uint32_t areaLessOne = any(std::min(2 * pb, 31u));
    const std::uint32_t e = any(4);
    vcdtest::BitPacker packer;
    packer.bits(any(offset), offset).bits(a, 2).bits(b, 2);
    // The packing order is the corner, then extents and centre, then the base, then the start. The
    // corner and the base use the first width, the others the second, so the base lies between two
    // groups of relative fields.
    packer.bits(corner[0], pa).bits(corner[1], pa);
    for (int i = 0; i < 4; ++i) packer.bits(relative[i], pb);
    packer.bits(corner[2], pa).bits(corner[3], pa).bits(relative[4], pb).bits(relative[5], pb);
    packer.bits(areaLessOne, 2 * pb).bits(k, 16).bits(e, 4);
    // Counts the offset bits too. With both widths at 4 and no offset, the header ends at 4 + 16 +
    // 24 + 8 + 20 = 72 bits.
    const std::uint64_t headerEnd = packer.bitCount();
    std::vector<std::pair<int, int>> deltas;
    for (std::uint32_t i = 0; i < k; ++i) {
        const bool still = rng() % 5 == 0;
        const int dx = still ? 0 : signExtended(any(e + 1), e + 1);
        const int dy = still ? 0 : signExtended(any(e + 1), e + 1);
        deltas.push_back({dx, dy});
        packer.bits(static_cast<std::uint32_t>(dx), e + 1).bits(static_cast<std::uint32_t>(dy), e + 1);
    }
    // After the deltas the reader skips to the next byte boundary, counted from the start of the
    // buffer: an end at bit 77 becomes 80. A header-only read stops at headerEnd and does not
    // round up.
    const std::uint64_t shapeEnd = (packer.bitCount() + 7) / 8 * 8;
    Bytes bytes = packer.take();
    for (std::uint32_t i = 0; i < tail; ++i) bytes.push_back(static_cast<std::uint8_t>(rng()));

    const std::int32_t x0 = signExtended(corner[0], pa), y0 = signExtended(corner[1], pa);
    for (bool headerOnly : {false, true}) {
        SCOPED_TRACE(testing::Message() << "header only " << headerOnly);
        BitReader r(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_TRUE(r.skipBits(offset));
        VCDObjectProperties shape;
        initVCDObjectProperties(shape);
        ASSERT_TRUE(decodePolygonShape(r, shape, headerOnly));
        EXPECT_EQ(r.bitPosition(), headerOnly ? headerEnd : shapeEnd);
        EXPECT_EQ(shape.box.x0, x0);
        EXPECT_EQ(shape.box.y0, y0);
        EXPECT_EQ(shape.box.x1, x0 + static_cast<std::int32_t>(relative[0]) + 1);
        EXPECT_EQ(shape.box.y1, y0 + static_cast<std::int32_t>(relative[1]) + 1);
        EXPECT_EQ(shape.center.x, x0 + static_cast<std::int32_t>(relative[2]));
        EXPECT_EQ(shape.center.y, y0 + static_cast<std::int32_t>(relative[3]));
        EXPECT_EQ(shape.base.x, signExtended(corner[2], pa));
        EXPECT_EQ(shape.base.y, signExtended(corner[3], pa));
        EXPECT_EQ(shape.start.x, x0 + static_cast<std::int32_t>(relative[4]));
        EXPECT_EQ(shape.start.y, y0 + static_cast<std::int32_t>(relative[5]));
        EXPECT_EQ(shape.area, static_cast<std::int32_t>(areaLessOne) + 1);
        EXPECT_EQ(shape.deltaBits, e + 1);
        // Without deltas the points come from the box and not from the start point, so the running
        // sum below does not apply.
        if (headerOnly || k == 0) continue;
        C_VCDPolygonShape::Point p = shape.start;
        std::uint32_t stored = 0;
        for (auto [dx, dy] : deltas) {
            p = {p.x + dx, p.y + dy};
            if (dx == 0 && dy == 0) continue;
            // Stops before an index beyond the stored points is read when the decoder gave too
            // few.
            ASSERT_LT(stored, shape.pointCount);
            EXPECT_EQ(shape.points[stored].x, p.x);
            EXPECT_EQ(shape.points[stored].y, p.y);
            ++stored;
        }
        EXPECT_EQ(shape.pointCount, stored);
    }
    // With bytes after the shape, a cut could fall behind its end and the decode would rightly
    // succeed. Without them, each cut takes away some of the header or of the deltas.
    if (tail != 0) return;
    for (std::uint32_t cut = 0; cut < bytes.size(); ++cut) {
        BitReader r(bytes.data(), cut);
        // A cut to 0 bytes has no room for the offset, so there is nothing to decode.
        if (offset > 0 && !r.skipBits(offset)) continue;
        VCDObjectProperties shape;
        initVCDObjectProperties(shape);
        EXPECT_FALSE(decodePolygonShape(r, shape, false)) << cut;
        // With the header whole, the missing deltas are found before any is read.
        if (headerEnd <= std::uint64_t{cut} * 8) {
            EXPECT_EQ(r.bitPosition(), headerEnd) << cut;
        }
    }
}

// Random contents are used for each combination of widths, offset, count and tail, 2304 in all
// with both settings of the vector path. The fixed seed gives the same sequence on each run.
TEST(ObjectDecoder, PolygonLayoutsOfEveryWidthAtEveryBitOffset) {
    // Every pair of field widths, the header (and so the deltas) starting at
    // each bit of its first byte, no deltas, one step of them or several,
    // with or without bytes after the shape: the fields come out as packed
    // and the reader stops where the header or the deltas end. Through the
    // vector path too where the processor has it.
    std::mt19937 rng(11);
    for (bool vector : {false, true}) {
        VectorPaths paths(vector);
        for (std::uint32_t a = 0; a < 4; ++a) {
            for (std::uint32_t b = 0; b < 4; ++b) {
                for (std::uint32_t offset = 0; offset < 8; ++offset) {
                    for (std::uint32_t k : {0u, 3u, 19u}) {
                        for (std::uint32_t tail : {0u, 1u, 40u}) {
                            SCOPED_TRACE(testing::Message() << "widths " << 4 * a + 4 << "/" << 4 * b + 4 << " offset "
                                                            << offset << " points " << k << " tail " << tail
                                                            << " vector " << vector);
                            checkPolygonLayout(rng, a, b, offset, k, tail);
                        }
                    }
                }
            }
        }
    }
}

// The payload is a 15-byte header and 40 deltas of 14 bits, 85 bytes in all. In pieces of 7 it
// makes 13 fragments, with the header spread over the first three.
TEST(ObjectDecoder, FragmentedPolygonsReadAsTheirJoinedPayload) {
    // A shape sub-tag in fragments of 63, 40 and 7 bytes (the header then
    // spread over several), current and first form: the decoder's shape is
    // the one its joined payload gives, and the same through the vector path.
    std::mt19937 rng(12);
    for (bool vector : {false, true}) {
        VectorPaths paths(vector);
        for (std::uint32_t piece : {63u, 40u, 7u}) {
            for (bool first : {false, true}) {
                SCOPED_TRACE(testing::Message() << "pieces of " << piece << " first " << first << " vector " << vector);
                std::vector<std::pair<int, int>> deltas;
                for (int i = 0; i < 40; ++i) {
                    deltas.push_back({static_cast<int>(rng() % 60) - 30, static_cast<int>(rng() % 60) - 30});
                }
                Bytes shapeBytes = polygonPayload(40, 6, deltas);
                // The first form puts a 32-bit occurrence value in front, 0x3039. It moves the
                // shape by 4 bytes inside the joined payload, so the fragments split the shape in
                // other places than in the current form.
                Bytes sub = first ? Bytes{0, 0, 0x30, 0x39} : Bytes{};
                sub.insert(sub.end(), shapeBytes.begin(), shapeBytes.end());
                const Bytes record = ObjectRecordBuilder()
                                         .u32(1)
                                         .u8(0)
                                         .subTag(first ? VCD_ObjectFirstPolygonShapeTag : VCD_ObjectCurrentPolygonShapeTag,
                                                 sub, piece)
                                         .bytes;
                VCDObjectProperties expected, got;
                initVCDObjectProperties(expected);
                initVCDObjectProperties(got);
                BitReader r(shapeBytes.data(), static_cast<std::uint32_t>(shapeBytes.size()));
                ASSERT_TRUE(decodePolygonShape(r, expected, false));
                C_VCDObjectDecoder d;
                ASSERT_TRUE(decodeSingle(d, record));
                std::uint32_t when = 0;
                ASSERT_TRUE(first ? d.decodeObjectFirstShape(got, when) : d.decodeObjectCurrentShape(got));
                // The variable stays at 0 for the current form, which has no such value.
                EXPECT_EQ(when, first ? 0x3039u : 0u);
                EXPECT_EQ(got.deltaBits, expected.deltaBits);
                expectSameShapeAndPoints(got, expected);
            }
        }
    }
}

// The area is checked as soon as it has been read, before the count and the delta width. A refused
// shape therefore leaves the reader at the end of the area field, and the area of the shape keeps
// its initial 0.
TEST(ObjectDecoder, PolygonAreasAreRefusedAfterTheAreaField) {
    // The widest header with bytes after it, the area field at its limits.
    for (std::uint32_t tail : {0u, 40u}) {
        for (std::uint32_t areaLessOne : {0x7FFFFFFEu, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            SCOPED_TRACE(testing::Message() << "area - 1 " << areaLessOne << " tail " << tail);
            vcdtest::BitPacker packer;
            packer.bits(3, 2).bits(3, 2);
            // The ten 16-bit fields are the corner, the extents, the centre, the base and the
            // start. With the 4 selector bits and the 32-bit area, areaEnd is 4 + 160 + 32 = 196.
            for (int i = 0; i < 10; ++i) packer.bits(static_cast<std::uint32_t>(i), 16);
            packer.bits(areaLessOne, 32);
            const std::uint64_t areaEnd = packer.bitCount();
            packer.bits(0, 16).bits(0, 4);
            Bytes bytes = packer.take();
            bytes.insert(bytes.end(), tail, 0x5A);
            BitReader r(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
            VCDObjectProperties shape;
            initVCDObjectProperties(shape);
            // The stored value is the area less one, so 0x7FFFFFFE is the largest that fits: it
            // gives INT32_MAX.
            const bool fits = areaLessOne < 0x7FFFFFFF;
            EXPECT_EQ(decodePolygonShape(r, shape, false), fits);
            if (fits) {
                EXPECT_EQ(shape.area, INT32_MAX);
            } else {
                EXPECT_EQ(r.bitPosition(), areaEnd);
                EXPECT_EQ(shape.area, 0);  // nothing stored
            }
        }
    }
}

}  // namespace
