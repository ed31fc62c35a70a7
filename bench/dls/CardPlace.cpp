// Places a compiled bank into an empty virtual card of the size given, as the card's
// bank-load request does, and prints the slot and the card memory left free.
//   card_place PAGES FILE.94b   (pages of 64K words: 512 is a 64 MB card)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "card/BankPlacement.h"
#include "card/CardMemory.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::atoi(argv[1]) <= 0) {
        std::fprintf(stderr, "usage: %s PAGES FILE.94b\n", argv[0]);
        return 2;
    }
    const std::uint32_t pages = static_cast<std::uint32_t>(std::atoi(argv[1]));
    card::CardMemory memory(pages);
    std::string error;
    const std::uint16_t slot =
        card::LoadBankFile(memory, card::kMapAddress, std::filesystem::path(argv[2]).u16string(), error);
    if (slot > 7) {
        std::printf("%s: not placed in a card of %.1f MB (answer %u%s%s)\n", argv[2], pages / 8.0, slot,
                    error.empty() ? "" : ": ", error.c_str());
        return 1;
    }
    std::printf("%s: placed in slot %u of a card of %.1f MB\n", argv[2], slot, pages / 8.0);
    return 0;
}
