#!/usr/bin/python3
"""Writes the seed inputs of the stream_dump fuzz target from the sample
recording: a flags byte, then packets, each behind a big-endian u16 length.

Seeds: the first frames, a frame whose block-tracking map travels in two
packets, frames around the man-overboard alarm, and the last frame.
"""
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stream_dump")


def rtp_packets(path):
    """The UDP payloads of a little-endian Ethernet/IPv4 pcap."""
    with open(path, "rb") as f:
        data = f.read()
    assert struct.unpack_from("<I", data, 0)[0] == 0xA1B2C3D4
    at = 24
    while at < len(data):
        _, _, caplen, _ = struct.unpack_from("<IIII", data, at)
        frame = data[at + 16:at + 16 + caplen]
        at += 16 + caplen
        yield frame[14 + 20 + 8:]


def frames(packets):
    """Packets grouped by RTP timestamp."""
    out = []
    for p in packets:
        ts = struct.unpack_from(">I", p, 4)[0]
        if out and out[-1][0] == ts:
            out[-1][1].append(p)
        else:
            out.append((ts, [p]))
    return [f[1] for f in out]


def seed(name, flags, packets):
    data = bytes([flags]) + b"".join(struct.pack(">H", len(p)) + p for p in packets)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


os.makedirs(HERE, exist_ok=True)
all_frames = frames(rtp_packets(os.path.join(ROOT, "data", "samples", "mob-scene.pcap")))
seed("first_frames", 0, [p for f in all_frames[0:3] for p in f])
seed("fragmented_map", 1, [p for f in all_frames[12:13] for p in f])
seed("alarm_raised", 0, [p for f in all_frames[387:390] for p in f])
seed("last_frame", 1, all_frames[-1])
# The second packet of a fragmented tag alone, and a bare RTP header.
seed("orphan_and_small", 0, [all_frames[12][1], all_frames[0][0][:12]])
