#!/usr/bin/python3
# Makes colour-images.txt, a small colour image database of the people seen
# in the sample scene: per record the object id, the time (seconds and
# milliseconds since 2000-01-01), the box, the object's HSV histogram, a
# reference histogram of the same object from another frame and the
# dominant colours of its clothing, and no image name ("-").
# Bin = hue sector (0..11) x 16 + saturation level (0..3) x 4 + value level.
import os
import random

random.seed(7)
HERE = os.path.dirname(os.path.abspath(__file__))

# (object id, dominant (hue, saturation, value) levels of the clothing)
PEOPLE = [
    (3, [(0, 3, 2), (0, 3, 3)]),          # red jacket
    (4, [(1, 3, 3), (1, 2, 3)]),          # orange life vest
    (5, [(7, 2, 1), (7, 3, 1)]),          # blue overalls
    (6, [(2, 3, 3), (2, 2, 2)]),          # yellow rain coat
    (7, [(0, 0, 0), (0, 0, 1)]),          # dark clothes
    (8, [(4, 2, 1), (5, 2, 2)]),          # green
]


def histogram(colours, total=255):
    weights = {}
    # Most of the weight on the clothing, the rest on skin, deck and grey.
    share = [0.45, 0.25]
    for (h, s, v), w in zip(colours, share):
        bin_ = h * 16 + s * 4 + v
        weights[bin_] = weights.get(bin_, 0) + int(total * w)
    for _ in range(6):
        bin_ = random.choice([0 * 16 + 1 * 4 + 2, 1 * 16 + 1 * 4 + 3, 0 * 16 + 0 * 4 + 2, 0 * 16 + 0 * 4 + 3,
                              6 * 16 + 1 * 4 + 1, 8 * 16 + 1 * 4 + 2])
        weights[bin_] = weights.get(bin_, 0) + random.randint(3, 14)
    return weights


def text(weights):
    if not weights:
        return '0'
    return ''.join('%02x%02x' % (b, min(w, 255)) for b, w in sorted(weights.items()))


lines = ['# colour image database of the sample scene (made by make_colour_images.py)',
         '# C id seconds milliseconds box(4) histogram reference dominant name']
second = 915148800  # 2029-01-01 00:00:00 after 2000-01-01
for frame in range(3):
    for pid, colours in PEOPLE:
        h1 = histogram(colours)
        h2 = histogram(colours)
        h3 = {colours[0][0] * 16 + colours[0][1] * 4 + colours[0][2]: 200}
        x = 40 + pid * 90
        box = (x, 200 + frame * 10, x + 40, 320 + frame * 10)
        ms = (frame * 480 + pid * 40) % 1000
        lines.append('C %d %d %d %d %d %d %d %s %s %s -' % (pid, second + frame * 4, ms, *box, text(h1), text(h2),
                                                            text(h3)))
with open(os.path.join(HERE, 'colour-images.txt'), 'w') as f:
    f.write('\n'.join(lines) + '\n')
