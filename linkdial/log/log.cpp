#include <winsock2.h>
#include <windows.h>

#include "linkdial/log/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "common/scope_guards.h"

namespace {
// Owner kinds of this file only: the common header stays free of the Windows Sockets headers.
struct SocketTraits {
    using type = SOCKET;
    // The value that marks an unowned socket.
    static SOCKET invalid() { return INVALID_SOCKET; }
    static void close(SOCKET s) { ::closesocket(s); }
};
// A Windows Sockets session: WSAStartup succeeded, WSACleanup owed. The value is a plain token.
struct WinsockTraits {
    using type = bool;
    // false marks no session, so an empty owner does not call WSACleanup; true means cleanup is
    // owed.
    static bool invalid() { return false; }
    static void close(bool) { ::WSACleanup(); }
};
struct FileTraits {
    using type = FILE*;
    static FILE* invalid() { return nullptr; }
    static void close(FILE* f) { std::fclose(f); }
};
} // namespace

// Members in this order so that the socket is closed before the session ends.
struct VKOCLogSender::Socket {
    guard::Owner<WinsockTraits> session;
    guard::Owner<SocketTraits> handle;
    sockaddr_in target{};
};

// Leaves enabled_ false on every early return. Send then sends nothing, but the sender still
// exists and the log calls still format lines.
VKOCLogSender::VKOCLogSender(uint16_t port) : port_(port), socket_(new Socket) {
    WSADATA data{};
    // A failed WSAStartup owes no WSACleanup, so no session owner is made yet.
    if (::WSAStartup(MAKEWORD(1, 1), &data) != 0)
        return;
    // From here WSACleanup is owed. The local owner ends the session by itself if the version
    // check below returns early.
    guard::Owner<WinsockTraits> session(true);
    if (LOBYTE(data.wVersion) != 1 || HIBYTE(data.wVersion) != 1)
        return; // the session ends here
    // The session moves into Socket only after the version check, so Socket holds a session only
    // when version 1.1 was granted.
    socket_->session = std::move(session);
    socket_->handle.reset(::socket(AF_INET, SOCK_DGRAM, 0));
    if (!socket_->handle)
        return;
    socket_->target.sin_family = AF_INET;
    socket_->target.sin_port = ::htons(port_);
    // The fixed collector address, taken with the port given to the constructor.
    socket_->target.sin_addr.s_addr = ::inet_addr("127.0.0.1");
    enabled_ = true;
}

// Defined here rather than in the header because the unique_ptr needs the complete Socket type to
// destroy it.
VKOCLogSender::~VKOCLogSender() = default;

// The lock keeps the pieces of one line from interleaving with another thread's. For example, a
// 2500-byte line goes out as datagrams of 1024, 1024 and 452 bytes. A zero length sends nothing.
void VKOCLogSender::Send(const char* data, size_t length) {
    VKOCLockGuard hold(lock_);
    for (size_t pos = 0; pos < length; pos += VKOLOG_DATAGRAM_SIZE) {
        size_t piece = length - pos < VKOLOG_DATAGRAM_SIZE ? length - pos : VKOLOG_DATAGRAM_SIZE;
        if (enabled_)
            ::sendto(socket_->handle.get(), data + pos, static_cast<int>(piece), 0,
                     reinterpret_cast<const sockaddr*>(&socket_->target), sizeof(socket_->target));
    }
}

uint16_t VKOLog_ReadPortFile(const wchar_t* path) {
    guard::Owner<FileTraits> opened(::_wfopen(path, L"r"));
    if (!opened)
        return VKOLOG_DEFAULT_PORT;
    FILE* file = opened.get();
    // Each read takes at most 15 characters up to and including a line end, so a long first line
    // leaves its rest for the second read.
    char first[16] = {}, second[16] = {};
    // Stays at the default when the file has fewer than two readable lines.
    uint16_t port = VKOLOG_DEFAULT_PORT;
    if (std::fgets(first, sizeof(first), file) && std::fgets(second, sizeof(second), file)) {
        unsigned long value = 0;
        // Reads the leading decimal digits of the second read and stops at the first non-digit.
        for (const char* p = second; *p >= '0' && *p <= '9'; ++p) {
            value = value * 10 + static_cast<unsigned long>(*p - '0');
            if (value > 0xFFFFFFFFul)
                break;
        }
        port = static_cast<uint16_t>(value);
    }
    return port;
}

