#!/usr/bin/python3
"""Reference perspective set-up of the world state's calibration record,
computed with numpy in float64 from the camera geometry. Writes
camera_scales.txt beside this script.

The camera: rotation(0, tilt - 90, roll) takes a ground point to camera space
q; its pixel is (fx q.x / (d - q.z) + px, fy q.y / (d - q.z) + py), rounded
by adding 0.5 and taking the floor, with d = height / sin(tilt) when
sin(tilt) > 0.01 and height > 1, else 50. Angles are turned into radians by
0.017453292; the inputs are float32 as the record holds them.

Per case:

  case <height> <tilt> <roll> <fx> <fy> <px> <py>
  record <distance> <horizon row> <horizon column> <row offset> <column offset>
         <a> <b> <c> <K> <a2> <b2> <c2> <K2> <factor> <reference> <fixed>
  <one line per probe: point x y perspectiveScale verticalScale ground>

`ground` is the width on the ground, in 16.16 metres, of one pixel across at
the probe, found by casting the rays of (x - 0.5, y) and (x + 0.5, y) onto
the ground plane (-1 where a ray misses it); the scales of a level camera
(roll 0, tilt at most 45) must come close to it.
"""
import os

import numpy as np

DEG = 0.017453292
FAR = 100000.0
LIMIT = 9999


def f32(v):
    return float(np.float32(v))


def rotation(tilt, roll):
    b = (tilt - 90.0) * DEG
    c = roll * DEG
    cb, sb, cc, sc = np.cos(b), np.sin(b), np.cos(c), np.sin(c)
    return np.array([[cc, sc, 0.0], [-sc * cb, cc * cb, sb], [sc * sb, -sb * cc, cb]])


def floor_half(v):
    frac = (v + 0.5) - np.floor(v + 0.5)
    assert min(frac, 1 - frac) > 1e-6 or abs(v) > 1e5, 'pixel on a rounding edge: %r' % v
    return int(np.floor(v + 0.5))


def trunc_div(n, d):
    q = abs(n) // abs(d)
    return q if (n >= 0) == (d >= 0) else -q


def clamp32(v):
    return max(-2**31, min(2**31 - 1, v))


