/*
 * Keeps its own list of language names and answers the standard combo-box messages from it, so the
 * parent can treat it as an ordinary combo box. The face is painted from four skin images, with
 * the current text in between. A click, a custom toggle message or a key opens or closes a
 * CDropWnd positioned on the monitor, and a choice made there comes back as WM_COMBO_CHOICE. Every
 * change of selection or drop state is reported to the parent as the matching CBN_ notification,
 * sent synchronously through notify.
 */
#include "install/ui/controls/adv_combo_box.h"

#include "common/scope_guards.h"
#include "install/config/localization.h"
#include "install/res/resource.h"
#include "install/ui/base/ui_text.h"

#include <windowsx.h>

#include <algorithm>

const wchar_t CAdvComboBox::kClassName[] = L"AdvComboBoxCtrl";

CAdvComboBox::CAdvComboBox() {
    // Without this, the base layer would not answer WM_PAINT and the reflected owner-draw request
    // with a back buffer for DoPaint.
    PaintsItself();
    WNDCLASSEXW wc = {sizeof(wc)};
    // The class is registered only the first time an instance is built. Its procedure is
    // DefWindowProcW because SubclassDlgItem later routes the messages to WindowProc.
    if (!::GetClassInfoExW(UiInstance(), kClassName, &wc)) {
        wc = WNDCLASSEXW{sizeof(wc)};
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = UiInstance();
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kClassName;
        ::RegisterClassExW(&wc);
    }
    left_.Load(IDB_COMBO_LEFT);
    middle_.Load(IDB_COMBO_MIDDLE);
    right_.Load(IDB_COMBO_RIGHT);
    arrow_.Load(IDB_COMBO_ARROW);
}

CAdvComboBox::~CAdvComboBox() {
    // The drop-down window goes before the subclass is removed, while the combo it belongs to
    // still has its procedure.
    drop_.reset();
    UnsubclassWindow();
}

BOOL CAdvComboBox::Attach(int id, HWND parent) {
    if (!SubclassDlgItem(id, parent))
        return FALSE;
    {
        guard::WindowDc dc(m_hWnd);
        font_.reset(CreateControlFont(dc.get()));
        guard::Selected sel(dc.get(), font_.get());
        TEXTMETRICW tm = {};
        ::GetTextMetricsW(dc.get(), &tm);
        // Rows are the font height plus 8, but never under 23; for example, a tmHeight of 16 gives
        // 24.
        rowHeight_ = std::max(23, static_cast<int>(tm.tmHeight) + 8);
    }
    fillFromLanguages();
    return TRUE;
}

void CAdvComboBox::fillFromLanguages() {
    items_.clear();
    current_ = -1;
    // The current language by its code: its shown name may come from elsewhere than its own key.
    for (const auto& lang : LanguageList()) {
        // Only the first language whose code matches is taken; when none matches, the first item
        // becomes current. With no languages, current_ stays -1 and the text is empty.
        if (current_ < 0 && lang.code == CurrentLanguage())
            current_ = static_cast<int>(items_.size());
        items_.push_back(lang.displayName);
    }
    if (current_ < 0 && !items_.empty())
        current_ = 0;
    currentText_ = current_ >= 0 ? items_[static_cast<size_t>(current_)] : std::wstring();
    ::SetWindowTextW(m_hWnd, currentText_.c_str());
    if (items_.size() <= 1)
        ::ShowWindow(m_hWnd, SW_HIDE);
}

void CAdvComboBox::SetBackground(const CkImage* background, int x, int y) {
    background_ = background;
    bgX_ = x;
    bgY_ = y;
}

