// The skinned message box: its answers, its widening for long lines and the lines it can show.
#include "common/win32_threads.h"
#include "install/ui/wizard/message_dlg.h"
#include "tests/install_ui/ui_fixture.h"

#include <gtest/gtest.h>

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
