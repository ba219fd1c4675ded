#!/usr/bin/env bash
# Runs the client on the demo database: installs what is missing, builds,
# starts a private MariaDB server loaded with db/schema.sql and db/demo.sql,
# prepares a workstation folder and starts kiolan. Without a display it runs
# under Xvfb and saves a screenshot. Ctrl+C in this terminal ends the demo, and
# so does ending the client whose process id is in $KIOLAN_DEMO_DIR/kiolan.pid.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIOLAN_BUILD_DIR:-$top/build}
demo=${KIOLAN_DEMO_DIR:-/tmp/kiolan-demo}
seconds=${KIOLAN_DEMO_SECONDS:-8}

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
"$top/scripts/build.sh"

"$top/scripts/db-server.sh" start "$demo/db" "$port"
# shellcheck source=/dev/null
source "$demo/db/env.sh"
"$top/scripts/db-server.sh" load "$demo/db" kiolan_demo "$top/db/schema.sql" "$top/db/demo.sql"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -f "$demo/kiolan.pid"
  "$top/scripts/db-server.sh" stop "$demo/db" || true
}
trap cleanup EXIT INT TERM

# The workstation's folder: configuration files and local settings that point
# the desktop lock and the power buttons at harmless stand-ins.
station=$demo/poste
mkdir -p "$station"
"$top/scripts/demo-station.sh" "$build" "$station" "$demo/db"

if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  (cd "$station" && exec "$build/kiolan") &
  pids+=($!)
  echo "$!" >"$demo/kiolan.pid"
  echo "Started kiolan on $DISPLAY. To end the demo: Ctrl+C here, or from another terminal"
  echo "  kill \"\$(cat $demo/kiolan.pid)\""
  wait "${pids[-1]}" || true
else
  # Xvfb picks a free display number and writes it to descriptor 3.
  rm -f "$demo/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$demo/display" >"$demo/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 100); do
    [ -s "$demo/display" ] && break
    sleep 0.1
  done
  display=:$(head -n 1 "$demo/display")
  (cd "$station" && DISPLAY=$display exec "$build/kiolan") >"$demo/kiolan.log" 2>&1 &
  pids+=($!)
  sleep "$seconds"
  DISPLAY=$display import -window root "$demo/screenshot.png"
  echo "No display: kiolan ran under Xvfb; screenshot saved to $demo/screenshot.png"
fi
