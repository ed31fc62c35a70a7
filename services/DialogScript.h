// The test script that answers the library's dialogs, and the records of what they showed.
#pragma once

#include <windows.h>

#include <optional>

#include "Lumora.h"

namespace lumora {

// True while a test script is set.
bool ScriptActive();
// The next scripted answer; empty when the script has run out.
std::optional<UINT> NextScriptedAnswer();
// Stores a record and returns its index.
int AddShownDialog(const LUMORA_SHOWN_DIALOG& shown);
void UpdateShownDialogResult(int index, INT_PTR result);
void MarkShownDialogAnswer(int index, bool refused);

} // namespace lumora
