@echo off
rem Group Policy logon script: points this user's updates at the published folder.
rem Needs read access to the share only; running it at every logon is harmless.
"%ProgramFiles%\Demosoft\Demo App\TarnwickCmd.exe" connect Demosoft "Demo App" DemoUpdate.ini \\lanserver\updates\App
exit /b %errorlevel%
