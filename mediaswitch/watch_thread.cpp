#include "mediaswitch/watch_thread.h"

#include "common/scope_guards.h"
#include "mediaswitch/drive_eject.h"
#include "mediaswitch/usb_devices.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace mediaswitch {

namespace {

struct WatchJob {
    DeviceApi& api;
    std::string list;
    const CallbackSlot& slot;
    HMODULE pin; // the reference the thread gives back as it ends, or null
};

class Watch {
public:
    Watch(DeviceApi& api, const std::string& list, const CallbackSlot& slot)
        : api_(api), entries_(split_list(list)), slot_(slot) {}

    int run() {
        for (;;) {
            found_callback callback = nullptr;
            std::string hwid;
            try {
                callback = confirmed_match(hwid);
            } catch (const std::bad_alloc&) {
                callback = nullptr; // a pass without memory sees nothing; the next one tries again
            }
            if (callback) {
                std::printf("find :%s\n", hwid.c_str());
                std::fflush(stdout);
                callback(hwid.c_str());
                return 0;
            }
            if (!api_.pause(kPassInterval))
                return 1;
        }
    }

private:
    // One pass. A match is confirmed when one was already seen since the start (in this or an earlier
    // pass); it is consumed only if there is a callback to hand it to.
    found_callback confirmed_match(std::string& hwid) {
        std::vector<std::string> instance_ids;
        collect_usb_devinst(api_, instance_ids);
        for (const std::string& instance_id : instance_ids) {
            const std::string device = hwid_of(instance_id);
            for (const std::string& entry : entries_) {
                if (!same_hwid(device, entry))
                    continue;
                if (!seen_once_) {
                    seen_once_ = true;
                    continue;
                }
                if (found_callback callback = slot_.load()) {
                    seen_once_ = false;
                    hwid = device;
                    return callback;
                }
            }
        }
        return nullptr;
    }

    DeviceApi& api_;
    const std::vector<std::string> entries_;
    const CallbackSlot& slot_;
    bool seen_once_ = false;
};

DWORD run_job(WatchJob* param) {
    std::unique_ptr<WatchJob> job(param);
    try {
        return static_cast<DWORD>(watch_for_listed_device(job->api, job->list, job->slot));
    } catch (...) {
        return 2; // no memory for the list itself: nothing can be watched
    }
}

DWORD WINAPI watch_thread(void* param) {
    WatchJob* job = static_cast<WatchJob*>(param);
    HMODULE pin = job->pin;
    const DWORD code = run_job(job);
    // The last instruction this thread runs in our code: the reference it drops may be the one that
    // keeps the library mapped.
    if (pin)
        ::FreeLibraryAndExitThread(pin, code);
    return code;
}

// A thread runs our code for as long as it polls, which may be the life of the process, and the host
// may unload the library at any time: while the thread runs, the library holds a reference to itself.
// Linked into a program (the tests) there is nothing to hold: a program is never unloaded.
guard::Module pin_own_module() {
    HMODULE own = nullptr;
    const auto address = reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&watch_thread));
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              address, &own) ||
        own == ::GetModuleHandleW(nullptr))
        return guard::Module();
    HMODULE pinned = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, address, &pinned))
        return guard::Module();
    return guard::Module(pinned);
}

} // namespace

std::vector<std::string> split_list(const std::string& list) {
    std::vector<std::string> entries;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = list.find(';', start);
        if (end == std::string::npos) {
            entries.push_back(list.substr(start));
            return entries;
        }
        entries.push_back(list.substr(start, end - start));
        start = end + 1;
    }
}

int watch_for_listed_device(DeviceApi& api, const std::string& list, const CallbackSlot& slot) {
    return Watch(api, list, slot).run();
}

HANDLE start_watch(DeviceApi& api, const char* list, const CallbackSlot& slot) {
    if (!list || strnlen(list, kMaxListLength + 1) > kMaxListLength) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::unique_ptr<WatchJob> job(new (std::nothrow) WatchJob{api, std::string(), slot, nullptr});
    if (!job) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    try {
        job->list = list;
    } catch (const std::bad_alloc&) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Taken before the thread exists, so no unload can come between its start and its first step.
    guard::Module pin = pin_own_module();
    job->pin = pin.get();
    HANDLE thread = ::CreateThread(nullptr, 0, watch_thread, job.get(), 0, nullptr);
    if (thread) {
        static_cast<void>(job.release()); // the thread owns it now, and the reference with it
        pin.release();
    }
    return thread;
}

void eject_device(DeviceApi& api, const char* hwid) {
    if (!hwid)
        return;
    try {
        const std::string wanted(hwid);
        std::vector<std::string> instance_ids;
        collect_usb_devinst(api, instance_ids);
        for (const std::string& instance_id : instance_ids) {
            const std::string device = hwid_of(instance_id);
            if (same_hwid(device, wanted))
                eject_drives_of(api, device, kStorageRequestThenVendorCommand);
        }
    } catch (...) {
        // Nothing is reported to the host and nothing may cross the export; the requests sent stand.
    }
}

} // namespace mediaswitch
