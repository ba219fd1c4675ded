#!/usr/bin/env bash
# The visitor's screen reader: the desktop that kiolan-kiosk-setup writes, run
# under Xvfb as the visitor's session runs it (its own D-Bus session bus, openbox
# with the set-up's configuration). Ctrl+Alt+S typed (xdotool) starts Orca on
# that display; typed again, it ends it.
#
#   screen_reader.sh BUILD_DIR   installs the kiosk files of that build into a
#                                staging folder and sets up a temporary root
set -euo pipefail
build=${1:?build folder}
for tool in orca openbox Xvfb xdotool xprop dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is missing: run scripts/install-deps.sh"; exit 77; }
done
work=$(mktemp -d /tmp/kiolan-screen-reader-test.XXXXXX)
pids=()
# The processes of the session's home: the daemons it started (sound and
# speech servers, the accessibility bus) leave its process group.
session_processes() {
  local pid
  for pid in $(pgrep -u "$(id -u)"); do
    grep -qxzF "HOME=$work/home" "/proc/$pid/environ" 2>/dev/null && echo "$pid"
  done
  return 0
}
cleanup() {
  local i left
  # The session (a process group of its own) first, then the X server.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -- "${pids[i]}" 2>/dev/null || true; done
  left=$(session_processes)
  # shellcheck disable=SC2086 # a list of process ids
  if [ -n "$left" ]; then kill $left 2>/dev/null || true; fi
  for _ in $(seq 1 50); do
    left=$(session_processes)
    [ -z "$left" ] && break
    sleep 0.1
  done
  # shellcheck disable=SC2086
  if [ -n "$left" ]; then kill -KILL $left 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
# shellcheck source=virtual_display.sh
. "$(dirname "$0")/virtual_display.sh"

stage=$work/stage
cmake --install "$build" --component kiosk --prefix "$stage" >/dev/null
root=$work/root
mkdir -p "$root"
"$stage/sbin/kiolan-kiosk-setup" --root "$root" >"$work/setup.out"
desktop=$root/etc/kiolan/visitor-desktop
openbox_config=$root/etc/kiolan/visitor-openbox.xml
[ -f "$openbox_config" ] || fail "the set-up wrote no openbox configuration: $(cat "$work/setup.out")"
# The desktop as written, with its configuration's path under the root, and
# openbox telling (its start-up command) once it has grabbed its keys.
sed -e "s|/etc/kiolan/visitor-openbox.xml|$openbox_config|" \
  -e "s|openbox --sm-disable|openbox --startup 'touch $work/ready' --sm-disable|" "$desktop" >"$work/visitor-desktop"
grep -q "touch $work/ready" "$work/visitor-desktop" || fail "the visitor's desktop starts no openbox: $(cat "$desktop")"

start_virtual_display "$work" -screen 0 1024x768x24
pids+=("$xvfb_pid")

# The session's environment as kiolan-visitor-desktop makes it: no bus of the
# caller's, a home of its own.
mkdir -p "$work/home"
setsid env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home" USER="$(id -un)" LANG=C.UTF-8 DISPLAY="$display" \
  /bin/sh "$work/visitor-desktop" </dev/null >"$work/desktop.log" 2>&1 &
pids+=(-$!)
for _ in $(seq 1 300); do
  [ -e "$work/ready" ] && break
  sleep 0.1
done
[ -e "$work/ready" ] || fail "openbox did not start in the visitor's desktop: $(cat "$work/desktop.log")"

# The Orca processes on this display (Orca keeps one per account, whatever the display).
orcas() {
  local pid
  for pid in $(pgrep -x -u "$(id -u)" orca); do
    grep -qxzF "DISPLAY=$display" "/proc/$pid/environ" 2>/dev/null && echo "$pid"
  done
  return 0
}
# Waits until Orca runs on the display (WANT yes) or does not (no).
wait_for_orca() {
  local want=$1
  for _ in $(seq 1 300); do
    if [ -n "$(orcas)" ]; then [ "$want" = yes ] && return 0; else [ "$want" = no ] && return 0; fi
    sleep 0.1
  done
  return 1
}

[ -z "$(orcas)" ] || fail "Orca ran before the chord"
DISPLAY=$display xdotool key ctrl+alt+s
wait_for_orca yes || fail "Ctrl+Alt+S started no Orca: $(cat "$work/desktop.log")"
read -r pid _ <<<"$(orcas)"
# Orca is up once it speaks: the session's speech server (started for it by
# speech-dispatcher's client) listens in the session's runtime folder.
for _ in $(seq 1 300); do
  [ -S "$work/home/.kiolan-runtime/speech-dispatcher/speechd.sock" ] && break
  sleep 0.1
done
[ -S "$work/home/.kiolan-runtime/speech-dispatcher/speechd.sock" ] ||
  fail "Orca never reached speech-dispatcher: $(cat "$work/desktop.log")"
kill -0 "$pid" 2>/dev/null || fail "Orca ended by itself: $(cat "$work/desktop.log")"
# It runs in the session: on its bus, with the toolkits' accessibility on.
grep -qzE '^DBUS_SESSION_BUS_ADDRESS=.' "/proc/$pid/environ" || fail "Orca runs without the session's bus"
grep -qxzF 'QT_ACCESSIBILITY=1' "/proc/$pid/environ" || fail "the session's programs do not expose themselves"
echo "Ctrl+Alt+S started Orca (process $pid) on $display"

DISPLAY=$display xdotool key ctrl+alt+s
wait_for_orca no || fail "Ctrl+Alt+S again did not end Orca: $(cat "$work/desktop.log")"
echo "Ctrl+Alt+S again ended it"
