<#
Stand-ins for the cmdlets the generated scripts call, so that a script runs to
its end on a machine with no directory, mailbox or tenant behind it.

Each stand-in is declared from the cmdlet's documented syntax (the lines under
"Syntax" in its help, one line per parameter set, copied into $DocumentedSyntax
below): the same parameter names, switches, mandatory and positional
parameters and parameter sets, and -WhatIf/-Confirm only where the real cmdlet
has them. A script that passes a parameter the real cmdlet lacks, or -WhatIf to
a cmdlet without it, therefore fails here as it would on Windows. Values are
typed [object], since the module types (ADUser, MailboxIdParameter ...) do not
exist here. Where only part of a cmdlet's parameters is listed, the rest are
missing, never invented: a script that uses one fails until it is added.

Export-Csv and Get-ChildItem are the real cmdlets behind a recording front
with their real parameters; everything else answers with small fixture
objects chosen so that every branch of every script runs.

A stand-in fails as its real cmdlet does when its answer returns an error made
by New-StandInError: a terminating one ends the cmdlet's statement (as the
directory module's cmdlets do when the server is down), any other one is
written and the cmdlet goes on (as Get-ChildItem does for each folder it may
not read). Remove-StandIn takes a stand-in away, as when its module is not
installed, until the next Reset-StandIns.

Use from a Pester file:

    Import-Module "$PSScriptRoot/StandIns.psm1" -Force
    Reset-StandIns                       # empty call log, default answers
    Set-StandInAnswer Get-ADUser { param($Call) [pscustomobject]@{ Name = 'x' } }
    Invoke-ScriptWithStandIns -Script $text   # throws on the first error
    Get-StandInCall -Name Disable-ADAccount   # Name, ParameterSet, Bound, Changes
    Set-StandInAnswer Get-ADUser { New-StandInError 'Unable to contact the server.' 'ActiveDirectoryServer:0' -Terminating }
    Remove-StandIn Get-Mailbox               # "The term 'Get-Mailbox' is not recognized ..."
    Add-StandIn 'Get-ADObject -Filter <String> [-Properties <String[]>] [<CommonParameters>]'

An answer is a script block that gets the call (Name, ParameterSet and Bound,
a copy of the bound parameters) and whose output is the stand-in's output; it
runs once per pipeline object. Set-StandInAnswer Export-Csv $null (or
Get-ChildItem) keeps the call in the log but leaves the real cmdlet out, for
values that are no usable path; a script block answers in its place. Scripts
run inside this module, so the stand-ins are seen by the script and by no one
else (Pester keeps its real cmdlets). Invoke-TvCanary is a stand-in too: a test puts a call of it into a
value, and a call in the log means the value became code.
#>

Set-StrictMode -Version 3.0

