// Decides whether a DelSelf folder may be handed to the command interpreter for removal.
#pragma once

#include <string>

enum class FolderVerdict {
    Remove,        // resolved lies inside a product folder and is safe to quote on a cmd line
    NotProduct,    // the folder that would really be removed is not inside a product folder
    UnsafeText,    // the text holds characters that cmd would read as syntax, or wildcards
    NotAbsolute,   // relative, drive-relative or device paths would resolve unpredictably
    MultipleParts, // a further ';' in the command line: the folder text was cut
};

// The verdict on a folder text from the command line. On Remove, resolved holds the full path
// (dot segments folded, no trailing backslash) that must be used for every later step.
FolderVerdict CheckFolderToRemove(const std::wstring& text, std::wstring& resolved);

const wchar_t* FolderVerdictName(FolderVerdict verdict);
