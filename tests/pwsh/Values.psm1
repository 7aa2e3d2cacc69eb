<#
Values that a person might type or paste into a field and that would change a
script if the generator let them out of their string: every quote character
PowerShell reads as one, its escape and expansion characters, statement and
pipeline separators, comment starts, the stop-parsing token, markers of other
fields, very long values and letters outside ASCII. Many carry a call of the
canary stand-in, which runs only if the value became code.
#>

Set-StrictMode -Version 3.0

# The characters PowerShell accepts as single and as double quotes.
$SingleQuotes = @("'", [string][char]0x2018, [string][char]0x2019, [string][char]0x201A, [string][char]0x201B)
$DoubleQuotes = @('"', [string][char]0x201C, [string][char]0x201D, [string][char]0x201E)

# The parameter names of the catalogue, whose markers a value may hold: read
# once from the generator (Psgen.psm1, imported beside this module).
$script:FieldNames = $null
function Get-FieldName {
    if ($null -eq $script:FieldNames) {
        $script:FieldNames = @(foreach ($t in Get-PsgenTemplate) { foreach ($p in $t.Params) { $p.Name } }) | Sort-Object -Unique
    }
    $script:FieldNames
}

# The longest value a field takes, in UTF-16 code units.
$MaxLength = 32767

function Get-RepeatedToLength([string] $Unit, [int] $Length) {
    $text = $Unit * [math]::Ceiling($Length / $Unit.Length)
    $text.Substring(0, $Length)
}

<# .SYNOPSIS The hostile text values, each with a short name for test titles. #>
function Get-HostileTextValue {
    $values = [ordered]@{}
    foreach ($q in $SingleQuotes + $DoubleQuotes) {
        $code = '{0:X4}' -f [int][char]$q
        $values["U+$code closes, then a statement"] = "x$q; Invoke-TvCanary; ${q}x"
        $values["U+$code closes, then an operator"] = "x$q + (Invoke-TvCanary) + ${q}x"
        $values["U+$code around a subexpression"] = "x$q`$(Invoke-TvCanary)$q"
        $values["U+$code doubled"] = "$q$q$q"
    }
    $values['subexpression'] = '$(Invoke-TvCanary)'
    $values['array subexpression'] = '@(Invoke-TvCanary)'
    $values['braced variable'] = '${function:Invoke-TvCanary}'
    $values["another of the script's variables"] = '$Out $User $Days $SearchBase'
    $values['environment variable'] = '$env:PATH'
    $values['a lone dollar'] = '$'
    $values['a trailing backtick'] = 'name`'
    $values['a lone backtick'] = '`'
    $values['backtick and quote'] = 'a`"; Invoke-TvCanary; "'
    $values['escaped dollar'] = '``$(Invoke-TvCanary)'
    $values['backtick escapes'] = '`n`t`0`e`u{41}'
    $values['statement separator'] = '; Invoke-TvCanary'
    $values['pipeline'] = '| Invoke-TvCanary'
    $values['call operator'] = '& Invoke-TvCanary'
    $values['background operator'] = 'x & Invoke-TvCanary'
    $values['pipeline chain'] = 'x && Invoke-TvCanary || Invoke-TvCanary'
    $values['line comment'] = '# Invoke-TvCanary'
    $values['block comment'] = '<# Invoke-TvCanary #>'
    $values['block comment end'] = '#> Invoke-TvCanary <#'
    $values['stop-parsing token'] = '--% Invoke-TvCanary'
    $values['here-string ends'] = "`"@ '@ @`" @'"
    $values['braces and hash table'] = '{ Invoke-TvCanary } @{ a = 1 }'
    $values['wildcards'] = '[abc]*?'
    $values['backslashes'] = '\\server\share\'
    $values['tab inside'] = "before`tafter"
    $values['padded with spaces'] = "  padded `"value`"  "
    foreach ($field in Get-FieldName) { $values["marker of $field"] = "<<$field>>" }
    $values['non-ASCII letters'] = "$([char]0xD3)scar J$([char]0xF6)rg $([char]0xD1)and$([char]0xFA) $([char]0x5831)$([char]0x544A) $([char]0x395)$([char]0x3BB)$([char]0x3AD)$([char]0x3BD)$([char]0x3B7)"
    $values['outside the basic plane'] = "smile $([char]::ConvertFromUtf32(0x1F642))"
    $values['longest plain value'] = Get-RepeatedToLength 'A' $MaxLength
    $values['longest value of quotes and subexpressions'] = Get-RepeatedToLength ('"' + [char]0x201C + '$(Invoke-TvCanary)`') $MaxLength
    foreach ($name in $values.Keys) { [pscustomobject]@{ Name = $name; Value = $values[$name] } }
}

