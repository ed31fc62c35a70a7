// What the Bank Downloader page shows: the slot and start-up rows, the memory figures,
// and the routing of a bank file to the page that handles its kind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "cardmodel/BankCaps.h"
#include "common/Text.h"
#include "format/Message.h"

namespace tessaly {

// The slot records come from the card model's reader of the library's record.
using cardmodel::SCardCaps;
using cardmodel::SSlotRecord;

// Widths of the slot list's columns (name, priority, size) in a list `width` pixels
// wide: half minus 10, a quarter minus 5 and a quarter plus 5, then each column widened
// to what its header needs (`needed`: its text and margins). The priority and size
// columns take their room from the name column, as far as the name's own header allows.
std::array<int, 3> SlotColumnWidths(int width, const std::array<int, 3>& needed);

// The three texts of a slot row.
struct SSlotRow {
    std::string name;
    std::string priority;
    std::string size;
};
SSlotRow FormatSlotRow(int slot, const SSlotRecord& record);

// The start-up list's text for a slot's configured name: none for "None", the given
// default bank text for "Reserved", else the file name first and its folder after it in
// brackets, so a list too narrow for the whole path still shows which bank it is.
std::optional<std::string> StartupRowText(const std::string& name, const std::string& reservedText);

struct SMemoryFigures {
    std::string used;
    std::string freeText;
    std::string total;
    std::string percent;
    int position = 0;  // progress bar, 0-100
};
SMemoryFigures FormatMemory(uint32_t total, uint32_t freeBytes);
// The figures when the card's memory could not be read: marked unknown, the bar empty.
SMemoryFigures UnknownMemory();

using toolkit::Format;

// Lower-cased copy (ASCII).
using common::Lower;

// Which pages a bank file goes to: by substring of the lower-cased path.
struct SRoute {
    bool downloader = false;  // contains "94b"
    bool compiler = false;    // contains "94l" or "94k"
};
SRoute RouteBankFile(const std::string& path);

// The extension of a path's file name, without its dot ("" when it has none), and the
// file name without its folder and extension.
std::string FileExtension(const std::string& path);
std::string FileStem(const std::string& path);

// The road a chosen file takes on the Bank Downloader page, by its lower-cased extension;
// a SoundFont (".sf2") takes the DLS road, which the toolkit converts alike.
enum class ELoadRoad { None, CompiledBank, Dls, Rmi };
ELoadRoad RoadOf(const std::string& path);

// The proposed name of a bank extracted from a DLS file: "94b" in place of the last
// three characters.
std::string ExtractedBankName(const std::string& dlsFileName);

} // namespace tessaly
