#!/usr/bin/env bash
# Installs each .deb of DIST with apt, as a user does, and checks what it installed: the installed
# /usr/bin/plovark passes the pty smoke test (under qemu-user for a foreign CPU), and another user
# reads the manual and the copyright. A foreign CPU's architecture is added to dpkg for the run
# (a .deb with no dependency needs no package lists of it) and removed again, as is the package.
# Changes the machine: needs root, as in CI.
#   check_deb_install.sh DIST VERSION PTY_SMOKE
set -euo pipefail
usage="usage: check_deb_install.sh DIST VERSION PTY_SMOKE"
dist=$(cd "${1:?$usage}" && pwd)
version=${2:?$usage}
pty_smoke=${3:?$usage}
tests=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "FAIL: $*"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "NOT CHECKED: installing the .debs needs root (CI runs as root)"; exit 77; }
# One run at a time on a machine: another suite's run installs the same package and adds and
# removes the same architectures. Held until this script ends.
exec 9>/run/lock/plovark-deb-install.lock
flock -w 900 9 || fail "another check_deb_install.sh held /run/lock/plovark-deb-install.lock for 15 minutes"
dpkg-query -W -f='${Status}' plovark 2>/dev/null | grep -q 'install ok installed' &&
    { echo "NOT CHECKED: a plovark package is installed already; this check would replace it"; exit 77; }

work=$(mktemp -d)
added=""
cleanup() {
    dpkg-query -W -f='${Status}' plovark 2>/dev/null | grep -q 'install ok installed' &&
        apt-get -o DPkg::Lock::Timeout=600 purge -y -qq plovark >/dev/null
    [ -z "$added" ] || dpkg --remove-architecture "$added"
    rm -rf "$work"
}
trap cleanup EXIT
apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }

native=$(dpkg --print-architecture)
# Each released target's Debian architecture, its CPU as qemu names it and where it runs
# (scripts/targets).
for entry in $("$tests/../scripts/targets" debian,cpu,runs debian!=); do
    IFS=: read -r arch cpu runs <<<"$entry"
    qemu_cpu=""
    [ "$runs" != qemu ] || qemu_cpu=$cpu
    deb=$dist/plovark_${version}-1_$arch.deb
    [ -f "$deb" ] || fail "no $(basename "$deb") in $dist"
    if [ "$arch" != "$native" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        dpkg --add-architecture "$arch"
        added=$arch
    fi
    apt_get install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install $(basename "$deb")"; }
    [ "$(dpkg-query -W -f='${Version} ${Architecture}' "plovark:$arch")" = "$version-1 $arch" ] ||
        fail "after apt-get install $(basename "$deb"), dpkg has $(dpkg-query -W -f='${Version} ${Architecture}' plovark)"
    for file in /usr/share/doc/plovark/copyright /usr/share/man/man1/plovark.1.gz; do
        setpriv --reuid=nobody --regid=nogroup --clear-groups cat "$file" >/dev/null ||
            fail "another user cannot read the installed $file"
    done
    program=/usr/bin/plovark
    if [ -n "$qemu_cpu" ]; then
        "$tests/end_to_end/qemu_program.sh" "$qemu_cpu" "$program" "$work/plovark.qemu" || exit 1
        program=$work/plovark.qemu
    fi
    "$pty_smoke" "$program" >"$work/smoke.log" || { cat "$work/smoke.log"; fail "the installed /usr/bin/plovark of $(basename "$deb")"; }
    apt_get purge plovark >/dev/null
    [ -z "$added" ] || { dpkg --remove-architecture "$added"; added=""; }
    echo "PASS: $(basename "$deb"): installed with apt, /usr/bin/plovark reads the key table on a pseudo-terminal${qemu_cpu:+ under qemu-$qemu_cpu-static}, removed"
done
