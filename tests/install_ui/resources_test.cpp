// What the shipped programs carry in their resources: the manifests asking for elevation and the
// common controls 6, and in install.exe the dialogs, the about string, the icon and every skin image in
// the language it ships in. Read from the built files, not from the sources.
#include "common/scope_guards.h"
#include "install/res/resource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Opens a built program from TEST_BINARY_DIR\bin as a data file and image resource, so its
// resources can be read without running its code; the caller checks the returned guard with
// ASSERT_TRUE before using it.
guard::Module LoadAsData(const wchar_t* program) {
    std::wstring path = std::wstring(TEST_BINARY_DIR) + L"\\bin\\" + program;
    return guard::Module(
        ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

// Copies exactly SizeofResource bytes into the string, so binary data such as PNG files keeps its
// embedded zero bytes; a resource that is not found, not loaded or not locked gives an empty
// string, on which every find() below returns npos and the expectation fails.
std::string ResourceText(HMODULE module, const wchar_t* type, const wchar_t* name) {
    HRSRC found = ::FindResourceW(module, name, type);
    if (!found)
        return {};
    HGLOBAL loaded = ::LoadResource(module, found);
    const char* data = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
    return data ? std::string(data, ::SizeofResource(module, found)) : std::string();
}

} // namespace

TEST(ShippedResources, ProgramsAskForElevationAndCommonControlsSix) {
    for (const wchar_t* program : {L"install.exe", L"uninstall.exe", L"setuplaunch.exe"}) {
        guard::Module module = LoadAsData(program);
        ASSERT_TRUE(module) << "cannot open " << testing::PrintToString(std::wstring(program));
        // Id 1 is the manifest id Windows reads for an executable when it starts a process.
        std::string manifest = ResourceText(module.get(), RT_MANIFEST, MAKEINTRESOURCEW(1));
        EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos)
            << testing::PrintToString(std::wstring(program));
        size_t controls = manifest.find("name=\"Microsoft.Windows.Common-Controls\"");
        EXPECT_NE(controls, std::string::npos) << testing::PrintToString(std::wstring(program));
        if (controls != std::string::npos) {
            EXPECT_EQ(manifest.compare(manifest.find("version=", controls), 17, "version=\"6.0.0.0\""), 0)
                << testing::PrintToString(std::wstring(program));
        }
    }
}

TEST(ShippedResources, InstallCarriesDialogsStringIconAndSkin) {
    guard::Module module = LoadAsData(L"install.exe");
    ASSERT_TRUE(module);
    for (UINT dialog : {IDD_ABOUTBOX, IDD_INSTALL_DIALOG, IDD_STEP_DIALOG, IDD_MESSAGE_DIALOG,
                        IDD_WELCOME_DIALOG, IDD_OPTION_DIALOG, IDD_SETUP_DIALOG})
        EXPECT_TRUE(::FindResourceW(module.get(), MAKEINTRESOURCEW(dialog), RT_DIALOG)) << dialog;
    EXPECT_TRUE(::FindResourceW(module.get(), MAKEINTRESOURCEW(IDR_MAINFRAME), RT_GROUP_ICON));
    wchar_t about[64] = {};
    // LoadStringW returns the number of characters copied, 0 when the string is absent; any
    // non-empty text passes.
    EXPECT_GT(::LoadStringW(module.get(), IDS_ABOUTBOX, about, 64), 0);

    // Skin images: ids 3001 to 3049 without 3005 and 3013, whole PNG files, in language 2052.
    const WORD shipped = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
    // Checks that the macro gives the same number the comment above and the document use.
    ASSERT_EQ(shipped, 2052);
    for (UINT id = 3001; id <= 3049; ++id) {
        // Looked up with an explicit language, so an image present only in another language fails
        // the assertion below.
        HRSRC found = ::FindResourceExW(module.get(), L"RCPNG", MAKEINTRESOURCEW(id), shipped);
        // The two left-out ids must not be found even by the lookup without a language, and then
        // get none of the PNG checks.
        if (id == IDB_CLOSE_PRESSED || id == 3013) {
            EXPECT_FALSE(::FindResourceW(module.get(), MAKEINTRESOURCEW(id), L"RCPNG")) << id;
            continue;
        }
        ASSERT_TRUE(found) << id;
        std::string png = ResourceText(module.get(), L"RCPNG", MAKEINTRESOURCEW(id));
        // At least 27 bytes, so that indexes 24 and 25 exist for the header checks.
        ASSERT_GT(png.size(), 26u) << id;
        EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << id;
        // Offset 24 is 8 signature bytes + 4 chunk length + 4 chunk type + 4 width + 4 height, the
        // bit-depth byte of the PNG header; offset 25 is the colour type.
        EXPECT_EQ(png[24], 8) << id; // 8 bits per sample
        EXPECT_EQ(png[25], 6) << id; // RGBA
    }
}
