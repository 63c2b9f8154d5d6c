# Shared by the scripts that prove the project on a minimal Debian 12 root file
# system (wheel_check.sh, source_check.sh): the mirror, and mounting /proc,
# /dev and /sys into the root file system for the length of the script.
# Source it; it sets an EXIT trap that undoes the mounts.

# The Debian mirror of this machine's apt sources (deb822 or one-line form).
apt_mirror() {
    local uri
    uri="$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}' | grep -v security | head -n 1 || true)"
    if [ -z "$uri" ]; then
        uri="$(grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
            awk '$3 !~ /security/ {print $2}' | head -n 1 || true)"
    fi
    echo "${uri:-http://deb.debian.org/debian}"
}

# debootstrap --variant=minbase of bookworm into $1 with the packages $2
# (comma-separated); its log goes to $3.
debootstrap_bookworm() {
    local target="$1" packages="$2" log="$3"
    local mirror="${DEBIAN_MIRROR:-$(apt_mirror)}"
    echo "== debootstrap bookworm (minbase, with $packages) from $mirror"
    refuse_if_mounted "$target"
    rm -rf "$target"
    mkdir -p "$(dirname "$target")"
    debootstrap --variant=minbase --include="$packages" bookworm "$target" "$mirror" >"$log" 2>&1 || {
        tail -n 30 "$log" >&2
        exit 1
    }
}

# A root file system with anything still mounted inside must never be deleted:
# /dev is bind-mounted from this machine.
refuse_if_mounted() {
    local target
    target="$(realpath -m "$1")"
    if awk '{print $2}' /proc/self/mounts | grep -q -E "^$target(/|$)"; then
        echo "$target still has file systems mounted inside: unmount them first" >&2
        exit 1
    fi
}

mounted=()
unmount_all() {
    local i
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount -l "${mounted[$i]}" 2>/dev/null || true
    done
    mounted=()
}
trap unmount_all EXIT

# /proc, /dev and /sys of this machine inside the root file system $1.
mount_into_rootfs() {
    local rootfs="$1" what
    for what in proc dev sys; do
        mkdir -p "$rootfs/$what"
        if [ "$what" = proc ]; then
            mount -t proc proc "$rootfs/proc"
        else
            mount --rbind "/$what" "$rootfs/$what"
            mount --make-rslave "$rootfs/$what"
        fi
        mounted+=("$rootfs/$what")
    done
}
