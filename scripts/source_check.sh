#!/usr/bin/env bash
# Proves the README's set-up commands on a fresh Debian 12: makes a minimal
# root file system (debootstrap --variant=minbase) that holds nothing but git,
# make, sudo and Debian's python3, puts a clean clone of this repository's
# committed HEAD in it, and there, as an ordinary user with sudo, runs
# `make demo` (and checks the frames it writes) and `make test`. Everything
# else the commands need they must install themselves (the Makefile's
# APT_PACKAGES, and Python packages from PyPI).
#
#   scripts/source_check.sh
#
# Needs root (debootstrap, chroot, mounts) and the network (the Debian mirror,
# PyPI). The pristine base is kept in build/source-check/base and copied for
# each run, so every run starts from a system that has installed nothing yet;
# delete the base to debootstrap it again. The run's output is also written to
# build/source-check/run.log. DEBIAN_MIRROR overrides the mirror, which
# otherwise is the one apt uses here.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
work="$root/build/source-check"
base="$work/base"
rootfs="$work/rootfs"
user=builder
clone="/home/$user/renderer_bindings"

if [ "$(id -u)" != 0 ]; then
    echo "source_check.sh needs root for debootstrap and chroot" >&2
    exit 1
fi

# shellcheck source=scripts/debian_root.sh
. "$root/scripts/debian_root.sh"

# An ordinary user who may use sudo without a password, as on a developer's
# machine set up for administration; the Makefile calls apt-get through sudo.
make_base() {
    debootstrap_bookworm "$base" git,make,sudo,python3 "$work/debootstrap.log"
    chroot "$base" useradd --create-home --shell /bin/bash "$user"
    echo "$user ALL=(ALL) NOPASSWD: ALL" >"$base/etc/sudoers.d/$user"
    chmod 0440 "$base/etc/sudoers.d/$user"
    chroot "$base" apt-get clean
    touch "$base/.source-check-base"
}

[ -e "$base/.source-check-base" ] || make_base

echo "== a fresh copy of the base system"
refuse_if_mounted "$rootfs"
rm -rf "$rootfs"
cp -a "$base" "$rootfs"
rm "$rootfs/.source-check-base"
cp /etc/resolv.conf "$rootfs/etc/resolv.conf"
echo "127.0.1.1 $(cat "$rootfs/etc/hostname" 2>/dev/null || hostname)" >>"$rootfs/etc/hosts"
chroot "$rootfs" dpkg-query -W -f '${Package} ${Version}\n' git make sudo python3

echo "== a clean clone of $(git -C "$root" rev-parse --short HEAD) ($(git -C "$root" rev-parse --abbrev-ref HEAD))"
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
    echo "note: uncommitted changes in $root are not part of the clone"
fi
git clone --quiet --no-hardlinks "$root" "$rootfs$clone"
chroot "$rootfs" chown -R "$user:$user" "$clone"

# When this machine's pip trusts a certificate authority of its own network (a
# proxy that inspects TLS: PIP_CERT or pip's global.cert), the chroot's pip is
# given that same file, so that PyPI is reached as it is from here; without one
# the chroot's pip uses its own certificates.
pip_env=()
host_cert="${PIP_CERT:-$(python3 -m pip config list 2>/dev/null | sed -n "s/^global\.cert='\(.*\)'\$/\1/p" || true)}"
if [ -n "$host_cert" ] && [ -f "$host_cert" ]; then
    cp "$host_cert" "$rootfs/etc/this-machine-pip-ca.crt"
    pip_env=(PIP_CERT=/etc/this-machine-pip-ca.crt)
    echo "pip in the chroot trusts this machine's $host_cert"
fi

uid="$(chroot "$rootfs" id -u "$user")"
mount_into_rootfs "$rootfs"
echo "== make demo, then make test (as $user, in the chroot; log in $work/run.log)"
# As at a terminal: a run started in the background of a shell without job
# control inherits SIGINT and SIGQUIT ignored, which a test of Ctrl-C would see.
env --default-signal=INT,QUIT chroot --userspec="$uid:$uid" "$rootfs" /usr/bin/env -i HOME="/home/$user" USER="$user" LANG=C.UTF-8 "${pip_env[@]}" \
    PATH=/usr/local/bin:/usr/bin:/bin /bin/bash -c "
        set -euo pipefail
        cd '$clone'
        make demo
        for frame in out/frame_00.png out/frame_07.png out/contact_sheet.png; do
            [ -s \"\$frame\" ] || { echo \"make demo did not write \$frame\" >&2; exit 1; }
        done
        echo \"make demo wrote: \$(ls out | tr '\n' ' ')\"
        make test
    " 2>&1 | tee "$work/run.log"
echo "source check passed: make demo and make test on a fresh Debian 12 with Python $(
    chroot "$rootfs" python3 -c 'import platform; print(platform.python_version())')"
