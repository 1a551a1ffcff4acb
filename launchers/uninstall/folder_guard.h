// Decides whether a DelSelf folder may be handed to the command interpreter for removal: only an
// installed copy of the product is ever removed.
#pragma once

#include <string>

enum class FolderVerdict {
    Remove,           // an installed copy, safe to quote on a cmd line
    NotProduct,       // the folder that would really be removed is not a product folder
    UnsafeText,       // the text holds characters that cmd would read as syntax, or wildcards
    NotAbsolute,      // relative, drive-relative or device paths would resolve unpredictably
    MultipleParts,    // a further ';' in the command line: the folder text was cut
    NotInstalledCopy, // named like a product folder, but it does not hold the copy's Uninstall folder
};

// The verdict on a folder text from the command line, from its text alone: everything but the
// installed-copy test. On Remove, resolved holds the full path (dot segments folded, no trailing
// backslash) that must be used for every later step.
FolderVerdict CheckFolderText(const std::wstring& text, std::wstring& resolved);

// The whole verdict: CheckFolderText, then the folder must hold the installed copy's own launcher and
// installer ("Uninstall\Uninstall.exe" and "Uninstall\install.exe"), which no other folder has.
FolderVerdict CheckFolderToRemove(const std::wstring& text, std::wstring& resolved);

const wchar_t* FolderVerdictName(FolderVerdict verdict);
