// The camera view: projections against OpenCV's (make_projection_table.py),
// the rotation angles, the height, the ground tests, the horizon and the
// perspective record.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/calib3d/scene/view.h"
#include "common/overlay/canvas/canvas.h"
#include "support/calib3d_scene.h"

using calib3d::Matrix4;
using calib3d::Vec2;
using calib3d::Vec3;

namespace {

// The fields are read in the order of the table's columns. The camera and the point are floats as
// the view takes them; u and v stay double as the reference for the tolerance.
struct ProjectionRow {
    int camera;
    float roll, tilt, pan, tx, ty, tz, distance, focal, aspect, px, py;
    float x, y, z;
    double u, v;
};

std::vector<ProjectionRow> readProjectionTable() {
    std::vector<ProjectionRow> rows;
    // A file that cannot be opened yields no rows and no error here; the row count check in the
    // test catches it.
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/projection_table.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        ProjectionRow r{};
        f >> r.camera >> r.roll >> r.tilt >> r.pan >> r.tx >> r.ty >> r.tz >> r.distance >> r.focal >> r.aspect >>
            r.px >> r.py >> r.x >> r.y >> r.z >> r.u >> r.v;
        // The stream fails when a column is missing or not a number. The row is dropped and the
        // test marked as failed, but reading goes on so that further bad lines are reported too.
        if (!f) {
            ADD_FAILURE() << "bad table line: " << line;
            continue;
        }
        rows.push_back(r);
    }
    return rows;
}

void setTableCamera(V3D& view, const ProjectionRow& r) {
    testsupport::setCamera(view, {r.roll, r.tilt, r.pan, r.distance, r.focal, r.aspect, r.px, r.py});
    // setCamera has already put the rotation into the matrix. It is read back and only the last
    // column (elements 3, 7 and 11) is overwritten, so the order of the two steps matters.
    Matrix4 m = view.localMatrix();
    m.m[3] = r.tx;
    m.m[7] = r.ty;
    m.m[11] = r.tz;
    view.setLocalMatrix(m);
}

TEST(CameraView, ProjectionAgreesWithOpenCv) {
    const std::vector<ProjectionRow> rows = readProjectionTable();
    // The loop below would pass on an empty table, so a minimum number of rows is required first.
    ASSERT_GE(rows.size(), 30u);
    for (const ProjectionRow& r : rows) {
        SCOPED_TRACE("camera " + std::to_string(r.camera) + " point " + std::to_string(r.x) + ", " +
                     std::to_string(r.y) + ", " + std::to_string(r.z));
        V3D view;
        setTableCamera(view, r);
        const Vec2 image = view.projectToImage(view.toCamera(&view, {r.x, r.y, r.z}));
        // The fixed part covers points near the origin of the picture, the relative part float
        // rounding at large coordinates: u = 1000 and v = 500 give 2e-3 + 3e-3 = 5e-3.
        const double tolerance = 2e-3 + 2e-6 * (std::fabs(r.u) + std::fabs(r.v));
        EXPECT_NEAR(image.X, r.u, tolerance);
        EXPECT_NEAR(image.Y, r.v, tolerance);
        // A pixel fixes only a ray, and imageToGround returns where it meets z = 0. Points above
        // or below the ground cannot come back this way.
        if (r.z != 0.0f) continue;
        // Ground points come back from their image.
        Vec3 ground{};
        // The table's pixel is used, not the one just projected, so an error shared by both
        // directions would not cancel out.
        ASSERT_TRUE(view.imageToGround(Vec2(static_cast<float>(r.u), static_cast<float>(r.v)), view.inverseCamera(), ground));
        EXPECT_NEAR(ground.x, r.x, 2e-3);
        EXPECT_NEAR(ground.y, r.y, 2e-3);
        EXPECT_EQ(ground.z, 0.0f);
    }
}

