/*
 * Decides whether a colour histogram resembles a configured reference. configure turns the
 * reference into weighted rows, a cost table from each row to each bin, and a threshold.
 * updateObject and updateFace pass the histogram to updateState, which calls distance only when
 * the histogram version has changed and keeps the answer in the state slice. distance scales the
 * histogram to the same total as the rows and has the shared EMD work area find the cost of
 * matching the two. The work area must be set before distance can give a real result.
 */
#include "common/share/vcd/detectors/colour_detector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/foundation/trace_log.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "common/share/vcd/scene/object_state.h"

namespace {

// The next share of a split of parts into shares of total * 100, rounded
// with the remainder carried in acc (which starts at total * 50), so the
// shares add up exactly.
std::int64_t carryRounded(std::int64_t& acc, std::int64_t part, std::uint32_t total) {
    // Starting acc at half the divisor makes the division round to nearest. Three equal bins of
    // weight 1 scaled to 32767 give 10922, 10923 and 10922, which sum exactly. total must not be
    // 0; callers get here only with a non-zero bin.
    acc += part;
    const std::int64_t e = acc / (std::int64_t{total} * 100);
    acc -= std::int64_t{total} * e * 100;
    return e;
}

}  // namespace

bool C_VCDHSVDetector::decodeSettings(const std::uint8_t* payload, std::uint32_t length) {
    BitReader reader(payload, length);
    HSVDetectorSettings settings{};
    if (!decodeKIVConfigHSVDetectorSettings(reader, settings)) return false;
    return configure(settings.id, settings.word2, settings.word4, settings.hsv);
}

bool C_VCDHSVDetector::configure(std::uint16_t id, std::uint16_t similarity, std::uint16_t outlier,
                                 const std::uint8_t (&reference)[hsvBinCount]) {
    // The outlier share comes in hundredths of a percent and is cut to whole percent: 2550 becomes
    // 25.
    const std::uint32_t o = outlier / 100u;
    std::uint32_t colours = 0;
    std::uint32_t total = 0;
    for (std::uint8_t w : reference) {
        if (w != 0) ++colours;
        total += w;
    }
    if (colours > maxColours) {
        if (traceLogEnabled()) traceLogPrintf("TOO MANY USER DEFINED COLORS! maximum number is %d\n", int{maxColours});
        return false;
    }
    if (total >= 512) {
        if (traceLogEnabled()) traceLogPuts("sum of hsv weights must not exceed 512!\n");
        return false;
    }

    C_VCDHSVDetector d;
    d.id_ = id;
    d.similarity_ = similarity;
    d.outlierPercent_ = o;
    d.colourCount_ = colours;
    // The work area is not a setting, so it is carried over; otherwise the final assignment would
    // reset it to null.
    d.emd_ = emd_;
    // Weights in bin order with the remainder carried, so they sum to
    // (100 - o) % of 32767 exactly; the outlier takes the rest.
    const std::int64_t share = o >= 100 ? 0 : 100 - std::int64_t{o};
    std::int64_t acc = std::int64_t{total} * 50;
    std::uint32_t row = 0;
    std::uint32_t sum = 0;
    for (std::uint32_t bin = 0; bin < hsvBinCount; ++bin) {
        if (reference[bin] == 0) continue;
        const std::int64_t e = carryRounded(acc, share * reference[bin] * normalisedTotal, total);
        d.weights_[row] = static_cast<std::uint16_t>(e);
        sum += static_cast<std::uint32_t>(e);
        for (std::uint32_t m = 0; m < hsvBinCount; ++m) {
            // Costs are fixed-point fractions of 65535, cut rather than rounded: a colour distance
            // of 0.5 is stored as 32767.
            const double c = static_cast<double>(colorDistance(bin, m)) * 65535.0;
            d.costs_[row][m] = static_cast<std::uint16_t>(std::min(65535.0, std::trunc(c)));
        }
        ++row;
    }
    if (o != 0) {
        // Taking the remainder keeps the row total at 32767, matching the total that distance
        // gives the columns. The zero costs let this share of the histogram match any colour for
        // free.
        d.weights_[row] = static_cast<std::uint16_t>(normalisedTotal - std::min(sum, normalisedTotal));
        std::memset(d.costs_[row], 0, sizeof d.costs_[row]);
        ++row;
    }
    d.rowCount_ = row;

    std::uint64_t maxDistance = 0;
    // For each bin, the cost if the whole histogram lay in that bin; the largest is the worst case
    // that the threshold is scaled from.
    for (std::uint32_t m = 0; m < hsvBinCount; ++m) {
        std::uint64_t s = 0;
        for (std::uint32_t r = 0; r < d.rowCount_; ++r) s += std::uint64_t{d.weights_[r]} * d.costs_[r][m];
        maxDistance = std::max(maxDistance, s);
    }
    d.maxDistance_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(maxDistance, 0xFFFFFFFFu));
    // The square tightens the limit quickly: a similarity of 5000 allows a quarter of the maximum
    // distance, and 10000 allows none.
    const double f = 1.0 - similarity / 10000.0;
    const double t = std::min(2147483648.0, std::max(0.0, f * f * static_cast<double>(d.maxDistance_)));
    d.threshold_ = static_cast<std::uint32_t>(t);
    *this = d;
    return true;
}

