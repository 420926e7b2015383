#!/usr/bin/python3
"""Reference image points for the camera projections, made with OpenCV.

Each row: width height focal tilt roll elevation k1 k2 X Y Z u v.
Pose: R = Rz(roll) Rx(tilt + pi/2), t = -R (0, 0, elevation), principal point at
the image centre. Distortion: the radii are normalised to r0 = max(w, h) / 2
and the image point is the distorted one, found by inverting
ru = rd (1 + k1 (rd/r0)^2 + k2 (rd/r0)^4) with cv2.undistortPoints on the
polynomial expressed in OpenCV's normalised coordinates.
Run: /usr/bin/python3 make_projection_table.py > projection_table.txt
"""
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
]
points = [(0, 20, 0), (5, 20, 0), (-8, 40, 0), (3, 80, 1.5), (0, 300, 0), (12, 15, 2), (-2, 1000, 0)]

print("# width height focal tilt roll elevation k1 k2 X Y Z u v")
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
        print(f"{w} {h} {f:.6f} {tilt:.9f} {roll:.9f} {elev:.6f} {k1:.9f} {k2:.9f} {X} {Y} {Z} {u:.6f} {v:.6f}")