void CAdvComboBox::SetTextColor(COLORREF color) {
    text_ = color;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

int CAdvComboBox::PreferredWidth() const {
    if (!m_hWnd)
        return 0;
    guard::WindowDc dc(m_hWnd);
    guard::Selected sel(dc.get(), font_.get());
    int widest = 0;
    for (const auto& item : items_)
        widest = std::max(widest, static_cast<int>(TextSize(dc.get(), item).cx));
    // The arrow area is never narrower than a system scroll bar, even when the arrow image is
    // missing or smaller; arrowRect uses the same rule.
    int arrow = std::max(arrow_.IsNull() ? 0 : arrow_.GetWidth(), ::GetSystemMetrics(SM_CXVSCROLL));
    // The face text starts 4 pixels into the middle part and ends at the right edge image.
    return left_.GetWidth() + 4 + widest + 2 + right_.GetWidth() + arrow;
}

RECT CAdvComboBox::arrowRect() const {
    RECT r;
    ::GetClientRect(m_hWnd, &r);
    int w = std::max(arrow_.IsNull() ? 0 : arrow_.GetWidth(), ::GetSystemMetrics(SM_CXVSCROLL));
    // On a client narrower than the arrow area, the area starts at the left edge and covers the
    // whole client.
    r.left = std::max(r.left, r.right - w);
    return r;
}

void CAdvComboBox::notify(int code) {
    HWND parent = ::GetParent(m_hWnd);
    int id = ::GetDlgCtrlID(m_hWnd);
    // SendMessageW returns only after the parent has handled the notification, so the
    // notifications of one action arrive in the order they are sent.
    if (parent)
        ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(m_hWnd));
}

