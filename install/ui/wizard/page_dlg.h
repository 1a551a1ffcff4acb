// Common part of the wizard's pages and its step indicator: a child dialog placed at its rectangle in
// the wizard window that paints the part of the window background lying under it.
#pragma once

#include "install/ui/base/window.h"
#include "install/ui/skin/k_image.h"

class CPageDlg : public CDialogBase {
public:
    explicit CPageDlg(UINT templateId) : CDialogBase(templateId) { PaintsItself(); }

    // The page's rectangle in the wizard window; set before Create.
    void SetPageRect(int left, int top, int right, int bottom);
    // Creates the page as a hidden child of the wizard at its rectangle.
    BOOL CreatePage(HWND wizard);
    void Show(bool show);

    int PageWidth() const { return m_width; }
    int PageHeight() const { return m_height; }
    int PageLeft() const { return m_left; }
    int PageTop() const { return m_top; }

protected:
    void DoPaint(HDC dc, const RECT& rect) override;
    // Paints the page into dc (a buffer of the page's size); the background is already drawn.
    virtual void OnPaint(HDC dc) = 0;
    void paintBackground(HDC dc);

    CkImage m_background;
    int m_width = 0, m_height = 0, m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
};
