#include "install/config/localization.h"

#include "common/scope_guards.h"
#include "common/trace_line.h"
#include "install/app/run_state.h"
#include "install/config/tiny_lua.h"
#include "common/text.h"
#include "common/paths.h"

#include <cwchar>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Default language by Windows language, searched in this order; also names the language in the
// installed product's settings.
const _LANGUAGE_ITEM_T kBuiltInLanguages[] = {
    {L"cn", L"CHINESE", 4, 2},  {L"cn", L"CHINESE", 4, 4},  {L"zh_TW", L"CHINESE(Traditional)", 4, 0},
    {L"en", L"ENGLISH", 9, 0},  {L"ru", L"RUSSIAN", 25, 0}, {L"fr", L"FRANCE", 12, 0},
    {L"tr", L"TURKISH", 31, 0},
};

struct LanguageState {
    std::wstring code;   // current language code
    std::wstring script; // current localize script
    std::list<_LANGUAGE_ITEM_T> list;
};

LANGID g_userLanguageForTesting = 0;

LanguageState& State() {
    static LanguageState state;
    return state;
}

std::wstring LocalizeFolder() {
    return ProgramFolder() + L".\\localize";
}
std::wstring ScriptOf(const std::wstring& code) {
    return LocalizeFolder() + L"\\" + code + L".lua";
}

bool FileExists(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    guard::Find find(FindFirstFileW(path.c_str(), &data));
    return static_cast<bool>(find);
}

void ReadColor(const std::wstring& key, int& red, int& green, int& blue) {
    red = green = blue = 0;
    const std::vector<std::wstring> parts = ConfigList(key);
    int* channels[] = {&red, &green, &blue};
    for (size_t i = 0; i < 3 && i < parts.size(); ++i)
        *channels[i] = static_cast<int>(_wtol(parts[i].c_str()));
}

// Text of key in the given localize script: its length, or -1 (text unchanged).
int ReadText(const std::wstring& scriptPath, const std::wstring& key, std::wstring& text) {
    constexpr size_t kValueBytes = 1023;
    const std::string name = text::WideToUtf8(key);
    const std::string script = paths::AnsiPath(scriptPath);
    if (!FitsInBuffer(name, kKeyBufferBytes) || !FitsInBuffer(script, kTextScriptBufferBytes))
        return -1;
    char buffer[kValueBytes + 1] = {};
    size_t length = kValueBytes;
    int status = ReadGlobalString(script.c_str(), name.c_str(), buffer, &length);
    if (status == kLuaReadOk) {
        text = text::Utf8ToWide(std::string(buffer, length));
        return static_cast<int>(text.size());
    }
    if (status != kLuaTooLong)
        return -1;
    // Longer texts (the licence) are read a second time into a buffer of their exact size.
    std::vector<char> large(length + 1, '\0');
    status = ReadGlobalString(script.c_str(), name.c_str(), large.data(), &length);
    if (status != kLuaReadOk)
        return -1;
    text = text::Utf8ToWide(std::string(large.data(), length));
    return static_cast<int>(text.size());
}

// True when the language's script exists and runs (a missing key is no failure).
bool ScriptLoads(const std::wstring& code) {
    if (code.empty() || !FileExists(ScriptOf(code)))
        return false;
    const std::string script = paths::AnsiPath(ScriptOf(code));
    if (!FitsInBuffer(script, kTextScriptBufferBytes))
        return false;
    char buffer[2] = {};
    size_t length = 1;
    const int status = ReadGlobalString(script.c_str(), "Font", buffer, &length);
    return status == kLuaReadOk || status == kLuaNoValue || status == kLuaTooLong;
}

} // namespace

const std::list<_LANGUAGE_ITEM_T>& LanguageList() {
    return State().list;
}
const std::wstring& CurrentLanguage() {
    return State().code;
}
const std::wstring& CurrentLanguageScript() {
    return State().script;
}

std::wstring LanguageCodeForLangId(LANGID id) {
    const unsigned primary = id & 0x3FF;
    const int sub = id >> 10;
    for (const _LANGUAGE_ITEM_T& row : kBuiltInLanguages) {
        if (row.primaryLangId == primary && (row.subLangId == 0 || row.subLangId == sub))
            return row.code;
    }
    return {};
}

void GetSysDefautLanguage(std::wstring& code) {
    const LANGID id = g_userLanguageForTesting ? g_userLanguageForTesting : GetUserDefaultLangID();
    code = LanguageCodeForLangId(id);
    if (!FileExists(ScriptOf(code)))
        code = L"en";
    TraceLine(L"TinyLua::GetSysDefautLanguage[LangID=%#X, LCID=%#X]\n", id,
              static_cast<unsigned>(GetUserDefaultLCID()));
}

