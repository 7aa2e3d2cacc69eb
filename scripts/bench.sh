#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks optimised and runs them.
# The window benchmarks run on the display in DISPLAY; with none, on a private
# Xvfb server that this script starts and stops.
#   scripts/bench.sh [pairs]   pairs of window starts (default 25)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"

cmake --preset bench >/dev/null
cmake --build --preset bench

# Every report is also kept, so that the verdict lines can end the output.
cleanup=()
trap 'for step in "${cleanup[@]}"; do eval "$step"; done' EXIT
report=$(mktemp)
cleanup+=("rm -f '$report'")
kept() { "$@" | tee -a "$report"; }

for program in build/bench/bench/psgen_bench build/bench/bench/json_bench; do
    kept "$program"
done

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    cleanup+=("rm -rf '$XDG_RUNTIME_DIR'")
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    # Xvfb picks a free display number and writes it to the file it is given.
    display_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
    cleanup+=("kill $! 2>/dev/null || true" "rm -f '$display_file'")
    for _ in $(seq 200); do
        [ -s "$display_file" ] && break
        sleep 0.05
    done
    export DISPLAY=":$(head -n 1 "$display_file")"
fi

kept build/bench/bench/startup_bench "${1:-25}"
echo
kept build/bench/bench/latency_bench
echo
kept build/bench/bench/paste_memory_bench
if command -v valgrind >/dev/null; then
    # Instructions are counted only from the first press on.
    counts=$(mktemp -d)
    cleanup+=("rm -rf '$counts'")
    echo
    kept valgrind -q --tool=callgrind --instr-atstart=no --callgrind-out-file="$counts/press" \
        build/bench/bench/latency_bench --instructions "$counts/press"
fi

echo
echo "Verdicts, one per goal:"
grep '^verdict: ' "$report" | sed 's/^verdict: /  /'
