#include "CardDeviceClient.h"

#include <windows.h>

#include <algorithm>

using namespace common;

namespace card {

using devices::DeviceKind;
using namespace cardmodel;

namespace {

uint32_t LastError() {
    const DWORD error = GetLastError();
    return error ? error : kErrorGenFailure;
}

// The bodies of the requests that carry `events` to port `id`, kMaxFrameEvents a request.
std::vector<std::vector<uint8_t>> EventBodies(uint32_t id, const std::vector<midi::Event>& events) {
    std::vector<std::vector<uint8_t>> bodies;
    for (size_t first = 0; first < events.size(); first += kMaxFrameEvents) {
        const size_t n = std::min(kMaxFrameEvents, events.size() - first);
        bodies.push_back(U32Fields({id}));
        AppendEvents(bodies.back(), std::vector<midi::Event>(events.begin() + first, events.begin() + first + n));
    }
    return bodies;
}

} // namespace

uint32_t CCardDeviceClient::Collect(bool wait) {
    while (outstanding_) {
        if (!wait) {
            size_t bytes = 0;
            if (!channel_.Waiting(bytes))
                return LastError();
            if (bytes < kFrameHeaderBytes)
                return 0;
        }
        Frame answer;
        if (!channel_.Receive(answer))
            return LastError();
        --outstanding_;
        uint32_t status = 0;
        ByteReader rest(nullptr, 0);
        if (!SplitFrame(answer.data(), answer.size(), status, rest))
            status = kErrorInvalidData;
        if (status && !refusal_)
            refusal_ = status;
    }
    return 0;
}

uint32_t CCardDeviceClient::TakeRefusal() {
    const uint32_t refusal = refusal_;
    refusal_ = 0;
    return refusal;
}

uint32_t CCardDeviceClient::Settle() {
    if (const uint32_t error = Collect(true))
        return error;
    return TakeRefusal();
}

uint32_t CCardDeviceClient::Call(uint32_t code, const std::vector<uint8_t>& body, std::vector<uint8_t>* reply) {
    if (const uint32_t error = Settle())
        return error;
    return channel_.Call(code, body, reply);
}

uint32_t CCardDeviceClient::List(std::vector<CardDeviceState>& list) {
    std::vector<uint8_t> reply;
    if (const uint32_t status = Call(kDeviceList, {}, &reply))
        return status;
    ByteReader in(reply.data(), reply.size());
    return DecodeDeviceList(in, list) ? 0 : kErrorInvalidData;
}

uint32_t CCardDeviceClient::OpenPort(DeviceKind kind, uint32_t id) {
    return Call(kDeviceOpen, U32Fields({static_cast<uint32_t>(kind), id}));
}

uint32_t CCardDeviceClient::ClosePort(DeviceKind kind, uint32_t id) {
    return Call(kDeviceClose, U32Fields({static_cast<uint32_t>(kind), id}));
}

uint32_t CCardDeviceClient::PostMidiOut(uint32_t id, const std::vector<midi::Event>& events) {
    if (const uint32_t error = Collect(false))
        return error;
    if (const uint32_t refusal = TakeRefusal())
        return refusal;
    for (const std::vector<uint8_t>& body : EventBodies(id, events)) {
        if (!channel_.Send(MakeFrame(kMidiOut, body)))
            return LastError();
        ++outstanding_;
    }
    return 0;
}

uint32_t CCardDeviceClient::ResetMidiOut(uint32_t id) { return Call(kMidiOutReset, U32Fields({id})); }

uint32_t CCardDeviceClient::StartMidiIn(uint32_t id) { return Call(kMidiInStart, U32Fields({id})); }

uint32_t CCardDeviceClient::StopMidiIn(uint32_t id) { return Call(kMidiInStop, U32Fields({id})); }

uint32_t CCardDeviceClient::ReadMidiIn(uint32_t id, std::vector<midi::Event>& events) {
    std::vector<uint8_t> reply;
    if (const uint32_t status = Call(kMidiInRead, U32Fields({id}), &reply))
        return status;
    ByteReader in(reply.data(), reply.size());
    return ReadEvents(in, events) && in.AtEnd() ? 0 : kErrorInvalidData;
}

uint32_t CCardDeviceClient::InjectMidiIn(uint32_t id, const std::vector<midi::Event>& events) {
    for (const std::vector<uint8_t>& body : EventBodies(id, events))
        if (const uint32_t status = Call(kMidiInInject, body))
            return status;
    return 0;
}

uint32_t CCardDeviceClient::MidiJournal(uint32_t fromSequence, std::vector<MidiJournalEntry>& entries,
                                        uint32_t& nextSequence) {
    entries.clear();
    for (;;) {
        std::vector<uint8_t> reply;
        if (const uint32_t status = Call(kMidiJournal, U32Fields({fromSequence}), &reply))
            return status;
        ByteReader in(reply.data(), reply.size());
        std::vector<MidiJournalEntry> part;
        if (!DecodeMidiJournal(in, nextSequence, part))
            return kErrorInvalidData;
        if (part.empty())
            return 0;
        fromSequence = part.back().sequence + 1;
        entries.insert(entries.end(), part.begin(), part.end());
    }
}

uint32_t CCardDeviceClient::MixerState(std::vector<MixerControl>& controls) {
    std::vector<uint8_t> reply;
    if (const uint32_t status = Call(kMixerState, {}, &reply))
        return status;
    ByteReader in(reply.data(), reply.size());
    return DecodeMixerState(in, controls) ? 0 : kErrorInvalidData;
}

uint32_t CCardDeviceClient::MixerSet(uint32_t control, uint32_t channels, uint32_t left, uint32_t right) {
    return Call(kMixerSet, U32Fields({control, channels, left, right}));
}

} // namespace card
