// The engine's progress receiver and the ticker threads it starts. Each report (from %, to %, step key)
// starts a ticker that shows the step's name and moves the progress page's bar one percent per second
// from `from` towards `to`; the final report (100, 100) makes it send WM_SETUP_FINISHED to the wizard.
// A run token (the named mutex "VKO_Progress_Update") marks the ticker that may run: each report
// withdraws it, which wakes the ticker from its step at once, and waits for that ticker's thread to end
// before it starts the next one, so at most one ticker moves the bar.
#pragma once

#include <windows.h>

#include <string>

class setupDlg;

// Implemented by the window the engine reports for (the wizard): where the progress page is.
class IProgressPageHost {
public:
    virtual setupDlg* ProgressPage() = 0;

protected:
    ~IProgressPageHost() = default;
};

// The receiver the engine calls on its worker thread (ProgressCallback).
void ProgressReceiver(int mode, int startPercent, int endPercent, std::wstring key, HWND wizard);

// Lets reports start tickers again (the wizard calls it before it starts the worker).
void AllowProgressTickers();

// Withdraws the run token, refuses further tickers until AllowProgressTickers, and waits (bounded, handling
// messages sent to this thread meanwhile) until every ticker has ended. The owner of the progress page calls
// it before the page is destroyed.
void StopProgressTickers();

// How many ticker threads are running (started and not yet at their end).
int RunningProgressTickers();

// The ticker's pacing: one percent per stepMs.
struct TickerTiming {
    DWORD stepMs = 1000;
};
void SetTickerTimingForTesting(const TickerTiming& timing);
