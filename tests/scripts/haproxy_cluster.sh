#!/usr/bin/env bash
# HAProxy in front of a private three-node Galera cluster, with the haproxy.cfg
# and the readiness check that docs/deploying.md gives (their addresses set to the
# cluster's): a killed node and a node cut off from the others are passed over
# by new connections, and taken back once they are Synced again. Exits 77 (a
# skip) when Galera or HAProxy is not installed.
#
#   haproxy_cluster.sh SOURCE_DIR
set -euo pipefail
top=${1:?source folder}
[ -f /usr/lib/galera/libgalera_smm.so ] || { echo "Galera is not installed (Debian package galera-4)"; exit 77; }
command -v haproxy >/dev/null || [ -x /usr/sbin/haproxy ] || { echo "HAProxy is not installed (Debian package haproxy)"; exit 77; }
haproxy=$(command -v haproxy || echo /usr/sbin/haproxy)
cluster=$top/scripts/galera-cluster.sh

dir=$(mktemp -d /tmp/kiolan-haproxy.XXXXXX)
chmod 755 "$dir"
haproxy_pid=
cleanup() {
  [ -z "$haproxy_pid" ] || kill "$haproxy_pid" 2>/dev/null || true
  bash "$cluster" stop "$dir/cluster" || true
  rm -rf "$dir"
}
trap cleanup EXIT

# The indented block of docs/deploying.md that follows the line ending with the given text.
readme_block() {
  awk -v after="$1" '
    found && /^    / { print substr($0, 5); started = 1; next }
    found && started && /^$/ { print ""; next }
    found && started { exit }
    index($0, after) && $0 ~ /:$/ { found = 1 }
  ' "$top/docs/deploying.md" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
}

status=0
bash "$cluster" start "$dir/cluster" || status=$?
[ "$status" -ne 77 ] || exit 77
[ "$status" -eq 0 ] || { echo "FAILED: the cluster did not start"; exit 1; }
# shellcheck source=/dev/null
source "$dir/cluster/env.sh"
read -r -a sockets <<<"$KIOLAN_TEST_GALERA_SOCKETS"
ports=("$MYSQL_TCP_PORT" "$(echo "$KIOLAN_TEST_DB_FURTHER_HOSTS" | cut -d, -f1 | cut -d: -f2)"
  "$(echo "$KIOLAN_TEST_DB_FURTHER_HOSTS" | cut -d, -f2 | cut -d: -f2)")
proxy_port=$(bash "$top/scripts/free-port.sh")
password=$(cat "$KIOLAN_TEST_DB_PASSWORD_FILE")

root_sql() { # NODE SQL
  mariadb --no-defaults --socket="${sockets[$(($1 - 1))]}" -uroot -N -B -e "$2"
}

# The documented check account, for HAProxy's address here (it replicates).
root_sql 1 "CREATE USER IF NOT EXISTS 'haproxy_check'@'127.0.0.1'; CREATE USER IF NOT EXISTS 'haproxy_check'@'localhost'"

check=$dir/galera-ready
readme_block '`/usr/local/lib/haproxy/galera-ready` (executable)' >"$check"
chmod 755 "$check"
grep -q '^#!/bin/sh' "$check" || { echo "FAILED: no readiness check found in docs/deploying.md"; exit 1; }
readme_block '`/etc/haproxy/haproxy.cfg`' |
  sed -e "s|^\( *\)bind :3306|\1bind 127.0.0.1:$proxy_port|" \
    -e "s|/usr/local/lib/haproxy/galera-ready|$check|" \
    -e "s|server db1 10.0.0.11:3306|server db1 127.0.0.1:${ports[0]}|" \
    -e "s|server db2 10.0.0.12:3306|server db2 127.0.0.1:${ports[1]}|" \
    -e "s|server db3 10.0.0.13:3306|server db3 127.0.0.1:${ports[2]}|" >"$dir/haproxy.cfg"
grep -q "bind 127.0.0.1:$proxy_port" "$dir/haproxy.cfg" && [ "$(grep -c "server db. 127.0.0.1:" "$dir/haproxy.cfg")" -eq 3 ] ||
  { echo "FAILED: docs/deploying.md's haproxy.cfg is not the one this test knows"; cat "$dir/haproxy.cfg"; exit 1; }
"$haproxy" -c -f "$dir/haproxy.cfg" >/dev/null
"$haproxy" -f "$dir/haproxy.cfg" -db >"$dir/haproxy.log" 2>&1 &
haproxy_pid=$!

# The nodes that served nine new connections through HAProxy, by port, or
# "failed" when one of them could not be made.
served() {
  local i port seen=""
  for i in 1 2 3 4 5 6 7 8 9; do
    port=$(mariadb --no-defaults --connect-timeout=3 -h 127.0.0.1 -P "$proxy_port" -u "$KIOLAN_TEST_DB_USER" \
      -p"$password" -N -B -e "SELECT @@port" 2>/dev/null) || { echo failed; return; }
    case " $seen " in *" $port "*) ;; *) seen="$seen $port" ;; esac
  done
  echo "$seen" | tr ' ' '\n' | sort -n | xargs
}

# Waits, two minutes at most, until new connections reach exactly these ports.
expect_served() { # WHAT PORTS...
  local what=$1 wanted now
  shift
  wanted=$(printf '%s\n' "$@" | sort -n | xargs)
  for _ in $(seq 1 120); do
    now=$(served)
    [ "$now" != "$wanted" ] || { echo "ok: $what: new connections reach $wanted"; return 0; }
    sleep 1
  done
  echo "FAILED: $what: new connections reach '$now', not '$wanted'"
  cat "$dir/haproxy.log"
  exit 1
}

expect_served "all three nodes ready" "${ports[@]}"

bash "$cluster" kill "$dir/cluster" 2
expect_served "node 2 killed" "${ports[0]}" "${ports[2]}"
bash "$cluster" rejoin "$dir/cluster" 2
expect_served "node 2 back" "${ports[@]}"

root_sql 3 "SET GLOBAL wsrep_provider_options='gmcast.isolate=1'"
expect_served "node 3 cut off from the others" "${ports[0]}" "${ports[1]}"
root_sql 3 "SET GLOBAL wsrep_provider_options='gmcast.isolate=0'"
expect_served "node 3 back" "${ports[@]}"

# A donor says wsrep_ready ON but may hold writes for the whole transfer.
root_sql 1 "SET GLOBAL wsrep_desync=ON"
expect_served "node 1 a donor" "${ports[1]}" "${ports[2]}"
root_sql 1 "SET GLOBAL wsrep_desync=OFF"
expect_served "node 1 Synced again" "${ports[@]}"
echo "HAProxy passed over each node that was not ready and took it back"
