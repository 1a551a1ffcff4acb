/*
 * Implements the options page, whose layout depends on InstallFlag. When it is 1 the page shows a
 * folder button, a path edit prefilled from the configured folder and sub-path, a label and two
 * checked shortcut boxes; otherwise it shows a picture, a notice and two unchecked boxes. Each
 * edit of the path is reported to the parent window with WM_PATH_CHANGED; the parent reads the
 * path back through GetDestinationPath and shows why it is refused through SetReason. OnPaint
 * draws the field, the reason line and the wrapped label, and moves the boxes down when the label
 * reaches them.
 */
#include "install/ui/wizard/option_dlg.h"

#include "common/paths.h"
#include "common/scope_guards.h"
#include "install/app/run_state.h"
#include "install/config/tiny_lua.h"
#include "install/engine/destination_rule.h"
#include "install/res/resource.h"
#include "install/ui/base/ui_text.h"
#include "install/ui/wizard/ui_messages.h"

#include <shlobj.h>

#include <algorithm>
#include <cerrno>
#include <direct.h>

optionDlg::optionDlg() : CPageDlg(IDD_OPTION_DIALOG) {}

optionDlg::~optionDlg() = default;

// Created again on each WM_REFRESH_TEXTS so that the font suits the new language.
void optionDlg::createFont() {
    guard::WindowDc dc(m_hWnd);
    m_font.reset(CreateUiFont(dc.get(), 93, FW_NORMAL));
}

bool optionDlg::GetDestinationPath(std::wstring& path) const {
    // False, with path untouched, both before the edit exists and when it is empty, so a caller
    // cannot tell the two apart.
    if (!m_path.GetSafeHwnd())
        return false;
    const int length = ::GetWindowTextLengthW(m_path.GetSafeHwnd());
    if (length <= 0)
        return false;
    // One extra character for the terminator GetWindowTextW writes; the count it returns, not the
    // buffer size, sets the result's length.
    std::wstring buffer(static_cast<size_t>(length) + 1, L'\0');
    const int n = ::GetWindowTextW(m_path.GetSafeHwnd(), &buffer[0], length + 1);
    if (n <= 0)
        return false;
    path.assign(buffer.c_str(), static_cast<size_t>(n));
    return true;
}

