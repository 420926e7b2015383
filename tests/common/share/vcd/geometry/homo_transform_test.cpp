#include "common/share/vcd/geometry/homo_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t W = 704;
constexpr std::int32_t Ht = 576;

ptzPosition at(std::uint16_t pan, std::uint16_t tilt, std::uint16_t zoom, std::uint16_t extra = 0) {
    return {pan, tilt, zoom, extra};
}

// A normalised value whose pixel (v size + 0x4000) / 0x8000, truncated
// toward zero, is px; also for pixels left of or above the image.
std::int32_t normalised(std::int32_t px, std::int32_t size) {
    const auto pixel = [size](std::int64_t n) { return (n * size + 0x4000) / 0x8000; };
    std::int64_t n = static_cast<std::int64_t>(px) * 0x8000 / size;
    while (pixel(n) < px) ++n;
    while (pixel(n) > px) --n;
    return static_cast<std::int32_t>(n);
}

struct Pixel {
    std::int32_t x;
    std::int32_t y;
    bool operator==(const Pixel&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Pixel& p) { return os << "(" << p.x << ", " << p.y << ")"; }

// Runs apply over normalised points; the pixels it wrote.
std::vector<Pixel> applied(HomoTransform& t, const std::vector<std::pair<std::int32_t, std::int32_t>>& points,
                           bool closed, bool* result = nullptr) {
    std::vector<std::int32_t> xs, ys;
    for (const auto& [x, y] : points) {
        xs.push_back(x);
        ys.push_back(y);
    }
    std::int32_t outX[PTZ_TransformIfc::maxPoints], outY[PTZ_TransformIfc::maxPoints];
    std::uint8_t n = 99;
    const bool ok = t.apply(xs.data(), ys.data(), static_cast<std::uint32_t>(xs.size()), outX, outY, n, closed);
    if (result != nullptr) *result = ok;
    std::vector<Pixel> out;
    for (std::uint8_t i = 0; i < n; ++i) out.push_back({outX[i], outY[i]});
    return out;
}

// The same points given as pixels of a W x Ht frame.
std::vector<Pixel> appliedPixels(HomoTransform& t, const std::vector<Pixel>& pixels, bool closed) {
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
    for (const Pixel& p : pixels) points.push_back({normalised(p.x, W), normalised(p.y, Ht)});
    return applied(t, points, closed);
}

HomoTransform identityAt(const ptzPosition& p) {
    HomoTransform t;
    EXPECT_TRUE(t.prepare(W, Ht, p, p));
    return t;
}

struct TableRow {
    std::string line;
    std::int32_t width, height;
    ptzPosition from, to;
    bool valid;
    std::string kind;
    std::int32_t ax, ay, bx, by;
    double eax, eay, ebx, eby;
};

std::vector<TableRow> readTable() {
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/homo_table.txt");
    std::vector<TableRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag;
        TableRow r;
        int p1, t1, z1, p2, t2, z2, valid;
        s >> tag >> r.width >> r.height >> p1 >> t1 >> z1 >> p2 >> t2 >> z2 >> valid >> r.kind >> r.ax >> r.ay >>
            r.bx >> r.by >> r.eax >> r.eay >> r.ebx >> r.eby;
        if (!s || tag != "seg") continue;
        r.line = line;
        r.from = at(static_cast<std::uint16_t>(p1), static_cast<std::uint16_t>(t1), static_cast<std::uint16_t>(z1));
        r.to = at(static_cast<std::uint16_t>(p2), static_cast<std::uint16_t>(t2), static_cast<std::uint16_t>(z2));
        r.valid = valid != 0;
        rows.push_back(r);
    }
    return rows;
}

bool onMargin(const Pixel& p, std::int32_t width, std::int32_t height) {
    const std::int32_t m = HomoTransform::clipMargin;
    const bool inX = p.x >= -m && p.x <= width + m;
    const bool inY = p.y >= -m && p.y <= height + m;
    return inX && inY && (p.x == -m || p.x == width + m || p.y == -m || p.y == height + m);
}

