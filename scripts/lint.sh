#!/usr/bin/env bash
# Checks the house rules CI keeps: every tracked C++ file formatted as
# .clang-format says, no module including what lies above it, no
# clang-tidy finding (.clang-tidy) in the product code, the tests, the
# benchmarks and the fuzz target, the table of hidden characters and the
# source texts for translators up to date. Exits non-zero on any difference or finding.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${LINT_PACKAGES[@]}" \
    "${FUZZ_PACKAGES[@]}" libbenchmark-dev
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "The checks read the files git tracks: run this in a git clone of the repository." >&2
    exit 1
fi

echo "Formatting (clang-format)"
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror; then
    echo "Formatting differs from .clang-format (above); run clang-format -i on those files."
    exit 1
fi

# The build keeps each module to what it links; this also keeps each to the
# layers below it in the source, for a module whose headers come with a
# target it already links (the Qt-free theme beside Qt) or that links nothing.
#   includes_outside FILES... -- ALLOWED: each include line of FILES that does
#   not match the extended regular expression ALLOWED.
boundary_broken=0
includes_outside() {
    local files=() allowed
    while [ "$1" != "--" ]; do files+=("$1"); shift; done
    allowed=$2
    if git grep -nE '^[[:space:]]*#[[:space:]]*include' -- "${files[@]}" |
        grep -vE "#[[:space:]]*include[[:space:]]*($allowed)"; then
        boundary_broken=1
    fi
}
echo "Module boundaries"
# The builder: the standard library (header names with no dot or slash), its
# own headers, the build settings and the std-only UTF-8 header.
includes_outside 'tvbase/psgen/*' -- \
    '<[a-z_0-9]+>|"tvbase/psgen/[^"]+"|"tvbase/site\.h"|"tvbase/core/utf8\.h"'
# The theme: nothing of Qt, nothing of the kit above it.
includes_outside 'tvbase/theme/*' -- '<[a-z_0-9]+>|"tvbase/theme/[^"]+"|"tvbase/site\.h"'
# The core: nothing of Qt or of the kit's other modules.
includes_outside 'tvbase/core/*' -- '<[^Q][^>]*>|"tvbase/core/[^"]+"'
# The kit: nothing of the programs built on it.
includes_outside 'tvbase/ui/*' -- '<[^>]+>|"tvbase/[^"]+"|"[a-z_]+\.moc"'
if [ "$boundary_broken" != 0 ]; then
    echo "A module includes what it must not (above)."
    exit 1
fi

# The table of hidden characters is what the Unicode data of the machine makes.
echo "Hidden-character table (Unicode Character Database)"
python3 scripts/hidden-characters.py --check

# The lint build: every program, test, benchmark and the fuzz target, compiled
# by clang so that the fuzz target is among them. Configuring writes the
# compile commands and the generated headers; the Qt sources' moc output is
# made too, since test sources include theirs.
build=build/lint
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTV_BUILD_BENCH=ON -DTV_BUILD_FUZZ=ON >/dev/null
mapfile -t autogen < <(ninja -C "$build" -t targets all | sed -n 's/^\([^:]*_autogen\): .*/\1/p')
ninja -C "$build" "${autogen[@]}" >/dev/null
echo "Static analysis (clang-tidy, $(nproc) at a time)"
if ! git ls-files -z 'tvbase/*.cpp' 'apps/*.cpp' 'tests/*.cpp' 'bench/*.cpp' 'fuzz/*.cpp' |
    xargs -0 -n 1 -P "$(nproc)" clang-tidy -p "$build" --quiet -warnings-as-errors='*' \
        2>/dev/null; then
    echo "clang-tidy found something (above)."
    exit 1
fi

# The committed source texts are what lupdate finds in the code now.
echo "Texts for translators (lupdate)"
committed=$(mktemp)
trap 'rm -f "$committed"' EXIT
cp translations/tarnvale_en.ts "$committed"
cmake --build "$build" --target update_translations >/dev/null
if ! cmp -s "$committed" translations/tarnvale_en.ts; then
    diff -u "$committed" translations/tarnvale_en.ts || true
    cp "$committed" translations/tarnvale_en.ts
    echo "translations/tarnvale_en.ts differs from the texts in the code (above);"
    echo "run: cmake --build --preset test --target update_translations"
    exit 1
fi
echo "Formatting, static analysis and texts for translators: nothing found."
