#!/usr/bin/env bash
# Installs the sdist (dist/renderer_bindings-<version>.tar.gz, from `make sdist`
# or `make wheel`) with a plain `pip install` into a fresh venv of each
# supported CPython found (scripts/pythons.sh), which builds it from source in
# pip's isolated build environment with the build requirements from PyPI, and
# renders a headless frame with each (scripts/render_frame.py).
#
#   scripts/sdist_check.sh [sdist]
#
# Needs the Makefile's APT_PACKAGES (the compilers and -dev packages) and PyPI.
# pip's build folders go to build/sdist-check/tmp; ccache, when present, is
# told that paths below it are the same source, so a second run recompiles
# only what changed.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
work="$root/build/sdist-check"
cd "$root"

sdist="${1:-$(ls -t dist/renderer_bindings-*.tar.gz 2>/dev/null | head -n 1 || true)}"
if [ -z "$sdist" ] || [ ! -f "$sdist" ]; then
    echo "no sdist found: run 'make sdist' first, or pass the sdist's path" >&2
    exit 1
fi
sdist="$(realpath "$sdist")"

# shellcheck source=scripts/pythons.sh
. "$root/scripts/pythons.sh"

echo "== $(basename "$sdist")"
contents="$(tar -tzf "$sdist")"
for required in LICENSE pyproject.toml CMakeLists.txt README.md; do
    grep -q -x "[^/]*/$required" <<<"$contents" || { echo "the sdist lacks $required" >&2; exit 1; }
done
if grep -E '^[^/]*/(build|dist|out|\.venv[^/]*)/' <<<"$contents" | head -n 3 | grep -q .; then
    echo "the sdist carries build output or a venv" >&2
    exit 1
fi
echo "$(wc -l <<<"$contents") entries, with LICENSE, no build output"

echo "== interpreters"
find_pythons

mkdir -p "$work/tmp"
for entry in "${PYTHONS[@]}"; do
    tag="${entry%%=*}"
    venv="$work/$tag"
    echo "== $tag: pip install the sdist (built from source) into a fresh venv, and a headless frame"
    rm -rf "$venv"
    "${entry#*=}" -m venv "$venv"
    "$venv/bin/python" -m pip install --quiet --upgrade pip
    TMPDIR="$work/tmp" CCACHE_BASEDIR="$work/tmp" CCACHE_NOHASHDIR=1 \
        "$venv/bin/python" -m pip install --quiet --no-binary renderer_bindings "$sdist"
    "$venv/bin/python" -m pip show renderer_bindings | grep -E '^(Name|Version|Location):' | tr '\n' ' '
    echo
    "$venv/bin/python" scripts/render_frame.py "$work/$tag.png"
done
echo "sdist check passed for: ${PYTHONS[*]%%=*}"
