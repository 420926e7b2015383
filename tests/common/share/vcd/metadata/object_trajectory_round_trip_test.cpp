// Objects, object extensions, faces and trajectories written by the layer
// encoder read back to the same values through the RTP layer decoder and
// the object decoders, their tags cut over packets at random places.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/share/vcd/metadata/layer_tag_writers.h"
#include "common/share/vcd/metadata/list_allocator.h"
#include "common/share/vcd/metadata/object_decoder.h"
#include "common/share/vcd/metadata/object_encoder.h"
#include "common/share/vcd/metadata/trajectory.h"
#include "round_trip_harness.h"
#include "shape_expectations.h"

namespace {

using vcdtest::RoundTrip;

// Both parameterised suites run over Range(1u, kSeeds + 1). The end of a gtest Range is excluded,
// so the seeds are 1 to 25.
constexpr std::uint32_t kSeeds = 25;

// The test parameter seeds t, which supplies the random values and also runs the encode and decode
// step. Values are drawn from t one after another, so adding, removing or reordering a draw
// changes every later value for the same seed.
class ObjectRoundTrip : public testing::TestWithParam<std::uint32_t> {
protected:
    ObjectRoundTrip() : t(GetParam()) {}
    // Both ends are included, hence the + 1: coordinate(-2, 2) draws from five values and gives -2
    // to 2. high must not be less than low.
    std::int32_t coordinate(std::int32_t low, std::int32_t high) {
        return low + static_cast<std::int32_t>(t.below(static_cast<std::uint32_t>(high - low + 1)));
    }
    // A closed polygon of 3 to maxPoints corners around a random centre.
    void randomShape(VCDObjectProperties& shape, std::uint32_t maxPoints) {
        initVCDObjectProperties(shape);
        const std::int32_t cx = coordinate(-3000, 3000);
        const std::int32_t cy = coordinate(-3000, 3000);
        // With maxPoints 100 this is 3 + below(98), so 3 to 100 corners. maxPoints has to be at
        // least 3: at 2 the range passed to below is empty, and below 2 the unsigned subtraction
        // wraps.
        const std::uint32_t n = 3 + t.below(maxPoints - 2);
        // A star-shaped polygon: corners at growing angles, random radii.
        for (std::uint32_t i = 0; i < n; ++i) {
            // The product is formed first and is a double, so i / n is never an integer division.
            // Four corners give 0, a quarter, a half and three quarters of a turn. The last corner
            // stops short of the full turn, and close() joins it to the first.
            const double angle = 6.283185307179586 * i / n;
            const double radius = 5 + t.below(400);
            // The cast drops the fraction, so with a small radius and many corners two neighbours
            // can land on the same point. Centre and radius together keep coordinates within about
            // 3404 of zero.
            const auto x = static_cast<std::int32_t>(cx + radius * std::cos(angle));
            const auto y = static_cast<std::int32_t>(cy + radius * std::sin(angle));
            if (i == 0) {
                EXPECT_TRUE(shape.begin(x, y));
            } else {
                EXPECT_TRUE(shape.addPoint(x, y));
            }
        }
        EXPECT_TRUE(shape.close());
    }
    RoundTrip t;
};

// All values and shapes are drawn before run is called, and both lambdas capture them by
// reference, so the writer and the checks work from the same data.
TEST_P(ObjectRoundTrip, ObjectsWithEverySubTagTheEncoderWrites) {
    const std::uint32_t id = t.u32();
    const std::uint8_t flags = t.u8();
    // The low bit keeps extra from being zero. The check below can then tell a stored extra from
    // the 0 expected when the flags leave it out.
    const std::uint32_t extra = t.u32() | 1;
    const auto dx = static_cast<std::uint16_t>(t.u16()), dy = static_cast<std::uint16_t>(t.u16());
    const std::uint16_t texture = t.u16(), signal = t.u16();
    const std::uint32_t split = t.u32(), merge = t.u32(), first = t.u32();
    const std::uint8_t certainty = t.u8(), objectClass = static_cast<std::uint8_t>(t.below(10));
    auto current = std::make_unique<VCDObjectProperties>();
    auto firstShape = std::make_unique<VCDObjectProperties>();
    randomShape(*current, 100);
    randomShape(*firstShape, 30);
    std::uint8_t colour[128], grey[16];
    // Colour entries stay in 0 to 39 and grey entries in 0 to 199. The histogram must bring all
    // 144 back unchanged, as both arrays are compared byte for byte.
    for (auto& v : colour) v = static_cast<std::uint8_t>(t.below(40));
    for (auto& v : grey) v = static_cast<std::uint8_t>(t.below(200));

    EXPECT_TRUE(t.run(
        VCD_ObjectPropTag,
        [&](C_VCDLayerEncoder& e) {
            // The object encoder works on the writer handed out by the layer encoder. The finished
            // object goes back through putObject, which is the last call in the chain.
            C_VCDObjectEncoder object(e.beginTagPayload());
            // The payload order is certainty, then class, matching the order in which
            // decodeObjectClass returns them.
            const std::uint8_t classBytes[2] = {certainty, objectClass};
            // The calls run left to right and stop at the first failure, which makes the lambda
            // return false. Their order fixes the order of the sub-tags in the record, which the
            // list of seen ids checks at the end.
            if (!object.beginObject(id, flags, extra) || !object.putObjectMotion(dx, dy) ||
                !object.putObjectStatistics(texture, signal) || !object.putObjectSplitInfo(split) ||
                !object.putObjectMergeInfo(merge) || !object.putSubTag(VCD_ObjectClassTag, classBytes, 2) ||
                !object.putCurrentShape(*current) || !object.putFirstShape(*firstShape, first)) {
                return false;
            }
            // The histogram is encoded straight into a writer obtained from the object encoder,
            // and putSubTagFrom then adds that writer's content under its id. The writer is
            // requested only after the earlier sub-tags are in place.
            BitWriter histogram = object.beginSubTagPayload();
            return encodeColorHistogram(histogram, colour, grey) &&
                   object.putSubTagFrom(VCD_ObjectColorHistogramTag, histogram) && e.putObject(object);
        },
        [&](const C_VCDLayerDecoder& d) {
            BitReader payload;
            d.getTagReader(payload);
            auto object = std::make_unique<C_VCDObjectDecoder>();
            // A failed ASSERT returns from this lambda only, not from the test body, and it needs
            // the lambda to return void.
            ASSERT_TRUE(object->decode(payload));
            EXPECT_EQ(object->getObjectId(), id);
            EXPECT_EQ(object->getObjectFlags(), flags);
            // The extra id is expected only when flag 0x20 is set. The flags are random, so the
            // seeds can exercise both forms of the header.
            EXPECT_EQ(object->getExtraId(), (flags & 0x20) ? extra : 0u);
            std::vector<std::uint8_t> seen;
            // After decode the decoder already stands on the first sub-tag, so the loop tests and
            // reads before it advances.
            for (; object->hasSubTag(); object->nextSubTag()) {
                seen.push_back(object->getSubTagId());
                switch (object->getSubTagId()) {
                case VCD_ObjectMotionTag: {
                    std::int16_t x, y;
                    std::uint32_t duration;
                    // The decoder gives signed values while the test holds unsigned ones, so the
                    // comparison goes through a cast: 0xFFFF reads back as -1 and is cast to
                    // 0xFFFF again. The call also returns a duration, but putObjectMotion was
                    // given none to compare with.
                    ASSERT_TRUE(object->decodeObjectMotion(x, y, duration));
                    EXPECT_EQ(static_cast<std::uint16_t>(x), dx);
                    EXPECT_EQ(static_cast<std::uint16_t>(y), dy);
                    break;
                }
                case VCD_ObjectStatisticsTag: {
                    std::uint16_t a, b;
                    ASSERT_TRUE(object->decodeObjectStatistics(a, b));
                    EXPECT_EQ(a, texture);
                    EXPECT_EQ(b, signal);
                    break;
                }
                case VCD_ObjectSplitInfoTag: {
                    std::uint32_t partner;
                    ASSERT_TRUE(object->decodeObjectSplitInfo(partner));
                    EXPECT_EQ(partner, split);
                    break;
                }
                case VCD_ObjectClassTag: {
                    std::uint8_t c, k;
                    ASSERT_TRUE(object->decodeObjectClass(c, k));
                    EXPECT_EQ(c, certainty);
                    EXPECT_EQ(k, objectClass);
                    break;
                }
                case VCD_ObjectCurrentPolygonShapeTag: {
                    auto shape = std::make_unique<VCDObjectProperties>();
                    // The shape is initialised before it is handed to the decoder, as for every
                    // shape decoded in these tests.
                    initVCDObjectProperties(*shape);
                    ASSERT_TRUE(object->decodeObjectCurrentShape(*shape));
                    expectSameShape(*shape, *current);
                    break;
                }
                case VCD_ObjectFirstPolygonShapeTag: {
                    auto shape = std::make_unique<VCDObjectProperties>();
                    initVCDObjectProperties(*shape);
                    std::uint32_t when;
                    ASSERT_TRUE(object->decodeObjectFirstShape(*shape, when));
                    EXPECT_EQ(when, first);
                    expectSameShape(*shape, *firstShape);
                    break;
                }
                case VCD_ObjectColorHistogramTag: {
                    std::uint8_t c[128], g[16];
                    ASSERT_TRUE(object->decodeObjectColorHistogram(c, g));
                    EXPECT_EQ(std::memcmp(c, colour, 128), 0);
                    EXPECT_EQ(std::memcmp(g, grey, 16), 0);
                    break;
                }
                // The merge sub-tag has no case of its own and arrives here. Its id and position
                // are still checked through seen.
                default:
                    break;
                }
            }
            // The ids appear in the order they were written, not in numeric order: the histogram,
            // 7, was put last and so follows the shapes 18 and 19.
            EXPECT_EQ(seen, (std::vector<std::uint8_t>{0, 1, 2, 3, 6, 18, 19, 7}));
        }));
}

// Two separate round trips share one t. The values for the extension are drawn after the face
// object's run has finished.
TEST_P(ObjectRoundTrip, FaceObjectsAndObjectExtensions) {
    const std::uint32_t id = t.u32(), extra = t.u32();
    const std::uint8_t flags = t.u8();
    const std::uint16_t v1 = t.u16(), v2 = t.u16(), v3 = t.u16();
    const std::uint64_t box = (std::uint64_t{t.u32()} << 32) | t.u32();
    EXPECT_TRUE(t.run(
        VCD_FaceObjectPropertiesTag,
        [&](C_VCDLayerEncoder& e) {
            C_VCDObjectEncoder face(e.beginTagPayload());
            return face.beginFaceObject(id, extra, flags, v1, v2, v3, box) && face.putObjectStatistics(v1, v2) &&
                   e.putFaceObject(face);
        },
        [&](const C_VCDLayerDecoder& d) {
            BitReader payload;
            d.getTagReader(payload);
            auto face = std::make_unique<C_VCDFaceObjectDecoder>();
            ASSERT_TRUE(face->decode(payload));
            EXPECT_EQ(face->getObjectId(), id);
            EXPECT_EQ(face->getObjectFlags(), flags);
            // For face objects the extra value depends on flag 0x40, whereas plain objects use
            // 0x20.
            EXPECT_EQ(face->getFaceExtra(), (flags & 0x40) ? extra : 0u);
            // The box holds four 16-bit values, lowest first. A box of 0x0004000300020001 is
            // expected as 1, 2, 3, 4.
            for (int k = 0; k < 4; ++k) EXPECT_EQ(face->getFaceBox()[k], static_cast<std::uint16_t>(box >> (16 * k)));
            EXPECT_EQ(face->getFaceValue1(), v1);
            EXPECT_EQ(face->getFaceValue2(), v2);
            EXPECT_EQ(face->getFaceValue3(), v3);
            ASSERT_TRUE(face->hasSubTag());
            std::uint16_t a, b;
            ASSERT_TRUE(face->decodeObjectStatistics(a, b));
            EXPECT_EQ(a, v1);
        }));

    VCDObjectExtension extension{};
    extension.objectId = t.u32();
    extension.extensionKind = t.u8();
    extension.objectClass = static_cast<std::uint8_t>(t.below(10));
    extension.certainty = t.u8();
    extension.left = static_cast<std::uint8_t>(t.below(200));
    // The sum stays within a byte and right is always greater than left: at most 199 + 1 + 54 =
    // 254, at least left + 1. The same holds for top and bottom, so the box has an area, which
    // writeObjectExtension requires.
    extension.right = static_cast<std::uint8_t>(extension.left + 1 + t.below(55));
    extension.top = static_cast<std::uint8_t>(t.below(200));
    extension.bottom = static_cast<std::uint8_t>(extension.top + 1 + t.below(55));
    EXPECT_TRUE(t.run(
        VCD_ObjectExtensionTag, [&](C_VCDLayerEncoder& e) { return e.putObjectExtension(extension); },
        [&](const C_VCDLayerDecoder& d) {
            BitReader payload;
            d.getTagReader(payload);
            auto decoder = std::make_unique<C_VCDObjectExtensionDecoder>();
            ASSERT_TRUE(decoder->decode(payload));
            EXPECT_EQ(decoder->getObjectId(), extension.objectId);
            EXPECT_EQ(decoder->getExtensionKind(), extension.extensionKind);
            // The single extension struct comes back as two sub-tags: the class first, then the
            // box as a current shape. The nextSubTag call between them must succeed.
            ASSERT_TRUE(decoder->hasSubTag());
            std::uint8_t certainty, objectClass;
            ASSERT_TRUE(decoder->decodeObjectClass(certainty, objectClass));
            EXPECT_EQ(objectClass, extension.objectClass);
            EXPECT_EQ(certainty, extension.certainty);
            ASSERT_TRUE(decoder->nextSubTag());
            auto shape = std::make_unique<VCDObjectProperties>();
            initVCDObjectProperties(*shape);
            ASSERT_TRUE(decoder->decodeObjectCurrentShape(*shape));
            EXPECT_EQ(shape->box.x0, extension.left);
            EXPECT_EQ(shape->box.y0, extension.top);
            EXPECT_EQ(shape->box.x1, extension.right);
            EXPECT_EQ(shape->box.y1, extension.bottom);
            // The centre is the midpoint rounded down by integer division: left 10 and right 15
            // give 12. The outline is expected to start at the top left corner.
            EXPECT_EQ(shape->center.x, (extension.left + extension.right) / 2);
            EXPECT_EQ(shape->center.y, (extension.top + extension.bottom) / 2);
            EXPECT_EQ(shape->start.x, extension.left);
            EXPECT_EQ(shape->start.y, extension.top);
        }));
}

INSTANTIATE_TEST_SUITE_P(Seeds, ObjectRoundTrip, testing::Range(1u, kSeeds + 1));

TEST(ObjectExtension, ABoxWithoutAreaIsRefused) {
    std::uint8_t buffer[64];
    BitWriter w(buffer, 64);
    VCDObjectExtension extension{};
    // Left and right are equal, so the width is zero. The height is 8, which shows that one empty
    // dimension is enough for a refusal.
    extension.left = extension.right = 5;
    extension.top = 1;
    extension.bottom = 9;
    EXPECT_FALSE(writeObjectExtension(w, extension));
}

TEST(SampleObject, IsTheFixedRecord) {
    std::uint8_t buffer[64];
    BitWriter w(buffer, 64);
    ASSERT_TRUE(writeSampleObject(w));
    // The buffer starts uninitialised, so the writer must have produced more than nine bytes
    // before the first nine are compared.
    ASSERT_GT(w.byteLength(), 9u);
    // The first four bytes are the object id 1, high byte first, followed by zero flags. Then
    // comes sub-tag 6 with length byte 0x02, meaning one unfragmented piece of two bytes, and its
    // payload: certainty 0x32, or 50, and class 2.
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 9),
              (std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0x06, 0x02, 0x32, 0x02}));
    C_VCDObjectDecoder decoder;
    ASSERT_TRUE(decoder.decode(buffer, w.byteLength()));
    EXPECT_EQ(decoder.getObjectId(), 1u);
    std::uint8_t certainty, objectClass;
    ASSERT_TRUE(decoder.decodeObjectClass(certainty, objectClass));
    EXPECT_EQ(certainty, 50);
    EXPECT_EQ(objectClass, 2);
    ASSERT_TRUE(decoder.nextSubTag());
    EXPECT_EQ(decoder.getSubTagId(), VCD_ObjectCurrentPolygonShapeTag);
    VCDObjectProperties shape;
    initVCDObjectProperties(shape);
    ASSERT_TRUE(decoder.decodeObjectCurrentShape(shape));
    // The figures agree with a box from (40, 40) to (80, 60): 40 times 20 is 800, the middle is
    // (60, 50), and the base is the middle of the bottom edge, (60, 60).
    EXPECT_EQ(shape.area, 800);
    EXPECT_EQ(shape.center.x, 60);
    EXPECT_EQ(shape.center.y, 50);
    EXPECT_EQ(shape.base.x, 60);
    EXPECT_EQ(shape.base.y, 60);
    EXPECT_EQ(shape.box.x1, 80);
    EXPECT_EQ(shape.box.y1, 60);
}

