#!/usr/bin/env bash
# The kiosk's two accounts for real: kiolan-kiosk-setup over a temporary root,
# the accounts and the chmod and chown it asks for made on this machine (and
# removed at the end), and its sudo rule installed for them. Then, run as the
# client runs them: a process of the visitor's account reads nothing of the
# client's folder or home; the desktop command takes its X authorization on
# standard input and returns while the desktop runs on; the client may not end
# the visitor's processes but the stop command does, whatever they do (change
# their pid in a loop, ignore SIGTERM, start a new session, fork twice), and
# says so when one cannot be ended; the reset command puts the visitor's home
# back to the template byte for byte and clears what the account left
# elsewhere.
#
#   visitor_account.sh BUILD_DIR   as root; exits 77 (skipped) otherwise
set -euo pipefail
build=${1:?build folder}
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: makes two accounts and a sudo rule, as root only"
  exit 77
fi
for tool in sudo visudo useradd userdel runuser pgrep setpriv xauth ipcmk Xvfb xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
fail() { echo "FAILED: $*" >&2; exit 1; }

work=$(mktemp -d /tmp/kiolan-visitor-test.XXXXXX)
chmod 755 "$work"
kiosk=kiolan-test$$k
visitor=kiolan-test$$v
rule=/etc/sudoers.d/kiolan-test-$$
freezer=/sys/fs/cgroup/freezer/kiolan-test-$$
xvfb=''
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  if [ -d "$freezer" ]; then
    echo THAWED >"$freezer/freezer.state" 2>/dev/null || true
  fi
  if [ -x "$work/stage/libexec/kiolan/kiolan-visitor-stop" ] && getent passwd "$visitor" >/dev/null; then
    "$work/stage/libexec/kiolan/kiolan-visitor-stop" "$visitor" 2>/dev/null || true
  fi
  if [ -d "$freezer" ]; then
    for _ in $(seq 50); do rmdir "$freezer" 2>/dev/null && break; sleep 0.1; done
  fi
  rm -f "$rule"
  for account in "$kiosk" "$visitor"; do
    if getent passwd "$account" >/dev/null; then userdel --remove "$account" 2>/dev/null || true; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

cmake --install "$build" --component kiosk --prefix "$work/stage" >/dev/null
helpers=$work/stage/libexec/kiolan
# The desktop's programs: the test's own instead of /etc/kiolan/visitor-desktop.
sed -i "s|/etc/kiolan/visitor-desktop|$work/visitor-desktop|" "$helpers/kiolan-visitor-desktop"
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
visitor_uid=$(id -u "$visitor")

# The visitor's account may leave no cron or at job.
for deny in cron.deny at.deny; do
  grep -qxF "$visitor" "$root/etc/$deny" || fail "$deny does not name the visitor's account"
done

