// Modem enumeration: the names of the modems present, for the application to choose the one to dial
// through. Built anew for every call from the device-installation functions.
#include <cstring>
#include <new>
#include <vector>

#include "linkdial/api/manager.h"
#include "linkdial/api/result.h"
#include "linkdial/api/text.h"
#include "linkdial/core/core.h"
#include "linkdial/log/log.h"
#include "linkdial/modem/modem_setup.h"

namespace {

// The published device interface class of modems.
const GUID kModemInterfaceClass = {
    0x2C7089AA, 0x2E0E, 0x11D1, {0xB1, 0x14, 0x00, 0xC0, 0x4F, 0xC2, 0xAA, 0xE4}};
constexpr DWORD kNameChars = 256;
constexpr size_t kListNameBytes = 255;
constexpr size_t kSlotBytes = 128;

// The longest head of a UTF-8 text that fits in limit bytes without splitting a character.
size_t Utf8Cut(const std::string& text, size_t limit) {
    if (text.size() <= limit)
        return text.size();
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

// Gives the device set back through the same interface that made it.
class DeviceSet {
public:
    DeviceSet(modem::SetupApi& api, HDEVINFO set) : api_(api), set_(set) {}
    ~DeviceSet() {
        if (set_ != INVALID_HANDLE_VALUE)
            api_.DestroyDeviceInfoList(set_);
    }
    DeviceSet(const DeviceSet&) = delete;
    DeviceSet& operator=(const DeviceSet&) = delete;
    HDEVINFO get() const { return set_; }

private:
    modem::SetupApi& api_;
    HDEVINFO set_;
};

// Offers 255 wide characters of buffer space, which leaves the last slot as a guaranteed
// terminator. It returns true only for a successful read of a non-empty name. Each call clears the
// buffer first, so a failed friendly-name read leaves nothing behind for the description read.
bool ReadName(modem::SetupApi& api, HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property, wchar_t* name) {
    std::memset(name, 0, kNameChars * sizeof(wchar_t));
    BOOL ok = api.GetDeviceRegistryProperty(set, &device, property, reinterpret_cast<BYTE*>(name),
                                            (kNameChars - 1) * sizeof(wchar_t), nullptr);
    name[kNameChars - 1] = L'\0';
    return ok && name[0] != L'\0';
}

} // namespace

std::vector<std::string> modem::PresentModems() {
    std::vector<std::string> list;
    SetupApi& api = Current();
    DeviceSet set(api, api.GetClassDevs(&kModemInterfaceClass, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
    if (set.get() == INVALID_HANDLE_VALUE)
        return list;
    // Ends at the first index that EnumDeviceInterfaces rejects, whether because there are no more
    // items or because of any other failure.
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA iface;
        std::memset(&iface, 0, sizeof iface);
        iface.cbSize = sizeof iface;
        if (!api.EnumDeviceInterfaces(set.get(), &kModemInterfaceClass, index, &iface))
            break;
        DWORD required = 0;
        // A size query only: with no buffer the call fails but reports the bytes it needs in
        // required.
        api.GetDeviceInterfaceDetail(set.get(), &iface, nullptr, 0, &required, nullptr);
        if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W))
            continue;
        std::vector<DWORD> storage(required / sizeof(DWORD) + 2, 0); // size plus one byte, DWORD aligned
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(storage.data());
        detail->cbSize = modem::kDetailHeaderSize;
        SP_DEVINFO_DATA device;
        std::memset(&device, 0, sizeof device);
        device.cbSize = sizeof device;
        // This call also fills device, which ReadName needs for the registry properties.
        if (!api.GetDeviceInterfaceDetail(set.get(), &iface, detail, required + 1, nullptr, &device))
            continue;
        wchar_t name[kNameChars];
        // Falls back to the device description when there is no usable friendly name.
        if (!ReadName(api, set.get(), device, SPDRP_FRIENDLYNAME, name))
            ReadName(api, set.get(), device, SPDRP_DEVICEDESC, name);
        if (name[0] == L'\0')
            continue;
        std::string utf8 = WideToUtf8(name);
        utf8.resize(Utf8Cut(utf8, kListNameBytes));
        if (!utf8.empty())
            list.push_back(utf8);
    }
    return list;
}

// Passing names as null is the count query: *count receives the number present and the error code
// is returned. A *count below that number gets the same size back with BUFFER_NOT_ENOUGH.
// Otherwise each name is copied into a 128-byte slot, cut at a character boundary to at most 127
// bytes and terminated.
int VKODC_GetDeviceModems(int32_t* count, char (*names)[128]) {
    VKODC_InFlight call;
    // A nonzero result from Admit is returned unchanged, before any enumeration.
    if (int r = call.Admit(count != nullptr, VKODC_NullTest::First, false))
        return r;
    std::vector<std::string> list = modem::PresentModems();
    const int32_t size = static_cast<int32_t>(list.size());
    if (!names) {
        *count = size;
        VKO_PLAIN(" DLL GetDeviceModems interfaceList==NULL, err=VKODC_ERROR_PARAS_UNVALID ");
        return VKODC_ERROR_PARAS_UNVALID;
    }
    if (*count < size) {
        *count = size;
        VKO_PLAIN(" DLL GetDeviceModems count<size, err=VKODC_ERROR_BUFFER_NOT_ENOUGH ");
        return VKODC_ERROR_BUFFER_NOT_ENOUGH;
    }
    for (int32_t i = 0; i < size; ++i) {
        const std::string& name = list[static_cast<size_t>(i)];
        size_t n = Utf8Cut(name, kSlotBytes - 1);
        std::memcpy(names[i], name.data(), n);
        names[i][n] = '\0';
        VKO_PLAINF(" DLL GetDeviceModems name= %s", names[i]);
    }
    *count = size;
    return VKODC_OK;
}

int VKOCBIManager::VKOBI_DeviceGetModems(int32_t* count, char (*names)[VKOBI_MODEM_NAME_SIZE]) {
    const char* label = "VKOCBIManager::VKOBI_DeviceGetModems";
    VKO_ENTER(label);
    if (!count)
        return VKOBI_ERR_INVALID_PARAM;
    int32_t n = 0;
    // The count comes from one enumeration and the names from a second one. The list is rebuilt
    // each time, so it can change between the two calls.
    VKODC_GetDeviceModems(&n, nullptr); // only the number; its "no array" answer is expected
    VKO_LOGF(label, "Device Count:%d", n);
    if (n <= 0)
        return VKOBI_ERR_NO_DEVICE;
    if (!names) {
        *count = n;
        return VKOBI_ERR_INVALID_PARAM;
    }
    if (*count < n) {
        *count = n;
        return VKOBI_ERR_BUFFER_TOO_SMALL;
    }
    std::vector<char> work;
    try {
        // The working copy is in 128-byte slots, the layout VKODC_GetDeviceModems writes.
        work.assign(static_cast<size_t>(n) * kSlotBytes, '\0');
    } catch (const std::bad_alloc&) {
        return VKOBI_ERR_BUFFER;
    }
    auto* slots = reinterpret_cast<char(*)[128]>(work.data());
    // If the second enumeration finds more modems than n, the core answers BUFFER_NOT_ENOUGH.
    // names is then left untouched and that code is translated.
    int32_t filled = n;
    int r = VKODC_GetDeviceModems(&filled, slots);
    if (r == VKODC_OK) {
        *count = filled;
        // Copies only the slots that were filled, and only when the core succeeded.
        std::memcpy(names, work.data(), static_cast<size_t>(filled) * kSlotBytes);
    }
    return TranslateCoreResult(r);
}
