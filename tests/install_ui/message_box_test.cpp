// The skinned message box: its answers, its widening for long lines and the lines it can show; and the
// way a click of a skinned button travels in the dialogs of the window layer.
#include "common/win32_threads.h"
#include "install/res/resource.h"
#include "install/ui/controls/skin_button.h"
#include "install/ui/wizard/message_dlg.h"
#include "tests/install_ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Shows the box on this thread; once it is up, act(box window) runs on another thread.
INT_PTR Show(CkMessageDlg& box, const std::function<void(HWND)>& act) {
    companion::Thread driver([&] {
        DWORD start = ::GetTickCount();
        while (!(box.GetSafeHwnd() && ::IsWindowVisible(box.GetSafeHwnd())) &&
               ::GetTickCount() - start < 10000)
            ::Sleep(20);
        HWND wnd = box.GetSafeHwnd();
        if (wnd)
            act(wnd);
        start = ::GetTickCount();
        while (box.IsModalRunning() && ::GetTickCount() - start < 3000)
            ::Sleep(20);
        if (box.IsModalRunning()) // not answered: end it so the test fails instead of hanging
            ::PostMessageW(wnd, WM_COMMAND, IDCANCEL, 0);
    });
    INT_PTR r = box.DoModal();
    driver.join();
    return r;
}

// The message box's template with two skinned buttons; records the commands that reach the dialog.
class CommandRecorder : public CDialogBase {
public:
    CommandRecorder() : CDialogBase(IDD_MESSAGE_DIALOG) {}
    CxSkinButton ok;
    CxSkinButton cancel;
    std::vector<int> commands;

protected:
    BOOL OnInitDialog() override {
        ok.Attach(IDOK, m_hWnd);
        cancel.Attach(IDCANCEL, m_hWnd);
        return TRUE;
    }
    void OnCommand(int id, int code, HWND) override {
        if (code == BN_CLICKED)
            commands.push_back(id);
    }
};

void Key(HWND wnd, UINT vk) {
    HWND focus = ::GetDlgItem(wnd, IDOK);
    ::PostMessageW(focus, WM_KEYDOWN, vk, 1);
    ::PostMessageW(focus, WM_KEYUP, vk, 0xC0000001);
}

} // namespace

TEST(MessageBox, AnswersOkForOkAndEnterAndCancelForCancelEscapeAndClose) {
    uitest::UseSetupFolder(L"messagebox");
    struct Case {
        const char* name;
        std::function<void(HWND)> act;
        INT_PTR result;
    } const cases[] = {
        {"OK", [](HWND w) { ::PostMessageW(::GetDlgItem(w, IDOK), BM_CLICK, 0, 0); }, IDOK},
        {"Cancel", [](HWND w) { ::PostMessageW(::GetDlgItem(w, IDCANCEL), BM_CLICK, 0, 0); }, IDCANCEL},
        {"Enter", [](HWND w) { Key(w, VK_RETURN); }, IDOK},
        {"Escape", [](HWND w) { Key(w, VK_ESCAPE); }, IDCANCEL},
        {"close", [](HWND w) { ::PostMessageW(w, WM_CLOSE, 0, 0); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        CkMessageDlg box;
        box.SetMessage(L"One line");
        EXPECT_EQ(Show(box, c.act), c.result) << c.name;
    }
}

TEST(MessageBox, LongLineWidensTheBoxAndSpreadsTheButtons) {
    uitest::UseSetupFolder(L"messagebox-wide");
    CkMessageDlg box;
    box.SetMessage(L"A message whose only line is much wider than the box can show at its own size");
    int width = 0, okX = 0, cancelX = 0;
    Show(box, [&](HWND w) {
        RECT r, ok, cancel;
        ::GetWindowRect(w, &r);
        ::GetWindowRect(::GetDlgItem(w, IDOK), &ok);
        ::GetWindowRect(::GetDlgItem(w, IDCANCEL), &cancel);
        width = r.right - r.left;
        okX = ok.left - r.left;
        cancelX = cancel.left - r.left;
        ::PostMessageW(w, WM_COMMAND, IDOK, 0);
    });
    EXPECT_GT(width, 311);
    EXPECT_EQ(box.WindowWidth(), width);
    int gap = (width - 180) / 3;
    EXPECT_EQ(okX, gap);
    EXPECT_EQ(cancelX, 90 + 2 * gap);
}

TEST(MessageBox, ShortMessageKeepsTheImageSizeAndCutsLinesThatDoNotFit) {
    uitest::UseSetupFolder(L"messagebox-lines");
    CkMessageDlg small;
    small.SetMessage(L"Short");
    Show(small, [](HWND w) { ::PostMessageW(w, WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(small.WindowWidth(), 311);
    EXPECT_EQ(small.WindowHeight(), 207);
    EXPECT_EQ(small.ButtonY(), 153);
    EXPECT_EQ(small.DrawnLines(), 1);

    CkMessageDlg many;
    std::wstring text;
    for (int i = 0; i < 20; ++i)
        text += L"line\n";
    many.SetMessage(text);
    Show(many, [](HWND w) { ::PostMessageW(w, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_GT(many.DrawnLines(), 0);
    EXPECT_LT(many.DrawnLines(), 20);
}

TEST(WindowLayer, AClickRunsTheButtonsCallbackAndWithoutOneReachesTheDialog) {
    uitest::UseSetupFolder(L"clicks");
    CommandRecorder dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    ::ShowWindow(dlg.GetSafeHwnd(), SW_SHOWNOACTIVATE);
    int clicks = 0;
    dlg.ok.onClick = [&] { ++clicks; };
    ::SendMessageW(dlg.GetDlgItem(IDOK), BM_CLICK, 0, 0);
    ::SendMessageW(dlg.GetDlgItem(IDCANCEL), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(dlg.commands, std::vector<int>{IDCANCEL});
    // A command that names no control (an accelerator, a posted IDOK) is the dialog's, callback or not.
    ::SendMessageW(dlg.GetSafeHwnd(), WM_COMMAND, IDOK, 0);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(dlg.commands, (std::vector<int>{IDCANCEL, IDOK}));
}
