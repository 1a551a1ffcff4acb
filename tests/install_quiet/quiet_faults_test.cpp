// Faults a quiet install must refuse before it writes anything: a configuration that cannot be read or
// cannot say where to install, and destinations that break the destination rule. Each case runs the
// real install.exe on its own copy of the sample medium and checks what a deployment script sees (the
// exit code), what the trace says, and that nothing was written: no file in the scratch folder, on the
// drive roots or in the default program folder, and no uninstall record or Run value written.
#include "install/app/exit_codes.h"
#include "tests/install_quiet/quiet_fixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <set>

using namespace quiettest;

namespace {

// Every file and folder below `folder` (recursively), or only its entries when not recursive.
void ListInto(const std::wstring& folder, bool recursive, std::set<std::wstring>& out) {
    testsupport::ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data, const std::wstring& item) {
        out.insert(item);
        if (recursive && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            ListInto(item, true, out);
    });
}

struct Fault {
    const char* id;
    // Changes the copy of the medium: the setup folder (with a trailing backslash) and the folder the
    // configuration installs into by default.
    void (*apply)(const std::wstring& setup, const std::wstring& programs);
    const char* recordedLocation; // a recorded copy (cover install) with this InstallLocation, or null
    unsigned exitCode;
    const char* trace; // a trace line contains this
};

const Fault kFaults[] = {
    // The script cannot be read at all.
    {"syntax_error",
     [](const std::wstring& s, const std::wstring&) {
         testsupport::WriteBytes(s + L"configs\\configs.lua",
                                 testsupport::ReadBytes(s + L"configs\\configs.lua") +
                                     "\nSoftwareName = \"x\n");
     },
     nullptr, kExitConfigurationError, "the script cannot be run"},
    {"utf16",
     [](const std::wstring& s, const std::wstring&) {
         const std::string text = testsupport::ReadBytes(s + L"configs\\configs.lua");
         std::string wide = "\xFF\xFE";
         for (char c : text)
             wide += std::string(1, c) + '\0';
         testsupport::WriteBytes(s + L"configs\\configs.lua", wide);
     },
     nullptr, kExitConfigurationError, "the script cannot be run"},
    {"missing",
     [](const std::wstring& s, const std::wstring&) { ::DeleteFileW((s + L"configs\\configs.lua").c_str()); },
     nullptr, kExitConfigurationError, "the configuration script is missing"},
    {"endless_loop",
     [](const std::wstring& s, const std::wstring&) { SetConfig(s, "AppVersion", "while true do end"); },
     nullptr, kExitConfigurationError, "the script cannot be run"},
    // The values that say where to write.
    {"empty_sub_path",
     [](const std::wstring& s, const std::wstring&) { SetConfig(s, "AppSubPath", "AppSubPath = \"\""); },
     nullptr, kExitConfigurationError, "AppSubPath: empty"},
    {"sub_path_not_listed",
     [](const std::wstring& s, const std::wstring&) {
         SetConfig(s, "AppSubPath", "AppSubPath = \"Other Suite\"");
     },
     nullptr, kExitConfigurationError, "is not one of the names in AppSubPathList"},
    {"sub_path_with_parts",
     [](const std::wstring& s, const std::wstring&) { SetConfig(s, "AppSubPath", "AppSubPath = \"..\""); },
     nullptr, kExitConfigurationError, "AppSubPath: \"..\" is not a plain folder name"},
    {"missing_guid", [](const std::wstring& s, const std::wstring&) { SetConfig(s, "GUID", "GUID = nil"); },
     nullptr, kExitConfigurationError, "GUID: missing"},
    {"guid_with_path",
     [](const std::wstring& s, const std::wstring&) { SetConfig(s, "GUID", "GUID = \"a\\\\..\""); }, nullptr,
     kExitConfigurationError, "GUID: \"a\\..\" is not a plain key name"},
    {"empty_key", [](const std::wstring& s, const std::wstring&) { SetConfig(s, "KEY", "KEY = \"\""); },
     nullptr, kExitConfigurationError, "KEY: empty"},
    {"relative_default",
     [](const std::wstring& s, const std::wstring&) {
         SetConfig(s, "DefaultInstallDir", "DefaultInstallDir = \"Programs\"");
     },
     nullptr, kExitConfigurationError, "is not a fully qualified folder"},
    {"drive_relative_default",
     [](const std::wstring& s, const std::wstring&) {
         SetConfig(s, "DefaultInstallDir", "DefaultInstallDir = \"\\\\\"");
     },
     nullptr, kExitConfigurationError, "is not a fully qualified folder"},
    {"over_long_default",
     [](const std::wstring& s, const std::wstring& p) {
         SetConfig(s, "DefaultInstallDir",
                   "DefaultInstallDir = " + LuaString(p + L"\\" + std::wstring(200, L'x')));
     },
     nullptr, kExitConfigurationError, "refused as a destination: too long"},
    {"default_over_1023_bytes",
     [](const std::wstring& s, const std::wstring& p) {
         SetConfig(s, "DefaultInstallDir",
                   "DefaultInstallDir = " + LuaString(p + L"\\" + std::wstring(1100, L'x')));
     },
     nullptr, kExitConfigurationError, "DefaultInstallDir: longer than 1023 bytes"},
    {"ampersand_percent_default",
     [](const std::wstring& s, const std::wstring& p) {
         SetConfig(s, "DefaultInstallDir", "DefaultInstallDir = " + LuaString(p + L"\\Tools & Apps 100%"));
     },
     nullptr, kExitConfigurationError, "a character the uninstaller refuses"},
    // A sane configuration, a destination the rule or the disk refuses.
    {"full_drive",
     [](const std::wstring& s, const std::wstring&) {
         SetConfig(s, "DefaultInstallDir", "DefaultInstallDir = \"Q:\\\\\"");
     },
     nullptr, kExitDestinationRefused, "destination refused (not enough free space)"},
    {"recorded_relative", [](const std::wstring&, const std::wstring&) {}, "Programs\\Parvel Mobile Suite\\",
     kExitDestinationRefused, "destination refused (not a full path)"},
    {"recorded_ampersand", [](const std::wstring&, const std::wstring&) {},
     "C:\\Tools & Apps\\Parvel Mobile Suite\\", kExitDestinationRefused,
     "destination refused (a character the uninstaller refuses)"},
    {"recorded_root", [](const std::wstring&, const std::wstring&) {}, "C:\\", kExitDestinationRefused,
     "destination refused (no folder below the root)"},
};

class QuietFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(QuietFaults, RefusedBeforeAnythingIsWritten) {
    const Fault& fault = GetParam();
    const ScratchMedium copy = CopyMedium(L"quiet_fault");
    const std::wstring& scratch = copy.scratch;
    const std::wstring& setup = copy.setup;
    const std::wstring programs = Join(scratch, L"Programs");
    ::CreateDirectoryW(programs.c_str(), nullptr);
    SetDefaultInstallDir(setup, programs);
    fault.apply(setup, programs);

    testsupport::TestRecord record(kGuid);
    if (fault.recordedLocation) {
        record.SetString(L"AppVersion", L"1.0");
        record.SetString(L"InstallLocation", testsupport::Widen(fault.recordedLocation));
    }

    // Where a run that lost its destination has written before: the drive roots (of C: and of the
    // drive the setup runs from, as a path without a drive lands there) and the default program folder.
    const std::wstring setupRoot = setup.substr(0, 3);
    auto snapshot = [&] {
        std::set<std::wstring> entries;
        ListInto(scratch, true, entries);
        for (const std::wstring& root :
             {std::wstring(L"C:\\"), setupRoot, std::wstring(L"C:\\Program Files")})
            ListInto(root, false, entries);
        return entries;
    };
    const std::set<std::wstring> before = snapshot();
    const bool runValueBefore = RunValuePresent();

    CaptureOptions options;
    options.timeoutMs = 120000;
    CaptureResult run = RunQuietInstall(setup, options);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(fault.exitCode, run.exitCode);
    EXPECT_TRUE(Contains(run.lines, fault.trace)) << "no trace line with: " << fault.trace;

    const std::set<std::wstring> after = snapshot();
    std::vector<std::wstring> added;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    std::string list;
    for (const std::wstring& item : added)
        list += Narrow(item) + "\n";
    EXPECT_TRUE(added.empty()) << "written:\n" << list;
    EXPECT_EQ(fault.recordedLocation != nullptr, RecordPresent()) << "an uninstall record was written";
    EXPECT_EQ(runValueBefore, RunValuePresent());
}

INSTANTIATE_TEST_SUITE_P(Configurations, QuietFaults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& test) {
                             return std::string(test.param.id);
                         });

} // namespace
