-- Configuration of the sample product "Parvel Mobile Suite".
-- install.exe reads every value below as a Lua global, running this file with no library opened:
-- keep it to plain assignments of strings. Lists are comma texts (no blanks around the commas, they
-- are kept); colours are "red,green,blue".

-- Language of the wizard: the name of a script in ..\localize without ".lua". Rewritten at the end
-- of an install in the installed copy.
Current_Language = "en"

-- Names
SoftwareName = "Parvel Mobile Suite"
Publisher = "Kestrelmark Devices Ltd."
AppVersion = "2.3.0.108"
VKOFlag = "K27R"

-- Folders: the default destination is DefaultInstallDir\AppSubPath. AppSubPathList holds every folder
-- name an installed copy may end with (older releases used the others).
DefaultInstallDir = "C:\\Program Files"
AppSubPath = "Parvel Mobile Suite"
AppSubPathList = "Parvel Mobile Suite,ParvelSuite,Parvel"

-- Uninstall record: HKEY_LOCAL_MACHINE\KEY\GUID
KEY = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
GUID = "{5B1E7C3A-8F24-4D6B-9A0E-3C7F21D84B69}"

-- Main program and shortcuts (program files live in the installed copy's Bin\ folder)
AppFileName = "Parvel.exe"
AppLinkName = "Parvel Mobile Suite.lnk"
LinkIconPath = "Bin\\Parvel.exe"

-- Programs started at logon from the Run key: value names and, pairwise, files in Bin\
PowerOnLoadDisplayName = "ParvelDeviceWatch"
PowerOnLoadFileName = "devwatch.exe"
PowerOnLoadOldDisplayName = "ParvelMonitor,ParvelDeviceWatchOld"

-- Helper program in Bin\, run at install and at removal
VKOapkinstallName = "ApkHelper.exe"
VKOapkInstallParams = "/register"
VKOapkUninstallParams = "/unregister"

-- Programs in Bin\ started after installing
AfterLoadApps = "devwatch.exe"

-- Command interpreter parameters that stop the product's programs before its files are removed. No /T:
-- the programs start nothing that outlives them, and some taskkill versions refuse the switch and then
-- stop nothing at all.
KillAppParams = "/c taskkill /F /IM Parvel.exe /IM devwatch.exe"

-- Driver installers (relative to the install folder) with one parameter text each
DriverAppNameX86 = "Driver\\DriverSetup.exe"
DriverAppNameX64 = "Driver\\DriverSetup64.exe"
DriverInstallParams = "/install /quiet"
DriverUninstallParams = "/uninstall /quiet"

-- Programs that eject the device's virtual disc; "NULL" = no parameters, a ".bat" name = run that
-- batch file with the quoted program path instead
EjectDiskAppX86 = "Bin\\EjectDisk.exe"
EjectDiskAppX64 = "Bin\\EjectDisk.exe"
EjectDiskAppParams = "Bin\\EjectDisk.bat"

-- Settings backup folder name (under the all-users documents folder\SoftwareName)
BackupFilesName = "SettingsBackup"

-- Skin colours
TitleTextColor = "255,255,255"
TextBGColor = "246,248,251"
LabelTextHighColor = "0,120,212"
ButtonTextHighColor = "255,255,255"
TextNormalColor = "51,51,51"
