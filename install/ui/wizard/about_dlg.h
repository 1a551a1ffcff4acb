// The about box (dialog 100), opened from the wizard's system menu.
#pragma once

#include "install/ui/base/window.h"

class CAboutDlg : public CDialogBase {
public:
    CAboutDlg();

protected:
    BOOL OnInitDialog() override;
};
