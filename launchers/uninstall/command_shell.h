// The command interpreter the launcher removes folders with, and the folder test around it.
#pragma once

#include <string>

// The program named by COMSPEC, or empty when it is unset or longer than a path may be.
std::wstring CommandInterpreter();

// rmdir /S /Q on the folder through the command interpreter, waited for. The folder must have passed
// CheckFolderToRemove. Returns the RunCommand result; 0 for an empty folder.
int CmdDeleteDir(const std::wstring& comspec, const std::wstring& folder);

// TRUE when the path, as given, names an existing folder.
bool DirectoryExists(const std::wstring& path);

// The TEMP folder with its trailing backslash; empty (and traced under the caller's name) on failure.
std::wstring TempFolder(const wchar_t* caller);