void LoadLanguages() {
    LanguageState& state = State();
    state.code = ConfigValue(L"Current_Language");
    if (InstallFlag == 1) {
        std::wstring system;
        GetSysDefautLanguage(system);
        if (system != state.code)
            state.code = system;
    }

    // Only scripts that load are languages: a broken one would show an empty wizard when chosen.
    std::list<_LANGUAGE_ITEM_T> found;
    WIN32_FIND_DATAW data;
    if (guard::Find find{FindFirstFileW((LocalizeFolder() + L"\\*.lua").c_str(), &data)}) {
        do {
            const std::wstring file = data.cFileName;
            // The search also matches longer extensions through the short names ("en.luac" as EN~1.LUA):
            // such a file is no language and would show as an empty entry in the language box.
            if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || file.size() <= 4 ||
                _wcsicmp(file.c_str() + file.size() - 4, L".lua") != 0)
                continue;
            _LANGUAGE_ITEM_T item;
            item.code = file.substr(0, file.size() - 4);
            if (!ScriptLoads(item.code)) {
                TraceLine(L"[LoadLanguages]language %s: the script does not load", item.code.c_str());
                continue;
            }
            found.push_front(std::move(item));
        } while (FindNextFileW(find.get(), &data));
    }

    // The chosen language without a script that loads would leave every text empty: English takes its
    // place, else the first language that has one.
    if (!ScriptLoads(state.code)) {
        std::wstring fallback;
        if (ScriptLoads(L"en"))
            fallback = L"en";
        else if (!found.empty())
            fallback = found.front().code;
        TraceLine(L"[LoadLanguages]no usable script for language \"%s\", using \"%s\"", state.code.c_str(),
                  fallback.c_str());
        if (!fallback.empty())
            state.code = fallback;
    }
    state.script = ScriptOf(state.code);
    TraceLine(L"[LoadLanguages]current language: %s, script: %s", state.code.c_str(), state.script.c_str());

    // Names in the current language; a language it does not name is shown by its own name for itself,
    // else by its code, so that no entry of the language box is blank.
    for (_LANGUAGE_ITEM_T& item : found) {
        if (GetLangText(item.code, item.displayName) <= 0 &&
            ReadText(ScriptOf(item.code), item.code, item.displayName) <= 0)
            item.displayName = item.code;
        TraceLine(L"[LoadLanguages]language %s: %s", item.code.c_str(), item.displayName.c_str());
    }
    state.list = std::move(found);
}

int GetLangText(const std::wstring& key, std::wstring& text) {
    return ReadText(State().script, key, text);
}

int SwitchLanguage(const std::wstring& displayName) {
    LanguageState& state = State();
    for (const _LANGUAGE_ITEM_T& item : state.list) {
        if (item.displayName == displayName) {
            state.code = item.code;
            state.script = ScriptOf(item.code);
            return 1;
        }
    }
    // A name that is not in the list leaves the language as it is rather than switching every text
    // to nothing.
    TraceLine(L"[SwitchLanguage]no language named %s", displayName.c_str());
    return 1;
}

BOOL SaveCurrentLanguage(const std::wstring& configScriptPath) {
    return SaveConfigValue(L"Current_Language", State().code, configScriptPath);
}

int LanguageFolderName(std::wstring& name) {
    name.clear();
    for (const _LANGUAGE_ITEM_T& row : kBuiltInLanguages) {
        if (row.code == State().code) {
            name = row.displayName;
            break;
        }
    }
    return static_cast<int>(name.size());
}

int GetFontName(wchar_t faceName[32]) {
    std::wstring text;
    const int length = GetLangText(L"Font", text);
    if (length > 0) {
        wmemset(faceName, L'\0', 32);
        wcsncpy(faceName, text.c_str(), 31);
    }
    return length;
}

void GetStyleColor(const std::wstring& key, int& red, int& green, int& blue) {
    ReadColor(key, red, green, blue);
}
void GetLabelTextHighColor(int& red, int& green, int& blue) {
    ReadColor(L"LabelTextHighColor", red, green, blue);
}
void GetButtonTextHighColor(int& red, int& green, int& blue) {
    ReadColor(L"ButtonTextHighColor", red, green, blue);
}
void GetTextNormalColor(int& red, int& green, int& blue) {
    ReadColor(L"TextNormalColor", red, green, blue);
}

void SetCurrentLanguageForTesting(const std::wstring& code) {
    State().code = code;
    State().script = ScriptOf(code);
}

void SetUserLanguageForTesting(LANGID id) {
    g_userLanguageForTesting = id;
}
