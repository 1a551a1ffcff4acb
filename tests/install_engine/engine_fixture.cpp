#include "tests/install_engine/engine_fixture.h"

#include "install/app/run_state.h"
#include "install/config/localization.h"
#include "install/config/tiny_lua.h"
#include "common/scope_guards.h"
#include "common/text.h"

#include <shlobj.h>
#include <shobjidl.h>
#include <tinyxml.h>

#include <cstdio>
#include <ostream>

namespace enginetest {

// CleanMachine names the uninstall record and the work folder under TEMP after this GUID.
const wchar_t kGuid[] = L"{5B1E7C3A-8F24-4D6B-9A0E-3C7F21D84B69}";
const wchar_t kUninstallKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kProduct[] = L"Parvel Mobile Suite";
const wchar_t kLinkName[] = L"Parvel Mobile Suite.lnk";

// Declared ahead so RecordProgress in the anonymous namespace can reach the list defined below it.
std::vector<Report>& EngineTest_Reports();

namespace {

// A second uninstall record, deleted by CleanMachine together with the product's own.
const wchar_t kDriverRecord[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{6D3A41E2-9C57-4F08-B1D4-2E7A95C0F318}_is1";

// Progress receiver installed by SetUp: every report is stored in arrival order, so a test can
// compare the whole sequence through Reports().
void RecordProgress(int mode, int from, int to, std::wstring key, HWND owner) {
    EngineTest_Reports().push_back({mode, from, to, key, owner});
}

} // namespace

// Function-local static, built on first use and shared by all tests, which is why SetUp clears it.
std::vector<Report>& EngineTest_Reports() {
    static std::vector<Report> reports;
    return reports;
}

// gtest calls these to print values in failed comparisons; the owner window is not printed.
void PrintTo(const Report& r, std::ostream* os) {
    *os << "(" << r.mode << ", " << r.from << ", " << r.to << ", " << text::WideToUtf8(r.key) << ")";
}

void PrintTo(const LogEntry& e, std::ostream* os) {
    *os << text::WideToUtf8(e.program) << "|" << text::WideToUtf8(e.args) << "|"
        << text::WideToUtf8(e.folder);
}

// INVALID_FILE_ATTRIBUTES covers a missing path and an access error alike; both count as not
// existing.
bool FileExists(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Adds a backslash only when one is missing; an empty path becomes a lone backslash.
std::wstring WithSlash(const std::wstring& path) {
    return !path.empty() && path.back() == L'\\' ? path : path + L"\\";
}

// Depth-first walk: each entry is one line holding its full UTF-8 path, and a folder's contents
// follow the folder itself. A folder that cannot be searched adds nothing.
std::string ListTree(const std::wstring& path) {
    std::string listing;
    WIN32_FIND_DATAW data;
    guard::Find find(FindFirstFileW((WithSlash(path) + L"*").c_str(), &data));
    if (!find)
        return listing;
    do {
        const std::wstring name = data.cFileName;
        // Skipping the self and parent entries keeps the recursion from looping on the same
        // folder.
        if (name == L"." || name == L"..")
            continue;
        listing += text::WideToUtf8(WithSlash(path) + name) + "\n";
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            listing += ListTree(WithSlash(path) + name);
    } while (FindNextFileW(find.get(), &data));
    return listing;
}

// The buffer starts zeroed, so if the call fails the result is empty. The folder is not created
// when it is missing.
std::wstring ShellFolder(int csidl) {
    wchar_t buffer[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE);
    return buffer;
}

std::wstring TempFolder() {
    // GetTempPathW returns a path ending in a backslash, which CleanMachine relies on when it
    // appends kGuid directly.
    wchar_t buffer[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, buffer);
    return buffer;
}

std::wstring BackupFolder() {
    return ShellFolder(CSIDL_COMMON_DOCUMENTS) + L"\\" + kProduct + L"\\SettingsBackup\\";
}

// Two queries: the first gets only the size, the second the data. The extra zeroed wchar_t gives
// string data a terminator even when it was stored without one. A REG_DWORD comes back as decimal
// text; anything else is read as a wide string up to its first zero.
bool ReadValue(const std::wstring& key, const std::wstring& name, std::wstring& text, DWORD& type) {
    guard::RegKey k;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, k.out()) != ERROR_SUCCESS)
        return false;
    DWORD bytes = 0;
    if (RegQueryValueExW(k.get(), name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS)
        return false;
    std::vector<BYTE> data(bytes + sizeof(wchar_t), 0);
    if (RegQueryValueExW(k.get(), name.c_str(), nullptr, &type, data.data(), &bytes) != ERROR_SUCCESS)
        return false;
    if (type == REG_DWORD)
        text = std::to_wstring(*reinterpret_cast<DWORD*>(data.data()));
    else
        text = reinterpret_cast<wchar_t*>(data.data());
    return true;
}

bool KeyExists(const std::wstring& key) {
    guard::RegKey k;
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, k.out()) == ERROR_SUCCESS;
}

void SetStringValue(const std::wstring& key, const std::wstring& name, const std::wstring& text) {
    guard::RegKey k;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, k.out(),
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(k.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// Both results are ignored, so removing a key that is already absent is not an error.
void DeleteKeyTree(const std::wstring& key) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
}

// Loads a shortcut through the shell's link object and copies its raw target (environment
// variables not expanded), working folder and icon location; guard::ComInit covers COM for the
// call. The buffer is cleared before each getter, so one that writes nothing leaves an empty field
// instead of the previous value.
bool ReadLink(const std::wstring& file, LinkInfo& info) {
    guard::ComInit com;
    guard::ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.outVoid())))
        return false;
    guard::ComPtr<IPersistFile> persist;
    if (FAILED(link->QueryInterface(IID_IPersistFile, persist.outVoid())) ||
        FAILED(persist->Load(file.c_str(), STGM_READ)))
        return false;
    wchar_t buffer[MAX_PATH * 2] = {};
    link->GetPath(buffer, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
    info.target = buffer;
    buffer[0] = 0;
    link->GetWorkingDirectory(buffer, MAX_PATH * 2);
    info.workdir = buffer;
    buffer[0] = 0;
    link->GetIconLocation(buffer, MAX_PATH * 2, &info.iconIndex);
    info.icon = buffer;
    return true;
}

