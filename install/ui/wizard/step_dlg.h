// CStepDlg: the strip across the top of the wizard naming its four stages; the current stage's name is
// highlighted and a thin bar under the names fills the segment below it.
#pragma once

#include "install/ui/controls/skin_progress.h"
#include "install/ui/wizard/page_dlg.h"

#include <string>

class CStepDlg : public CPageDlg {
public:
    CStepDlg();
    // Start values before creation: the page and the step value.
    void SetStart(int page, int stepValue) {
        m_page = page;
        m_stepValue = stepValue;
    }
    int CurrentPage() const { return m_page; }
    int FillStart() const { return m_fillStart; }
    int FillEnd() const { return m_fillEnd; }
    xSkinProgress& Bar() { return m_bar; }
    // The four stage keys of the current run mode (empty outside modes 0 to 3).
    static const wchar_t* const* StageKeys();

protected:
    BOOL OnInitDialog() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) override;
    void OnPaint(HDC dc) override;

private:
    void computeSegment();
    void applySegment();

    xSkinProgress m_bar;
    int m_page = 1;
    int m_stepValue = 100;
    int m_fillStart = 0;
    int m_fillEnd = 0;
    COLORREF m_highlight = 0;
    COLORREF m_normal = 0;
};
