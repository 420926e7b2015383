#!/usr/bin/python3
"""Reference areas and centroids of polygons, by the shoelace formula in exact
rational arithmetic. Writes polygon_shapes.txt beside this script, one polygon
a line:

  <name> <doubled signed area> <centroid x> <centroid y> <x0> <y0> <x1> <y1> <n> <x y>...

The centroid is an exact fraction (p/q) or "-" for a degenerate polygon; the
box is the bounding box of the points.
"""
import math
import os
import random
from fractions import Fraction


def shoelace(points):
    n = len(points)
    twice = 0
    cx = Fraction(0)
    cy = Fraction(0)
    for i in range(n):
        x0, y0 = points[i]
        x1, y1 = points[(i + 1) % n]
        cross = x0 * y1 - x1 * y0
        twice += cross
        cx += (x0 + x1) * cross
        cy += (y0 + y1) * cross
    if twice == 0:
        return 0, None, None
    area = Fraction(twice, 2)
    return twice, cx / (6 * area), cy / (6 * area)


def star(rng, n, cx, cy, r_min, r_max):
    """A simple polygon: vertices at increasing angles around a centre."""
    angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
    pts = []
    for a in angles:
        r = rng.uniform(r_min, r_max)
        p = (int(round(cx + r * math.cos(a))), int(round(cy + r * math.sin(a))))
        if not pts or p != pts[-1]:
            pts.append(p)
    if len(pts) > 1 and pts[0] == pts[-1]:
        pts.pop()
    return pts


def main():
    rng = random.Random(31122026)
    cases = [
        ("rectangle", [(40, 40), (80, 40), (80, 60), (40, 60)]),
        ("rectangle-clockwise", [(40, 40), (40, 60), (80, 60), (80, 40)]),
        ("triangle-odd-area", [(0, 0), (7, 0), (0, 3)]),
        # Doubled area 3: a centroid from the truncated half area would lie
        # far outside the box.
        ("small-odd-area-far-out", [(30000, 30000), (30001, 30000), (30000, 30003)]),
        ("small-odd-area-negative", [(-20000, -20000), (-20000, -20003), (-19999, -20000)]),
        ("collinear", [(0, 0), (5, 5), (10, 10)]),
        ("negative-corner", [(-300, -20), (10, -20), (10, 10), (-300, 10)]),
        ("full-frame-units", [(0, 0), (32768, 0), (32768, 32768), (0, 32768)]),
        ("concave", [(0, 0), (100, 0), (100, 100), (50, 20), (0, 100)]),
    ]
    for i in range(40):
        n = rng.randint(3, 99)
        radius = rng.choice([20, 300, 5000, 16000])
        pts = star(rng, n, rng.randint(-8000, 8000), rng.randint(-8000, 8000), radius / 4, radius)
        if len(pts) >= 3:
            if rng.random() < 0.5:
                pts.reverse()
            cases.append(("random-%d" % i, pts))
    lines = []
    for name, pts in cases:
        twice, cx, cy = shoelace(pts)
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        c = "- -" if cx is None else "%s %s" % (cx, cy)
        coords = " ".join("%d %d" % p for p in pts)
        lines.append("%s %d %s %d %d %d %d %d %s" % (name, twice, c, min(xs), min(ys), max(xs), max(ys), len(pts), coords))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "polygon_shapes.txt")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
