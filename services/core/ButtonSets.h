// The shared message box's buttons for each box style.
#pragma once

#include <cstdint>

namespace lumora {

// One of the box's three buttons: its text number (0: hidden) and the result it returns.
struct BoxButton {
    unsigned text;
    int result;
};

// Butt1, Butt2 and Butt3 in that order.
struct ButtonSet {
    BoxButton buttons[3];
};

// The style is compared whole: any value but 0 to 5 (including a style with icon flags)
// gives the single OK button.
ButtonSet ButtonSetForStyle(uint32_t style);

} // namespace lumora
