#!/usr/bin/python3
"""Writes the seed corpora of the overlay objects and overlay frame fuzz
targets from the object decoder's seeds: each object or extension record (up
to 255 bytes) becomes one entry (kind byte, length byte, record), the object
ones twice, in two frames."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "object_decoder")
for TARGET in (os.path.join(HERE, "overlay_objects"), os.path.join(HERE, "overlay_frame")):
    os.makedirs(TARGET, exist_ok=True)
    for name in sorted(os.listdir(SOURCE)):
        data = open(os.path.join(SOURCE, name), "rb").read()
        if not data or data[0] not in (0, 1):
            continue
        record = data[1:256]
        entry = bytes([data[0] | 2, len(record)]) + record
        with open(os.path.join(TARGET, name), "wb") as f:
            f.write(entry * (2 if data[0] == 0 else 1))
