// Scratch folders, program copies, stand-in records and bounded waits for the launcher tests.
#pragma once

#include "tools/dbgcap/capture.h"

#include <string>
#include <vector>

namespace harness {

std::wstring BinPath(const std::wstring& name);      // a program of the build tree
std::wstring TempPath(const std::wstring& relative); // under TEST_TEMP_DIR

// Empties (or creates) a scratch folder under TEST_TEMP_DIR; refuses anything outside it.
std::wstring FreshScratch(const std::wstring& relative);
void MakeFolders(const std::wstring& path);
void MakeFile(const std::wstring& path);
bool Exists(const std::wstring& path);
bool CopyProgram(const std::wstring& binName, const std::wstring& destination);

// Runs a program with the given tail under the capture library, at most 30 s.
CaptureResult RunLauncher(const std::wstring& program, const std::wstring& tail);

// Polls up to timeoutMs for the predicate; true when it held.
template <typename F> bool WaitFor(F predicate, unsigned timeoutMs = 10000);
bool Sleep50(); // one polling step

// What a stand-in install.exe recorded, one entry per start.
struct InstallRecord {
    std::string tail;
    std::string currentFolder;
};
std::vector<InstallRecord> InstallRecords(const std::wstring& folder);
int InstallDoneCount(const std::wstring& folder);

std::vector<std::string> ReadLines(const std::wstring& path);
std::string Lower(std::string text);

// Trace lines without the "QX..." prefix; and the lines beginning with a prefix.
std::vector<std::string> Untraced(const std::vector<std::string>& lines);
std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& prefix);

// Sets an environment variable for the programs started from here, and restores it at scope end.
class ScopedEnv {
public:
    ScopedEnv(const wchar_t* name, const std::wstring& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::wstring name_;
    std::wstring old_;
    bool had_;
};

template <typename F> bool WaitFor(F predicate, unsigned timeoutMs) {
    for (unsigned waited = 0;; waited += 50) {
        if (predicate())
            return true;
        if (waited >= timeoutMs)
            return false;
        Sleep50();
    }
}

} // namespace harness
