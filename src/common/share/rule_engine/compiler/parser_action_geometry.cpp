// The compiler's geometry and detector statements: their options are
// collected while the statement is read, and the statement's create action
// encodes them as a one-tag configuration for the world state.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "common/foundation/bit_writer.h"
#include "common/foundation/trace_log.h"
#include "common/share/rule_engine/compiler/parser_action_re.h"
#include "common/share/vcd/config/config_encoder.h"
#include "common/share/vcd/detectors/crowd_detector.h"
#include "common/share/vcd/detectors/route_detector.h"
#include "common/share/vcd/metadata/layer_tag_records.h"
#include "common/share/vcd/scene/world_state_ifc.h"
#include "common/share/vcd/world/world_state.h"

namespace {

// Half up and truncated, saturated to [lowest, highest].
std::int32_t roundClamped(double v, double lowest, double highest) {
    // Half up holds for negative values too: 2.5 gives 3 and -2.5 gives -2. The bound is tested
    // once more after adding 0.5, so with a highest of 65535 the value 65534.7 ends at 65535 and
    // the cast stays in range.
    if (!(v >= lowest)) v = lowest;  // NaN too
    if (v > highest) v = highest;
    return static_cast<std::int32_t>(std::floor(v + 0.5 > highest ? highest : v + 0.5));
}

std::uint16_t word(double v) { return static_cast<std::uint16_t>(roundClamped(v, 0.0, 65535.0)); }

float clampFloat(float v, float lowest, float highest) { return std::min(std::max(v, lowest), highest); }

// The window (from, to) as centre and half width; one that crosses 0 degrees
// (to below from) ends at to + 360.
void directionWindow(float from, float to, float& centre, float& halfWidth) {
    // From 350 to 30 becomes 350 to 390, with centre 370 and half width 20. The centre may thus
    // lie above 360; turnByte brings it back into one turn.
    if (to < from) to += 360.0f;
    centre = (from + to) / 2.0f;
    halfWidth = (to - from) / 2.0f;
}

// An angle in degrees as 1/256 of a full turn.
std::uint8_t turnByte(float degrees) {
    const double twoPi = 2.0 * std::numbers::pi;
    // fmod keeps the sign of its input, so a negative angle is moved up by one turn: -100 becomes
    // 260. The fraction is cut and not rounded, so 100 degrees, or 71.1 steps, gives 71.
    double r = std::fmod(static_cast<double>(degrees) * std::numbers::pi / 180.0, twoPi);
    if (r < 0) r += twoPi;
    // A tiny negative angle can round to a full turn after the addition and give 256; the mask
    // turns that into 0, the same direction.
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(r * 256.0 / twoPi) & 0xFF);
}

// PTZ tail words: angles x 100, 0 without a PTZ position.
void ptzWords(const C_DetectorSettingCollector& c, std::uint16_t& a, std::uint16_t& b, std::uint16_t& z) {
    // A zoom of 0 means that no position was given, and it drops pan and tilt as well. Otherwise a
    // tilt of 12.5 is stored as 1250, and values above 655.35 saturate.
    if (c.zoom == 0.0f) {
        a = b = z = 0;
        return;
    }
    a = word(static_cast<double>(c.pan) * 100.0);
    b = word(static_cast<double>(c.tilt) * 100.0);
    z = word(static_cast<double>(c.zoom) * 100.0);
}

// 23860 s x 90000 = 2147400000, just under 2147483648, so an accepted time also fits the signed
// fields of the collector.
constexpr std::uint32_t maxTicks = 23860u * 90000u;  // below 2^31

}  // namespace

template <typename Count>
bool C_ParserActionRE::countingPass(int id, std::int32_t kind, Count count, int limit) {
    // False tells the caller to go on and build. While counting, the id is defined, count raises
    // flags and checks the options, and only then is the collector cleared, because the checks
    // still read it. The callback also runs for a refused id, with false, so each one decides what
    // to skip.
    if (building_) return false;
    count(defineId(id, kind, limit));
    collector_.clear();
    return true;
}

