#!/usr/bin/env bash
# Cross-builds every program and test for 64-bit Windows with Debian's MinGW-w64,
# runs the tests and the real window under wine on a private X display, then
# packages the programs (ZIP and Windows Installer packages, signed, see
# scripts/package-windows.sh) and installs, upgrades and uninstalls those
# packages under wine as an administrator would.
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
# As wide as the laptop screen (1366 by 768) on which the window must show
# every text whole at the largest text size.
Xvfb -displayfd 3 -screen 0 1366x1024x24 -nolisten tcp >"$root/xvfb.log" 2>&1 &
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
# The value as typed stands on the comment line above its assignment.
if ! grep -qF "Generator — " <<<"$console" ||
    ! grep -qF "# Apply to members of group: \"$value\"" <<<"$console"; then
    echo "tarnvale-psgen garbled non-ASCII text on a console:" >&2
    grep -aE 'Generator|group' <<<"$console" >&2
    exit 1
fi
echo "tarnvale-psgen wrote non-ASCII text whole to a console."

# --- the real window -----------------------------------------------------------------
title="Tarnvale PowerShell Generator"
window_pid=""

# Starts a window program under wine (in the working folder given, or here)
# and waits until its window shows and is painted, keeping a screenshot of the
# display; the window's geometry is left in X, Y, WIDTH and HEIGHT.
start_window() {
    local program=$1 shot=$2 folder=${3:-.} window=""
    (cd "$folder" && exec wine "$program") >"$root/window.log" 2>&1 &
    window_pid=$!
    for _ in $(seq 300); do
        window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
        sleep 0.2
    done
    if [ -z "$window" ]; then
        echo "The window of $program did not open." >&2
        cat "$root/window.log" >&2
        return 1
    fi
    # Painted when the middle of the window shows the ground colour of the
    # picker column (in high contrast, where that ground is black as an
    # unpainted window is, when the window shows its white text).
    eval "$(xdotool getwindowgeometry --shell "$window")"
    for _ in $(seq 100); do
        import -window root "$shot"
        if [ -n "${TV_TEST_HIGH_CONTRAST:-}" ]; then
            window_colours "$shot" | grep -qx FFFFFF && break
        else
            [ "$(convert "$shot" -format "%[hex:p{$((X + 60)),$((Y + HEIGHT / 2))}]" info:)" != 000000 ] && break
        fi
        sleep 0.2
    done
    echo "The window of $(basename "$program") opened: $shot"
}
stop_window() {
    wine taskkill /IM tarnvale-powershell.exe /F >/dev/null 2>&1 || true
    wait "$window_pid" || true
}
# The colours of the window (X, Y, WIDTH, HEIGHT) in a screenshot, one
# "RRGGBB" per line.
window_colours() {
    convert "$1" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -format %c histogram:info:- |
        sed -n 's/.*#\([0-9A-F]\{6\}\).*/\1/p'
}
start_window "$build/apps/powershell/tarnvale-powershell.exe" "$root/window.png"
stop_window

# --- the window in high contrast ----------------------------------------------------
# Windows 10's High Contrast Black colours in the registry. Wine cannot switch
# high-contrast mode on, so the window is told it is on by the test-only
# switch TV_TEST_HIGH_CONTRAST; it takes the colours from GetSysColor as on
# Windows. Every pixel of the window must be one of those colours.
colours_key='HKCU\Control Panel\Colors'
wine reg export "$colours_key" "$(winepath -w "$root/colours.reg")" /y >/dev/null 2>&1
declare -A high_contrast_black=([Window]="0 0 0" [WindowText]="255 255 255" [ButtonFace]="0 0 0"
    [ButtonText]="255 255 255" [Hilight]="26 235 255" [HilightText]="0 0 0"
    [GrayText]="63 242 63" [HotTrackingColor]="255 255 0")
for name in "${!high_contrast_black[@]}"; do
    wine reg add "$colours_key" /v "$name" /t REG_SZ /d "${high_contrast_black[$name]}" /f >/dev/null 2>&1
