#pragma once
// The camera of the 3D calibration view: a plane of the overlay canvas and
// the root node of the scene tree at once. Its local matrix is the camera
// rotation (scene to camera space); the eye sits at (0, 0, distance) in
// camera space and looks down the z axis, the scene origin lies on the
// optical axis. The ground is the scene plane z = 0, z pointing up.

#include <cstdint>

#include "common/calib3d/scene/o3d.h"
#include "common/overlay/canvas/graphic_plane.h"

class V3D : public GraphicPlane, public O3D {
public:
    V3D();
    ~V3D() override;

    // Paints every direct child with the camera rotation.
    int draw(const Gdiplus::Rect& dirty) override;
    // invalidateScreen of the tree on the view's canvas.
    using O3D::invalidateScreen;
    void invalidateScreen() { O3D::invalidateScreen(canvas_); }

    // Camera space to the picture: d = (distance - q.z) / focalLength (1e-7
    // for 0), u = principalX + q.x / d, v = principalY + aspect q.y / d.
    calib3d::Vec2 projectToImage(const calib3d::Vec3& q) const;
    // Depth of a camera point in front of the eye (positive when seen).
    double depthOf(const calib3d::Vec3& q) const { return distance_ - static_cast<double>(q.z); }
    // The node's point in camera space (its cached view rotation x local
    // matrix; the view's own is the rotation).
    calib3d::Vec3 toCamera(O3D* object, const calib3d::Vec3& p);
    calib3d::Vec2 projectHomogeneous(float x, float y, float z, float w) const;

    // The inverse of the rotation for the image-to-scene functions.
    calib3d::Matrix4 inverseCamera() const { return calib3d::adjugate4(localMatrix_); }
    // The scene point seen at an image point on the ground (shifted by the
    // view's position), on the plane origin + s u + t v, or straight above
    // the ground point seen at `foot` where the ray through `top` passes;
    // false when the ray runs parallel to the plane. The hit may lie behind
    // the eye.
    [[nodiscard]] bool imageToGround(const calib3d::Vec2& image, const calib3d::Matrix4& inverse,
                                     calib3d::Vec3& ground) const;
    [[nodiscard]] bool imageToPlane(const calib3d::Vec2& image, const calib3d::Vec3& origin, const calib3d::Vec3& u,
                                    const calib3d::Vec3& v, const calib3d::Matrix4& inverse, calib3d::Vec3& point,
                                    double* s = nullptr, double* t = nullptr) const;
    [[nodiscard]] bool verticalPointAt(const calib3d::Vec2& foot, const calib3d::Vec2& top,
                                       const calib3d::Matrix4& inverse, calib3d::Vec3& point) const;

    // On the ground point under the image point: t = rows between it and
    // the point `limit` further on camera y; 3 for t < 0, 2 for 0, 1 when
    // 5 limit > t, else 0.
    int verticalPixelTest(const calib3d::Vec2& image, float limit);
    // Signed pixel length (negative: the moved point is higher up) between
    // the images of a camera point and of it moved by `length` on camera y.
    int verticalPixelLength(const calib3d::Vec3& cameraPoint, float length) const;
    // Sum of the three rounded pixel lengths from the image point to the
    // images of its ground point (in camera space by `camera`) moved by
    // `length` along camera x, y and z; -1 when there is no ground point.
    int axesPixelLength(const calib3d::Vec2& image, float length, const calib3d::Matrix4& camera) const;
    float distanceToProjectedPoint(const Gdiplus::Point& image, const calib3d::Vec3& cameraPoint) const;
    // ((p.y - a.y) dx - (p.x - a.x) dy) / |d| with a, b the images of A, B
    // and d = b - a; 0 when they coincide.
    float signedDistanceToProjectedLine(const calib3d::Vec2& image, const calib3d::Vec3& a,
                                        const calib3d::Vec3& b) const;
    float distanceToProjectedLine(const calib3d::Vec2& image, const calib3d::Vec3& a, const calib3d::Vec3& b) const;
    // The horizon cut to the picture; false when it is not in the picture
    // or the camera looks straight down. turnedOver: the sky lies below it.
    bool horizonSegment(calib3d::Vec2& p0, calib3d::Vec2& p1, bool& turnedOver) const;

    // distance x size x cos(tilt), |cos| kept at 0.001 or more (mode 0 then,
    // else 1).
    float height();
    // Sets the distance that gives this height; false (nothing changed)
    // for a height or unit size that is not positive and finite.
    [[nodiscard]] bool setHeight(double h);
    // Keeps the height of the current distance and tilt as the stored one.
    void storeHeight() { height_ = height(); }
    // Principal point, distance, height, focal length, aspect, rotation
    // and fixed flags of another view.
    void copyCamera(const V3D& source);
    // Principal point, distance and focal length with a camera looking
    // straight down (identity rotation); the height is applied again.
    void setBasicCamera(float principalX, float principalY, float distance, double focalLength);

    // Picture size of the canvas (0 without).
    float imageWidth() const;
    float imageHeight() const;

    // Each camera change invalidates the models of the tree.
    float principalX() const { return principalX_; }
    float principalY() const { return principalY_; }
    void setPrincipalPoint(float x, float y) {
        principalX_ = x;
        principalY_ = y;
        invalidateModel();
    }
    float distance() const { return distance_; }
    void setDistance(float d) {
        distance_ = d;
        invalidateModel();
    }
    double storedHeight() const { return height_; }
    double focalLength() const { return focalLength_; }
    void setFocalLength(double f) {
        focalLength_ = f;
        invalidateModel();
    }
    double aspect() const { return aspect_; }
    void setAspect(double a) {
        aspect_ = a;
        invalidateModel();
    }

protected:
    // Camera-space ray through an image point: the eye and a point on it.
    bool rayThrough(const calib3d::Vec2& image, const calib3d::Matrix4& inverse, calib3d::Vec3& eye,
                    calib3d::Vec3& through) const;
    // cos(tilt) kept away from 0; updates mode.
    double clampedTiltCosine();

    float principalX_ = 0.0f;
    float principalY_ = 0.0f;
    float distance_ = 0.0f;
    double height_ = 0.0;
    double focalLength_ = 1.0;
    double aspect_ = 1.0;
};

// The ground perspective record made from a camera's height, tilt from the
// horizontal and roll (degrees), principal point and focal lengths. Terms
// are 16.16 fixed point, saturated.
struct GroundPerspectiveRecord {
    float distance = 0.0f;
    std::int32_t horizonX = 0;  // image of the far ground point (0, 100000, 0)
    std::int32_t horizonY = 0;
    std::int32_t offsetX = 0;  // image of the origin minus the horizon point
    std::int32_t offsetY = 0;
    std::int32_t chosenOffset = 0;  // offsetY when |roll| < |90 - tilt|, else offsetX
    bool horizonPresent = false;  // the chosen offset is at most 9999
    std::int32_t inverseLz = 0;   // 1 / Lz
    std::int32_t terms[9] = {};   // -Lx cos r, -Lx sin r, -Ly cos r, -Ly sin r, Lz, offset,
                                  // -distance offsetY, Lx offset, Ly offset
    std::int32_t lx = 0;  // pixel lengths of the half-unit steps
    std::int32_t ly = 0;
    std::int32_t lz = 0;
};
GroundPerspectiveRecord perspectiveRecordFromCamera(float height, float tilt, float roll, float cx, float cy, float fx,
                                                    float fy);
