#include "install/ui/wizard/install_dlg.h"
#include "install/ui/base/back_buffer.h"

#include "common/paths.h"
#include "common/scope_guards.h"
#include "common/trace_line.h"
#include "install/app/exit_codes.h"
#include "install/app/run_state.h"
#include "install/config/localization.h"
#include "install/config/tiny_lua.h"
#include "install/engine/installed_state.h"
#include "install/res/resource.h"
#include "install/ui/base/ui_text.h"
#include "install/ui/skin/regions.h"
#include "install/ui/wizard/about_dlg.h"
#include "install/ui/wizard/message_dlg.h"
#include "install/ui/wizard/option_dlg.h"
#include "install/ui/wizard/setup_dlg.h"
#include "install/ui/wizard/step_dlg.h"
#include "install/ui/wizard/welcome_dlg.h"

#include <algorithm>

namespace {

// Waits for a thread to end, handling the messages other threads send to this one meanwhile (the
// progress ticker sends to the wizard). Not bounded: the worker runs on the wizard's engine, which must
// not go away under it.
void WaitPumping(HANDLE thread) {
    while (::MsgWaitForMultipleObjects(1, &thread, FALSE, 50, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
        MSG msg;
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

WorkerLauncher g_workerLauncher = nullptr;

HANDLE LaunchWorker(LPTHREAD_START_ROUTINE routine, void* param) {
    if (g_workerLauncher)
        return g_workerLauncher(routine, param);
    return ::CreateThread(nullptr, 0, routine, param, 0, nullptr);
}

const wchar_t* EnglishFailureText(const std::wstring& key) {
    static const struct {
        const wchar_t* key;
        const wchar_t* text;
    } kTexts[] = {
        {L"Install_Error_CreateFolder", L"The installation folder could not be created:"},
        {L"Install_Error_CopySetup", L"The setup files could not be copied into:"},
        {L"Install_Error_CopyPayload", L"The product files could not be copied into:"},
        {L"Install_Error_Unpack", L"The product archive could not be unpacked:"},
    };
    for (const auto& entry : kTexts)
        if (key == entry.key)
            return entry.text;
    return L"The installation has failed:";
}

} // namespace

void SetWorkerLauncherForTesting(WorkerLauncher launcher) {
    g_workerLauncher = launcher;
}

std::wstring DestinationReasonText(DestinationVerdict verdict) {
    if (verdict == DestinationVerdict::Accepted)
        return std::wstring();
    return FillDestinationReason(
        LangTextOr(DestinationReasonKey(verdict), DestinationReasonEnglish(verdict)));
}

CinstallDlg::CinstallDlg(HWND parent)
    : CDialogBase(IDD_INSTALL_DIALOG), m_parent(parent), m_textColor(::GetSysColor(COLOR_WINDOWTEXT)) {
    m_icon = static_cast<HICON>(::LoadImageW(UiInstance(), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON, 0, 0,
                                             LR_DEFAULTSIZE | LR_SHARED));
}

CinstallDlg::~CinstallDlg() {
    waitForThreads();
}

INT_PTR CinstallDlg::DoModal() {
    INT_PTR r = CDialogBase::DoModal(m_parent);
    waitForThreads();
    return r;
}

void CinstallDlg::waitForThreads() {
    // The engine member and the pages must outlive the worker and the tickers.
    if (m_worker && ::WaitForSingleObject(m_worker.get(), 0) == WAIT_TIMEOUT)
        TraceLine(L"[waitForThreads]the wizard has ended while the work runs; waiting for it");
    joinWorker();
    StopProgressTickers();
}

void CinstallDlg::joinWorker() {
    if (!m_worker)
        return;
    WaitPumping(m_worker.get());
    m_worker.reset();
}

BOOL CinstallDlg::OnInitDialog() {
    // A quiet run counts its steps from the start of initialisation: building the window (images, pages)
    // takes a good part of a step under Wine, and would otherwise lengthen every quiet run by that much.
    // The first tick is handled by the dialog's loop, after the initialisation below has ended.
    if (QuietFlag)
        ::SetTimer(m_hWnd, IDT_QUIET_STEP, kQuietStepMs, nullptr);
    // 1. System menu: the about box.
    std::wstring about(256, L'\0');
    int n = ::LoadStringW(UiInstance(), IDS_ABOUTBOX, &about[0], 256);
    if (HMENU sys = ::GetSystemMenu(m_hWnd, FALSE); sys && n > 0) {
        about.resize(static_cast<size_t>(n));
        ::AppendMenuW(sys, MF_SEPARATOR, 0, nullptr);
        ::AppendMenuW(sys, MF_STRING, IDM_ABOUTBOX, about.c_str());
    }
    // 2. Title and icons.
    ::SetWindowTextW(m_hWnd, ConfigValue(L"SoftwareName").c_str());
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_icon));
    // 3.-4. Colours and images.
    m_textColor = StyleColor(L"TextNormalColor");
    m_background.Load(IDB_BACKGROUND);
    m_logo.Load(IDB_LOGO);
    m_close.Attach(IDC_CLOSE_BUTTON, m_hWnd);
    m_back.Attach(IDC_BACK_BUTTON, m_hWnd);
    m_next.Attach(IDC_NEXT_BUTTON, m_hWnd);
    m_close.onClick = [this] {
        if (m_page < PAGE_SETUP)
            EndDialog(IDCANCEL);
    };
    m_back.onClick = [this] { onBack(); };
    m_next.onClick = [this] { onNext(); };
    m_close.SetImages(IDB_CLOSE_NORMAL, IDB_CLOSE_PRESSED, IDB_CLOSE_HOVER, IDB_CLOSE_DISABLED);
    m_back.SetImages(IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, IDB_BUTTON_DISABLED);
    m_next.SetImages(IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, IDB_BUTTON_DISABLED);
    m_back.SetBackground(&m_background);
    m_next.SetBackground(&m_background);
    m_close.SetBackground(&m_background);
    // 5. Outline, applied on the first paint.
    RegionFromImage(&m_background, m_region.out());
    // 6. Window size = background size.
    int W = m_background.IsNull() ? 550 : m_background.GetWidth();
    int H = m_background.IsNull() ? 368 : m_background.GetHeight();
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, W, H, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    W = client.right;
    H = client.bottom;
    // 7. Buttons.
    m_close.SetKey(L"");
    MoveSized(m_close.GetSafeHwnd(), W - m_close.Width() - 15, 15, m_close.Width(), m_close.Height());
    ::ShowWindow(m_close.GetSafeHwnd(), SW_SHOW);
    m_back.SetFixedSize(90, 30);
    m_next.SetFixedSize(90, 30);
    MoveSized(m_back.GetSafeHwnd(), W - 230, H - 47, 90, 30);
    MoveSized(m_next.GetSafeHwnd(), W - 120, H - 47, 90, 30);
    m_back.SetTextColor(m_textColor);
    m_next.SetTextColor(m_textColor);
    // 8.-9. Texts and the language combo.
    m_combo.Attach(IDC_LANGUAGE_COMBO, m_hWnd);
    if (InstallFlag == 1) {
        m_back.SetKey(L"Cancel");
        m_next.SetKey(L"NextSetp");
    } else {
        m_back.SetKey(L"Install_Quit");
        m_next.SetKey(L"NextSetp");
        ::ShowWindow(m_combo.GetSafeHwnd(), SW_HIDE);
    }
    if (m_combo.GetSafeHwnd()) {
        // Wider than its 140 pixels when a language's name needs it, up to a gap before Back.
        int comboWidth = std::max(140, std::min(m_combo.PreferredWidth(), W - 230 - 10 - 30));
        MoveSized(m_combo.GetSafeHwnd(), 30, H - 45, comboWidth, 26);
        m_combo.SetBackground(&m_background, 30, H - 45);
        m_combo.SetVisibleRows(6);
        m_combo.SetTextColor(m_textColor);
    }
    // 10. Step indicator.
    m_step = std::make_unique<CStepDlg>();
    m_step->SetPageRect(10, 40, W - 10, 100);
    m_step->SetStart(PAGE_WELCOME, 100);
    m_step->CreatePage(m_hWnd);
    m_step->Show(true);
    // 11. Pages.
    m_welcome = std::make_unique<welcomeDlg>();
    m_options = std::make_unique<optionDlg>();
    m_setup = std::make_unique<setupDlg>();
    m_welcome->SetPageRect(10, 110, W - 10, H - 50);
    m_options->SetPageRect(10, 110, W - 10, H - 50);
    m_setup->SetPageRect(10, 110, W - 10, H - 50);
    m_welcome->CreatePage(m_hWnd);
    m_options->CreatePage(m_hWnd);
    m_setup->CreatePage(m_hWnd);
    m_welcome->Show(true);
    if (InstallFlag == 1 && m_welcome->GetSafeHwnd())
        ::EnableWindow(m_next.GetSafeHwnd(), m_welcome->LicenceAccepted());
    // 12. Quiet runs drive themselves (their timer runs since the start).
    if (QuietFlag) {
        for (HWND w :
             {m_close.GetSafeHwnd(), m_back.GetSafeHwnd(), m_next.GetSafeHwnd(), m_combo.GetSafeHwnd()})
            ::EnableWindow(w, FALSE);
    }
    setTabOrder();
    // The focus starts on Next, not on the first control of the template (the close box), so that a
    // Space pressed before the focus is shown moves on instead of ending the wizard.
    keepFocusUsable();
    return FALSE; // the focus is set
}

// Tab goes through the page's controls top to bottom, then the language box, Back, Next and the close
// box: the order of the windows among their siblings.
void CinstallDlg::setTabOrder() {
    HWND after = HWND_TOP;
    for (HWND w :
         {m_welcome->GetSafeHwnd(), m_options->GetSafeHwnd(), m_setup->GetSafeHwnd(), m_step->GetSafeHwnd(),
          m_combo.GetSafeHwnd(), m_back.GetSafeHwnd(), m_next.GetSafeHwnd(), m_close.GetSafeHwnd()}) {
        if (!w)
            continue;
        ::SetWindowPos(w, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = w;
    }
}

// The focus rests on something the user can see and use: when the control holding it was hidden with
// its page or disabled, it goes to Next, else Back, else the close box.
void CinstallDlg::keepFocusUsable() {
    HWND focus = ::GetFocus();
    if (focus && ::IsChild(m_hWnd, focus) && ::IsWindowVisible(focus) && ::IsWindowEnabled(focus))
        return;
    if (focus && focus != m_hWnd && !::IsChild(m_hWnd, focus))
        return; // another window (a message box) has it
    for (HWND w : {m_next.GetSafeHwnd(), m_back.GetSafeHwnd(), m_close.GetSafeHwnd()}) {
        // The style, not IsWindowVisible: during the initialisation the wizard itself is not shown yet.
        if (w && (::GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) && ::IsWindowEnabled(w)) {
            // Through the dialog, which remembers it and gives it back when the wizard is activated.
            ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(w), TRUE);
            return;
        }
    }
}

BOOL CinstallDlg::PreTranslateMessage(MSG* msg) {
    // Neither Enter nor Escape may close the wizard or press a default button.
    return msg->message >= WM_KEYFIRST && msg->message <= 0x109 &&
           (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
}

// ---- page changes -----------------------------------------------------------------------------------

void CinstallDlg::showPage(int page) {
    m_welcome->Show(page == PAGE_WELCOME);
    m_options->Show(page == PAGE_OPTIONS);
    m_setup->Show(page == PAGE_SETUP || page == PAGE_FINISH);
    keepFocusUsable();
}

void CinstallDlg::showWelcome() {
    m_back.SetKey(InstallFlag == 1 ? L"Cancel" : L"Install_Quit");
    m_next.SetKey(L"NextSetp");
    if (InstallFlag == 1) {
        ::EnableWindow(m_next.GetSafeHwnd(), m_welcome->LicenceAccepted());
        bool several = ::SendMessageW(m_combo.GetSafeHwnd(), CB_GETCOUNT, 0, 0) > 1;
        ::ShowWindow(m_combo.GetSafeHwnd(), several ? SW_SHOW : SW_HIDE);
    } else {
        ::ShowWindow(m_combo.GetSafeHwnd(), SW_HIDE);
    }
    showPage(PAGE_WELCOME);
}

void CinstallDlg::showOptions() {
    m_back.SetKey(L"Install_Back");
    m_next.SetKey(L"NextSetp");
    ::ShowWindow(m_combo.GetSafeHwnd(), SW_HIDE);
    showPage(PAGE_OPTIONS);
}

void CinstallDlg::setStep() {
    m_stepValue = 100;
    if (m_step && m_step->GetSafeHwnd())
        ::SendMessageW(m_step->GetSafeHwnd(), WM_SET_STEP, static_cast<WPARAM>(m_page), m_stepValue);
}

void CinstallDlg::onBack() {
    switch (m_page) {
    case PAGE_WELCOME:
        EndDialog(0);
        return;
    case PAGE_OPTIONS:
        showWelcome();
        m_page = PAGE_WELCOME;
        break;
    default:
        return; // hidden from the start of the work on
    }
    setStep();
}

void CinstallDlg::onNext() {
    switch (m_page) {
    case PAGE_WELCOME:
        showOptions();
        m_page = PAGE_OPTIONS;
        pathRecheck();
        break;
    case PAGE_OPTIONS:
        if (EntrySetup() == 1)
            m_page = PAGE_SETUP;
        break;
    case PAGE_SETUP:
        return;
    case PAGE_FINISH:
        finishAction();
        return;
    default:
        showPage(0);
        break;
    }
    setStep();
}

void CinstallDlg::onQuietStep() {
    // The timer starts before the pages are made: a tick that some message loop inside the initialisation
    // delivered early leaves the step to the next one.
    if (!m_setup)
        return;
    switch (m_page) {
    case PAGE_WELCOME:
        showOptions();
        m_page = PAGE_OPTIONS;
        break;
    case PAGE_OPTIONS:
        if (EntrySetup() == 1) {
            m_page = PAGE_SETUP;
        } else {
            SetRunResult(kExitDestinationRefused);
            EndDialog(0);
            return;
        }
        break;
    case PAGE_SETUP:
        return;
    case PAGE_FINISH:
        finishAction();
        return;
    default:
        showPage(0);
        break;
    }
    setStep();
}

LRESULT CinstallDlg::pathRecheck() {
    if (InstallFlag != 1 || m_page != PAGE_OPTIONS)
        return 1;
    std::wstring path;
    m_options->GetDestinationPath(path);
    const DestinationVerdict verdict = m_engine.JudgeTypedPath(path);
    ::EnableWindow(m_next.GetSafeHwnd(), verdict == DestinationVerdict::Accepted);
    m_options->SetReason(DestinationReasonText(verdict));
    keepFocusUsable();
    return 1;
}

// ---- the work -------------------------------------------------------------------------------------

// Shows the message for a refused destination; 1 when the destination was accepted. A quiet run has
// nobody to ask for another folder: it ends with the refusal as its exit code.
int CinstallDlg::checkDestination(int result) {
    if (result != kPathAccepted && QuietFlag) {
        TraceLine(L"[EntrySetupDlg]Install Path is Error!!");
        SetRunResult(kExitDestinationRefused);
        return 0;
    }
    if (result == kPathInvalid || result == kPathNoSpace)
        CkMessageDlg::ShowMessage(DestinationReasonText(m_engine.m_refusal), m_hWnd);
    return result == kPathAccepted ? 1 : 0;
}

int CinstallDlg::EntrySetup() {
    if (QuietFlag)
        ::KillTimer(m_hWnd, IDT_QUIET_STEP);
    switch (InstallFlag) {
    case 1: {
        std::wstring path;
        if (!m_options->GetDestinationPath(path))
            return 0;
        if (!checkDestination(m_engine.SetDstPath(path)))
            return 0;
        break;
    }
    case 0: {
        wchar_t temp[MAX_PATH + 1] = {};
        DWORD n = ::GetTempPathW(MAX_PATH, temp);
        std::wstring path(temp, n <= MAX_PATH ? n : 0);
        m_engine.SetDstPath(path); // the work folder; nothing to judge
        break;
    }
    case 2:
    case 3: {
        std::wstring path;
        if (GetInstalledPath(path) < 1)
            path = paths::Join(ConfigValue(L"DefaultInstallDir"), ConfigValue(L"AppSubPath"));
        if (!checkDestination(m_engine.SetDstPath(path)))
            return 0;
        m_engine.m_options |= kOptStartMenuShortcuts | kOptDesktopShortcut;
        break;
    }
    default:
        return 0;
    }
    return startWork() ? 1 : 0;
}

bool CinstallDlg::startWork() {
    const unsigned chosenBefore = m_engine.m_options;
    ::EnableWindow(m_close.GetSafeHwnd(), FALSE);
    ::ShowWindow(m_back.GetSafeHwnd(), SW_HIDE);
    ::EnableWindow(m_next.GetSafeHwnd(), FALSE);
    m_next.SetKey(L"Cancel");
    m_welcome->Show(false);
    m_options->Show(false);
    m_setup->Show(true);

    if (InstallFlag == 1) {
        if (m_options->FirstChecked() == 1)
            m_engine.m_options |= kOptDesktopShortcut;
        if (m_options->SecondChecked() == 1)
            m_engine.m_options |= kOptStartMenuShortcuts;
    } else {
        if (m_options->FirstChecked() != 1)
            m_engine.m_options |= kOptRemoveDrivers;
        if (m_options->SecondChecked() == 1)
            m_engine.m_options |= kOptBackupSettings;
    }
    InstallEngine::SetProgressReceiver(ProgressReceiver);
    AllowProgressTickers();
    m_worker.reset(LaunchWorker(WorkerProc, this));
    if (m_worker)
        return true;
    // Nothing has been done yet: the run ends with the failure when nobody is asked, otherwise the user
    // is told and gets the options page back to try again or to leave.
    TraceLine(L"[startWork]the work could not be started: error %lu", ::GetLastError());
    m_engine.m_options = chosenBefore;
    if (QuietFlag) {
        SetRunResult(kExitWorkFailed);
        return false;
    }
    ::EnableWindow(m_close.GetSafeHwnd(), TRUE);
    ::ShowWindow(m_back.GetSafeHwnd(), SW_SHOW);
    ::EnableWindow(m_next.GetSafeHwnd(), TRUE);
    showOptions();
    pathRecheck();
    CkMessageDlg::ShowMessage(LangTextOr(L"Install_Error_StartWork",
                                         L"Setup could not start the installation. Close other programs and "
                                         L"try again."),
                              m_hWnd);
    keepFocusUsable();
    return false;
}

DWORD WINAPI CinstallDlg::WorkerProc(void* param) {
    auto* self = static_cast<CinstallDlg*>(param);
    self->m_engine.start(self->m_hWnd);
    return 0;
}

void CinstallDlg::finishState() {
    m_page = PAGE_FINISH;
    setStep();
    m_next.SetKey(L"Finish");
    if (m_engine.WorkFailed()) {
        SetRunResult(kExitWorkFailed);
        TraceLine(L"[finishState]the work failed: %s %s", m_engine.FailedStepKey().c_str(),
                  m_engine.FailedPath().c_str());
        // Shown from the message queue: this handler runs inside the ticker's SendMessage.
        if (!QuietFlag)
            ::PostMessageW(m_hWnd, WM_WORK_FAILED, 0, 0);
    }
    if (QuietFlag) {
        for (HWND w : {m_close.GetSafeHwnd(), m_back.GetSafeHwnd(), m_next.GetSafeHwnd()})
            ::EnableWindow(w, FALSE);
        ::SetTimer(m_hWnd, IDT_QUIET_STEP, kQuietStepMs, nullptr);
    } else {
        ::EnableWindow(m_next.GetSafeHwnd(), TRUE);
        keepFocusUsable();
    }
}

void CinstallDlg::finishAction() {
    if (m_finishing)
        return;
    m_finishing = true;
    if (QuietFlag)
        ::KillTimer(m_hWnd, IDT_QUIET_STEP);
    // finish hands over to programs that must see a finished engine: the worker has sent its last
    // report, wait for it to return.
    joinWorker();
    // After a failure there is no installed copy to store the language in or to start programs from.
    if (!m_engine.WorkFailed()) {
        if (InstallFlag == 1 || InstallFlag == 2)
            m_engine.m_options |= kOptLaunchAfterInstall;
        m_engine.finish();
    }
    EndDialog(0);
}

void CinstallDlg::showFailure() {
    const std::wstring& key = m_engine.FailedStepKey();
    std::wstring message = LangTextOr(key, EnglishFailureText(key)) + L"\n" + m_engine.FailedPath() + L"\n";
    if (InstallFlag == 1)
        message +=
            LangTextOr(L"Install_Error_Removed",
                       L"Setup has stopped and removed what it had copied. Check the free disk space and\n"
                       L"that no other program uses these files, then run setup again.");
    else
        message += LangTextOr(L"Install_Error_RunAgain",
                              L"Setup has stopped. Check the free disk space and that no other program uses\n"
                              L"these files, then run setup again to complete the installation.");
    CkMessageDlg::ShowMessage(message, m_hWnd);
}

void CinstallDlg::switchLanguage() {
    if (!m_combo.GetSafeHwnd())
        return;
    wchar_t text[256] = {};
    ::GetWindowTextW(m_combo.GetSafeHwnd(), text, 256);
    std::wstring current = LangText(CurrentLanguage());
    if (current == text)
        return;
    SwitchLanguage(text);
    for (HWND w :
         {m_step->GetSafeHwnd(), m_back.GetSafeHwnd(), m_next.GetSafeHwnd(), m_welcome->GetSafeHwnd()})
        ::InvalidateRect(w, nullptr, TRUE);
    for (HWND w : {m_setup->GetSafeHwnd(), m_options->GetSafeHwnd(), m_welcome->GetSafeHwnd()})
        ::SendMessageW(w, WM_REFRESH_TEXTS, 0, 0);
}

// ---- messages -------------------------------------------------------------------------------------

void CinstallDlg::OnCommand(int id, int code, HWND) {
    switch (id) {
    case IDC_LANGUAGE_COMBO:
        if (code == CBN_SELCHANGE)
            switchLanguage();
        break;
    case IDCANCEL: // the system close command (Alt+F4)
        // While the work runs the window stays; once it has finished, closing is the finish action, so
        // that what the engine hands over at the end (the removal of the root, the programs to start)
        // still happens.
        if (m_page == PAGE_FINISH)
            finishAction();
        else if (m_page < PAGE_SETUP && !QuietFlag)
            EndDialog(IDCANCEL);
        break;
    default:
        break;
    }
}

LRESULT CinstallDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = true;
    switch (msg) {
    case WM_PAINT:
        return PaintWindow(m_hWnd, [this](HDC dc) { paint(dc); });
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        ::PostMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == IDM_ABOUTBOX) {
            CAboutDlg about;
            about.DoModal(m_hWnd);
            return 0;
        }
        if ((wParam & 0xFFF0) == SC_CLOSE && m_page == PAGE_SETUP)
            return 0; // the work cannot be interrupted from the window
        *handled = false;
        return 0;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(m_icon);
    case WM_TIMER:
        onQuietStep();
        return 0;
    case WM_ENABLE_NEXT:
        ::EnableWindow(m_next.GetSafeHwnd(), wParam == 1);
        keepFocusUsable();
        return 1;
    case WM_SETUP_FINISHED:
        finishState();
        return 1;
    case WM_PATH_CHANGED:
        return pathRecheck();
    case WM_WORK_FAILED:
        showFailure();
        return 0;
    case WM_DESTROY:
        ::KillTimer(m_hWnd, IDT_QUIET_STEP);
        *handled = false;
        return 0;
    default:
        *handled = false;
        return 0;
    }
}

void CinstallDlg::paint(HDC target) {
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (::IsIconic(m_hWnd)) {
        ::SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(target), 0);
        int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
        ::DrawIcon(target, (client.right - cx + 1) / 2, (client.bottom - cy + 1) / 2, m_icon);
        return;
    }
    if (m_firstPaint) {
        HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        if (m_region && ::SetWindowRgn(m_hWnd, m_region.get(), TRUE))
            m_region.release(); // the window owns it now
        ::SetCursor(old);
        m_firstPaint = 0;
    }
    BackBuffer buffer(target, client.right, client.bottom);
    if (!buffer)
        return;
    HDC dc = buffer.dc();
    ::SetBkMode(dc, TRANSPARENT);
    Draw(dc, &m_background, 0, 0, m_background.GetWidth(), m_background.GetHeight());
    Draw(dc, &m_logo, 15, 15, 25, 25);
    {
        guard::GdiObject font(CreateUiFont(dc, 120, FW_BOLD, L"Arial"));
        guard::Selected selFont(dc, font.get());
        ::SetTextColor(dc, StyleColor(L"TitleTextColor"));
        DrawTextAt(dc, 41, 20, ConfigValue(L"SoftwareName"));
    }
    buffer.present();
}
