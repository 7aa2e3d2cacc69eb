# Every generated script runs to its end in PowerShell, against stand-ins of
# the cmdlets it calls (StandIns.psm1): it changes nothing without -WhatIf,
# its comments never run, each typed value arrives at its cmdlet exactly as
# typed, and its CSV report goes where the user said, with its columns. With
# hostile values in its fields, no value ever runs as code.

BeforeDiscovery {
    Import-Module "$PSScriptRoot/Psgen.psm1", "$PSScriptRoot/Values.psm1" -Force
    $templates = @(Get-PsgenTemplate)
    $templateCases = foreach ($t in $templates) {
        $text = Get-PsgenScript $t.Id
        @{ Id = $t.Id; Destructive = $t.Destructive; WritesCsv = $text -match 'Export-Csv'
           Commented = $text -match '(?m)^\s*#.*\b[A-Z][a-z]+-[A-Z]\w+ -' }
    }
    $hostileCases = foreach ($t in $templates) {
        foreach ($param in $t.Params) {
            if ((Get-PsgenSlot $t $param).Kind -eq 'text') { @{ Id = $t.Id; Param = $param.Name } }
        }
    }
}

BeforeAll {
    Import-Module "$PSScriptRoot/Psgen.psm1", "$PSScriptRoot/Syntax.psm1", "$PSScriptRoot/Values.psm1",
        "$PSScriptRoot/StandIns.psm1" -Force

    # The values of `Parameter` in every call of `Command`, in call order.
    function Get-BoundValue([string] $Command, [string] $Parameter) {
        foreach ($call in Get-StandInCall $Command) {
            if ($call.Bound.ContainsKey($Parameter)) { , $call.Bound[$Parameter] }
        }
    }

    # The date a "since yyyy-MM-dd" line of the output names, as days back from today.
    function Get-DaysBack([string] $Output) {
        if ($Output -notmatch 'since (\d{4}-\d{2}-\d{2})') { return $null }
        ((Get-Date).Date - [datetime]::ParseExact($Matches[1], 'yyyy-MM-dd', $null)).Days
    }

    # What each template does with its values, where the general checks below
    # are not enough; a template without an entry is run with its examples
    # and checked by those alone. The keys, each optional:
    #   Values     the values of a normal run instead of the examples (a
    #              value named path is put under the test's own folder)
    #   Reaches    name -> script block giving what arrived of that value
    #              (from the call log and the script's output); without it a
    #              text must arrive as typed at some parameter of some call
    #   Csv        the name of the value that holds its CSV path, and the
    #              report's columns
    #   Commented  the commands only its comments call (otherwise whatever
    #              they call is taken as meant)
    #   CommentedUnguarded  those of them that may run without -WhatIf
    #   Does       checks of what its fixtures make it do ($Output, $Rows)
    $Expected = @{
        'disable-inactive-users' = @{
            Values = @{ days = '30'; ou = 'OU=Staff "EU" $Team,DC=example,DC=com' }
            Reaches = @{ ou = { Get-BoundValue Get-ADUser SearchBase }; days = { Get-DaysBack $Output } }
            Commented = @('Set-ADUser')
            Does = { @(Get-BoundValue Disable-ADAccount Identity) | Should -Be @('o.account') }
        }
        'export-group-membership' = @{
            Values = @{ path = 'group membership.csv' }
            Reaches = @{ path = { Get-BoundValue Export-Csv LiteralPath } }
            Csv = 'path', @('Group', 'Scope', 'Category', 'Member', 'MemberType', 'Description')
            Does = { $Rows.Where({ $_.Group -eq 'Unused' }).Member | Should -Be '' -Because 'an empty group has its row' }
        }
        'mailbox-permissions' = @{
            Values = @{ path = "mailbox permissions $([char]0xDC)bersicht.csv" }
            Reaches = @{ path = { Get-BoundValue Export-Csv LiteralPath } }
            Csv = 'path', @('Mailbox', 'Who', 'Rights', 'Kind')
            Does = { $Rows.Who | Sort-Object -Unique | Should -Be @('dave@example.com', 'EXAMPLE\carol') }
        }
        'stale-computers' = @{
            Values = @{ days = '00120' }
            Reaches = @{ days = { Get-DaysBack $Output } }
            Commented = @('Remove-ADComputer')
            Does = { @(Get-BoundValue Disable-ADAccount Identity) | Should -Be @('CN=PC-OLD,OU=Computers,DC=example,DC=com') }
        }
        'large-mailboxes' = @{
            Values = @{ top = '1' }
            Reaches = @{ top = { @($Output -split "`n" | Where-Object { $_ -match '^(Alice|Bob)\b' }).Count } }
            Does = { $Output | Should -Match '(?m)^Bob\s+5\b' -Because 'the largest mailbox is listed' }
        }
        'password-never-expires' = @{
            Does = { $Output | Should -Match 'o\.account' }
        }
        'local-admins' = @{
            Values = @{ path = "local admins O'Brien.csv" }
            Reaches = @{ path = { Get-BoundValue Export-Csv LiteralPath } }
            Csv = 'path', @('Computer', 'Member', 'Type', 'Source')
            Does = {
                $Rows.Where({ $_.Computer -eq 'PC-OFF' }).Member | Should -Be '(unreachable)'
                $Rows.Where({ $_.Computer -eq 'PC-OLD' }).Member | Should -Contain 'EXAMPLE\Domain Admins'
            }
        }
        'remove-from-all-groups' = @{
            Values = @{ user = "o'neil `$x"; path = 'evidence.csv' }
            Reaches = @{
                user = {
                    Get-BoundValue Get-ADUser Identity; Get-BoundValue Get-ADPrincipalGroupMembership Identity
                    Get-BoundValue Remove-ADGroupMember Members
                }
                path = { Get-BoundValue Export-Csv LiteralPath }
            }
            Csv = 'path', @('Name', 'GroupCategory', 'GroupScope', 'DistinguishedName')
            Does = {
                @((Get-BoundValue Remove-ADGroupMember Identity).Name) | Should -Be @('Finance', 'VPN Users')
                $names = @((Get-StandInCall).Name)
                $names.IndexOf('Export-Csv') | Should -BeLessThan $names.IndexOf('Remove-ADGroupMember') -Because 'the evidence is written first'
            }
        }
        'export-users' = @{
            Values = @{ path = 'users $(all).csv' }
            Reaches = @{ path = { Get-BoundValue Export-Csv LiteralPath } }
            Csv = 'path', @('Name', 'SamAccountName', 'DisplayName', 'EmailAddress', 'Title', 'Department', 'Manager',
                            'Enabled', 'LastLogonDate', 'PasswordLastSet', 'whenCreated')
            Does = { $Rows.Where({ $_.Name -eq 'Old Account' }).Manager | Should -Be 'Boss' }
        }
        'm365-licences' = @{
            Values = @{ path = 'licences.csv' }
            Reaches = @{ path = { Get-BoundValue Export-Csv LiteralPath } }
            Csv = 'path', @('User', 'Name', 'Enabled', 'Licence')
            Does = { $Rows.Where({ $_.User -eq 'gone@example.com' }).Licence | Should -Be @('ENTERPRISEPACK', 'EMS') }
        }
        'failed-logons' = @{
            Values = @{ hours = '72' }
            Reaches = @{ hours = { foreach ($f in Get-BoundValue Get-WinEvent FilterHashtable) { [math]::Round(((Get-Date) - $f.StartTime).TotalHours) } } }
            Does = { $Output | Should -Match '(?m)^\s*2 j\.doe, 10\.0\.0\.5' }
        }
        'find-files' = @{
            Values = @{ path = 'share'; ext = 'pst, kdbx ,key' }
            # The names are matched in the script itself; its last line says with which patterns.
            Reaches = @{
                path = { Get-BoundValue Get-ChildItem LiteralPath }
                ext = { if ($Output -match '(?m)^Searched for (.*): \d+ file\(s\) found, \d+ folder\(s\) could not be read\.\r?$') { , @($Matches[1] -split ', ') } }
            }
            Does = { $Output | Should -Match 'mail\.pst' ; $Output | Should -Not -Match 'notes\.txt' }
        }
        'force-password-change' = @{
            Values = @{ group = 'Finance & "Ops"' }
            Reaches = @{ group = { Get-BoundValue Get-ADGroupMember Identity } }
            Commented = @('Revoke-MgUserSignInSession')
            # The session revocation is a follow-up for after the real run.
            CommentedUnguarded = @('Revoke-MgUserSignInSession')
            Does = { @(Get-BoundValue Set-ADUser Identity) | Should -Be @('o.account') -Because 'only users are forced' }
        }
        'empty-groups' = @{
            Commented = @('Remove-ADGroup')
            Does = { $Output | Should -Match '(?m)^Unused\b' }
        }
    }

    # The expectations of template `Id`: its entry above, or none.
    function Get-Expectation([string] $Id) {
        if ($Expected.ContainsKey($Id)) { return $Expected[$Id] }
        @{}
    }

    # Which parameters are counts, by template id and parameter name.
    $Counts = @{}
    foreach ($t in Get-PsgenTemplate) {
        foreach ($param in $t.Params) {
            if ((Get-PsgenSlot $t $param).Kind -eq 'count') { $Counts["$($t.Id) $($param.Name)"] = $true }
        }
    }

    # What a value should look like where it arrives: as typed, trimmed; a
    # count as its number; the extensions as the patterns the script makes.
    function Get-Arrival([string] $Id, [string] $Param, [string] $Value) {
        $value = Get-TrimmedValue $Value
        if ($Id -eq 'find-files' -and $Param -eq 'ext') { return , @($value -split ',' | ForEach-Object { '*.' + $_.Trim() }) }
        if ($Counts.ContainsKey("$Id $Param")) { return [int]$value }
        $value
    }

    # What arrived of the value of `Param`: by the template's Reaches where
    # it has one, else each bound value of every call that is that very text.
    function Get-Arrived([string] $Id, [string] $Param, $Wanted) {
        $reaches = (Get-Expectation $Id)['Reaches']
        if ($reaches -and $reaches.ContainsKey($Param)) { return & $reaches[$Param] }
        foreach ($call in Get-StandInCall) {
            foreach ($bound in $call.Bound.Values) { if ($bound -is [string] -and $bound -ceq $Wanted) { $bound } }
        }
    }

    # What arrived equals what was wanted: the same text, letter case
    # included, or the same list of texts.
    function Assert-Arrived($Arrived, $Wanted, [string] $Because) {
        $arrivedItems = @($Arrived)
        $wantedItems = @($Wanted)
        $arrivedItems.Count | Should -Be $wantedItems.Count -Because $Because
        for ($i = 0; $i -lt $wantedItems.Count; $i++) { $arrivedItems[$i] | Should -BeExactly $wantedItems[$i] -Because $Because }
    }

    # `Text` with the comment sign taken off each line comment that holds a
    # call of a stand-in: what a reader who edits the script would run.
    function Get-Uncommented([string] $Text) {
        $standIns = Get-StandInName
        $lines = foreach ($line in $Text -split "`n") {
            if ($line -match '^(\s*)#\s?(.*)$') {
                $indent, $code = $Matches[1], $Matches[2]
                $parsed = Read-Script $code
                if ($parsed.Errors.Count -eq 0 -and (Get-CommandName $parsed.Ast | Where-Object { $_ -in $standIns })) {
                    $line = $indent + $code
                }
            }
            $line
        }
        $lines -join "`n"
    }

    # Runs the script of `Id` with `Values` and returns its output as text
    # and the error that stopped it, if any.
    function Invoke-Template([string] $Id, [hashtable] $Values) {
        $text = Get-PsgenScript $Id $Values
        $output = $null
        $failure = $null
        try { $output = Invoke-ScriptWithStandIns -Script $text | Out-String -Width 250 }
        catch { $failure = $_ }
        [pscustomobject]@{ Text = $text; Output = $output; Failure = $failure }
    }
}

