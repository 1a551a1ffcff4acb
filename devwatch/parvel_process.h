// Whether the companion application already runs for the user devwatch runs as.
#pragma once

namespace devwatch {

extern const wchar_t kParvelExeName[];

// True if a process whose module base name is exactly "Parvel.exe" runs under an account whose name is
// exactly the current user's (the domain is not compared).
bool IsParvelRunning();

} // namespace devwatch
