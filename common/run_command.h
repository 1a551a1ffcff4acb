// Starts a program hidden through the shell ("Open" verb), optionally waiting for it.
#pragma once

#include "common/scope_guards.h"

#include <string>

enum class RunCheck { RequireFile, NoFileCheck };

// Returns -1 if the program was not started, 0 if started without waiting, else its exit code.
// With RunCheck::RequireFile the program must exist as a file under exactly the given name (a bare name is
// looked up in the current folder only); the uninstall launcher skips that test.
int RunCommand(const std::wstring& workdir, const std::wstring& app, const std::wstring& params,
               unsigned char wait, RunCheck check = RunCheck::RequireFile);

// Starts a console program hidden and without a console window: an ".exe" at an absolute path whose image
// asks for a console, or a batch file there (run by the command interpreter named by COMSPEC, as the
// system runs one). The shell would give it a new console whose window is made only to be hidden; under
// Wine that window costs a console host process with a window for every archiver, command interpreter or
// kill command run. Returns the process, or none when the program is none of these or cannot be started
// so (one that needs elevation, a working folder that is not there): the caller then goes through the
// shell as before. Its standard input and output are the null device. folder empty = the caller's current
// folder.
guard::Process StartConsoleProgramHidden(const std::wstring& folder, const std::wstring& app,
                                         const std::wstring& params);

// Starts a program hidden: a console program as above, anything else (or one that cannot be started so)
// through the shell's "Open" verb without its error boxes. False when it was not started (GetLastError
// says why); process may stay empty when the shell handed the file to a program already running.
bool StartHidden(const std::wstring& folder, const std::wstring& app, const std::wstring& params,
                 guard::Process& process);
