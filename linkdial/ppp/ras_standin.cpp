/*
 * Answers every ras::Api call from a table of connections, a table of phonebook entries and the
 * current script, all kept under mutex_. Dial records the call, adds a table row and starts a
 * notifier thread running RunDial. RunDial pauses between notifications and stops early once
 * dialGeneration_ changes; HangUp and the destructor change it. Where a script answer is non-zero
 * it takes precedence over the table, but buffer and size checks come first, as RAS would make
 * them. The dial thread is guarded by its own threadMutex_ so that joining it never holds mutex_.
 */
#include "linkdial/ppp/ras_standin.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace ras {
namespace {

constexpr DWORD kErrorBufferTooSmall = 603;
constexpr DWORD kErrorInvalidSize = 632;
constexpr DWORD kErrorInvalidParameter = 87;
constexpr DWORD kErrorCannotFindEntry = 623;

// Truncates to capacity - 1 characters and always terminates, so capacity must be at least 1; for
// example, a 20-character text in a 16-character field keeps 15 characters.
void CopyText(wchar_t* dst, size_t capacity, const std::wstring& src) {
    size_t n = std::min(src.size(), capacity - 1);
    std::wmemcpy(dst, src.c_str(), n);
    dst[n] = L'\0';
}

} // namespace

// Items are key or key:value; keys it does not know, such as "ok", leave the defaults. For
// example, "fail:691,drop" gives dialError 691 and linkDropAfterMs 10000, but RunDial only drops
// links that connected.
StandInScript StandIn::ScriptFromText(const wchar_t* text) {
    Script s;
    s.dialStepMs = 150; // slow enough to watch the states go by
    std::wstring all(text ? text : L"");
    size_t pos = 0;
    // The <= lets an empty text yield one empty item; the loop leaves through the break once no
    // comma follows.
    while (pos <= all.size()) {
        size_t end = all.find(L',', pos);
        std::wstring item = all.substr(pos, end == std::wstring::npos ? std::wstring::npos : end - pos);
        size_t colon = item.find(L':');
        std::wstring key = item.substr(0, colon);
        // A missing or non-numeric value reads as 0, which picks the defaults for fail and drop
        // and a zero cap for wait.
        DWORD value = colon == std::wstring::npos ? 0 : std::wcstoul(item.c_str() + colon + 1, nullptr, 10);
        if (key == L"fail")
            s.dialError = value ? value : 678;
        else if (key == L"never")
            s.dialNeverEnds = true;
        else if (key == L"drop")
            s.linkDropAfterMs = (value ? value : 10) * 1000;
        else if (key == L"wait")
            s.dialWaitMs = value * 1000;
        if (end == std::wstring::npos)
            break;
        pos = end + 1;
    }
    return s;
}

StandIn::StandIn(Script script) : script_(std::move(script)) {}

// Bumping the generation before joining makes a pausing RunDial return at once instead of sleeping
// out its script.
StandIn::~StandIn() {
    {
        std::lock_guard<companion::Mutex> lock(mutex_);
        closing_ = true;
        ++dialGeneration_;
    }
    wake_.notify_all();
    JoinDialThread();
    // Rows are only marked hung up, which closes each duplicated notification event.
    for (auto& [h, c] : conns_)
        ForgetLocked(c);
}

void StandIn::SetScript(const Script& script) {
    std::lock_guard<companion::Mutex> lock(mutex_);
    script_ = script;
}

StandInScript StandIn::GetScript() {
    std::lock_guard<companion::Mutex> lock(mutex_);
    return script_;
}

// Handles come from the same counter as Dial's, so within one instance a handle is never handed
// out twice.
HConn StandIn::AddConnection(const std::wstring& entry, DWORD state) {
    std::lock_guard<companion::Mutex> lock(mutex_);
    HConn h = reinterpret_cast<HConn>(nextHandle_++);
    Connection& c = conns_[h];
    c.entry = entry;
    c.state = state;
    c.upTick = ::GetTickCount();
    return h;
}

bool StandIn::DropLink() {
    std::unique_lock<companion::Mutex> lock(mutex_);
    return DropLinkLocked(lock);
}

