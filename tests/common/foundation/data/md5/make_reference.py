#!/usr/bin/python3
# Writes the reference digests the MD5 tests compare against:
#   md5_lengths.list  - "<length> <md5>" of the first 0..200 bytes of the pattern
#   hmac_keys.list    - "<key length> <hmac-md5>" of the message with keys of 0..130 bytes
import hashlib
import hmac
import os

here = os.path.dirname(os.path.abspath(__file__))
pattern = bytes((i * 31 + 7) & 0xFF for i in range(200))
message = b"Message authenticated with keys around the 64-byte block"

with open(os.path.join(here, "md5_lengths.list"), "w") as out:
    for n in range(201):
        out.write("%d %s\n" % (n, hashlib.md5(pattern[:n]).hexdigest()))

with open(os.path.join(here, "hmac_keys.list"), "w") as out:
    for n in range(131):
        key = bytes((i * 13 + 5) & 0xFF for i in range(n))
        out.write("%d %s\n" % (n, hmac.new(key, message, hashlib.md5).hexdigest()))
