// uidriver: drives a running wizard from another process, the way a user would see it.
//   uidriver wait <timeout ms>             waits for the visible wizard window
//   uidriver click <control id>            presses a button (anywhere in the wizard)
//   uidriver settext <control id> <text>   replaces a control's text
//   uidriver waittext <id> <text> <ms>     waits until a control shows the text key
//   uidriver rect                          prints the wizard's screen rectangle: x y width height
//   uidriver boxrect <timeout ms>          waits for the message box and prints its rectangle
//   uidriver droprect                      opens the language list and prints its rectangle
//   uidriver dropclose                     closes the language list without a choice
//   uidriver close                         posts a close to the message box (Cancel)
//   uidriver tab <count>                   presses Tab that many times where the wizard has its focus
// Exit code 0 on success, 1 when the window or control was not found in time.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Search {
    DWORD pid;
    HWND found;
    HWND except;
    const wchar_t* cls;
};

BOOL CALLBACK FindTopLevel(HWND wnd, LPARAM param) {
    auto* s = reinterpret_cast<Search*>(param);
    wchar_t cls[64] = {};
    ::GetClassNameW(wnd, cls, 64);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(wnd, &pid);
    if (::IsWindowVisible(wnd) && wcscmp(cls, s->cls) == 0 && wnd != s->except &&
        (!s->pid || pid == s->pid)) {
        s->found = wnd;
        return FALSE;
    }
    return TRUE;
}

// The wizard: the visible dialog that holds the next button (1004).
HWND Wizard() {
    for (HWND w = ::FindWindowExW(nullptr, nullptr, L"#32770", nullptr); w;
         w = ::FindWindowExW(nullptr, w, L"#32770", nullptr))
        if (::IsWindowVisible(w) && ::GetDlgItem(w, 1004))
            return w;
    return nullptr;
}

struct ChildSearch {
    int id;
    HWND found;
};

BOOL CALLBACK FindChild(HWND wnd, LPARAM param) {
    auto* s = reinterpret_cast<ChildSearch*>(param);
    if (::GetDlgCtrlID(wnd) == s->id && ::IsWindowVisible(wnd)) {
        s->found = wnd;
        return FALSE;
    }
    return TRUE;
}

HWND Control(HWND wizard, int id) {
    ChildSearch s = {id, nullptr};
    ::EnumChildWindows(wizard, FindChild, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND WaitFor(HWND (*find)(), DWORD timeout) {
    DWORD start = ::GetTickCount();
    do {
        if (HWND w = find())
            return w;
        ::Sleep(100);
    } while (::GetTickCount() - start < timeout);
    return nullptr;
}

HWND MessageBox_() {
    HWND wizard = Wizard();
    DWORD pid = 0;
    if (wizard)
        ::GetWindowThreadProcessId(wizard, &pid);
    Search s = {pid, nullptr, wizard, L"#32770"};
    ::EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND DropWindow() {
    Search s = {0, nullptr, nullptr, L"CkDropWnd"};
    ::EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

void PrintRect(HWND w) {
    RECT r;
    ::GetWindowRect(w, &r);
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    std::wstring cmd = argv[1];
    if (cmd == L"wait")
        return WaitFor(Wizard, argc > 2 ? _wtoi(argv[2]) : 10000) ? 0 : 1;
    HWND wizard = Wizard();
    if (cmd == L"boxrect") {
        HWND box = WaitFor(MessageBox_, argc > 2 ? _wtoi(argv[2]) : 10000);
        if (!box)
            return 1;
        ::Sleep(300);
        PrintRect(box);
        return 0;
    }
    if (cmd == L"close") {
        HWND box = MessageBox_();
        if (box)
            ::PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        return box ? 0 : 1;
    }
    if (!wizard)
        return 1;
    if (cmd == L"rect") {
        PrintRect(wizard);
        return 0;
    }
    if (cmd == L"droprect") {
        HWND combo = Control(wizard, 1015);
        if (!combo)
            return 1;
        ::PostMessageW(combo, WM_USER + 101, 0, 0);
        HWND drop = WaitFor(DropWindow, 5000);
        if (!drop)
            return 1;
        ::Sleep(300);
        PrintRect(drop);
        return 0;
    }
    if (cmd == L"tab") {
        int count = argc > 2 ? _wtoi(argv[2]) : 1;
        for (int i = 0; i < count; ++i) {
            GUITHREADINFO info = {sizeof(info)};
            if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(wizard, nullptr), &info))
                return 1;
            HWND target = info.hwndFocus ? info.hwndFocus : wizard;
            ::PostMessageW(target, WM_KEYDOWN, VK_TAB, 1);
            ::PostMessageW(target, WM_KEYUP, VK_TAB, 0xC0000001);
            ::Sleep(300); // the focus has moved before the next press looks for it
        }
        return 0;
    }
    if (cmd == L"dropclose") {
        HWND combo = Control(wizard, 1015);
        if (combo)
            ::PostMessageW(combo, WM_USER + 2, 0, 0);
        return combo ? 0 : 1;
    }
    if (argc < 3)
        return 2;
    HWND control = Control(wizard, _wtoi(argv[2]));
    if (!control)
        return 1;
    if (cmd == L"click") {
        ::PostMessageW(control, BM_CLICK, 0, 0);
        return 0;
    }
    if (cmd == L"settext" && argc > 3) {
        ::SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[3]));
        return 0;
    }
    if (cmd == L"waittext" && argc > 4) {
        DWORD start = ::GetTickCount();
        do {
            wchar_t text[256] = {};
            ::GetWindowTextW(control, text, 256);
            if (wcscmp(text, argv[3]) == 0)
                return 0;
            ::Sleep(200);
        } while (::GetTickCount() - start < static_cast<DWORD>(_wtoi(argv[4])));
        return 1;
    }
    return 2;
}
