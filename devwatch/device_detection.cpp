/*
 * Decides whether a newly attached device should start the UI, and rebuilds the list of known
 * devices. IsAndroiDev first asks CheckCDROM whether the first present device with a listed
 * hardware ID is new. If not, it lets FindDevice scan every present device for a compatible ID
 * beginning with kDebugBridgeCompatibleId. A device is new when known_.AddKnownDevice returns 1
 * for its instance ID, and either finding runs runParvel_ and returns its result. RemoveAndroiDev
 * clears the known list and refills it with the instance IDs of the listed and debug-bridge
 * devices now present.
 */
#include "devwatch/device_detection.h"

#include "devwatch/log_line.h"

#include <setupapi.h>

#include <cwchar>
#include <new>
#include <vector>

namespace devwatch {

const wchar_t kDebugBridgeCompatibleId[] = L"USB\\Class_ff&SubClass_42";

namespace {

constexpr DWORD kHardwareIdBytes = 2048;
constexpr DWORD kInstanceIdChars = 260;
// A compatible-ID list is a few short strings; a device claiming more is not believed.
constexpr DWORD kMaxCompatibleIdBytes = 64 * 1024;
// The character count without the terminator: the array size divided by the size of wchar_t, minus
// one.
constexpr size_t kDebugBridgeChars = sizeof(kDebugBridgeCompatibleId) / sizeof(wchar_t) - 1;

// The first string of a multi-string the device handed over. Buffers are zero-filled and at least one
// character longer than the room offered to the device, so an answer without its terminators still
// ends inside them.
std::wstring FirstEntry(const std::vector<wchar_t>& buffer) {
    // Stops at the first zero, so only the first string of the list is kept.
    return std::wstring(buffer.data());
}

} // namespace

bool ReadFirstHardwareId(DeviceSet& set, std::wstring& id) {
    // 1024 wide characters are offered, plus one spare zero character that the answer cannot
    // overwrite.
    std::vector<wchar_t> buffer(kHardwareIdBytes / sizeof(wchar_t) + 1, L'\0');
    DWORD required = 0;
    if (set.ReadProperty(SPDRP_HARDWAREID, reinterpret_cast<BYTE*>(buffer.data()), kHardwareIdBytes,
                         &required) != ERROR_SUCCESS)
        return false;
    id = FirstEntry(buffer);
    return true;
}

bool ReadFirstCompatibleId(DeviceSet& set, std::wstring& id) {
    DWORD required = 0;
    // The first call only asks for the size. Any answer other than ERROR_INSUFFICIENT_BUFFER
    // returns false.
    if (set.ReadProperty(SPDRP_COMPATIBLEIDS, nullptr, 0, &required) != ERROR_INSUFFICIENT_BUFFER)
        return false;
    if (required == 0 || required > kMaxCompatibleIdBytes)
        return false;
    std::vector<wchar_t> buffer;
    try {
        // Dividing by two rounds an odd byte count down, and the two extra characters cover that
        // case and the terminators. For example, 9 bytes gives 4 + 2 = 6 characters (12 bytes) for
        // the 9 bytes offered.
        buffer.assign(required / sizeof(wchar_t) + 2, L'\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    DWORD answered = 0;
    // Only `required` bytes are offered, so the zeros behind them stay in place.
    if (set.ReadProperty(SPDRP_COMPATIBLEIDS, reinterpret_cast<BYTE*>(buffer.data()), required, &answered) !=
        ERROR_SUCCESS)
        return false;
    id = FirstEntry(buffer);
    return true;
}

bool ReadInstanceId(DeviceSet& set, std::wstring& id) {
    wchar_t buffer[kInstanceIdChars + 1] = {};
    // One character fewer than the buffer holds is offered, so the last character stays zero.
    if (set.ReadInstanceId(buffer, kInstanceIdChars) != ERROR_SUCCESS)
        return false;
    id = buffer;
    return true;
}

bool IsDebugBridgeId(const std::wstring& compatibleId) {
    // Only the length of the constant is compared, ignoring case, so any compatible ID that begins
    // with it matches, for example one with "&Prot_01" appended.
    return _wcsnicmp(compatibleId.c_str(), kDebugBridgeCompatibleId, kDebugBridgeChars) == 0;
}

DeviceDetection::DeviceDetection(DeviceSource& source, KnownDevices& known, const SettingsFiles& settings,
                                 std::function<int()> runParvel)
    : source_(source), known_(known), settings_(settings), runParvel_(std::move(runParvel)) {}

int DeviceDetection::IsAndroiDev() {
    LogLine(L"Entry IsAndroiDev");
    // A new listed device wins before the debug-bridge scan runs.
    if (CheckCDROM() == 1) {
        LogLine(L"Start UI...");
        return runParvel_();
    }
    std::unique_ptr<DeviceSet> set = source_.OpenPresentUsbDevices();
    if (!set) {
        LogLine(L"INVALID_HANDLE_VALUE == hDevInfo :: return");
        return 0;
    }
    int found = FindDevice(*set);
    // The device set is released before runParvel_ runs.
    set.reset();
    if (found == 1) {
        LogLine(L"Start UI...");
        return runParvel_();
    }
    LogLine(L"Not found new AndroiDev");
    return 0;
}

int DeviceDetection::CheckCDROM() {
    std::unique_ptr<DeviceSet> set = source_.OpenPresentUsbDevices();
    if (!set)
        return 0;
    // SelectDevice fails past the last index, which ends the loop.
    for (DWORD index = 0; set->SelectDevice(index); ++index) {
        std::wstring hardwareId;
        if (!ReadFirstHardwareId(*set, hardwareId) || !settings_.IsListedHardwareID(hardwareId))
            continue;
        // Only the first listed device is looked at, whether it is new or not.
        std::wstring instanceId;
        if (ReadInstanceId(*set, instanceId) && known_.AddKnownDevice(instanceId) == 1) {
            LogLine(L"[CheckCDROM]%s", instanceId.c_str());
            return 1;
        }
        return 0;
    }
    return 0;
}

int DeviceDetection::FindDevice(DeviceSet& set) {
    int result = 0;
    // Unlike CheckCDROM, every device is scanned and each new one is added to the known list, so
    // one call records them all. The result is 1 if any of them was new.
    for (DWORD index = 0; set.SelectDevice(index); ++index) {
        std::wstring compatibleId;
        if (!ReadFirstCompatibleId(set, compatibleId))
            continue;
        LogLine(L"[FindDevice]%s", compatibleId.c_str());
        if (!IsDebugBridgeId(compatibleId))
            continue;
        std::wstring instanceId;
        if (ReadInstanceId(set, instanceId) && known_.AddKnownDevice(instanceId) == 1) {
            result = 1;
            LogLine(L"[FindDevice]%s", instanceId.c_str());
        }
    }
    return result;
}

int DeviceDetection::RemoveAndroiDev() {
    LogLine(L"Entry RemoveAndroiDev");
    // The list is cleared before the set is opened, so if opening fails the list stays empty and 0
    // is returned.
    known_.Clear();
    std::unique_ptr<DeviceSet> set = source_.OpenPresentUsbDevices();
    if (!set) {
        LogLine(L"INVALID_HANDLE_VALUE == hDevInfo :: return");
        return 0;
    }
    std::vector<std::wstring> present;
    for (DWORD index = 0; set->SelectDevice(index); ++index) {
        std::wstring hardwareId;
        std::wstring compatibleId;
        const bool listed = ReadFirstHardwareId(*set, hardwareId) && settings_.IsListedHardwareID(hardwareId);
        const bool hasCompatible = ReadFirstCompatibleId(*set, compatibleId);
        if (hasCompatible)
            LogLine(L"%s", compatibleId.c_str());
        std::wstring instanceId;
        // A device is kept when its hardware ID is listed or its compatible ID is a debug-bridge
        // ID, and only if its instance ID can be read.
        if ((listed || (hasCompatible && IsDebugBridgeId(compatibleId))) &&
            ReadInstanceId(*set, instanceId)) {
            LogLine(L"[RemoveAndroiDev]%s", instanceId.c_str());
            present.push_back(std::move(instanceId));
        }
    }
    set.reset();
    // Replaces the known list with the instance IDs gathered above.
    known_.Replace(std::move(present));
    LogLine(L"RenewHardwareID Success");
    return 1;
}

} // namespace devwatch