void optionDlg::SetReason(const std::wstring& reason) {
    // An unchanged reason causes no repaint, so the parent may call this on every edit.
    if (reason == m_reason)
        return;
    m_reason = reason;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void optionDlg::placeBox(kCheckButton& box, int x, int y) {
    MoveTo(box.GetSafeHwnd(), x, y);
    // The box draws its slice of the page background from the page's own offset plus its position,
    // so both must move together.
    box.SetBackgroundPosition(m_left + x, m_top + y);
    ::InvalidateRect(box.GetSafeHwnd(), nullptr, FALSE);
}

void optionDlg::layoutLabel() {
    m_labelLines = SplitLines(m_label);
    // Only the folder layout places the label from the browse button; the other layout sets the
    // position itself after this call.
    if (InstallFlag != 1)
        return;
    guard::WindowDc dc(m_hWnd);
    int h = TextSize(dc.get(), m_label).cy;
    m_labelX = m_browseX + 5;
    // Lines stack upward to end just above the button, each h+2 high and clamped at 0: button at y
    // 75 and two lines with h 16 start at 75-36 = 39.
    m_labelY = std::max(0, m_browseY - (h + 2) * static_cast<int>(m_labelLines.size()));
}

BOOL optionDlg::OnInitDialog() {
    createFont();
    m_text = StyleColor(L"TextNormalColor");
    // A background given to the page before initialization is kept.
    if (m_background.IsNull())
        m_background.Load(IDB_BACKGROUND);
    m_browse.Attach(IDC_BROWSE_BUTTON, m_hWnd);
    m_browse.onClick = [this] { browse(); };
    m_browse.SetImages(IDB_FOLDER, IDB_FOLDER, IDB_FOLDER, IDB_FOLDER);
    m_browse.SetKey(L"");
    m_path.Attach(IDC_PATH_EDIT, m_hWnd);
    m_check1.Attach(IDC_OPTION_CHECK1, m_hWnd);
    m_check2.Attach(IDC_OPTION_CHECK2, m_hWnd);
    m_check1.SetSkin();
    m_check2.SetSkin();

    if (InstallFlag == 1) {
        // At page width 600 with a 40-pixel button, the button sits at x 100, the edit at 145 and,
        // with the same margin on the right, 310 wide.
        m_browseX = m_width / 6;
        m_browseY = m_height / 4;
        MoveSized(m_browse.GetSafeHwnd(), m_browseX, m_browseY, m_browse.Width(), m_browse.Height());
        m_pathX = m_browseX + m_browse.Width() + 5;
        m_pathY = m_browseY + 10;
        MoveSized(m_path.GetSafeHwnd(), m_pathX, m_pathY, m_width - 2 * m_pathX, 20);
        // Longer text could never be accepted (the destination rule refuses it): it cannot be typed.
        ::SendMessageW(m_path.GetSafeHwnd(), EM_SETLIMITTEXT, kMaxDestinationChars, 0);
        std::wstring path = paths::Join(ConfigValue(L"DefaultInstallDir"), ConfigValue(L"AppSubPath"));
        ::SetWindowTextW(m_path.GetSafeHwnd(), path.c_str());
        ::SendMessageW(m_path.GetSafeHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(m_font.get()), TRUE);
        m_path.SetTextColor(m_text);
        m_path.SetInputBlocked(false);

        m_label = LangText(L"InstallOption_SelectDirLabel");
        layoutLabel();

        m_check1.SetKey(L"InstallOption_CreateDeskShortCut");
        m_check1.SetCheck(1);
        m_box1X = m_pathX;
        m_box1Y = m_browseY + 50;
        m_check2.SetKey(L"InstallOption_CreateStartMenuShortcut");
        m_check2.SetCheck(1);
        m_box2X = m_pathX;
        // The second box sits 10 pixels below the first.
        m_box2Y = m_box1Y + m_check1.Height() + 10;
    } else {
        ::ShowWindow(m_browse.GetSafeHwnd(), SW_HIDE);
        ::ShowWindow(m_path.GetSafeHwnd(), SW_HIDE);
        m_picture.Load(IDB_PICTURE);
        m_pictureX = 20;
        // The picture is vertically centred near the left edge; the notice starts halfway across
        // and halfway down to the picture's top.
        m_pictureY = (m_height - m_picture.GetHeight()) / 2;
        m_label = LangText(L"Please_Plug_Device");
        layoutLabel();
        m_labelX = m_width / 2;
        m_labelY = m_pictureY / 2;
        // Box text stays inside the right half, less the 10-pixel indent and 45 pixels more.
        m_check1.SetMaxTextWidth(m_width - (m_width / 2 + 10) - 45);
        m_check2.SetMaxTextWidth(m_width - (m_width / 2 + 10) - 45);
        m_check1.SetKey(L"Is_Uninstall_Driver");
        m_check1.SetCheck(0);
        m_box1X = m_width / 2 + 10;
        m_box1Y = m_picture.GetHeight() / 6 + m_pictureY;
        m_check2.SetKey(L"IS_Sure_Backup_Files");
        m_check2.SetCheck(0);
        m_box2X = m_box1X;
        m_box2Y = m_box1Y + m_check1.Height() + 10;
    }
    for (kCheckButton* box : {&m_check1, &m_check2}) {
        box->SetTextColor(m_text);
        box->SetBackground(&m_background, 0, 0);
    }
    placeBox(m_check1, m_box1X, m_box1Y);
    placeBox(m_check2, m_box2X, m_box2Y);
    return TRUE;
}

LRESULT optionDlg::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) {
    // Rebuilds the font and the texts for the new language; the second box is moved because the
    // first box's height may change with its text. Returning 1 marks the message handled.
    if (msg == WM_REFRESH_TEXTS) {
        createFont();
        ::SendMessageW(m_path.GetSafeHwnd(), WM_SETFONT, reinterpret_cast<WPARAM>(m_font.get()), TRUE);
        m_check1.SetKey(L"InstallOption_CreateDeskShortCut");
        m_check2.SetKey(L"InstallOption_CreateStartMenuShortcut");
        m_box2Y = m_box1Y + m_check1.Height() + 10;
        placeBox(m_check2, m_box2X, m_box2Y);
        m_label = LangText(L"InstallOption_SelectDirLabel");
        layoutLabel();
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        *handled = true;
        return 1;
    }
    return CPageDlg::OnMessage(msg, wParam, lParam, handled);
}

void optionDlg::OnCommand(int id, int code, HWND) {
    // The parent checks the path again on every keystroke, and the repaint keeps the reason line
    // current.
    if (id == IDC_PATH_EDIT && code == EN_CHANGE) {
        ::SendMessageW(::GetParent(m_hWnd), WM_PATH_CHANGED, 0, 0);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }
}

