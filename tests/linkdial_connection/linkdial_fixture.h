// The library as the application sees it, over the scripted RAS and modem stand-ins: an application folder
// with the record store, a callback that records every state change, and waits that always end.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "common/win32_threads.h"
#include "linkdial/api/linkdial.h"
#include "linkdial/core/core.h"
#include "linkdial/modem/modem_standin.h"
#include "tests/common/test_support.h"
#include "linkdial/ppp/ras_standin.h"

struct StateChange {
    int state;
    int reason;
    int error;
    std::string text;
};

class StateLog {
public:
    static StateLog& Get() {
        static StateLog log;
        return log;
    }
    void Add(const VKOBI_DataStateInfo& info) {
        std::lock_guard<companion::Mutex> lock(mutex_);
        changes_.push_back({info.ConnectState, info.Reason, info.ErrorCode, info.ErrorText});
        cv_.notify_all();
    }
    std::vector<StateChange> Snapshot() {
        std::lock_guard<companion::Mutex> lock(mutex_);
        return changes_;
    }
    void Clear() {
        std::lock_guard<companion::Mutex> lock(mutex_);
        changes_.clear();
    }
    // Waits until a change to state (with reason, unless -1) has arrived.
    bool WaitFor(int state, int reason = -1, DWORD ms = 5000) {
        std::unique_lock<companion::Mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (const StateChange& c : changes_)
                if (c.state == state && (reason < 0 || c.reason == reason))
                    return true;
            return false;
        });
    }

private:
    companion::Mutex mutex_;
    companion::ConditionVariable cv_;
    std::vector<StateChange> changes_;
};

inline void VKOBI_CALL RecordingCallback(int type, void* data) {
    if (type == VKOBI_CB_DATASTATE && data)
        StateLog::Get().Add(*static_cast<VKOBI_DataStateInfo*>(data));
}

// An application folder under the test's scratch folder, with the record store library and an empty
// store file, as an installation holds them.
inline std::wstring MakeAppDir(const wchar_t* name) {
    std::wstring dir = std::wstring(TEST_TEMP_DIR) + L"\\" + name;
    ::CreateDirectoryW(dir.c_str(), nullptr);
    ::CopyFileW((std::wstring(TEST_BINARY_DIR) + L"\\bin\\Recbase.dll").c_str(),
                (dir + L"\\Recbase.dll").c_str(), FALSE);
    HANDLE db = ::CreateFileW((dir + L"\\native.db").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (db != INVALID_HANDLE_VALUE)
        ::CloseHandle(db);
    return dir;
}

inline VKOBI_ConnectParam DefaultParam() {
    VKOBI_ConnectParam p;
    std::memset(&p, 0, sizeof p);
    std::strcpy(p.DeviceName, "USB Modem");
    std::strcpy(p.UserName, "user");
    std::strcpy(p.PassWord, "s3cret-pass");
    std::strcpy(p.PhoneNumber, "*99#");
    std::strcpy(p.APN, "internet");
    p.AutoDNS = 1;
    std::strcpy(p.PreferredDNS, "8.8.8.8"); // given, but unused with AutoDNS
    std::strcpy(p.AlternateDNS, "8.8.4.4");
    p.AutoPDP = 1;
    p.AuthType = 1;
    p.MTU = 1500;
    return p;
}

inline int Count(const std::vector<StateChange>& changes, int state, int reason) {
    int n = 0;
    for (const StateChange& c : changes)
        n += c.state == state && c.reason == reason;
    return n;
}

// Polls a condition every 20 ms for at most ms.
template <typename Condition> bool Eventually(Condition condition, DWORD ms = 5000) {
    const DWORD begin = ::GetTickCount();
    while (!condition()) {
        if (::GetTickCount() - begin > ms)
            return false;
        ::Sleep(20);
    }
    return true;
}

class LinkdialTest : public ::testing::Test {
protected:
    static std::string AppPath() {
        static std::string path = testsupport::Narrow(MakeAppDir(L"app"));
        return path;
    }
    void SetUp() override {
        ras::Install(&ras_);
        modem::Install(&modems_);
        StateLog::Get().Clear();
        ASSERT_EQ(VKOBI_Init(&RecordingCallback, AppPath().c_str()), VKOBI_OK);
    }
    void TearDown() override {
        VKOBI_Uninit();
        VKODC_Destroy(); // each test starts with a core of its own
        modem::Install(nullptr);
        ras::Install(nullptr);
    }
    // Connects with the default parameters and waits until the link is up.
    void ConnectAndWait() {
        VKOBI_ConnectParam p = DefaultParam();
        ASSERT_EQ(VKOBI_DataConnect(VKOBI_CONNECT_TYPE_DIALUP, &p), VKOBI_OK);
        ASSERT_TRUE(StateLog::Get().WaitFor(VKOBI_DATA_STATE_CONNECTED));
    }

    ras::StandIn ras_;
    modem::StandIn modems_{{{L"USB Modem", L"USB Modem"}}};
};
