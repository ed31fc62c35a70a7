/*
 * Sends the register's requests over the pipe channel and checks the shape of what comes back. A
 * nonzero status is passed on before the reply is looked at.
 */
#include "RegisterClient.h"

namespace card {

uint32_t CRegisterClient::Ask(uint32_t code, uint32_t value, uint32_t* answer) {
    std::vector<uint8_t> body;
    common::PutU32(body, value);
    std::vector<uint8_t> reply;
    const uint32_t status = channel_.Call(code, body, &reply);
    if (status != 0)
        return status;
    // A null answer marks a request whose reply must be empty, such as SetConfiguration.
    if (!answer)
        return reply.empty() ? 0 : cardmodel::kErrorInvalidData;
    if (reply.size() != 4)
        return cardmodel::kErrorInvalidData;
    *answer = common::LoadU32(reply.data());
    return 0;
}

uint32_t CRegisterClient::State(RegisterSnapshot& snapshot) {
    std::vector<uint8_t> reply;
    const uint32_t status = channel_.Call(kRegisterState, {}, &reply);
    if (status != 0)
        return status;
    return DecodeRegisterSnapshot(reply.data(), reply.size(), snapshot) ? 0 : cardmodel::kErrorInvalidData;
}

} // namespace card
