// setupDlg: the progress page shown while the engine works: a picture, two description texts, the name
// of the current step and the skinned progress bar that the progress ticker moves.
#pragma once

#include "common/scope_guards.h"
#include "install/ui/controls/skin_progress.h"
#include "install/ui/wizard/page_dlg.h"

#include <string>
#include <vector>

class setupDlg : public CPageDlg {
public:
    setupDlg();
    ~setupDlg() override;

    // Shows the localized text of key as the step name; "Default" only repaints. Safe from any thread.
    void SetStatusKey(const std::wstring& key);
    std::wstring StatusText() const;
    xSkinProgress& Bar() { return m_bar; }

protected:
    BOOL OnInitDialog() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled) override;
    void OnPaint(HDC dc) override;

private:
    void loadTexts();

    CkImage m_picture;
    int m_pictureY = 0;
    std::vector<std::wstring> m_first, m_second;
    int m_descX = 0;
    int m_descY = 0;
    mutable guard::CriticalSection m_statusLock; // the ticker writes the status, painting reads it
    std::wstring m_statusKey;
    std::wstring m_status;
    int m_statusX = 25;
    int m_statusY = 0;
    COLORREF m_text = 0;
    guard::Font m_font;
    xSkinProgress m_bar;
};
