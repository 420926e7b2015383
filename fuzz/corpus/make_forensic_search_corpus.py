#!/usr/bin/python3
# Writes the seed corpus of fuzz/forensic_search.cpp from the committed
# recording in the stored form: its packets, each after its 2-byte length,
# behind the byte that picks the search, whole and as its first groups.
import os
import struct

from capture_payloads import udp_payloads

here = os.path.dirname(os.path.abspath(__file__))
recording = os.path.join(here, '..', '..', 'data', 'samples', 'mob-scene-recorded.pcap')
d = os.path.join(here, 'forensic_search')


def run(first, chosen):
    return bytes([first]) + b''.join(struct.pack('>H', len(p)) + p for p in chosen)


all_packets = udp_payloads(recording)
cases = [run(4 | mode, all_packets) for mode in (0, 2)] + [run(4 * (mode % 2) | mode, all_packets[:12]) for mode in range(4)]
os.makedirs(d, exist_ok=True)
for i, data in enumerate(cases):
    with open(os.path.join(d, 'seed%d' % i), 'wb') as f:
        f.write(data)
