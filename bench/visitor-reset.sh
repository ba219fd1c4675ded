#!/usr/bin/env bash
# The end of a visitor's session on the kiosk, timed: the stop of the
# visitor's programs (cgroup.kill, then the look through /proc) and the reset
# of its home to a 100 MB template (a browser profile's many small files and
# a few large ones), as the client runs them one after the other between the
# end of a session and the next login. The helpers are run as root directly,
# without the client's sudo (a few milliseconds more).
#
#   bench/visitor-reset.sh BUILD_DIR [ROUNDS]    as root; ROUNDS default 5
#
# Each round starts a desktop through kiolan-visitor-start (40 programs in
# its group), leaves the visitor's downloads in the home (70 MB: five of 10 MB
# in Téléchargements, one of 20 MB) with a part of the profile removed, and
# 200 files in /tmp and /var/tmp, then times stop + reset (which clears those
# and the account's keyrings, IPC and message queues before it copies the
# template). Prints each round and the median and the slowest, in
# milliseconds.
set -euo pipefail
build=${1:?usage: bench/visitor-reset.sh BUILD_DIR [ROUNDS]}
rounds=${2:-9}
[ "$(id -u)" -eq 0 ] || { echo "run it as root: it makes an account" >&2; exit 1; }

work=$(mktemp -d /tmp/kiolan-reset-bench.XXXXXX)
chmod 755 "$work"
visitor=kiolan-bench$$v
cleanup() {
  "$work/stage/libexec/kiolan/kiolan-visitor-stop" "$visitor" >/dev/null 2>&1 || :
  if getent passwd "$visitor" >/dev/null; then userdel --remove "$visitor" 2>/dev/null || :; fi
  rm -rf "$work"
}
trap cleanup EXIT

cmake --install "$build" --component kiosk --prefix "$work/stage" >/dev/null
helpers=$work/stage/libexec/kiolan
sed -i "s|/etc/kiolan/visitor-desktop|$work/visitor-desktop|" "$helpers/kiolan-visitor-desktop"
useradd --create-home --shell /bin/bash "$visitor"

# The template: 2000 files of 40 KB in nested folders and two of 10 MB.
template=$work/template
mkdir -p "$template"
for folder in $(seq 20); do
  mkdir -p "$template/.mozilla/profile/cache$folder"
  for file in $(seq 100); do
    head -c 40960 /dev/urandom >"$template/.mozilla/profile/cache$folder/entry$file"
  done
done
head -c 10485760 /dev/urandom >"$template/places.sqlite"
head -c 10485760 /dev/urandom >"$template/Documents.tar"
chmod -R go-w "$template"
chmod 700 "$template"
echo "template: $(du -sm "$template" | cut -f1) MB in $(find "$template" -type f | wc -l) files"

cat >"$work/visitor-desktop" <<'EOF'
for i in $(seq 39); do sleep 600 & done
exec sleep 600
EOF
chmod 644 "$work/visitor-desktop"

"$helpers/kiolan-visitor-reset" "$visitor" "$template"
times=()
for round in $(seq "$rounds"); do
  head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n' | "$helpers/kiolan-visitor-start" "$visitor" :9 "" auto
  home=$(getent passwd "$visitor" | cut -d: -f6)
  runuser -u "$visitor" -- sh -c "mkdir -p '$home/Téléchargements' &&
    for i in 1 2 3 4 5; do head -c 10485760 /dev/urandom >'$home/Téléchargements/fichier\$i.pdf'; done &&
    head -c 20971520 /dev/urandom >'$home/download.bin' && rm -rf '$home/.mozilla/profile/cache1' &&
    for i in \$(seq 100); do echo x >/tmp/kiolan-bench-\$i-\$\$ && echo x >/var/tmp/kiolan-bench-\$i-\$\$; done"
  while [ "$(pgrep -c -u "$visitor" -x sleep)" -lt 40 ]; do sleep 0.05; done
  began=${EPOCHREALTIME/./}
  "$helpers/kiolan-visitor-stop" "$visitor"
  "$helpers/kiolan-visitor-reset" "$visitor" "$template"
  ended=${EPOCHREALTIME/./}
  times+=($(((ended - began) / 1000)))
  echo "round $round: stop + reset $(((ended - began) / 1000)) ms"
done
mapfile -t sorted < <(printf '%s\n' "${times[@]}" | sort -n)
echo "stop + reset with a 100 MB template home: median ${sorted[$((rounds / 2))]} ms, slowest ${sorted[$((rounds - 1))]} ms"
