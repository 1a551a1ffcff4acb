// Starts a program hidden through the shell ("Open" verb), optionally waiting for it.
#pragma once

#include <string>

enum class RunCheck { RequireFile, NoFileCheck };

// Returns -1 if the program was not started, 0 if started without waiting, else its exit code.
// With RunCheck::RequireFile the program must exist as a file under exactly the given name (a bare name is
// looked up in the current folder only); the uninstall launcher skips that test.
int RunCommand(const std::wstring& workdir, const std::wstring& app, const std::wstring& params,
               unsigned char wait, RunCheck check = RunCheck::RequireFile);
