# Intune detection script (user context): the app counts as installed when this user's
# updates come from the published folder and this workstation runs the build published there.
$tool = "$env:ProgramFiles\Demosoft\Demo App\TarnwickCmd.exe"
$status = & $tool status Demosoft 'Demo App' --json | ConvertFrom-Json
if ($status.localUpdateURL -eq '\\lanserver\updates\App\' -and
    $status.installerCurrent -eq $true -and $status.configCurrent -eq $true) {
    Write-Output 'connected and current'
    if ($status.folderWritableByUsers -eq $true) {
        Write-Output 'warning: every user may write into the update folder'
    }
    exit 0
}
exit 1
