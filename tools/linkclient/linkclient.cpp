// linkclient: drives linkdial.dll from the command line the way the companion application does. It loads
// the library from its own folder, calls VKOBI_Init with its callback and prints every state change as it
// arrives.
//
//   linkclient modems
//   linkclient connect [--device NAME] [--number TEXT] [--apn TEXT] [--user TEXT] [--password TEXT]
//                      [--dns PREFERRED,ALTERNATE] [--ip ADDRESS] [--chap] [--seconds N] [--cancel-after MS]
//   linkclient records [--type N] [--from SECONDS] [--to SECONDS]
//   linkclient delete ID|all
//   common options: --app FOLDER (where Recbase.dll and native.db are; default: this program's folder)
//
// connect dials (the first modem when no --device is given), prints the statistics and the IP information
// once a second for N seconds (default 5) and disconnects; --cancel-after hangs up while still dialing.
// It is built beside the stand-in build of the library (build/<arch>/standin/), whose RAS and modems are
// scripted for machines without them (Wine): LINKDIAL_RAS_STANDIN chooses the script ("ok", "fail:678",
// "never", "drop:3" for a link lost after 3 s, comma-separated) and LINKDIAL_MODEMS names the modems
// ("A;B"). Copied beside the shipped library instead, it drives the real RAS.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "common/text.h"
#include "linkdial/api/linkdial.h"

namespace {

// Holds the loaded library handle and one function pointer per export. Load fills them, and the
// destructor frees the module whether or not Load succeeded.
struct Library {
    HMODULE module = nullptr;
    decltype(&VKOBI_Init) Init = nullptr;
    decltype(&VKOBI_Uninit) Uninit = nullptr;
    decltype(&VKOBI_DeviceGetModems) GetModems = nullptr;
    decltype(&VKOBI_DataConnect) Connect = nullptr;
    decltype(&VKOBI_DataDisConnect) DisConnect = nullptr;
    decltype(&VKOBI_DataGetConnectStatistics) Statistics = nullptr;
    decltype(&VKOBI_DataGetConnectInfo) Info = nullptr;
    decltype(&VKOBI_DataGetConnectRecord) Records = nullptr;
    decltype(&VKOBI_DataDeleteConnectRecord) DeleteRecord = nullptr;
    decltype(&VKOBI_DataGetStatisticsInfo) Totals = nullptr;

