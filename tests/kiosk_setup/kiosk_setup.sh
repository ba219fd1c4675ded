#!/usr/bin/env bash
# kiolan-kiosk-setup over a temporary root: the files it says it wrote are
# there with the settings that close the usual escapes and keep the visitor's
# programs from the kiosk, nothing else is written, a second run changes
# nothing, --remove (or --undo) takes the files away again, gives back what it
# took and keeps the account's folder, and names that could escape their place
# are refused. Then the kiosk session itself, with stand-ins for the programs it
# starts: the client runs in its folder and is started again when it dies.
#
#   kiosk_setup.sh BUILD_DIR   installs the kiosk files of that build into a
#                              staging folder and tries them there
set -euo pipefail
build=${1:?build folder}
work=$(mktemp -d /tmp/kiolan-kiosk-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

stage=$work/stage
cmake --install "$build" --component kiosk --prefix "$stage" >/dev/null
setup=$stage/sbin/kiolan-kiosk-setup
session=$stage/libexec/kiolan/kiolan-kiosk-session

# Every "wrote FILE" line of the output, and every file under the root.
written() { sed -n 's/^wrote //p' "$1" | sort; }
files_under() { (cd "$1" && find . -type f | sed 's|^\.||' | sort); }
has_line() { grep -qxF -- "$2" "$1" || fail "$1 lacks the line: $2"; }

root=$work/root
mkdir -p "$root"
"$setup" --root "$root" --user borne --visitor borne-v --folder /var/lib/kiolan/poste >"$work/setup.out"
cat "$work/setup.out"
written "$work/setup.out" >"$work/written"
[ "$(files_under "$root" | sed "s|^|$root|")" = "$(cat "$work/written")" ] ||
  fail "the files under the root are not those it says it wrote"

etc=$root/etc
has_line "$etc/kiolan/kiosk.conf" "user=borne"
has_line "$etc/kiolan/kiosk.conf" "folder=/var/lib/kiolan/poste"
has_line "$etc/lightdm/lightdm.conf.d/50-kiolan-kiosk.conf" "[Seat:*]"
has_line "$etc/lightdm/lightdm.conf.d/50-kiolan-kiosk.conf" "autologin-user=borne"
has_line "$etc/lightdm/lightdm.conf.d/50-kiolan-kiosk.conf" "autologin-user-timeout=0"
has_line "$etc/lightdm/lightdm.conf.d/50-kiolan-kiosk.conf" "autologin-session=kiolan-kiosk"
has_line "$etc/X11/xorg.conf.d/50-kiolan-kiosk.conf" 'Section "ServerFlags"'
has_line "$etc/X11/xorg.conf.d/50-kiolan-kiosk.conf" '    Option "DontVTSwitch" "true"'
has_line "$etc/X11/xorg.conf.d/50-kiolan-kiosk.conf" '    Option "DontZap" "true"'
has_line "$etc/systemd/logind.conf.d/50-kiolan-kiosk.conf" "[Login]"
has_line "$etc/systemd/logind.conf.d/50-kiolan-kiosk.conf" "HandlePowerKey=ignore"
has_line "$etc/systemd/system.conf.d/50-kiolan-kiosk.conf" "CtrlAltDelBurstAction=none"
has_line "$work/setup.out" "would run: useradd --create-home --shell /bin/bash --comment Kiolan\\ kiosk borne"
has_line "$work/setup.out" "would run: chown borne: $root/var/lib/kiolan/poste"
has_line "$work/setup.out" "would run: systemctl mask ctrl-alt-del.target"
[ "$(stat -c %a "$root/var/lib/kiolan/poste")" = 700 ] || fail "the client's folder is open to others"

# The visitor's account: the client's home closed, the sudo rule for exactly
# the three helpers, valid, and the client's settings that use them.
helpers=$stage/libexec/kiolan
has_line "$work/setup.out" "would run: chmod 700 /home/borne"
has_line "$work/setup.out" "would run: useradd --create-home --shell /bin/bash --comment Kiolan\\ visitor borne-v"
has_line "$etc/kiolan/kiosk.conf" "visitor=borne-v"
sudoers=$etc/sudoers.d/kiolan-kiosk
has_line "$sudoers" "borne ALL=(root) NOPASSWD: $helpers/kiolan-visitor-start borne-v *, $helpers/kiolan-visitor-stop borne-v, $helpers/kiolan-visitor-reset borne-v /var/lib/kiolan/visitor-template"
has_line "$sudoers" "Defaults!$helpers/kiolan-visitor-stop !syslog, !pam_session"
[ "$(grep -v '^#' "$sudoers" | grep -vc '^Defaults!')" = 1 ] || fail "the sudo rule allows more than the helpers"
[ "$(stat -c %a "$sudoers")" = 440 ] || fail "the sudo rule's file is not read-only"
if command -v visudo >/dev/null; then visudo -cf "$sudoers" >/dev/null || fail "visudo refuses the sudo rule"; fi
[ -d "$root/var/lib/kiolan/visitor-template" ] || fail "no template of the visitor's home"
[ "$(stat -c %a "$root/var/lib/kiolan/visitor-template")" = 700 ] || fail "the template is open to others"
ini=$root/var/lib/kiolan/poste/kiolan.ini
# Values between double quotes, which the client reads whole; the start
# command gets the visitor's display and the limits from the client's
# environment, each one argument even when empty.
has_line "$ini" 'visitor_account="borne-v"'
has_line "$ini" "visitor_start_command=\"/usr/bin/sudo -n $helpers/kiolan-visitor-start borne-v \\\"\$DISPLAY\\\" \\\"\$KIOLAN_VISITOR_TASKS_MAX\\\" \\\"\$KIOLAN_VISITOR_MEMORY_MAX\\\"\""
has_line "$ini" "visitor_stop_command=\"/usr/bin/sudo -n $helpers/kiolan-visitor-stop borne-v\""
has_line "$ini" "reset_visitor_home_command=\"/usr/bin/sudo -n $helpers/kiolan-visitor-reset borne-v /var/lib/kiolan/visitor-template\""
# The visitor's account may leave no cron or at job behind.
has_line "$etc/cron.deny" "borne-v"
has_line "$etc/at.deny" "borne-v"
# Its desktop: a window manager on its own display first; where Orca is
# installed, under a session bus of its own with the accessibility bus and
# with the visitor's openbox configuration, which adds one key binding to
# openbox's own: Ctrl+Alt+S runs the installed screen reader's toggle.
# shellcheck disable=SC2016 # the file's own text
has_line "$etc/kiolan/visitor-desktop" 'command -v openbox >/dev/null && openbox --sm-disable ${openbox_config:+--config-file "$openbox_config"} &'
# shellcheck disable=SC2016
has_line "$etc/kiolan/visitor-desktop" '  exec dbus-run-session -- /bin/sh "$0"'
has_line "$etc/kiolan/visitor-desktop" "  openbox_config=/etc/kiolan/visitor-openbox.xml"
has_line "$etc/kiolan/visitor-desktop" "wait"
sh -n "$etc/kiolan/visitor-desktop" || fail "the visitor's desktop is not a valid shell script"
[ -x "$helpers/kiolan-visitor-screen-reader" ] || fail "the screen reader's toggle is not installed"
if [ -f /etc/xdg/openbox/rc.xml ]; then
  visitor_openbox=$etc/kiolan/visitor-openbox.xml
  python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$visitor_openbox" ||
    fail "the visitor's openbox configuration is not well-formed XML"
  chord=$(python3 - "$visitor_openbox" <<'PYTHON'
import sys, xml.etree.ElementTree as tree
ns = {"ob": "http://openbox.org/3.4/rc"}
for bind in tree.parse(sys.argv[1]).getroot().findall("ob:keyboard/ob:keybind", ns):
    if bind.get("key") == "C-A-s":
        print(bind.find("ob:action[@name='Execute']/ob:command", ns).text)
PYTHON
)
  [ "$chord" = "$helpers/kiolan-visitor-screen-reader" ] || fail "Ctrl+Alt+S does not run the screen reader's toggle: $chord"
  # The rest is openbox's own configuration, line for line.
  grep -v -e 'kiolan-kiosk-setup' -e 'key="C-A-s"' -e 'kiolan-visitor-screen-reader' -e '^  </keybind>$' "$visitor_openbox" >"$work/openbox.rest"
  grep -v '^  </keybind>$' /etc/xdg/openbox/rc.xml | cmp -s - "$work/openbox.rest" ||
    fail "the visitor's openbox configuration is not openbox's own with one key binding"
fi
has_line "$work/setup.out" "note: the screen reader's speech reaches the sound card once borne-v may open it: adduser borne-v audio (which opens the microphone too)"
command -v orca >/dev/null ||
  has_line "$work/setup.out" "note: Orca is not installed: the visitor's desktop gets its Ctrl+Alt+S screen reader with apt-get install orca"
# The kiosk kept from the visitor's programs: no magic SysRq keys, no tracing
# but by an ancestor where the kernel has Yama (applied at once, the values
# before kept for --remove), LightDM with its X server and client the last
# the OOM killer picks, the slice of the visitor's scopes.
has_line "$etc/sysctl.d/50-kiolan-kiosk.conf" "kernel.sysrq = 0"
if [ -e /proc/sys/kernel/sysrq ]; then
  has_line "$work/setup.out" "would run: sysctl -q -w kernel.sysrq=0"
  has_line "$etc/kiolan/kiosk.conf" "sysrq_before=$(cat /proc/sys/kernel/sysrq)"
fi
if [ -d /proc/sys/kernel/yama ]; then
  has_line "$etc/sysctl.d/50-kiolan-kiosk.conf" "kernel.yama.ptrace_scope = 1"
  has_line "$etc/kiolan/kiosk.conf" "ptrace_scope_before=$(cat /proc/sys/kernel/yama/ptrace_scope)"
fi
has_line "$etc/systemd/system/lightdm.service.d/50-kiolan-kiosk.conf" "[Service]"
grep -Eqx 'OOMScoreAdjust=-[0-9]+' "$etc/systemd/system/lightdm.service.d/50-kiolan-kiosk.conf" ||
  fail "LightDM is not protected from the OOM killer"
has_line "$etc/systemd/system/kiolan-visitor.slice" "[Unit]"
has_line "$etc/systemd/system/kiolan-visitor.slice" "CPUWeight=10"
has_line "$work/setup.out" "the account borne-v has no subordinate user or group ids"

# The session the autologin names is the installed one.
desktop=$stage/share/xsessions/kiolan-kiosk.desktop
has_line "$desktop" "Exec=$session"
has_line "$desktop" "NoDisplay=true"

# Run again: the same files, the same bytes.
(cd "$root" && find . -type f -exec md5sum {} + | sort) >"$work/first.sums"
"$setup" --root "$root" --user borne --visitor borne-v --folder /var/lib/kiolan/poste >"$work/again.out"
(cd "$root" && find . -type f -exec md5sum {} + | sort) >"$work/again.sums"
cmp -s "$work/first.sums" "$work/again.sums" || fail "a second run changed the files"

# A file of the client's folder is the workstation's and stays. --undo is
# another name of --remove.
echo "kept" >"$root/var/lib/kiolan/poste/Journal_decomptes.txt"
"$setup" --root "$root" --undo >"$work/remove.out"
cat "$work/remove.out"
[ "$(sed -n 's/^removed //p' "$work/remove.out" | sort)" = "$(cat "$work/written")" ] ||
  fail "--remove did not remove what it wrote"
[ "$(files_under "$root")" = /var/lib/kiolan/poste/Journal_decomptes.txt ] ||
  fail "--remove left other files, or took the client's folder: $(files_under "$root")"
has_line "$work/remove.out" "would run: systemctl unmask ctrl-alt-del.target"
if [ -e /proc/sys/kernel/sysrq ]; then
  has_line "$work/remove.out" "would run: sysctl -q -w kernel.sysrq=$(cat /proc/sys/kernel/sysrq)"
fi
if "$setup" --root "$root" --remove >/dev/null 2>&1; then fail "--remove ran with nothing set up"; fi

# Ctrl+Alt+Del masked before the set-up stays masked after --remove.
masked=$work/masked
mkdir -p "$masked/etc/systemd/system"
ln -s /dev/null "$masked/etc/systemd/system/ctrl-alt-del.target"
"$setup" --root "$masked" >"$work/masked.out"
has_line "$work/masked.out" "Ctrl+Alt+Del is masked already"
"$setup" --root "$masked" --remove >"$work/masked-remove.out"
has_line "$work/masked-remove.out" "Ctrl+Alt+Del stays masked, as it was before"
[ "$(readlink "$masked/etc/systemd/system/ctrl-alt-del.target")" = /dev/null ] || fail "the earlier mask was undone"

# Names that would write elsewhere or into the files' syntax are refused.
refused=$work/refused
mkdir -p "$refused"
refuses() {
  if "$setup" --root "$refused" "$@" >/dev/null 2>&1; then fail "accepted: $*"; fi
}
refuses --user Borne
refuses --user "borne;reboot"
refuses --folder var/lib/poste
refuses --folder /var/lib/../../etc
refuses --folder $'/var/lib/poste\nuser=root'
refuses --folder /
refuses --user borne --visitor borne
refuses --visitor "borne-v;reboot"
[ -z "$(ls -A "$refused")" ] || fail "a refused run wrote files"

# Deny files that were there already: the visitor's account added once, taken
# out again by --remove, the other lines and the files kept.
denied=$work/denied
mkdir -p "$denied/etc"
printf 'daemon\nbin\n' >"$denied/etc/at.deny"
chmod 640 "$denied/etc/at.deny"
"$setup" --root "$denied" >"$work/denied.out"
"$setup" --root "$denied" >/dev/null
[ "$(cat "$denied/etc/at.deny")" = "$(printf 'daemon\nbin\nkiosk-visiteur')" ] ||
  fail "the visitor's account was not added once to an existing at.deny: $(cat "$denied/etc/at.deny")"
has_line "$work/denied.out" "added kiosk-visiteur to $denied/etc/at.deny"
[ "$(cat "$denied/etc/cron.deny")" = kiosk-visiteur ] || fail "no cron.deny for the visitor's account"
"$setup" --root "$denied" --remove >/dev/null
[ "$(cat "$denied/etc/at.deny")" = "$(printf 'daemon\nbin')" ] || fail "--remove changed the other lines of at.deny"
[ "$(stat -c %a "$denied/etc/at.deny")" = 640 ] || fail "--remove changed the mode of at.deny"
[ ! -e "$denied/etc/cron.deny" ] || fail "--remove left the cron.deny it made"

# The visitor's subordinate ranges: taken away with usermod and recorded, so
# that the reset removes files of those ids and --remove gives them back;
# recorded still when a later run finds them gone.
ranges=$work/ranges
mkdir -p "$ranges/etc"
printf 'other:100000:65536\nkiosk-visiteur:165536:65536\nkiosk-visiteur:300000:10\n' >"$ranges/etc/subuid"
printf 'kiosk-visiteur:165536:65536\n' >"$ranges/etc/subgid"
"$setup" --root "$ranges" >"$work/ranges.out"
has_line "$work/ranges.out" "would run: usermod --del-subuids 165536-231071 --del-subuids 300000-300009 --del-subgids 165536-231071 kiosk-visiteur"
has_line "$ranges/etc/kiolan/kiosk.conf" "visitor_subuids=165536-231071 300000-300009"
has_line "$ranges/etc/kiolan/kiosk.conf" "visitor_subgids=165536-231071"
printf 'other:100000:65536\n' >"$ranges/etc/subuid"
: >"$ranges/etc/subgid"
"$setup" --root "$ranges" >"$work/ranges-again.out"
has_line "$work/ranges-again.out" "the account kiosk-visiteur has no subordinate user or group ids"
has_line "$ranges/etc/kiolan/kiosk.conf" "visitor_subuids=165536-231071 300000-300009"
"$setup" --root "$ranges" --remove >"$work/ranges-remove.out"
has_line "$work/ranges-remove.out" "would run: usermod --add-subuids 165536-231071 --add-subuids 300000-300009 --add-subgids 165536-231071 kiosk-visiteur"

# A kiolan.ini of the administrator's is left as it is, and the lines it needs are said.
own=$work/own
mkdir -p "$own/var/lib/kiolan/poste"
echo "[power]" >"$own/var/lib/kiolan/poste/kiolan.ini"
"$setup" --root "$own" >/dev/null 2>"$work/own.err"
[ "$(cat "$own/var/lib/kiolan/poste/kiolan.ini")" = "[power]" ] || fail "the administrator's kiolan.ini was changed"
has_line "$work/own.err" 'visitor_account="kiosk-visiteur"'

# The session, with stand-ins for the client, the window manager and xset that
# record what they were given. The client dies by a signal, then fails, then
# ends by itself: started three times, the session ends with it.
fakes=$work/fakes
mkdir -p "$fakes" "$work/poste"
cat >"$fakes/kiolan" <<EOF
#!/bin/sh
pwd >>"$work/client.log"
case \$(wc -l <"$work/client.log") in
  1) kill -KILL \$\$ ;;
  2) exit 3 ;;
