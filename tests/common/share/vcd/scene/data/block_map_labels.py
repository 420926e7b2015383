#!/usr/bin/python3
"""Reference labelling of random 128-column block maps by scipy.ndimage.label
with 4-connectivity. Writes block_map_labels.txt beside this script.

Only the first `width` columns and `height` rows of a map are labelled; the
cells outside them hold random values too, which a correct labelling never
reads. Per map:

  map <name> <width> <height> <components> <largest>
  <128 rows of 128 cells as 32 hex digits, bit 3 of the first digit = column 0>
  <one line per component, in order of its first cell (row, then column):
   first row, first column, size, min column, min row, max column, max row>
"""
import os

import numpy as np
from scipy import ndimage

CROSS = np.array([[0, 1, 0], [1, 1, 1], [0, 1, 0]])


def components(cells, width, height):
    used = cells[:height, :width]
    labels, count = ndimage.label(used, structure=CROSS)
    found = []
    for k in range(1, count + 1):
        rows, cols = np.nonzero(labels == k)
        order = np.lexsort((cols, rows))
        found.append((int(rows[order[0]]), int(cols[order[0]]), len(rows),
                      int(cols.min()), int(rows.min()), int(cols.max()), int(rows.max())))
    found.sort()
    return found


def row_hex(row):
    bits = ''.join('1' if v else '0' for v in row)
    return '%032x' % int(bits, 2)


def main():
    rng = np.random.default_rng(20240611)
    cases = []
    # Dense and sparse full maps, maps narrower or shorter than 128 (active
    # junk beyond their edges), single rows and columns, and the case where
    # column 127 of one row and column 0 of the next are both active.
    for name, width, height, density in [
        ('sparse-128x40', 128, 40, 0.25), ('full-half', 128, 128, 0.5), ('full-dense', 128, 128, 0.62),
        ('full-critical', 128, 128, 0.59),
        ('narrow-44x36', 44, 36, 0.5), ('narrow-88x72', 88, 72, 0.58), ('narrow-127x128', 127, 128, 0.5),
        ('short-128x1', 128, 1, 0.6), ('tall-1x128', 1, 128, 0.6), ('tiny-1x1', 1, 1, 1.0),
        ('empty-0x0', 0, 0, 0.5), ('sparse-64x64', 64, 64, 0.1), ('isolated-checker', 48, 40, None),
        ('stripes-wrap', 128, 128, 'stripes'), ('edge-wrap-narrow', 40, 30, 'edges'),
    ]:
        if density is None:
            cells = np.indices((128, 128)).sum(axis=0) % 2 == 0
        elif density == 'stripes':
            # Column 127 of every row and column 0 of every row: stripes that
            # touch only when a labelling wraps around the row end.
            cells = np.zeros((128, 128), dtype=bool)
            cells[:, 127] = True
            cells[:, 0] = True
            cells[::3, 60] = True
        elif density == 'edges':
            cells = rng.random((128, 128)) < 0.5
            cells[:, width - 1] = True
            cells[:, width] = True
            cells[height, :] = True
        else:
            cells = rng.random((128, 128)) < density
        cases.append((name, width, height, cells))
    for k in range(8):
        width = int(rng.integers(1, 129))
        height = int(rng.integers(1, 129))
        cases.append(('random-%d' % k, width, height, rng.random((128, 128)) < rng.uniform(0.3, 0.65)))

    out = []
    for name, width, height, cells in cases:
        found = components(cells, width, height)
        largest = max((f[2] for f in found), default=0)
        out.append('map %s %d %d %d %d' % (name, width, height, len(found), largest))
        out.extend(row_hex(row) for row in cells)
        out.extend('%d %d %d %d %d %d %d' % f for f in found)
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'block_map_labels.txt')
    with open(path, 'w') as f:
        f.write('\n'.join(out) + '\n')


main()
