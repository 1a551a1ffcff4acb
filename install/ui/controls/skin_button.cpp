/*
 * Owner-draws a subclassed dialog button. Its state comes from three sources: the control's own
 * pushed state, a hover flag, and a held flag. WindowProc keeps the hover and held flags current
 * and invalidates the button when they change. DoPaint picks one image for the state, draws the
 * caption looked up from the window text, and adds a focus cue when keyboard cues are on.
 * SetImages and SetFixedSize set the size, and keepSize enforces it on each paint.
 */
#include "install/ui/controls/skin_button.h"

#include "common/scope_guards.h"
#include "install/ui/base/ui_text.h"

#include <windowsx.h>

#include <algorithm>

CxSkinButton::CxSkinButton()
    : textColor_(::GetSysColor(COLOR_BTNTEXT)), hoverTextColor_(StyleColor(L"ButtonTextHighColor")) {
    // The window background lies under every state, so that the images' soft edges blend over the
    // skin and not over whatever the previous state left.
    PaintsItself(COLOR_BTNFACE);
}

BOOL CxSkinButton::Attach(int id, HWND parent) {
    if (!SubclassDlgItem(id, parent))
        return FALSE;
    LONG style = ::GetWindowLongW(m_hWnd, GWL_STYLE);
    ::SetWindowLongW(m_hWnd, GWL_STYLE, (style & ~BS_TYPEMASK) | BS_OWNERDRAW);
    return TRUE;
}

void CxSkinButton::SetImages(UINT normal, UINT pressed, UINT hover, UINT disabled) {
    ids_[0] = normal;
    ids_[1] = pressed;
    // The slots follow the order normal, pressed, disabled, hover, not the order of the
    // parameters; DoPaint reads them by that order.
    ids_[2] = disabled;
    ids_[3] = hover;
    normal_.Load(normal);
    pressed_.Load(pressed);
    disabled_.Load(disabled);
    hover_.Load(hover);
    // The size comes from the normal image, so a later SetFixedSize must follow SetImages to
    // override it.
    width_ = normal_.GetWidth();
    height_ = normal_.GetHeight();
    textInset_ = 0;
}

void CxSkinButton::SetFixedSize(int width, int height) {
    width_ = width;
    height_ = height;
    keepSize();
}

void CxSkinButton::SetKey(const wchar_t* key) {
    if (!m_hWnd)
        return;
    ::SetWindowTextW(m_hWnd, key);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CxSkinButton::keepSize() {
    if (!m_hWnd || width_ <= 0 || height_ <= 0)
        return;
    RECT r = {};
    ::GetClientRect(m_hWnd, &r);
    if (r.right != width_ || r.bottom != height_)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, width_, height_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CxSkinButton::cursorOverButton() const {
    POINT pt;
    if (!::GetCursorPos(&pt))
        return false;
    RECT r;
    ::GetWindowRect(m_hWnd, &r);
    return ::PtInRect(&r, pt) != FALSE;
}

LRESULT CxSkinButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: // a quick second click is a click too, not a double-click notification
        if (!::IsWindowEnabled(m_hWnd))
            return 0; // a disabled button takes no click, not even one sent to it
        held_ = true;
        // A double-click is passed on as a plain press, so a quick second click pushes the button
        // like the first.
        return Default(WM_LBUTTONDOWN, wParam, lParam);
    case WM_LBUTTONUP:
        if (!::IsWindowEnabled(m_hWnd))
            return 0;
        held_ = false;
        return Default(msg, wParam, lParam);
    case WM_MOUSEMOVE: {
        // While the button is held with the capture, the pushed look follows the cursor: it is
        // shown inside and cleared outside. BM_SETSTATE is sent only when that look changes.
        if (held_ && ::GetCapture() == m_hWnd) {
            RECT r;
            ::GetClientRect(m_hWnd, &r);
            POINT pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            BOOL inside = ::PtInRect(&r, pt);
            bool shown = (::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
            if (inside != static_cast<BOOL>(shown))
                ::SendMessageW(m_hWnd, BM_SETSTATE, inside, 0);
            // Returning here skips the hover tracking while the button is held.
            return 0;
        }
        if (!hovering_) {
            TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_hWnd, 0};
            // A hover starts only when tracking succeeds, because the WM_MOUSELEAVE it asks for is
            // what clears the flag.
            if (::TrackMouseEvent(&tme)) {
                hovering_ = true;
                ::InvalidateRect(m_hWnd, nullptr, FALSE);
            }
        }
        break;
    }
    case WM_MOUSELEAVE:
        hovering_ = false;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        break;
    case WM_KILLFOCUS:
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        // Losing focus mid-press drops the capture and the held flag, so the button does not stay
        // drawn as pushed.
        held_ = false;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        break;
    case WM_SETFOCUS:
    case WM_UPDATEUISTATE:
        ::InvalidateRect(m_hWnd, nullptr, FALSE); // the focus outline comes or goes
        break;
    default:
        break;
    }
    return Default(msg, wParam, lParam);
}

