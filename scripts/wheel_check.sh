#!/usr/bin/env bash
# Proves the manylinux wheels on a minimal Debian 12 root file system that has
# Python 3.11 and the system's EGL and Mesa drivers and nothing else of ours
# (no -dev packages, no libX11, no GLFW, no libpng, no libturbojpeg):
#
# - every wheel's tag matches what is inside it and the system's glibc
#   (scripts/wheel_tags.py);
# - every shared object of every wheel resolves there with the system's loader
#   (only the GLFW plugin may miss libX11);
# - the CPython 3.11 wheel installs with pip into a venv of Debian's Python and
#   runs scripts/wheel_check.py in a chroot: a headless frame, a PNG and a JPEG
#   decoded, and the error a GLFW window gives when it cannot load;
# - the other wheels run the same checks with their own interpreter (found as
#   scripts/pythons.sh finds it), brought into the chroot read-only, when it is
#   a self-contained installation (pyenv, /opt) that needs only glibc.
#
#   scripts/wheel_check.sh [wheel...]   default: the newest manylinux wheel of each tag in dist/
#
# Needs root (debootstrap, chroot, mounts). The root file system is kept in
# build/wheel-check/rootfs and reused; delete it to start from a fresh one.
# DEBIAN_MIRROR overrides the mirror, which otherwise is the one apt uses here.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
work="$root/build/wheel-check"
rootfs="$work/rootfs"
python="${PYTHON:-python3}"

