#!/usr/bin/env bash
# Prepares a demo workstation folder: the database configuration file written
# by kiolan-config and a kiolan.ini whose commands harm nothing.
set -euo pipefail
build=${1:?build folder}
station=${2:?workstation folder}
db=${3:?database server folder}

"$build/kiolan-config" --dir "$station" db --name kiolan_demo --host 127.0.0.1 --user kiolan \
  --password-file "$db/password"

cat >"$station/kiolan.ini" <<INI
; Demo settings: nothing here touches this machine's desktop or power.
[power]
off_command=echo demo: power off
reboot_command=echo demo: reboot
logout_command=echo demo: end of session
INI
