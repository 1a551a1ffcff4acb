// Install benchmark: what a user waits through, against what the work costs and what an NSIS installer
// of the same files takes. Two commands, with the NSIS installers built in between (tools/installbench/run
// does all three steps):
//
//   installbench prepare <sample medium folder> <work folder> [--mb N] [--files N]
//       copies the sample medium to <work>\sample, makes <work>\large from it with a generated payload of
//       about N MB in about N files more (half plain, a quarter inside each archive), and for each of the
//       two installs it once with install.exe so that <work>\<medium>-files holds the installed tree
//       (the input of the NSIS installers); then uninstalls it again.
//   installbench bench <work folder> [--rounds N] [--large-rounds N]
//       runs, interleaved, N rounds of the sample medium (default 9) and N of the large one (default 5,
//       spread among them): the bare work (plain copy + bare 7z.exe), the engine in-process with a
//       do-nothing progress receiver and no outside programs, the real quiet install ("install.exe
//       install:quiet") and the installed Uninstall.exe's quiet uninstall, and the NSIS installer
//       <work>\<medium>-nsis.exe ("/S") with its uninstaller ("/S", as the record runs it). Each
//       uninstall is waited for until every process it started has ended: our launcher's copy that
//       removes the folder, the NSIS uninstaller's copy in TEMP. Prints every round, the medians, each
//       target ratio with PASS or MISS, and peak memory.
#include "common/scope_guards.h"
#include "install/app/run_state.h"
#include "install/config/tiny_lua.h"
#include "install/engine/install_engine.h"
#include "tests/common/file_tree.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace {

// The in-process engine run writes its record under a GUID of its own.
const char kEngineGuid[] = "{0F7A3C52-6B1D-4E29-8C40-BE11A5D9C7E3}";
const wchar_t* const kMedia[] = {L"sample", L"large"};
constexpr DWORD kChainLimitMs = 300000;

std::wstring Slash(const std::wstring& p) {
    return !p.empty() && p.back() == L'\\' ? p : p + L"\\";
}

using testsupport::PathExists;
using testsupport::RemoveTree;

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

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Now() {
    LARGE_INTEGER now, zero = {};
    QueryPerformanceCounter(&now);
    return Seconds(zero, now);
}

struct Started {
    bool ok = false;
    DWORD exitCode = 1;
    size_t peakBytes = 0; // peak working set of the process, as last seen before it ended
};

// Runs a program hidden and waits for it, noting its peak working set while it runs. Its standard handles
// are the null device, as install.exe gives the archiver: the bare runs pay no more for their output than
// the engine's do.
Started Run(const std::wstring& program, const std::wstring& args, const std::wstring& folder) {
    Started result;
    std::wstring command = L"\"" + program + L"\" " + args;
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    guard::Handle nul(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inheritable, OPEN_EXISTING, 0, nullptr));
    STARTUPINFOW si = {sizeof(si)};
    si.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    si.wShowWindow = SW_HIDE;
    si.hStdInput = si.hStdOutput = si.hStdError = nul.get();
    PROCESS_INFORMATION pi = {};
    if (!nul || !CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                folder.c_str(), &si, &pi))
        return result;
    guard::KernelObject process(pi.hProcess), thread(pi.hThread);
    do {
        PROCESS_MEMORY_COUNTERS counters = {sizeof(counters)};
        if (GetProcessMemoryInfo(pi.hProcess, &counters, sizeof(counters)))
            result.peakBytes = std::max(result.peakBytes, static_cast<size_t>(counters.PeakWorkingSetSize));
    } while (WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT);
    GetExitCodeProcess(pi.hProcess, &result.exitCode);
    result.ok = true;
    return result;
}

// Runs a program hidden inside a job of its own and waits until every process of the job has ended: the
// program, and everything it started (an uninstaller's copy of itself, the programs that copy starts).
// An uninstall has ended for the user when nothing of it runs any more; neither kind of uninstaller is
// credited for handing its work to a process of its own that nobody waits for.
Started RunChain(const std::wstring& program, const std::wstring& args, const std::wstring& folder) {
    Started result;
    guard::KernelObject job(CreateJobObjectW(nullptr, nullptr));
    if (!job)
        return result;
    std::wstring command = L"\"" + program + L"\" " + args;
    STARTUPINFOW si = {sizeof(si)};
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW | CREATE_SUSPENDED,
                        nullptr, folder.c_str(), &si, &pi))
        return result;
    guard::KernelObject process(pi.hProcess), thread(pi.hThread);
    if (!AssignProcessToJobObject(job.get(), pi.hProcess)) {
        TerminateProcess(pi.hProcess, 1);
        return result;
    }
    ResumeThread(pi.hThread);
    WaitForSingleObject(pi.hProcess, kChainLimitMs);
    GetExitCodeProcess(pi.hProcess, &result.exitCode);
    const DWORD start = GetTickCount();
    for (;;) {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION info = {};
        if (!QueryInformationJobObject(job.get(), JobObjectBasicAccountingInformation, &info, sizeof(info),
                                       nullptr) ||
            info.ActiveProcesses == 0 || GetTickCount() - start > kChainLimitMs)
            break;
        Sleep(2);
    }
    result.ok = true;
    return result;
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