TEST(CameraView, ProjectionFormulas) {
    V3D view;
    view.setDistance(5.0f);
    view.setFocalLength(100.0);
    view.setAspect(2.0);
    view.setPrincipalPoint(10.0f, 20.0f);
    // d = (5 - 3) / 100 = 0.02.
    Vec2 p = view.projectToImage({1.0f, 1.0f, 3.0f});
    // x is 1 / 0.02 = 50 from the principal point; y is also multiplied by the aspect 2, which
    // gives 100.
    EXPECT_FLOAT_EQ(p.X, 10.0f + 50.0f);
    EXPECT_FLOAT_EQ(p.Y, 20.0f + 100.0f);
    // A point at the eye's depth is divided by 1e-7, not by 0.
    p = view.projectToImage({1e-6f, 0.0f, 5.0f});
    // 1e-6 / 1e-7 = 10, plus the principal point 10.
    EXPECT_NEAR(p.X, 20.0f, 1e-4f);
    EXPECT_FLOAT_EQ(p.Y, 20.0f);
    // a = (5 w - z) / f.
    p = view.projectHomogeneous(2.0f, 1.0f, 3.0f, 1.0f);
    // a = (5 x 1 - 3) / 100 = 0.02, so X = 100 + 10 = 110 and Y = 2 x 50 + 20 = 120.
    EXPECT_FLOAT_EQ(p.X, 2.0f / 0.02f + 10.0f);
    EXPECT_FLOAT_EQ(p.Y, 2.0f * 1.0f / 0.02f + 20.0f);
    p = view.projectHomogeneous(7.0f, 1.0f, 5.0f, 1.0f);
    // Here 5 w - z = 0, so there is nothing to divide by: x comes back as it was given and Y is 0,
    // without the principal point.
    EXPECT_EQ(p.X, 7.0f);
    EXPECT_EQ(p.Y, 0.0f);
}

TEST(CameraView, RotationAnglesComeBack) {
    struct Case {
        float roll, tilt, pan;
    };
    // The rolls stay short of 90 degrees. At 90 cos a is 0, the elements that carry the tilt and
    // the pan vanish, and the two could no longer be told apart.
    for (const Case& c : {Case{0, 0, 0}, Case{10, -45, 20}, Case{-30, -80, 44}, Case{45, -1, -45}, Case{-60, -30, 170},
                          Case{80, -89, 5}}) {
        Matrix4 m = identityMatrix();
        m.m[3] = 7.0f;
        m.m[15] = 3.0f;
        calib3d::eulerRotationMatrix(m, c.roll, c.tilt, c.pan);
        // The readers are named differently from the arguments: elevationOf gives back the first
        // angle and headingOf the third.
        EXPECT_NEAR(calib3d::elevationOf(m), c.roll, 2e-3);
        EXPECT_NEAR(calib3d::tiltOf(m), c.tilt, 2e-3);
        EXPECT_NEAR(calib3d::headingOf(m), c.pan, 2e-3);
        // Only the upper 3 x 3 block is written.
        EXPECT_EQ(m.m[3], 7.0f);
        EXPECT_EQ(m.m[15], 3.0f);
    }
    // Row 0 = (cos c cos a, sin c cos a, -sin a), row 1's last = sin b cos a.
    Matrix4 m = identityMatrix();
    calib3d::eulerRotationMatrix(m, 30.0f, -60.0f, 90.0f);
    EXPECT_NEAR(m.m[0], 0.0f, 1e-6f);
    EXPECT_NEAR(m.m[1], std::cos(calib3d::toRadians(30)), 1e-6f);
    EXPECT_NEAR(m.m[2], -0.5f, 1e-6f);
    // sin(-60) x cos 30 = -0.866 x 0.866 = -0.75.
    EXPECT_NEAR(m.m[6], std::sin(calib3d::toRadians(-60)) * std::cos(calib3d::toRadians(30)), 1e-6f);
}

