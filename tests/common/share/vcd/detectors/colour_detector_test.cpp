/*
 * Checks a detector that compares an object's colour histogram with a few reference colours by the
 * earth mover's distance. The settings pass through the configuration's own writer and back
 * through decodeSettings, which derives the weights, the costs, the largest possible distance and
 * the threshold. updateState then computes the distance for a new histogram version and keeps the
 * verdict in an 8-byte block per object, where isSimilar reads it. The distance needs a simplexEMD
 * work area, which the detector borrows and the fixture owns.
 */
#include "common/share/vcd/detectors/colour_detector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/foundation/bit_writer.h"
#include "common/foundation/trace_log_testing.h"
#include "common/share/vcd/config/config_scene_tags.h"

namespace {

using Histogram = std::uint8_t[hsvBinCount];

// Both numbers are hundredths of a percent: 8000 is 80 %, and an outlier of 2050 counts as 20
// whole percent.
struct Reference {
    std::uint16_t similarity = 8000;
    std::uint16_t outlier = 0;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> bins;  // bin, weight
};

// A tag-22 payload written by the configuration's own writer.
std::vector<std::uint8_t> payloadOf(std::uint16_t id, const Reference& r) {
    HSVDetectorSettings settings{};
    settings.id = id;
    settings.word2 = r.similarity;
    settings.word4 = r.outlier;
    for (auto [bin, weight] : r.bins) settings.hsv[bin] = weight;
    std::vector<std::uint8_t> buffer(1024);
    BitWriter writer;
    writer.init(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    EXPECT_TRUE(encodeKIVConfigHSVDetectorSettings(writer, settings));
    // Cuts the buffer to the bytes really written, so that decodeSettings gets the true payload
    // length and not the 1024 reserved.
    buffer.resize(writer.byteLength());
    return buffer;
}

// Bins that are not named become 0, so a histogram can be filled again without traces of its last
// use. A bin named twice keeps the later weight.
void fill(Histogram& h, std::initializer_list<std::pair<std::uint8_t, std::uint8_t>> bins) {
    std::memset(h, 0, sizeof h);
    for (auto [bin, weight] : bins) h[bin] = weight;
}

// emd is declared before the detector, so it is destroyed after it and the borrowed pointer stays
// valid for the detector's whole life.
struct Fixture : testing::Test {
    std::unique_ptr<simplexEMD> emd = std::make_unique<simplexEMD>();
    std::unique_ptr<C_VCDHSVDetector> detector = std::make_unique<C_VCDHSVDetector>();

    bool configure(const Reference& r, std::uint16_t id = 3) {
        detector->setWorkArea(emd.get());
        const auto payload = payloadOf(id, r);
        return detector->decodeSettings(payload.data(), static_cast<std::uint32_t>(payload.size()));
    }
};

using HSVDetector = Fixture;

TEST_F(HSVDetector, SetUpRefusals) {
    traceLogTest::reset();
    traceLogTest::capture();
    Reference six;
    // Six bins, 0 to 150 in steps of 30, are one more than the five colours allowed.
    for (std::uint8_t b = 0; b < 6; ++b) six.bins.push_back({static_cast<std::uint8_t>(b * 30), 10});
    EXPECT_FALSE(configure(six));
    Reference heavy;
    heavy.bins = {{1, 255}, {2, 255}, {3, 2}};  // 512
    EXPECT_FALSE(configure(heavy));
    EXPECT_EQ(traceLogTest::captured(),
              "TOO MANY USER DEFINED COLORS! maximum number is 5\nsum of hsv weights must not exceed 512!\n");
    traceLogTest::reset();
    EXPECT_EQ(detector->id(), 0);  // unchanged by the refusals

    Reference justFits;
    // 255 + 255 + 1 = 511 is accepted, while one unit more in the refused set above makes 512.
    justFits.bins = {{1, 255}, {2, 255}, {3, 1}};  // 511
    EXPECT_TRUE(configure(justFits, 7));
    EXPECT_EQ(detector->id(), 7);
    EXPECT_EQ(detector->colourCount(), 3u);

    // A payload that ends early must be refused as a whole: the id stays 7 although the bytes
    // begin with another one.
    const std::uint8_t cut[] = {0, 3, 0x1f};
    EXPECT_FALSE(detector->decodeSettings(cut, sizeof cut));
    EXPECT_EQ(detector->id(), 7);
}

TEST_F(HSVDetector, NormalisedWeightsCostsAndThreshold) {
    Reference r;
    r.similarity = 5000;
    r.outlier = 2050;  // 20 whole percent
    r.bins = {{15, 1}, {31, 1}, {100, 1}};
    ASSERT_TRUE(configure(r));
    EXPECT_EQ(detector->outlierPercent(), 20u);
    // Three colours and one extra row for the outlier share.
    ASSERT_EQ(detector->rowCount(), 4u);
    // 80 % of 32767 in three carried parts, then the outlier's rest.
    EXPECT_EQ(detector->weight(0), 8738);
    EXPECT_EQ(detector->weight(1), 8738);
    EXPECT_EQ(detector->weight(2), 8738);
    EXPECT_EQ(detector->weight(3), 32767 - 3 * 8738);
    EXPECT_EQ(detector->cost(0, 15), 0);
    // A bin is hue * 16 + saturation * 4 + value. 15 is hue 0 with both levels at 3; 108 is hue 6
    // of 12, saturation 3, value 0.
    EXPECT_EQ(detector->cost(0, 15 + 96 - 3), 65535);  // the opposite colour, darkest
    EXPECT_EQ(detector->cost(1, 0), static_cast<std::uint16_t>(colorDistance(31, 0) * 65535.0));
    // Moving weight to the outlier row costs nothing, whatever the colour.
    for (std::uint32_t m = 0; m < hsvBinCount; ++m) EXPECT_EQ(detector->cost(3, m), 0);
    std::uint64_t largest = 0;
    // The largest distance belongs to an object with all its weight in a single bin, so the sum
    // over the rows is tried for each bin.
    for (std::uint32_t m = 0; m < hsvBinCount; ++m) {
        std::uint64_t s = 0;
        for (std::uint32_t row = 0; row < 4; ++row) s += std::uint64_t{detector->weight(row)} * detector->cost(row, m);
        largest = std::max(largest, s);
    }
    EXPECT_EQ(detector->maxDistance(), largest);
    // A similarity of 50 % gives a quarter of the largest distance, not half of it.
    EXPECT_EQ(detector->threshold(), static_cast<std::uint32_t>(0.25 * static_cast<double>(largest)));

    r.outlier = 0;
    ASSERT_TRUE(configure(r));
    EXPECT_EQ(detector->rowCount(), 3u);
    EXPECT_EQ(detector->weight(0) + detector->weight(1) + detector->weight(2), 32767);
}

TEST_F(HSVDetector, IdenticalHistogramIsSimilarAtAnySimilarity) {
    // At 10000 the threshold is at its tightest, and a distance of 0 must still pass.
    for (std::uint16_t similarity : {1, 5000, 9999, 10000}) {
        SCOPED_TRACE(similarity);
        Reference r;
        r.similarity = similarity;
        r.bins = {{15, 40}, {74, 20}, {191, 3}};
        ASSERT_TRUE(configure(r));
        Histogram h;
        fill(h, {{15, 40}, {74, 20}, {191, 3}});
        EXPECT_EQ(detector->distance(h), 0u);
        std::uint8_t state[8] = {};
        detector->updateState(&h, 1, state);
        EXPECT_TRUE(C_VCDHSVDetector::isSimilar(state));
    }
}

TEST_F(HSVDetector, DistanceIsTheEmdOfTheNormalisedHistograms) {
    Reference r;
    r.similarity = 9000;
    r.bins = {{15, 10}};
    ASSERT_TRUE(configure(r));
    // Everything must move from bin 15 to bin 31 (the next sector).
    Histogram h;
    fill(h, {{31, 200}});
    // The raw totals 200 and 10 do not matter, since both sides are scaled to 32767 before the
    // comparison.
    const std::uint32_t expected = 32767u * detector->cost(0, 31);
    EXPECT_EQ(detector->distance(h), expected);
    // Half stays: half the cost.
    fill(h, {{31, 100}, {15, 100}});
    // 32767 is odd: bin 15 gets 16384 and bin 31 the remaining 16383, which is the part that has
    // to move.
    EXPECT_EQ(detector->distance(h), 16383u * detector->cost(0, 31));

    // An outlier share lets part of the object's colours go for free.
    r.outlier = 5000;
    ASSERT_TRUE(configure(r));
    fill(h, {{31, 200}});
    // The outlier row takes up about half of the object's weight for free, so just the share of
    // the one colour is paid for.
    EXPECT_EQ(detector->distance(h), std::uint32_t{detector->weight(0)} * detector->cost(0, 31));
}

TEST_F(HSVDetector, ZeroDistanceCases) {
    Histogram h, empty;
    fill(h, {{100, 9}});
    fill(empty, {});
    Reference r;
    r.bins = {{15, 10}};
    r.similarity = 0;
    ASSERT_TRUE(configure(r));
    EXPECT_EQ(detector->distance(h), 0u);
    r.similarity = 5000;
    r.outlier = 10000;  // 100 %
    ASSERT_TRUE(configure(r));
    EXPECT_EQ(detector->distance(h), 0u);
    // The outlier percentage is above 100 here, so the colour's share has to stop at 0 and not
    // turn negative.
    r.outlier = 65535;  // 655 %: no weight below zero
    ASSERT_TRUE(configure(r));
    EXPECT_EQ(detector->weight(0), 0);
    EXPECT_EQ(detector->distance(h), 0u);
    r.outlier = 0;
    ASSERT_TRUE(configure(r));
    EXPECT_EQ(detector->distance(empty), 0u);
    Reference none;
    ASSERT_TRUE(configure(none));
    EXPECT_EQ(detector->distance(h), 0u);
}

TEST_F(HSVDetector, WithoutAWorkAreaNothingIsSimilar) {
    Reference r;
    r.bins = {{15, 10}};
    ASSERT_TRUE(configure(r));
    // Has to follow configure, which sets the work area itself.
    detector->setWorkArea(nullptr);
    traceLogTest::reset();
    traceLogTest::capture();
    Histogram h;
    fill(h, {{15, 10}});
    // One above the threshold is the smallest result that counts as not similar.
    EXPECT_EQ(detector->distance(h), detector->threshold() + 1);
    EXPECT_EQ(traceLogTest::captured(), "not enough memory reserved for simplexEMD!\n");
    traceLogTest::reset();
}

TEST_F(HSVDetector, PerObjectStepFollowsTheHistogramVersion) {
    Reference r;
    r.similarity = 9000;
    r.bins = {{15, 10}};
    ASSERT_TRUE(configure(r));
    std::uint8_t state[8];
    // A pattern other than 0 shows that the reset clears all eight bytes.
    std::memset(state, 0xEE, sizeof state);
    detector->resetObjectState(state);
    for (std::uint8_t b : state) EXPECT_EQ(b, 0);

    Histogram same, far;
    fill(same, {{15, 10}});
    fill(far, {{15 + 96, 10}});
    detector->updateState(&same, 1, state);
    EXPECT_EQ(state[0], 1);
    EXPECT_TRUE(C_VCDHSVDetector::isSimilar(state));
    // The same version is not looked at again.
    detector->updateState(&far, 1, state);
    EXPECT_TRUE(C_VCDHSVDetector::isSimilar(state));
    detector->updateState(&far, 2, state);
    EXPECT_FALSE(C_VCDHSVDetector::isSimilar(state));
    detector->updateState(&same, 3, state);
    EXPECT_TRUE(C_VCDHSVDetector::isSimilar(state));
    // The version is recorded even without a histogram, and the old verdict must not survive.
    detector->updateState(nullptr, 4, state);  // no histogram
    EXPECT_FALSE(C_VCDHSVDetector::isSimilar(state));
    EXPECT_EQ(state[0], 4);
}

TEST_F(HSVDetector, PrimitiveContract) {
    Reference r;
    r.bins = {{15, 10}};
    ASSERT_TRUE(configure(r, 12));
    EXPECT_EQ(detector->objectStateSize(), 8u);
    EXPECT_EQ(detector->objectSize(), sizeof(C_VCDHSVDetector));
    EXPECT_TRUE(detector->isA(C_VCDHSVDetector_className));
    EXPECT_TRUE(detector->isA(C_VCDGeometricPrimitive_className));
    // Same text at another address: isA compares the pointer of the name and not its characters.
    const std::string sameText = "C_VCDHSVDetector";
    EXPECT_FALSE(detector->isA(sameText.c_str()));
    EXPECT_STREQ(detector->className(), "C_VCDHSVDetector");
    EXPECT_TRUE(detector->handlesObjects());
    EXPECT_TRUE(detector->handlesFaces());

    alignas(C_VCDHSVDetector) unsigned char memory[sizeof(C_VCDHSVDetector)];
    C_VCDGeometricPrimitive* copy = detector->copyTo(memory);
    ASSERT_EQ(static_cast<void*>(copy), static_cast<void*>(memory));
    auto* c = static_cast<C_VCDHSVDetector*>(copy);
    EXPECT_EQ(c->id(), 12);
    EXPECT_EQ(c->threshold(), detector->threshold());
    Histogram h;
    fill(h, {{31, 5}});
    EXPECT_EQ(c->distance(h), detector->distance(h));  // the copy shares the work area
    // The copy was built in a local buffer, so its destructor is called by hand and nothing is
    // deleted.
    copy->~C_VCDGeometricPrimitive();
}

}  // namespace
