#!/usr/bin/env bash
# Runs the client on the demo database: installs what is missing, builds,
# starts a private MariaDB server loaded with db/schema.sql and db/demo.sql,
# prepares a workstation folder and starts kiolan. Without a display it runs
# under Xvfb, waits for the visitor login and saves a screenshot of it; with
# KIOLAN_DEMO_SECONDS it keeps the client running that many seconds more, for
# xdotool to drive. Ctrl+C in this terminal ends the demo, and so does ending
# the client whose process id is in $KIOLAN_DEMO_DIR/kiolan.pid.
#
# It builds only the programs it runs; scripts/test.sh builds everything.
#
# "scripts/demo.sh update" also starts an update server on loopback offering a
# signed version 1.3.0 to a workstation whose last run was 1.2.0: kiolan finds
# the update, relevo installs it and starts kiolan again.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIOLAN_BUILD_DIR:-$top/build}
demo=${KIOLAN_DEMO_DIR:-/tmp/kiolan-demo}
mode=${1:-}
seconds=${KIOLAN_DEMO_SECONDS:-0}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "KIOLAN_DEMO_SECONDS must be a number of seconds: $seconds" >&2; exit 2; }
# The longest wait for the visitor login under Xvfb.
login_wait=120
case "$mode" in
  "") targets="kiolan kiolan-config" ;;
  update) targets="kiolan kiolan-config relevo relevo-publish" ;;
  *)
    echo "Usage: scripts/demo.sh [update]" >&2
    exit 2
    ;;
esac

"$top/scripts/install-deps.sh"
# A server left by an earlier demo in this folder is stopped first.
mkdir -p "$demo"
"$top/scripts/db-server.sh" stop "$demo/db" || true
# The database server's port: a free one, unless one is asked for. A port asked
# for that is taken is said in one line, before the build, rather than in the
# server's log after it.
if [ -n "${KIOLAN_DEMO_DB_PORT:-}" ]; then
  port=$KIOLAN_DEMO_DB_PORT
  "$top/scripts/free-port.sh" "$port" || {
    echo "The port $port (KIOLAN_DEMO_DB_PORT) is taken: set KIOLAN_DEMO_DB_PORT to a free port, or unset it to let the demo choose one." >&2
    exit 1
  }
else
  port=$("$top/scripts/free-port.sh")
fi
KIOLAN_BUILD_TARGETS=$targets "$top/scripts/build.sh"

"$top/scripts/db-server.sh" start "$demo/db" "$port"
# shellcheck source=/dev/null
source "$demo/db/env.sh"
"$top/scripts/db-server.sh" load "$demo/db" kiolan_demo "$top/db/schema.sql" "$top/db/demo.sql"

station=$demo/poste

