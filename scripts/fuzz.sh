#!/usr/bin/env bash
# Builds the JSON reader's fuzz target with clang's libFuzzer under ASan and
# UBSan and runs it for a bounded time over the seed corpus in fuzz/corpus.
# A crash, a leak, a read out of bounds or undefined behaviour fails it.
#   scripts/fuzz.sh [seconds]     (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing cmake ninja-build nlohmann-json3-dev "${FUZZ_PACKAGES[@]}" "${SYMBOLIZER_PACKAGES[@]}"

seconds="${1:-60}"
build=build/fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
flags+=" -fno-omit-frame-pointer -g -O1"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= \
    -DCMAKE_CXX_FLAGS="$flags" -DTV_BUILD_FUZZ=ON -DTV_BUILD_UI=OFF -DTV_BUILD_TESTS=OFF \
    >/dev/null
cmake --build "$build" --target json_reader_fuzz

# New inputs go to a scratch corpus; the committed seeds are only read.
mkdir -p "$build/corpus" "$build/artifacts"
symbolizer=external_symbolizer_path=/usr/lib/llvm-14/bin/llvm-symbolizer
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:$symbolizer"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:$symbolizer"
"$build/fuzz/json_reader_fuzz" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -dict=fuzz/json.dict -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
    "$build/corpus" fuzz/corpus
