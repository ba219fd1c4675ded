#!/usr/bin/env bash
# Creates (or resets) the workstations' account on the shared database server
# with only the rights the client's statements use: those of
# db/workstation-grants.sql on the named database, held through the role
# kiolan_workstation. Any other right the account had is taken back.
#
#   db-workstation-account.sh DATABASE USER HOST [mariadb client options...] <password-file
#
# HOST is the account's host part as MariaDB writes it (an address, a name, or
# a pattern such as 192.168.1.%). The password is the first line of standard
# input (asked for when it is a terminal), so that it shows in no process list.
# The client options say how to reach the server as an administrator who may
# create users and roles, e.g. -h db.espace.local -u root -p.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

usage() { echo "usage: db-workstation-account.sh DATABASE USER HOST [mariadb options...] <password-file" >&2; exit 2; }
[ $# -ge 3 ] || usage
database=$1 user=$2 host=$3
shift 3

# Names go into statements as they are: only plain ones are taken.
[[ $database =~ ^[A-Za-z0-9_]+$ ]] || { echo "refused database name: $database" >&2; exit 2; }
[[ $user =~ ^[A-Za-z0-9_.-]+$ ]] || { echo "refused user name: $user" >&2; exit 2; }
[[ $host =~ ^[A-Za-z0-9_.%:-]+$ ]] || { echo "refused host: $host" >&2; exit 2; }

if [ -t 0 ]; then
  read -r -s -p "Password of $user@$host: " password
  echo >&2
else
  IFS= read -r password || true
fi
[ -n "$password" ] || { echo "no password given" >&2; exit 2; }
# The password as the content of an SQL string literal.
quoted=$(printf '%s' "$password" | sed -e "s/\\\\/\\\\\\\\/g" -e "s/'/\\\\'/g")

account="'$user'@'$host'"
{
  cat <<SQL
CREATE ROLE IF NOT EXISTS kiolan_workstation;
USE \`$database\`;
SQL
  cat "$top/db/workstation-grants.sql"
  cat <<SQL
CREATE USER IF NOT EXISTS $account IDENTIFIED BY '$quoted';
ALTER USER $account IDENTIFIED BY '$quoted';
REVOKE ALL PRIVILEGES, GRANT OPTION FROM $account;
GRANT kiolan_workstation TO $account;
SET DEFAULT ROLE kiolan_workstation FOR $account;
SHOW GRANTS FOR $account;
SHOW GRANTS FOR kiolan_workstation;
SQL
} | mariadb "$@"