void CAdvComboBox::show(int index) {
    current_ = index;
    // An index outside the list clears the selection and the shown text instead of failing.
    currentText_ = index >= 0 && index < static_cast<int>(items_.size()) ? items_[static_cast<size_t>(index)]
                                                                         : std::wstring();
    ::SetWindowTextW(m_hWnd, currentText_.c_str());
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CAdvComboBox::open() {
    if (dropped_ || items_.empty())
        return;
    RECT combo;
    ::GetWindowRect(m_hWnd, &combo);
    HMONITOR monitor = ::MonitorFromRect(&combo, MONITOR_DEFAULTTONEAREST);
    MONITORINFO mi = {sizeof(mi)};
    ::GetMonitorInfoW(monitor, &mi);
    RECT screen = mi.rcMonitor;

    int count = static_cast<int>(items_.size());
    // With more items than visibleRows_, the list shows visibleRows_ rows plus a scroll bar;
    // otherwise it shows every row.
    bool withBar = count > visibleRows_;
    int rows = withBar ? visibleRows_ : count;
    int widest = 0;
    {
        guard::WindowDc dc(m_hWnd);
        guard::Selected sel(dc.get(), font_.get());
        for (const auto& item : items_)
            widest = std::max(widest, static_cast<int>(TextSize(dc.get(), item).cx));
    }
    int barWidth = 0;
    if (withBar) {
        // A scroll bar is created only to read its width.
        CSkinVerticleScrollbar probe;
        barWidth = probe.Width();
    }
    // The list is at least as wide as the combo and at most as wide as the monitor. Its left edge
    // is then moved left or right until the whole list lies on the monitor.
    int width = widest + 25 + (withBar ? barWidth + 8 : 0);
    width = std::min(std::max(width, static_cast<int>(combo.right - combo.left)),
                     static_cast<int>(screen.right - screen.left));
    int x = std::min(static_cast<int>(combo.left), static_cast<int>(screen.right) - width);
    x = std::max(x, static_cast<int>(screen.left));
    int height = rowHeight_ * rows + 2;
    int below = screen.bottom - combo.bottom;
    RECT rect;
    // It opens below when there is room for at least min(5, rows) rows and the 2-pixel border, and
    // the height is then cut to the room left. For example, with rowHeight_ 23 and 6 rows, the
    // height is 140, and 117 pixels below are enough to open there with 117 pixels of height.
    if (below >= rowHeight_ * std::min(5, rows) + 2) {
        rect = RECT{x, combo.bottom, x + width, combo.bottom + std::min(height, below)};
    } else { // too little room below: open above the combo
        // Above the combo, the top is clamped to the monitor, so a tall list loses rows at the top
        // rather than going off screen.
        int top = std::max(static_cast<int>(screen.top), static_cast<int>(combo.top) - height);
        rect = RECT{x, top, x + width, combo.top};
    }
    drop_ = std::make_unique<CDropWnd>();
    if (!drop_->Open(m_hWnd, rect, &items_, current_, rowHeight_, withBar, text_, font_.get())) {
        // If the drop window cannot open, nothing changes and the parent gets no notification.
        drop_.reset();
        return;
    }
    dropped_ = true;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    notify(CBN_DROPDOWN);
}

void CAdvComboBox::close(bool afterChoice) {
    if (!dropped_)
        return;
    dropped_ = false;
    drop_.reset();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    // Closing without a choice tells the parent the selection was cancelled. Both paths end with
    // CBN_CLOSEUP.
    if (!afterChoice)
        notify(CBN_SELENDCANCEL);
    notify(CBN_CLOSEUP);
}

void CAdvComboBox::choose(int row) {
    if (row < 0 || row >= static_cast<int>(items_.size()))
        return;
    std::wstring text = items_[static_cast<size_t>(row)];
    // When several items have the same text, the index of the first one is shown; for example, a
    // choice of row 3 equal to row 1 selects 1.
    int first = static_cast<int>(std::find(items_.begin(), items_.end(), text) - items_.begin());
    // The order is SELENDOK, then CLOSEUP from close(true) (with no cancel), then SELCHANGE, and
    // the new index is already current when these go out.
    show(first);
    notify(CBN_SELENDOK);
    close(true);
    notify(CBN_SELCHANGE);
}

void CAdvComboBox::wheel(int delta) {
    if (dropped_) {
        wheelSum_ += delta;
        // Deltas add up until a full notch is reached, so two half-notch deltas of 60 make one
        // step. The remainder is kept for the next event. Wheel up scrolls the open list up one
        // row per notch.
        while (wheelSum_ >= WHEEL_DELTA) {
            drop_->Scroll(-1);
            wheelSum_ -= WHEEL_DELTA;
        }
        while (wheelSum_ <= -WHEEL_DELTA) {
            drop_->Scroll(1);
            wheelSum_ += WHEEL_DELTA;
        }
        return;
    }
    wheelSum_ += delta;
    int index = current_;
    while (wheelSum_ >= WHEEL_DELTA) {
        // When closed, each notch moves one item, clamped to the list. From no selection (-1),
        // wheeling down picks item 0. With an empty list, the index stays -1 and nothing is sent.
        index = std::max(0, index - 1);
        wheelSum_ -= WHEEL_DELTA;
    }
    while (wheelSum_ <= -WHEEL_DELTA) {
        index = std::min(static_cast<int>(items_.size()) - 1, index + 1);
        wheelSum_ += WHEEL_DELTA;
    }
    if (index != current_ && index >= 0) {
        show(index);
        notify(CBN_SELENDOK);
        notify(CBN_SELCHANGE);
    }
}

LRESULT CAdvComboBox::comboMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    *handled = true;
    int count = static_cast<int>(items_.size());
    switch (msg) {
    case CB_ADDSTRING:
        if (!lParam)
            return CB_ERR;
        items_.push_back(reinterpret_cast<const wchar_t*>(lParam));
        // The new item's index is the count before the append. The current selection and the text
        // are not changed.
        return count;
    case CB_SETCURSEL: {
        int index = static_cast<int>(wParam);
        if (index < 0 || index >= count) {
            // An out-of-range index clears the selection and still returns CB_ERR.
            show(-1);
            return CB_ERR;
        }
        show(index);
        return index;
    }
    case CB_GETCURSEL:
        return current_;
    case CB_SELECTSTRING: {
        if (!lParam || count == 0)
            return CB_ERR;
        std::wstring prefix = reinterpret_cast<const wchar_t*>(lParam);
        int start = static_cast<int>(wParam);
        for (int n = 0; n < count; ++n) {
            // The search starts after wParam and wraps around. For example, with 4 items and a
            // start of 2, it tries 3, 0, 1, 2. A start of -1 or any out-of-range start searches
            // from 0.
            int i = (start + 1 + n) % count;
            if (start < -1 || start >= count)
                i = n;
            const std::wstring& item = items_[static_cast<size_t>(i)];
            // This is a case-insensitive match of the item's first prefix.size() characters in the
            // user's locale. The item found is shown without notifying the parent.
            if (item.size() >= prefix.size() &&
                ::CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, item.c_str(),
                                 static_cast<int>(prefix.size()), prefix.c_str(),
                                 static_cast<int>(prefix.size())) == CSTR_EQUAL) {
                show(i);
                return i;
            }
        }
        return CB_ERR;
    }
    case CB_GETCOUNT:
        return count;
    case CB_RESETCONTENT:
        // Any open list is closed first, so the parent sees the cancel and close-up before the
        // list empties.
        close(false);
        items_.clear();
        show(-1);
        return CB_OKAY;
    case CB_GETLBTEXT: {
        int index = static_cast<int>(wParam);
        if (index < 0 || index >= count || !lParam)
            return CB_ERR;
        const std::wstring& item = items_[static_cast<size_t>(index)];
        std::copy(item.begin(), item.end(), reinterpret_cast<wchar_t*>(lParam));
        reinterpret_cast<wchar_t*>(lParam)[item.size()] = 0;
        // The returned length does not include the terminating zero written after the text.
        return static_cast<LRESULT>(item.size());
    }
    case CB_GETLBTEXTLEN: {
        int index = static_cast<int>(wParam);
        if (index < 0 || index >= count)
            return CB_ERR;
        return static_cast<LRESULT>(items_[static_cast<size_t>(index)].size());
    }
    case CB_GETTOPINDEX:
        // While closed there is no list, so the top index is reported as 0; CB_SETTOPINDEX then
        // only checks its argument.
        return dropped_ ? drop_->List().TopIndex() : 0;
    case CB_SETTOPINDEX:
        if (static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= count)
            return CB_ERR;
        if (dropped_)
            drop_->List().SetTopIndex(static_cast<int>(wParam));
        return CB_OKAY;
    default:
        *handled = false;
        return 0;
    }
}

