-- English texts of the setup wizard (UTF-8). Plain assignments only: the file is run with no library.

-- Language names as shown in the language box
en = "English"
cn = "Chinese (Simplified)"
zh_TW = "Chinese (Traditional)"
ru = "Russian"
fr = "French"
tr = "Turkish"

Font = "Tahoma"

-- Title of the folder picker of the options page
Browse_Folder_Title = "Choose a folder"

-- Buttons
NextSetp = "Next"
Install_Back = "Back"
Cancel = "Cancel"
Install_Quit = "Quit"
Finish = "Finish"
OK = "OK"

-- Messages
Install_Dir_Invalid = "The destination folder cannot be used. Please choose another folder."
-- Why a destination folder cannot be used (one short line under the path), and the start-up
-- message for a configuration that cannot be used
Install_Dir_Empty = "Enter the folder to install into."
Install_Dir_NotFull = "Enter a full path: a drive (C:\\...) or a share (\\\\server\\share\\...)."
Install_Dir_BadName = "A folder name is empty, \".\" or \"..\", or ends in a dot or blank."
Install_Dir_BadChar = "The path cannot contain: %s"
Install_Dir_TooLong = "The path is too long (at most %d characters)."
Install_Dir_InSetup = "The folder cannot lie inside the setup folder."
Install_Dir_NotEnough = "Not enough free space on this drive (200 MB needed)."
Install_Dir_NoDrive = "The drive of this folder cannot be reached."
Config_Error = "Setup cannot start: its configuration is damaged or incomplete."

-- Step indicator
Welcome_Label = "Welcome"
OptionIcon_Label = "Options"
Install_Label = "Install"
UnInstall_Label = "Uninstall"
Finish_Label = "Finish"

-- Welcome page
Software_Install_Description = "Parvel Mobile Suite"
Software_Install_Description1 = "Software for your mobile phone and its data connection."
License = "Licence agreement\n\nPlease read this agreement carefully before installing the software.\n\n1. Kestrelmark Devices Ltd. grants you a non-exclusive right to install and use this software with the device it was supplied with.\n2. You may not sell, rent or modify the software, nor copy it except for backup purposes.\n3. The software is provided as it is, without any warranty. Kestrelmark Devices Ltd. is not liable for any damage arising from its use.\n4. This agreement ends when you uninstall the software.\n\nBy installing the software you accept these terms."
Licences_Tip = "I accept the terms of the licence agreement"
Software_Already_Install = "Parvel Mobile Suite is already installed on this computer."
CoverInstall_Label = "Install again over the existing copy"
UnInstall_Menu = "Uninstall the existing copy"

-- Options page
InstallOption_SelectDirLabel = "Install to this folder:"
InstallOption_CreateDeskShortCut = "Create a shortcut on the desktop"
InstallOption_CreateStartMenuShortcut = "Create shortcuts in the Start menu"
Is_Uninstall_Driver = "Also remove the device drivers"
IS_Sure_Backup_Files = "Back up my settings before removing the software"
Please_Plug_Device = "Please unplug the device before you continue."

-- Progress
Installing_Software = "Installing the software..."
Install_Drivers = "Installing the device drivers..."
Write_Register_Info = "Registering the software..."
Install_Finish = "The installation is complete."
UnInstall_Backup_Files = "Backing up your settings..."
Clean_Reister_Info = "Removing the registration..."
Uninstall_Drivers = "Removing the device drivers..."
UnInstall_Software = "Removing the software..."
UnInstall_Finish = "The software has been removed."

-- Failed installation
Install_Failed = "The installation has failed."
Install_Error_CreateFolder = "The installation folder could not be created:"
Install_Error_CopySetup = "The setup files could not be copied into:"
Install_Error_CopyPayload = "The product files could not be copied into:"
Install_Error_Unpack = "The product archive could not be unpacked:"
Install_Error_Removed = "Setup has stopped and removed what it had copied. Check the free disk space and\nthat no other program uses these files, then run setup again."
Install_Error_RunAgain = "Setup has stopped. Check the free disk space and that no other program uses\nthese files, then run setup again to complete the installation."
Install_Error_StartWork = "Setup could not start the installation. Close other programs and try again."
