/*
 * Checks the proxy that puts one set of drawing operations in front of hosts of different age.
 * bind() looks for the newest interface the host offers; an operation then goes straight to the
 * host, is built from older operations, or hands back its node unchanged. The recording host logs
 * each call under an operation number, counts interfaces and nodes that are still out, and can
 * evaluate a node into primitives, so the tests compare the call sequence, the drawn result and
 * the reference counts. Binding comes first, and results have to be released before live nodes are
 * counted.
 */
#include "common/overlay/sg_proxy/sg_builder_proxy.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>

#include "host/sg/testhost/recording_host.h"
#include "host/sg/testhost/scene_render.h"
#include "support/drawing.h"

namespace {

using SG::Node;
using SG::PointF;
using sgtest::Primitive;
using sgtest::RecordingHost;
using Ops = std::vector<int>;

// Interfaces in their order of inheritance, oldest first, and the order in
// which the proxy asks for them.
constexpr std::array<int, 6> byAge = {0x10005, 0x20001, 0x30001, 0x50001, 0x60001, 0x40001};
constexpr std::array<int, 6> asked = {0x40001, 0x60001, 0x50001, 0x30001, 0x20001, 0x10005};

// In the order of byAge, so one index serves both for a version and for its pointer.
std::array<SG::Interface*, 6> pointers(const SGBuilderProxy& p) {
    return {p.builder1(), p.builder2(), p.builder3(), p.builder5(), p.builder6(), p.builder4()};
}

TEST(SGBuilderProxyBind, EverySetOfOfferedVersionsBindsTheNewest) {
    // Six versions give 64 subsets, each bit of the mask standing for one entry of byAge. Mask 0
    // offers nothing and must fail to bind.
    for (unsigned mask = 0; mask < 64; ++mask) {
        SCOPED_TRACE(testing::Message() << "offered mask " << mask);
        RecordingHost host;
        for (std::size_t i = 0; i < byAge.size(); ++i)
            if (mask & (1u << i)) host.offer(byAge[i]);
        // The first version in asking order that this host has. With only 0x10005 and 0x20001
        // offered it is 0x20001, and bind() needs five queries to get there.
        int expected = 0;
        for (int v : asked) {
            if (host.interfaceOf(v) != nullptr) {
                expected = v;
                break;
            }
        }
        {
            // The inner scope ends the proxy before the host, so that the count after it shows
            // whether the interface was given back.
            SGBuilderProxy proxy;
            EXPECT_EQ(proxy.bind(&host), expected != 0);
            // The proxy reports 0 for itself, whichever version it has bound.
            EXPECT_EQ(proxy.version(), 0);
            // Asked newest first, up to the one taken.
            std::vector<int> queries;
            // With nothing offered the break is not reached, and all six queries are expected.
            for (int v : asked) {
                queries.push_back(v);
                if (v == expected) break;
            }
            EXPECT_EQ(host.queries(), queries);
            if (expected == 0) {
                EXPECT_EQ(proxy.host(), nullptr);
                for (SG::Interface* p : pointers(proxy)) EXPECT_EQ(p, nullptr);
                EXPECT_EQ(host.interfacesOut(), 0);
                continue;
            }
            EXPECT_EQ(proxy.host(), &host);
            // The bound interface and every older pointer are the host's
            // object; the newer ones are null.
            std::size_t level = static_cast<std::size_t>(std::find(byAge.begin(), byAge.end(), expected) - byAge.begin());
            // Entries up to level share one object, because a newer interface also serves the
            // older ones. For 0x30001 the level is 2: builders 1 to 3 are set, while 5, 6 and 4
            // stay null.
            std::array<SG::Interface*, 6> p = pointers(proxy);
            for (std::size_t i = 0; i < p.size(); ++i) {
                if (i <= level) {
                    EXPECT_EQ(p[i], host.interfaceOf(expected)) << i;
                } else {
                    EXPECT_EQ(p[i], nullptr) << i;
                }
            }
            EXPECT_EQ(host.interfacesOut(), 1);
        }
        // The proxy gives back exactly the interface it took.
        EXPECT_EQ(host.interfacesOut(), 0);
        EXPECT_TRUE(host.errors().empty());
    }
}

TEST(SGBuilderProxyBind, WrongAnswersAreRefusedAndGivenBack) {
    struct Case {
        const char* what;
        std::function<void(RecordingHost&)> offer;
        // The version that should end up bound once the bad answers are passed over.
        int bound;  // 0: none
    };
    const Case cases[] = {
        {"every version() wrong",
         [](RecordingHost& h) {
             // The second argument is what the interface reports as its version, here one more
             // than was asked for.
             for (int v : byAge) h.offer(v, v + 1);
         },
         0},
        {"0x40001 answering 0x60001, 0x20001 right",
         [](RecordingHost& h) {
             // 0x60001 is a version the proxy knows, but not the one asked for, so the answer is
             // refused all the same.
             h.offer(0x40001, 0x60001);
             h.offer(0x20001);
         },
         0x20001},
        {"0x40001 of the oldest type, 0x10005 right",
         [](RecordingHost& h) {
             // The reported version is right and only the type is wrong, so checking version()
             // would not be enough.
             h.offer(0x40001, 0x40001, true);
             h.offer(0x10005);
         },
         0x10005},
        {"0x30001 of the wrong type only",
         [](RecordingHost& h) { h.offer(0x30001, 0x30001, true); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHost host;
        c.offer(host);
        {
            SGBuilderProxy proxy;
            EXPECT_EQ(proxy.bind(&host), c.bound != 0);
            if (c.bound == 0) {
                EXPECT_EQ(proxy.host(), nullptr);
                EXPECT_EQ(proxy.builder1(), nullptr);
            } else {
                EXPECT_EQ(proxy.builder1(), host.interfaceOf(c.bound));
            }
            // At most the bound interface is still out; a refused one must already have been given
            // back by now.
            EXPECT_EQ(host.interfacesOut(), c.bound != 0 ? 1 : 0);
        }
        EXPECT_EQ(host.interfacesOut(), 0);
        EXPECT_TRUE(host.errors().empty());
    }
    SGBuilderProxy proxy;
    // A null host is refused without being asked anything, and the proxy stays unbound.
    EXPECT_FALSE(proxy.bind(nullptr));
    EXPECT_EQ(proxy.host(), nullptr);
}

// A proxy bound to a recording host that offers the given versions.
class Proxy : public ::testing::Test {
protected:
    // ASSERT_TRUE leaves only this helper. Clearing the log drops what binding left there, so a
    // test sees just its own operations.
    void bindTo(std::initializer_list<int> versions) {
        for (int v : versions) host.offer(v);
        ASSERT_TRUE(proxy.bind(&host));
        host.clear();
    }
    // Builds a width node on top of a colour node. The caller's reference to the colour is
    // released here, which leaves the returned node as the only thing to release.
    Node* pen(SG::ARGB colour, float width) {
        Node* c = nullptr;
        proxy.penColour(&c, colour, nullptr);
        Node* w = nullptr;
        proxy.penWidth(&w, width, c);
        c->release();
        return w;
    }
    // The ops that reached the host since the last look.
    Ops take() {
        // Copied before the log is emptied, so each look covers only the operations since the one
        // before.
        Ops ops = host.ops();
        host.clear();
        return ops;
    }

    // Declared before the proxy and so destroyed after it: the proxy can still give its interface
    // back.
    RecordingHost host;
    SGBuilderProxy proxy;
};

TEST_F(Proxy, WithTheNewestHostEveryOperationReachesItsOwnSlot) {
    bindTo({0x40001});
    Node* n = nullptr;
    // Made before the log is cleared, so that this call is not taken for one of the numbered
    // operations below.
    proxy.penColour(&n, 0xFF000000, nullptr);
    host.clear();
    std::vector<Node*> results;
    // Gives each call its own result slot, so that every node made here can be released at the
    // end.
    auto out = [&]() -> Node** {
        results.push_back(nullptr);
        return &results.back();
    };
    // Room for more slots than the calls below take, so that push_back does not move the ones
    // already handed out.
    results.reserve(64);
    const PointF pts[4] = {PointF(0, 0), PointF(4, 0), PointF(0, 4), PointF(4, 4)};
    const float pattern[2] = {1, 1};
    const SG::ARGB colours[3] = {0x7F000000, 0x7F000000, 0xFF00FF00};
    const std::uint8_t tag[8] = {0x0B, 0x2D, 0x08, 0x31, 0, 0, 0, 7};
    const SG::Time64 start = 0, offsets[1] = {5};
    std::uint8_t records[20] = {};
    // From here the calls follow the operation numbers, from 2 for present to 49 for reserved49. A
    // call that is moved, added or left out breaks the comparison below.
    proxy.present(10, 10, n);
    proxy.beginGroup();
    proxy.add(n);
    proxy.endGroup(out());
    proxy.translate(out(), PointF(1, 1), n);
    proxy.rotate(out(), PointF(0, 0), 10, n);
    proxy.opacity(out(), 0.8f, n);
    proxy.reserved9(out(), 1, 2);
    proxy.fillColour(out(), 1, n);
    proxy.penColour(out(), 1, n);
    proxy.penWidth(out(), 1, n);
    proxy.reserved13(out(), 1, n);
    proxy.fontSize(out(), 6, n);
    proxy.reserved15(out(), 1, 2, n);
    proxy.dash(out(), 0, pattern, 2, n);
    proxy.pushState(n);
    proxy.popState();
    proxy.line(out(), pts[0], pts[1], n);
    proxy.arc(out(), pts[0], pts[3], 0, 90, 0, n);
    proxy.filledArc(out(), pts[0], pts[3], 0, 90, 0, n);
    proxy.filledPolygon(out(), pts, pts + 3, n);
    proxy.polyline(out(), pts, pts + 2, n);
    proxy.text(out(), u"7", n);
    proxy.reserved25(out(), 1, 2);
    proxy.reserved26(out(), 1, 2, 3, 4);
    proxy.reserved27(out(), 1, 2);
    proxy.reserved28(n);
    proxy.reserved29(out(), 1, 2, nullptr, nullptr, 3, nullptr);
    proxy.timeWindow(out(), 0, 10, n);
    proxy.rotateTranslate(out(), 10, PointF(1, 1), n);
    proxy.triangleStrip(out(), pts, pts + 4, n);
    proxy.pattern(out(), 0.5f, colours, n);
    proxy.reserved34(out(), 1, nullptr, 2, 3, n);
    proxy.clickable(out(), 0, n, &n, &n + 1, nullptr, 8, tag);
    proxy.outputSize(176, 144);
    proxy.fontMin(out(), 4, n);
    proxy.fontMax(out(), 8, n);
    proxy.reserved39(out(), 1, 2, n);
    proxy.textColour(out(), 1, n);
    proxy.reserved41(out(), 1, n);
    proxy.stateSequence(out(), &start, offsets, offsets + 1, &n, &n + 1, n);
    proxy.reserved43(n);
    proxy.dashedPolyline(out(), 0, pts, pts + 3, 1);
    proxy.directionLine(out(), 0, &pts[0], &pts[1], 1, 0);
    proxy.objectShape(out(), 0, pts, pts + 4, 3, 1, 0, nullptr, nullptr, 0);
    proxy.arrowMarker(out(), 0, 0, 1, 2);
    proxy.regionOutline(out(), records, records + 20, 1);
    proxy.reserved49(out(), 1, n);
    Ops expected;
    for (int op = 2; op <= 49; ++op) expected.push_back(op);
    EXPECT_EQ(host.ops(), expected);
    // No operation may be passed to an older interface while the newest is bound.
    for (const sgtest::Call& c : host.calls()) EXPECT_EQ(c.version, 0x40001) << c.op;
    // Not each operation has to yield a node, so empty slots are passed over.
    for (Node* r : results)
        if (r != nullptr) r->release();
    n->release();
    // The host still holds the presented scene; without this its nodes would count as live.
    host.dropPresentation();
    EXPECT_EQ(host.liveNodes(), 0);
    EXPECT_TRUE(host.errors().empty());
}

TEST_F(Proxy, OperationsMissingBelowBuilder3ReturnTheirNode) {
    bindTo({0x20001});
    Node* n = nullptr;
    proxy.fillColour(&n, 0xFF00FF00, nullptr);
    // A second node, different from n, so that the clickable case can tell which of its two nodes
    // comes back.
    Node* hit = nullptr;
    proxy.penColour(&hit, 0xFF000000, nullptr);
    host.clear();
    const SG::ARGB colours[3] = {0x7F000000, 0x7F000000, 0xFF00FF00};
    const std::uint8_t tag[8] = {};
    struct Case {
        const char* what;
        std::function<void(Node**)> call;
        Node* returned;
    };
    const Case cases[] = {
        {"33", [&](Node** o) { proxy.pattern(o, 0.5f, colours, n); }, n},
        {"34", [&](Node** o) { proxy.reserved34(o, 1, nullptr, 2, 3, n); }, n},
        {"35 gives its second argument", [&](Node** o) { proxy.clickable(o, 0, hit, &n, &n + 1, nullptr, 8, tag); },
         hit},
        {"37", [&](Node** o) { proxy.fontMin(o, 4, n); }, n},
        {"38", [&](Node** o) { proxy.fontMax(o, 8, n); }, n},
        {"39", [&](Node** o) { proxy.reserved39(o, 1, 2, n); }, n},
        {"40", [&](Node** o) { proxy.textColour(o, 0xFFFFFFFF, n); }, n},
        {"41", [&](Node** o) { proxy.reserved41(o, 1, n); }, n},
        {"49", [&](Node** o) { proxy.reserved49(o, 1, n); }, n},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto* recorded = host.node(c.returned);
        // Read before each call, since the check is about the difference and not about an absolute
        // count.
        int before = recorded->references();
        Node* result = nullptr;
        c.call(&result);
        EXPECT_EQ(result, c.returned);
        EXPECT_EQ(recorded->references(), before + 1);  // exactly one more reference
        EXPECT_TRUE(take().empty());
        // Gives back the reference the call added; otherwise the count would grow from case to
        // case.
        result->release();
    }
    // 36 and 43 do nothing.
    proxy.outputSize(176, 144);
    // These two have no result slot, so the only thing to see is that nothing reaches the host.
    proxy.reserved43(n);
    EXPECT_TRUE(take().empty());
    // With Builder3 bound, 33 and 34 reach the host through builder2.
    RecordingHost newer;
    // A host of its own, since the fixture's proxy is already bound to the one with 0x20001.
    newer.offer(0x30001);
    SGBuilderProxy withThree;
    ASSERT_TRUE(withThree.bind(&newer));
    Node* m = nullptr;
    withThree.fillColour(&m, 1, nullptr);
    Node* patterned = nullptr;
    withThree.pattern(&patterned, 0.5f, colours, m);
    Node* reserved = nullptr;
    withThree.reserved34(&reserved, 1, nullptr, 2, 3, m);
    EXPECT_EQ(newer.ops(), (Ops{10, 33, 34}));
    for (Node* r : {m, patterned, reserved}) r->release();
    n->release();
    hit->release();
}

TEST_F(Proxy, PolygonAndPolylineGuardsDropRepeatedPoints) {
    struct Case {
        const char* what;
        bool polygon;
        std::vector<PointF> points;
        // What the host should see: 22 or 23 for a shape that passes, or 3 and 5, an empty group,
        // when too few points are left.
        Ops ops;
        std::vector<PointF> passed;
    };
    // Only neighbouring repeats are dropped, so a line may return to its start. After that a
    // polyline needs two points and a polygon three: four points in two equal pairs leave two,
    // which is too few for a polygon.
    const Case cases[] = {
        {"polyline with a repeated start", false, {PointF(0, 0), PointF(0, 0), PointF(5, 5)}, {23},
         {PointF(0, 0), PointF(5, 5)}},
        {"polyline of one point twice", false, {PointF(1, 1), PointF(1, 1)}, {3, 5}, {}},
        {"polyline of one point", false, {PointF(1, 1)}, {3, 5}, {}},
        {"polyline returning to its start", false, {PointF(0, 0), PointF(5, 5), PointF(0, 0)}, {23},
         {PointF(0, 0), PointF(5, 5), PointF(0, 0)}},
        {"polygon of two points", true, {PointF(0, 0), PointF(1, 0)}, {3, 5}, {}},
        {"polygon with a repeat", true, {PointF(0, 0), PointF(1, 0), PointF(1, 0), PointF(1, 1)}, {22},
         {PointF(0, 0), PointF(1, 0), PointF(1, 1)}},
        {"polygon of two repeated points", true, {PointF(0, 0), PointF(0, 0), PointF(1, 1), PointF(1, 1)}, {3, 5},
         {}},
        {"empty polygon", true, {}, {3, 5}, {}},
    };
    // The oldest and the newest version, because the points are checked before the call goes to
    // either.
    for (int versions : {0x10005, 0x40001}) {
        RecordingHost h;
        h.offer(versions);
        SGBuilderProxy p;
        ASSERT_TRUE(p.bind(&h));
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << std::hex << versions);
            h.clear();
            Node* result = nullptr;
            // An empty list is passed as two null pointers, so the guard must cope with those as
            // well.
            const PointF* b = c.points.empty() ? nullptr : c.points.data();
            const PointF* e = c.points.empty() ? nullptr : c.points.data() + c.points.size();
            if (c.polygon) {
                p.filledPolygon(&result, b, e, nullptr);
            } else {
                p.polyline(&result, b, e, nullptr);
            }
            EXPECT_EQ(h.ops(), c.ops);
            if (!c.passed.empty()) {
                // A shape that passes makes exactly one host call, so its points are those of call
                // 0.
                const std::vector<PointF>& got = h.calls().at(0).points;
                ASSERT_EQ(got.size(), c.passed.size());
                for (std::size_t i = 0; i < got.size(); ++i) {
                    EXPECT_EQ(got[i].X, c.passed[i].X);
                    EXPECT_EQ(got[i].Y, c.passed[i].Y);
                }
            }
            // A dropped shape still yields a node, the empty group, so callers may use and release
            // it like any other.
            ASSERT_NE(result, nullptr);
            result->release();
        }
        EXPECT_EQ(h.liveNodes(), 0);
    }
}

TEST_F(Proxy, RotateTranslateIsEmulatedByRotateThenTranslate) {
    bindTo({0x10005});
    Node* shape = nullptr;
    const PointF ends[2] = {PointF(0, 0), PointF(4, 0)};
    proxy.polyline(&shape, ends, ends + 2, nullptr);
    host.clear();
    // Taken with the shape alive, so only nodes made by the emulation can change it.
    int baseline = host.liveNodes();
    Node* result = nullptr;
    proxy.rotateTranslate(&result, 90, PointF(10, 20), shape);
    // Rotation first, about the origin, then the shift; the other way round the shift would be
    // rotated too.
    EXPECT_EQ(host.ops(), (Ops{7, 6}));
    EXPECT_EQ(host.calls()[0].numbers, (std::vector<double>{90}));
    EXPECT_EQ(host.calls()[0].points[0].X, 0);
    EXPECT_EQ(host.calls()[1].points[0].X, 10);
    EXPECT_EQ(host.calls()[1].points[0].Y, 20);
    EXPECT_EQ(host.calls()[1].result, result);
    std::vector<PointF> out = host.evaluate(result, 0).at(0).outputPoints();
    // The end (4, 0) turned by 90 degrees is (0, 4), and moved by (10, 20) it is (10, 24).
    EXPECT_NEAR(out[1].X, 10, 1e-5);
    EXPECT_NEAR(out[1].Y, 24, 1e-5);
    result->release();
    // The rotated node in between must go with the result, so the emulation may not keep a
    // reference to it.
    EXPECT_EQ(host.liveNodes(), baseline);
    shape->release();
}

TEST_F(Proxy, TriangleStripIsEmulatedByTheTrianglesThatAreNotFlat) {
    bindTo({0x10005});
    Node* fill = nullptr;
    proxy.fillColour(&fill, 0xFF0000FF, nullptr);
    host.clear();
    struct Case {
        const char* what;
        std::vector<PointF> points;
        Ops ops;
    };
    // Each run of three neighbouring points is a triangle, drawn as 22 and added with 4, between
    // pushing the style (17) and popping it (18). The square gives two. In the flat middle row the
    // first three points lie on one line, so only the second triangle is left. Collinear points
    // still push and pop, while two points give just an empty group.
    const Case cases[] = {
        {"square", {PointF(0, 0), PointF(4, 0), PointF(0, 4), PointF(4, 4)}, {3, 17, 22, 4, 22, 4, 18, 5}},
        {"collinear", {PointF(0, 0), PointF(1, 1), PointF(2, 2), PointF(3, 3)}, {3, 17, 18, 5}},
        {"flat middle", {PointF(0, 0), PointF(4, 0), PointF(8, 0), PointF(8, 4)}, {3, 17, 22, 4, 18, 5}},
        {"two points", {PointF(0, 0), PointF(4, 0)}, {3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* strip = nullptr;
        proxy.triangleStrip(&strip, c.points.data(), c.points.data() + c.points.size(), fill);
        EXPECT_EQ(take(), c.ops);
        // The triangles take the pushed style: filled in the strip's colour.
        for (const Primitive& p : host.evaluate(strip, 0)) {
            // No triangle gets a style of its own; the fill colour reaches them through the pushed
            // state alone.
            EXPECT_EQ(p.kind, Primitive::Kind::filledPolygon);
            EXPECT_EQ(p.fillColour, 0xFF0000FFu);
            EXPECT_EQ(p.points.size(), 3u);
        }
        strip->release();
    }
    // With Builder2 the strip is the host's.
    RecordingHost two;
    two.offer(0x20001);
    SGBuilderProxy p;
    ASSERT_TRUE(p.bind(&two));
    const PointF pts[3] = {PointF(0, 0), PointF(1, 0), PointF(0, 1)};
    Node* strip = nullptr;
    // A single operation 32 shows that nothing is taken apart once the host can draw strips
    // itself.
    p.triangleStrip(&strip, pts, pts + 3, nullptr);
    EXPECT_EQ(two.ops(), (Ops{32}));
    strip->release();
    fill->release();
}

TEST_F(Proxy, StateSequenceIsEmulatedByConsecutiveTimeWindows) {
    bindTo({0x10005});
    Node* red = pen(0xFFFF0000, 1);
    Node* green = pen(0xFF00FF00, 1);
    Node* blue = pen(0xFF0000FF, 1);
    Node* shape = nullptr;
    proxy.line(&shape, PointF(0, 0), PointF(1, 0), nullptr);
    host.clear();
    int baseline = host.liveNodes();
    const SG::Time64 start = 1000;
    // Offsets count from start and not from one another: the windows are 1000 to 1010 and 1010 to
    // 1030.
    const SG::Time64 offsets[2] = {10, 30};
    // The third state has no offset that would end its window, so it is not drawn at all.
    Node* states[3] = {red, green, blue};  // more states than offsets
    Node* sequence = nullptr;
    proxy.stateSequence(&sequence, &start, offsets, offsets + 2, states, states + 3, shape);
    // One group with a round of push, window, add and pop for each state that has an offset.
    EXPECT_EQ(host.ops(), (Ops{3, 17, 30, 4, 18, 17, 30, 4, 18, 5}));
    std::vector<sgtest::Call> windows = host.callsOf(30);
    EXPECT_EQ(windows[0].numbers, (std::vector<double>{1000, 1010}));
    EXPECT_EQ(windows[1].numbers, (std::vector<double>{1010, 1030}));
    struct Case {
        SG::Time64 t;
        std::vector<SG::ARGB> colours;
    };
    // A window includes its start and excludes its end: at 1010 only green is drawn, and at 1030
    // nothing is.
    for (const Case& c : {Case{999, {}}, Case{1000, {0xFFFF0000}}, Case{1009, {0xFFFF0000}},
                          Case{1010, {0xFF00FF00}}, Case{1029, {0xFF00FF00}}, Case{1030, {}}}) {
        SCOPED_TRACE(c.t);
        std::vector<SG::ARGB> colours;
        for (const Primitive& p : host.evaluate(sequence, c.t)) colours.push_back(p.penColour);
        EXPECT_EQ(colours, c.colours);
    }
    sequence->release();
    EXPECT_EQ(host.liveNodes(), baseline);
    for (Node* n : {red, green, blue, shape}) n->release();
}

TEST_F(Proxy, DashedPolylineIsAWhiteLineUnderADashedColouredOne) {
    bindTo({0x10005});
    const PointF pts[3] = {PointF(0, 0), PointF(10, 0), PointF(10, 10)};
    // Flags 1 and 3 give green and 0 gives grey, so bit 0 decides the colour and the further bit
    // in 3 does not change it.
    for (auto [flags, colour] : {std::pair<std::uint8_t, SG::ARGB>{1, 0xFF00C814}, {0, 0xFF808080}, {3, 0xFF00C814}}) {
        SCOPED_TRACE(static_cast<int>(flags));
        Node* result = nullptr;
        proxy.dashedPolyline(&result, 99, pts, pts + 3, flags);
        // The white line is made and added first, so it lies underneath. The second round has the
        // additional 16 that sets the dashes.
        EXPECT_EQ(host.ops(), (Ops{3, 11, 12, 23, 4, 11, 12, 16, 23, 4, 5}));
        EXPECT_EQ(host.callsOf(11)[0].numbers, (std::vector<double>{0xFFFFFFFF}));
        EXPECT_EQ(host.callsOf(11)[1].numbers, (std::vector<double>{static_cast<double>(colour)}));
        // Written as 0.7f because the host logs the float widened to double, which is not equal to
        // the double 0.7.
        EXPECT_EQ(host.callsOf(12)[0].numbers, (std::vector<double>{0.7f}));
        // The last three numbers are the count of pattern entries and the entries themselves, 3 on
        // and 3 off.
        EXPECT_EQ(host.callsOf(16)[0].numbers, (std::vector<double>{0, 2, 3, 3}));
        host.clear();
        std::vector<Primitive> drawn = host.evaluate(result, 0);
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].penColour, 0xFFFFFFFFu);
        EXPECT_TRUE(drawn[0].dash.empty());
        EXPECT_EQ(drawn[1].penColour, colour);
        EXPECT_EQ(drawn[1].penWidth, 0.7f);
        EXPECT_EQ(drawn[1].dash, (std::vector<float>{3, 3}));
        result->release();
    }
    Node* few = nullptr;
    // Two points are not enough here, though a plain polyline would accept them; the result is an
    // empty group.
    proxy.dashedPolyline(&few, 0, pts, pts + 2, 1);
    EXPECT_EQ(take(), (Ops{3, 5}));
    few->release();
    EXPECT_EQ(host.liveNodes(), 0);
}

TEST_F(Proxy, DirectionLineAddsAnArrowHeadToOneSide) {
    bindTo({0x10005});
    const PointF a(0, 0), b(10, 0);
    struct Case {
        int direction;
        // M is the middle of the line, U runs 3 along it and N 3 across it. For a line from (0, 0)
        // to (10, 0), M is (5, 0) and U is (3, 0).
        std::array<PointF, 3> head;  // M - U - N, M + U - N, M + N
    };
    // The direction only turns N round. With 2 it is (0, -3), so the tip M + N is (5, -3) and the
    // base lies at y 3; with 1 the head is mirrored at the line.
    for (const Case& c : {Case{2, {PointF(2, 3), PointF(8, 3), PointF(5, -3)}},
                          Case{1, {PointF(2, -3), PointF(8, -3), PointF(5, 3)}}}) {
        SCOPED_TRACE(c.direction);
        Node* result = nullptr;
        proxy.directionLine(&result, 0, &a, &b, c.direction, 0);
        std::vector<Primitive> drawn = host.evaluate(result, 0);
        // The white line, the dashed line over it, the filled head and the outline of the head, in
        // drawing order.
        ASSERT_EQ(drawn.size(), 4u);
        EXPECT_EQ(drawn[0].kind, Primitive::Kind::line);
        EXPECT_EQ(drawn[0].penColour, 0xFFFFFFFFu);
        EXPECT_EQ(drawn[1].kind, Primitive::Kind::line);
        EXPECT_EQ(drawn[1].penColour, 0xFF808080u);
        EXPECT_EQ(drawn[1].dash, (std::vector<float>{3, 3}));
        EXPECT_EQ(drawn[2].kind, Primitive::Kind::filledPolygon);
        EXPECT_EQ(drawn[2].fillColour, 0xFF808080u);
        EXPECT_EQ(drawn[3].kind, Primitive::Kind::polyline);
        ASSERT_EQ(drawn[2].points.size(), 3u);
        ASSERT_EQ(drawn[3].points.size(), 4u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(drawn[2].points[i].X, c.head[i].X, 1e-5);
            EXPECT_NEAR(drawn[2].points[i].Y, c.head[i].Y, 1e-5);
            EXPECT_NEAR(drawn[3].points[i].X, c.head[i].X, 1e-5);
        }
        // The outline of the head has a fourth point that returns to the first corner.
        EXPECT_NEAR(drawn[3].points[3].Y, c.head[0].Y, 1e-5);
        result->release();
        host.clear();
    }
    // A line without length has no direction to set the head against, and 0 and 3 name neither
    // side; all three give an empty group.
    for (auto [from, to, direction] : {std::tuple{a, a, 1}, std::tuple{a, b, 0}, std::tuple{a, b, 3}}) {
        Node* result = nullptr;
        proxy.directionLine(&result, 0, &from, &to, direction, 1);
        EXPECT_EQ(take(), (Ops{3, 5}));
        result->release();
    }
    EXPECT_EQ(host.liveNodes(), 0);
}

TEST_F(Proxy, ObjectShapeDrawsCornerBracketsOrOutlines) {
    bindTo({0x10005});
    const PointF box[4] = {PointF(0, 0), PointF(8, 0), PointF(8, 4), PointF(0, 4)};
    struct Case {
        std::uint8_t colourCode;
        std::uint8_t mode;
        SG::ARGB colour;
        const char16_t* label;
    };
    // The colour code and the mode work apart from each other: codes 2, 3 and 4 have colours of
    // their own and 0, 1 and 5 share yellow, while the mode decides between I, X and no text.
    const Case cases[] = {
        {3, 1, 0xFFFF0000, u"I"}, {2, 2, 0xFFFCAB00, u"I"}, {4, 3, 0xFFFF6400, nullptr},
        {0, 4, 0xFFFFFF00, u"X"}, {1, 5, 0xFFFFFF00, nullptr}, {5, 6, 0xFFFFFF00, u"X"},
    };
    // Each arm is a quarter of the side it lies on: 8 / 4 = 2 along x and 4 / 4 = 1 along y. The
    // corner itself is the middle point of each bracket.
    const std::vector<std::vector<PointF>> brackets = {
        {PointF(2, 0), PointF(0, 0), PointF(0, 1)},
        {PointF(6, 0), PointF(8, 0), PointF(8, 1)},
        {PointF(2, 4), PointF(0, 4), PointF(0, 3)},
        {PointF(6, 4), PointF(8, 4), PointF(8, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        Node* result = nullptr;
        proxy.objectShape(&result, 0, box, box + 4, c.colourCode, c.mode, 0, nullptr, nullptr, 0);
        std::vector<Primitive> drawn = host.evaluate(result, 0);
        ASSERT_EQ(drawn.size(), c.label != nullptr ? 5u : 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(drawn[i].kind, Primitive::Kind::polyline);
            EXPECT_EQ(drawn[i].penColour, c.colour);
            EXPECT_EQ(drawn[i].penWidth, 0.3f);
            ASSERT_EQ(drawn[i].points.size(), 3u);
            for (std::size_t k = 0; k < 3; ++k) {
                EXPECT_EQ(drawn[i].points[k].X, brackets[i][k].X);
                EXPECT_EQ(drawn[i].points[k].Y, brackets[i][k].Y);
            }
        }
        if (c.label != nullptr) {
            EXPECT_EQ(drawn[4].kind, Primitive::Kind::text);
            EXPECT_EQ(drawn[4].text, c.label);
            EXPECT_EQ(drawn[4].fontSize, 6.0f);
            // The position is taken after the transforms, so it holds however the text was moved
            // there.
            std::vector<PointF> at = drawn[4].outputPoints();
            EXPECT_EQ(at[0].X, 5);
            EXPECT_EQ(at[0].Y, -5);
        }
        result->release();
        host.clear();
    }
    // Other modes: the outline in the colour and the second list in green.
    const PointF second[2] = {PointF(1, 1), PointF(2, 2)};
    // Mode 0 draws no brackets, so the first polyline keeps all four points of the box.
    Node* result = nullptr;
    proxy.objectShape(&result, 0, box, box + 4, 3, 0, 0, second, second + 2, 0);
    std::vector<Primitive> drawn = host.evaluate(result, 0);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].penColour, 0xFFFF0000u);
    EXPECT_EQ(drawn[0].points.size(), 4u);
    EXPECT_EQ(drawn[1].penColour, 0xFF00FF00u);
    EXPECT_EQ(drawn[1].penWidth, 0.3f);
    result->release();
    // Mode 7 with an empty list and no second one: there is nothing to draw, but there is still a
    // node to release.
    proxy.objectShape(&result, 0, box, box, 3, 7, 0, nullptr, nullptr, 0);
    EXPECT_TRUE(host.evaluate(result, 0).empty());
    result->release();
    EXPECT_EQ(host.liveNodes(), 0);
}

TEST_F(Proxy, ArrowMarkerHasItsSizeCodes) {
    bindTo({0x10005});
    // x is where the head begins, 2 before the tip: (4 << code) / 3 - 2. Code 1 gives 8/3 - 2 =
    // 0.667 and code 3 gives 32/3 - 2 = 8.667.
    for (auto [code, x] : {std::pair<std::uint8_t, float>{1, 0.667f}, {2, 3.333f}, {3, 8.667f}}) {
        SCOPED_TRACE(static_cast<int>(code));
        Node* yellow = nullptr;
        proxy.arrowMarker(&yellow, 0, 0, 1, code);
        std::vector<Primitive> drawn = host.evaluate(yellow, 0);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].kind, Primitive::Kind::filledPolygon);
        EXPECT_EQ(drawn[0].fillColour, 0xFFFFFF00u);
        EXPECT_TRUE(drawn[0].hasPen);
        // The pen is set but fully transparent, so the marker shows no outline.
        EXPECT_EQ(drawn[0].penColour, 0x00000000u);
        EXPECT_EQ(drawn[0].penWidth, 0.5f);
        const std::vector<PointF>& p = drawn[0].points;
        ASSERT_EQ(p.size(), 8u);
        EXPECT_NEAR(p[1].X, x, 5e-4);
        EXPECT_EQ(p[1].Y, -0.5f);
        EXPECT_NEAR(p[3].X, x + 2, 5e-4);
        EXPECT_EQ(p[3].Y, 0);
        EXPECT_EQ(p[7].X, 0);
        EXPECT_EQ(p[7].Y, -0.5f);
        Node* red = nullptr;
        // The argument before the size code selects the fill: 1 gave yellow above, 0 gives red.
        proxy.arrowMarker(&red, 0, 0, 0, code);
        EXPECT_EQ(host.evaluate(red, 0).at(0).fillColour, 0xFFFF0000u);
        yellow->release();
        red->release();
    }
    host.clear();
    for (std::uint8_t code : {0, 4, 255}) {
        // A pointer that is not null and must not be used, so the check shows that the result is
        // really overwritten and not merely left alone.
        Node* none = reinterpret_cast<Node*>(&host);
        proxy.arrowMarker(&none, 0, 0, 1, code);
        EXPECT_EQ(none, nullptr);
    }
    // An invalid size code is refused before anything is built, so not even an empty group is
    // made.
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(host.liveNodes(), 0);
}

