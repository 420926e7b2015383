#!/usr/bin/python3
"""Reference table for the camera view's projection.

Each case is a camera (roll a, tilt b and pan c in degrees, a translation in
camera space, the eye's distance from the scene origin, the focal length in
pixels, the pixel aspect and the principal point) and a scene point. The
scene-to-camera rotation is the transpose of Rz(c) Ry(a) Rx(b), built here
from the elementary rotations; the view's camera space has the eye at
(0, 0, distance) looking down its z axis, so OpenCV's camera coordinates are
(x, y, distance - z) = F R p + (tx, ty, distance - tz) with F = diag(1, 1, -1):
a mirror, which OpenCV is given as the proper rotation F R F applied to the
mirrored point F p. The image point comes from cv2.projectPoints with
fx = focal, fy = aspect x focal and no distortion. Points on the ground
(z = 0) also serve the image-to-ground checks.

Run from this folder: /usr/bin/python3 make_projection_table.py
"""
import math

import cv2
import numpy as np


def rx(b):
    c, s = math.cos(b), math.sin(b)
    return np.array([[1, 0, 0], [0, c, -s], [0, s, c]])


def ry(a):
    c, s = math.cos(a), math.sin(a)
    return np.array([[c, 0, s], [0, 1, 0], [-s, 0, c]])


def rz(c_):
    c, s = math.cos(c_), math.sin(c_)
    return np.array([[c, -s, 0], [s, c, 0], [0, 0, 1]])


def main():
    rng = np.random.default_rng(20261231)
    rows = []
    cameras = [
        # roll, tilt, pan, tx, ty, tz, distance, focal, aspect, px, py
        (0, 0, 0, 0, 0, 0, 10, 200, 1, 88, 72),
        (0, -45, 0, 0, 0, 0, 14.142136, 200, 1.0909, 352, 288),
        (10, -60, 20, 0.5, -1.5, 0, 25, 800, 1.0909, 352, 288),
        (-20, -80, -35, -2, 1, 0, 60, 1500, 0.9, 320, 240),
        (5, -30, 40, 3, 2, 0.5, 8, 120, 1.2, 88, 72),
    ]
    for index, cam in enumerate(cameras):
        a, b, c, tx, ty, tz, distance, focal, aspect, px, py = cam
        rotation = (rz(math.radians(c)) @ ry(math.radians(a)) @ rx(math.radians(b))).T
        flip = np.diag([1.0, 1.0, -1.0])
        r_cv = flip @ rotation @ flip
        t_cv = np.array([tx, ty, distance - tz], dtype=np.float64)
        rvec, _ = cv2.Rodrigues(r_cv)
        k = np.array([[focal, 0, px], [0, aspect * focal, py], [0, 0, 1]], dtype=np.float64)
        made = 0
        while made < 6:
            ground = made < 3
            p = rng.uniform(-6, 6, 3)
            if ground:
                p[2] = 0.0
            mirrored = flip @ p
            cam_point = r_cv @ mirrored + t_cv
            if cam_point[2] < 0.5:
                continue
            image, _ = cv2.projectPoints(mirrored.reshape(1, 1, 3), rvec, t_cv, k, np.zeros(5))
            u, v = image.reshape(2)
            rows.append((index, a, b, c, tx, ty, tz, distance, focal, aspect, px, py, p[0], p[1], p[2], u, v))
            made += 1
    with open("projection_table.tsv", "w") as out:
        out.write("# case roll tilt pan tx ty tz distance focal aspect px py x y z u v\n")
        for r in rows:
            out.write("\t".join(f"{v:.9g}" for v in r) + "\n")


if __name__ == "__main__":
    main()
