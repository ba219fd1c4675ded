#!/usr/bin/env bash
# Runs a test program on an Xvfb server of its own with one screen of the
# given size (WIDTHxHEIGHT), on a display number Xvfb picks among the free ones.
set -euo pipefail
size=$1
shift
fd_file=$(mktemp)
trap 'rm -f "$fd_file"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null; wait 2>/dev/null || true' EXIT
Xvfb -displayfd 3 -nolisten tcp -screen 0 "${size}x24" 3>"$fd_file" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$fd_file" ] && break
  kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
display=$(head -n 1 "$fd_file")
[ -n "$display" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
DISPLAY=":$display" QT_QPA_PLATFORM=xcb KIOLAN_TEST_SCREEN="$size" "$@"
