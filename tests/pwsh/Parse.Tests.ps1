# PowerShell's own parser reads every script the generator builds: each
# template with its examples and with every hostile value in each of its
# fields. A typed value must come out as one constant of the syntax tree, with
# the script's commands those of the template, and nothing 5.1 lacks.

BeforeDiscovery {
    Import-Module "$PSScriptRoot/Psgen.psm1", "$PSScriptRoot/Syntax.psm1", "$PSScriptRoot/Values.psm1" -Force

    $templates = @(Get-PsgenTemplate)
    $fieldCases = foreach ($template in $templates) {
        foreach ($param in $template.Params) {
            $slot = Get-PsgenSlot $template $param
            @{ Id = $template.Id; Param = $param.Name; Kind = $slot.Kind; Variable = $slot.Variable }
        }
    }
    $exampleCases = foreach ($template in $templates) {
        $slots = foreach ($param in $template.Params) {
            $slot = Get-PsgenSlot $template $param
            @{ Param = $param.Name; Kind = $slot.Kind; Variable = $slot.Variable; Example = $param.Example }
        }
        @{ Id = $template.Id; Slots = @($slots) }
    }
}

BeforeAll {
    Import-Module "$PSScriptRoot/Psgen.psm1", "$PSScriptRoot/Syntax.psm1", "$PSScriptRoot/Values.psm1" -Force

    # The ANSI and OEM code pages of Windows, in which Windows PowerShell 5.1
    # reads a script saved without a byte-order mark.
    [System.Text.Encoding]::RegisterProvider([System.Text.CodePagesEncodingProvider]::Instance)
    $CodePages = @(1250..1258) + 874, 932, 936, 949, 950, 437, 850

    $defaults = @{}
    foreach ($template in Get-PsgenTemplate) {
        $defaults[$template.Id] = Get-CommandName (Read-Script (Get-PsgenScript $template.Id)).Ast
    }

    # The one constant that `Variable` is assigned: its value, or a failure
    # that says how many there were.
    function Get-OnlyConstant($Ast, $Variable, $Kind) {
        $constants = @(Get-AssignedConstant $Ast $Variable $Kind)
        $constants.Count | Should -Be 1 -Because "the value of `$$Variable is one $Kind constant"
        $constants[0].Value
    }
}

Describe 'Every template with its examples' -ForEach $exampleCases {
    BeforeAll {
        $text = Get-PsgenScript $Id
        $parsed = Read-Script $text
    }

    It '<Id> parses without errors' {
        $parsed.Errors | ForEach-Object { "$($_.Extent.StartLineNumber): $($_.Message)" } | Should -BeNullOrEmpty
    }

    It '<Id> holds each example as one constant' {
        foreach ($slot in $Slots) {
            $value = Get-OnlyConstant $parsed.Ast $slot.Variable $slot.Kind
            if ($slot.Kind -eq 'text') { $value | Should -BeExactly $slot.Example }
            else { $value | Should -Be ([int]$slot.Example) }
        }
    }

    It '<Id> uses nothing Windows PowerShell 5.1 lacks' {
        Get-NewerSyntax $parsed.Ast | Should -BeNullOrEmpty
    }

    # A script needs the modules of the cmdlets it calls; the header says which.
    It '<Id> names in its Requires line the module of every cmdlet it calls' {
        $requires = @($text -split "`n" | Where-Object { $_ -like '    Requires: *' })
        $requires.Count | Should -Be 1
        $modules = foreach ($name in Get-CommandName $parsed.Ast) {
            switch -Regex ($name) {
                '^[A-Z][a-z]+-AD[A-Z]' { 'ActiveDirectory module' }
                '^Get-(Mailbox|MailboxStatistics|MailboxPermission|RecipientPermission)$' { 'ExchangeOnlineManagement module' }
                '^[A-Z][a-z]+-Mg[A-Z]' { 'Microsoft.Graph module' }
            }
        }
        foreach ($module in @($modules | Sort-Object -Unique)) { $requires[0] | Should -BeLike "*$module*" }
    }

    It '<Id> saved as a .ps1 file reads back as the same script' {
        $file = Join-Path $TestDrive "$Id.ps1"
        Get-PsgenScript $Id -OutFile $file | Out-Null
        $bytes = [System.IO.File]::ReadAllBytes($file)
        $bytes[0..2] | Should -Be @(0xEF, 0xBB, 0xBF) -Because 'the file starts with a byte-order mark'
        $raw = Get-Content -LiteralPath $file -Raw
        $raw -replace "`r`n", '' | Should -Not -Match "`n" -Because 'every line ends in CR LF'
        ($raw -replace "`r`n", "`n").TrimEnd() | Should -BeExactly $text.TrimEnd()
        $fromFile = Read-ScriptFile $file
        $fromFile.Errors | Should -BeNullOrEmpty
        Get-TreeShape $fromFile.Ast | Should -Be (Get-TreeShape $parsed.Ast)
        Get-TreeShape (Read-Script $raw).Ast | Should -Be (Get-TreeShape $parsed.Ast)
    }
}