# The processes running the workstation folder's own kiolan or relevo (or only
# the programs named): relevo starts kiolan again by itself, so they are found
# by their executable's path.
station_pids() {
  local exe path name names=("$@")
  [ $# -gt 0 ] || names=(kiolan relevo)
  for exe in /proc/[0-9]*/exe; do
    path=$(readlink "$exe" 2>/dev/null) || continue
    for name in "${names[@]}"; do
      if [ "$path" = "$station/$name" ]; then
        exe=${exe#/proc/}
        echo "${exe%/exe}"
      fi
    done
  done
}

pids=()
cleanup() {
  for pid in "${pids[@]}" $(station_pids); do kill "$pid" 2>/dev/null || true; done
  rm -f "$demo/kiolan.pid"
  "$top/scripts/db-server.sh" stop "$demo/db" || true
}
trap cleanup EXIT
# Ctrl+C or a kill ends the script, whose exit cleans up.
trap 'exit 130' INT TERM

# The workstation's folder: configuration files and local settings that point
# the desktop lock and the power buttons at harmless stand-ins.
mkdir -p "$station"
"$top/scripts/demo-station.sh" "$build" "$station" "$demo/db"

client=$build/kiolan
if [ "$mode" = update ]; then
  port=$("$top/scripts/free-port.sh")
  "$top/scripts/demo-update.sh" "$build" "$station" "$demo" "$port"
  python3 -m http.server --bind 127.0.0.1 --directory "$demo/update-server" "$port" >"$demo/update-server.log" 2>&1 &
  pids+=($!)
  # The client runs from the workstation folder, which relevo updates.
  client=$station/kiolan
fi

# What the update changed, once relevo has ended.
report_update() {
  [ "$mode" = update ] || return 0
  for _ in $(seq 1 60); do
    [ -e "$station/LISEZMOI-1.3.0.txt" ] && [ ! -e "$station/ancien-module.txt" ] && [ -n "$(station_pids kiolan)" ] &&
      [ -z "$(station_pids relevo)" ] && break
    sleep 1
  done
  if [ -e "$station/LISEZMOI-1.3.0.txt" ] && [ ! -e "$station/ancien-module.txt" ]; then
    echo "Update installed: ancien-module.txt removed, LISEZMOI-1.3.0.txt installed," \
      "kiolan running again from $station (process $(station_pids kiolan | tr '\n' ' '))"
  else
    echo "The update was not installed; see $demo/kiolan.log" >&2
    return 1
  fi
}

if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  (cd "$station" && exec "$client") &
  pids+=($!)
  echo "$!" >"$demo/kiolan.pid"
  echo "Started kiolan on $DISPLAY. To end the demo: Ctrl+C here, or from another terminal"
  echo "  kill \"\$(cat $demo/kiolan.pid)\""
  wait "${pids[-1]}" || true
  # After an update the client runs again, started by relevo.
  while [ -n "$(station_pids)" ]; do sleep 1; done
else
  # Xvfb picks a free display number and writes it to descriptor 3.
  rm -f "$demo/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$demo/display" >"$demo/xvfb.log" 2>&1 &
  pids+=($!)
  # Up to a minute: on a busy machine Xvfb takes its time.
  for _ in $(seq 1 600); do
    [ -s "$demo/display" ] && DISPLAY=:$(head -n 1 "$demo/display") xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  display=:$(head -n 1 "$demo/display")
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start; see $demo/xvfb.log" >&2; exit 1; }
  (cd "$station" && DISPLAY=$display exec "$client") >"$demo/kiolan.log" 2>&1 &
  pids+=($!)
  # relevo ends this client during an update: no job report for it.
  disown "${pids[-1]}"
  if [ "$mode" = update ]; then
    # relevo's window is up from about the third second to the eighteenth.
    sleep 8
    DISPLAY=$display import -window root "$demo/screenshot-update.png"
    echo "relevo's window during the update saved to $demo/screenshot-update.png"
    report_update
  fi
  # The visitor login is the client's window named "Kiolan" that covers the
  # whole screen (the waiting screen and the staff windows are smaller or
  # named otherwise): asked of the X server, so nothing needs the focus.
  screen=$(DISPLAY=$display xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')
  login_up() { DISPLAY=$display xwininfo -root -children 2>/dev/null | grep -q "\"Kiolan\".* ${screen}+0+0"; }
  started=$SECONDS
  until login_up || [ $((SECONDS - started)) -ge "$login_wait" ]; do
    sleep 0.2
  done
  if login_up; then
    # Painted and settled.
    sleep 1
    DISPLAY=$display import -window root "$demo/screenshot.png"
    echo "No display: kiolan ran under Xvfb ($display); the visitor login of the demo espace came up" \
      "$((SECONDS - started)) s after the start. Screenshot of the login: $demo/screenshot.png"
  else
    DISPLAY=$display import -window root "$demo/screenshot.png"
    echo "The visitor login did not come up within $login_wait s: $demo/screenshot.png shows what" \
      "the screen held instead (the waiting screen, or the set-up login when this machine could not" \
      "be bound); kiolan's log is $demo/kiolan.log" >&2
    exit 1
  fi
  if [ "$seconds" -gt 0 ]; then
    echo "kiolan goes on for $seconds s on $display; to log in as the demo visitor from another terminal:"
    echo "  export DISPLAY=$display; xdotool type visiteur; xdotool key Tab; xdotool type visiteur; xdotool key Return"
    echo "  import -window root $demo/session.png    # what the screen shows then"
    sleep "$seconds"
  fi
fi
