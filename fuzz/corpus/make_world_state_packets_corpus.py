#!/usr/bin/python3
"""Writes the seed corpus of the world state fuzz target: runs of packets
(u16-prefixed whole RTP packets) cut from the sample recording, and a few
hand-built frames (deletion lists, alarm flags, time running backwards)."""
import os
import struct

from capture_payloads import udp_payloads

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HERE = os.path.join(ROOT, "fuzz", "corpus", "world_state_packets")
SAMPLE = os.path.join(ROOT, "data", "samples", "mob-scene.pcap")


def sample_packets():
    return udp_payloads(SAMPLE)


def rtp(seq, time, marker, payload):
    return struct.pack(">BBHII", 0x80, (0x80 if marker else 0) | 98, seq, time, 0x11223344) + payload


def tag(tid, payload):
    return struct.pack(">I", (tid << 16) | len(payload)) + payload


def run(packets):
    return b"".join(struct.pack(">H", len(p)) + p for p in packets)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(HERE, exist_ok=True)
    packets = sample_packets()
    for start, count in ((0, 40), (310, 30), (390, 25), (660, 30)):
        write("sample-%d-%d" % (start, count), run(packets[start:start + count]))
    frame = tag(1, struct.pack(">HHH", 0, 704, 576))
    flags = lambda f: tag(2, struct.pack(">H", int("{:016b}".format(f)[::-1], 2)))
    write("alarm-flags", run([rtp(1, 3600, True, frame + flags(0x0001)),
                              rtp(2, 7200, True, frame + flags(0x4001)),
                              rtp(3, 10800, True, frame)]))
    write("deletion-lists", run([packets[0], rtp(9, 3600, True, frame + tag(63, struct.pack(">III", 1, 2, 4))
                                               + tag(64, struct.pack(">I", 1)))]))
    write("time-backwards", run(packets[:6] + [rtp(7, 10, True, frame)]))


if __name__ == "__main__":
    main()
