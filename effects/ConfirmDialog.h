// Dialog 198: "Please confirm deletion" of one preset, with Yes, No, Cancel and "Yes for
// ALL" (disabled when only one preset is to go). Ends with IDYES, IDNO, IDCANCEL or
// IDC_BUTTON_YES_ALL.
#pragma once

#include <string>

#include <fw/Dialog.h>

namespace ravelo {

class CConfirmDialog : public fw::CDialog {
public:
    CConfirmDialog(std::string question, bool several);

protected:
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;

private:
    std::string question_;
    bool several_;
};

} // namespace ravelo
