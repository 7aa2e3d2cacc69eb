#!/usr/bin/env bash
# Builds one Windows Installer package from an installed folder with wixl:
#   scripts/msi.sh FOLDER VERSION SCOPE OUT.msi [SITE]
# SCOPE is perMachine (Program Files, for everyone) or perUser (the user's
# LocalAppData\Programs, no administrator rights). The package is described
# in cmake/windows/product.wxs; the files of FOLDER/bin other than the window
# program (which carries the Start-menu shortcut there) are listed from the
# folder itself, so a file dropped from the build is dropped from the package.
# wixl leaves the files' versions out; they are filled in afterwards with
# msitools' msibuild, each from its file's version resource, so that Windows
# Installer compares versions, not dates, when it replaces a file. Any message
# from wixl fails the build: it reports what it cannot write and goes on.
set -euo pipefail
repo=$(realpath "$(dirname "$0")/..")
folder=$(realpath "$1") version=$2 scope=$3 out=$(realpath -m "$4")
site=${5:-https://tarnvale.example/}
[[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]] || { echo "Not a version a.b.c: $version" >&2; exit 2; }
# Every earlier build up to this version, this version itself included, is
# upgraded; wixl leaves out the "maximum included" flag, so the bound is the
# next patch version, excluded.
upgrade_below="${BASH_REMATCH[1]}.${BASH_REMATCH[2]}.$((BASH_REMATCH[3] + 1))"
[[ $scope =~ ^(perMachine|perUser)$ ]] || { echo "Not a scope (perMachine or perUser): $scope" >&2; exit 2; }
# Where the package for one user records its components (see product.wxs).
user_key='Software\Tarnvale\PowerShell Generator'

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Sets REPLY to the identifier of a file or folder PATH of bin (relative,
# "." for bin itself), the same for the same path and never for two.
declare -A taken=()
identify() {
    local path=$1
    [ "$path" = . ] && { REPLY=BINDIR; return; }
    REPLY=bin_${path//[^A-Za-z0-9_.]/_}
    [ ${#REPLY} -le 72 ] || { echo "Too long for a package identifier: $path" >&2; exit 1; }
    [ "${taken[$REPLY]:-$path}" = "$path" ] ||
        { echo "$path and ${taken[$REPLY]} would share the identifier $REPLY" >&2; exit 1; }
    taken[$REPLY]=$path
}

# A component of the package for one user is kept by a value under HKCU.
user_key_path() {
    [ "$scope" = perUser ] || return 0
    printf '        <RegistryValue Root="HKCU" Key="$(var.UserKey)" Name="%s" Type="integer" Value="1" KeyPath="yes"/>\n' "$1"
}

# The fragment of bin's files other than the window program, each its own
# component, with their folders; in the package for one user each folder
# has a component of its own that removes it on uninstall. Every file is
# also listed in files.tsv (identifier, path of bin) for its version.
bin_fragment() {
    local path id parent components=()
    echo '<?xml version="1.0" encoding="utf-8"?>'
    echo '<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi"><Fragment>'
    while IFS= read -r path; do
        identify "$(dirname "$path")" && parent=$REPLY
        identify "$path" && id=$REPLY
        printf '  <DirectoryRef Id="%s"><Directory Id="%s" Name="%s"/></DirectoryRef>\n' \
            "$parent" "$id" "$(basename "$path")"
        [ "$scope" = perUser ] || continue
        printf '  <DirectoryRef Id="%s">\n    <Component Id="%s" Guid="*" Win64="yes">\n' "$id" "$id"
        user_key_path "$id"
        printf '        <RemoveFolder Id="%s" On="uninstall"/>\n    </Component>\n  </DirectoryRef>\n' "$id"
        components+=("$id")
    done < <(cd "$folder/bin" && find . -mindepth 1 -type d | sed 's|^\./||' | sort)
    while IFS= read -r path; do
        identify "$(dirname "$path")" && parent=$REPLY
        identify "$path" && id=$REPLY
        printf '  <DirectoryRef Id="%s">\n    <Component Id="%s" Guid="*" Win64="yes">\n' "$parent" "$id"
        user_key_path "$id"
        if [ "$scope" = perUser ]; then
            printf '        <File Id="%s" Source="$(var.Bin)/%s"/>\n' "$id" "$path"
        else
            printf '        <File Id="%s" Source="$(var.Bin)/%s" KeyPath="yes"/>\n' "$id" "$path"
        fi
        printf '    </Component>\n  </DirectoryRef>\n'
        components+=("$id")
        printf '%s\t%s\n' "$id" "$path" >>"$work/files.tsv"
    done < <(cd "$folder/bin" && find . -type f ! -path ./tarnvale-powershell.exe | sed 's|^\./||' | sort)
    echo '  <ComponentGroup Id="Runtime">'
    printf '    <ComponentRef Id="%s"/>\n' "${components[@]}"
    echo '  </ComponentGroup>'
    echo '</Fragment></Wix>'
}

# The fixed file version ("a.b.c.d") and the (first) language ("1033") of a
# Windows binary's version resource, tab-separated; nothing when it has none.
version_resource() {
    local rc version language
    rc=$(x86_64-w64-mingw32-windres -J coff -i "$1" -O rc 2>/dev/null) || return 0
    version=$(sed -n 's/^ *FILEVERSION \([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\)$/\1.\2.\3.\4/p' <<<"$rc" | head -n 1)
    [ -n "$version" ] || return 0
    language=$(sed -n 's/^ *VALUE "Translation", *\(0x[0-9a-fA-F]*\).*/\1/p' <<<"$rc" | head -n 1)
    printf '%s\t%s\n' "$version" "$([ -n "$language" ] && printf '%d' "$language")"
}

# Names that would need quoting in the package's XML or its queries are refused.
if [ -n "$(find "$folder" -name "*[&<>\"']*")" ]; then
    echo "A file name in $folder holds a character the package cannot take (& < > \" ')." >&2
    exit 1
fi
printf 'Window\ttarnvale-powershell.exe\n' >"$work/files.tsv"
bin_fragment >"$work/runtime.wxs"

# wixl reads its sources by paths relative to the folder it runs in.
cp "$repo/icon.ico" "$work/icon.ico"
ln -s "$folder" "$work/tree"
if ! (cd "$work" && wixl --arch x64 -D Version="$version" -D UpgradeBelow="$upgrade_below" \
    -D Scope="$scope" -D Site="$site" -D UserKey="$user_key" -D Tree=tree -D Bin=tree/bin \
    -D Icon=icon.ico -o "$out" "$repo/cmake/windows/product.wxs" runtime.wxs >"$work/wixl.log" 2>&1) ||
    [ -s "$work/wixl.log" ]; then
    cat "$work/wixl.log" >&2
    echo "wixl did not build $out as described (messages above)." >&2
    rm -f "$out"
    exit 1
fi

queries=()
while IFS=$'\t' read -r id path; do
    IFS=$'\t' read -r file_version language < <(version_resource "$folder/bin/$path") || continue
    queries+=(-q "UPDATE File SET Version = '$file_version', Language = '$language' WHERE File = '$id'")
done <"$work/files.tsv"
[ ${#queries[@]} -eq 0 ] || msibuild "$out" "${queries[@]}"
