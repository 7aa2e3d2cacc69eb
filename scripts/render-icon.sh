#!/usr/bin/env bash
# Renders icon.svg to every size Windows shows (16 to 64 px, and 256 px stored
# as PNG) into icon.ico. Run it after changing icon.svg and commit both; the
# build only reads icon.ico.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing librsvg2-bin icoutils

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=(16 20 24 32 40 48 64)
for size in "${sizes[@]}" 256; do
    rsvg-convert -w "$size" -h "$size" -o "$work/$size.png" icon.svg
done
(cd "$work" && icotool -c -o "$OLDPWD/icon.ico" "${sizes[@]/%/.png}" -r 256.png)
icotool -l icon.ico
