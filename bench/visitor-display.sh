#!/usr/bin/env bash
# What the visitor's own display costs (bench/VisitorDisplayBench.cpp): the
# time from the login's "connexion" to the visitor's desktop drawn, and the
# visitor's drawing speed through the nested display against Xvfb straight.
# Builds bench/ into build/ (or $KIOLAN_BUILD_DIR) first, with a private
# MariaDB server of its own; a minute or so.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIOLAN_BUILD_DIR:-$top/build}

"$top/scripts/install-deps.sh"
KIOLAN_CMAKE_FLAGS="-DKIOLAN_BENCH=ON ${KIOLAN_CMAKE_FLAGS:-}" KIOLAN_BUILD_TARGETS=visitor_display_bench \
  nice "$top/scripts/build.sh"

run_dir=$(mktemp -d /tmp/kiolan-visitor-display.XXXXXX)
cleanup() {
  "$top/scripts/db-server.sh" stop "$run_dir/db" || true
  rm -rf "$run_dir"
}
trap cleanup EXIT
"$top/scripts/db-server.sh" start "$run_dir/db" "$("$top/scripts/free-port.sh")" >/dev/null
# shellcheck source=/dev/null
source "$run_dir/db/env.sh"

QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 KIOLAN_TEST_AREA=visitor_display_bench \
  "$build/bench/visitor_display_bench"
