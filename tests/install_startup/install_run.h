// Runs a copy of install.exe from a scratch setup folder under the debug-output capture and stops it
// where it would open the wizard, so a test sees the start-up decisions and never a window.
#pragma once

#include "tests/common/test_support.h"
#include "tools/dbgcap/capture.h"

#include <string>
#include <vector>

namespace startup {

constexpr const char* kWizardLine = "QX...[InitInstance]DoModal: ";

inline bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines)
        if (StartsWith(line, prefix))
            return true;
    return false;
}

inline CaptureResult RunInstall(const std::wstring& setupFolder, const std::wstring& tail,
                                std::function<void(const std::string&)> atWizard = {},
                                void* token = nullptr) {
    CaptureOptions options;
    options.workdir = setupFolder;
    options.timeoutMs = 30000;
    options.token = token;
    options.stopAfter = [atWizard](const std::string& line) {
        if (!StartsWith(line, kWizardLine))
            return false;
        if (atWizard)
            atWizard(line);
        return true;
    };
    std::wstring command = L"\"" + setupFolder + L"install.exe\"";
    if (!tail.empty())
        command += L" " + tail;
    return CaptureDebugOutput(command, options);
}

// The same with the product recorded as installed or not: the record is what turns an install into a
// cover install and lets an uninstall run.
inline CaptureResult RunInstallRecorded(testsupport::TestRecord& record, bool recorded,
                                        const std::wstring& setupFolder, const std::wstring& tail) {
    if (recorded)
        record.SetString(L"AppVersion", L"2.3.0.108");
    else
        record.Remove();
    return RunInstall(setupFolder, tail);
}

// Names a case of a command-line tail with or without the record, for SCOPED_TRACE.
inline std::string RecordedCase(const wchar_t* tail, bool recorded) {
    return testsupport::Narrow(tail) + (recorded ? " with record" : " without record");
}

} // namespace startup
