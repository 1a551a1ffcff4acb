// The uninstall launcher with an Explorer that only reports what it was asked to do: the tests run it
// where the folder resists, without stopping or starting the shell of the session they run in.
#include "common/trace_line.h"
#include "launchers/uninstall/explorer_control.h"
#include "launchers/uninstall/uninstall_env.h"

#include <windows.h>

namespace {

class ReportingExplorer : public ExplorerControl {
public:
    int Stop(const std::wstring& comspec) override {
        TraceLine(L"[TestExplorer]Stop via %s", comspec.c_str());
        return comspec.empty() ? -1 : 0; // as RunCommand answers for a missing interpreter
    }
    int Start(const std::wstring& workdir) override {
        TraceLine(L"[TestExplorer]Start in %s", workdir.c_str());
        return 0;
    }
};

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    ReportingExplorer explorer;
    return RunUninstallLauncher(commandLine, explorer);
}
