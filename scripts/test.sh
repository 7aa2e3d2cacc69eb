#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh             the suite with warnings as errors
#   scripts/test.sh --sanitize  the same suite under ASan and UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

preset=test
[ "${1:-}" = "--sanitize" ] && preset=sanitize
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
