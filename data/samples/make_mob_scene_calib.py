#!/usr/bin/env python3
"""Writes mob-scene-calib.input, the input script that calibrates the sample
scene in `gunwale host --calib`: lines on the water, posts standing on it
and corners, projected through the scene's camera (mob-scene.params: 704 x
576, 14 m above the water, vanishing point at 0.30 0.40 of the picture,
opening ratios 1.2 0.98; no roll) with a plain pinhole model."""
import math
import os

W, H = 704, 576
FX, FY = W / 1.2, H / 0.98
HEIGHT = 14.0
TILT = math.atan((H / 2 - 0.40 * H) / FY)  # below the horizontal
FWD = (0.0, math.cos(TILT), -math.sin(TILT))
DOWN = (0.0, -math.sin(TILT), -math.cos(TILT))


def seen(x, y, z=0.0):
    v = (x, y, z - HEIGHT)
    depth = sum(a * b for a, b in zip(v, FWD))
    down = sum(a * b for a, b in zip(v, DOWN))
    return round(W / 2 + FX * v[0] / depth), round(H / 2 + FY * down / depth)


lines = []
def out(s):
    lines.append(s)

out("# Calibrates the sample scene's camera; made by make_mob_scene_calib.py.")
out("# l, v, a: the tool; the clicks draw the element; digits and enter: its size.")
for (x0, y0, x1, y1) in [(-12, 24, 4, 24), (5, 30, 17, 30), (-16, 45, 4, 45), (-10, 40, -10, 23), (12, 50, 12, 27)]:
    a, b = seen(x0, y0), seen(x1, y1)
    out("type l")
    for p in (a, b):
        assert 2 < p[0] < W - 2 and 2 < p[1] < H - 2, p
        out("move %d %d" % p)
        out("click %d %d" % p)
    out("type %g" % math.hypot(x1 - x0, y1 - y0))
    out("key enter")
for (x, y, h) in [(-6, 35, 8), (5, 50, 8), (-14, 30, 8), (15, 34, 8)]:
    a, b = seen(x, y), seen(x, y, h)
    out("type v")
    for p in (a, b):
        assert 2 < p[0] < W - 2 and 2 < p[1] < H - 2, p
        out("move %d %d" % p)
        out("click %d %d" % p)
    out("type %g" % h)
    out("key enter")
for (x, y, second) in [(-2, 28, 90), (10, 38, 120), (-8, 55, 60)]:
    r = math.radians(second)
    first, vertex, other = seen(x + 4, y), seen(x, y), seen(x + 4 * math.cos(r), y + 4 * math.sin(r))
    out("type a")
    for p in (first, vertex, other):
        assert 2 < p[0] < W - 2 and 2 < p[1] < H - 2, p
        out("move %d %d" % p)
        out("click %d %d" % p)
    out("type %g" % second)
    out("key enter")
out("screenshot placed")
out("type f")
out("screenshot fitted")
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "mob-scene-calib.input"), "w") as f:
    f.write("\n".join(lines) + "\n")
print("true camera: height %.3f m, tilt %.3f deg, roll 0, focal %.2f px, aspect %.4f" % (
    HEIGHT, math.degrees(TILT), FX, FY / FX))
