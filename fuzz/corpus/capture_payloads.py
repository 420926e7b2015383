"""The UDP payloads (whole RTP packets) of a classic pcap capture with
Ethernet, IPv4 and UDP framing, in capture order."""
import struct


def udp_payloads(path):
    with open(path, 'rb') as f:
        data = f.read()
    magic = struct.unpack('<I', data[:4])[0]
    order = '<' if magic in (0xA1B2C3D4, 0xA1B23C4D) else '>'
    at = 24
    out = []
    while at + 16 <= len(data):
        _, _, captured, _ = struct.unpack(order + 'IIII', data[at:at + 16])
        frame = data[at + 16:at + 16 + captured]
        at += 16 + captured
        # Ethernet, IPv4 (its header length), UDP.
        ip = 14
        udp = ip + (frame[ip] & 0x0F) * 4
        out.append(frame[udp + 8:])
    return out
