#!/usr/bin/python3
# Writes the seed corpus of fuzz/overlay_display.cpp from the committed live
# sample: runs of its packets, each after its 2-byte length, behind the byte
# of display flags.
import os
import struct

from capture_payloads import udp_payloads

here = os.path.dirname(os.path.abspath(__file__))
recording = os.path.join(here, '..', '..', 'data', 'samples', 'mob-scene.pcap')
d = os.path.join(here, 'overlay_display')


def run(flags, chosen):
    return bytes([flags]) + b''.join(struct.pack('>H', len(p)) + p for p in chosen)


packets = udp_payloads(recording)
# The rail crossing and the fall lie between 12.5 s and 16 s (25 frames a
# second, about one packet each).
fall = 12 * 26
cases = [run(7, packets[:30]), run(1, packets[:30]), run(2, packets[fall:fall + 90]), run(7, packets[fall:fall + 90])]
os.makedirs(d, exist_ok=True)
for i, data in enumerate(cases):
    with open(os.path.join(d, 'seed%d' % i), 'wb') as f:
        f.write(data)
