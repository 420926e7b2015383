#!/bin/sh
# Remakes mob-scene-2s.dump.txt: the stream dump of the first two seconds of
# the sample recording, from the tools of a build folder (default build/gcc).
set -eu
cd "$(dirname "$0")/../../.."
build=${1:-build/gcc}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build/tools/make_sample_recording" --seconds 2 --seed 20240601 "$scratch/mob-scene-2s.pcap"
"$build/tools/gunwale" dump "$scratch/mob-scene-2s.pcap" tests/tools/data/mob-scene-2s.dump.txt
