/*
 * Serves a scripted device tree through the DeviceSet interface. ReadScript parses the whole file
 * into ScriptedDevice records on every open, and ParseList turns each list field into the bytes a
 * REG_MULTI_SZ property would hold. ScriptedDeviceSet then answers by index with the error codes
 * the detection code expects from SetupAPI. These are ERROR_NO_MORE_ITEMS with no current device,
 * ERROR_INVALID_DATA for a missing property, and ERROR_INSUFFICIENT_BUFFER plus the needed size
 * for a short buffer.
 */
#include "devwatch/scripted_device_source.h"

#include "common/scope_guards.h"
#include "common/text.h"

#include <setupapi.h>

#include <cstring>
#include <vector>

namespace devwatch {
namespace {

// A script larger than 1 MiB is refused like a missing one, so no set can be opened.
constexpr DWORD kMaxScriptBytes = 1 << 20;

struct ScriptedProperty {
    // An absent property makes ReadProperty answer ERROR_INVALID_DATA rather than return an empty
    // list.
    bool present = false;
    std::vector<BYTE> bytes; // the REG_MULTI_SZ data exactly as the device reports it
};

struct ScriptedDevice {
    std::wstring instanceId;
    ScriptedProperty hardwareIds;
    ScriptedProperty compatibleIds;
};

// Text that is all whitespace trims to an empty string.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Always yields at least one part, empty parts included: "a;;b" gives "a", "", "b", and "" gives
// one empty part.
std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = s.find(separator, start);
        parts.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

// "A; B" becomes L"A\0B\0\0". "~A; B" loses the last two zeros and becomes L"A\0B". A field that
// is only "~" gives a present property of zero bytes.
ScriptedProperty ParseList(const std::string& field) {
    ScriptedProperty property;
    std::string text = Trim(field);
    if (text.empty())
        return property;
    bool terminated = true;
    if (text[0] == '~') {
        terminated = false;
        text = Trim(text.substr(1));
    }
    property.present = true;
    std::wstring data;
    for (const std::string& entry : Split(text, ';')) {
        data += text::Utf8ToWide(Trim(entry));
        data += L'\0';
    }
    data += L'\0';
    // Drops both the list terminator and the last entry's own terminator.
    if (!terminated)
        data.resize(data.size() - 2);
    const BYTE* raw = reinterpret_cast<const BYTE*>(data.data());
    property.bytes.assign(raw, raw + data.size() * sizeof(wchar_t));
    return property;
}

// False when the script is missing, unreadable or asks for the set to be unavailable.
bool ReadScript(const std::wstring& path, std::vector<ScriptedDevice>& devices) {
    guard::Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    if (!file)
        return false;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > kMaxScriptBytes)
        return false;
    std::string text(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    // An empty file skips ReadFile. ReadFile may deliver fewer bytes than the size, and the resize
    // keeps only what arrived.
    if (!text.empty() && !ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &got, nullptr))
        return false;
    text.resize(got);

    for (const std::string& rawLine : Split(text, '\n')) {
        std::string line = Trim(rawLine);
        if (line.empty() || line[0] == '#')
            continue;
        // Fails the whole set even after devices were already parsed on earlier lines.
        if (line == "unavailable")
            return false;
        std::vector<std::string> fields = Split(line, '|');
        // Missing fields become empty, i.e. absent properties, and extra fields are ignored. A
        // line of just "USB\X" is a device with neither ID list.
        fields.resize(3);
        ScriptedDevice device;
        device.instanceId = text::Utf8ToWide(Trim(fields[0]));
        device.hardwareIds = ParseList(fields[1]);
        device.compatibleIds = ParseList(fields[2]);
        devices.push_back(std::move(device));
    }
    return true;
}

class ScriptedDeviceSet : public DeviceSet {
public:
    explicit ScriptedDeviceSet(std::vector<ScriptedDevice> devices) : devices_(std::move(devices)) {}

    bool SelectDevice(DWORD index) override {
        // An index past the end clears the current device, so later reads answer
        // ERROR_NO_MORE_ITEMS.
        current_ = index < devices_.size() ? &devices_[index] : nullptr;
        return current_ != nullptr;
    }

    DWORD ReadProperty(DWORD property, BYTE* buffer, DWORD bufferBytes, DWORD* requiredBytes) override {
        if (!current_)
            return ERROR_NO_MORE_ITEMS;
        const ScriptedProperty* p = property == SPDRP_HARDWAREID      ? &current_->hardwareIds
                                    : property == SPDRP_COMPATIBLEIDS ? &current_->compatibleIds
                                                                      : nullptr;
        if (!p || !p->present)
            return ERROR_INVALID_DATA; // what SetupAPI answers for a property the device does not have
        const DWORD size = static_cast<DWORD>(p->bytes.size());
        // The needed size is reported before the buffer check, on success as well. With a null
        // buffer the answer is ERROR_INSUFFICIENT_BUFFER even for a zero-byte property.
        if (requiredBytes)
            *requiredBytes = size;
        if (!buffer || bufferBytes < size)
            return ERROR_INSUFFICIENT_BUFFER;
        if (size)
            std::memcpy(buffer, p->bytes.data(), size);
        return ERROR_SUCCESS;
    }

    DWORD ReadInstanceId(wchar_t* buffer, DWORD chars) override {
        if (!current_)
            return ERROR_NO_MORE_ITEMS;
        const std::wstring& id = current_->instanceId;
        if (id.empty())
            return ERROR_INVALID_DATA;
        // The buffer needs one character more than the ID for its zero: a 5-character ID needs
        // chars of at least 6. Unlike ReadProperty, no needed size is reported.
        if (!buffer || chars <= id.size())
            return ERROR_INSUFFICIENT_BUFFER;
        wmemcpy(buffer, id.c_str(), id.size() + 1);
        return ERROR_SUCCESS;
    }

private:
    std::vector<ScriptedDevice> devices_;
    const ScriptedDevice* current_ = nullptr;
};

} // namespace

std::unique_ptr<DeviceSet> ScriptedDeviceSource::OpenPresentUsbDevices() {
    std::vector<ScriptedDevice> devices;
    // The file is read anew here, so rewriting it between two passes changes the devices the next
    // pass sees.
    if (!ReadScript(path_, devices))
        return nullptr;
    return std::make_unique<ScriptedDeviceSet>(std::move(devices));
}

} // namespace devwatch
