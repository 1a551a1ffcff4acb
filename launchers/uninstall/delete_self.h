// Leaves a hidden command interpreter behind that deletes this program's file once it has exited.
#pragma once

#include <string>

// Returns 1 if the command interpreter was started, else 0.
int DeleteSelf(const std::wstring& comspec);
