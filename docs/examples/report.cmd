@echo off
rem Group Policy logon script: points this user's updates at the published folder, then
rem leaves this computer's and user's record in the report share for the overview of all
rem workstations. Needs read access to the update share and write access to the report share.
set TARNWICK="%ProgramFiles%\Demosoft\Demo App\TarnwickCmd.exe"
%TARNWICK% connect Demosoft "Demo App" DemoUpdate.ini \\lanserver\updates\App
set CONNECTED=%errorlevel%
%TARNWICK% status Demosoft "Demo App" --report=\\lanserver\berichte >nul
if errorlevel 1 exit /b 1
exit /b %CONNECTED%
