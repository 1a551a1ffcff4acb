// skinpatch PROGRAM ID=IMAGE...: replaces the "RCPNG" resources ID of PROGRAM (install.exe) with the
// bytes of the PNG files given. The program is changed only when every image was read and every
// resource replaced; otherwise it stays as it was. Exit code 0 done, 1 failed, 2 bad command line.
#include "common/scope_guards.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The skin images carry the language install/res/ui.rc gives them.
constexpr WORD kSkinLanguage = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
constexpr DWORD kMaxImageBytes = 16 * 1024 * 1024;

bool ReadWhole(const std::wstring& path, std::vector<char>& bytes) {
    guard::Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > kMaxImageBytes)
        return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    return ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
           read == bytes.size();
}

// The resource already exists: a new id would be an image the wizard never loads.
bool HasSkinImage(const std::wstring& program, WORD id) {
    guard::Module module(LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    return module && FindResourceExW(module.get(), L"RCPNG", MAKEINTRESOURCEW(id), kSkinLanguage) != nullptr;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: skinpatch PROGRAM ID=IMAGE...\n");
        return 2;
    }
    const std::wstring program = argv[1];
    struct Image {
        WORD id;
        std::vector<char> bytes;
    };
    std::vector<Image> images;
    for (int i = 2; i < argc; ++i) {
        const std::wstring arg = argv[i];
        const size_t eq = arg.find(L'=');
        const long id = eq == std::wstring::npos ? 0 : std::wcstol(arg.substr(0, eq).c_str(), nullptr, 10);
        if (id <= 0 || id > 0xFFFF) {
            std::printf("%ls: expected ID=IMAGE\n", arg.c_str());
            return 2;
        }
        Image image{static_cast<WORD>(id), {}};
        if (!ReadWhole(arg.substr(eq + 1), image.bytes)) {
            std::printf("%ls: cannot be read\n", arg.substr(eq + 1).c_str());
            return 1;
        }
        if (!HasSkinImage(program, image.id)) {
            std::printf("%ls has no skin image %ld\n", program.c_str(), id);
            return 1;
        }
        images.push_back(std::move(image));
    }
    HANDLE update = BeginUpdateResourceW(program.c_str(), FALSE);
    if (!update) {
        std::printf("%ls cannot be opened for update (error %lu)\n", program.c_str(), GetLastError());
        return 1;
    }
    bool ok = true;
    for (Image& image : images) {
        if (!UpdateResourceW(update, L"RCPNG", MAKEINTRESOURCEW(image.id), kSkinLanguage, image.bytes.data(),
                             static_cast<DWORD>(image.bytes.size()))) {
            std::printf("skin image %u could not be replaced (error %lu)\n", image.id, GetLastError());
            ok = false;
            break;
        }
    }
    // Discarding on failure leaves the program as it was.
    if (!EndUpdateResourceW(update, ok ? FALSE : TRUE) && ok) {
        std::printf("%ls could not be written (error %lu)\n", program.c_str(), GetLastError());
        return 1;
    }
    return ok ? 0 : 1;
}
