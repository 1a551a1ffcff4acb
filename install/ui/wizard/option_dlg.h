// optionDlg: the second wizard page. In install mode: the destination folder (edit and folder picker)
// and the two shortcut check boxes. In the other modes: a picture, a notice and the driver and
// settings-backup check boxes.
#pragma once

#include "common/scope_guards.h"
#include "install/ui/controls/check_button.h"
#include "install/ui/controls/skin_button.h"
#include "install/ui/controls/white_edit.h"
#include "install/ui/wizard/page_dlg.h"

#include <string>
#include <vector>

class optionDlg : public CPageDlg {
public:
    optionDlg();
    ~optionDlg() override;

    // The destination text, all of it (never cut); false when it is empty.
    bool GetDestinationPath(std::wstring& path) const;
    int FirstChecked() const { return m_check1.GetCheck(); }
    int SecondChecked() const { return m_check2.GetCheck(); }
    kCheckButton& FirstBox() { return m_check1; }
    kCheckButton& SecondBox() { return m_check2; }
    HWND PathEdit() const { return m_path.GetSafeHwnd(); }
    // Puts a folder chosen in the picker into the edit: the folder, a backslash and "AppSubPath".
    void ApplyChosenFolder(const std::wstring& folder);
    // The line under the path that says why Next is disabled; empty hides it.
    void SetReason(const std::wstring& reason);
    const std::wstring& Reason() const { return m_reason; }

protected:
    BOOL OnInitDialog() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) override;
    void OnCommand(int id, int code, HWND control) override;
    void OnPaint(HDC dc) override;

private:
    void createFont();
    void layoutLabel();
    void placeBox(kCheckButton& box, int x, int y);
    void browse();
    void paintPathField(HDC dc);
    void paintReason(HDC dc);

    CxSkinButton m_browse;
    int m_browseX = 0, m_browseY = 0;
    WhiteEdit m_path;
    int m_pathX = 0, m_pathY = 0;
    kCheckButton m_check1;
    kCheckButton m_check2;
    int m_box1X = 0, m_box1Y = 0, m_box2X = 0, m_box2Y = 0;
    CkImage m_picture;
    int m_pictureX = 20, m_pictureY = 0;
    std::wstring m_label;
    std::vector<std::wstring> m_labelLines;
    int m_labelX = 0, m_labelY = 0;
    std::wstring m_reason;
    guard::Font m_font;
    COLORREF m_text = 0;
};