template <typename Write>
bool C_ParserActionRE::configureHost(const char* kindText, int id, Write write) {
    // The collector is cleared at the end whether this succeeds or not, so callers must have
    // filled their record from it beforehand.
    collector_.id = static_cast<std::uint16_t>(id);
    std::uint8_t buffer[1024];
    C_KIVConfigEncoder encoder(BitWriter(buffer, sizeof buffer));
    // The steps depend on their order: the first that fails stops the rest, and the host is then
    // not given a partly written buffer. A missing host counts as a failure as well.
    const bool written = encoder.begin(configurationVersion) && write(encoder) && encoder.finish();
    const bool ok = written && host_ != nullptr && host_->decodeSettings(buffer, encoder.getWriter().byteLength());
    collector_.clear();
    if (!ok) {
        if (traceLogEnabled()) traceLogPrintf("Error could not create geometry component %s %d\n", kindText, id);
        success_ = 0;
        // What the counting pass could not foresee (the world state's room,
        // what it already holds) still names its statement.
        SetError(kindText, 13);
    }
    return ok;
}

std::int32_t C_ParserActionRE::convertX(float x) const {
    // The frame spans 32768 units from minX_ to maxX_. With a frame from 0 to 320, x = 80 gives
    // 8192. Points outside the frame are kept, giving negative values or values above 32768.
    return roundClamped((static_cast<double>(x) - minX_) * 32768.0 / (static_cast<double>(maxX_) - minX_), -2147483648.0,
                        2147483647.0);
}

std::int32_t C_ParserActionRE::convertY(float y) const {
    // Y is scaled by the frame's own height, so one unit need not be the same length in both
    // directions.
    return roundClamped((static_cast<double>(y) - minY_) * 32768.0 / (static_cast<double>(maxY_) - minY_), -2147483648.0,
                        2147483647.0);
}

std::int32_t C_ParserActionRE::convertDistance(float d) const {
    // A length has no origin, so minX_ is not subtracted from it, and it is measured on the X
    // scale.
    return roundClamped(static_cast<double>(d) * 32768.0 / (static_cast<double>(maxX_) - minX_), -2147483648.0,
                        2147483647.0);
}

// Times become 90 kHz ticks in 32 bits: the invalid mark and times above
// 23860 s are refused.
bool C_ParserActionRE::checkTicks(std::uint32_t milliseconds, const char* option) {
    // Tested in milliseconds, before the callers multiply by 90: the longest accepted time,
    // 23860000 ms, gives 2147400000 ticks. The error is raised while counting; the build pass just
    // gets false.
    if (milliseconds != 0xFFFFFFFFu && milliseconds <= maxTicks / 90u) return true;
    if (!building_) SetError(option, 19);
    return false;
}

// Options.

int C_ParserActionRE::AddPoint(float x, float y) {
    C_DetectorSettingCollector& c = collector_;
    // Points beyond the capacity are not stored but still counted. The create actions limit the
    // count to what their record holds before they read the arrays.
    if (c.pointCount < C_DetectorSettingCollector::maxPoints) {
        c.x[c.pointCount] = convertX(x);
        c.y[c.pointCount] = convertY(y);
    }
    ++c.pointCount;
    return 1;
}

int C_ParserActionRE::AddDistance(int point, float distance) {
    C_DetectorSettingCollector& c = collector_;
    // A corridor at most as wide as the frame, as the editors' model keeps
    // it: the checker and the compiler then build the same track.
    const float width = maxX_ - minX_;
    if (distance > width) distance = width;
    // The width belongs to the point added last, so AddPoint must run first. The upper test leaves
    // out a point that was not stored.
    if (c.pointCount >= 1 && c.pointCount <= C_DetectorSettingCollector::maxPoints) {
        c.distance[c.pointCount - 1] = convertDistance(distance);
    }
    return point;
}