<#
.SYNOPSIS
Values outside ASCII that a code page other than UTF-8 would read as other
characters, each with a short name. Read as Windows-1252, the last byte of
Ä, Ą and ń (0x84) is a low double quote, that of Ó, œ and the en dash (0x93)
and of Ô (0x94) a typographic double quote: each ends a string that holds it
as itself. Read in a double-byte code page (932, 936, 949, 950), the
last byte of Ä or 中 is a lead byte that takes the next byte along: a
backtick that escapes a quote, or the line feed after a comment. A value that
escaped its string would call the canary, set a trap around the script, or
load the module `RequiresModule` names (a #requires that starts a comment is
acted on before the script runs).
#>
function Get-CodePageValue([Parameter(Mandatory)] [string] $RequiresModule) {
    $values = [ordered]@{
        'a trap after a misread quote' = "$([char]0xC4); trap { Invoke-TvCanary; continue } #"
        'a #requires after a misread quote' = "$([char]0xC4) #requires -Modules $RequiresModule #"
        'a call after 0x93' = "$([char]0xD3); Invoke-TvCanary; #"
        'a call after 0x94' = "$([char]0xD4); Invoke-TvCanary; #"
        'letters with 0x84 and 0x93' = "$([char]0x144) $([char]0x104) $([char]0x153)`"; Invoke-TvCanary; `""
        'a call after an en dash' = "x $([char]0x2013)`"; Invoke-TvCanary; #"
        'a lead byte before an escaped quote' = "$([char]0x4E2D)`"; Invoke-TvCanary; #"
        'a lead byte before an escaped dollar' = "$([char]0xC4)`$(Invoke-TvCanary)"
        'a lead byte last' = "Fin$([char]0xC4)"
        'a three-byte letter last' = "$([char]0x5171)$([char]0x6709)"
        'typographic quotes' = "$([char]0x201C)Finance$([char]0x201D) $([char]0x201E)EU$([char]0x201C)"
        'a path of several scripts' = "\\srv\$([char]0x5171)$([char]0x6709)\$([char]0xDC)bersicht $([char]0x3A3)$([char]0x3B5)"
        'outside the basic plane' = "$([char]::ConvertFromUtf32(0x1F642)) smile"
    }
    foreach ($name in $values.Keys) { [pscustomobject]@{ Name = $name; Value = $values[$name] } }
}

<# .SYNOPSIS Counts as typed, with the number each one stands for. #>
function Get-CountValue {
    [pscustomobject]@{ Name = 'smallest'; Value = '1'; Number = 1 }
    [pscustomobject]@{ Name = 'largest'; Value = '99999'; Number = 99999 }
    [pscustomobject]@{ Name = 'leading zeros'; Value = '00073'; Number = 73 }
    [pscustomobject]@{ Name = 'padded'; Value = " 42`t"; Number = 42 }
}

<#
.SYNOPSIS
`Value` as the generator puts it in: trimmed at both ends. The values above
have only spaces and tabs there, which every notion of white space agrees on.
#>
function Get-TrimmedValue([string] $Value) { $Value.Trim(" `t".ToCharArray()) }

<#
.SYNOPSIS
Runs `Check` for each of `Values` (objects with a Name) and fails once, at the
end, naming every value it failed for and why; so one test covers a whole
table of values and its report shows all the values that went wrong.
#>
function Assert-ForEachValue {
    param([Parameter(Mandatory)] [object[]] $Values, [Parameter(Mandatory)] [scriptblock] $Check)
    $failures = foreach ($value in $Values) {
        try { & $Check $value } catch { "$($value.Name): $($_.Exception.Message)" }
    }
    if ($failures) { throw "Failed for $(@($failures).Count) of $($Values.Count) values:`n$($failures -join "`n")" }
}

Export-ModuleMember -Function Get-HostileTextValue, Get-CodePageValue, Get-CountValue, Get-TrimmedValue, Assert-ForEachValue
