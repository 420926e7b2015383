#!/bin/sh
# gunwale dump at 64 times the sample recording beside dd writing the same
# bytes and, when tshark is on PATH, beside `tshark -V` reading the same
# capture: builds the long capture on tmpfs (the sample's packets repeated,
# the capture clock moved on by the sample's span each time), then times, in
# interleaved rounds pinned to the same cores (the order of the contenders
# reversed every other round), the dump, dd copying the finished account and
# tshark, each into a new file on tmpfs and into /dev/null. Prints per target
# the median times (and rates in MB of account text per second), the median
# of the per-round ratios dump/dd and tshark/dump with their spread (lower
# and upper quartile, least and most). CORES is a taskset list: on one core
# the dump writes its file itself, on two or more a thread of its own does.
#   bench/dump_against_dd_and_tshark.sh [GUNWALE] [ROUNDS] [CORES]
set -eu
cd "$(dirname "$0")/.."
gunwale=${1:-build/tools/gunwale}
rounds=${2:-21}
cores=${3:-2}
times=64
sample=data/samples/mob-scene.pcap
base=/dev/shm
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/dump_against_dd_and_tshark.XXXXXX")
trap 'rm -rf "$work"' EXIT

. bench/pinned_rounds.sh
longCapture "$sample" "$work/long.pcap" "$times"
"$gunwale" dump "$work/long.pcap" "$work/account.txt"
tshark=$(command -v tshark || true)

python3 - "$gunwale" "$work" "$rounds" "$cores" "$tshark" <<'PY'
import os, subprocess, sys, time
gunwale, work, rounds, cores, tshark = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
capture = os.path.join(work, 'long.pcap')
account = os.path.join(work, 'account.txt')
mb = os.path.getsize(account) / 1e6

def timed(argv, out, stdout=None):
    # Each run writes a new file: the last run's is removed untimed, so that
    # none pays for freeing another's pages.
    if os.path.isfile(out): os.unlink(out)
    sink = open(stdout, 'wb') if stdout else subprocess.DEVNULL
    t0 = time.perf_counter()
    subprocess.run(['taskset', '-c', cores] + argv, check=True, stdout=sink, stderr=subprocess.DEVNULL)
    t = time.perf_counter() - t0
    if stdout: sink.close()
    return t

def median(xs):
    s = sorted(xs); n = len(s)
    return s[n // 2] if n % 2 else (s[n // 2 - 1] + s[n // 2]) / 2

def spread(xs):
    s = sorted(xs); n = len(s)
    return '%.2fx [quartiles %.2f-%.2f, range %.2f-%.2f]' % (median(s), s[n // 4], s[(3 * n) // 4], s[0], s[-1])

# name, and the command, its output file and the file its standard output
# goes to, given the output file: the dump and dd name it, tshark writes to
# its standard output.
contenders = [('dump', lambda out: ([gunwale, 'dump', capture, out], out)),
              ('dd', lambda out: (['dd', 'if=' + account, 'of=' + out, 'bs=64k', 'status=none'], out))]
if tshark:
    contenders.append(('tshark', lambda out: ([tshark, '-V', '-r', capture], out, out)))
targets = [('tmpfs file', lambda name: os.path.join(work, name + '.out')), ('/dev/null', lambda name: '/dev/null')]
print('account %.1f MB, %d interleaved rounds on cores %s%s'
      % (mb, rounds, cores, '' if tshark else '; tshark not on PATH, not timed'))
for target, outOf in targets:
    seconds = {name: [] for name, _ in contenders}
    for i in range(rounds):
        order = contenders if i % 2 == 0 else contenders[::-1]
        for name, command in order:
            seconds[name].append(timed(*command(outOf(name))))
    print('%s:' % target)
    for name, _ in contenders:
        t = median(seconds[name])
        rate = '  %7.1f MB/s of the account' % (mb / t) if name != 'tshark' else ''
        print('  %-7s %.3f s%s' % (name, t, rate))
    print('  dump/dd     %s' % spread([d / e for d, e in zip(seconds['dump'], seconds['dd'])]))
    if tshark:
        print('  tshark/dump %s' % spread([s / d for s, d in zip(seconds['tshark'], seconds['dump'])]))
PY