# One documented syntax line per parameter set, optionally "SetName: " first.
$DocumentedSyntax = [ordered]@{
    # ActiveDirectory module
    'Get-ADUser' = @(
        'Filter: Get-ADUser -Filter <String> [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-Properties <String[]>] [-ResultPageSize <Int32>] [-ResultSetSize <Int32>] [-SearchBase <String>] [-SearchScope <ADSearchScope>] [-Server <String>] [<CommonParameters>]'
        'Identity: Get-ADUser [-Identity] <ADUser> [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-Partition <String>] [-Properties <String[]>] [-Server <String>] [<CommonParameters>]'
        'LdapFilter: Get-ADUser -LDAPFilter <String> [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-Properties <String[]>] [-ResultPageSize <Int32>] [-ResultSetSize <Int32>] [-SearchBase <String>] [-SearchScope <ADSearchScope>] [-Server <String>] [<CommonParameters>]'
    )
    'Get-ADComputer' = @(
        'Filter: Get-ADComputer -Filter <String> [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-Properties <String[]>] [-ResultPageSize <Int32>] [-ResultSetSize <Int32>] [-SearchBase <String>] [-SearchScope <ADSearchScope>] [-Server <String>] [<CommonParameters>]'
        'Identity: Get-ADComputer [-Identity] <ADComputer> [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-Partition <String>] [-Properties <String[]>] [-Server <String>] [<CommonParameters>]'
        'LdapFilter: Get-ADComputer -LDAPFilter <String> [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-Properties <String[]>] [-ResultPageSize <Int32>] [-ResultSetSize <Int32>] [-SearchBase <String>] [-SearchScope <ADSearchScope>] [-Server <String>] [<CommonParameters>]'
    )
    'Get-ADGroup' = @(
        'Filter: Get-ADGroup -Filter <String> [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-Properties <String[]>] [-ResultPageSize <Int32>] [-ResultSetSize <Int32>] [-SearchBase <String>] [-SearchScope <ADSearchScope>] [-Server <String>] [-ShowMemberTimeToLive] [<CommonParameters>]'
        'Identity: Get-ADGroup [-Identity] <ADGroup> [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-Partition <String>] [-Properties <String[]>] [-Server <String>] [-ShowMemberTimeToLive] [<CommonParameters>]'
        'LdapFilter: Get-ADGroup -LDAPFilter <String> [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-Properties <String[]>] [-ResultPageSize <Int32>] [-ResultSetSize <Int32>] [-SearchBase <String>] [-SearchScope <ADSearchScope>] [-Server <String>] [-ShowMemberTimeToLive] [<CommonParameters>]'
    )
    'Get-ADGroupMember' = @(
        'Get-ADGroupMember [-Identity] <ADGroup> [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-Partition <String>] [-Recursive] [-Server <String>] [<CommonParameters>]'
    )
    'Get-ADObject' = @(
        'Filter: Get-ADObject -Filter <String> [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-IncludeDeletedObjects] [-Properties <String[]>] [-ResultPageSize <Int32>] [-ResultSetSize <Int32>] [-SearchBase <String>] [-SearchScope <ADSearchScope>] [-Server <String>] [<CommonParameters>]'
        'Identity: Get-ADObject [-Identity] <ADObject> [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-IncludeDeletedObjects] [-Partition <String>] [-Properties <String[]>] [-Server <String>] [<CommonParameters>]'
        'LdapFilter: Get-ADObject -LDAPFilter <String> [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-IncludeDeletedObjects] [-Properties <String[]>] [-ResultPageSize <Int32>] [-ResultSetSize <Int32>] [-SearchBase <String>] [-SearchScope <ADSearchScope>] [-Server <String>] [<CommonParameters>]'
    )
    'Get-ADPrincipalGroupMembership' = @(
        'Get-ADPrincipalGroupMembership [-Identity] <ADPrincipal> [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-Partition <String>] [-ResourceContextPartition <String>] [-ResourceContextServer <String>] [-Server <String>] [<CommonParameters>]'
    )
    'Disable-ADAccount' = @(
        'Disable-ADAccount [-WhatIf] [-Confirm] [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-Identity] <ADAccount> [-Partition <String>] [-PassThru] [-Server <String>] [<CommonParameters>]'
    )
    'Enable-ADAccount' = @(
        'Enable-ADAccount [-WhatIf] [-Confirm] [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-Identity] <ADAccount> [-Partition <String>] [-PassThru] [-Server <String>] [<CommonParameters>]'
    )
    'Remove-ADComputer' = @(
        'Remove-ADComputer [-WhatIf] [-Confirm] [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-Identity] <ADComputer> [-Partition <String>] [-Server <String>] [<CommonParameters>]'
    )
    'Remove-ADGroup' = @(
        'Remove-ADGroup [-WhatIf] [-Confirm] [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-Identity] <ADGroup> [-Partition <String>] [-Server <String>] [<CommonParameters>]'
    )
    'Remove-ADGroupMember' = @(
        'Remove-ADGroupMember [-WhatIf] [-Confirm] [-AuthType <ADAuthType>] [-Credential <PSCredential>] [-Identity] <ADGroup> [-Members] <ADPrincipal[]> [-Partition <String>] [-PassThru] [-Server <String>] [-DisablePermissiveModify] [<CommonParameters>]'
    )
    'Set-ADUser' = @(
        'Identity: Set-ADUser [-WhatIf] [-Confirm] [-AccountExpirationDate <DateTime>] [-AccountNotDelegated <Boolean>] [-Add <Hashtable>] [-AllowReversiblePasswordEncryption <Boolean>] [-AuthenticationPolicy <ADAuthenticationPolicy>] [-AuthenticationPolicySilo <ADAuthenticationPolicySilo>] [-AuthType <ADAuthType>] [-CannotChangePassword <Boolean>] [-Certificates <Hashtable>] [-ChangePasswordAtLogon <Boolean>] [-City <String>] [-Clear <String[]>] [-Company <String>] [-CompoundIdentitySupported <Boolean>] [-Country <String>] [-Credential <PSCredential>] [-Department <String>] [-Description <String>] [-DisplayName <String>] [-Division <String>] [-EmailAddress <String>] [-EmployeeID <String>] [-EmployeeNumber <String>] [-Enabled <Boolean>] [-Fax <String>] [-GivenName <String>] [-HomeDirectory <String>] [-HomeDrive <String>] [-HomePage <String>] [-HomePhone <String>] [-Identity] <ADUser> [-Initials <String>] [-KerberosEncryptionType <ADKerberosEncryptionType>] [-LogonWorkstations <String>] [-Manager <ADUser>] [-MobilePhone <String>] [-Office <String>] [-OfficePhone <String>] [-Organization <String>] [-OtherName <String>] [-Partition <String>] [-PassThru] [-PasswordNeverExpires <Boolean>] [-PasswordNotRequired <Boolean>] [-POBox <String>] [-PostalCode <String>] [-PrincipalsAllowedToDelegateToAccount <ADPrincipal[]>] [-ProfilePath <String>] [-Remove <Hashtable>] [-Replace <Hashtable>] [-SamAccountName <String>] [-ScriptPath <String>] [-Server <String>] [-ServicePrincipalNames <Hashtable>] [-SmartcardLogonRequired <Boolean>] [-State <String>] [-StreetAddress <String>] [-Surname <String>] [-Title <String>] [-TrustedForDelegation <Boolean>] [-UserPrincipalName <String>] [<CommonParameters>]'
        'Instance: Set-ADUser [-WhatIf] [-Confirm] [-AuthType <ADAuthType>] [-Credential <PSCredential>] -Instance <ADUser> [-PassThru] [-SamAccountName <String>] [-Server <String>] [<CommonParameters>]'
    )
    # ExchangeOnlineManagement module
    'Connect-ExchangeOnline' = @(
        'Connect-ExchangeOnline [[-ConnectionUri] <String>] [[-AzureADAuthorizationEndpointUri] <String>] [[-ExchangeEnvironmentName] <ExchangeEnvironment>] [[-PSSessionOption] <PSSessionOption>] [[-DelegatedOrganization] <String>] [[-Prefix] <String>] [[-CommandName] <String[]>] [[-FormatTypeName] <String[]>] [-AccessToken <String>] [-AppId <String>] [-BypassMailboxAnchoring] [-Certificate <X509Certificate2>] [-CertificateFilePath <String>] [-CertificatePassword <SecureString>] [-CertificateThumbprint <String>] [-Credential <PSCredential>] [-Device] [-EnableErrorReporting] [-InlineCredential] [-LoadCmdletHelp] [-LogDirectoryPath <String>] [-LogLevel <LogLevel>] [-ManagedIdentity] [-ManagedIdentityAccountId <String>] [-Organization <String>] [-PageSize <UInt32>] [-ShowBanner] [-ShowProgress <Boolean>] [-SigningCertificate <X509Certificate2>] [-SkipLoadingCmdletHelp] [-SkipLoadingFormatData] [-TrackPerformance <Boolean>] [-UseMultithreading <Boolean>] [-UserPrincipalName <String>] [<CommonParameters>]'
    )
    'Disconnect-ExchangeOnline' = @(
        'ConnectionId: Disconnect-ExchangeOnline [-ConnectionId <String[]>] [-WhatIf] [-Confirm] [<CommonParameters>]'
        'ModulePrefix: Disconnect-ExchangeOnline [-ModulePrefix <String[]>] [-WhatIf] [-Confirm] [<CommonParameters>]'
    )
    'Get-ConnectionInformation' = @(
        'ConnectionId: Get-ConnectionInformation [-ConnectionId <String[]>] [<CommonParameters>]'
        'ModulePrefix: Get-ConnectionInformation [-ModulePrefix <String[]>] [<CommonParameters>]'
    )
    'Get-Mailbox' = @(
        'AnrSet: Get-Mailbox [-Anr <String>] [-Arbitration] [-Archive] [-AuditLog] [-AuxAuditLog] [-Filter <String>] [-GroupMailbox] [-InactiveMailboxOnly] [-IncludeAcceptMessagesOnlyFromDLMembersWithDisplayNames] [-IncludeAcceptMessagesOnlyFromSendersOrMembersWithDisplayNames] [-IncludeAcceptMessagesOnlyFromWithDisplayNames] [-IncludeEmailAddressDisplayNames] [-IncludeForwardingAddressWithDisplayNames] [-IncludeGrantSendOnBehalfToWithDisplayNames] [-IncludeInactiveMailbox] [-IncludeRejectMessagesFromDLMembersWithDisplayNames] [-IncludeRejectMessagesFromSendersOrMembersWithDisplayNames] [-IncludeRejectMessagesFromWithDisplayNames] [-Migration] [-PublicFolder] [-RecipientTypeDetails <RecipientTypeDetails[]>] [-ResultSize <Unlimited>] [-SoftDeletedMailbox] [-SortBy <String>] [<CommonParameters>]'
        'Identity: Get-Mailbox [[-Identity] <MailboxIdParameter>] [-Arbitration] [-Archive] [-AuditLog] [-AuxAuditLog] [-Filter <String>] [-GroupMailbox] [-InactiveMailboxOnly] [-IncludeAcceptMessagesOnlyFromDLMembersWithDisplayNames] [-IncludeAcceptMessagesOnlyFromSendersOrMembersWithDisplayNames] [-IncludeAcceptMessagesOnlyFromWithDisplayNames] [-IncludeEmailAddressDisplayNames] [-IncludeForwardingAddressWithDisplayNames] [-IncludeGrantSendOnBehalfToWithDisplayNames] [-IncludeInactiveMailbox] [-IncludeRejectMessagesFromDLMembersWithDisplayNames] [-IncludeRejectMessagesFromSendersOrMembersWithDisplayNames] [-IncludeRejectMessagesFromWithDisplayNames] [-Migration] [-PublicFolder] [-RecipientTypeDetails <RecipientTypeDetails[]>] [-ResultSize <Unlimited>] [-SoftDeletedMailbox] [-SortBy <String>] [<CommonParameters>]'
        'MailboxPlanSet: Get-Mailbox [-MailboxPlan <MailboxPlanIdParameter>] [-Arbitration] [-Archive] [-AuditLog] [-AuxAuditLog] [-Filter <String>] [-GroupMailbox] [-InactiveMailboxOnly] [-IncludeInactiveMailbox] [-Migration] [-PublicFolder] [-RecipientTypeDetails <RecipientTypeDetails[]>] [-ResultSize <Unlimited>] [-SoftDeletedMailbox] [-SortBy <String>] [<CommonParameters>]'
    )
    'Get-MailboxPermission' = @(
        'Owner: Get-MailboxPermission [-Identity] <MailboxIdParameter> [-Owner] [-Credential <PSCredential>] [-DomainController <Fqdn>] [-GroupMailbox] [-IncludeUserWithDisplayName] [-ReadFromDomainController] [-ResultSize <Unlimited>] [-UseCustomRouting] [<CommonParameters>]'
        'AccessRights: Get-MailboxPermission [-Identity] <MailboxIdParameter> [-User <SecurityPrincipalIdParameter>] [-SoftDeletedMailbox] [-Credential <PSCredential>] [-DomainController <Fqdn>] [-GroupMailbox] [-IncludeSoftDeletedUserPermissions] [-IncludeUnresolvedPermissions] [-IncludeUserWithDisplayName] [-ReadFromDomainController] [-ResultSize <Unlimited>] [-UseCustomRouting] [<CommonParameters>]'
    )
    'Get-RecipientPermission' = @(
        'Get-RecipientPermission [[-Identity] <RecipientIdParameter>] [-AccessRights <MultiValuedProperty>] [-ReadFromDomainController] [-ResultSize <Unlimited>] [-Trustee <SecurityPrincipalIdParameter>] [<CommonParameters>]'
    )
    'Get-MailboxStatistics' = @(
        'Identity: Get-MailboxStatistics [-Identity] <GeneralMailboxOrMailUserIdParameter> [-Archive] [-CopyOnServer <ServerIdParameter>] [-DomainController <Fqdn>] [-IncludeMoveHistory] [-IncludeMoveReport] [-IncludeQuarantineDetails] [-IncludeSoftDeletedRecipients] [-NoADLookup] [<CommonParameters>]'
    )
    # Microsoft.Graph modules
    'Connect-MgGraph' = @(
        'UserParameterSet: Connect-MgGraph [[-Scopes] <String[]>] [[-ClientId] <String>] [-TenantId <String>] [-ContextScope <ContextScope>] [-Environment <String>] [-UseDeviceCode] [-ClientTimeout <Double>] [-NoWelcome] [<CommonParameters>]'
        'AppCertificateParameterSet: Connect-MgGraph [-ClientId] <String> [[-CertificateSubjectName] <String>] [[-CertificateThumbprint] <String>] [-SendCertificateChain <Boolean>] [-Certificate <X509Certificate2>] [-TenantId <String>] [-ContextScope <ContextScope>] [-Environment <String>] [-ClientTimeout <Double>] [-NoWelcome] [<CommonParameters>]'
        'IdentityParameterSet: Connect-MgGraph [[-ClientId] <String>] [-ContextScope <ContextScope>] [-Environment <String>] [-ClientTimeout <Double>] [-Identity] [-NoWelcome] [<CommonParameters>]'
        'AppSecretCredentialParameterSet: Connect-MgGraph [-ClientSecretCredential <PSCredential>] [-TenantId <String>] [-ContextScope <ContextScope>] [-Environment <String>] [-ClientTimeout <Double>] [-NoWelcome] [<CommonParameters>]'
        'AccessTokenParameterSet: Connect-MgGraph [-AccessToken] <SecureString> [-Environment <String>] [-ClientTimeout <Double>] [-NoWelcome] [<CommonParameters>]'
        'EnvironmentVariableParameterSet: Connect-MgGraph [-ContextScope <ContextScope>] [-Environment <String>] [-ClientTimeout <Double>] [-EnvironmentVariable] [-NoWelcome] [<CommonParameters>]'
    )
    'Disconnect-MgGraph' = @('Disconnect-MgGraph [<CommonParameters>]')
    'Get-MgContext' = @('Get-MgContext [<CommonParameters>]')
    'Get-MgUser' = @(
        'List: Get-MgUser [-ExpandProperty <String[]>] [-Property <String[]>] [-Filter <String>] [-Search <String>] [-Sort <String[]>] [-Top <Int32>] [-ConsistencyLevel <String>] [-ResponseHeadersVariable <String>] [-Headers <IDictionary>] [-PageSize <Int32>] [-All] [-CountVariable <String>] [<CommonParameters>]'
        'Get: Get-MgUser -UserId <String> [-ExpandProperty <String[]>] [-Property <String[]>] [-ResponseHeadersVariable <String>] [-Headers <IDictionary>] [<CommonParameters>]'
        'GetViaIdentity: Get-MgUser -InputObject <IUsersIdentity> [-ExpandProperty <String[]>] [-Property <String[]>] [-ResponseHeadersVariable <String>] [-Headers <IDictionary>] [<CommonParameters>]'
    )
    'Get-MgSubscribedSku' = @(
        'List: Get-MgSubscribedSku [-ExpandProperty <String[]>] [-Property <String[]>] [-Filter <String>] [-Search <String>] [-Sort <String[]>] [-Top <Int32>] [-ResponseHeadersVariable <String>] [-Headers <IDictionary>] [-PageSize <Int32>] [-All] [-CountVariable <String>] [<CommonParameters>]'
        'Get: Get-MgSubscribedSku -SubscribedSkuId <String> [-ExpandProperty <String[]>] [-Property <String[]>] [-ResponseHeadersVariable <String>] [-Headers <IDictionary>] [<CommonParameters>]'
        'GetViaIdentity: Get-MgSubscribedSku -InputObject <IIdentityDirectoryManagementIdentity> [-ExpandProperty <String[]>] [-Property <String[]>] [-ResponseHeadersVariable <String>] [-Headers <IDictionary>] [<CommonParameters>]'
    )
    'Revoke-MgUserSignInSession' = @(
        'Revoke: Revoke-MgUserSignInSession -UserId <String> [-ResponseHeadersVariable <String>] [-Headers <IDictionary>] [-WhatIf] [-Confirm] [<CommonParameters>]'
        'RevokeViaIdentity: Revoke-MgUserSignInSession -InputObject <IUsersActionsIdentity> [-ResponseHeadersVariable <String>] [-Headers <IDictionary>] [-WhatIf] [-Confirm] [<CommonParameters>]'
    )
    # Windows PowerShell modules that PowerShell on Linux lacks
    'Get-WinEvent' = @(
        'GetLogSet: Get-WinEvent [[-LogName] <String[]>] [-MaxEvents <Int64>] [-ComputerName <String>] [-Credential <PSCredential>] [-FilterXPath <String>] [-Force] [-Oldest] [<CommonParameters>]'
        'ListLogSet: Get-WinEvent [-ListLog] <String[]> [-ComputerName <String>] [-Credential <PSCredential>] [-Force] [<CommonParameters>]'
        'ListProviderSet: Get-WinEvent [-ListProvider] <String[]> [-ComputerName <String>] [-Credential <PSCredential>] [<CommonParameters>]'
        'GetProviderSet: Get-WinEvent [-ProviderName] <String[]> [-MaxEvents <Int64>] [-ComputerName <String>] [-Credential <PSCredential>] [-FilterXPath <String>] [-Force] [-Oldest] [<CommonParameters>]'
        'FileSet: Get-WinEvent [-Path] <String[]> [-MaxEvents <Int64>] [-Credential <PSCredential>] [-FilterXPath <String>] [-Oldest] [<CommonParameters>]'
        'HashQuerySet: Get-WinEvent [-MaxEvents <Int64>] [-ComputerName <String>] [-Credential <PSCredential>] [-FilterHashtable] <Hashtable[]> [-Force] [-Oldest] [<CommonParameters>]'
        'XmlQuerySet: Get-WinEvent [-MaxEvents <Int64>] [-ComputerName <String>] [-Credential <PSCredential>] [-FilterXml] <XmlDocument> [-Oldest] [<CommonParameters>]'
    )
    'Get-LocalGroup' = @(
        'Default: Get-LocalGroup [[-Name] <String[]>] [<CommonParameters>]'
        'SecurityIdentifier: Get-LocalGroup [[-SID] <SecurityIdentifier[]>] [<CommonParameters>]'
    )
    'Get-LocalGroupMember' = @(
        'Group: Get-LocalGroupMember [-Group] <LocalGroup> [[-Member] <String>] [<CommonParameters>]'
        'Default: Get-LocalGroupMember [-Name] <String> [[-Member] <String>] [<CommonParameters>]'
        'SecurityIdentifier: Get-LocalGroupMember [-SID] <SecurityIdentifier> [[-Member] <String>] [<CommonParameters>]'
    )
    # Remoting: the real one would open a session to each computer.
    'Invoke-Command' = @(
        'InProcess: Invoke-Command [-ScriptBlock] <ScriptBlock> [-NoNewScope] [-InputObject <PSObject>] [-ArgumentList <Object[]>] [<CommonParameters>]'
        'Session: Invoke-Command [[-Session] <PSSession[]>] [-ThrottleLimit <Int32>] [-AsJob] [-HideComputerName] [-JobName <String>] [-ScriptBlock] <ScriptBlock> [-RemoteDebug] [-InputObject <PSObject>] [-ArgumentList <Object[]>] [<CommonParameters>]'
        'ComputerName: Invoke-Command [[-ComputerName] <String[]>] [-Credential <PSCredential>] [-Port <Int32>] [-UseSSL] [-ConfigurationName <String>] [-ApplicationName <String>] [-ThrottleLimit <Int32>] [-AsJob] [-InDisconnectedSession] [-SessionName <String[]>] [-HideComputerName] [-JobName <String>] [-ScriptBlock] <ScriptBlock> [-SessionOption <PSSessionOption>] [-Authentication <AuthenticationMechanism>] [-EnableNetworkAccess] [-RemoteDebug] [-InputObject <PSObject>] [-ArgumentList <Object[]>] [-CertificateThumbprint <String>] [<CommonParameters>]'
        'FilePathComputerName: Invoke-Command [[-ComputerName] <String[]>] [-FilePath] <String> [-Credential <PSCredential>] [-Port <Int32>] [-UseSSL] [-ConfigurationName <String>] [-ApplicationName <String>] [-ThrottleLimit <Int32>] [-AsJob] [-InDisconnectedSession] [-SessionName <String[]>] [-HideComputerName] [-JobName <String>] [-SessionOption <PSSessionOption>] [-Authentication <AuthenticationMechanism>] [-EnableNetworkAccess] [-RemoteDebug] [-InputObject <PSObject>] [-ArgumentList <Object[]>] [<CommonParameters>]'
    )
    # Called only by a value that became code.
    'Invoke-TvCanary' = @('Invoke-TvCanary [<CommonParameters>]')
}