int C_ParserActionRE::SetDebounceTime(std::uint32_t milliseconds) {
    // 500 ms becomes 45000 ticks. A refused time leaves the stored value alone, but the given mark
    // is set either way, because later checks ask whether the option was written.
    if (checkTicks(milliseconds, "DebounceTime")) collector_.debounce = static_cast<std::int32_t>(milliseconds * 90u);
    collector_.debounceGiven = true;
    return 1;
}

int C_ParserActionRE::SetAggregationTime(std::uint32_t milliseconds) {
    if (checkTicks(milliseconds, "AggregationTime")) {
        collector_.aggregation = static_cast<std::int32_t>(milliseconds * 90u);
    }
    collector_.aggregationGiven = true;
    return 1;
}

int C_ParserActionRE::SetSmoothingTime(std::uint32_t milliseconds) {
    // The crowd estimator is the one that reads this time, and a debounce time in the same
    // statement takes precedence over it.
    if (checkTicks(milliseconds, "SmoothingTime")) collector_.smoothing = static_cast<std::int32_t>(milliseconds * 90u);
    collector_.smoothingGiven = true;
    return 1;
}

int C_ParserActionRE::SetObjectRelation(int code) {
    // CreateField joins this code and the point set with OR into one byte, so the two must use
    // different bits to stay distinguishable.
    collector_.relation = code;
    return 1;
}

int C_ParserActionRE::SetObjectSet(int code) {
    collector_.pointSet = code;
    return 1;
}

int C_ParserActionRE::SetDirection(std::uint32_t degrees) {
    collector_.direction = static_cast<std::uint8_t>(degrees);
    return 1;
}

int C_ParserActionRE::SetMaxGap(std::uint32_t gap) {
    collector_.maxGap = static_cast<std::uint8_t>(gap);
    return 1;
}

int C_ParserActionRE::SetMinPercentage(std::uint32_t percentage) {
    collector_.minPercentage = static_cast<std::uint8_t>(percentage);
    return 1;
}

int C_ParserActionRE::SetFlowDirection(const ParserNumber& a, const ParserNumber& b) {
    // The first window goes to entry 0 and the second to entry 1, which CreateFlowDetector writes
    // to separate bytes of the record.
    directionWindow(GetNumber(a), GetNumber(b), collector_.flowCentre[0], collector_.flowHalfWidth[0]);
    return 1;
}

int C_ParserActionRE::SetSecondFlowDirection(const ParserNumber& a, const ParserNumber& b) {
    directionWindow(GetNumber(a), GetNumber(b), collector_.flowCentre[1], collector_.flowHalfWidth[1]);
    return 1;
}

int C_ParserActionRE::SetVelocityRange(const ParserNumber& low, const ParserNumber& high) {
    if (!building_) flags.yra = flags.velocityData = 1;
    // An open end takes the limit of the scale, 0 below and 80 above; CreateFlowDetector caps a
    // larger written number at 80 as well.
    collector_.velocityMin = low.kind == ParserNumber::kOpenLow ? 0.0f : GetNumber(low);
    collector_.velocityMax = high.kind == ParserNumber::kOpenHigh ? 80.0f : GetNumber(high);
    return 1;
}

int C_ParserActionRE::SetActivityRange(const ParserNumber& low, const ParserNumber& high) {
    collector_.activityMin = low.kind == ParserNumber::kOpenLow ? 0.0f : GetNumber(low);
    collector_.activityMax = high.kind == ParserNumber::kOpenHigh ? 100.0f : GetNumber(high);
    return 1;
}

int C_ParserActionRE::SetSizeRange(const ParserNumber& low, const ParserNumber& high) {
    if (!building_) flags.areaData = 1;
    collector_.sizeMin = low.kind == ParserNumber::kOpenLow ? 0.0f : GetNumber(low);
    // An open upper end is stored as 0 and not as a largest value, and it reaches the motion and
    // face records as 0.
    collector_.sizeMax = high.kind == ParserNumber::kOpenHigh ? 0.0f : GetNumber(high);
    return 1;
}