void optionDlg::ApplyChosenFolder(const std::wstring& folder) {
    std::wstring path = folder;
    // A backslash is added only when missing, so a drive root does not get a doubled one before
    // the sub-path.
    if (path.empty() || path.back() != L'\\')
        path += L'\\';
    path += ConfigValue(L"AppSubPath");
    // Not cut to the edit's limit: a folder too deep is shown whole, and the reason line says why it
    // cannot be used.
    ::SetWindowTextW(m_path.GetSafeHwnd(), path.c_str());
}

void optionDlg::browse() {
    // COM stays initialized for the picker's lifetime and is released by the guard on return.
    guard::ComInit com;
    BROWSEINFOW bi = {};
    bi.hwndOwner = m_hWnd;
    // In the user's language; a product script without the key keeps the picker's former title.
    const std::wstring title = LangTextOr(L"Browse_Folder_Title", L"\x6D4F\x89C8\x6587\x4EF6\x5939");
    bi.lpszTitle = title.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_VALIDATE; // 0x0031
    wchar_t folder[MAX_PATH] = {};
    {
        PIDLIST_ABSOLUTE pidl = ::SHBrowseForFolderW(&bi);
        // The item list is freed whether or not a path could be read; cancelling or picking a
        // non-file-system item leaves the path unchanged.
        guard::CoTaskMem owned(pidl);
        if (!pidl || !::SHGetPathFromIDListW(pidl, folder))
            return;
    }
    // Entering the folder confirms it is reachable, and it also changes the process's working
    // directory.
    if (_wchdir(folder) != 0) {
        int err = errno;
        std::wstring text = err == ENOENT   ? std::wstring(L"Unable to locate the directory: ") + folder
                            : err == EINVAL ? std::wstring(L"Invalid buffer.")
                                            : std::wstring(L"Unknown error.");
        ::MessageBoxW(m_hWnd, text.c_str(), L"Error", MB_OK | MB_ICONERROR);
        return;
    }
    ApplyChosenFolder(folder);
}

// The borderless edit stands on a white field with a thin frame, so that the path reads as something
// to type into; the field's height matches the browse button beside it.
void optionDlg::paintPathField(HDC dc) {
    RECT edit = WindowRectInParent(m_path.GetSafeHwnd());
    guard::GdiObject pen(::CreatePen(PS_SOLID, 1, RGB(0xB9, 0xC6, 0xBF)));
    guard::GdiObject brush(::CreateSolidBrush(::GetSysColor(COLOR_WINDOW)));
    guard::Selected selPen(dc, pen.get());
    guard::Selected selBrush(dc, brush.get());
    ::RoundRect(dc, edit.left - 4, edit.top - 6, edit.right + 4, edit.bottom + 2, 5, 5);
}

// Why Next is disabled, in one short line between the path field and the first check box, in the
// width of the path field (a longer reason is cut with an ellipsis rather than spill over the boxes).
void optionDlg::paintReason(HDC dc) {
    RECT edit = WindowRectInParent(m_path.GetSafeHwnd());
    guard::GdiObject font(CreateUiFont(dc, 80, FW_NORMAL));
    guard::Selected sel(dc, font.get());
    ::SetTextColor(dc, RGB(0xC4, 0x2B, 0x1C));
    // The line runs from just under the field to just above the first box, ending 15 pixels before
    // the right edge.
    RECT line = {edit.left - 4, edit.bottom + 4, m_width - 15, m_box1Y - 1};
    ::DrawTextW(dc, m_reason.c_str(), static_cast<int>(m_reason.size()), &line,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void optionDlg::OnPaint(HDC dc) {
    // The picture layout has no path field and never shows a reason.
    if (InstallFlag != 1)
        Draw(dc, &m_picture, m_pictureX, m_pictureY, m_picture.GetWidth(), m_picture.GetHeight());
    else
        paintPathField(dc);
    if (InstallFlag == 1 && !m_reason.empty())
        paintReason(dc);
    guard::Selected sel(dc, m_font.get());
    ::SetTextColor(dc, m_text);
    int y = m_labelY;
    // Wrapped to the width left after the label's x and a 15-pixel margin.
    for (const auto& line : WrapLines(dc, m_labelLines, m_width - m_labelX - 15)) {
        DrawTextAt(dc, m_labelX, y, line);
        y += TextSize(dc, line).cy + 2;
    }
    // A long notice pushes the check boxes down so that they never overlap it.
    if (y > m_box1Y) {
        // The boxes move during paint, and the second then sits directly below the first, without
        // the 10-pixel gap.
        m_box1Y = y;
        m_box2Y = m_box1Y + m_check1.Height();
        placeBox(m_check1, m_box1X, m_box1Y);
        placeBox(m_check2, m_box2X, m_box2Y);
    }
}
