@echo off
rem Publishes the installed build in the update folder on the server: run it once for each
rem new build, on the administrator's machine, with write access to the share. Arguments
rem are passed on to setup: "publish.cmd --if-changed" publishes only what is new.
set TARNWICK="%ProgramFiles%\Demosoft\Demo App\TarnwickCmd.exe"
%TARNWICK% setup Demosoft "Demo App" http://updates.example.invalid/demo/ DemoUpdate.ini \\lanserver\updates\App --wait=600 --retry=300 %*
if errorlevel 1 exit /b %errorlevel%
%TARNWICK% status Demosoft "Demo App" --verify