// ---- trajectories ----

class TrajectoryRoundTrip : public testing::TestWithParam<std::uint32_t> {
protected:
    TrajectoryRoundTrip() : t(GetParam()) {}
    std::int16_t coordinate(int low, int high) {
        return static_cast<std::int16_t>(low + static_cast<int>(t.below(static_cast<std::uint32_t>(high - low + 1))));
    }
    RoundTrip t;
    // The allocators belong to the fixture, so they outlive the trajectories that test bodies
    // build on them. The written and the decoded record use the same allocator while both are
    // alive.
    C_VCDDynamicListAllocator<C_VCDTrajectoryControlPoint> points;
    C_VCDDynamicListAllocator<C_VCDFaceTrajectoryControlPoint> facePoints;
};

// A walk with occasional jumps, negative boxes included.
void fillTrajectory(RoundTrip& t, C_VCDTrajectory& record, std::uint32_t count, bool withBase) {
    record.objectId = t.u32();
    record.startTime = t.u32();
    // The time scale is a power of two from 1 to 2048.
    record.timeScale = 1u << t.below(12);
    record.coordScale = static_cast<std::uint16_t>(1 + t.below(4));
    // The tolerance stays in 0 to 15, as putTrajectory is expected to refuse 16.
    record.tolerance = static_cast<std::uint16_t>(t.below(16));
    record.motionPrecision = static_cast<std::uint8_t>(t.below(8));
    record.flag6 = static_cast<std::uint8_t>(t.below(2));
    record.flag7 = static_cast<std::uint8_t>(t.below(2));
    // One point is carried through the whole loop, so a field that is not drawn again keeps its
    // predecessor's value. The walk, the motion values and the flags depend on this.
    C_VCDTrajectoryControlPoint p{};
    std::uint32_t time = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // About one point in ten may move by up to 600 in each direction, the others by up to 12.
        // With 12, step draws from 25 values and shifts them to -12 to 12.
        const int jump = t.below(10) == 0 ? 600 : 12;
        auto step = [&](std::int16_t v) {
            return static_cast<std::int16_t>(v + static_cast<int>(t.below(2 * jump + 1)) - jump);
        };
        if (i == 0) {
            p.left = static_cast<std::int16_t>(static_cast<int>(t.below(800)) - 400);
            p.top = static_cast<std::int16_t>(static_cast<int>(t.below(800)) - 400);
            p.right = static_cast<std::int16_t>(p.left + 1 + t.below(100));
            p.bottom = static_cast<std::int16_t>(p.top + 1 + t.below(200));
        } else {
            p.left = step(p.left);
            p.top = step(p.top);
            // The left edge has already moved, so the right edge is held at or beyond its new
            // position. A box can shrink to zero width or height but never turns inside out.
            p.right = static_cast<std::int16_t>(std::max<int>(p.left, step(p.right)));
            p.bottom = static_cast<std::int16_t>(std::max<int>(p.top, step(p.bottom)));
            // Time grows by at least 1, so no two points share a time. Points 7, 14, 21 and so on
            // may follow a gap of up to 5000, the others of up to 40.
            time += 1 + t.below(i % 7 == 0 ? 5000 : 40);
        }
        // The centre lies up to 2 away from the middle of the box on each axis, so a decoder could
        // not pass by computing it from the box alone.
        p.centerX = static_cast<std::int16_t>((p.left + p.right) / 2 + static_cast<int>(t.below(5)) - 2);
        p.centerY = static_cast<std::int16_t>((p.top + p.bottom) / 2 + static_cast<int>(t.below(5)) - 2);
        if (withBase) {
            p.baseX = step(p.centerX);
            p.baseY = p.bottom;
            p.size = t.below(50000);
        } else {
            // Whole points are compared after decoding, so these fields need values even for the
            // tag written without a base. There the base must read back as zero and the size as
            // the area of the box.
            p.baseX = p.baseY = 0;
            p.size = boxArea(p.left, p.top, p.right, p.bottom);
        }
        p.hasMotion = static_cast<std::uint8_t>(t.below(3) != 0);
        // A point without motion keeps the values of the last point that had some, or zero if
        // there was none. This matches what the writer leaves in the record.
        if (p.hasMotion) {
            p.motionX = static_cast<std::int16_t>(static_cast<int>(t.below(2001)) - 1000);
            p.motionY = static_cast<std::int16_t>(static_cast<int>(t.below(2001)) - 1000);
        }
        p.time = time;
        p.skipped = static_cast<std::uint8_t>(t.below(4) == 0 ? t.below(20) : 0);
        if (i == 0) p.skipped = 0;
        // The flags change at about one point in eight, which gives runs of equal flags broken by
        // random new values.
        p.flags = static_cast<std::uint8_t>(t.below(8) == 0 ? t.u8() : p.flags);
        EXPECT_TRUE(record.points.push_back(p));
    }
}

