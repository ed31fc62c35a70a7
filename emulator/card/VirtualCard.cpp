/*
 * Emulates the card behind its pipe: takes a request frame, runs the handler for its code and
 * builds the reply frame. The constructor fills three handler tables, for frame, connection and
 * driver requests, and Serve picks from them. Connection and driver requests also pass through
 * planned faults and can be recorded in the journal. Requests, audio rendering and the public
 * accessors share one mutex, so handlers and the methods named Locked run with it already held and
 * must not call a public method that takes it again.
 */
#include "card/VirtualCard.h"

#include <algorithm>

#include "CardDeviceRequests.h"
#include "CardOutputRequests.h"
#include "card/BankPlacement.h"
#include "card/Inspection.h"
#include "cardmodel/MemoryMap.h"
#include "RegisterRequests.h"

using namespace common;

namespace card {

using namespace cardmodel;

namespace {

// Neither this nor Word checks the offset, so a handler may read just the offsets that its
// request's input really has.
uint32_t Dword(const DriverRequest& r, size_t offset) { return LoadU32(r.input.data() + offset); }
uint16_t Word(const DriverRequest& r, size_t offset) { return LoadU16(r.input.data() + offset); }

// Page and offset fields carry 16-bit values; the block is taken linearly from there.
bool BlockAddress(const DriverRequest& r, uint32_t& address, uint32_t& count) {
    // Page 2 with offset 0x10 gives address 0x20010. The address is computed even for fields that
    // are too large, so callers must test the result before using it.
    const uint32_t page = Dword(r, 0), offset = Dword(r, 4);
    count = Dword(r, 8);
    address = page << 16 | offset;
    return page <= 0xFFFF && offset <= 0xFFFF;
}

// ReadWire puts two bytes per word into data[0], which must already be large enough when the
// handler runs.
uint32_t ReadBlock(CardState& card, DriverRequest& r) {
    uint32_t address = 0, count = 0;
    if (!BlockAddress(r, address, count) || !card.memory.ReadWire(address, count, r.data[0].data()))
        return kErrorInvalidParameter;
    return 0;
}

// A block may run from one page into the next, since the end of memory is the one limit on its
// length.
uint32_t WriteBlock(CardState& card, DriverRequest& r) {
    uint32_t address = 0, count = 0;
    if (!BlockAddress(r, address, count) || !card.memory.WriteWire(address, count, r.data[0].data()))
        return kErrorInvalidParameter;
    return 0;
}

// A one-byte command on a control number below 128 also sets that byte of the control
// table, so that reading the table back shows what was sent.
void MirrorControl(CardState& card, uint16_t command, const std::vector<uint8_t>& data) {
    if (command >= 128 || data.size() != 1)
        return;
    uint16_t words[kMapWords];
    // An unreadable map means nothing is mirrored. The command is already stored by then and still
    // succeeds.
    if (!card.memory.Read(card.mapAddress, kMapWords, words))
        return;
    const MemoryMap map = MemoryMap::FromWords(words);
    for (size_t i = 0; i < kMapEntries; ++i) {
        if (map[i].type != kTypeControlTable)
            continue;
        uint16_t word = 0;
        // Two controls share a word, the odd number in the high byte: controls 12 and 13 are the
        // low and high bytes of word 6 of the table.
        const uint32_t address = map[i].address + command / 2;
        if (!card.memory.Read(address, 1, &word))
            return;
        // The word was read first so that the neighbouring control's byte is kept.
        word = command % 2 ? static_cast<uint16_t>((word & 0x00FF) | data[0] << 8)
                           : static_cast<uint16_t>((word & 0xFF00) | data[0]);
        card.memory.Write(address, 1, &word);
        return;
    }
}

uint32_t Command(CardState& card, DriverRequest& r, bool extended) {
    const uint32_t command = Dword(r, 0);
    const uint32_t extra = extended ? Dword(r, 12) : 0;
    if (command > 0xFFFF || extra > 0xFF)
        return kErrorInvalidParameter;
    // The lookup creates the entry if it is new, so it comes after the checks: a refused command
    // leaves no control behind. A repeated command replaces the data, the extended mark and the
    // extra byte together.
    ControlValue& value = card.controls[static_cast<uint16_t>(command)];
    value = {r.data[0], extended, static_cast<uint8_t>(extra)};
    MirrorControl(card, static_cast<uint16_t>(command), r.data[0]);
    return 0;
}

// Main and aux requests share this layout, and aux picks the pair of gains to set. The three
// fields are checked before either gain changes, so a refused request leaves both as they were.
uint32_t Volume(CardState& card, DriverRequest& r, bool aux) {
    const uint32_t channel = Dword(r, 0), left = Dword(r, 4), right = Dword(r, 8);
    if (channel >= kWaveChannels || left > 0xFFFF || right > 0xFFFF)
        return kErrorInvalidParameter;
    WaveChannel& c = card.channels[channel];
    (aux ? c.auxLeft : c.mainLeft) = static_cast<uint16_t>(left);
    (aux ? c.auxRight : c.mainRight) = static_cast<uint16_t>(right);
    return 0;
}

} // namespace

// The installers receive callbacks that store handlers under their codes, and a second handler for
// a code in the same table replaces the first. Many handlers hold a pointer to this card, so it
// must stay at one address for its whole life.
VirtualCard::VirtualCard(uint32_t pages) : state_(pages) {
    InstallDriverRequests();
    InstallInspection();
    InstallProgramRegister([this](uint32_t code, FrameHandler handler) { frameHandlers_[code] = std::move(handler); });
    const auto install = [this](uint32_t code, bool journaled, ConnectionHandler handler) {
        connectionHandlers_[code] = {std::move(handler), journaled};
    };
    InstallCardDevices(devices_, install);
    // A wave output plays through the speaker gains of its own wave channel.
    const auto gains = [this](uint32_t output) {
        // Output numbers past the last channel wrap round, which keeps the index inside the array.
        const WaveChannel& c = state_.channels[output % kWaveChannels];
        return SpeakerGains{c.mainLeft, c.mainRight, c.auxLeft, c.auxRight};
    };
    InstallCardOutputs({mixer_, waves_, gamePort_, devices_, gains}, install);
    synth::InstallSynth(synth_, capture_, [this](uint32_t code, FrameHandler handler) {
        frameHandlers_[code] = std::move(handler);
    });
    devices_.SetMidiSink([this](const MidiJournalEntry& e) {
        if (e.kind == MidiEntryKind::Reset)
            synth_.Reset();
        else
            synth_.Post(e.event);
    });
}

// The lock is held for the whole block, so no request can change memory, the map address or the
// sample sources in the middle of it. In turn, a long render delays requests. The capture is fed
// after rendering, from the same buffer the caller receives.
void VirtualCard::RenderAudio(size_t frames, int16_t* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    synth_.Render(state_.memory, state_.mapAddress, state_.sampleSources, frames, out);
    capture_.Feed(out, frames);
}

// Fills the table that ServeDriver calls from. A handler gets the card state and the decoded
// request, and returns 0 or an error code.
void VirtualCard::InstallDriverRequests() {
    driverHandlers_[kRequestBootstrap] = [](CardState& card, DriverRequest& r) {
        FirmwareState& f = card.firmware;
        // A new bootstrap starts the firmware record afresh, dropping the length and counts of an
        // earlier load. The word count at offset 4 sizes the copy, so data[0] must hold twice that
        // many bytes.
        f = FirmwareState{};
        f.bootstrap.resize(Dword(r, 4));
        LoadWords(r.data[0].data(), f.bootstrap.size(), f.bootstrap.data());
        return 0u;
    };
    driverHandlers_[kRequestFirmwareLength] = [](CardState& card, DriverRequest& r) {
        card.firmware.length = Dword(r, 0);
        return 0u;
    };
    driverHandlers_[kRequestFirmwarePiece] = [](CardState& card, DriverRequest& r) {
        // Pieces are counted by words and number; their contents are not stored in the firmware
        // state.
        card.firmware.wordsReceived += Dword(r, 4);
        ++card.firmware.pieces;
        return 0u;
    };
    driverHandlers_[kRequestFirmwareEnd] = [](CardState& card, DriverRequest&) {
        ++card.firmware.ends;
        return 0u;
    };
    driverHandlers_[kRequestReadBlock] = ReadBlock;
    driverHandlers_[kRequestWriteBlock] = WriteBlock;
    driverHandlers_[kRequestCommand] = [](CardState& card, DriverRequest& r) { return Command(card, r, false); };
    driverHandlers_[kRequestCommandAc] = [](CardState& card, DriverRequest& r) { return Command(card, r, true); };
    driverHandlers_[kRequestGetMapAddress] = [](CardState& card, DriverRequest& r) {
        StoreU32(r.data[0].data(), card.mapAddress);
        return 0u;
    };
    driverHandlers_[kRequestSetMapAddress] = [](CardState& card, DriverRequest& r) {
        const uint32_t address = Dword(r, 0);
        // Both the map and the bank table behind it must fit in memory at the new address. A
        // refused address leaves the old map in use.
        if (!card.memory.Contains(address, kMapWords + kBankTableWords))
            return kErrorInvalidParameter;
        card.mapAddress = address;
        return 0u;
    };
    driverHandlers_[kRequestMainVolume] = [](CardState& card, DriverRequest& r) { return Volume(card, r, false); };
    driverHandlers_[kRequestAuxVolume] = [](CardState& card, DriverRequest& r) { return Volume(card, r, true); };
    driverHandlers_[kRequestPitch] = [](CardState& card, DriverRequest& r) {
        // Pitch and filter requests are read as 16-bit fields, unlike the 32-bit fields of the
        // volume requests.
        const uint16_t channel = Word(r, 0);
        if (channel >= kWaveChannels)
            return kErrorInvalidParameter;
        card.channels[channel].pitch = Word(r, 2);
        return 0u;
    };
    driverHandlers_[kRequestFilter] = [](CardState& card, DriverRequest& r) {
        const uint16_t channel = Word(r, 0), kind = Word(r, 2);
        // The kind is checked here because the choice below would treat anything other than 0x4A
        // as 0x4B.
        if (channel >= kWaveChannels || (kind != 0x4A && kind != 0x4B))
            return kErrorInvalidParameter;
        (kind == 0x4A ? card.channels[channel].filter4A : card.channels[channel].filter4B) = Word(r, 4);
        return 0u;
    };
    driverHandlers_[kRequestBankLoad] = [this](CardState&, DriverRequest& r) {
        std::u16string path;
        // The path is read as 16-bit units and the last one is left out: 10 bytes give the four
        // units at 0, 2, 4 and 6. Empty data gives an empty path.
        for (size_t i = 0; i + 2 < r.data[0].size(); i += 2)
            path.push_back(static_cast<char16_t>(LoadU16(r.data[0].data() + i)));
        // PlaceBank is called rather than LoadBank, which would lock the mutex a second time on
        // this thread. The outcome of the load goes back in data[1], while the request itself
        // reports success.
        StoreU16(r.data[1].data(), PlaceBank(path, nullptr));
        return 0u;
    };
}

// These requests go into frameHandlers_, which Serve calls directly, so they are neither journaled
// nor hit by planned faults. Reading the journal therefore does not add to it. A body with bytes
// left over is refused.
void VirtualCard::InstallInspection() {
    frameHandlers_[kInspectPeek] = [this](ByteReader& in, std::vector<uint8_t>& out) {
        uint32_t address = 0, count = 0;
        // The count is limited before it sizes the vector, so a bad request cannot cause a huge
        // allocation.
        if (!in.U32(address) || !in.U32(count) || !in.AtEnd() || count > kMaxBlockWords)
            return kErrorInvalidParameter;
        std::vector<uint16_t> words(count);
        if (!state_.memory.Read(address, count, words.data()))
            return kErrorInvalidParameter;
        PutWords(out, words.data(), count);
        return 0u;
    };
    frameHandlers_[kInspectPoke] = [this](ByteReader& in, std::vector<uint8_t>&) {
        uint32_t address = 0, count = 0;
        const uint8_t* bytes = nullptr;
        if (!in.U32(address) || !in.U32(count) || count > kMaxBlockWords || !in.Bytes(2 * size_t(count), bytes) ||
            !in.AtEnd())
            return kErrorInvalidParameter;
        std::vector<uint16_t> words(count);
        LoadWords(bytes, count, words.data());
        return state_.memory.Write(address, count, words.data()) ? 0u : kErrorInvalidParameter;
    };
    frameHandlers_[kInspectJournal] = [this](ByteReader& in, std::vector<uint8_t>& out) {
        uint32_t from = 0;
        if (!in.U32(from) || !in.AtEnd())
            return kErrorInvalidParameter;
        EncodeJournal(journal_.From(from), journal_.Next(), out);
        return 0u;
    };
    // Wraps an action that needs no input: a request that carries any body is refused before the
    // action runs.
    const auto simple = [](std::function<void()> action) {
        return [action](ByteReader& in, std::vector<uint8_t>&) {
            if (!in.AtEnd())
                return kErrorInvalidParameter;
            action();
            return 0u;
        };
    };
    frameHandlers_[kInspectClearJournal] = simple([this] { journal_.Clear(); });
    frameHandlers_[kInspectJournalData] = [this](ByteReader& in, std::vector<uint8_t>&) {
        uint32_t keep = 0;
        if (!in.U32(keep) || !in.AtEnd() || keep > 1)
            return kErrorInvalidParameter;
        keepJournalData_ = keep == 1;
        return 0u;
    };
    frameHandlers_[kInspectSectionRequests] = [this](ByteReader& in, std::vector<uint8_t>& out) {
        if (!in.AtEnd())
            return kErrorInvalidParameter;
        PutU32(out, sectionRequests_);
        return 0u;
    };
    // Reset would lock the mutex that Serve already holds, so the Locked form is used.
    frameHandlers_[kInspectReset] = simple([this] { ResetLocked(); });
    // This just sets a flag for StopRequested to report, so the request still gets its normal
    // reply.
    frameHandlers_[kInspectStop] = simple([this] { stopRequested_ = true; });
    frameHandlers_[kInspectFailNext] = [this](ByteReader& in, std::vector<uint8_t>&) {
        uint32_t code = 0, count = 0, error = 0, skip = 0;
        if (!in.U32(code) || !in.U32(count) || !in.U32(error) || !in.U32(skip) || !in.AtEnd())
            return kErrorInvalidParameter;
        FailNextLocked(code, count, error, skip);
        return 0u;
    };
    frameHandlers_[kInspectState] = [this](ByteReader& in, std::vector<uint8_t>& out) {
        if (!in.AtEnd())
            return kErrorInvalidParameter;
        CardSnapshot s;
        s.pages = state_.memory.Pages();
        s.mapAddress = state_.mapAddress;
        s.channels = state_.channels;
        s.firmware = state_.firmware;
        s.controls = state_.controls;
        EncodeSnapshot(s, out);
        return 0u;
    };
}

// Finds the handler for the frame's code and returns a complete reply, also for a malformed frame
// or an unknown code. The tables are tried in a fixed order, frame, connection, then driver, so a
// code present in two of them goes to the earlier one. A request in the data section is accepted
// just when the connection has a section; otherwise it ends as an invalid function.
Frame VirtualCard::Serve(const uint8_t* frame, size_t size, uint32_t connection, const DataSection* section) {
    uint32_t code = 0;
    ByteReader body(nullptr, 0);
    if (!SplitFrame(frame, size, code, body))
        return MakeFrame(kErrorInvalidData, nullptr, 0);
    // The reply is built in place: the handlers append its body after the header.
    Frame reply(kFrameHeaderBytes);
    uint32_t status = kErrorInvalidFunction;
    {
        // The lock covers the lookup as well as the handler, because the Set methods may change
        // the tables from another thread. Requests from different connections thus run one at a
        // time.
        std::lock_guard<std::mutex> lock(mutex_);
        const auto handler = frameHandlers_.find(code);
        const auto request = connectionHandlers_.find(code);
        if (handler != frameHandlers_.end())
            status = handler->second(body, reply);
        else if (request != connectionHandlers_.end())
            status = ServeCardRequest(code, request->second, connection, body, reply);
        else if (driverHandlers_.count(code))
            status = ServeDriver(code, body, reply);
        else if (code == kRequestInSection && section)
            status = ServeInSection(body, reply, *section);
    }
    // A handler may have appended part of a body before it failed; cutting back to the header
    // keeps that out of the error reply.
    if (status != 0)
        reply.resize(kFrameHeaderBytes);
    // The header is filled in last, when size and status are final. The size includes the header
    // itself.
    StoreU32(reply.data(), static_cast<uint32_t>(reply.size()));
    StoreU32(reply.data() + 4, status);
    return reply;
}

// A planned fault lets skip requests pass, fails the next count of them and then goes away. With
// skip 1 and count 2, the first request passes, the second and third fail and the fourth passes.
// The error is set just when the result is true.
bool VirtualCard::TakeFault(uint32_t code, uint32_t& error) {
    const auto fault = faults_.find(code);
    if (fault == faults_.end())
        return false;
    if (fault->second.skip) {
        --fault->second.skip;
        return false;
    }
    // The error is copied out before the erase below, which ends the entry's life.
    error = fault->second.error;
    if (--fault->second.count == 0)
        faults_.erase(fault);
    return true;
}

// Empty slots in the parts are skipped. The byte total grows whether or not the contents are kept,
// so a reader can tell data that was dropped from data that never came.
void VirtualCard::Remember(uint32_t code, uint32_t status, const std::vector<uint8_t>& input, const DriverData& data) {
    JournalEntry entry{0, code, status, input, {}, 0};
    for (const std::vector<uint8_t>* part : data.parts) {
        if (!part)
            continue;
        entry.dataBytes += static_cast<uint32_t>(part->size());
        if (keepJournalData_)
            entry.data.insert(entry.data.end(), part->begin(), part->end());
    }
    journal_.Add(std::move(entry));
}

uint32_t VirtualCard::ServeCardRequest(uint32_t code, const CardRequest& request, uint32_t connection,
                                       ByteReader& body, std::vector<uint8_t>& reply) {
    // The handler moves body forward as it reads, so this copy of the reader keeps the starting
    // point for the journal.
    const ByteReader whole = body;
    uint32_t status = 0;
    // A planned fault takes the place of the handler, so the request has no effect on the devices.
    // If it is a journaled one, it is still recorded, with the fault's error as its status.
    if (!TakeFault(code, status))
        status = request.handler(connection, body, reply);
    if (request.journaled)
        Remember(code, status, whole.Rest(), {});
    return status;
}

uint32_t VirtualCard::ServeInSection(ByteReader& body, std::vector<uint8_t>& reply, const DataSection& section) {
    uint32_t code = 0;
    // The body starts with the real driver code, followed by that request's own body. The code
    // must be known at this point, because ServeDriver looks it up with [], which would add an
    // empty handler for an unknown one.
    if (!body.U32(code) || !driverHandlers_.count(code))
        return kErrorInvalidFunction;
    return ServeDriver(code, body, reply, &section);
}

// Decodes the request, runs it or its planned fault, journals it and appends the reply data. A
// request refused by the decoding ends there: it is not journaled or counted and uses up no fault.
uint32_t VirtualCard::ServeDriver(uint32_t code, ByteReader& body, std::vector<uint8_t>& reply,
                                  const DataSection* section) {
    DriverRequest request;
    const uint32_t refused = DecodeDriverRequest(code, body, request, section);
    if (refused)
        return refused;
    // Counted as soon as it is decoded, so requests that fail later are included.
    if (section)
        ++sectionRequests_;
    uint32_t status = 0;
    if (!TakeFault(code, status))
        status = driverHandlers_[code](state_, request);

    DriverData data;
    // Just the data that flows in is journaled. The parts are packed from the front, so with an
    // output at pointer 0 and an input at pointer 1, the input becomes part 0. They point into
    // request and are not copies, so they must be used while it lives.
    for (uint8_t i = 0, n = 0; i < request.layout->pointerCount; ++i)
        if (request.layout->pointers[i].flow == Flow::In)
            data.parts[n++] = &request.data[i];
    Remember(code, status, request.input, data);

    // Reply data is sent on success alone; after an error or a planned fault the buffers are
    // dropped.
    if (status == 0)
        AppendDriverReplyBody(request, reply);
    return status;
}

// The handler will run with the mutex held, so it must work on the state it is given and not call
// back into the locking methods.
void VirtualCard::SetDriverHandler(uint32_t code, DriverHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    driverHandlers_[code] = std::move(handler);
}

// Frame handlers are looked up first, so one set for a driver or connection code takes that code
// over, and its requests then bypass the journal and the planned faults.
void VirtualCard::SetFrameHandler(uint32_t code, FrameHandler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    frameHandlers_[code] = std::move(handler);
}

// The devices alone are told. Memory, controls and channels are shared between connections and
// stay as they are.
void VirtualCard::EndConnection(uint32_t connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    devices_.EndConnection(connection);
}

// The caller must hold the mutex. The map address goes back together with the memory, since the
// fresh map is laid out at kMapAddress and an older address would point at other words. Handlers,
// the keep-data setting, the stop flag and the count of section requests are left alone.
void VirtualCard::ResetLocked() {
    devices_.ClearMidiJournal();
    mixer_.Reset();
    waves_.ClearAll();
    gamePort_.Reset();
    synth_.Reset();
    state_.sampleSources.clear();
    state_.memory.Reset();
    state_.mapAddress = kMapAddress;
    state_.controls.clear();
    state_.channels = {};
    state_.firmware = FirmwareState{};
    journal_.Clear();
    faults_.clear();
}

// A count of 0 cancels the code's fault and is not stored, because TakeFault decrements before it
// compares and would wrap round. An error of 0 becomes kErrorGenFailure, since status 0 means
// success. A new plan replaces an earlier one for the same code.
void VirtualCard::FailNextLocked(uint32_t code, uint32_t count, uint32_t error, uint32_t skip) {
    if (count == 0)
        faults_.erase(code);
    else
        faults_[code] = {skip, count, error ? error : kErrorGenFailure};
}

void VirtualCard::Reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    ResetLocked();
}

