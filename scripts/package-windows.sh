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
# With TV_SIGN_PFX and TV_SIGN_PASSWORD set, both programs are signed before
# they are packed, and both packages after (scripts/sign-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1 out=$(realpath -m "$2")
version=$(sed -n 's/^project(tarnvale VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
site=$(sed -n 's/^TV_SITE:STRING=//p' "$build/CMakeCache.txt")
name=tarnvale-powershell-$version-windows-x64
tree=$out/$name debug=$out/$name-debug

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

bash scripts/sign-windows.sh "$tree/bin/tarnvale-powershell.exe" "$tree/bin/tarnvale-psgen.exe"

zip() { (cd "$out" && cmake -E tar cf "$1.zip" --format=zip -- "$1"); }
zip "$name"
zip "$name-debug"
bash scripts/msi.sh "$tree" "$version" perMachine "$out/$name.msi" "$site"
bash scripts/msi.sh "$tree" "$version" perUser "$out/$name-per-user.msi" "$site"
bash scripts/sign-windows.sh "$out/$name.msi" "$out/$name-per-user.msi"
