#!/usr/bin/env bash
# Builds one Windows Installer package from an installed folder with wixl:
#   scripts/msi.sh FOLDER VERSION SCOPE OUT.msi [SITE]
# SCOPE is perMachine (Program Files, for everyone) or perUser (the user's
# LocalAppData\Programs, no administrator rights). The package is described
# in cmake/windows/product.wxs; the files of FOLDER/bin other than the window
# program (which carries the Start-menu shortcut there) are listed from the
# folder itself, so a file dropped from the build is dropped from the package.
set -euo pipefail
repo=$(realpath "$(dirname "$0")/..")
folder=$(realpath "$1") version=$2 scope=$3 out=$(realpath -m "$4")
site=${5:-https://tarnvale.example/}
[[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || { echo "Not a version a.b.c: $version" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find "$folder/bin" -type f ! -name tarnvale-powershell.exe | sort |
    wixl-heat --prefix "$folder/bin/" --directory-ref BINDIR --component-group Runtime \
        --var var.Bin >"$work/runtime.wxs"

# Every earlier build up to this version, this version itself included, is
# upgraded; wixl leaves out the "maximum included" flag, so the bound is the
# next patch version, excluded.
upgrade_below="${BASH_REMATCH[1]}.${BASH_REMATCH[2]}.$((BASH_REMATCH[3] + 1))"

# wixl reads its sources by paths relative to the folder it runs in.
cp "$repo/icon.ico" "$work/icon.ico"
ln -s "$folder" "$work/tree"
(cd "$work" && wixl --arch x64 -D Version="$version" -D UpgradeBelow="$upgrade_below" \
    -D Scope="$scope" -D Site="$site" -D Tree=tree -D Bin=tree/bin -D Icon=icon.ico \
    -o "$out" "$repo/cmake/windows/product.wxs" runtime.wxs 2>"$work/wixl.log") || {
    cat "$work/wixl.log" >&2
    exit 1
}
