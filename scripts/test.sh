#!/usr/bin/env bash
# Runs every test: installs what is missing, builds, starts a private MariaDB
# server, runs CTest, stops the server. Exits non-zero on any failure. The
# tests give the client the server's workstation account (env.sh), which holds
# only the workstation's rights, so the suite runs as a workstation does.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIOLAN_BUILD_DIR:-$top/build}

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"

run_dir=$(mktemp -d /tmp/kiolan-test.XXXXXX)
cleanup() {
  "$top/scripts/db-server.sh" stop "$run_dir/db" || true
  rm -rf "$run_dir"
}
trap cleanup EXIT

# A free port, unless one is asked for: a leftover server must not fail the run.
port=${KIOLAN_TEST_DB_PORT:-$("$top/scripts/free-port.sh")}
"$top/scripts/db-server.sh" start "$run_dir/db" "$port"
# shellcheck source=/dev/null
source "$run_dir/db/env.sh"

cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
