# Installs the Debian packages named in $@ that are not installed yet.
# Sourced by the run and test scripts. As root it runs apt-get itself, as
# another user through sudo; where sudo is missing or refuses this user it
# names what is missing and the command that installs it, and stops.
install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        # sudo -v asks for the password where one is needed and fails for a
        # user who may not use sudo.
        if ! command -v sudo >/dev/null || ! sudo -v; then
            echo "Missing packages: ${missing[*]}" >&2
            echo "Install them as root, then run this again:" >&2
            echo "    apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
            exit 1
        fi
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The formatting and clang-tidy checks (git names the tracked files), the
# Unicode Character Database the hidden-character table is made from; the
# symbolizer (llvm-14) that names the functions of a fuzzed crash's stack.
LINT_PACKAGES=(clang-format clang-tidy git python3 unicode-data)
SYMBOLIZER_PACKAGES=(llvm-14)
# qt6-tools-dev has the Linguist tools' CMake support, qt6-l10n-tools their
# lupdate and lrelease (the window's translations).
BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev nlohmann-json3-dev fonts-dejavu-core
                libfontconfig-dev qt6-tools-dev qt6-l10n-tools)
# The screen-reader test: Orca on a private X display with a window manager,
# keys typed with xdotool; Orca brings D-Bus and the AT-SPI bus.
TEST_PACKAGES=(libgtest-dev libgmock-dev qt6-base-private-dev orca at-spi2-core
               dbus-daemon openbox xvfb xdotool)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# valgrind counts the instructions of a press under callgrind.
BENCH_PACKAGES=(libbenchmark-dev xvfb valgrind)
# The Windows cross build, its tests under wine on a private X display, the
# packages (wixl and msitools; MinGW's windres reads the files' versions for
# them), their signatures and the packages' checker (Python 3).
WINDOWS_PACKAGES=(cmake ninja-build qt6-base-dev nlohmann-json3-dev googletest
                  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
                  wine wine64 xvfb xdotool imagemagick xz-utils wixl msitools osslsigncode
                  openssl python3)
