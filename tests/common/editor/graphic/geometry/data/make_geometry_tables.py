#!/usr/bin/env python3
"""Makes geometry_tables.txt, the expected results of the editor's geometry
helpers, in plain Python with exact rational arithmetic. Each result is
worked out another way than the C++ code does it: boxes and parameters
along segments instead of sign tests, exact square roots instead of
floating point. Run it from this folder; the tests read the table and never
run this script.

Lines: "<helper> <integers...> = <result>".
"""
from fractions import Fraction
from math import isqrt
import random

W, H = 176, 144
random.seed(52)


def cross(ox, oy, ax, ay, bx, by):
    return (ax - ox) * (by - oy) - (ay - oy) * (bx - ox)


def distance_to_segment(p, a, b):
    # Counted within the segment's box grown by 5 pixels.
    if not (min(a[0], b[0]) - 5 <= p[0] <= max(a[0], b[0]) + 5):
        return 999
    if not (min(a[1], b[1]) - 5 <= p[1] <= max(a[1], b[1]) + 5):
        return 999
    l2 = (b[0] - a[0]) ** 2 + (b[1] - a[1]) ** 2
    if l2 == 0:
        return isqrt((p[0] - a[0]) ** 2 + (p[1] - a[1]) ** 2)
    # The foot of the perpendicular at parameter t, the distance to it.
    t = Fraction((p[0] - a[0]) * (b[0] - a[0]) + (p[1] - a[1]) * (b[1] - a[1]), l2)
    fx = a[0] + t * (b[0] - a[0])
    fy = a[1] + t * (b[1] - a[1])
    d2 = (p[0] - fx) ** 2 + (p[1] - fy) ** 2
    k = isqrt(d2.numerator // d2.denominator)
    while (k + 1) ** 2 <= d2:
        k += 1
    while k ** 2 > d2:
        k -= 1
    return k


def segments_cross(a1, a2, b1, b2):
    # Proper crossing: the two parameters strictly inside (0, 1).
    d1 = (a2[0] - a1[0], a2[1] - a1[1])
    d2 = (b2[0] - b1[0], b2[1] - b1[1])
    den = d1[0] * d2[1] - d1[1] * d2[0]
    if den == 0:
        return False
    w = (b1[0] - a1[0], b1[1] - a1[1])
    t = Fraction(w[0] * d2[1] - w[1] * d2[0], den)
    u = Fraction(w[0] * d1[1] - w[1] * d1[0], den)
    return 0 < t < 1 and 0 < u < 1


def inside_segment(p, a, b):
    # p = a + t (b - a) with 0 < t < 1.
    if a == b:
        return False
    dx, dy = b[0] - a[0], b[1] - a[1]
    t = Fraction((p[0] - a[0]) * dx + (p[1] - a[1]) * dy, dx * dx + dy * dy)
    if not 0 < t < 1:
        return False
    return a[0] + t * dx == p[0] and a[1] + t * dy == p[1]


def closed_segments_meet(a1, a2, b1, b2):
    """Whether two closed segments share at least one point."""
    def on(p, a, b):
        return (cross(a[0], a[1], b[0], b[1], p[0], p[1]) == 0 and
                min(a[0], b[0]) <= p[0] <= max(a[0], b[0]) and
                min(a[1], b[1]) <= p[1] <= max(a[1], b[1]))
    if segments_cross(a1, a2, b1, b2):
        return True
    if on(a1, b1, b2) or on(a2, b1, b2) or on(b1, a1, a2) or on(b2, a1, a2):
        return True
    return False


def is_simple(poly):
    n = len(poly)
    if len(set(poly)) != n:
        return False
    edges = [(poly[i], poly[(i + 1) % n]) for i in range(n)]
    for i in range(n):
        for j in range(i + 1, n):
            a, b = edges[i], edges[j]
            adjacent = j == i + 1 or (i == 0 and j == n - 1)
            if not adjacent:
                if closed_segments_meet(a[0], a[1], b[0], b[1]):
                    return False
                continue
            # Adjacent edges may share their common node only.
            shared = a[1] if j == i + 1 else a[0]
            other_a = a[0] if shared == a[1] else a[1]
            other_b = b[1] if shared == b[0] else b[0]
            c = cross(shared[0], shared[1], other_a[0], other_a[1], other_b[0], other_b[1])
            if c == 0:
                # Collinear: they overlap when both run the same way.
                da = (other_a[0] - shared[0], other_a[1] - shared[1])
                db = (other_b[0] - shared[0], other_b[1] - shared[1])
                if da[0] * db[0] + da[1] * db[1] > 0:
                    return False
    return True


def is_convex(poly):
    # Every other node on one side of each edge's line (or on it).
    n = len(poly)
    sign = 0
    for i in range(n):
        a, b = poly[i], poly[(i + 1) % n]
        for p in poly:
            c = cross(a[0], a[1], b[0], b[1], p[0], p[1])
            if c == 0:
                continue
            s = 1 if c > 0 else -1
            if sign == 0:
                sign = s
            elif s != sign:
                return False
    return True


def intersect_lines(p1, p2, p3, p4):
    d1 = (p2[0] - p1[0], p2[1] - p1[1])
    d2 = (p4[0] - p3[0], p4[1] - p3[1])
    den = d1[0] * d2[1] - d1[1] * d2[0]
    if den == 0:
        return None
    w = (p3[0] - p1[0], p3[1] - p1[1])
    t = Fraction(w[0] * d2[1] - w[1] * d2[0], den)
    return (p1[0] + t * d1[0], p1[1] + t * d1[1])


def rnd_point(margin=0):
    return (random.randint(-margin, W + margin), random.randint(-margin, H + margin))


lines = []


def emit(name, values, result):
    lines.append("%s %s = %s" % (name, " ".join(str(v) for v in values), result))


# distanceToSegment: hand cases, frame edges, degenerate segments, random.
hand = [((10, 4), (0, 0), (20, 0)), ((10, 7), (0, 0), (20, 0)), ((26, 0), (0, 0), (20, 0)),
        ((25, 3), (0, 0), (20, 0)), ((20, 0), (0, 0), (20, 0)), ((-5, 0), (0, 0), (20, 0)),
        ((-6, 0), (0, 0), (20, 0)), ((3, 3), (0, 0), (0, 0)), ((5, 5), (0, 0), (0, 0)),
        ((6, 0), (0, 0), (0, 0)), ((0, 72), (0, 0), (0, 144)), ((176, 72), (176, 0), (176, 144)),
        ((174, 140), (0, 144), (176, 144)), ((88, 72), (0, 0), (176, 144)), ((3, 4), (20, 0), (0, 0)),
        ((10, 10), (0, 20), (20, 0)), ((0, 0), (176, 144), (0, 0))]
for p, a, b in hand:
    emit("distanceToSegment", p + a + b, distance_to_segment(p, a, b))
for _ in range(150):
    a = rnd_point()
    b = rnd_point() if random.random() < 0.7 else (a[0] + random.randint(-20, 20), a[1] + random.randint(-20, 20))
    if random.random() < 0.5:
        t = random.random()
        p = (int(a[0] + t * (b[0] - a[0])) + random.randint(-8, 8), int(a[1] + t * (b[1] - a[1])) + random.randint(-8, 8))
    else:
        p = rnd_point()
    emit("distanceToSegment", p + a + b, distance_to_segment(p, a, b))

# segmentsCross: an X, shared end points, T touches, collinear overlaps, random.
hand = [((0, 0), (10, 10), (0, 10), (10, 0)), ((0, 0), (10, 10), (10, 10), (20, 0)),
        ((0, 0), (10, 0), (5, 0), (5, 10)), ((0, 0), (10, 0), (5, -5), (5, 5)),
        ((0, 0), (10, 0), (5, 0), (15, 0)), ((0, 0), (10, 0), (0, 0), (10, 0)),
        ((0, 0), (176, 144), (0, 144), (176, 0)), ((0, 0), (0, 144), (0, 72), (176, 72)),
        ((0, 0), (10, 0), (11, -5), (11, 5)), ((0, 144), (176, 144), (88, 0), (88, 144))]
for a1, a2, b1, b2 in hand:
    emit("segmentsCross", a1 + a2 + b1 + b2, int(segments_cross(a1, a2, b1, b2)))
for _ in range(150):
    a1, a2, b1, b2 = rnd_point(), rnd_point(), rnd_point(), rnd_point()
    if random.random() < 0.2:
        b1 = a2
    emit("segmentsCross", a1 + a2 + b1 + b2, int(segments_cross(a1, a2, b1, b2)))

# isPointInsideSegment.
hand = [((5, 0), (0, 0), (10, 0)), ((0, 0), (0, 0), (10, 0)), ((10, 0), (0, 0), (10, 0)),
        ((11, 0), (0, 0), (10, 0)), ((-1, 0), (0, 0), (10, 0)), ((5, 1), (0, 0), (10, 0)),
        ((3, 3), (0, 0), (6, 6)), ((2, 1), (0, 0), (6, 3)), ((0, 72), (0, 0), (0, 144)),
        ((88, 144), (176, 144), (0, 144)), ((4, 4), (4, 4), (4, 4))]
for p, a, b in hand:
    emit("isPointInsideSegment", p + a + b, int(inside_segment(p, a, b)))
for _ in range(60):
    a = rnd_point()
    k = random.randint(1, 6)
    step = (random.randint(-6, 6), random.randint(-6, 6))
    b = (a[0] + step[0] * k, a[1] + step[1] * k)
    j = random.randint(-1, k + 1)
    p = (a[0] + step[0] * j, a[1] + step[1] * j + (1 if random.random() < 0.2 else 0))
    emit("isPointInsideSegment", p + a + b, int(inside_segment(p, a, b)))

# intersectLines: the meeting point to three decimals, or "none".
hand = [((0, 0), (10, 0), (0, 5), (10, 5)), ((0, 0), (10, 10), (0, 10), (10, 0)),
        ((3, -1000), (3, 1000), (-20, 10), (40, 70)), ((0, 0), (1, 2), (5, 5), (5, 6)),
        ((0, 0), (0, 10), (0, 20), (0, 30))]
for _ in range(40):
    hand.append((rnd_point(50), rnd_point(50), rnd_point(50), rnd_point(50)))
for p1, p2, p3, p4 in hand:
    m = intersect_lines(p1, p2, p3, p4)
    emit("intersectLines", p1 + p2 + p3 + p4, "none" if m is None else "%.3f %.3f" % (float(m[0]), float(m[1])))

# Closed polygons: simple, and convex among the simple ones.
polys = [
    [(10, 10), (50, 10), (30, 40)],                         # triangle
    [(10, 10), (50, 10), (30, 10)],                         # collinear triangle
    [(10, 10), (30, 10), (50, 10)],                         # collinear, in order
    [(0, 0), (176, 0), (176, 144), (0, 144)],               # the whole frame
    [(0, 0), (176, 144), (176, 0), (0, 144)],               # bow tie over the frame
    [(10, 10), (50, 10), (50, 50), (10, 50), (30, 10)],     # a node on an edge
    [(10, 10), (50, 10), (50, 50), (50, 10), (10, 50)],     # repeated node
    [(10, 10), (50, 10), (50, 50), (30, 20), (10, 50)],     # concave, simple
    [(10, 10), (50, 10), (60, 10), (50, 50)],               # collinear run
    [(10, 10), (50, 10), (40, 10), (50, 50)],               # spike back along an edge
    [(0, 72), (88, 0), (176, 72), (88, 144)],               # diamond touching the edges
    [(10, 10), (40, 10), (40, 40), (20, 40), (20, 5)],      # last edge crosses the first
    [(10, 10), (40, 10), (25, 10), (25, 40)],               # node inside the first edge
    [(20, 20), (60, 20), (60, 60), (40, 20), (20, 60)],     # touching at (40, 20)
    [(10, 10), (60, 10), (60, 60), (35, 35), (10, 60)],     # dent
    [(0, 0), (176, 0), (176, 144), (100, 144), (100, 0)],   # edge along the frame's top edge twice
]
for _ in range(60):
    k = random.randint(3, 7)
    polys.append([rnd_point() for _ in range(k)])
for poly in polys:
    flat = [c for p in poly for c in p]
    simple = is_simple(poly)
    emit("isSimple", [len(poly)] + flat, int(simple))
    if simple:
        emit("isConvex", [len(poly)] + flat, int(is_convex(poly)))

with open("geometry_tables.txt", "w") as f:
    f.write("\n".join(lines) + "\n")
