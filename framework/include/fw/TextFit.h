// Whether the texts of a window's controls fit in them, measured with each control's own
// font: static texts, buttons, check boxes, radio buttons, group boxes, list view column
// headers and tab strips. And which dialog template a framework window was made from.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace fw {

struct STextMisfit {
    HWND control = nullptr;
    int controlId = 0;
    std::string kind;  // "static", "button", "check box", "group box", "column header", "tab strip"
    std::string text;  // as the control holds it, access-key ampersands included
    int needed = 0;    // pixels the text takes in the measured direction
    int available = 0;
    bool height = false;  // the text is too tall (it wraps into more lines than shown)
};

// Every visible control below `window` (at any depth) whose text does not fit. Controls
// without the WS_VISIBLE style, owner-drawn ones, pictures and statics that shorten
// their text with an ellipsis on purpose are left out. Pages a sheet has not shown are
// measured too: their texts are shown as soon as their tab is chosen.
std::vector<STextMisfit> FindTextMisfits(HWND window);

// The dialog template a framework dialog or property page was made from (0 for any
// other window); `module`, when given, receives the template's module.
UINT TemplateOf(HWND window, HMODULE* module = nullptr);

// Records the template of a window the framework did not create from it (the child
// template a common dialog runs), so that TemplateOf knows it.
void SetTemplateOf(HWND window, HINSTANCE module, UINT templateId);

} // namespace fw