Describe 'A typed value stays one constant' -ForEach $fieldCases {
    It '<Id> <Param>: every value of the table' {
        $values = if ($Kind -eq 'text') { Get-HostileTextValue } else { Get-CountValue }
        Assert-ForEachValue $values {
            param($v)
            $parsed = Read-Script (Get-PsgenScript $Id @{ $Param = $v.Value })
            $parsed.Errors | ForEach-Object { "$($_.Extent.StartLineNumber): $($_.Message)" } | Should -BeNullOrEmpty
            Get-CommandName $parsed.Ast | Should -Be $defaults[$Id] -Because 'the value adds and removes no command'
            $constant = Get-OnlyConstant $parsed.Ast $Variable $Kind
            if ($Kind -eq 'text') { $constant | Should -BeExactly (Get-TrimmedValue $v.Value) }
            else { $constant | Should -Be $v.Number }
            Get-NewerSyntax $parsed.Ast | Should -BeNullOrEmpty
        }
    }
}

# Saved without a byte-order mark and read in another code page, a script may
# read differently only in its comments: its code is ASCII, whatever the
# values, so every reading has the same code tokens, and so the same commands
# and the value as typed.
Describe 'A copy read in each code page' -ForEach @($fieldCases | Where-Object Kind -eq 'text') {
    It '<Id> <Param>: every value outside ASCII, every code page' {
        $requires = Join-Path $TestDrive 'x.psm1'
        Assert-ForEachValue (Get-CodePageValue -RequiresModule $requires) {
            param($v)
            $text = Get-PsgenScript $Id @{ $Param = $v.Value }
            $parsed = Read-Script $text
            $code = (Get-CodeToken $parsed.Tokens) -join "`n"
            $code | Should -Not -Match '[^\x00-\x7F]' -Because 'code is ASCII'
            Get-OnlyConstant $parsed.Ast $Variable 'text' | Should -BeExactly (Get-TrimmedValue $v.Value)
            $bytes = [System.Text.UTF8Encoding]::new($false).GetBytes($text)
            foreach ($page in $CodePages) {
                $read = Read-Script ([System.Text.Encoding]::GetEncoding($page).GetString($bytes))
                $because = "it is read in code page $page"
                $read.Errors | ForEach-Object { "$($_.Extent.StartLineNumber): $($_.Message)" } | Should -BeNullOrEmpty -Because $because
                (Get-CodeToken $read.Tokens) -join "`n" | Should -BeExactly $code -Because $because
                $read.Ast.ScriptRequirements | Should -BeNullOrEmpty -Because $because
                Get-CommandName $read.Ast | Should -Be $defaults[$Id] -Because $because
            }
        }
    }
}

Describe 'The check for syntax newer than Windows PowerShell 5.1' {
    It 'finds <Name>' -ForEach @(
        @{ Name = 'the ternary operator'; Code = '$a = $b ? 1 : 2' }
        @{ Name = '??'; Code = '$a = $b ?? 2' }
        @{ Name = '??='; Code = '$a ??= 2' }
        @{ Name = '&&'; Code = 'Get-Item x && Get-Item y' }
        @{ Name = '||'; Code = 'Get-Item x || Get-Item y' }
        @{ Name = '?.'; Code = '${a}?.Name' }
        @{ Name = '?[]'; Code = '${a}?[0]' }
        @{ Name = 'ForEach-Object -Parallel'; Code = '1..2 | ForEach-Object -Parallel { $_ }' }
        @{ Name = 'an abbreviated -Parallel'; Code = '1..2 | % -Par { $_ }' }
        @{ Name = 'a clean block'; Code = 'function f { process { 1 } clean { 2 } }' }
    ) {
        $parsed = Read-Script $Code
        $parsed.Errors | Should -BeNullOrEmpty
        Get-NewerSyntax $parsed.Ast | Should -Not -BeNullOrEmpty
    }

    It 'passes what 5.1 reads' {
        $code = '$a = if ($b) { 1 } else { 2 }; $x | ForEach-Object -Process { $_ } | Where-Object { $_ -and $y -or $z }'
        Get-NewerSyntax (Read-Script $code).Ast | Should -BeNullOrEmpty
    }
}