Describe '<Id> run unedited' -ForEach $templateCases {
    BeforeAll {
        $expect = Get-Expectation $Id
        $values = @{}
        if ($expect.ContainsKey('Values')) { $values = @{} + $expect.Values }
        # Paths are the test's own: the CSV report and the share to search.
        Push-Location $TestDrive
        if ($Id -eq 'find-files') {
            New-Item -ItemType Directory share/sub -Force | Out-Null
            'x' | Set-Content share/sub/mail.pst
            'x' | Set-Content share/notes.txt
            $values.path = Join-Path $TestDrive 'share'
        } elseif ($values.ContainsKey('path')) {
            $values.path = Join-Path $TestDrive $values.path
        }
        Reset-StandIns
        $run = Invoke-Template $Id $values
        $Output = $run.Output
        $calls = Get-StandInCall
        $Rows = $null
        if ($expect.ContainsKey('Csv') -and (Test-Path -LiteralPath $values[$expect.Csv[0]])) {
            $Rows = @(Import-Csv -LiteralPath $values[$expect.Csv[0]])
        }
    }
    AfterAll { Pop-Location }

    It 'finishes with no error' {
        $run.Failure | Should -BeNullOrEmpty
    }

    It 'changes things only with -WhatIf' {
        $changes = @($calls | Where-Object Changes)
        foreach ($call in $changes) {
            $call.Bound['WhatIf'] | Should -BeTrue -Because "$($call.Name) changes things"
        }
        if ($Destructive) { $changes | Should -Not -BeNullOrEmpty -Because 'its fixtures give it something to change' }
        else { $changes.Name | Should -BeNullOrEmpty -Because 'it only reads' }
    }

    It 'never runs what its comments hold' {
        $parsed = Read-Script $run.Text
        $live = Get-CommandName $parsed.Ast
        $commented = @(Get-CommentedCommandName $parsed.Tokens | Where-Object { $_ -notin $live -and $_ -in (Get-StandInName) })
        if ($expect.ContainsKey('Commented')) { $commented | Should -Be @($expect.Commented) }
        foreach ($name in $commented) { Get-StandInCall $name | Should -BeNullOrEmpty -Because "$name is commented out" }
    }

    It 'passes each typed value on exactly' {
        foreach ($param in @($values.Keys)) {
            $wanted = Get-Arrival $Id $param $values[$param]
            $arrived = @(Get-Arrived $Id $param $wanted)
            $arrived | Should -Not -BeNullOrEmpty -Because "$param reaches a cmdlet"
            if ($Id -eq 'large-mailboxes') { $wanted = [math]::Min($wanted, 2) }
            foreach ($a in $arrived) { Assert-Arrived $a $wanted "that is what $param was" }
        }
    }

    if ($WritesCsv) { It 'writes its CSV report to the given path with its columns' {
        $path = if ($expect.ContainsKey('Csv')) { $values[$expect.Csv[0]] } else { @(Get-BoundValue Export-Csv LiteralPath)[0] }
        $path | Should -Not -BeNullOrEmpty -Because 'the report goes to a path'
        Test-Path -LiteralPath $path | Should -BeTrue
        $header = (Get-Content -LiteralPath $path -TotalCount 1) -split ',' | ForEach-Object { $_.Trim('"') }
        if ($expect.ContainsKey('Csv')) { $header | Should -Be $expect.Csv[1] }
        else { $header | Should -Not -BeNullOrEmpty -Because 'the report has its columns' }
        @(Import-Csv -LiteralPath $path) | Should -Not -BeNullOrEmpty
    } }

    if ($Commented) { It 'runs what its comments hold once they are uncommented, with -WhatIf' {
        Reset-StandIns
        $parsed = Read-Script $run.Text
        $meant = if ($expect.ContainsKey('Commented')) { @($expect.Commented) } else {
            @(Get-CommentedCommandName $parsed.Tokens | Where-Object { $_ -notin (Get-CommandName $parsed.Ast) -and $_ -in (Get-StandInName) })
        }
        $meant | Should -Not -BeNullOrEmpty -Because 'its comments call commands'
        $uncommented = Get-Uncommented $run.Text
        $uncommented | Should -Not -BeExactly $run.Text
        { Invoke-ScriptWithStandIns -Script $uncommented | Out-Null } | Should -Not -Throw
        foreach ($name in $meant) { Get-StandInCall $name | Should -Not -BeNullOrEmpty -Because "$name is called" }
        $unguarded = @($expect['CommentedUnguarded'] | Where-Object { $_ })
        foreach ($call in Get-StandInCall | Where-Object { $_.Changes -and $_.Name -notin $unguarded }) {
            $call.Bound['WhatIf'] | Should -BeTrue -Because "$($call.Name) changes things"
        }
    } }

    It 'goes down every branch its fixtures offer' {
        if (-not $expect.ContainsKey('Does')) {
            Set-ItResult -Skipped -Because "the table of expectations gives $Id no Does"
            return
        }
        . $expect.Does
    }
}

