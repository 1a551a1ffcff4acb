/*
 * Builds the progress page. OnInitDialog loads the picture and texts and places the descriptions,
 * the bar and the step-name line from the page size. The ticker thread sets the step name through
 * SetStatusKey and moves Bar, and m_statusLock guards the key and text that OnPaint reads through
 * StatusText. OnPaint draws the picture, both wrapped descriptions and the step name over the
 * background CPageDlg has painted.
 */
#include "install/ui/wizard/setup_dlg.h"

#include "install/res/resource.h"
#include "install/ui/base/ui_text.h"
#include "install/ui/wizard/ui_messages.h"

#include <algorithm>

setupDlg::setupDlg() : CPageDlg(IDD_SETUP_DIALOG) {}

setupDlg::~setupDlg() = default;

void setupDlg::loadTexts() {
    m_first = SplitLines(LangText(L"Software_Install_Description"));
    m_second = SplitLines(LangText(L"Software_Install_Description1"));
    guard::WindowDc dc(m_hWnd);
    m_font.reset(CreateUiFont(dc.get(), 93, FW_NORMAL));
}

BOOL setupDlg::OnInitDialog() {
    if (m_background.IsNull())
        m_background.Load(IDB_BACKGROUND);
    if (m_picture.IsNull())
        m_picture.Load(IDB_PICTURE);
    // Centred in the height above the bar: for height 300 and a picture 200 high, y is
    // (300-200-25)/2 = 37.
    m_pictureY = (m_height - m_picture.GetHeight() - 25) / 2;
    m_text = StyleColor(L"TextNormalColor");
    loadTexts();
    m_descX = m_width / 2;
    {
        guard::WindowDc dc(m_hWnd);
        int h1 = TextSize(dc.get(), LangText(L"Software_Install_Description")).cy;
        int h2 = TextSize(dc.get(), LangText(L"Software_Install_Description1")).cy;
        // For h1 = h2 = 16 and height 300, the text starts at (300-96-25)/2 = 89.
        m_descY = (m_height - 3 * (h1 + h2) - 25) / 2;
    }
    RECT bar = {20, std::max(0, m_height - 35), std::max(0, m_width - 20), std::max(0, m_height - 10)};
    m_bar.Create(m_hWnd, bar);
    m_bar.SetImages(IDB_PROGRESS_TRACK_LEFT, IDB_PROGRESS_TRACK_MIDDLE, IDB_PROGRESS_TRACK_RIGHT,
                    IDB_PROGRESS_FILL_LEFT, IDB_PROGRESS_FILL_MIDDLE, IDB_PROGRESS_FILL_RIGHT);
    m_bar.SetRange(0, 100);
    m_bar.SetStep(1);
    // These are wizard coordinates of the page, so the bar paints the matching part of the
    // background.
    m_bar.SetBackground(&m_background, m_left, m_top);
    m_statusX = 25;
    m_statusY = bar.top - 20;
    return TRUE;
}

void setupDlg::SetStatusKey(const std::wstring& key) {
    {
        guard::Lock hold(m_statusLock);
        // A repeated key returns without a repaint, so after WM_REFRESH_TEXTS the step name keeps
        // its old text until another key arrives.
        if (key == m_statusKey)
            return;
        m_statusKey = key;
    }
    if (key != L"Default") {
        std::wstring text = LineForDrawing(LangText(key));
        guard::Lock hold(m_statusLock);
        m_status = text;
    }
    // Before the window exists only the text is stored, and it shows at the page's first paint.
    if (m_hWnd) {
        // The whole width the text may take, so that a shorter text leaves nothing of a longer one.
        RECT r = {m_statusX, m_statusY, std::max(m_statusX, m_width - m_statusX), m_statusY + 20};
        ::InvalidateRect(m_hWnd, &r, TRUE);
    }
}

std::wstring setupDlg::StatusText() const {
    guard::Lock hold(m_statusLock);
    return m_status;
}

LRESULT setupDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    if (msg == WM_REFRESH_TEXTS) {
        loadTexts();
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        *handled = true;
        return 1;
    }
    return CPageDlg::OnMessage(msg, wParam, lParam, handled);
}

void setupDlg::OnPaint(HDC dc) {
    Draw(dc, &m_picture, 20, m_pictureY, m_picture.GetWidth(), m_picture.GetHeight());
    guard::Selected sel(dc, m_font.get());
    ::SetTextColor(dc, m_text);
    int y = m_descY;
    // For width 500, the text starts at x 250 with 235 pixels of room.
    int room = m_width - m_descX - 15; // texts too long for the page wrap instead of being cut
    for (const auto& line : WrapLines(dc, m_first, room)) {
        DrawTextAt(dc, m_descX, y, line);
        y += TextSize(dc, line).cy + 2;
    }
    y += 10;
    for (const auto& line : WrapLines(dc, m_second, room)) {
        DrawTextAt(dc, m_descX, y, line);
        y += TextSize(dc, line).cy + 2;
    }
    std::wstring status = StatusText();
    if (!status.empty())
        DrawTextAt(dc, m_statusX, m_statusY, status);
}
