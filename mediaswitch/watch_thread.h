// The watch over a list of HwIDs and the eject of one, as the exports run them.
#pragma once

#include "mediaswitch/device_api.h"
#include "mediaswitch/mediaswitch.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace mediaswitch {

using CallbackSlot = std::atomic<found_callback>;

constexpr std::size_t kMaxListLength = MEDIASWITCH_MAX_LIST_LENGTH;
constexpr DWORD kPassInterval = 3000;

// The entries of an identifier list in the order written; every ';' ends one, so "A;" gives A and an
// empty entry and "" gives one empty entry.
std::vector<std::string> split_list(const std::string& list);

// Polls until a listed device has matched twice and the match is reported through `slot`: 0. Returns 1
// only when the pause between passes says to stop (never in production).
int watch_for_listed_device(DeviceApi& api, const std::string& list, const CallbackSlot& slot);

// Starts watch_for_listed_device on a thread of its own with its own copy of `list`; `api` and `slot`
// must outlive the thread. Null for a refused list (see start_check) or when no thread can be created.
HANDLE start_watch(DeviceApi& api, const char* list, const CallbackSlot& slot);

// Storage request, then vendor command, on the drives of every present device whose HwID is `hwid`.
void eject_device(DeviceApi& api, const char* hwid);

} // namespace mediaswitch