// The sample medium with more payload: plain files beside the sample's, and each archive made again from
// its sample contents plus generated files.
bool MakeLarge(const std::wstring& sample, const std::wstring& medium, int mb, int files) {
    PlainCopy(sample, medium);
    const std::wstring data = medium + L"data\\", sevenZip = medium + L"setup\\7z.exe";
    unsigned seed = 12345;
    const size_t total = static_cast<size_t>(mb) << 20;
    WriteTree(data + L"Plain", files / 2, total / 2, seed);
    for (const wchar_t* archive : {L"Dataw", L"Data"}) {
        const std::wstring source = medium + L"src" + archive, file = data + archive + L".zdata";
        RemoveTree(source);
        CreateDirectoryW(source.c_str(), nullptr);
        if (Run(sevenZip, L"x -y -bso0 -bsp0 \"" + file + L"\" -o\"" + source + L"\"", source).exitCode != 0)
            return false;
        WriteTree(source + L"\\Generated" + archive, files / 4, total / 4, seed);
        DeleteFileW(file.c_str());
        if (Run(sevenZip, L"a -t7z -mx1 -bso0 -bsp0 \"" + file + L"\" \"" + source + L"\\*\"", source)
                .exitCode != 0)
            return false;
        RemoveTree(source);
    }
    return true;
}

// A setup folder for the in-process engine runs: its own record, and no outside program, so that only
// the engine's own work is measured against the bare work.
void MakeEngineSetup(const std::wstring& medium) {
    const std::wstring setup = medium + L"setup-engine\\";
    RemoveTree(setup);
    PlainCopy(medium + L"setup", setup);
    AppendConfig(setup, std::string("\nGUID = \"") + kEngineGuid +
                            "\"\nPowerOnLoadDisplayName = \"\"\nPowerOnLoadFileName = \"\"\n"
                            "VKOapkinstallName = \"\"\nDriverAppNameX86 = \"\"\nDriverAppNameX64 = \"\"\n"
                            "DriverInstallParams = \"\"\nEjectDiskAppX86 = \"\"\nEjectDiskAppX64 = \"\"\n"
                            "AfterLoadApps = \"\"\nKillAppParams = \"\"\n");
}

std::wstring Config(const std::wstring& medium, const wchar_t* key) {
    SetProgramFolderForTesting(medium + L"setup\\");
    return ConfigValue(key);
}

// Where install.exe puts a medium's product: DefaultInstallDir\AppSubPath.
std::wstring InstalledRoot(const std::wstring& medium) {
    return Slash(Config(medium, L"DefaultInstallDir")) + Config(medium, L"AppSubPath");
}

struct Timed {
    double seconds = 0;
    size_t peakBytes = 0;
    bool ok = false;
};

Timed OurInstall(const std::wstring& medium) {
    Timed t;
    const double from = Now();
    Started run = Run(medium + L"setup\\install.exe", L"install:quiet", medium + L"setup");
    t.seconds = Now() - from;
    t.peakBytes = run.peakBytes;
    t.ok = run.ok && run.exitCode == 0 && PathExists(InstalledRoot(medium) + L"\\Uninstall\\Uninstall.exe");
    return t;
}

// The installed launcher of a quiet uninstall waits for install.exe, whose finish leaves the folder to a
// copy of the launcher: the uninstall has ended when that copy (and what it started) has ended too.
Timed OurUninstall(const std::wstring& medium) {
    Timed t;
    const std::wstring root = InstalledRoot(medium);
    const double from = Now();
    Started run = RunChain(root + L"\\Uninstall\\Uninstall.exe", L"Uninstall:quiet", root + L"\\Uninstall");
    t.seconds = Now() - from;
    t.ok = run.ok && run.exitCode == 0 && !PathExists(root);
    return t;
}