void C_VCDHSVDetector::resetObjectState(std::uint8_t* state) { std::memset(state, 0, stateSize); }

void C_VCDHSVDetector::updateObject(C_VCDObjectState& object, std::uint8_t* state, C_EventSink*) {
    updateState(object.hasColourHistogram() ? &object.colourHistogram : nullptr, object.colourState, state);
}

void C_VCDHSVDetector::updateFace(C_VCDObjectState& face, std::uint8_t* state, C_EventSink*) {
    updateState(face.hasColourHistogram() ? &face.colourHistogram : nullptr, face.colourState, state);
}

std::uint32_t C_VCDHSVDetector::distance(const std::uint8_t (&histogram)[hsvBinCount]) const {
    // A distance of 0 can't exceed the threshold, so these cases count as similar.
    if (outlierPercent_ >= 100 || similarity_ == 0 || colourCount_ == 0) return 0;
    std::uint32_t bins = 0;
    std::uint32_t total = 0;
    for (std::uint8_t w : histogram) {
        if (w != 0) ++bins;
        total += w;
    }
    if (total == 0) return 0;
    if (emd_ == nullptr || !emd_->initialise(rowCount_, bins)) {
        if (traceLogEnabled()) traceLogPuts("not enough memory reserved for simplexEMD!\n");
        // One above the threshold, so a comparison that can't be made reads as not similar.
        return threshold_ + 1;
    }
    // Supplies, demands and costs are written into the work area although this method is const, so
    // detectors sharing one must not run distance at the same time.
    for (std::uint32_t r = 0; r < rowCount_; ++r) emd_->setSupply(r, weights_[r]);
    std::int64_t acc = std::int64_t{total} * 50;
    std::uint32_t column = 0;
    for (std::uint32_t bin = 0; bin < hsvBinCount; ++bin) {
        if (histogram[bin] == 0) continue;
        const std::int64_t e = carryRounded(acc, std::int64_t{histogram[bin]} * normalisedTotal * 100, total);
        // Columns are numbered over the non-empty bins only, matching the count given to
        // initialise.
        emd_->setDemand(column, static_cast<std::uint32_t>(e));
        for (std::uint32_t r = 0; r < rowCount_; ++r) emd_->setCost(r, column, costs_[r][bin]);
        ++column;
    }
    const std::int64_t cost = emd_->solve(0, 2147483647);
    if (cost < 0) return threshold_ + 1;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(cost, 0xFFFFFFFF));
}

void C_VCDHSVDetector::updateState(const std::uint8_t (*histogram)[hsvBinCount], std::uint8_t version,
                                   std::uint8_t* state) const {
    // The match is costly, so the stored flag stands until the version changes.
    if (state[0] == version) return;
    state[0] = version;
    if (histogram == nullptr) {
        state[1] = 0;
        return;
    }
    state[1] = threshold_ >= distance(*histogram) ? 1 : 0;
}
