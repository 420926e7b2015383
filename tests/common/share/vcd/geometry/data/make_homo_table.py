#!/usr/bin/python3
"""Reference table of the pan/tilt/zoom homography, from ray geometry.

A camera at pan p and tilt t (degrees) has the camera-to-world rotation
M = Ry(-p) Rx(-t) (right-handed rotations about y and x); a pixel (u, v)
relative to the image centre looks along M (u / f, v / f, 1) with
f = zoom / 100 x width. The same ray seen from the second camera,
d = M2^T M1 (u / f1, v / f1, 1), falls on the pixel
(f2 d.x / |d.z| + cx, f2 d.y / |d.z| + cy). All of it in double precision.

Writes homo_table.txt, one line per segment:
  seg W H PAN1 TILT1 ZOOM1 PAN2 TILT2 ZOOM2 VALID KIND AX AY BX BY EAX EAY EBX EBY
    positions in 1/100 degree and 1/100 image width; VALID 1 when the two
    viewing directions are less than 90 degrees apart; the segment's end
    points A, B in normalised units (0x8000 = image size); EA, EB their
    exact mapped pixel positions (0 0 when not valid). KIND:
    in   both mapped points lie inside the image with its 100-pixel margin
    cut  A inside, B outside that rectangle (B may lie behind the camera)
    none not valid
Checks that at tilt 0 a pure pan moves the image centre along the row by
f2 tan(pan difference) and leaves its height alone.
Run: /usr/bin/python3 make_homo_table.py > homo_table.txt
"""
import math

import numpy as np

MARGIN = 100


def ry(deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def rx(deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return np.array([[1, 0, 0], [0, c, -s], [0, s, c]])


def camera(pan, tilt):
    return ry(-pan / 100.0) @ rx(-tilt / 100.0)


def pixel(n, size):
    # (n size + 0x4000) / 0x8000, truncating toward zero like the C++ code.
    q = n * size + 0x4000
    return int(q / 0x8000) if q >= 0 else -int(-q / 0x8000)


def mapped(cfg, nx, ny):
    w, h, p1, t1, z1, p2, t2, z2 = cfg
    f1 = z1 / 100.0 * w
    f2 = z2 / 100.0 * w
    u = pixel(nx, w) - w / 2.0
    v = pixel(ny, h) - h / 2.0
    d = camera(p2, t2).T @ camera(p1, t1) @ np.array([u / f1, v / f1, 1.0])
    return f2 * d[0] / abs(d[2]) + w / 2.0, f2 * d[1] / abs(d[2]) + h / 2.0, d[2] > 0


def facing(cfg):
    _, _, p1, t1, _, p2, t2, _ = cfg
    axis = np.array([0.0, 0.0, 1.0])
    return float((camera(p1, t1) @ axis) @ (camera(p2, t2) @ axis))


def inside(cfg, x, y, slack):
    w, h = cfg[0], cfg[1]
    return (-MARGIN + slack <= x <= w + MARGIN - slack) and (-MARGIN + slack <= y <= h + MARGIN - slack)


def outside(cfg, x, y):
    w, h = cfg[0], cfg[1]
    return x < -MARGIN - 2 or x > w + MARGIN + 2 or y < -MARGIN - 2 or y > h + MARGIN + 2


# (width, height, pan1, tilt1, zoom1, pan2, tilt2, zoom2)
CONFIGS = [
    (704, 576, 0, 0, 100, 0, 0, 100),
    (704, 576, 0, 0, 100, 500, 0, 100),
    (704, 576, 0, 0, 100, 1000, 0, 100),
    (704, 576, 0, 0, 100, 35000, 0, 100),
    (704, 576, 1000, 0, 100, 0, 0, 100),
    (704, 576, 35900, 0, 100, 100, 0, 100),
    (704, 576, 0, 0, 200, 1000, 0, 200),
    (704, 576, 0, 0, 100, 0, 500, 100),
    (704, 576, 0, 35500, 100, 0, 0, 100),
    (704, 576, 0, 1000, 100, 800, 1000, 100),
    (704, 576, 1200, 300, 150, 1500, 800, 250),
    (704, 576, 0, 0, 100, 0, 0, 300),
    (704, 576, 0, 0, 100, 7000, 0, 100),
    (704, 576, 0, 0, 100, 8500, 0, 100),
    (704, 576, 0, 8000, 100, 18000, 8000, 100),
    (1920, 1080, 2000, 1500, 120, 1700, 1300, 90),
    (176, 144, 30000, 500, 100, 30600, 200, 100),
    (704, 576, 0, 0, 100, 9500, 0, 100),
    (704, 576, 0, 0, 100, 18000, 0, 100),
    (704, 576, 0, 4000, 100, 0, 13500, 100),
]

CENTRE = (0x4000, 0x4000)
POINTS = [(0x1000, 0x1000), (0x7000, 0x6000), (0x2000, 0x7000), (0x6800, 0x0800), (0x4000, 0x0000),
          (0x8000, 0x4000), (-0x8000, 0x4000), (0x10000, 0x4000), (0x4000, -0x6000)]


def main():
    for cfg in CONFIGS:
        w, h, p1, t1, z1, p2, t2, z2 = cfg
        cos = facing(cfg)
        assert abs(cos) > 1e-3, cfg
        valid = cos > 0
        head = "seg %d %d %d %d %d %d %d %d %d" % (w, h, p1, t1, z1, p2, t2, z2, int(valid))
        if not valid:
            print("%s none %d %d %d %d 0 0 0 0" % (head, CENTRE[0], CENTRE[1], POINTS[0][0], POINTS[0][1]))
            continue
        cx, cy, _ = mapped(cfg, *CENTRE)
        if t1 == 0 and t2 == 0 and z1 == z2:
            delta = math.radians(((p2 - p1 + 18000) % 36000 - 18000) / 100.0)
            assert abs(cx - (w / 2.0 + z2 / 100.0 * w * math.tan(delta))) < 1e-9, cfg
            assert abs(cy - h / 2.0) < 1e-9, cfg
        ends = [CENTRE] + POINTS
        for i, a in enumerate(ends):
            ax, ay, afront = mapped(cfg, *a)
            if not (afront and inside(cfg, ax, ay, 1.0)):
                continue
            for b in ends:
                if b == a:
                    continue
                bx, by, bfront = mapped(cfg, *b)
                if i >= 3 and bfront:
                    continue  # the later starts only for points behind the camera
                if bfront and inside(cfg, bx, by, 1.0):
                    kind = "in"
                elif outside(cfg, bx, by):
                    kind = "cut"
                else:
                    continue
                print("%s %s %d %d %d %d %.6f %.6f %.6f %.6f" % (head, kind, a[0], a[1], b[0], b[1], ax, ay, bx, by))


if __name__ == "__main__":
    main()