// Copies the linked list into a vector, so that EXPECT_EQ compares the number of points and then
// each point in order. An empty list gives an empty vector. PointType needs an equality operator.
template <typename Record>
std::vector<typename Record::PointType> pointsOf(const Record& record) {
    std::vector<typename Record::PointType> out;
    for (const auto* item = record.points.head; item != nullptr; item = item->next) out.push_back(item->value);
    return out;
}

TEST_P(TrajectoryRoundTrip, TrajectoryAndTrajectory2) {
    for (const std::uint16_t id : {VCD_TrajectoryTag, VCD_Trajectory2Tag}) {
        SCOPED_TRACE(id);
        // Each tag gets a fresh record. Only the second tag is filled with base points and free
        // sizes, and the same id picks the matching put and decode calls below.
        C_VCDTrajectory written(&points);
        // A tag must fit the reader's buffer: at most about 75 jumpy points.
        fillTrajectory(t, written, 1 + t.below(75), id == VCD_Trajectory2Tag);
        EXPECT_TRUE(t.run(
            id,
            [&](C_VCDLayerEncoder& e) {
                return id == VCD_TrajectoryTag ? e.putTrajectory(written) : e.putTrajectory2(written);
            },
            [&](const C_VCDLayerDecoder& d) {
                C_VCDTrajectory read(&points);
                ASSERT_TRUE(id == VCD_TrajectoryTag ? d.decodeTrajectory(read) : d.decodeTrajectory2(read));
                EXPECT_EQ(read.objectId, written.objectId);
                EXPECT_EQ(read.startTime, written.startTime);
                EXPECT_EQ(read.timeScale, written.timeScale);
                EXPECT_EQ(read.coordScale, written.coordScale);
                EXPECT_EQ(read.tolerance, written.tolerance);
                EXPECT_EQ(read.flag6, written.flag6);
                EXPECT_EQ(read.flag7, written.flag7);
                // The writer has given points without motion their
                // predecessor's motion in the record.
                EXPECT_EQ(pointsOf(read), pointsOf(written));
                read.reset();
            }));
        written.reset();
    }
}

