<#
What real directories, Exchange Online and Graph answer, and what each script
makes of it. Every case gives the stand-ins one answer that the familiar form
of a script gets wrong without an error (a size sent as text, a group that
cannot be read, a member whose SID no longer resolves ...), or one failure as
the service fails (a server down, a module missing, a log or a folder refused),
and checks that the script reports it truthfully or stops and says why.
Scripts run as a console runs them: an error that PowerShell lets a script run
past does not end it here either.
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
        # script go on (under a try block, as in a test, it would end the script),
        # with a console's defaults: errors do not stop it unless it says so, and
        # strict mode is off. Rows given to Format-Table come back as objects.
        # Returns Printed (the output in order), Ended (the error that stopped the
        # script, if one did) and Errors (those it wrote and went on past).
        function Invoke-AsConsole([string] $Script) {
            $shell = [powershell]::Create('CurrentRunspace')
            [void]$shell.AddScript({
                param($Text)
                & (Get-Module StandIns) {
                    param($Text)
                    Set-StrictMode -Off
                    $ErrorActionPreference = 'Continue'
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
            [pscustomobject]@{ Printed = @($printed); Ended = $ended; Errors = @($shell.Streams.Error) }
        }

        function Get-Lines($Run) { @($Run.Printed | Where-Object { $_ -is [string] }) }

        # How the services fail, each as its real cmdlet reports it.
        $DomainSid = 'S-1-5-21-1004336348-1177238915-682003330'
        $DirectoryCmdlets = @('Get-ADUser', 'Get-ADComputer', 'Get-ADGroup', 'Get-ADGroupMember', 'Get-ADObject',
                              'Get-ADPrincipalGroupMembership', 'Disable-ADAccount', 'Enable-ADAccount', 'Remove-ADComputer',
                              'Remove-ADGroup', 'Remove-ADGroupMember', 'Set-ADUser')
        $DirectoryQueries = @($DirectoryCmdlets | Where-Object { $_ -like 'Get-*' })
        $ServerDown = {
            New-StandInError ('Unable to contact the server. This may be because this server does not exist, it is currently down, ' +
                              'or it does not have the Active Directory Web Services running.') 'ActiveDirectoryServer:0' `
                -Category ResourceUnavailable -Terminating
        }
        $NoRights = {
            New-StandInError 'Insufficient access rights to perform the operation' 'ActiveDirectoryCmdlet:System.UnauthorizedAccessException' `
                -Category PermissionDenied -ExceptionType ([System.UnauthorizedAccessException]) -Terminating
        }
        # Graph's cmdlets write a refused request as an error and go on.
        $GraphRefused = {
            New-StandInError 'Insufficient privileges to complete the operation.' 'Authorization_RequestDenied' -Category InvalidOperation
        }
        # Get-WinEvent cannot open a log the account may not read, and ends.
        $LogRefused = {
            New-StandInError 'Attempted to perform an unauthorized operation.' 'System.UnauthorizedAccessException' `
                -ExceptionType ([System.UnauthorizedAccessException]) -Terminating
        }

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

        # Excel takes a CSV file without the mark for the ANSI code page and shows
        # Müller as "MÃ¼ller"; Windows PowerShell 5.1 writes the mark for UTF8,
        # PowerShell 7 only for utf8BOM.
        It '<id> writes UTF-8 with a byte-order mark' -TestCases @(
            @{ id = 'export-group-membership' }, @{ id = 'mailbox-permissions' }, @{ id = 'local-admins' }
            @{ id = 'remove-from-all-groups' }, @{ id = 'export-users' }, @{ id = 'm365-licences' }
        ) {
            $out = Join-Path $TestDrive "$id.csv"

            $run = Invoke-AsConsole (Get-PsgenScript -Id $id -Values @{ path = $out })

            $run.Ended | Should -BeNullOrEmpty
            [System.IO.File]::ReadAllBytes($out)[0..2] | Should -Be @(0xEF, 0xBB, 0xBF)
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
        It 'lists every direct member, contacts and foreign principals too, and a group it cannot read as such' {
            $domain = 'S-1-5-21-1004336348-1177238915-682003330'
            $objects = @{
                'CN=Old Account,OU=Staff,DC=example,DC=com' = @{ Name = 'Old Account'; sAMAccountName = 'o.account'; ObjectClass = 'user' }
                'CN=Finance EU,OU=Groups,DC=example,DC=com' = @{ Name = 'Finance EU'; sAMAccountName = 'Finance EU'; ObjectClass = 'group' }
                'CN=Dana Contact,OU=Contacts,DC=example,DC=com' = @{ Name = 'Dana Contact'; ObjectClass = 'contact' }
                "CN=$domain-1105,CN=ForeignSecurityPrincipals,DC=example,DC=com" = @{ Name = "$domain-1105"; ObjectClass = 'foreignSecurityPrincipal' }
            }
            $members = @{
                'Finance' = @('CN=Old Account,OU=Staff,DC=example,DC=com', 'CN=Finance EU,OU=Groups,DC=example,DC=com')
                'Partners' = @('CN=Dana Contact,OU=Contacts,DC=example,DC=com', "CN=$domain-1105,CN=ForeignSecurityPrincipals,DC=example,DC=com")
                'All Staff' = @('CN=Hidden,OU=Staff,DC=example,DC=com')
                'Unused' = @()
            }
            Set-StandInAnswer Get-ADGroup {
                foreach ($name in 'Finance', 'Partners', 'All Staff', 'Unused') {
                    New-ADObject @{ Name = $name; GroupScope = 'Global'; GroupCategory = 'Security'; Description = "$name group"
                                    Members = $members[$name] }
                }
            }
            Set-StandInAnswer Get-ADObject {
                param($Call)
                $dn = "$($Call.Bound.Identity)"
                if ($objects.Contains($dn)) { return New-ADObject $objects[$dn] }
                New-StandInError 'Insufficient access rights to perform the operation' 'ActiveDirectoryCmdlet:System.UnauthorizedAccessException' `
                    -Category PermissionDenied -ExceptionType ([System.UnauthorizedAccessException]) -Terminating
            }
            # What Get-ADGroupMember would answer: users, groups and computers only,
            # and with -Recursive the users of nested groups in place of the groups.
            Set-StandInAnswer Get-ADGroupMember {
                param($Call)
                switch ($Call.Bound.Identity.Name) {
                    'Finance' {
                        [pscustomobject]@{ Name = 'Old Account'; SamAccountName = 'o.account'; objectClass = 'user' }
                        if ($Call.Bound.Recursive) { [pscustomobject]@{ Name = 'EU Member'; SamAccountName = 'e.member'; objectClass = 'user' } }
                        else { [pscustomobject]@{ Name = 'Finance EU'; SamAccountName = 'Finance EU'; objectClass = 'group' } }
                    }
                    'All Staff' { throw 'Insufficient access rights to perform the operation' }
                }
            }
            $out = Join-Path $TestDrive 'group-membership.csv'

            $run = Invoke-AsConsole (Get-PsgenScript -Id 'export-group-membership' -Values @{ path = $out })

            $run.Ended | Should -BeNullOrEmpty
            $rows = @(Import-Csv -LiteralPath $out)
            $rows.Count | Should -Be 6
            ($rows | Where-Object Group -eq 'Finance').Member | Should -Be @('o.account', 'Finance EU')
            ($rows | Where-Object Group -eq 'Finance').MemberType | Should -Be @('user', 'group')
            ($rows | Where-Object Group -eq 'Partners').Member | Should -Be @('Dana Contact', "$domain-1105")
            ($rows | Where-Object Group -eq 'Partners').MemberType | Should -Be @('contact', 'foreignSecurityPrincipal')
            $unread = @($rows | Where-Object Group -eq 'All Staff')
            $unread.Count | Should -Be 1
            $unread[0].Member | Should -Be '(could not be read: Insufficient access rights to perform the operation)'
            ($rows | Where-Object Group -eq 'Unused').Member | Should -Be ''
            Get-Lines $run | Should -Contain "Wrote 6 row(s) to $out"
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

    Context 'A failed first query' {
        # Each service as it fails before the script has anything: the directory's
        # server down (every query of its module ends its statement with this error),
        # Exchange Online not connected (its cmdlets do not exist until then), Graph
        # refusing the call (written as an error, the cmdlet goes on), the Security
        # log refused, the share not there.
        It '<id> stops with the error before it prints, writes or changes anything' -TestCases @(
            @{ id = 'disable-inactive-users'; down = 'directory' }, @{ id = 'export-group-membership'; down = 'directory' }
            @{ id = 'mailbox-permissions'; down = 'exchange' }, @{ id = 'stale-computers'; down = 'directory' }
            @{ id = 'large-mailboxes'; down = 'exchange' }, @{ id = 'password-never-expires'; down = 'directory' }
            @{ id = 'local-admins'; down = 'directory' }, @{ id = 'remove-from-all-groups'; down = 'directory' }
            @{ id = 'export-users'; down = 'directory' }, @{ id = 'm365-licences'; down = 'graph' }
            @{ id = 'failed-logons'; down = 'security log' }, @{ id = 'find-files'; down = 'share' }
            @{ id = 'force-password-change'; down = 'directory' }, @{ id = 'empty-groups'; down = 'directory' }
        ) {
            $values = @{}
            $template = Get-PsgenTemplate | Where-Object Id -eq $id
            if ($template.Params.Name -contains 'path') { $values.path = Join-Path $TestDrive "$id.csv" }
            $message = switch ($down) {
                'directory' {
                    foreach ($query in $DirectoryQueries) { Set-StandInAnswer $query $ServerDown }
                    '*Unable to contact the server*'
                }
                'exchange' {
                    foreach ($cmdlet in 'Get-Mailbox', 'Get-MailboxStatistics', 'Get-MailboxPermission', 'Get-RecipientPermission') { Remove-StandIn $cmdlet }
                    "*'Get-Mailbox'*not recognized*"
                }
                'graph' {
                    foreach ($cmdlet in 'Get-MgSubscribedSku', 'Get-MgUser') { Set-StandInAnswer $cmdlet $GraphRefused }
                    '*Insufficient privileges to complete the operation.'
                }
                'security log' {
                    Set-StandInAnswer Get-WinEvent $LogRefused
                    'Attempted to perform an unauthorized operation.'
                }
                'share' {
                    $values.path = Join-Path $TestDrive 'no-such-share'
                    '*Cannot find path*because it does not exist*'
                }
            }

            $run = Invoke-AsConsole (Get-PsgenScript -Id $id -Values $values)

            $run.Ended.Message | Should -BeLike $message
            $run.Printed | Should -BeNullOrEmpty
            Get-StandInCall | Where-Object Changes | Should -BeNullOrEmpty
            Get-StandInCall Export-Csv | Should -BeNullOrEmpty
        }
    }

    Context 'The directory queries of the reports that count' {
        It '<id> stops at its query when <failure>, before any count or change' -TestCases @(
            foreach ($t in @(@{ id = 'disable-inactive-users'; query = 'Get-ADUser' }, @{ id = 'stale-computers'; query = 'Get-ADComputer' }
                             @{ id = 'empty-groups'; query = 'Get-ADGroup' }, @{ id = 'remove-from-all-groups'; query = 'Get-ADPrincipalGroupMembership' })) {
                foreach ($failure in 'the server is down', 'the account has no rights', 'the module is missing') {
                    @{ id = $t.id; query = $t.query; failure = $failure }
                }
            }
        ) {
            $message = switch ($failure) {
                'the server is down' { Set-StandInAnswer $query $ServerDown; '*Unable to contact the server*' }
                'the account has no rights' { Set-StandInAnswer $query $NoRights; 'Insufficient access rights to perform the operation' }
                'the module is missing' { foreach ($cmdlet in $DirectoryCmdlets) { Remove-StandIn $cmdlet }; "The term 'Get-AD*' is not recognized*" }
            }
            $evidence = Join-Path $TestDrive 'evidence.csv'

            $run = Invoke-AsConsole (Get-PsgenScript -Id $id -Values $(if ($id -eq 'remove-from-all-groups') { @{ path = $evidence } } else { @{} }))

            $run.Ended.Message | Should -BeLike $message
            $run.Printed | Should -BeNullOrEmpty
            Get-StandInCall | Where-Object Changes | Should -BeNullOrEmpty
            Test-Path -LiteralPath $evidence | Should -BeFalse
        }

        It '<id> says 0 when its query finds nothing' -TestCases @(
            @{ id = 'disable-inactive-users'; query = 'Get-ADUser'; line = 'Found 0 account(s) with no sign-in since *' }
            @{ id = 'stale-computers'; query = 'Get-ADComputer'; line = 'Found 0 machine(s) silent since *' }
            @{ id = 'empty-groups'; query = 'Get-ADGroup'; line = 'Found 0 group(s) with no members.' }
            @{ id = 'remove-from-all-groups'; query = 'Get-ADPrincipalGroupMembership'; line = 'Exported 0 membership(s) to *' }
        ) {
            Set-StandInAnswer $query {}
            $values = @{}
            if ($id -eq 'remove-from-all-groups') { $values.path = Join-Path $TestDrive 'evidence.csv' }

            $run = Invoke-AsConsole (Get-PsgenScript -Id $id -Values $values)

            $run.Ended | Should -BeNullOrEmpty
            @(Get-Lines $run | Where-Object { $_ -like $line }).Count | Should -Be 1
        }
    }

    Context 'failed-logons' {
        It 'stops with its reason when the Security log refuses the account' {
            Set-StandInAnswer Get-WinEvent $LogRefused

            $run = Invoke-AsConsole (Get-PsgenScript -Id 'failed-logons')

            $run.Ended.Message | Should -Be 'Attempted to perform an unauthorized operation.'
            $run.Printed | Should -BeNullOrEmpty
        }

        It 'says 0 when no event matches, and shows no error' {
            # As Get-WinEvent reports an empty result: an error of its own id, and
            # nothing more.
            Set-StandInAnswer Get-WinEvent {
                New-StandInError 'No events were found that match the specified selection criteria.' 'NoMatchingEventsFound' -Category ObjectNotFound
            }

            $run = Invoke-AsConsole (Get-PsgenScript -Id 'failed-logons')

            $run.Ended | Should -BeNullOrEmpty
            $run.Errors | Should -BeNullOrEmpty
            @(Get-Lines $run | Where-Object { $_ -like 'Found 0 failed sign-in(s) since *' }).Count | Should -Be 1
        }
    }

    Context 'find-files' {
        It 'names after the report each folder it could not read, and counts it' {
            $share = Join-Path $TestDrive 'share'
            $locked = Join-Path $share 'HR'
            New-Item -ItemType Directory -Path $locked, (Join-Path $share 'IT') -Force | Out-Null
            'x' | Set-Content -LiteralPath (Join-Path $share 'mail.pst')
            'x' | Set-Content -LiteralPath (Join-Path $share 'IT/server.pem')
            'x' | Set-Content -LiteralPath (Join-Path $locked 'payroll.pst')
            # The real listing, without what the folder HR holds: Get-ChildItem writes
            # an error for a folder it may not open, and goes on with the others.
            Set-StandInAnswer Get-ChildItem {
                param($Call)
                $bound = @{} + $Call.Bound
                foreach ($common in 'ErrorAction', 'ErrorVariable') { $bound.Remove($common) }
                Microsoft.PowerShell.Management\Get-ChildItem @bound |
                    Where-Object { -not $_.FullName.StartsWith($locked + [System.IO.Path]::DirectorySeparatorChar) }
                if ($bound.Recurse) {
                    New-StandInError "Access to the path '$locked' is denied." 'DirUnauthorizedAccessError' -Category PermissionDenied `
                        -TargetObject $locked -ExceptionType ([System.UnauthorizedAccessException])
                }
            }

            $run = Invoke-AsConsole (Get-PsgenScript -Id 'find-files' -Values @{ path = $share; ext = 'pst,pem' })

            $run.Ended | Should -BeNullOrEmpty
            $rows = @($run.Printed | Where-Object { $_ -isnot [string] })
            $rows.FullName | Sort-Object | Should -Be @((Join-Path $share 'IT/server.pem'), (Join-Path $share 'mail.pst'))
            $lines = Get-Lines $run
            $lines | Should -Be @("Not read: $locked (Access to the path '$locked' is denied.)"
                                  'Searched for *.pst, *.pem: 2 file(s) found, 1 folder(s) could not be read.')
            [array]::IndexOf($run.Printed, $lines[0]) | Should -BeGreaterThan ([array]::IndexOf($run.Printed, $rows[-1]))
        }

        It 'reads a root with [ ] in its name as it is written' {
            $archive = Join-Path $TestDrive '[Archive]'
            New-Item -ItemType Directory -Path $archive, (Join-Path $TestDrive 'A') -Force | Out-Null
            'x' | Set-Content -LiteralPath (Join-Path $archive 'old.pst')
            # What the name read as a wildcard matches instead.
            'x' | Set-Content -LiteralPath (Join-Path $TestDrive 'A/other.pst')

            $run = Invoke-AsConsole (Get-PsgenScript -Id 'find-files' -Values @{ path = $archive; ext = 'pst' })

            $run.Ended | Should -BeNullOrEmpty
            @($run.Printed | Where-Object { $_ -isnot [string] }).FullName | Should -Be @(Join-Path $archive 'old.pst')
        }
    }

    Context 'force-password-change' {
        It 'names apart a member Get-ADUser cannot find, and forces the others' {
            Set-StandInAnswer Get-ADGroupMember {
                foreach ($sam in 'a.first', 'x.gone', 'c.third') {
                    [pscustomobject]@{ Name = "User $sam"; SamAccountName = $sam; objectClass = 'user'
                                       distinguishedName = "CN=User $sam,OU=Staff,DC=example,DC=com" }
                }
            }
            # Deleted meanwhile, or in another domain of the forest.
            Set-StandInAnswer Get-ADUser {
                param($Call)
                $member = $Call.Bound.Identity
                if ($member.SamAccountName -eq 'x.gone') {
                    return New-StandInError "Cannot find an object with identity: '$($member.distinguishedName)' under: 'DC=example,DC=com'." `
                        'ActiveDirectoryCmdlet:Microsoft.ActiveDirectory.Management.ADIdentityNotFoundException' -Category ObjectNotFound -Terminating
                }
                New-ADObject @{ Name = $member.Name; SamAccountName = $member.SamAccountName; PasswordNeverExpires = $false }
            }

            $run = Invoke-AsConsole (Get-PsgenScript -Id 'force-password-change')

            $run.Ended | Should -BeNullOrEmpty
            @(Get-StandInCall Set-ADUser | ForEach-Object { $_.Bound.Identity }) | Should -Be @('a.first', 'c.third')
            $lines = Get-Lines $run
            $lines | Should -Contain "This will force 2 user(s) in 'Finance' to change their password."
            $lines | Should -Contain 'Not read: 1 member(s) that Get-ADUser could not find (in another domain, or'
            $unread = @($run.Printed | Where-Object { $_ -isnot [string] -and $_.PSObject.Properties['Reason'] })
            $unread.SamAccountName | Should -Be @('x.gone')
            $unread[0].Reason | Should -BeLike 'Cannot find an object with identity*'
        }
    }

    Context 'export-users' {
        It 'names each manager whatever its class, and says so of one it cannot read' {
            $managers = @{
                'CN=Erin Contact,OU=Contacts,DC=example,DC=com' = @{ Name = 'Erin Contact'; ObjectClass = 'contact' }
                'CN=Boss,OU=Staff,DC=example,DC=com' = @{ Name = 'Boss'; sAMAccountName = 'b.boss'; ObjectClass = 'user' }
            }
            Set-StandInAnswer Get-ADUser {
                param($Call)
                if ($Call.ParameterSet -eq 'Identity') {
                    # Get-ADUser finds users only.
                    if ("$($Call.Bound.Identity)" -eq 'CN=Boss,OU=Staff,DC=example,DC=com') { return New-ADObject @{ Name = 'Boss' } }
                    return New-StandInError "Cannot find an object with identity: '$($Call.Bound.Identity)' under: 'DC=example,DC=com'." `
                        'ActiveDirectoryCmdlet:Microsoft.ActiveDirectory.Management.ADIdentityNotFoundException' -Category ObjectNotFound -Terminating
                }
                foreach ($u in @(@('a.contact', 'CN=Erin Contact,OU=Contacts,DC=example,DC=com'), @('b.user', 'CN=Boss,OU=Staff,DC=example,DC=com'),
                                 @('c.hidden', 'CN=Hidden,OU=Staff,DC=example,DC=com'), @('d.none', $null))) {
                    New-ADObject @{ Name = $u[0]; SamAccountName = $u[0]; Manager = $u[1]; Enabled = $true }
                }
            }
            Set-StandInAnswer Get-ADObject {
                param($Call)
                $dn = "$($Call.Bound.Identity)"
                if ($managers.Contains($dn)) { return New-ADObject $managers[$dn] }
                New-StandInError 'Insufficient access rights to perform the operation' 'ActiveDirectoryCmdlet:System.UnauthorizedAccessException' `
                    -Category PermissionDenied -ExceptionType ([System.UnauthorizedAccessException]) -Terminating
            }
            $out = Join-Path $TestDrive 'ad-users.csv'

            $run = Invoke-AsConsole (Get-PsgenScript -Id 'export-users' -Values @{ path = $out })

            $run.Ended | Should -BeNullOrEmpty
            (Import-Csv -LiteralPath $out).Manager | Should -Be @('Erin Contact', 'Boss',
                '(could not be read: Insufficient access rights to perform the operation)', '')
        }
    }

    Context 'remove-from-all-groups' {
        It 'leaves out the primary group found by its primaryGroupID: <case>' -TestCases @(
            @{ case = 'Domain Users under a translated name'; primary = 513
               groups = @(@{ Name = "Dom$([char]0xE4)nen-Benutzer"; Rid = 513 }, @{ Name = 'Finanzen'; Rid = 1107 }); removed = @('Finanzen') }
            @{ case = 'another group as the primary one'; primary = 1120
               groups = @(@{ Name = 'Domain Users'; Rid = 513 }, @{ Name = 'Contractors'; Rid = 1120 }, @{ Name = 'VPN Users'; Rid = 1109 })
               removed = @('Domain Users', 'VPN Users') }
        ) {
            $script:Primary = $primary
            $script:Groups = $groups
            Set-StandInAnswer Get-ADUser {
                New-ADObject @{ Name = 'J Smith'; SamAccountName = 'j.smith'; SID = "$DomainSid-1105"; primaryGroupID = $script:Primary }
            }
            Set-StandInAnswer Get-ADPrincipalGroupMembership {
                foreach ($g in $script:Groups) {
                    New-ADObject @{ Name = $g.Name; SID = "$DomainSid-$($g.Rid)"; GroupCategory = 'Security'; GroupScope = 'Global'
                                    DistinguishedName = "CN=$($g.Name),CN=Users,DC=example,DC=com" }
                }
            }
            $evidence = Join-Path $TestDrive 'j.smith-groups.csv'

            $run = Invoke-AsConsole (Get-PsgenScript -Id 'remove-from-all-groups' -Values @{ path = $evidence })

            $run.Ended | Should -BeNullOrEmpty
            @(Get-StandInCall Remove-ADGroupMember | ForEach-Object { $_.Bound.Identity.Name }) | Should -Be $removed
            (Import-Csv -LiteralPath $evidence).Name | Should -Be $removed
        }
    }

    Context 'm365-licences' {
        It 'stops with the error when the licence names cannot be read' {
            Set-StandInAnswer Get-MgSubscribedSku $GraphRefused
            $out = Join-Path $TestDrive 'm365-licences.csv'

            $run = Invoke-AsConsole (Get-PsgenScript -Id 'm365-licences' -Values @{ path = $out })

            # An error the cmdlet only wrote, stopped at by the script's preference.
            $run.Ended.Message | Should -BeLike '*: Insufficient privileges to complete the operation.'
            $run.Printed | Should -BeNullOrEmpty
            Get-StandInCall Get-MgUser | Should -BeNullOrEmpty
            Test-Path -LiteralPath $out | Should -BeFalse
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
