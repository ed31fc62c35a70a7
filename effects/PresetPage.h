// What the Effects, Equaliser and Surround pages share: Save saves the current preset
// once (the first of them that exists answers and keeps the sheet open), the page's
// activation gives the Save button its enabled look, and Quit asks the ask-if-modified
// guard. A page adds its own refusals before these.
#pragma once

#include <windows.h>

#include <fw/PropertyPage.h>

#include "Console.h"

namespace ravelo {

class CPresetPage : public fw::CPropertyPage {
public:
    CPresetPage(UINT templateId, CConsole& console) : CPropertyPage(templateId), console_(console) {}

protected:
    bool OnSetActive() override;
    bool OnApply() override;
    bool OnQueryCancel() override;

    CConsole& console_;
};

} // namespace ravelo
