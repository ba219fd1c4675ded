#!/usr/bin/env bash
# Prepares a demo workstation folder and binds this machine to a demo computer,
# "Multimédia 01" unless KIOLAN_DEMO_COMPUTER names another id_computer (8 is
# "Point cyber 01", in an espace without plans): its first network adapter's MAC
# address goes into the computer table and into the folder's configuration
# files, written by kiolan-config. kiolan.ini points the power buttons at
# harmless commands.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
station=${2:?workstation folder}
db=${3:?database server folder}
computer=${KIOLAN_DEMO_COMPUTER:-1}
[[ $computer =~ ^[0-9]+$ ]] || { echo "KIOLAN_DEMO_COMPUTER must be a number: $computer" >&2; exit 2; }

mac=$("$build/kiolan-config" adapters | head -n 1)
if [ -z "$mac" ]; then
  echo "This machine has no network adapter with a hardware address: the demo shows the set-up screen." >&2
else
  [[ $mac =~ ^([0-9A-F]{2}-){5}[0-9A-F]{2}$ ]] || { echo "unexpected MAC text: $mac" >&2; exit 1; }
  "$top/scripts/db-server.sh" sql "$db" kiolan_demo \
    "UPDATE tab_computer SET adresse_mac_computer='$mac', nom_hote_computer='$(hostname | tr -dc 'A-Za-z0-9.-')' WHERE id_computer=$computer"
  "$build/kiolan-config" --dir "$station" mac "$mac" >/dev/null
  # At start kiolan needs an IPv4 address for the workstation: its adapter's,
  # its host name's, or any adapter's. Without any it shows the set-up screen.
  host=$(uname -n)
  if ! getent ahostsv4 "$host" >/dev/null && ! ip -4 -o addr show scope global 2>/dev/null | grep -q inet; then
    echo "This machine has no IPv4 address (no adapter with one, and its host name \"$host\" does not" \
      "resolve): kiolan cannot record its address and the demo shows the set-up screen." >&2
  fi
fi

"$build/kiolan-config" --dir "$station" db --name kiolan_demo --host 127.0.0.1 --user kiolan \
  --password-file "$db/password" >/dev/null

cat >"$station/kiolan.ini" <<INI
; Demo settings: nothing here touches this machine's desktop or power.
[desktop]
shell_processes=
shell_start_command=
[power]
power_off_command=echo demo: power off
reboot_command=echo demo: reboot
log_off_command=echo demo: end of session
INI
echo "Workstation folder $station bound to computer $computer (${mac:-no adapter})"
