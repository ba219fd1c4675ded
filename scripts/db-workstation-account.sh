#!/usr/bin/env bash
# Creates (or resets) the workstations' account on the shared database server
# with only the rights the client's statements use: those of
# db/workstation-grants.sql on the named database, held through the role
# kiolan_workstation. Any other right the account had is taken back, and so is
# any the role held before on that database or on the whole server (a right
# removed from the file is gone once the script runs again); the role's rights
# on other databases are left to them.
#
#   db-workstation-account.sh [--grants FILE] DATABASE USER HOST [mariadb client options...] <password-file
#
# --grants FILE gives the role the rights of FILE instead of db/workstation-grants.sql
# (found in ../db beside this script's folder: the source tree's db/, or
# /usr/share/kiolan/db/ where the Debian package installs this script in
# /usr/share/kiolan/scripts/).
# HOST is the account's host part as MariaDB writes it (an address, a name, or
# a pattern such as 192.168.1.%). The password is the first line of standard
# input (asked for when it is a terminal), so that it shows in no process list.
# The client options say how to reach the server as an administrator who may
# create users and roles, e.g. -h db.espace.local -u root -p.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

usage() { echo "usage: db-workstation-account.sh [--grants FILE] DATABASE USER HOST [mariadb options...] <password-file" >&2; exit 2; }
grants=$top/db/workstation-grants.sql
if [ "${1:-}" = --grants ]; then
  grants=${2:?--grants needs a file}
  shift 2
fi
[ -r "$grants" ] || { echo "cannot read $grants" >&2; exit 2; }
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
  # Every right the role holds on the server as a whole, on this database (a
  # pattern that covers it too), its tables and their columns, its routines,
  # and the roles granted to it: taken back. The cursor's union is read whole
  # before the first REVOKE changes the tables it reads.
  cat <<'SQL'
DELIMITER //
BEGIN NOT ATOMIC
  DECLARE done BOOLEAN DEFAULT FALSE;
  DECLARE statement_text TEXT;
  DECLARE held CURSOR FOR
    SELECT CONCAT('REVOKE ALL PRIVILEGES ON `', REPLACE(Db, '`', '``'), '`.* FROM kiolan_workstation')
      FROM mysql.db WHERE User = 'kiolan_workstation' AND Host = '' AND DATABASE() LIKE Db
    UNION ALL
    SELECT CONCAT('REVOKE GRANT OPTION ON `', REPLACE(Db, '`', '``'), '`.* FROM kiolan_workstation')
      FROM mysql.db WHERE User = 'kiolan_workstation' AND Host = '' AND DATABASE() LIKE Db AND Grant_priv = 'Y'
    UNION ALL
    SELECT CONCAT('REVOKE ALL PRIVILEGES ON `', REPLACE(Db, '`', '``'), '`.`', REPLACE(Table_name, '`', '``'),
                  '` FROM kiolan_workstation')
      FROM mysql.tables_priv WHERE User = 'kiolan_workstation' AND Host = '' AND Db = DATABASE()
    UNION ALL
    SELECT CONCAT('REVOKE GRANT OPTION ON `', REPLACE(Db, '`', '``'), '`.`', REPLACE(Table_name, '`', '``'),
                  '` FROM kiolan_workstation')
      FROM mysql.tables_priv WHERE User = 'kiolan_workstation' AND Host = '' AND Db = DATABASE()
        AND FIND_IN_SET('Grant', Table_priv)
    UNION ALL
    SELECT CONCAT('REVOKE ALL PRIVILEGES ON ', IF(Routine_type = 'FUNCTION', 'FUNCTION', 'PROCEDURE'), ' `',
                  REPLACE(Db, '`', '``'), '`.`', REPLACE(Routine_name, '`', '``'), '` FROM kiolan_workstation')
      FROM mysql.procs_priv WHERE User = 'kiolan_workstation' AND Host = '' AND Db = DATABASE()
    UNION ALL
    SELECT CONCAT('REVOKE `', REPLACE(Role, '`', '``'), '` FROM kiolan_workstation')
      FROM mysql.roles_mapping WHERE User = 'kiolan_workstation' AND Host = '';
  DECLARE CONTINUE HANDLER FOR NOT FOUND SET done = TRUE;
  -- A grant already gone with an earlier line of the list (no such grant).
  DECLARE CONTINUE HANDLER FOR 1141, 1147 BEGIN END;
  REVOKE ALL PRIVILEGES ON *.* FROM kiolan_workstation;
  REVOKE GRANT OPTION ON *.* FROM kiolan_workstation;
  OPEN held;
  take_back: LOOP
    FETCH held INTO statement_text;
    IF done THEN
      LEAVE take_back;
    END IF;
    EXECUTE IMMEDIATE statement_text;
  END LOOP;
  CLOSE held;
END//
DELIMITER ;
SQL
  cat "$grants"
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
