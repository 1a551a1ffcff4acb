/*
 * Checks the administrator test in three ways. IsAdministrator is called in this process. The same
 * answer is read from a child process that runs the admin probe. That child is started either with
 * the test's own token or with a copy of it where the Administrators group is deny-only. The same
 * restricted token also runs install.exe, which must end with its own exit code and a trace line
 * before any wizard is built.
 */
#include "install/app/install_app.h"
#include "tests/install_startup/install_run.h"

#include "common/scope_guards.h"

#include "install/app/exit_codes.h"

#include <gtest/gtest.h>

using namespace startup;

namespace {

// A primary token of this process with the Administrators group disabled (deny-only).
guard::KernelObject TokenWithoutAdministrators() {
    guard::KernelObject own;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, own.out()))
        return {};
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    guard::Sid admins;
    // The well-known Administrators group SID, built from the NT authority with the builtin-domain
    // and admins RIDs.
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                  0, admins.out()))
        return {};
    SID_AND_ATTRIBUTES disable = {admins.get(), 0};
    guard::KernelObject restricted;
    // The single SID goes in the SidsToDisable list, so it stays in the token but counts only for
    // deny checks.
    if (!CreateRestrictedToken(own.get(), 0, 1, &disable, 0, nullptr, 0, nullptr, restricted.out()))
        return {};
    return restricted;
}

DWORD RunProbe(HANDLE token) {
    // Quoting keeps a probe path that has spaces as one argument.
    std::wstring command = std::wstring(L"\"") + ADMIN_PROBE_EXE + L"\"";
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    // A null token starts the probe with this process's own token; any other token goes through
    // CreateProcessAsUserW.
    const BOOL ok = token ? CreateProcessAsUserW(token, nullptr, command.data(), nullptr, nullptr, FALSE, 0,
                                                 nullptr, nullptr, &si, &pi)
                          : CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                           nullptr, &si, &pi);
    if (!ok)
        return 0xFFFFFFFF;
    guard::KernelObject process(pi.hProcess);
    guard::KernelObject thread(pi.hThread);
    if (WaitForSingleObject(process.get(), 30000) != WAIT_OBJECT_0) {
        // A probe still running after 30 s is killed and reported with a code that matches neither
        // expected answer.
        TerminateProcess(process.get(), 259);
        return 259;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    return code;
}

} // namespace

TEST(Administrator, ThePrefixUserIsAnAdministrator) {
    EXPECT_TRUE(IsAdministrator());
    EXPECT_TRUE(IsAdministrator()); // the first call must not leave the thread impersonating
    // The same answer has to come out of a fresh process under the test's own token.
    EXPECT_EQ(1u, RunProbe(nullptr));
}

TEST(Administrator, ATokenWithoutTheAdministratorsGroupIsRefused) {
    guard::KernelObject token = TokenWithoutAdministrators();
    ASSERT_TRUE(token);
    EXPECT_EQ(0u, RunProbe(token.get()));
}

TEST(Administrator, InstallWithoutAdministratorRightsEndsSilently) {
    guard::KernelObject token = TokenWithoutAdministrators();
    ASSERT_TRUE(token);
    const std::wstring setup = testsupport::MakeSetupFolder(L"setup_user", true);
    CaptureResult r = RunInstall(setup, L"install", {}, token.get());
    ASSERT_TRUE(r.started);
    EXPECT_FALSE(r.stopped) << "the wizard would have opened";
    EXPECT_EQ(static_cast<unsigned>(kExitNotAdministrator), r.exitCode);
    // The expected text is matched as a prefix, spelling included.
    EXPECT_TRUE(HasLine(r.lines, "QX...Exit:: is not run as Adminstrator!!"));
    EXPECT_FALSE(HasLine(r.lines, "QX...[CinstallDlg]"));
}
