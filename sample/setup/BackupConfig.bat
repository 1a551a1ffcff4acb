@echo off
rem Saves the product settings into the folder given as the first parameter.
rem The batch file lies in the installed copy's Uninstall folder, one level below the root.
set "dest=%~1"
if "%dest%"=="" exit /b 1
set "root=%~dp0..\"
copy /y "%root%RunEnv\SaveSetting.ini" "%dest%" >nul
copy /y "%root%RunEnv\Init-Language.ini" "%dest%" >nul
copy /y "%root%RunEnv\PlugIn\PlugXParvel_GUI\ConfigFiles\GUICfg.xml" "%dest%" >nul
exit /b 0