TEST_F(Proxy, RegionOutlineTakesThePointsOfItsRecords) {
    bindTo({0x10005});
    auto records = [](std::size_t count) {
        // Each record is 20 bytes, filled with 0xEE so that reading at a wrong offset does not
        // happen to give the expected numbers.
        std::vector<std::uint8_t> bytes(count * 20, 0xEE);
        for (std::size_t i = 0; i < count; ++i) {
            float x = static_cast<float>(i), y = static_cast<float>(2 * i);
            // x is at byte 8 and y at byte 12 of a record; record i holds the point (i, 2 i), so
            // record 2 holds (2, 4). memcpy is used because the bytes need not be aligned for a
            // float.
            std::memcpy(bytes.data() + i * 20 + 8, &x, 4);
            std::memcpy(bytes.data() + i * 20 + 12, &y, 4);
        }
        return bytes;
    };
    std::vector<std::uint8_t> three = records(3);
    Node* result = nullptr;
    proxy.regionOutline(&result, three.data(), three.data() + three.size(), 1);
    std::vector<Primitive> drawn = host.evaluate(result, 0);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].penColour, 0xFFFF0000u);
    EXPECT_EQ(drawn[0].penWidth, 0.3f);
    ASSERT_EQ(drawn[0].points.size(), 3u);
    EXPECT_EQ(drawn[0].points[2].X, 2);
    EXPECT_EQ(drawn[0].points[2].Y, 4);
    result->release();
    // Six records more than the 1024 points an outline takes; the surplus is left out and the rest
    // is still drawn.
    std::vector<std::uint8_t> many = records(1030);
    proxy.regionOutline(&result, many.data(), many.data() + many.size(), 0);
    drawn = host.evaluate(result, 0);
    EXPECT_EQ(drawn.at(0).penColour, 0xFFFFFF00u);
    EXPECT_EQ(drawn[0].points.size(), 1024u);
    result->release();
    EXPECT_EQ(host.liveNodes(), 0);
}