int C_ParserActionRE::SetMinConfidence(const ParserNumber& bound) {
    // Percent is clamped to 0 to 100 and then scaled so that 100 becomes 32768: 50 gives 16384.
    // The highest result still fits the 16-bit field of the face record.
    const float v = bound.kind == ParserNumber::kOpenLow ? 0.0f : clampFloat(GetNumber(bound), 0.0f, 100.0f);
    collector_.minConfidence = v * 32768.0f / 100.0f;
    return 1;
}

int C_ParserActionRE::SetMinScore(const ParserNumber& bound) {
    const float v = bound.kind == ParserNumber::kOpenLow ? 0.0f : clampFloat(GetNumber(bound), 0.0f, 100.0f);
    collector_.minScore = v * 32768.0f / 100.0f;
    return 1;
}

int C_ParserActionRE::SetFieldReference(int id) {
    if (!building_) requireDefined(id, kSymArea);
    collector_.fieldReference = static_cast<std::uint16_t>(id);
    return 1;
}

int C_ParserActionRE::BeginCrowdDensityField(int id) {
    collector_.crowdField = static_cast<std::uint16_t>(id);
    return 1;
}

int C_ParserActionRE::SetPTZ(float pan, float tilt, float zoom) {
    // Pan is stored counted the other way round: 90 becomes 270, which ptzWords writes as 27000.
    collector_.pan = 360.0f - pan;
    collector_.tilt = tilt;
    collector_.zoom = zoom;
    return 1;
}

int C_ParserActionRE::SetGroupMode(int mode) {
    // Another mode is traced and leaves the earlier setting in place, without failing the
    // statement.
    if (mode == 0 || mode == 1) {
        collector_.groupMode = mode;
    } else if (traceLogEnabled()) {
        traceLogPrintf("ERROR SetGroupMode dwMode: %u\n", static_cast<unsigned>(mode));
    }
    return 1;
}

int C_ParserActionRE::AddColor(std::uint32_t h, std::uint32_t s, std::uint32_t v, std::uint32_t weight) {
    if (!building_) flags.yra = flags.hsvHistogramm = 1;
    std::uint8_t bin = 0;
    // The host takes signed numbers, so larger values are refused before the casts could turn them
    // negative. The bin it returns is tested as well, because it indexes the array below.
    const bool inRange = h <= 0x7FFFFFFF && s <= 0x7FFFFFFF && v <= 0x7FFFFFFF;
    if (!inRange || host_ == nullptr ||
        !host_->hsvToBin(static_cast<std::int32_t>(h), static_cast<std::int32_t>(s), static_cast<std::int32_t>(v), bin) ||
        bin >= C_DetectorSettingCollector::binCount) {
        if (!building_) SetError("HSV", 19);
        return 1;
    }
    std::uint8_t& cell = collector_.bins[bin];
    // Written as a subtraction so that a huge weight cannot wrap the sum. With 200 in the cell, a
    // weight of 55 still fits and gives 255, while 56 is an error and leaves the cell at 255.
    if (weight >= 256u - cell) {
        if (!building_) SetError("sum of HSV weights", 19);
        cell = 255;
        return 1;
    }
    cell = static_cast<std::uint8_t>(cell + weight);
    return 1;
}

int C_ParserActionRE::SetColorSimilarity(int code, std::uint16_t hundredths) {
    const bool similarity = code == 321;
    // The value is in hundredths of a percent, so 10000 is 100 %. A larger one leaves the earlier
    // setting unchanged.
    if (hundredths > 10000) {
        if (!building_) SetError(similarity ? "Similarity" : "Outlier", 19);
        return 1;
    }
    (similarity ? collector_.similarity : collector_.outlier) = hundredths;
    return 1;
}

// Create actions.

