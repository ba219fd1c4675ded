#!/usr/bin/env bash
# scripts/db-workstation-account.sh gives an account exactly the workstation's
# rights on one database, and takes back any other right it had: tried on the
# private test server (env.sh of scripts/db-server.sh), as its administrator.
set -euo pipefail
top=${1:?path to the project}
: "${KIOLAN_DB_DIR:?run through scripts/test.sh, which starts the private server}"
database=kiolan_test_account
fail() { echo "FAILED: $*" >&2; exit 1; }
admin=(--no-defaults --socket="$MYSQL_UNIX_PORT" -uroot)
"$top/scripts/db-server.sh" load "$KIOLAN_DB_DIR" "$database" "$top/db/schema.sql"
password="it's a \\ secret"
as_account() {
  mariadb --no-defaults -h127.0.0.1 -P"$MYSQL_TCP_PORT" -ukiolan_account_test -p"$password" "$database" -e "$1" 2>&1
}

# The account had every right on the database before: the script takes them back.
mariadb "${admin[@]}" -e "CREATE USER IF NOT EXISTS 'kiolan_account_test'@'127.0.0.1' IDENTIFIED BY 'x';
  GRANT ALL PRIVILEGES ON \`$database\`.* TO 'kiolan_account_test'@'127.0.0.1';"
printf '%s\n' "$password" | "$top/scripts/db-workstation-account.sh" "$database" kiolan_account_test 127.0.0.1 \
  "${admin[@]}" >/dev/null

as_account "SELECT COUNT(*) FROM tab_user" >/dev/null || fail "cannot read tab_user"
as_account "INSERT INTO tab_resa (id_user_resa) VALUES (1)" || fail "cannot write tab_resa"
as_account "UPDATE tab_computer SET usage_computer=1" || fail "cannot update tab_computer"
for statement in "DELETE FROM tab_resa" "INSERT INTO tab_user (nom_user) VALUES ('x')" \
  "UPDATE tab_user SET pass_user='x'" "DROP TABLE tab_resa" "CREATE TABLE t (i INT)" "CREATE TRIGGER t BEFORE INSERT ON tab_resa FOR EACH ROW SET @a=1"; do
  if answer=$(as_account "$statement"); then fail "allowed: $statement"; fi
  grep -q "denied to user 'kiolan_account_test'" <<<"$answer" || fail "$statement: $answer"
done
mariadb "${admin[@]}" -e "DROP USER 'kiolan_account_test'@'127.0.0.1'; DROP DATABASE \`$database\`;"
echo "the workstation's account holds only its rights"
