#!/usr/bin/env bash
# Installs the Debian packages that building, testing and the demo need.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev libx11-dev libxcb1-dev libxau-dev libxfixes-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libmariadb-dev mariadb-server mariadb-client galera-4 haproxy
  libcurl4-openssl-dev libzip-dev libssl-dev
  xvfb xserver-xephyr x11-xserver-utils x11-utils xdotool imagemagick
  python3 iproute2
  zip openssl
  dpkg-dev lintian
  openbox xterm
  sudo rsync xauth xserver-xephyr
  # Speech and tones of the screens (qt6-declarative-dev: Qt's TextToSpeech
  # package asks for it at configure time); the speech tests' audio server,
  # recorder and accessibility bus.
  qt6-speech-dev qt6-declarative-dev qt6-multimedia-dev qt6-speech-speechd-plugin
  speech-dispatcher speech-dispatcher-espeak-ng espeak-ng espeak-ng-data
  pulseaudio pulseaudio-utils
  python3-pyatspi at-spi2-core dbus-daemon
  # The screen reader of the visitor's desktop.
  orca
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root apt-get update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