// Only the first connected link in handle order is dropped. The lock argument only shows that the
// caller holds mutex_.
bool StandIn::DropLinkLocked(std::unique_lock<companion::Mutex>&) {
    for (auto& [h, c] : conns_) {
        if (!c.hungUp && c.state == kStateConnected) {
            c.state = kStateDisconnected;
            if (c.notifyEvent)
                ::SetEvent(c.notifyEvent.get());
            return true;
        }
    }
    return false;
}

// Applies to every connected, not hung-up link.
void StandIn::SetCounters(DWORD sent, DWORD received) {
    std::lock_guard<companion::Mutex> lock(mutex_);
    for (auto& [h, c] : conns_) {
        if (!c.hungUp && c.state == kStateConnected) {
            c.sent = sent;
            c.received = received;
        }
    }
}

// Gives up silently after 10 seconds.
void StandIn::WaitDialThread() {
    std::unique_lock<companion::Mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::seconds(10), [this] { return !dialRunning_; });
}

int StandIn::DialCount() {
    std::lock_guard<companion::Mutex> lock(mutex_);
    return dials_;
}

std::vector<DWORD> StandIn::DialWaitRequests() {
    std::lock_guard<companion::Mutex> lock(mutex_);
    return dialWaits_;
}

int StandIn::HangUpCount() {
    std::lock_guard<companion::Mutex> lock(mutex_);
    return hangUps_;
}

bool StandIn::HasEntry(const std::wstring& name, Entry* out) {
    std::lock_guard<companion::Mutex> lock(mutex_);
    auto it = entries_.find(name);
    if (it == entries_.end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

bool StandIn::LastDialParams(DialParams* out) {
    std::lock_guard<companion::Mutex> lock(mutex_);
    if (haveDial_ && out)
        *out = lastDial_;
    return haveDial_;
}

// Counts rows not hung up, whatever their state, so a link lost through DropLink still counts.
size_t StandIn::LiveConnections() {
    std::lock_guard<companion::Mutex> lock(mutex_);
    return std::count_if(conns_.begin(), conns_.end(), [](const auto& kv) { return !kv.second.hungUp; });
}

// The row stays in the table, so the handle stays known and HangUp answers 6 for it from then on.
void StandIn::ForgetLocked(Connection& c) {
    c.hungUp = true;
    c.notifyEvent.reset();
}

// Uses threadMutex_ rather than mutex_: RunDial's finish needs mutex_, so joining while holding it
// would deadlock.
void StandIn::JoinDialThread() {
    std::lock_guard<companion::Mutex> lock(threadMutex_);
    if (dialThread_.joinable())
        dialThread_.join();
}

DWORD StandIn::Dial(const wchar_t*, DialParams* params, DialFunc notifier, HConn* conn) {
    if (!params || !conn || params->dwSize != sizeof(DialParams))
        return kErrorInvalidSize;
    // Joined before mutex_ is taken, for the same reason as in JoinDialThread.
    JoinDialThread(); // the previous dial's notifier thread has nothing left to say
    std::unique_lock<companion::Mutex> lock(mutex_);
    ++dials_;
    lastDial_ = *params;
    haveDial_ = true;
    *conn = nullptr;
    // A scripted failure without a handle leaves *conn null and adds no row.
    if (script_.dialReturn != 0 && !script_.dialReturnsHandle)
        return script_.dialReturn;
    HConn h = reinterpret_cast<HConn>(nextHandle_++);
    Connection& c = conns_[h];
    c.entry = params->szEntryName;
    *conn = h;
    // A scripted failure with a handle leaves a row in state 0 and starts no notifier thread.
    if (script_.dialReturn != 0)
        return script_.dialReturn;
    // A new generation ends any pause still running for an earlier dial.
    unsigned generation = ++dialGeneration_;
    // Set before the thread exists, so WaitDialThread cannot return before the thread has begun.
    dialRunning_ = true;
    Script script = script_;
    // Released so the new thread's first PauseDial can take mutex_.
    lock.unlock();
    std::lock_guard<companion::Mutex> threads(threadMutex_);
    dialThread_ = companion::Thread([=] { RunDial(h, notifier, script, generation); });
    return 0;
}

// True when the whole time passes with the generation unchanged; false as soon as HangUp or the
// destructor moves it on.
bool StandIn::PauseDial(DWORD ms, unsigned generation) {
    std::unique_lock<companion::Mutex> lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return generation != dialGeneration_; });
    return generation == dialGeneration_;
}

