using namespace System.Management.Automation.Language

<#
What PowerShell's own parser makes of a script: its syntax tree and errors,
the commands it calls, the commands its comments would call, where a typed
value ended up, and the syntax that Windows PowerShell 5.1 does not know.
#>

Set-StrictMode -Version 3.0

<# .SYNOPSIS The script's syntax tree (Ast), tokens and parse errors. #>
function Read-Script([string] $Text) {
    $tokens = $null
    $errors = $null
    $ast = [Parser]::ParseInput($Text, [ref]$tokens, [ref]$errors)
    [pscustomobject]@{ Ast = $ast; Tokens = $tokens; Errors = $errors }
}

<# .SYNOPSIS The same for a file, read the way PowerShell reads a script file. #>
function Read-ScriptFile([string] $Path) {
    $tokens = $null
    $errors = $null
    $ast = [Parser]::ParseFile($Path, [ref]$tokens, [ref]$errors)
    [pscustomobject]@{ Ast = $ast; Tokens = $tokens; Errors = $errors }
}

function Find-Node([Ast] $Ast, [scriptblock] $Predicate) {
    @($Ast.FindAll($Predicate, $true))
}

<# .SYNOPSIS The name of every command the script calls, sorted; "(dynamic)" for `& $x`. #>
function Get-CommandName([Ast] $Ast) {
    $names = foreach ($command in Find-Node $Ast { $args[0] -is [CommandAst] }) {
        $name = $command.GetCommandName()
        if ($name) { $name } else { '(dynamic)' }
    }
    @($names | Sort-Object)
}

<#
.SYNOPSIS
The commands that the comments of a script would call if their comment signs
were taken away: each line comment and each line of a block comment is read as
code on its own.
#>
function Get-CommentedCommandName($Tokens) {
    $names = foreach ($token in $Tokens | Where-Object Kind -eq 'Comment') {
        $text = $token.Text -replace '^<#', '' -replace '#>$', ''
        foreach ($line in $text -split "`r?`n") {
            $code = $line -replace '^\s*#', ''
            $parsed = Read-Script $code
            if ($parsed.Errors.Count -eq 0) { Get-CommandName $parsed.Ast }
        }
    }
    @($names | Sort-Object -Unique)
}

<# .SYNOPSIS The variable that `Node` is assigned to, through the expression it stands in. #>
function Get-AssignedVariable([Ast] $Node) {
    for ($at = $Node.Parent; $at; $at = $at.Parent) {
        if ($at -is [AssignmentStatementAst]) { return $at.Left.VariablePath.UserPath }
    }
}

<#
.SYNOPSIS
The constants of the script that are assigned to `Variable`: double-quoted
string constants for a text, number constants for a count.
#>
function Get-AssignedConstant([Ast] $Ast, [string] $Variable, [ValidateSet('text', 'count')] [string] $Kind) {
    Find-Node $Ast {
        $node = $args[0]
        $isConstant = if ($Kind -eq 'text') {
            $node -is [StringConstantExpressionAst] -and $node.StringConstantType -eq 'DoubleQuoted'
        } else {
            $node -is [ConstantExpressionAst] -and $node -isnot [StringConstantExpressionAst]
        }
        $isConstant -and (Get-AssignedVariable $node) -eq $Variable
    }
}

<#
.SYNOPSIS
Each piece of syntax in the tree that Windows PowerShell 5.1 cannot run: the
ternary operator, ?? and ??=, && and || between pipelines, null-conditional
member access, ForEach-Object -Parallel and clean blocks.
#>
function Get-NewerSyntax([Ast] $Ast) {
    foreach ($node in Find-Node $Ast { $true }) {
        $what = switch ($node) {
            { $_ -is [TernaryExpressionAst] } { 'ternary operator' }
            { $_ -is [PipelineChainAst] } { "pipeline chain $($_.Operator)" }
            { $_ -is [BinaryExpressionAst] -and $_.Operator -eq [TokenKind]::QuestionQuestion } { '??' }
            { $_ -is [AssignmentStatementAst] -and $_.Operator -eq [TokenKind]::QuestionQuestionEquals } { '??=' }
            { $_ -is [MemberExpressionAst] -and $_.NullConditional } { '?. member access' }
            { $_ -is [IndexExpressionAst] -and $_.NullConditional } { '?[] index' }
            { $_ -is [ScriptBlockAst] -and $_.CleanBlock } { 'clean block' }
            { $_ -is [CommandAst] -and $_.GetCommandName() -in 'ForEach-Object', 'foreach', '%' -and
                (@($_.CommandElements | Where-Object { $_ -is [CommandParameterAst] -and
                    $_.ParameterName.Length -ge 2 -and 'Parallel'.StartsWith($_.ParameterName, 'OrdinalIgnoreCase') }).Count) } { 'ForEach-Object -Parallel' }
        }
        foreach ($w in @($what)) { "$w at line $($node.Extent.StartLineNumber)" }
    }
}

<#
.SYNOPSIS
The tree as a list of lines, one per node: its kind and its text with line
ends made LF and trailing white space dropped, so that two readings of the
same script compare equal whatever their line ends.
#>
function Get-TreeShape([Ast] $Ast) {
    foreach ($node in Find-Node $Ast { $true }) {
        "$($node.GetType().Name) $(($node.Extent.Text -replace "`r`n", "`n").TrimEnd())"
    }
}

Export-ModuleMember -Function Read-Script, Read-ScriptFile, Get-CommandName, Get-CommentedCommandName,
    Get-AssignedVariable, Get-AssignedConstant, Get-NewerSyntax, Get-TreeShape