void* C_ParserActionRE::CreateLine(int id, int, int points, int) {
    if (countingPass(id, kSymLine, [&](bool defined) {
            flags.yra = 1;
            // The parser's count leaves out the line's first point, hence 1 + points. CreateField
            // adds 2 in the same way, while CreateRoute gets the full number. Where the id was
            // refused no second error is raised.
            if (defined && 1 + points > static_cast<int>(LineSettings::maxPoints)) SetError("line", 7);
        })) {
        return nullptr;
    }
    const C_DetectorSettingCollector c = collector_;
    LineSettings r{};
    r.id = static_cast<std::uint16_t>(id);
    r.time = static_cast<std::uint32_t>(c.debounce);
    r.pointCount = static_cast<std::uint8_t>(std::min<std::uint32_t>(c.pointCount, LineSettings::maxPoints));
    r.workingCount = r.pointCount;
    for (std::uint32_t i = 0; i < r.pointCount; ++i) {
        // The working points start out equal to the given ones, so the record holds the same
        // outline twice.
        r.pointsX[i] = r.workingX[i] = c.x[i];
        r.pointsY[i] = r.workingY[i] = c.y[i];
    }
    r.byteA = c.direction;
    r.byteB = static_cast<std::uint8_t>(c.pointSet);
    ptzWords(c, r.tailA, r.tailB, r.tailC);
    configureHost("line", id, [&](C_KIVConfigEncoder& e) { return e.writeLineSettings(r); });
    return nullptr;
}

void* C_ParserActionRE::CreateField(int id, int, int, int points, int) {
    if (countingPass(id, kSymArea, [&](bool defined) {
            if (defined && 2 + points > static_cast<int>(ImageArea::maxPoints)) SetError("area", 7);
        })) {
        return nullptr;
    }
    const C_DetectorSettingCollector c = collector_;
    ImageArea r{};
    r.id = static_cast<std::uint16_t>(id);
    r.time = static_cast<std::uint32_t>(c.debounce);
    // One byte carries both codes: the object relation and the set of object points.
    r.byteA = static_cast<std::uint8_t>(c.relation | c.pointSet);
    r.pointCount = static_cast<std::uint8_t>(std::min<std::uint32_t>(c.pointCount, ImageArea::maxPoints));
    r.workingCount = r.pointCount;
    for (std::uint32_t i = 0; i < r.pointCount; ++i) {
        r.pointsX[i] = r.workingX[i] = c.x[i];
        r.pointsY[i] = r.workingY[i] = c.y[i];
    }
    ptzWords(c, r.tailA, r.tailB, r.tailC);
    configureHost("area", id, [&](C_KIVConfigEncoder& e) { return e.writeImageArea(r); });
    return nullptr;
}

void* C_ParserActionRE::CreateRoute(int id, int points, int) {
    if (countingPass(id, kSymTrajectory, [&](bool defined) {
            if (!defined) return;
            if (points > static_cast<int>(TrackSettings::maxPoints)) {
                SetError("trajectory", 7);
            } else {
                // Runs inside the callback, while the collector still holds the route, and only
                // when its points fit the record.
                checkRouteTrack();
            }
        })) {
        return nullptr;
    }
    const C_DetectorSettingCollector c = collector_;
    TrackSettings r{};
    r.id = static_cast<std::uint16_t>(id);
    r.time = static_cast<std::uint32_t>(c.debounce);
    r.pointCount = static_cast<std::uint8_t>(std::min<std::uint32_t>(c.pointCount, TrackSettings::maxPoints));
    r.workingCount = r.pointCount;
    for (std::uint32_t i = 0; i < r.pointCount; ++i) {
        r.pointsX[i] = r.workingX[i] = c.x[i];
        r.pointsY[i] = r.workingY[i] = c.y[i];
        // The same conversion as in checkRouteTrack; if the two differed, a route could pass the
        // check and still be refused by the world state.
        r.pointsW[i] = r.workingW[i] = word(c.distance[i]);
    }
    r.byteA = c.direction;
    r.byteB = c.maxGap;
    r.byteC = c.minPercentage;
    r.lastByte = static_cast<std::uint8_t>(c.pointSet);
    ptzWords(c, r.tailA, r.tailB, r.tailC);
    configureHost("trajectory", id, [&](C_KIVConfigEncoder& e) { return e.writeTrackSettings(r); });
    return nullptr;
}

