/*
 * Binds DeviceSet to a SetupAPI device information set over the present USB device nodes.
 * SelectDevice fills the SP_DEVINFO_DATA that both readers pass back to SetupAPI. A failed call
 * hands on GetLastError, so a short buffer arrives as ERROR_INSUFFICIENT_BUFFER with the needed
 * size.
 */
#include "devwatch/setupapi_device_source.h"

#include "common/scope_guards.h"

#include <setupapi.h>

namespace devwatch {
namespace {

class SetupApiDeviceSet : public DeviceSet {
public:
    explicit SetupApiDeviceSet(HDEVINFO set) : set_(set) {}

    bool SelectDevice(DWORD index) override {
        // cbSize must be set before the call. The reset also keeps a failed selection from leaving
        // the previous device's data in place.
        data_ = {};
        data_.cbSize = sizeof(data_);
        selected_ = SetupDiEnumDeviceInfo(set_.get(), index, &data_) != FALSE;
        return selected_;
    }

    DWORD ReadProperty(DWORD property, BYTE* buffer, DWORD bufferBytes, DWORD* requiredBytes) override {
        // Without a selected device the readers answer ERROR_NO_MORE_ITEMS instead of querying
        // SetupAPI.
        if (!selected_)
            return ERROR_NO_MORE_ITEMS;
        DWORD type = 0;
        if (SetupDiGetDeviceRegistryPropertyW(set_.get(), &data_, property, &type, buffer, bufferBytes,
                                              requiredBytes))
            return ERROR_SUCCESS;
        return GetLastError();
    }

    DWORD ReadInstanceId(wchar_t* buffer, DWORD chars) override {
        if (!selected_)
            return ERROR_NO_MORE_ITEMS;
        DWORD required = 0;
        // The needed size SetupAPI reports is discarded, since ReadInstanceId has no way to return
        // it.
        if (SetupDiGetDeviceInstanceIdW(set_.get(), &data_, buffer, chars, &required))
            return ERROR_SUCCESS;
        return GetLastError();
    }

private:
    guard::DevInfo set_;
    SP_DEVINFO_DATA data_ = {};
    bool selected_ = false;
};

} // namespace

std::unique_ptr<DeviceSet> SetupApiDeviceSource::OpenPresentUsbDevices() {
    // A null class with DIGCF_ALLCLASSES covers every setup class; DIGCF_PRESENT leaves out nodes
    // that are not plugged in.
    HDEVINFO set = SetupDiGetClassDevsW(nullptr, L"USB", nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
    if (set == INVALID_HANDLE_VALUE)
        return nullptr;
    return std::make_unique<SetupApiDeviceSet>(set);
}

} // namespace devwatch
