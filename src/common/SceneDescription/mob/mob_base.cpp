/*
 * Answers geometric questions about a scene seen by one camera: which patch a pixel belongs to,
 * where it lies in space, and how far it is from a patch. An 8-bit mask holds patch i in bit i,
 * and patch records hold outlines sampled in row and column bins. Two poses turn image points into
 * positions, the water pose for horizontal planes and the ship pose for vertical ones. init
 * allocates and clears the mask and must succeed first; the projecting queries also need a valid
 * calibration. side_ selects the ship's side, and the value 2 mirrors lateral coordinates.
 */
#include "common/SceneDescription/mob/mob_base.h"

#include "common/SceneDescription/base/qx_log.h"

#include <algorithm>
#include <cmath>

namespace QXSD {

using QXUT::QXVec2;
using QXUT::QXVec3;

namespace {
constexpr double pi = 3.14159265358979323846;
#define QX_TEXT(x) #x
// The extra macro level makes the preprocessor expand __LINE__ before it is turned into text;
// using QX_TEXT directly would yield the word __LINE__ itself.
#define QX_LINE_TEXT(x) QX_TEXT(x)
// 2.5 gives 3 and -2.5 gives -3. A plain cast would cut towards zero and move points by up to a
// pixel.
std::int32_t roundHalfAway(double v) { return static_cast<std::int32_t>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }
}  // namespace

CMobBase::CMobBase() {
    waterPose_.setParameters(&waterParams_);
    shipPose_.setParameters(&shipParams_);
}

// Releasing here too keeps a scene destroyed without release from leaking its mask.
CMobBase::~CMobBase() { CMobBase::release(); }

// Gives 0 on success and 1 on failure. State from an earlier init is dropped before the sizes are
// tested, so a failed call leaves the object uninitialised rather than with its former mask.
std::int32_t CMobBase::init(std::int32_t width, std::int32_t height) {
    if (initialized_) {
        release();
    } else {
        initialized_ = true;
        reset();
        initialized_ = false;
    }
    if (width < 10 || height < 10) {
        QXBA::qxError("CMobBase::init: 'dimensions of patch mask image too small");
        return 1;
    }
    // Compares byte counts in 64 bits, where the products cannot overflow. The count decides, not
    // the shape: a buffer of 320 x 240 would also serve 240 x 320, which is why width, height and
    // stride are written again below.
    if (!mask_.data || std::int64_t(width) * height != std::int64_t(mask_.height) * mask_.stride) {
        QXIM::releaseImageBuffer(mask_);
        if (!QXIM::createImageBuffer(mask_, width, height, 0, "src/common/SceneDescription/mob/mob_base.cpp : line " QX_LINE_TEXT(__LINE__))) {
            QXBA::qxError("CMobBase::init: can't allocate 'm_patchMaskLowRes_imgUi8'");
            return 1;
        }
    }
    mask_.width = width;
    mask_.height = height;
    mask_.stride = width;
    // A zero byte means that no patch covers the pixel, so the mask starts with no patches
    // whatever the memory held before.
    QXIM::clearImageView(mask_);
    waterPose_.setImageParams(width, height, 1.0f, 1.0f);
    shipPose_.setImageParams(width, height, 1.0f, 1.0f);
    // Set last, so that the early returns above leave the flag false.
    initialized_ = true;
    return 0;
}

// Empties the scene but keeps the mask's memory and size; giving the memory back is left to
// release. A null params_ and a zero side_ each make isCalibrationValid false, so projecting
// queries refuse to answer until both are set again.
void CMobBase::reset() {
    maxDetectionDistance_ = 200;
    params_ = nullptr;
    QXIM::clearImageView(mask_);
    patchCount_ = 0;
    side_ = 0;
    waterParams_ = CCameraPoseBase::parameters{};
    shipParams_ = CCameraPoseBase::parameters{};
    // Handed over again after the records were cleared, so that the poses work with the cleared
    // parameters and not with earlier ones.
    waterPose_.setParameters(&waterParams_);
    shipPose_.setParameters(&shipParams_);
    focalLength_ = pan_ = tilt_ = 0;
    basicSetupValid_ = false;
}

void CMobBase::release() {
    if (!initialized_) return;
    // Must come before the buffer is given back, because reset writes zeros into the mask.
    reset();
    if (std::int64_t(mask_.height) * mask_.stride > 0) QXIM::releaseImageBuffer(mask_);
    // Emptying the view removes the pointer to the freed memory; the pixel queries then see null
    // data and report nothing.
    mask_ = QXImageView{};
    initialized_ = false;
}

// The gate for the projecting queries. side_ counts as part of the calibration because the sign of
// lateral coordinates depends on it.
bool CMobBase::isCalibrationValid() const {
    return params_ && waterPose_.isCalibValid() && shipPose_.isCalibValid() && side_ != 0;
}

std::int32_t CMobBase::getPatchOrientation(int patch) const {
    return patch >= 0 && patch < patchCount_ ? patches_[patch].orientation : 0;
}
float CMobBase::getPatchOffset(int patch) const { return patch >= 0 && patch < patchCount_ ? patches_[patch].offset : 0; }

// For an existing patch the box is written even when the result is false, which then means that
// the shape is not valid. A bad index leaves the box untouched.
bool CMobBase::getPatchBoundingBox(int patch, QXRect& box) const {
    if (patch < 0 || patch >= patchCount_) return false;
    box = patches_[patch].boundingBox;
    return patches_[patch].shapeValid != 0;
}

bool CMobBase::isPatchShapeValid(int patch) const {
    return patch >= 0 && patch < patchCount_ && patches_[patch].shapeValid != 0;
}
// Without an index the answer stands for patch 0 alone; the other patches are not looked at.
bool CMobBase::isPatchShapeValid() const { return initialized_ && patchCount_ > 0 && patches_[0].shapeValid != 0; }

float CMobBase::getPanDeg() const { return float(pan_ * 180 / pi); }
float CMobBase::getTiltDeg() const { return float(tilt_ * 180 / pi); }
// Without parameters the vanishing point is (-1, -1), whereas the getters below fall back to
// zeros.
QXVec2 CMobBase::getVanishingPoint() const { return params_ ? params_->calElVanishingPntNormalized_v2f : QXVec2{-1, -1}; }
bool CMobBase::isVanishingPointValid() const { return params_ && params_->calElVanishingPntNormalizedIsValid_b; }
QXVec2 CMobBase::getOpeningRatios() const { return params_ ? params_->calParOpeningRatios_v2f : QXVec2{}; }
bool CMobBase::areOpeningRatiosValid() const { return params_ && params_->calParOpeningRatiosAreValid_b; }
float CMobBase::getRectificationCoeffK1() const { return params_ ? params_->calParRectificationCoeffK1_f32 : 0; }
float CMobBase::getRectificationCoeffK2() const { return params_ ? params_->calParRectificationCoeffK2_f32 : 0; }
bool CMobBase::areRectificationCoeffsValid() const { return params_ && params_->calParRectificationCoeffsAreValid_b; }

std::uint16_t CMobBase::getRowBin(std::int32_t y) const {
    if (mask_.height <= 0) return 0;
    // The product is formed in 64 bits, and rows outside the image fall into the first or last
    // bin. If bins were 32 and the mask 480 rows high, row 100 would give 3200 / 480 = 6, and
    // getRowBinCentre(6) would give 13 * 480 / 64 = 97.
    return std::uint16_t(std::clamp<std::int64_t>(std::int64_t(y) * bins / mask_.height, 0, bins - 1));
}
std::uint16_t CMobBase::getColumnBin(std::int32_t x) const {
    if (mask_.width <= 0) return 0;
    return std::uint16_t(std::clamp<std::int64_t>(std::int64_t(x) * bins / mask_.width, 0, bins - 1));
}
std::int32_t CMobBase::getRowBinCentre(int bin) const { return (2 * bin + 1) * mask_.height / (2 * bins); }
std::int32_t CMobBase::getColumnBinCentre(int bin) const { return (2 * bin + 1) * mask_.width / (2 * bins); }

bool CMobBase::isPixelInMask(std::int32_t x, std::int32_t y) const {
    if (!mask_.data || mask_.width <= 0 || mask_.height <= 0) return false;
    // A point outside the mask is answered by the nearest edge pixel. getPatchesAtPixel differs
    // here: it reports no patches outside the mask.
    x = std::clamp(x, 0, mask_.width - 1);
    y = std::clamp(y, 0, mask_.height - 1);
    return mask_.data[std::ptrdiff_t(y) * mask_.stride + x] != 0;
}

// Writes the patch numbers in ascending order and returns how many there are. A mask byte of 5
// (bits 0 and 2) with at least three patches gives 0 and 2, and the result 2. getFootPoint relies
// on the order when it looks for patch 0 in the first entry.
int CMobBase::getPatchesAtPixel(std::int32_t x, std::int32_t y, int out[maxPatches]) const {
    if (!mask_.data || x < 0 || y < 0 || x >= mask_.width || y >= mask_.height) return 0;
    std::uint8_t v = mask_.data[std::ptrdiff_t(y) * mask_.stride + x];
    int n = 0;
    for (int i = 0; i < patchCount_; ++i)
        if (v & (1u << i)) out[n++] = i;
    return n;
}

bool CMobBase::getRowExtent(int patch, std::int32_t row, std::int32_t& minX, std::int32_t& maxX, int& bin) const {
    if (patch < 0 || patch >= patchCount_) return false;
    const ShipBorderPatch& p = patches_[patch];
    if (row < p.boundingBox.y || row >= p.boundingBox.y + p.boundingBox.height) return false;
    bin = getRowBin(row);
    minX = p.rowMinX[bin];
    maxX = p.rowMaxX[bin];
    // An empty bin is stored with its maximum below its minimum. The outputs have been written by
    // then, so callers must look at the result before they use them.
    return maxX >= minX;
}

bool CMobBase::getColumnExtent(int patch, std::int32_t column, std::int32_t& minY, std::int32_t& maxY, int& bin) const {
    if (patch < 0 || patch >= patchCount_) return false;
    const ShipBorderPatch& p = patches_[patch];
    if (column < p.boundingBox.x || column >= p.boundingBox.x + p.boundingBox.width) return false;
    bin = getColumnBin(column);
    minY = p.colMinY[bin];
    maxY = p.colMaxY[bin];
    return maxY >= minY;
}

// An empty bin is replaced by its neighbour towards the box centre.
bool CMobBase::getRowExtentNearest(int patch, std::int32_t row, std::int32_t& minX, std::int32_t& maxX,
                                   std::int32_t& usedRow, int& bin) const {
    if (patch < 0 || patch >= patchCount_) return false;
    const QXRect& b = patches_[patch].boundingBox;
    if (b.height <= 0) return false;
    // usedRow tells the caller which row was really read, which may differ from the one asked for.
    usedRow = std::clamp(row, b.y, b.y + b.height - 1);
    if (getRowExtent(patch, usedRow, minX, maxX, bin)) return true;
    // One bin's height in rows, at least 1 so that the retry moves even in a mask with fewer rows
    // than bins. There is a single retry: if the neighbouring bin is empty too, the result is
    // false.
    std::int32_t centre = b.y + b.height / 2, step = std::max(1, mask_.height / bins);
    usedRow = std::clamp(usedRow < centre ? usedRow + step : usedRow - step, b.y, b.y + b.height - 1);
    return getRowExtent(patch, usedRow, minX, maxX, bin);
}

bool CMobBase::getColumnExtentNearest(int patch, std::int32_t column, std::int32_t& minY, std::int32_t& maxY,
                                      std::int32_t& usedColumn, int& bin) const {
    if (patch < 0 || patch >= patchCount_) return false;
    const QXRect& b = patches_[patch].boundingBox;
    if (b.width <= 0) return false;
    usedColumn = std::clamp(column, b.x, b.x + b.width - 1);
    if (getColumnExtent(patch, usedColumn, minY, maxY, bin)) return true;
    std::int32_t centre = b.x + b.width / 2, step = std::max(1, mask_.width / bins);
    usedColumn = std::clamp(usedColumn < centre ? usedColumn + step : usedColumn - step, b.x, b.x + b.width - 1);
    return getColumnExtent(patch, usedColumn, minY, maxY, bin);
}

// Scans the whole mask for one bit and gives the box's corners clockwise from the top left, as
// fractions of the mask size. The right and lower edges are the last marked pixels themselves, so
// in a mask 640 wide column 639 gives 0.998 and not 1.
bool CMobBase::getPatchMaskBoundingBox(int layer, QXVec2 corners[4]) const {
    if (!mask_.data || layer < 0 || layer > 7) return false;
    std::int32_t x0 = mask_.width, y0 = mask_.height, x1 = -1, y1 = -1;
    for (std::int32_t y = 0; y < mask_.height; ++y)
        for (std::int32_t x = 0; x < mask_.width; ++x)
            if (mask_.data[std::ptrdiff_t(y) * mask_.stride + x] & (1u << layer)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    // x1 keeps its start value -1 when no pixel carries the bit.
    if (x1 < 0) return false;
    float w = float(mask_.width), h = float(mask_.height);
    corners[0] = {x0 / w, y0 / h};
    corners[1] = {x1 / w, y0 / h};
    corners[2] = {x1 / w, y1 / h};
    corners[3] = {x0 / w, y1 / h};
    return true;
}

// Scale is pixels per unit of length: a focal length of 1000 pixels at distance 50 gives 20. The
// lower bound keeps zero and negative distances out of the division.
float CMobBase::scaleAtDistance(float distance) const { return focalLength_ / std::max(distance, 0.0001f); }

// The way back from a scale to an image row: the scale becomes a distance, and a water point
// straight ahead at that distance is projected. A point that cannot be projected gives the mask
// height, one row below the picture; a missing calibration gives 0.
float CMobBase::rowOfScale(float scale) const {
    if (!isCalibrationValid()) return 0;
    QXVec3 p{0, focalLength_ / std::max(scale, 0.0001f), 0};
    if (!waterPose_.isGroundToImageTransformValid(p, 0.1f)) return float(mask_.height);
    QXVec2 img;
    waterPose_.groundToImage(img, p);
    return img.y;
}

bool CMobBase::imagePointOnWaterToLsCs(const QXVec2& p, QXVec3& out) const {
    // The horizon test has to come before the projection, since a ray at or above the horizon does
    // not meet the water plane in front of the camera.
    if (!isCalibrationValid() || !waterPose_.isBelowHorizon(p, 0, 2)) return false;
    QXVec2 g;
    waterPose_.projectFromIpToElevatedGp(g, p, 0);
    waterPose_.gpcsToWccs(out, QXVec3{g.x, g.y, 0});
    return true;
}

bool CMobBase::lsCsToImagePoint(const QXVec3& p, QXVec2& out) const {
    if (!isCalibrationValid()) return false;
    QXVec3 g;
    waterPose_.wccsToGpcs(g, p);
    if (!waterPose_.isGroundToImageTransformValid(g, 0.1f)) return false;
    waterPose_.groundToImage(out, g);
    return true;
}

// Orientation 1 means a horizontal patch, with offset as its height over the water; other patches
// are planes of the ship pose, with offset measured from that pose's ground plane. The calibration
// is not tested here, so the caller must have done so.
bool CMobBase::projectOnPatchPlane(const ShipBorderPatch& patch, const QXVec2& p, QXVec3& lsCs) const {
    const CCameraPose& pose = patch.orientation == 1 ? waterPose_ : shipPose_;
    if (!pose.isBelowHorizon(p, patch.offset, 2)) return false;
    QXVec2 g;
    pose.projectFromIpToElevatedGp(g, p, patch.offset);
    pose.gpcsToWccs(lsCs, QXVec3{g.x, g.y, patch.offset});
    return true;
}

// Finds the point in space behind a pixel by choosing the plane it lies on. No patch means the
// water plane, patch 0 alone means the ship pose's ground plane, and otherwise the planes of the
// other patches compete. On failure the flags are cleared, but out may already have been written.
bool CMobBase::getFootPoint(const QXVec2& p, QXVec3& out, FootPointFlags& flags) const {
    flags = FootPointFlags{};
    if (!isCalibrationValid()) return false;
    int list[maxPatches];
    int n = getPatchesAtPixel(roundHalfAway(p.x), roundHalfAway(p.y), list);
    if (n == 0) {
        if (!waterPose_.isBelowHorizon(p, 0, 2)) return false;
        QXVec2 g;
        waterPose_.projectFromIpToElevatedGp(g, p, 0);
        waterPose_.gpcsToWccs(out, QXVec3{g.x, g.y, 0});
        flags.onWater = true;
        return true;
    }
    if (n == 1 && list[0] == 0) {
        if (!shipPose_.isBelowHorizon(p, 0, 2)) return false;
        QXVec2 g;
        shipPose_.projectFromIpToElevatedGp(g, p, 0);
        shipPose_.gpcsToWccs(out, QXVec3{g.x, g.y, 0});
        flags.onVerticalPlane = flags.onShipArea = true;
        return true;
    }
    float best = 10000;
    for (int k = 0; k < n; ++k) {
        const ShipBorderPatch& patch = patches_[list[k]];
        // Patch 0 is passed over when other patches share the pixel, because those describe the
        // surface there more closely.
        if (list[k] == 0 || !patch.calibrationValid) continue;
        const CCameraPose& pose = patch.orientation == 1 ? waterPose_ : shipPose_;
        if (!pose.isBelowHorizon(p, patch.offset, 2)) continue;
        QXVec2 g;
        pose.projectFromIpToElevatedGp(g, p, patch.offset);
        // The smallest ground coordinate y wins: with 42 from one patch and 30 from another, the
        // second one supplies the point. The flag is rewritten together with the point, so it
        // describes the winner.
        if (g.y < best) {
            best = g.y;
            pose.gpcsToWccs(out, QXVec3{g.x, g.y, patch.offset});
            flags.onVerticalPlane = patch.orientation != 1;
        }
    }
    // best keeps 10000 when no patch could be projected, so the lower limit rejects that case
    // along with hits at 5000 or farther.
    if (best < 5000) return true;
    flags = FootPointFlags{};
    return false;
}

// Samples a vertical line that starts at the pixel's foot point. Both arrays must have room for
// lineSamples entries. If a sample cannot be projected the result is false, and count tells how
// many entries were filled before it.
bool CMobBase::getPersonHeightLine(const QXVec2& p, float height, QXVec2* image, QXVec3* lsCs, int& count) const {
    count = 0;
    QXVec3 foot;
    FootPointFlags flags;
    if (!isCalibrationValid() || !getFootPoint(p, foot, flags)) return false;
    QXVec3 G;
    waterPose_.wccsToGpcs(G, foot);
    // Samples are a tenth of the height apart: for a height of 1.8 they stand at 0, 0.18, 0.36 and
    // so on above the foot point.
    const float step = height / 10;
    for (int i = 0; i < lineSamples; ++i) {
        QXVec3 q{G.x, G.y, G.z + i * step};
        if (!waterPose_.isGroundToImageTransformValid(q, 0.1f)) return false;
        waterPose_.groundToImage(image[count], q);
        waterPose_.gpcsToWccs(lsCs[count], q);
        if (side_ == 2) lsCs[count].y = -lsCs[count].y;
        ++count;
    }
    return true;
}

float CMobBase::scaleAtImagePoint(const QXVec2& p) const {
    QXVec3 q;
    FootPointFlags flags;
    // x is the forward distance in these coordinates, so a point at or behind x = 0 has no scale
    // and gives 0.
    if (!getFootPoint(p, q, flags) || q.x <= 0) return 0;
    return std::max(0.0f, focalLength_ / q.x);
}

// The vector that would move p into the patch's interval. Against the interval 5 to 9, a value of
// 3 gives 2, a value of 12 gives -3 and a value of 7 gives 0. A bad index or an invalid patch also
// gives zeros, so callers have to test validity separately.
QXVec3 CMobBase::offsetToPatchInterval(int patch, const QXVec3& p) const {
    if (patch < 0 || patch >= patchCount_) return {};
    const ShipBorderPatch& s = patches_[patch];
    if (!s.calibrationValid || !s.shapeValid) return {};
    auto axis = [](float v, float lo, float hi) { return v < lo ? lo - v : (v > hi ? hi - v : 0.0f); };
    return {axis(p.x, s.intervalMin.x, s.intervalMax.x), axis(p.y, s.intervalMin.y, s.intervalMax.y),
            axis(p.z, s.intervalMin.z, s.intervalMax.z)};
}

QXVec3 CMobBase::offsetToInterval(const QXVec3& p, const QXVec3& lo, const QXVec3& hi) const {
    auto axis = [](float v, float l, float h) { return v < l ? v - l : (v > h ? v - h : 0.0f); };
    // The sign is opposite to offsetToPatchInterval: against 5 to 9, a value of 3 gives -2. The
    // first two axes also change places, so the result's x is the lateral offset from p.y and its
    // y is the forward offset from p.x.
    QXVec3 r{axis(p.y, lo.y, hi.y), axis(p.x, lo.x, hi.x), axis(p.z, lo.z, hi.z)};
    if (side_ == 2) r.x = -r.x;
    return r;
}

// Expects the corners as getDetectionArea delivers them: upper left, upper right, lower left,
// lower right. Gives 0 for a point inside, otherwise the length of the shortest way to an edge,
// with offset pointing from p to that edge.
float CMobBase::distanceToQuadrilateral(const QXVec2& p, const QXVec2 quad[4], QXVec2& offset) const {
    // Edges top, right, bottom, left.
    const QXVec2* ends[4][2] = {{&quad[0], &quad[1]}, {&quad[1], &quad[3]}, {&quad[3], &quad[2]}, {&quad[2], &quad[0]}};
    QXVec2 off[4];
    for (int e = 0; e < 4; ++e) {
        const QXVec2 &a = *ends[e][0], &b = *ends[e][1];
        float dx = b.x - a.x, dy = b.y - a.y;
        QXVec2 nearest = a;
        // An edge shorter than 0.1 in both directions is treated as its first corner, which keeps
        // the division below away from zero.
        if (!(std::fabs(dx) < 0.1f && std::fabs(dy) < 0.1f)) {
            // t is the position of the perpendicular foot along the edge; clamping it to 0..1
            // makes a corner the nearest point when the foot falls beyond the edge's end.
            float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            nearest = {a.x + t * dx, a.y + t * dy};
        }
        off[e] = {nearest.x - p.x, nearest.y - p.y};
        // At the top of the picture the area may be cut off, so a vertical gap there is not
        // counted.
        if (p.y < 20 && std::min(a.y, b.y) < 20) off[e].y = 0;
    }
    // y grows downwards. The point is outside when the top edge lies below it, the right edge to
    // its left, the bottom edge above it or the left edge to its right. With p.x = 5 and a left
    // edge at x = 8, off[3].x is 3 and the point is outside.
    bool outside = off[0].y > 0 || off[1].x < 0 || off[2].y < 0 || off[3].x > 0;
    if (!outside) {
        offset = {0, 0};
        return 0;
    }
    int best = 0;
    for (int e = 1; e < 4; ++e)
        if (off[e].x * off[e].x + off[e].y * off[e].y < off[best].x * off[best].x + off[best].y * off[best].y) best = e;
    offset = off[best];
    if (side_ == 2) offset.x = -offset.x;
    return std::hypot(offset.x, offset.y);
}

namespace {
// One direction of the distance to a patch outline: the extent [lo, hi] read
// at the (clamped) line, the gap to the box across that line, and which edges
// count.
struct AxisDistance {
    bool available = false, inside = false, beyond = false;
    float distance = 0;
    int side = 0;       // 1 the low edge, 2 the high edge
    std::int32_t edge = 0;  // coordinate of the nearest edge
};

// With lo = 100, hi = 200 and gap 0, v = 130 is inside, 30 from the low edge. v = 90 with gap 24
// is beyond, at sqrt(10 * 10 + 24 * 24) = 26. If neither edge counts, the result stays unavailable
// and the caller uses the other direction.
AxisDistance axisDistance(std::int32_t v, std::int32_t lo, std::int32_t hi, std::int32_t gap, bool lowCounts,
                          bool highCounts) {
    AxisDistance a;
    if (!lowCounts && !highCounts) return a;
    a.available = true;
    const bool within = v >= lo && v <= hi;
    a.inside = within && gap == 0;
    a.beyond = !within;
    float dx;
    if (within) {
        const std::int32_t toLow = v - lo, toHigh = hi - v;
        if (lowCounts && (!highCounts || toLow <= toHigh)) a.side = 1, a.edge = lo, dx = float(toLow);
        else a.side = 2, a.edge = hi, dx = float(toHigh);
        // Between the edges but outside the box the other way, the gap alone is the distance.
        if (!a.inside) dx = 0;
    } else if (v < lo) {
        // An edge that does not count is passed over in favour of the opposite one, even though
        // that one is farther away.
        if (lowCounts) a.side = 1, a.edge = lo, dx = float(lo - v);
        else a.side = 2, a.edge = hi, dx = float(hi - v);
    } else {
        if (highCounts) a.side = 2, a.edge = hi, dx = float(v - hi);
        else a.side = 1, a.edge = lo, dx = float(v - lo);
    }
    a.distance = std::sqrt(dx * dx + float(gap) * float(gap));
    return a;
}
}  // namespace

// Signed distance in pixels from a pixel to a patch outline: negative inside, positive outside.
// Rows and columns are measured separately and then combined. borderSide is 1 for the left or top
// edge and 2 for the right or bottom edge.
bool CMobBase::distanceToPatchShape(int patch, std::int32_t x, std::int32_t y, float& distance, int& borderSide) const {
    if (patch < 0 || patch >= patchCount_ || !patches_[patch].shapeValid) return false;
    const ShipBorderPatch& p = patches_[patch];
    const QXRect& b = p.boundingBox;
    const std::int32_t W = mask_.width, H = mask_.height, border = 16;
    std::int32_t lo, hi, used;
    int bin;
    AxisDistance h, v;
    if (getRowExtentNearest(patch, y, lo, hi, used, bin)) {
        std::int32_t gap = y < b.y ? b.y - y : (y >= b.y + b.height ? y - (b.y + b.height - 1) : 0);
        // An edge within 16 pixels of the picture's border is where the view ends and not the
        // patch, so it is left out. Side 2 does this on the left and side 1 on the right; for
        // patch 0 that edge is left out wherever it lies.
        bool lowCounts = !(side_ == 2 && lo < border), highCounts = !(side_ == 1 && hi > W - 1 - border);
        if (patch == 0) {
            if (side_ == 2) lowCounts = false;
            if (side_ == 1) highCounts = false;
        }
        h = axisDistance(x, lo, hi, gap, lowCounts, highCounts);
    }
    std::int32_t vEdgeRow = y;
    if (getColumnExtentNearest(patch, x, lo, hi, used, bin)) {
        std::int32_t gap = x < b.x ? b.x - x : (x >= b.x + b.width ? x - (b.x + b.width - 1) : 0);
        v = axisDistance(y, lo, hi, gap, !(lo < border), !(hi > H - 1 - border));
        if (v.available) vEdgeRow = v.edge;
    }
    if (!h.available && !v.available) return false;
    if (h.available != v.available) {
        const AxisDistance& a = h.available ? h : v;
        distance = a.inside ? -a.distance : a.distance;
        borderSide = a.side;
        return true;
    }
    if (h.inside && v.inside) {
        const AxisDistance& a = h.distance <= v.distance ? h : v;
        distance = -a.distance;
        borderSide = a.side;
        return true;
    }
    // Outside: the direction in which the pixel lies beyond the extent names the border.
    const AxisDistance& a = h.beyond != v.beyond ? (h.beyond ? h : v) : (h.distance <= v.distance ? h : v);
    borderSide = a.side;
    // A pixel that is inside in one direction and at most 8 pixels off in the other counts as
    // lying on the outline.
    if ((h.inside != v.inside) && a.distance <= 8) {
        distance = 0;
        return true;
    }
    // The outline between the pixel's row bin and the row of the vertical border.
    float best = a.distance;
    const int b0 = std::min(getRowBin(y), getRowBin(vEdgeRow)), b1 = std::max(getRowBin(y), getRowBin(vEdgeRow));
    // The search starts from the distance found so far and can only lower it. It follows the
    // outline through the row bins in between, because a slanted border may pass nearer to the
    // pixel than its own row or column shows.
    for (int r = b0; r <= b1; ++r) {
        if (p.rowMaxX[r] < p.rowMinX[r]) continue;
        const float cy = float(getRowBinCentre(r) - y);
        const std::int32_t edgeX = h.side == 2 ? p.rowMaxX[r] : p.rowMinX[r];
        best = std::min(best, std::hypot(float(edgeX - x), cy));
    }
    distance = best;
    return true;
}

// The two crossings of the image line a-b with the patch's outline.
bool CMobBase::crossPatchOutline(const ShipBorderPatch& patch, const QXVec2& a, const QXVec2& b, QXVec2 pair[2]) const {
    const QXRect& box = patch.boundingBox;
    const float dx = b.x - a.x, dy = b.y - a.y;
    std::int32_t lo, hi, used;
    int bin;
    // The index comes from the address, so patch must be an element of patches_ and not a copy of
    // one.
    const int index = int(&patch - patches_);
    // A nearly vertical line is read from a single column extent: dx = 0.005 with a box 300 high
    // gives 1.5 and takes this branch. A line of zero length ends here too, which keeps len below
    // from being zero.
    if (std::fabs(dx) * box.height < 2) {
        const std::int32_t column = roundHalfAway((a.x + b.x) / 2);
        if (!getColumnExtentNearest(index, column, lo, hi, used, bin)) return false;
        pair[0] = {float(used), float(lo)};
        pair[1] = {float(used), float(hi)};
        return true;
    }
    if (std::fabs(dy) * box.width < 2) {
        const std::int32_t row = roundHalfAway((a.y + b.y) / 2);
        if (!getRowExtentNearest(index, row, lo, hi, used, bin)) return false;
        pair[0] = {float(lo), float(used)};
        pair[1] = {float(hi), float(used)};
        return true;
    }
    // Crossings with the bin-centre polylines of the box edges the line cuts: a
    // line running rather down the image crosses the top and bottom outlines
    // (the column extents), one running rather across it the left and right
    // outlines (the row extents).
    const bool acrossColumns = std::fabs(dy) > std::fabs(dx);
    int found = 0;
    // Pass 0 walks the top or left outline and pass 1 the bottom or right one. The breaks leave at
    // most one crossing per pass, so success needs both outlines to be cut.
    for (int edge = 0; edge < 2 && found < 2; ++edge) {
        bool have = false;
        QXVec2 prev;
        for (int k = 0; k < bins && found < 2; ++k) {
            QXVec2 q;
            if (acrossColumns) {
                // Empty bins are skipped without clearing prev, so the polyline bridges the gap to
                // the next filled bin.
                if (patch.colMaxY[k] < patch.colMinY[k]) continue;
                q = {float(getColumnBinCentre(k)), float(edge == 0 ? patch.colMinY[k] : patch.colMaxY[k])};
            } else {
                if (patch.rowMaxX[k] < patch.rowMinX[k]) continue;
                q = {float(edge == 0 ? patch.rowMinX[k] : patch.rowMaxX[k]), float(getRowBinCentre(k))};
            }
            if (have) {
                const float sx = q.x - prev.x, sy = q.y - prev.y;
                const float den = dx * sy - dy * sx;
                if (std::fabs(den) > 1e-6f) {
                    // Position of the crossing along the outline segment. For a vertical line
                    // through x = 0 with dy = 10 and a segment from (-4, 5) to (6, 5), den is -100
                    // and t is -40 / -100 = 0.4, which gives (0, 5). The tolerance of a tenth at
                    // both ends keeps crossings that fall right at a joint.
                    const float t = ((prev.x - a.x) * dy - (prev.y - a.y) * dx) / den;
                    if (t >= -0.1f && t <= 1.1f) {
                        pair[found++] = {prev.x + t * sx, prev.y + t * sy};
                        break;
                    }
                } else {
                    // Parallel: within 2 pixels the segment counts at its middle.
                    const float len = std::hypot(dx, dy);
                    const float off = std::fabs((prev.x - a.x) * dy - (prev.y - a.y) * dx) / len;
                    if (off <= 2) {
                        pair[found++] = {(prev.x + q.x) / 2, (prev.y + q.y) / 2};
                        break;
                    }
                }
            }
            prev = q;
            have = true;
        }
    }
    return found == 2;
}

// Builds the image quadrilateral and the box in space that cover a patch between two scales. For
// each scale a line across the patch at the matching distance is projected and cut with the
// outline; where that fails, the patch's bounding box supplies the pair. The four corners are then
// projected back onto the patch's plane to form the box. quad may be filled even when the result
// is false.
bool CMobBase::getDetectionArea(int patch, float nearScale, float farScale, QXVec2 quad[4], QXVec3& boxMin,
                                QXVec3& boxMax) const {
    if (patch < 0 || patch >= patchCount_ || !isCalibrationValid()) return false;
    const ShipBorderPatch& p = patches_[patch];
    if (!p.shapeValid) return false;
    const bool horizontal = p.orientation == 1;
    const float Zc = waterPose_.elevation();
    const QXRect& box = p.boundingBox;
    const std::int32_t W = mask_.width;
    bool borderFlag = false, topFlag = false;
    QXVec2 pairs[2][2];
    const float scales[2] = {std::clamp(nearScale, 0.0001f, 1000.0f), std::clamp(farScale, 0.0001f, 1000.0f)};
    for (int d = 0; d < 2; ++d) {
        const float distance = focalLength_ / scales[d];
        QXVec3 e0, e1;
        if (horizontal) {
            e0 = {distance, p.intervalMin.y - 1, p.offset};
            e1 = {distance, p.intervalMax.y + 1, p.offset};
        } else {
            const float y = side_ == 2 ? -p.offset : p.offset;
            const float z0 = p.intervalMin.z - 1;
            e0 = {distance, y, z0};
            // The line up a vertical patch is at most 100 pixels long at the given scale: at scale
            // 20 that is 5 units.
            e1 = {distance, y, std::min(p.intervalMax.z + 1, z0 + 100 / scales[d])};
        }
        QXVec2 a, b;
        // The points must be at least 0.01 pixel apart, because closer ones give the line no
        // usable direction.
        bool crossed = lsCsToImagePoint(e0, a) && lsCsToImagePoint(e1, b) && std::hypot(b.x - a.x, b.y - a.y) >= 0.01f &&
                       crossPatchOutline(p, a, b, pairs[d]);
        if (!crossed) {
            std::int32_t lo, hi, used;
            int bin;
            if (horizontal) {
                // A plane above the water pose's elevation is read at the box's top row, a plane
                // below it at the bottom row.
                const std::int32_t row = p.offset > Zc ? box.y : box.y + box.height - 1;
                if (!getRowExtentNearest(patch, row, lo, hi, used, bin)) return false;
                pairs[d][0] = {float(lo), float(used)};
                pairs[d][1] = {float(hi), float(used)};
                if (used < 16) borderFlag = true;
            } else {
                // The near pair on the side of the image the ship is on, the far pair on the other.
                const bool right = (d == 0) == (side_ != 2);
                // Reads 8 pixels inside the box, away from its ragged last columns.
                const std::int32_t column = right ? box.x + box.width - 1 - 8 : box.x + 8;
                if (!getColumnExtentNearest(patch, column, lo, hi, used, bin)) return false;
                pairs[d][0] = {float(used), float(lo)};
                pairs[d][1] = {float(used), float(hi)};
                if ((side_ == 2 && used < 16) || (side_ != 2 && used > W - 1 - 16)) borderFlag = true;
            }
        }
    }
    // Order: P0 left of P1, P2 left of P3, P0 above P2, P1 above P3.
    QXVec2 q[4] = {pairs[0][0], pairs[0][1], pairs[1][0], pairs[1][1]};
    // Sorts left and right within the pairs first, then upper and lower between them.
    // distanceToQuadrilateral depends on this order.
    if (q[0].x > q[1].x) std::swap(q[0], q[1]);
    if (q[2].x > q[3].x) std::swap(q[2], q[3]);
    if (q[0].y > q[2].y) std::swap(q[0], q[2]);
    if (q[1].y > q[3].y) std::swap(q[1], q[3]);
    // A vertical patch that reaches the top 16 rows may go on above the picture, so its upper end
    // cannot be read from the corners; the flag makes the box taller below.
    if (!horizontal && (q[0].y < 16 || q[1].y < 16)) topFlag = true;
    for (int i = 0; i < 4; ++i) quad[i] = q[i];

    const CCameraPose& pose = horizontal ? waterPose_ : shipPose_;
    auto toLsCs = [&](const QXVec2& img, float height, QXVec3& out) {
        if (!pose.isBelowHorizon(img, height, 2)) return false;
        QXVec2 g;
        pose.projectFromIpToElevatedGp(g, img, height);
        pose.gpcsToWccs(out, QXVec3{g.x, g.y, height});
        return true;
    };
    QXVec3 c0, c1;
    const QXVec2& far0 = side_ == 2 ? q[1] : q[0];
    const QXVec2& far1 = side_ == 2 ? q[3] : q[2];
    // Horizontal patches normally finish here: two corners on one side fix the extent, widened by
    // 1 sideways, and the height runs from the plane to 2 above it, capped at 60. When one of them
    // cannot be projected, the general path below uses whichever corners can.
    if (horizontal && toLsCs(far0, p.offset, c0) && toLsCs(far1, p.offset, c1)) {
        boxMin = {std::min(c0.x, c1.x), std::min(c0.y, c1.y) - 1, std::max(p.offset, p.intervalMin.z)};
        boxMax = {std::max(c0.x, c1.x), std::max(c0.y, c1.y) + 1, std::min(p.offset + 2, 60.0f)};
        if (borderFlag) boxMin.x = std::min(boxMin.x, 5.0f);
        return boxMin.z <= boxMax.z;
    }
    bool any = false;
    // Inverted limits, so that the first projected corner sets all six values.
    boxMin = {1e30f, 1e30f, 1e30f};
    boxMax = {-1e30f, -1e30f, -1e30f};
    QXVec3 c[4];
    bool cOk[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (!toLsCs(q[i], p.offset, c[i])) continue;
        cOk[i] = any = true;
        boxMin = {std::min(boxMin.x, c[i].x), std::min(boxMin.y, c[i].y), std::min(boxMin.z, c[i].z)};
        boxMax = {std::max(boxMax.x, c[i].x), std::max(boxMax.y, c[i].y), std::max(boxMax.z, c[i].z)};
    }
    if (!any) return false;
    if (!horizontal) {
        const float y = side_ == 2 ? -p.offset : p.offset;
        boxMin.y = y - 1;
        boxMax.y = y + 1;
        // Keeps the box at least 2 high: corners between 3 and 3.5 give max(4.5, 5) = 5 as the
        // top.
        boxMax.z = std::max({boxMax.z + 1, boxMin.z + 2});
    } else {
        boxMax.z += 2;
    }
    boxMin.x -= 0.5f;
    boxMax.x += 0.5f;
    if (borderFlag) boxMin.x = std::min(boxMin.x, 5.0f);
    if (topFlag) boxMax.z = std::max(boxMax.z, boxMin.z + (patch == 0 ? 60.0f : p.intervalMax.z - p.intervalMin.z));
    boxMin.z = std::max(boxMin.z, p.intervalMin.z);
    boxMax.z = std::min(boxMax.z, 60.0f);
    if (boxMin.z > boxMax.z) return false;

    // Re-projection: lower corners lifted to the box's floor, upper corners
    // placed above them.
    float lowerHeight[2] = {boxMin.z, boxMin.z};
    // Corners that could not be projected keep their image position, and so do the corners of
    // horizontal patches.
    for (int i = 2; i < 4; ++i) {
        if (!cOk[i] || horizontal) continue;
        QXVec3 lifted = c[i];
        lifted.z = std::max(lifted.z, boxMin.z);
        lowerHeight[i - 2] = lifted.z;
        QXVec2 img;
        if (lsCsToImagePoint(lifted, img)) quad[i] = img;
    }
    for (int i = 0; i < 2; ++i) {
        if (!cOk[i] || horizontal) continue;
        // The upper corner ends at least 2 above the lower one on its side and 1 above its own
        // height. With the lower corner at 1.5 and the upper at 4, the result is max(3.5, 5) = 5.
        float height = std::max(lowerHeight[i] + 2, c[i].z + 1);
        if (topFlag && quad[i].y < 16 && height + 5 < boxMax.z) height += 5;
        QXVec3 raised = c[i];
        raised.z = height;
        QXVec2 img;
        if (lsCsToImagePoint(raised, img)) quad[i] = img;
    }
    return true;
}

// Removes the lens distortion, then turns the viewing ray by the tilt and after that by the pan.
// The result is measured from the picture's centre. Without a calibration the point is passed
// through unchanged and the result is still true.
bool CMobBase::undistortedToRotated(const QXVec2& p, QXVec2& out) const {
    if (!isCalibrationValid()) {
        out = p;
        return true;
    }
    QXVec2 u;
    waterPose_.calcUndistortedImageCoord(u, p);
    double f = focalLength_;
    double x = u.x - mask_.width / 2.0;
    // Vertical angle of the ray. With a focal length of 1000, a tilt of 0.1 and a point on the
    // middle row, a2 is 0.1 and v is 100.3.
    double a = std::atan((u.y - mask_.height / 2.0) / f);
    double a2 = a + tilt_;
    // Written as a negated range test so that a NaN angle is refused as well.
    if (!(a2 > -pi && a2 < pi)) return false;
    double v = std::tan(a2) * f;
    // Turning the ray changes its depth, so x is rescaled by the ratio of the cosines: 50 becomes
    // 50 / 0.995 = 50.25 in the same example. The pan step does likewise with v.
    x = std::cos(a) * x / std::cos(a2);
    double b = std::atan(x / f), b2 = b - pan_;
    if (!(b2 > -pi && b2 < pi)) return false;
    out = {float(std::tan(b2) * f), float(std::cos(b) * v / std::cos(b2))};
    return true;
}

bool CMobBase::undistortedToRotated(const QXPoint& p, QXPoint& out) const {
    QXVec2 r;
    if (!undistortedToRotated(QXVec2{float(p.x), float(p.y)}, r)) return false;
    out = {roundHalfAway(r.x), roundHalfAway(r.y)};
    return true;
}

// Undoes undistortedToRotated in reverse order: pan first, then tilt, then the shift back from the
// picture's centre, and the lens distortion last. A change to the order or signs in one method
// needs the matching change in the other.
bool CMobBase::rotatedToDistorted(const QXVec2& p, QXVec2& out) const {
    if (!isCalibrationValid()) {
        out = p;
        return true;
    }
    double f = focalLength_;
    double b2 = std::atan(p.x / f), b = b2 + pan_;
    double v = p.y * std::cos(b2) / std::cos(b);
    double x = std::tan(b) * f;
    double a2 = std::atan(v / f), a = a2 - tilt_;
    double y = std::tan(a) * f;
    x = x * std::cos(a2) / std::cos(a);
    QXVec2 u{float(x + mask_.width / 2.0), float(y + mask_.height / 2.0)};
    waterPose_.calcDistortedImageCoord(out, u);
    return true;
}

bool CMobBase::rotatedToDistorted(const QXPoint& p, QXPoint& out) const {
    QXVec2 r;
    if (!rotatedToDistorted(QXVec2{float(p.x), float(p.y)}, r)) return false;
    out = {roundHalfAway(r.x), roundHalfAway(r.y)};
    return true;
}

QXVec3 CMobBase::rotatedToLsCs(const QXVec2& r, float scale) const {
    if (!isCalibrationValid()) return {};
    float s = std::max(scale, 0.0001f);
    float E = shipPose_.elevation();
    // Pixels divided by the scale give lengths. With focal length 1000, scale 20, r = (40, 100), a
    // ship elevation of 3, a water elevation of 8 and side 1, the point is (50, -2 + 3, 8 - 5) =
    // (50, 1, 3). For side 2 the ship's elevation is subtracted instead.
    return {focalLength_ / s, -r.x / s + (side_ == 2 ? -E : E), waterPose_.elevation() - r.y / s};
}

// Needs no plane, because the scale alone supplies the distance. A zero vector is the answer on
// failure.
QXVec3 CMobBase::imagePointToLsCsByScale(const QXVec2& image, float scale) const {
    QXVec2 r;
    if (!isCalibrationValid() || !undistortedToRotated(image, r)) return {};
    return rotatedToLsCs(r, scale);
}

}  // namespace QXSD
