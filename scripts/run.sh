#!/usr/bin/env bash
# Installs what is missing, builds and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."

# The window needs a display: say so before building, rather than build and
# then stop at Qt's own message.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ] &&
    [ "$(uname -s)" = "Linux" ]; then
    echo "No display: the window needs a desktop session (X11 or Wayland)." >&2
    echo "Without one, run it on a virtual display (package xvfb): xvfb-run -a bash scripts/run.sh" >&2
    exit 1
fi
source scripts/packages.sh
install_missing "${BUILD_PACKAGES[@]}"

cmake --preset dev >/dev/null
cmake --build --preset dev
exec build/dev/apps/powershell/tarnvale-powershell
