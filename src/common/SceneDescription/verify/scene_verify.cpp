/*
 * Draws set-up polygons into a bit mask and runs the base class's set-up computation on the
 * result. setupFromPolygons copies the calibration into the own record, has each polygon scaled to
 * pixels, collected in a PolygonOutline and filled by scanFillPolygon, and then hands the record
 * to setParameters. The mask in that record is the shared state: initialize must have provided it,
 * and release gives it back. The fill works by parity, toggling outline pixels and then sweeping
 * each row between them.
 */
#include "common/SceneDescription/verify/scene_verify.h"

#include "common/SceneDescription/base/qx_log.h"
#include "common/SceneDescription/base/qx_math.h"

#include <algorithm>
#include <cmath>

namespace QXSD {

namespace {

using QXUT::QXVec2;
using QXUT::QXVec3;

constexpr const char* maskName = "src/common/SceneDescription/verify/scene_verify.cpp : m_patchMaskParImgRes_imgViewUi8";

// One non-horizontal outline edge, stored top to bottom whatever the ring direction. Row r crosses
// it at x0 + (r - upper) * slope, and both end rows belong to it.
struct Edge {
    float x0 = 0;       // x at the upper end
    std::int32_t upper = 0;
    float slope = 0;    // dx / dy
    std::int32_t lower = 0;
};

// Rounds half away from zero.
std::int32_t roundAway(float v) { return std::int32_t(std::round(v)); }

// The ring as an array, in ring order.
int ringPoints(const PolygonOutline::Ring& ring, QXPoint (&out)[PolygonOutline::capacity]) {
    int n = 0;
    for (std::int32_t i = ring.first; i != ring.sentinel && n < PolygonOutline::capacity; i = ring.nodes[i].next)
        out[n++] = ring.nodes[i].value;
    return n;
}

// Access to one patch bit of the mask, which must outlive this object. With keep set, the other
// bits of a pixel survive; without it, each write replaces the whole byte.
class MaskBits {
public:
    MaskBits(QXImageView& mask, std::uint8_t bit, bool keep) : mask_(mask), bit_(bit), keep_(keep) {}

