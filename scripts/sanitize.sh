#!/usr/bin/env bash
# Builds libMistrel, libKorvane, zentrova and renderer_bindings with
# AddressSanitizer and UndefinedBehaviorSanitizer into build/asan, then runs the
# whole test suite on that build (GLFW tests under Xvfb). Fails on a failing
# test and on any sanitizer report, including one from a child process.
#
#   scripts/sanitize.sh [pytest arguments...]        PYTHON=... to pick the interpreter
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
# The interpreter itself, not a wrapper script (pyenv's shims are shell
# scripts, and would run under the sanitizer runtime too).
python="$("${PYTHON:-python3}" -c 'import sys; print(sys.executable)')"
build="$root/build/asan"
reports="$build/reports"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRENDERER_SANITIZE=ON \
    -DPython_EXECUTABLE="$python" -Dpybind11_DIR="$("$python" -m pybind11 --cmakedir)" >/dev/null
cmake --build "$build"

rm -rf "$reports"
mkdir -p "$reports"

# The interpreter itself is not instrumented: the runtime has to come first,
# and the C++ runtime right after it, so that ASan finds __cxa_throw to
# intercept (the interpreter does not load libstdc++ on its own).
cxx="${CXX:-g++}"
export LD_PRELOAD="$("$cxx" -print-file-name=libasan.so) $("$cxx" -print-file-name=libstdc++.so)"
# Python's own allocator would hide its objects from ASan.
export PYTHONMALLOC=malloc
# Leaks are left to bench/soak.py: at exit CPython and the binding library
# keep their process-lifetime objects on purpose, and a leak report would list
# those. Overflows, use-after-free and undefined behaviour stop the process.
# Allocations too large to make return null, as without the sanitizer: the tests
# make copies fail on purpose to check that MemoryError reaches the caller.
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:strict_init_order=1:detect_stack_use_after_return=1"
export ASAN_OPTIONS="$ASAN_OPTIONS:allocator_may_return_null=1"
export ASAN_OPTIONS="$ASAN_OPTIONS:log_path=$reports/asan"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
export PYTHONPATH="$build:$root/python${PYTHONPATH:+:$PYTHONPATH}"

status=0
xvfb-run -a -s "-screen 0 1280x1024x24" "$python" -m pytest -p no:cacheprovider "$root/tests" "$@" || status=$?

# A report is an error or a runtime error; a line that an allocation too large
# returned null (allocator_may_return_null above) is only a warning.
found="$(grep -lE "ERROR: |runtime error" "$reports"/* 2>/dev/null || true)"
if [ -n "$found" ]; then
    echo "sanitizer reports:" >&2
    for report in $found; do
        echo "==== $report" >&2
        head -60 "$report" >&2
    done
    exit 1
fi
if [ "$status" -eq 0 ]; then
    echo "sanitizers: no report"
fi
exit "$status"