# Cmdlets of PowerShell itself the scripts call with a user's value: the real
# cmdlet runs behind a front that records each call.
$RecordedRealCmdlets = @('Microsoft.PowerShell.Utility\Export-Csv', 'Microsoft.PowerShell.Management\Get-ChildItem')

$script:Calls = [System.Collections.Generic.List[object]]::new()
$script:Answers = @{}
$script:ChangingCommands = [System.Collections.Generic.HashSet[string]]::new([StringComparer]::OrdinalIgnoreCase)
$script:StandInNames = [System.Collections.Generic.List[string]]::new()
$script:Removed = [System.Collections.Generic.HashSet[string]]::new()

# An error an answer gives in place of output (see New-StandInError).
class StandInError {
    [System.Management.Automation.ErrorRecord] $Record
    [bool] $Terminating
}

# --- Declaring stand-ins -----------------------------------------------------

# One parameter set of a syntax line: its parameters in order, each with
# whether it is a switch, mandatory, positional.
function ConvertFrom-SyntaxLine([string] $Line) {
    $setName = $null
    if ($Line -match '^(\w+):\s+(.*)$') { $setName = $Matches[1]; $Line = $Matches[2] }
    $command, $rest = $Line -split '\s+', 2
    $parameters = [System.Collections.Generic.List[object]]::new()
    $whatIf = $false
    $position = 0
    # [[-Name] <T>]  [-Name] <T>  -Name <T>  [-Name <T>]  [-Name]
    $pattern = '\[\[-(?<pos_opt>\w+)\]\s+<[^>]+>\]|\[-(?<pos_req>\w+)\]\s+<[^>]+>|(?<!\[)-(?<named_req>\w+)\s+<[^>]+>|\[-(?<named_opt>\w+)\s+<[^>]+>\]|\[-(?<switch>\w+)\]'
    foreach ($m in [regex]::Matches($rest, $pattern)) {
        $g = $m.Groups
        $p = if ($g['pos_opt'].Success) { @{ Name = $g['pos_opt'].Value; Switch = $false; Mandatory = $false; Position = $position++ } }
        elseif ($g['pos_req'].Success) { @{ Name = $g['pos_req'].Value; Switch = $false; Mandatory = $true; Position = $position++ } }
        elseif ($g['named_req'].Success) { @{ Name = $g['named_req'].Value; Switch = $false; Mandatory = $true; Position = $null } }
        elseif ($g['named_opt'].Success) { @{ Name = $g['named_opt'].Value; Switch = $false; Mandatory = $false; Position = $null } }
        else { @{ Name = $g['switch'].Value; Switch = $true; Mandatory = $false; Position = $null } }
        if ($p.Name -in 'WhatIf', 'Confirm') { $whatIf = $true; continue }
        $parameters.Add($p)
    }
    [pscustomobject]@{ Command = $command; Set = $setName; Parameters = $parameters; WhatIf = $whatIf }
}

