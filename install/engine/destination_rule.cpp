/*
 * Checks a destination folder text against a fixed series of tests, and maps each verdict to a
 * trace name, a localization key and an English fallback text. JudgeDestination stops at the first
 * failing test, so its order decides which reason the user sees. It never returns InsideSetup,
 * NoSpace or NoSpaceInfo; the text functions still map those verdicts for callers that check the
 * setup folder and free space themselves. FillDestinationReason completes the "%s" and "%d"
 * placeholders found in the English or localized texts.
 */
#include "install/engine/destination_rule.h"

#include "common/paths.h"

namespace {

// Characters the file system refuses in a name (the drive colon is allowed only in the root).
constexpr wchar_t kInvalidInName[] = L":*?\"<>|/";

// Splits the part after the root at each backslash. A doubled or trailing backslash yields an
// empty element and fails: "A\\\\B" and "A\\" are refused, and "A\\B" passes.
bool ElementsAreNames(const std::wstring& rest) {
    size_t begin = 0;
    while (begin <= rest.size()) {
        const size_t end = rest.find(L'\\', begin);
        const std::wstring element =
            rest.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin);
        if (element.empty() || element == L"." || element == L"..")
            return false;
        // The file system drops trailing dots and blanks: the folder made would not be the one named.
        if (element.back() == L'.' || element.back() == L' ')
            return false;
        if (end == std::wstring::npos)
            return true;
        begin = end + 1;
    }
    return true;
}

} // namespace

DestinationVerdict JudgeDestination(const std::wstring& text,
                                    const std::vector<std::wstring>& productSubPaths) {
    if (text.empty())
        return DestinationVerdict::Empty;
    if (paths::HasCommandUnsafeCharacter(text))
        return DestinationVerdict::UnsafeCharacter;
    // Forward slashes are refused outright even though the file system takes them as separators.
    // ElementsAreNames splits only at backslashes, so "a/../b" would otherwise pass as one name.
    if (!paths::IsFullyQualified(text) || text.find(L'/') != std::wstring::npos)
        return DestinationVerdict::NotFullyQualified;
    // Only one trailing backslash is dropped, so "C:\\P\\X\\" and "C:\\P\\X" are judged alike. A
    // second trailing backslash is left in place and fails later as an empty element.
    const std::wstring folder = text.back() == L'\\' ? text.substr(0, text.size() - 1) : text;
    const size_t root = paths::RootLength(folder);
    // The text names only a drive or share root, with nothing left to install into.
    if (root >= folder.size())
        return DestinationVerdict::NoFolderBelowRoot;
    const std::wstring rest = folder.substr(root);
    if (rest.find_first_of(kInvalidInName) != std::wstring::npos)
        return DestinationVerdict::InvalidCharacter;
    if (!ElementsAreNames(rest))
        return DestinationVerdict::BadElement;
    // The limit applies to the folder without its trailing backslash: 150 characters pass, 151 are
    // TooLong.
    if (folder.size() > kMaxDestinationChars)
        return DestinationVerdict::TooLong;
    // The first sub-path that matches accepts the folder. With an empty list every folder ends as
    // NotProductFolder.
    for (const std::wstring& sub : productSubPaths)
        if (paths::EndsWithElements(folder, sub))
            return DestinationVerdict::Accepted;
    return DestinationVerdict::NotProductFolder;
}