    // GetProcAddress returns a FARPROC, so the cast goes through void* to reach the exact export
    // type. A missing export leaves f null, and the final check in Load catches that.
    template <typename F> void Resolve(F& f, const char* name) {
        f = reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    }
    // Fails if the DLL cannot be loaded or if any of the ten exports is absent. On a partial
    // failure the module stays loaded until the destructor runs.
    bool Load(const std::wstring& path) {
        module = ::LoadLibraryW(path.c_str());
        if (!module)
            return false;
        Resolve(Init, "VKOBI_Init");
        Resolve(Uninit, "VKOBI_Uninit");
        Resolve(GetModems, "VKOBI_DeviceGetModems");
        Resolve(Connect, "VKOBI_DataConnect");
        Resolve(DisConnect, "VKOBI_DataDisConnect");
        Resolve(Statistics, "VKOBI_DataGetConnectStatistics");
        Resolve(Info, "VKOBI_DataGetConnectInfo");
        Resolve(Records, "VKOBI_DataGetConnectRecord");
        Resolve(DeleteRecord, "VKOBI_DataDeleteConnectRecord");
        Resolve(Totals, "VKOBI_DataGetStatisticsInfo");
        return Init && Uninit && GetModems && Connect && DisConnect && Statistics && Info && Records &&
               DeleteRecord && Totals;
    }
    ~Library() {
        if (module)
            ::FreeLibrary(module);
    }
};

// Turns a state index into text, so 2 prints "CONNECTED". Any value outside 0–4 prints "?" instead
// of reading past the table.
const char* StateName(int s) {
    static const char* names[] = {"IDLE", "CONNECTING", "CONNECTED", "DISCONNECTING", "CANCELLING"};
    return s >= 0 && s < 5 ? names[s] : "?";
}

// Turns a reason index into text, so 4 prints "connect failed". Any value outside 0–6 prints "?".
const char* ReasonName(int r) {
    static const char* names[] = {"none",           "link lost", "disconnected", "disconnect failed",
                                  "connect failed", "cancelled", "cancel failed"};
    return r >= 0 && r < 7 ? names[r] : "?";
}

// The last state the callback delivered, for the main thread to wait on.
volatile LONG g_state = VKOBI_DATA_STATE_IDLE;
// Auto-reset event that the callback sets after each state change. wmain creates it before
// VKOBI_Init so it exists when the first callback arrives.
HANDLE g_changed = nullptr;

// Reacts only to data-state callbacks that carry data. The state is stored before the event is
// set, so a waiter woken by the event always sees the new value. %.255s caps the error text at 255
// characters.
void VKOBI_CALL OnLibraryEvent(int type, void* data) {
    if (type != VKOBI_CB_DATASTATE || !data)
        return;
    const auto* info = static_cast<const VKOBI_DataStateInfo*>(data);
    std::printf("state: %s (%d), reason: %s (%d)", StateName(info->ConnectState), info->ConnectState,
                ReasonName(info->Reason), info->Reason);
    if (info->ErrorCode)
        std::printf(", RAS error %d: %.255s", info->ErrorCode, info->ErrorText);
    std::printf("\n");
    std::fflush(stdout);
    ::InterlockedExchange(&g_state, info->ConnectState);
    ::SetEvent(g_changed);
}

// Waits (at most ms) until the state is one of the wanted ones.
bool WaitForState(std::initializer_list<int> wanted, DWORD ms) {
    // Unsigned DWORD subtraction keeps the elapsed time correct across a GetTickCount wrap. For
    // example, with ms = 20000 and 5000 ms already spent, the next wait is at most 15000 ms. A
    // change that lands between the state check and the wait leaves the auto-reset event set, so
    // the wait returns at once and the loop checks again.
    const DWORD begin = ::GetTickCount();
    for (;;) {
        for (int w : wanted)
            if (g_state == w)
                return true;
        DWORD spent = ::GetTickCount() - begin;
        if (spent >= ms)
            return false;
        ::WaitForSingleObject(g_changed, ms - spent);
    }
}

// Copies at most size - 1 bytes and always terminates the field. With size 8, "internet" becomes
// "interne".
void Copy(char* field, size_t size, const std::string& text) {
    std::strncpy(field, text.c_str(), size - 1);
    field[size - 1] = '\0';
}

// Defaults match a plain dial-up: number "*99#" and APN "internet". A cancelAfterMs of -1 means no
// cancel. from and to are passed to the library unchanged, including -1.
struct Options {
    std::vector<std::string> words;
    std::string app, device, number = "*99#", apn = "internet", user, password, dns, ip;
    bool chap = false;
    int seconds = 5;
    int cancelAfterMs = -1;
    int type = 0;
    long long from = -1, to = -1;
};

// Returns false when an option lacks its value or when no command word was given. Unknown "--"
// options are skipped without error.
bool Parse(int argc, wchar_t** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = text::WideToUtf8(argv[i]);
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = text::WideToUtf8(argv[++i]);
            return true;
        };
        std::string v;
        // Each string option takes the following argument. A missing value makes its branch true
        // and ends parsing; any other word falls to false and goes on to the checks below.
        if (a == "--app"        ? !value(o.app)
            : a == "--device"   ? !value(o.device)
            : a == "--number"   ? !value(o.number)
            : a == "--apn"      ? !value(o.apn)
            : a == "--user"     ? !value(o.user)
            : a == "--password" ? !value(o.password)
            : a == "--dns"      ? !value(o.dns)
            : a == "--ip"       ? !value(o.ip)
                                : false)
            return false;
        if (a == "--chap")
            o.chap = true;
        else if (a == "--seconds" || a == "--cancel-after" || a == "--type" || a == "--from" || a == "--to") {
            if (!value(v))
                return false;
            // atoll yields 0 for text that is not a number, and the int options keep only what
            // fits after the cast.
            long long n = std::atoll(v.c_str());
            if (a == "--seconds")
                o.seconds = static_cast<int>(n);
            else if (a == "--cancel-after")
                o.cancelAfterMs = static_cast<int>(n);
            else if (a == "--type")
                o.type = static_cast<int>(n);
            else if (a == "--from")
                o.from = n;
            else
                o.to = n;
        } else if (a.rfind("--", 0) != 0) {
            // The first word is the command, and the second is the record ID for delete.
            o.words.push_back(a);
        }
    }
    return !o.words.empty();
}

// Cuts the executable path at its last backslash, leaving the folder without a trailing separator.
std::wstring OwnFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (wchar_t* slash = std::wcsrchr(path, L'\\'))
        slash[0] = L'\0';
    return path;
}

