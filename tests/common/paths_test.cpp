// The path module every guard judges through: one table of path texts and what each function says
// about them, so that the destination rule, the delete guards and the launcher cannot drift apart.
#include "common/paths.h"
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One path text and the four answers the path module must give for it.
struct PathCase {
    const wchar_t* path;
    size_t root;         // RootLength
    bool qualified;      // IsFullyQualified
    bool rootOnly;       // IsRootOnly
    const wchar_t* last; // LastElement
};

TEST(Paths, RootsQualificationAndLastElements) {
    // Root lengths include the separator after a drive or share: "C:\" is 3 while "C:" is 2, and
    // "\\server\share\" is 15 while "\\server\share" is 14. Paths with a "\\?\" or "\\.\" prefix
    // and a lone server name are never fully qualified here. An empty path has root length 0 yet
    // still counts as root-only.
    const PathCase cases[] = {
        {L"C:\\Program Files\\Parvel", 3, true, false, L"Parvel"},
        {L"C:\\Program Files\\Parvel\\", 3, true, false, L"Parvel"},
        {L"C:/Tools/Parvel", 3, true, false, L"Parvel"},
        {L"C:\\", 3, true, true, L""},
        {L"C:", 2, false, true, L""},
        {L"C:Parvel", 2, false, false, L"Parvel"},
        {L"\\Parvel", 1, false, false, L"Parvel"},
        {L"\\", 1, false, true, L""},
        {L"Parvel\\App", 0, false, false, L"App"},
        {L"", 0, false, true, L""},
        {L"\\\\server\\share\\Parvel", 15, true, false, L"Parvel"},
        {L"\\\\server\\share\\", 15, true, true, L""},
        {L"\\\\server\\share", 14, true, true, L""},
        {L"\\\\server", 8, false, true, L""},
        {L"\\\\server\\", 9, false, true, L""},
        {L"\\\\?\\C:\\Parvel", 7, false, false, L"Parvel"},
        {L"\\\\?\\C:\\", 7, false, true, L""},
        {L"\\\\?\\C:", 6, false, true, L""},
        {L"\\\\.\\C:\\Parvel", 7, false, false, L"Parvel"},
        {L"\\\\?\\UNC\\server\\share\\Parvel", 21, false, false, L"Parvel"},
        {L"\\\\?\\UNC\\server\\share", 20, false, true, L""},
        {L"\\\\?\\Volume{1234}\\Parvel", 17, false, false, L"Parvel"},
    };
    // SCOPED_TRACE attaches the path text to every failure in this pass, and EXPECT_EQ lets the
    // loop go on through all cases.
    for (const PathCase& c : cases) {
        SCOPED_TRACE(testsupport::Narrow(c.path));
        EXPECT_EQ(c.root, paths::RootLength(c.path));
        EXPECT_EQ(c.qualified, paths::IsFullyQualified(c.path));
        EXPECT_EQ(c.rootOnly, paths::IsRootOnly(c.path));
        EXPECT_EQ(c.last, paths::LastElement(c.path));
    }
}

// inside is the expected IsSameOrInside(inner, outer) result.
struct InsideCase {
    const wchar_t* inner;
    const wchar_t* outer;
    bool inside;
};

TEST(Paths, ContainmentComparesResolvedWholeElements) {
    // Containment goes by resolved whole elements. Case and a trailing backslash do not matter.
    // ".." is applied before comparing, so "C:\a\..\b" is not under "C:\a". "C:\ab" is not inside
    // "C:\a" despite the shared prefix, and a different share on the same server does not count
    // either.
    const InsideCase cases[] = {
        {L"C:\\a\\b", L"C:\\a", true},
        {L"C:\\A\\b\\", L"c:\\a\\", true},
        {L"C:\\a", L"C:\\a\\", true},
        {L"C:\\ab", L"C:\\a", false},
        {L"C:\\a\\..\\b", L"C:\\a", false},
        {L"C:\\b\\..\\a\\x", L"C:\\a", true},
        {L"C:\\a\\b", L"C:\\", true},
        {L"D:\\a", L"C:\\", false},
        {L"\\\\server\\share\\x", L"\\\\server\\share", true},
        {L"\\\\server\\share2\\x", L"\\\\server\\share", false},
        {L"C:\\a", L"C:\\a\\b", false},
    };
    for (const InsideCase& c : cases) {
        SCOPED_TRACE(testsupport::Narrow(c.inner) + " in " + testsupport::Narrow(c.outer));
        EXPECT_EQ(c.inside, paths::IsSameOrInside(c.inner, c.outer));
    }
    // SamePath also takes forward slashes as separators and ignores case and a trailing backslash,
    // but a longer last element makes the paths differ.
    EXPECT_TRUE(paths::SamePath(L"C:\\a\\b\\", L"c:/A/b"));
    EXPECT_FALSE(paths::SamePath(L"C:\\a\\b", L"C:\\a\\bc"));
}