// Every emulation releases what it made on the way: after the caller
// releases the result, the live nodes are as before.
TEST_F(Proxy, LiveNodesComeBackToTheBaselineAfterEveryEmulation) {
    bindTo({0x10005});
    Node* style = pen(0xFFFFFFFF, 1);
    Node* shape = nullptr;
    const PointF pts[5] = {PointF(0, 0), PointF(6, 0), PointF(6, 4), PointF(0, 4), PointF(3, 9)};
    // Built on style, so the shape holds a reference to it besides the caller's own.
    proxy.polyline(&shape, pts, pts + 3, style);
    const SG::Time64 start = 0, offsets[2] = {5, 10};
    // Both entries are the same node, so the emulation has to cope with repeated states and leave
    // the count of style as it was.
    Node* states[2] = {style, style};
    std::uint8_t records[60] = {};
    const SG::ARGB colours[3] = {};
    const std::uint8_t tag[8] = {};
    struct Case {
        const char* what;
        std::function<void(Node**)> call;
    };
    // The labels give the operation number. 46 appears twice, since the brackets and the plain
    // outlines are built in different ways, and the last entry goes through the guard for too few
    // points.
    const Case cases[] = {
        {"31", [&](Node** o) { proxy.rotateTranslate(o, 45, PointF(1, 2), shape); }},
        {"32", [&](Node** o) { proxy.triangleStrip(o, pts, pts + 5, style); }},
        {"33", [&](Node** o) { proxy.pattern(o, 0.5f, colours, shape); }},
        {"35", [&](Node** o) { proxy.clickable(o, 0, shape, states, states + 2, nullptr, 8, tag); }},
        {"40", [&](Node** o) { proxy.textColour(o, 1, shape); }},
        {"42", [&](Node** o) { proxy.stateSequence(o, &start, offsets, offsets + 2, states, states + 2, shape); }},
        {"44", [&](Node** o) { proxy.dashedPolyline(o, 0, pts, pts + 4, 1); }},
        {"45", [&](Node** o) { proxy.directionLine(o, 0, &pts[0], &pts[2], 2, 1); }},
        {"46 box", [&](Node** o) { proxy.objectShape(o, 0, pts, pts + 4, 3, 4, 0, nullptr, nullptr, 0); }},
        {"46 lines", [&](Node** o) { proxy.objectShape(o, 0, pts, pts + 4, 2, 0, 0, pts, pts + 2, 0); }},
        {"47", [&](Node** o) { proxy.arrowMarker(o, 0, 0, 1, 3); }},
        {"48", [&](Node** o) { proxy.regionOutline(o, records, records + 60, 1); }},
        {"49", [&](Node** o) { proxy.reserved49(o, 0, shape); }},
        {"23 guarded", [&](Node** o) { proxy.polyline(o, pts, pts + 1, style); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so a leak is reported against the case that caused it.
        int baseline = host.liveNodes();
        Node* result = nullptr;
        c.call(&result);
        ASSERT_NE(result, nullptr);
        // Checked while the result is alive: anything above 3 is a reference that the emulation
        // forgot to give up.
        EXPECT_EQ(host.heldByCaller(), 3);  // the style, the shape and the result
        result->release();
        EXPECT_EQ(host.liveNodes(), baseline);
    }
    style->release();
    shape->release();
    EXPECT_EQ(host.liveNodes(), 0);
    EXPECT_TRUE(host.errors().empty());
}

// Each emulated operation as the recording host draws it, scaled up, for a
// person to look at; a few pixels say the shapes are where they should be.
TEST_F(Proxy, EmulatedOperationsRender) {
    bindTo({0x10005});
    const PointF strip[4] = {PointF(2, 2), PointF(18, 2), PointF(2, 18), PointF(18, 18)};
    const PointF line[3] = {PointF(2, 10), PointF(10, 2), PointF(18, 10)};
    const PointF box[4] = {PointF(3, 3), PointF(17, 3), PointF(17, 17), PointF(3, 17)};
    const PointF a(2, 10), b(18, 10);
    Node* fill = nullptr;
    proxy.fillColour(&fill, 0xFF3060C0, nullptr);
    struct Case {
        const char* name;
        std::function<void(Node**)> call;
        // The scene of 20 x 20 is drawn ten times larger, so pixel (60, 60) is scene point (6, 6).
        std::vector<testsupport::Probe> probes;  // in the 200 x 200 picture
    };
    using testsupport::clear;
    using testsupport::covered;
    using testsupport::exact;
    // The probes follow from the geometry. The head of the direction line has its base at y 13 and
    // its tip at (10, 7), so pixel (100, 115) is inside and (100, 150) is below it. The box of 14
    // has arms of 3.5 from each corner, so the middle of its upper edge at (100, 30) stays empty.
    const Case cases[] = {
        {"triangle_strip", [&](Node** o) { proxy.triangleStrip(o, strip, strip + 4, fill); },
         {exact(60, 60, 0xFF3060C0), exact(140, 140, 0xFF3060C0), clear(10, 10)}},
        {"dashed_polyline", [&](Node** o) { proxy.dashedPolyline(o, 0, line, line + 3, 1); }, {covered(60, 60)}},
        {"direction_line", [&](Node** o) { proxy.directionLine(o, 0, &a, &b, 2, 1); },
         {exact(100, 115, 0xFF00C814), clear(100, 150)}},
        {"object_shape", [&](Node** o) { proxy.objectShape(o, 0, box, box + 4, 3, 3, 0, nullptr, nullptr, 0); },
         {covered(30, 30), clear(100, 30), clear(100, 100)}},
        {"arrow_marker",
         [&](Node** o) {
             // The marker starts at the origin, so it is moved into the picture. The translated
             // node keeps what it needs, and the marker's own reference is released here.
             Node* marker = nullptr;
             proxy.arrowMarker(&marker, 0, 0, 1, 3);
             proxy.translate(o, PointF(4, 10), marker);
             marker->release();
         },
         {exact(80, 100, 0xFFFFFF00), clear(80, 80)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* result = nullptr;
        c.call(&result);
        proxy.present(20, 20, result);
        // The host keeps the presented scene, so the caller's reference can go before the picture
        // is drawn.
        result->release();
        std::unique_ptr<Gdiplus::Bitmap> image = sgtest::renderScene(host, 0, 200, 200);
        testsupport::keepDrawing(*image, "sg_proxy", c.name);
        // Comparing with an empty list prints the probes that failed instead of a bare false.
        EXPECT_EQ(testsupport::failedProbes(*image, c.probes), std::vector<std::string>{});
    }
    // The scene of the last case is still presented and has to go before the nodes are counted.
    host.dropPresentation();
    fill->release();
    EXPECT_EQ(host.liveNodes(), 0);
}

}  // namespace