std::wstring NsisRoot(const std::wstring& medium) {
    return Slash(Config(medium, L"DefaultInstallDir")) + L"NsisBench\\" + Config(medium, L"AppSubPath");
}

Timed NsisInstall(const std::wstring& work, const std::wstring& name, const std::wstring& medium) {
    Timed t;
    const double from = Now();
    Started run = Run(work + name + L"-nsis.exe", L"/S", work);
    t.seconds = Now() - from;
    t.peakBytes = run.peakBytes;
    t.ok = run.ok && run.exitCode == 0 && PathExists(NsisRoot(medium) + L"\\uninst.exe");
    return t;
}

// Where an NSIS uninstaller started without "_?=" puts the copy of itself that does the work.
void RemoveNsisTempCopies() {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    if (n == 0 || n > MAX_PATH)
        return;
    WIN32_FIND_DATAW d;
    guard::Find find(FindFirstFileW((std::wstring(temp) + L"~nsu*.tmp").c_str(), &d));
    if (!find)
        return;
    do {
        RemoveTree(std::wstring(temp) + d.cFileName);
    } while (FindNextFileW(find.get(), &d));
}

// Run as the uninstall record runs it: the uninstaller copies itself into TEMP, starts the copy and ends;
// the copy removes the folder. Waited for until the copy has ended, like our launcher's copy.
Timed NsisUninstall(const std::wstring& medium) {
    Timed t;
    const std::wstring root = NsisRoot(medium);
    const double from = Now();
    Started run = RunChain(root + L"\\uninst.exe", L"/S", root);
    t.seconds = Now() - from;
    t.ok = run.ok && run.exitCode == 0 && !PathExists(root);
    RemoveTree(root);       // whatever a failed run left
    RemoveNsisTempCopies(); // kept by the uninstaller until the next restart
    return t;
}

// The same copies and archiver runs as an install, with nothing around them.
Timed BareRun(const std::wstring& medium, const std::wstring& parent) {
    RemoveTree(parent);
    CreateDirectoryW(parent.c_str(), nullptr);
    const std::wstring dst = Slash(parent) + Config(medium, L"AppSubPath") + L"\\";
    Timed t;
    const double from = Now();
    PlainCopy(medium + L"data", dst);
    PlainCopy(medium + L"setup", dst + L"Uninstall");
    const std::wstring sevenZip = dst + L"Uninstall\\7z.exe";
    t.ok = true;
    for (const wchar_t* archive : {L"Dataw.zdata", L"Data.zdata"}) {
        t.ok = Run(sevenZip, L"-y x \"" + dst + archive + L"\" -o\"" + dst + L"\"", dst + L"Uninstall")
                       .exitCode == 0 &&
               t.ok;
        DeleteFileW((dst + archive).c_str());
    }
    PlainCopy(dst + L"Bin\\library.zip", dst + L"MainFrame");
    PlainCopy(dst + L"module", dst + L"MainFrame");
    RemoveTree(dst + L"Bin\\library.zip");
    t.ok = Run(sevenZip, L"-y a \"" + dst + L"Bin\\library.zip\" \"" + dst + L"MainFrame\\*\"",
               dst + L"Uninstall")
                   .exitCode == 0 &&
           t.ok;
    t.seconds = Now() - from;
    RemoveTree(parent);
    return t;
}

void NoProgress(int, int, int, std::wstring, HWND) {}

Timed EngineRun(const std::wstring& medium, const std::wstring& parent) {
    RemoveTree(parent);
    CreateDirectoryW(parent.c_str(), nullptr);
    SetProgramFolderForTesting(medium + L"setup-engine\\");
    InstallFlag = 1;
    InstallEngine::SetProgressReceiver(NoProgress);
    Timed t;
    {
        InstallEngine engine;
        std::wstring path = parent;
        engine.SetDstPath(path);
        engine.m_options = 0;
        const double from = Now();
        engine.start(nullptr);
        t.seconds = Now() - from;
        t.ok = PathExists(engine.m_dst_path + L"Uninstall\\install.exe");
        engine.clear_regs(); // leave no record of the benchmark behind
    }
    PROCESS_MEMORY_COUNTERS counters = {sizeof(counters)};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
    t.peakBytes = counters.PeakWorkingSetSize;
    RemoveTree(parent);
    return t;
}

int Option(int argc, wchar_t** argv, const wchar_t* name, int fallback) {
    for (int i = 3; i + 1 < argc; ++i)
        if (!wcscmp(argv[i], name))
            return _wtoi(argv[i + 1]);
    return fallback;
}

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double MiB(size_t bytes) {
    return static_cast<double>(bytes) / 1048576.0;
}

