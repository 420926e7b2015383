#!/usr/bin/python3
"""Writes the seed corpus of the verify bridge fuzz target: the set-up parts
laid out as the target reads them (the right half of a 352 x 288 image as the
ship area; the same calibrated with two zones) and a man-overboard
configuration that holds only its image size."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scene_verify")


def unit(x, y):
    return struct.pack("<HH", int(x * 32768), int(y * 32768))


def rect(x0, y0, x1, y1):
    return unit(x0, y0) + unit(x1, y0) + unit(x1, y1) + unit(x0, y1)


def calibration(presence):
    # presence, then elevation, distance, focal length, K1, K2 and the
    # vanishing point, then the vanishing lines.
    head = struct.pack("<B3xIiIiiii", presence, 14 << 16, 3 << 16, 1000, 0, 0, 9830, 13107)
    return head + bytes(2) + bytes(24) + bytes(2)


def ship(x0, y0, x1, y1):
    points = rect(x0, y0, x1, y1)
    return bytes([1, 0, 1, 0]) + points + bytes(35 * 4 - len(points))


def zone(x0, y0, x1, y1, attributes, count):
    points = rect(x0, y0, x1, y1)
    return (bytes([5, 1]) + points + bytes(16 * 4 - len(points)) + bytes([count]) + attributes
            + bytes(64 - len(attributes)))


def raw(presence, zones):
    lens = struct.pack("<II", 1201, 980)
    body = bytes([176, 144]) + lens + calibration(presence) + ship(0.5, 0, 1, 1) + bytes([len(zones)])
    return bytes([1]) + body + b"".join(zones)


def main():
    os.makedirs(HERE, exist_ok=True)
    seeds = {
        "right_half.bin": raw(0, []),
        "calibrated_zones.bin": raw(0xF8, [zone(0.55, 0.35, 0.95, 0.52, bytes([0x24, 0, 8, 0, 0]), 1),
                                           zone(0.6, 0.1, 0.9, 0.3, bytes([0x11, 1, 0x24, 0, 2, 0x80, 0]), 2)]),
        "image_size_only.bin": bytes([0]) + struct.pack(">I", 0x000E0F02) + struct.pack(">HH", 75, 4)
        + struct.pack(">HH", 352, 288) + bytes(4),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
