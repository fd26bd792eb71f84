#!/bin/sh
# Saves pictures of the server's window for review: a sample pool, a simulated farm of six slaves
# that join the pool and render it. Runs on a virtual X display (Xvfb) when there is one, else on
# Qt's offscreen platform.
#
#   scripts/screenshots.sh [OUTPUT_FOLDER]     (default: build/screenshots)
set -eu
cd "$(dirname "$0")/.."
output=${1:-build/screenshots}
scripts/setup.sh

if command -v Xvfb >/dev/null 2>&1; then
  display=:$((90 + $$ % 100))
  Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null || true' EXIT
  sleep 1
  DISPLAY=$display QT_QPA_PLATFORM=xcb build/tools/tessary-screenshots "$output"
else
  echo "Xvfb not found: using Qt's offscreen platform (apt-get install xvfb for a real display)" >&2
  QT_QPA_PLATFORM=offscreen build/tools/tessary-screenshots "$output"
fi
