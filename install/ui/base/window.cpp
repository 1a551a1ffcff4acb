/*
 * A C++ object is tied to its window through a window property, and the window procedure finds the
 * object again with FromHandle. Dialogs go through DialogProc; they are shown either modeless with
 * Create or with DoModal's own message loop. Existing controls are subclassed through
 * SubclassProc, and windows of the program's own classes go through StaticProc. Each procedure
 * sends a self-painted window's paint messages to paintMessage, which paints the whole client area
 * into a BackBuffer through DoPaint. Each procedure detaches the object at WM_NCDESTROY. The
 * top-level window also keeps the keyboard-cue state as a property, and the file adds small
 * geometry helpers.
 */
#include "install/ui/base/window.h"
#include "install/ui/base/back_buffer.h"

#include <commctrl.h>

namespace {
// The name of the window property that holds the object pointer. attachObject sets it and
// detachObject removes it.
const wchar_t kObjectProp[] = L"CompanionUiObject";
}

HINSTANCE UiInstance() {
    // The module of the executable itself, so dialog templates and window classes are looked up
    // there.
    return ::GetModuleHandleW(nullptr);
}

CWindowBase* CWindowBase::FromHandle(HWND wnd) {
    // A window that attachObject has set up yields its object. Any other window, or a null handle,
    // yields nullptr.
    return wnd ? static_cast<CWindowBase*>(::GetPropW(wnd, kObjectProp)) : nullptr;
}

BOOL CWindowBase::PreTranslateMessage(MSG*) {
    return FALSE;
}
BOOL CWindowBase::OnDrawItem(DRAWITEMSTRUCT* dis) {
    // Owner-drawn controls that are not self-painted leave WM_DRAWITEM to the dialog's other
    // handling.
    if (!selfPainted_)
        return FALSE;
    paintBuffered(dis->hDC, dis->rcItem);
    return TRUE;
}
HBRUSH CWindowBase::OnCtlColor(HDC) {
    return nullptr;
}
bool CWindowBase::OnReflectedCommand(int) {
    return false;
}

void CWindowBase::DoPaint(HDC, const RECT&) {}

void CWindowBase::paintBuffered(HDC target, const RECT& area) {
    const RECT rect = {0, 0, area.right - area.left, area.bottom - area.top};
    // An empty or inverted area paints nothing, so no zero-sized bitmap is asked for.
    if (rect.right <= 0 || rect.bottom <= 0)
        return;
    BackBuffer buffer(target, area, fillColor_);
    if (!buffer)
        return;
    // DoPaint draws in buffer coordinates starting at 0,0. present copies the picture to the
    // area's position on the target.
    DoPaint(buffer.dc(), rect);
    buffer.present();
}

bool CWindowBase::paintMessage(UINT msg, WPARAM wParam, LRESULT* result) {
    if (!selfPainted_)
        return false;
    switch (msg) {
    case WM_ERASEBKGND:
        *result = 1; // DoPaint covers every pixel
        return true;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        RECT client = {};
        ::GetClientRect(m_hWnd, &client);
        // The whole client area is repainted, not only ps.rcPaint.
        paintBuffered(dc, client);
        ::EndPaint(m_hWnd, &ps);
        *result = 0;
        return true;
    }
    case WM_PRINTCLIENT: { // the picture as it would be painted now, into the caller's device context
        RECT client = {};
        ::GetClientRect(m_hWnd, &client);
        // For WM_PRINTCLIENT, wParam carries the caller's device context.
        paintBuffered(reinterpret_cast<HDC>(wParam), client);
        *result = 0;
        return true;
    }
    default:
        return false;
    }
}

void CWindowBase::attachObject(HWND wnd) {
    m_hWnd = wnd;
    ::SetPropW(wnd, kObjectProp, this);
}

void CWindowBase::detachObject() {
    if (m_hWnd)
        ::RemovePropW(m_hWnd, kObjectProp);
    m_hWnd = nullptr;
}

// ---- dialogs --------------------------------------------------------------------------------------

CDialogBase::~CDialogBase() {
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        HWND wnd = m_hWnd;
        detachObject(); // what the window still receives while it goes is not ours any more
        ::DestroyWindow(wnd);
    }
}

INT_PTR CALLBACK CDialogBase::DialogProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The this pointer given to CreateDialogParamW arrives as WM_INITDIALOG's lParam. Messages
    // sent before it, such as WM_SETFONT, find no object and get FALSE, which leaves them to
    // default dialog handling.
    if (msg == WM_INITDIALOG)
        reinterpret_cast<CDialogBase*>(lParam)->attachObject(wnd);
    auto* self = static_cast<CDialogBase*>(FromHandle(wnd));
    if (!self)
        return FALSE;
    INT_PTR r = self->dispatch(msg, wParam, lParam);
    // The object is detached only after dispatch, so a WM_NCDESTROY handler still reaches its own
    // object.
    if (msg == WM_NCDESTROY)
        self->detachObject();
    return r;
}

