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

. bench/pinned_rounds.sh
longCapture "$sample" "$work/long.pcap" "$times"
"$gunwale" dump "$work/long.pcap" "$work/account.txt"
bytes=$(stat -c %s "$work/account.txt")

pinnedRounds "$rounds" "$core" '"$gunwale" dump "$work/long.pcap" "$work/again.txt"' \
    'dd if="$work/account.txt" of="$work/copy.txt" bs=64k status=none'
echo "$bytes $rounds $(total "$work/first") $(total "$work/second")" | awk '{
    mb = $1 / 1e6; dump = $3 / 1e6 / $2; dd = $4 / 1e6 / $2;
    printf "account %.1f MB; dump %.1f MB/s (%.3f s); dd %.1f MB/s (%.3f s); dump/dd %.2fx\n",
           mb, mb / dump, dump, mb / dd, dd, dump / dd }'
