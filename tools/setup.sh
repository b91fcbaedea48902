#!/usr/bin/env bash
# Installs with apt-get what the build (and, with "test", the tests) need and the machine lacks;
# with "test" also the page tests' npm packages (playwright-core for Debian's chromium,
# puppeteer-core for its firefox-esr; neither downloads a browser; WebKit's WebKitWebDriver needs
# none).
#   tools/setup.sh run|test
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev console-setup-linux)
if [ "${1:-run}" = test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool evilwm xfonts-base libxtst-dev dpkg-dev file
             emscripten chromium firefox-esr webkit2gtk-driver rpm cpio appstream desktop-file-utils)
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "${1:-run}" = test ] && { [ ! -d tests/web/node_modules/playwright-core ] ||
                                [ ! -d tests/web/node_modules/puppeteer-core ]; }; then
  echo "Installing the page tests' npm packages"
  npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
fi
