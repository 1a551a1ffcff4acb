/*
 * Implements the wizard's skinned modal message box. SetMessage splits the text into lines before
 * the window exists, and OnInitDialog measures them to widen the window and its outline, places
 * the two buttons and centres the box. DoPaint hands the outline to the window on the first paint
 * and draws as many lines as fit above the buttons.
 */
#include "install/ui/wizard/message_dlg.h"

#include "common/scope_guards.h"
#include "install/res/resource.h"
#include "install/ui/base/ui_text.h"
#include "install/ui/skin/regions.h"

#include <algorithm>

CkMessageDlg::CkMessageDlg() : CDialogBase(IDD_MESSAGE_DIALOG) {
    PaintsItself();
}

CkMessageDlg::~CkMessageDlg() = default;

INT_PTR CkMessageDlg::ShowMessage(const std::wstring& message, HWND owner) {
    CkMessageDlg box;
    box.SetMessage(message);
    return box.DoModal(owner);
}

void CkMessageDlg::SetMessage(const std::wstring& message) {
    message_ = message;
    // An empty message leaves no lines, so DrawnLines returns 0 and only the buttons show.
    lines_.clear();
    if (!message.empty())
        lines_ = SplitLines(message);
}

BOOL CkMessageDlg::OnInitDialog() {
    background_.Load(IDB_MESSAGE_BACKGROUND);
    ok_.Attach(IDOK, m_hWnd);
    cancel_.Attach(IDCANCEL, m_hWnd);
    for (CxSkinButton* b : {&ok_, &cancel_}) {
        b->SetImages(IDB_BUTTON_NORMAL, IDB_BUTTON_PRESSED, IDB_BUTTON_HOVER, IDB_BUTTON_DISABLED);
        b->SetBackground(&background_);
    }
    ok_.SetKey(L"OK");
    cancel_.SetKey(L"Cancel");

    RegionFromImage(&background_, region_.out());
    width_ = background_.GetWidth();
    height_ = background_.GetHeight();

    text_ = StyleColor(L"TextNormalColor");
    int widest = 0;
    {
        guard::WindowDc dc(m_hWnd);
        font_.reset(CreateUiFont(dc.get(), 133, FW_NORMAL));
        guard::Selected sel(dc.get(), font_.get());
        TEXTMETRICW tm = {};
        ::GetTextMetricsW(dc.get(), &tm);
        lineHeight_ = tm.tmHeight;
        for (const auto& line : lines_)
            widest = std::max(widest, static_cast<int>(TextSize(dc.get(), line).cx));
    }
    // Keeps 30 pixels on each side of the widest line: a 300-pixel background with a 280-pixel
    // line grows to 340, and the outline is rebuilt stretched to that width.
    if (widest > width_ - 60) {
        width_ = widest + 60;
        RegionFromImageStretchedX(&background_, width_, region_.out(), &sourceOffset_);
    }
    RECT wr;
    ::GetWindowRect(m_hWnd, &wr);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, width_, height_, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

    // Buttons without an image size count as 90 by 30. They sit three quarters down when a quarter
    // of the height exceeds the button height, else two thirds down; at width 340 the gap is
    // (340-180)/3 = 53, so OK is at x 53 and Cancel at 196.
    int b = ok_.Width() > 0 ? ok_.Width() : 90, e = ok_.Height() > 0 ? ok_.Height() : 30;
    buttonY_ = height_ / 4 > e ? 3 * (height_ / 4) : 2 * (height_ / 3);
    int gap = (width_ - 2 * b) / 3;
    buttonX_ = gap;
    MoveSized(ok_.GetSafeHwnd(), gap, buttonY_, b, e);
    MoveSized(cancel_.GetSafeHwnd(), b + 2 * gap, buttonY_, b, e);
    ok_.SetTextColor(text_);
    cancel_.SetTextColor(text_);

    // Centre over the owner (or the screen), since the template's position was for its original size.
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    RECT area;
    if (owner)
        ::GetWindowRect(owner, &area);
    else
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    int x = area.left + ((area.right - area.left) - width_) / 2;
    int y = area.top + ((area.bottom - area.top) - height_) / 2;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

int CkMessageDlg::DrawnLines() const {
    // Before initialization the line height is 0, so nothing is drawn and nothing is divided by
    // it.
    if (lineHeight_ <= 0)
        return 0;
    // Text must end two line heights above the buttons: buttonY_ 150 and lineHeight_ 16 allow
    // 150/16-2 = 7 lines, and later lines are not drawn.
    return std::max(0, std::min(static_cast<int>(lines_.size()), buttonY_ / lineHeight_ - 2));
}

LRESULT CkMessageDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    switch (msg) {
    // A press anywhere in the frameless box starts a drag, posted as a caption click.
    case WM_LBUTTONDOWN:
        ::PostMessageW(m_hWnd, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
        *handled = true;
        return 0;
    default:
        (void)wParam;
        return 0;
    }
}

void CkMessageDlg::DoPaint(HDC dc, const RECT&) {
    if (firstPaint_) {
        // The window takes the region only when SetWindowRgn succeeds, so the guard lets it go
        // only then.
        HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        if (region_ && ::SetWindowRgn(m_hWnd, region_.get(), TRUE))
            region_.release(); // the window owns it now
        ::SetCursor(old);
        firstPaint_ = false;
    }
    ::SetBkMode(dc, TRANSPARENT);
    // A widened box repeats the background's middle column, exactly as its outline was built.
    DrawStretchedLikeRegion(dc, &background_, 0, 0, width_, height_);
    guard::Selected selFont(dc, font_.get());
    ::SetTextColor(dc, text_);
    int n = DrawnLines();
    // Two lines with buttonY_ 150 start at y 50, each next one lineHeight_+2 lower.
    int y = n > 0 ? buttonY_ / (n + 1) : 0;
    for (int i = 0; i < n; ++i, y += lineHeight_ + 2)
        DrawTextAt(dc, 30, y, lines_[static_cast<size_t>(i)]);
}
