#!/usr/bin/env bash
# The kiosk's two accounts for real: kiolan-kiosk-setup over a temporary root,
# the accounts and the chmod, chown and usermod it asks for made on this
# machine (and removed at the end), and its sudo rule installed for them.
# Then, run as the client runs them: a process of the visitor's account reads
# nothing of the client's folder or home; the start command checks its
# arguments, puts the desktop into a control group of its own with the task
# and memory limits it was given, takes the X authorization on standard input
# and returns while the desktop runs on, and refuses to start over the last
# session's processes; the client may not end the visitor's processes but the
# stop command does, whatever they do (change their pid in a loop, ignore
# SIGTERM, start a new session, fork twice, trace every process of the
# account and hold it, fork up to the task limit), and says so when one cannot
# be ended; kiolan-visitor-kill, the non-dumpable kill it falls back on, does
# the same on its own; the reset command puts the visitor's home back to the
# template byte for byte and clears what the account left elsewhere, its
# keyrings and the files of its former subordinate ids included.
#
#   visitor_account.sh BUILD_DIR   as root; exits 77 (skipped) otherwise
set -euo pipefail
build=${1:?build folder}
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: makes two accounts and a sudo rule, as root only"
  exit 77
fi
for tool in sudo visudo useradd userdel usermod runuser pgrep setpriv xauth ipcmk Xvfb xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
fail() { echo "FAILED: $*" >&2; exit 1; }
# shellcheck source=virtual_display.sh
. "$(dirname "$0")/virtual_display.sh"

work=$(mktemp -d /tmp/kiolan-visitor-test.XXXXXX)
chmod 755 "$work"
kiosk=kiolan-test$$k
visitor=kiolan-test$$v
rule=/etc/sudoers.d/kiolan-test-$$
freezer=/sys/fs/cgroup/freezer/kiolan-test-$$
# A subordinate range of the visitor's own, far above any other, besides the
# one useradd may give it.
subordinate=2100000000-2100000999
xvfb=''
xephyr=''
# A mount namespace of the test's own, where it fills a small file system.
namespace_holder=''
# Files and folders the test makes where the system keeps the accounts' stores.
planted=()
planted_folders=()
for folder in /var/log/journal/kiolan-test-$$ /var/log/journal /var/crash /var/lib/systemd/coredump /var/lib/systemd; do
  [ -d "$folder" ] || planted_folders+=("$folder")