# The text of a function with the parameters of every set in `sets`.
function New-StandInText([string] $Name, [object[]] $Sets, [string] $Pipeline, [string] $Body) {
    $multi = $Sets.Count -gt 1
    $byName = [ordered]@{}
    foreach ($set in $Sets) {
        foreach ($p in $set.Parameters) {
            if (-not $byName.Contains($p.Name)) { $byName[$p.Name] = [System.Collections.Generic.List[string]]::new() }
            $parts = @()
            if ($multi) { $parts += "ParameterSetName='$($set.Set)'" }
            if ($p.Mandatory) { $parts += 'Mandatory=$true' }
            if ($null -ne $p.Position) { $parts += "Position=$($p.Position)" }
            if ($p.Name -eq $Pipeline) { $parts += 'ValueFromPipeline=$true', 'ValueFromPipelineByPropertyName=$true' }
            $byName[$p.Name].Add("[Parameter($($parts -join ', '))]")
            $byName[$p.Name + ':switch'] = $p.Switch
        }
    }
    $declarations = foreach ($key in @($byName.Keys)) {
        if ($key.EndsWith(':switch')) { continue }
        $type = if ($byName[$key + ':switch']) { '[switch]' } else { '[object]' }
        "        $(($byName[$key] | Select-Object -Unique) -join ' ') $type `$$key"
    }
    $binding = @('PositionalBinding=$false')
    if ($Sets[0].WhatIf) { $binding += 'SupportsShouldProcess=$true' }
    if ($multi) { $binding += "DefaultParameterSetName='$($Sets[0].Set)'" }
    @"
function $Name {
    [CmdletBinding($($binding -join ', '))]
    param(
$($declarations -join ",`n")
    )
$Body
}
"@
}

