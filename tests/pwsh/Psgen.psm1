<#
The command-line generator as the PowerShell tests see it: the templates it
lists, their parameters, and scripts built through the real program (its path
is in the environment variable TV_PSGEN), byte for byte as it prints them.
#>

Set-StrictMode -Version 3.0

function Get-PsgenPath {
    if (-not $env:TV_PSGEN) { throw 'TV_PSGEN names no generator program' }
    $env:TV_PSGEN
}

<#
.SYNOPSIS
Runs the generator with `Arguments`, each passed as one argument. Returns its
exit code and its standard output and error as UTF-8 text, unchanged.
#>
function Invoke-Psgen {
    param([Parameter(Mandatory)] [string[]] $Arguments)
    $start = [System.Diagnostics.ProcessStartInfo]::new((Get-PsgenPath))
    foreach ($argument in $Arguments) { $start.ArgumentList.Add($argument) }
    $start.RedirectStandardOutput = $true
    $start.RedirectStandardError = $true
    $start.StandardOutputEncoding = [System.Text.UTF8Encoding]::new($false)
    $start.StandardErrorEncoding = [System.Text.UTF8Encoding]::new($false)
    $start.UseShellExecute = $false
    $process = [System.Diagnostics.Process]::Start($start)
    $errors = $process.StandardError.ReadToEndAsync()
    $output = $process.StandardOutput.ReadToEnd()
    $process.WaitForExit()
    [pscustomobject]@{ ExitCode = $process.ExitCode; Output = $output; Errors = $errors.Result }
}

<# .SYNOPSIS Every template: Id, Destructive, and Params (Name, Example) in order. #>
function Get-PsgenTemplate {
    $list = Invoke-Psgen -Arguments 'list'
    if ($list.ExitCode -ne 0) { throw "tarnvale-psgen list failed: $($list.Errors)" }
    foreach ($line in $list.Output -split "`n" | Where-Object { $_ }) {
        $id, $tag, $null = $line -split "`t"
        $show = Invoke-Psgen -Arguments 'show', $id
        if ($show.ExitCode -ne 0) { throw "tarnvale-psgen show $id failed: $($show.Errors)" }
        $params = @(foreach ($row in $show.Output -split "`n" | Where-Object { $_ -like "*`t*`t*" }) {
            $name, $label, $example = $row -split "`t", 3
            [pscustomobject]@{ Name = $name; Label = $label; Example = $example }
        })
        [pscustomobject]@{ Id = $id; Destructive = $tag -eq 'CHANGES THINGS'; Params = $params }
    }
}

<#
.SYNOPSIS
The script of template `Id` with its examples, then `Values` (name to value)
in their place. Throws with the generator's message when it refuses.
#>
function Get-PsgenScript {
    param([Parameter(Mandatory)] [string] $Id, [hashtable] $Values = @{}, [string] $OutFile)
    $arguments = @('build', $Id, '--examples')
    foreach ($name in $Values.Keys) { $arguments += "$name=$($Values[$name])" }
    if ($OutFile) { $arguments += '-o', $OutFile }
    $result = Invoke-Psgen -Arguments $arguments
    if ($result.ExitCode -ne 0) { throw "tarnvale-psgen build $Id refused: $($result.Errors.Trim())" }
    $result.Output
}

<#
.SYNOPSIS
Where the value of `Param` stands in the script of `Template`: the variable it
is assigned to (Variable), and whether it is a text or a count (Kind): a count
is where the generator refuses a text.
#>
function Get-PsgenSlot($Template, $Param) {
    $kind = 'text'
    $value = 'TvSentinel'
    try { $script = Get-PsgenScript $Template.Id @{ $Param.Name = $value } }
    catch {
        if ($_.Exception.Message -notmatch 'whole number') { throw }
        $kind = 'count'
        $value = '31337'
        $script = Get-PsgenScript $Template.Id @{ $Param.Name = $value }
    }
    $ast = [System.Management.Automation.Language.Parser]::ParseInput($script, [ref]$null, [ref]$null)
    $found = @($ast.FindAll({ $args[0] -is [System.Management.Automation.Language.ConstantExpressionAst] -and
                "$($args[0].Value)" -ceq $value }, $true))
    if ($found.Count -ne 1) { throw "$($Template.Id): the value of $($Param.Name) is not one constant of the script" }
    $at = $found[0]
    while ($at -and $at -isnot [System.Management.Automation.Language.AssignmentStatementAst]) { $at = $at.Parent }
    if (-not $at) { throw "$($Template.Id): the value of $($Param.Name) is assigned to no variable" }
    [pscustomobject]@{ Kind = $kind; Variable = $at.Left.VariablePath.UserPath }
}

Export-ModuleMember -Function Invoke-Psgen, Get-PsgenTemplate, Get-PsgenScript, Get-PsgenSlot
