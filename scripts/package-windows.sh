#!/usr/bin/env bash
# Makes the Windows packages of a cross build (scripts/windows.sh does it):
#   scripts/package-windows.sh BUILD OUT
# In OUT, NAME being tarnvale-powershell-VERSION-windows-x64:
#   NAME/               the installed folder, every program and library stripped
#   NAME.zip            that folder, to unpack and run anywhere
#   NAME.msi            the Windows Installer package for everyone (Program Files)
#   NAME-per-user.msi   the same for one user, without administrator rights
#   NAME-debug.zip      the debug information taken out of each binary, as
#                       NAME-debug\bin\...\FILE.debug, for reading crash dumps
#   tarnvale-powershell-VERSION-source.zip
#                       this program's source as built, Qt's build recipe
#                       (scripts/build-qt-mingw.sh) included, which the
#                       notices name for the libraries' licences
# With TV_SIGN_PFX and TV_SIGN_PASSWORD set (and TV_SIGN_TIMESTAMP, or
# TV_SIGN_NO_TIMESTAMP=1), every program and library is signed before they
# are packed, and both packages after (scripts/sign-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1 out=$(realpath -m "$2")
version=$(sed -n 's/^project(tarnvale VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
site=$(sed -n 's/^TV_SITE:STRING=//p' "$build/CMakeCache.txt")
name=tarnvale-powershell-$version-windows-x64
tree=$out/$name debug=$out/$name-debug

# The notices name the exact Debian sources the shipped libraries come from;
# a build from other versions must not ship notices that say otherwise.
# (Qt's libraries are built from the source of the version of qt6-base-dev,
# whose tools they are built with: scripts/build-qt-mingw.sh.)
for package in qt6-base-dev gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev nlohmann-json3-dev; do
    source=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$package")
    sed "s/^ *//" THIRD-PARTY-NOTICES.txt | grep -xF "Debian source package $source" >/dev/null || {
        echo "THIRD-PARTY-NOTICES.txt does not name the source of $package used here ($source)." >&2
        exit 1
    }
done

rm -rf "$out"
mkdir -p "$out"
cmake --install "$build" --prefix "$tree" >/dev/null

# Each binary keeps only what Windows loads; its symbols and any debug
# information go to FILE.debug, which the binary names (a debug link) so that
# a debugger given the debug folder finds it.
while IFS= read -r -d '' binary; do
    relative=${binary#"$tree"/}
    mkdir -p "$debug/$(dirname "$relative")"
    x86_64-w64-mingw32-objcopy --only-keep-debug "$binary" "$debug/$relative.debug"
    x86_64-w64-mingw32-strip --strip-all "$binary"
    (cd "$debug/$(dirname "$relative")" &&
        x86_64-w64-mingw32-objcopy --add-gnu-debuglink="$(basename "$relative").debug" \
            "$binary")
done < <(find "$tree" -type f \( -name '*.exe' -o -name '*.dll' \) -print0)

# Every program and library, the Qt and compiler runtime too, so that a
# policy that allows programs by their publisher allows the whole folder.
mapfile -d '' binaries < <(find "$tree" -type f \( -name '*.exe' -o -name '*.dll' \) -print0 | sort -z)
bash scripts/sign-windows.sh "${binaries[@]}"

zip() { (cd "$out" && cmake -E tar cf "$1.zip" --format=zip -- "$1"); }
zip "$name"
zip "$name-debug"

# The source as built: the files git tracks as they are in the working tree,
# or, outside a git clone (such as this archive unpacked), every file but the
# build folder.
source_name=tarnvale-powershell-$version-source
mkdir -p "$out/$source_name"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z
else
    find . -path ./build -prune -o -type f -print0
fi | tar --null -T - -cf - | tar -xf - -C "$out/$source_name"
zip "$source_name"
rm -rf "${out:?}/$source_name"
bash scripts/msi.sh "$tree" "$version" perMachine "$out/$name.msi" "$site"
bash scripts/msi.sh "$tree" "$version" perUser "$out/$name-per-user.msi" "$site"
bash scripts/sign-windows.sh "$out/$name.msi" "$out/$name-per-user.msi"
