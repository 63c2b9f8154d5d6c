#!/usr/bin/env bash
# Builds libMistrel, libKorvane and their C++ tests (tests/cpp) with
# ThreadSanitizer into build/tsan and runs the tests. Fails on a failing test
# and on any race report.
#
#   scripts/sanitize_thread.sh PYTHON
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
python="${1:-python3}"
build="$root/build/tsan"
reports="$build/reports"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRENDERER_SANITIZE_THREAD=ON \
    -DRENDERER_BUILD_CPP_TESTS=ON -DRENDERER_BUILD_TEST_SUPPORT=OFF \
    -DPython_EXECUTABLE="$python" -Dpybind11_DIR="$("$python" -m pybind11 --cmakedir)" >/dev/null
cmake --build "$build" --target korvane_tests

rm -rf "$reports"
mkdir -p "$reports"
# The OpenGL driver (Mesa) is not instrumented: its own threads are seen only
# through the locks they take. Reports are written per process and counted
# below, so one from any test fails the run.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$reports/tsan"

status=0
ctest --test-dir "$build" --output-on-failure || status=$?

if compgen -G "$reports/*" >/dev/null; then
    echo "ThreadSanitizer reports:" >&2
    for report in "$reports"/*; do
        echo "==== $report" >&2
        head -80 "$report" >&2
    done
    exit 1
fi
if [ "$status" -eq 0 ]; then
    echo "thread sanitizer: no report"
fi
exit "$status"
