#!/usr/bin/env bash
# The kiosk session's openbox configuration holds no key binding: under Xvfb,
# with openbox started as the session starts it, Alt+Tab and Alt+F4 typed
# (xdotool) reach the focused window instead of being taken by openbox. With
# openbox's own configuration, which binds Alt+Tab, it does not: that run
# shows that the check sees a binding when there is one.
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
for tool in Xvfb openbox xdotool xev xprop; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh"
done

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY

# Types KEYS... to the focused window under openbox with CONFIG and writes the
# keys that reached it to $work/NAME.keys: the KeyPress events that xev shows
# for its window, up to an end marker typed last. The X server delivers events in
# order, so what openbox did not take has arrived by then.
keys_reaching_window() {
  local config=$1 name=$2
  shift 2
  HOME=$work openbox --sm-disable --config-file "$config" >"$work/openbox.log" 2>&1 &
  local openbox=$!
  pids+=("$openbox")
  # openbox manages the screen once it names itself on the root window.
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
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
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] || fail "openbox did not focus the window $name"
  # xev watches once a typed key shows in its output.
  for _ in $(seq 1 100); do
    xdotool key a
    grep -q 'keysym 0x61, a)' "$work/$name.xev" && break
    sleep 0.1
  done
  xdotool key "$@" z
  for _ in $(seq 1 100); do
    grep -q 'keysym 0x7a, z)' "$work/$name.xev" && break
    sleep 0.1
  done
  grep -q 'keysym 0x7a, z)' "$work/$name.xev" || fail "the end marker did not arrive under $config"
  grep -A2 '^KeyPress' "$work/$name.xev" | sed -n 's/.*keysym 0x[0-9a-f]*, \([A-Za-z0-9_]*\)).*/\1/p' |
    tr '\n' ' ' >"$work/$name.keys"
  # The next run starts a window manager of its own.
  kill "${pids[-1]}" "$openbox" 2>/dev/null || true
  wait "$openbox" 2>/dev/null || true
  xprop -root -remove _NET_SUPPORTING_WM_CHECK 2>/dev/null || true
}

keys_reaching_window "$config" kiosk alt+Tab alt+F4
kiosk=$(cat "$work/kiosk.keys")
echo "with the kiosk's configuration the window got: $kiosk"
[[ " $kiosk" == *" Tab "* ]] || fail "openbox took Alt+Tab"
[[ " $kiosk" == *" F4 "* ]] || fail "openbox took Alt+F4"

if [ -f /etc/xdg/openbox/rc.xml ]; then
  keys_reaching_window /etc/xdg/openbox/rc.xml bound alt+Tab
  bound=$(cat "$work/bound.keys")
  echo "with openbox's own configuration the window got: $bound"
  [[ " $bound" != *" Tab "* ]] || fail "the check does not see openbox's Alt+Tab binding"
fi
echo "openbox takes no key in the kiosk session"
