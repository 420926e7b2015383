#!/bin/sh
# gunwale dump at 64 times the sample recording beside dd writing the same
# bytes: builds the long capture on tmpfs (the sample's packets repeated, the
# capture clock moved on by the sample's span each time), then times, in
# interleaved rounds pinned to one core (the order of the pair alternating),
# the dump and dd copying the finished account, both into a file on tmpfs
# and into /dev/null. Prints per target the median rates in MB of account
# text per second and the median of the per-round ratios with its spread
# (lower and upper quartile, least and most).
#   bench/dump_against_dd.sh [GUNWALE] [ROUNDS] [CORE]
set -eu
cd "$(dirname "$0")/.."
gunwale=${1:-build/tools/gunwale}
rounds=${2:-21}
core=${3:-2}
times=64
sample=data/samples/mob-scene.pcap
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/dump_against_dd.XXXXXX")
trap 'rm -rf "$work"' EXIT

. bench/pinned_rounds.sh
longCapture "$sample" "$work/long.pcap" "$times"
"$gunwale" dump "$work/long.pcap" "$work/account.txt"

python3 - "$gunwale" "$work" "$rounds" "$core" <<'PY'
import os, subprocess, sys, time
gunwale, work, rounds, core = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
account = os.path.join(work, 'account.txt')
mb = os.path.getsize(account) / 1e6

def timed(argv, out=None):
    sink = open(out, 'wb') if out else None
    t0 = time.perf_counter()
    subprocess.run(['taskset', '-c', core] + argv, check=True, stdout=sink)
    t = time.perf_counter() - t0
    if sink: sink.close()
    return t

def median(xs):
    s = sorted(xs); n = len(s)
    return s[n // 2] if n % 2 else (s[n // 2 - 1] + s[n // 2]) / 2

def quartiles(xs):
    s = sorted(xs); n = len(s)
    return s[n // 4], s[(3 * n) // 4]

targets = [('tmpfs file', os.path.join(work, 'again.txt'), os.path.join(work, 'copy.txt')),
           ('/dev/null', '/dev/null', '/dev/null')]
print('account %.1f MB, %d interleaved rounds on core %s' % (mb, rounds, core))
for name, dumpOut, ddOut in targets:
    dumps, dds, ratios = [], [], []
    for i in range(rounds):
        runDump = lambda: timed([gunwale, 'dump', os.path.join(work, 'long.pcap'), dumpOut])
        runDd = lambda: timed(['dd', 'if=' + account, 'of=' + ddOut, 'bs=64k', 'status=none'])
        if i % 2 == 0:
            d = runDump(); e = runDd()
        else:
            e = runDd(); d = runDump()
        dumps.append(d); dds.append(e); ratios.append(d / e)
    q1, q3 = quartiles(ratios)
    print('%-10s dump %7.1f MB/s (%.3f s)  dd %7.1f MB/s (%.3f s)  dump/dd %.2fx [quartiles %.2f-%.2f, range %.2f-%.2f]'
          % (name, mb / median(dumps), median(dumps), mb / median(dds), median(dds), median(ratios),
             q1, q3, min(ratios), max(ratios)))
PY