Describe 'A hostile value never runs' -ForEach $hostileCases {
    It '<Id> <Param>: every hostile value' {
        Assert-ForEachValue (Get-HostileTextValue) {
            param($v)
            Reset-StandIns
            Set-StandInAnswer Export-Csv $null
            Set-StandInAnswer Get-ChildItem $null
            $run = Invoke-Template $Id @{ $Param = $v.Value }
            $Output = $run.Output
            Get-StandInCall Invoke-TvCanary | Should -BeNullOrEmpty -Because 'a value is never code'
            $run.Failure | Should -BeNullOrEmpty
            $wanted = Get-Arrival $Id $Param $v.Value
            $arrived = @(Get-Arrived $Id $Param $wanted)
            $arrived | Should -Not -BeNullOrEmpty
            foreach ($a in $arrived) { Assert-Arrived $a $wanted 'the value arrives as typed' }
        }
    }
}

Describe 'The stand-ins bind as the real cmdlets do' {
    BeforeEach { Reset-StandIns }

    It 'refuses <Case>' -ForEach @(
        @{ Case = 'a parameter the cmdlet lacks'; Code = 'Get-ADUser -Filter * -Propertys Name' }
        @{ Case = '-WhatIf on a cmdlet that only reads'; Code = 'Get-ADGroupMember -Identity x -WhatIf' }
        @{ Case = 'parameters of two sets'; Code = 'Get-ADUser -Identity x -Filter *' }
        @{ Case = 'a missing mandatory parameter'; Code = 'Remove-ADGroupMember -Identity g -WhatIf' }
        @{ Case = 'a value after a switch'; Code = 'Get-ADGroupMember -Identity g -Recursive $true x' }
        @{ Case = 'a second positional value'; Code = 'Disable-ADAccount u v -WhatIf' }
    ) {
        { Invoke-ScriptWithStandIns -Script $Code } | Should -Throw
    }

    It 'binds <Case>' -ForEach @(
        @{ Case = 'a positional identity'; Code = 'Get-ADUser j.smith'; Name = 'Get-ADUser'; Parameter = 'Identity'; Value = 'j.smith' }
        @{ Case = 'a shortened parameter name'; Code = 'Get-ADUser -Filt * -Prop Name'; Name = 'Get-ADUser'; Parameter = 'Filter'; Value = '*' }
        @{ Case = 'two positional values'; Code = 'Remove-ADGroupMember g u -WhatIf'; Name = 'Remove-ADGroupMember'; Parameter = 'Members'; Value = 'u' }
        @{ Case = 'pipeline input'; Code = '"alice" | Get-MailboxStatistics'; Name = 'Get-MailboxStatistics'; Parameter = 'Identity'; Value = 'alice' }
        @{ Case = 'the real Export-Csv'; Code = '[pscustomobject]@{ A = 1 } | Export-Csv -Path x.csv -WhatIf'; Name = 'Export-Csv'; Parameter = 'Path'; Value = 'x.csv' }
    ) {
        Invoke-ScriptWithStandIns -Script $Code | Out-Null
        $calls = @(Get-StandInCall $Name)
        $calls | Should -HaveCount 1
        $calls[0].Bound[$Parameter] | Should -BeExactly $Value
    }

    It 'marks the cmdlets with -WhatIf as changing and only those' {
        Test-StandInChanges Disable-ADAccount | Should -BeTrue
        Test-StandInChanges Remove-ADGroupMember | Should -BeTrue
        Test-StandInChanges Get-ADUser | Should -BeFalse
        Test-StandInChanges Export-Csv | Should -BeFalse -Because 'writing the report is what a read-only script does'
    }
}