// "<missing>" is returned when the key or file is absent, so a test can tell that from an empty
// value.
std::wstring IniValue(const std::wstring& file, const std::wstring& section, const std::wstring& key) {
    wchar_t buffer[1024] = {};
    GetPrivateProfileStringW(section.c_str(), key.c_str(), L"<missing>", buffer, 1024, file.c_str());
    return buffer;
}

// Each placeholder names the step that failed: no file, not parsed, or no Config_GUI root or
// element. An element without text yields an empty string. _wfopen lets wide paths work, and the
// file is closed as soon as parsing ends.
std::string XmlText(const std::wstring& file, const char* element) {
    TiXmlDocument document;
    FILE* f = _wfopen(file.c_str(), L"rb");
    if (!f)
        return "<no file>";
    const bool loaded = document.LoadFile(f);
    fclose(f);
    if (!loaded)
        return "<not loaded>";
    TiXmlElement* root = document.FirstChildElement("Config_GUI");
    TiXmlElement* item = root ? root->FirstChildElement(element) : nullptr;
    if (!item)
        return "<no element>";
    return item->GetText() ? item->GetText() : "";
}

// The newline before the new lines keeps them from joining a last line that has no line break.
void EngineTest::Configure(const std::wstring& setupFolder, const std::string& lines) {
    const std::wstring script = setupFolder + L"configs\\configs.lua";
    WriteBytes(script, ReadBytes(script) + "\n" + lines + "\n");
}

std::vector<Report>& EngineTest::Reports() {
    return EngineTest_Reports();
}

// Removes what an install could leave behind. That means the uninstall records, the named Run
// values, and the program-menu folders and desktop shortcuts of all users and of the current user,
// under both the current and the older name. It also removes the shared documents folder and the
// work folder under TEMP. It runs before and after each test, so each item may already be absent.
void EngineTest::CleanMachine() {
    DeleteKeyTree(std::wstring(kUninstallKey) + L"\\" + kGuid);
    DeleteKeyTree(kDriverRecord);
    {
        guard::RegKey run;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_WRITE, run.out()) == ERROR_SUCCESS) {
            for (const wchar_t* name :
                 {L"ParvelDeviceWatch", L"ParvelMonitor", L"ParvelDeviceWatchOld", L"ParvelSecond"})
                RegDeleteValueW(run.get(), name);
        }
    }
    for (int csidl : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS}) {
        RemoveTree(ShellFolder(csidl) + L"\\" + kProduct);
        RemoveTree(ShellFolder(csidl) + L"\\Parvel Suite Old");
    }
    for (int csidl : {CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_DESKTOPDIRECTORY}) {
        RemoveTree(ShellFolder(csidl) + L"\\" + kLinkName);
        RemoveTree(ShellFolder(csidl) + L"\\Parvel Suite Old.lnk");
    }
    RemoveTree(ShellFolder(CSIDL_COMMON_DOCUMENTS) + L"\\" + kProduct);
    RemoveTree(TempFolder() + kGuid);
}

