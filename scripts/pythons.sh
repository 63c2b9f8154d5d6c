# Finds the CPython interpreters the package is built for (sourced by wheels.sh
# and sdist_check.sh). Nothing about this machine is assumed: an interpreter is
# looked for as pythonX.Y on PATH, then in pyenv's versions (when pyenv or
# ~/.pyenv is present), then in /usr/local/bin and /usr/bin; the first that runs
# and reports that version, and has venv and its C headers, is taken.

# PYTHON_VERSIONS (such as "3.13") narrows the list, for a quicker check.
read -r -a SUPPORTED_PYTHONS <<<"${PYTHON_VERSIONS:-3.11 3.12 3.13}"
REQUIRED_PYTHON=3.11

# Prints the interpreter for version $1 (such as 3.12), or nothing.
find_python() {
    local version="$1" candidate pyenv_root
    local candidates=()
    candidate="$(command -v "python$version" 2>/dev/null || true)"
    [ -n "$candidate" ] && candidates+=("$candidate")
    pyenv_root="$(pyenv root 2>/dev/null || echo "${PYENV_ROOT:-$HOME/.pyenv}")"
    if [ -d "$pyenv_root/versions" ]; then
        # The newest patch release first.
        while IFS= read -r candidate; do
            candidates+=("$candidate")
        done < <(ls -d "$pyenv_root/versions/$version".*/bin/"python$version" 2>/dev/null | sort -t. -k3,3nr)
    fi
    candidates+=("/usr/local/bin/python$version" "/usr/bin/python$version")
    for candidate in "${candidates[@]}"; do
        [ -x "$candidate" ] || continue
        # A pyenv shim of a version not selected fails here; so does an interpreter
        # without venv (Debian's python3-venv) or headers (python3-dev).
        if "$candidate" - "$version" >/dev/null 2>&1 <<'PY'; then
import os, sys, sysconfig, venv
assert "%d.%d" % sys.version_info[:2] == sys.argv[1] and sys.implementation.name == "cpython"
assert os.path.exists(os.path.join(sysconfig.get_paths()["include"], "Python.h"))
PY
            "$candidate" -c 'import sys; print(sys.executable)'
            return 0
        fi
    done
    return 0
}

# Sets PYTHONS to "tag=interpreter" for each supported version found, prints a
# line for each one missing, and fails when CPython 3.11 (always built) is
# asked for and missing, or when none is found.
find_pythons() {
    local version python tag
    PYTHONS=()
    for version in "${SUPPORTED_PYTHONS[@]}"; do
        tag="cp${version/./}"
        python="$(find_python "$version")"
        if [ -n "$python" ]; then
            echo "$tag: $python"
            PYTHONS+=("$tag=$python")
        elif [ "$version" = "$REQUIRED_PYTHON" ]; then
            echo "$tag: no CPython $version with venv and headers (python$version on PATH, pyenv, /usr/bin): it is required" >&2
            return 1
        else
            echo "$tag: skipped, no CPython $version with venv and headers found (python$version on PATH, pyenv, /usr/bin)"
        fi
    done
    if [ ${#PYTHONS[@]} = 0 ]; then
        echo "none of CPython ${SUPPORTED_PYTHONS[*]} found" >&2
        return 1
    fi
}
