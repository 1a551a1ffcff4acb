#include "common/run_command.h"

#include "common/ordinal_text.h"
#include "common/scope_guards.h"
#include "common/trace_line.h"

#include <shellapi.h>
#include <windows.h>

#include <cstddef>
#include <cstdlib>
#include <cwchar>

namespace {

// A folder is found by the search too, but the shell would "open" it in an Explorer window (visible
// whatever the show command says) and report that as a started program.
bool ProgramFileExists(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    guard::Find find(FindFirstFileW(path.c_str(), &data));
    return find && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsAbsolute(const std::wstring& path) {
    return (path.size() > 2 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
           (path.size() > 2 && path[0] == L'\\' && path[1] == L'\\');
}

bool HasExtension(const std::wstring& path, const wchar_t* extension) {
    const size_t n = wcslen(extension);
    return path.size() > n && OrdinalEqualNoCase(std::wstring_view(path).substr(path.size() - n), extension);
}

std::wstring CommandInterpreterPath() {
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD n = GetEnvironmentVariableW(L"COMSPEC", path, MAX_PATH);
    return n == 0 || n >= MAX_PATH ? std::wstring() : std::wstring(path, n);
}

// Reads the subsystem field of a program's image header.
bool IsConsoleImage(const std::wstring& path) {
    guard::Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    const auto readAt = [&](LONG offset, void* into, DWORD size) {
        DWORD got = 0;
        return SetFilePointer(file.get(), offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
               ReadFile(file.get(), into, size, &got, nullptr) && got == size;
    };
    IMAGE_DOS_HEADER dos = {};
    if (!readAt(0, &dos, sizeof(dos)) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0 ||
        dos.e_lfanew > 0x10000)
        return false;
    DWORD signature = 0;
    IMAGE_FILE_HEADER header = {};
    WORD subsystem = 0;
    const LONG optional = dos.e_lfanew + static_cast<LONG>(sizeof(signature) + sizeof(header));
    // The subsystem lies at the same place in the optional headers of 32- and 64-bit images.
    const LONG subsystemOffset = static_cast<LONG>(offsetof(IMAGE_OPTIONAL_HEADER32, Subsystem));
    return readAt(dos.e_lfanew, &signature, sizeof(signature)) && signature == IMAGE_NT_SIGNATURE &&
           readAt(dos.e_lfanew + static_cast<LONG>(sizeof(signature)), &header, sizeof(header)) &&
           header.SizeOfOptionalHeader >= static_cast<size_t>(subsystemOffset) + sizeof(subsystem) &&
           readAt(optional + subsystemOffset, &subsystem, sizeof(subsystem)) &&
           subsystem == IMAGE_SUBSYSTEM_WINDOWS_CUI;
}

} // namespace

guard::Process StartConsoleProgramHidden(const std::wstring& folder, const std::wstring& app,
                                         const std::wstring& params) {
    if (!IsAbsolute(app))
        return guard::Process();
    std::wstring program = app;
    std::wstring command = L"\"" + app + L"\" " + params;
    if (HasExtension(app, L".bat") || HasExtension(app, L".cmd")) {
        // What the system does with a batch file it is asked to start: the command interpreter runs the
        // command line as it stands (/s: only the outer quotes come off).
        program = CommandInterpreterPath();
        if (!ProgramFileExists(app) || !IsAbsolute(program))
            return guard::Process();
        command = L"\"" + program + L"\" /s /c \"" + command + L"\"";
    } else if (!HasExtension(app, L".exe") || !IsConsoleImage(app)) {
        return guard::Process();
    }
    // Nobody reads what these programs print, and nobody could answer what they ask: their standard
    // handles go to the null device. Output to the hidden console cost the archiver most of its run time
    // under Wine (every line a round trip to the console host), and a batch that pauses for a key would
    // wait for ever on a console nobody sees; on the null device it reads the end of input and goes on.
    // We make no other handle inheritable.
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    guard::Handle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    if (nul) {
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdInput = startup.hStdOutput = startup.hStdError = nul.get();
    }
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, nul ? TRUE : FALSE,
                        CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return guard::Process();
    guard::Thread thread(process.hThread);
    return guard::Process(process.hProcess);
}

bool StartHidden(const std::wstring& folder, const std::wstring& app, const std::wstring& params,
                 guard::Process& process) {
    process = StartConsoleProgramHidden(folder, app, params);
    if (process)
        return true;
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // No error box from the shell: the programs that run this are windowless, and a box nobody answers
    // would keep them (and whoever waits for them) waiting for ever.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"Open";
    info.lpFile = app.c_str();
    info.lpParameters = params.c_str();
    info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    info.nShow = SW_HIDE;
    if (!ShellExecuteExW(&info))
        return false;
    process.reset(info.hProcess); // may be NULL when the shell handed the file to a running program
    return true;
}

int RunCommand(const std::wstring& workdir, const std::wstring& app, const std::wstring& params,
               unsigned char wait, RunCheck check) {
    if (app.empty())
        return -1;
    if (check == RunCheck::RequireFile && !ProgramFileExists(app))
        return -1;

    const std::wstring folder = workdir.empty() ? DriveAndFolderOf(app) : workdir;
    TraceLine(L"[RunCommand]App: %s param:%s ", app.c_str(), params.c_str());
    TraceLine(L"[RunCommand]WorkPath: %s wait[%d]", folder.c_str(), wait);

    guard::Process process;
    if (!StartHidden(folder, app, params, process)) {
        TraceLine(L"[RunCommand]ShellExecuteEx ERROR[%d]\n", GetLastError());
        return -1;
    }
    if (!wait || !process)
        return 0;

    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    TraceLine(L"[RunCommand]ShellExecuteEx ExitCode[%d]\n", static_cast<int>(code));
    return static_cast<int>(code);
}
