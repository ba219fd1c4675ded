#!/usr/bin/env bash
# Makes the README's pictures again from the real program on the demo
# database, each under an Xvfb server of its own screen size:
#   docs/visitor-login-1366x768.png    the visitor login at 1366 x 768
#   docs/visitor-login-1920x1080.png   the same at 1920 x 1080, with a logo
#   docs/survey.png                    the visit survey, "Emploi" ticked
#   docs/counter-strip.png             the counter strip of the session that follows
# Builds what is missing and starts a private database server, as demo.sh does.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIOLAN_BUILD_DIR:-$top/build}
work=$(mktemp -d /tmp/kiolan-screenshots.XXXXXX)
docs=$top/docs

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
port=$("$top/scripts/free-port.sh")
"$top/scripts/db-server.sh" start "$work/db" "$port"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$top/scripts/db-server.sh" stop "$work/db" || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# shellcheck source=/dev/null
source "$work/db/env.sh"

# A fresh demo database and workstation folder for each picture, so that no
# session of an earlier one is left open.
prepare_station() {
  "$top/scripts/db-server.sh" load "$work/db" kiolan_demo "$top/db/schema.sql" "$top/db/demo.sql" >/dev/null
  rm -rf "$work/poste"
  mkdir -p "$work/poste"
  "$top/scripts/demo-station.sh" "$build" "$work/poste" "$work/db" >/dev/null
}

# Starts Xvfb with one screen of that size and kiolan on it; sets display.
start_kiolan() {
  local size=$1
  rm -f "$work/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
  done
  display=:$(head -n 1 "$work/display")
  (cd "$work/poste" && DISPLAY=$display exec "$build/kiolan") >>"$work/kiolan.log" 2>&1 &
  pids+=($!)
  # The full-screen visitor login, once the waiting window is over.
  for _ in $(seq 1 300); do
    DISPLAY=$display xwininfo -root -children 2>/dev/null | grep -q "\"Kiolan\".* ${size}+0+0" && break
    sleep 0.1
  done
  DISPLAY=$display xwininfo -root -children | grep -q "\"Kiolan\".* ${size}+0+0" || {
    echo "kiolan did not show the visitor login at $size; see its log:" >&2
    cat "$work/kiolan.log" >&2
    exit 1
  }
  # Painted and settled.
  sleep 1
}

stop_kiolan() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
}

keys() { DISPLAY=$display xdotool "$@"; sleep 0.3; }

# A small PNG of the screen, or of a part of it (WxH+X+Y).
shoot() {
  local file=$1 crop=${2:-} shot=$work/shot.png
  DISPLAY=$display import -window root "$shot"
  [ -z "$crop" ] || convert "$shot" -crop "$crop" +repage "$shot"
  convert "$shot" -resize '1280x1280>' -strip +dither -colors 64 "PNG8:$docs/$file"
  echo "docs/$file"
}

prepare_station
start_kiolan 1366x768
shoot visitor-login-1366x768.png
stop_kiolan

# The espace's own logo, drawn for the demo.
convert -size 360x120 xc:'#1d5e8c' -font DejaVu-Sans -fill white -pointsize 38 -gravity center \
  -annotate 0 'Médiathèque' "$work/poste/logo.png"
printf '[display]\nlogo=logo.png\n' >>"$work/poste/kiolan.ini"
start_kiolan 1920x1080
shoot visitor-login-1920x1080.png
stop_kiolan

# The survey after the visitor's login, "Emploi" ticked (the keyboard starts on
# "Bureautique"); then, ten boxes further, "Valider" and the counter strip.
prepare_station
start_kiolan 1366x768
keys type --delay 50 visiteur
keys key Tab
keys type --delay 50 visiteur
keys key Return
sleep 3
keys key Tab
keys key space
sleep 1
shoot survey.png
for _ in $(seq 1 10); do keys key Tab; done
keys key Return
sleep 3
shoot counter-strip.png "319x200+$((1366 - 319))+0"
stop_kiolan
