/*
 * Passes the sheet's activate, apply and cancel calls to the main window as the console's own
 * messages.
 */
#include "PresetPage.h"

#include "Messages.h"

namespace ravelo {

bool CPresetPage::OnSetActive() {
    console_.SendToMain(UM_ENABLESAVE, 1);
    return true;
}

bool CPresetPage::OnApply() {
    console_.SendToMain(UM_SAVEPRESET);
    return false;
}

bool CPresetPage::OnQueryCancel() { return console_.SendToMain(UM_ASKSAVEMODIFIED) != 0; }

} // namespace ravelo