esac
EOF
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$work/wm.log" >"$fakes/openbox"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$work/xset.log" >"$fakes/xset"
chmod +x "$fakes"/*
sed -e "s|^client=.*|client=$fakes/kiolan|" -e "s|^window_manager=.*|window_manager=$fakes/openbox|" \
  -e "s|^xset=.*|xset=$fakes/xset|" -e "s|^restart_pause=.*|restart_pause=0|" "$session" >"$work/session"
printf 'user=%s\nfolder=%s\n' "$(id -un)" "$work/poste" >"$work/kiosk.conf"
timeout 60 sh "$work/session" "$work/kiosk.conf" 2>"$work/session.err" || fail "the session did not end with the client"
cat "$work/session.err"
[ "$(cat "$work/client.log")" = "$(printf '%s\n' "$work/poste" "$work/poste" "$work/poste")" ] ||
  fail "the client was not started three times in its folder: $(cat "$work/client.log")"
[ "$(grep -c 'starting it again' "$work/session.err")" = 2 ] || fail "the restarts were not said"
has_line "$work/xset.log" "s off -dpms"
has_line "$work/xset.log" "s noblank"
has_line "$work/wm.log" "--sm-disable --config-file $stage/share/kiolan/openbox-rc.xml"

# Another account does not get the kiosk session.
printf 'user=%s\nfolder=%s\n' "not-$(id -un)" "$work/poste" >"$work/other.conf"
rm -f "$work/client.log"
if sh "$work/session" "$work/other.conf" 2>/dev/null; then fail "the session ran for another account"; fi
[ ! -e "$work/client.log" ] || fail "the client started for another account"
echo "kiolan-kiosk-setup writes what it says, --remove takes it away, the session keeps the client running"
