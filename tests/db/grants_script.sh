#!/usr/bin/env bash
# scripts/db-workstation-account.sh takes back what the role held before: run
# with a grants file that holds one right more (DELETE on the reservations),
# then with the project's own, the right is gone; the role's rights on another
# database are left as they were. And the role updates only the columns the
# client's statements set. On the private test server (env.sh of
# scripts/db-server.sh), as its administrator.
#
#   grants_script.sh PROJECT_DIR
set -euo pipefail
top=${1:?path to the project}
: "${KIOLAN_DB_DIR:?run through scripts/test.sh, which starts the private server}"
database=kiolan_test_grants_script
other=kiolan_test_grants_other
account=kiolan_grants_test
fail() { echo "FAILED: $*" >&2; exit 1; }
admin=(--no-defaults --socket="$MYSQL_UNIX_PORT" -uroot)
work=$(mktemp -d /tmp/kiolan-grants-test.XXXXXX)
cleanup() {
  mariadb "${admin[@]}" -e "DROP USER IF EXISTS '$account'@'127.0.0.1';
    REVOKE ALL PRIVILEGES ON \`$other\`.* FROM kiolan_workstation;
    DROP DATABASE IF EXISTS \`$database\`; DROP DATABASE IF EXISTS \`$other\`;" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
"$top/scripts/db-server.sh" load "$KIOLAN_DB_DIR" "$database" "$top/db/schema.sql"
"$top/scripts/db-server.sh" load "$KIOLAN_DB_DIR" "$other" "$top/db/schema.sql"
mariadb "${admin[@]}" -e "GRANT SELECT ON \`$other\`.* TO kiolan_workstation;"
password=$(head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
as_account() {
  mariadb --no-defaults -h127.0.0.1 -P"$MYSQL_TCP_PORT" -u"$account" -p"$password" "$database" -e "$1" 2>&1
}
give_rights() {
  printf '%s\n' "$password" | "$top/scripts/db-workstation-account.sh" "$@" "$database" "$account" 127.0.0.1 \
    "${admin[@]}" >/dev/null
}
mariadb "${admin[@]}" "$database" -e "INSERT INTO tab_computer (id_computer, nom_computer) VALUES (7, 'Poste-7');
  INSERT INTO tab_resa (id_resa, id_user_resa) VALUES (1, 1);"

{ cat "$top/db/workstation-grants.sql"; echo 'GRANT DELETE ON `tab_resa` TO kiolan_workstation;'; } >"$work/wider.sql"
give_rights --grants "$work/wider.sql"
as_account "DELETE FROM tab_resa WHERE id_resa = 0" || fail "the wider file's right was not given"

give_rights
if answer=$(as_account "DELETE FROM tab_resa WHERE id_resa = 0"); then fail "the right removed from the file is still held"; fi
grep -q "DELETE command denied to user '$account'" <<<"$answer" || fail "DELETE: $answer"
mariadb "${admin[@]}" -e "SHOW GRANTS FOR kiolan_workstation" | grep -q "ON \`$other\`\.\*" ||
  fail "the role's rights on another database were taken back"

# The columns the client sets, and no other.
for statement in \
  "UPDATE tab_computer SET date_lastetat_computer='2026-01-01', lastetat_computer=1 WHERE id_computer=7" \
  "UPDATE tab_computer SET usage_computer=1, adresse_mac_computer='x', adresse_ip_computer='x', nom_hote_computer='x', configurer_kiolan_computer=1 WHERE nom_computer='Poste-7'" \
  "UPDATE tab_resa SET duree_resa=5, status_resa=1 WHERE id_resa=1" \
  "UPDATE tab_forfait SET status_forfait='1' WHERE id_forfait=1 LIMIT 1"; do
  as_account "$statement" >/dev/null || fail "refused: $statement"
done
for statement in "UPDATE tab_computer SET nom_computer='Autre' WHERE id_computer=7" \
  "UPDATE tab_resa SET id_user_resa=2 WHERE id_resa=1" "UPDATE tab_user SET pass_user='x'"; do
  if answer=$(as_account "$statement"); then fail "allowed: $statement"; fi
  grep -q "UPDATE command denied to user '$account'" <<<"$answer" || fail "$statement: $answer"
done
echo "the grants script takes back what the role held and gives UPDATE on the client's columns only"
