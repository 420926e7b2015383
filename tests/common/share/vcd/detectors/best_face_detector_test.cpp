/*
 * Checks a detector that keeps the tallest acceptable view of a face and reports it once the face
 * goes away. Settings are decoded first, rescale then turns the area limits into pixels for the
 * frame size, and updateFace follows for the frames of a face. What has been seen lives in a state
 * block outside the detector, which resetObjectState prepares and faceRemoved turns into an event.
 * The last test drives the same path through the world state, where an area decides which face
 * counts.
 */
#include "common/share/vcd/detectors/best_face_detector.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/share/vcd/detectors/area_detector.h"
#include "detector_testing.h"
#include "common/share/vcd/scene/world_state_fakes.h"

using namespace detector_testing;

namespace {

// The order of the calls is the order on the wire: six 16-bit values with the detector id first
// and the area id second. The tests without an area pass 0 for it.
Payload bestFacePayload(std::uint16_t id, std::uint16_t area, std::uint16_t minWidth, std::uint16_t minHeight,
                        std::uint16_t minArea, std::uint16_t maxArea) {
    Payload p;
    p.u16(id).u16(area).u16(minWidth).u16(minHeight).u16(minArea).u16(maxArea);
    return p;
}

// A face of the world with the box (left, top, right, bottom).
C_VCDObjectState* face(World& w, std::uint32_t id, std::uint32_t time, std::int32_t l, std::int32_t t, std::int32_t r,
                       std::int32_t b) {
    C_VCDObjectState* f = w.ws->getFace(id);
    C_VCDTrajectoryPoint p{};
    p.time = time;
    p.x = static_cast<std::int16_t>((l + r) / 2);
    p.y = static_cast<std::int16_t>((t + b) / 2);
    p.x2 = p.x;
    p.y2 = static_cast<std::int16_t>(b);
    f->pushTrajectoryPoint(p);
    f->left = l;
    f->top = t;
    f->right = r;
    f->bottom = b;
    return f;
}

}  // namespace

TEST(BestFaceDetector, AreaBoundsFollowTheFrame) {
    C_VCDBestFaceDetector d;
    // The limits count in 1/256 of a percent. 25344 * 256 / 25600 = 253.4 gives 253 and 25344 *
    // 2561 / 25600 = 2535.4 gives 2536, so the lower bound is rounded down and the upper one up.
    Payload p = bestFacePayload(1, 0, 0, 0, 256, 2561);
    ASSERT_TRUE(d.decodeSettings(p.data(), p.size()));
    // 176 x 144 = 25344 pixels before the first rescale.
    EXPECT_EQ(d.minimumAreaPixels(), 253u);
    EXPECT_EQ(d.maximumAreaPixels(), 2536u);
    d.rescale(100, 100, ptzPosition{}, nullptr, false);
    EXPECT_EQ(d.minimumAreaPixels(), 100u);
    EXPECT_EQ(d.maximumAreaPixels(), 1001u);
}

TEST(BestFaceDetector, AcceptedFaces) {
    World w;
    ASSERT_TRUE(w.ready());
    struct Case {
        const char* name;
        std::uint16_t minWidth, minHeight, minArea, maxArea;
        std::int32_t width, height;
        bool accepted;
    };
    // Bounds are exclusive on both sides: 10 x 10 = 100 and 7 x 143 = 1001 lie exactly on them and
    // are refused. With a maximum of 0 even 2 x 2 = 4 pixels pass, although a minimum area is set.
    const Case cases[] = {
        {"large enough", 10, 10, 0, 0, 11, 11, true},
        {"width not above the minimum", 10, 10, 0, 0, 10, 20, false},
        {"height not above the minimum", 10, 10, 0, 0, 20, 10, false},
        // 100 x 100 frame: area bounds 100 < a < 1001.
        {"inside the area bounds", 0, 0, 256, 2561, 20, 20, true},
        {"at the lower bound", 0, 0, 256, 2561, 10, 10, false},
        {"at the upper bound", 0, 0, 256, 2561, 7, 143, false},
        {"no maximum, no area test", 0, 0, 256, 0, 2, 2, true},
    };
    std::uint32_t id = 1;
    for (const Case& c : cases) {
        C_VCDBestFaceDetector d(w.ws.get(), nullptr);
        Payload p = bestFacePayload(1, 0, c.minWidth, c.minHeight, c.minArea, c.maxArea);
        ASSERT_TRUE(d.decodeSettings(p.data(), p.size()));
        // Has to come before accepts, or the area bounds would still be those of a 176 x 144
        // frame.
        d.rescale(100, 100, ptzPosition{}, nullptr, false);
        C_VCDObjectState* f = face(w, id++, 0, 10, 10, 10 + c.width, 10 + c.height);
        EXPECT_EQ(d.accepts(*f), c.accepted) << c.name;
    }
}

