<#
What real directories, Exchange Online and Graph answer, and what each script
makes of it. Every case gives the stand-ins one answer that the familiar form
of a script gets wrong without an error (a size sent as text, a group that
cannot be read, a member whose SID no longer resolves ...) and checks that the
script reports it truthfully. Scripts run as a console runs them: an error that
PowerShell lets a script run past does not end it here either.
#>

BeforeDiscovery {
    Import-Module "$PSScriptRoot/Psgen.psm1" -Force
}

Describe 'What the scripts report' {
    BeforeAll {
        Import-Module "$PSScriptRoot/Psgen.psm1" -Force
        Import-Module "$PSScriptRoot/StandIns.psm1" -Force

        # Runs script text with the stand-ins as a console runs a script: at the top
        # of its own pipeline, where an error that ends only its statement lets the
        # script go on (under a try block, as in a test, it would end the script).
        # Rows given to Format-Table come back as objects. Returns Printed (the
        # output in order) and Ended (the error that stopped the script, if one did).
        function Invoke-AsConsole([string] $Script) {
            $shell = [powershell]::Create('CurrentRunspace')
            [void]$shell.AddScript({
                param($Text)
                & (Get-Module StandIns) {
                    param($Text)
                    function Format-Table {
                        param([switch] $AutoSize, [Parameter(ValueFromPipeline)] $InputObject)
                        process { $InputObject }
                    }
                    & ([scriptblock]::Create($Text))
                } $Text
            }).AddArgument($Script)
            $printed = [System.Management.Automation.PSDataCollection[psobject]]::new()
            $ended = $null
            try {
                $shell.Invoke($null, $printed)
            } catch {
                $ended = $_.Exception
                while ($ended -is [System.Management.Automation.MethodInvocationException]) { $ended = $ended.InnerException }
            }
            [pscustomobject]@{ Printed = @($printed); Ended = $ended }
        }

        function Get-Lines($Run) { @($Run.Printed | Where-Object { $_ -is [string] }) }

        # A directory object as the AD module hands it out: it answers every property
        # name, Count included, with its own value or nothing, so one object found
        # has no count of its own.
        function New-ADObject([hashtable] $Properties) {
            $object = [pscustomobject]$Properties
            $object | Add-Member -NotePropertyName Count -NotePropertyValue $null
            $object
        }

        # The WinNT provider's group object behind [adsi]"WinNT://COMPUTER/NAME,group"
        # (Linux has no [adsi]). Members lists what each path holds; a path it does
        # not name cannot be opened.
        if (-not ('StandInWinNTGroup' -as [type])) {
            Add-Type -TypeDefinition @'
using System.Collections.Generic;
public class StandInWinNTMember {
    public string ADsPath { get; set; }
    public string Class { get; set; }
}
public class StandInWinNTGroup {
    public static readonly Dictionary<string, StandInWinNTMember[]> Members =
        new Dictionary<string, StandInWinNTMember[]>();
    public static readonly List<string> Opened = new List<string>();
    private readonly string path;
    public StandInWinNTGroup(string path) { this.path = path; Opened.Add(path); }
    public object Invoke(string method, params object[] args) {
        StandInWinNTMember[] members;
        if (method != "Members" || !Members.TryGetValue(path, out members))
            throw new System.Runtime.InteropServices.COMException("The group name could not be found.");
        return members;
    }
}
'@
        }
        $accelerators = [psobject].Assembly.GetType('System.Management.Automation.TypeAccelerators')
        $script:AdsiAdded = -not $accelerators::Get.ContainsKey('adsi')
        if ($script:AdsiAdded) { $accelerators::Add('adsi', [StandInWinNTGroup]) }
    }

    AfterAll {
        if ($script:AdsiAdded) {
            [void][psobject].Assembly.GetType('System.Management.Automation.TypeAccelerators')::Remove('adsi')
        }
    }

    BeforeEach {
        Reset-StandIns
        [StandInWinNTGroup]::Members.Clear()
        [StandInWinNTGroup]::Opened.Clear()
    }

    Context 'large-mailboxes' {
        It 'sizes sent as text by Exchange Online are sorted by their byte count' {
            Set-StandInAnswer Get-Mailbox {
                foreach ($name in 'Alice', 'Bob', 'Carol') {
                    [pscustomobject]@{ Identity = $name.ToLower(); DisplayName = $name; PrimarySmtpAddress = "$name@example.com" }
                }
            }
            $sizes = @{ Alice = '1.2 GB (1,288,490,189 bytes)'; Bob = '310.5 MB (325,582,848 bytes)'
                        Carol = '14.87 GB (15,966,664,704 bytes)' }
            Set-StandInAnswer Get-MailboxStatistics {
                param($Call)
                $name = $Call.Bound.Identity.DisplayName
                [pscustomobject]@{ DisplayName = $name; TotalItemSize = $sizes[$name]; ItemCount = 10; LastLogonTime = $null }
            }.GetNewClosure()

            $run = Invoke-AsConsole (Get-PsgenScript -Id 'large-mailboxes' -Values @{ top = '2' })

            $run.Ended | Should -BeNullOrEmpty
            $rows = @($run.Printed | Where-Object { $_ -isnot [string] })
            $rows.DisplayName | Should -Be @('Carol', 'Alice')
            $rows.SizeGB | Should -Be @(14.87, 1.2)
            $rows[0].SizeGB | Should -BeOfType [double]
        }
    }

    Context 'remove-from-all-groups' {
        It 'stops before any removal when the evidence file cannot be written' {
            $evidence = Join-Path $TestDrive 'no-such-folder/j.smith-groups.csv'

            $run = Invoke-AsConsole (Get-PsgenScript -Id 'remove-from-all-groups' -Values @{ path = $evidence })

            $run.Ended.Message | Should -BeLike '*Could not find a part of the path*'
            Get-StandInCall -Name 'Remove-ADGroupMember' | Should -BeNullOrEmpty
            Get-Lines $run | Where-Object { $_ -like 'Exported*' } | Should -BeNullOrEmpty
            Test-Path -LiteralPath $evidence | Should -BeFalse
        }
    }

    Context 'Every CSV report' {
        It '<id> stops at a report file it cannot write, and claims none' -TestCases @(
            @{ id = 'export-group-membership' }, @{ id = 'mailbox-permissions' }, @{ id = 'local-admins' }
            @{ id = 'remove-from-all-groups' }, @{ id = 'export-users' }, @{ id = 'm365-licences' }
        ) {
            $out = Join-Path $TestDrive 'missing/report.csv'

            $run = Invoke-AsConsole (Get-PsgenScript -Id $id -Values @{ path = $out })

            $run.Ended.Message | Should -BeLike '*Could not find a part of the path*'
            Get-Lines $run | Where-Object { $_ -match '^(Wrote|Exported|Licences held)' } | Should -BeNullOrEmpty
        }

        # The path is taken as typed: [ ] and * are not wildcards that could fail to
        # match, or match and overwrite, another file.
        It '<id> writes to a path with wildcard characters exactly as typed' -TestCases @(
            @{ id = 'export-group-membership' }, @{ id = 'mailbox-permissions' }, @{ id = 'local-admins' }
            @{ id = 'remove-from-all-groups' }, @{ id = 'export-users' }, @{ id = 'm365-licences' }
        ) {
            $other = Join-Path $TestDrive 'Q1 report.csv'
            Set-Content -LiteralPath $other -Value 'kept'
            $out = Join-Path $TestDrive '[Q1] report.csv'

            $run = Invoke-AsConsole (Get-PsgenScript -Id $id -Values @{ path = $out })

            $run.Ended | Should -BeNullOrEmpty
            Test-Path -LiteralPath $out | Should -BeTrue
            Get-Content -LiteralPath $other | Should -Be 'kept'
        }
    }

    Context 'export-group-membership' {
        It 'lists direct members with nested groups, and a group it cannot read as such' {
            Set-StandInAnswer Get-ADGroup {
                foreach ($name in 'Finance', 'All Staff', 'Unused') {
                    [pscustomobject]@{ Name = $name; GroupScope = 'Global'; GroupCategory = 'Security'; Description = "$name group" }
                }
            }
            Set-StandInAnswer Get-ADGroupMember {
                param($Call)
                switch ($Call.Bound.Identity.Name) {
                    'Finance' {
                        [pscustomobject]@{ Name = 'Old Account'; SamAccountName = 'o.account'; objectClass = 'user' }
                        [pscustomobject]@{ Name = 'Finance EU'; SamAccountName = 'Finance EU'; objectClass = 'group' }
                    }
                    'All Staff' { throw 'The size limit for this request was exceeded' }
                }
            }
            $out = Join-Path $TestDrive 'group-membership.csv'

            $run = Invoke-AsConsole (Get-PsgenScript -Id 'export-group-membership' -Values @{ path = $out })

            $run.Ended | Should -BeNullOrEmpty
            Get-StandInCall -Name 'Get-ADGroupMember' | ForEach-Object { $_.Bound.Keys | Should -Not -Contain 'Recursive' }
            $rows = @(Import-Csv -LiteralPath $out)
            $rows.Count | Should -Be 4
            ($rows | Where-Object Group -eq 'Finance').Member | Should -Be @('o.account', 'Finance EU')
            ($rows | Where-Object Group -eq 'Finance').MemberType | Should -Be @('user', 'group')
            $unread = @($rows | Where-Object Group -eq 'All Staff')
            $unread.Count | Should -Be 1
            $unread[0].Member | Should -Be '(could not be read: The size limit for this request was exceeded)'
            ($rows | Where-Object Group -eq 'Unused').Member | Should -Be ''
            Get-Lines $run | Should -Contain "Wrote 4 row(s) to $out"
        }
    }

    Context 'local-admins' {
        It 'finds the group by its SID and lists a member whose SID no longer resolves' {
            # German Windows: the group of SID S-1-5-32-544 is "Administratoren".
            Set-StandInAnswer Get-LocalGroup { [pscustomobject]@{ Name = 'Administratoren'; SID = 'S-1-5-32-544' } }
            Set-StandInAnswer Get-LocalGroupMember { throw 'Failed to compare two elements in the array.' }
            [StandInWinNTGroup]::Members['WinNT://PC-OLD/Administratoren,group'] = @(
                [StandInWinNTMember]@{ ADsPath = 'WinNT://EXAMPLE/Domain Admins'; Class = 'Group' }
                [StandInWinNTMember]@{ ADsPath = 'WinNT://EXAMPLE/PC-OLD/Administrator'; Class = 'User' }
                [StandInWinNTMember]@{ ADsPath = 'WinNT://S-1-5-21-1004336348-1177238915-682003330-1105'; Class = 'User' }
            )
            $out = Join-Path $TestDrive 'local-admins.csv'

            $run = Invoke-AsConsole (Get-PsgenScript -Id 'local-admins' -Values @{ path = $out })

            $run.Ended | Should -BeNullOrEmpty
            foreach ($call in Get-StandInCall -Name 'Get-LocalGroupMember') {
                "$($call.Bound.SID)" | Should -Be 'S-1-5-32-544'
                $call.Bound.Keys | Should -Not -Contain 'Name'
            }
            $rows = @(Import-Csv -LiteralPath $out)
            $old = @($rows | Where-Object Computer -eq 'PC-OLD')
            $old.Member | Should -Be @('EXAMPLE\Domain Admins', 'PC-OLD\Administrator',
                                       'S-1-5-21-1004336348-1177238915-682003330-1105')
            $old.Type | Should -Be @('Group', 'User', 'User')
            $old.Source | Should -Be @('WinNT', 'WinNT', 'WinNT')
            # Reached, but listed neither way: a row that says why, not "(unreachable)".
            $new = @($rows | Where-Object Computer -eq 'PC-NEW')
            $new.Member | Should -Be @('(not listed)')
            $new[0].Source | Should -BeLike 'Failed to compare two elements in the array. / *group name could not be found*'
            ($rows | Where-Object Member -eq '(unreachable)').Computer | Should -Be @('PC-OFF')
        }

        It 'lists the group through the cmdlet where it can' {
            $out = Join-Path $TestDrive 'local-admins.csv'

            $run = Invoke-AsConsole (Get-PsgenScript -Id 'local-admins' -Values @{ path = $out })

            $run.Ended | Should -BeNullOrEmpty
            [StandInWinNTGroup]::Opened | Should -BeNullOrEmpty
            $rows = @(Import-Csv -LiteralPath $out | Where-Object Computer -eq 'PC-OLD')
            $rows.Member | Should -Be @('EXAMPLE\Domain Admins', 'PC-OLD\Administrator')
            $rows.Source | Should -Be @('ActiveDirectory', 'Local')
        }
    }

    Context 'force-password-change' {
        It 'names a member whose password never expires apart and leaves it alone' {
            Set-StandInAnswer Get-ADGroupMember {
                [pscustomobject]@{ Name = 'Service Account'; SamAccountName = 'svc.backup'; objectClass = 'user' }
                [pscustomobject]@{ Name = 'Recent Account'; SamAccountName = 'r.account'; objectClass = 'user' }
                [pscustomobject]@{ Name = 'PC-OLD'; SamAccountName = 'PC-OLD$'; objectClass = 'computer' }
            }
            Set-StandInAnswer Get-ADUser {
                param($Call)
                $member = $Call.Bound.Identity
                New-ADObject @{ Name = $member.Name; SamAccountName = $member.SamAccountName
                                PasswordNeverExpires = $member.SamAccountName -eq 'svc.backup' }
            }

            $run = Invoke-AsConsole (Get-PsgenScript -Id 'force-password-change')

            $run.Ended | Should -BeNullOrEmpty
            $forced = @(Get-StandInCall -Name 'Set-ADUser')
            $forced.Count | Should -Be 1
            $forced[0].Bound.Identity | Should -Be 'r.account'
            $forced[0].Bound.WhatIf | Should -BeTrue
            $lines = Get-Lines $run
            $lines | Should -Contain "This will force 1 user(s) in 'Finance' to change their password."
            $lines | Should -Contain 'Not forced: 1 user(s) whose password never expires. Sign-in does'
            $tables = @($run.Printed | Where-Object { $_ -isnot [string] })
            $tables.SamAccountName | Should -Be @('r.account', 'svc.backup')
        }
    }

    Context 'empty-groups' {
        It 'does not report a group that is an account''s primary group' {
            Set-StandInAnswer Get-ADGroup {
                $domain = 'S-1-5-21-1004336348-1177238915-682003330'
                New-ADObject @{ Name = 'Domain Users'; SID = "$domain-513"; Members = @(); whenCreated = [datetime]'2010-01-01'
                                GroupCategory = 'Security'; GroupScope = 'Global'; Description = 'All domain users' }
                New-ADObject @{ Name = 'Unused'; SID = "$domain-1108"; Members = @(); whenCreated = [datetime]'2015-01-01'
                                GroupCategory = 'Security'; GroupScope = 'Global'; Description = $null }
                New-ADObject @{ Name = 'Finance'; SID = "$domain-1107"; Members = @('CN=Old Account,DC=example,DC=com')
                                whenCreated = [datetime]'2012-01-01'; GroupCategory = 'Security'; GroupScope = 'Global'
                                Description = 'Finance team' }
            }
            Set-StandInAnswer Get-ADObject {
                param($Call)
                if ($Call.Bound.LDAPFilter -eq '(primaryGroupID=513)') {
                    New-ADObject @{ Name = 'Old Account'; primaryGroupID = 513 }
                }
            }

            $run = Invoke-AsConsole (Get-PsgenScript -Id 'empty-groups')

            $run.Ended | Should -BeNullOrEmpty
            @($run.Printed | Where-Object { $_ -isnot [string] }).Name | Should -Be @('Unused')
            Get-Lines $run | Should -Contain 'Found 1 group(s) with no members.'
        }
    }

    Context 'mailbox-permissions' {
        It 'does not list Deny entries as access' {
            Set-StandInAnswer Get-Mailbox { [pscustomobject]@{ Identity = 'alice'; PrimarySmtpAddress = 'alice@example.com' } }
            Set-StandInAnswer Get-MailboxPermission {
                [pscustomobject]@{ User = 'EXAMPLE\carol'; AccessRights = @('FullAccess'); IsInherited = $false; Deny = $false }
                [pscustomobject]@{ User = 'EXAMPLE\mallory'; AccessRights = @('FullAccess'); IsInherited = $false; Deny = $true }
                # As Exchange Online's REST cmdlets send it: the flag as text.
                [pscustomobject]@{ User = 'EXAMPLE\trent'; AccessRights = @('FullAccess'); IsInherited = $false; Deny = 'True' }
            }
            Set-StandInAnswer Get-RecipientPermission {
                [pscustomobject]@{ Trustee = 'dave@example.com'; AccessRights = @('SendAs'); AccessControlType = 'Allow' }
                [pscustomobject]@{ Trustee = 'eve@example.com'; AccessRights = @('SendAs'); AccessControlType = 'Deny' }
            }
            $out = Join-Path $TestDrive 'mailbox-permissions.csv'

            $run = Invoke-AsConsole (Get-PsgenScript -Id 'mailbox-permissions' -Values @{ path = $out })

            $run.Ended | Should -BeNullOrEmpty
            $rows = @(Import-Csv -LiteralPath $out)
            $rows.Who | Should -Be @('EXAMPLE\carol', 'dave@example.com')
            $rows.Kind | Should -Be @('Mailbox', 'SendAs')
        }
    }

    Context 'A single object found' {
        It '<id> counts it as 1' -TestCases @(
            @{ id = 'disable-inactive-users'; stand_in = 'Get-ADUser'; line = 'Found 1 account(s) with no sign-in since *' }
            @{ id = 'stale-computers'; stand_in = 'Get-ADComputer'; line = 'Found 1 machine(s) silent since *' }
            @{ id = 'remove-from-all-groups'; stand_in = 'Get-ADPrincipalGroupMembership'; line = 'Exported 1 membership(s) to *' }
        ) {
            Set-StandInAnswer $stand_in {
                New-ADObject @{ Name = 'Finance'; SamAccountName = 'o.account'; LastLogonDate = (Get-Date).AddYears(-1)
                                DistinguishedName = 'CN=Finance,OU=Groups,DC=example,DC=com'; OperatingSystem = 'Windows 10'
                                GroupCategory = 'Security'; GroupScope = 'Global' }
            }
            $values = @{}
            if ($id -eq 'remove-from-all-groups') { $values.path = Join-Path $TestDrive 'evidence.csv' }

            $run = Invoke-AsConsole (Get-PsgenScript -Id $id -Values $values)

            $run.Ended | Should -BeNullOrEmpty
            @(Get-Lines $run | Where-Object { $_ -like $line }).Count | Should -Be 1
        }
    }

    Context 'Read in the ANSI code page' {
        # Windows PowerShell 5.1 reads a .ps1 without a byte-order mark as Windows-1252
        # on a western system. Only comments may then read differently.
        It '<id> parses, and reads the same outside its comments' -TestCases @(
            Get-PsgenTemplate | ForEach-Object { @{ id = $_.Id } }
        ) {
            $text = Get-PsgenScript -Id $id
            $ansi = [System.Text.Encoding]::GetEncoding(1252).GetString([System.Text.Encoding]::UTF8.GetBytes($text))
            $parsed = foreach ($source in $text, $ansi) {
                $tokens = $null; $errors = $null
                [void][System.Management.Automation.Language.Parser]::ParseInput($source, [ref]$tokens, [ref]$errors)
                $errors | Should -BeNullOrEmpty
                , @($tokens | Where-Object Kind -ne 'Comment' | ForEach-Object Text)
            }
            $parsed[1] | Should -Be $parsed[0]
        }
    }
}
