#!/usr/bin/env bash
# A private three-node MariaDB Galera cluster on loopback, for the tests and the
# load simulator: each node is a private server of db-server.sh (its own folder
# DIR/nodeN, port and socket, the same certificate and users on every node),
# started with the Galera provider. Node 1 starts a new cluster and holds the
# users; nodes 2 and 3 join it and receive its data by rsync (state snapshot
# transfer), later changes by the incremental transfer from the others' caches.
#
#   galera-cluster.sh start DIR [BASEPORT] start the three nodes; writes DIR/env.sh. Without
#                                          BASEPORT, on free ports it picks, others when one
#                                          was taken meanwhile (three tries)
#   galera-cluster.sh stop DIR             stop them (node 1 last, so it may start a cluster again)
#   galera-cluster.sh status DIR           each node's state as the cluster sees it
#   galera-cluster.sh kill DIR N           SIGKILL node N, as a crash would
#   galera-cluster.sh rejoin DIR N         start node N again into the running cluster
#   galera-cluster.sh snapshot DIR N DONOR node N stopped and started again with a whole snapshot
#                                          from node DONOR, which refuses writes while it sends it
#   galera-cluster.sh base                 print a BASEPORT whose ports are free and usable
#
# Node N (1 to 3) listens on BASEPORT+10*(N-1) for SQL, the next port for Galera's
# replication, the one after for the incremental transfer, and the one after that
# for the snapshot transfer; all on 127.0.0.1, and below the system's ephemeral
# ports: while a node is down, the others keep connecting to its replication
# port, and on loopback such a connection, given that same port as its own
# source port, connects to itself and holds the port the node needs to rejoin.
# DIR/env.sh names node 1 as the tests' server (so the configuration file's host
# is node 1) and nodes 2 and 3 as further hosts (KIOLAN_TEST_DB_FURTHER_HOSTS).
# start exits 77 when Galera is not installed, which CTest takes for a skip.
set -euo pipefail

command=${1:?usage: galera-cluster.sh start|stop|status|kill|rejoin|snapshot DIR ...|base}
top=$(cd "$(dirname "$0")/.." && pwd)
ephemeral_low=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range)
ports_per_cluster=30

# Whether the cluster's ports from BASE on are below the ephemeral ones and free.
usable_base() {
  local base=$1 port
  [ "$base" -ge 1024 ] && [ $((base + ports_per_cluster)) -lt "$ephemeral_low" ] || return 1
  for port in $(seq "$base" $((base + ports_per_cluster - 1))); do
    bash "$top/scripts/free-port.sh" "$port" || return 1
  done
}

# A base whose ports are usable now.
free_base() {
  local base
  for _ in $(seq 1 50); do
    base=$((10000 + RANDOM % (ephemeral_low - 10000 - ports_per_cluster)))
    usable_base "$base" && { echo "$base"; return 0; }
  done
  echo "galera-cluster.sh: no free ports below $ephemeral_low found" >&2
  return 1
}

if [ "$command" = base ]; then
  free_base
  exit
fi
dir=${2:?usage: galera-cluster.sh start|stop|status|kill|rejoin|snapshot DIR ...}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
db_server=$top/scripts/db-server.sh
# A joiner receives its snapshot through an rsync daemon, which, started by
# root, switches to the account nobody that cannot write into the node's data
# folder: run by root, the nodes run under the mysql account instead.
if [ "$(id -u)" -eq 0 ]; then
  export KIOLAN_DB_SERVER_ACCOUNT=mysql
  chmod 755 "$dir"
fi
provider=/usr/lib/galera/libgalera_smm.so
nodes=(1 2 3)

node_dir() { echo "$dir/node$1"; }
sql_port() { echo $(($(cat "$dir/baseport") + 10 * ($1 - 1))); }
galera_port() { echo $(($(sql_port "$1") + 1)); }
ist_port() { echo $(($(sql_port "$1") + 2)); }
sst_port() { echo $(($(sql_port "$1") + 3)); }

admin() {
  local n=$1; shift
  mariadb --no-defaults --socket="$(node_dir "$n")/mysqld.sock" -uroot "$@"
}

status_of() { admin "$1" -N -B -e "SHOW STATUS LIKE '$2'" 2>/dev/null | cut -f2; }

