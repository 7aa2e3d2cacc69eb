#include "tvbase/psgen/psgen.h"

// The fourteen task templates, in picker order. Each body is stored exactly as
// it is written after the header; every line ends with a line feed.

namespace tvbase::psgen {

// clang-format off
const std::vector<Template> TEMPLATES = with_slots({
    {
        .id = "disable-inactive-users",
        .name = "Disable inactive AD users",
        .why = "Finds accounts that have not signed in for a given number of days and\n"
               "    disables them. Dormant accounts are the ones nobody notices being used.",
        .needs = "ActiveDirectory module, rights to disable users",
        .destructive = true,
        .params = {
            {.name = "days", .label = "Inactive for at least (days)", .example = "90"},
            {.name = "ou", .label = "Search under OU (blank for whole domain)", .example = "OU=Staff,DC=example,DC=com"},
        },
        .body = R"ps1($Days = <<days>>
$SearchBase = "<<ou>>"
$Cutoff = (Get-Date).AddDays(-$Days)

$params = @{ Filter = { Enabled -eq $true } ; Properties = 'LastLogonDate','Description' }
if ($SearchBase) { $params.SearchBase = $SearchBase }

$stale = Get-ADUser @params |
    Where-Object { $_.LastLogonDate -and $_.LastLogonDate -lt $Cutoff }

"Found $(@($stale).Count) account(s) with no sign-in since $($Cutoff.ToString('yyyy-MM-dd'))."
$stale | Select-Object Name, SamAccountName, LastLogonDate |
    Sort-Object LastLogonDate | Format-Table -AutoSize

# Review the list above before going further.
foreach ($u in $stale) {
    Disable-ADAccount -Identity $u.SamAccountName -WhatIf
    # Leave a note on the object saying why, so the next person knows.
    # Set-ADUser -Identity $u.SamAccountName -Description "Disabled $(Get-Date -f yyyy-MM-dd): inactive $Days days" -WhatIf
}
)ps1",
    },
    {
        .id = "export-group-membership",
        .name = "Export every group membership",
        .why = "Writes each group and its members to CSV. This is the report to take before\n"
               "    any cleanup, because membership cannot be reconstructed once removed.",
        .needs = "ActiveDirectory module (read only)",
        .destructive = false,
        .params = {
            {.name = "path", .label = "Save CSV to", .example = R"(C:\Reports\group-membership.csv)"},
        },
        .body = R"ps1($Out = "<<path>>"
$rows = foreach ($g in Get-ADGroup -Filter * -Properties Description, Members) {
    # Direct members as the group's member attribute lists them: nested groups, contacts
    # and foreign security principals among them, so that the membership can be rebuilt.
    # A group that cannot be read says so rather than passing for an empty one.
    try {
        $members = @(foreach ($dn in $g.Members) {
            Get-ADObject -Identity $dn -Properties sAMAccountName -ErrorAction Stop })
        $unread = ''
    } catch { $members = @(); $unread = "(could not be read: $($_.Exception.Message))" }
    if ($members.Count -eq 0) {
        [pscustomobject]@{ Group=$g.Name; Scope=$g.GroupScope; Category=$g.GroupCategory
                           Member=$unread; MemberType=''; Description=$g.Description }
    }
    foreach ($m in $members) {
        # A contact or a foreign security principal has no account name: its name, then.
        [pscustomobject]@{ Group=$g.Name; Scope=$g.GroupScope; Category=$g.GroupCategory
                           Member=$(if ($m.sAMAccountName) { $m.sAMAccountName } else { $m.Name })
                           MemberType=$m.objectClass; Description=$g.Description }
    }
}
# UTF-8 with a byte-order mark, as Excel expects, in Windows PowerShell 5.1 and 7 alike.
$Utf8Bom = if ($PSVersionTable.PSVersion.Major -ge 6) { 'utf8BOM' } else { 'UTF8' }
try {
    $rows | Export-Csv -LiteralPath $Out -NoTypeInformation -Encoding $Utf8Bom -ErrorAction Stop
} catch { throw }
"Wrote $(@($rows).Count) row(s) to $Out"
)ps1",
    },
    {
        .id = "mailbox-permissions",
        .name = "Mailbox permissions report",
        .why = "Lists who can open, and who can send as, every mailbox. Delegate access\n"
               "    granted years ago and never reviewed is a common route into a business.",
        .needs = "ExchangeOnlineManagement module, Connect-ExchangeOnline first",
        .destructive = false,
        .params = {
            {.name = "path", .label = "Save CSV to", .example = R"(C:\Reports\mailbox-permissions.csv)"},
        },
        .body = R"ps1($Out = "<<path>>"
$rows = foreach ($mbx in Get-Mailbox -ResultSize Unlimited) {
    Get-MailboxPermission -Identity $mbx.Identity |
        Where-Object { -not $_.IsInherited -and $_.User -notlike 'NT AUTHORITY\*' } |
        Where-Object { $_.Deny -ne $true } |
        ForEach-Object {
            [pscustomobject]@{ Mailbox=$mbx.PrimarySmtpAddress; Who=$_.User
                               Rights=($_.AccessRights -join ','); Kind='Mailbox' }
        }
    Get-RecipientPermission -Identity $mbx.Identity -ErrorAction SilentlyContinue |
        Where-Object { $_.Trustee -notlike 'NT AUTHORITY\*' } |
        Where-Object { $_.AccessControlType -ne 'Deny' } |
        ForEach-Object {
            [pscustomobject]@{ Mailbox=$mbx.PrimarySmtpAddress; Who=$_.Trustee
                               Rights=($_.AccessRights -join ','); Kind='SendAs' }
        }
}
# UTF-8 with a byte-order mark, as Excel expects, in Windows PowerShell 5.1 and 7 alike.
$Utf8Bom = if ($PSVersionTable.PSVersion.Major -ge 6) { 'utf8BOM' } else { 'UTF8' }
try {
    $rows | Export-Csv -LiteralPath $Out -NoTypeInformation -Encoding $Utf8Bom -ErrorAction Stop
} catch { throw }
"Wrote $(@($rows).Count) permission entr(ies) to $Out"
)ps1",
    },
    {
        .id = "stale-computers",
        .name = "Find and disable stale computer accounts",
        .why = "Machines that stopped talking to the domain months ago still hold a valid\n"
               "    account. Reports first; the disable line is switched to preview.",
        .needs = "ActiveDirectory module",
        .destructive = true,
        .params = {
            {.name = "days", .label = "No contact for (days)", .example = "180"},
        },
        .body = R"ps1($Days = <<days>>
$Cutoff = (Get-Date).AddDays(-$Days)

$stale = Get-ADComputer -Filter { Enabled -eq $true } -Properties LastLogonDate, OperatingSystem |
    Where-Object { $_.LastLogonDate -and $_.LastLogonDate -lt $Cutoff }

"Found $(@($stale).Count) machine(s) silent since $($Cutoff.ToString('yyyy-MM-dd'))."
$stale | Select-Object Name, OperatingSystem, LastLogonDate |
    Sort-Object LastLogonDate | Format-Table -AutoSize

foreach ($c in $stale) {
    Disable-ADAccount -Identity $c.DistinguishedName -WhatIf
    # Deleting is not reversible. Disable, wait a month, then remove.
    # Remove-ADComputer -Identity $c.DistinguishedName -Confirm:$false -WhatIf
}
)ps1",
    },
    {
        .id = "large-mailboxes",
        .name = "Mailbox size report",
        .why = "Which mailboxes are close to their quota, sorted by size, so you find out\n"
               "    before someone stops receiving mail.",
        .needs = "ExchangeOnlineManagement module, Connect-ExchangeOnline first",
        .destructive = false,
        .params = {
            {.name = "top", .label = "Show the largest", .example = "50"},
        },
        .body = R"ps1($Top = <<top>>
# The size reads "1.2 GB (1,288,490,189 bytes)" both as the text Exchange Online sends
# and as the object a local Exchange shell has: the byte count is taken from that.
Get-Mailbox -ResultSize Unlimited |
    Get-MailboxStatistics |
    Select-Object DisplayName,
        @{ n='SizeGB'; e={
            if ("$($_.TotalItemSize)" -match '\(([^)]+) bytes\)') {
                [math]::Round([double]($Matches[1] -replace '[^0-9]', '') / 1GB, 2)
            } } },
        ItemCount, LastLogonTime |
    Sort-Object SizeGB -Descending |
    Select-Object -First $Top |
    Format-Table -AutoSize
)ps1",
    },
    {
        .id = "password-never-expires",
        .name = "Accounts whose password never expires",
        .why = "Usually service accounts nobody owns any more. Each one is a password that\n"
               "    has not changed since it was set, possibly years ago.",
        .needs = "ActiveDirectory module (read only)",
        .destructive = false,
        .params = {},
        .body = R"ps1(Get-ADUser -Filter { PasswordNeverExpires -eq $true -and Enabled -eq $true } `
    -Properties PasswordLastSet, PasswordNeverExpires, Description, LastLogonDate |
    Select-Object Name, SamAccountName, PasswordLastSet, LastLogonDate, Description |
    Sort-Object PasswordLastSet |
    Format-Table -AutoSize

"Each row is a password that has not changed since the date shown."
)ps1",
    },
    {
        .id = "local-admins",
        .name = "Audit local administrators across machines",
        .why = "Who has local admin on which machine. Local admin is how an intruder turns\n"
               "    one workstation into all of them.",
        .needs = "ActiveDirectory module, remote PowerShell to the targets",
        .destructive = false,
        .params = {
            {.name = "path", .label = "Save CSV to", .example = R"(C:\Reports\local-admins.csv)"},
        },
        .body = R"ps1($Out = "<<path>>"
$computers = Get-ADComputer -Filter { Enabled -eq $true } | Select-Object -ExpandProperty Name

$rows = foreach ($c in $computers) {
    try {
        Invoke-Command -ComputerName $c -ErrorAction Stop -ScriptBlock {
            # The group by its well-known SID: its name depends on the display language.
            $sid = 'S-1-5-32-544'
            try {
                @(Get-LocalGroupMember -SID $sid -ErrorAction Stop) |
                    ForEach-Object {
                        [pscustomobject]@{ Computer=$env:COMPUTERNAME; Member=$_.Name
                                           Type=$_.ObjectClass; Source=$_.PrincipalSource }
                    }
            } catch {
                # That cmdlet stops at a member whose SID no longer resolves (a deleted
                # or cloud account); the WinNT provider lists such a member by its SID.
                $why = $_.Exception.Message
                try {
                    $name = (Get-LocalGroup -SID $sid -ErrorAction Stop).Name
                    $group = [adsi]"WinNT://$env:COMPUTERNAME/$name,group"
                    foreach ($m in @($group.psbase.Invoke('Members'))) {
                        $t = $m.GetType()
                        $path = $t.InvokeMember('ADsPath', 'GetProperty', $null, $m, $null)
                        $class = $t.InvokeMember('Class', 'GetProperty', $null, $m, $null)
                        # WinNT://DOMAIN/name, WinNT://DOMAIN/PC/name or WinNT://S-1-5-...
                        $parts = $path.Substring(8) -split '/'
                        [pscustomobject]@{ Computer=$env:COMPUTERNAME
                                           Member=($parts | Select-Object -Last 2) -join '\'
                                           Type=$class; Source='WinNT' }
                    }
                } catch {
                    [pscustomobject]@{ Computer=$env:COMPUTERNAME; Member='(not listed)'
                                       Type=''; Source="$why / $($_.Exception.Message)" }
                }
            }
        }
    } catch {
        [pscustomobject]@{ Computer=$c; Member='(unreachable)'; Type=''; Source=$_.Exception.Message }
    }
}
# UTF-8 with a byte-order mark, as Excel expects, in Windows PowerShell 5.1 and 7 alike.
$Utf8Bom = if ($PSVersionTable.PSVersion.Major -ge 6) { 'utf8BOM' } else { 'UTF8' }
try {
    $rows | Export-Csv -LiteralPath $Out -NoTypeInformation -Encoding $Utf8Bom -ErrorAction Stop
} catch { throw }
"Wrote $(@($rows).Count) row(s) to $Out"
)ps1",
    },
    {
        .id = "remove-from-all-groups",
        .name = "Remove one user from every group",
        .why = "Part of offboarding. Exports the membership to CSV first — once removed\n"
               "    there is no record of what it was, and that list is what you will be asked for.",
        .needs = "ActiveDirectory module, rights to modify groups",
        .destructive = true,
        .params = {
            {.name = "user", .label = "Username (sAMAccountName)", .example = "j.smith"},
            {.name = "path", .label = "Evidence CSV", .example = R"(C:\Reports\j.smith-groups.csv)"},
        },
        .body = R"ps1($User = "<<user>>"
$Out  = "<<path>>"

# The primary group cannot be removed. It is left out by the account's primaryGroupID,
# since its name may be another than Domain Users, or translated.
$account = Get-ADUser -Identity $User -Properties primaryGroupID
$primary = "$($account.SID)" -replace '-\d+$', "-$($account.primaryGroupID)"
$groups = Get-ADPrincipalGroupMembership -Identity $User |
    Where-Object { "$($_.SID)" -ne $primary }

# Evidence first. This runs before anything is changed, on purpose.
# If the file cannot be written, the script stops here and nothing is removed.
# UTF-8 with a byte-order mark, as Excel expects, in Windows PowerShell 5.1 and 7 alike.
$Utf8Bom = if ($PSVersionTable.PSVersion.Major -ge 6) { 'utf8BOM' } else { 'UTF8' }
try {
    $groups | Select-Object Name, GroupCategory, GroupScope, DistinguishedName |
        Export-Csv -LiteralPath $Out -NoTypeInformation -Encoding $Utf8Bom -ErrorAction Stop
} catch { throw }
"Exported $(@($groups).Count) membership(s) to $Out"

foreach ($g in $groups) {
    Remove-ADGroupMember -Identity $g -Members $User -Confirm:$false -WhatIf
}
)ps1",
    },
    {
        .id = "export-users",
        .name = "Export all AD users to CSV",
        .why = "The inventory to start any audit from: who exists, whether they are enabled,\n"
               "    when they last signed in and who their manager is.",
        .needs = "ActiveDirectory module (read only)",
        .destructive = false,
        .params = {
            {.name = "path", .label = "Save CSV to", .example = R"(C:\Reports\ad-users.csv)"},
        },
        .body = R"ps1($Out = "<<path>>"
# The manager may be a contact, which Get-ADUser does not find. Select-Object would
# leave the cell blank at any error, so a manager that cannot be read says so.
$users = Get-ADUser -Filter * -Properties DisplayName, Title, Department, Manager, `
        LastLogonDate, PasswordLastSet, Enabled, EmailAddress, whenCreated |
    Select-Object Name, SamAccountName, DisplayName, EmailAddress, Title, Department,
        @{ n='Manager'; e={ if ($_.Manager) {
            try { (Get-ADObject -Identity $_.Manager).Name }
            catch { "(could not be read: $($_.Exception.Message))" } } } },
        Enabled, LastLogonDate, PasswordLastSet, whenCreated |
    Sort-Object Name
# UTF-8 with a byte-order mark, as Excel expects, in Windows PowerShell 5.1 and 7 alike.
$Utf8Bom = if ($PSVersionTable.PSVersion.Major -ge 6) { 'utf8BOM' } else { 'UTF8' }
try {
    $users | Export-Csv -LiteralPath $Out -NoTypeInformation -Encoding $Utf8Bom -ErrorAction Stop
} catch { throw }
"Wrote $Out"
)ps1",
    },
    {
        .id = "m365-licences",
        .name = "Microsoft 365 licence assignment report",
        .why = "What every licence is costing and who holds it. Disabled accounts still\n"
               "    holding a licence are money leaving every month for nothing.",
        .needs = "Microsoft.Graph module, Connect-MgGraph -Scopes User.Read.All,LicenseAssignment.Read.All",
        .destructive = false,
        .params = {
            {.name = "path", .label = "Save CSV to", .example = R"(C:\Reports\m365-licences.csv)"},
        },
        .body = R"ps1($Out = "<<path>>"
$skus = @{}
Get-MgSubscribedSku | ForEach-Object { $skus[$_.SkuId] = $_.SkuPartNumber }

$rows = Get-MgUser -All -Property Id,DisplayName,UserPrincipalName,AccountEnabled,AssignedLicenses |
    ForEach-Object {
        $u = $_
        foreach ($l in $u.AssignedLicenses) {
            [pscustomobject]@{
                User    = $u.UserPrincipalName
                Name    = $u.DisplayName
                Enabled = $u.AccountEnabled
                Licence = $skus[$l.SkuId]
            }
        }
    }
# UTF-8 with a byte-order mark, as Excel expects, in Windows PowerShell 5.1 and 7 alike.
$Utf8Bom = if ($PSVersionTable.PSVersion.Major -ge 6) { 'utf8BOM' } else { 'UTF8' }
try {
    $rows | Export-Csv -LiteralPath $Out -NoTypeInformation -Encoding $Utf8Bom -ErrorAction Stop
} catch { throw }

"Licences held by DISABLED accounts - these are refundable today:"
$rows | Where-Object { -not $_.Enabled } | Format-Table -AutoSize
)ps1",
    },
    {
        .id = "failed-logons",
        .name = "Failed sign-in report from the security log",
        .why = "Reads event 4625 and groups it by account and source. A single account\n"
               "    failing from one machine is a forgotten password; hundreds is an attack.",
        .needs = "Read access to the Security event log",
        .destructive = false,
        .params = {
            {.name = "hours", .label = "Look back (hours)", .example = "24"},
        },
        .body = R"ps1($Hours = <<hours>>
$since = (Get-Date).AddHours(-$Hours)

# Only "no events match" means none; any other error (a log the account may not
# read) stops the script with its reason.
try {
    $events = @(Get-WinEvent -FilterHashtable @{ LogName='Security'; Id=4625; StartTime=$since } `
        -ErrorAction Stop)
} catch {
    if ($_.FullyQualifiedErrorId -notlike 'NoMatchingEventsFound,*') { throw }
    $events = @()
}

