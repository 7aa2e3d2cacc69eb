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
        if ($at -is [AssignmentStatementAst]) {
            if ($at.Left -is [VariableExpressionAst]) { return $at.Left.VariablePath.UserPath }
            return $null
        }
    }
}

<#
.SYNOPSIS
The text a double-quoted string stands for when it is constant: a string
constant, or an expandable string whose only expansions are [char]
subexpressions of one UTF-16 unit, as `"J$([char]0x00F6)rg"`. $null for any
other string, one that expands a variable or runs a command.
#>
function Get-ConstantText([Ast] $Node) {
    if ($Node -is [StringConstantExpressionAst]) {
        if ($Node.StringConstantType -eq 'DoubleQuoted') { return $Node.Value }
        return $null
    }
    if ($Node -isnot [ExpandableStringExpressionAst] -or $Node.StringConstantType -ne 'DoubleQuoted') { return $null }
    foreach ($expansion in $Node.NestedExpressions) {
        if ($expansion.Extent.Text -cnotmatch '^\$\(\[char\]0x[0-9A-F]{4}\)$') { return $null }
    }
    # Safe to evaluate: it holds nothing but literal text and [char] casts.
    [string](& ([scriptblock]::Create($Node.Extent.Text)))
}

<#
.SYNOPSIS
The constants of the script that are assigned to `Variable` (each with its
Value): double-quoted strings that stand for a constant text (see
Get-ConstantText) for a text, number constants outside strings for a count.
#>
function Get-AssignedConstant([Ast] $Ast, [string] $Variable, [ValidateSet('text', 'count')] [string] $Kind) {
    $nodes = Find-Node $Ast {
        $node = $args[0]
        $inString = $false
        for ($at = $node.Parent; $at; $at = $at.Parent) { if ($at -is [ExpandableStringExpressionAst]) { $inString = $true } }
        $isConstant = if ($Kind -eq 'text') {
            $node -is [StringConstantExpressionAst] -or $node -is [ExpandableStringExpressionAst]
        } else {
            $node -is [ConstantExpressionAst] -and $node -isnot [StringConstantExpressionAst]
        }
        $isConstant -and -not $inString -and (Get-AssignedVariable $node) -eq $Variable
    }
    foreach ($node in $nodes) {
        $value = if ($Kind -eq 'text') { Get-ConstantText $node } else { $node.Value }
        if ($null -ne $value) { [pscustomobject]@{ Node = $node; Value = $value } }
    }
}

<#
.SYNOPSIS
The tokens of the script outside its comments, each as its kind and text:
what PowerShell runs, which two readings of a script must agree on.
#>
function Get-CodeToken($Tokens) {
    @($Tokens | Where-Object Kind -ne 'Comment' | ForEach-Object { "$($_.Kind) $($_.Text)" })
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
    Get-AssignedVariable, Get-ConstantText, Get-AssignedConstant, Get-CodeToken, Get-NewerSyntax, Get-TreeShape
