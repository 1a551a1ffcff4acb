// kCheckButton: the skinned check box; its text may have several lines.
#pragma once

#include "install/ui/controls/box_button.h"

class kCheckButton : public kBoxButton {
public:
    // Images 3007 (size), 3028 / 3030 checked / clear, 3027 / 3029 disabled.
    void SetSkin();

protected:
    void OnAcceptedClick() override;
};
