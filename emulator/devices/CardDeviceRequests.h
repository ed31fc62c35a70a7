// The card's device requests on its pipe, in the card's own request range. Bodies,
// little-endian; an event is u32 time stamp, u8 status, u8 data 1, u8 data 2, u8 0:
//   DeviceList   nothing                 -> u32 n, n x (u32 kind, u32 id, u32 open, u32 name bytes, name)
//   DeviceOpen   u32 kind, u32 id        -> nothing (journaled in the request journal)
//   DeviceClose  u32 kind, u32 id        -> nothing (journaled)
//   MidiOut      u32 id, u32 n, n events -> nothing
//   MidiOutReset u32 id                  -> nothing
//   MidiInStart, MidiInStop  u32 id      -> nothing
//   MidiInRead   u32 id                  -> u32 n, n events (as many as wait, up to a frame)
//   MidiInInject u32 id, u32 n, n events -> nothing
//   MidiJournal  u32 first sequence      -> u32 next sequence, u32 n,
//                                           n x (u32 sequence, u32 card ms, u32 kind, event)
// Ports are held by the pipe connection that opened them and released when it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "CardDevices.h"
#include "common/ByteOrder.h"
#include "cardmodel/CardFrame.h"
#include "cardmodel/DeviceRequests.h"

namespace card {

constexpr uint32_t kDeviceList = cardmodel::RequestCode(0xE80);
constexpr uint32_t kDeviceOpen = cardmodel::RequestCode(0xE81);
constexpr uint32_t kDeviceClose = cardmodel::RequestCode(0xE82);
constexpr uint32_t kMidiOut = cardmodel::RequestCode(0xE83);
constexpr uint32_t kMidiOutReset = cardmodel::RequestCode(0xE84);
constexpr uint32_t kMidiInStart = cardmodel::RequestCode(0xE85);
constexpr uint32_t kMidiInStop = cardmodel::RequestCode(0xE86);
constexpr uint32_t kMidiInRead = cardmodel::RequestCode(0xE87);
constexpr uint32_t kMidiInInject = cardmodel::RequestCode(0xE88);
constexpr uint32_t kMidiJournal = cardmodel::RequestCode(0xE89);

constexpr size_t kEventBytes = 8;
constexpr size_t kMidiJournalEntryBytes = 12 + kEventBytes;
// The most events one frame carries.
constexpr size_t kMaxFrameEvents = 8192;

struct CardDeviceState {
    CardDevice device;
    bool open = false;
};

void AppendEvent(std::vector<uint8_t>& out, const midi::Event& event);
// u32 n then n events, n at most kMaxFrameEvents.
bool ReadEvents(common::ByteReader& in, std::vector<midi::Event>& events);
void AppendEvents(std::vector<uint8_t>& out, const std::vector<midi::Event>& events);

void EncodeDeviceList(const std::vector<CardDeviceState>& list, std::vector<uint8_t>& out);
bool DecodeDeviceList(common::ByteReader& in, std::vector<CardDeviceState>& list);

// Appends entries while the reply stays within a frame; returns how many went in.
size_t EncodeMidiJournal(const std::vector<MidiJournalEntry>& entries, uint32_t nextSequence,
                         std::vector<uint8_t>& out);
bool DecodeMidiJournal(common::ByteReader& in, uint32_t& nextSequence, std::vector<MidiJournalEntry>& entries);

// Hands the device requests' handlers to `install` (the card's dispatch table);
// `journaled` asks for the request to be kept in the card's request journal.
void InstallCardDevices(CardDevices& devices,
                        const std::function<void(uint32_t code, bool journaled, cardmodel::ConnectionHandler handler)>& install);

} // namespace card
