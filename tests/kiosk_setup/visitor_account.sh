#!/usr/bin/env bash
# The kiosk's two accounts for real: kiolan-kiosk-setup over a temporary root,
# the accounts and the chmod and chown it asks for made on this machine (and
# removed at the end), and its sudo rule installed for them. Then, run as the
# client runs them: a process of the visitor's account reads nothing of the
# client's folder or home, the client may not end it but the stop command
# does, and the reset command puts the visitor's home back to the template.
#
#   visitor_account.sh BUILD_DIR   as root; exits 77 (skipped) otherwise
set -euo pipefail
build=${1:?build folder}
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: makes two accounts and a sudo rule, as root only"
  exit 77
fi
for tool in sudo visudo rsync useradd userdel runuser pgrep; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
fail() { echo "FAILED: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/kiolan-visitor-test.XXXXXX)
chmod 755 "$work"
kiosk=kiolan-test$$k
visitor=kiolan-test$$v
rule=/etc/sudoers.d/kiolan-test-$$
cleanup() {
  pkill -KILL -u "$visitor" 2>/dev/null || true
  rm -f "$rule"
  for account in "$kiosk" "$visitor"; do
    if getent passwd "$account" >/dev/null; then userdel --remove "$account" 2>/dev/null || true; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

cmake --install "$build" --component kiosk --prefix "$work/stage" >/dev/null
root=$work/root
mkdir -p "$root"
"$work/stage/sbin/kiolan-kiosk-setup" --root "$root" --user "$kiosk" --visitor "$visitor" >"$work/setup.out"
# What it would run on a workstation, but systemctl: the accounts, the closed
# home, the client's folder handed to the account. Its lines are quoted with %q.
while read -r line; do
  eval "$line"
done < <(sed -n 's/^would run: \(useradd .*\|chmod .*\|chown .*\)$/\1/p' "$work/setup.out")

folder=$root/var/lib/kiolan/poste
template=$root/var/lib/kiolan/visitor-template
kiosk_home=$(getent passwd "$kiosk" | cut -d: -f6)
visitor_home=$(getent passwd "$visitor" | cut -d: -f6)

# The template lives under the temporary root: the rule and the commands name it there.
in_root() { sed "s|/var/lib/kiolan/visitor-template|$template|g" "$1"; }
in_root "$root/etc/sudoers.d/kiolan-kiosk" >"$work/rule"
visudo -cf "$work/rule" >/dev/null || fail "visudo refuses the sudo rule"
install -m 440 "$work/rule" "$rule"
in_root "$folder/kiolan.ini" >"$work/kiolan.ini"
command_of() { sed -n "s/^$1=//p" "$work/kiolan.ini"; }
stop_command=$(command_of visitor_stop_command)
reset_command=$(command_of reset_visitor_home_command)
as_client() { runuser -u "$kiosk" -- sh -c "$1"; }
as_visitor() { runuser -u "$visitor" -- "$@"; }

# The visitor's home template: the machine's skeleton and a welcome file.
cp -a /etc/skel/. "$template/"
echo "Bienvenue" >"$template/Bienvenue.txt"

# The client's secrets: its database settings in its folder, a file in its home.
runuser -u "$kiosk" -- sh -c "umask 077 && echo scrambled >'$folder/Configuration_Base_de_donnee.init'"
runuser -u "$kiosk" -- sh -c "umask 022 && echo private >'$kiosk_home/notes.txt'"
as_client "cat '$folder/Configuration_Base_de_donnee.init' '$kiosk_home/notes.txt'" >/dev/null ||
  fail "the client cannot read its own files"
for path in "$folder/Configuration_Base_de_donnee.init" "$folder/kiolan.ini" "$kiosk_home/notes.txt"; do
  if as_visitor cat "$path" >/dev/null 2>&1; then fail "the visitor's account reads $path"; fi
done
for path in "$folder" "$kiosk_home"; do
  if as_visitor ls "$path" >/dev/null 2>&1; then fail "the visitor's account lists $path"; fi
done

# The sudo rule allows the helpers with their arguments, and nothing else.
if as_client "sudo -n /bin/true" 2>/dev/null; then fail "the client may run any command as root"; fi
if as_client "sudo -n ${stop_command#*sudo -n } root" 2>/dev/null; then fail "the stop helper took another account"; fi

# The visitor's desktop: programs of that account, one of them deaf to SIGTERM,
# which the client may not end but its stop command does.
as_visitor sleep 300 &
as_visitor sh -c 'trap "" TERM; sleep 300' &
for _ in $(seq 100); do
  [ "$(pgrep -c -u "$visitor" sleep)" -ge 2 ] && break
  sleep 0.1
done
pid=$(pgrep -u "$visitor" sleep | head -n 1)
[ -n "$pid" ] || fail "the visitor's programs did not start"
if as_client "kill -KILL $pid" 2>/dev/null; then fail "the client could signal the visitor's account directly"; fi
as_client "$stop_command" || fail "the stop command failed: $stop_command"
[ -z "$(pgrep -u "$visitor")" ] || fail "the visitor's account still runs: $(pgrep -a -u "$visitor")"
wait

# A session leaves files in the home, a changed profile, a file in /tmp and a
# program running; the reset puts the home back as the template is.
as_visitor sh -c 'echo mine >~/left-behind.txt && mkdir -p ~/.mozilla/profile && echo history >~/.mozilla/profile/places && echo alias >>~/.bashrc && rm ~/Bienvenue.txt 2>/dev/null; echo t >/tmp/kiolan-test-visitor-file'
as_visitor sleep 300 &
as_client "$reset_command" || fail "the reset command failed: $reset_command"
wait
[ -z "$(pgrep -u "$visitor")" ] || fail "the reset left the visitor's programs running"
[ ! -e "$visitor_home/left-behind.txt" ] || fail "the last visitor's file is still there"
[ ! -e /tmp/kiolan-test-visitor-file ] || fail "the last visitor's file in /tmp is still there"
diff -r "$template" "$visitor_home" || fail "the visitor's home differs from the template"
[ -z "$(find "$visitor_home" ! -user "$visitor")" ] || fail "files of the home are not the visitor's"
[ "$(stat -c %a "$visitor_home")" = 700 ] || fail "the visitor's home is open to others"
as_visitor sh -c 'echo again >~/next.txt' || fail "the next visitor cannot write into the home"
echo "the visitor's account reads nothing of the client's, is stopped by its stop command and reset to the template"
