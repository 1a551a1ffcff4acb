#include "install/app/run_state.h"

int InstallFlag = 1;
int QuietFlag = 0;

#include "install/app/exit_codes.h"

#include <atomic>

namespace {
std::atomic<int> g_runResult{kExitSuccess};
} // namespace

void SetRunResult(int code) {
    int expected = kExitSuccess;
    g_runResult.compare_exchange_strong(expected, code);
}

int RunResult() {
    return g_runResult.load();
}

void ResetRunResultForTesting() {
    g_runResult.store(kExitSuccess);
}
