#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   scripts/test.sh             the suite with warnings as errors
#   scripts/test.sh --sanitize  the same suite under ASan and UBSan
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
source scripts/powershell.sh
install_powershell

preset=test
[ "${1:-}" = "--sanitize" ] && preset=sanitize
cmake --preset "$preset" -DTV_PWSH="$PWSH" -DTV_PESTER_MODULE="$PESTER_MODULE" >/dev/null
cmake --build --preset "$preset"
status=0
ctest --preset "$preset" -j "$(nproc)" || status=$?

# The scripts' own checks in PowerShell are never counted as passed when
# they could not run; in CI they must run.
if [ -n "$POWERSHELL_MISSING" ]; then
    echo "NOT RUN: the PowerShell checks of the generated scripts (pwsh_parse_tests, pwsh_run_tests, pwsh_reports_tests): $POWERSHELL_MISSING."
    if [ "${CI:-}" = "true" ]; then
        echo "CI needs PowerShell $PWSH_VERSION and Pester $PESTER_VERSION: failing."
        status=1
    fi
fi
exit $status
