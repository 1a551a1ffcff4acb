// The three exports the host calls; names and calling convention are fixed by mediaswitch.def.
#include "mediaswitch/mediaswitch.h"
#include "mediaswitch/watch_thread.h"
#include "mediaswitch/win32_device_api.h"

namespace {

mediaswitch::CallbackSlot g_callback{nullptr};

} // namespace

extern "C" void* start_check(const char* list) {
    return mediaswitch::start_watch(mediaswitch::system_device_api(), list, g_callback);
}

extern "C" found_callback register_callback(found_callback callback) {
    g_callback.store(callback);
    return callback;
}

extern "C" void eject(const char* hwid) {
    mediaswitch::eject_device(mediaswitch::system_device_api(), hwid);
}

// Thread notifications stay on: the statically linked runtime frees its per-thread data through them.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