void StandIn::RunDial(HConn h, DialFunc notifier, Script script, unsigned generation) {
    auto finish = [this] {
        std::lock_guard<companion::Mutex> lock(mutex_);
        dialRunning_ = false;
        wake_.notify_all();
    };
    DWORD lastState = 0;
    for (DWORD state : script.dialStates) {
        if (!PauseDial(script.dialStepMs, generation))
            return finish();
        notifier(kDialEventMessage, state, 0);
        lastState = state;
    }
    if (script.dialNeverEnds || !PauseDial(script.dialStepMs, generation))
        return finish();
    {
        std::lock_guard<companion::Mutex> lock(mutex_);
        auto it = conns_.find(h);
        // A link hung up meanwhile gets no final notification.
        if (it == conns_.end() || it->second.hungUp)
            return finish();
        // The state is set before the notifier runs, so a status query made from the notifier
        // already sees the result.
        it->second.state = script.dialError ? kStateDisconnected : kStateConnected;
        it->second.upTick = ::GetTickCount();
    }
    // An error is reported with the last intermediate state, or 0 when the script has no states.
    if (script.dialError)
        notifier(kDialEventMessage, lastState, script.dialError);
    else
        notifier(kDialEventMessage, kStateConnected, 0);
    // The drop is cancelled by a hang-up, because that hang-up changes the generation this pause
    // waits on.
    if (!script.dialError && script.linkDropAfterMs && PauseDial(script.linkDropAfterMs, generation)) {
        std::unique_lock<companion::Mutex> lock(mutex_);
        DropLinkLocked(lock);
    }
    finish();
}

// Every call is counted, including those with unknown handles.
DWORD StandIn::HangUp(HConn h) {
    std::lock_guard<companion::Mutex> lock(mutex_);
    ++hangUps_;
    auto it = conns_.find(h);
    if (it == conns_.end() || it->second.hungUp)
        return kErrorInvalidHandle;
    DWORD answer = 0;
    if (!script_.hangUpAnswers.empty()) {
        answer = script_.hangUpAnswers.front();
        script_.hangUpAnswers.pop_front();
    }
    // Only these answers end the link; any other scripted answer leaves it up, so a later HangUp
    // can still succeed.
    if (answer == 0 || answer == kErrorNoConnection || answer == kErrorInvalidHandle) {
        ForgetLocked(it->second);
        // With statusPollsAfterHangUp 2, two status queries report disconnected and the third
        // answers 6.
        it->second.pollsLeft = script_.statusPollsAfterHangUp;
        ++dialGeneration_; // a dial still reporting states falls silent
        wake_.notify_all();
    }
    return answer;
}

DWORD StandIn::GetConnectStatus(HConn h, ConnStatus* status) {
    if (!status || status->dwSize != sizeof(ConnStatus))
        return kErrorInvalidSize;
    std::lock_guard<companion::Mutex> lock(mutex_);
    auto it = conns_.find(h);
    if (it == conns_.end())
        return kErrorInvalidHandle;
    Connection& c = it->second;
    if (c.hungUp) {
        if (c.pollsLeft <= 0)
            return kErrorInvalidHandle;
        --c.pollsLeft;
    }
    status->rasconnstate = c.hungUp ? kStateDisconnected : c.state;
    status->dwError = 0;
    CopyText(status->szDeviceType, kMaxDeviceType + 1, L"modem");
    CopyText(status->szDeviceName, kMaxDeviceName + 1, c.entry);
    return 0;
}

