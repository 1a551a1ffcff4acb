// The log channel: every line leaves the process as UDP datagrams to a collector on 127.0.0.1 (port
// 61403 unless "./logport" names another). Nothing is written to a file.
//
// Two line forms:
//   trace  "hh:mm:ss:mmm  VKOLogTrace:    Corekit[<label>:<line> ThreadID:<id>]: <message>\n"
//   plain  "hh:mm:ss:mmm  VKOLogTrace:  <message>\n"
// The upper layer writes trace lines under qualified operation names ("VKOBI_Init",
// "VKOCBIManager::Instance"); the core and the RAS layer write plain lines that carry their own prefix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "linkdial/api/lock.h"

#ifndef VKO_PRINTF_FORMAT
#define VKO_PRINTF_FORMAT __MINGW_PRINTF_FORMAT
#endif

enum : uint16_t { VKOLOG_DEFAULT_PORT = 61403 };
enum : size_t { VKOLOG_DATAGRAM_SIZE = 1024 };

// One sender: an unbound, unconnected IPv4 datagram socket and the lock that keeps the datagrams of one
// line together.
class VKOCLogSender {
public:
    explicit VKOCLogSender(uint16_t port);
    ~VKOCLogSender();
    VKOCLogSender(const VKOCLogSender&) = delete;
    VKOCLogSender& operator=(const VKOCLogSender&) = delete;

    bool Enabled() const { return enabled_; }
    uint16_t Port() const { return port_; }
    // Sends the text in pieces of at most 1024 bytes, one datagram each, under the lock.
    void Send(const char* data, size_t length);

private:
    struct Socket; // kept out of this header so that its users need no Windows Sockets headers

    uint16_t port_;
    bool enabled_ = false;
    std::unique_ptr<Socket> socket_;
    VKOCCriticalSection lock_;
};

// The port named by a port file: the number at the start of its second line (at most 15 characters
// per read); the default port when the file is missing or has fewer than two lines.
uint16_t VKOLog_ReadPortFile(const wchar_t* path);

// Sets the process-wide channel up from "./logport" (replacing an earlier one) and tears it down. The
// library does this at load and unload; lines logged while no channel exists are dropped.
void VKOLog_Setup();
void VKOLog_Teardown();
// The process-wide sender, or null.
VKOCLogSender* VKOLog_Sender();

// Formats one line of either form.
std::string VKOLog_FormatTrace(const char* label, int line, const char* message);
std::string VKOLog_FormatPlain(const char* message);

// Sending. A trace line is sent when its level is at least the minimum level (0).
void VKOLog_Trace(int level, const char* label, int line, const char* message);
void VKOLog_TraceF(int level, const char* label, int line, const char* format, ...)
    __attribute__((format(VKO_PRINTF_FORMAT, 4, 5)));
void VKOLog_Plain(const char* message);
void VKOLog_PlainF(const char* format, ...) __attribute__((format(VKO_PRINTF_FORMAT, 1, 2)));

// What the rest of the library writes. Labels are the qualified operation names.
#define VKO_LOG(label, message) VKOLog_Trace(1, (label), __LINE__, (message))
#define VKO_LOGF(label, ...) VKOLog_TraceF(1, (label), __LINE__, __VA_ARGS__)
#define VKO_LOG_LEVEL(level, label, message) VKOLog_Trace((level), (label), __LINE__, (message))
#define VKO_ENTER(label) VKO_LOG((label), "Enter")
#define VKO_LEAVE(label) VKO_LOG((label), "Leave")
#define VKO_PLAIN(message) VKOLog_Plain(message)
#define VKO_PLAINF(...) VKOLog_PlainF(__VA_ARGS__)
