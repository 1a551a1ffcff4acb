// The library's shared pieces: the thread object, the result translation, UTF-8 text and the OS name.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "linkdial/api/result.h"
#include "linkdial/api/text.h"
#include "linkdial/api/thread.h"
#include "common/scope_guards.h"
#include "common/win32_threads.h"

namespace {

// Counts the messages it receives until WM_THREAD_QUIT.
class Counter : public VKOCThread {
public:
    ~Counter() override { Stop(); }
    std::atomic<int> received{0};
    std::atomic<bool> quit{false};

protected:
    void Run() override {
        MSG msg;
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (msg.message == WM_THREAD_QUIT) {
                quit = true;
                return;
            }
            ++received;
        }
    }
};

TEST(VKOCThread, MessagesPostedRightAfterStartArriveAndStopEndsTheThread) {
    Counter counter;
    ASSERT_TRUE(counter.Start());
    // The queue exists as soon as Start returns: no message is lost to a thread still starting.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(counter.PostThreadMsg(WM_USER + 7));
    counter.Stop();
    EXPECT_TRUE(counter.quit);
    EXPECT_EQ(counter.received, 100);
    EXPECT_FALSE(counter.IsRunning());
    counter.Stop(); // no thread: nothing to do
}

// Ends by itself; stopping it afterwards must neither wait nor retry for a second.
class OneShot : public VKOCThread {
public:
    ~OneShot() override { Stop(); }
    std::atomic<int> runs{0};

protected:
    void Run() override { ++runs; }
};

TEST(VKOCThread, RestartAfterTheThreadEndedAndStopOfAnEndedThread) {
    OneShot shot;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(shot.Start());
        for (int w = 0; w < 200 && shot.IsRunning(); ++w)
            ::Sleep(5);
    }
    DWORD before = ::GetTickCount();
    shot.Stop();
    EXPECT_LT(::GetTickCount() - before, 500u) << "an ended thread is released at once";
    EXPECT_EQ(shot.runs, 3);
}

// Stops itself from its own thread (a worker that ends its owner's thread): must not wait for itself.
class SelfStopper : public VKOCThread {
public:
    ~SelfStopper() override { Stop(); }
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);

protected:
    void Run() override {
        Stop();
        ::SetEvent(done);
    }
};

TEST(VKOCThread, StopFromItsOwnThreadDoesNotDeadlock) {
    SelfStopper s;
    ASSERT_TRUE(s.Start());
    EXPECT_EQ(::WaitForSingleObject(s.done, 5000), WAIT_OBJECT_0);
    ::CloseHandle(s.done);
}

// A thread created while this is armed is held in its thread-attach notification, before its start
// routine runs and before it has a message queue, until the event is set.
std::atomic<HANDLE> g_holdNextThread{nullptr};

void NTAPI HoldNewThread(PVOID, DWORD reason, PVOID) {
    if (reason != DLL_THREAD_ATTACH)
        return;
    if (HANDLE release = g_holdNextThread.exchange(nullptr))
        ::WaitForSingleObject(release, INFINITE);
}

extern "C" __attribute__((section(".CRT$XLY"), used)) const PIMAGE_TLS_CALLBACK kHoldNewThread =
    HoldNewThread;

// A thread that cannot take the quit message yet (no queue) must still be waited for: Stop returning
// earlier would let the owner be destroyed under the thread's Run.
TEST(VKOCThread, StopWaitsForAThreadThatCannotTakeTheQuitMessageYet) {
    guard::KernelObject release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    guard::KernelObject stopping(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    guard::KernelObject ready(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(release.get() && stopping.get() && ready.get());
    // Running before the hold is armed: a thread that starts under the hold would be held too.
    companion::Thread releaser([&] {
        ::SetEvent(ready.get());
        ::WaitForSingleObject(stopping.get(), INFINITE);
        // Stop meanwhile finds the quit message undeliverable many times over (its tries are 100 ms apart).
        ::Sleep(3000);
        ::SetEvent(release.get());
    });
    {
        Counter counter;
        ::WaitForSingleObject(ready.get(), INFINITE);
        g_holdNextThread = release.get();
        EXPECT_TRUE(counter.Start()); // gives up waiting for the start after its 2 s
        ::SetEvent(stopping.get());
        counter.Stop();
        g_holdNextThread = nullptr;
        EXPECT_TRUE(counter.quit);
        EXPECT_FALSE(counter.IsRunning());
    }
    releaser.join();
}

TEST(Result, CoreCodesTranslate) {
    struct Case {
        int core, exported;
    } cases[] = {{0, 0},   {1, 2},   {3, 9},   {4, 5},  {5, 9},  {13, 18}, {14, 19}, {18, 8}, {21, 8},
                 {28, 24}, {29, 25}, {32, 29}, {27, 1}, {24, 1}, {30, 1},  {12, 1},  {-1, 1}, {1000, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(TranslateCoreResult(c.core), c.exported) << "core " << c.core;
}

TEST(Text, Utf8RoundTripAndFieldCopy) {
    const char* utf8 = "Z\xC3\xBCrich \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x93\xB6"; // Zürich 中文 📶
    std::wstring wide = Utf8ToWide(utf8);
    EXPECT_EQ(wide, L"Z\u00FCrich \u4E2D\u6587 \U0001F4F6");
    EXPECT_EQ(WideToUtf8(wide), utf8);
    EXPECT_EQ(Utf8ToWide(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(WideToUtf8(static_cast<const wchar_t*>(nullptr)), "");

    char field[8];
    std::memset(field, 'x', sizeof(field));
    CopyText(field, "0123456789");
    EXPECT_STREQ(field, "0123456"); // cut to the width minus one, terminated
    CopyText(field, nullptr);
    EXPECT_STREQ(field, "");
}

TEST(Text, OSNameIsOneOfTheKnownNames) {
    const std::string name = GetOSName();
    const char* known[] = {"Microsoft Windows",
                           "Microsoft Windows 2000",
                           "Microsoft Windows XP",
                           "Microsoft Windows XP Professional x64 Edition",
                           "Microsoft Windows Server 2003",
                           "Microsoft Windows Server 2003 R2",
                           "Microsoft Windows Vista",
                           "Microsoft Windows Server 2008",
                           "Microsoft Windows 7",
                           "Microsoft Windows Server 2008 R2",
                           "Microsoft Windows 98",
                           "Microsoft Windows Unknown"};
    EXPECT_NE(std::find(std::begin(known), std::end(known), name), std::end(known)) << name;
}

} // namespace