# The template lives under the temporary root: the rule and the commands name it there.
in_root() { sed "s|/var/lib/kiolan/visitor-template|$template|g" "$1"; }
in_root "$root/etc/sudoers.d/kiolan-kiosk" >"$work/rule"
visudo -cf "$work/rule" >/dev/null || fail "visudo refuses the sudo rule"
install -m 440 "$work/rule" "$rule"
in_root "$folder/kiolan.ini" >"$work/kiolan.ini"
# A value as the client reads it: between double quotes, \\ and \" escaped.
command_of() {
  local value
  value=$(sed -n "s/^$1=\"\(.*\)\"$/\1/p" "$work/kiolan.ini")
  [ -n "$value" ] || fail "kiolan.ini has no quoted $1"
  value=${value//\\\"/\"}
  printf '%s' "${value//\\\\/\\}"
}
start_command=$(command_of visitor_start_command)
stop_command=$(command_of visitor_stop_command)
reset_command=$(command_of reset_visitor_home_command)
as_client() { runuser -u "$kiosk" -- sh -c "$1"; }
as_visitor() { runuser -u "$visitor" -- "$@"; }
# The visitor's processes that run (zombies run nothing: they wait for their parent).
running() { ps -U "$visitor" -o pid=,stat=,args= | awk '$2 !~ /^Z/' || true; }
none_running() { [ -z "$(running)" ] || fail "$1: $(running)"; }

# The visitor's home template: the machine's skeleton, a welcome file, a
# folder, a link and a FIFO, with times of their own.
cp -a /etc/skel/. "$template/"
echo "Bienvenue" >"$template/Bienvenue.txt"
mkdir "$template/Documents"
echo "Mode d'emploi" >"$template/Documents/aide.txt"
ln -s Documents/aide.txt "$template/aide"
mkfifo "$template/tube"
touch -h -d "2024-03-01 10:00:00.123456789" "$template/Bienvenue.txt" "$template/Documents/aide.txt" "$template/aide"
touch -d "2024-03-01 10:00:00" "$template/Documents"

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

# The desktop, started as the client starts it: the authorization's data on
# standard input, the display in DISPLAY. It returns at once while the
# desktop runs on, detached, with the authorization in a ~/.Xauthority of
# the visitor's alone that xauth reads, and its programs reach an X server
# that takes no other authorization.
cookie=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
xauth -q -f "$work/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie" 2>/dev/null
Xvfb -displayfd 3 -auth "$work/server.auth" -nolisten tcp -screen 0 640x480x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=:$(head -n 1 "$work/display")
if as_visitor env XAUTHORITY=/dev/null DISPLAY="$display" xdpyinfo >/dev/null 2>&1; then
  fail "the X server lets a program in without the authorization"
fi
cat >"$work/visitor-desktop" <<'EOF'
if xdpyinfo >/dev/null 2>&1; then reached=yes; else reached=no; fi
echo "$DISPLAY $XAUTHORITY $reached" >"$HOME/desktop-started"
exec sleep 300
EOF
chmod 644 "$work/visitor-desktop"
start() { runuser -u "$kiosk" -- env DISPLAY="$display" sh -c "$start_command"; }
printf '%s\n' "$cookie" | start 2>"$work/start.err" || fail "the start command failed: $(cat "$work/start.err")"
for _ in $(seq 50); do
  [ -s "$visitor_home/desktop-started" ] && break
  sleep 0.1
done
[ "$(cat "$visitor_home/desktop-started" 2>/dev/null)" = "$display $visitor_home/.Xauthority yes" ] ||
  fail "the desktop did not reach the display with its authorization: $(cat "$visitor_home/desktop-started" 2>&1)"
[ -n "$(pgrep -u "$visitor" -x sleep)" ] || fail "the desktop did not run on after the start command returned"
[ "$(stat -c '%a %U' "$visitor_home/.Xauthority")" = "600 $visitor" ] ||
  fail "the authorization file is open to others: $(stat -c '%a %U' "$visitor_home/.Xauthority")"
as_visitor xauth -f "$visitor_home/.Xauthority" list >"$work/xauth.list"
grep -q "unix$display *MIT-MAGIC-COOKIE-1 *$cookie\$" "$work/xauth.list" ||
  fail "xauth does not list the authorization: $(cat "$work/xauth.list")"
for pid in $(pgrep -u "$visitor"); do
  if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "$cookie"; then fail "the authorization is on a command line"; fi
done
# Refused: no authorization, or one that is not hexadecimal data.
for input in '' 'abc' 'not-hex!' '0011 2233' $'\n0011'; do
  status=0
  printf '%s' "$input" | start 2>/dev/null || status=$?
  [ "$status" = 2 ] || fail "the start command took the authorization '$input' (status $status)"
done

# Programs of that account that end hard: one deaf to SIGTERM, one in a
# session of its own, one forked twice, and one whose pid keeps changing (it
# forks a copy of itself and exits, again and again). The client may not end
# them; its stop command does. The hopping one writes each of its pids into
# a file of root's (the reset clears the visitor's files in /tmp): a look at
# the process list can miss it, that file cannot.
cat >"$work/hop" <<'EOF'
echo $$
sleep 0.001
bash "$0" &
EOF
chmod 644 "$work/hop"
hops=$work/hops
start_resisting_programs() {
  (as_visitor sh -c 'trap "" TERM; exec sleep 300' &)
  as_visitor setsid -f sleep 300
  as_visitor sh -c '(setsid sleep 300 &) &'
  as_visitor setsid -f bash "$work/hop" >"$hops"
  for _ in $(seq 100); do
    [ "$(pgrep -c -u "$visitor" -x sleep)" -ge 3 ] && [ "$(sort -u "$hops" 2>/dev/null | wc -l)" -ge 3 ] && break
    sleep 0.1
  done
  [ "$(pgrep -c -u "$visitor" -x sleep)" -ge 3 ] || fail "the visitor's programs did not start"
  [ "$(sort -u "$hops" | wc -l)" -ge 3 ] || fail "the hopping program did not change its pid"
}
# Gone: nothing runs, and the hopping program made no new pid since.
all_gone() {
  none_running "$1"
  local before
  before=$(wc -l <"$hops")
  sleep 0.3
  [ "$(wc -l <"$hops")" = "$before" ] || fail "$1: the hopping program runs on"
}
start_resisting_programs
pid=$(pgrep -u "$visitor" -x sleep | head -n 1)
if as_client "kill -KILL $pid" 2>/dev/null; then fail "the client could signal the visitor's account directly"; fi
as_client "$stop_command" || fail "the stop command failed: $stop_command"
all_gone "the stop command succeeded, but the visitor's account still runs"

# Nothing of the caller's environment steers the helpers: neither PATH nor
# BASH_ENV nor an exported function.
mkdir -p "$work/evil"
for program in setpriv kill sleep; do
  printf '#!/bin/sh\ntouch %s/evil-ran\n' "$work" >"$work/evil/$program"
  chmod 755 "$work/evil/$program"
done
printf 'touch %s/evil-ran\n' "$work" >"$work/evil.sh"
(as_visitor sleep 300 &)
for _ in $(seq 50); do pgrep -u "$visitor" -x sleep >/dev/null && break; sleep 0.1; done
env -i PATH="$work/evil" BASH_ENV="$work/evil.sh" 'BASH_FUNC_setpriv%%=() { touch '"$work"'/evil-ran; }' \
  "$helpers/kiolan-visitor-stop" "$visitor" || fail "the stop helper failed in a hostile environment"
[ ! -e "$work/evil-ran" ] || fail "the stop helper ran a program of the caller's environment"
none_running "the stop helper in a hostile environment left processes"

# It says so when a process cannot be ended: one frozen in a control group.
if mkdir "$freezer" 2>/dev/null && [ -w "$freezer/freezer.state" ]; then
  as_visitor setsid -f sleep 300
  for _ in $(seq 50); do pgrep -u "$visitor" -x sleep >"$freezer/cgroup.procs" 2>/dev/null && break; sleep 0.1; done
  echo FROZEN >"$freezer/freezer.state"
  if as_client "$stop_command" 2>"$work/stop.err"; then fail "the stop command succeeded with a frozen process left"; fi
  grep -q "still running" "$work/stop.err" || fail "the stop command did not say what is left: $(cat "$work/stop.err")"
  echo THAWED >"$freezer/freezer.state"
  as_client "$stop_command" || fail "the stop command failed once the process could end"
else
  echo "not checked: a process that cannot be ended (no writable cgroup v1 freezer here; the cgroup v2 freezer lets SIGKILL through)"
fi

# A session leaves files in the home (a file edited keeping its size and
# time, a mode changed, links, a FIFO, a file the template lacks), files in
# the shared temporary folders, System V IPC objects and programs running;
# the reset puts the home back as the template is, byte for byte, and clears
# the rest.
as_client "$reset_command" || fail "the first reset failed"
as_visitor sh -c '
  cd ~ &&
  printf "Malvenue\n\n" >Bienvenue.txt.new && touch -r Bienvenue.txt Bienvenue.txt.new && mv Bienvenue.txt.new Bienvenue.txt &&
  chmod 600 .profile && chmod 777 Documents &&
  echo mine >left-behind.txt && mkdir -p .mozilla/profile && echo history >.mozilla/profile/places &&
  rm aide && ln -s /etc/passwd aide && ln -s / racine &&
  rm tube && echo "not a fifo" >tube && mkfifo Documents/tube2 &&
  echo alias >>.bashrc &&
  echo t >/tmp/kiolan-test-visitor-file && echo t >/dev/shm/kiolan-test-visitor-file &&
  mkdir -p /tmp/kiolan-test-visitor-folder && echo t >/tmp/kiolan-test-visitor-folder/inside'
[ "$(stat -c %s "$visitor_home/Bienvenue.txt")" = "$(stat -c %s "$template/Bienvenue.txt")" ] ||
  fail "the edited file does not keep its size"
lock_file=''
if [ -d /run/lock ] && as_visitor sh -c "echo t >/run/lock/kiolan-test-$$" 2>/dev/null; then lock_file=/run/lock/kiolan-test-$$; fi
for kind in "-M 4096" "-S 1" "-Q"; do
  read -r -a arguments <<<"$kind"
  as_visitor ipcmk "${arguments[@]}" >/dev/null || fail "ipcmk $kind failed"
done
ipc_of_visitor() {
  local table
  for table in shm sem msg; do
    awk -v uid="$visitor_uid" 'NR == 1 { for (i = 1; i <= NF; i++) c[$i] = i; next }
      $c["uid"] == uid || $c["cuid"] == uid { print FILENAME ": " $2 }' "/proc/sysvipc/$table"
  done
}
[ "$(ipc_of_visitor | wc -l)" = 3 ] || fail "the visitor's IPC objects were not made: $(ipc_of_visitor)"
start_resisting_programs
as_client "$reset_command" || fail "the reset command failed: $reset_command"
all_gone "the reset succeeded, but the visitor's account still runs"

listing() { (cd "$1" && find . -mindepth 1 -printf '%P %y %m %s %T@ %l\n' | sort); }
diff <(listing "$template") <(listing "$visitor_home") >"$work/listing.diff" ||
  fail "the visitor's home differs from the template (path, type, mode, size, time, link): $(cat "$work/listing.diff")"
while IFS= read -r -d '' file; do
  cmp -s "$template/$file" "$visitor_home/$file" || fail "$file differs from the template's"
done < <(cd "$template" && find . -type f -printf '%P\0')
[ -z "$(find "$visitor_home" ! -user "$visitor")" ] || fail "files of the home are not the visitor's"
[ "$(stat -c %a "$visitor_home")" = 700 ] || fail "the visitor's home is open to others"
for left in /tmp/kiolan-test-visitor-file /tmp/kiolan-test-visitor-folder /dev/shm/kiolan-test-visitor-file $lock_file; do
  [ ! -e "$left" ] || fail "the last visitor's $left is still there"
done
[ -n "$lock_file" ] || echo "not checked: /run/lock (missing or closed to the visitor here)"
[ -z "$(ipc_of_visitor)" ] || fail "the last visitor's IPC objects are still there: $(ipc_of_visitor)"
as_visitor sh -c 'echo again >~/next.txt' || fail "the next visitor cannot write into the home"
echo "the visitor's account reads nothing of the client's, gets its X authorization on standard input, is stopped whatever it does and reset to the template byte for byte"
