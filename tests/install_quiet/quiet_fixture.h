// What the quiet-run tests share: each runs the real programs from its own copy of the built sample
// medium, with nobody to click, and checks what they left on the machine: the uninstall record, the Run
// value, the shortcuts, the programs the finish started.
#pragma once

#include "tests/common/test_support.h"
#include "tools/dbgcap/capture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quiettest {

using testsupport::Join;
using testsupport::Narrow;

constexpr wchar_t kGuid[] = L"{5B1E7C3A-8F24-4D6B-9A0E-3C7F21D84B69}"; // the sample product's record
constexpr wchar_t kProduct[] = L"Parvel Mobile Suite";
constexpr wchar_t kLinkName[] = L"Parvel Mobile Suite.lnk";
constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"ParvelDeviceWatch";

// The finish of an install starts the main program and the device watcher, which run until an uninstall
// stops them, and an uninstall may restart the shell. A test registers this environment to put itself,
// and so everything it starts, in a job that ends with it: no program outlives the test and keeps its
// output open. The handle is left to the end of the process: closing it ends the job's processes.
class ProcessJob : public ::testing::Environment {
public:
    void SetUp() override {
        job_ = ::CreateJobObjectW(nullptr, nullptr);
        ASSERT_TRUE(job_);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        EXPECT_TRUE(
            ::SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits, sizeof(limits)));
        EXPECT_TRUE(::AssignProcessToJobObject(job_, ::GetCurrentProcess()));
    }

private:
    HANDLE job_ = nullptr;
};

// A scratch folder TEST_TEMP_DIR\<name>, emptied, with a copy of the built medium in it.
struct ScratchMedium {
    std::wstring scratch;
    std::wstring medium;
    std::wstring setup; // the medium's setup folder, with a trailing backslash
};

inline ScratchMedium CopyMedium(const wchar_t* name) {
    ScratchMedium copy;
    copy.scratch = Join(TEST_TEMP_DIR, name);
    testsupport::RemoveTree(copy.scratch);
    ::CreateDirectoryW(copy.scratch.c_str(), nullptr);
    copy.medium = Join(copy.scratch, L"medium");
    testsupport::CopyFolder(std::wstring(TEST_BINARY_DIR) + L"\\medium", copy.medium);
    copy.setup = copy.medium + L"\\setup\\";
    return copy;
}

// Base of the fixtures whose tests each start from a fresh copy of the medium.
class MediumFixture : public ::testing::Test {
protected:
    void CopyMediumInto(const wchar_t* name) {
        const ScratchMedium copy = CopyMedium(name);
        scratch_ = copy.scratch;
        medium_ = copy.medium;
        setup_ = copy.setup;
    }
    // A new folder in the scratch folder.
    std::wstring NewFolder(const wchar_t* name) const {
        const std::wstring folder = Join(scratch_, name);
        ::CreateDirectoryW(folder.c_str(), nullptr);
        return folder;
    }

    std::wstring scratch_, medium_, setup_;
};

// `text` as a Lua string literal.
inline std::string LuaString(const std::wstring& text) {
    std::string out = "\"";
    for (char c : Narrow(text))
        out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out + "\"";
}

inline void SetConfig(const std::wstring& setup, const char* key, const std::string& assignment) {
    testsupport::SetScriptLine(setup + L"configs\\configs.lua", key, assignment);
}

// The default destination of a quiet install from `setup`: folder + "\" + the product sub-folder.
inline void SetDefaultInstallDir(const std::wstring& setup, const std::wstring& folder) {
    SetConfig(setup, "DefaultInstallDir", "DefaultInstallDir = " + LuaString(folder));
}

// Runs "<program>" <tail> in `workdir` under the debug-output capture (four minutes unless the options
// say otherwise).
inline CaptureResult RunCaptured(const std::wstring& workdir, const std::wstring& program,
                                 const std::wstring& tail, CaptureOptions options = {}) {
    options.workdir = workdir;
    if (options.timeoutMs == 0)
        options.timeoutMs = 240000;
    CaptureResult result = CaptureDebugOutput(L"\"" + program + L"\" " + tail, options);
    EXPECT_TRUE(result.started) << Narrow(program);
    EXPECT_FALSE(result.timedOut) << Narrow(program);
    return result;
}

// "install.exe install:quiet" as a deployment script starts it from the medium.
inline CaptureResult RunQuietInstall(const std::wstring& setup, CaptureOptions options = {}) {
    return RunCaptured(setup, setup + L"install.exe", L"install:quiet", std::move(options));
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line + "\n";
    return all;
}

template <typename F> bool WaitUntil(F predicate, DWORD timeoutMs) {
    for (DWORD waited = 0; !predicate(); waited += 100) {
        if (waited >= timeoutMs)
            return false;
        ::Sleep(100);
    }
    return true;
}

inline bool ReadString(HKEY root, const std::wstring& key, const wchar_t* name, std::wstring& value) {
    wchar_t data[1024] = {};
    DWORD bytes = sizeof(data) - sizeof(wchar_t);
    if (::RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, data, &bytes) != ERROR_SUCCESS)
        return false;
    value = data;
    return true;
}

inline std::wstring RecordKey() {
    return std::wstring(testsupport::kUninstallKey) + L"\\" + kGuid;
}

inline bool RecordPresent() {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, RecordKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    const guard::RegKey opened(key);
    return true;
}

inline bool RunValuePresent() {
    return ::RegGetValueW(HKEY_LOCAL_MACHINE, kRunKey, kRunValue, RRF_RT_ANY, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
}

inline void RemoveRecordAndRunValue() {
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, RecordKey().c_str());
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
        guard::RegKey run(key);
        ::RegDeleteValueW(run.get(), kRunValue);
    }
}

inline std::wstring ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    return ::SHGetSpecialFolderPathW(nullptr, path, csidl, FALSE) ? path : L"";
}

// The product's folder of the common Start menu (without a trailing backslash).
inline std::wstring StartMenuFolder() {
    return ShellFolder(CSIDL_COMMON_PROGRAMS) + L"\\" + kProduct;
}

// The names in a folder, sorted.
inline std::vector<std::wstring> Names(const std::wstring& folder) {
    std::vector<std::wstring> names;
    testsupport::ForEachEntry(
        folder, [&](const WIN32_FIND_DATAW& data, const std::wstring&) { names.push_back(data.cFileName); });
    std::sort(names.begin(), names.end());
    return names;
}

// Ends the programs that an install under test started from its installed copy. They are found by the
// folder their program file lies in and ended by their process ids, so nothing else is touched.
inline void EndProgramsStartedFrom(const std::wstring& folder) {
    if (folder.empty())
        return;
    guard::Handle snap(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snap)
        return;
    PROCESSENTRY32W entry = {sizeof(entry)};
    for (BOOL ok = ::Process32FirstW(snap.get(), &entry); ok; ok = ::Process32NextW(snap.get(), &entry)) {
        if (entry.th32ProcessID == ::GetCurrentProcessId())
            continue;
        guard::KernelObject process(::OpenProcess(
            PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID));
        if (!process)
            continue;
        wchar_t image[MAX_PATH * 2] = {};
        DWORD size = MAX_PATH * 2;
        if (::QueryFullProcessImageNameW(process.get(), 0, image, &size) && size > folder.size() &&
            _wcsnicmp(image, folder.c_str(), folder.size()) == 0 && image[folder.size()] == L'\\') {
            ::TerminateProcess(process.get(), 0);
            ::WaitForSingleObject(process.get(), 10000);
        }
    }
}

} // namespace quiettest
