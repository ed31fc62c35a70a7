// The virtual card program's command line:
//   VirtualCard.exe [/PAGES n] [/PIPE name] [/BANK file] [/SECTIONS 0|1]
// Switches are case-insensitive; n is 1 to 512 pages of 64K words; /SECTIONS 0 serves
// every connection with the data in the frames, as a card without data sections.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "card/CardMemory.h"

namespace card {

struct CardOptions {
    uint32_t pages = kDefaultPages;
    std::string pipeName = "\\\\.\\pipe\\zezar_ud";
    std::string bankFile;  // empty: none
    bool sections = true;  // connections may have a data section
};

// Parses the arguments after the program name. False with a message for the user on a
// switch it does not know, a missing value or a page count out of range.
bool ParseCardOptions(const std::vector<std::string>& args, CardOptions& options, std::string& error);

} // namespace card
