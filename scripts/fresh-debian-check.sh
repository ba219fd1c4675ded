#!/usr/bin/env bash
# Runs the README's two commands as a new user would on a fresh, minimal
# Debian 12: builds a minbase Debian 12 root with debootstrap, copies the
# project's committed files (git archive of HEAD) into /root/kiolan there and
# runs `CI=1 scripts/demo.sh` (headless, under Xvfb) and `scripts/test.sh` in
# it with chroot, with an empty environment (no LANG, no LC_*) and an
# /etc/hosts that names localhost only, not this machine's host name.
# Prints whether each command passed; exits non-zero if one did not.
#
#   fresh-debian-check.sh [--keep] [DIR]   build the root in DIR (absent or
#                                          empty; default: a new folder under
#                                          /tmp), remove it at the end unless
#                                          --keep
#   fresh-debian-check.sh --reuse DIR      run again in a root kept by --keep
#                                          (its packages are then installed
#                                          already: quicker, but not fresh)
#
# Needs root (debootstrap, chroot, mounts) and a few GB of disk. Packages come
# from the Debian mirror this machine's apt is set up with
# (/etc/apt/sources.list and sources.list.d), or from $KIOLAN_DEBIAN_MIRROR.
# The whole run, the build included, takes a long while.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

keep='' reuse='' root=''
while [ $# -gt 0 ]; do
  case $1 in
    --keep) keep=1 ;;
    --reuse) reuse=1 keep=1 ;;
    -h | --help) sed -n '2,21p' "$0"; exit 0 ;;
    -*) echo "unknown option: $1" >&2; exit 2 ;;
    *) root=$1 ;;
  esac
  shift
done
[ "$(id -u)" -eq 0 ] || { echo "fresh-debian-check.sh needs root (debootstrap, chroot, mounts)" >&2; exit 1; }
say() { printf '\n=== %s\n' "$*"; }

# The Debian mirror apt already uses here: the first "deb" source of the
# bookworm suite, in either the one-line or the deb822 format.
debian_mirror() {
  [ -z "${KIOLAN_DEBIAN_MIRROR:-}" ] || { echo "$KIOLAN_DEBIAN_MIRROR"; return; }
  local files=()
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  local f
  for f in "${files[@]}"; do
    case $f in
      *.sources)
        awk 'BEGIN { RS = ""; FS = "\n" }
          {
            types = uris = suites = ""; enabled = 1
            for (i = 1; i <= NF; i++) {
              if ($i ~ /^#/) continue
              split($i, kv, ":[ \t]*")
              key = tolower(kv[1]); value = substr($i, length(kv[1]) + 2)
              sub(/^[ \t]+/, "", value)
              if (key == "types") types = value
              else if (key == "uris") uris = value
              else if (key == "suites") suites = value
              else if (key == "enabled" && tolower(value) == "no") enabled = 0
            }
            if (enabled && (" " types " ") ~ / deb / && (" " suites " ") ~ / bookworm /) {
              split(uris, u, /[ \t]+/); print u[1]; exit
            }
          }' "$f"
        ;;
      *)
        awk '$1 == "deb" {
            i = 2
            if ($i ~ /^\[/) while ($i !~ /\]$/) i++
            if ($i ~ /\]$/ && $2 ~ /^\[/) i++
            if ($(i + 1) == "bookworm") { print $i; exit }
          }' "$f"
        ;;
    esac
  done | head -n 1
}

# Mounts /proc, /sys and /dev into the root; undoes them, and ends whatever
# still runs inside the root, on exit.
mounted=()
# shellcheck disable=SC2317 # run by the trap
cleanup() {
  local status=$?
  if [ -n "$root" ] && [ -d "$root" ]; then
    local proc
    for proc in /proc/[0-9]*; do
      if [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ]; then
        kill -9 "${proc#/proc/}" 2>/dev/null || true
      fi
    done
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
      umount -R "${mounted[i]}" 2>/dev/null || umount -R -l "${mounted[i]}" || true
    done
    if [ -z "$keep" ] && [ -n "$made_root" ]; then
      if grep -q " $root/" /proc/mounts; then
        echo "Something is still mounted under $root: left in place." >&2
      else
        rm -rf --one-file-system "$root"
      fi
    elif [ -n "$made_root$reuse" ]; then
      echo "The root stays in $root (run again in it with: $0 --reuse $root)"
    fi
  fi
  exit "$status"
}
made_root=''
trap cleanup EXIT
trap 'exit 130' INT TERM