TEST_P(TrajectoryRoundTrip, FaceTrajectory) {
    C_VCDFaceTrajectory written(&facePoints);
    written.objectId = t.u32();
    written.startTime = t.u32();
    written.timeScale = 1 + t.below(100);
    written.tolerance = static_cast<std::uint16_t>(t.below(16));
    C_VCDFaceTrajectoryControlPoint p{};
    const std::uint32_t count = 1 + t.below(120);
    for (std::uint32_t i = 0; i < count; ++i) {
        // Unlike the walk above, each face box is placed independently of the one before, so
        // consecutive points can lie up to 600 apart on each axis.
        p.left = coordinate(-300, 300);
        p.top = coordinate(-300, 300);
        // The width and height are 0 to 59, so empty boxes occur here and must survive the round
        // trip.
        p.right = static_cast<std::int16_t>(p.left + t.below(60));
        p.bottom = static_cast<std::int16_t>(p.top + t.below(60));
        p.centerX = static_cast<std::int16_t>((p.left + p.right) / 2 + coordinate(-2, 2));
        p.centerY = static_cast<std::int16_t>((p.top + p.bottom) / 2 + coordinate(-2, 2));
        // The first point is at time 0, and each later one follows its predecessor by 1 to 30.
        p.time = i == 0 ? 0 : p.time + 1 + t.below(30);
        p.skipped = i == 0 ? 0 : static_cast<std::uint8_t>(t.below(3));
        p.flags = static_cast<std::uint8_t>(t.below(4));
        p.score = t.u16();
        p.confidence = t.u16();
        // About four points in five keep the previous label, starting from 0. A new label uses
        // only the low 31 bits.
        if (t.below(5) == 0) p.label = t.u32() & 0x7FFFFFFF;
        EXPECT_TRUE(written.points.push_back(p));
    }
    EXPECT_TRUE(t.run(
        VCD_FaceTrajectoryTag, [&](C_VCDLayerEncoder& e) { return e.putFaceTrajectory(written); },
        [&](const C_VCDLayerDecoder& d) {
            C_VCDFaceTrajectory read(&facePoints);
            ASSERT_TRUE(d.decodeFaceTrajectory(read));
            EXPECT_EQ(read.objectId, written.objectId);
            EXPECT_EQ(read.startTime, written.startTime);
            EXPECT_EQ(read.timeScale, written.timeScale);
            EXPECT_EQ(pointsOf(read), pointsOf(written));
            read.reset();
        }));
    written.reset();
}