const wchar_t* DestinationVerdictName(DestinationVerdict verdict) {
    switch (verdict) {
    case DestinationVerdict::Accepted:
        return L"accepted";
    case DestinationVerdict::Empty:
        return L"empty";
    case DestinationVerdict::NotFullyQualified:
        return L"not a full path";
    case DestinationVerdict::NoFolderBelowRoot:
        return L"no folder below the root";
    case DestinationVerdict::BadElement:
        return L"an empty, '.' or '..' element, or one ending in a dot or blank";
    case DestinationVerdict::UnsafeCharacter:
        return L"a character the uninstaller refuses";
    case DestinationVerdict::InvalidCharacter:
        return L"a character no folder name may hold";
    case DestinationVerdict::NotProductFolder:
        return L"not ending in a product folder";
    case DestinationVerdict::TooLong:
        return L"too long";
    case DestinationVerdict::InsideSetup:
        return L"inside the setup folder";
    case DestinationVerdict::NoSpace:
        return L"not enough free space";
    case DestinationVerdict::NoSpaceInfo:
        return L"free space unknown";
    }
    // Reached only for a value outside the listed verdicts.
    return L"";
}

const wchar_t* DestinationReasonKey(DestinationVerdict verdict) {
    switch (verdict) {
    case DestinationVerdict::Accepted:
        return L"";
    case DestinationVerdict::Empty:
        return L"Install_Dir_Empty";
    case DestinationVerdict::NotFullyQualified:
    case DestinationVerdict::NoFolderBelowRoot:
        // Both path-shape verdicts share one message, and so do both character verdicts below.
        return L"Install_Dir_NotFull";
    case DestinationVerdict::BadElement:
        return L"Install_Dir_BadName";
    case DestinationVerdict::UnsafeCharacter:
    case DestinationVerdict::InvalidCharacter:
        return L"Install_Dir_BadChar";
    case DestinationVerdict::NotProductFolder:
        return L"Install_Dir_Invalid";
    case DestinationVerdict::TooLong:
        return L"Install_Dir_TooLong";
    case DestinationVerdict::InsideSetup:
        return L"Install_Dir_InSetup";
    case DestinationVerdict::NoSpace:
        return L"Install_Dir_NotEnough";
    case DestinationVerdict::NoSpaceInfo:
        return L"Install_Dir_NoDrive";
    }
    return L"";
}

const wchar_t* DestinationReasonEnglish(DestinationVerdict verdict) {
    switch (verdict) {
    case DestinationVerdict::Accepted:
        return L"";
    case DestinationVerdict::Empty:
        return L"Enter the folder to install into.";
    case DestinationVerdict::NotFullyQualified:
    case DestinationVerdict::NoFolderBelowRoot:
        return L"Enter a full path: a drive (C:\\...) or a share (\\\\server\\share\\...).";
    case DestinationVerdict::BadElement:
        return L"A folder name is empty, \".\" or \"..\", or ends in a dot or blank.";
    case DestinationVerdict::UnsafeCharacter:
    case DestinationVerdict::InvalidCharacter:
        // The "%s" is filled by FillDestinationReason with the refused characters.
        return L"The path cannot contain: %s";
    case DestinationVerdict::NotProductFolder:
        return L"The destination folder cannot be used. Please choose another folder.";
    case DestinationVerdict::TooLong:
        return L"The path is too long (at most %d characters).";
    case DestinationVerdict::InsideSetup:
        return L"The folder cannot lie inside the setup folder.";
    case DestinationVerdict::NoSpace:
        return L"Not enough free space on this drive (200 MB needed).";
    case DestinationVerdict::NoSpaceInfo:
        return L"The drive of this folder cannot be reached.";
    }
    return L"";
}

std::wstring FillDestinationReason(const std::wstring& text) {
    std::wstring out = text;
    // The list shown is the uninstaller's refused characters followed by " : /". The colon and
    // slash are the characters of kInvalidInName and the slash rule that the user would most
    // likely type.
    const std::wstring characters = std::wstring(paths::CommandUnsafeCharacters()) + L" : /";
    // Only the first "%s" and the first "%d" are replaced. A text without them comes back
    // unchanged, and "%d" becomes "150".
    if (size_t p = out.find(L"%s"); p != std::wstring::npos)
        out.replace(p, 2, characters);
    if (size_t p = out.find(L"%d"); p != std::wstring::npos)
        out.replace(p, 2, std::to_wstring(kMaxDestinationChars));
    return out;
}
