#!/usr/bin/python3
# Writes the seed corpus of fuzz/match_pattern.cpp: the patterns the code
# uses, each over a text it is meant for.
import os

d = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'match_pattern')
cases = [
    (b"/[0123456789]+", 0, 0, b"/Rules/Task/3/Name"),
    (b"[ \t\n\r]*<Rules>", 0, 0, b"<?xml?>\n <Rules><Task/></Rules>"),
    (b"^[ \r\t\n]*/\\*[ \r\t\n]*", 0, 0, b" \n/* disabled */"),
    (b"[ \r\t\n]*\\*/[ \r\t\n]*$", 5, 0, b"body text */ \n"),
    (b"//@Task[ \t]+T:[0123456789]+[ \t]+V:[0123456789]+[ \t]+I:[0123456789]+[ \t]+\"[^\"]*\"[ \t]*{[\r\t]*\n",
     0, 0, b"//@Task T:1 V:2 I:3 \"name\" {\n"),
    (b"a.*b?c+[^x]*$", 1, 9, b"xaabccq"),
]
os.makedirs(d, exist_ok=True)
for i, (pattern, start, end, text) in enumerate(cases):
    with open(os.path.join(d, 'seed%d' % i), 'wb') as f:
        f.write(bytes([len(pattern), start, end]) + pattern + text)
