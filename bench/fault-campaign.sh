#!/usr/bin/env bash
# The fault campaign: 30 workstations (each the whole client in a process of
# its own, on the offscreen platform, with its own folder, journal and
# computer row) driven by a scripted crowd while a fault schedule hits the
# database and the path to it; then a checker counts the violations of what a
# session promises (bench/CampaignChecker.h). Ends with one line
# "faults=N sessions=N violations=N" and exits non-zero on any violation.
#
#   bench/fault-campaign.sh SECONDS [cluster]
#
# KIOLAN_CAMPAIGN_SEED (default 1) replays a run's choices: the crowd's, the
# web application's and the fault schedule's (not the machine's timing).
# KIOLAN_CAMPAIGN_STATIONS (default 30) sets the number of workstations. The
# run's folder (workstations' records, journals, logs) is kept when the run
# fails, or when KIOLAN_CAMPAIGN_KEEP is set. Needs the build's fault_campaign (scripts/build.sh builds it with the tests).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIOLAN_BUILD_DIR:-$top/build}
program=$build/bench/fault_campaign
seconds=${1:?usage: fault-campaign.sh SECONDS [cluster]}
mode=${2:-plain}
seed=${KIOLAN_CAMPAIGN_SEED:-1}
stations=${KIOLAN_CAMPAIGN_STATIONS:-30}
[ -x "$program" ] || { echo "no $program: build it with scripts/build.sh" >&2; exit 1; }

dir=$(mktemp -d /tmp/kiolan-campaign.XXXXXX)
status=0
cleanup() {
  if [ "$mode" = cluster ]; then
    bash "$top/scripts/galera-cluster.sh" stop "$dir/db" >/dev/null 2>&1 || true
  else
    bash "$top/scripts/db-server.sh" stop "$dir/db" >/dev/null 2>&1 || true
  fi
  if [ "$status" -eq 0 ] && [ -z "${KIOLAN_CAMPAIGN_KEEP:-}" ]; then rm -rf "$dir"; else echo "the run's folder is kept: $dir"; fi
}
trap cleanup EXIT

if [ "$mode" = cluster ]; then
  # Run by root, the nodes run as mysql, which must reach their folders.
  chmod 755 "$dir"
  set +e
  bash "$top/scripts/galera-cluster.sh" start "$dir/db" >"$dir/cluster.log" 2>&1
  started=$?
  set -e
  [ "$started" -ne 77 ] || { echo "Galera is not installed: no cluster campaign"; exit 77; }
  [ "$started" -eq 0 ] || { cat "$dir/cluster.log" >&2; status=1; exit 1; }
else
  bash "$top/scripts/db-server.sh" start "$dir/db" "$(bash "$top/scripts/free-port.sh")" >/dev/null
fi
# shellcheck source=/dev/null
. "$dir/db/env.sh"

echo "# seed $seed (KIOLAN_CAMPAIGN_SEED replays it); $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
set +e
"$program" run "$seconds" "$stations" "$seed" "$dir" "$mode"
status=$?
set -e
exit "$status"
