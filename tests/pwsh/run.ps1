# Runs one Pester file of this folder; the exit code is the number of
# failures, so a test runner sees any failure, a file that breaks included.
param(
    [Parameter(Mandatory)] [string] $Pester,
    [Parameter(Mandatory)] [string] $Path
)
$ErrorActionPreference = 'Stop'
Import-Module $Pester
$config = New-PesterConfiguration
$config.Run.Path = $Path
$config.Run.Exit = $true
$config.Output.Verbosity = 'Normal'
$config.Output.RenderMode = 'Plaintext'
Invoke-Pester -Configuration $config
