/*
 * Draws the wizard's stage strip as four equal columns with one name each. The current page's name
 * is drawn in the highlight colour, and a thin bar fills a segment under that column. StageKeys
 * picks the names from InstallFlag. WM_SET_STEP changes the page and step value, recomputes the
 * segment and repaints. OnPaint shrinks the font until the widest name fits its column.
 */
#include "install/ui/wizard/step_dlg.h"

#include "common/scope_guards.h"
#include "install/app/run_state.h"
#include "install/config/localization.h"
#include "install/res/resource.h"
#include "install/ui/base/ui_text.h"
#include "install/ui/wizard/ui_messages.h"

#include <algorithm>

CStepDlg::CStepDlg() : CPageDlg(IDD_STEP_DIALOG) {}

const wchar_t* const* CStepDlg::StageKeys() {
    static const wchar_t* const install[4] = {L"Welcome_Label", L"OptionIcon_Label", L"Install_Label",
                                              L"Finish_Label"};
    static const wchar_t* const removal[4] = {L"Welcome_Label", L"OptionIcon_Label", L"UnInstall_Label",
                                              L"Finish_Label"};
    switch (InstallFlag) {
    case 1:
    case 2:
        return install;
    case 0:
    case 3:
        return removal;
    // Other flags give nullptr, and OnPaint then leaves only the background.
    default:
        return nullptr;
    }
}

BOOL CStepDlg::OnInitDialog() {
    RECT bar = {0, std::max(0, m_height - 17), std::max(0, m_width), std::max(0, m_height - 5)};
    m_bar.Create(m_hWnd, bar);
    m_bar.SetImages(IDB_STEP_TRACK_LEFT, IDB_STEP_TRACK_MIDDLE, IDB_STEP_TRACK_RIGHT, IDB_STEP_FILL_LEFT,
                    IDB_STEP_FILL_MIDDLE, IDB_STEP_FILL_RIGHT);
    m_bar.SetRange(0, 100);
    m_bar.SetStep(1);
    m_bar.SetBackground(&m_background, m_left, m_top);
    computeSegment();
    applySegment();
    m_highlight = StyleColor(L"LabelTextHighColor");
    m_normal = StyleColor(L"TextNormalColor");
    return TRUE;
}

void CStepDlg::computeSegment() {
    // With the default step value 100 and page p, this fills 25p-20 to 25p-5 percent, inside the
    // p-th quarter: page 1 gives 5 to 20, page 4 gives 80 to 95. Through the integer division,
    // step values below 100 count as 0.
    int a = (m_stepValue / 100 + m_page) * 25;
    m_fillEnd = a - 30;
    m_fillStart = a - 45;
}

void CStepDlg::applySegment() {
    m_bar.SetPositions(m_fillStart, m_fillEnd);
}

LRESULT CStepDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    if (msg == WM_SET_STEP) {
        m_page = static_cast<int>(wParam);
        m_stepValue = static_cast<int>(lParam);
        computeSegment();
        applySegment();
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        *handled = true;
        return 1;
    }
    return CPageDlg::OnMessage(msg, wParam, lParam, handled);
}

void CStepDlg::OnPaint(HDC dc) {
    // Positions set through Bar() are replaced by the segment at the next paint.
    applySegment();
    const wchar_t* const* keys = StageKeys();
    if (!keys)
        return;
    const std::wstring& lang = CurrentLanguage();
    std::wstring face = (lang == L"cn" || lang == L"zh_TW") ? std::wstring(L"\x9ED1\x4F53") : UiFontFace();
    int column = m_width / 4;
    std::wstring names[4];
    for (int i = 0; i < 4; ++i)
        names[i] = LineForDrawing(LangText(keys[i]));
    // A name wider than its column (a long word of some language) makes all four a little smaller, so
    // that none reaches into its neighbour's column.
    int tenths = 120;
    guard::GdiObject font(CreateUiFont(dc, tenths, FW_SEMIBOLD, face, PROOF_QUALITY));
    for (int attempt = 0; attempt < 4; ++attempt) {
        int widest = 0;
        {
            guard::Selected probe(dc, font.get());
            for (const auto& name : names)
                widest = std::max(widest, static_cast<int>(TextSize(dc, name).cx));
        }
        if (widest <= column - 4 || tenths <= 70)
            break;
        // Scaled by how far the widest name overshoots: column 120 and widest 160 give 120*116/160
        // = 87 tenths, never below 70. The next attempt measures again.
        tenths = std::max(70, tenths * (column - 4) / widest);
        font = guard::GdiObject(CreateUiFont(dc, tenths, FW_SEMIBOLD, face, PROOF_QUALITY));
    }
    guard::Selected sel(dc, font.get());
    SIZE sizes[4];
    int tallest = 0;
    for (int i = 0; i < 4; ++i) {
        sizes[i] = TextSize(dc, names[i]);
        tallest = std::max(tallest, static_cast<int>(sizes[i].cy));
    }
    // For height 60 and names 20 high, y is (60-20-15)/2 = 12, and at least 1.
    int y = std::max(1, (m_height - tallest - 15) / 2);
    for (int i = 0; i < 4; ++i) {
        ::SetTextColor(dc, i == m_page - 1 ? m_highlight : m_normal);
        RECT room = {i * column, 0, (i + 1) * column, m_height}; // a name must not reach into its neighbour's
        // Centred in its column; a name still wider than the column starts left of it and is
        // clipped by room.
        DrawTextAt(dc, i * column + (column - sizes[i].cx) / 2, y, names[i], &room);
    }
}
