/*
 * Carries the device requests to the card over one pipe channel and turns every outcome into a
 * status, decoding reply bodies into the caller's containers. MIDI events are posted without
 * waiting, so the client keeps a count of the answers still owed and the first refusal among them.
 * Owed answers are taken by count alone, which is why Call reads them all before it sends a
 * request of its own. Loops that split long data into several requests stop at the first failure,
 * and what went before stays done.
 */
#include "CardDeviceClient.h"

#include <windows.h>

#include <algorithm>

#include "cardmodel/CardFrame.h"

using namespace common;

namespace card {

using devices::DeviceKind;
using namespace cardmodel;

namespace {

uint32_t LastError() {
    // Callers read 0 as success, so a failure that left no system error must still yield a nonzero
    // code.
    const DWORD error = GetLastError();
    return error ? error : kErrorGenFailure;
}

// The bodies of the requests that carry `events` to port `id`, kMaxFrameEvents a request.
std::vector<std::vector<uint8_t>> EventBodies(uint32_t id, const std::vector<midi::Event>& events) {
    std::vector<std::vector<uint8_t>> bodies;
    // An empty list gives no body at all, so nothing is sent for it; two and a half limits' worth
    // gives three bodies, the last half full.
    for (size_t first = 0; first < events.size(); first += kMaxFrameEvents) {
        const size_t n = std::min(kMaxFrameEvents, events.size() - first);
        bodies.push_back(U32Fields({id}));
        AppendEvents(bodies.back(), std::vector<midi::Event>(events.begin() + first, events.begin() + first + n));
    }
    return bodies;
}

} // namespace

// Returns only pipe failures. What the card answered goes to refusal_, so a refused post does not
// stop the reading of the answers behind it.
uint32_t CCardDeviceClient::Collect(bool wait) {
    while (outstanding_) {
        if (!wait) {
            size_t bytes = 0;
            if (!channel_.Waiting(bytes))
                return LastError();
            // Receive takes a whole frame, so without waiting it is tried only once at least a
            // header has arrived.
            if (bytes < kFrameHeaderBytes)
                return 0;
        }
        Frame answer;
        if (!channel_.Receive(answer))
            return LastError();
        // Counted off before the frame is judged: a malformed answer is still an answer, and
        // waiting for it again would hang.
        --outstanding_;
        uint32_t status = 0;
        ByteReader rest(nullptr, 0);
        if (!SplitFrame(answer.data(), answer.size(), status, rest))
            status = kErrorInvalidData;
        // Later refusals do not replace the first: answers of 0, 5 and 7 leave 5.
        if (status && !refusal_)
            refusal_ = status;
    }
    return 0;
}

uint32_t CCardDeviceClient::TakeRefusal() {
    // Handing the refusal over clears it, so one refused post fails one later call and not all of
    // them.
    const uint32_t refusal = refusal_;
    refusal_ = 0;
    return refusal;
}

uint32_t CCardDeviceClient::Settle() {
    if (const uint32_t error = Collect(true))
        return error;
    return TakeRefusal();
}

// A refusal of earlier posted events is returned here before this request is sent. A nonzero
// status can therefore mean that the request never reached the card; repeating the call then sends
// it.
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
    // Taking in the arrived answers on each post keeps them from piling up in the pipe over a long
    // run of posts.
    if (const uint32_t error = Collect(false))
        return error;
    if (const uint32_t refusal = TakeRefusal())
        return refusal;
    for (const std::vector<uint8_t>& body : EventBodies(id, events)) {
        if (!channel_.Send(MakeFrame(kMidiOut, body)))
            return LastError();
        // Counted per request sent, so if a later send fails, the answers owed for the earlier
        // ones are still expected.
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
    // Bytes left over after the events make the reply invalid, just as missing ones do.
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
    const auto call = [this](const std::vector<uint8_t>& body, std::vector<uint8_t>& reply) {
        return Call(kMidiJournal, body, &reply);
    };
    return ReadJournalParts(call, DecodeMidiJournal, fromSequence, entries, nextSequence);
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

uint32_t CCardDeviceClient::WavePlay(uint32_t output, uint32_t channels, const std::vector<int16_t>& samples) {
    // The largest whole number of frames that fits, so no frame is split between requests: a limit
    // of 1000 with 3 channels would give 999. Zero channels divide as 1 here, but the request
    // still carries the 0.
    const size_t piece = kMaxWaveSamples - kMaxWaveSamples % (channels ? channels : 1);
    for (size_t at = 0; at < samples.size(); at += piece) {
        const size_t n = std::min(piece, samples.size() - at);
        std::vector<uint8_t> body = U32Fields({output, channels, static_cast<uint32_t>(n)});
        for (size_t i = 0; i < n; ++i)
            PutU16(body, static_cast<uint16_t>(samples[at + i]));
        if (const uint32_t status = Call(kWavePlay, body))
            return status;
    }
    return 0;
}

uint32_t CCardDeviceClient::WaveRecording(uint32_t output, std::vector<int16_t>& speakers) {
    speakers.clear();
    for (;;) {
        std::vector<uint8_t> reply;
        // The next frame to ask for follows from what has been collected: 1600 samples at four a
        // frame continue at frame 400.
        const uint32_t first = static_cast<uint32_t>(speakers.size() / kSpeakers);
        if (const uint32_t status = Call(kWaveRecording, U32Fields({output, first}), &reply))
            return status;
        ByteReader in(reply.data(), reply.size());
        uint32_t total = 0, n = 0;
        // Each frame takes two bytes per speaker. Checking the count against the bytes present
        // means the U16 reads below cannot run short.
        if (!in.U32(total) || !in.U32(n) || n > in.Remaining() / (2 * kSpeakers))
            return kErrorInvalidData;
        for (size_t i = 0; i < size_t(n) * kSpeakers; ++i) {
            uint16_t value = 0;
            in.U16(value);
            speakers.push_back(static_cast<int16_t>(value));
        }
        if (!in.AtEnd())
            return kErrorInvalidData;
        // An answer without frames ends the loop too, or a total that is never reached would keep
        // it asking. The total is read afresh from each answer.
        if (n == 0 || first + n >= total)
            return 0;
    }
}

uint32_t CCardDeviceClient::WaveClear(uint32_t output) { return Call(kWaveClear, U32Fields({output})); }

uint32_t CCardDeviceClient::GamePort(GamePortState& state) {
    std::vector<uint8_t> reply;
    if (const uint32_t status = Call(kGamePortState, {}, &reply))
        return status;
    ByteReader in(reply.data(), reply.size());
    return DecodeGamePort(in, state) ? 0 : kErrorInvalidData;
}

uint32_t CCardDeviceClient::SetGamePort(const GamePortState& state) {
    std::vector<uint8_t> body;
    EncodeGamePort(state, body);
    return Call(kGamePortSet, body);
}

} // namespace card
