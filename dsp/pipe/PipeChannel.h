// The client end of the virtual card's named pipe: one request frame out, one reply
// frame back, synchronously.
#pragma once

#include <windows.h>

#include <fw/Handles.h>

#include <string>

#include "cardmodel/CardFrame.h"

namespace pendrel {

constexpr const char* kDefaultCardPipe = "\\\\.\\pipe\\zezar_ud";
constexpr const char* kCardPipeVariable = "QUADREL_CARD_PIPE";

// The virtual card's pipe: QUADREL_CARD_PIPE when set, else kDefaultCardPipe.
std::string CardPipeName();

class CPipeChannel {
public:
    // Opens the pipe, waiting a little while every instance is busy. False with the
    // system's last error when there is no card on that name.
    bool Open(const char* name);
    bool IsOpen() const { return pipe_.IsValid(); }
    bool Close();

    // Asks the card for this connection's data section and maps it. False (the channel
    // carrying all data in its frames, as before) when the card has none to give or it
    // cannot be taken over. The section, once mapped, until Close; from then on the
    // frames of Transact go through its mailbox.
    bool ShareDataSection();
    const cardmodel::DataSection* Section() const { return view_ ? &section_ : nullptr; }

    // Writes the request and reads the whole reply frame. False, with the last error set,
    // when the pipe breaks or the reply's length field is out of bounds. Only for a
    // channel with no replies outstanding.
    bool Transact(const cardmodel::Frame& request, cardmodel::Frame& reply);
    // The same without a copy: `reply` points into the channel's buffer, valid until the
    // next call on the channel.
    bool Transact(const cardmodel::Frame& request, const uint8_t*& reply, size_t& size);
    // Several requests written at once (`requests` holds `count` frames back to back) and
    // their `count` replies read, back to back in `replies`, valid until the next call.
    bool Transact(const cardmodel::Frame& requests, size_t count, const uint8_t*& replies, size_t& size);

    // One card request: its code and body out, the card's status back (or the system
    // error of a broken pipe, kErrorInvalidData for a malformed reply), with the reply's
    // body in `reply` when one is given.
    uint32_t Call(uint32_t code, const std::vector<uint8_t>& body, std::vector<uint8_t>* reply = nullptr);

    // For requests sent ahead of their replies, on the pipe whether or not the section is
    // shared: Send writes one request, Receive reads exactly one reply frame, Waiting
    // tells how many reply bytes have arrived.
    bool Send(const cardmodel::Frame& request);
    bool Receive(cardmodel::Frame& reply);
    bool Waiting(size_t& bytes) const;

private:
    bool TransactInMailbox(const cardmodel::Frame& requests, size_t count, size_t& size);

    fw::CFileHandle pipe_;
    cardmodel::Frame buffer_;  // the replies of Transact
    fw::CHandle mapping_;
    fw::CMappedView view_;
    cardmodel::DataSection section_;
    // The mailbox's events, and the card's process: a card that ends without a reply.
    fw::CHandle requested_, replied_, ended_, card_;
};

} // namespace pendrel