// Asks twice. The first call passes no array and expects VKOBI_ERR_INVALID_PARAM together with the
// count; any other result, even VKOBI_OK, is reported as no modem. The second call fills an array
// sized from that count.
int ListModems(Library& lib) {
    int32_t count = 0;
    int r = lib.GetModems(&count, nullptr);
    if (r != VKOBI_ERR_INVALID_PARAM) { // with no array, the library answers 18 and the number
        std::printf("no modem (result %d)\n", r);
        return 1;
    }
    // One zero-filled slot of VKOBI_MODEM_NAME_SIZE bytes per modem, laid out as the array of
    // fixed-size names the library expects.
    std::vector<char> names(static_cast<size_t>(count) * VKOBI_MODEM_NAME_SIZE, '\0');
    r = lib.GetModems(&count, reinterpret_cast<char(*)[VKOBI_MODEM_NAME_SIZE]>(names.data()));
    if (r != VKOBI_OK) {
        std::printf("listing modems failed: %d\n", r);
        return 1;
    }
    for (int32_t i = 0; i < count; ++i)
        std::printf("modem %d: %s\n", i + 1, &names[static_cast<size_t>(i) * VKOBI_MODEM_NAME_SIZE]);
    return 0;
}

// Offers room for eight names and returns the first. It returns an empty string when the call
// fails or reports zero modems.
std::string FirstModem(Library& lib) {
    int32_t count = 8;
    char names[8][VKOBI_MODEM_NAME_SIZE] = {};
    return lib.GetModems(&count, names) == VKOBI_OK && count > 0 ? names[0] : "";
}

// The two queries are independent, and a failed one just leaves its line out.
void PrintFigures(Library& lib) {
    VKOBI_ConnectStatistics st;
    if (lib.Statistics(&st) == VKOBI_OK)
        std::printf("  sent %llu B, received %llu B, %u B/s up, %u B/s down, %02u:%02u:%02u\n",
                    static_cast<unsigned long long>(st.sendTotal),
                    static_cast<unsigned long long>(st.receiveTotal), st.sendRate, st.receiveRate,
                    st.durationTime.hour, st.durationTime.minute, st.durationTime.second);
    VKOBI_ConnectInfo info;
    if (lib.Info(&info) == VKOBI_OK)
        std::printf("  address %s, gateway %s, DNS %s %s\n", info.IpAddress, info.Gateway, info.PreferredDNS,
                    info.AlternateDNS);
    std::fflush(stdout);
}

// Dials, then either cancels after the requested delay or waits for the link. It prints figures
// once a second while connected and hangs up at the end. It returns 1 when no modem is found, the
// library refuses the call or the link never comes up.
int Connect(Library& lib, const Options& o) {
    std::string device = o.device.empty() ? FirstModem(lib) : o.device;
    if (device.empty()) {
        std::printf("no modem to dial through\n");
        return 1;
    }
    VKOBI_ConnectParam p;
    // Zeroing first leaves every field not set below, such as the DNS strings under AutoDNS, as an
    // empty string.
    std::memset(&p, 0, sizeof p);
    Copy(p.DeviceName, sizeof p.DeviceName, device);
    Copy(p.PhoneNumber, sizeof p.PhoneNumber, o.number);
    Copy(p.APN, sizeof p.APN, o.apn);
    Copy(p.UserName, sizeof p.UserName, o.user);
    Copy(p.PassWord, sizeof p.PassWord, o.password);
    p.AutoDNS = o.dns.empty();
    if (!o.dns.empty()) {
        // "--dns A,B" gives preferred "A" and alternate "B". "--dns A" gives preferred "A" and an
        // empty alternate, because substr(0, npos) takes the whole text.
        size_t comma = o.dns.find(',');
        Copy(p.PreferredDNS, sizeof p.PreferredDNS, o.dns.substr(0, comma));
        Copy(p.AlternateDNS, sizeof p.AlternateDNS,
             comma == std::string::npos ? "" : o.dns.substr(comma + 1));
    }
    p.AutoPDP = o.ip.empty();
    Copy(p.PdpAddress, sizeof p.PdpAddress, o.ip);
    // --chap selects 2; otherwise 1 is sent.
    p.AuthType = o.chap ? 2 : 1;
    std::printf("dialing %s through \"%s\"\n", o.number.c_str(), device.c_str());
    int r = lib.Connect(VKOBI_CONNECT_TYPE_DIALUP, &p);
    if (r != VKOBI_OK) {
        std::printf("connect refused: %d\n", r);
        return 1;
    }
    // The cancel path waits up to 20 s for IDLE and returns 0 whatever the outcome.
    if (o.cancelAfterMs >= 0) {
        ::Sleep(static_cast<DWORD>(o.cancelAfterMs));
        std::printf("cancelling: %d\n", lib.DisConnect());
        WaitForState({VKOBI_DATA_STATE_IDLE}, 20000);
        return 0;
    }
    // A failed dial also ends in IDLE, which satisfies the wait. The second test therefore
    // separates a real connection from a failure.
    if (!WaitForState({VKOBI_DATA_STATE_CONNECTED, VKOBI_DATA_STATE_IDLE}, 160000) ||
        g_state != VKOBI_DATA_STATE_CONNECTED)
        return 1;
    // Stops early when the callback reports any state other than CONNECTED, for example a lost
    // link.
    for (int s = 0; s < o.seconds && g_state == VKOBI_DATA_STATE_CONNECTED; ++s) {
        ::Sleep(1000);
        PrintFigures(lib);
    }
    // Hangs up only if the link is still up. If it dropped during the loop, the library is already
    // leaving CONNECTED.
    if (g_state == VKOBI_DATA_STATE_CONNECTED) {
        std::printf("disconnecting: %d\n", lib.DisConnect());
        WaitForState({VKOBI_DATA_STATE_IDLE, VKOBI_DATA_STATE_CONNECTED}, 20000);
        ::Sleep(100);
    }
    return 0;
}

