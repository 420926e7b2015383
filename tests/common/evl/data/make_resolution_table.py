#!/usr/bin/python3
"""Writes resolution_table.txt: the script model's coordinate conversions
computed in single precision with numpy.float32, one operation at a time, in
the order the model evaluates them (integer fields converted to float first,
left to right, integer results truncated toward zero).

Each line: op width height minX minY maxX maxY input expected
Float inputs and results are printed with 9 significant digits, which reads
back to the same float32."""

import numpy as np

f = np.float32
HALF = f(0.5)
TWO = f(2)
ONE = f(1)
RANGE = f(32768)


def decimals(w, h):
    least = min(w, h)
    bits = least.bit_length() if least > 0 else 0
    return 10 ** min(9, 4 * bits // 10)


def ranged(r):
    w, h, min_x, min_y, max_x, max_y = r
    custom = w != max_x or h != max_y or min_x != 0 or min_y != 0
    has_range = not (min_x == max_x and min_y == max_y) and not (w == 0 and h == 0)
    return custom and has_range


def axis(r, name):
    w, h, min_x, min_y, max_x, max_y = r
    if name == 'x':
        return f(min_x), f(max_x), f(w)
    return f(min_y), f(max_y), f(h)


def check(v):
    assert isinstance(v, np.float32), type(v)
    return v


def to_stored(r, a, x):
    lo, hi, size = axis(r, a)
    x = f(x)
    if ranged(r):
        v = check((x - lo) * RANGE / (hi - lo) + HALF)
    else:
        v = check(x * RANGE / size + HALF)
    return int(np.trunc(v))


def to_pixel(r, a, x):
    lo, hi, size = axis(r, a)
    x = f(x)
    if ranged(r):
        return int(np.trunc(check((x - lo) * size / (hi - lo) + HALF)))
    return int(np.trunc(x))


def plain_from_stored(r, a, v):
    lo, hi, size = axis(r, a)
    d = f(decimals(r[0], r[1]))
    return check(np.trunc(f(v) * size * d / RANGE + np.trunc(d / TWO)) / d)


def length_from_stored(r, a, v):
    lo, hi, size = axis(r, a)
    d = f(decimals(r[0], r[1]))
    if ranged(r):
        return check(np.trunc(f(v) * (hi - lo) * d / RANGE + HALF) / d)
    return plain_from_stored(r, a, v)


def from_stored(r, a, v):
    lo, hi, size = axis(r, a)
    if ranged(r):
        return check(length_from_stored(r, a, v) + lo)
    return plain_from_stored(r, a, v)


def from_pixel(r, a, v):
    lo, hi, size = axis(r, a)
    d = f(decimals(r[0], r[1]))
    if ranged(r):
        return check(np.trunc(f(v) * (hi - lo) * d / size + HALF) / d + lo)
    return f(v)


def length_to_normalized(r, a):
    return check(TWO * f(a) / f(r[0]))


def to_normalized(r, axis_name, a):
    size = f(r[0]) if axis_name == 'x' else f(r[1])
    return check(f(a) / (size / TWO) - ONE)


def length_from_normalized(r, x):
    return int(np.trunc(check(f(r[0]) * f(x) / TWO + HALF)))


def from_normalized(r, axis_name, x):
    size = f(r[0]) if axis_name == 'x' else f(r[1])
    return int(np.trunc(check((size * (f(x) + ONE) + HALF) / TWO)))


RESOLUTIONS = [
    (176, 144, 0, 0, 176, 144),
    (176, 144, -1, -1, 1, 1),
    (176, 144, 0, 0, 0, 0),
    (32768, 32768, -1, -1, 1, 1),
    (32768, 32768, 0, 0, 32768, 32768),
    (704, 576, 10, 20, 110, 220),
    (3, 2, 0, 0, 3, 2),
    (1920, 1080, -1, -1, 1, 1),
    (15, 16, 0, 0, 15, 16),
    (128, 512, -3, 7, 5, 9),
]

STORED = [0, 1, 2, 16383, 16384, 16385, 32767, 32768, 65535, -1]
SCRIPT = [-1, -0.5, 0, 0.25, 1 / 3, 0.5, 0.999, 1, 1.5, 87.5, 88, 175.9, 176, 9.9995]
NORMALIZED = [-1, -0.5, 0, 0.5, 1 / 3, 0.999, 1]


def fmt(v):
    if isinstance(v, (np.float32, float)):
        return '%.9g' % float(v)
    return str(v)


def main():
    lines = []
    for r in RESOLUTIONS:
        w, h = r[0], r[1]
        pixels = sorted({0, 1, 87, 88, 143, 144, 175, 176, w // 2, w - 1, w, h - 1, h})
        head = ' '.join(str(v) for v in r)

        def add(op, arg, result):
            lines.append('%s %s %s %s' % (op, head, fmt(arg), fmt(result)))

        for s in SCRIPT:
            x = f(s)
            add('xToStored', x, to_stored(r, 'x', x))
            add('yToStored', x, to_stored(r, 'y', x))
            add('xToPixel', x, to_pixel(r, 'x', x))
            add('yToPixel', x, to_pixel(r, 'y', x))
        for v in STORED:
            add('xFromStored', v, from_stored(r, 'x', v))
            add('yFromStored', v, from_stored(r, 'y', v))
            add('lengthFromStored', v, length_from_stored(r, 'x', v))
        for v in pixels:
            add('xFromPixel', v, from_pixel(r, 'x', v))
            add('yFromPixel', v, from_pixel(r, 'y', v))
            p = f(v) + f(0.25)
            add('lengthToNormalized', p, length_to_normalized(r, p))
            add('xToNormalized', p, to_normalized(r, 'x', p))
            add('yToNormalized', p, to_normalized(r, 'y', p))
        for n in NORMALIZED:
            x = f(n)
            add('lengthFromNormalized', x, length_from_normalized(r, x))
            add('xFromNormalized', x, from_normalized(r, 'x', x))
            add('yFromNormalized', x, from_normalized(r, 'y', x))
    with open('resolution_table.txt', 'w') as out:
        out.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    main()