std::vector<JournalEntry> VirtualCard::Journal(uint32_t fromSequence) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return journal_.From(fromSequence);
}

uint32_t VirtualCard::NextSequence() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return journal_.Next();
}

// Applies to requests journaled from now on; entries already recorded are not changed.
void VirtualCard::KeepJournalData(bool keep) {
    std::lock_guard<std::mutex> lock(mutex_);
    keepJournalData_ = keep;
}

void VirtualCard::ClearJournal() {
    std::lock_guard<std::mutex> lock(mutex_);
    journal_.Clear();
}

void VirtualCard::FailNext(uint32_t code, uint32_t count, uint32_t error, uint32_t skip) {
    std::lock_guard<std::mutex> lock(mutex_);
    FailNextLocked(code, count, error, skip);
}

bool VirtualCard::ReadWords(uint32_t address, uint32_t count, uint16_t* out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.memory.Read(address, count, out);
}

// Writes straight to memory, past the journal and the planned faults.
bool VirtualCard::WriteWords(uint32_t address, uint32_t count, const uint16_t* in) {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.memory.Write(address, count, in);
}

uint32_t VirtualCard::Pages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.memory.Pages();
}

uint32_t VirtualCard::MapAddress() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.mapAddress;
}

// Returns a copy made under the lock, so the caller can go through it while requests keep changing
// the card.
std::map<uint16_t, ControlValue> VirtualCard::Controls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.controls;
}

std::array<WaveChannel, kWaveChannels> VirtualCard::Channels() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.channels;
}

FirmwareState VirtualCard::Firmware() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_.firmware;
}

uint32_t VirtualCard::SectionRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sectionRequests_;
}

// Once set, the flag stays set, through a reset as well.
bool VirtualCard::StopRequested() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopRequested_;
}

// For callers outside a request; code that already holds the mutex uses PlaceBank.
uint16_t VirtualCard::LoadBank(const std::u16string& path, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    return PlaceBank(path, error);
}

// The caller must hold the mutex. The reason is collected in a local string, so error may be null.
// When it is not, its old text is replaced whatever the answer is.
uint16_t VirtualCard::PlaceBank(const std::u16string& path, std::string* error) {
    std::string reason;
    const uint16_t answer = LoadBankFile(state_.memory, state_.mapAddress, path, reason, &state_.sampleSources);
    if (error)
        *error = reason;
    return answer;
}

} // namespace card
