// What the UI tests share: a setup folder with the sample's scripts and texts as the program folder,
// and a message pump with a deadline.
#pragma once

#include "install/app/run_state.h"
#include "install/config/localization.h"
#include "install/config/tiny_lua.h"
#include "tests/common/test_support.h"

#include <windows.h>

#include <functional>
#include <string>

namespace uitest {

// Makes TEST_TEMP_DIR\<name>\ the program folder, in English, with the given run state.
inline std::wstring UseSetupFolder(const std::wstring& name, int installFlag = 1, int quietFlag = 0) {
    std::wstring folder = testsupport::MakeSetupFolder(name);
    SetProgramFolderForTesting(folder);
    InstallFlag = 1; // the languages load as in a fresh install, then the run state is set
    QuietFlag = 0;
    LoadLanguages();
    SetCurrentLanguageForTesting(L"en");
    InstallFlag = installFlag;
    QuietFlag = quietFlag;
    return folder;
}

// Handles this thread's messages until pred() holds or timeoutMs passed; returns pred().
inline bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs) {
    DWORD start = ::GetTickCount();
    while (!pred()) {
        if (::GetTickCount() - start > timeoutMs)
            return false;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

inline std::wstring Text(const std::wstring& key) {
    std::wstring text;
    GetLangText(key, text);
    return text;
}

} // namespace uitest