// A copy an earlier, broken run left would turn the next install into a cover install.
void RemoveLeftovers(const std::wstring& medium) {
    const std::wstring root = InstalledRoot(medium);
    if (PathExists(root + L"\\Uninstall\\Uninstall.exe"))
        OurUninstall(medium);
    if (PathExists(NsisRoot(medium) + L"\\uninst.exe"))
        NsisUninstall(medium);
}

int Prepare(const std::wstring& sample, const std::wstring& work, int mb, int files) {
    printf("copying the sample medium and generating %d MB in %d more files ...\n", mb, files);
    fflush(stdout);
    for (const wchar_t* name : kMedia)
        RemoveTree(work + name);
    PlainCopy(sample, work + L"sample");
    if (!MakeLarge(sample, work + L"large\\", mb, files)) {
        fprintf(stderr, "installbench: could not generate the payload\n");
        return 1;
    }
    for (const wchar_t* name : kMedia) {
        const std::wstring medium = work + name + L"\\", tree = work + name + L"-files";
        MakeEngineSetup(medium);
        RemoveLeftovers(medium);
        // The NSIS installer gets exactly the files install.exe leaves.
        Timed install = OurInstall(medium);
        if (!install.ok) {
            fprintf(stderr, "installbench: the quiet install of %ls failed\n", name);
            return 1;
        }
        RemoveTree(tree);
        PlainCopy(InstalledRoot(medium), tree);
        Timed uninstall = OurUninstall(medium);
        printf("%ls: installed in %.2f s, removed in %.2f s%s\n", name, install.seconds, uninstall.seconds,
               uninstall.ok ? "" : " (folder left behind)");
        fflush(stdout);
    }
    return 0;
}

struct Row {
    const wchar_t* label;
    std::map<std::wstring, std::vector<double>> seconds;
    std::map<std::wstring, size_t> peak;
    std::map<std::wstring, int> failed;
};

double MedianOf(const Row& row, const wchar_t* medium) {
    auto found = row.seconds.find(medium);
    return found == row.seconds.end() ? 0 : Median(found->second);
}

void Note(Row& row, const std::wstring& medium, const Timed& t) {
    row.seconds[medium].push_back(t.seconds);
    row.peak[medium] = std::max(row.peak[medium], t.peakBytes);
    if (!t.ok)
        ++row.failed[medium];
}

enum { kBare, kEngine, kInstall, kUninstall, kNsisInstall, kNsisUninstall, kRows };

// One round of a medium. Ours and NSIS take turns at going first, and so do the bare work and the
// engine, so that a load that rises or falls during a round (or whatever the first run leaves to the
// second) weighs on both alike.
void RunRound(const std::wstring& work, const wchar_t* name, int round, Row (&rows)[kRows]) {
    const std::wstring medium = work + name + L"\\";
    Timed t[kRows];
    if (round % 2 == 0) {
        t[kEngine] = EngineRun(medium, work + L"engine");
        t[kBare] = BareRun(medium, work + L"bare");
    } else {
        t[kBare] = BareRun(medium, work + L"bare");
        t[kEngine] = EngineRun(medium, work + L"engine");
    }
    const bool nsisFirst = round % 2 == 0;
    if (nsisFirst) {
        t[kNsisInstall] = NsisInstall(work, name, medium);
        t[kNsisUninstall] = NsisUninstall(medium);
    }
    t[kInstall] = OurInstall(medium);
    t[kUninstall] = OurUninstall(medium);
    if (!nsisFirst) {
        t[kNsisInstall] = NsisInstall(work, name, medium);
        t[kNsisUninstall] = NsisUninstall(medium);
    }
    printf("round %d, %-6ls:", round, name);
    for (int r = 0; r < kRows; ++r) {
        Note(rows[r], name, t[r]);
        printf(" %.2f%s", t[r].seconds, t[r].ok ? "" : "!");
    }
    printf("\n");
    fflush(stdout);
}

