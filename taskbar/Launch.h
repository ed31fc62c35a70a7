// Starting programs, probing them with the exclusion service and telling the user.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace taskbar {

// The taskbar manager's application identifier for the shared message box.
constexpr UINT kApplicationId = 32;

// Text `id` of the program's string table in the current language.
std::string LoadText(UINT id);

// Shows text in the shared message box under the taskbar manager's identifier.
// Returns the button pressed.
int ManagerMessageBox(const std::string& text, UINT style);

// Starts "command arguments" as a new process with its own console and does not wait.
// Returns 0, or the system error code when the process could not be created.
DWORD StartCommand(const std::string& command, const std::string& arguments);

// Starts the program in `path` with " /BOOTUP" through the system's simple program start
// (restored window), without waiting. An empty path starts nothing.
void StartAtBootUp(const std::string& path);

// Asks the exclusion service whether application `id` could start now, without telling
// the user. Returns the service's answer (0xFFFF: it may).
uint16_t ProbeApplication(uint32_t id);

} // namespace taskbar
