#!/bin/sh
# gunwale analyse with the man-overboard task script beside plain analyse,
# on the sample recording and at 64 times it: builds the long capture in a
# temporary folder (the sample's packets repeated, the capture clock moved
# on by the sample's span each time), then times, in interleaved rounds
# pinned to one core, both commands on each capture, and prints the median
# times and their ratio. Each round runs the commands from the next of
# COPIES copies of the binary: on a virtual machine two copies of one
# binary can differ in speed by several percent (where their pages land),
# which a single copy would add to the ratio.
#   bench/analyse_script_against_plain.sh [GUNWALE] [ROUNDS] [CORE] [COPIES]
set -eu
cd "$(dirname "$0")/.."
gunwale=${1:-build/tools/gunwale}
rounds=${2:-15}
core=${3:-2}
copies=${4:-4}
times=64
sample=data/samples/mob-scene.pcap
script=data/scripts/man-overboard.evl
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. bench/pinned_rounds.sh
longCapture "$sample" "$work/long.pcap" "$times"
k=0
while [ "$k" -lt "$copies" ]; do
    cp "$gunwale" "$work/gunwale.$k"
    k=$((k + 1))
done
for capture in "$sample" "$work/long.pcap"; do
    # Both commands of a round from one copy ($round counts pinnedRounds'
    # rounds when the texts are evaluated).
    pinnedRounds "$rounds" "$core" \
        '"$work/gunwale.$((round % copies))" analyse "$capture" > /dev/null' \
        '"$work/gunwale.$((round % copies))" analyse --script "$script" "$capture" > /dev/null'
    plain=$(median "$work/first")
    withScript=$(median "$work/second")
    echo "$(basename "$capture") $plain $withScript" | awk '{
        printf "%s: analyse %.1f ms, analyse --script %.1f ms, ratio %.2fx\n", $1, $2 / 1000, $3 / 1000, $3 / $2 }'
done
