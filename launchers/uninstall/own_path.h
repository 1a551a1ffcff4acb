// This program's own file, read in full.
#pragma once

#include <string>

// The full path of the running program, or empty. Never a cut path: a shorter text would name some
// other file or folder.
std::wstring OwnProgramPath();

// Drive and folder of OwnProgramPath() with the trailing backslash, or empty.
std::wstring OwnProgramFolder();
