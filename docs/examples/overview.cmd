@echo off
rem Makes the overview of all workstations from the records in the report share, as a page
rem for the browser: run it every hour on the administrator's machine, with an account that
rem may read the records.
"%ProgramFiles%\Demosoft\Demo App\TarnwickCmd.exe" report \\lanserver\berichte --html=C:\Berichte\Uebersicht.html
exit /b %errorlevel%
