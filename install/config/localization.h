// Localized texts, language choice and skin style values read through the Lua bridge.
#pragma once

#include <windows.h>

#include <list>
#include <string>

struct _LANGUAGE_ITEM_T {
    std::wstring code;        // script name without ".lua"
    std::wstring displayName; // name shown in the language box
    unsigned short primaryLangId = 0;
    int subLangId = 0;
};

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
