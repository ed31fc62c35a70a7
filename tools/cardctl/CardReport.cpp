/*
 * Turns card data into plain text for a terminal, and turns typed numbers back into values. Each
 * formatter works from its arguments alone and builds a string by appending small pieces made with
 * the local Printf, so calls need no order and leave nothing behind. Raw words are first decoded
 * through the card model, while journal entries and snapshots arrive already structured. Bad input
 * is reported in the text itself, as with a short map, except in ParseNumber, which answers with a
 * bool.
 */
#include "CardReport.h"

#include <cstdarg>
#include <cstdio>

#include "CardDeviceRequests.h"
#include "cardmodel/DeviceRequests.h"
#include "cardmodel/MemoryMap.h"

namespace cardctl {

using namespace cardmodel;

namespace {

// Formats into a fixed 512-byte buffer; vsnprintf cuts longer text at 511 characters and still
// terminates it. Callers therefore print one short piece at a time and append it.
std::string Printf(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

std::string Hex(const std::vector<uint8_t>& bytes, size_t limit) {
    std::string text;
    // Stops at the limit, with a space before each byte but the first: 01 00 02 with limit 2 gives
    // "01 00 ...".
    for (size_t i = 0; i < bytes.size() && i < limit; ++i)
        text += Printf("%s%02X", i ? " " : "", bytes[i]);
    if (bytes.size() > limit)
        text += " ...";
    return text;
}

char Printable(uint32_t c) {
    return c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
}

} // namespace

const char* RequestName(uint32_t code) {
    struct Name { uint32_t code; const char* name; };
    static const Name names[] = {
        {kRequestBootstrap, "firmware bootstrap"},     {kRequestFirmwareLength, "firmware length"},
        {kRequestFirmwarePiece, "firmware piece"},     {kRequestFirmwareEnd, "firmware end"},
        {kRequestReadBlock, "read block"},             {kRequestWriteBlock, "write block"},
        {kRequestCommand, "command"},                  {kRequestCommandAc, "command with extra"},
        {kRequestGetMapAddress, "get map address"},    {kRequestSetMapAddress, "set map address"},
        {kRequestMainVolume, "main volume"},           {kRequestAuxVolume, "aux volume"},
        {kRequestPitch, "pitch"},                      {kRequestFilter, "filter"},
        {kRequestBankLoad, "bank load"},
        {card::kDeviceOpen, "device open"},            {card::kDeviceClose, "device close"},
    };
    for (const Name& n : names)
        if (n.code == code)
            return n.name;
    // The journal prints the numeric code beside this name, so an unlisted request can still be
    // identified.
    return "unknown";
}

std::string FormatMap(const std::vector<uint16_t>& words) {
    // The decoders below take bare pointers without a length, so this check is what keeps them
    // inside the vector: 192 + 40 = 232 words are needed.
    if (words.size() < kMapWords + kBankTableWords)
        return "incomplete map\n";
    const MemoryMap map = MemoryMap::FromWords(words.data());
    // A page is 65536 words, hence the shift by 16: 262144 words are 4 pages.
    std::string text = Printf("memory size %u words (%u pages)\n", map.MemorySize(), map.MemorySize() >> 16);
    text += "entry  type    start     words     name\n";
    const size_t end = map.EndIndex();
    // Entry 0 is left out of the listing. The bound on kMapEntries matters when there is no end
    // marker, because end then equals kMapEntries and map[end] would lie past the table.
    for (size_t i = 1; i < kMapEntries && i <= end; ++i) {
        const MapEntry& e = map[i];
        // The end marker has a start but no length, so its words column stays blank.
        if (i == end) {
            text += Printf("%5u  0x%04X  0x%06X            %s\n", static_cast<unsigned>(i), e.type, e.address, BlockTypeName(e.type).c_str());
            break;
        }
        const uint32_t blockEnd = map.BlockEnd(i);
        // Unsigned subtraction would wrap for an entry whose end lies below its start, so such an
        // entry shows length 0.
        const uint32_t length = blockEnd >= e.address ? blockEnd - e.address : 0;
        text += Printf("%5u  0x%04X  0x%06X  0x%06X  %s\n", static_cast<unsigned>(i), e.type, e.address, length,
                       BlockTypeName(e.type).c_str());
    }
    if (end == kMapEntries)
        text += "no end marker\n";
    const BankTable banks = BankTableFromWords(words.data() + kMapWords);
    for (size_t s = 0; s < kBankSlots; ++s)
        text += Printf("slot %u  %-8s  priority %u\n", static_cast<unsigned>(s), SlotName(banks[s]).c_str(), banks[s].priority);
    return text;
}

std::string SlotName(const BankSlot& slot) {
    std::string name;
    // Characters are packed low half first and low byte first: nameLow 0x00004D47 gives 0x47 'G',
    // then 0x4D 'M'. Zero bytes are skipped rather than ending the name, so characters after a gap
    // close up. Eight characters at most, which fits the %-8s column.
    for (uint32_t half : {slot.nameLow, slot.nameHigh})
        for (int b = 0; b < 4; ++b)
            if (const uint32_t c = half >> (8 * b) & 0xFF)
                name += Printable(c);
    return name.empty() ? "-" : name;
}

std::string FormatDump(uint32_t address, const std::vector<uint16_t>& words) {
    std::string text;
    for (size_t i = 0; i < words.size(); ++i) {
        // Addresses count words, not bytes, so the row after 0x005000 starts at 0x005008. The
        // newline goes before each row but the first, and the return adds the last one.
        if (i % 8 == 0)
            text += Printf("%s0x%06X:", i ? "\n" : "", static_cast<unsigned>(address + i));
        text += Printf(" %04X", words[i]);
    }
    return words.empty() ? text : text + "\n";
}

std::string FormatJournal(const std::vector<card::JournalEntry>& entries) {
    std::string text;
    for (const card::JournalEntry& e : entries) {
        text += Printf("%6u  0x%08X %-20s status %-5u in [%s]", e.sequence, e.code, RequestName(e.code), e.status,
                       Hex(e.input, 16).c_str());
        // Three cases: data that was kept is shown up to 8 bytes, data of which just the size is
        // known is marked as not kept, and a request without data adds nothing.
        if (!e.data.empty())
            text += Printf(" data %u bytes [%s]", static_cast<unsigned>(e.data.size()), Hex(e.data, 8).c_str());
        else if (e.dataBytes)
            text += Printf(" data %u bytes (not kept)", e.dataBytes);
        text += "\n";
    }
    return text;
}

std::string FormatState(const card::CardSnapshot& s) {
    std::string text = Printf("pages %u, map at 0x%06X\n", s.pages, s.mapAddress);
    text += "channel  main L/R     aux L/R      pitch  filter 4A/4B\n";
    for (size_t c = 0; c < s.channels.size(); ++c) {
        const card::WaveChannel& w = s.channels[c];
        text += Printf("%7u  %04X/%04X    %04X/%04X    %04X   %04X/%04X\n", static_cast<unsigned>(c), w.mainLeft, w.mainRight, w.auxLeft,
                       w.auxRight, w.pitch, w.filter4A, w.filter4B);
    }
    text += Printf("firmware: bootstrap %u words, length 0x%X, %u words in %u pieces, %u end requests\n",
                   static_cast<unsigned>(s.firmware.bootstrap.size()), s.firmware.length, s.firmware.wordsReceived, s.firmware.pieces,
                   s.firmware.ends);
    for (const auto& [command, value] : s.controls) {
        text += Printf("control %u: [%s]", command, Hex(value.data, 16).c_str());
        // Printed on the flag and not on the value, so an extra of 0 can be told from no extra.
        if (value.extended)
            text += Printf(" extra %u", value.extra);
        text += "\n";
    }
    return text;
}

// Leaves value untouched on failure. Signs, spaces and trailing characters are refused, since each
// character must be a digit of the chosen base.
bool ParseNumber(const std::string& text, uint32_t& value) {
    // Needs more than two characters, so a bare "0x" is read as decimal and fails at the 'x'.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const size_t first = hex ? 2 : 0;
    if (text.size() == first)
        return false;
    uint64_t v = 0;
    for (size_t i = first; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return false;
        v = v * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Testing after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit sum cannot overflow. "4294967296" fails at its last digit.
        if (v > 0xFFFFFFFF)
            return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

} // namespace cardctl