DWORD StandIn::ConnectionNotification(HConn h, HANDLE event, DWORD flags) {
    std::lock_guard<companion::Mutex> lock(mutex_);
    // A scripted answer comes before every check.
    if (script_.notificationAnswer)
        return script_.notificationAnswer;
    auto it = conns_.find(h);
    if (it == conns_.end() || it->second.hungUp)
        return kErrorInvalidHandle;
    if (!(flags & kNotifyDisconnection) || !event)
        return kErrorInvalidParameter;
    Connection& c = it->second;
    ::DuplicateHandle(::GetCurrentProcess(), event, ::GetCurrentProcess(), c.notifyEvent.out(), 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
    // A link that is already lost signals at once, so registering after the drop does not miss it.
    if (c.state == kStateDisconnected && c.notifyEvent)
        ::SetEvent(c.notifyEvent.get());
    return 0;
}

DWORD StandIn::ValidateEntryName(const wchar_t*, const wchar_t* entry) {
    std::lock_guard<companion::Mutex> lock(mutex_);
    if (script_.validateAnswer)
        return script_.validateAnswer;
    if (!entry || !*entry)
        return kErrorInvalidParameter;
    // An entry counts as existing only once SetEntryProperties has written it.
    return entries_.count(entry) ? kErrorAlreadyExists : 0;
}

DWORD StandIn::GetEntryProperties(const wchar_t*, const wchar_t* entry, Entry* out, DWORD* size) {
    if (!size)
        return kErrorInvalidParameter;
    // The usual RAS size handshake: a null buffer or a short size gets the needed size back
    // together with 603.
    if (!out || *size < sizeof(Entry)) {
        *size = sizeof(Entry);
        return kErrorBufferTooSmall;
    }
    if (out->dwSize != sizeof(Entry))
        return kErrorInvalidSize;
    std::lock_guard<companion::Mutex> lock(mutex_);
    if (script_.getEntryAnswer)
        return script_.getEntryAnswer;
    // A named entry must have been written; an empty or null name asks for the default entry.
    if (entry && *entry) {
        auto it = entries_.find(entry);
        if (it == entries_.end())
            return kErrorCannotFindEntry;
        *out = it->second;
        return 0;
    }
    // The default entry as a fresh phonebook hands it out: values the library must overwrite.
    std::memset(out, 0, sizeof(Entry));
    out->dwSize = sizeof(Entry);
    out->dwfOptions = 0x20000000 | kOptSpecificNameServers;
    out->dwCountryID = 49;
    out->dwCountryCode = 49;
    CopyText(out->szAreaCode, kMaxAreaCode + 1, L"089");
    out->dwFrameSize = 1006;
    out->dwfNetProtocols = 0x1 | kNetProtocolIp;
    out->dwFramingProtocol = 0x2;
    out->ipaddrDns = {9, 9, 9, 9};
    CopyText(out->szDeviceType, kMaxDeviceType + 1, L"isdn");
    return 0;
}

DWORD StandIn::SetEntryProperties(const wchar_t*, const wchar_t* entry, const Entry* in, DWORD size) {
    if (!entry || !*entry || !in || size < sizeof(Entry) || in->dwSize != sizeof(Entry))
        return kErrorInvalidParameter;
    std::lock_guard<companion::Mutex> lock(mutex_);
    if (script_.setEntryAnswer)
        return script_.setEntryAnswer;
    // Writing the same name again replaces the whole entry.
    entries_[entry] = *in;
    return 0;
}

DWORD StandIn::SetEntryDialParams(const wchar_t*, DialParams* params, BOOL) {
    if (!params || params->dwSize != sizeof(DialParams))
        return kErrorInvalidSize;
    std::lock_guard<companion::Mutex> lock(mutex_);
    if (script_.setDialParamsAnswer)
        return script_.setDialParamsAnswer;
    // The parameters themselves are not stored, and the password flag is ignored; only whether the
    // entry was written matters.
    return entries_.count(params->szEntryName) ? 0 : kErrorCannotFindEntry;
}

DWORD StandIn::EnumConnections(Conn* conns, DWORD* bytes, DWORD* count) {
    if (!bytes || !count)
        return kErrorInvalidParameter;
    if (conns && conns[0].dwSize != sizeof(Conn))
        return kErrorInvalidSize;
    std::lock_guard<companion::Mutex> lock(mutex_);
    std::vector<std::pair<HConn, const Connection*>> live;
    for (auto& [h, c] : conns_)
        if (!c.hungUp)
            live.emplace_back(h, &c);
    // The map gives handle order. On a 64-bit build, two live links need 2736 bytes.
    DWORD need = static_cast<DWORD>(live.size() * sizeof(Conn));
    // A null buffer answers 603 even when no link is up, reporting 0 bytes and 0 connections.
    if (!conns || *bytes < need) {
        *bytes = need;
        *count = static_cast<DWORD>(live.size());
        return kErrorBufferTooSmall;
    }
    for (size_t i = 0; i < live.size(); ++i) {
        std::memset(&conns[i], 0, sizeof(Conn));
        conns[i].dwSize = sizeof(Conn);
        conns[i].hrasconn = live[i].first;
        CopyText(conns[i].szEntryName, kMaxEntryName + 1, live[i].second->entry);
        CopyText(conns[i].szDeviceType, kMaxDeviceType + 1, L"modem");
        CopyText(conns[i].szDeviceName, kMaxDeviceName + 1, live[i].second->entry);
    }
    *bytes = need;
    *count = static_cast<DWORD>(live.size());
    return 0;
}

DWORD StandIn::GetProjectionInfo(HConn h, DWORD projection, void* out, DWORD* size) {
    if (!out || !size)
        return kErrorInvalidParameter;
    // Only the PPP IP projection is known.
    if (projection != kProjectionPppIp)
        return kErrorInvalidParameter;
    auto* ip = static_cast<PppIp*>(out);
    // A short buffer or wrong dwSize gets the needed size back together with 632.
    if (*size < sizeof(PppIp) || ip->dwSize != sizeof(PppIp)) {
        *size = sizeof(PppIp);
        return kErrorInvalidSize;
    }
    std::lock_guard<companion::Mutex> lock(mutex_);
    auto it = conns_.find(h);
    if (it == conns_.end() || it->second.hungUp || it->second.state != kStateConnected)
        return kErrorInvalidHandle;
    ip->dwError = 0;
    // The addresses come from the current script, cut to 15 characters.
    CopyText(ip->szIpAddress, kMaxIpAddress + 1, script_.ipAddress);
    CopyText(ip->szServerIpAddress, kMaxIpAddress + 1, script_.serverAddress);
    ip->dwOptions = 0;
    ip->dwServerOptions = 0;
    return 0;
}

DWORD StandIn::GetLinkStatistics(HConn h, DWORD subEntry, LinkStats* out) {
    // RAS numbers subentries from 1, so 0 is refused.
    if (!out || out->dwSize != sizeof(LinkStats) || subEntry == 0)
        return kErrorInvalidParameter;
    std::lock_guard<companion::Mutex> lock(mutex_);
    auto it = conns_.find(h);
    if (it == conns_.end() || it->second.hungUp || it->second.state != kStateConnected)
        return kErrorInvalidHandle;
    Connection& c = it->second;
    // Each query adds the steps before reporting: with the defaults, the first query shows 1000
    // sent and 4000 received, the second 2000 and 8000. The counters wrap as DWORDs.
    c.sent += script_.sendStep;
    c.received += script_.receiveStep;
    std::memset(out, 0, sizeof(LinkStats));
    out->dwSize = sizeof(LinkStats);
    out->dwBytesXmited = c.sent;
    out->dwBytesRcved = c.received;
    out->dwBps = 236800;
    // Unsigned subtraction keeps the duration right across a tick-count wraparound.
    out->dwConnectDuration = ::GetTickCount() - c.upTick;
    return 0;
}

DWORD StandIn::GetErrorString(UINT error, wchar_t* text, DWORD chars) {
    static const struct {
        UINT code;
        const wchar_t* text;
    } kTexts[] = {
        {619, L"A connection to the remote computer could not be established, so the port used for this "
              L"connection was closed."},
        {629, L"The connection was closed by the remote computer."},
        {633,
         L"The modem or other connecting device is either already in use or is not configured properly."},
        {678, L"The remote computer did not respond."},
        {691, L"Access was denied because the username and/or password was invalid on the domain."},
        {718,
         L"The connection was terminated because the remote computer did not respond in a timely manner."},
        {777, L"The connection attempt failed because the modem on the remote computer is out of order."},
    };
    // Unknown codes answer 87 and leave text untouched; known texts are cut to chars - 1
    // characters.
    if (!text || chars == 0)
        return kErrorInvalidParameter;
    for (const auto& t : kTexts) {
        if (t.code == error) {
            CopyText(text, chars, t.text);
            return 0;
        }
    }
    return kErrorInvalidParameter;
}

// Records every request and grants the smaller of it and the script's cap, which is 150000 ms by
// default.
DWORD StandIn::DialWaitLimit(DWORD requestedMs) {
    std::lock_guard<companion::Mutex> lock(mutex_);
    dialWaits_.push_back(requestedMs);
    return std::min(requestedMs, script_.dialWaitMs);
}

} // namespace ras
