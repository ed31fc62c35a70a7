// The suite's check that every text fits: each dialog template of a program is opened in
// each of the six interface languages, and every static text, button and column header
// of it (and every tab strip) is measured with its own font. New dialogs are held to it:
// a template that no opener showed fails the check.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace text_fit {

struct SOpener {
    const char* name;
    // Shows one or more of the program's windows as the program does. Every dialog and
    // page is measured when its initialisation returns; MeasureNow measures later states.
    std::function<void()> open;
    // For modal dialogs that wait for the user: each top-level dialog gets Cancel once
    // it has been measured.
    bool cancelOnceMeasured = false;
};

// Measures `window` and everything in it now (a sheet after its pages were shown).
void MeasureNow(HWND window);

// Runs every opener in each language, with the script of the shared message box closing
// every box it shows. One line per text that does not fit, and per dialog template of
// `module` that no opener showed in a language; empty when everything fits.
std::vector<std::string> CheckEveryDialog(const char* program, HMODULE module, const std::vector<SOpener>& openers);

// The lines, one per line, for a failure message.
std::string Lines(const std::vector<std::string>& lines);

} // namespace text_fit
