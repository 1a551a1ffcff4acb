/*
 * Keeps the installed SetupApi in an atomic pointer. Current falls back to DefaultApi while none
 * is installed, and Install(nullptr) restores that fallback.
 */
#include "linkdial/modem/modem_setup.h"

#include <atomic>

namespace modem {
namespace {

std::atomic<SetupApi*> g_installed{nullptr};

} // namespace

SetupApi& Current() {
    SetupApi* api = g_installed.load();
    return api ? *api : DefaultApi();
}

void Install(SetupApi* api) {
    g_installed.store(api);
}

} // namespace modem