LRESULT CAdvComboBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    bool handled = false;
    LRESULT r = comboMessage(msg, wParam, lParam, &handled);
    if (handled)
        return r;
    switch (msg) {
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS; // Tab moves on; the arrows step through the languages
    case WM_KEYDOWN:
        // Up and Down over the closed box move to the neighbouring language, as a wheel notch does.
        if (!dropped_ && (wParam == VK_UP || wParam == VK_DOWN)) {
            // A leftover partial wheel delta is dropped, so one key press always moves exactly one
            // item.
            wheelSum_ = 0;
            wheel(wParam == VK_UP ? WHEEL_DELTA : -WHEEL_DELTA);
            return 0;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_UPDATEUISTATE:
        ::InvalidateRect(m_hWnd, nullptr, FALSE); // the focus outline comes or goes
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        ::SetFocus(m_hWnd);
        if (dropped_)
            close(false);
        else
            open();
        return 0;
    case WM_MOUSEWHEEL:
        wheel(GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_COMBO_TOGGLE:
        if (dropped_)
            close(false);
        else
            open();
        return 0;
    case WM_COMBO_CLOSE:
        close(false);
        return 0;
    case WM_COMBO_CHOICE:
        // A choice that arrives after the list has closed is ignored.
        if (dropped_)
            choose(static_cast<int>(wParam));
        return 0;
    case WM_DESTROY:
        // The list is dropped here without close(), so a window being destroyed sends no
        // notifications to its parent.
        drop_.reset();
        dropped_ = false;
        break;
    default:
        break;
    }
    return Default(msg, wParam, lParam);
}

void CAdvComboBox::DoPaint(HDC dc, const RECT& rect) {
    // The buffer rect starts at 0,0, so right and bottom are the client's width and height.
    const int w = rect.right, h = rect.bottom;
    if (background_)
        Draw(dc, background_, 0, 0, w, h, bgX_, bgY_, w, h);
    RECT arrow = arrowRect();
    int lw = left_.GetWidth(), rw = right_.GetWidth();
    Draw(dc, &left_, 0, 0, lw, h);
    // The middle image stretches between the left image and the right image, which sits just
    // before the arrow area.
    Draw(dc, &middle_, lw, 0, arrow.left - rw - lw, h);
    Draw(dc, &right_, arrow.left - rw, 0, rw, h);
    Draw(dc, &arrow_, arrow.left, 0, arrow.right - arrow.left, h);
    guard::Selected selFont(dc, font_.get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, text_);
    SIZE s = TextSize(dc, currentText_);
    // The text is centred vertically, unless it is taller than the face, in which case it is
    // placed at the top. For example, h 23 and cy 15 give y 4.
    int y = s.cy > h ? 0 : (h - s.cy) / 2;
    RECT textRect = {lw + 4, y, arrow.left - rw, h};
    ::DrawTextW(dc, currentText_.c_str(), -1, &textRect,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (!currentText_.empty())
        NoteDrawnText(currentText_, RECT{textRect.left, y, textRect.left + s.cx, y + s.cy}, textRect);
    if (WantsFocusCue(m_hWnd))
        DrawFocusCue(dc, RECT{lw, 3, arrow.left - 1, h - 3}, text_);
}
