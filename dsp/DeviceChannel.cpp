#include "DeviceChannel.h"

#include <fw/Handles.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "CardTablesLock.h"
#include "PipeChannel.h"
#include "cardmodel/CardFrame.h"

using namespace cardmodel;

namespace pendrel {

namespace {

fw::CFileHandle g_device;
CPipeChannel g_pipe;
// Frames of concurrent calls must not interleave on the pipe.
std::mutex g_pipeLock;

// On the host the pointer fields hold this process's own addresses.
class ProcessMemory : public HostMemory {
public:
    uint8_t* At(uint32_t address, size_t) override {
        return address ? reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address)) : nullptr;
    }
};

bool SendOverPipe(uint32_t code, const RequestBuffer& input) {
    ProcessMemory host;
    Frame request;
    uint32_t status = EncodeDriverRequest(code, input.data(), input.size(), host, request);
    if (status == 0) {
        const std::lock_guard<std::mutex> hold(g_pipeLock);
        const uint8_t* reply = nullptr;
        size_t size = 0;
        const bool sent = g_pipe.Transact(request, reply, size);
        status = sent ? DecodeDriverReply(code, input.data(), reply, size, host) : GetLastError();
    }
    SetLastError(status);
    return status == 0;
}

} // namespace

bool OpenDeviceChannel() {
    g_device.Attach(CreateFileA(kDeviceName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr));
    if (g_device.IsValid()) {
        SetCardTablesLockName(kDeviceName);
        return true;
    }
    const std::string pipe = CardPipeName();
    if (!g_pipe.Open(pipe.c_str()))
        return false;
    SetCardTablesLockName(pipe);
    return true;
}

void CloseDeviceChannel() {
    g_device.Close();
    g_pipe.Close();
}

bool SendRequest(uint32_t code, const RequestBuffer& input) {
    try {
        if (g_pipe.IsOpen())
            return SendOverPipe(code, input);
        DWORD returned = 0;
        void* in = input.empty() ? nullptr : const_cast<uint8_t*>(input.data());
        return DeviceIoControl(g_device.Get(), code, in, static_cast<DWORD>(input.size()), nullptr, 0, &returned,
                               nullptr) != FALSE;
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
}

bool SendBlockRequest(uint32_t code, const RequestBuffer& input) {
    for (int attempt = 0; attempt < kBlockTries; ++attempt)
        if (SendRequest(code, input))
            return true;
    return false;
}

WORD SendCommandRequest(uint32_t code, const RequestBuffer& input) {
    if (SendRequest(code, input))
        return 0;
    char text[64];
    std::snprintf(text, sizeof(text), "Ioctl failed with code %ld\n", static_cast<long>(GetLastError()));
    MessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONWARNING);
    return 1;
}

} // namespace pendrel
