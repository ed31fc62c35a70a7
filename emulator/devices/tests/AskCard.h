// What the tests of the card's device and output requests share: one request frame
// served by the card as if it came on a pipe connection.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "card/VirtualCard.h"
#include "cardmodel/CardFrame.h"

namespace card_test {

// Sends one request on `connection`; returns the status and leaves the body in `reply`.
inline uint32_t AskCard(card::VirtualCard& card, uint32_t connection, uint32_t code, const std::vector<uint8_t>& body,
                        std::vector<uint8_t>* reply = nullptr) {
    const cardmodel::Frame request = cardmodel::MakeFrame(code, body);
    const cardmodel::Frame answer = card.Serve(request.data(), request.size(), connection);
    uint32_t status = 0;
    common::ByteReader rest(nullptr, 0);
    EXPECT_TRUE(cardmodel::SplitFrame(answer.data(), answer.size(), status, rest));
    if (reply)
        *reply = rest.Rest();
    return status;
}

} // namespace card_test