// Mapped end points lie within rounding of the exact ray geometry; a point
// beyond the margin (or behind the camera, where |Z| mirrors it) becomes the
// crossing of the margin on the exact line.
TEST(HomoTransform, AgreesWithTheRayGeometryTable) {
    const std::vector<TableRow> rows = readTable();
    ASSERT_FALSE(rows.empty());
    bool sawKind[3] = {};
    for (const TableRow& r : rows) {
        SCOPED_TRACE(r.line);
        HomoTransform t;
        EXPECT_EQ(t.prepare(r.width, r.height, r.from, r.to), r.valid);
        bool ok = true;
        const std::vector<Pixel> out = applied(t, {{r.ax, r.ay}, {r.bx, r.by}}, false, &ok);
        EXPECT_EQ(ok, r.valid);
        if (r.kind == "none") {
            sawKind[0] = true;
            EXPECT_TRUE(out.empty());
            continue;
        }
        ASSERT_EQ(out.size(), 2u);
        EXPECT_NEAR(out[0].x, r.eax, 0.501);
        EXPECT_NEAR(out[0].y, r.eay, 0.501);
        if (r.kind == "in") {
            sawKind[1] = true;
            EXPECT_NEAR(out[1].x, r.ebx, 0.501);
            EXPECT_NEAR(out[1].y, r.eby, 0.501);
        } else {
            sawKind[2] = true;
            EXPECT_TRUE(onMargin(out[1], r.width, r.height)) << out[1];
            const double dx = r.ebx - r.eax, dy = r.eby - r.eay;
            const double px = out[1].x - r.eax, py = out[1].y - r.eay;
            EXPECT_LT(std::fabs(dx * py - dy * px) / std::hypot(dx, dy), 1.0);
            EXPECT_GT(dx * px + dy * py, 0.0);
        }

        // The interleaved float form gives the same points.
        const std::int32_t pairs[4] = {r.ax, r.ay, r.bx, r.by};
        float floats[2 * HomoTransform::maxShapePoints];
        std::uint32_t n = 0;
        EXPECT_TRUE(t.mapAndClip(pairs, 2, floats, n, false));
        ASSERT_EQ(n, 2u);
        for (std::uint32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(floats[2 * i], static_cast<float>(out[i].x));
            EXPECT_EQ(floats[2 * i + 1], static_cast<float>(out[i].y));
        }

        // mapPoint takes pixels and gives the unrounded position.
        float x = static_cast<float>((static_cast<std::int64_t>(r.ax) * r.width + 0x4000) / 0x8000);
        float y = static_cast<float>((static_cast<std::int64_t>(r.ay) * r.height + 0x4000) / 0x8000);
        EXPECT_TRUE(t.mapPoint(x, y));
        EXPECT_NEAR(x, r.eax, 0.01);
        EXPECT_NEAR(y, r.eay, 0.01);
    }
    EXPECT_TRUE(sawKind[0] && sawKind[1] && sawKind[2]);
}

