#!/usr/bin/env bash
# Installs with apt-get what the build (and, with "test", the tests; with "package", the
# packages) need and the machine lacks; with "test" also the page tests' npm packages
# (tests/web/package-lock.json: playwright-core for Debian's chromium, puppeteer-core for its
# firefox-esr; they download no browser; WebKit's WebKitWebDriver needs none; axe-core for the
# page's accessibility checks; ESLint for the page's script). The page's script is bundled by
# Debian's esbuild.
#   tools/setup.sh run|test|package
# Only Debian's packages and the npm registry are used, so Debian's own Node (18 on Debian 12)
# is enough.
set -euo pipefail
cd "$(dirname "$0")/.."
what="${1:-run}"

packages=(g++ cmake make pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev console-setup-linux libspeechd-dev)
case "$what" in
  run) ;;
  test)
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool evilwm xfonts-base libxtst-dev
               libxdamage-dev
               dpkg-dev file emscripten esbuild chromium firefox-esr webkit2gtk-driver rpm cpio appstream
               desktop-file-utils nodejs npm faketime libreoffice-calc-nogui unzip librsvg2-bin groff-base
               speech-dispatcher gsettings-desktop-schemas poppler-utils)
    ;;
  package) packages+=(dpkg-dev file rpm cpio emscripten esbuild lintian rpmlint) ;;
  *)
    echo "usage: tools/setup.sh run|test|package" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A node or npm from elsewhere (nvm, NodeSource) stands in for Debian's.
if [ "$what" = test ]; then
  keep=()
  for p in "${missing[@]}"; do
    if [ "$p" = nodejs ] && command -v node >/dev/null; then continue; fi
    if [ "$p" = npm ] && command -v npm >/dev/null; then continue; fi
    keep+=("$p")
  done
  missing=("${keep[@]+"${keep[@]}"}")
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Устанавливаются / Installing: ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  # Another apt-get at work (unattended upgrades, say): wait for it rather than fail.
  apt=(apt-get -o DPkg::Lock::Timeout=900)
  "${sudo[@]}" "${apt[@]}" update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
fi

# The npm packages, again whenever what is installed differs from the lock file.
if [ "$what" = test ] && ! npm ls --prefix tests/web --all >/dev/null 2>&1; then
  echo "Устанавливаются пакеты npm для проверки страницы / Installing the page tests' npm packages"
  npm_env=()
  # npm trusts the certificates the system trusts (update-ca-certificates puts a school proxy's
  # there), for this run only, unless the user has chosen a file of their own.
  system_ca=/etc/ssl/certs/ca-certificates.crt
  if [ -r "$system_ca" ] && [ "$(npm config get cafile 2>/dev/null)" = null ]; then
    npm_env=(npm_config_cafile="$system_ca")
  fi
  env "${npm_env[@]+"${npm_env[@]}"}" npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
fi