TEST(BestFaceDetector, TallestFaceIsSentWhenTheFaceIsRemoved) {
    World w;
    ASSERT_TRUE(w.ready());
    RecordingSink sink;
    C_VCDBestFaceDetector d(w.ws.get(), &sink);
    Payload p = bestFacePayload(2, 0, 5, 5, 0, 0);
    ASSERT_TRUE(d.decodeSettings(p.data(), p.size()));
    ScriptedObject slot;
    d.resetObjectState(slot.state);
    d.faceRemoved(slot.state);
    EXPECT_TRUE(sink.events.empty());  // nothing stored

    struct Frame {
        std::uint32_t time;
        std::int32_t box[4];
    };
    // The heights are 20, 15, 20 and 60. A tie goes to the later frame, so the stored time moves
    // from 100 to 180. The last box is 3 wide, not above the minimum of 5, so its height does not
    // help it.
    const Frame frames[] = {
        {100, {10, 10, 30, 30}},  // stored
        {140, {10, 10, 40, 25}},  // lower: kept out
        {180, {12, 12, 32, 32}},  // as tall: replaces
        {220, {0, 0, 3, 60}},     // too narrow
    };
    for (const Frame& fr : frames) {
        C_VCDObjectState* f = face(w, 77, fr.time, fr.box[0], fr.box[1], fr.box[2], fr.box[3]);
        d.updateFace(*f, slot.state, nullptr);
        d.updateObject(*f, slot.state, nullptr);  // faces only
    }
    const C_VCDBestFaceDetector::State s = C_VCDBestFaceDetector::loadState(slot.state);
    EXPECT_EQ(s.time, 180u);
    EXPECT_EQ(s.width, 20);
    EXPECT_EQ(s.height, 20);
    d.faceRemoved(slot.state);
    ASSERT_EQ(sink.events.size(), 1u);
    const C_EventKIV& e = sink.events[0];
    EXPECT_EQ(e.type, C_VCDBestFaceDetector::EVENT_BEST_FACE + 2);
    EXPECT_EQ(e.time, 180u);
    EXPECT_EQ(e.startTime, 180u);
    EXPECT_EQ(e.objectId, 0u);
    // The face id travels in value, while objectId stays 0.
    EXPECT_EQ(e.value, 77u);
    const std::int32_t box[4] = {12, 12, 32, 32};
    EXPECT_TRUE(std::equal(std::begin(box), std::end(box), e.box));
    // The first removal used up the stored face, so a second one must not send it again.
    d.faceRemoved(slot.state);
    EXPECT_EQ(sink.events.size(), 1u);

    // A face the world does not hold is ignored.
    ScriptedObject stranger(500, C_VCDObjectState::faceClass);
    d.resetObjectState(stranger.state);
    stranger.move(at(300, 50, 50, 20));
    d.updateFace(stranger.object, stranger.state, nullptr);
    // Height 0 is the empty state left by the reset, so nothing was stored for the stranger.
    EXPECT_EQ(C_VCDBestFaceDetector::loadState(stranger.state).height, 0);
}

TEST(BestFaceDetector, ThroughTheWorldStateWithAnArea) {
    World w;
    ASSERT_TRUE(w.ready());
    // Area 1 covers the left half of a 100 x 100 frame.
    C_VCDRegionDetector area;
    Payload a;
    // The 4 is the number of corner points that follow. 32768 stands for the full frame, so x =
    // 16384 is the middle, pixel 50 of 100.
    a.u16(1).u16(0).u8(0).u8(0).u8(4).u8(0);
    for (auto [x, y] : {std::pair{0, 0}, {16384, 0}, {16384, 32768}, {0, 32768}}) a.i32(x).i32(y);
    ASSERT_TRUE(area.decodeSettings(a.data(), a.size()));
    ASSERT_NE(w.ws->addArea(area), nullptr);
    C_VCDBestFaceDetector d(w.ws.get(), w.ws.get());
    Payload p = bestFacePayload(3, 1, 0, 0, 0, 0);
    ASSERT_TRUE(d.decodeSettings(p.data(), p.size()));
    C_VCDBestFaceDetectorIfc* copy = w.ws->addBestFace(d);
    ASSERT_NE(copy, nullptr);
    for (auto* primitive = w.ws->primitives().first(); primitive != nullptr;
         primitive = w.ws->primitives().next(primitive)) {
        primitive->rescale(100, 100, ptzPosition{}, nullptr, false);
    }
    auto runFace = [&](C_VCDObjectState* f) {
        std::uint8_t* block = w.ws->stateBlock(f);
        std::uint32_t offset = 0;
        for (auto* primitive = w.ws->primitives().first(); primitive != nullptr;
             primitive = w.ws->primitives().next(primitive)) {
            primitive->updateFace(*f, block + offset, w.ws.get());
            // The primitives' states lie one behind the other in the block, in list order. The
            // offset has to advance by the size of each one, or the next primitive would write
            // over its neighbour's state.
            offset += primitive->objectStateSize();
        }
    };
    // The box spans x 60 to 80, beyond the area's edge at 50; the box of face 6 spans 10 to 30 and
    // lies within it.
    runFace(face(w, 5, 40, 60, 10, 80, 30));  // right half: outside the area
    runFace(face(w, 6, 40, 10, 10, 30, 30));  // left half
    ASSERT_TRUE(w.ws->releaseFace(5));
    ASSERT_TRUE(w.ws->releaseFace(6));
    std::vector<std::uint32_t> values;
    // Filtering by base type plus detector id 3 keeps events of other kinds out of the comparison.
    for (const C_EventKIV& e : w.events.events) {
        if (e.type == C_VCDBestFaceDetector::EVENT_BEST_FACE + 3) values.push_back(e.value);
    }
    EXPECT_EQ(values, std::vector<std::uint32_t>{6});
}
