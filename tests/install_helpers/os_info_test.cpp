/*
 * Checks ClassifyOs, which maps a version record, a processor architecture and the previous 64-bit
 * flag to OsFlags (is64, soFlag, recognised). Also checks GetOSInfo, which fills an InstallEngine
 * from the running system.
 */
#include "install/engine/file_helpers.h"
#include "install/engine/install_engine.h"

#include <gtest/gtest.h>

namespace {

// Sets the size, platform, version and product type; every other field stays zero.
OSVERSIONINFOEXW Version(DWORD platform, DWORD major, DWORD minor, BYTE productType) {
    OSVERSIONINFOEXW v = {};
    v.dwOSVersionInfoSize = sizeof(v);
    v.dwPlatformId = platform;
    v.dwMajorVersion = major;
    v.dwMinorVersion = minor;
    v.wProductType = productType;
    return v;
}

constexpr WORD kX64 = PROCESSOR_ARCHITECTURE_AMD64;
constexpr WORD kX86 = PROCESSOR_ARCHITECTURE_INTEL;
constexpr WORD kArm = PROCESSOR_ARCHITECTURE_ARM;
constexpr BYTE kWorkstation = VER_NT_WORKSTATION;
constexpr BYTE kServer = VER_NT_SERVER;

} // namespace

TEST(OsInfo, VersionAndArchitectureGiveTheFlags) {
    // soFlag is 5 for 5.1 and 5.2 workstations, 6 for 6.0, 7 for 6.1 and 8 for 6.2, and 0 for
    // servers, 6.3 and 10.0. AMD64 gives is64 1 and Intel 0, except the 5.2 server, which gives 0.
    // ARM leaves previousIs64 as it was (1 in, 1 out). NT below 5 and non-NT platforms are not
    // recognised.
    const struct {
        OSVERSIONINFOEXW version;
        WORD architecture;
        int previousIs64;
        int is64, soFlag;
        bool recognised;
    } cases[] = {
        {Version(VER_PLATFORM_WIN32_NT, 5, 1, kWorkstation), kX86, 0, 0, 5, true},  // XP
        {Version(VER_PLATFORM_WIN32_NT, 5, 2, kWorkstation), kX64, 0, 1, 5, true},  // XP x64
        {Version(VER_PLATFORM_WIN32_NT, 5, 2, kServer), kX64, 0, 0, 0, true},       // Server 2003
        {Version(VER_PLATFORM_WIN32_NT, 6, 0, kWorkstation), kX86, 1, 0, 6, true},  // Vista
        {Version(VER_PLATFORM_WIN32_NT, 6, 1, kWorkstation), kX64, 0, 1, 7, true},  // Windows 7
        {Version(VER_PLATFORM_WIN32_NT, 6, 2, kWorkstation), kX64, 0, 1, 8, true},  // Windows 8
        {Version(VER_PLATFORM_WIN32_NT, 6, 1, kServer), kX64, 0, 1, 0, true},       // Server 2008 R2
        {Version(VER_PLATFORM_WIN32_NT, 6, 3, kWorkstation), kX64, 0, 1, 0, true},  // 8.1
        {Version(VER_PLATFORM_WIN32_NT, 10, 0, kWorkstation), kX86, 0, 0, 0, true}, // 10, 32-bit
        {Version(VER_PLATFORM_WIN32_NT, 10, 0, kWorkstation), kArm, 1, 1, 0, true}, // unknown arch: unchanged
        {Version(VER_PLATFORM_WIN32_NT, 4, 0, kWorkstation), kX86, 0, 0, 0, false}, // NT 4
        {Version(VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0), kX86, 0, 0, 0, false},      // 98
    };
    for (const auto& c : cases) {
        const helpers::OsFlags flags = helpers::ClassifyOs(c.version, c.architecture, c.previousIs64);
        SCOPED_TRACE(std::to_string(c.version.dwMajorVersion) + "." +
                     std::to_string(c.version.dwMinorVersion) + " type " +
                     std::to_string(c.version.wProductType) + " arch " + std::to_string(c.architecture));
        EXPECT_EQ(c.is64, flags.is64);
        EXPECT_EQ(c.soFlag, flags.soFlag);
        EXPECT_EQ(c.recognised, flags.recognised);
    }
}

// The test expects AMD64 and is64 1 whatever the test binary's own bitness, so it assumes an x64
// machine.
TEST(OsInfo, FillsTheEngineFromThisSystem) {
    InstallEngine engine;
    ASSERT_TRUE(helpers::GetOSInfo(engine));
    EXPECT_EQ(sizeof(OSVERSIONINFOEXW), engine.m_os_version.dwOSVersionInfoSize);
    EXPECT_GT(engine.m_os_version.dwMajorVersion, 4u);
    EXPECT_EQ(PROCESSOR_ARCHITECTURE_AMD64, engine.m_system_info.wProcessorArchitecture); // native, not ours
    EXPECT_EQ(1, engine.m_Is64_flag);
}

// Five DWORDs (20 bytes), 128 wide characters (256), three WORDs (6) and two BYTEs (2) add up to
// 284 with no padding.
static_assert(sizeof(OSVERSIONINFOEXW) == 284, "the version record has the size GetVersionExW expects");