mount_in_root() {
  mountpoint -q "$root/proc" || { mount -t proc proc "$root/proc"; mounted+=("$root/proc"); }
  mountpoint -q "$root/sys" || { mount -t sysfs sysfs "$root/sys"; mounted+=("$root/sys"); }
  if ! mountpoint -q "$root/dev"; then
    mount --rbind /dev "$root/dev"
    mount --make-rslave "$root/dev"
    mounted+=("$root/dev")
  fi
}

started=$SECONDS
if [ -n "$reuse" ]; then
  if [ -z "$root" ] || [ ! -f "$root/etc/debian_version" ]; then
    echo "--reuse needs the folder of a kept root" >&2
    exit 2
  fi
  root=$(cd "$root" && pwd)
else
  if [ -z "$root" ]; then
    root=$(mktemp -d /tmp/kiolan-fresh-debian.XXXXXX)
  else
    mkdir -p "$root"
    [ -z "$(ls -A "$root")" ] || { echo "$root is not empty (give an empty folder, or --reuse a kept root)" >&2; exit 2; }
    root=$(cd "$root" && pwd)
  fi
  # The root's "/" as a system has it: mktemp's 0700 would keep every account
  # but root out of the whole system inside it.
  chmod 755 "$root"
  made_root=1

  if ! command -v debootstrap >/dev/null; then
    say "Installing debootstrap"
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends debootstrap
  fi
  mirror=$(debian_mirror)
  [ -n "$mirror" ] || { echo "No Debian 12 (bookworm) source in /etc/apt/sources.list(.d): set KIOLAN_DEBIAN_MIRROR to a Debian mirror's URL" >&2; exit 1; }
  include=()
  case $mirror in https:*) include=(--include=ca-certificates) ;; esac
  say "Building a minimal Debian 12 root in $root (debootstrap --variant=minbase)"
  debootstrap --variant=minbase "${include[@]}" bookworm "$root" "$mirror"

  # As a fresh system: localhost only, no line for this machine's host name.
  printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
  # Packages installed in the root must not start their services (the system
  # MariaDB server) here: they would run outside the root's life.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 755 "$root/usr/sbin/policy-rc.d"
fi

say "Copying the project into $root/root/kiolan"
rm -rf "$root/root/kiolan"
mkdir -p "$root/root/kiolan"
if git -C "$top" rev-parse --git-dir >/dev/null 2>&1; then
  git -C "$top" archive --format=tar HEAD | tar -x -C "$root/root/kiolan"
  echo "commit $(git -C "$top" log -1 --format='%h %s')"
  [ -z "$(git -C "$top" status --porcelain)" ] || echo "(uncommitted changes in $top are not part of the check)"
else
  tar -C "$top" --exclude=./build -c . | tar -x -C "$root/root/kiolan"
fi

mount_in_root
hostname=$(uname -n)
# Runs a command in the project's folder inside the root, with an environment
# that has only these variables: no LANG, no LC_*, no DISPLAY.
in_root() {
  env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root TERM=dumb \
    chroot "$root" /bin/bash -c 'cd /root/kiolan && exec "$@"' bash "$@"
}
say "Inside the root"
echo "environment: $(in_root env | sort | tr '\n' ' ')"
echo "/etc/hosts:"
sed 's/^/    /' "$root/etc/hosts"
if in_root getent ahostsv4 "$hostname" >/dev/null; then
  echo "(note: the host name $hostname resolves inside the root: $(in_root getent ahostsv4 "$hostname" | head -n 1))"
else
  echo "The host name $hostname does not resolve inside the root."
fi

results=()
failed=0
run_step() {
  local label=$1; shift
  say "Running $label in the root"
  local begin=$SECONDS status=0
  in_root "$@" || status=$?
  local took=$((SECONDS - begin))
  if [ "$status" -eq 0 ]; then
    results+=("PASSED  $label ($((took / 60)) min $((took % 60)) s)")
  else
    results+=("FAILED  $label: exit status $status ($((took / 60)) min $((took % 60)) s)")
    failed=1
  fi
}
run_step "CI=1 scripts/demo.sh" env CI=1 scripts/demo.sh
if [ -s "$root/tmp/kiolan-demo/screenshot.png" ]; then
  echo "The demo's screenshot: $root/tmp/kiolan-demo/screenshot.png"
fi
run_step "scripts/test.sh" scripts/test.sh

total=$((SECONDS - started))
say "Fresh Debian 12 check, $((total / 60)) min $((total % 60)) s in all:"
printf '  %s\n' "${results[@]}"
exit "$failed"
