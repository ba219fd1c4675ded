#!/usr/bin/env bash
# scripts/db-server.sh, when the private server cannot be set up or started,
# exits non-zero and prints the server's own reason, so that the callers show
# it before they delete the server's folder.
set -euo pipefail
script=${1:?path to db-server.sh}
work=$(mktemp -d /tmp/kiolan-db-server-test.XXXXXX)
trap '"$script" stop "$work/first" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# A file stands where the data folder belongs.
mkdir -p "$work/file"
: >"$work/file/data"
if "$script" start "$work/file" 33000 2>"$work/file.err"; then fail "started without a data folder"; fi
cat "$work/file.err"
grep -q "Can't create database directory" "$work/file.err" || fail "the set-up's reason is missing"

# Another server already listens on the port.
port=$("$(dirname "$script")/free-port.sh")
"$script" start "$work/first" "$port" >/dev/null
if "$script" start "$work/second" "$port" 2>"$work/port.err"; then fail "started on a port in use"; fi
cat "$work/port.err"
grep -q "Address already in use" "$work/port.err" || fail "the server's reason is missing"
echo "db-server.sh says why the server failed"
