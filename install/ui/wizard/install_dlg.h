// CinstallDlg: the wizard window of install. A frameless, shaped dialog that hosts the close, back and
// next buttons, the language combo box, the step indicator and the three pages, owns the page flow for
// every run mode, starts the worker thread that runs the engine, drives quiet runs by timer and
// performs the finish action.
#pragma once

#include "common/scope_guards.h"
#include "install/engine/install_engine.h"
#include "install/ui/base/window.h"
#include "install/ui/controls/adv_combo_box.h"
#include "install/ui/controls/skin_button.h"
#include "install/ui/skin/k_image.h"
#include "install/ui/wizard/progress_ticker.h"
#include "install/ui/wizard/ui_messages.h"

#include <memory>

// The reason line for a destination verdict, localized with an English fallback; empty for Accepted.
std::wstring DestinationReasonText(DestinationVerdict verdict);

// How the wizard starts its worker thread: CreateThread, unless a test holds the worker or has its
// creation fail. Null restores CreateThread.
using WorkerLauncher = HANDLE (*)(LPTHREAD_START_ROUTINE routine, void* param);
void SetWorkerLauncherForTesting(WorkerLauncher launcher);

class CStepDlg;
class welcomeDlg;
class optionDlg;
class setupDlg;

class CinstallDlg : public CDialogBase, public IProgressPageHost {
public:
    explicit CinstallDlg(HWND parent = nullptr);
    ~CinstallDlg() override;

    // Runs the wizard modally; ends when it closes (0 after the finish action or Back on the first page,
    // IDCANCEL from the close button).
    INT_PTR DoModal();

    setupDlg* ProgressPage() override { return m_setup.get(); }
    int CurrentPage() const { return m_page; }
    InstallEngine& Engine() { return m_engine; }
    welcomeDlg* WelcomePage() { return m_welcome.get(); }
    optionDlg* OptionsPage() { return m_options.get(); }
    CStepDlg* StepIndicator() { return m_step.get(); }
    CAdvComboBox& LanguageCombo() { return m_combo; }
    // True once the worker thread has been started.
    bool WorkStarted() const { return static_cast<bool>(m_worker); }

    // Quiet-run timer.
    static const UINT_PTR IDT_QUIET_STEP = 103;
    static const UINT kQuietStepMs = 500;

protected:
    BOOL OnInitDialog() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) override;
    void OnCommand(int id, int code, HWND control) override;
    BOOL PreTranslateMessage(MSG* msg) override;

private:
    void showWelcome();
    void showOptions();
    void showPage(int page);
    void setTabOrder();
    void keepFocusUsable();
    void setStep();
    void onBack();
    void onNext();
    void onQuietStep();
    LRESULT pathRecheck();
    int EntrySetup();
    int checkDestination(int result);
    // False when the worker could not be started: a quiet run has recorded the failure, an interactive
    // one has told the user and shows the options page again.
    bool startWork();
    void finishState();
    void finishAction();
    void showFailure();
    void switchLanguage();
    void paint(HDC dc);
    void waitForThreads();
    void joinWorker();
    static DWORD WINAPI WorkerProc(void* param);

    HWND m_parent;
    CkImage m_background;
    CkImage m_logo;
    CxSkinButton m_close;
    CxSkinButton m_back;
    CxSkinButton m_next;
    CAdvComboBox m_combo;
    int m_firstPaint = 1;
    int m_page = PAGE_WELCOME;
    int m_stepValue = 100;
    COLORREF m_textColor;
    guard::Region m_region; // until the first paint hands it to the window
    std::unique_ptr<CStepDlg> m_step;
    std::unique_ptr<welcomeDlg> m_welcome;
    std::unique_ptr<optionDlg> m_options;
    std::unique_ptr<setupDlg> m_setup;
    InstallEngine m_engine;
    HICON m_icon = nullptr;
    guard::Thread m_worker;
    bool m_finishing = false;
};
