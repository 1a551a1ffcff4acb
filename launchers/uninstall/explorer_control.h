// Stopping and starting the Explorer shell, which may hold a folder open that the launcher must
// remove. Kept behind an interface so that tests can observe the calls without touching the shell of
// the session they run in.
#pragma once

#include <string>

class ExplorerControl {
public:
    virtual ~ExplorerControl() = default;
    // Ends every Explorer process and waits for that to be done; returns the RunCommand result.
    virtual int Stop(const std::wstring& comspec) = 0;
    // Starts the shell again, not waited for; returns the RunCommand result.
    virtual int Start(const std::wstring& workdir) = 0;
};

// The real shell: taskkill through the command interpreter, explorer.exe from the Windows folder.
class SystemExplorer : public ExplorerControl {
public:
    int Stop(const std::wstring& comspec) override;
    int Start(const std::wstring& workdir) override;
};
