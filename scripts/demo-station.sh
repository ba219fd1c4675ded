#!/usr/bin/env bash
# Prepares a demo workstation folder and binds this machine to the demo
# computer "Multimédia 01": its first network adapter's MAC address goes into
# the computer table and into the folder's configuration files, written by
# kiolan-config. kiolan.ini points the power buttons at harmless commands.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
station=${2:?workstation folder}
db=${3:?database server folder}

mac=$("$build/kiolan-config" adapters | head -n 1)
if [ -z "$mac" ]; then
  echo "This machine has no network adapter with a hardware address: the demo shows the set-up screen." >&2
else
  [[ $mac =~ ^([0-9A-F]{2}-){5}[0-9A-F]{2}$ ]] || { echo "unexpected MAC text: $mac" >&2; exit 1; }
  "$top/scripts/db-server.sh" sql "$db" kiolan_demo \
    "UPDATE tab_computer SET adresse_mac_computer='$mac', nom_hote_computer='$(hostname | tr -dc 'A-Za-z0-9.-')' WHERE id_computer=1"
  "$build/kiolan-config" --dir "$station" mac "$mac" >/dev/null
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
echo "Workstation folder $station bound to \"Multimédia 01\" (${mac:-no adapter})"
