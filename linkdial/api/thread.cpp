#include "linkdial/api/thread.h"

#include "common/scope_guards.h"

struct VKOCThread::ThreadRecord {
    guard::Thread thread;
    DWORD id = 0;
    guard::Event started{::CreateEventW(nullptr, TRUE, FALSE, nullptr)}; // set by the new thread before Run

    // Lets go of an ended (or abandoned) thread.
    void Forget() {
        thread.reset();
        id = 0;
    }
};

VKOCThread::VKOCThread() : record_(new ThreadRecord) {}

VKOCThread::~VKOCThread() = default;

DWORD WINAPI VKOCThread::StartRoutine(LPVOID param) {
    auto* self = static_cast<VKOCThread*>(param);
    // Every thread of the library keeps the library loaded while it runs: the core outlives
    // VKOBI_Uninit, and an application that then unloads the library must not pull the code out from
    // under a thread that still waits for a message or a link event.
    HMODULE pinned = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                         reinterpret_cast<LPCWSTR>(&VKOCThread::StartRoutine), &pinned);
    // The message queue must exist before the starter learns that the thread runs, or its first
    // PostThreadMessage could fail.
    MSG msg;
    ::PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    ::SetEvent(self->record_->started.get());
    self->Run();
    if (pinned)
        ::FreeLibraryAndExitThread(pinned, 0);
    return 0;
}

void VKOCThread::ReleaseEndedThread() {
    if (!record_->thread)
        return;
    // The previous thread has finished its work and at most logs its last line; it touches nothing of
    // the object once Run has returned. A thread replacing itself cannot wait for itself.
    if (record_->id != ::GetCurrentThreadId())
        ::WaitForSingleObject(record_->thread.get(), INFINITE);
    record_->Forget();
}

bool VKOCThread::Start() {
    ReleaseEndedThread();
    if (record_->started)
        ::ResetEvent(record_->started.get());
    DWORD id = 0;
    guard::Thread thread(::CreateThread(nullptr, 0, &VKOCThread::StartRoutine, this, 0, &id));
    if (!thread)
        return false;
    record_->thread = std::move(thread);
    record_->id = id;
    if (record_->started)
        ::WaitForSingleObject(record_->started.get(), 2000);
    return true;
}

void VKOCThread::Stop() {
    if (!record_->thread)
        return;
    if (::WaitForSingleObject(record_->thread.get(), 0) == WAIT_OBJECT_0) { // ended by itself
        record_->Forget();
        return;
    }
    if (record_->id == ::GetCurrentThreadId()) { // a thread stopping itself cannot wait for itself
        PostThreadMsg(WM_THREAD_QUIT);
        record_->Forget();
        return;
    }
    // The quit message may not be deliverable yet (a thread that has not reached its message queue) or
    // for a while (a full queue): keep offering it until the thread takes it or ends. Run must never
    // outlive the object, so giving up here is not an option.
    bool posted = false;
    while (!posted) {
        posted = ::PostThreadMessageW(record_->id, WM_THREAD_QUIT, 0, 0) != FALSE;
        if (!posted && ::WaitForSingleObject(record_->thread.get(), 100) == WAIT_OBJECT_0)
            break;
    }
    ::WaitForSingleObject(record_->thread.get(), INFINITE);
    record_->Forget();
}

bool VKOCThread::PostThreadMsg(UINT message, WPARAM wParam, LPARAM lParam) {
    if (::PostThreadMessageW(record_->id, message, wParam, lParam))
        return true;
    for (int retry = 0; retry < 10; ++retry) {
        ::Sleep(100);
        if (::PostThreadMessageW(record_->id, message, wParam, lParam))
            return true;
    }
    return false;
}

DWORD VKOCThread::ThreadId() const {
    return record_->id;
}

bool VKOCThread::IsRunning() const {
    return record_->thread && ::WaitForSingleObject(record_->thread.get(), 0) == WAIT_TIMEOUT;
}
