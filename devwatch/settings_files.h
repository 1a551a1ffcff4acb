// The two XML files that steer devwatch: "HardwareID.XML" beside the program (the listed phones and
// whether to ask before starting the application) and the application's "GUICfg.xml" (AutoStart).
// Every call loads the file afresh; a file that is missing or cannot be read leaves the defaults: no
// device listed, ShowMsgBox off, AutoStart on. A GUICfg.xml that is there but refused (too large, too
// deeply nested, malformed) counts as AutoStart off, since it may say so.
#pragma once

#include <string>

namespace devwatch {

class SettingsFiles {
public:
    // programFolder ends with a backslash.
    explicit SettingsFiles(const std::wstring& programFolder);

    bool IsListedHardwareID(const std::wstring& hardwareId) const;
    bool IsShowMsgBox() const;
    bool IsAutoStart() const;
    void SetAutoStartTrue() const;

private:
    // 8-bit paths the XML library opens; empty when the folder has no ANSI form.
    std::string hardwareIdPath_;
    std::string guiConfigPath_;
};

// `folder` in the 8-bit code page `codePage` (the system's ANSI code page for the settings paths), at
// most 260 bytes; empty when it does not fit or has no exact form there.
std::string FolderInCodePage(const std::wstring& folder, unsigned codePage);

// Longest hardware-ID prefix taken from one "ID" entry.
constexpr size_t kMaxListedIdChars = 255;

} // namespace devwatch
