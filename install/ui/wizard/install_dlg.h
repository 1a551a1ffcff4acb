// The wizard window of install (stand-in until the skinned wizard exists).
#pragma once

#include <windows.h>

class CinstallDlg {
public:
    explicit CinstallDlg(HWND parent = nullptr);
    INT_PTR DoModal();

private:
    HWND m_parent;
};
