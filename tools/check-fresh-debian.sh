#!/usr/bin/env bash
# Runs the README's test command as a new user would meet it: on a brand-new Debian 12
# (debootstrap minbase with git only), from a clone of the given branch, with nothing but
# Debian's packages and the npm registry. Needs root and debootstrap; downloads the system
# (about 50 MB) and then whatever the set-up installs.
#   sudo tools/check-fresh-debian.sh FOLDER [BRANCH [COMMAND]]
# COMMAND is tools/test.sh unless given (tools/package.sh: the packages, with lintian and rpmlint).
# FOLDER is made if missing and kept afterwards (a second run reuses it, with what the first
# installed: only the first is a brand-new system); what is mounted in it
# is unmounted at the end, however the run ends. Extra settings for the run inside (the job
# limits, say) go through the environment: CMAKE_BUILD_PARALLEL_LEVEL, CTEST_PARALLEL_LEVEL.
set -euo pipefail
root="${1:?usage: tools/check-fresh-debian.sh FOLDER [BRANCH]}"
repo="$(cd "$(dirname "$0")/.." && pwd)"
branch="${2:-$(git -C "$repo" rev-parse --abbrev-ref HEAD)}"
command="${3:-tools/test.sh}"
case "$command" in
  tools/test.sh | tools/package.sh) ;;
  *)
    echo "usage: tools/check-fresh-debian.sh FOLDER [BRANCH [tools/test.sh|tools/package.sh]]" >&2
    exit 2
    ;;
esac

if [ ! -x "$root/usr/bin/git" ]; then
  debootstrap --variant=minbase --include=git,ca-certificates bookworm "$root"
fi

mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" || umount -l "${mounted[i]}"; done
}
trap cleanup EXIT
mountInto() {  # mountInto TARGET mount-arguments...
  local target="$root$1"
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mounted+=("$target")
}
mountInto /proc -t proc proc
mountInto /sys -t sysfs sysfs
mountInto /dev --bind /dev
mountInto /dev/pts --bind /dev/pts
mountInto /dev/shm -t tmpfs tmpfs
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# The certificates this machine trusts of its own (a school's proxy, say) trusted inside too, put
# there as a school puts them on every machine.
if compgen -G "/usr/local/share/ca-certificates/*.crt" >/dev/null; then
  cp /usr/local/share/ca-certificates/*.crt "$root/usr/local/share/ca-certificates/"
  chroot "$root" update-ca-certificates >/dev/null
fi

# The branch as a bundle, cloned inside as anyone would clone it.
mkdir -p "$root/srv"
git -C "$repo" bundle create "$root/srv/poplab.bundle" "$branch"
rm -rf "$root/root/poplab"
chroot "$root" git clone -q -b "$branch" /srv/poplab.bundle /root/poplab

start=$(date +%s)
status=0
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  TERM="${TERM:-dumb}" ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
  ${CTEST_PARALLEL_LEVEL:+CTEST_PARALLEL_LEVEL=$CTEST_PARALLEL_LEVEL} \
  bash -c "cd /root/poplab && $command" || status=$?
echo "$command on a fresh Debian: status $status, $(( $(date +%s) - start )) s"
exit $status