def setup(height, tilt, roll, fx, fy, px, py):
    height, tilt, roll = f32(height), f32(tilt), f32(roll)
    s = np.sin(tilt * DEG)
    d = f32(height / s) if s > 0.01 and height > 1 else 50.0
    r = rotation(tilt, roll)

    def project(p):
        q = r @ np.array(p, dtype=np.float64)
        depth = d - q[2]
        return (floor_half(q[0] / depth * fx + px), floor_half(q[1] / depth * fy + py))

    def length(p, q):
        return float(np.hypot(q[0] - p[0], q[1] - p[1]))

    o = project((0, 0, 0))
    h = project((0, FAR, 0))
    seen = d - r[2][1] * FAR < 0
    lx = length(project((-0.5, 0, 0)), project((0.5, 0, 0)))
    ly = length(project((0, -0.5, 0)), project((0, 0.5, 0)))
    lz = length(project((0, 0, -0.5)), project((0, 0, 0.5)))
    first, second = (ly, lx) if tilt > 45 else (lx, ly)
    row_off, col_off = h[1] - o[1], h[0] - o[0]
    by_row = abs(roll) < abs(f32(90.0 - tilt))
    est = row_off if by_row else col_off
    rec = dict(distance=d, hrow=clamp32(h[1]), hcol=clamp32(h[0]), roff=clamp32(row_off), coff=clamp32(col_off),
               a2=0, b2=0, c2=0, k2=0, factor=0, ref=0, fixed=0)
    if not seen or abs(row_off) > LIMIT or abs(col_off) > LIMIT or est == 0:
        sp = max(1, int(np.floor(first + 0.5)))
        rec.update(a=0, b=0, c=sp, k=65536, fixed=65536 // sp)
        return rec
    sr, cr = np.sin(roll * DEG), np.cos(roll * DEG)

    def coefficients(spacing):
        ca = int(np.floor(-spacing * sr * 65536.0 + 0.5))
        cb = int(np.floor(-spacing * cr * 65536.0 + 0.5))
        cc = int(np.floor(spacing * est * 65536.0 + 0.5)) - ca * o[0] - cb * o[1]
        return ca, cb, cc, est * 2**32

    rec['a'], rec['b'], rec['c'], rec['k'] = coefficients(first)
    rec['a2'], rec['b2'], rec['c2'], rec['k2'] = coefficients(second)
    rec['factor'] = int(np.floor(lz * 65536.0 + 0.5))
    rec['ref'] = int(np.floor(-d * row_off + 0.5))
    return rec


def perspective_scale(rec, x, y):
    div = rec['a'] * x + rec['b'] * y + rec['c']
    if div == 0:
        return 999999
    return clamp32(trunc_div(rec['k'], div))


def vertical_scale(rec, x, y):
    if rec['fixed'] != 0:
        return rec['fixed']
    dy = rec['hrow'] - y
    if abs(rec['roff']) > 200 and rec['factor'] != 0:
        div = rec['factor'] * dy
        if div == 0:
            return 999999
        return clamp32(trunc_div(rec['roff'] * 2**32, div))
    if dy != 0 and rec['ref'] > 0:
        return clamp32(int(min(rec['ref'] * 65536.0 / float(dy * dy), 9.2e18)))
    return 999999


def ground_across(height, tilt, roll, fx, fy, px, py, x, y):
    """Metres (16.16) on the ground between the rays of (x -/+ 0.5, y)."""
    height, tilt, roll = f32(height), f32(tilt), f32(roll)
    s = np.sin(tilt * DEG)
    d = f32(height / s) if s > 0.01 and height > 1 else 50.0
    r = rotation(tilt, roll)
    # The camera sits at camera-space (0, 0, d); a pixel's ray runs along
    # ((u - px) / fx, (v - py) / fy, -1). Ground points are r p with p.z = 0.
    centre = r.T @ np.array([0.0, 0.0, d])
    hits = []
    for u in (x - 0.5, x + 0.5):
        ray = r.T @ np.array([(u - px) / fx, (y - py) / fy, -1.0])
        if ray[2] >= 0:
            return -1
        t = -centre[2] / ray[2]
        hits.append(centre + t * ray)
    return int(round(np.linalg.norm(hits[1] - hits[0]) * 65536))


CASES = [
    # height, tilt, roll, fx, fy, px, py
    (100, 90, 0, 1000, 1000, 320, 180),
    (10, 30, 0, 1000, 1000, 320, 180),
    (4, 15, 0, 1000, 1000, 320, 180),
    (25, 60, 0, 1000, 1000, 320, 180),
    (6, 40, 0, 800, 900, 352, 288),
    (3.5, 10, 0, 1200, 1200, 960, 540),
    (10, 45, 10, 1000, 1000, 320, 180),
    (10, 45, -10, 1000, 1000, 320, 180),
    (8, 60, 30, 1000, 1000, 320, 180),
    (12, 80, 20, 700, 700, 352, 288),
    (10, 30, 80, 1000, 1000, 320, 180),
    (7, 89, 0, 1000, 1000, 320, 180),
    (7, 89.9, 0, 1000, 1000, 320, 180),
    (50, 85, 0, 1500, 1500, 960, 540),
    (2, 20, 5, 1000, 1000, 352, 288),
    (100, 0, 0, 1000, 1000, 320, 180),
    (0.5, 30, 0, 1000, 1000, 320, 180),
]

PROBES = [(320, 180), (0, 300), (600, 500), (352, 576), (100, 50), (960, 1000), (-40, 250)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    lines = []
    for case in CASES:
        rec = setup(*case)
        lines.append('case %s' % ' '.join(repr(f32(v)) for v in case))
        lines.append('record %r %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d' % (
            rec['distance'], rec['hrow'], rec['hcol'], rec['roff'], rec['coff'], rec['a'], rec['b'], rec['c'],
            rec['k'], rec['a2'], rec['b2'], rec['c2'], rec['k2'], rec['factor'], rec['ref'], rec['fixed']))
        for x, y in PROBES + [(rec['hcol'], rec['hrow'])]:
            lines.append('point %d %d %d %d %d' % (x, y, perspective_scale(rec, x, y), vertical_scale(rec, x, y),
                                                  ground_across(*case, x, y)))
    with open(os.path.join(here, 'camera_scales.txt'), 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