$StandInBody = @'
    process { Invoke-StandInAnswer (New-StandInCall $MyInvocation.MyCommand.Name $PSCmdlet.ParameterSetName $PSBoundParameters) $PSCmdlet }
'@

# Pipeline input of the documented stand-ins: the parameter that takes it.
$PipelineParameter = @{ 'Get-MailboxStatistics' = 'Identity'; 'Get-ADGroupMember' = 'Identity'; 'Get-ADUser' = 'Identity' }

<#
.SYNOPSIS
Declares a stand-in from documented syntax lines, one per parameter set
("SetName: " before a line names its set). A stand-in of the same name is
replaced. Its default answer is nothing until Set-StandInAnswer gives one.
#>
function Add-StandIn {
    param([Parameter(Mandatory)] [string[]] $Syntax, [string] $PipelineParameter)
    $sets = @($Syntax | ForEach-Object { ConvertFrom-SyntaxLine $_ })
    $name = $sets[0].Command
    $text = New-StandInText $name $sets $PipelineParameter $StandInBody
    . ([scriptblock]::Create(($text -replace '^function ', 'function script:')))
    if ($sets[0].WhatIf) { [void]$script:ChangingCommands.Add($name) }
    if (-not $script:StandInNames.Contains($name)) { $script:StandInNames.Add($name) }
}

