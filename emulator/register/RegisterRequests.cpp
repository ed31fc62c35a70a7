/*
 * Connects the program register to the card's request dispatch and converts its state to bytes and
 * to text. Each handler checks the whole body before it touches the register, so a refused request
 * changes nothing. The handlers share one register, which is how a configuration set by one
 * request governs the next registration. The snapshot encoder and decoder must keep the same field
 * order.
 */
#include "RegisterRequests.h"

#include <memory>

#include "cardmodel/CardFrame.h"

using namespace common;

namespace card {

using common::ByteReader;

namespace {

// A request whose body is one 32-bit value and whose reply is one 32-bit answer.
template <typename Act>
cardmodel::FrameHandler OneValue(Act act) {
    return [act](ByteReader& in, std::vector<uint8_t>& out) {
        uint32_t value = 0;
        // AtEnd refuses a body longer than four bytes, as U32 does a shorter one.
        if (!in.U32(value) || !in.AtEnd())
            return cardmodel::kErrorInvalidParameter;
        act(value, out);
        return 0u;
    };
}

} // namespace

std::string FormatRegisterSnapshot(const RegisterSnapshot& snapshot) {
    std::string out = "configuration: ";
    out += snapshot.configuration == Configuration::Octavo ? "Octavo" : "multimedia";
    out += "\nbusy ports:";
    if (!snapshot.busyPorts)
        out += " none";
    if (snapshot.busyPorts & kPlaybackPortsBusy)
        out += " playback";
    if (snapshot.busyPorts & kRecordPortsBusy)
        out += " recording";
    out += "\nregistered:";
    if (snapshot.running.empty())
        out += " none";
    for (const auto& [id, count] : snapshot.running)
        out += " " + std::to_string(id) + " x" + std::to_string(count);
    return out + "\n";
}

void EncodeRegisterSnapshot(const RegisterSnapshot& snapshot, std::vector<uint8_t>& out) {
    common::PutU32(out, static_cast<uint32_t>(snapshot.configuration));
    common::PutU32(out, snapshot.busyPorts);
    common::PutU32(out, static_cast<uint32_t>(snapshot.running.size()));
    for (const auto& [id, count] : snapshot.running) {
        common::PutU32(out, id);
        common::PutU32(out, count);
    }
}

bool DecodeRegisterSnapshot(const uint8_t* body, size_t size, RegisterSnapshot& snapshot) {
    ByteReader in(body, size);
    uint32_t configuration = 0, ports = 0, n = 0;
    // Dividing the remaining bytes avoids n * 8, which could wrap in 32 bits. With 16 bytes left,
    // a count of 3 fails because 3 > 2.
    if (!in.U32(configuration) || !in.U32(ports) || !in.U32(n) || configuration > 1 || ports > 3 ||
        n > in.Remaining() / 8)
        return false;
    snapshot.configuration = static_cast<Configuration>(configuration);
    snapshot.busyPorts = static_cast<uint8_t>(ports);
    snapshot.running.clear();
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t id = 0, count = 0;
        if (!in.U32(id) || !in.U32(count) || id > 0xFFFF)
            return false;
        snapshot.running[static_cast<uint16_t>(id)] = count;
    }
    // Bytes after the last pair make the snapshot invalid. By then its fields are already
    // overwritten, so callers may use them only when the result is true.
    return in.AtEnd();
}

void InstallProgramRegister(const std::function<void(uint32_t code, cardmodel::FrameHandler handler)>& install) {
    // Each handler's copy of this pointer keeps the register alive after the function returns.
    auto reg = std::make_shared<ProgramRegister>();
    install(kRegisterProgram, OneValue([reg](uint32_t id, std::vector<uint8_t>& out) {
        // An id beyond 16 bits is still a well-formed request: the status is 0 and the answer is
        // kBadIdentifier.
        common::PutU32(out, reg->Register(id));
    }));
    install(kUnregisterProgram, OneValue([reg](uint32_t id, std::vector<uint8_t>& out) {
        common::PutU32(out, reg->Unregister(id));
    }));
    install(kSetConfiguration, [reg](ByteReader& in, std::vector<uint8_t>&) {
        uint32_t configuration = 0;
        // Checked before the cast, so that only 0 and 1 become a Configuration.
        if (!in.U32(configuration) || !in.AtEnd() || configuration > 1)
            return cardmodel::kErrorInvalidParameter;
        reg->SetConfiguration(static_cast<Configuration>(configuration));
        return 0u;
    });
    install(kSetBusyPorts, [reg](ByteReader& in, std::vector<uint8_t>&) {
        uint32_t ports = 0;
        if (!in.U32(ports) || !in.AtEnd() || ports > (kPlaybackPortsBusy | kRecordPortsBusy))
            return cardmodel::kErrorInvalidParameter;
        reg->SetBusyPorts(static_cast<uint8_t>(ports));
        return 0u;
    });
    install(kRegisterState, [reg](ByteReader& in, std::vector<uint8_t>& out) {
        if (!in.AtEnd())
            return cardmodel::kErrorInvalidParameter;
        RegisterSnapshot snapshot;
        snapshot.configuration = reg->GetConfiguration();
        snapshot.busyPorts = reg->BusyPorts();
        snapshot.running = reg->Running();
        EncodeRegisterSnapshot(snapshot, out);
        return 0u;
    });
}

} // namespace card
