// A scripted Remote Access Service for machines without a working one (Wine, test runs, demonstrations).
// It keeps a small table of connections and answers every call of ras::Api as RAS would: a dial reports
// its intermediate states through the notifier from a thread of its own and then connected or an error,
// hang-ups answer from a script, statistics grow with every query, and a link can be lost on request.
#pragma once

#include "linkdial/ppp/ras_api.h"

#include "common/scope_guards.h"
#include "common/win32_threads.h"
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace ras {

// What the stand-in answers; every field has the value of a dial that simply works.
struct StandInScript {
    std::vector<DWORD> dialStates{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}; // before the end
    DWORD dialStepMs = 10;      // pause before each notification
    DWORD dialError = 0;        // non-zero: the dial ends with this error instead of connecting
    bool dialNeverEnds = false; // no final notification at all
    DWORD dialReturn = 0;       // immediate answer of Dial
    bool dialReturnsHandle = true;
    DWORD dialWaitMs = 150000;       // cap on the library's wait for the dial's end
    DWORD linkDropAfterMs = 0;       // non-zero: the network drops the link that long after it came up
    std::deque<DWORD> hangUpAnswers; // taken in order; 0 once they run out
    int statusPollsAfterHangUp = 0;  // status queries that still succeed after a hang-up
    DWORD validateAnswer = 0;        // 0: 0 for a new entry, 183 for a written one
    DWORD getEntryAnswer = 0;
    DWORD setEntryAnswer = 0;
    DWORD setDialParamsAnswer = 0;
    DWORD notificationAnswer = 0;
    DWORD sendStep = 1000;    // bytes added to the send counter per statistics query
    DWORD receiveStep = 4000; // bytes added to the receive counter per statistics query
    std::wstring ipAddress = L"10.64.12.7";
    std::wstring serverAddress = L"10.64.0.1";
};

class StandIn : public Api {
public:
    using Script = StandInScript;

    // Builds a script from a short text such as "ok", "fail:678", "never", "drop:30" (comma-separated).
    static Script ScriptFromText(const wchar_t* text);

    explicit StandIn(Script script = Script());
    ~StandIn() override;
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // Control and observation for tests and demonstrations.
    void SetScript(const Script& script);
    Script GetScript();
    // Puts an already established connection for the entry into the table (as if dialed elsewhere).
    HConn AddConnection(const std::wstring& entry, DWORD state = kStateConnected);
    // The network loses the connected link: its state becomes disconnected and a registered
    // notification event is set. Returns false when no link is up.
    bool DropLink();
    // Sets the counters of the connected link (for example a counter reset after a reconnect).
    void SetCounters(DWORD sent, DWORD received);
    // Waits (bounded) for the current dial's notifier thread to finish.
    void WaitDialThread();
    int DialCount();
    // The wait each dial asked for before it began waiting for its end (only the script shortens it).
    std::vector<DWORD> DialWaitRequests();
    int HangUpCount();
    bool HasEntry(const std::wstring& name, Entry* out = nullptr);
    bool LastDialParams(DialParams* out);
    size_t LiveConnections();

    DWORD Dial(const wchar_t* phonebook, DialParams* params, DialFunc notifier, HConn* conn) override;
    DWORD HangUp(HConn conn) override;
    DWORD GetConnectStatus(HConn conn, ConnStatus* status) override;
    DWORD ConnectionNotification(HConn conn, HANDLE event, DWORD flags) override;
    DWORD ValidateEntryName(const wchar_t* phonebook, const wchar_t* entry) override;
    DWORD GetEntryProperties(const wchar_t* phonebook, const wchar_t* entry, Entry* out,
                             DWORD* size) override;
    DWORD SetEntryProperties(const wchar_t* phonebook, const wchar_t* entry, const Entry* in,
                             DWORD size) override;
    DWORD SetEntryDialParams(const wchar_t* phonebook, DialParams* params, BOOL removePassword) override;
    DWORD EnumConnections(Conn* conns, DWORD* bytes, DWORD* count) override;
    DWORD GetProjectionInfo(HConn conn, DWORD projection, void* out, DWORD* size) override;
    DWORD GetLinkStatistics(HConn conn, DWORD subEntry, LinkStats* out) override;
    DWORD GetErrorString(UINT error, wchar_t* text, DWORD chars) override;
    DWORD DialWaitLimit(DWORD requestedMs) override;

private:
    struct Connection {
        std::wstring entry;
        DWORD state = 0;
        bool hungUp = false;
        int pollsLeft = 0;
        DWORD sent = 0;
        DWORD received = 0;
        DWORD upTick = 0;
        guard::Event notifyEvent; // our own duplicate of the registered event
    };

    void RunDial(HConn conn, DialFunc notifier, Script script, unsigned generation);
    bool PauseDial(DWORD ms, unsigned generation); // false when the dial was abandoned meanwhile
    bool DropLinkLocked(std::unique_lock<companion::Mutex>& lock);
    void ForgetLocked(Connection& c);
    void JoinDialThread();

    companion::Mutex mutex_;
    companion::ConditionVariable wake_;
    Script script_;
    std::map<HConn, Connection> conns_;
    std::map<std::wstring, Entry> entries_;
    DialParams lastDial_{};
    bool haveDial_ = false;
    uintptr_t nextHandle_ = 0x5100;
    unsigned dialGeneration_ = 0;
    bool dialRunning_ = false;
    int dials_ = 0;
    int hangUps_ = 0;
    std::vector<DWORD> dialWaits_;
    bool closing_ = false;
    companion::Thread dialThread_;
    companion::Mutex threadMutex_;
};

} // namespace ras
