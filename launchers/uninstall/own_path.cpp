/*
 * Reads the running program's full path, growing the buffer until it fits, and derives its folder
 * from that path.
 */
#include "launchers/uninstall/own_path.h"

#include <windows.h>

#include <vector>

std::wstring OwnProgramPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    while (buffer.size() <= 32768) {
        DWORD got = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (got == 0)
            return {};
        // A result equal to the size means the path was cut; the size doubles from 260 up to
        // 16640, and after that the result is empty.
        if (got < buffer.size())
            return std::wstring(buffer.data(), got);
        buffer.resize(buffer.size() * 2);
    }
    return {};
}

std::wstring OwnProgramFolder() {
    std::wstring path = OwnProgramPath();
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}