namespace {

// Null while no channel is set up. Every sending path checks it, and the lines are dropped while
// it is null.
std::atomic<VKOCLogSender*> g_sender{nullptr};
const int kMinimumLevel = 0;
const char kLevelTag[] = "  VKOLogTrace:  ";

// Time stamp and level tag: "hh:mm:ss:mmm  VKOLogTrace:  ".
int FormatHead(char* out, size_t size) {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    // With the 16-character tag the head is 28 characters, so it fits head[40] with room for the
    // terminator.
    return std::snprintf(out, size, "%02u:%02u:%02u:%03u%s", now.wHour, now.wMinute, now.wSecond,
                         now.wMilliseconds, kLevelTag);
}

void SendLine(const char* data, size_t length) {
    if (VKOCLogSender* sender = g_sender.load(std::memory_order_acquire))
        sender->Send(data, length);
}

// Formats into a stack buffer when the line fits and on the heap otherwise, so that nothing is cut, and
// hands the result to sink. The time stamp is read once per line.
template <typename Sink>
void FormatLine(const char* label, int line, const char* message, bool trace, Sink sink) {
    // Both builds below reuse this head, so the stack attempt and the heap attempt carry the same
    // time.
    char head[40];
    FormatHead(head, sizeof(head));
    const char* text = message ? message : "";
    auto build = [&](char* out, size_t size) {
        if (!trace)
            return std::snprintf(out, size, "%s%s\n", head, text);
        return std::snprintf(out, size, "%s  Corekit[%s:%d ThreadID:%lu]: %s\n", head, label ? label : "",
                             line, static_cast<unsigned long>(::GetCurrentThreadId()), text);
    };
    char buffer[1536];
    int n = build(buffer, sizeof(buffer));
    if (n < 0)
        return;
    // snprintf returns the full length it wanted. A value of 1536 or more means the stack copy was
    // cut.
    if (static_cast<size_t>(n) < sizeof(buffer)) {
        sink(buffer, static_cast<size_t>(n));
        return;
    }
    // For example, n = 2000 allocates 2001 bytes so the terminator fits, and the sink gets exactly
    // 2000 bytes.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    build(&big[0], big.size());
    sink(big.data(), static_cast<size_t>(n));
}

std::string FormatV(const char* format, va_list args) {
    char buffer[1024];
    va_list copy;
    // The first vsnprintf consumes its va_list, so it works on a copy and the untouched args stay
    // available for the heap retry.
    va_copy(copy, args);
    int n = std::vsnprintf(buffer, sizeof(buffer), format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    if (static_cast<size_t>(n) < sizeof(buffer))
        return std::string(buffer, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(&big[0], big.size(), format, args);
    // Drops the terminator slot, so the string's size is exactly n. For example, a 1500-character
    // message leaves 1500.
    big.resize(static_cast<size_t>(n));
    return big;
}

} // namespace

void VKOLog_Setup() {
    auto* sender = new VKOCLogSender(VKOLog_ReadPortFile(L"./logport"));
    // Installs the new sender before deleting the old one, so the pointer is never left null
    // during a replacement.
    delete g_sender.exchange(sender, std::memory_order_acq_rel);
}

void VKOLog_Teardown() {
    delete g_sender.exchange(nullptr, std::memory_order_acq_rel);
}

VKOCLogSender* VKOLog_Sender() {
    return g_sender.load(std::memory_order_acquire);
}

std::string VKOLog_FormatTrace(const char* label, int line, const char* message) {
    std::string out;
    // The lambda copies the formatted bytes into out, so the result outlives the stack buffer.
    FormatLine(label, line, message, true, [&](const char* d, size_t n) { out.assign(d, n); });
    return out;
}

std::string VKOLog_FormatPlain(const char* message) {
    std::string out;
    FormatLine(nullptr, 0, message, false, [&](const char* d, size_t n) { out.assign(d, n); });
    return out;
}

void VKOLog_Trace(int level, const char* label, int line, const char* message) {
    // Checks the sender before formatting, so no work is done while no channel exists. VKO_LOG
    // passes level 1, which clears the minimum of 0.
    if (level < kMinimumLevel || !VKOLog_Sender())
        return;
    FormatLine(label, line, message, true, SendLine);
}

void VKOLog_TraceF(int level, const char* label, int line, const char* format, ...) {
    if (level < kMinimumLevel || !VKOLog_Sender())
        return;
    va_list args;
    va_start(args, format);
    // Formats the caller's message first. FormatLine then adds the head and the trace prefix
    // around it.
    std::string message = FormatV(format, args);
    va_end(args);
    FormatLine(label, line, message.c_str(), true, SendLine);
}

void VKOLog_Plain(const char* message) {
    if (!VKOLog_Sender())
        return;
    FormatLine(nullptr, 0, message, false, SendLine);
}

void VKOLog_PlainF(const char* format, ...) {
    if (!VKOLog_Sender())
        return;
    va_list args;
    va_start(args, format);
    std::string message = FormatV(format, args);
    va_end(args);
    FormatLine(nullptr, 0, message.c_str(), false, SendLine);
}