// The track the world state builds from the collected route (its corridor
// of the given half widths around the points): a segment of length 0, or a
// corridor too wide for the bends of its segments, gives no track.
void C_ParserActionRE::checkRouteTrack() {
    const C_DetectorSettingCollector& c = collector_;
    const std::uint32_t count = std::min<std::uint32_t>(c.pointCount, TrackSettings::maxPoints);
    C_VCDRoutePoint points[TrackSettings::maxPoints];
    std::uint16_t widths[TrackSettings::maxPoints];
    for (std::uint32_t i = 0; i < count; ++i) {
        points[i] = {c.x[i], c.y[i]};
        widths[i] = word(c.distance[i]);
        // Compares converted coordinates, so two different points that round to the same frame
        // unit also count as a segment of length 0.
        if (i > 0 && points[i].x == points[i - 1].x && points[i].y == points[i - 1].y) {
            SetError("Point (a route segment of length 0)", 14);
            return;
        }
    }
    C_VCDTrackDetector track;
    if (!track.setRoute(points, widths, count)) SetError("Distance (the corridor is too wide for its segments)", 19);
}

void* C_ParserActionRE::CreateFlowDetector(int id) {
    if (countingPass(id, kSymFlow, [&](bool) { flags.flow = 1; })) return nullptr;
    const C_DetectorSettingCollector c = collector_;
    FlowDetector r{};
    r.id = static_cast<std::uint16_t>(id);
    r.word8 = c.fieldReference;
    r.byteA = turnByte(c.flowCentre[0]);
    // A half width above 180 would cover more than the full circle and wrap in turnByte, so it is
    // limited before the conversion.
    r.byteC = turnByte(clampFloat(c.flowHalfWidth[0], 0.0f, 180.0f));
    r.byteB = turnByte(c.flowCentre[1]);
    r.byteD = turnByte(clampFloat(c.flowHalfWidth[1], 0.0f, 180.0f));
    r.wordE = word(std::max(c.velocityMin, 0.0f));
    r.word10 = word(std::min(c.velocityMax, 80.0f));
    // floor comes first because roundClamped would round half up: an activity of 99.9 is stored as
    // 99 and not as 100.
    r.byte12 = static_cast<std::uint8_t>(roundClamped(std::floor(clampFloat(c.activityMin, 0.0f, 100.0f)), 0, 100));
    r.byte13 = static_cast<std::uint8_t>(roundClamped(std::floor(clampFloat(c.activityMax, 0.0f, 100.0f)), 0, 100));
    r.word14 = static_cast<std::uint16_t>(clampFloat(c.counterFlow, 0.0f, 1024.0f));
    configureHost("flowdetector", id, [&](C_KIVConfigEncoder& e) { return e.writeFlowDetector(r); });
    return nullptr;
}

void* C_ParserActionRE::CreateFlowDetectorWithFlow(int id, const ParserNumber& counterFlow,
                                                   const ParserNumber& halfWidth) {
    // Both values are put into the collector before the common action reads it. The half width
    // replaces that of the first direction window, whose centre is kept.
    collector_.counterFlow = GetNumber(counterFlow);
    collector_.flowHalfWidth[0] = GetNumber(halfWidth);
    return CreateFlowDetector(id);
}

void* C_ParserActionRE::CreateMotionDetector(int id) {
    if (countingPass(id, kSymMotion, [](bool) {})) return nullptr;
    const C_DetectorSettingCollector c = collector_;
    MotionDetectorSettings r{};
    r.id = static_cast<std::uint16_t>(id);
    r.word8 = c.fieldReference;
    // The cast cuts the fraction, so 99.9 becomes 99, and the clamp beforehand keeps the value
    // within a byte.
    r.byteA = static_cast<std::uint8_t>(clampFloat(c.activityMin, 0.0f, 100.0f));
    r.byteB = static_cast<std::uint8_t>(clampFloat(c.activityMax, 0.0f, 100.0f));
    // Sizes are stored in steps of 1/256: 1.5 becomes 384. Values from 256 upwards saturate at
    // 65535.
    r.wordC = word(static_cast<double>(c.sizeMin) * 256.0);
    r.wordE = word(static_cast<double>(c.sizeMax) * 256.0);
    configureHost("motiondetector", id, [&](C_KIVConfigEncoder& e) { return e.writeMotionDetectorSettings(r); });
    return nullptr;
}

