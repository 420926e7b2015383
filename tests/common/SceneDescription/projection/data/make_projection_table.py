#!/usr/bin/python3
"""Reference image points for the camera projections, made with OpenCV.

Each row: width height focal tilt roll elevation k1 k2 X Y Z u v.
Pose: R = Rz(roll) Rx(tilt + pi/2), t = -R (0, 0, elevation), principal point at
the image centre. Distortion: the radii are normalised to r0 = max(w, h) / 2
and the image point is the distorted one, found by inverting
ru = rd (1 + k1 (rd/r0)^2 + k2 (rd/r0)^4) with cv2.undistortPoints on the
polynomial expressed in OpenCV's normalised coordinates.
Rows with u v "behind" are points behind the camera (depth below 0.1), which
the projection must refuse.
Run: /usr/bin/python3 make_projection_table.py
(writes projection_table.txt and distortion_table.txt beside this script).
"""
import os
import sys
import cv2
import numpy as np

cases = [
    # w, h, f, tilt, roll, elevation, k1, k2
    (640, 480, 500.0, np.deg2rad(30), 0.0, 10.0, 0.0, 0.0),
    (704, 576, 600.0, np.deg2rad(5), 0.0, 14.0, 0.0, 0.0),
    (704, 576, 600.0, np.deg2rad(60), 0.1, 8.0, 0.0, 0.0),
    (352, 288, 300.0, np.deg2rad(85), -0.2, 20.0, 0.0, 0.0),
    (704, 576, 600.0, np.deg2rad(20), 0.0, 12.0, 14155 / 65536, 13303 / 65536),
    (704, 576, 450.0, np.deg2rad(35), 0.05, 9.0, 10813 / 65536, 2884 / 65536),
    (640, 480, 500.0, np.deg2rad(45), 0.0, 10.0, 0.45, 0.25),
    (640, 480, 500.0, 0.0, 0.0, 10.0, 0.0, 0.0),
    (640, 480, 500.0, np.deg2rad(-10), 0.0, 10.0, 0.0, 0.0),
]
points = [(0, 20, 0), (5, 20, 0), (-8, 40, 0), (3, 80, 1.5), (0, 300, 0), (12, 15, 2), (-2, 1000, 0),
          (0, -20, 0), (4, -5, 0), (0, 1e5, 9.9)]

here = os.path.dirname(os.path.abspath(__file__))
out = open(os.path.join(here, "projection_table.txt"), "w")
print("# width height focal tilt roll elevation k1 k2 X Y Z u v", file=out)
for w, h, f, tilt, roll, elev, k1, k2 in cases:
    a = tilt + np.pi / 2
    rx = np.array([[1, 0, 0], [0, np.cos(a), -np.sin(a)], [0, np.sin(a), np.cos(a)]])
    rz = np.array([[np.cos(roll), -np.sin(roll), 0], [np.sin(roll), np.cos(roll), 0], [0, 0, 1]])
    R = rz @ rx
    rvec, _ = cv2.Rodrigues(R)
    t = -R @ np.array([0, 0, elev])
    cx, cy = (w - 1) / 2, (h - 1) / 2
    K = np.array([[f, 0, cx], [0, f, cy], [0, 0, 1]])
    for X, Y, Z in points:
        P = np.array([X, Y, Z], dtype=float)
        depth = (R @ P + t)[2]
        if depth < 0.1:
            print(f"{w} {h} {f:.6f} {tilt:.9f} {roll:.9f} {elev:.6f} {k1:.9f} {k2:.9f} {X} {Y} {Z} behind behind",
                  file=out)
            continue
        img, _ = cv2.projectPoints(P.reshape(1, 1, 3), rvec, t, K, None)
        u, v = img.ravel()
        if k1 or k2:
            r0 = max(w, h) / 2
            # OpenCV maps normalised undistorted -> distorted with (1 + k1 r^2 + k2 r^4);
            # our polynomial maps distorted -> undistorted, so undistortPoints with the
            # same coefficients (in normalised units) inverts it.
            d = np.array([k1 * f * f / r0 ** 2, k2 * f ** 4 / r0 ** 4, 0, 0, 0])
            xn = np.array([[[(u - cx) / f, (v - cy) / f]]])
            # Distorted point q solves q (1 + k1' |q|^2 + k2' |q|^4) = xn.
            und = cv2.undistortPointsIter(xn, np.eye(3), d, None, None,
                                          (cv2.TERM_CRITERIA_COUNT | cv2.TERM_CRITERIA_EPS, 200, 1e-12))
            qx, qy = und.ravel()
            u, v = cx + f * qx, cy + f * qy
            if not (0 <= u < w and 0 <= v < h):
                continue
        print(f"{w} {h} {f:.6f} {tilt:.9f} {roll:.9f} {elev:.6f} {k1:.9f} {k2:.9f} {X} {Y} {Z} {u:.6f} {v:.6f}",
              file=out)
out.close()

# The distortion table: entry i = rd / ru for ru = i, with rd the smallest
# positive root of rd (1 + k1' rd^2 + k2' rd^4) = i (numpy's polynomial roots),
# and "none" where the polynomial never reaches i before its maximum.
lut = open(os.path.join(here, "distortion_table.txt"), "w")
print("# width height k1 k2 i ratio", file=lut)
for w, h, k1, k2 in [(704, 576, 14155 / 65536, 13303 / 65536), (704, 576, 10813 / 65536, 2884 / 65536),
                     (640, 480, 0.45, 0.25), (704, 576, -0.25, 0.0)]:
    r0 = max(w, h) / 2
    a1, a2 = k1 / r0 ** 2, k2 / r0 ** 4
    for i in [1, 10, 50, 100, 200, 352, 500, 700, 900, 1023]:
        roots = np.roots([a2, 0, a1, 0, 1, -i])
        real = sorted(r.real for r in roots if abs(r.imag) < 1e-9 and r.real > 0)
        # The root on the rising branch from 0: slope 1 + 3 a1 r^2 + 5 a2 r^4 > 0 all the way.
        grid = np.linspace(0, real[0] if real else 0, 2000) if real else []
        rising = real and all(1 + 3 * a1 * g * g + 5 * a2 * g ** 4 > 0.01 for g in grid)
        if rising:
            print(f"{w} {h} {k1:.9f} {k2:.9f} {i} {real[0] / i:.9f}", file=lut)
        else:
            print(f"{w} {h} {k1:.9f} {k2:.9f} {i} none", file=lut)
lut.close()