cluster_address() {
  local list=() n
  for n in "${nodes[@]}"; do list+=("127.0.0.1:$(galera_port "$n")"); done
  local IFS=,
  echo "gcomm://${list[*]}"
}

# The Galera options of node N; words without spaces, as db-server.sh splits them.
# Row-based replication and interleaved auto-increment locks are what Galera
# needs; the log is flushed once a second, as a test cluster loses nothing by it.
wsrep_options() {
  local n=$1
  echo "--wsrep-on=ON --wsrep-provider=$provider --wsrep-cluster-name=kiolan_test" \
    "--wsrep-cluster-address=$(cluster_address) --wsrep-node-name=node$n" \
    "--wsrep-node-address=127.0.0.1:$(galera_port "$n") --wsrep-node-incoming-address=127.0.0.1:$(sql_port "$n")" \
    "--wsrep-sst-method=rsync --wsrep-sst-receive-address=127.0.0.1:$(sst_port "$n")" \
    "--wsrep-provider-options=gmcast.listen_addr=tcp://127.0.0.1:$(galera_port "$n");ist.recv_addr=127.0.0.1:$(ist_port "$n");gcache.size=64M" \
    "--binlog-format=ROW --innodb-autoinc-lock-mode=2 --default-storage-engine=InnoDB" \
    "--innodb-flush-log-at-trx-commit=2 --max-connections=1000"
}

# Waits until node N is a synced member of the primary component.
wait_synced() {
  local n=$1
  for _ in $(seq 1 300); do
    [ "$(status_of "$n" wsrep_local_state_comment)" = Synced ] && [ "$(status_of "$n" wsrep_ready)" = ON ] && return 0
    sleep 0.2
  done
  echo "galera-cluster.sh: node $n did not become a synced member of the cluster" >&2
  return 1
}

# Node 1 may start a new cluster only with the newest state: after a crash its
# state file says so unless it is told, and on a test cluster it holds everything.
allow_bootstrap() {
  local state; state=$(node_dir 1)/data/grastate.dat
  [ -f "$state" ] && sed -i 's/^safe_to_bootstrap: 0/safe_to_bootstrap: 1/' "$state"
  return 0
}

start_node() {
  local n=$1 extra=${2:-}
  KIOLAN_DB_SERVER_OPTIONS="$(wsrep_options "$n") $extra ${KIOLAN_DB_SERVER_OPTIONS:-}" \
    bash "$db_server" start "$(node_dir "$n")" "$(sql_port "$n")" >/dev/null
  wait_synced "$n"
}

# Nodes 2 and 3 take node 1's certificate and passwords, so that any of them
# verifies against the same authority and db-server.sh sets the same passwords
# (its user statements replicate to the whole cluster).
share_identity() {
  local n=$1 first; first=$(node_dir 1)
  mkdir -p "$(node_dir "$n")"
  [ -d "$(node_dir "$n")/tls" ] || cp -a "$first/tls" "$(node_dir "$n")/tls"
  cp -p "$first/password" "$first/station-password" "$(node_dir "$n")/"
}

write_env() {
  local first; first=$(node_dir 1)
  {
    cat "$first/env.sh"
    echo "export KIOLAN_TEST_DB_FURTHER_HOSTS=127.0.0.1:$(sql_port 2),127.0.0.1:$(sql_port 3)"
    echo "export KIOLAN_TEST_GALERA_SOCKETS=\"$(node_dir 1)/mysqld.sock $(node_dir 2)/mysqld.sock $(node_dir 3)/mysqld.sock\""
    echo "export KIOLAN_GALERA_DIR=$dir"
  } >"$dir/env.sh"
}

start() {
  local base=${1:?usage: galera-cluster.sh start DIR BASEPORT}
  [ -f "$provider" ] || { echo "galera-cluster.sh: no $provider (Debian package galera-4)" >&2; exit 77; }
  command -v rsync >/dev/null || { echo "galera-cluster.sh: no rsync, which the nodes' snapshot transfer needs" >&2; exit 77; }
  echo "$base" >"$dir/baseport"
  usable_base "$base" || {
    echo "galera-cluster.sh: ports $base to $((base + ports_per_cluster - 1)) are taken or not below the" \
      "ephemeral ports ($ephemeral_low on): choose another BASEPORT (galera-cluster.sh base prints one)" >&2
    exit 1
  }
  allow_bootstrap
  start_node 1 --wsrep-new-cluster
  local n
  for n in 2 3; do
    share_identity "$n"
    start_node "$n"
  done
  write_env
  echo "Galera cluster of 3 nodes on 127.0.0.1:$(sql_port 1),$(sql_port 2),$(sql_port 3) ($dir/env.sh)"
}

