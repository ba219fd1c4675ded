#!/usr/bin/env bash
# A private MariaDB server for the tests and the demo: its own data folder,
# loopback only, a private port and socket, a certificate of its own for TLS
# (DIR/tls/ca.pem is its authority), and two real users with random passwords:
# kiolan, with every right on the kiolan_* databases, which the tests set up
# with, and kiolan_station, which holds the role kiolan_workstation and so
# only the workstation's rights (db/workstation-grants.sql, given per database
# by whoever creates it). Nothing of the system's own MariaDB is used or changed.
#
#   db-server.sh start DIR [PORT]   start it; writes DIR/env.sh to source
#   db-server.sh stop DIR           stop it
#   db-server.sh load DIR DB FILE.. create DB afresh and load the files into it
#   db-server.sh sql DIR DB SQL     run statements as the server's administrator
#
# KIOLAN_DB_SERVER_ACCOUNT names the system account the server runs under (the
# caller's by default); DIR is handed over to it. galera-cluster.sh run by root
# gives mysql.
# KIOLAN_DB_SERVER_OPTIONS adds options to the server's command line (the load
# simulator's runs with a thread pool: --thread-handling=pool-of-threads).
set -euo pipefail

command=${1:?usage: db-server.sh start|stop|load DIR ...}
dir=${2:?usage: db-server.sh start|stop|load DIR ...}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
socket=$dir/mysqld.sock
user=kiolan
station_user=kiolan_station

server_bin() {
  for name in mariadbd mysqld; do
    for d in /usr/sbin /usr/bin /usr/libexec; do
      [ -x "$d/$name" ] && { echo "$d/$name"; return; }
    done
  done
  echo "no MariaDB server found: run scripts/install-deps.sh" >&2
  exit 1
}

admin() { mariadb --no-defaults --socket="$socket" -uroot "$@"; }

# Prints the lines of a log that tell why the server did not install or start
# (those that speak of an error, or else its last lines), so that the reason
# shows even when the caller deletes this folder right after.
explain() {
  local what=$1 log=$2
  echo "db-server.sh: the private MariaDB server failed to $what." >&2
  if [ -s "$log" ]; then
    echo "--- from $log:" >&2
    { grep -i -E "error|fatal|fail|abort|can't|cannot|could not|neither|denied|read-only|no such|no space" "$log" || tail -n 15 "$log"; } |
      tail -n 15 >&2
    echo "---" >&2
  else
    echo "(it wrote nothing to $log)" >&2
  fi
}

# A certificate authority of this server's own and the server's certificate,
# for 127.0.0.1 and localhost, made once.
make_certificates() {
  local tls=$dir/tls
  [ -s "$tls/server-cert.pem" ] && return 0
  mkdir -p "$tls"
  (
    cd "$tls"
    umask 077
    openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -subj "/CN=kiolan private test CA" \
      -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=keyCertSign,cRLSign" \
      -keyout ca-key.pem -out ca.pem
    openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=localhost" -keyout server-key.pem -out server.csr
    printf 'basicConstraints=CA:FALSE\nsubjectAltName=IP:127.0.0.1,DNS:localhost\n' >server.ext
    openssl x509 -req -sha256 -days 3650 -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial \
      -extfile server.ext -out server-cert.pem
  ) >"$dir/tls.log" 2>&1 || { explain "make its TLS certificate" "$dir/tls.log"; exit 1; }
}

new_password() { head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20; }

