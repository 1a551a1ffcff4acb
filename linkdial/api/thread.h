// Base of every object of the library that owns a thread. The thread runs the virtual Run; it is stopped
// by the thread message WM_THREAD_QUIT, and messages are posted to it with retries because a thread's
// queue may be briefly unavailable.
#pragma once

#include <windows.h>

#include <memory>

enum : UINT { WM_THREAD_QUIT = WM_USER + 1000 }; // 2024

class VKOCThread {
public:
    VKOCThread();
    VKOCThread(const VKOCThread&) = delete;
    VKOCThread& operator=(const VKOCThread&) = delete;
    // Derived classes stop their thread in their own destructor: Run must not outlive the object.
    virtual ~VKOCThread();

    // Starts a new thread running Run and waits up to 2000 ms until it has begun. A previous thread of
    // this object (one that has already ended its work) is released first. False when no thread could
    // be created.
    bool Start();
    // Posts WM_THREAD_QUIT (retried every 100 ms for as long as the thread runs and cannot take it),
    // waits for the thread to end and releases its handle. Safe to call when no thread runs, and from
    // the thread itself (which then is not waited for).
    void Stop();
    // Posts a message to the thread: one try and up to 10 retries 100 ms apart.
    bool PostThreadMsg(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    DWORD ThreadId() const;
    bool IsRunning() const;

protected:
    virtual void Run() = 0;

private:
    struct ThreadRecord;
    static DWORD WINAPI StartRoutine(LPVOID self);
    void ReleaseEndedThread();

    std::unique_ptr<ThreadRecord> record_;
};
