// Who may change what in the installed copy. The copy is open to Everyone (GrantEveryoneAccess) so
// that the application can write its settings and update itself as a standard user. What runs with
// other rights than the writing user's must not stay open: the uninstall entry, a cover install and
// the finish of an install run programs and scripts of the copy elevated, and the Run key starts
// programs of it in every user's logon session. A standard user who could swap one of them would have
// an administrator or another user run his code.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// What runs with rights other than the writing user's, relative to the install root: the "Uninstall"
// and "Driver" folders, the driver programs of both word sizes, the eject programs and their batch
// files, the helper program, the Run-key programs and the programs started after an install (the main
// program "AppFileName" excepted: it updates itself). A name that would leave the root (a drive, "..",
// a wildcard) is left out and traced. No duplicates (letter case ignored).
std::vector<std::wstring> ElevatedItems();

// Closes each existing item of ElevatedItems() below `root` to Everyone: a protected DACL that gives
// SYSTEM and Administrators full control and Users read and execute (inherited by what a closed folder
// holds). The folders between the root (included) and an item lose Everyone's grant: Everyone may look
// into them but no longer add, delete or rename what they hold, so that no closed item can be swapped
// through its folder or get a library planted beside it. Everything else they hold gets Everyone's full
// access of its own (OpenToEveryone), as the grant on the root gave it before.
// Missing items are skipped. Failures are traced and give FALSE; the grant is taken from the folders
// before anything is closed or opened, so a failure leaves an item closed by its folder's rules or an
// entry the application cannot write, never an item open to Everyone below a closed folder.
BOOL CloseElevatedItems(const std::wstring& root);

// Gives Everyone full access to the file or folder (inherited by what a folder holds), as the grant on
// the install root does: for what the application writes in a folder that holds closed items.
DWORD OpenToEveryone(const std::wstring& path);
