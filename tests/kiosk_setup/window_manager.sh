#!/usr/bin/env bash
# The kiosk session's openbox configuration holds no key binding: under Xvfb,
# with openbox started as the session starts it, Alt+Tab and Alt+F4 typed
# (xdotool) reach the focused window instead of being taken by openbox, and
# nothing asks the window to close. With openbox's own configuration Alt+F4
# does ask it: that run shows that the check sees a binding when there is one.
# A click inside a window reaches the window: openbox does not keep it.
#
#   window_manager.sh OPENBOX_CONFIG
set -euo pipefail
# openbox reads a relative path from another folder: it gets a full one.
config=$(realpath "${1:?openbox configuration file}")
work=$(mktemp -d /tmp/kiolan-openbox-test.XXXXXX)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
# shellcheck source=virtual_display.sh
. "$(dirname "$0")/virtual_display.sh"
for tool in Xvfb openbox xdotool xev xprop; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh"
done

start_virtual_display "$work" -screen 0 1024x768x24
pids+=("$xvfb_pid")
DISPLAY=$display
export DISPLAY
for _ in $(seq 1 100); do
  xprop -root >/dev/null 2>&1 && break
  sleep 0.1
done

# Types KEYS... to the focused window under openbox with CONFIG, then waits
# until xev, watching that window, shows a line that matches UNTIL (typing
# them again meanwhile when type_again is set). Leaves
# xev's output in $work/NAME.xev and the keys that reached the window in
# $work/NAME.keys. The X server delivers events in order, so a key typed
# before the one UNTIL waits for has arrived by then unless openbox took it.
type_keys() {
  local config=$1 name=$2 until=$3
  shift 3
  local again=${type_again:-}
  # openbox runs its start-up command once it has set itself up, key grabs
  # included.
  HOME=$work openbox --replace --sm-disable --config-file "$config" \
    --startup "touch $work/$name.ready" >"$work/$name.openbox" 2>&1 &
  local openbox=$!
  pids+=("$openbox")
  for _ in $(seq 1 200); do
    [ -e "$work/$name.ready" ] && break
    sleep 0.1
  done
  [ -e "$work/$name.ready" ] || fail "openbox did not start under $config: $(cat "$work/$name.openbox")"
  # xev's own window, which it alone watches, is the focused window.
  xev -name "$name" -event keyboard >"$work/$name.xev" 2>&1 &
  pids+=($!)
  local window
  window=$(timeout 20 xdotool search --sync --name "^$name\$" | head -n 1)
  [ -n "$window" ] || fail "the window $name did not appear"
  # An activation asked for while openbox still starts is lost: asked again.
  for _ in $(seq 1 100); do
    xdotool windowactivate "$window" 2>/dev/null || true
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] && break
    sleep 0.1
  done
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] ||
    fail "openbox did not focus the window $name: $(cat "$work/$name.openbox")"
  # xev watches once a typed key shows in its output.
  for _ in $(seq 1 100); do
    xdotool key a
    grep -q 'keysym 0x61, a)' "$work/$name.xev" && break
    sleep 0.1
  done
  xdotool key "$@"
  for _ in $(seq 1 100); do
    grep -q -- "$until" "$work/$name.xev" && break
    sleep 0.1
    [ -z "$again" ] || xdotool key "$@"
  done
  grep -q -- "$until" "$work/$name.xev" ||
    fail "xev never showed \"$until\" under $config; it showed: $(grep -E "^[A-Z][A-Za-z]* event|keysym" "$work/$name.xev" | tr -s " \n" " ")"
  grep -A2 '^KeyPress' "$work/$name.xev" | sed -n 's/.*keysym 0x[0-9a-f]*, \([A-Za-z0-9_]*\)).*/\1/p' |
    tr '\n' ' ' >"$work/$name.keys"
  # The next run starts a window manager of its own.
  kill "${pids[-1]}" "$openbox" 2>/dev/null || true
  wait "$openbox" 2>/dev/null || true
}

# Starts openbox with CONFIG, and xev watching the buttons in a window of its
# own; clicks inside that window until xev shows a press (openbox, which
# focuses the window on the press, may take a moment to start).
click_window() {
  local config=$1 name=$2
  HOME=$work openbox --replace --sm-disable --config-file "$config" \
    --startup "touch $work/$name.ready" >"$work/$name.openbox" 2>&1 &
  local openbox=$!
  pids+=("$openbox")
  for _ in $(seq 1 200); do
    [ -e "$work/$name.ready" ] && break
    sleep 0.1
  done
  [ -e "$work/$name.ready" ] || fail "openbox did not start under $config: $(cat "$work/$name.openbox")"
  xev -name "$name" -geometry 300x300 -event button >"$work/$name.xev" 2>&1 &
  pids+=($!)
  local window
  window=$(timeout 20 xdotool search --sync --name "^$name\$" | head -n 1)
  [ -n "$window" ] || fail "the window $name did not appear"
  for _ in $(seq 1 100); do
    xdotool mousemove --window "$window" 200 200 click 1
    grep -q '^ButtonPress' "$work/$name.xev" && break
    sleep 0.1
  done
  grep -q '^ButtonPress' "$work/$name.xev" ||
    fail "openbox kept every click inside the window under $config: $(grep -E "^[A-Z][A-Za-z]* event" "$work/$name.xev" | tr -s " \n" " ")"
  kill "${pids[-1]}" "$openbox" 2>/dev/null || true
  wait "$openbox" 2>/dev/null || true
}

click_window "$config" clicked
echo "with the kiosk's configuration a click inside a window reached it"

# z marks the end: Alt+Tab and Alt+F4 came before it.
type_keys "$config" kiosk 'keysym 0x7a, z)' alt+Tab alt+F4 z
kiosk=$(cat "$work/kiosk.keys")
echo "with the kiosk's configuration the window got: $kiosk"
[[ " $kiosk" == *" Tab "* ]] || fail "openbox took Alt+Tab"
[[ " $kiosk" == *" F4 "* ]] || fail "openbox took Alt+F4"
! grep -q '^ClientMessage' "$work/kiosk.xev" || fail "openbox asked the window to close"

# With openbox's own configuration Alt+F4 makes openbox ask the window to
# close (a ClientMessage): the check sees a binding when there is one.
if [ -f /etc/xdg/openbox/rc.xml ]; then
  # openbox may take a moment after its start-up to grab its keys.
  type_again=1 type_keys /etc/xdg/openbox/rc.xml bound '^ClientMessage' alt+F4
  echo "with openbox's own configuration Alt+F4 asked the window to close"
fi
echo "openbox takes no key in the kiosk session"
