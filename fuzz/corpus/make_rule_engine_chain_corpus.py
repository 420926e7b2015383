#!/usr/bin/python3
# Writes the seed corpus of fuzz/rule_engine_chain.cpp from the committed
# live sample: its first packets, each after its 2-byte length, behind the
# byte that chooses rules on or off and a reset half-way.
import os
import struct

from capture_payloads import udp_payloads

here = os.path.dirname(os.path.abspath(__file__))
recording = os.path.join(here, '..', '..', 'data', 'samples', 'mob-scene.pcap')
d = os.path.join(here, 'rule_engine_chain')


def run(first, chosen):
    return bytes([first]) + b''.join(struct.pack('>H', len(p)) + p for p in chosen)


all_packets = udp_payloads(recording)
# The sample's alarm starts at about 15.5 s; take frames around it too.
middle = len(all_packets) // 2
cases = [run(0, all_packets[:40]), run(1, all_packets[:40]), run(2, all_packets[:80]),
         run(0, all_packets[middle:middle + 60])]
os.makedirs(d, exist_ok=True)
for i, data in enumerate(cases):
    with open(os.path.join(d, 'seed%d' % i), 'wb') as f:
        f.write(data)