TEST(HomoTransform, EqualPositionsGiveTheIdentity) {
    const ptzPosition positions[] = {at(0, 0, 100), at(1234, 567, 150), at(35900, 35000, 100), at(18000, 9000, 20),
                                     at(27000, 0, 1000)};
    for (const ptzPosition& p : positions) {
        SCOPED_TRACE(testing::Message() << p.pan << " " << p.tilt << " " << p.zoom);
        HomoTransform t = identityAt(p);
        // Elements 2 and 6 are in pixels: rounding of the rotation times f.
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(t.H[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-4f) << i;
        const std::vector<std::pair<std::int32_t, std::int32_t>> points = {
            {0, 0}, {0x8000, 0}, {0x8000, 0x8000}, {0x1234, 0x7654}, {-100, 0x4000}};
        // Pixels (v size + 0x4000) / 0x8000, truncated toward zero for -100.
        const std::vector<Pixel> expected = {{0, 0}, {704, 0}, {704, 576}, {100, 532}, {-1, 288}};
        EXPECT_EQ(applied(t, points, true), expected);
    }
}

TEST(HomoTransform, ZoomScalesAboutTheCentre) {
    struct Case {
        ptzPosition from, to;
        double factor;
    };
    const Case cases[] = {
        {at(0, 0, 100), at(0, 0, 200), 2.0},        {at(0, 0, 200), at(0, 0, 100), 0.5},
        {at(0, 0, 100), at(0, 0, 300), 3.0},        {at(1234, 500, 150), at(1234, 500, 300), 2.0},
        {at(35000, 35500, 400), at(35000, 35500, 100), 0.25},
    };
    // Offsets from the centre (352, 288) that scale to whole pixels.
    const std::vector<Pixel> offsets = {{-100, -80}, {-40, 0}, {0, 0}, {60, 40}, {100, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        HomoTransform t;
        ASSERT_TRUE(t.prepare(W, Ht, c.from, c.to));
        std::vector<Pixel> in, expected;
        for (const Pixel& o : offsets) {
            in.push_back({352 + o.x, 288 + o.y});
            expected.push_back({352 + static_cast<std::int32_t>(o.x * c.factor),
                                288 + static_cast<std::int32_t>(o.y * c.factor)});
        }
        EXPECT_EQ(appliedPixels(t, in, false), expected);
    }
}

TEST(HomoTransform, TheInverseMapsBack) {
    const std::pair<ptzPosition, ptzPosition> moves[] = {
        {at(0, 0, 100), at(1000, 0, 100)},       {at(500, 300, 120), at(35800, 900, 240)},
        {at(0, 8000, 100), at(18000, 8000, 100)}, {at(20000, 1000, 300), at(20400, 35800, 150)},
    };
    for (const auto& [from, to] : moves) {
        SCOPED_TRACE(testing::Message() << from.pan << " " << to.pan);
        HomoTransform forward, back;
        ASSERT_TRUE(forward.prepare(W, Ht, from, to));
        ASSERT_TRUE(back.prepare(W, Ht, to, from));
        for (float x = 0; x <= 704; x += 88) {
            for (float y = 0; y <= 576; y += 96) {
                float u = x, v = y;
                ASSERT_TRUE(forward.mapPoint(u, v));
                ASSERT_TRUE(back.mapPoint(u, v));
                EXPECT_NEAR(u, x, 0.02f);
                EXPECT_NEAR(v, y, 0.02f);
            }
        }
    }
}

// At equal positions the mapping is exact, so the clipping is seen alone.
TEST(HomoTransform, ClipsToTheImageWithItsMargin) {
    struct Case {
        const char* name;
        std::vector<Pixel> in;
        bool closed;
        std::vector<Pixel> expected;
    };
    const Case cases[] = {
        {"square far outside", {{1000, 0}, {1200, 0}, {1200, 200}, {1000, 200}}, true, {}},
        {"open line far outside", {{-300, -300}, {-200, 700}}, false, {}},
        {"line into the image over the left margin", {{-300, 100}, {200, 100}}, false, {{-100, 100}, {200, 100}}},
        {"line out of the image over the left margin", {{100, 200}, {-300, 0}}, false, {{100, 200}, {-100, 100}}},
        {"crossing rounded half up", {{-300, 0}, {100, 1}}, false, {{-100, 1}, {100, 1}}},
        {"crossing rounded half down", {{-300, 0}, {100, -1}}, false, {{-100, -1}, {100, -1}}},
        {"polyline over the top keeps its path along the margin",
         {{100, 100}, {100, -300}, {300, 100}},
         false,
         {{100, 100}, {100, -100}, {200, -100}, {300, 100}}},
        {"square around the image becomes the margin",
         {{-500, -500}, {1500, -500}, {1500, 1500}, {-500, 1500}},
         true,
         {{804, -100}, {804, 676}, {-100, 676}, {-100, -100}}},
        {"open path around the image has no closing side",
         {{-500, -500}, {1500, -500}, {1500, 1500}, {-500, 1500}},
         false,
         {}},
        {"closing point repeated", {{0, 0}, {200, 0}, {200, 200}, {0, 0}}, true, {{0, 0}, {200, 0}, {200, 200}}},
        {"repeated points merge", {{10, 10}, {10, 10}, {50, 10}, {50, 10}}, false, {{10, 10}, {50, 10}}},
        {"closed list of two points", {{10, 10}, {50, 10}}, true, {}},
        {"open list of one point", {{10, 10}}, false, {}},
        {"triangle cut by the right margin",
         {{700, 100}, {900, 300}, {700, 500}},
         true,
         {{700, 100}, {804, 204}, {804, 396}, {700, 500}}},
        {"no points", {}, false, {}},
    };
    HomoTransform t = identityAt(at(4500, 1000, 100));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(appliedPixels(t, c.in, c.closed), c.expected);
    }
}

// A polygon behind the camera is drawn nowhere, not mirrored into the image.
TEST(HomoTransform, PointsBehindTheCameraAreClippedAway) {
    HomoTransform t;
    ASSERT_TRUE(t.prepare(W, Ht, at(0, 0, 100), at(7000, 0, 100)));
    bool ok = false;
    EXPECT_TRUE(applied(t, {{0x8000, 0x4000}, {0x10000, 0x4000}, {0x7000, 0x6000}}, true, &ok).empty());
    EXPECT_TRUE(ok);
    // A direction along the second camera's image plane (Z = 0) goes to the
    // margin instead of overflowing.
    ASSERT_TRUE(t.prepare(W, Ht, at(0, 0, 100), at(4500, 0, 100)));
    // u = -f maps to the new centre, u = f lies 90 degrees from the new axis.
    EXPECT_EQ(appliedPixels(t, {{352 - 704, 288}, {352 + 704, 288}}, false),
              (std::vector<Pixel>{{352, 288}, {804, 288}}));
}

TEST(HomoTransform, PrepareIsCachedByItsArguments) {
    const ptzPosition from = at(1000, 500, 100, 1), to = at(2000, 700, 150, 2);
    struct Case {
        const char* name;
        std::int32_t width, height;
        ptzPosition from, to;
        bool recomputed;
    };
    const Case cases[] = {
        {"same arguments", W, Ht, from, to, false},
        {"fourth words only", W, Ht, at(1000, 500, 100, 7), at(2000, 700, 150, 9), false},
        {"width", 352, Ht, from, to, true},
        {"height", W, 288, from, to, true},
        {"from pan", W, Ht, at(1001, 500, 100, 1), to, true},
        {"from tilt", W, Ht, at(1000, 501, 100, 1), to, true},
        {"from zoom", W, Ht, at(1000, 500, 101, 1), to, true},
        {"to pan", W, Ht, from, at(2001, 700, 150, 2), true},
        {"to tilt", W, Ht, from, at(2000, 701, 150, 2), true},
        {"to zoom", W, Ht, from, at(2000, 700, 151, 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomoTransform t;
        ASSERT_TRUE(t.prepare(W, Ht, from, to));
        t.H[3] = 12345.0f;  // seen again only when nothing was recomputed
        EXPECT_TRUE(t.prepare(c.width, c.height, c.from, c.to));
        EXPECT_EQ(t.H[3] != 12345.0f, c.recomputed);
        EXPECT_EQ(t.from.extra, c.recomputed ? c.from.extra : 1);
    }

    // A refused preparation is cached as refused, and a later valid one
    // takes its place.
    HomoTransform t;
    EXPECT_FALSE(t.prepare(W, Ht, at(0, 0, 100), at(9000, 0, 100)));
    EXPECT_FALSE(t.prepare(W, Ht, at(0, 0, 100), at(9000, 0, 100)));
    EXPECT_TRUE(t.prepare(W, Ht, at(0, 0, 100), at(8999, 0, 100)));
}

TEST(HomoTransform, InvalidPreparationMapsNothing) {
    struct Case {
        const char* name;
        std::int32_t width, height;
        ptzPosition from, to;
    };
    const Case cases[] = {
        {"zoom 0 at the start", W, Ht, at(0, 0, 0), at(100, 0, 100)},
        {"zoom 0 at the end", W, Ht, at(0, 0, 100), at(100, 0, 0)},
        {"width 0", 0, Ht, at(0, 0, 100), at(100, 0, 100)},
        {"height 0", W, 0, at(0, 0, 100), at(100, 0, 100)},
        {"negative width", -704, Ht, at(0, 0, 100), at(100, 0, 100)},
        {"width beyond the limit", 70000, Ht, at(0, 0, 100), at(100, 0, 100)},
        {"a quarter turn apart", W, Ht, at(0, 0, 100), at(9000, 0, 100)},
        {"looking the other way", W, Ht, at(9000, 0, 100), at(27000, 0, 100)},
        {"tilted straight down from level", W, Ht, at(0, 0, 100), at(0, 9000, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomoTransform t;
        // A valid preparation first, so that a refusal must clear it.
        ASSERT_TRUE(t.prepare(W, Ht, at(0, 0, 100), at(100, 0, 100)));
        EXPECT_FALSE(t.prepare(c.width, c.height, c.from, c.to));
        bool ok = true;
        EXPECT_TRUE(applied(t, {{0x4000, 0x4000}, {0x5000, 0x5000}, {0x4000, 0x6000}}, true, &ok).empty());
        EXPECT_FALSE(ok);
        float x = 10.0f, y = 20.0f;
        EXPECT_FALSE(t.mapPoint(x, y));
        EXPECT_EQ(x, 10.0f);
        EXPECT_EQ(y, 20.0f);
    }
    HomoTransform fresh;
    bool ok = true;
    EXPECT_TRUE(applied(fresh, {{0, 0}, {0x8000, 0x8000}}, false, &ok).empty());
    EXPECT_FALSE(ok);
}

// 32 points zigzagging over the left margin: 16 stay inside and each of the
// 32 sides adds a crossing.
std::vector<Pixel> zigzag() {
    std::vector<Pixel> points;
    for (std::int32_t i = 0; i < 32; ++i) points.push_back({i % 2 == 0 ? 0 : -300, 10 + 15 * i});
    return points;
}

TEST(HomoTransform, ListsBeyondTheBuffersAreRefused) {
    HomoTransform t = identityAt(at(0, 0, 100));
    std::vector<std::pair<std::int32_t, std::int32_t>> many;
    for (std::int32_t i = 0; i < 33; ++i) many.push_back({0x100 * i, 0x100 * i});
    bool ok = true;
    EXPECT_TRUE(applied(t, many, false, &ok).empty());
    EXPECT_FALSE(ok);
    many.pop_back();
    EXPECT_EQ(applied(t, many, false, &ok).size(), 32u);
    EXPECT_TRUE(ok);

    // The zigzag clips to 48 points: too many for apply, room in mapAndClip.
    EXPECT_TRUE(appliedPixels(t, zigzag(), true).empty());
    std::vector<std::int32_t> pairs;
    for (const Pixel& p : zigzag()) {
        pairs.push_back(normalised(p.x, W));
        pairs.push_back(normalised(p.y, Ht));
    }
    float out[2 * HomoTransform::maxShapePoints];
    std::uint32_t n = 0;
    EXPECT_TRUE(t.mapAndClip(pairs.data(), 32, out, n, true));
    ASSERT_EQ(n, 48u);
    for (std::uint32_t i = 0; i < n; ++i) EXPECT_TRUE(out[2 * i] == 0.0f || out[2 * i] == -100.0f) << i;

    std::vector<std::int32_t> tooMany(2 * (HomoTransform::maxShapePoints + 1), 0x4000);
    EXPECT_FALSE(t.mapAndClip(tooMany.data(), HomoTransform::maxShapePoints + 1, out, n, true));
    EXPECT_EQ(n, 0u);
}

using Matrix = std::vector<float>;

Matrix rotation(float a, float b, float c) {
    Matrix m(16, -7.0f);
    HomoTransform::rotationTranslationMatrix(m.data(), 0, 0, 0, a, b, c);
    return m;
}

Matrix product(const Matrix& p, const Matrix& q) {
    Matrix out(16);
    HomoTransform::composeHomography(p.data(), out.data(), q.data());
    return out;
}

TEST(HomoTransformMatrices, RotationAndTranslation) {
    Matrix m(16, -7.0f);
    HomoTransform::rotationTranslationMatrix(m.data(), 1.5f, -2.0f, 3.0f, 30.0f, 0.0f, 0.0f);
    const float c = std::cos(HomoTransform::radians(30.0f)), s = std::sin(HomoTransform::radians(30.0f));
    const Matrix pan = {c, 0, -s, 1.5f, 0, 1, 0, -2.0f, s, 0, c, 3.0f, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], pan[i], 1e-7f) << i;

    const Matrix tilt = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    const Matrix t = rotation(0.0f, 30.0f, 0.0f);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(t[i], tilt[i], 1e-7f) << i;

    const Matrix roll = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Matrix r = rotation(0.0f, 0.0f, 30.0f);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(r[i], roll[i], 1e-7f) << i;

    // The Euler form writes only its 3 x 3 block.
    Matrix e(16, -7.0f);
    HomoTransform::eulerRotationMatrix(e.data(), 30.0f, 0.0f, 0.0f);
    for (int i : {3, 7, 11, 12, 13, 14, 15}) EXPECT_EQ(e[i], -7.0f) << i;
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_NEAR(e[i], pan[i], 1e-7f) << i;
}

// R(a, b, c) = R(0, b, 0) R(a, 0, 0) R(0, 0, c), each orthonormal.
TEST(HomoTransformMatrices, RotationIsTheProductOfItsAxes) {
    const float angles[][3] = {{10, 20, 30}, {-45, 80, 200}, {123.4f, -56.7f, 89.9f}, {350, 5, -170}};
    for (const auto& a : angles) {
        SCOPED_TRACE(testing::Message() << a[0] << " " << a[1] << " " << a[2]);
        const Matrix full = rotation(a[0], a[1], a[2]);
        const Matrix axes = product(product(rotation(0, a[1], 0), rotation(a[0], 0, 0)), rotation(0, 0, a[2]));
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(full[i], axes[i], 1e-6f) << i;
        Matrix transposed(16);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) transposed[4 * r + c] = full[4 * c + r];
        }
        const Matrix one = product(full, transposed);
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(one[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-6f) << i;
    }
}

TEST(HomoTransformMatrices, ComposeIsTheRowByColumnProduct) {
    Matrix p(16), q(16);
    for (int i = 0; i < 16; ++i) {
        p[i] = static_cast<float>(i + 1);
        q[i] = static_cast<float>((i * 7) % 5 - 2);
    }
    // Row 0 of p is (1, 2, 3, 4); column 0 of q is (-2, 1, -1, 2), column 3 is (-1, 2, 0, -2).
    const Matrix out = product(p, q);
    EXPECT_EQ(out[0], 1 * -2 + 2 * 1 + 3 * -1 + 4 * 2);
    EXPECT_EQ(out[3], 1 * -1 + 2 * 2 + 3 * 0 + 4 * -2);
    // Row 3 of p is (13, 14, 15, 16); column 1 of q is (0, -2, 1, -1).
    EXPECT_EQ(out[13], 13 * 0 + 14 * -2 + 15 * 1 + 16 * -1);
}

TEST(PtzPointMapper, MapsOrScalesThePoints) {
    struct Case {
        const char* name;
        bool enabled;
        ptzPosition current;
        std::uint8_t mode;
        bool result;
        std::vector<Pixel> expected;
    };
    // Normalised (0x7FFF, 0x7FFF), (-100, 0x4000), (0x4000, -0x8000): the
    // plain products truncated, or the rounded pixels (704, 576), (-1, 288),
    // (352, -575) clipped to the margin, with the closing side when closed.
    const Case cases[] = {
        {"disabled", false, at(100, 0, 100), PtzPointMapper::closedMode, false, {{703, 575}, {-2, 288}, {352, -576}}},
        {"no current position", true, at(100, 0, 0), PtzPointMapper::closedMode, false,
         {{703, 575}, {-2, 288}, {352, -576}}},
        {"mapped, open", true, at(0, 0, 100), 0, true, {{704, 576}, {-1, 288}, {158, -100}}},
        {"mapped, closed", true, at(0, 0, 100), PtzPointMapper::closedMode, true,
         {{497, -100}, {704, 576}, {-1, 288}, {158, -100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtzPointMapper mapper;
        mapper.ptzEnabled = c.enabled;
        mapper.position = at(0, 0, 100);
        mapper.mode = c.mode;
        const std::int32_t xs[] = {0x7FFF, -100, 0x4000}, ys[] = {0x7FFF, 0x4000, -0x8000};
        for (int i = 0; i < 3; ++i) {
            mapper.xs[i] = xs[i];
            mapper.ys[i] = ys[i];
        }
        mapper.count = 3;
        EXPECT_EQ(mapper.mapPoints(W, Ht, c.current), c.result);
        std::vector<Pixel> out;
        for (std::uint8_t i = 0; i < mapper.outCount; ++i) out.push_back({mapper.outXs[i], mapper.outYs[i]});
        EXPECT_EQ(out, c.expected);
    }
}

}  // namespace
