#!/usr/bin/env bash
# The long run: one client, its clock faked, through a thousand visitor
# sessions against a private MariaDB server of its own, which it stops and
# starts every 50 sessions (bench/LongRun.cpp). Prints the resident memory,
# file descriptors and threads every 100 sessions and fails when they grew
# after the first 100. Builds bench/ into build/ (or $KIOLAN_BUILD_DIR) first;
# runs under nice -n 19. Takes some ten minutes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIOLAN_BUILD_DIR:-$top/build}

"$top/scripts/install-deps.sh"
KIOLAN_CMAKE_FLAGS="-DKIOLAN_BENCH=ON ${KIOLAN_CMAKE_FLAGS:-}" KIOLAN_BUILD_TARGETS=long_run \
  nice -n 19 "$top/scripts/build.sh"

run_dir=$(mktemp -d /tmp/kiolan-long-run.XXXXXX)
cleanup() {
  "$top/scripts/db-server.sh" stop "$run_dir/db" || true
  rm -rf "$run_dir"
}
trap cleanup EXIT
"$top/scripts/db-server.sh" start "$run_dir/db" "$("$top/scripts/free-port.sh")"
# shellcheck source=/dev/null
source "$run_dir/db/env.sh"

# The offscreen platform says at every login that it cannot raise a window or
# grab the keyboard; those lines would hide the figures.
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 KIOLAN_TEST_AREA=long_run QT_LOGGING_RULES="default.warning=false" \
  nice -n 19 "$build/bench/long_run"
