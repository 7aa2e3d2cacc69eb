#!/usr/bin/env bash
# Checks the house rules CI keeps: every tracked C++ file formatted as
# .clang-format says, and no clang-tidy finding (.clang-tidy) in the product
# code. Uses the test preset's compile_commands.json. Exits non-zero on any
# difference or finding.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${LINT_PACKAGES[@]}"

echo "Formatting (clang-format)"
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror; then
    echo "Formatting differs from .clang-format (above); run clang-format -i on those files."
    exit 1
fi

# Configuring writes the compile commands and the generated headers.
cmake --preset test >/dev/null
echo "Static analysis (clang-tidy, $(nproc) at a time)"
if ! git ls-files -z 'tvbase/*.cpp' 'apps/*.cpp' |
    xargs -0 -n 1 -P "$(nproc)" clang-tidy -p build/test --quiet -warnings-as-errors='*' \
        2>/dev/null; then
    echo "clang-tidy found something (above)."
    exit 1
fi
echo "Formatting and static analysis: nothing found."