stop() {
  local n
  for n in 3 2 1; do
    bash "$db_server" stop "$(node_dir "$n")"
  done
}

status() {
  local n
  for n in "${nodes[@]}"; do
    printf 'node%s 127.0.0.1:%s state=%s ready=%s cluster_size=%s\n' "$n" "$(sql_port "$n")" \
      "$(status_of "$n" wsrep_local_state_comment || true)" "$(status_of "$n" wsrep_ready || true)" \
      "$(status_of "$n" wsrep_cluster_size || true)"
  done
}

# The position a node that crashed had reached, from its InnoDB log, as the
# system's galera_recovery finds it: given as the start position, it lets the
# node catch up by the incremental transfer instead of a whole new snapshot.
recovered_position() {
  local n=$1 ndir; ndir=$(node_dir "$n")
  local account=${KIOLAN_DB_SERVER_ACCOUNT:-$(id -un)}
  rm -f "$ndir/recover.err"
  # shellcheck disable=SC2046 # the options are words without spaces
  "$(command -v mariadbd || echo /usr/sbin/mariadbd)" --no-defaults --datadir="$ndir/data" --user="$account" --skip-networking \
    --socket="$ndir/recover.sock" --pid-file="$ndir/recover.pid" --log-error="$ndir/recover.err" \
    --innodb-buffer-pool-size=64M $(wsrep_options "$n") --wsrep-recover >/dev/null 2>&1 || true
  [ -f "$ndir/recover.err" ] || return 0
  sed -n 's/.*WSREP: Recovered position: *//p' "$ndir/recover.err" | tail -n 1
}

# Starts a node that left the cluster again, and says how it caught up.
rejoin() {
  local n=${1:?node number} position
  position=$(recovered_position "$n")
  start_node "$n" ${position:+--wsrep-start-position=$position}
  # The snapshot script runs either way; it says whether the donor sent only the missing writes.
  if grep -q "rsync IST completed" "$(node_dir "$n")/mysqld.err"; then
    echo "node $n rejoined by the incremental transfer (IST) from ${position:-an unknown position}"
  else
    echo "node $n rejoined with a whole snapshot (SST)"
  fi
}

# A state file taken away leaves the node no position to catch up from.
snapshot() {
  local n=${1:?node number} donor=${2:?donor node number}
  bash "$db_server" stop "$(node_dir "$n")"
  rm -f "$(node_dir "$n")/data/grastate.dat"
  start_node "$n" "--wsrep-sst-donor=node$donor"
}

# The pid file goes with the process, so that no later stop signals another
# process that came to have its number.
kill_node() {
  local n=${1:?node number} pid_file pid
  pid_file=$(node_dir "$n")/mysqld.pid
  pid=$(cat "$pid_file")
  kill -9 "$pid"
  # Bounded: where nothing reaps orphans, the dead server stays a zombie.
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$pid_file"
}

# A base whose ports were free a moment ago may meet a taken one when the
# cluster starts: then another is tried.
start_on_free_ports() {
  local status
  for _ in 1 2 3; do
    status=0
    bash "$top/scripts/galera-cluster.sh" start "$dir" "$(free_base)" || status=$?
    [ "$status" -ne 0 ] || return 0
    [ "$status" -ne 77 ] || exit 77
    stop || true
  done
  echo "galera-cluster.sh: the cluster did not start" >&2
  exit 1
}

case $command in
  start) if [ -n "${3:-}" ]; then start "$3"; else start_on_free_ports; fi ;;
  stop) stop ;;
  status) status ;;
  kill) kill_node "${3:-}" ;;
  rejoin) rejoin "${3:-}" ;;
  snapshot) snapshot "${3:-}" "${4:-}" ;;
  *) echo "unknown command: $command" >&2; exit 2 ;;
esac