void EngineTest::SetUp() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Short folder names: a typed destination is cut at 130 characters, and the scratch folder is part of it.
    std::string name = info->name();
    for (char& c : name)
        if (c == '/' || c == '\\')
            c = '_';
    static int counter = 0;
    scratch_ = std::wstring(TEST_TEMP_DIR) + L"\\" + std::to_wstring(++counter) + L"_" +
               text::Utf8ToWide(name.substr(0, 12)) + L"\\";
    // A folder kept by an earlier failed run under the same name is removed before it is recreated
    // empty.
    RemoveTree(scratch_);
    CreateDirectoryW(scratch_.c_str(), nullptr);

    medium_ = scratch_ + L"medium\\";
    setup_ = medium_ + L"setup\\";
    data_ = medium_ + L"data\\";
    programs_ = scratch_ + L"Programs";
    log_ = scratch_ + L"standin.log";
    standin_ = std::wstring(TEST_BINARY_DIR) + L"\\bin\\standin.exe";
    CopyFolder(std::wstring(TEST_BINARY_DIR) + L"\\medium", medium_);
    // The real device watcher would stay running after the tests: the stand-in takes its place.
    CopyFileW(standin_.c_str(), (data_ + L"Bin\\devwatch.exe").c_str(), FALSE);
    CreateDirectoryW(programs_.c_str(), nullptr);

    SetProgramFolderForTesting(setup_);
    SetCurrentLanguageForTesting(L"en");
    SetEnvironmentVariableW(L"STANDIN_LOG", log_.c_str());
    SetEnvironmentVariableW(L"STANDIN_EXIT", nullptr);
    SetEnvironmentVariableW(L"STANDIN_SLEEP_MS", nullptr);
    // Every test starts in mode 1 and not quiet; both are globals that tests change.
    InstallFlag = 1;
    QuietFlag = 0;
    CleanMachine();
    Reports().clear();
    InstallEngine::SetProgressReceiver(RecordProgress);
}

// Unhooking first means no later engine call can add to a list the next test would clear; keeping
// the scratch folder on failure leaves its contents to inspect.
void EngineTest::TearDown() {
    InstallEngine::SetProgressReceiver(nullptr);
    CleanMachine();
    InstallFlag = 1;
    if (!HasFailure())
        RemoveTree(scratch_);
}

// Mode 1 is set again because the test may have changed it. A refused path is recorded as a
// failure, but start still runs.
std::wstring EngineTest::InstallFresh(InstallEngine& engine, unsigned options) {
    InstallFlag = 1;
    std::wstring path = programs_;
    EXPECT_EQ(kPathAccepted, engine.SetDstPath(path));
    engine.m_options = options;
    engine.start(nullptr);
    return engine.m_dst_path;
}

// Each line reads program|args|folder and is split at its first two bars, so later bars stay in
// the folder part. A line with one bar gets an empty folder, and one with none is all program; for
// example "a.exe|end" gives {a.exe, end, empty}. The last line may lack a CRLF.
std::vector<LogEntry> EngineTest::Log() const {
    std::vector<LogEntry> entries;
    const std::wstring text = text::Utf8ToWide(ReadBytes(log_));
    size_t begin = 0;
    while (begin < text.size()) {
        size_t end = text.find(L"\r\n", begin);
        if (end == std::wstring::npos)
            end = text.size();
        const std::wstring line = text.substr(begin, end - begin);
        // On a last line without CRLF, end is text.size(), so begin goes past the end and the loop
        // stops.
        begin = end + 2;
        const size_t a = line.find(L'|');
        const size_t b = a == std::wstring::npos ? a : line.find(L'|', a + 1);
        if (b == std::wstring::npos)
            entries.push_back({line.substr(0, a), a == std::wstring::npos ? L"" : line.substr(a + 1), L""});
        else
            entries.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return entries;
}

// Lets a test look only at calls logged after this point.
void EngineTest::ClearLog() const {
    DeleteFileW(log_.c_str());
}

} // namespace enginetest
