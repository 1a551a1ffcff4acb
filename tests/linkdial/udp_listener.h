// A log collector for tests: a UDP socket bound to 127.0.0.1 on a free port, read with a time-out.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "linkdial/log/log.h"

class UdpListener {
public:
    UdpListener() {
        WSADATA data;
        started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
        socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = ::inet_addr("127.0.0.1");
        address.sin_port = 0;
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        int length = sizeof(address);
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        int buffer = 4 << 20; // room for bursts from several threads
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&buffer), sizeof(buffer));
    }
    ~UdpListener() {
        if (socket_ != INVALID_SOCKET)
            ::closesocket(socket_);
        if (started_)
            ::WSACleanup();
    }
    UdpListener(const UdpListener&) = delete;
    UdpListener& operator=(const UdpListener&) = delete;

    uint16_t Port() const { return port_; }

    // One datagram, or false when none arrives within timeoutMs.
    bool Receive(std::string& datagram, DWORD timeoutMs = 2000) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(socket_, &set);
        timeval tv{static_cast<long>(timeoutMs / 1000), static_cast<long>((timeoutMs % 1000) * 1000)};
        if (::select(0, &set, nullptr, nullptr, &tv) != 1)
            return false;
        char buffer[65536];
        int n = ::recv(socket_, buffer, sizeof(buffer), 0);
        if (n < 0)
            return false;
        datagram.assign(buffer, static_cast<size_t>(n));
        return true;
    }

    // Every datagram that arrives until the channel stays quiet for quietMs.
    std::vector<std::string> Drain(DWORD quietMs = 300) {
        std::vector<std::string> all;
        std::string d;
        while (Receive(d, quietMs))
            all.push_back(d);
        return all;
    }

    // Lines rebuilt from datagrams (a line ends with a line feed), until quiet.
    std::vector<std::string> Lines(DWORD quietMs = 300) {
        std::vector<std::string> lines;
        std::string pending;
        for (const std::string& d : Drain(quietMs)) {
            pending += d;
            size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                lines.push_back(pending.substr(0, end + 1));
                pending.erase(0, end + 1);
            }
        }
        if (!pending.empty())
            lines.push_back(pending);
        return lines;
    }

private:
    bool started_ = false;
    SOCKET socket_ = INVALID_SOCKET;
    uint16_t port_ = 0;
};

// Makes the process-wide log channel send to a listener: writes "./logport" into dir, sets the channel
// up from there and restores the current directory.
inline void PointLogChannelAt(const std::wstring& dir, uint16_t port) {
    std::wstring file = dir + L"\\logport";
    if (FILE* f = ::_wfopen(file.c_str(), L"w")) {
        std::fprintf(f, "collector\n%u\n", static_cast<unsigned>(port));
        std::fclose(f);
    }
    wchar_t previous[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    ::SetCurrentDirectoryW(dir.c_str());
    VKOLog_Setup();
    ::SetCurrentDirectoryW(previous);
}
