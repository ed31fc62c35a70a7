// Which interface language a user language identifier selects.
#pragma once

#include <cstdint>

namespace lumora {

// One of 0x407, 0x40A, 0x40C, 0x410, 0x413 for the listed sub-languages of German,
// Spanish, French, Italian and Dutch; 0x409 for every other identifier.
uint16_t SelectInterfaceLanguage(uint16_t userLanguage);

} // namespace lumora
