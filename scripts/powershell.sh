# PowerShell and the Pester test framework for the tests that run the
# generated scripts. Sourced by the test script. Both come from the .NET
# package registry at fixed versions into folders of the current user; no
# system folder is touched. A later PowerShell may need a newer .NET, so the
# versions move only together with a run of the whole suite.
PWSH_VERSION=7.6.9
PESTER_VERSION=6.2.0
TV_TOOLS_DIR="${XDG_DATA_HOME:-$HOME/.local/share}/tarnvale-tests"

# Sets PWSH and PESTER_MODULE to what the tests run, installing what is
# missing. Where that is not possible, both stay empty and POWERSHELL_MISSING
# says what is missing and how to get it.
install_powershell() {
    PWSH="" PESTER_MODULE="" POWERSHELL_MISSING=""
    if ! command -v dotnet >/dev/null; then
        POWERSHELL_MISSING="the .NET SDK (the dotnet command) is missing; install the .NET SDK 8.0 or later from Microsoft's package feed for Debian, then run this again"
        return 0
    fi
    local tool_dir="$TV_TOOLS_DIR/powershell-$PWSH_VERSION"
    local packages="$TV_TOOLS_DIR/packages"
    PWSH="$tool_dir/pwsh"
    if [ ! -x "$PWSH" ]; then
        echo "Installing PowerShell $PWSH_VERSION into $tool_dir"
        if ! quietly dotnet tool install PowerShell --version "$PWSH_VERSION" --tool-path "$tool_dir"; then
            POWERSHELL_MISSING="dotnet tool install PowerShell --version $PWSH_VERSION failed (its message is above)"
            PWSH=""
            return 0
        fi
    fi
    PESTER_MODULE="$packages/pester/$PESTER_VERSION/tools/Pester.psd1"
    if [ ! -f "$PESTER_MODULE" ]; then
        echo "Installing Pester $PESTER_VERSION into $packages"
        if ! restore_pester "$packages"; then
            POWERSHELL_MISSING="the restore of Pester $PESTER_VERSION failed (its message is above)"
            PWSH="" PESTER_MODULE=""
        fi
    fi
}

# Runs a command, showing its output only when it fails.
quietly() {
    local output
    output="$("$@" 2>&1)" && return 0
    local status=$?
    printf '%s\n' "$output" >&2
    return $status
}

# A PowerShell module comes as a package; a project that only downloads it
# is the registry's ordinary client for that. It targets the SDK's own .NET,
# so that nothing else is downloaded with it.
restore_pester() {
    local project_dir framework
    project_dir="$(mktemp -d)"
    framework="net$(dotnet --version | cut -d. -f1).0"
    cat >"$project_dir/pester.proj" <<EOF
<Project Sdk="Microsoft.NET.Sdk">
  <PropertyGroup><TargetFramework>$framework</TargetFramework></PropertyGroup>
  <ItemGroup><PackageDownload Include="Pester" Version="[$PESTER_VERSION]" /></ItemGroup>
</Project>
EOF
    local status=0
    quietly dotnet restore "$project_dir/pester.proj" --packages "$1" || status=$?
    rm -rf "$project_dir"
    return $status
}
