#!/bin/sh
# Remakes mob-scene.pcap, the synthetic man-overboard recording, and
# mob-scene-recorded.pcap, the same scene in the stored form, and
# mob-scene-background.png, the picture of the scene, with the
# generator of tools/make_sample_recording (built into build/gcc by ./run).
# The output depends only on the generator's arguments (seed and length).
set -eu
cd "$(dirname "$0")/../.."
build=${1:-build/gcc}
"$build/tools/make_sample_recording" --seconds 30 --seed 20240601 \
    --recorded data/samples/mob-scene-recorded.pcap --background data/samples/mob-scene-background.png \
    data/samples/mob-scene.pcap
