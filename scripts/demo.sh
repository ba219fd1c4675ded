#!/usr/bin/env bash
# Runs the client on the demo database: installs what is missing, builds,
# starts a private MariaDB server loaded with db/schema.sql and db/demo.sql,
# prepares a workstation folder and starts kiolan. Without a display it runs
# under Xvfb and saves a screenshot. Ctrl+C in this terminal ends the demo.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIOLAN_BUILD_DIR:-$top/build}
demo=${KIOLAN_DEMO_DIR:-/tmp/kiolan-demo}
seconds=${KIOLAN_DEMO_SECONDS:-8}

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"

mkdir -p "$demo"
"$top/scripts/db-server.sh" stop "$demo/db" || true
"$top/scripts/db-server.sh" start "$demo/db" "${KIOLAN_DEMO_DB_PORT:-33081}"
# shellcheck source=/dev/null
source "$demo/db/env.sh"
"$top/scripts/db-server.sh" load "$demo/db" kiolan_demo "$top/db/schema.sql" "$top/db/demo.sql"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$top/scripts/db-server.sh" stop "$demo/db" || true
}
trap cleanup EXIT INT TERM

# The workstation's folder: configuration files and local settings that point
# the desktop lock and the power buttons at harmless stand-ins.
station=$demo/poste
mkdir -p "$station"
"$top/scripts/demo-station.sh" "$build" "$station" "$demo/db"

if [ -n "${DISPLAY:-}" ] && [ -z "${CI:-}" ]; then
  echo "Starting kiolan on $DISPLAY. Ctrl+C here ends the demo."
  (cd "$station" && exec "$build/kiolan") &
  pids+=($!)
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
