#!/usr/bin/env bash
# Runs the load simulator (bench_load, built with -DKIOLAN_BENCH=ON) against a
# private server of scripts/db-server.sh on loopback, under nice, and prints
# its lines with what else loaded the machine. Every run stops by itself.
#
#   bench/load-simulation.sh matrix SECONDS        500 workstations: kept and per_work, TLS off and required
#   bench/load-simulation.sh sizes SECONDS N...    kept and per_work with TLS required, at each size
#   bench/load-simulation.sh restart SECONDS       500, kept, TLS required: the server stopped at a
#                                                  third of the run and started again 15 s later
#   bench/load-simulation.sh cluster SECONDS [ORDER] 200 on a three-node Galera cluster (scripts/galera-cluster.sh),
#                                                  kept, TLS required, sessions of a minute on average, the
#                                                  login screen 5 s: with host_order spread (the default)
#                                                  node 2 is SIGKILLed at a third of the run, with in_order
#                                                  node 1, which every workstation begins at; started
#                                                  again 20 s later
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KIOLAN_BUILD_DIR:-$top/build}
simulator=$build/bench/bench_load
command=${1:?usage: load-simulation.sh matrix|sizes|restart|cluster SECONDS [N...]}
seconds=${2:?seconds per run}
shift 2
[ -x "$simulator" ] || { echo "no $simulator: build with -DKIOLAN_BENCH=ON" >&2; exit 1; }

dir=$(mktemp -d /tmp/kiolan-load.XXXXXX)
port=$("$top/scripts/free-port.sh")
if [ "$command" = cluster ]; then
  port=$(bash "$top/scripts/galera-cluster.sh" base)
  trap 'bash "$top/scripts/galera-cluster.sh" stop "$dir"; rm -rf "$dir"' EXIT
  bash "$top/scripts/galera-cluster.sh" start "$dir" "$port" >/dev/null
else
  trap 'bash "$top/scripts/db-server.sh" stop "$dir"; rm -rf "$dir"' EXIT
  bash "$top/scripts/db-server.sh" start "$dir" "$port" >/dev/null
fi
# shellcheck source=/dev/null
. "$dir/env.sh"
# One connection per workstation held open needs more than the default 151.
[ "$command" = cluster ] || bash "$top/scripts/db-server.sh" sql "$dir" mysql "SET GLOBAL max_connections = 3000"

# What else ran on the machine: its load and the busiest processes.
machine() {
  [ -z "${KIOLAN_DB_SERVER_OPTIONS:-}" ] || echo "# server options: $KIOLAN_DB_SERVER_OPTIONS"
  echo "# machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); busiest processes:" \
    "$(ps -eo pcpu=,comm= --sort=-pcpu | head -n 5 | awk '{printf "%s %s%%, ", $2, $1}')"
}

simulate() {
  machine
  nice -n 19 "$simulator" --seconds "$seconds" "$@"
}

case $command in
  matrix)
    for connection in kept per_work; do
      for tls in off required; do
        simulate --workstations 500 --connection "$connection" --tls "$tls" --label "500-$connection-$tls"
      done
    done ;;
  sizes)
    for n in "$@"; do
      for connection in kept per_work; do
        simulate --workstations "$n" --connection "$connection" --tls required --label "$n-$connection-required"
      done
    done ;;
  restart)
    machine
    nice -n 19 "$simulator" --seconds "$seconds" --workstations 500 --connection kept --tls required \
      --label "500-kept-restart" &
    simulator_pid=$!
    started=$SECONDS
    sleep $((seconds / 3))
    echo "# server stopped at $((seconds / 3)) s"
    bash "$top/scripts/db-server.sh" stop "$dir"
    sleep 15
    bash "$top/scripts/db-server.sh" start "$dir" "$port" >/dev/null
    bash "$top/scripts/db-server.sh" sql "$dir" mysql "SET GLOBAL max_connections = 3000"
    echo "# server started again at $((SECONDS - started)) s (its CPU figure covers two processes: not meaningful)"
    wait "$simulator_pid" ;;
  cluster)
    order=${1:-spread}
    # The killed node as the workstations name it: node 1 is the configuration file's host, without a port.
    killed=2 killed_host=127.0.0.1:$((port + 10))
    [ "$order" = spread ] || { killed=1 killed_host=127.0.0.1; }
    machine
    echo "# the figures of the server process are node 1's (not meaningful when it is the one killed); node $killed is killed"
    nice -n 19 "$simulator" --seconds "$seconds" --workstations 200 --connection kept --tls required \
      --host-order "$order" --session-minutes 1 --login-gap 5 --label "200-cluster-$order" \
      --kill-at $((seconds / 3)) --rejoin-after 20 --killed-host "$killed_host" \
      --kill-command "bash $top/scripts/galera-cluster.sh kill $dir $killed" \
      --rejoin-command "bash $top/scripts/galera-cluster.sh rejoin $dir $killed"
    bash "$top/scripts/galera-cluster.sh" status "$dir" | sed 's/^/# after the run: /' ;;
  *) echo "unknown command: $command" >&2; exit 2 ;;
esac
