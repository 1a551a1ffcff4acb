// The small window layer of the installer's user interface: a C++ object reached from its window
// through a window property (the one link from a window to its object, for dialogs, subclassed controls
// and windows of our own classes alike), dialogs whose procedure dispatches to the object, a modal loop
// with a pre-dispatch filter, subclassed controls that receive reflected owner-draw, colour and command
// requests, buffered painting for the windows that draw themselves, and buttons that run a callback.
#pragma once

#include <windows.h>

#include <functional>

class CWindowBase {
public:
    CWindowBase() = default;
    virtual ~CWindowBase() = default;
    CWindowBase(const CWindowBase&) = delete;
    CWindowBase& operator=(const CWindowBase&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWindowBase* FromHandle(HWND wnd);

    // Called by the modal loop before a message is dispatched, for the target window and each of its
    // parents up to the top-level window. TRUE swallows the message.
    virtual BOOL PreTranslateMessage(MSG* msg);

    // Reflected from the parent dialog: owner-draw request, and the colour request of an edit or static
    // control (a null brush lets the dialog answer).
    virtual BOOL OnDrawItem(DRAWITEMSTRUCT* dis);
    virtual HBRUSH OnCtlColor(HDC dc);
    // Reflected from the parent dialog: a notification the control sent (WM_COMMAND). True when the
    // control has dealt with it; otherwise the dialog's OnCommand sees it.
    virtual bool OnReflectedCommand(int code);

protected:
    // A window that draws all of itself says so once, from its constructor. The layer then answers its
    // painting: WM_ERASEBKGND has nothing to erase, and WM_PAINT, WM_PRINTCLIENT and a reflected
    // owner-draw request hand DoPaint a back buffer of the client's size (rect, at 0, 0), filled
    // beforehand with the system colour fillColor, which reaches the screen in one blit.
    void PaintsItself(int fillColor = COLOR_WINDOW) {
        selfPainted_ = true;
        fillColor_ = fillColor;
    }
    virtual void DoPaint(HDC dc, const RECT& rect);
    // Answers the painting messages of a window that paints itself; false for every other message.
    bool paintMessage(UINT msg, WPARAM wParam, LRESULT* result);

    void attachObject(HWND wnd);
    void detachObject();
    HWND m_hWnd = nullptr;

private:
    void paintBuffered(HDC target, const RECT& area);

    bool selfPainted_ = false;
    int fillColor_ = COLOR_WINDOW;
};

class CDialogBase : public CWindowBase {
public:
    explicit CDialogBase(UINT templateId) : templateId_(templateId) {}
    ~CDialogBase() override;

    // Runs the dialog modally in our own loop (so that PreTranslateMessage sees every message) and
    // destroys it when it ends. -1 when it could not be created.
    INT_PTR DoModal(HWND owner = nullptr);
    // Creates it as a modeless child (a page) of parent, hidden until shown.
    BOOL Create(HWND parent);
    void EndDialog(INT_PTR result);
    bool IsModalRunning() const { return modal_ && !ended_; }

    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    // Messages not handled here go to the default dialog handling. Set *handled to answer with the
    // returned value (for WM_USER messages: their result).
    virtual LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);
    // WM_COMMAND; the default ends a modal dialog for IDOK and IDCANCEL.
    virtual void OnCommand(int id, int code, HWND control);

private:
    static INT_PTR CALLBACK DialogProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    INT_PTR dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    bool preTranslateTree(MSG* msg);

    UINT templateId_;
    bool modal_ = false;
    bool ended_ = false;
    INT_PTR result_ = 0;
};

// A control from a dialog template whose window procedure is subclassed onto the object.
class CControlBase : public CWindowBase {
public:
    ~CControlBase() override;
    BOOL SubclassDlgItem(int id, HWND parent);
    BOOL SubclassWindow(HWND wnd);
    void UnsubclassWindow();

protected:
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK SubclassProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR ref);
};

// A button of the skinned set. Its click (the mouse, Space, Enter on the default button, BM_CLICK) runs
// onClick when the owner has set one; without one it reaches the owner as WM_COMMAND, as any button's.
class CButtonBase : public CControlBase {
public:
    std::function<void()> onClick;

protected:
    bool OnReflectedCommand(int code) override;
};

// Module whose resources the UI loads (install.exe, or a test program linking the same resources).
HINSTANCE UiInstance();

// Keyboard cues (the focus outline of the skinned controls) as Windows shows them: hidden while the
// user works with the mouse, shown from the first use of a navigation key on. The state lives in the
// windows themselves (WM_UPDATEUISTATE / WM_QUERYUISTATE), so that every control of the tree agrees.
void SetKeyboardCues(HWND top, bool shown);
void ForgetKeyboardCues(HWND top); // before the window is destroyed
bool KeyboardCuesShown(HWND wnd);
// A key that moves the focus or reaches for a menu or mnemonic: Tab, the arrows, Alt.
bool IsKeyboardNavigation(const MSG& msg);
// The focus outline a skinned control draws around its face or text when it has the focus and the
// cues are shown: a dotted rectangle, one pixel wide, in the given colour.
void DrawFocusCue(HDC dc, const RECT& rect, COLORREF color);
// Whether a control draws its focus outline now.
bool WantsFocusCue(HWND control);

// Window geometry helpers.
RECT WindowRectInParent(HWND wnd);
void MoveTo(HWND wnd, int x, int y);
void MoveSized(HWND wnd, int x, int y, int width, int height);

// A window of a class of our own, created by code; its procedure dispatches to the object.
class CCustomWindow : public CWindowBase {
public:
    ~CCustomWindow() override;
    // Registers className once (arrow cursor, no background brush) and creates the window.
    BOOL CreateEx(DWORD exStyle, const wchar_t* className, DWORD style, const RECT& rect, HWND parent,
                  UINT classStyle = 0, INT_PTR id = 0);
    void DestroyWindow();

protected:
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    LRESULT Default(UINT msg, WPARAM wParam, LPARAM lParam) {
        return ::DefWindowProcW(m_hWnd, msg, wParam, lParam);
    }

private:
    static LRESULT CALLBACK StaticProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
};
