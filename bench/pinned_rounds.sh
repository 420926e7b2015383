# Sourced by the comparison scripts beside it, from the repository's root,
# with set -eu and $work a scratch folder: the long capture they time and
# the interleaved rounds pinned to one core.

# longCapture SAMPLE TARGET TIMES: the sample's packets TIMES over into
# TARGET, the capture clock moved on by the sample's span each time.
longCapture() {
    python3 - "$1" "$2" "$3" <<'PY'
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
}

# pinnedRounds ROUNDS CORE FIRST SECOND: ROUNDS times the command FIRST, then
# SECOND (shell texts, evaluated at each run), each pinned to CORE; the time
# of every run in microseconds goes a line to $work/first and $work/second.
pinnedRounds() {
    : > "$work/first"
    : > "$work/second"
    round=0
    while [ "$round" -lt "$1" ]; do
        t0=$(date +%s%N)
        eval "taskset -c $2 $3"
        t1=$(date +%s%N)
        eval "taskset -c $2 $4"
        t2=$(date +%s%N)
        echo $(((t1 - t0) / 1000)) >> "$work/first"
        echo $(((t2 - t1) / 1000)) >> "$work/second"
        round=$((round + 1))
    done
}

# median FILE and total FILE of a file of numbers, one a line.
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
total() { awk '{ s += $1 } END { print s + 0 }' "$1"; }
