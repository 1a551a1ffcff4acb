// Install benchmark: generates a payload of about 100 MB in about 2,000 files (part plain, part inside
// the two archives), installs it with the engine in mode 1 with a progress receiver that does nothing,
// and does the unavoidable work alone in the same run: the same folder copies with a plain recursive
// copy and the same archiver runs with bare 7z.exe. Prints both times, their ratio and the engine's
// peak memory.
//
//   installbench <sample medium folder> <work folder> [--mb N] [--files N] [--rounds N]
#include "install/app/run_state.h"
#include "install/config/tiny_lua.h"
#include "install/engine/install_engine.h"
#include "common/scope_guards.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const char kBenchGuid[] = "{0F7A3C52-6B1D-4E29-8C40-BE11A5D9C7E3}";

std::wstring Slash(const std::wstring& p) {
    return !p.empty() && p.back() == L'\\' ? p : p + L"\\";
}

void RemoveTree(const std::wstring& path) {
    const DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES)
        return;
    if (!(a & FILE_ATTRIBUTE_DIRECTORY)) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
        return;
    }
    {
        WIN32_FIND_DATAW d;
        guard::Find find(FindFirstFileW((Slash(path) + L"*").c_str(), &d));
        if (find) {
            do {
                if (wcscmp(d.cFileName, L".") && wcscmp(d.cFileName, L".."))
                    RemoveTree(Slash(path) + d.cFileName);
            } while (FindNextFileW(find.get(), &d));
        }
    }
    RemoveDirectoryW(path.c_str());
}

// The plain recursive copy the engine's copies are measured against.
void PlainCopy(const std::wstring& from, const std::wstring& to) {
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW d;
    guard::Find find(FindFirstFileW((Slash(from) + L"*").c_str(), &d));
    if (!find)
        return;
    do {
        if (!wcscmp(d.cFileName, L".") || !wcscmp(d.cFileName, L".."))
            continue;
        const std::wstring s = Slash(from) + d.cFileName, t = Slash(to) + d.cFileName;
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            PlainCopy(s, t);
        else
            CopyFileW(s.c_str(), t.c_str(), FALSE);
    } while (FindNextFileW(find.get(), &d));
}

bool Run(const std::wstring& program, const std::wstring& args, const std::wstring& folder) {
    std::wstring command = L"\"" + program + L"\" " + args;
    STARTUPINFOW si = {sizeof(si)};
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        folder.c_str(), &si, &pi))
        return false;
    guard::KernelObject process(pi.hProcess), thread(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    return code == 0;
}

// Incompressible contents, so the archives cost what real product files would.
void WriteRandomFile(const std::wstring& path, size_t bytes, unsigned& seed) {
    std::vector<unsigned> block((bytes + 3) / 4);
    for (unsigned& v : block) {
        seed = seed * 1664525u + 1013904223u;
        v = seed;
    }
    guard::Handle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (file)
        WriteFile(file.get(), block.data(), static_cast<DWORD>(bytes), &written, nullptr);
}

// count files of about `total` bytes in 20 sub-folders of `folder`.
void WriteTree(const std::wstring& folder, int count, size_t total, unsigned& seed) {
    CreateDirectoryW(folder.c_str(), nullptr);
    const size_t average = total / static_cast<size_t>(std::max(count, 1));
    for (int i = 0; i < count; ++i) {
        const std::wstring sub = Slash(folder) + L"part" + std::to_wstring(i % 20);
        CreateDirectoryW(sub.c_str(), nullptr);
        const size_t size =
            average / 2 + (static_cast<size_t>(i) * 7919u) % (average + 1); // average/2 .. 3/2 average
        WriteRandomFile(sub + L"\\file" + std::to_wstring(i) + L".bin", size, seed);
    }
}

void AppendConfig(const std::wstring& setup, const std::string& lines) {
    const std::wstring script = setup + L"configs\\configs.lua";
    if (FILE* f = _wfopen(script.c_str(), L"ab")) {
        fputs(lines.c_str(), f);
        fclose(f);
    }
}

// A setup medium with the sample's setup folder and a generated payload.
bool Generate(const std::wstring& sample, const std::wstring& medium, int mb, int files) {
    RemoveTree(medium);
    CreateDirectoryW(medium.c_str(), nullptr);
    const std::wstring setup = medium + L"setup\\", data = medium + L"data\\";
    PlainCopy(sample + L"setup", setup);
    // Its own record, and nothing outside the payload run: only the engine's own work is measured.
    AppendConfig(setup, std::string("\nGUID = \"") + kBenchGuid +
                            "\"\nPowerOnLoadDisplayName = \"\"\nPowerOnLoadFileName = \"\"\n"
                            "VKOapkinstallName = \"\"\nDriverAppNameX86 = \"\"\nDriverAppNameX64 = \"\"\n"
                            "DriverInstallParams = \"\"\n");
    unsigned seed = 12345;
    const size_t total = static_cast<size_t>(mb) << 20;
    CreateDirectoryW(data.c_str(), nullptr);
    WriteTree(data + L"Plain", files / 2, total / 2, seed);
    CreateDirectoryW((data + L"Bin").c_str(), nullptr);
    WriteTree(data + L"Bin\\library.zip", 20, 1 << 20, seed);
    WriteTree(data + L"module", 5, 256 << 10, seed);
    const std::wstring sevenZip = setup + L"7z.exe";
    for (const wchar_t* archive : {L"Dataw", L"Data"}) {
        const std::wstring source = medium + L"src" + archive;
        CreateDirectoryW(source.c_str(), nullptr);
        WriteTree(source + L"\\" + archive, files / 4, total / 4, seed);
        if (!Run(sevenZip,
                 L"a -t7z -mx1 -bso0 -bsp0 \"" + data + archive + L".zdata\" \"" + source + L"\\*\"", source))
            return false;
        RemoveTree(source);
    }
    return true;
}