INT_PTR CDialogBase::dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT painted = 0;
    // A dialog procedure returns only handled or not handled, so the message's own result goes
    // through DWLP_MSGRESULT.
    if (paintMessage(msg, wParam, &painted)) {
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, painted);
        return TRUE;
    }
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // WM_DRAWITEM comes to the parent, so it is handed on to the object of the control named
        // in the structure.
        CWindowBase* item = dis ? FromHandle(dis->hwndItem) : nullptr;
        if (item && item->OnDrawItem(dis))
            return TRUE;
        break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        CWindowBase* item = FromHandle(reinterpret_cast<HWND>(lParam));
        // The colour messages are the exception to the DWLP_MSGRESULT rule: the brush itself is
        // the procedure's return value.
        if (HBRUSH brush = item ? item->OnCtlColor(reinterpret_cast<HDC>(wParam)) : nullptr)
            return reinterpret_cast<INT_PTR>(brush);
        break;
    }
    default:
        break;
    }
    bool handled = false;
    LRESULT r = OnMessage(msg, wParam, lParam, &handled);
    if (handled) {
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, r);
        return TRUE;
    }
    // The control's own object gets the notification code first. Menu and accelerator commands,
    // whose lParam is null, go straight to OnCommand. WM_COMMAND always counts as handled.
    if (msg == WM_COMMAND) {
        auto* control = reinterpret_cast<HWND>(lParam);
        CWindowBase* item = control ? FromHandle(control) : nullptr;
        if (!item || !item->OnReflectedCommand(HIWORD(wParam)))
            OnCommand(LOWORD(wParam), HIWORD(wParam), control);
        return TRUE;
    }
    return FALSE;
}

LRESULT CDialogBase::OnMessage(UINT, WPARAM, LPARAM, bool*) {
    return 0;
}

void CDialogBase::OnCommand(int id, int, HWND) {
    // Only a modal dialog ends itself on OK or Cancel. A modeless one leaves closing to its
    // derived class.
    if (modal_ && (id == IDOK || id == IDCANCEL))
        EndDialog(id);
}

BOOL CDialogBase::Create(HWND parent) {
    modal_ = false;
    HWND wnd = ::CreateDialogParamW(UiInstance(), MAKEINTRESOURCEW(templateId_), parent, DialogProc,
                                    reinterpret_cast<LPARAM>(this));
    return wnd != nullptr;
}

