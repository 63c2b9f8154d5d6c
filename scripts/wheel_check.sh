#!/usr/bin/env bash
# Installs the manylinux wheel into a minimal Debian 12 root file system that
# has Python 3.11 and the system's EGL and Mesa drivers and nothing else of
# ours (no -dev packages, no libX11, no GLFW, no libpng, no libturbojpeg), and
# runs scripts/wheel_check.py there in a chroot: a headless frame, a PNG and a
# JPEG decoded, and the error a GLFW window gives when it cannot load.
#
#   scripts/wheel_check.sh [wheel]      default: the newest manylinux wheel in dist/
#
# Needs root (debootstrap, chroot, mounts). The root file system is kept in
# build/wheel-check/rootfs and reused; delete it to start from a fresh one.
# DEBIAN_MIRROR overrides the mirror, which otherwise is the one apt uses here.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
work="$root/build/wheel-check"
rootfs="$work/rootfs"
python="${PYTHON:-python3}"

wheel="${1:-$(ls -t "$root"/dist/renderer_bindings-*manylinux*_x86_64.whl 2>/dev/null | head -n 1 || true)}"
if [ -z "$wheel" ] || [ ! -f "$wheel" ]; then
    echo "no manylinux wheel found: run 'make wheel' first, or pass the wheel's path" >&2
    exit 1
fi
if [ "$(id -u)" != 0 ]; then
    echo "wheel_check.sh needs root for debootstrap and chroot" >&2
    exit 1
fi

# shellcheck source=scripts/debian_root.sh
. "$root/scripts/debian_root.sh"

# What the bare system holds besides Debian's minimal base (the README's
# Dockerfile installs the same list).
base_packages=python3.11,python3.11-venv,python3-distutils,libegl1,libgl1-mesa-dri

make_rootfs() {
    debootstrap_bookworm "$rootfs" "$base_packages" "$work/debootstrap.log"
    # Mesa's EGL needs libX11-xcb, whose package pulls in libX11 although the
    # library itself does not link it: remove libX11 so that nothing could use it.
    chroot "$rootfs" dpkg --purge --force-depends libx11-6 >/dev/null
    touch "$rootfs/.wheel-check-base"
}

[ -e "$rootfs/.wheel-check-base" ] || make_rootfs

echo "== what the root file system holds"
absent=(libX11.so.6 libglfw.so.3 libpng16.so.16 libturbojpeg.so.0 libspdlog.so.1.10 libfmt.so.9)
for library in "${absent[@]}"; do
    if compgen -G "$rootfs/usr/lib/x86_64-linux-gnu/$library*" >/dev/null; then
        echo "the root file system has $library: it must not" >&2
        exit 1
    fi
done
dev_packages="$(chroot "$rootfs" dpkg-query -W -f '${Package}\n' | grep -- '-dev$' || true)"
if [ -n "$dev_packages" ]; then
    echo "the root file system has -dev packages: $dev_packages" >&2
    exit 1
fi
echo "no ${absent[*]}, no -dev packages"
chroot "$rootfs" dpkg-query -W -f '${Package} ${Version}\n' python3.11 libegl1 libgl1-mesa-dri

# NumPy comes from PyPI through this machine's pip (a Python 3.11 on x86-64
# like the chroot's); the chroot installs offline.
echo "== wheel and NumPy into a venv in the root file system"
stage="$rootfs/opt/wheel-check"
rm -rf "$stage"
mkdir -p "$stage/wheels"
cp "$wheel" "$stage/wheels/"
"$python" -m pip download --quiet --only-binary=:all: --no-deps --dest "$stage/wheels" "numpy>=2"
cp "$root/scripts/wheel_check.py" "$stage/"
cp "$root/tests/data/valid/rgb.png" "$root/tests/data/valid/baseline.jpg" "$stage/"

mount_into_rootfs "$rootfs"
chroot "$rootfs" /usr/bin/python3.11 -m venv /opt/wheel-check/venv
chroot "$rootfs" /opt/wheel-check/venv/bin/python -m pip install --quiet --no-index \
    --find-links /opt/wheel-check/wheels renderer_bindings numpy
# Every shared object the wheel installed, resolved by the system's loader:
# only the GLFW plugin and its GLFW may miss libX11 (loaded with the first GLFW
# window); outside the wheel only the C/C++ run-time libraries and zlib are used.
echo "== ldd of the installed shared objects (in the chroot)"
chroot "$rootfs" /bin/sh -c 'cd /opt/wheel-check/venv/lib/python3.11/site-packages &&
    for f in *.so renderer_bindings.libs/*; do ldd "$f" | sed "s|^|$f:|"; done' >"$work/ldd.txt"
unexpected="$(grep 'not found' "$work/ldd.txt" | grep -v -E '^renderer_bindings.libs/lib(KorvaneGlfw|glfw)[^:]*:[[:space:]]*libX11\.so\.6 ' || true)"
if [ -n "$unexpected" ]; then
    echo "unresolved libraries: $unexpected" >&2
    exit 1
fi
echo "unresolved: $(grep 'not found' "$work/ldd.txt" | sed 's/[[:space:]]*=>.*//; s/:[[:space:]]*/ needs /' | sort -u | tr '\n' ' ')"
echo "system libraries used: $(grep -o '=> /[^ ]*' "$work/ldd.txt" | grep -v site-packages |
    sed 's|=> .*/||' | sort -u | tr '\n' ' ')"
echo "== checks (in the chroot, no DISPLAY)"
chroot "$rootfs" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root \
    /opt/wheel-check/venv/bin/python /opt/wheel-check/wheel_check.py /opt/wheel-check
