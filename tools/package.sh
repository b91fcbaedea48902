#!/usr/bin/env bash
# Makes the DEB and the RPM, complete: installs with apt-get what packaging needs (dpkg-dev for
# the dependencies, file, rpm, emscripten for the page, lintian, rpmlint), builds the programs and poplab.html
# in build/package, and checks each package for its dependencies and the page before saying
# where it is; then lints both (lintian, rpmlint) and shows what they say.
#   tools/package.sh        ->  build/package/poplab_<version>_<arch>.deb, poplab-<version>-1.<arch>.rpm
# Jobs: $CMAKE_BUILD_PARALLEL_LEVEL (the number of cores unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh package
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
build=build/package

cmake --preset package >/dev/null
cmake --build --preset package --parallel "$jobs"
rm -f "$build"/*.deb "$build"/*.rpm
(cd "$build" && cpack -G DEB && cpack -G RPM)

fail() {
  echo "tools/package.sh: $*" >&2
  exit 1
}
deb=("$build"/*.deb)
rpm=("$build"/*.rpm)
[ -f "${deb[0]}" ] || fail "нет пакета DEB / no DEB made"
[ -f "${rpm[0]}" ] || fail "нет пакета RPM / no RPM made"
[ -n "$(dpkg-deb -f "${deb[0]}" Depends)" ] || fail "в DEB нет зависимостей / the DEB names no dependencies"
dpkg-deb -c "${deb[0]}" | grep -q '/usr/share/poplab/poplab.html$' || fail "в DEB нет poplab.html / no page in the DEB"
rpm -qpR "${rpm[0]}" | grep -q 'libSDL2' || fail "в RPM нет зависимостей / the RPM names no dependencies"
rpm -qpl "${rpm[0]}" | grep -q '^/usr/share/poplab/poplab.html$' || fail "в RPM нет poplab.html / no page in the RPM"

# What a distribution's maintainer checks first. While the maintainer's address is the
# placeholder (the packager sets POPLAB_MAINTAINER), lintian's errors about it are only shown;
# any other error or warning stops here. The RPM's signature is the distributor's, and its
# licence's name is the owners' (a LicenseRef until they choose one).
echo
echo "lintian --pedantic -I -E ${deb[0]##*/}:"
lintian_out="$(lintian --pedantic -I -E "${deb[0]}" 2>&1 || true)"
printf '%s\n' "$lintian_out"
deb_errors="$(grep -E '^(E|W): ' <<<"$lintian_out" | grep -Ev ' (bogus-mail-host|bogus-mail-host-in-debian-changelog)( |$)' || true)"
echo
echo "rpmlint ${rpm[0]##*/}:"
rpmlint_out="$(rpmlint -c packaging/rpmlint.toml "${rpm[0]}" 2>&1 || true)"
printf '%s\n' "$rpmlint_out"
rpm_errors="$(grep -E ': (E|W): ' <<<"$rpmlint_out" | grep -Ev ': (E: no-signature|W: invalid-license)( |$)' || true)"
lint_errors="$(printf '%s\n' "$deb_errors" "$rpm_errors" | sed '/^$/d')"
[ -z "$lint_errors" ] || fail "ошибки проверки пакетов / the packages' checkers found errors:"$'\n'"$lint_errors"

echo
echo "Пакеты / Packages:"
printf '  %s\n' "$(realpath "${deb[0]}")" "$(realpath "${rpm[0]}")"