if [ $# -gt 0 ]; then
    wheels=("$@")
else
    wheels=()
    for tag in $(ls "$root"/dist/renderer_bindings-*-manylinux_*_x86_64.whl 2>/dev/null |
        sed -E 's/.*-(cp3[0-9]+)-cp3[0-9]+-manylinux.*/\1/' | sort -u); do
        wheels+=("$(ls -t "$root"/dist/renderer_bindings-*-"$tag"-"$tag"-manylinux_*_x86_64.whl | head -n 1)")
    done
fi
if [ ${#wheels[@]} = 0 ]; then
    echo "no manylinux wheel found: run 'make wheel' or 'make wheels' first, or pass the wheels' paths" >&2
    exit 1
fi
wheel_311=""
for wheel in "${wheels[@]}"; do
    [ -f "$wheel" ] || { echo "no such wheel: $wheel" >&2; exit 1; }
    case "$(basename "$wheel")" in *-cp311-cp311-*) wheel_311="$wheel" ;; esac
done
if [ -z "$wheel_311" ]; then
    echo "no CPython 3.11 wheel among ${wheels[*]}: the bare system's Python is 3.11" >&2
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

echo "== tags (glibc of the root file system: $(chroot "$rootfs" getconf GNU_LIBC_VERSION))"
"$python" "$root/scripts/wheel_tags.py" "$(chroot "$rootfs" getconf GNU_LIBC_VERSION | awk '{print $2}')" "${wheels[@]}"

# NumPy comes from PyPI through this machine's pip (a Python 3.11 on x86-64
# like the chroot's); the chroot installs offline.
echo "== the CPython 3.11 wheel and NumPy into a venv in the root file system"
stage="$rootfs/opt/wheel-check"
rm -rf "$stage"
mkdir -p "$stage/wheels"
cp "$wheel_311" "$stage/wheels/"
"$python" -m pip download --quiet --only-binary=:all: --no-deps --dest "$stage/wheels" "numpy>=2"
cp "$root/scripts/wheel_check.py" "$stage/"
cp "$root/tests/data/valid/rgb.png" "$root/tests/data/valid/baseline.jpg" "$stage/"

mount_into_rootfs "$rootfs"
chroot "$rootfs" /usr/bin/python3.11 -m venv /opt/wheel-check/venv
chroot "$rootfs" /opt/wheel-check/venv/bin/python -m pip install --quiet --no-index \
    --find-links /opt/wheel-check/wheels renderer_bindings numpy

# The other wheels, each with its NumPy, unpacked into a folder of its own by
# its own interpreter's pip on this machine (nothing runs in the chroot yet).
# Sets TARGET_PYTHON to that interpreter.
unpack_for_interpreter() {
    local wheel="$1" tag="$2" version
    version="3.${tag#cp3}"
    # shellcheck source=scripts/pythons.sh
    . "$root/scripts/pythons.sh"
    TARGET_PYTHON="$(find_python "$version")"
    if [ -z "$TARGET_PYTHON" ]; then
        echo "$tag: no CPython $version on this machine to unpack it with: only its ldd check runs"
        "$python" -m zipfile -e "$wheel" "$stage/site-$tag"
        return 0
    fi
    "$TARGET_PYTHON" -m pip install --quiet --root-user-action=ignore --no-deps --only-binary=:all: --target "$stage/site-$tag" \
        "$wheel" "numpy>=2"
}

# Every shared object of the wheels, resolved by the system's loader: only the
# GLFW plugin and its GLFW may miss libX11 (loaded with the first GLFW window);
# outside the wheel only the C/C++ run-time libraries and zlib are used.
ldd_wheel() {
    local site="$1"
    chroot "$rootfs" /bin/sh -c "cd '$site' && for f in *.so renderer_draw/*.so renderer_bindings.libs/*; do
        [ -e \"\$f\" ] && ldd \"\$f\" | sed \"s|^|\$f:|\"; done"
}

declare -A site_of
site_of[cp311]=/opt/wheel-check/venv/lib/python3.11/site-packages
declare -A python_of
for wheel in "${wheels[@]}"; do
    tag="$(basename "$wheel" | sed -E 's/^renderer_bindings-[^-]+-(cp3[0-9]+)-.*/\1/')"
    [ "$tag" = cp311 ] && continue
    echo "== the $tag wheel and NumPy, unpacked into the root file system"
    unpack_for_interpreter "$wheel" "$tag"
    site_of[$tag]="/opt/wheel-check/site-$tag"
    python_of[$tag]="$TARGET_PYTHON"
done

: >"$work/ldd.txt"
for tag in $(printf '%s\n' "${!site_of[@]}" | sort); do
    echo "== ldd of the $tag wheel's shared objects (in the chroot)"
    ldd_wheel "${site_of[$tag]}" >"$work/ldd-$tag.txt"
    unexpected="$(grep 'not found' "$work/ldd-$tag.txt" |
        grep -v -E '^renderer_bindings.libs/lib(KorvaneGlfw|glfw)[^:]*:[[:space:]]*libX11\.so\.6 ' || true)"
    if [ -n "$unexpected" ]; then
        echo "unresolved libraries: $unexpected" >&2
        exit 1
    fi
    echo "unresolved: $(grep 'not found' "$work/ldd-$tag.txt" | sed 's/[[:space:]]*=>.*//; s/:[[:space:]]*/ needs /' | sort -u | tr '\n' ' ')"
    cat "$work/ldd-$tag.txt" >>"$work/ldd.txt"
done
echo "system libraries used: $(grep -o '=> /[^ ]*' "$work/ldd.txt" | grep -v -E 'site-packages|/opt/wheel-check' |
    sed 's|=> .*/||' | sort -u | tr '\n' ' ')"

echo "== checks of the cp311 wheel (in the chroot, Debian's Python, no DISPLAY)"
chroot "$rootfs" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root \
    /opt/wheel-check/venv/bin/python /opt/wheel-check/wheel_check.py /opt/wheel-check

# An interpreter that is a folder of its own and needs nothing but glibc is
# mounted read-only at the same path; one that is part of this machine's /usr
# cannot be brought in without the rest of this machine.
for tag in $(printf '%s\n' "${!python_of[@]}" | sort); do
    interpreter="${python_of[$tag]}"
    [ -n "$interpreter" ] || continue
    prefix="$("$interpreter" -c 'import sys; print(sys.base_prefix)')"
    case "$prefix" in
    / | /usr | /usr/local)
        echo "$tag: $interpreter belongs to this machine's $prefix: only its ldd check runs"
        continue
        ;;
    esac
    mkdir -p "$rootfs$prefix"
    mount --bind "$prefix" "$rootfs$prefix"
    mounted+=("$rootfs$prefix")
    mount -o remount,bind,ro "$rootfs$prefix"
    echo "== checks of the $tag wheel (in the chroot, $interpreter mounted read-only, no DISPLAY)"
    # -S: none of that interpreter's own site-packages, only the wheel's folder.
    chroot "$rootfs" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root PYTHONPATH="${site_of[$tag]}" \
        "$interpreter" -S /opt/wheel-check/wheel_check.py /opt/wheel-check
done
echo "wheel check passed: ${wheels[*]##*/}"