# A front for a real cmdlet with its own parameters (names, sets, positions,
# switches, pipeline) that records each call, then runs the real cmdlet, or
# nothing when its answer was set to $null, or the answer's script block once.
function Add-RecordedRealCmdlet([string] $FullName) {
    $real = Get-Command $FullName -CommandType Cmdlet
    $sets = foreach ($set in $real.ParameterSets) {
        $parameters = foreach ($p in $set.Parameters) {
            if ($p.Name -in [System.Management.Automation.Cmdlet]::CommonParameters -or
                $p.Name -in [System.Management.Automation.Cmdlet]::OptionalCommonParameters) { continue }
            @{ Name = $p.Name; Switch = $p.ParameterType -eq [switch]; Mandatory = $p.IsMandatory
               Position = if ($p.Position -ge 0) { $p.Position } else { $null }; Pipeline = $p.ValueFromPipeline }
        }
        [pscustomobject]@{ Command = $real.Name; Set = $set.Name; Parameters = @($parameters)
                           WhatIf = $real.Parameters.ContainsKey('WhatIf') }
    }
    $pipeline = ($real.Parameters.Values | Where-Object { $_.Attributes.ValueFromPipeline -contains $true } |
        Select-Object -First 1).Name
    $body = @"
    begin {
        `$call = New-StandInCall `$MyInvocation.MyCommand.Name `$PSCmdlet.ParameterSetName `$PSBoundParameters
        `$answer = `$script:Answers['$($real.Name)']
        `$pipe = `$null
        if (`$answer -isnot [scriptblock]) {
            `$forward = @{} + `$PSBoundParameters
            `$sink = if (`$answer -eq 'real') { { & '$FullName' @forward } } else { { Microsoft.PowerShell.Core\Out-Null } }
            `$pipe = `$sink.GetSteppablePipeline(`$MyInvocation.CommandOrigin)
            `$pipe.Begin(`$PSCmdlet)
        }
    }
    process { if (`$pipe) { if (`$MyInvocation.ExpectingInput) { `$pipe.Process(`$_) } else { `$pipe.Process() } } }
    end { if (`$pipe) { `$pipe.End() } else { Invoke-StandInAnswer `$call `$PSCmdlet } }
"@
    $text = New-StandInText $real.Name @($sets) $pipeline $body
    # The real sets can differ in what a parameter takes from the pipeline;
    # the front takes it wherever the real cmdlet does in any set.
    . ([scriptblock]::Create(($text -replace '^function ', 'function script:')))
    # Writing the report the user asked for is not a change -WhatIf guards.
    if (-not $script:StandInNames.Contains($real.Name)) { $script:StandInNames.Add($real.Name) }
}

# --- Calls and answers -------------------------------------------------------

function New-StandInCall([string] $Name, [string] $Set, [System.Collections.IDictionary] $Bound) {
    $call = [pscustomobject]@{
        Name = $Name; ParameterSet = $Set; Bound = @{} + $Bound
        Changes = $script:ChangingCommands.Contains($Name)
    }
    $script:Calls.Add($call)
    $call
}

# The answer's output for `Call`, with each error in it reported through
# `Cmdlet`, the stand-in's own: terminating, or written for its caller.
function Invoke-StandInAnswer($Call, [System.Management.Automation.PSCmdlet] $Cmdlet) {
    $answer = $script:Answers[$Call.Name]
    if ($answer -isnot [scriptblock]) { return }
    foreach ($item in @(& $answer $Call)) {
        if ($item -isnot [StandInError]) { $item; continue }
        if ($item.Terminating) { $Cmdlet.ThrowTerminatingError($item.Record) }
        $Cmdlet.WriteError($item.Record)
    }
}

<#
.SYNOPSIS
An error for an answer to give among or in place of its output, with the
message, error id, category, target and exception type of the real cmdlet's.
-Terminating: it ends the cmdlet's statement, as ThrowTerminatingError does
(a script goes on past it unless it stops at errors). Otherwise the cmdlet
writes it and goes on; the caller's -ErrorAction decides what follows.
#>
function New-StandInError {
    param(
        [Parameter(Mandatory, Position = 0)] [string] $Message,
        [Parameter(Mandatory, Position = 1)] [string] $ErrorId,
        [System.Management.Automation.ErrorCategory] $Category = 'NotSpecified',
        $TargetObject,
        [type] $ExceptionType = [System.Exception],
        [switch] $Terminating
    )
    $exception = $ExceptionType::new($Message)
    [StandInError]@{
        Record = [System.Management.Automation.ErrorRecord]::new($exception, $ErrorId, $Category, $TargetObject)
        Terminating = $Terminating.IsPresent
    }
}

<#
.SYNOPSIS
Takes the stand-in `Name` away until the next Reset-StandIns, as when its
module is not installed or not connected: a script that calls it finds no
such command.
#>
function Remove-StandIn([Parameter(Mandatory)] [string] $Name) {
    if (-not $DocumentedSyntax.Contains($Name)) { throw "No documented stand-in $Name" }
    Remove-Item -LiteralPath "function:$Name"
    [void]$script:Removed.Add($Name)
}

<# .SYNOPSIS The calls made since Reset-StandIns, in order; of one cmdlet with -Name. #>
function Get-StandInCall([string] $Name) {
    @($script:Calls | Where-Object { -not $Name -or $_.Name -eq $Name })
}

<# .SYNOPSIS The names of all stand-ins. #>
function Get-StandInName { @($script:StandInNames) }

<# .SYNOPSIS Whether the real cmdlet of a stand-in changes something (has -WhatIf). #>
function Test-StandInChanges([string] $Name) { $script:ChangingCommands.Contains($Name) }

<#
.SYNOPSIS
Sets what the stand-in `Name` answers: a script block that gets the call and
returns the output. For Export-Csv and Get-ChildItem, $null leaves the real
cmdlet out (the call is still logged), and a script block runs once in its
place.
#>
function Set-StandInAnswer {
    param([Parameter(Mandatory, Position = 0)] [string] $Name, [Parameter(Position = 1)] [AllowNull()] $Answer)
    if (-not $script:StandInNames.Contains($Name)) { throw "No stand-in for $Name" }
    $script:Answers[$Name] = $Answer
}

<# .SYNOPSIS An empty call log, every stand-in in place and with its default answer. #>
function Reset-StandIns {
    foreach ($name in $script:Removed) { Add-StandIn -Syntax $DocumentedSyntax[$name] -PipelineParameter $PipelineParameter[$name] }
    $script:Removed.Clear()
    $script:Calls.Clear()
    $script:Answers = Get-DefaultAnswer
}

<#
.SYNOPSIS
Runs script text with the stand-ins in place of the real cmdlets and returns
its output. The first error, even one PowerShell would let a script run past,
ends it with an exception; -ErrorAction SilentlyContinue in the script still
silences its own cmdlet.
#>
function Invoke-ScriptWithStandIns {
    param([Parameter(Mandatory)] [string] $Script)
    $block = [scriptblock]::Create($Script)
    $ErrorActionPreference = 'Stop'
    & $block
}

<#
.SYNOPSIS
Runs the script file `Path` with the stand-ins in place, as a console runs a
file: at the top of a pipeline of its own, where an error that ends only its
statement lets the script go on (under the caller's try block it would end
the script), and with what PowerShell does for a file before it runs it, such
as loading the modules a #requires names. The file is dot-sourced in a scope
of this module's, so that the stand-ins it calls still find their own
script-scope state. Returns Printed (the output),
Errors (the errors written) and Ended (the error that stopped it, if any).
#>
function Invoke-FileAsConsole([Parameter(Mandatory)] [string] $Path) {
    $shell = [powershell]::Create('CurrentRunspace')
    [void]$shell.AddScript({
            param($Module, $File)
            & $Module { param($File) . $File } $File
        }).AddArgument($ExecutionContext.SessionState.Module).AddArgument($Path)
    $printed = [System.Management.Automation.PSDataCollection[psobject]]::new()
    $ended = $null
    try { $shell.Invoke($null, $printed) }
    catch {
        $ended = $_.Exception
        while ($ended -is [System.Management.Automation.MethodInvocationException]) { $ended = $ended.InnerException }
    }
    [pscustomobject]@{ Printed = @($printed); Errors = @($shell.Streams.Error); Ended = $ended }
}

# --- Fixtures ---------------------------------------------------------------

function New-Fixture([hashtable] $Properties) { [pscustomobject]$Properties }

# Sign-in dates on both sides of any cutoff a script may take (1 to 99999
# days back), and none at all.
$script:Old = (Get-Date).AddDays(-100000)
$script:Recent = (Get-Date).AddMinutes(-5)

$script:DomainSid = 'S-1-5-21-1004336348-1177238915-682003330'

# The objects Get-ADObject finds by distinguished name: the members of the
# groups and the managers of the users below.
$script:Directory = @{
    'CN=Old Account,OU=Staff,DC=example,DC=com' = @{ Name = 'Old Account'; sAMAccountName = 'o.account'; ObjectClass = 'user'
                                                    DistinguishedName = 'CN=Old Account,OU=Staff,DC=example,DC=com' }
    'CN=Boss,OU=Staff,DC=example,DC=com' = @{ Name = 'Boss'; sAMAccountName = 'b.boss'; ObjectClass = 'user'
                                             DistinguishedName = 'CN=Boss,OU=Staff,DC=example,DC=com' }
}

function Get-DefaultAnswer {
    @{
        'Export-Csv' = 'real'
        'Get-ChildItem' = 'real'
        'Get-ADUser' = {
            param($Call)
            if ($Call.ParameterSet -eq 'Identity') {
                # A group member piped in comes back as that user.
                $id = $Call.Bound.Identity
                if ($id -is [psobject] -and $id.PSObject.Properties['SamAccountName']) {
                    return New-Fixture @{ Name = $id.Name; SamAccountName = $id.SamAccountName; PasswordNeverExpires = $false }
                }
                # An account by its sAMAccountName: its primary group is Domain Users.
                return New-Fixture @{ Name = "$id"; SamAccountName = "$id"; PasswordNeverExpires = $false
                                      SID = "$script:DomainSid-1105"; primaryGroupID = 513 }
            }
            New-Fixture @{ Name = 'Old Account'; SamAccountName = 'o.account'; LastLogonDate = $script:Old; Enabled = $true
                           Description = 'left in 2019'; PasswordLastSet = $script:Old; PasswordNeverExpires = $true
                           DisplayName = 'Old Account'; Title = 'Clerk'; Department = 'Finance'
                           Manager = 'CN=Boss,OU=Staff,DC=example,DC=com'; EmailAddress = 'o.account@example.com'
                           whenCreated = $script:Old }
            New-Fixture @{ Name = 'Recent Account'; SamAccountName = 'r.account'; LastLogonDate = $script:Recent; Enabled = $true
                           Description = ''; PasswordLastSet = $script:Recent; PasswordNeverExpires = $true
                           DisplayName = 'Recent Account'; Title = ''; Department = ''; Manager = $null
                           EmailAddress = $null; whenCreated = $script:Recent }
            New-Fixture @{ Name = 'Never Signed In'; SamAccountName = 'n.signedin'; LastLogonDate = $null; Enabled = $true
                           Description = $null; PasswordLastSet = $null; PasswordNeverExpires = $false
                           DisplayName = $null; Title = $null; Department = $null; Manager = $null
                           EmailAddress = $null; whenCreated = $script:Recent }
        }
        'Get-ADComputer' = {
            New-Fixture @{ Name = 'PC-OLD'; DistinguishedName = 'CN=PC-OLD,OU=Computers,DC=example,DC=com'
                           LastLogonDate = $script:Old; OperatingSystem = 'Windows 10 Pro'; Enabled = $true }
            New-Fixture @{ Name = 'PC-NEW'; DistinguishedName = 'CN=PC-NEW,OU=Computers,DC=example,DC=com'
                           LastLogonDate = $script:Recent; OperatingSystem = 'Windows 11 Pro'; Enabled = $true }
            New-Fixture @{ Name = 'PC-OFF'; DistinguishedName = 'CN=PC-OFF,OU=Computers,DC=example,DC=com'
                           LastLogonDate = $null; OperatingSystem = 'Windows 11 Pro'; Enabled = $true }
        }
        'Get-ADGroup' = {
            New-Fixture @{ Name = 'Finance'; GroupScope = 'Global'; GroupCategory = 'Security'; Description = 'Finance team'
                           SID = 'S-1-5-21-1004336348-1177238915-682003330-1107'
                           Members = @('CN=Old Account,OU=Staff,DC=example,DC=com'); whenCreated = $script:Old
                           DistinguishedName = 'CN=Finance,OU=Groups,DC=example,DC=com' }
            New-Fixture @{ Name = 'Unused'; GroupScope = 'DomainLocal'; GroupCategory = 'Distribution'; Description = $null
                           SID = 'S-1-5-21-1004336348-1177238915-682003330-1108'
                           Members = @(); whenCreated = $script:Old; DistinguishedName = 'CN=Unused,OU=Groups,DC=example,DC=com' }
        }
        'Get-ADGroupMember' = {
            param($Call)
            $group = $Call.Bound.Identity
            if ($group -is [psobject] -and $group.PSObject.Properties['Name'] -and $group.Name -eq 'Unused') { return }
            New-Fixture @{ Name = 'Old Account'; SamAccountName = 'o.account'; objectClass = 'user' }
            New-Fixture @{ Name = 'PC-OLD'; SamAccountName = 'PC-OLD$'; objectClass = 'computer' }
        }
        'Get-ADPrincipalGroupMembership' = {
            New-Fixture @{ Name = 'Domain Users'; GroupCategory = 'Security'; GroupScope = 'Global'; SID = "$script:DomainSid-513"
                           DistinguishedName = 'CN=Domain Users,CN=Users,DC=example,DC=com' }
            New-Fixture @{ Name = 'Finance'; GroupCategory = 'Security'; GroupScope = 'Global'; SID = "$script:DomainSid-1107"
                           DistinguishedName = 'CN=Finance,OU=Groups,DC=example,DC=com' }
            New-Fixture @{ Name = 'VPN Users'; GroupCategory = 'Security'; GroupScope = 'Universal'; SID = "$script:DomainSid-1109"
                           DistinguishedName = 'CN=VPN Users,OU=Groups,DC=example,DC=com' }
        }
        # An object by its distinguished name, of any class, as Get-ADObject
        # finds it; one that is not there fails as the real cmdlet does.
        'Get-ADObject' = {
            param($Call)
            if ($Call.ParameterSet -ne 'Identity') { return }
            $dn = "$($Call.Bound.Identity)"
            if ($script:Directory.Contains($dn)) { return New-Fixture $script:Directory[$dn] }
            New-StandInError "Cannot find an object with identity: '$dn' under: 'DC=example,DC=com'." `
                'ActiveDirectoryCmdlet:Microsoft.ActiveDirectory.Management.ADIdentityNotFoundException' `
                -Category ObjectNotFound -TargetObject $dn -Terminating
        }
        'Get-Mailbox' = {
            New-Fixture @{ Identity = 'alice'; PrimarySmtpAddress = 'alice@example.com'; DisplayName = 'Alice' }
            New-Fixture @{ Identity = 'bob'; PrimarySmtpAddress = 'bob@example.com'; DisplayName = 'Bob' }
        }
        'Get-MailboxPermission' = {
            param($Call)
            New-Fixture @{ Identity = $Call.Bound.Identity; User = 'NT AUTHORITY\SELF'; AccessRights = @('FullAccess', 'ReadPermission'); IsInherited = $false; Deny = $false }
            New-Fixture @{ Identity = $Call.Bound.Identity; User = 'EXAMPLE\carol'; AccessRights = @('FullAccess'); IsInherited = $false; Deny = $false }
            New-Fixture @{ Identity = $Call.Bound.Identity; User = 'EXAMPLE\Domain Admins'; AccessRights = @('FullAccess'); IsInherited = $true; Deny = $false }
        }
        'Get-RecipientPermission' = {
            param($Call)
            New-Fixture @{ Identity = $Call.Bound.Identity; Trustee = 'NT AUTHORITY\SELF'; AccessRights = @('SendAs'); AccessControlType = 'Allow' }
            New-Fixture @{ Identity = $Call.Bound.Identity; Trustee = 'dave@example.com'; AccessRights = @('SendAs'); AccessControlType = 'Allow' }
        }
        'Get-MailboxStatistics' = {
            param($Call)
            $mailbox = $Call.Bound.Identity
            $name = if ($mailbox.PSObject.Properties['DisplayName']) { $mailbox.DisplayName } else { "$mailbox" }
            # Bob's mailbox is the larger one.
            $size = New-Fixture @{ Bytes = if ($name -eq 'Bob') { [uint64]5GB } else { [uint64]3GB } }
            $size | Add-Member -MemberType ScriptMethod -Name ToBytes -Value { $this.Bytes }
            # Printed as the Exchange size type prints itself: "3 GB (3,221,225,472 bytes)".
            $total = New-Fixture @{ Value = $size }
            $total | Add-Member -MemberType ScriptMethod -Name ToString -Force -Value {
                '{0} GB ({1:N0} bytes)' -f ($this.Value.Bytes / 1GB), $this.Value.Bytes
            }
            New-Fixture @{ DisplayName = $name; ItemCount = 1234; LastLogonTime = $script:Recent
                           TotalItemSize = $total }
        }
        'Get-MgSubscribedSku' = {
            New-Fixture @{ SkuId = '11111111-1111-1111-1111-111111111111'; SkuPartNumber = 'ENTERPRISEPACK' }
            New-Fixture @{ SkuId = '22222222-2222-2222-2222-222222222222'; SkuPartNumber = 'EMS' }
        }
        'Get-MgUser' = {
            New-Fixture @{ Id = 'u1'; DisplayName = 'Alice'; UserPrincipalName = 'alice@example.com'; AccountEnabled = $true
                           AssignedLicenses = @(New-Fixture @{ SkuId = '11111111-1111-1111-1111-111111111111' }) }
            New-Fixture @{ Id = 'u2'; DisplayName = 'Gone'; UserPrincipalName = 'gone@example.com'; AccountEnabled = $false
                           AssignedLicenses = @(New-Fixture @{ SkuId = '11111111-1111-1111-1111-111111111111' }
                                                New-Fixture @{ SkuId = '22222222-2222-2222-2222-222222222222' }) }
            New-Fixture @{ Id = 'u3'; DisplayName = 'Unlicensed'; UserPrincipalName = 'none@example.com'; AccountEnabled = $true
                           AssignedLicenses = @() }
        }
        'Get-WinEvent' = {
            foreach ($e in @(@('j.doe', '10.0.0.5', 'PC-1'), @('j.doe', '10.0.0.5', 'PC-1'), @('admin', '203.0.113.9', '-'))) {
                $xml = "<Event><EventData><Data Name='TargetUserName'>$($e[0])</Data><Data Name='IpAddress'>$($e[1])</Data>" +
                       "<Data Name='WorkstationName'>$($e[2])</Data></EventData></Event>"
                $event = New-Fixture @{ Id = 4625; TimeCreated = $script:Recent; EventXml = $xml }
                $event | Add-Member -MemberType ScriptMethod -Name ToXml -Value { $this.EventXml }
                $event
            }
        }
        'Get-LocalGroup' = { New-Fixture @{ Name = 'Administrators'; SID = 'S-1-5-32-544' } }
        'Get-LocalGroupMember' = {
            New-Fixture @{ Name = 'EXAMPLE\Domain Admins'; ObjectClass = 'Group'; PrincipalSource = 'ActiveDirectory' }
            New-Fixture @{ Name = "$env:COMPUTERNAME\Administrator"; ObjectClass = 'User'; PrincipalSource = 'Local' }
        }
        # A computer whose name starts with PC-OFF cannot be reached; every
        # other one runs the script block here, under its own name.
        'Invoke-Command' = {
            param($Call)
            foreach ($computer in @($Call.Bound.ComputerName)) {
                if ("$computer" -like 'PC-OFF*') { throw "Connecting to remote server $computer failed: WinRM cannot complete the operation." }
                $saved = $env:COMPUTERNAME
                try {
                    $env:COMPUTERNAME = $computer
                    $arguments = if ($Call.Bound.ContainsKey('ArgumentList')) { @($Call.Bound.ArgumentList) } else { @() }
                    & $Call.Bound.ScriptBlock @arguments
                } finally { $env:COMPUTERNAME = $saved }
            }
        }
        'Get-MgContext' = { New-Fixture @{ Account = 'admin@example.com'; Scopes = @('User.Read.All') } }
        'Get-ConnectionInformation' = { New-Fixture @{ State = 'Connected'; UserPrincipalName = 'admin@example.com' } }
    }
}

foreach ($name in $DocumentedSyntax.Keys) { Add-StandIn -Syntax $DocumentedSyntax[$name] -PipelineParameter $PipelineParameter[$name] }
foreach ($name in $RecordedRealCmdlets) { Add-RecordedRealCmdlet $name }
Reset-StandIns

Export-ModuleMember -Function Add-StandIn, Get-StandInCall, Get-StandInName, Test-StandInChanges,
    Set-StandInAnswer, Reset-StandIns, Invoke-ScriptWithStandIns, Invoke-FileAsConsole, New-StandInError,
    Remove-StandIn
