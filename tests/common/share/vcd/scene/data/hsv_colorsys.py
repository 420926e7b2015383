#!/usr/bin/python3
"""Reference table of the HSV colour model, checked against Python's colorsys.

Writes hsv_colorsys.txt:
  rgb R G B HUE SAT VAL BIN   hue 0..360, saturation and value 0..100, each
                              rounded half up from the exact ratio; the bin
                              under the default thresholds 32, 64, 128
  bin BIN WEIGHTED R G B      the bin's representative colour, each channel
                              truncated channel x 255

The exact values come from fractions; colorsys.rgb_to_hsv must agree with
them to 1e-9 (it does the same arithmetic in floating point), and the RGB of
a bin is colorsys.hsv_to_rgb of the bin's hue, saturation and brightness.
Run: /usr/bin/python3 hsv_colorsys.py > hsv_colorsys.txt
"""
import colorsys
import math
import random
from fractions import Fraction

THRESHOLDS = [32, 64, 128]
COUNT = 4


def half_up(x):
    return math.floor(x + Fraction(1, 2))


def exact_hsv(r, g, b):
    mx, mn = max(r, g, b), min(r, g, b)
    d = mx - mn
    value = half_up(Fraction(mx * 100, 255))
    if d > 0 and mx > 0:
        sat = half_up(Fraction(100 * d, mx))
        if mx == r:
            h = Fraction(60 * (g - b), d)
        elif mx == g:
            h = Fraction(60 * (b - r), d) + 120
        else:
            h = Fraction(60 * (r - g), d) + 240
        if h < 0:
            h += 360
        hue = half_up(h)
        exact = (h, Fraction(100 * d, mx), Fraction(mx * 100, 255))
    else:
        hue, sat = 0, 0
        exact = (Fraction(0), Fraction(0), Fraction(mx * 100, 255))
    ch, cs, cv = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
    assert abs(ch * 360 - float(exact[0])) < 1e-9 or abs(ch * 360 + 360 - float(exact[0])) < 1e-9, (r, g, b)
    assert abs(cs * 100 - float(exact[1])) < 1e-9, (r, g, b)
    assert abs(cv * 100 - float(exact[2])) < 1e-9, (r, g, b)
    return hue, sat, value


def hsv_to_bin(h, s, v):
    sector = ((h + 15) // 30) % 12
    s255 = (s * 255 + 50) // 100
    level = 0
    for t in THRESHOLDS[:COUNT - 1]:
        if t > s255:
            break
        level += 1
    level = min(level, 3)
    return sector * 16 + level * 4 + min(v // 25, 3)


def bin_to_hsv(bin_):
    hue = (bin_ // 16) * 30
    l, v = (bin_ >> 2) & 3, bin_ & 3
    if l == 0:
        sat = 0
    elif l >= COUNT - 1:
        sat = 100
    else:
        sat = (THRESHOLDS[l] * 20 + THRESHOLDS[l - 1] * 20 + 51) // 102
    if v == 3:
        val = 100
    elif v == 0 and l == 0:
        val = 0
    else:
        val = v * 25 + 12
    return hue, sat, val


def bin_to_rgb(bin_, weighted):
    hue, sat, _ = bin_to_hsv(bin_)
    v = bin_ & 3
    s = sat / 100
    if not weighted:
        brightness = (v + 1) * 0.25 - 0.125
    else:
        brightness = [0.1875 * 0.8 + s * 0.2, 0.5 * 0.8 + s * 0.2, 0.75, 1.0][v]
    rgb = colorsys.hsv_to_rgb((hue % 360) / 360.0, s, brightness)
    return [int(c * 255) for c in rgb]


def main():
    rng = random.Random(20240611)
    triples = [(r, g, b) for r in range(0, 256, 17) for g in range(0, 256, 17) for b in range(0, 256, 17)]
    triples += [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(8000)]
    # Near-greys and one-step differences, where the rounding is closest.
    triples += [(x, x, x + 1) for x in range(255)] + [(x + 1, x, x) for x in range(255)]
    triples += [(200, 199, 199), (255, 254, 0), (1, 0, 0), (0, 0, 1), (255, 0, 255), (128, 64, 0)]
    for r, g, b in triples:
        h, s, v = exact_hsv(r, g, b)
        print("rgb", r, g, b, h, s, v, hsv_to_bin(h, s, v))
    for bin_ in range(192):
        for weighted in (0, 1):
            print("bin", bin_, weighted, *bin_to_rgb(bin_, weighted))


main()
