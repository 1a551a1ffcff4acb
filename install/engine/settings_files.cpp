// The installed product's own settings: the backup made before a copy is removed, and the edits that
// tell a new copy where that backup is, which language to use and which GUI features to show.
#include "install/engine/install_engine.h"

#include "install/app/run_state.h"
#include "install/config/localization.h"
#include "install/config/tiny_lua.h"
#include "install/engine/file_helpers.h"
#include "install/engine/product_folder.h"
#include "common/scope_guards.h"
#include "common/trace_line.h"
#include "common/xml_text.h"
#include "common/text.h"

#include <shlobj.h>
#include <tinyxml.h>

#include <cstdio>
#include <cwctype>

namespace {

const wchar_t kGuiSettings[] = L"RunEnv\\PlugIn\\PlugXParvel_GUI\\ConfigFiles\\GUICfg.xml";

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// All-users documents + "\" + SoftwareName + "\" + BackupFilesName + "\". False when the documents
// folder is unknown.
bool BackupFolder(std::wstring& folder) {
    wchar_t documents[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, documents, CSIDL_COMMON_DOCUMENTS, FALSE))
        return false;
    folder = std::wstring(documents) + L"\\" + ConfigValue(L"SoftwareName") + L"\\" +
             ConfigValue(L"BackupFilesName") + L"\\";
    return true;
}

// The backup folder is emptied before each backup: it must be a folder of its own below the shared
// documents folder, which an empty or path-like name would not give.
bool BackupNamesUsable() {
    return IsPlainName(ConfigValue(L"SoftwareName")) && IsPlainName(ConfigValue(L"BackupFilesName"));
}

// Loads a settings file into `document` by its wide name (a narrow name would miss folders outside the
// ANSI code page), refusing what would take the parser's recursion beyond the stack; a refused file
// counts as one that failed to load.
bool LoadSettingsXml(TiXmlDocument& document, const std::wstring& path) {
    guard::Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string content;
    if (!file || !xmltext::ReadSettingsText(file.get(), content))
        return false;
    document.Parse(content.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return !document.Error();
}

// Writes the document beside the file and then replaces the file, so a failed write never leaves a
// truncated settings file behind.
bool SaveReplacing(TiXmlDocument& document, const std::wstring& file) {
    const std::wstring temporary = file + L".new";
    bool written = false;
    if (FILE* out = _wfopen(temporary.c_str(), L"wb")) {
        written = document.SaveFile(out);
        written = fflush(out) == 0 && written;
        written = fclose(out) == 0 && written;
    }
    if (written &&
        MoveFileExW(temporary.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileW(temporary.c_str());
    return false;
}

} // namespace

BOOL SetXmlFileItemtext(const std::wstring& file, const std::wstring& text, const std::wstring& key) {
    TraceLine(L"[SetXmlFileItemtext]file: %s", file.c_str());
    TraceLine(L"[SetXmlFileItemtext]key: %s, text: %s", key.c_str(), text.c_str());
    const std::string keyUtf8 = text::WideToUtf8(key);
    const std::string textUtf8 = text::WideToUtf8(text);

    TiXmlDocument document;
    const bool loaded = LoadSettingsXml(document, file);
    if (!loaded)
        TraceLine(L"LoadFile Fail");

    TiXmlNode* root = loaded ? document.FirstChild("Config_GUI") : nullptr;
    if (!root) {
        TraceLine(L"[SetXmlFileItemtext]FirstChild(\"Config_GUI\") error");
        return FALSE;
    }
    TiXmlNode* item = root->FirstChild(keyUtf8.c_str());
    if (!item) {
        TraceLine(L"[SetXmlFileItemtext]FirstChild(\"%s\") error", key.c_str());
        return FALSE;
    }
    TiXmlText* itemText = item->FirstChild() ? item->FirstChild()->ToText() : nullptr;
    if (!itemText) {
        TraceLine(L"[SetXmlFileItemtext]itemText error");
        return FALSE;
    }
    itemText->SetValue(textUtf8.c_str());
    if (!SaveReplacing(document, file)) {
        TraceLine(L"[SetXmlFileItemtext]SaveFile error");
        return FALSE;
    }
    return TRUE;
}

BOOL InstallEngine::backup_configs() {
    if (!(m_options & kOptBackupSettings))
        return 1;
    std::wstring folder;
    if (!BackupFolder(folder)) {
        TraceLine(L"[backup_configs]SHGetSpecialFolderPath(CSIDL_COMMON_DOCUMENTS): FALSE");
        return 0;
    }
    TraceLine(L"[backup_configs]BackupPath: %s", folder.c_str());
    if (!BackupNamesUsable()) {
        TraceLine(L"[backup_configs]SoftwareName/BackupFilesName not usable: no backup");
        return 1;
    }

    // Each backup starts in an empty folder.
    const std::wstring existing = WithoutTrailingBackslash(folder);
    if (helpers::IsDirectory(existing))
        helpers::delete_dir(*this, existing);
    helpers::CreatePath(folder);

    std::wstring batch;
    if (InstallFlag == 2 || InstallFlag == 3) {
        batch = m_dst_path + L"Uninstall\\BackupConfig.bat";
        if (!Exists(batch)) {
            // Older copies lack the batch file: take it from the setup medium.
            std::wstring source = m_src_path + L"install\\BackupConfig.bat";
            if (!Exists(source))
                source = m_src_path + L"BackupConfig.bat";
            helpers::CreatePath(m_dst_path + L"Uninstall");
            helpers::CopyOneFile(source, batch);
        }
    } else if (!m_src_path.empty()) {
        // Without an install root the name would be taken relative to the current folder.
        batch = m_src_path + L"Uninstall\\BackupConfig.bat";
    }
    // The documents folder has blanks on some systems ("Documents and Settings"): quote it then.
    const std::wstring parameter = folder.find(L' ') == std::wstring::npos ? folder : L"\"" + folder + L"\"";
    if (!batch.empty() && Exists(batch))
        helpers::RunCommand(L"", batch, parameter, 1);
    return 1;
}

BOOL InstallEngine::Change_configs() {
    std::wstring folder;
    if (BackupFolder(folder)) {
        TraceLine(L"[backup_configs]BackupPath: %s", folder.c_str());
        if (!WritePrivateProfileStringW(L"SaveSetting", L"WinBackUpDir", folder.c_str(),
                                        (m_dst_path + L"RunEnv\\SaveSetting.ini").c_str()))
            TraceLine(L"WinBackUpDir[%s] failed with\n", folder.c_str());
    }

    std::wstring name;
    LanguageFolderName(name);
    for (wchar_t& c : name)
        c = static_cast<wchar_t>(std::towupper(c));
    const BOOL written = WritePrivateProfileStringW(L"Localize", L"Language", name.c_str(),
                                                    (m_dst_path + L"RunEnv\\Init-Language.ini").c_str());
    if (!written)
        TraceLine(L"InitLanguage[%s] failed with\n", name.c_str());

    const bool chinese = CurrentLanguage() == L"cn";
    TraceLine(chinese ? L"[Change_configs]currentlanguage is cn: set WebApp WebVideo CloudDisk 1"
                      : L"[Change_configs]currentlanguage is not cn: set WebApp WebVideo CloudDisk 0");
    const std::wstring gui = m_dst_path + kGuiSettings;
    const wchar_t* flag = chinese ? L"1" : L"0";
    SetXmlFileItemtext(gui, flag, L"WebApp");
    SetXmlFileItemtext(gui, flag, L"WebVideo");
    SetXmlFileItemtext(gui, flag, L"CloudDisk");
    return written;
}