done
wineserver -w
export TV_TEST_HIGH_CONTRAST=1
start_window "$build/apps/powershell/tarnvale-powershell.exe" "$root/window-high-contrast.png"
stop_window
unset TV_TEST_HIGH_CONTRAST
wine reg import "$(winepath -w "$root/colours.reg")" >/dev/null 2>&1
others=$(window_colours "$root/window-high-contrast.png" |
    grep -vxE '000000|FFFFFF|1AEBFF|3FF23F|FFFF00' || true)
if [ -n "$others" ]; then
    echo "In high contrast the window shows colours that are no system colour:" $others >&2
    exit 1
fi
echo "In high contrast every pixel of the window is one of the system's colours: $root/window-high-contrast.png"

# --- packages, signed ------------------------------------------------------------------
# A release is signed with the certificate named by TV_SIGN_PFX; without one,
# with a throw-away self-signed certificate made here (and, as it expires in
# two days anyway, without a time stamp), so that every run signs and checks
# the signatures as a release would.
fail() { echo "$*" >&2; exit 1; }
signing=$root/signing
verify_with=()
release=1
if [ -z "${TV_SIGN_PFX:-}" ]; then
    release=""
    rm -rf "$signing" && mkdir -p "$signing"
    TV_SIGN_PASSWORD=$(openssl rand -hex 16)
    openssl req -x509 -newkey rsa:3072 -nodes -days 2 -subj "/CN=Tarnvale test signing" \
        -addext extendedKeyUsage=codeSigning -keyout "$signing/key.pem" \
        -out "$signing/cert.pem" 2>/dev/null
    openssl pkcs12 -export -inkey "$signing/key.pem" -in "$signing/cert.pem" \
        -out "$signing/test.pfx" -passout fd:3 3<<<"$TV_SIGN_PASSWORD"
    export TV_SIGN_PFX=$signing/test.pfx TV_SIGN_PASSWORD TV_SIGN_NO_TIMESTAMP=1
    verify_with=(-CAfile "$signing/cert.pem")
fi
mkdir -p "$signing"

# A signing without a time stamp that does not say it is meant is refused,
# and leaves the file as it was.
cp "$build/apps/psgen-cli/tarnvale-psgen.exe" "$signing/no-timestamp.exe"
! env -u TV_SIGN_TIMESTAMP -u TV_SIGN_NO_TIMESTAMP bash scripts/sign-windows.sh \
    "$signing/no-timestamp.exe" 2>/dev/null || fail "sign-windows.sh signed without a time stamp."
cmp -s "$build/apps/psgen-cli/tarnvale-psgen.exe" "$signing/no-timestamp.exe" ||
    fail "sign-windows.sh changed a file it refused to sign."

