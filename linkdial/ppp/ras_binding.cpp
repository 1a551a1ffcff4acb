// Which RAS binding the library uses: one a test installed, else the one it was linked with.
#include "linkdial/ppp/ras_api.h"

#include <atomic>

namespace ras {
namespace {

std::atomic<Api*> g_installed{nullptr};

} // namespace

Api& Current() {
    Api* api = g_installed.load();
    return api ? *api : DefaultApi();
}

void Install(Api* api) {
    g_installed.store(api);
}

} // namespace ras
