#!/usr/bin/env bash
# Makes the pictures in docs/ from the real windows, offscreen, in the states
# their pages describe: docs/powershell.png, docs/keyboard.png and
# docs/kit-gallery.png. powershell_screenshots_tests fails while one of them
# is not what the windows show; run this, look at them and commit them.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
cmake --preset test >/dev/null
cmake --build --preset test --target powershell_screenshots_tests
TV_WRITE_SCREENSHOTS=1 QT_QPA_PLATFORM="offscreen:configfile=$PWD/tests/screens/desktop.json" \
    build/test/tests/powershell/powershell_screenshots_tests
echo "Written: docs/powershell.png docs/keyboard.png docs/kit-gallery.png"
