// Threads, a mutex and a condition variable on the Win32 primitives that Windows XP already has
// (critical sections, events, _beginthreadex). The programs are built with the win32 thread model of
// MinGW-w64, whose C++ library has no std::thread or std::mutex; the POSIX model would bring the
// winpthread library, which imports functions XP lacks. The interfaces follow the standard ones closely
// enough that std::lock_guard and std::unique_lock work with Mutex.
#pragma once

#include "common/scope_guards.h"

#include <windows.h>

#include <process.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace companion {

// A non-recursive use of a critical section (it would allow recursion; callers must not rely on it).
class Mutex {
public:
    Mutex() { ::InitializeCriticalSection(&cs_); }
    ~Mutex() { ::DeleteCriticalSection(&cs_); }
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    void lock() { ::EnterCriticalSection(&cs_); }
    void unlock() { ::LeaveCriticalSection(&cs_); }
    bool try_lock() { return ::TryEnterCriticalSection(&cs_) != FALSE; }

private:
    CRITICAL_SECTION cs_;
};

// Each wait registers an event of its own before it lets go of the caller's lock, so a notification
// between the unlock and the wait is never lost; notify_all sets every registered event.
class ConditionVariable {
public:
    ConditionVariable() = default;
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    void notify_all() {
        std::lock_guard<Mutex> hold(waitersLock_);
        for (HANDLE e : waiters_)
            ::SetEvent(e);
    }
    void notify_one() { notify_all(); } // a spurious wake-up is allowed; the waiters re-check

    template <typename Lock, typename Predicate> void wait(Lock& lock, Predicate ready) {
        while (!ready())
            WaitOnce(lock, INFINITE);
    }

    // True when the predicate holds, false when the time ran out first.
    template <typename Lock, typename Rep, typename Period, typename Predicate>
    bool wait_for(Lock& lock, const std::chrono::duration<Rep, Period>& timeout, Predicate ready) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
        const DWORD total = ms <= 0 ? 0 : ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms);
        const DWORD start = ::GetTickCount();
        while (!ready()) {
            const DWORD spent = ::GetTickCount() - start; // unsigned difference survives the wrap
            if (spent >= total)
                return ready();
            WaitOnce(lock, total - spent);
        }
        return true;
    }

private:
    template <typename Lock> void WaitOnce(Lock& lock, DWORD ms) {
        guard::Event event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!event) { // no event to wait on: let other threads run and re-check soon
            lock.unlock();
            ::Sleep(std::min<DWORD>(ms, 10));
            lock.lock();
            return;
        }
        {
            std::lock_guard<Mutex> hold(waitersLock_);
            waiters_.push_back(event.get());
        }
        lock.unlock();
        ::WaitForSingleObject(event.get(), ms);
        {
            std::lock_guard<Mutex> hold(waitersLock_);
            waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), event.get()), waiters_.end());
        }
        lock.lock();
    }

    Mutex waitersLock_;
    std::vector<HANDLE> waiters_;
};

// A joinable thread running a callable. Unlike std::thread, destroying or overwriting a thread that
// still runs waits for it instead of ending the process: a thread never outlives what it refers to.
class Thread {
public:
    Thread() = default;
    // Runs body(args...) with copies of the arguments, as std::thread does.
    template <typename F, typename... Args,
              typename = std::enable_if_t<!std::is_same<std::decay_t<F>, Thread>::value>>
    explicit Thread(F&& body, Args&&... args) {
        Start([fn = std::decay_t<F>(std::forward<F>(body)),
               params = std::make_tuple(std::decay_t<Args>(std::forward<Args>(args))...)]() mutable {
            std::apply(fn, params);
        });
    }
    ~Thread() { join(); }
    Thread(Thread&& other) noexcept = default;
    Thread& operator=(Thread&& other) noexcept {
        if (this != &other) {
            join();
            handle_ = std::move(other.handle_);
        }
        return *this;
    }

    // False also when the thread could not be created.
    bool joinable() const { return static_cast<bool>(handle_); }
    // The thread runs on unobserved; nothing waits for it any more.
    void detach() { handle_.reset(); }
    void join() {
        if (handle_) {
            ::WaitForSingleObject(handle_.get(), INFINITE);
            handle_.reset();
        }
    }

private:
    void Start(std::function<void()> body) {
        auto work = std::make_unique<std::function<void()>>(std::move(body));
        handle_.reset(reinterpret_cast<HANDLE>(::_beginthreadex(nullptr, 0, &Entry, work.get(), 0, nullptr)));
        if (handle_)
            static_cast<void>(work.release()); // the thread owns it now
    }
    static unsigned __stdcall Entry(void* arg) {
        std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(arg));
        (*work)();
        return 0;
    }

    guard::Thread handle_;
};

} // namespace companion