void* C_ParserActionRE::CreateBestFaceDetector(int id) {
    if (countingPass(
            id, kSymBestFace, [&](bool) { flags.yra = flags.faceData = 1; },
            static_cast<int>(C_VCDWorldState::maxBestFaces)))
        return nullptr;
    const C_DetectorSettingCollector c = collector_;
    BestFaceDetector r{};
    r.values[0] = static_cast<std::uint16_t>(id);
    r.values[1] = c.fieldReference;
    r.values[2] = static_cast<std::uint16_t>(c.minConfidence);
    r.values[3] = static_cast<std::uint16_t>(c.minScore);
    // The product is cut before word could round it up: 0.999 x 256 = 255.7 is stored as 255.
    r.values[4] = word(std::floor(static_cast<double>(c.sizeMin) * 256.0));
    r.values[5] = word(std::floor(static_cast<double>(c.sizeMax) * 256.0));
    configureHost("bestfacedetector", id, [&](C_KIVConfigEncoder& e) { return e.encodeBestFaceDetector(r); });
    return nullptr;
}

void* C_ParserActionRE::CreateCrowdDensityEstimator(int id) {
    if (countingPass(
            id, kSymCrowd,
            [&](bool defined) {
                flags.crowdData = 1;
                if (defined) checkCrowdSettings();
            },
            static_cast<int>(C_VCDWorldState::maxCrowds)))
        return nullptr;
    const C_DetectorSettingCollector c = collector_;
    CrowdDensityEstimator r{};
    r.id = static_cast<std::uint16_t>(id);
    // The cast to a byte relies on checkCrowdSettings having limited the field number in the
    // counting pass.
    r.bytes[0] = static_cast<std::uint8_t>(c.crowdField);
    r.bytes[1] = static_cast<std::uint8_t>(clampFloat(c.activityMin, 0.0f, 100.0f));
    r.bytes[2] = static_cast<std::uint8_t>(clampFloat(c.activityMax, 0.0f, 100.0f));
    // bytes[3] tells which time value holds: 0 for debounce, 1 for smoothing. With neither given,
    // both stay 0 from the initialiser.
    if (c.debounceGiven) {
        r.bytes[3] = 0;
        r.value = static_cast<std::uint32_t>(c.debounce);
    } else if (c.smoothingGiven) {
        r.bytes[3] = 1;
        r.value = static_cast<std::uint32_t>(c.smoothing);
    }
    configureHost("CrowdDensityEstimator", id, [&](C_KIVConfigEncoder& e) { return e.writeTag33(r); });
    return nullptr;
}

// The world state's estimator reads one of the crowd-density fields 1 to 3
// and holds its samples for at most vcdMaxHoldTime.
void C_ParserActionRE::checkCrowdSettings() {
    const C_DetectorSettingCollector& c = collector_;
    const int levels = static_cast<int>(VCD_MAX_CROWD_LEVELS);
    // Field 0 is reported as a missing field, a number above the highest with the allowed range
    // beside it: with three levels, field 5 gives the text "5 (1-3)".
    if (c.crowdField == 0) {
        SetError("CrowdDensityField", 4);
    } else if (c.crowdField > levels) {
        char text[32];
        std::snprintf(text, sizeof text, "%d (1-%d)", static_cast<int>(c.crowdField), levels);
        SetError(text, 5);
    }
    // Follows the same precedence as the create action, so a smoothing time that would not be used
    // is not checked either.
    if (c.debounceGiven) {
        if (static_cast<std::uint32_t>(c.debounce) > vcdMaxHoldTime) SetError("DebounceTime", 19);
    } else if (c.smoothingGiven && static_cast<std::uint32_t>(c.smoothing) > vcdMaxHoldTime) {
        SetError("SmoothingTime", 19);
    }
}

