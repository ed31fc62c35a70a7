// Ondrix.dll: the installable driver that keeps the register of running programs. It
// stands in for the card's own driver by asking the virtual card over its pipe, named by
// QUADREL_CARD_PIPE (default "\\.\pipe\zezar_ud").
#include <windows.h>
#include <mmsystem.h>

#include <new>
#include <string>

#include "RegisterClient.h"

namespace {

constexpr UINT kRegister = DRV_USER + 1;
constexpr UINT kUnregister = DRV_USER + 2;
// Answer when the card cannot be asked: a refusal that may be ignored.
constexpr LRESULT kCardUnreachable = 0;

// One open of the driver: a connection to the card, made by DRV_OPEN. The open fails
// when no card serves the pipe, so callers learn that the driver is not there.
LRESULT Open() {
    auto* client = new (std::nothrow) card::CRegisterClient;
    if (!client)
        return 0;
    if (!client->Open(pendrel::CardPipeName())) {
        delete client;
        return 0;
    }
    return reinterpret_cast<LRESULT>(client);
}

LRESULT Ask(DWORD_PTR instance, UINT message, LPARAM id) {
    auto* client = reinterpret_cast<card::CRegisterClient*>(instance);
    if (!client)
        return kCardUnreachable;
    uint32_t answer = 0;
    const uint32_t status = message == kRegister ? client->Register(static_cast<uint32_t>(id), answer)
                                                 : client->Unregister(static_cast<uint32_t>(id), answer);
    return status == 0 ? static_cast<LRESULT>(answer & 0xFFFF) : kCardUnreachable;
}

} // namespace

extern "C" LRESULT CALLBACK DriverProc(DWORD_PTR instance, HDRVR driver, UINT message, LPARAM first, LPARAM second) {
    try {
        switch (message) {
        case DRV_LOAD:
        case DRV_FREE:
        case DRV_ENABLE:
        case DRV_DISABLE:
            return 1;
        case DRV_OPEN:
            return Open();
        case DRV_CLOSE:
            delete reinterpret_cast<card::CRegisterClient*>(instance);
            return 1;
        case kRegister:
        case kUnregister:
            return Ask(instance, message, first);
        default:
            return DefDriverProc(instance, driver, message, first, second);
        }
    } catch (...) {
        return 0;
    }
}
