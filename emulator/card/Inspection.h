// The card's inspection and fault-injection requests, sent over the same pipe with
// codes outside the driver's range. Bodies, little-endian:
//   Peek       u32 address, u32 count (at most 0x8000)   -> the words
//   Poke       u32 address, u32 count, the words         -> nothing
//   Journal    u32 first sequence                        -> u32 next sequence, u32 n, n entries
//              (u32 sequence, u32 code, u32 status, u32 size, input, u32 size, data,
//              u32 bytes of data that came, kept or not)
//   ClearJournal, Reset, Stop                            -> nothing
//   JournalData u32 1 keep the data of requests, 0 their sizes only -> nothing
//   FailNext   u32 code, u32 count, u32 error, u32 skip  -> nothing
//   State      nothing                                   -> a CardSnapshot
//   SectionRequests nothing -> u32 driver requests served with their data in a
//              connection's data section since the card started
// Functions 0xE40 to 0xE4F belong to the program register (emulator/register).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "common/ByteOrder.h"
#include "cardmodel/DeviceRequests.h"
#include "card/VirtualCard.h"

namespace card {

constexpr uint32_t kInspectPeek = cardmodel::RequestCode(0xE00);
constexpr uint32_t kInspectPoke = cardmodel::RequestCode(0xE01);
constexpr uint32_t kInspectJournal = cardmodel::RequestCode(0xE02);
constexpr uint32_t kInspectClearJournal = cardmodel::RequestCode(0xE03);
constexpr uint32_t kInspectFailNext = cardmodel::RequestCode(0xE04);
constexpr uint32_t kInspectReset = cardmodel::RequestCode(0xE05);
constexpr uint32_t kInspectState = cardmodel::RequestCode(0xE06);
constexpr uint32_t kInspectStop = cardmodel::RequestCode(0xE07);
constexpr uint32_t kInspectJournalData = cardmodel::RequestCode(0xE08);
constexpr uint32_t kInspectSectionRequests = cardmodel::RequestCode(0xE09);

struct CardSnapshot {
    uint32_t pages = 0;
    uint32_t mapAddress = 0;
    std::array<WaveChannel, kWaveChannels> channels{};
    FirmwareState firmware;
    std::map<uint16_t, ControlValue> controls;
};

void EncodeSnapshot(const CardSnapshot& snapshot, std::vector<uint8_t>& out);
bool DecodeSnapshot(common::ByteReader& in, CardSnapshot& snapshot);

// Appends entries while the reply stays within a frame; returns how many went in.
size_t EncodeJournal(const std::vector<JournalEntry>& entries, uint32_t nextSequence, std::vector<uint8_t>& out);
bool DecodeJournal(common::ByteReader& in, uint32_t& nextSequence, std::vector<JournalEntry>& entries);

} // namespace card
