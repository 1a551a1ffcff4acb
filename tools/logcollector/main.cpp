// Log collector for linkdial: receives the library's datagrams on 127.0.0.1 and prints each line as it
// completes (a line longer than one datagram arrives in several; they are joined up to the line feed).
//
//   logcollector [port] [--lines N] [--idle MS]
//     port      UDP port to listen on (default 61403, the library's default; "./logport" may name another)
//     --lines N stop after N lines
//     --idle MS stop when nothing arrives for MS milliseconds
#include <winsock2.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: logcollector [port] [--lines N] [--idle MS]\n");
    return 2;
}

bool ParseNumber(const wchar_t* text, unsigned long max, unsigned long& out) {
    wchar_t* end = nullptr;
    unsigned long value = std::wcstoul(text, &end, 10);
    if (!text[0] || *end || value > max)
        return false;
    out = value;
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    unsigned long port = 61403, maxLines = 0, idleMs = 0;
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i];
        if (arg == L"--lines" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 0xFFFFFFFFul, maxLines))
                return Usage();
        } else if (arg == L"--idle" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], 0x7FFFFFFFul, idleMs))
                return Usage();
        } else if (!ParseNumber(argv[i], 65535, port)) {
            return Usage();
        }
    }

    // Lines are printed exactly as they arrive, line feeds included.
    ::_setmode(::_fileno(stdout), _O_BINARY);

    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        std::fprintf(stderr, "logcollector: Windows Sockets unavailable\n");
        return 1;
    }
    SOCKET s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::inet_addr("127.0.0.1");
    address.sin_port = ::htons(static_cast<u_short>(port));
    if (s == INVALID_SOCKET || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        std::fprintf(stderr, "logcollector: cannot listen on 127.0.0.1:%lu (error %d)\n", port,
                     ::WSAGetLastError());
        if (s != INVALID_SOCKET)
            ::closesocket(s);
        ::WSACleanup();
        return 1;
    }
    std::fprintf(stderr, "logcollector: listening on 127.0.0.1:%lu\n", port);

    std::string pending;
    unsigned long lines = 0;
    static char buffer[65536];
    for (;;) {
        if (idleMs) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(s, &set);
            timeval tv{static_cast<long>(idleMs / 1000), static_cast<long>((idleMs % 1000) * 1000)};
            if (::select(0, &set, nullptr, nullptr, &tv) != 1)
                break;
        }
        int n = ::recv(s, buffer, sizeof(buffer), 0);
        if (n < 0) {
            if (::WSAGetLastError() == WSAECONNRESET) // a late answer to an earlier send; harmless
                continue;
            break;
        }
        pending.append(buffer, static_cast<size_t>(n));
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::fwrite(pending.data(), 1, end + 1, stdout);
            pending.erase(0, end + 1);
            ++lines;
            if (maxLines && lines >= maxLines)
                break;
        }
        std::fflush(stdout);
        if (maxLines && lines >= maxLines)
            break;
    }
    if (!pending.empty())
        std::fwrite(pending.data(), 1, pending.size(), stdout); // an unfinished last line
    ::closesocket(s);
    ::WSACleanup();
    return 0;
}
