/*
 * Turns each inspection or synthesizer operation into one or more requests on the card's pipe.
 * Arguments are packed as 32-bit fields, followed by words or events where there are any, and Call
 * passes them to the channel, which must have been opened first. A nonzero status is returned to
 * the caller as it is, while a reply of the wrong shape becomes kErrorInvalidData. Long transfers
 * are split into several requests, so a failure midway leaves the earlier parts done.
 */
#include "CardClient.h"

#include <windows.h>

#include <algorithm>

#include "CardDeviceRequests.h"
#include "cardmodel/CardFrame.h"

using namespace common;

namespace card {

using namespace cardmodel;

uint32_t CCardClient::Call(uint32_t code, const std::vector<uint8_t>& body, std::vector<uint8_t>* reply) {
    return channel_.Call(code, body, reply);
}

// Reads block by block: kMaxBlockWords + 5 words take two requests, the second for 5 words. A
// count of 0 sends nothing and succeeds. After a failure, words holds the blocks read so far.
uint32_t CCardClient::Peek(uint32_t address, uint32_t count, std::vector<uint16_t>& words) {
    words.clear();
    while (count) {
        const uint32_t n = count < kMaxBlockWords ? count : kMaxBlockWords;
        std::vector<uint8_t> reply;
        if (const uint32_t status = Call(kInspectPeek, U32Fields({address, n}), &reply))
            return status;
        // LoadWords is told only how many words to read, so the reply must first be proved to hold
        // exactly two bytes for each.
        if (reply.size() != 2 * size_t(n))
            return kErrorInvalidData;
        const size_t at = words.size();
        words.resize(at + n);
        LoadWords(reply.data(), n, words.data() + at);
        // Addresses count words, not bytes.
        address += n;
        count -= n;
    }
    return 0;
}

// Blocks already written stay written when a later one fails. An empty list sends no request.
uint32_t CCardClient::Poke(uint32_t address, const std::vector<uint16_t>& words) {
    for (size_t at = 0; at < words.size(); at += kMaxBlockWords) {
        const size_t n = std::min<size_t>(kMaxBlockWords, words.size() - at);
        std::vector<uint8_t> body = U32Fields({static_cast<uint32_t>(address + at), static_cast<uint32_t>(n)});
        PutWords(body, words.data() + at, n);
        if (const uint32_t status = Call(kInspectPoke, body))
            return status;
    }
    return 0;
}

uint32_t CCardClient::Journal(uint32_t fromSequence, std::vector<JournalEntry>& entries, uint32_t& nextSequence) {
    // Binds the request code, so ReadJournalParts handles only bodies and replies.
    const auto call = [this](const std::vector<uint8_t>& body, std::vector<uint8_t>& reply) {
        return Call(kInspectJournal, body, &reply);
    };
    return ReadJournalParts(call, DecodeJournal, fromSequence, entries, nextSequence);
}

uint32_t CCardClient::ClearJournal() { return Call(kInspectClearJournal, {}); }

uint32_t CCardClient::KeepJournalData(bool keep) { return Call(kInspectJournalData, U32Fields({keep ? 1u : 0u})); }

uint32_t CCardClient::FailNext(uint32_t code, uint32_t count, uint32_t error, uint32_t skip) {
    return Call(kInspectFailNext, U32Fields({code, count, error, skip}));
}

uint32_t CCardClient::Reset() { return Call(kInspectReset, {}); }

uint32_t CCardClient::State(CardSnapshot& snapshot) {
    std::vector<uint8_t> reply;
    if (const uint32_t status = Call(kInspectState, {}, &reply))
        return status;
    ByteReader in(reply.data(), reply.size());
    return DecodeSnapshot(in, snapshot) ? 0 : kErrorInvalidData;
}

uint32_t CCardClient::Stop() { return Call(kInspectStop, {}); }

uint32_t CCardClient::SectionRequests(uint32_t& count) {
    std::vector<uint8_t> reply;
    if (const uint32_t status = Call(kInspectSectionRequests, {}, &reply))
        return status;
    common::ByteReader in(reply.data(), reply.size());
    // The reply must be a single 32-bit field; anything after it makes the reply invalid.
    return in.U32(count) && in.AtEnd() ? 0 : kErrorInvalidData;
}

uint32_t CCardClient::Play(const std::vector<midi::Event>& events, bool newPiece) {
    size_t at = 0;
    // The body runs at least once, so an empty list still sends a request and can start a new
    // piece.
    do {
        const size_t n = std::min(kMaxFrameEvents, events.size() - at);
        // Only the first part carries the new-piece flag; on a later part it would start the piece
        // again in the middle.
        std::vector<uint8_t> body = U32Fields({newPiece && at == 0 ? synth::kPlayNewPiece : 0});
        AppendEvents(body, std::vector<midi::Event>(events.begin() + at, events.begin() + at + n));
        if (const uint32_t status = Call(synth::kSynthPlay, body))
            return status;
        at += n;
    } while (at < events.size());
    return 0;
}

uint32_t CCardClient::StartCapture(uint32_t frames) { return Call(synth::kCaptureStart, common::U32Fields({frames})); }

uint32_t CCardClient::ReadCapture(std::vector<int16_t>& stereo, uint32_t& remaining) {
    std::vector<uint8_t> reply;
    if (const uint32_t status = Call(synth::kCaptureRead, {}, &reply))
        return status;
    common::ByteReader in(reply.data(), reply.size());
    uint32_t n = 0;
    // The reply holds the remaining count, the frame count n and then 4 bytes per frame, two
    // 16-bit samples. With n limited and the size matched exactly, the reads below can't run out
    // of data, so their results go unchecked.
    if (!in.U32(remaining) || !in.U32(n) || n > synth::kMaxReadFrames || in.Remaining() != 4 * size_t(n))
        return kErrorInvalidData;
    stereo.resize(2 * size_t(n));
    for (int16_t& s : stereo) {
        uint16_t v = 0;
        in.U16(v);
        // The bits are kept and read as signed: 0xFFFF becomes -1.
        s = static_cast<int16_t>(v);
    }
    return 0;
}

} // namespace card
