#!/usr/bin/env bash
# Cross-builds every program and test for 64-bit Windows with Debian's MinGW-w64,
# runs the tests and the real window under wine on a private X display, then
# packages the programs (ZIP and installer) and installs, starts and uninstalls
# the installer under wine.
#   scripts/windows.sh
# Qt for Windows comes from the archive $TV_QT_MINGW_ARCHIVE, by default
# ../shared/windows/qt6.4.2-mingw-w64.tar.xz beside this repository; without
# it, scripts/build-qt-mingw.sh builds the same archive from Debian's source.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing "${WINDOWS_PACKAGES[@]}"

root=build/windows
build=$root/build
mkdir -p "$root"
root_abs=$(realpath "$root")

# --- Qt for Windows ------------------------------------------------------------
archive=${TV_QT_MINGW_ARCHIVE:-../shared/windows/qt6.4.2-mingw-w64.tar.xz}
if [ ! -f "$archive" ]; then
    archive=$root/qt6.4.2-mingw-w64.tar.xz
    [ -f "$archive" ] || bash scripts/build-qt-mingw.sh "$archive" "$root/qt-work"
fi
qt=$root/qt6-mingw
stamp=$root/qt6-mingw.from
if [ ! -x "$qt/bin/qt-cmake" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$(realpath "$archive")" ]; then
    rm -rf "$qt"
    tar -xJf "$archive" -C "$root"
    realpath "$archive" >"$stamp"
fi

# Header-only libraries are copied, never taken from the build machine's own
# include folder: that would mix the Linux C library's headers in.
deps=$root/deps
if [ ! -d "$deps/include/nlohmann" ]; then
    mkdir -p "$deps/include" "$deps/share/cmake"
    cp -r /usr/include/nlohmann "$deps/include/"
    cp -r /usr/share/cmake/nlohmann_json "$deps/share/cmake/"
fi

# --- build -----------------------------------------------------------------------
# Release, as shipped, with warnings as errors; except -Wrestrict, which GCC 12
# raises at -O2 and above inside std::string's own inlined copies (GCC bug 105329).
"$qt/bin/qt-cmake" -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTV_WERROR=ON \
    -DCMAKE_CXX_FLAGS=-Wno-error=restrict \
    -Dnlohmann_json_DIR="$root_abs/deps/share/cmake/nlohmann_json" \
    -DTV_GTEST_SOURCE_DIR=/usr/src/googletest -DTV_TEST_QT_PLATFORM=windows \
    -DCMAKE_CROSSCOMPILING_EMULATOR=wine >/dev/null
cmake --build "$build"

# --- wine on a private X display ---------------------------------------------------
# Programs under wine need an X display even when they draw nothing.
export WINEPREFIX=$root_abs/wine WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no offer to install Mono or Gecko
xvfb_pid=""
stop_display() {
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap stop_display EXIT
exec 3>"$root/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$root/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do [ -s "$root/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$root/display")"
if [ ! -f "$WINEPREFIX/ready" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/ready"
fi

# The Qt libraries and the MinGW runtime, found through wine's PATH.
runtime_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")
winepath=""
for dir in "$root_abs/qt6-mingw/bin" "$runtime_dir" /usr/x86_64-w64-mingw32/lib; do
    winepath+="$(winepath -w "$dir");"
done
export WINEPATH=$winepath

# --- every test under wine ---------------------------------------------------------
# A temporary folder outside the ANSI code page shows any narrow path handling.
# The window's test takes some four minutes under wine, hence the long timeout;
# four at a time, as wine's window activation falters on a machine at full load.
temp=$WINEPREFIX/drive_c/Temp-Überprüfung-報告
mkdir -p "$temp"
if ! TEMP=$(winepath -w "$temp") TMP=$(winepath -w "$temp") \
    ctest --test-dir "$build" -j 4 --output-on-failure --timeout 900; then
    # The Qt Test programs' reports are files; show what failed in them.
    find "$build/tests" -name '*.log' -exec grep -H -A4 '^FAIL' {} + || true
    exit 1
fi

# --- the command-line tool on a console --------------------------------------------------
# On a terminal wine gives the program a console. The text must come through
# whole (WriteConsoleW), not as the console's code page reads UTF-8 bytes.
value="Финансы — Grüße 報告"
console=$(script -qec "wine $build/apps/psgen-cli/tarnvale-psgen.exe build force-password-change 'group=$value'" /dev/null)
if ! grep -qF "Generator — " <<<"$console" || ! grep -qF "\$Group = \"$value\"" <<<"$console"; then
    echo "tarnvale-psgen garbled non-ASCII text on a console:" >&2
    grep -aE 'Generator|Group =' <<<"$console" >&2
    exit 1
fi
echo "tarnvale-psgen wrote non-ASCII text whole to a console."

# --- the real window -----------------------------------------------------------------
title="Tarnvale PowerShell Generator"

# Starts a window program under wine, waits until its window shows and is
# painted, keeps a screenshot of the display and closes the program again.
show_window() {
    local program=$1 shot=$2 window=""
    wine "$program" >"$root/window.log" 2>&1 &
    local started=$!
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
        sleep 0.2
    done
    if [ -z "$window" ]; then
        echo "The window of $program did not open." >&2
        cat "$root/window.log" >&2
        return 1
    fi
    # Painted when the middle of the window shows the ground colour of the picker column.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    for _ in $(seq 100); do
        import -window root "$shot"
        [ "$(convert "$shot" -format "%[hex:p{$((X + 60)),$((Y + HEIGHT / 2))}]" info:)" != 000000 ] && break
        sleep 0.2
    done
    wine taskkill /IM "$(basename "$program")" /F >/dev/null 2>&1 || true
    wait "$started" || true
    echo "The window of $(basename "$program") opened: $shot"
}
show_window "$build/apps/powershell/tarnvale-powershell.exe" "$root/window.png"

# --- packages: a ZIP and the installer ---------------------------------------------------
(cd "$build" && cpack -C Release >"$root_abs/cpack.log") || { cat "$root/cpack.log"; exit 1; }
version=$(sed -n 's/^project(tarnvale VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
installer=$build/tarnvale-powershell-$version-windows-x64.exe
ls -l "$build/tarnvale-powershell-$version-windows-x64.zip" "$installer"

# --- install, start and uninstall as a user would, without asking anything ------------
# The installed programs must run on what the installer put beside them alone.
unset WINEPATH
windows_path() { wine cmd /c echo "$1" 2>/dev/null | tr -d '\r'; }
installed=$(winepath -u "$(windows_path '%LOCALAPPDATA%')\\Programs\\$title" 2>/dev/null)
shortcut=$(winepath -u "$(windows_path '%APPDATA%')\\Microsoft\\Windows\\Start Menu\\Programs\\$title.lnk" 2>/dev/null)
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\TarnvalePowerShellGenerator'
registered() { wine reg query "$uninstall_key" /v UninstallString >/dev/null 2>&1; }

wine "$installer" /S
wineserver -w
[ -f "$installed/bin/tarnvale-powershell.exe" ] || { echo "The installer put no program in $installed." >&2; exit 1; }
[ -f "$shortcut" ] || { echo "The installer made no Start-menu entry." >&2; exit 1; }
registered || { echo "The installer registered no uninstaller." >&2; exit 1; }
templates=$(wine "$installed/bin/tarnvale-psgen.exe" list | wc -l)
[ "$templates" -eq 14 ] || { echo "The installed tarnvale-psgen listed $templates templates." >&2; exit 1; }
show_window "$installed/bin/tarnvale-powershell.exe" "$root/installed-window.png"

wine "$installed/Uninstall.exe" /S
wineserver -w
if [ -e "$installed" ] || [ -e "$shortcut" ] || registered; then
    echo "The uninstaller left something behind:" >&2
    ls -R "$installed" "$shortcut" 2>&1 >&2 || true
    exit 1
fi
echo "The installer installed, started and uninstalled the programs and left nothing behind."
