// The one rule every destination folder must pass, whether typed on the options page, built from the
// configuration or read from an uninstall record: a folder that can be installed must be one that the
// engine can fill completely and that the uninstall launcher can remove again.
#pragma once

#include <string>
#include <vector>

enum class DestinationVerdict {
    Accepted,
    Empty,             // nothing typed
    NotFullyQualified, // relative, drive-relative or a device path: it would land somewhere unplanned
    NoFolderBelowRoot, // a drive or share root itself
    BadElement,        // an empty element, "." or "..": the text would not name the folder it shows
    UnsafeCharacter,   // a character the uninstall launcher refuses to hand to the command interpreter
    InvalidCharacter,  // a character no folder name may hold
    NotProductFolder,  // does not end in the product sub-folder
    TooLong,           // longer than the steps can handle; refused, never cut
    InsideSetup,       // inside the setup folder or its payload: it would be copied into itself
    NoSpace,           // less free space than the install needs
    NoSpaceInfo,       // the drive's free space could not be read (no such drive, share unreachable)
};

// Longest product folder (without its trailing backslash): the deepest file of the payload lies about
// 90 characters below it, and every step works with paths of at most MAX_PATH characters.
constexpr size_t kMaxDestinationChars = 150;

// Judges the text of a product folder (with or without a trailing backslash) against the rule; the
// free space and the setup folder are the caller's to check. `productSubPaths` lists the names the
// folder may end with.
DestinationVerdict JudgeDestination(const std::wstring& folder,
                                    const std::vector<std::wstring>& productSubPaths);

// Short English name of a verdict, for trace lines.
const wchar_t* DestinationVerdictName(DestinationVerdict verdict);

// Localization key of the reason shown to the user, and its English text for a language script that
// lacks the key. Texts may hold "%s" (the refused characters) and "%d" (the length limit).
const wchar_t* DestinationReasonKey(DestinationVerdict verdict);
const wchar_t* DestinationReasonEnglish(DestinationVerdict verdict);
// A reason text with its placeholders filled in.
std::wstring FillDestinationReason(const std::wstring& text);
