# Which workstations run the build that is published on the server? PowerShell remoting runs
# the check as the administrator, whose own settings may point nowhere: --config names the
# published configuration file.
$computers = Get-Content .\computers.txt
Invoke-Command -ComputerName $computers -ScriptBlock {
    $tool = "$env:ProgramFiles\Demosoft\Demo App\TarnwickCmd.exe"
    & $tool status Demosoft 'Demo App' --json --verify '--config=\\lanserver\updates\App\DemoUpdate.ini' | ConvertFrom-Json
} | Select-Object PSComputerName, installed, installerCurrent, configCurrent, temporaryFiles,
    installerVersion, publishedInstallerVersion, publishedInstallerSignature, folderWritableByUsers
