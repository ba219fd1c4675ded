#!/usr/bin/env bash
# The Debian package of a build: lintian finds no error in it, apt installs it
# with its dependencies, its programs run from the PATH, and removing it with
# --purge leaves none of its files. Installs and removes the package on this
# machine, so it runs as root only, and not where a kiolan package is
# installed already (that one is not this test's to remove): it is skipped
# then, with exit status 77.
#
#   package_check.sh BUILD_DIR
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?build folder}
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
if dpkg-query -W -f='${Status}' kiolan 2>/dev/null | grep -q 'installed'; then
  skip "a kiolan package is installed on this machine already"
fi
for tool in cpack lintian dpkg-shlibdeps apt-get; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh"
done

work=$(mktemp -d /tmp/kiolan-package-test.XXXXXX)
# lintian runs as nobody, who reads the package here.
chmod 755 "$work"
installed=''
cleanup() {
  if [ -n "$installed" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -q kiolan >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" || {
  cat "$work/cpack.log"
  fail "cpack could not make the package"
}
package=$(ls "$work"/kiolan_*.deb)
echo "package: $(basename "$package")"

"$top/scripts/lint-package.sh" "$package" >"$work/lintian.log" 2>&1 || {
  cat "$work/lintian.log"
  fail "lintian reports errors"
}
echo "lintian: $(grep -c '^E:' "$work/lintian.log" || true) errors, $(grep -c '^W:' "$work/lintian.log" || true) warnings"

depends=$(dpkg-deb -f "$package" Depends)
echo "Depends: $depends"
# The screens speak: Qt's speech library, its speech-dispatcher engine and the voices.
for library in libqt6widgets6 libmariadb3 libcurl4 libssl3 libqt6texttospeech6 qt6-speech-speechd-plugin \
  speech-dispatcher-espeak-ng espeak-ng-data; do
  [[ $depends == *"$library"* ]] || fail "the dependencies lack $library"
done

installed=1
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$package" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  fail "apt-get could not install the package"
}

programs=(/usr/bin/kiolan /usr/bin/kiolan-config /usr/sbin/kiolan-kiosk-setup)
for program in relevo relevo-publish; do
  [ ! -x "$build/$program" ] || programs+=("/usr/bin/$program")
done
dpkg -L kiolan >"$work/files"
for path in "${programs[@]}" /usr/share/doc/kiolan/README.md /usr/share/doc/kiolan/copyright \
  /usr/share/doc/kiolan/changelog.Debian.gz /usr/share/doc/kiolan/examples/kiolan.ini \
  /usr/libexec/kiolan/kiolan-kiosk-session /usr/share/xsessions/kiolan-kiosk.desktop \
  /usr/libexec/kiolan/kiolan-visitor-stop /usr/libexec/kiolan/kiolan-visitor-reset \
  /usr/libexec/kiolan/kiolan-visitor-desktop /usr/libexec/kiolan/kiolan-visitor-start \
  /usr/libexec/kiolan/kiolan-visitor-cgroup.sh /usr/libexec/kiolan/kiolan-visitor-kill \
  /usr/libexec/kiolan/kiolan-visitor-screen-reader /usr/share/kiolan/db/schema.sql \
  /usr/share/kiolan/db/workstation-grants.sql /usr/share/kiolan/scripts/db-workstation-account.sh; do
  grep -qxF "$path" "$work/files" || fail "the package lacks $path"
  [ ! -f "$path" ] || [ "$(stat -c %U "$path")" = root ] || fail "$path is not root's"
done

# From the PATH, as a new shell finds them.
env -i PATH=/usr/local/bin:/usr/bin:/bin kiolan-config --help >"$work/help.out" ||
  fail "kiolan-config --help failed"
grep -q '^Usage:' "$work/help.out" || fail "kiolan-config --help printed no usage"
env -i PATH=/usr/local/sbin:/usr/sbin:/usr/bin:/sbin:/bin kiolan-kiosk-setup --help >/dev/null ||
  fail "kiolan-kiosk-setup --help failed"
# The database's administrator runs the account script from the package: it
# finds its rights file there (without arguments it then stops at its usage).
if /usr/share/kiolan/scripts/db-workstation-account.sh </dev/null >/dev/null 2>"$work/account.err"; then
  fail "db-workstation-account.sh without arguments succeeded"
fi
grep -q '^usage:' "$work/account.err" || fail "db-workstation-account.sh did not find its rights: $(cat "$work/account.err")"
# Installing set up nothing: no kiosk settings appeared.
[ -z "$(find /etc -newer "$package" -path '*kiolan*' 2>/dev/null)" ] || fail "installing wrote into /etc"

DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -q kiolan >"$work/remove.log" 2>&1 || {
  cat "$work/remove.log"
  fail "apt-get could not remove the package"
}
installed=''
# What remains is a shared folder that another package still owns, or a fault.
left=()
while IFS= read -r path; do
  if [ "$path" = /. ] || [ ! -e "$path" ]; then continue; fi
  [ -d "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1 && continue
  left+=("$path")
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "left after removal: ${left[*]}"
echo "installed with $(wc -l <"$work/files") paths, ran from the PATH, removed without a trace"
