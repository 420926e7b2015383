#!/bin/sh
# gunwale dump at 64 times the sample recording beside dd writing the same
# bytes: builds the long capture in a temporary folder (the sample's packets
# repeated, the capture clock moved on by the sample's span each time), then
# times, in interleaved rounds pinned to one core, the dump into a file and
# dd copying the finished account into another, and prints both rates in MB
# of account text per second and their ratio.
#   bench/dump_against_dd.sh [GUNWALE] [ROUNDS] [CORE]
set -eu
cd "$(dirname "$0")/.."
gunwale=${1:-build/tools/gunwale}
rounds=${2:-5}
core=${3:-2}
times=64
sample=data/samples/mob-scene.pcap
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$sample" "$work/long.pcap" "$times" <<'EOF'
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
EOF

"$gunwale" dump "$work/long.pcap" "$work/account.txt"
bytes=$(stat -c %s "$work/account.txt")

now() { date +%s.%N; }
dumpTotal=0
ddTotal=0
i=0
while [ "$i" -lt "$rounds" ]; do
    t0=$(now)
    taskset -c "$core" "$gunwale" dump "$work/long.pcap" "$work/again.txt"
    t1=$(now)
    taskset -c "$core" dd if="$work/account.txt" of="$work/copy.txt" bs=64k status=none
    t2=$(now)
    dumpTotal=$(echo "$dumpTotal + $t1 - $t0" | bc -l)
    ddTotal=$(echo "$ddTotal + $t2 - $t1" | bc -l)
    i=$((i + 1))
done
echo "$bytes $rounds $dumpTotal $ddTotal" | awk '{
    mb = $1 / 1e6; dump = $3 / $2; dd = $4 / $2;
    printf "account %.1f MB; dump %.1f MB/s (%.3f s); dd %.1f MB/s (%.3f s); dump/dd %.2fx\n",
           mb, mb / dump, dump, mb / dd, dd, dump / dd }'