void CxSkinButton::DoPaint(HDC dc, const RECT& rect) {
    // Runs on every paint, so a size set before the window existed is applied at the first paint.
    keepSize();
    const RECT& all = rect;
    const int w = rect.right, h = rect.bottom;
    RECT inParent = WindowRectInParent(m_hWnd);
    if (background_)
        Draw(dc, background_, 0, 0, w, h, inParent.left, inParent.top, w, h);

    wchar_t key[256] = {};
    ::GetWindowTextW(m_hWnd, key, 256);
    // Without a language (a setup whose scripts could not be read) a button still says what it does.
    std::wstring caption = LangTextOr(key, key);
    // The caption is inset 2 pixels plus textInset_ on both sides.
    RECT textRect = {textInset_ + 2, 0, w - (textInset_ + 2), h};
    ::SetBkMode(dc, TRANSPARENT);
    guard::GdiObject font(CreateControlFont(dc));
    guard::Selected selFont(dc, font.get());

    const bool disabled = !::IsWindowEnabled(m_hWnd);
    const bool pressed = (::SendMessageW(m_hWnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
    bool drawCaption = true;
    if (disabled) {
        // A disabled button uses its image only when a disabled id was given and the image loaded;
        // otherwise it is a plain face fill.
        if (ids_[2] && !disabled_.IsNull())
            Draw(dc, &disabled_, 0, 0, w, h);
        else
            ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_BTNFACE));
        ::SetTextColor(dc, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    } else if (pressed) {
        if (ids_[1] && !pressed_.IsNull()) {
            Draw(dc, &pressed_, 0, 0, w, h);
            ::SetTextColor(dc, textColor_);
        } else {
            ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_BTNFACE));
            // With no pressed image the pushed state is a blank face with no caption.
            drawCaption = false;
        }
    } else if (ids_[0]) {
        // The hover image and the hover text color are used only when a hover image exists;
        // otherwise the normal image is drawn.
        if (hovering_ && ids_[3] && !hover_.IsNull()) {
            ::SetTextColor(dc, hoverTextColor_);
            Draw(dc, &hover_, 0, 0, w, h);
        } else {
            ::SetTextColor(dc, textColor_);
            Draw(dc, &normal_, 0, 0, w, h);
        }
    } else {
        ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_BTNFACE));
        ::SetTextColor(dc, textColor_);
    }
    if (drawCaption && !caption.empty()) {
        ::DrawTextW(dc, caption.c_str(), -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SIZE size = TextSize(dc, caption);
        // Centers the measured text in the text rectangle: with a rectangle from 2 to 98 and a
        // width of 40, left is (100 - 40) / 2 = 30.
        int left = (textRect.left + textRect.right - size.cx) / 2, top = (h - size.cy) / 2;
        NoteDrawnText(caption, RECT{left, top, left + size.cx, top + size.cy}, textRect);
    }
    if (::GetFocus() == m_hWnd && !disabled && KeyboardCuesShown(m_hWnd)) {
        // Keeps the cue at most 3 pixels in: an 80x24 button gives min(3, 4) = 3, and a 12x12
        // button gives 2.
        int inset = std::min(3, std::min(w, h) / 6);
        DrawFocusCue(dc, RECT{inset, inset, w - inset, h - inset}, ::GetTextColor(dc));
    }
}