int Bench(const std::wstring& work, int sampleRounds, int largeRounds) {
    Row rows[kRows] = {
        {L"bare work (copy + 7z.exe)", {}, {}, {}}, {L"engine work (in-process)", {}, {}, {}},
        {L"install.exe install:quiet", {}, {}, {}}, {L"Uninstall.exe Uninstall:quiet", {}, {}, {}},
        {L"NSIS install /S", {}, {}, {}},           {L"NSIS uninstall /S", {}, {}, {}}};
    for (const wchar_t* name : kMedia) {
        if (!PathExists(work + name + L"-nsis.exe")) {
            fprintf(stderr, "installbench: %ls%ls-nsis.exe is missing (run prepare, then makensis)\n",
                    work.c_str(), name);
            return 1;
        }
        RemoveLeftovers(work + name + L"\\");
    }
    RemoveNsisTempCopies();
    printf("columns: bare, engine, install.exe, Uninstall.exe, NSIS install, NSIS uninstall (seconds)\n");
    // The large rounds are spread evenly among the sample rounds.
    const int rounds = std::max(sampleRounds, largeRounds);
    int largeDone = 0;
    for (int round = 1; round <= rounds; ++round) {
        if (round <= sampleRounds)
            RunRound(work, L"sample", round, rows);
        if (largeDone < largeRounds && (largeDone + 1) * rounds <= round * largeRounds)
            RunRound(work, L"large", ++largeDone, rows);
    }

    printf("\nmedians of %d sample and %d large rounds (\"!\" above: a run that did not do its work)\n",
           sampleRounds, largeRounds);
    printf("%-32s %12ls %12ls\n", "", kMedia[0], kMedia[1]);
    for (const Row& row : rows) {
        printf("%-32ls", row.label);
        for (const wchar_t* name : kMedia) {
            auto failed = row.failed.find(name);
            printf(" %10.2f s%s", MedianOf(row, name), failed == row.failed.end() ? " " : "!");
        }
        printf("\n");
    }
    int missed = 0;
    int judged = 0;
    auto judge = [&](const char* what, int a, int b, const wchar_t* name, double target) {
        if (!rows[a].seconds.count(name)) {
            printf("  %-28s %-6ls not run\n", what, name);
            return;
        }
        const double ours = MedianOf(rows[a], name), theirs = MedianOf(rows[b], name);
        const double ratio = ours / std::max(theirs, 1e-6);
        const bool failed = rows[a].failed.count(name) || rows[b].failed.count(name);
        const bool pass = ratio <= target && !failed;
        missed += pass ? 0 : 1;
        ++judged;
        printf("  %-28s %-6ls %7.2f / %6.2f s = %5.2f  (at most %.1f)  %s\n", what, name, ours, theirs, ratio,
               target,
               failed ? "MISS (a run failed)"
               : pass ? "PASS"
                      : "MISS");
    };
    printf("\ntargets (ratio of medians)\n");
    judge("install, ours / NSIS", kInstall, kNsisInstall, L"sample", 6.0);
    judge("uninstall, ours / NSIS", kUninstall, kNsisUninstall, L"sample", 6.0);
    judge("install, ours / NSIS", kInstall, kNsisInstall, L"large", 0.8);
    judge("uninstall, ours / NSIS", kUninstall, kNsisUninstall, L"large", 3.0);
    judge("engine / bare work", kEngine, kBare, L"sample", 1.2);
    judge("engine / bare work", kEngine, kBare, L"large", 1.2);
    printf("%d of %d targets measured missed\n", missed, judged);
    printf("\npeak working set (MiB)     sample   large\n");
    printf("  install.exe              %6.1f  %6.1f\n", MiB(rows[kInstall].peak[L"sample"]),
           MiB(rows[kInstall].peak[L"large"]));
    printf("  NSIS installer           %6.1f  %6.1f\n", MiB(rows[kNsisInstall].peak[L"sample"]),
           MiB(rows[kNsisInstall].peak[L"large"]));
    printf("  engine in this process   %6.1f  %6.1f (cumulative)\n", MiB(rows[kEngine].peak[L"sample"]),
           MiB(rows[kEngine].peak[L"large"]));
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    // install.exe is a windowed program without a console, so the archivers it starts get none either.
    // This tool is a console program: without this, every archiver the in-process engine starts would
    // inherit its console and pay for it, which the bare runs (started without a console) never do.
    if (command == L"prepare" && argc >= 4) {
        FreeConsole();
        return Prepare(Slash(argv[2]), Slash(argv[3]), Option(argc, argv, L"--mb", 100),
                       Option(argc, argv, L"--files", 2000));
    }
    if (command == L"bench" && argc >= 3) {
        FreeConsole();
        return Bench(Slash(argv[2]), std::max(1, Option(argc, argv, L"--rounds", 9)),
                     std::max(0, Option(argc, argv, L"--large-rounds", 5)));
    }
    fprintf(stderr, "usage: installbench prepare <sample medium folder> <work folder> [--mb N] [--files N]\n"
                    "       installbench bench <work folder> [--rounds N] [--large-rounds N]\n");
    return 2;
}
