// Runs the real wizard modally on the test thread while a script drives it from a second thread by
// messages, as a user's clicks and keys would arrive. Every wait is bounded; a wizard that does not end
// after the script is told to quit.
#pragma once

#include "common/win32_threads.h"
#include "install/ui/wizard/install_dlg.h"
#include "tests/install_ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

namespace uitest {

// A window on the wizard's thread that counts the markers posted to it: posted messages are handled in
// the order they were posted, so a handled marker means everything posted before it was handled.
class Marker : public CCustomWindow {
public:
    static const UINT kMarker = WM_APP + 77;
    static const UINT kRun = WM_APP + 78; // lParam: a std::function<void()> to run on the wizard's thread
    Marker() { CreateEx(0, L"WizardTestMarker", WS_POPUP, RECT{0, 0, 1, 1}, nullptr); }
    std::atomic<long> handled{0};

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == kMarker) {
            ++handled;
            return 0;
        }
        if (msg == kRun) {
            (*reinterpret_cast<const std::function<void()>*>(lParam))();
            return 0;
        }
        return CCustomWindow::WindowProc(msg, wParam, lParam);
    }
};

class WizardDriver {
public:
    WizardDriver(CinstallDlg& dlg, Marker& marker) : dlg_(dlg), marker_(marker) {}

    HWND Wizard() const { return dlg_.GetSafeHwnd(); }
    CinstallDlg& Dlg() { return dlg_; }

    // A visible control with that id anywhere in the wizard (pages included).
    HWND Item(int id) const {
        struct S {
            int id;
            HWND found;
        } search{id, nullptr};
        ::EnumChildWindows(
            Wizard(),
            [](HWND w, LPARAM p) CALLBACK -> BOOL {
                auto* s = reinterpret_cast<S*>(p);
                if (::GetDlgCtrlID(w) == s->id && ::IsWindowVisible(w)) {
                    s->found = w;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }
    // Clicks and waits until the wizard has handled the click.
    void Click(int id) {
        HWND w = Item(id);
        EXPECT_TRUE(w) << "no visible control " << id;
        if (w)
            ::SendMessageW(w, BM_CLICK, 0, 0);
    }
    // Clicks without waiting (the click may open a modal box).
    void ClickLater(int id) {
        if (HWND w = Item(id))
            ::PostMessageW(w, BM_CLICK, 0, 0);
    }
    bool Enabled(int id) const { return ::IsWindowEnabled(Item(id)) != FALSE; }
    bool Visible(int id) const { return Item(id) != nullptr; }
    std::wstring Key(int id) const {
        wchar_t text[512] = {};
        ::GetWindowTextW(Item(id), text, 512);
        return text;
    }
    // Posts a key press (down, char, up) to a window, through the wizard's message loop.
    void PressKey(HWND target, UINT vk) {
        ::PostMessageW(target, WM_KEYDOWN, vk, 1);
        ::PostMessageW(target, WM_CHAR, vk, 1);
        ::PostMessageW(target, WM_KEYUP, vk, 0xC0000001);
        Sync();
    }
    void Type(HWND target, const std::wstring& text) {
        for (wchar_t c : text)
            ::PostMessageW(target, WM_CHAR, c, 1);
        Sync();
    }
    // Returns once the wizard's thread has handled everything posted before (bounded).
    void Sync() {
        long target = ++posted_;
        ::PostMessageW(marker_.GetSafeHwnd(), Marker::kMarker, 0, 0);
        WaitFor([&] { return marker_.handled.load() >= target; }, 10000);
    }
    // Runs fn on the wizard's thread and returns when it has run.
    void OnUi(const std::function<void()>& fn) {
        ::SendMessageW(marker_.GetSafeHwnd(), Marker::kRun, 0, reinterpret_cast<LPARAM>(&fn));
    }
    int Page() {
        Sync();
        return dlg_.CurrentPage();
    }
    bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs) {
        DWORD start = ::GetTickCount();
        while (!pred()) {
            if (::GetTickCount() - start > timeoutMs)
                return false;
            ::Sleep(20);
        }
        return true;
    }
    // A second top-level dialog of this process (the skinned message box).
    HWND MessageBoxWindow() const {
        struct S {
            HWND wizard;
            HWND found;
        } search{Wizard(), nullptr};
        ::EnumThreadWindows(
            ::GetWindowThreadProcessId(Wizard(), nullptr),
            [](HWND w, LPARAM p) CALLBACK -> BOOL {
                auto* s = reinterpret_cast<S*>(p);
                wchar_t cls[32] = {};
                ::GetClassNameW(w, cls, 32);
                if (w != s->wizard && ::IsWindowVisible(w) && std::wstring(cls) == L"#32770") {
                    s->found = w;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

private:
    CinstallDlg& dlg_;
    Marker& marker_;
    long posted_ = 0;
};

// Runs the wizard; returns its modal result (or -2 when it had to be told to quit).
inline INT_PTR RunWizard(CinstallDlg& dlg, const std::function<void(WizardDriver&)>& script,
                         DWORD endTimeoutMs = 20000) {
    std::atomic<bool> ended{false};
    std::atomic<bool> forced{false};
    DWORD uiThread = ::GetCurrentThreadId();
    Marker marker;
    companion::Thread driver([&] {
        WizardDriver d(dlg, marker);
        bool shown =
            d.WaitFor([&] { return dlg.GetSafeHwnd() && ::IsWindowVisible(dlg.GetSafeHwnd()); }, 20000);
        EXPECT_TRUE(shown) << "the wizard did not appear";
        if (shown)
            script(d);
        if (!d.WaitFor([&] { return ended.load(); }, endTimeoutMs)) {
            forced = true;
            ::PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
        }
    });
    INT_PTR r = dlg.DoModal();
    ended = true;
    driver.join();
    MSG msg; // a quit posted for a wizard that had just ended is not for the next one
    while (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    return forced ? -2 : r;
}

} // namespace uitest
