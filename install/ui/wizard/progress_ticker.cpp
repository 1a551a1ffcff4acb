#include "install/ui/wizard/progress_ticker.h"

#include "common/scope_guards.h"
#include "install/ui/base/window.h"
#include "install/ui/wizard/setup_dlg.h"
#include "install/ui/wizard/ui_messages.h"

#include <atomic>
#include <memory>
#include <vector>

namespace {

struct Report {
    int from;
    int to;
    setupDlg* page;
    HWND wizard;
    std::wstring key;
    unsigned token; // generation of the run token this ticker was started under
};

// The run token. The named mutex is kept for what it names; whether a ticker may go on is decided by a
// generation number, since a closed handle's value can come back for the next mutex.
guard::CriticalSection g_lock;
HANDLE g_tokenMutex = nullptr;
std::atomic<unsigned> g_generation{0};
std::vector<HANDLE> g_threads; // ticker threads not yet known to have ended
TickerTiming g_timing;
guard::KernelObject g_shutdown(::CreateEventW(nullptr, TRUE, FALSE, nullptr));

void Withdraw() {
    guard::Lock hold(g_lock);
    if (g_tokenMutex) {
        ::ReleaseMutex(g_tokenMutex);
        ::CloseHandle(g_tokenMutex);
        g_tokenMutex = nullptr;
    }
    ++g_generation;
}

bool StillCurrent(unsigned token) {
    return g_generation.load() == token;
}

// Sleeps, but wakes at once when the tickers are being stopped.
void Pause(DWORD ms) {
    ::WaitForSingleObject(g_shutdown.get(), ms);
}

DWORD WINAPI Ticker(void* param) {
    std::unique_ptr<Report> r(static_cast<Report*>(param));
    if (r->page)
        r->page->SetStatusKey(r->key);
    if ((r->from == 0 && r->to == 0) || r->from > r->to || !r->page)
        return 0;
    for (int i = r->from; i <= r->to && StillCurrent(r->token);) {
        r->page->Bar().SetPositions(0, i);
        if (r->from == 100 && r->to == 100) {
            ::SendMessageW(r->wizard, WM_SETUP_FINISHED, 0, 0);
            break;
        }
        if (i < 100) {
            ++i;
        } else {
            Pause(g_timing.stepMs);
            i = 1;
        }
        Pause(g_timing.stepMs);
    }
    return 0;
}

// Forgets the handles of tickers that have ended.
void Reap() {
    guard::Lock hold(g_lock);
    for (size_t i = 0; i < g_threads.size();) {
        if (::WaitForSingleObject(g_threads[i], 0) == WAIT_OBJECT_0) {
            ::CloseHandle(g_threads[i]);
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
    Withdraw();
    if (mode == 1 || from > 100)
        return;
    if (from > 0)
        ::Sleep(g_timing.handoverMs); // one ticker step is shorter: the old ticker has ended
    auto report = std::make_unique<Report>(Report{from, to, page, wizard, std::move(key), 0});
    {
        guard::Lock hold(g_lock);
        if (::WaitForSingleObject(g_shutdown.get(), 0) == WAIT_OBJECT_0)
            return; // the page is going away
        g_tokenMutex = ::CreateMutexW(nullptr, TRUE, L"VKO_Progress_Update");
        report->token = g_generation.load();
    }
    Reap();
    HANDLE thread = ::CreateThread(nullptr, 0, Ticker, report.get(), 0, nullptr);
    if (!thread)
        return;
    report.release(); // the ticker owns it now
    guard::Lock hold(g_lock);
    g_threads.push_back(thread);
}

void StopProgressTickers() {
    ::SetEvent(g_shutdown.get());
    Withdraw();
    std::vector<HANDLE> threads;
    {
        guard::Lock hold(g_lock);
        threads.swap(g_threads);
    }
    DWORD deadline = ::GetTickCount() + 10000;
    for (HANDLE t : threads) {
        // A ticker may be sending WM_SETUP_FINISHED to this very thread: handle sent messages while
        // waiting.
        while (::MsgWaitForMultipleObjects(1, &t, FALSE, 50, QS_SENDMESSAGE) != WAIT_OBJECT_0 &&
               static_cast<LONG>(deadline - ::GetTickCount()) > 0) {
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        ::CloseHandle(t);
    }
}

void AllowProgressTickers() {
    ::ResetEvent(g_shutdown.get());
}

void SetTickerTimingForTesting(const TickerTiming& timing) {
    g_timing = timing;
}
