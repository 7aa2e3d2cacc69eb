#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing "${BUILD_PACKAGES[@]}"

cmake --preset dev >/dev/null
cmake --build --preset dev
exec build/dev/apps/powershell/tarnvale-powershell
