// A throw-away installation layout for one test: <root>\Bin\ with the stand-in Loading.exe and
// Parvel.exe (and devwatch.exe when the test runs the real program), HardwareID.XML beside them,
// <root>\RunEnv\PlugIn\PlugXParvel_GUI\ConfigFiles\GUICfg.xml and a scripted device tree <root>\devices.txt.
#pragma once

#include "tests/common/test_support.h"

#include <windows.h>

#include <string>
#include <vector>

namespace devwatch_test {

struct StartRecord {
    std::wstring program;     // file name of the stand-in that ran
    std::wstring commandLine; // as the stand-in saw it
    std::wstring folder;      // its working folder
};

class Installation {
public:
    explicit Installation(const std::wstring& name);

    const std::wstring& Root() const { return root_; }
    const std::wstring& Bin() const { return bin_; } // ends with a backslash
    std::wstring GuiConfigPath() const;
    std::wstring DeviceScriptPath() const { return root_ + L"devices.txt"; }

    void WriteHardwareIds(const std::string& xml) const;
    void WriteGuiConfig(const std::string& xml) const;
    std::string ReadGuiConfig() const;
    void WriteDevices(const std::string& script) const;
    void SetLoadingAnswer(DWORD exitCode) const;
    void RemoveProgram(const wchar_t* name) const;
    // Copies a built devwatch.exe into Bin: the stand-in build, which reads its devices from the script
    // DEVWATCH_DEVICE_SCRIPT names, or the shipped one, which only knows the system's devices.
    enum class Watcher { kStandIn, kShipped };
    void AddWatcher(Watcher build = Watcher::kStandIn) const;

    // The stand-ins' start records once `count` have arrived (waits at most 10 s).
    std::vector<StartRecord> WaitForStarts(size_t count) const;
    std::vector<StartRecord> Starts() const;

private:
    std::wstring root_;
    std::wstring bin_;
};

// Writes a whole file; a failure fails the test.
void WriteFileBytes(const std::wstring& path, const std::string& bytes);

// Typical settings files.
std::string HardwareIdXml(const char* showMsgBox, const std::vector<std::string>& ids);
std::string GuiConfigXml(const char* autoStart);

// The arguments a stand-in got, its own program path (quoted or not) taken off.
std::wstring ArgumentsOf(const StartRecord& record);

// Catches devwatch's log lines in-process, as messages without the "\r\nVextrion..." wrapping.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::wstring> Messages() const;
    std::vector<std::wstring> RawLines() const;
    size_t Count(const std::wstring& message) const;
    void Clear();
};

} // namespace devwatch_test