"Found $($events.Count) failed sign-in(s) since $($since.ToString('yyyy-MM-dd HH:mm'))."

$events | ForEach-Object {
    $x = [xml]$_.ToXml()
    [pscustomobject]@{
        Account = ($x.Event.EventData.Data | Where-Object Name -eq 'TargetUserName').'#text'
        From    = ($x.Event.EventData.Data | Where-Object Name -eq 'IpAddress').'#text'
        Station = ($x.Event.EventData.Data | Where-Object Name -eq 'WorkstationName').'#text'
        When    = $_.TimeCreated
    }
} | Group-Object Account, From |
    Sort-Object Count -Descending |
    Select-Object Count, Name -First 40 |
    Format-Table -AutoSize
)ps1",
    },
    {
        .id = "find-files",
        .name = "Find files by extension across a share",
        .why = "For data discovery, or for spotting the tell-tale extension a ransomware\n"
               "    run leaves behind. Reads only.",
        .needs = "Read access to the path",
        .destructive = false,
        .params = {
            {.name = "path", .label = "Search under", .example = R"(\\fileserver\shared)"},
            {.name = "ext", .label = "Extensions, comma separated", .example = "pst,kdbx,pem,key"},
        },
        .body = R"ps1($Root = "<<path>>"
$Extensions = "<<ext>>" -split ',' | ForEach-Object { '*.' + $_.Trim() }

# The root is read as typed, [ ] in a name being no wildcard. If it cannot be read, the
# script stops here; a folder under it that cannot be read is named after the report,
# so that a partial search never passes for a whole one. The names are matched here:
# Windows PowerShell 5.1 ignores -Include beside -LiteralPath.
$null = Get-ChildItem -LiteralPath $Root -ErrorAction Stop
$files = @(Get-ChildItem -LiteralPath $Root -Recurse -File -ErrorAction SilentlyContinue -ErrorVariable unread |
    Where-Object { $name = $_.Name; @($Extensions | Where-Object { $name -like $_ }).Count -gt 0 })
$files |
    Select-Object FullName,
        @{ n='SizeMB'; e={ [math]::Round($_.Length/1MB, 2) } },
        LastWriteTime, LastAccessTime |
    Sort-Object SizeMB -Descending |
    Format-Table -AutoSize
foreach ($e in $unread) { "Not read: $($e.TargetObject) ($($e.Exception.Message))" }
"Searched for $($Extensions -join ', '): $($files.Count) file(s) found, $(@($unread).Count) folder(s) could not be read."
)ps1",
    },
    {
        .id = "force-password-change",
        .name = "Force a password change at next sign-in",
        .why = "After a suspected exposure. Does not set a password — it requires the user\n"
               "    to choose a new one, which leaves no shared secret lying around.",
        .needs = "ActiveDirectory module, rights to reset passwords",
        .destructive = true,
        .params = {
            {.name = "group", .label = "Apply to members of group", .example = "Finance"},
        },
        .body = R"ps1($Group = "<<group>>"
# Each user among the members, read for its password setting. A member Get-ADUser
# cannot find (in another domain, or deleted meanwhile) is named apart; the others go on.
$members = @()
$unread = @()
foreach ($m in @(Get-ADGroupMember -Identity $Group -Recursive | Where-Object { $_.objectClass -eq 'user' })) {
    try { $members += Get-ADUser -Identity $m -Properties PasswordNeverExpires -ErrorAction Stop }
    catch { $unread += [pscustomobject]@{ Name=$m.Name; SamAccountName=$m.SamAccountName; Reason=$_.Exception.Message } }
}

# Sign-in never asks an account whose password never expires for a new one, whatever
# is set here, so those accounts are named apart and left as they are.
$neverExpires = @($members | Where-Object { $_.PasswordNeverExpires })
$members = @($members | Where-Object { -not $_.PasswordNeverExpires })

"This will force $($members.Count) user(s) in '$Group' to change their password."
$members | Select-Object Name, SamAccountName | Format-Table -AutoSize
if ($neverExpires.Count -gt 0) {
    "Not forced: $($neverExpires.Count) user(s) whose password never expires. Sign-in does"
    "not ask them for a new one; clear Password never expires on them first."
    $neverExpires | Select-Object Name, SamAccountName | Format-Table -AutoSize
}
if ($unread.Count -gt 0) {
    "Not read: $($unread.Count) member(s) that Get-ADUser could not find (in another domain, or"
    "deleted meanwhile). Nothing is done to them."
    $unread | Select-Object Name, SamAccountName, Reason | Format-Table -AutoSize
}

foreach ($m in $members) {
    Set-ADUser -Identity $m.SamAccountName -ChangePasswordAtLogon $true -WhatIf
}

# Revoking existing sessions matters as much as the password itself; a stolen
# token keeps working otherwise. Cloud side, once the above has run for real:
# foreach ($m in $members) { Revoke-MgUserSignInSession -UserId "$($m.SamAccountName)@YOUR-MAIL-DOMAIN.example" }
)ps1",
    },
    {
        .id = "empty-groups",
        .name = "Find empty and unused groups",
        .why = "Groups with no members accumulate for years and make every permissions\n"
               "    review harder than it needs to be.",
        .needs = "ActiveDirectory module (read only)",
        .destructive = false,
        .params = {},
        .body = R"ps1($empty = Get-ADGroup -Filter * -Properties Members, whenCreated, Description |
    Where-Object { $_.Members.Count -eq 0 } |
    Where-Object {
        # The member attribute never lists the accounts whose primary group this is
        # (Domain Users, Domain Computers and the like): ask for those accounts too.
        $rid = "$($_.SID)".Split('-')[-1]
        -not (Get-ADObject -LDAPFilter "(primaryGroupID=$rid)" -ResultSetSize 1)
    }

"Found $(@($empty).Count) group(s) with no members."
$empty | Select-Object Name, GroupCategory, GroupScope, whenCreated, Description |
    Sort-Object whenCreated |
    Format-Table -AutoSize

# Removal is deliberately left commented. Check each one is genuinely unused —
# a group can be empty and still be referenced by a GPO or a file ACL.
# $empty | ForEach-Object { Remove-ADGroup -Identity $_ -Confirm:$false -WhatIf }
)ps1",
    },
});
// clang-format on

// Defined after TEMPLATES in the same file, so that it is built from the
// finished catalogue.
const std::map<std::string, const Template*, std::less<>> BY_ID = [] {
    std::map<std::string, const Template*, std::less<>> by_id;
    for (const Template& entry : TEMPLATES)
        by_id.emplace(entry.id, &entry);
    return by_id;
}();

} // namespace tvbase::psgen
