@echo off
rem Ejects the virtual disc: runs the eject program passed (quoted) as the first parameter.
if "%~1"=="" exit /b 1
"%~1"
