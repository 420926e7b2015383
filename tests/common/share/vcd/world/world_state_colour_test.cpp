// The colour detector's per-object steps, through an object record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "common/share/vcd/detectors/colour_detector.h"
#include "common/share/vcd/scene/object_state.h"

namespace {

TEST(ColourDetectorOnObjects, ObjectsAndFacesAreComparedWhenTheirHistogramStateChanges) {
    std::uint8_t reference[hsvBinCount] = {};
    reference[17] = 60;
    reference[90] = 40;
    C_VCDHSVDetector d;
    ASSERT_TRUE(d.configure(1, 8000, 0, reference));
    auto emd = std::make_unique<simplexEMD>();
    d.setWorkArea(emd.get());
    std::uint8_t far[hsvBinCount] = {};
    far[180] = 100;

    using Step = void (C_VCDHSVDetector::*)(C_VCDObjectState&, std::uint8_t*, C_EventSink*);
    for (Step step :
         {static_cast<Step>(&C_VCDHSVDetector::updateObject), static_cast<Step>(&C_VCDHSVDetector::updateFace)}) {
        C_VCDObjectState o{};
        std::uint8_t state[C_VCDHSVDetector::stateSize];
        d.resetObjectState(state);

        // State 0 is the reset state's own: nothing to compare.
        (d.*step)(o, state, nullptr);
        EXPECT_FALSE(C_VCDHSVDetector::isSimilar(state));

        std::memcpy(o.colourHistogram, reference, sizeof reference);
        o.colourState = 3;  // present, first update
        (d.*step)(o, state, nullptr);
        EXPECT_TRUE(C_VCDHSVDetector::isSimilar(state));
        EXPECT_EQ(state[0], 3);

        // A new histogram under the same state is not looked at.
        std::memcpy(o.colourHistogram, far, sizeof far);
        (d.*step)(o, state, nullptr);
        EXPECT_TRUE(C_VCDHSVDetector::isSimilar(state));
        o.colourState = 5;
        (d.*step)(o, state, nullptr);
        EXPECT_FALSE(C_VCDHSVDetector::isSimilar(state));

        // A state without the present bit compares no histogram.
        std::memcpy(o.colourHistogram, reference, sizeof reference);
        o.colourState = 6;
        (d.*step)(o, state, nullptr);
        EXPECT_FALSE(C_VCDHSVDetector::isSimilar(state));
        EXPECT_EQ(state[0], 6);
    }
}

}  // namespace