TEST(CameraView, HeightKeepsTheTiltCosineAwayFromZero) {
    V3D view;
    EXPECT_EQ(view.mode(), 1);
    EXPECT_EQ(view.size(), 2.0f);
    ASSERT_TRUE(view.setHeight(10.0));
    // 10 / 2 = 5, since cos 0 = 1.
    EXPECT_FLOAT_EQ(view.distance(), 5.0f);  // tilt 0: h / size
    EXPECT_FLOAT_EQ(view.height(), 10.0f);

    testsupport::setCamera(view, {0.0f, -60.0f, 0.0f, 1.0f, 200.0, 1.0, 0, 0});
    ASSERT_TRUE(view.setHeight(10.0));
    EXPECT_NEAR(view.distance(), 10.0f, 1e-4f);  // 10 / 2 / cos 60
    EXPECT_EQ(view.mode(), 1);

    testsupport::setCamera(view, {0.0f, -89.99f, 0.0f, 1.0f, 200.0, 1.0, 0, 0});
    ASSERT_TRUE(view.setHeight(10.0));
    // cos 89.99 is about 0.00017, below the limit of 0.001. The limit is used in its place, and
    // the mode drops from 1 to 0.
    EXPECT_EQ(view.mode(), 0);
    EXPECT_NEAR(view.distance(), 5000.0f, 1e-2f);  // 10 / 2 / 0.001
    // Reading the height back uses the limited cosine too: 5000 x 2 x 0.001 = 10. With the true
    // cosine it would come out as about 1.7.
    EXPECT_NEAR(view.height(), 10.0f, 1e-4f);

    // Heights and unit sizes that are not positive are refused.
    for (double bad : {0.0, -3.0, std::nan("")}) {
        // Any comparison with NaN is false, so it has to be refused by a test that demands a
        // positive value. After a refusal the old distance stays.
        EXPECT_FALSE(view.setHeight(bad));
        EXPECT_NEAR(view.distance(), 5000.0f, 1e-2f);
    }
    view.setSize(0.0f);
    EXPECT_FALSE(view.setHeight(4.0));
    EXPECT_NEAR(view.distance(), 5000.0f, 1e-2f);
}

TEST(CameraView, CopyCameraReappliesTheHeight) {
    V3D source;
    testsupport::setCamera(source, {5.0f, -30.0f, 10.0f, 3.0f, 300.0, 1.1, 40.0f, 30.0f});
    source.setFixedParameter(3, true);
    // The height is set after the camera because the distance is worked out from the tilt: 7 / 2 /
    // cos 30 = 4.04 replaces the 3 given above.
    ASSERT_TRUE(source.setHeight(7.0));
    V3D copy;
    // The unit size has to differ from the source's 2 before the copy: a plain copy of the
    // distance would give 4.04, the reapplied height gives 8.08.
    copy.setSize(1.0f);
    copy.copyCamera(source);
    EXPECT_EQ(copy.principalX(), 40.0f);
    EXPECT_EQ(copy.principalY(), 30.0f);
    EXPECT_EQ(copy.focalLength(), 300.0);
    EXPECT_EQ(copy.aspect(), 1.1);
    EXPECT_TRUE(copy.fixedParameter(3));
    EXPECT_NEAR(calib3d::tiltOf(copy.localMatrix()), -30.0f, 1e-3f);
    // The copy's own unit size: 7 / 1 / cos 30.
    EXPECT_NEAR(copy.distance(), 7.0 / std::cos(calib3d::toRadians(30)), 1e-3);
}