start() {
  local port=${1:-33061}
  local me; me=$(id -un)
  local account=${KIOLAN_DB_SERVER_ACCOUNT:-$me}
  local bin; bin=$(server_bin)
  if [ ! -d "$dir/data/mysql" ]; then
    local made_here=; [ -e "$dir/data" ] || made_here=1
    # --force: no look-up of this machine's host name, which need not resolve
    # (no /etc/hosts entry on a fresh system); the server is reached only by its
    # socket and 127.0.0.1 and never resolves names (--skip-name-resolve below).
    if ! mariadb-install-db --no-defaults --force --datadir="$dir/data" --user="$account" \
      --auth-root-authentication-method=socket --auth-root-socket-user="$me" \
      --skip-test-db >"$dir/install.log" 2>&1; then
      explain "set up its data folder $dir/data" "$dir/install.log"
      # A half-made data folder would be taken for a finished one next time.
      [ -z "$made_here" ] || rm -rf "$dir/data" || true
      exit 1
    fi
  fi
  make_certificates
  [ "$account" = "$me" ] || chown -R "$account" "$dir"
  rm -f "$dir/mysqld.err"
  "$bin" --no-defaults --datadir="$dir/data" --socket="$socket" --port="$port" \
    --bind-address=127.0.0.1 --pid-file="$dir/mysqld.pid" --log-error="$dir/mysqld.err" \
    --user="$account" --skip-name-resolve --innodb-buffer-pool-size=64M \
    --general-log=0 --general-log-file="$dir/general.log" \
    --ssl-ca="$dir/tls/ca.pem" --ssl-cert="$dir/tls/server-cert.pem" --ssl-key="$dir/tls/server-key.pem" \
    ${KIOLAN_DB_SERVER_OPTIONS:-} \
    >"$dir/mysqld.out" 2>&1 &
  local server=$!
  local up=
  for _ in $(seq 1 150); do
    admin -e 'SELECT 1' >/dev/null 2>&1 && { up=1; break; }
    kill -0 "$server" 2>/dev/null || break
    sleep 0.2
  done
  if [ -z "$up" ] && ! admin -e 'SELECT 1' >/dev/null 2>&1; then
    kill "$server" 2>/dev/null || true
    if [ -s "$dir/mysqld.err" ]; then
      explain "start" "$dir/mysqld.err"
    else
      explain "start" "$dir/mysqld.out"
    fi
    exit 1
  fi

  # A server started again keeps its users' passwords, so that clients
  # configured with them (a load run across a restart) connect again.
  local password station_password
  password=$(cat "$dir/password" 2>/dev/null || true)
  station_password=$(cat "$dir/station-password" 2>/dev/null || true)
  [ -n "$password" ] || password=$(new_password)
  [ -n "$station_password" ] || station_password=$(new_password)
  # kiolan passes the workstation's rights on to the role for each database it
  # creates, hence its grant option.
  admin <<SQL
CREATE ROLE IF NOT EXISTS kiolan_workstation;
CREATE USER IF NOT EXISTS '$user'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER IF NOT EXISTS '$user'@'localhost' IDENTIFIED BY '$password';
ALTER USER '$user'@'127.0.0.1' IDENTIFIED BY '$password';
ALTER USER '$user'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON \`kiolan\\_%\`.* TO '$user'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON \`kiolan\\_%\`.* TO '$user'@'localhost' WITH GRANT OPTION;
CREATE USER IF NOT EXISTS '$station_user'@'127.0.0.1' IDENTIFIED BY '$station_password';
CREATE USER IF NOT EXISTS '$station_user'@'localhost' IDENTIFIED BY '$station_password';
ALTER USER '$station_user'@'127.0.0.1' IDENTIFIED BY '$station_password';
ALTER USER '$station_user'@'localhost' IDENTIFIED BY '$station_password';
GRANT kiolan_workstation TO '$station_user'@'127.0.0.1';
GRANT kiolan_workstation TO '$station_user'@'localhost';
SET DEFAULT ROLE kiolan_workstation FOR '$station_user'@'127.0.0.1';
SET DEFAULT ROLE kiolan_workstation FOR '$station_user'@'localhost';
SQL
  umask 077
  printf '%s' "$password" >"$dir/password"
  printf '%s' "$station_password" >"$dir/station-password"
  cat >"$dir/env.sh" <<ENV
export MYSQL_TCP_PORT=$port
export MYSQL_UNIX_PORT=$socket
export KIOLAN_TEST_DB_HOST=127.0.0.1
export KIOLAN_TEST_DB_USER=$user
export KIOLAN_TEST_DB_PASSWORD_FILE=$dir/password
export KIOLAN_TEST_DB_STATION_USER=$station_user
export KIOLAN_TEST_DB_STATION_PASSWORD_FILE=$dir/station-password
export KIOLAN_TEST_DB_TLS_CA=$dir/tls/ca.pem
export KIOLAN_DB_DIR=$dir
ENV
  echo "MariaDB listening on 127.0.0.1:$port (socket $socket)"
}

stop() {
  [ -f "$dir/mysqld.pid" ] || return 0
  local pid; pid=$(cat "$dir/mysqld.pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$dir/mysqld.pid"
}

load() {
  local db=${1:?database name}; shift
  admin -e "DROP DATABASE IF EXISTS \`$db\`; CREATE DATABASE \`$db\` CHARACTER SET latin1;"
  for file in "$@"; do
    admin --default-character-set=utf8mb4 "$db" <"$file"
  done
}

case $command in
  start) start "${3:-}" ;;
  stop) stop ;;
  load) shift 2; load "$@" ;;
  sql) admin --default-character-set=utf8mb4 "${3:?database}" -e "${4:?statements}" ;;
  *) echo "unknown command: $command" >&2; exit 2 ;;
esac
