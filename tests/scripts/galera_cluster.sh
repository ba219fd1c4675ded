#!/usr/bin/env bash
# The database tests against a private three-node Galera cluster: the
# configuration file names node 1, the other two are further hosts, so every
# connection goes through the servers in turn and their readiness check, and
# the tests of a node that is not ready run. Exits 77 (a skip) when Galera is
# not installed.
#
#   galera_cluster.sh SOURCE_DIR TEST_PROGRAM...   each program named after its area (test_AREA)
set -euo pipefail
top=${1:?source folder}
shift
[ -f /usr/lib/galera/libgalera_smm.so ] || { echo "Galera is not installed (Debian package galera-4)"; exit 77; }

dir=$(mktemp -d /tmp/kiolan-galera.XXXXXX)
trap 'bash "$top/scripts/galera-cluster.sh" stop "$dir" || true; rm -rf "$dir"' EXIT

status=0
bash "$top/scripts/galera-cluster.sh" start "$dir" || status=$?
[ "$status" -ne 77 ] || exit 77
[ "$status" -eq 0 ] || { echo "FAILED: the cluster did not start"; exit 1; }
# shellcheck source=/dev/null
source "$dir/env.sh"

failed=0
for program in "$@"; do
  area=$(basename "$program")
  area=${area#test_}
  echo "=== $area against the cluster"
  KIOLAN_TEST_AREA=$area "$program" || failed=1
done
bash "$top/scripts/galera-cluster.sh" status "$dir"
exit "$failed"
