#!/usr/bin/env bash
# The README's two commands as a new user meets them: in a fresh Debian 12 root (debootstrap,
# minbase), as root, in a clone of the tree's last commit under root's home, which only root
# can read, with no display: `scripts/run.sh` must build and draw the default view, then
# `CI=true scripts/test.sh` must pass. Each command's time and its log's last lines are
# printed; the whole logs stay in LOG-FOLDER, and where a command fails, the root too. Needs
# root, debootstrap and Debian's mirror; takes most of an hour on 8 cores, so it is not part of
# the test command.
#   tests/packaging/fresh-root-test.sh [LOG-FOLDER]
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
logs=$(realpath -m "${1:-fresh-root-logs}")
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-root-test.sh: needs root, to make and enter a Debian root" >&2
  exit 2
fi
command -v debootstrap >/dev/null || apt-get install -y -qq debootstrap >/dev/null
mkdir -p "$logs"
root=$(mktemp -d /var/tmp/quendrel-fresh-root.XXXXXX)
# The root's top folder is everybody's /, which mktemp made root's alone.
chmod 755 "$root"

echo "Making a Debian 12 root in $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$logs/debootstrap.log" 2>&1 ||
  { tail -20 "$logs/debootstrap.log"; exit 1; }
# The suites a Debian 12 machine follows, security updates among them.
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"

# A clone of the tree's last commit, as a new user gets it.
git clone -q --no-hardlinks "$source" "$root/root/quendrel"

# Runs a command in the root, as root, with no display and a login's environment, in its own
# mount and process namespaces, so that its mounts and its processes end with it.
in_root() {
  unshare --mount --pid --fork --propagation private bash -c '
    root=$1
    shift
    mount -t proc proc "$root/proc"
    mount -t sysfs sys "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/dev/shm"
    exec chroot "$root" env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"' - "$root" "$@"
}

status=0
for command in "scripts/run.sh" "env CI=true scripts/test.sh"; do
  log="$logs/$(echo "$command" | sed 's/.*scripts\///; s/\.sh$//').log"
  echo "Running $command"
  started=$(date +%s)
  in_root bash -c "cd /root/quendrel && $command" >"$log" 2>&1 || status=$?
  echo "  $((($(date +%s) - started) / 60)) min $((($(date +%s) - started) % 60)) s, exit status $status"
  tail -5 "$log" | sed 's/^/  | /'
  [ "$status" -eq 0 ] || break
done
echo "$(in_root dpkg-query -W -f='.\n' | wc -l) packages installed in the root; logs in $logs"
if [ "$status" -eq 0 ]; then
  rm -rf --one-file-system "$root"
  echo "fresh root: both commands passed"
else
  echo "The root is kept for a look: $root"
fi
exit "$status"