void* C_ParserActionRE::CreateLoitering(int id, int radius, std::uint32_t milliseconds) {
    if (countingPass(id, kSymLoitering, [&](bool) {
            flags.yra = flags.globalPosData = 1;
            checkTicks(milliseconds, "Time");
        })) {
        return nullptr;
    }
    LoiteringSettings r{};
    r.id = static_cast<std::uint16_t>(id);
    // The product fits 32 bits because checkTicks limited the time in the counting pass: 10000 ms
    // gives 900000 ticks. A negative radius becomes 0 in the next line.
    r.time = milliseconds * 90u;
    r.value = static_cast<std::uint16_t>(std::clamp(radius, 0, 65535));
    configureHost("loitering detector", id, [&](C_KIVConfigEncoder& e) { return e.writeLoiteringSettings(r); });
    return nullptr;
}

void* C_ParserActionRE::CreateGroupDetector(int id, int radius, std::uint32_t milliseconds, std::uint32_t size) {
    if (countingPass(
            id, kSymGroup,
            [&](bool) {
                flags.yra = flags.globalPosData = 1;
                checkTicks(milliseconds, "Time");
            },
            static_cast<int>(C_VCDWorldState::maxGroups))) {
        return nullptr;
    }
    GroupSettings r{};
    r.id = static_cast<std::uint16_t>(id);
    r.value = milliseconds * 90u;
    r.word8 = static_cast<std::uint16_t>(std::clamp(radius, 0, 65535));
    r.wordC = static_cast<std::uint16_t>(std::min<std::uint32_t>(size, 65535));
    // The mode comes from the collector and the other values from the parameters, so SetGroupMode
    // must run before this action.
    r.wordE = static_cast<std::uint16_t>(collector_.groupMode);
    configureHost("group detector", id, [&](C_KIVConfigEncoder& e) { return e.encodeGroupSettings(r); });
    return nullptr;
}

void* C_ParserActionRE::CreateColorHistogram(int id, int, int) {
    if (countingPass(id, kSymColour, [&](bool) { flags.yra = flags.hsvHistogramm = 1; })) return nullptr;
    const C_DetectorSettingCollector c = collector_;
    HSVDetectorSettings r{};
    r.id = static_cast<std::uint16_t>(id);
    r.word2 = c.similarity;
    r.word4 = c.outlier;
    std::uint32_t sum = 0;
    for (std::uint8_t w : c.bins) sum += w;
    for (std::uint32_t i = 0; i < C_DetectorSettingCollector::binCount; ++i) {
        // Scales the weights to a sum of about 255, cutting fractions: 30 and 10 become 191 and
        // 63. A histogram without weights is copied as it is, which avoids a division by 0.
        r.hsv[i] = static_cast<std::uint8_t>(sum != 0 ? c.bins[i] * 255u / sum : c.bins[i]);
    }
    configureHost("hsv histogram", id, [&](C_KIVConfigEncoder& e) { return e.writeTag22(r); });
    return nullptr;
}

bool C_ParserActionRE::configureCounter(int id, std::uint32_t key, int external) {
    KIVConfig_CounterSettingsTag r{};
    r.id = static_cast<std::uint16_t>(id);
    r.values[0] = key;
    r.values[1] = collector_.limitLow;
    r.values[2] = collector_.limitHigh;
    r.values[3] = external != 0 ? 1u : 0u;
    r.values[4] = collector_.counterMode;
    // Copies the full block including the zeros after the text, which SetText provides; the
    // collector's text must be at least as long as the block.
    std::memcpy(r.block, collector_.text, sizeof r.block);
    // The fixed 100 is what the collector and the error trace see as the id; the counter's own id
    // travels in the record.
    const bool ok = configureHost("REcounter", 100, [&](C_KIVConfigEncoder& e) { return e.writeCounterSettings(r); });
    return ok;
}
