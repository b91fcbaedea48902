#!/usr/bin/env bash
# Installs with apt-get what the build (and, with "test", the tests) need and the machine lacks.
#   tools/setup.sh run|test
set -euo pipefail

packages=(g++ cmake make pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev console-setup-linux)
if [ "${1:-run}" = test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool evilwm xfonts-base libxtst-dev dpkg-dev file)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
