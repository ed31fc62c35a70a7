// The suite's message box: caption and icon of the calling program, buttons by style.
#pragma once

#include <string>

#include "LibraryDialog.h"
#include "core/ButtonSets.h"

namespace lumora {

class CMessageBox : public CLibraryDialog {
public:
    CMessageBox(UINT application, std::string text, UINT style);

private:
    BOOL OnInitBox() override;
    bool OnCommand(UINT id, UINT code, HWND control) override;
    void Describe(LUMORA_SHOWN_DIALOG& shown) const override;
    void FitText();

    UINT style_;
    std::string text_;
    std::string caption_;
    UINT icon_ = 0;
    ButtonSet buttons_;
};

} // namespace lumora
