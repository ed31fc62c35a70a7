// Values of the product key shared by every program of the suite.
#pragma once

#include <string>

namespace lumora {

// "SOFTWARE\\Torvane Corporation\\Quadrel Series", or the key a test chose.
std::string ProductKey();
// "No Protection" present and non-zero.
bool ProtectionOff();
// "Driver Name", "Ondrix" when absent.
std::string DriverName();
// The about box's "Web Address" and "Credit Line", else the library's own texts.
std::string WebAddress();
std::string CreditLine();

} // namespace lumora
