#!/usr/bin/env bash
# Writes the colour image database report of the bundled sample and a
# screenshot of it in a headless browser under build/colordb/, for people to
# look at. Needs Debian's chromium (apt-get install chromium); the tests do
# not run it.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
OUT=$ROOT/build/colordb
mkdir -p "$OUT"
"$ROOT/build/gcc/tools/gunwale" colordb report "$ROOT/data/samples/colour-images.txt" "$OUT/report.html"
chromium --headless --no-sandbox --disable-gpu --window-size=1280,2000 \
  --screenshot="$OUT/report.png" "file://$OUT/report.html"
echo "report: $OUT/report.html, screenshot: $OUT/report.png"