// Asks twice with the same filter: first with no buffer to learn the count n, then with a buffer
// to fetch the records.
int ListRecords(Library& lib, const Options& o) {
    int32_t n = 0;
    if (lib.Records(o.from, o.to, o.type, &n, nullptr) != VKOBI_OK)
        return 1;
    // The extra slot keeps the vector non-empty even when n is 0, so data() points at real
    // storage.
    std::vector<VKOBI_ConnectRecord> records(static_cast<size_t>(n) + 1);
    lib.Records(o.from, o.to, o.type, &n, records.data());
    for (int32_t i = 0; i < n; ++i) {
        const VKOBI_ConnectRecord& r = records[static_cast<size_t>(i)];
        std::printf("record %d: type %d, APN %s, start %lld, duration %llu, received %llu B, sent %llu B\n",
                    r.RecordID, r.ConnectType, r.APN, static_cast<long long>(r.StartTime),
                    static_cast<unsigned long long>(r.Duration),
                    static_cast<unsigned long long>(r.ReceiveBytes),
                    static_cast<unsigned long long>(r.SendBytes));
    }
    VKOBI_StatisticsInfo sum;
    // Totals use the same from/to/type filter as the list, so the two outputs describe the same
    // records.
    if (lib.Totals(o.from, o.to, o.type, &sum) == VKOBI_OK)
        std::printf("%d records: received %llu B, sent %llu B, duration %llu\n", n,
                    static_cast<unsigned long long>(sum.ReceiveTotal),
                    static_cast<unsigned long long>(sum.SendTotal),
                    static_cast<unsigned long long>(sum.DurationTotal));
    return 0;
}

void Usage() {
    std::printf("usage: linkclient modems | connect [options] | records [--type N --from S --to S] | "
                "delete ID|all\n       see the head of tools/linkclient/linkclient.cpp for the options\n");
}

} // namespace

// The order is parse, load the DLL from this folder, make sure the store file exists, create the
// event, Init, run one command, then Uninit. Exit codes are 2 for usage errors, 1 for failures and
// 0 for success.
int wmain(int argc, wchar_t** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        Usage();
        return 2;
    }
    const std::wstring own = OwnFolder();
    Library lib;
    if (!lib.Load(own + L"\\linkdial.dll")) {
        std::printf("cannot load linkdial.dll beside this program\n");
        return 1;
    }
    // Without --app, the program's own folder serves as the application folder, passed to the
    // library as UTF-8.
    std::string app = o.app.empty() ? text::WideToUtf8(own.c_str()) : o.app;
    // The library keeps records only where it finds a store file; give it an empty one to start with.
    std::wstring store = text::Utf8ToWide(app);
    store += L"\\native.db";
    // CREATE_NEW never overwrites an existing store. The file is created empty and closed at once.
    if (::GetFileAttributesW(store.c_str()) == INVALID_FILE_ATTRIBUTES) {
        HANDLE f = ::CreateFileW(store.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (f != INVALID_HANDLE_VALUE)
            ::CloseHandle(f);
    }
    g_changed = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    int r = lib.Init(&OnLibraryEvent, app.c_str());
    if (r != VKOBI_OK) {
        std::printf("VKOBI_Init failed: %d\n", r);
        return 1;
    }
    // Parse has already ensured at least one word exists.
    const std::string& command = o.words[0];
    int exitCode = 2;
    if (command == "modems")
        exitCode = ListModems(lib);
    else if (command == "connect")
        exitCode = Connect(lib, o);
    else if (command == "records")
        exitCode = ListRecords(lib, o);
    else if (command == "delete" && o.words.size() > 1) {
        // "all" is passed as -1. Text that is not a number becomes ID 0 through atoi.
        int id = o.words[1] == "all" ? -1 : std::atoi(o.words[1].c_str());
        r = lib.DeleteRecord(id);
        std::printf("delete: %d\n", r);
        exitCode = r == VKOBI_OK ? 0 : 1;
    } else {
        Usage();
    }
    // Uninit runs before the Library destructor frees the DLL, so the library shuts down while its
    // code is still loaded.
    lib.Uninit();
    ::CloseHandle(g_changed);
    return exitCode;
}
