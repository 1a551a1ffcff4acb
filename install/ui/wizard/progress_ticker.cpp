#include "install/ui/wizard/progress_ticker.h"

#include "common/scope_guards.h"
#include "common/trace_line.h"
#include "install/ui/base/window.h"
#include "install/ui/wizard/setup_dlg.h"
#include "install/ui/wizard/ui_messages.h"

#include <atomic>
#include <memory>
#include <vector>

namespace {

// A ticker that does not end within this after its token was withdrawn is blocked elsewhere (a wizard that
// does not answer its finish message); the next ticker starts all the same, the old one moves nothing more.
constexpr DWORD kHandOverLimitMs = 10000;

using Wake = std::shared_ptr<guard::KernelObject>;

struct Report {
    int from;
    int to;
    setupDlg* page;
    HWND wizard;
    std::wstring key;
    unsigned token; // generation of the run token this ticker was started under
    Wake wake;      // set when that token is withdrawn
};

// The run token. The named mutex is kept for what it names; whether a ticker may go on is decided by a
// generation number, since a closed handle's value can come back for the next mutex. The token's wake
// event cuts the current ticker's step short, so a withdrawal is seen at once rather than at the next step.
guard::CriticalSection g_lock;
guard::Mutex g_tokenMutex;
std::atomic<unsigned> g_generation{0};
Wake g_wake;                          // of the ticker running under the current token
HANDLE g_current = nullptr;           // that ticker's thread (one of g_threads)
std::vector<guard::Thread> g_threads; // ticker threads not yet known to have ended
std::atomic<int> g_running{0};
TickerTiming g_timing;
guard::KernelObject g_shutdown(::CreateEventW(nullptr, TRUE, FALSE, nullptr));

// Withdraws the token and wakes its ticker. Returns a handle of that ticker's thread for the caller to
// wait on, or an empty one when there was none.
guard::KernelObject Withdraw() {
    guard::Lock hold(g_lock);
    if (g_tokenMutex) {
        ::ReleaseMutex(g_tokenMutex.get());
        g_tokenMutex.reset();
    }
    ++g_generation;
    if (g_wake) {
        ::SetEvent(g_wake->get());
        g_wake.reset();
    }
    HANDLE previous = nullptr;
    if (g_current)
        ::DuplicateHandle(::GetCurrentProcess(), g_current, ::GetCurrentProcess(), &previous, SYNCHRONIZE,
                          FALSE, 0);
    g_current = nullptr;
    return guard::KernelObject(previous);
}

bool StillCurrent(unsigned token) {
    return g_generation.load() == token;
}

// One step of the bar; false when the token was withdrawn meanwhile.
bool Step(const Report& r) {
    return ::WaitForSingleObject(r.wake->get(), g_timing.stepMs) == WAIT_TIMEOUT;
}

DWORD WINAPI Ticker(void* param) {
    std::unique_ptr<Report> r(static_cast<Report*>(param));
    if (r->page)
        r->page->SetStatusKey(r->key);
    if ((r->from == 0 && r->to == 0) || r->from > r->to || !r->page) {
        --g_running;
        return 0;
    }
    for (int i = r->from; i <= r->to && StillCurrent(r->token);) {
        r->page->Bar().SetPositions(0, i);
        if (r->from == 100 && r->to == 100) {
            ::SendMessageW(r->wizard, WM_SETUP_FINISHED, 0, 0);
            break;
        }
        if (i < 100) {
            ++i;
        } else {
            if (!Step(*r))
                break;
            i = 1;
        }
        if (!Step(*r))
            break;
    }
    --g_running;
    return 0;
}

// Forgets the handles of tickers that have ended.
void Reap() {
    guard::Lock hold(g_lock);
    for (size_t i = 0; i < g_threads.size();) {
        if (g_threads[i].get() != g_current &&
            ::WaitForSingleObject(g_threads[i].get(), 0) == WAIT_OBJECT_0) {
            g_threads.erase(g_threads.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

setupDlg* PageOf(HWND wizard) {
    auto* host = dynamic_cast<IProgressPageHost*>(CWindowBase::FromHandle(wizard));
    return host ? host->ProgressPage() : nullptr;
}

} // namespace

void ProgressReceiver(int mode, int from, int to, std::wstring key, HWND wizard) {
    setupDlg* page = PageOf(wizard);
    if (from == 0 && to == 0) {
        if (page)
            page->SetStatusKey(key);
        return;
    }
    // The old ticker wakes at once; once it has ended, nothing but the new one moves the bar.
    if (guard::KernelObject previous = Withdraw();
        previous && ::WaitForSingleObject(previous.get(), kHandOverLimitMs) == WAIT_TIMEOUT)
        TraceLine(L"[ProgressReceiver]previous ticker still running after %u ms",
                  static_cast<unsigned>(kHandOverLimitMs));
    if (mode == 1 || from > 100)
        return;
    Wake wake = std::make_shared<guard::KernelObject>(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!*wake)
        return; // a ticker that could not be stopped must not start
    auto report = std::make_unique<Report>(Report{from, to, page, wizard, std::move(key), 0, wake});
    Reap();
    guard::Lock hold(g_lock);
    if (::WaitForSingleObject(g_shutdown.get(), 0) == WAIT_OBJECT_0)
        return; // the page is going away
    g_tokenMutex.reset(::CreateMutexW(nullptr, TRUE, L"VKO_Progress_Update"));
    report->token = g_generation.load();
    ++g_running;
    guard::Thread thread(::CreateThread(nullptr, 0, Ticker, report.get(), 0, nullptr));
    if (!thread) {
        --g_running;
        return;
    }
    static_cast<void>(report.release()); // the ticker owns it now
    g_current = thread.get();
    g_threads.push_back(std::move(thread));
    g_wake = std::move(wake);
}

void StopProgressTickers() {
    ::SetEvent(g_shutdown.get());
    Withdraw();
    std::vector<guard::Thread> threads;
    {
        guard::Lock hold(g_lock);
        threads.swap(g_threads);
    }
    DWORD deadline = ::GetTickCount() + 10000;
    for (const guard::Thread& thread : threads) {
        HANDLE t = thread.get();
        // A ticker may be sending WM_SETUP_FINISHED to this very thread: handle sent messages while
        // waiting.
        while (::MsgWaitForMultipleObjects(1, &t, FALSE, 50, QS_SENDMESSAGE) != WAIT_OBJECT_0 &&
               static_cast<LONG>(deadline - ::GetTickCount()) > 0) {
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
}

void AllowProgressTickers() {
    ::ResetEvent(g_shutdown.get());
}

int RunningProgressTickers() {
    return g_running.load();
}

void SetTickerTimingForTesting(const TickerTiming& timing) {
    g_timing = timing;
}
