#!/usr/bin/env bash
# Prepares the update part of the demo, without starting anything: the
# workstation folder gets its own copies of kiolan and relevo, a retired file,
# and the hand-over file that a previous run of version 1.2.0 would have left;
# a publisher key is made, and version 1.3.0 (this build's kiolan, a notes file
# and a list retiring the old file) is signed and published in the update
# server's folder. kiolan.ini names the update server and the public key.
set -euo pipefail
build=${1:?build folder}
station=${2:?workstation folder}
demo=${3:?demo folder}
port=${4:?update server port}

publisher=$demo/publisher
served=$demo/update-server
rm -rf "$publisher" "$served" "$station/updates"
# The client downloads the update description into its updates/ folder.
mkdir -p "$publisher/version" "$served/kiolan" "$station/updates"

cp "$build/kiolan" "$build/relevo" "$station/"
echo "Module retiré par la mise à jour 1.3.0." >"$station/ancien-module.txt"

key=$("$build/relevo-publish" keygen "$publisher/signing-key.pem" | sed -n 's/^signing_public_key=//p')
cat >>"$station/kiolan.ini" <<INI
[update]
; The demo's update server listens on a port of its own on this machine.
server=127.0.0.1:$port
signing_public_key=$key
INI

cp "$build/kiolan" "$publisher/version/"
printf 'Kiolan 1.3.0\r\nInstallé par relevo depuis le serveur de mise à jour de la démonstration.\r\n' \
  >"$publisher/version/LISEZMOI-1.3.0.txt"
printf 'ancien-module.txt' >"$publisher/version/removemaj.txt"
rm -f "$publisher/kiolan-1.3.0.zip"
(cd "$publisher/version" && zip -q -r -y -X "$publisher/kiolan-1.3.0.zip" .)
"$build/relevo-publish" publish "$publisher/signing-key.pem" "$publisher/kiolan-1.3.0.zip" 1.3.0 "$served/kiolan"

# What the client's last start left: the hand-over file of version 1.2.0.
printf '[updater]\r\nAppDir=%s/\r\nAutorName=Kiolan developers\r\nCollectivityName=Kiolan\r\nApplicationName=Kiolan\r\nApplicationVersion=1.2.0\r\nDownloadsFolder=%s/updates/\r\nURL=http://127.0.0.1:%s/kiolan/update.txt\r\n[/updater]' \
  "$station" "$station" "$port" >"$station/Updater.txt"
echo "Update 1.3.0 published in $served/kiolan, signed with $publisher/signing-key.pem"
