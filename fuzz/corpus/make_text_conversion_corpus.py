#!/usr/bin/python3
# Writes the seed corpus of fuzz/text_conversion.cpp: a capacity byte, then
# a text (plain, multi-byte, broken UTF-8, XML specials and controls).
import os

d = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'text_conversion')
cases = [
    (64, b"plain ASCII text"),
    (8, "Gar\u00e7on \u20ac5 \u00a7 \U0001F600".encode('utf-8')),
    (3, b"abcd"),
    (32, b"\xe2\x82 cut \xc0\xaf overlong \xed\xa0\x80 surrogate \xf4\x90\x80\x80 high \xff"),
    (200, b"a<b&c>\"d'e &amp;lt; &sect; \x0c\x0e\x1b\x01\t\n\r end"),
]
os.makedirs(d, exist_ok=True)
for i, (capacity, text) in enumerate(cases):
    with open(os.path.join(d, 'seed%d' % i), 'wb') as f:
        f.write(bytes([capacity - 1]) + text)
