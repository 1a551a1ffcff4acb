/*
 * Tests KnownDevices, a list of device IDs guarded by a Win32 mutex given at construction. Adding
 * reports 1 for a new ID and 0 for a duplicate that differs only in letter case. Lookups match
 * whole IDs, Snapshot keeps insertion order, and Replace and Clear swap or empty the list. After
 * the operations, a helper probes the mutex from another thread to show none of them left it held,
 * even after an earlier owner abandoned it.
 */
#include "common/win32_threads.h"
#include "devwatch/known_devices.h"

#include <gtest/gtest.h>

using devwatch::KnownDevices;

namespace {

// Whether another thread could take the mutex right now, i.e. no operation left it held.
bool FreeForOthers(HANDLE mutex) {
    bool free = false;
    // The probe must run on another thread: a Win32 mutex is recursive, so a wait by its owner
    // always succeeds.
    companion::Thread([&] {
        DWORD r = WaitForSingleObject(mutex, 0);
        // WAIT_ABANDONED also hands over ownership, so it counts as free and must be released as
        // well.
        free = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
        if (free)
            ReleaseMutex(mutex);
    }).join();
    return free;
}

} // namespace

TEST(KnownDevices, AddsOnceIgnoringCaseInInsertionOrder) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    KnownDevices known(mutex);
    EXPECT_EQ(1, known.AddKnownDevice(L"USB\\VID_2A45&PID_1C05\\A"));
    EXPECT_EQ(1, known.AddKnownDevice(L"USB\\VID_2A45&PID_0C02\\B"));
    EXPECT_EQ(0, known.AddKnownDevice(L"usb\\vid_2a45&pid_1c05\\a"));
    EXPECT_TRUE(known.IsKnownDevice(L"USB\\VID_2A45&PID_0C02\\b"));
    // The ID without its instance part is not known, so matching is on the whole ID, not a prefix.
    EXPECT_FALSE(known.IsKnownDevice(L"USB\\VID_2A45&PID_0C02"));
    EXPECT_EQ((std::vector<std::wstring>{L"USB\\VID_2A45&PID_1C05\\A", L"USB\\VID_2A45&PID_0C02\\B"}),
              known.Snapshot());
    EXPECT_TRUE(FreeForOthers(mutex));

    known.Replace({L"C", L"D"});
    EXPECT_EQ((std::vector<std::wstring>{L"C", L"D"}), known.Snapshot());
    known.Clear();
    EXPECT_TRUE(known.Snapshot().empty());
    EXPECT_TRUE(FreeForOthers(mutex));
    CloseHandle(mutex);
}

TEST(KnownDevices, MutexAbandonedByAnotherOwnerStillGuardsTheList) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    // A thread that dies holding the mutex, as a crashed second instance would.
    companion::Thread([mutex] { WaitForSingleObject(mutex, 0); }).join();
    KnownDevices known(mutex);
    EXPECT_EQ(1, known.AddKnownDevice(L"X"));
    EXPECT_EQ(0, known.AddKnownDevice(L"X"));
    EXPECT_TRUE(FreeForOthers(mutex));
    CloseHandle(mutex);
}