done
# An account of the test's whose keyrings get locked for good: its user id
# stays unusable until the next boot, so it is taken far from the ids useradd
# hands out.
locked=kiolan-test$$l
programs=$build/tests/kiosk_setup
cleanup() {
  for pid in "$xephyr" "$namespace_holder"; do
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  done
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  if [ ${#planted[@]} -gt 0 ]; then rm -f "${planted[@]}"; fi
  for folder in "${planted_folders[@]}"; do rmdir "$folder" 2>/dev/null || true; done
  if getent passwd "$locked" >/dev/null; then
    "$work/stage/libexec/kiolan/kiolan-visitor-stop" "$locked" 2>/dev/null || true
    userdel --remove "$locked" 2>/dev/null || true
  fi
  rm -rf /tmp/kiolan-test-subuid-$$ /var/tmp/kiolan-test-subgid-$$ /tmp/kiolan-test-other-$$
  if [ -d "$freezer" ]; then
    echo THAWED >"$freezer/freezer.state" 2>/dev/null || true
  fi
  if [ -x "$work/stage/libexec/kiolan/kiolan-visitor-stop" ] && getent passwd "$visitor" >/dev/null; then
    "$work/stage/libexec/kiolan/kiolan-visitor-stop" "$visitor" 2>/dev/null || true
  fi
  if [ -d "$freezer" ]; then
    for _ in $(seq 50); do rmdir "$freezer" 2>/dev/null && break; sleep 0.1; done
  fi
  # The groups' parent folders, once empty (the stop removed the groups).
  for group in "${visitor_group:-}" "${visitor_group_pids:-}" "${visitor_group_memory:-}" "${visitor_group_cpu:-}" \
    "${visitor_group_io:-}"; do
    if [ -n "$group" ]; then rmdir "$group" "${group%/*}" 2>/dev/null || true; fi
  done
  rm -f "$rule"
  for account in "$kiosk" "$visitor"; do
    if getent passwd "$account" >/dev/null; then userdel --remove "$account" 2>/dev/null || true; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT

cmake --install "$build" --component kiosk --prefix "$work/stage" >/dev/null
helpers=$work/stage/libexec/kiolan
root=$work/root
# The desktop's programs: the test's own instead of /etc/kiolan/visitor-desktop;
# the kiosk's settings: those under the temporary root.
sed -i "s|/etc/kiolan/visitor-desktop|$work/visitor-desktop|" "$helpers/kiolan-visitor-desktop"
sed -i "s|/etc/kiolan/kiosk.conf|$root/etc/kiolan/kiosk.conf|" "$helpers/kiolan-visitor-reset"
# The hostile programs, where the visitor's account may run them.
for program in kill_path_tracer fork_bomb keyring_probe main_thread_exit message_queue; do
  [ -x "$programs/$program" ] || fail "$programs/$program is not built"
  install -m 755 "$programs/$program" "$work/$program"
done
mkdir -p "$root"
# What the set-up would run on a workstation, but systemctl and sysctl: the
# accounts, the closed home, the client's folder handed to the account, the
# visitor's subordinate ranges taken away. Its lines are quoted with %q.
set_up() {
  "$work/stage/sbin/kiolan-kiosk-setup" --root "$root" --user "$kiosk" --visitor "$visitor" >"$work/setup.out"
  while read -r line; do
    eval "$line"
  done < <(sed -n "s/^would run: \\($1\\)\$/\\1/p" "$work/setup.out")
}
set_up 'useradd .*\|chmod .*\|chown .*'
# Run again once the accounts exist, with the machine's subordinate ranges
# under the root: it takes the visitor's away and records them.
usermod --add-subuids "$subordinate" --add-subgids "$subordinate" "$visitor"
mkdir -p "$root/etc"
cp /etc/subuid /etc/subgid "$root/etc/"
set_up 'usermod .*'
! grep -q "^$visitor:" /etc/subuid /etc/subgid || fail "the visitor's account keeps subordinate ids: $(grep "^$visitor:" /etc/subuid /etc/subgid)"
grep -q "^visitor_subuids=.*$subordinate" "$root/etc/kiolan/kiosk.conf" || fail "the set-up did not record the visitor's subordinate uids"
grep -q "^visitor_subgids=.*$subordinate" "$root/etc/kiolan/kiosk.conf" || fail "the set-up did not record the visitor's subordinate gids"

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
# The visitor's control group, where the helpers put it.
# shellcheck source=/dev/null
. "$helpers/kiolan-visitor-cgroup.sh"
visitor_cgroup "$visitor"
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
if as_client "sudo -n $helpers/kiolan-visitor-start root :5 512 auto </dev/null" 2>/dev/null; then
  fail "the start helper took another account"
fi

# The desktop, started as the client starts it: the authorization's data on
# standard input, the display in DISPLAY. It returns at once while the
# desktop runs on, detached, with the authorization in a ~/.Xauthority of
# the visitor's alone that xauth reads, and its programs reach an X server
# that takes no other authorization.
cookie=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
xauth -q -f "$work/server.auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie" 2>/dev/null
start_virtual_display "$work" -auth "$work/server.auth" -screen 0 640x480x24
xvfb=$xvfb_pid
if as_visitor env XAUTHORITY=/dev/null DISPLAY="$display" xdpyinfo >/dev/null 2>&1; then
  fail "the X server lets a program in without the authorization"
fi
# The desktop also says whether it could take its processes' place in the OOM
# killer's order back (oom_score_adj) from the start's 1000.
cat >"$work/visitor-desktop" <<'EOF'
if xdpyinfo >/dev/null 2>&1; then reached=yes; else reached=no; fi
order=$(cat /proc/self/oom_score_adj)
if echo 0 >/proc/self/oom_score_adj; then lowered=lowered; else lowered=kept; fi 2>/dev/null
echo "$DISPLAY $XAUTHORITY $reached $order $lowered" >"$HOME/desktop-started"
exec sleep 300
EOF
chmod 644 "$work/visitor-desktop"
# The start command as the client runs it: DISPLAY the visitor's display, the
# limits (TASKS MEMORY, empty for the defaults) in the client's variables.
start_with() {
  runuser -u "$kiosk" -- env DISPLAY="$display" KIOLAN_VISITOR_TASKS_MAX="$1" KIOLAN_VISITOR_MEMORY_MAX="$2" \
    sh -c "$start_command"
}
start() { start_with '' ''; }
wait_for_file() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  fail "$2"
}
# A value of the visitor's group: the cgroup v2 file, or the v1 one where the
# controller lives there.
group_value() {
  local v2=$1 v1_folder=$2 v1=$3
  if [ -f "$visitor_group/$v2" ]; then cat "$visitor_group/$v2"; elif [ -n "$v1_folder" ]; then cat "$v1_folder/$v1"; fi
}
# Whether the group has a limit of the CONTROLLER (FILE in cgroup v2, else
# its cgroup v1 FOLDER); where it cannot, the start must have said so.
has_limit() {
  if [ -f "$visitor_group/$2" ] || [ -n "$3" ]; then return 0; fi
  grep -q "no $1 controller" "$work/start.err" || fail "the start neither set a $1 limit nor said why: $(cat "$work/start.err")"
  echo "not checked: the $1 limit (no $1 controller can be written here)"
  return 1
}
in_group() {
  local folder
  for folder in "$visitor_group" "$visitor_group_pids" "$visitor_group_memory"; do
    [ -z "$folder" ] || grep -qx "$1" "$folder/cgroup.procs" || return 1
  done
}
printf '%s\n' "$cookie" | start 2>"$work/start.err" || fail "the start command failed: $(cat "$work/start.err")"
wait_for_file "$visitor_home/desktop-started" "the desktop did not start"
# The start pins that order only where root has CAP_SYS_RESOURCE (not in
# every container).
order_kept=kept
if (((0x$(awk '$1 == "CapEff:" { print $2 }' /proc/self/status) >> 24 & 1) == 0)); then
  order_kept=lowered
  echo "not checked: that the visitor cannot lower its oom_score_adj (no CAP_SYS_RESOURCE here)"
fi
[ "$(cat "$visitor_home/desktop-started" 2>/dev/null)" = "$display $visitor_home/.Xauthority yes 1000 $order_kept" ] ||
  fail "the desktop did not reach the display with its authorization, first in the OOM killer's order: $(cat "$visitor_home/desktop-started" 2>&1)"
desktop_pid=$(pgrep -u "$visitor" -x sleep) || fail "the desktop did not run on after the start command returned"
# Its limits landed in its group, and it is in there: 512 tasks by default,
# the memory less the kiosk's share.
if [ -z "$visitor_group" ]; then
  grep -q "no writable cgroup v2" "$work/start.err" || fail "the start made no group and did not say why"
  echo "not checked: the desktop's group (no writable cgroup v2 here; the stop falls back on kiolan-visitor-kill)"
fi
in_group "$desktop_pid" || fail "the desktop is not in the visitor's group"
if has_limit pids pids.max "$visitor_group_pids"; then
  [ "$(group_value pids.max "$visitor_group_pids" pids.max)" = 512 ] || fail "the default task limit is not 512"
fi
if has_limit memory memory.max "$visitor_group_memory"; then
  memory_limit=$(group_value memory.max "$visitor_group_memory" memory.limit_in_bytes)
  memory_total=$(awk '$1 == "MemTotal:" { print $2 * 1024 }' /proc/meminfo)
  [ -n "$memory_limit" ] && [ "$memory_limit" -lt "$memory_total" ] && [ "$memory_limit" -ge $((memory_total / 4)) ] ||
    fail "the automatic memory limit is not the machine's memory less the kiosk's share: $memory_limit of $memory_total"
fi
if [ -f "$visitor_group/memory.oom.group" ]; then
  [ "$(cat "$visitor_group/memory.oom.group")" = 1 ] || fail "the OOM killer would not end the visitor's group whole"
fi
# No start over the last session's processes.
status=0
printf '%s\n' "$cookie" | start 2>"$work/start-again.err" || status=$?
[ "$status" = 1 ] && grep -q "still in" "$work/start-again.err" ||
  fail "a start over the running desktop was not refused (status $status): $(cat "$work/start-again.err")"
[ "$(running | awk '{ print $1 }')" = "$desktop_pid" ] || fail "a refused start left processes: $(running)"
[ "$(stat -c '%a %U' "$visitor_home/.Xauthority")" = "600 $visitor" ] ||
  fail "the authorization file is open to others: $(stat -c '%a %U' "$visitor_home/.Xauthority")"
as_visitor xauth -f "$visitor_home/.Xauthority" list >"$work/xauth.list"
grep -q "unix$display *MIT-MAGIC-COOKIE-1 *$cookie\$" "$work/xauth.list" ||
  fail "xauth does not list the authorization: $(cat "$work/xauth.list")"
for pid in $(pgrep -u "$visitor"); do
  if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q "$cookie"; then fail "the authorization is on a command line"; fi
done
as_client "$stop_command" || fail "the stop command failed on the desktop's group"
none_running "the desktop's group was stopped, but the visitor's account still runs"
# Refused: no authorization, or one that is not hexadecimal data.
for input in '' 'abc' 'not-hex!' '0011 2233' $'\n0011'; do
  status=0
  printf '%s' "$input" | start 2>/dev/null || status=$?
  [ "$status" = 2 ] || fail "the start command took the authorization '$input' (status $status)"
done
# Refused arguments, before anything starts: DISPLAY TASKS MEMORY.
while read -r bad_display tasks memory; do
  [ "$tasks" != - ] || tasks=''
  [ "$memory" != - ] || memory=''
  status=0
  printf '%s\n' "$cookie" | runuser -u "$kiosk" -- env DISPLAY="$bad_display" KIOLAN_VISITOR_TASKS_MAX="$tasks" \
    KIOLAN_VISITOR_MEMORY_MAX="$memory" sh -c "$start_command" 2>/dev/null || status=$?
  [ "$status" = 2 ] || fail "the start command took display '$bad_display', tasks '$tasks', memory '$memory' (status $status)"
done <<'EOF'
:0;reboot - -
localhost:0 - -
host:0 - -
:0 0 -
:0 15 -
:0 99999999 -
:0 -1 -
:0 0x40 -
:0 512 0
:0 512 12M
:0 512 1025T
:0 512 0%
:0 512 101%
:0 512 5.5%
:0 512 -1
:0 512 automatic
:0 512 99999999999999999999
EOF
none_running "a refused start left processes"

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
# The visitor's sleeping program (not a zombie of an earlier one) into the freezer.
into_freezer() {
  local pid
  for _ in $(seq 50); do
    for pid in $(ps -U "$visitor" -o pid=,stat=,comm= | awk '$2 !~ /^Z/ && $3 == "sleep" { print $1 }'); do
      echo "$pid" >"$freezer/cgroup.procs" 2>/dev/null || true
    done
    [ -z "$(cat "$freezer/cgroup.procs")" ] || return 0
    sleep 0.1
  done
  fail "the visitor's program did not get into the freezer"
}
# Frozen: the kernel says so once every process in it is (FREEZING until then).
freeze() {
  echo FROZEN >"$freezer/freezer.state"
  for _ in $(seq 100); do
    [ "$(cat "$freezer/freezer.state")" = FROZEN ] && return 0
    sleep 0.05
  done
  fail "the freezer did not freeze the process"
}
if mkdir "$freezer" 2>/dev/null && [ -w "$freezer/freezer.state" ]; then
  as_visitor setsid -f sleep 300
  into_freezer
  freeze
  if as_client "$stop_command" 2>"$work/stop.err"; then fail "the stop command succeeded with a frozen process left"; fi
  grep -q "still running" "$work/stop.err" || fail "the stop command did not say what is left: $(cat "$work/stop.err")"
  echo THAWED >"$freezer/freezer.state"
  as_client "$stop_command" || fail "the stop command failed once the process could end"
  # The same in the desktop's group: cgroup.kill cannot end it, and the stop
  # says which group and what is left instead of waiting for ever.
  if [ -n "$visitor_group" ]; then
    printf '%s\n' "$cookie" | start 2>"$work/start.err" || fail "the start command failed: $(cat "$work/start.err")"
    into_freezer
    freeze
    if as_client "$stop_command" 2>"$work/stop.err"; then fail "the stop command succeeded with a frozen process in the group"; fi
    grep -q "the control group $visitor_group still holds processes" "$work/stop.err" ||
      fail "the stop command did not say what is left in the group: $(cat "$work/stop.err")"
    echo THAWED >"$freezer/freezer.state"
    as_client "$stop_command" || fail "the stop command failed once the process in the group could end"
  fi
else
  echo "not checked: a process that cannot be ended (no writable cgroup v1 freezer here; the cgroup v2 freezer lets SIGKILL through)"
fi

# A program of the visitor's that traces every process of its account and
# holds it (the old stop's kill, sent by a shell of the account, was one),
# outside the group, and the desktop in the group holding nothing but the
# processes it is given. The stop ends everything within its deadline, and
# nothing of the kill path was ever traced; the tracer did hold the others.
ptrace_open=yes
if [ -r /proc/sys/kernel/yama/ptrace_scope ] && [ "$(cat /proc/sys/kernel/yama/ptrace_scope)" != 0 ]; then
  ptrace_open=no
  echo "not checked: that the tracer holds the visitor's programs (Yama forbids it here)"
fi
start_tracer() {
  : >"$1"
  chown "$visitor" "$1"
  as_visitor setsid -f sh -c "exec '$work/kill_path_tracer' >>'$1'"
}
# Whether the tracer seized N processes (or may not).
tracer_holds() {
  [ "$ptrace_open" = no ] && return 0
  # (The group's programs start slowly on a busy machine: their weight is low.)
  for _ in $(seq 600); do
    [ "$(grep -c '^seized' "$1")" -ge "$2" ] && return 0
    sleep 0.1
  done
  fail "the tracer did not get hold of the visitor's programs: $(cat "$1")"
}
kill_path_untraced() {
  if grep -E '^seized [0-9]+ (kiolan-visitor|setpriv|kill)' "$1"; then fail "$2: the tracer held part of the kill"; fi
}
cat >"$work/visitor-desktop" <<'EOF'
sleep 300 &
exec sleep 300
EOF
printf '%s\n' "$cookie" | start 2>"$work/start.err" || fail "the start command failed: $(cat "$work/start.err")"
start_tracer "$work/trace.log"
tracer_holds "$work/trace.log" 2
timeout 30 runuser -u "$kiosk" -- sh -c "$stop_command" 2>"$work/stop.err" ||
  fail "the stop command did not end the traced programs and the tracer: $(cat "$work/stop.err")"
none_running "the stop succeeded, but the traced programs or the tracer still run"
kill_path_untraced "$work/trace.log" "the stop"

# kiolan-visitor-kill alone, the stop's fallback where no cgroup v2 can be
# written: the tracer and a program that keeps changing its pid, in no group.
# (The tracer comes last: it would hold the command that starts the other.)
as_visitor setsid -f bash "$work/hop" >"$hops"
start_tracer "$work/trace-kill.log"
tracer_holds "$work/trace-kill.log" 1
timeout 30 "$helpers/kiolan-visitor-kill" "$visitor_uid" || fail "kiolan-visitor-kill did not end the tracer and the hopping program"
none_running "kiolan-visitor-kill succeeded, but the visitor's account still runs"
kill_path_untraced "$work/trace-kill.log" "kiolan-visitor-kill"
if grep -q '^refused [0-9]* kiolan-visitor' "$work/trace.log" "$work/trace-kill.log"; then
  echo "the tracer tried to attach to the kill and was refused"
fi
# It refuses root, system accounts and nobody, and another user than root.
for uid in 0 999 65534 "${visitor_uid}x" -1 ""; do
  if "$helpers/kiolan-visitor-kill" "$uid" 2>/dev/null; then fail "kiolan-visitor-kill took the user id '$uid'"; fi
done
if as_client "$helpers/kiolan-visitor-kill $visitor_uid" 2>/dev/null; then fail "kiolan-visitor-kill ran for another user than root"; fi

# A bounded fork bomb under a task limit of 64 and a memory limit of 256M:
# the limits hold (the kernel refuses its forks), the kiosk's own programs
# still fork, the stop ends it, and the reset gives a home equal to the
# template.
: >"$work/bomb.out"
chown "$visitor" "$work/bomb.out"
cat >"$work/visitor-desktop" <<EOF
echo "the last visitor's" >"\$HOME/bomb-was-here"
exec "$work/fork_bomb" 9 >>"$work/bomb.out"
EOF
printf '%s\n' "$cookie" | start_with 64 256M 2>"$work/start.err" || fail "the start command failed: $(cat "$work/start.err")"
if has_limit pids pids.max "$visitor_group_pids"; then
  wait_for_file "$work/bomb.out" "the fork bomb was never refused a fork"
  [ "$(group_value pids.max "$visitor_group_pids" pids.max)" = 64 ] || fail "the task limit did not land in the group"
  [ "$(group_value pids.current "$visitor_group_pids" pids.current)" -le 64 ] || fail "the task limit did not hold"
else
  for _ in $(seq 100); do [ "$(pgrep -c -u "$visitor" fork_bomb)" -ge 100 ] && break; sleep 0.1; done
fi
if has_limit memory memory.max "$visitor_group_memory"; then
  [ "$(group_value memory.max "$visitor_group_memory" memory.limit_in_bytes)" = 268435456 ] ||
    fail "the memory limit did not land in the group"
fi
as_client 'for i in 1 2 3 4 5 6 7 8; do /bin/true || exit 1; done' || fail "the kiosk's account could not fork under the bomb"
as_client "$stop_command" || fail "the stop command did not end the fork bomb"
none_running "the stop succeeded, but the fork bomb runs on"
as_client "$reset_command" || fail "the reset after the fork bomb failed"

listing() { (cd "$1" && find . -mindepth 1 -printf '%P %y %m %s %T@ %l\n' | sort); }
home_equals_template() {
  diff <(listing "$template") <(listing "$visitor_home") >"$work/listing.diff" ||
    fail "$1: the visitor's home differs from the template (path, type, mode, size, time, link): $(cat "$work/listing.diff")"
  while IFS= read -r -d '' file; do
    cmp -s "$template/$file" "$visitor_home/$file" || fail "$1: $file differs from the template's"
  done < <(cd "$template" && find . -type f -printf '%P\0')
  [ -z "$(find "$visitor_home" ! -user "$visitor")" ] || fail "$1: files of the home are not the visitor's"
  [ "$(stat -c %a "$visitor_home")" = 700 ] || fail "$1: the visitor's home is open to others"
}
home_equals_template "after the fork bomb"

# A share of the machine's memory, as kiolan.ini may give it, lands as that share.
if has_limit memory memory.max "$visitor_group_memory"; then
  printf 'exec sleep 600\n' >"$work/visitor-desktop"
  printf '%s\n' "$cookie" | start_with 64 50% 2>"$work/start.err" || fail "a start with 50% failed: $(cat "$work/start.err")"
  memory_total=$(awk '$1 == "MemTotal:" { print $2 * 1024 }' /proc/meminfo) page=$(getconf PAGESIZE)
  # The kernel keeps a limit in whole pages.
  [ "$(group_value memory.max "$visitor_group_memory" memory.limit_in_bytes)" = $((memory_total / 100 * 50 / page * page)) ] ||
    fail "a share of 50% did not land as half the machine's memory"
  as_client "$stop_command" || fail "the stop after the share's start failed"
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
# A POSIX message queue with a message in it (no /dev/mqueue needs to be mounted).
as_visitor "$work/message_queue" leave kiolan-test-queue-$$ || fail "the visitor could not leave a message queue"
[ -n "$(as_visitor "$work/message_queue" read kiolan-test-queue-$$)" ] || fail "the visitor's message queue was not kept"
as_visitor "$work/message_queue" leave kiolan-test-queue-$$
# A key in its user keyring and its persistent keyring (where the kernel has one).
keys=$(as_visitor "$work/keyring_probe" add kiolan-test-key) || fail "the visitor's account could not add a key"
[ "$(as_visitor "$work/keyring_probe" find kiolan-test-key)" = "$keys" ] || fail "the visitor's key was not kept"
[[ $keys == *persistent* ]] || echo "not checked: the persistent keyring (the kernel has none here)"
# Files of its former subordinate ids, as a user namespace of its would leave
# them, and one of an id out of those ranges, which stays.
first=${subordinate%-*}
install -d -o "$first" -g 0 /tmp/kiolan-test-subuid-$$
touch /tmp/kiolan-test-subuid-$$/inside
install -d -o 0 -g "$((first + 999))" /var/tmp/kiolan-test-subgid-$$
install -m 644 -o "$((first + 1000))" -g "$((first + 1000))" /dev/null /tmp/kiolan-test-other-$$
start_resisting_programs
as_client "$reset_command" || fail "the reset command failed: $reset_command"
all_gone "the reset succeeded, but the visitor's account still runs"

home_equals_template "after the reset"
for left in /tmp/kiolan-test-visitor-file /tmp/kiolan-test-visitor-folder /dev/shm/kiolan-test-visitor-file $lock_file \
  /tmp/kiolan-test-subuid-$$ /var/tmp/kiolan-test-subgid-$$; do
  [ ! -e "$left" ] || fail "the last visitor's $left is still there"
done
[ -n "$lock_file" ] || echo "not checked: /run/lock (missing or closed to the visitor here)"
[ -z "$(ipc_of_visitor)" ] || fail "the last visitor's IPC objects are still there: $(ipc_of_visitor)"
[ -z "$(as_visitor "$work/message_queue" read kiolan-test-queue-$$)" ] || fail "the next visitor reads the last one's message queue"
[ -e /tmp/kiolan-test-other-$$ ] || fail "the reset removed a file of an id out of the visitor's ranges"
[ -z "$(as_visitor "$work/keyring_probe" find kiolan-test-key)" ] || fail "the last visitor's key is still in its keyrings"
as_visitor sh -c 'echo again >~/next.txt' || fail "the next visitor cannot write into the home"

# The end of a session timed as the client runs it: the stop, then the reset;
# the next login is offered once both succeeded, within 10 s of the close.
timed_end() {
  local began ended
  began=${EPOCHREALTIME/./}
  as_client "$stop_command" 2>"$work/end.err" || fail "$1: the stop failed: $(cat "$work/end.err")"
  as_client "$reset_command" 2>"$work/end.err" || fail "$1: the reset failed: $(cat "$work/end.err")"
  ended=${EPOCHREALTIME/./}
  echo "$1: stop + reset in $(((ended - began) / 1000)) ms"
  [ $((ended - began)) -lt 10000000 ] || fail "$1: the stop and the reset took $(((ended - began) / 1000)) ms"
}

# A visitor who keeps every core busy: 100 spinning programs in its group. The
# group's CPU weight is low, and the end is on time.
cat >"$work/visitor-desktop" <<'DESKTOP'
for _ in $(seq 99); do sh -c 'while :; do :; done' & done
exec sh -c 'while :; do :; done'
DESKTOP
printf '%s\n' "$cookie" | start 2>"$work/start.err" || fail "the start with spinning programs failed: $(cat "$work/start.err")"
# (Slow to start on a busy machine: their shell has the group's low weight.)
for _ in $(seq 600); do [ "$(pgrep -c -u "$visitor")" -ge 100 ] && break; sleep 0.1; done
[ "$(pgrep -c -u "$visitor")" -ge 100 ] || fail "the spinning programs did not start: $(pgrep -c -u "$visitor")"
spinner=$(pgrep -u "$visitor" -o)
if [ -f "$visitor_group/cpu.weight" ]; then
  [ "$(cat "$visitor_group/cpu.weight")" = 10 ] || fail "the visitor's group has no low CPU weight"
elif [ -n "$visitor_group_cpu" ]; then
  [ "$(cat "$visitor_group_cpu/cpu.shares")" = 102 ] && [ "$(cat "${visitor_group_cpu%/*}/cpu.shares")" = 102 ] ||
    fail "the visitor's group has no low CPU weight (cpu.shares)"
  grep -qx "$spinner" "$visitor_group_cpu/cgroup.procs" || fail "the visitor's programs are not in the group of the CPU weight"
else
  grep -q "no cpu controller" "$work/start.err" || fail "the start set no CPU weight and did not say why"
  echo "not checked: the CPU weight (no cpu controller here)"
fi
timed_end "100 spinning programs"
none_running "the spinning programs run on after the stop"

# The fallback kill against a program whose main thread has ended while
# another thread runs on (its status says zombie): that thread is ended too.
# Whether any thread of a process still runs.
thread_running() {
  local task
  for task in /proc/"$1"/task/*/status; do
    if [ -r "$task" ] && ! grep -q '^State:[[:space:]]*[ZX]' "$task"; then return 0; fi
  done 2>/dev/null
  return 1
}
survivor=$(as_visitor setsid -f "$work/main_thread_exit" | head -n 1)
for _ in $(seq 50); do grep -q '^State:[[:space:]]*Z' "/proc/$survivor/status" 2>/dev/null && break; sleep 0.1; done
grep -q '^State:[[:space:]]*Z' "/proc/$survivor/status" && thread_running "$survivor" ||
  fail "the program's main thread did not end with another one running on"
"$helpers/kiolan-visitor-kill" "$visitor_uid" || fail "kiolan-visitor-kill failed on a program whose main thread ended"
! thread_running "$survivor" || fail "kiolan-visitor-kill left a thread of a program whose main thread ended"

# A visitor who locks its keyrings: no write, then no write and no setattr.
# The keyrings are dropped, the reset succeeds on time, and the next visitor
# finds no key and keyrings that work.
for permissions in 3b3b0000 1b1b0000; do
  as_visitor "$work/keyring_probe" add kiolan-test-locked >/dev/null || fail "the visitor could not add a key"
  as_visitor "$work/keyring_probe" lock "$permissions" >/dev/null || fail "the visitor could not lock its keyring ($permissions)"
  timed_end "a keyring locked ($permissions)"
  [ "$(id -u "$visitor")" = "$visitor_uid" ] || fail "the account's user id changed for a keyring it could clear"
  [ -z "$(as_visitor "$work/keyring_probe" find kiolan-test-locked)" ] ||
    fail "the next visitor finds the last one's key ($permissions)"
  as_visitor "$work/keyring_probe" add kiolan-test-next >/dev/null || fail "the next visitor's keyrings do not work ($permissions)"
done
# Without search either, nobody may clear or drop it, root included: the
# account gets a new user id and the locked keyring stays with the old one.
# (On an account of its own, with an id far from those useradd hands out:
# the old one is unusable until the next boot.)
# (An id whose keyrings an earlier run locked is passed over.)
as_locked() { runuser -u "$locked" -- "$@"; }
for locked_uid in $(getent passwd | awk -F: '$3 >= 59000 && $3 < 59900 { taken[$3] }
  END { for (i = 59000; i < 59900; i += 2) if (!(i in taken) && !((i + 1) in taken)) print i }' | shuf -n 20); do
  useradd --create-home --uid "$locked_uid" --shell /bin/bash "$locked"
  as_locked "$work/keyring_probe" add kiolan-test-locked >/dev/null 2>&1 && break
  userdel --remove "$locked" 2>/dev/null
done
getent passwd "$locked" >/dev/null || fail "no user id with usable keyrings for the account to lock"
as_locked "$work/keyring_probe" lock 03030000 >/dev/null || fail "the account could not lock its keyring"
if "$helpers/kiolan-visitor-kill" --clear-keyrings "$locked_uid" 2>/dev/null; then
  echo "not checked: a keyring locked for good (this kernel let it be cleared)"
else
  "$helpers/kiolan-visitor-reset" "$locked" "$template" 2>"$work/locked.err" ||
    fail "the reset failed on a keyring locked for good: $(cat "$work/locked.err")"
  new_uid=$(id -u "$locked")
  [ "$new_uid" != "$locked_uid" ] || fail "the account kept the user id of its locked keyring"
  [ -z "$(find "$(getent passwd "$locked" | cut -d: -f6)" ! -user "$new_uid")" ] || fail "the home is not the new user id's"
  [ -z "$(as_locked "$work/keyring_probe" find kiolan-test-locked)" ] || fail "the locked key is still the account's"
  if [ -r /proc/keys ] && as_locked grep -q kiolan-test-locked /proc/keys; then fail "the account still sees the locked key"; fi
  as_locked "$work/keyring_probe" add kiolan-test-next >/dev/null || fail "the account's new keyrings do not work"
fi

# A visitor who fills the file system of /var/tmp, which is that of the home
# (as on a workstation with one file system): to its last inode, and to its
# last block (tmpfs keeps no reserve for root). In a mount namespace of the
# test's own: a small tmpfs holds both. The reset clears /var/tmp before it
# copies the template, and succeeds on time.
unshare --mount --propagation private -- sleep 600 &
namespace_holder=$!
for _ in $(seq 50); do
  [ "$(readlink "/proc/$namespace_holder/ns/mnt")" != "$(readlink /proc/self/ns/mnt)" ] && break
  sleep 0.1
done
in_namespace() { nsenter -t "$namespace_holder" -m -- "$@"; }
small=$work/small
mkdir -p "$small"
in_namespace mount -t tmpfs -o size=2m,nr_inodes=256,mode=755 kiolan-test "$small"
in_namespace install -d -m 1777 "$small/tmp"
in_namespace install -d -m 700 -o "$visitor" -g "$(id -g "$visitor")" "$small/home"
in_namespace mount --bind "$small/tmp" /var/tmp
in_namespace mount --bind "$small/home" "$visitor_home"
in_namespace cp -a "$template/." "$visitor_home/"
in_namespace chown -R -h "$visitor:" "$visitor_home"
listing_in_namespace() {
  # shellcheck disable=SC2016 # expanded by the inner shell
  in_namespace sh -c 'cd "$1" && find . -mindepth 1 \( -type d -printf "%P d %m\n" -o -printf "%P %y %m %s\n" \) | sort' sh "$1"
}
while read -r what fill; do
  in_namespace runuser -u "$visitor" -- sh -c "$fill" 2>/dev/null || true
  if in_namespace runuser -u "$visitor" -- sh -c 'echo one more >/var/tmp/kiolan-test-one-more' 2>/dev/null; then
    fail "the visitor did not fill /var/tmp ($what)"
  fi
  began=${EPOCHREALTIME/./}
  in_namespace runuser -u "$kiosk" -- sh -c "$reset_command" 2>"$work/full.err" ||
    fail "the reset failed on a file system full to its last $what: $(cat "$work/full.err")"
  ended=${EPOCHREALTIME/./}
  echo "/var/tmp full to its last $what: reset in $(((ended - began) / 1000)) ms"
  [ $((ended - began)) -lt 10000000 ] || fail "the reset on a full file system took $(((ended - began) / 1000)) ms"
  diff <(listing_in_namespace "$template") <(listing_in_namespace "$visitor_home") >"$work/full.diff" ||
    fail "the home on a full file system ($what) differs from the template: $(cat "$work/full.diff")"
  [ -z "$(in_namespace find /var/tmp -mindepth 1 -user "$visitor")" ] || fail "the visitor's files in /var/tmp are still there ($what)"
done <<'FILLS'
inode i=0; while : >/var/tmp/f$i; do i=$((i + 1)); done
block head -c 3000000 /dev/zero >/var/tmp/big
FILLS
kill "$namespace_holder"
namespace_holder=''

# What the system keeps per account outside the home: journal files, core
# dumps, crash reports, the mail spool. The visitor's go; another account's
# stay. (Folders and files the test makes there go at its end.)
plant() {
  mkdir -p "${1%/*}"
  planted+=("$1")
  install -m 640 -o "$2" /dev/null "$1"
}
boot=0123456789abcdef0123456789abcdef
store_files=("/var/log/journal/kiolan-test-$$/user-$visitor_uid.journal"
  "/var/log/journal/kiolan-test-$$/user-$visitor_uid@0005f1-0000000000000001.journal~"
  "/var/lib/systemd/coredump/core.firefox-esr.$visitor_uid.$boot.4242.1700000000000000.zst"
  "/var/crash/_usr_bin_firefox-esr.$visitor_uid.crash")
kept_files=("/var/log/journal/kiolan-test-$$/user-1$visitor_uid.journal"
  "/var/lib/systemd/coredump/core.firefox-esr.0.$boot.4242.1700000000000000.zst")
for file in "${store_files[@]}" "${kept_files[@]}"; do plant "$file" 0; done
[ -e "/var/mail/$visitor" ] || plant "/var/mail/$visitor" "$visitor"
echo "the last visitor's mail" >"/var/mail/$visitor"
as_client "$reset_command" || fail "the reset failed with the system's stores"
for file in "${store_files[@]}"; do [ ! -e "$file" ] || fail "the last visitor's $file is still there"; done
for file in "${kept_files[@]}"; do [ -e "$file" ] || fail "the reset removed another account's $file"; done
[ ! -s "/var/mail/$visitor" ] || fail "the last visitor's mail is still there"

# The visitor's display server (a Xephyr of the client's account) goes into
# the session's memory accounting: a group of its own under the memory limit.
if [ -n "$visitor_group_memory" ] || [ -f "$visitor_group/memory.max" ]; then
  install -m 600 -o "$kiosk" /dev/null "$work/client.auth"
  xauth -q -f "$work/client.auth" add "$display" MIT-MAGIC-COOKIE-1 "$cookie"
  chown "$kiosk" "$work/client.auth"
  install -m 600 -o "$kiosk" /dev/null "$work/nested"
  runuser -u "$kiosk" -- sh -c "DISPLAY=$display XAUTHORITY='$work/client.auth' exec Xephyr -displayfd 3 -nolisten tcp \
    -screen 320x240 3>'$work/nested' >/dev/null 2>&1" &
  for _ in $(seq 300); do [ -s "$work/nested" ] && break; sleep 0.1; done
  [ -s "$work/nested" ] || fail "Xephyr did not start"
  nested=:$(head -n 1 "$work/nested")
  xephyr=$(pgrep -x -U "$kiosk" Xephyr) || fail "no Xephyr of the client's account runs"
  printf 'exec sleep 600\n' >"$work/visitor-desktop"
  printf '%s\n' "$cookie" | runuser -u "$kiosk" -- env DISPLAY="$nested" KIOLAN_VISITOR_TASKS_MAX= KIOLAN_VISITOR_MEMORY_MAX= \
    sh -c "$start_command" 2>"$work/start.err" || fail "the start on Xephyr's display failed: $(cat "$work/start.err")"
  if [ -f "$visitor_group/memory.max" ]; then display_group=$visitor_group/display; else display_group=$visitor_group_memory/display; fi
  grep -qx "$xephyr" "$display_group/cgroup.procs" || fail "Xephyr ($xephyr) is not in the session's memory group"
  # The client ends the display before the stop.
  kill "$xephyr"
  for _ in $(seq 50); do [ -d "/proc/$xephyr" ] || break; sleep 0.1; done
  xephyr=''
  as_client "$stop_command" || fail "the stop after Xephyr's session failed"
  [ ! -d "$display_group" ] || fail "the stop left the display's group"
else
  echo "not checked: the display server's memory (no memory controller here)"
fi
echo "the visitor's account reads nothing of the client's, starts in a group with its limits, gets its X authorization on standard input, is stopped whatever it does (a tracer, a fork bomb included) and reset to the template byte for byte, keyrings and former subordinate ids' files included"
