// In-process tests of a program's windows: the program's own texts in US English over a
// card on a thread, and the shared message box answered by its script with the texts it
// showed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Lumora.h"
#include "TestCard.h"

namespace quadrel_test {

// The card, with this test program's texts (its resources) in US English for the run.
class CProgramTestCard : public CTestCard {
public:
    using CTestCard::CTestCard;
    void SetUp() override {
        CTestCard::SetUp();
        SetHInstance(GetModuleHandleA(nullptr));
        InitAppLanguageFrom(0x409);
    }
};

// The shared message box's buttons, first to third (Yes, No, Cancel in a Yes/No/Cancel box).
constexpr UINT kSharedBoxButton1 = 108, kSharedBoxButton2 = 105, kSharedBoxButton3 = 104;

// A fresh script with these answers; every box after them is closed, and each box shown
// from now on is recorded.
inline void ScriptSharedBoxes(std::vector<UINT> answers = {}) {
    answers.push_back(LUMORA_ANSWER_CLOSE);  // never a null list, which turns the script off
    ScriptDialogAnswers(answers.data(), static_cast<UINT>(answers.size() - 1));
}

// The texts of every shared message box shown since the script was set.
inline std::vector<std::string> SharedBoxTexts() {
    std::vector<std::string> texts;
    for (UINT i = 0; i < GetShownDialogCount(); ++i) {
        LUMORA_SHOWN_DIALOG shown = {};
        if (!GetShownDialog(i, &shown) || shown.dialog != 4098)
            continue;
        for (UINT c = 0; c < shown.controlCount; ++c)
            if (shown.controls[c].id == 106)
                texts.push_back(shown.controls[c].text);
    }
    return texts;
}

} // namespace quadrel_test
