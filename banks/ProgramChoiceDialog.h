// Dialog 226, "Choose MIDI bnk/Prg. Chge.": three drop-down lists of 0 to 127. For an
// instrument the upper one is the MIDI bank and the lower left the program; for a drum
// set the upper one is the set's program and the lower two the key range.
#pragma once

#include <windows.h>

#include <fw/Dialog.h>

namespace tessaly {

class CProgramChoiceDialog : public fw::CDialog {
public:
    explicit CProgramChoiceDialog(bool instrument);
    int Upper() const { return upper_; }
    int LowerLeft() const { return lowerLeft_; }
    int LowerRight() const { return lowerRight_; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    bool instrument_;
    int upper_ = 0;
    int lowerLeft_ = 0;
    int lowerRight_ = 0;
};

} // namespace tessaly