INSTANTIATE_TEST_SUITE_P(Seeds, TrajectoryRoundTrip, testing::Range(1u, kSeeds + 1));

// One encoder takes all three refused trajectories in turn, so the length check at the end covers
// each of them.
TEST(PutTrajectory, PutsNoTagForATrajectoryItCannotWrite) {
    std::vector<std::uint8_t> buffer(256);
    vcdtest::PlainLayerEncoder encoder(BitWriter(buffer.data(), 256));
    C_VCDDynamicListAllocator<C_VCDTrajectoryControlPoint> allocator;
    C_VCDTrajectory empty(&allocator);
    EXPECT_FALSE(encoder.putTrajectory(empty));
    C_VCDTrajectory tolerant(&allocator);
    // This is one above the largest tolerance used in the round trips. The record gets a point, so
    // it is not refused merely for being empty.
    tolerant.tolerance = 16;
    EXPECT_TRUE(tolerant.points.push_back(C_VCDTrajectoryControlPoint{}));
    EXPECT_FALSE(encoder.putTrajectory(tolerant));
    // A long trajectory in a short buffer.
    C_VCDTrajectory longOne(&allocator);
    C_VCDTrajectoryControlPoint p{};
    for (int i = 0; i < 200; ++i) {
        p.time = static_cast<std::uint32_t>(i * 1000);
        // The centre moves by 37 per point and wraps at 1000: point 27 is at 999 and point 28 at
        // 36. Every point therefore differs from the one before in both time and position.
        p.centerX = static_cast<std::int16_t>(i * 37 % 1000);
        EXPECT_TRUE(longOne.points.push_back(p));
    }
    EXPECT_FALSE(encoder.putTrajectory(longOne));
    // The long trajectory fails for lack of room, yet the encoder must still report zero bytes: a
    // refused tag may not leave a partial one behind.
    EXPECT_EQ(encoder.byteLength(), 0u);
    tolerant.reset();
    longOne.reset();
}

}  // namespace