    std::uint8_t* at(std::int32_t x, std::int32_t y) const {
        if (!mask_.data || x < 0 || y < 0 || x >= mask_.width || y >= mask_.height) return nullptr;
        return mask_.data + std::ptrdiff_t(y) * mask_.stride + x;
    }
    // Toggling twice restores the bit, and the fill relies on this to cancel crossings that meet
    // in one pixel. Pixels outside the mask are ignored.
    void toggle(std::int32_t x, std::int32_t y) const {
        std::uint8_t* p = at(x, y);
        if (!p) return;
        if (keep_) *p ^= bit_;
        else *p = (*p & bit_) ? 0 : bit_;
    }
    bool has(const std::uint8_t* p) const { return (*p & bit_) != 0; }
    void set(std::uint8_t* p) const { *p = keep_ ? std::uint8_t(*p | bit_) : bit_; }

private:
    QXImageView& mask_;
    std::uint8_t bit_;
    bool keep_;
};

}  // namespace

// ---- PolygonOutline ------------------------------------------------------------

bool PolygonOutline::addVertex(std::int32_t x, std::int32_t y) {
    if (!ring_.pushBack(QXPoint{x, y})) return false;
    recompute();
    return true;
}

void PolygonOutline::recompute() {
    box_ = QXRect{};
    centre_ = QXPoint{};
    if (ring_.count == 0) return;
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (std::int32_t i = ring_.first; i != ring_.sentinel; i = ring_.nodes[i].next) {
        const QXPoint& p = ring_.nodes[i].value;
        if (first) {
            x0 = x1 = p.x, y0 = y1 = p.y;
            first = false;
        }
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // The box is inclusive, hence the + 1. For x from 3 to 6 the width is 4 and the centre 3 + 3 /
    // 2 = 4, rounded towards the upper left.
    box_ = QXRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    centre_ = QXPoint{x0 + (box_.width - 1) / 2, y0 + (box_.height - 1) / 2};
}

void PolygonOutline::clear() {
    ring_.init();
    box_ = QXRect{};
    centre_ = QXPoint{};
}

// ---- CMobBaseSceneVerify -----------------------------------------------------------

CMobBaseSceneVerify::~CMobBaseSceneVerify() { CMobBaseSceneVerify::release(); }

std::int32_t CMobBaseSceneVerify::initialize(std::int32_t width, std::int32_t height, std::int32_t) {
    if (initialised_) release();
    QXImageView& mask = params_.patchMaskParImgRes_imgViewUi8;
    // An existing buffer is reused if its area fits, even when its shape differs; width, height
    // and stride are rewritten below. The 64-bit products avoid overflow.
    if (!mask.data || std::int64_t(width) * height != std::int64_t(mask.height) * mask.stride) {
        if (mask.data) QXIM::releaseImageBuffer(mask);
        mask = QXImageView{};
        if (!QXIM::createImageBuffer(mask, width, height, 0, maskName)) {
            mask = QXImageView{};
            QXBA::qxError("CMobBaseSceneVerify::initialize: can't allocate 'm_patchMaskParImgRes_imgViewUi8'\n");
            return 1;
        }
    }
    // Set before the base's init so that release still frees the mask if that call fails.
    initialised_ = true;
    mask.width = width;
    mask.height = height;
    mask.stride = width;
    QXIM::clearImageView(mask);
    return CMobBase::init(width, height);
}

// The flag makes repeated calls harmless, so the destructor may follow an explicit release.
void CMobBaseSceneVerify::release() {
    if (!initialised_) return;
    QXImageView& mask = params_.patchMaskParImgRes_imgViewUi8;
    if (mask.data) QXIM::releaseImageBuffer(mask);
    mask = QXImageView{};
    initialised_ = false;
    CMobBase::release();
}

std::int32_t CMobBaseSceneVerify::setupFromPolygons(const SceneVerifySetup& s) {
    parameters& P = params_;
    // One flag of the set-up decides the validity of all five calibration values together.
    const bool valid = s.calibrationPresent != 0;
    P.calElVanishingPntNormalized_v2f = QXVec2{s.vanishingPointX, s.vanishingPointY};
    P.calParCamHeightAboveWaterPlane_f32 = s.cameraHeight;
    P.calParCamDistanceFromLocalShipBorderPlane_f32 = s.cameraDistance;
    P.calParOpeningRatios_v2f = QXVec2{s.openingRatioX, s.openingRatioY};
    P.calParRectificationCoeffK1_f32 = s.k1;
    P.calParRectificationCoeffK2_f32 = s.k2;
    P.calElVanishingPntNormalizedIsValid_b = valid;
    P.calParCamHeightAboveWaterPlaneIsValid_b = valid;
    P.calParCamDistanceFromLocalShipBorderPlaneIsValid_b = valid;
    P.calParOpeningRatiosAreValid_b = valid;
    P.calParRectificationCoeffsAreValid_b = valid;
    P.detDistMaxIsValid_b = false;
    const std::int32_t count = std::clamp<std::int32_t>(s.polygonCount, 0, SceneVerifySetup::maxPolygons);
    P.patchCnt_ui32 = std::uint32_t(count);
    // The mask has to be filled before setParameters, which receives it as part of the record.
    rasterizePatchPolygons(s.polygons, count);
    for (int i = 0; i < count; ++i) {
        P.patchOrientation[i] = s.polygons[i].orientation;
        P.patchOffset_f32[i] = s.polygons[i].offset;
    }
    setParameters(&P, false);
    if (isCalibrationValid()) return 2;
    return isBasicSetupValid() ? 1 : 0;
}

void CMobBaseSceneVerify::rasterizePatchPolygons(const SetupPolygon* polygons, std::int32_t count) {
    QXImageView& mask = params_.patchMaskParImgRes_imgViewUi8;
    if (!mask.data) return;
    QXIM::clearImageView(mask);
    const std::int32_t w = mask.width, h = mask.height;
    for (std::int32_t i = 0; i < count && i < 8; ++i) {
        const SetupPolygon& polygon = polygons[i];
        PolygonOutline outline;
        const int n = std::clamp(polygon.pointCount, 0, SetupPolygon::maxPoints);
        for (int k = 0; k < n; ++k) {
            const QXVec2& p = polygon.points[k];
            // Fractions map to pixel centres. With w = 640, 0.5 gives 319.5 and rounds to 320; 0
            // gives -0.5, rounds to -1 and is clamped to 0; 1 gives 639.5, rounds to 640 and is
            // clamped to 639.
            const std::int32_t x = std::clamp(roundAway(float(w) * p.x - 0.5f), 0, w - 1);
            const std::int32_t y = std::clamp(roundAway(float(h) * p.y - 0.5f), 0, h - 1);
            (void)outline.addVertex(x, y);
        }
        (void)scanFillPolygon(outline, mask, std::uint8_t(1u << i), true);
        outline.clear();
    }
}

// The bit must be clear inside the outline's box beforehand, because toggling would take old
// pixels for crossings. rasterizePatchPolygons ensures this by clearing the mask and giving each
// polygon its own bit.
std::int32_t CMobBaseSceneVerify::scanFillPolygon(const PolygonOutline& outline, QXImageView& mask, std::uint8_t bit,
                                                  bool keepOtherBits) {
    QXPoint v[PolygonOutline::capacity];
    const int n = ringPoints(outline.ring(), v);
    // Each vertex adds at most one entry to either list, so neither can outgrow the outline's
    // capacity.
    QXUT::NodePoolList<Edge, PolygonOutline::capacity> edges;
    QXUT::NodePoolList<QXPoint, PolygonOutline::capacity> passThrough;
    edges.init();
    passThrough.init();

    bool horizontal = false;
    for (int i = 0; i < n; ++i) {
        const QXPoint& V = v[i];
        const QXPoint& N = v[(i + 1) % n];
        const QXPoint& P = v[(i + n - 1) % n];
        if (V.y != N.y) {
            const QXPoint& top = V.y < N.y ? V : N;
            const QXPoint& bottom = V.y < N.y ? N : V;
            (void)edges.pushBack(Edge{float(top.x), top.y, float(bottom.x - top.x) / float(bottom.y - top.y), bottom.y});
            // Both edges at a vertex toggle its pixel and cancel out. Where the outline continues
            // downwards or upwards, a third toggle restores the crossing: in (4,0), (7,3), (4,6)
            // the pixel (7,3) ends up set.
            if ((N.y < V.y && P.y > V.y) || (N.y > V.y && P.y < V.y)) (void)passThrough.pushBack(V);
        } else if (n > 1) {
            horizontal = true;
            // Only the first vertex of a horizontal run is examined, so a run of several collinear
            // points counts once.
            if (P.y == V.y) continue;
            // The first vertex after the run that leaves the row, not past P.
            for (int k = 1; k < n; ++k) {
                const QXPoint& W = v[(i + k) % n];
                if ((i + k) % n == (i + n - 1) % n) break;
                if (W.y == V.y) continue;
                // A run entered from above and left below is a single crossing. For (2,0), (2,3),
                // (6,3), (6,6) the edges toggle x = 2 and x = 6 in row 3; the extra toggle clears
                // x = 2 and leaves one.
                if ((W.y > V.y) != (P.y > V.y)) (void)passThrough.pushBack(V);
                break;
            }
        }
    }
    if (edges.count == 0) return 0;

    const MaskBits bits(mask, bit, keepOtherBits);
    const QXRect& box = outline.box();
    for (std::int32_t r = box.y; r < box.y + box.height; ++r)
        for (std::int32_t e = edges.first; e != edges.sentinel; e = edges.nodes[e].next) {
            const Edge& edge = edges.nodes[e].value;
            if (r < edge.upper || r > edge.lower) continue;
            // The edge from (2,0) to (5,2) has slope 1.5, so row 1 gives 3.5 and toggles x = 4.
            bits.toggle(roundAway(float(r - edge.upper) * edge.slope + edge.x0), r);
        }
    for (std::int32_t p = passThrough.first; p != passThrough.sentinel; p = passThrough.nodes[p].next)
        bits.toggle(passThrough.nodes[p].value.x, passThrough.nodes[p].value.y);

    std::int32_t count = 0;
    for (std::int32_t r = box.y; r < box.y + box.height; ++r) {
        bool inside = false;
        for (std::int32_t x = box.x; x < box.x + box.width; ++x) {
            std::uint8_t* px = bits.at(x, r);
            if (!px) continue;
            // Crossings are already set and are just counted. With crossings at 2 and 5, pixels 3
            // and 4 are filled and the row adds 4.
            if (bits.has(px)) {
                inside = !inside;
                ++count;
            } else if (inside) {
                bits.set(px);
                ++count;
            }
        }
    }
    // Horizontal edges produced no crossings, so their pixels are completed here. Testing the bit
    // first keeps pixels from being counted twice.
    if (horizontal)
        for (int i = 0; i < n; ++i) {
            const QXPoint& V = v[i];
            const QXPoint& N = v[(i + 1) % n];
            if (V.y != N.y) continue;
            for (std::int32_t x = std::min(V.x, N.x); x <= std::max(V.x, N.x); ++x) {
                std::uint8_t* px = bits.at(x, V.y);
                if (px && !bits.has(px)) {
                    bits.set(px);
                    ++count;
                }
            }
        }
    return count;
}

// Uses the same half-pixel convention as the rasteriser, and undoes it on the way back. A pose
// without an image size returns the point unchanged, which also avoids dividing by zero.
QXVec2 CMobBaseSceneVerify::undistortNormalizedPoint(const QXVec2& p) const {
    const CCameraPose& pose = getWaterPlanePose();
    const float w = float(pose.imageWidth()), h = float(pose.imageHeight());
    if (w <= 0 || h <= 0) return p;
    QXVec2 u;
    pose.calcUndistortedImageCoord(u, QXVec2{w * p.x - 0.5f, h * p.y - 0.5f});
    return QXVec2{(u.x + 0.5f) / w, (u.y + 0.5f) / h};
}

}  // namespace QXSD