// The receiver only notes when each row began, so the rows' shares can be printed afterwards.
std::vector<std::pair<std::wstring, LARGE_INTEGER>> g_rows;

void NoProgress(int, int from, int to, std::wstring key, HWND) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    g_rows.emplace_back(std::to_wstring(from) + L"-" + std::to_wstring(to) + L" " + key, now);
}

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double EngineRun(const std::wstring& medium, const std::wstring& parent) {
    RemoveTree(parent);
    CreateDirectoryW(parent.c_str(), nullptr);
    SetProgramFolderForTesting(medium + L"setup\\");
    InstallFlag = 1;
    InstallEngine::SetProgressReceiver(NoProgress);
    InstallEngine engine;
    std::wstring path = parent;
    engine.SetDstPath(path);
    engine.m_options = 0;
    LARGE_INTEGER from, to;
    QueryPerformanceCounter(&from);
    g_rows.clear();
    engine.start(nullptr);
    QueryPerformanceCounter(&to);
    for (size_t i = 0; i + 1 < g_rows.size(); ++i)
        printf("    %-32ls %.2f s\n", g_rows[i].first.c_str(),
               Seconds(g_rows[i].second, g_rows[i + 1].second));
    engine.clear_regs(); // leave no record of the benchmark behind
    return Seconds(from, to);
}

// The same copies and archiver runs, with nothing around them.
double BareRun(const std::wstring& medium, const std::wstring& parent, const std::wstring& sub) {
    RemoveTree(parent);
    CreateDirectoryW(parent.c_str(), nullptr);
    const std::wstring dst = Slash(parent) + sub + L"\\";
    LARGE_INTEGER from, to;
    QueryPerformanceCounter(&from);
    PlainCopy(medium + L"data", dst);
    PlainCopy(medium + L"setup", dst + L"Uninstall");
    const std::wstring sevenZip = dst + L"Uninstall\\7z.exe";
    for (const wchar_t* archive : {L"Dataw.zdata", L"Data.zdata"}) {
        Run(sevenZip, L"-y x \"" + dst + archive + L"\" -o\"" + dst + L"\"", dst + L"Uninstall");
        DeleteFileW((dst + archive).c_str());
    }
    PlainCopy(dst + L"Bin\\library.zip", dst + L"MainFrame");
    PlainCopy(dst + L"module", dst + L"MainFrame");
    RemoveTree(dst + L"Bin\\library.zip");
    Run(sevenZip, L"-y a \"" + dst + L"Bin\\library.zip\" \"" + dst + L"MainFrame\\*\"", dst + L"Uninstall");
    QueryPerformanceCounter(&to);
    return Seconds(from, to);
}

int Option(int argc, wchar_t** argv, const wchar_t* name, int fallback) {
    for (int i = 3; i + 1 < argc; ++i)
        if (!wcscmp(argv[i], name))
            return _wtoi(argv[i + 1]);
    return fallback;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        fprintf(
            stderr,
            "usage: installbench <sample medium folder> <work folder> [--mb N] [--files N] [--rounds N]\n");
        return 2;
    }
    const std::wstring sample = Slash(argv[1]), work = Slash(argv[2]);
    const int mb = Option(argc, argv, L"--mb", 100), files = Option(argc, argv, L"--files", 2000),
              rounds = std::max(1, Option(argc, argv, L"--rounds", 2));
    const std::wstring medium = work + L"medium\\";
    printf("generating %d MB in %d files ...\n", mb, files);
    fflush(stdout);
    if (!Generate(sample, medium, mb, files)) {
        fprintf(stderr, "could not generate the payload\n");
        return 1;
    }
    SetProgramFolderForTesting(medium + L"setup\\");
    std::wstring sub;
    GetConfigs(sub, L"AppSubPath");

    // install.exe is a windowed program without a console, so the archivers it starts get none either.
    // This tool is a console program: without this, every archiver the engine starts would inherit its
    // console and pay for it, which the bare runs (started without a console) never do.
    FreeConsole();

    PROCESS_MEMORY_COUNTERS before = {sizeof(before)};
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof(before));
    double engineBest = 1e30, bareBest = 1e30;
    for (int round = 0; round < rounds; ++round) {
        const double bare = BareRun(medium, work + L"bare", sub);
        const double engine = EngineRun(medium, work + L"engine");
        printf("round %d: bare %.2f s, engine %.2f s\n", round + 1, bare, engine);
        fflush(stdout);
        bareBest = std::min(bareBest, bare);
        engineBest = std::min(engineBest, engine);
    }
    PROCESS_MEMORY_COUNTERS after = {sizeof(after)};
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof(after));

    printf("payload: %d MB in %d files (half plain, a quarter in each archive)\n", mb, files);
    printf("bare copy + 7z.exe:  %.2f s (best of %d)\n", bareBest, rounds);
    printf("engine, mode 1:      %.2f s (best of %d)\n", engineBest, rounds);
    printf("ratio engine / bare: %.2f (target 1.20)\n", engineBest / bareBest);
    printf("peak working set: %.1f MiB (%.1f MiB before the runs); peak private: %.1f MiB\n",
           static_cast<double>(after.PeakWorkingSetSize) / 1048576.0,
           static_cast<double>(before.PeakWorkingSetSize) / 1048576.0,
           static_cast<double>(after.PeakPagefileUsage) / 1048576.0);
    RemoveTree(work + L"bare");
    RemoveTree(work + L"engine");
    return 0;
}
