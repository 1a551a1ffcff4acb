/*
 * Gives the check box its skin images and flips its check on each accepted click: any state other
 * than 1 becomes 1.
 */
#include "install/ui/controls/check_button.h"

#include "install/res/resource.h"

void kCheckButton::SetSkin() {
    SetImages(IDB_CHECK_SIZE, IDB_CHECK_ON, IDB_CHECK_OFF, IDB_CHECK_ON_DISABLED, IDB_CHECK_OFF_DISABLED);
}

void kCheckButton::OnAcceptedClick() {
    SetCheck(checked_ == 1 ? 0 : 1);
}