// The dialog is created modeless and then run in a local message loop. The result is -1 when
// creation fails, and also when the loop ends on WM_QUIT or an error before EndDialog was called.
INT_PTR CDialogBase::DoModal(HWND owner) {
    modal_ = true;
    // Both values are reset, so one object can run DoModal again.
    ended_ = false;
    result_ = -1;
    HWND wnd = ::CreateDialogParamW(UiInstance(), MAKEINTRESOURCEW(templateId_), owner, DialogProc,
                                    reinterpret_cast<LPARAM>(this));
    if (!wnd) {
        modal_ = false;
        return -1;
    }
    SetKeyboardCues(wnd, false); // until the user reaches for the keyboard
    // Only an owner that was enabled is disabled, so an owner that was already disabled stays that
    // way afterwards.
    bool reenableOwner = owner && ::IsWindowEnabled(owner);
    if (reenableOwner)
        ::EnableWindow(owner, FALSE);
    // OnInitDialog may already have called EndDialog. In that case the dialog is never shown and
    // the loop does not run.
    if (!ended_)
        ::ShowWindow(wnd, SW_SHOW);
    MSG msg;
    while (!ended_) {
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) { // WM_QUIT: end the loop and hand the quit on to the outer loop
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // A negative result from GetMessageW is an error, which ends the loop just as EndDialog
        // would.
        if (got < 0)
            break;
        // The first Tab, arrow or Alt key turns the focus and accelerator cues on for the whole
        // dialog.
        if (IsKeyboardNavigation(msg) && ::IsWindow(wnd) && !KeyboardCuesShown(wnd))
            SetKeyboardCues(wnd, true);
        // The objects on the path from the target window up to the dialog see the message before
        // IsDialogMessageW can use it for navigation.
        if (preTranslateTree(&msg))
            continue;
        if (::IsWindow(wnd) && ::IsDialogMessageW(wnd, &msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // The owner is enabled again before the dialog is destroyed, so that activation can go back to
    // it.
    if (reenableOwner)
        ::EnableWindow(owner, TRUE);
    if (::IsWindow(wnd)) {
        ForgetKeyboardCues(wnd);
        ::DestroyWindow(wnd);
    }
    modal_ = false;
    return result_;
}

void CDialogBase::EndDialog(INT_PTR result) {
    result_ = result;
    ended_ = true;
    // The posted WM_NULL makes GetMessageW return, so the loop sees ended_ without waiting for the
    // next real message.
    if (m_hWnd)
        ::PostMessageW(m_hWnd, WM_NULL, 0, 0); // wake the loop
}

bool CDialogBase::preTranslateTree(MSG* msg) {
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        if (CWindowBase* obj = FromHandle(h))
            if (obj->PreTranslateMessage(msg))
                return true;
        if (!(::GetWindowLongW(h, GWL_STYLE) & WS_CHILD))
            break; // the top-level window ends the walk (GetParent would go on to its owner)
    }
    return false;
}

// ---- subclassed controls --------------------------------------------------------------------------

CControlBase::~CControlBase() {
    UnsubclassWindow();
}

BOOL CControlBase::SubclassDlgItem(int id, HWND parent) {
    return SubclassWindow(::GetDlgItem(parent, id));
}

BOOL CControlBase::SubclassWindow(HWND wnd) {
    // A null window is refused. So is an object that is already attached, because each object
    // serves one window.
    if (!wnd || m_hWnd)
        return FALSE;
    attachObject(wnd);
    // The object is attached before subclassing so that the first message already finds it.
    // Subclass id 1 has to match the id used for removal.
    if (!::SetWindowSubclass(wnd, SubclassProc, 1, 0)) {
        detachObject();
        return FALSE;
    }
    return TRUE;
}

void CControlBase::UnsubclassWindow() {
    if (!m_hWnd)
        return;
    ::RemoveWindowSubclass(m_hWnd, SubclassProc, 1);
    detachObject();
}

LRESULT CControlBase::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return Default(msg, wParam, lParam);
}

LRESULT CControlBase::Default(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::DefSubclassProc(m_hWnd, msg, wParam, lParam);
}

LRESULT CALLBACK CControlBase::SubclassProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR) {
    auto* self = static_cast<CControlBase*>(FromHandle(wnd));
    // At WM_NCDESTROY the default handling runs first, then the subclass is removed and the object
    // detached. Windows without an object go straight to the default procedure.
    if (msg == WM_NCDESTROY || !self) {
        LRESULT r = ::DefSubclassProc(wnd, msg, wParam, lParam);
        if (msg == WM_NCDESTROY) {
            ::RemoveWindowSubclass(wnd, SubclassProc, 1);
            if (self)
                self->detachObject();
        }
        return r;
    }
    LRESULT painted = 0;
    // Paint messages of a self-painted control never reach WindowProc.
    if (self->paintMessage(msg, wParam, &painted))
        return painted;
    return self->WindowProc(msg, wParam, lParam);
}

bool CButtonBase::OnReflectedCommand(int code) {
    if (code != BN_CLICKED || !onClick)
        return false;
    const std::function<void()> click = onClick; // the handler may replace the callback or end the owner
    click();
    return true;
}

// ---- keyboard cues --------------------------------------------------------------------------------

namespace {
// The parameter named wParam carries the WM_UPDATEUISTATE change. The child is invalidated without
// erasing so that its focus and accelerator marks are redrawn.
BOOL CALLBACK UpdateUiStateOfChild(HWND child, LPARAM wParam) {
    ::SendMessageW(child, WM_UPDATEUISTATE, static_cast<WPARAM>(wParam), 0);
    ::InvalidateRect(child, nullptr, FALSE);
    return TRUE;
}

// The top-level window also keeps the state as a property: the default handling of the UI-state
// messages does not keep it everywhere (Wine answers WM_QUERYUISTATE with 0 whatever it was told).
const wchar_t kCuesProp[] = L"CompanionKeyboardCues";
// Two distinct non-null values, so a null property means that no state is kept.
const HANDLE kCuesShown = reinterpret_cast<HANDLE>(1);
const HANDLE kCuesHidden = reinterpret_cast<HANDLE>(2);
} // namespace

void SetKeyboardCues(HWND top, bool shown) {
    if (!top)
        return;
    ::SetPropW(top, kCuesProp, shown ? kCuesShown : kCuesHidden);
    // Clearing the hide flags shows the cues and setting them hides them. Both the focus rectangle
    // and the accelerator underlines change together.
    const WPARAM change = MAKEWPARAM(shown ? UIS_CLEAR : UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL);
    ::SendMessageW(top, WM_UPDATEUISTATE, change, 0);
    // Each window keeps its own state: every descendant is told, whatever the default handling passes on.
    ::EnumChildWindows(top, UpdateUiStateOfChild, static_cast<LPARAM>(change));
}

