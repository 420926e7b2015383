#!/usr/bin/python3
"""Writes region_table.txt: random cell maps with their 4-connected
regions as scipy.ndimage.label finds them (labels in raster order of the
first cell), each with its cell count and whether it encloses a hole.

Per map: a line "map COLUMNS ROWS SEED", ROWS lines of cells ('.' empty,
'#' occupied, 'A' occupied with the alarm bit), then "regions N" and N
lines "CELLS HOLES ALARM"."""
import os

import numpy as np
from scipy import ndimage

HERE = os.path.dirname(os.path.abspath(__file__))
FOUR = [[0, 1, 0], [1, 1, 1], [0, 1, 0]]

lines = []
for seed, (cols, rows, density) in enumerate([(12, 8, 0.35), (16, 10, 0.5), (20, 12, 0.6), (9, 9, 0.7),
                                              (30, 6, 0.45), (128, 4, 0.5), (24, 16, 0.55), (10, 20, 0.4)]):
    rng = np.random.default_rng(1000 + seed)
    occupied = rng.random((rows, cols)) < density
    alarm = occupied & (rng.random((rows, cols)) < 0.1)
    labels, n = ndimage.label(occupied, structure=FOUR)
    lines.append(f"map {cols} {rows} {seed}")
    for r in range(rows):
        lines.append("".join("A" if alarm[r, c] else "#" if occupied[r, c] else "." for c in range(cols)))
    lines.append(f"regions {n}")
    for k in range(1, n + 1):
        mask = labels == k
        filled = ndimage.binary_fill_holes(mask)
        holes = int((filled & ~mask).any())
        lines.append(f"{int(mask.sum())} {holes} {int((alarm & mask).any())}")

with open(os.path.join(HERE, "region_table.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