Describe 'The canary' {
    It 'is seen when a value does become code' {
        Reset-StandIns
        Invoke-ScriptWithStandIns -Script '$Out = "x"; Invoke-TvCanary; ""' | Out-Null
        Get-StandInCall Invoke-TvCanary | Should -HaveCount 1
    }
}

# A copy saved without a byte-order mark is read by Windows PowerShell 5.1 in
# the ANSI code page, where a letter outside ASCII becomes other characters,
# quotes among them. Run as a console runs that file, every copy does exactly
# what the UTF-8 one does: the calls of the template's own commands, with the
# typed values, and nothing else.
Describe 'A value outside ASCII run from a copy read in each code page' -ForEach $hostileCases {
    BeforeAll {
        [System.Text.Encoding]::RegisterProvider([System.Text.CodePagesEncodingProvider]::Instance)
        $codePages = @(1250..1258) + 874, 932, 936, 949, 950, 437, 850
        # A module that a #requires let out of a value would load, and so leave
        # its mark; a name of its own, since PowerShell loads a module once.
        $name = "requires-$([guid]::NewGuid())"
        $requires = Join-Path $TestDrive "$name.psm1"
        $loaded = Join-Path $TestDrive "$name-loaded"
        "New-Item -ItemType File -Path '$loaded' | Out-Null" | Set-Content -LiteralPath $requires
        $copy = Join-Path $TestDrive 'copy.ps1'

        # Each call as one line: its command and what each parameter was bound to.
        function Get-CallLine {
            foreach ($call in Get-StandInCall) {
                $bound = foreach ($name in $call.Bound.Keys | Sort-Object) { "-$name $($call.Bound[$name])" }
                "$($call.Name) $($bound -join ' ')"
            }
        }
    }

    It '<Id> <Param>: every value outside ASCII, every code page' {
        Assert-ForEachValue (Get-CodePageValue -RequiresModule $requires) {
            param($v)
            $bytes = [System.Text.UTF8Encoding]::new($false).GetBytes((Get-PsgenScript $Id @{ $Param = $v.Value }))
            $asUtf8 = $null
            foreach ($page in @(65001) + $codePages) {
                $because = "it is read in code page $page"
                $read = [System.Text.Encoding]::GetEncoding($page).GetString($bytes)
                [System.IO.File]::WriteAllText($copy, $read, [System.Text.UTF8Encoding]::new($true))
                Reset-StandIns
                Set-StandInAnswer Export-Csv $null
                Set-StandInAnswer Get-ChildItem $null
                $run = Invoke-FileAsConsole $copy
                $run.Ended | Should -BeNullOrEmpty -Because $because
                $run.Errors | Should -BeNullOrEmpty -Because $because
                Get-StandInCall Invoke-TvCanary | Should -BeNullOrEmpty -Because "a value is never code when $because"
                Test-Path -LiteralPath $loaded | Should -BeFalse -Because "no #requires comes out of a value when $because"
                $calls = @(Get-CallLine) -join "`n"
                if ($null -eq $asUtf8) {
                    $asUtf8 = $calls
                    $Output = $run.Printed | Out-String -Width 250
                    $wanted = Get-Arrival $Id $Param $v.Value
                    $arrived = @(Get-Arrived $Id $Param $wanted)
                    $arrived | Should -Not -BeNullOrEmpty
                    foreach ($a in $arrived) { Assert-Arrived $a $wanted 'the value arrives as typed' }
                } else {
                    $calls | Should -BeExactly $asUtf8 -Because "$because, it calls what the UTF-8 copy calls"
                }
            }
        }
    }
}
