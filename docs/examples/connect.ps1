# Group Policy logon script (PowerShell), or the install command of an Intune Win32 app in
# user context: points this user's updates at the published folder.
$tool = "$env:ProgramFiles\Demosoft\Demo App\TarnwickCmd.exe"
& $tool connect Demosoft 'Demo App' DemoUpdate.ini '\\lanserver\updates\App'
exit $LASTEXITCODE
