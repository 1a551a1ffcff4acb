// kRadioButton: the skinned radio button, one of a group in which one member is selected; its text
// wraps like the check box's.
#pragma once

#include "install/ui/controls/box_button.h"

class kRadioButton : public kBoxButton {
public:
    // Images 3007 (size), 3032 / 3034 selected / not, 3031 / 3033 disabled.
    void SetSkin();
    // The buttons that belong together (this one among them).
    void SetGroup(kRadioButton** members, int count) {
        group_ = members;
        groupCount_ = count;
    }

protected:
    void OnAcceptedClick() override;

private:
    kRadioButton** group_ = nullptr;
    int groupCount_ = 0;
};
