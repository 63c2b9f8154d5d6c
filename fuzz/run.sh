#!/usr/bin/env bash
# Builds the image-decoder fuzz target with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it for a bounded time.
#
#   fuzz/run.sh [SECONDS] [extra libFuzzer flags...]     (default 60 s)
#
# Needs clang and its runtime (Debian: clang libclang-rt-14-dev), libpng-dev,
# libturbojpeg0-dev. Seeds: the images under tests/data. Findings are written to
# build/fuzz/findings/; the run fails on any crash, hang, leak or sanitizer report.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
out="$root/build/fuzz"
mkdir -p "$out/corpus" "$out/findings"

CXX="${CXX_FUZZ:-clang++}"
"$CXX" -std=c++17 -g -O1 -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$root/include" -I"$root/src/renderer" \
    "$root/fuzz/image_decoder_fuzzer.cpp" \
    "$root/src/renderer/image/image_decoder.cpp" \
    "$root/src/renderer/image/image_file.cpp" \
    "$root/src/renderer/image/png_decoder.cpp" \
    "$root/src/renderer/image/jpeg_decoder.cpp" \
    $(pkg-config --cflags --libs libpng libturbojpeg) \
    -o "$out/image_decoder_fuzzer"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# A 16384 x 16384 RGBA image is 1 GiB of pixels: allow that, nothing beyond.
exec "$out/image_decoder_fuzzer" \
    -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -malloc_limit_mb=1100 \
    -max_len=65536 -dict="$root/fuzz/images.dict" -print_final_stats=1 \
    -artifact_prefix="$out/findings/" \
    "$@" "$out/corpus" "$root/tests/data"
