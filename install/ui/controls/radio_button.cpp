/*
 * Gives the radio button its skin images and, on an accepted click, unchecks the other checked
 * members of its group before checking itself.
 */
#include "install/ui/controls/radio_button.h"

#include "install/res/resource.h"

void kRadioButton::SetSkin() {
    SetImages(IDB_CHECK_SIZE, IDB_RADIO_ON, IDB_RADIO_OFF, IDB_RADIO_ON_DISABLED, IDB_RADIO_OFF_DISABLED);
}

void kRadioButton::OnAcceptedClick() {
    // A button that is already selected, or one with no group, ignores the click, so clicking
    // cannot clear a radio button.
    if (checked_ == 1 || !group_)
        return;
    for (int i = 0; i < groupCount_; ++i) {
        kRadioButton* member = group_[i];
        if (member && member != this && member->checked_ == 1) {
            member->SetCheck(0);
            if (member->m_hWnd)
                ::UpdateWindow(member->m_hWnd);
        }
    }
    SetCheck(1);
}
