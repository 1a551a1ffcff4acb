// What reaches users holds no stand-in: neither the scripted RAS, modems and device tree the tests and
// tools run on, nor the environment variables that steer them, and setting those variables changes
// nothing for the shipped library. The stand-in builds, which hold all of it, show that the search
// finds what it looks for.
#include "common/scope_guards.h"
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

const std::wstring kBuild = TEST_BINARY_DIR;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

// The marks of a stand-in, in any letter case, as 8-bit or as UTF-16 text.
const char* const kStandInMarks[] = {"standin", "stand-in", "scripted", "linkdial_modems",
                                     "devwatch_device_script"};

std::vector<std::string> MarksIn(const std::wstring& path) {
    const std::string bytes = Lower(testsupport::ReadBytes(path));
    std::vector<std::string> found;
    for (const char* mark : kStandInMarks) {
        std::string wide;
        for (const char* c = mark; *c; ++c) {
            wide.push_back(*c);
            wide.push_back('\0');
        }
        if (bytes.find(mark) != std::string::npos || bytes.find(wide) != std::string::npos)
            found.push_back(mark);
    }
    return found;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : ", ") + item;
    return out;
}

// Runs a command line and returns what it wrote to its standard output.
std::string OutputOf(const std::wstring& command) {
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return "(no pipe)";
    guard::KernelObject reader(readEnd);
    guard::KernelObject writer(writeEnd);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    std::wstring line = command;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process))
        return "(not started)";
    guard::KernelObject thread(process.hThread);
    guard::KernelObject child(process.hProcess);
    writer.reset(); // the child holds the only write end now: the read below ends with the child
    std::string out;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        out.append(buffer, got);
    WaitForSingleObject(process.hProcess, INFINITE);
    return out;
}

} // namespace

TEST(ShippedFiles, DeliverablesHoldNoStandIn) {
    const std::wstring shipped[] = {
        kBuild + L"\\medium\\data\\Bin\\devwatch.exe",
        kBuild + L"\\medium\\setup\\install.exe",
        kBuild + L"\\medium\\setup\\Uninstall.exe",
        kBuild + L"\\medium\\setup\\Setup.exe",
        kBuild + L"\\bin\\devwatch.exe",
        kBuild + L"\\bin\\linkdial.dll",
        kBuild + L"\\bin\\mediaswitch.dll",
    };
    for (const std::wstring& file : shipped) {
        ASSERT_FALSE(testsupport::ReadBytes(file).empty()) << "missing: " << testsupport::Narrow(file);
        EXPECT_EQ("", Joined(MarksIn(file))) << testsupport::Narrow(file);
    }
}

TEST(ShippedFiles, StandInBuildsAreFoundByTheSameSearch) {
    const std::vector<std::string> library = MarksIn(kBuild + L"\\standin\\linkdial.dll");
    EXPECT_NE(library.end(), std::find(library.begin(), library.end(), "standin")) << Joined(library);
    EXPECT_NE(library.end(), std::find(library.begin(), library.end(), "linkdial_modems")) << Joined(library);
    const std::vector<std::string> watcher = MarksIn(kBuild + L"\\standin\\devwatch.exe");
    EXPECT_NE(watcher.end(), std::find(watcher.begin(), watcher.end(), "devwatch_device_script"))
        << Joined(watcher);
}

// The client tool beside the stand-in library lists the modems the environment names; the same tool
// beside the shipped library, with the same environment, never does.
TEST(ShippedFiles, EnvironmentSwitchesOnlyTheStandInLibrary) {
    SetEnvironmentVariableW(L"LINKDIAL_RAS_STANDIN", L"ok");
    SetEnvironmentVariableW(L"LINKDIAL_MODEMS", L"Phantom Modem");

    const std::string standIn = OutputOf(L"\"" + kBuild + L"\\standin\\linkclient.exe\" modems");
    EXPECT_NE(std::string::npos, standIn.find("modem 1: Phantom Modem")) << standIn;

    const std::wstring folder = std::wstring(TEST_TEMP_DIR) + L"\\shipped_client\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::pair<std::wstring, const wchar_t*> copies[] = {
        {kBuild + L"\\standin\\linkclient.exe", L"linkclient.exe"},
        {kBuild + L"\\bin\\linkdial.dll", L"linkdial.dll"},
        {kBuild + L"\\bin\\Recbase.dll", L"Recbase.dll"},
    };
    for (const auto& copy : copies)
        ASSERT_TRUE(CopyFileW(copy.first.c_str(), (folder + copy.second).c_str(), FALSE));
    const std::string shipped = OutputOf(L"\"" + folder + L"linkclient.exe\" modems");
    EXPECT_EQ(std::string::npos, shipped.find("Phantom")) << shipped;
    EXPECT_EQ(std::string::npos, shipped.find("stand-in")) << shipped;

    SetEnvironmentVariableW(L"LINKDIAL_RAS_STANDIN", nullptr);
    SetEnvironmentVariableW(L"LINKDIAL_MODEMS", nullptr);
}
