// Localized texts, language choice and skin style values read through the Lua bridge.
#pragma once

#include <windows.h>

#include <list>
#include <string>

struct _LANGUAGE_ITEM_T {     // NOLINT(bugprone-reserved-identifier): the record's established name
    std::wstring code;        // script name without ".lua"
    std::wstring displayName; // name shown in the language box
    unsigned short primaryLangId = 0;
    int subLangId = 0;
};

// The texts and style values every language script provides (besides one name per language present); the
// product checker demands them of a product's scripts. Together with kOptionalLanguageScriptKeys they are
// exactly the keys the program looks up: a test of the sources keeps them so.
inline constexpr const char* kLanguageScriptKeys[] = {"Font",
                                                      "NextSetp",
                                                      "Install_Back",
                                                      "Cancel",
                                                      "Install_Quit",
                                                      "Finish",
                                                      "OK",
                                                      "Install_Dir_Invalid",
                                                      "Install_Dir_Empty",
                                                      "Install_Dir_NotFull",
                                                      "Install_Dir_BadName",
                                                      "Install_Dir_BadChar",
                                                      "Install_Dir_TooLong",
                                                      "Install_Dir_InSetup",
                                                      "Install_Dir_NotEnough",
                                                      "Install_Dir_NoDrive",
                                                      "Config_Error",
                                                      "Welcome_Label",
                                                      "OptionIcon_Label",
                                                      "Install_Label",
                                                      "UnInstall_Label",
                                                      "Finish_Label",
                                                      "Software_Install_Description",
                                                      "Software_Install_Description1",
                                                      "License",
                                                      "Licences_Tip",
                                                      "Software_Already_Install",
                                                      "CoverInstall_Label",
                                                      "UnInstall_Menu",
                                                      "InstallOption_SelectDirLabel",
                                                      "InstallOption_CreateDeskShortCut",
                                                      "InstallOption_CreateStartMenuShortcut",
                                                      "Is_Uninstall_Driver",
                                                      "IS_Sure_Backup_Files",
                                                      "Please_Plug_Device",
                                                      "Installing_Software",
                                                      "UnInstall_Software",
                                                      "Install_Drivers",
                                                      "Uninstall_Drivers",
                                                      "Write_Register_Info",
                                                      "Clean_Reister_Info",
                                                      "UnInstall_Backup_Files",
                                                      "Install_Finish",
                                                      "UnInstall_Finish",
                                                      "Install_Failed"};

// Texts the program has a built-in text for, shown when a script lacks them: the checker only warns.
inline constexpr const char* kOptionalLanguageScriptKeys[] = {
    "Browse_Folder_Title",       "Install_Error_CreateFolder", "Install_Error_CopySetup",
    "Install_Error_CopyPayload", "Install_Error_Unpack",       "Install_Error_Removed",
    "Install_Error_RunAgain",    "Install_Error_StartWork"};

// The languages found in .\localize at start-up, in the language box's order.
const std::list<_LANGUAGE_ITEM_T>& LanguageList();
// Current language code and script.
const std::wstring& CurrentLanguage();

// Script the texts are read from: .\localize\<code>.lua beside the program.
const std::wstring& CurrentLanguageScript();

void LoadLanguages();
// Built-in table lookup by Windows language id: the code of the first matching row, empty if none.
std::wstring LanguageCodeForLangId(LANGID id);
void GetSysDefautLanguage(std::wstring& code);
int GetLangText(const std::wstring& key, std::wstring& text);
int SwitchLanguage(const std::wstring& displayName);
BOOL SaveCurrentLanguage(const std::wstring& configScriptPath);
int LanguageFolderName(std::wstring& name);
int GetFontName(wchar_t faceName[32]);
void GetStyleColor(const std::wstring& key, int& red, int& green, int& blue);
void GetLabelTextHighColor(int& red, int& green, int& blue);
void GetButtonTextHighColor(int& red, int& green, int& blue);
void GetTextNormalColor(int& red, int& green, int& blue);

// Tests choose the current language without LoadLanguages.
void SetCurrentLanguageForTesting(const std::wstring& code);
// Tests stand in for the user's Windows language (0: the real one).
void SetUserLanguageForTesting(LANGID id);
