// The one routine every message of Brisane.dll goes through: the program's routine when it
// set one, else the shared message box with the exclamation icon.
#pragma once

#include <string>

#include "Brisane.h"

namespace brisane {

void ShowToolkitMessage(const std::string& text);
void SetMessageRoutine(BRISANEMESSAGEPROC routine);

} // namespace brisane
