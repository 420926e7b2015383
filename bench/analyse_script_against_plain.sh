#!/bin/sh
# gunwale analyse with the man-overboard task script beside plain analyse,
# on the sample recording and at 64 times it: builds the long capture in a
# temporary folder (the sample's packets repeated, the capture clock moved
# on by the sample's span each time), then times, in interleaved rounds
# pinned to one core, both commands on each capture, and prints the median
# times and their ratio.
#   bench/analyse_script_against_plain.sh [GUNWALE] [ROUNDS] [CORE]
set -eu
cd "$(dirname "$0")/.."
gunwale=${1:-build/tools/gunwale}
rounds=${2:-15}
core=${3:-2}
times=64
sample=data/samples/mob-scene.pcap
script=data/scripts/man-overboard.evl
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$sample" "$work/long.pcap" "$times" <<'PY'
import struct, sys
source, target, times = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = open(source, 'rb').read()
order = '<' if data[:4] == b'\xd4\xc3\xb2\xa1' else '>'
records, offset = [], 24
while offset + 16 <= len(data):
    seconds, micros, kept, whole = struct.unpack(order + 'IIII', data[offset:offset + 16])
    records.append((seconds, micros, whole, data[offset + 16:offset + 16 + kept]))
    offset += 16 + kept
span = records[-1][0] - records[0][0] + 1
with open(target, 'wb') as out:
    out.write(data[:24])
    for k in range(times):
        for seconds, micros, whole, body in records:
            out.write(struct.pack(order + 'IIII', seconds + k * span, micros, len(body), whole))
            out.write(body)
PY

now() { date +%s%N; }
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for capture in "$sample" "$work/long.pcap"; do
    : > "$work/plain"
    : > "$work/script"
    i=0
    while [ "$i" -lt "$rounds" ]; do
        t0=$(now)
        taskset -c "$core" "$gunwale" analyse "$capture" > /dev/null
        t1=$(now)
        taskset -c "$core" "$gunwale" analyse --script "$script" "$capture" > /dev/null
        t2=$(now)
        echo $(((t1 - t0) / 1000)) >> "$work/plain"
        echo $(((t2 - t1) / 1000)) >> "$work/script"
        i=$((i + 1))
    done
    plain=$(median "$work/plain")
    withScript=$(median "$work/script")
    echo "$(basename "$capture") $plain $withScript" | awk '{
        printf "%s: analyse %.1f ms, analyse --script %.1f ms, ratio %.2fx\n", $1, $2 / 1000, $3 / 1000, $3 / $2 }'
done