void ForgetKeyboardCues(HWND top) {
    if (top)
        ::RemovePropW(top, kCuesProp);
}

bool KeyboardCuesShown(HWND wnd) {
    if (!wnd)
        return false;
    // The state is kept on the root window, so any descendant can ask. Without it, the answer
    // comes from the window's own WM_QUERYUISTATE.
    HANDLE kept = ::GetPropW(::GetAncestor(wnd, GA_ROOT), kCuesProp);
    if (kept)
        return kept == kCuesShown;
    return !(::SendMessageW(wnd, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
}

bool IsKeyboardNavigation(const MSG& msg) {
    // Any system key, such as Alt, counts, as do Tab and the four arrow keys.
    if (msg.message == WM_SYSKEYDOWN)
        return true;
    if (msg.message != WM_KEYDOWN)
        return false;
    switch (msg.wParam) {
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return true;
    default:
        return false;
    }
}

void DrawFocusCue(HDC dc, const RECT& rect, COLORREF color) {
    // A rectangle narrower or lower than 2 pixels gets no cue.
    if (rect.right - rect.left < 2 || rect.bottom - rect.top < 2)
        return;
    // Every other pixel, starting at each corner, so that the corners are always drawn.
    for (int x = rect.left; x < rect.right; x += 2) {
        ::SetPixelV(dc, x, rect.top, color);
        ::SetPixelV(dc, x, rect.bottom - 1, color);
    }
    for (int y = rect.top; y < rect.bottom; y += 2) {
        ::SetPixelV(dc, rect.left, y, color);
        ::SetPixelV(dc, rect.right - 1, y, color);
    }
}

bool WantsFocusCue(HWND control) {
    // The cue is drawn only for the control that has the focus, and only while cues are shown.
    return control && ::GetFocus() == control && KeyboardCuesShown(control);
}

// ---- geometry -------------------------------------------------------------------------------------

RECT WindowRectInParent(HWND wnd) {
    RECT r = {};
    ::GetWindowRect(wnd, &r);
    HWND parent = ::GetParent(wnd);
    // Only a child window is mapped into its parent's client coordinates. A top-level or owned
    // window keeps screen coordinates.
    if (parent && (::GetWindowLongW(wnd, GWL_STYLE) & WS_CHILD))
        ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void MoveTo(HWND wnd, int x, int y) {
    ::SetWindowPos(wnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MoveSized(HWND wnd, int x, int y, int width, int height) {
    ::SetWindowPos(wnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- windows of our own classes -------------------------------------------------------------------

CCustomWindow::~CCustomWindow() {
    // The window goes when its object goes, so no later message can reach a freed object.
    DestroyWindow();
}

void CCustomWindow::DestroyWindow() {
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd); // WM_NCDESTROY detaches the object
    m_hWnd = nullptr;
}

BOOL CCustomWindow::CreateEx(DWORD exStyle, const wchar_t* className, DWORD style, const RECT& rect,
                             HWND parent, UINT classStyle, INT_PTR id) {
    WNDCLASSEXW wc = {sizeof(wc)};
    // Each class name is registered once per process. Once it exists, a later call's classStyle is
    // not used.
    if (!::GetClassInfoExW(UiInstance(), className, &wc)) {
        wc = WNDCLASSEXW{sizeof(wc)};
        wc.style = classStyle;
        wc.lpfnWndProc = StaticProc;
        wc.hInstance = UiInstance();
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = className;
        if (!::RegisterClassExW(&wc))
            return FALSE;
    }
    HWND wnd =
        ::CreateWindowExW(exStyle, className, L"", style, rect.left, rect.top, rect.right - rect.left,
                          rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(id), UiInstance(), this);
    return wnd != nullptr;
}

LRESULT CCustomWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return Default(msg, wParam, lParam);
}

LRESULT CALLBACK CCustomWindow::StaticProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Messages that come before WM_NCCREATE find no object and go to DefWindowProcW.
    if (msg == WM_NCCREATE)
        static_cast<CCustomWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams)
            ->attachObject(wnd);
    auto* self = static_cast<CCustomWindow*>(FromHandle(wnd));
    if (!self)
        return ::DefWindowProcW(wnd, msg, wParam, lParam);
    LRESULT painted = 0;
    // WM_NCDESTROY skips the paint check, reaches WindowProc, and only after that is the object
    // detached.
    if (msg != WM_NCDESTROY && self->paintMessage(msg, wParam, &painted))
        return painted;
    LRESULT r = self->WindowProc(msg, wParam, lParam);
    if (msg == WM_NCDESTROY)
        self->detachObject();
    return r;
}