packages=$root/packages
bash scripts/package-windows.sh "$build" "$packages"
version=$(sed -n 's/^project(tarnvale VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=tarnvale-powershell-$version-windows-x64
ls -l "$packages"/*.zip "$packages"/*.msi

# Every program and library as shipped, in the folder, the ZIP and each
# package, and both packages themselves carry a valid signature (a release's
# with a time stamp).
verify_signature() {
    osslsigncode verify "${verify_with[@]}" -in "$1" >"$root/verify.log" 2>&1 ||
        { cat "$root/verify.log" >&2; fail "No valid signature on $1."; }
    [ -z "$release" ] || ! grep -q 'Timestamp is not available' "$root/verify.log" ||
        fail "The signature on $1 has no time stamp."
}
shipped=$root/shipped
rm -rf "$shipped" && mkdir -p "$shipped/zip"
zip_file=$(realpath "$packages/$name.zip")
(cd "$shipped/zip" && cmake -E tar xf "$zip_file")
for msi in "$packages"/*.msi; do
    mkdir -p "$shipped/$(basename "$msi")" && msiextract -C "$shipped/$(basename "$msi")" "$msi" >/dev/null
    verify_signature "$msi"
    msiinfo streams "$msi" | grep -x $'\005MsiDigitalSignatureEx' >/dev/null || fail "$msi has no MsiDigitalSignatureEx."
done
binaries=0
while IFS= read -r -d '' binary; do
    verify_signature "$binary"
    binaries=$((binaries + 1))
done < <(find "$packages/$name" "$shipped" -type f \( -name '*.exe' -o -name '*.dll' \) -print0)
[ "$binaries" -eq $((4 * $(find "$packages/$name" -name '*.exe' -o -name '*.dll' | wc -l))) ] ||
    fail "The ZIP or a package ships other programs or libraries than the folder."
echo "All $binaries programs and libraries in the folder, the ZIP and both packages, and both packages, carry a valid signature."

# Both packages as administrators' validation tools read them (the ICE rules
# the checker names), and what those do not cover: the shortcut's
# description, that it starts in no particular folder, and that only the
# package for everyone asks for everyone.
/usr/bin/python3 scripts/check-msi.py "$packages"/*.msi
for msi in "$packages"/*.msi; do
    msiinfo export "$msi" Shortcut | tr -d '\r' |
        awk -F '\t' '$1 == "StartMenu" && $5 == "[#Window]" && $7 != "" && $12 == "" { found = 1 } END { exit !found }' ||
        fail "The Start-menu shortcut of $msi does not start the window, has no description or has a working folder."
done
msiinfo export "$packages/$name.msi" Property | tr -d "\r" | grep -qx $'ALLUSERS\t1' || fail "$name.msi is not for everyone."
! msiinfo export "$packages/$name-per-user.msi" Property | grep -q '^ALLUSERS' || fail "$name-per-user.msi is not per user."

# --- install, upgrade and uninstall the packages as an administrator would --------------
# The installed programs must run on what the package put beside them alone.
unset WINEPATH
windows_path() { wine cmd /c echo "$1" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$(windows_path "$1")" 2>/dev/null; }

# msiexec quietly, with a full log; the exit code must be the one expected.
# wine hands on only its low 8 bits, as Linux keeps them (1603 comes as 67).
msiexec_expect() {
    local expected=$1 status=0
    shift
    wine msiexec "$@" /qn /norestart /l*v "$(winepath -w "$root/msiexec.log")" || status=$?
    [ "$status" -eq $((expected % 256)) ] ||
        fail "msiexec $* returned $status, not $expected (log: $root/msiexec.log)."
    [ -s "$root/msiexec.log" ] || fail "msiexec $* wrote no log."
}

# The product's Apps & features entries, one "key<TAB>name<TAB>value" line
# per value. (Windows Installer registers them; wine writes every one to
# HKLM, Windows a per-user product's to the user's own part.)
apps_entries() {
    for hive in HKLM HKCU; do
        wine reg query "$hive\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null
    done | tr -d '\r' | awk -v title="$title" '
        /^HKEY_/ { key = $0; next }
        match($0, /^    [^ ]+    REG_[A-Z_]+    /) {
            split(substr($0, 5), field, /    /)
            value = substr($0, RLENGTH + 1)
            values[key] = values[key] key "\t" field[1] "\t" value "\n"
            if (field[1] == "DisplayName" && value == title) ours[key] = 1
        }
        END { for (key in ours) printf "%s", values[key] }'
}
entry_value() { apps_entries | awk -F '\t' -v name="$1" '$2 == name { print $3 }'; }
registered_products() {
    for key in 'HKCR\Installer\Products' 'HKCU\Software\Microsoft\Installer\Products'; do
        wine reg query "$key" /s 2>/dev/null
    done | tr -d '\r' | grep -c "ProductName    REG_SZ    $title\$" || true
}

# Windows puts a per-machine package's shortcut in everyone's Start menu and
# a per-user package's in the user's; wine puts both in the user's.
shortcuts=("$(unix_path '%ProgramData%')/Microsoft/Windows/Start Menu/Programs/$title.lnk"
           "$(unix_path '%APPDATA%')/Microsoft/Windows/Start Menu/Programs/$title.lnk")
shortcut_count() { local n=0 s; for s in "${shortcuts[@]}"; do [ -f "$s" ] && n=$((n + 1)); done; echo $n; }

# Checks what an install left: the files, one shortcut, one Apps entry with
# every field, and the installed command-line tool at work.
check_installed() {
    local folder=$1 expected_version=$2
    [ -f "$folder/bin/tarnvale-powershell.exe" ] && [ -f "$folder/THIRD-PARTY-NOTICES.txt" ] ||
        fail "The package put no program or notices in $folder."
    [ "$(shortcut_count)" -eq 1 ] || fail "The package made $(shortcut_count) Start-menu entries, not one."
    [ "$(entry_value DisplayName | wc -l)" -eq 1 ] || fail "Not one Apps entry: $(apps_entries)"
    local site
    site=$(sed -n 's/^TV_SITE:STRING=//p' "$build/CMakeCache.txt")
    local -A want=([DisplayVersion]=$expected_version [Publisher]=Tarnvale [URLInfoAbout]=$site
                   [HelpLink]=$site [InstallLocation]="$(winepath -w "$folder")\\"
                   [ReadMe]="$(winepath -w "$folder")\\THIRD-PARTY-NOTICES.txt")
    for field in "${!want[@]}"; do
        [ "$(entry_value "$field")" = "${want[$field]}" ] ||
            fail "The Apps entry's $field is \"$(entry_value "$field")\", not \"${want[$field]}\"."
    done
    [ -n "$(entry_value Comments)" ] || fail "The Apps entry has no description."
    local templates
    templates=$(wine "$folder/bin/tarnvale-psgen.exe" list | wc -l)
    [ "$templates" -eq 14 ] || fail "The installed tarnvale-psgen listed $templates templates."
}
# Where the package for one user records its components (scripts/msi.sh).
user_key='HKCU\Software\Tarnvale'
check_removed() {
    local folder=$1
    if [ -e "$folder" ] || [ "$(shortcut_count)" -ne 0 ] || [ -n "$(apps_entries)" ] ||
        [ "$(registered_products)" -ne 0 ] || wine reg query "$user_key" >/dev/null 2>&1; then
        ls -R "$folder" "${shortcuts[@]}" 2>&1 >&2 || true
        apps_entries >&2
        wine reg query "$user_key" /s >&2 2>/dev/null || true
        fail "Uninstalling left something behind."
    fi
}

# For everyone: install; upgrade to a higher version that no longer ships one
# file; refuse the older version; uninstall. (Files in use are Windows
# Installer's own affair on Windows: wine's leaves a loaded DLL in place
# without a word, so the window is closed before each step here.)
# What an earlier, interrupted run left installed in this wine prefix goes first.
for product in $(apps_entries | cut -f1 | sort -u | grep -o '{[0-9A-F-]*}$'); do
    wine msiexec /x "$product" /qn >/dev/null 2>&1 || true
done

machine_folder="$(unix_path '%ProgramFiles%')/$title"
msiexec_expect 0 /i "$(winepath -w "$packages/$name.msi")"
check_installed "$machine_folder" "$version"
[ "$(wine "$machine_folder/bin/tarnvale-psgen.exe" --version | tr -d '\r')" = "tarnvale-psgen $version" ] ||
    fail "The installed tarnvale-psgen does not say it is version $version."

# Started in the install folder, as a shortcut without a working folder
# would start it, "Save as .ps1" opens Windows' own dialog in Documents, and
# nothing of the dialog goes into the settings. Documents is a folder of the
# wine prefix's own here, not the home folder wine links it to. The keys:
# Tab past the picker and the first task's two fields to Generate, then to
# Save as .ps1; Enter takes the name the dialog offers.
documents=$(unix_path '%USERPROFILE%')/Documents
[ -L "$documents" ] && rm "$documents"
mkdir -p "$documents"
rm -f "$documents/disable-inactive-users.ps1"
# The tests before ran Qt's own dialog in this prefix, which keeps its settings there.
wine reg delete 'HKCU\Software\QtProject' /f >/dev/null 2>&1 || true
start_window "$machine_folder/bin/tarnvale-powershell.exe" "$root/installed-window.png" \
    "$machine_folder/bin"
xdotool key Tab Tab Tab space Tab Tab space
for _ in $(seq 100); do xdotool search --onlyvisible --name '^Save' >/dev/null 2>&1 && break; sleep 0.2; done
xdotool key Return
for _ in $(seq 100); do [ -f "$documents/disable-inactive-users.ps1" ] && break; sleep 0.2; done
stop_window
[ -f "$documents/disable-inactive-users.ps1" ] || fail "The first save did not go to Documents."
! wine reg query 'HKCU\Software\QtProject' >/dev/null 2>&1 || fail "The save dialog wrote QtProject settings."
echo "The installed window saved into Documents through Windows' own dialog and kept no settings."

IFS=. read -r major minor patch <<<"$version"
next_version=$major.$minor.$((patch + 1))
dropped=bin/imageformats/qico.dll
next_tree=$root/next/$name
rm -rf "$root/next" && mkdir -p "$root/next" && cp -r "$packages/$name" "$next_tree"
rm "$next_tree/$dropped"
bash scripts/msi.sh "$next_tree" "$next_version" perMachine "$root/next/next.msi"
msiexec_expect 0 /i "$(winepath -w "$root/next/next.msi")"
check_installed "$machine_folder" "$next_version"
[ ! -e "$machine_folder/$dropped" ] && [ ! -e "$(dirname "$machine_folder/$dropped")" ] ||
    fail "The upgrade to $next_version left $dropped, which that version no longer ships."

msiexec_expect 1603 /i "$(winepath -w "$packages/$name.msi")"
[ "$(entry_value DisplayVersion)" = "$next_version" ] || fail "The older package replaced the newer."

msiexec_expect 0 /x "$(winepath -w "$root/next/next.msi")"
check_removed "$machine_folder"
echo "The package for everyone installed, upgraded (one file dropped), refused a downgrade and uninstalled without a trace."

# For everyone, into the folder an administrator names as INSTALLDIR. (Windows
# Installer uninstalls from where the components were installed; wine's
# resolves the folders anew, so it is told INSTALLDIR again.)
chosen='C:\Apps\Tarnvale PowerShell Generator'
chosen_folder=$(winepath -u "$chosen" 2>/dev/null)
msiexec_expect 0 /i "$(winepath -w "$packages/$name.msi")" "INSTALLDIR=$chosen"
[ ! -e "$machine_folder" ] || fail "Given INSTALLDIR, the package still installed into $machine_folder."
check_installed "$chosen_folder" "$version"
msiexec_expect 0 /x "$(winepath -w "$packages/$name.msi")" "INSTALLDIR=$chosen"
check_removed "$chosen_folder"
echo "The package for everyone installed into $chosen and uninstalled without a trace."

# For one user: install and uninstall.
user_folder="$(unix_path '%LOCALAPPDATA%')/Programs/$title"
msiexec_expect 0 /i "$(winepath -w "$packages/$name-per-user.msi")"
check_installed "$user_folder" "$version"
# Each of its components is kept by a value under the user's key.
[ "$(wine reg query "$user_key\\PowerShell Generator" | tr -d '\r' | grep -c 'REG_DWORD    0x1$')" -eq \
    "$(msiinfo export "$packages/$name-per-user.msi" Component | tail -n +4 | grep -c .)" ] ||
    fail "The package for one user did not record each of its components under $user_key."
msiexec_expect 0 /x "$(winepath -w "$packages/$name-per-user.msi")"
check_removed "$user_folder"
echo "The package for one user installed and uninstalled without a trace."
