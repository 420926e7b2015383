#!/usr/bin/python3
"""Builds the four canonical prefix codes of the metadata stream from their
code-length tables and writes huffman_codes.txt beside this script.

Lines:
  code <n> <symbol> <length> <word>      every symbol of code n
  unused <n> <prefix>                    a bit string that starts no code word
  run <n> <bits> <hex> <symbols...>      seeded random symbols and their packed bytes
"""
import os
import random
from fractions import Fraction

# (symbols in order, number of code words of length 1, 2, 3, ...)
CODES = {
    1: (list(range(256)), [1, 0, 1, 2, 2, 2, 4] + [16] * 15 + [4]),
    2: (list(range(256)), [0, 1, 0, 0, 8] + [16] * 15 + [7]),
    3: ([16, 15, 9, 0, 17, 23, 8, 25, 24, 7, 1, 31, 30, 29, 28, 27, 26, 22, 21, 20,
         19, 18, 14, 13, 12, 11, 10, 6, 5, 4, 3, 2],
        [1, 0, 2, 2, 3, 1, 1, 1, 1, 0, 0, 0, 12, 8]),
    4: ([2, 1, 0, 3, 4], [1, 1, 1, 2]),
}


def canonical(symbols, counts):
    assert sum(counts) == len(symbols)
    words = {}
    code = 0
    index = 0
    for length, n in enumerate(counts, start=1):
        for _ in range(n):
            words[symbols[index]] = format(code, "0%db" % length)
            code += 1
            index += 1
        code <<= 1
    return words


def unused_prefixes(words):
    """Minimal bit strings that are neither a code word nor a prefix of one
    and have no code word as prefix."""
    kraft = sum(Fraction(1, 2 ** len(w)) for w in words.values())
    if kraft == 1:
        return []
    prefixes = set()
    for w in words.values():
        for i in range(len(w)):
            prefixes.add(w[:i])
    wordset = set(words.values())
    result = []
    for p in sorted(prefixes, key=lambda s: (len(s), s)):
        for bit in "01":
            q = p + bit
            if q not in prefixes and q not in wordset:
                result.append(q)
    return result


def pack(bitstring):
    padded = bitstring + "0" * (-len(bitstring) % 8)
    return bytes(int(padded[i:i + 8], 2) for i in range(0, len(padded), 8))


def main():
    out = []
    rng = random.Random(20261231)
    for n, (symbols, counts) in CODES.items():
        words = canonical(symbols, counts)
        for s in sorted(words):
            out.append("code %d %d %d %s" % (n, s, len(words[s]), words[s]))
        for p in unused_prefixes(words):
            out.append("unused %d %s" % (n, p))
        for count in (1, 7, 40):
            run = [rng.choice(symbols) for _ in range(count)]
            bits = "".join(words[s] for s in run)
            out.append("run %d %d %s %s" % (n, len(bits), pack(bits).hex(),
                                           " ".join(str(s) for s in run)))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "huffman_codes.txt")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