// ends is the expected EndsWithElements(folder, sub) result.
struct ElementsCase {
    const wchar_t* folder;
    const wchar_t* sub;
    bool ends;
};

TEST(Paths, ProductSubFolderIsMatchedByWholeElementsBelowTheRoot) {
    // sub must match whole trailing elements that lie below the root. A share name belongs to the
    // root, so "\\server\Parvel" does not match. The relative "Parvel" does not match its own
    // name, and an empty sub never matches.
    const ElementsCase cases[] = {
        {L"C:\\Program Files\\Parvel Mobile Suite\\", L"Parvel Mobile Suite", true},
        {L"C:\\Program Files\\Parvel Mobile Suite", L"Parvel Mobile Suite", true},
        {L"C:\\Parvel", L"Parvel", true},
        {L"C:\\MyParvel", L"Parvel", false},
        {L"C:\\parvel", L"Parvel", false}, // names compare case-sensitively
        {L"C:\\Vendor\\Parvel\\Suite", L"Parvel\\Suite", true},
        {L"\\\\server\\Parvel", L"Parvel", false}, // a share is a root, not a product folder
        {L"\\\\server\\share\\Parvel", L"Parvel", true},
        {L"Parvel", L"Parvel", false},
        {L"C:\\Parvel", L"", false},
    };
    for (const ElementsCase& c : cases) {
        SCOPED_TRACE(testsupport::Narrow(c.folder) + " / " + testsupport::Narrow(c.sub));
        EXPECT_EQ(c.ends, paths::EndsWithElements(c.folder, c.sub));
    }
}

TEST(Paths, NamesAndCharacters) {
    // Plain names may hold spaces, braces, ampersands and dots, but may not be empty, "." or "..",
    // or hold separators, a drive colon, wildcards, quotes, angle brackets, pipes or control
    // characters.
    for (const wchar_t* name : {L"Parvel Mobile Suite", L"{5B1E7C3A-8F24}", L"Tools & Apps", L"a.b"})
        EXPECT_TRUE(paths::IsPlainName(name)) << testsupport::Narrow(name);
    for (const wchar_t* name :
         {L"", L".", L"..", L"a\\b", L"a/b", L"C:", L"a*", L"a?", L"a\"b", L"a<b", L"a|b", L"a\tb"})
        EXPECT_FALSE(paths::IsPlainName(name)) << testsupport::Narrow(name);
    // Ampersand, percent, exclamation mark, caret, quote and line break count as unsafe in a
    // command; the parentheses and spaces of a usual program folder do not.
    for (const wchar_t* text :
         {L"C:\\Tools & Apps", L"C:\\100%", L"C:\\a!b", L"C:\\a^b", L"C:\\a\"b", L"C:\\a\nb"})
        EXPECT_TRUE(paths::HasCommandUnsafeCharacter(text)) << testsupport::Narrow(text);
    EXPECT_FALSE(paths::HasCommandUnsafeCharacter(L"C:\\Program Files (x86)\\Parvel Mobile Suite"));
    // Join adds a backslash only when the folder lacks one, and WithoutTrailingBackslash strips
    // repeated trailing backslashes.
    EXPECT_EQ(L"C:\\a\\b", paths::Join(L"C:\\a", L"b"));
    EXPECT_EQ(L"C:\\b", paths::Join(L"C:\\", L"b"));
    EXPECT_EQ(L"C:\\a", paths::WithoutTrailingBackslash(L"C:\\a\\\\"));
}

} // namespace
