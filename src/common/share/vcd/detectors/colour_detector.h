#pragma once
// The colour detector (configuration tag 22): is an object's HSV histogram
// similar to a reference of at most 5 colours? The Earth Mover's Distance
// between the two, over the bins' colour distances, is compared with a
// threshold made from the configured similarity.

#include <cstdint>

#include "common/share/vcd/detectors/emd_solver.h"
#include "common/share/vcd/geometry/geometric_primitive.h"
#include "common/share/vcd/scene/hsv_colour.h"

inline constexpr char C_VCDHSVDetector_className[] = "C_VCDHSVDetector";

class C_VCDHSVDetector : public C_VCDPrimitiveOf<C_VCDHSVDetector, C_VCDGeometricPrimitive, C_VCDHSVDetector_className> {
public:
    static constexpr std::uint32_t maxColours = 5;
    static constexpr std::uint32_t maxRows = maxColours + 1;  // and the outlier row
    static constexpr std::uint32_t stateSize = 8;
    static constexpr std::uint32_t normalisedTotal = 32767;

    C_VCDHSVDetector() = default;
    C_VCDHSVDetector(const C_VCDHSVDetector&) = default;
    C_VCDHSVDetector& operator=(const C_VCDHSVDetector&) = default;

    // Reads id, similarity, outlier share and the reference histogram, and
    // derives weights, cost rows, maximum distance and threshold. False, the
    // detector unchanged, for a payload that does not decode, more than 5
    // reference colours or a weight sum of 512 or more.
    [[nodiscard]] bool decodeSettings(const std::uint8_t* payload, std::uint32_t length) override;
    // The derived values of decodeSettings from settings already read.
    [[nodiscard]] bool configure(std::uint16_t id, std::uint16_t similarity, std::uint16_t outlier,
                                 const std::uint8_t (&reference)[hsvBinCount]);

    // The object's histogram (when it has one) against the reference,
    // whenever its histogram state changed.
    void updateObject(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink) override;
    void updateFace(C_VCDObjectState& face, std::uint8_t* state, C_EventSink* sink) override;
    std::uint32_t objectStateSize() const override { return stateSize; }
    void resetObjectState(std::uint8_t* state) override;

    // The world state's EMD work area; without one every distance is
    // threshold + 1.
    void setWorkArea(simplexEMD* emd) { emd_ = emd; }

    // EMD cost of the object histogram against the reference: 0 when the
    // outlier share is 100 % or more, the similarity 0, or either histogram
    // empty.
    std::uint32_t distance(const std::uint8_t (&histogram)[hsvBinCount]) const;

    // The per-object step of updateObject and updateFace: when the object's
    // histogram version differs from the state's, store it and set the
    // similar flag to threshold >= distance (false without a histogram).
    void updateState(const std::uint8_t (*histogram)[hsvBinCount], std::uint8_t version, std::uint8_t* state) const;
    static bool isSimilar(const std::uint8_t* state) { return state[1] != 0; }

    std::uint16_t id() const { return id_; }
    std::uint16_t similarity() const { return similarity_; }
    std::uint32_t outlierPercent() const { return outlierPercent_; }
    std::uint32_t colourCount() const { return colourCount_; }
    std::uint32_t rowCount() const { return rowCount_; }
    std::uint16_t weight(std::uint32_t row) const { return weights_[row]; }
    std::uint16_t cost(std::uint32_t row, std::uint32_t bin) const { return costs_[row][bin]; }
    std::uint32_t maxDistance() const { return maxDistance_; }
    std::uint32_t threshold() const { return threshold_; }

private:
    std::uint16_t id_ = 0;
    std::uint16_t similarity_ = 0;
    std::uint32_t outlierPercent_ = 0;
    std::uint32_t colourCount_ = 0;  // non-zero reference bins
    std::uint32_t rowCount_ = 0;     // and the outlier row when there is one
    std::uint16_t weights_[maxRows] = {};
    std::uint16_t costs_[maxRows][hsvBinCount] = {};
    std::uint32_t maxDistance_ = 0;
    std::uint32_t threshold_ = 0;
    simplexEMD* emd_ = nullptr;
};