TEST(CameraView, GroundTestTellsWhereThePointLies) {
    V3D view;
    // The horizon lies at row 72 - 200 tan 30 = -43.47.
    testsupport::setCamera(view, {0.0f, -60.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    O3D* node = new O3D();
    // The node needs a view to be tested against; the loose one further down has none and gets -1.
    view.addChild(node);
    struct Case {
        float limit;
        float row;
        int expected;
    };
    // At the principal point 2 units span 200 x 2 / 20 = 20 px.
    for (const Case& c : {Case{2, 72, 0}, Case{19, 72, 0}, Case{21, 72, 1}, Case{2, -43.4f, 2}, Case{2, -100, 3},
                          Case{2, 140, 0}}) {
        SCOPED_TRACE("row " + std::to_string(c.row) + " limit " + std::to_string(c.limit));
        // 0 means the span reaches the limit and 1 that it falls short: 19 passes and 21 fails
        // against 20 px. Row -43.4 is just below the horizon at -43.47 and gives 2; row -100 is
        // above it and gives 3.
        EXPECT_EQ(node->groundTest(c.limit, Vec2(88.0f, c.row)), c.expected);
    }
    // A span equal to the limit still passes.
    EXPECT_EQ(node->groundTest(20.0f, Vec2(88.0f, 72.0f)), 0);
    O3D loose;
    EXPECT_EQ(loose.groundTest(2.0f, Vec2(88.0f, 72.0f)), -1);
    // 5 x limit against the 20 px that 2 units span there.
    EXPECT_EQ(view.verticalPixelTest(Vec2(88.0f, 72.0f), 2.0f), 0);
    EXPECT_EQ(view.verticalPixelTest(Vec2(88.0f, -100.0f), 2.0f), 3);
}

TEST(CameraView, VerticalPixelTestAndLengths) {
    V3D view;
    testsupport::setCamera(view, {0.0f, 0.0f, 0.0f, 10.0f, 100.0, 1.0, 50.0f, 50.0f});
    // Looking straight down from 10: one unit spans 10 px everywhere.
    EXPECT_EQ(view.verticalPixelTest(Vec2(50.0f, 50.0f), 1.0f), 0);   // 10 px, 5 x 1 <= 10
    // 100 x 1 / 10 = 10 px; the sign follows the sign of the length.
    EXPECT_EQ(view.verticalPixelLength({0, 0, 0}, 1.0f), 10);
    EXPECT_EQ(view.verticalPixelLength({0, 0, 0}, -1.0f), -10);
    // Three unit steps around the ground point under the centre: x and y
    // 10 px each, z (towards the eye) none.
    EXPECT_EQ(view.axesPixelLength(Vec2(50.0f, 50.0f), 1.0f, view.localMatrix()), 20);
    // The origin is seen at (50, 50), so the offset is (3, 4) and the distance 5.
    EXPECT_FLOAT_EQ(view.distanceToProjectedPoint(Gdiplus::Point(53, 54), {0, 0, 0}), 5.0f);
    // The line along scene x is seen as row 50. Rows below it count as positive and rows above as
    // negative; distanceToProjectedLine drops the sign.
    EXPECT_FLOAT_EQ(view.signedDistanceToProjectedLine(Vec2(50.0f, 60.0f), {0, 0, 0}, {1, 0, 0}), 10.0f);
    EXPECT_FLOAT_EQ(view.signedDistanceToProjectedLine(Vec2(50.0f, 40.0f), {0, 0, 0}, {1, 0, 0}), -10.0f);
    EXPECT_FLOAT_EQ(view.distanceToProjectedLine(Vec2(50.0f, 40.0f), {0, 0, 0}, {1, 0, 0}), 10.0f);
    // Two equal points define no direction, and the result is 0 instead of a division by 0.
    EXPECT_EQ(view.signedDistanceToProjectedLine(Vec2(50.0f, 40.0f), {0, 0, 0}, {0, 0, 0}), 0.0f);
    // Tilted: the point above the ground point under the centre that is
    // seen 20 rows higher.
    testsupport::setCamera(view, {0.0f, -60.0f, 0.0f, 20.0f, 200.0, 1.0, 88.0f, 72.0f});
    Vec3 top{};
    // The first pixel is the foot on the ground, here the origin, and the second the top. The
    // height found is checked by projecting the point back onto the second pixel.
    ASSERT_TRUE(view.verticalPointAt(Vec2(88.0f, 72.0f), Vec2(88.0f, 52.0f), view.inverseCamera(), top));
    EXPECT_NEAR(top.x, 0.0f, 1e-5f);
    EXPECT_NEAR(top.y, 0.0f, 1e-5f);
    EXPECT_GT(top.z, 0.0f);
    const Vec2 seen = view.projectToImage(view.toCamera(&view, top));
    EXPECT_NEAR(seen.X, 88.0f, 1e-3f);
    EXPECT_NEAR(seen.Y, 52.0f, 1e-3f);
}

TEST(CameraView, RaysParallelToThePlaneFindNoPoint) {
    V3D view;
    testsupport::setCamera(view, {0.0f, 0.0f, 0.0f, 10.0f, 100.0, 1.0, 50.0f, 50.0f});
    // Looking level along the ground: the optical axis is scene y.
    const Matrix4 level = {{1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}};
    view.setLocalMatrix(level);
    Vec3 ground{};
    // The pixel at the principal point looks along the optical axis, which now runs parallel to
    // the ground, so there is no crossing.
    EXPECT_FALSE(view.imageToGround(Vec2(50.0f, 50.0f), view.inverseCamera(), ground));
    const calib3d::LinePlaneHit hit =
        calib3d::intersectLinePlane({0, 0, 1}, {1, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // Both points of the line have z = 1, so it never meets the plane z = 0.
    EXPECT_EQ(hit.status, -1);
    const calib3d::LinePlaneHit through =
        calib3d::intersectLinePlane({1, 2, 4}, {1, 2, 2}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(through.status, 0);
    // k counts steps from the first point to the second: each lowers z by 2, so 4 - 2 x 2 = 0. It
    // may exceed 1, as the line is not limited to the segment. s and t are the coordinates along
    // the plane's axes.
    EXPECT_DOUBLE_EQ(through.k, 2.0);
    EXPECT_DOUBLE_EQ(through.s, 1.0);
    EXPECT_DOUBLE_EQ(through.t, 2.0);
}

TEST(CameraView, HorizonSegment) {
    Canvas canvas(nullptr, nullptr);
    canvas.setOutputSize(176, 144);
    V3D view;
    // The horizon is cut to the picture, whose size comes from the canvas, so the view has to be
    // connected to one.
    canvas.setPlane(1, &view);
    Vec2 p0, p1;
    // Starting with true shows that the call really writes false for the level horizon.
    bool turned = true;
    // Straight down: both vanishing points coincide.
    testsupport::setCamera(view, {0.0f, 0.0f, 0.0f, 10.0f, 200.0, 1.0, 88.0f, 72.0f});
    EXPECT_FALSE(view.horizonSegment(p0, p1, turned));
    // Tilted 80 degrees: a level line 200 tan 10 above the centre.
    testsupport::setCamera(view, {0.0f, -80.0f, 0.0f, 10.0f, 200.0, 1.0, 88.0f, 72.0f});
    ASSERT_TRUE(view.horizonSegment(p0, p1, turned));
    EXPECT_FALSE(turned);
    // 200 x tan 10 = 35.3, so the row is about 36.7, inside the picture.
    const float row = 72.0f - 200.0f * std::tan(static_cast<float>(calib3d::toRadians(10)));
    EXPECT_NEAR(p0.X, 0.0f, 1e-4f);
    EXPECT_NEAR(p1.X, 176.0f, 1e-4f);
    EXPECT_NEAR(p0.Y, row, 1e-3f);
    EXPECT_NEAR(p1.Y, row, 1e-3f);
    // Tilted 60 degrees: the horizon lies above the picture.
    testsupport::setCamera(view, {0.0f, -60.0f, 0.0f, 10.0f, 200.0, 1.0, 88.0f, 72.0f});
    // The row would be 72 - 115.5 = -43.5, so no segment is left.
    EXPECT_FALSE(view.horizonSegment(p0, p1, turned));
    // Rolled 50 degrees: steeper than 45, cut at the bottom and top rows,
    // ends ordered left to right.
    testsupport::setCamera(view, {50.0f, -85.0f, 0.0f, 10.0f, 200.0, 1.0, 88.0f, 72.0f});
    ASSERT_TRUE(view.horizonSegment(p0, p1, turned));
    EXPECT_LE(p0.X, p1.X);
    // Which end touches the top depends on the direction of the roll, so both pairings are
    // accepted.
    EXPECT_TRUE((p0.Y == 0.0f && p1.Y == 144.0f) || (p0.Y == 144.0f && p1.Y == 0.0f));
    canvas.setPlane(1, nullptr);
}

TEST(CameraView, PerspectiveRecord) {
    GroundPerspectiveRecord r = perspectiveRecordFromCamera(10.0f, 30.0f, 0.0f, 88.0f, 72.0f, 200.0f, 200.0f);
    // The distance along the line of sight is 10 / sin 30 = 20.
    EXPECT_NEAR(r.distance, 20.0f, 1e-4f);
    EXPECT_TRUE(r.horizonPresent);
    EXPECT_EQ(r.horizonX, 88);
    // The far point lies 200 tan 30 = 115.5 px above the centre.
    EXPECT_NEAR(r.horizonY, 72 - 115, 1);
    EXPECT_EQ(r.offsetX, 0);
    EXPECT_EQ(r.chosenOffset, r.offsetY);
    EXPECT_EQ(r.terms[5], r.offsetY * 65536);
    // The record stores integers: the reciprocal is scaled by 65536 and rounded down, and the last
    // term above carries the same scale.
    EXPECT_EQ(r.inverseLz, static_cast<int>(std::floor(65536.0 / r.lz)));
    // Too low or too flat a camera stands 50 away.
    EXPECT_EQ(perspectiveRecordFromCamera(0.5f, 30.0f, 0.0f, 88, 72, 200, 200).distance, 50.0f);
    // 10 / sin 0.5 would be about 1146; the fixed distance takes its place.
    EXPECT_EQ(perspectiveRecordFromCamera(10.0f, 0.5f, 0.0f, 88, 72, 200, 200).distance, 50.0f);
    // Looking straight down the far point is lost: no horizon, no terms.
    GroundPerspectiveRecord down = perspectiveRecordFromCamera(10.0f, 89.9f, 0.0f, 88, 72, 200, 200);
    // At 89.9 degrees the far point would lie about 200 tan 89.9 = 114600 px away. The terms stay
    // 0, so horizonPresent has to be checked before they are used.
    EXPECT_FALSE(down.horizonPresent);
    EXPECT_EQ(down.terms[0], 0);
    EXPECT_EQ(down.terms[5], 0);
}

TEST(SceneMath, PointsAndVectors) {
    Matrix4 m = identityMatrix();
    m.m[15] = 0.0f;  // w = 0 for the origin
    const Vec3 far = calib3d::mapPoint(m, {0, 0, 0});
    // 0 / 0 would be NaN, which fails every comparison; positive infinity makes the depth below,
    // 10 less z, clearly negative.
    EXPECT_TRUE(std::isinf(far.z) && far.z > 0);
    V3D view;
    view.setDistance(10.0f);
    EXPECT_LT(view.depthOf(far), 0.0);  // behind the eye, never drawn

    Matrix4 r = identityMatrix();
    calib3d::eulerRotationMatrix(r, 10.0f, -40.0f, 25.0f);
    r.m[3] = 2.0f;
    r.m[7] = -1.0f;
    const Vec3 p{1.5f, -2.0f, 0.5f};
    // A rotation with a translation has determinant 1, so its adjugate is its inverse and brings
    // the point back.
    const Vec3 back = calib3d::mapPoint(calib3d::adjugate4(r), calib3d::mapPoint(r, p));
    EXPECT_NEAR(back.x, p.x, 1e-5f);
    EXPECT_NEAR(back.y, p.y, 1e-5f);
    EXPECT_NEAR(back.z, p.z, 1e-5f);

    const Matrix4 shifted = calib3d::withTranslationAdded(r, {1, 1, 1});
    EXPECT_FLOAT_EQ(shifted.m[3], 3.0f);
    EXPECT_FLOAT_EQ(shifted.m[11], 1.0f);
    // Only the translation column is cleared; element 15 stays 1 so that the matrix can still map
    // points.
    const Matrix4 plain = calib3d::rotationPart(shifted);
    EXPECT_EQ(plain.m[3], 0.0f);
    EXPECT_EQ(plain.m[15], 1.0f);
    float o[4], mo[4];
    calib3d::homogeneousOrigin(o);
    calib3d::multiplyVector(shifted, o, mo);
    // The origin is (0, 0, 0, 1), so the product is just the translation column: 2 + 1 = 3 in x
    // and 1 in w.
    EXPECT_FLOAT_EQ(mo[0], 3.0f);
    EXPECT_FLOAT_EQ(mo[3], 1.0f);

    // The turn maps (x, y) to (y, -x).
    EXPECT_EQ(calib3d::quarterTurn(Vec2(3, 4)).X, 4.0f);
    EXPECT_EQ(calib3d::quarterTurn(Vec2(3, 4)).Y, -3.0f);
    EXPECT_FLOAT_EQ(calib3d::length(calib3d::normalized(Vec2(3, 4))), 1.0f);
    // The zero vector has no direction and comes back as 0 rather than NaN.
    EXPECT_EQ(calib3d::normalized(Vec2(0, 0)).X, 0.0f);
    EXPECT_FLOAT_EQ(calib3d::distance(Vec2(1, 1), Vec2(4, 5)), 5.0f);
    EXPECT_FLOAT_EQ(calib3d::divided(Vec2(3, 6), 3).Y, 2.0f);
    EXPECT_FLOAT_EQ(calib3d::multiplied(Vec2(3, 6), 0.5f).X, 1.5f);
}

}  // namespace
