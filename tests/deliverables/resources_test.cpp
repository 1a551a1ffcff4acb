// The manifests, version resources and icons of the built programs and libraries, read back from the
// files as Windows reads them (resources of a module loaded as data, the version API).
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Built programs sit in bin under the build tree; a name may climb out with "..", as the
// linkclient entry does.
std::wstring BuiltFile(const wchar_t* name) {
    return std::wstring(TEST_BINARY_DIR) + L"\\bin\\" + name;
}

// The module as data: its resources can be read, none of its code runs.
class DataModule {
public:
    // Loading as a data file maps the image without running its code; a failed load leaves module_
    // null, which the tests check through get().
    explicit DataModule(const std::wstring& path)
        : module_(::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~DataModule() {
        if (module_)
            ::FreeLibrary(module_);
    }
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;
    HMODULE get() const { return module_; }

    // Returns a copy of the resource bytes, or empty text when finding, loading or locking fails;
    // the data belongs to the module, so the copy outlives it.
    std::string Resource(const wchar_t* type, const wchar_t* name) const {
        HRSRC found = ::FindResourceW(module_, name, type);
        HGLOBAL loaded = found ? ::LoadResource(module_, found) : nullptr;
        const char* data = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
        return data ? std::string(data, ::SizeofResource(module_, found)) : std::string();
    }

private:
    HMODULE module_;
};

// level is the requestedExecutionLevel the program's manifest must name.
struct ProgramCase {
    const wchar_t* file;
    const char* level;
};

// The shipped programs and the tools people run.
const ProgramCase kPrograms[] = {
    {L"install.exe", "requireAdministrator"},
    {L"uninstall.exe", "requireAdministrator"},
    {L"setuplaunch.exe", "requireAdministrator"},
    {L"devwatch.exe", "asInvoker"},
    {L"dbgcap.exe", "asInvoker"},
    {L"..\\standin\\linkclient.exe", "asInvoker"}, // built beside the stand-in library only
    {L"logcollector.exe", "asInvoker"},
};

// Vista, 7, 8, 8.1 and 10/11: without the last two, Windows 8.1 and later say they are Windows 8.
const char* const kSupportedOs[] = {
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
};

} // namespace

TEST(Manifests, EveryProgramDeclaresTheSystemsUpToWindows11AndItsExecutionLevel) {
    for (const ProgramCase& c : kPrograms) {
        SCOPED_TRACE(testsupport::Narrow(c.file));
        DataModule module(BuiltFile(c.file));
        ASSERT_TRUE(module.get());
        // Resource ID 1 is the manifest Windows reads when it starts a program.
        const std::string manifest = module.Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
        ASSERT_FALSE(manifest.empty());
        // Each id must appear in exactly this form, quoted and with a self-closing tag; other
        // spacing or quoting would fail the search.
        for (const char* id : kSupportedOs)
            EXPECT_NE(std::string::npos, manifest.find(std::string("<supportedOS Id=\"") + id + "\"/>"))
                << id;
        // level must be the first attribute of the element; what follows it is not checked.
        EXPECT_NE(std::string::npos,
                  manifest.find(std::string("<requestedExecutionLevel level=\"") + c.level + "\""));
    }
}

namespace {

// originalName is the OriginalFilename the version resource must carry; for uninstall.exe and
// setuplaunch.exe it differs from the built file name.
struct DeliverableCase {
    const wchar_t* file;
    const wchar_t* originalName;
    bool hasIcon;
};

const DeliverableCase kDeliverables[] = {
    {L"install.exe", L"install.exe", true},    {L"uninstall.exe", L"Uninstall.exe", true},
    {L"setuplaunch.exe", L"Setup.exe", true},  {L"devwatch.exe", L"devwatch.exe", false},
    {L"linkdial.dll", L"linkdial.dll", false}, {L"mediaswitch.dll", L"mediaswitch.dll", false},
};

// Looks only in the US English, Unicode string table (0409, 04B0). A value missing there reads as
// "(missing)", so a failed comparison shows why.
std::wstring StringValue(const std::vector<BYTE>& block, const wchar_t* name) {
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void* value = nullptr;
    UINT chars = 0;
    if (!::VerQueryValueW(block.data(), path.c_str(), &value, &chars) || !value)
        return L"(missing)";
    return std::wstring(static_cast<const wchar_t*>(value));
}

// The last argument carries a pointer to the counter, and returning TRUE keeps the enumeration
// going over every icon group.
BOOL CALLBACK CountGroup(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

} // namespace

TEST(VersionResources, EveryDeliverableNamesItselfWithTheBuildsVersion) {
    const DWORD expectedMs = (EXPECTED_VERSION_MAJOR << 16) | EXPECTED_VERSION_MINOR;
    const DWORD expectedLs = (EXPECTED_VERSION_PATCH << 16) | EXPECTED_VERSION_TWEAK;
    for (const DeliverableCase& c : kDeliverables) {
        SCOPED_TRACE(testsupport::Narrow(c.file));
        const std::wstring path = BuiltFile(c.file);
        DWORD ignored = 0;
        // A zero size means the file has no version resource or could not be read.
        const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
        ASSERT_NE(0u, size);
        std::vector<BYTE> block(size);
        ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // The root query "\" returns the fixed file information block.
        ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        ASSERT_TRUE(fixed);
        EXPECT_EQ(expectedMs, fixed->dwFileVersionMS);
        EXPECT_EQ(expectedLs, fixed->dwFileVersionLS);
        EXPECT_EQ(expectedMs, fixed->dwProductVersionMS);
        EXPECT_EQ(expectedLs, fixed->dwProductVersionLS);

        EXPECT_EQ(std::wstring(EXPECTED_COMPANY), StringValue(block, L"CompanyName"));
        EXPECT_EQ(std::wstring(EXPECTED_PRODUCT), StringValue(block, L"ProductName"));
        EXPECT_EQ(std::wstring(EXPECTED_VERSION), StringValue(block, L"FileVersion"));
        EXPECT_EQ(std::wstring(EXPECTED_VERSION), StringValue(block, L"ProductVersion"));
        EXPECT_EQ(std::wstring(EXPECTED_COPYRIGHT), StringValue(block, L"LegalCopyright"));
        EXPECT_EQ(std::wstring(c.originalName), StringValue(block, L"OriginalFilename"));
        const std::wstring description = StringValue(block, L"FileDescription");
        // The description only has to be present and non-empty; its wording is not checked.
        EXPECT_FALSE(description.empty() || description == L"(missing)");

        // Explorer shows the first icon group of a program; Setup.exe and Uninstall.exe must have one.
        if (c.hasIcon) {
            DataModule module(path);
            int groups = 0;
            ::EnumResourceNamesW(module.get(), RT_GROUP_ICON, CountGroup,
                                 reinterpret_cast<LONG_PTR>(&groups));
            EXPECT_LE(1, groups);
            // Loads icon 1 at 32 by 32 pixels; every deliverable with an icon but install.exe must
            // provide it.
            HICON icon =
                static_cast<HICON>(::LoadImageW(module.get(), MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
            if (c.file != std::wstring(L"install.exe")) {
                EXPECT_TRUE(icon);
            }
            // LoadImageW was called without LR_SHARED, so the icon must be destroyed here.
            if (icon)
                ::DestroyIcon(icon);
        }
    }
}
